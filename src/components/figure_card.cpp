/*
 * Lays out and paints a card that shows one figure. The constructor places an icon circle at the
 * left and two labels at the right, and paintEvent draws the background, the coloured bar and the
 * border beneath them. Later changes go through set_value, which touches just the value label; the
 * colours and the title stay as constructed.
 */
#include "components/figure_card.h"

#include <QColor>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include "ui/icon_renderer.h"
#include "ui/screen_kit.h"

namespace pos {
namespace {

// The icon on a filled circle, drawn in one piece.
class IconCircle final : public QWidget {
  public:
    IconCircle(QWidget* parent, QPixmap icon, const char* fill)
        : QWidget(parent), icon_(std::move(icon)), fill_(theme_color(fill)) {
        setFixedSize(FigureCard::CIRCLE, FigureCard::CIRCLE);
    }

  protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(fill_);
        p.drawEllipse(rect());
        // Without an icon the plain circle remains.
        if (icon_.isNull()) return;
        // Centring needs logical pixels: on a 2x screen a 48-pixel pixmap measures 24, which puts
        // it at (45 - 24) / 2 = 10.
        const QSize size = icon_.deviceIndependentSize().toSize();
        p.drawPixmap((width() - size.width()) / 2, (height() - size.height()) / 2, icon_);
    }

  private:
    QPixmap icon_;
    QColor fill_;
};

}  // namespace

// The colour is kept as a pointer and read again at each paint, so the string it points to must
// outlive the card.
FigureCard::FigureCard(QWidget* parent, const FigureCardContent& def, IconRenderer& icons)
    : QFrame(parent), colour_(def.colour) {
    if (def.object_name != nullptr) setObjectName(QLatin1String(def.object_name));
    setFixedHeight(def.height);
    setMinimumWidth(220);

    auto* layout = new QHBoxLayout(this);
    // The top margin is 4 + 12 = 16, which leaves the same 12 pixels under the bar as at the
    // bottom.
    layout->setContentsMargins(20, BAR_HEIGHT + 12, 20, 12);
    layout->setSpacing(12);
    auto* circle = new IconCircle(this, icons.get_icon(def.icon, ICON, theme_color(def.colour)),
                                  def.icon_fill);
    // Built from the card's own name, which therefore has to be set first.
    circle->setObjectName(objectName() + QStringLiteral("_icono"));
    layout->addWidget(circle, 0, Qt::AlignVCenter);
    layout->addStretch(1);

    auto* texts = new QVBoxLayout();
    texts->setSpacing(4);
    // This stretch and the one after the labels keep the pair centred in height.
    texts->addStretch(1);
    QLabel* title = make_label(this, def.title, StyleRole::muted_label, 11, true);
    value_ = make_label(this, QString(), def.value_role, def.value_size, true);
    value_->setObjectName(objectName() + QStringLiteral("_valor"));
    // The card's texts line up at its right edge.
    for (QLabel* label : {title, value_}) {
        label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        texts->addWidget(label);
    }
    texts->addStretch(1);
    layout->addLayout(texts);
}

void FigureCard::set_value(const QString& text) { value_->setText(text); }

QString FigureCard::value() const { return value_->text(); }

void FigureCard::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Half a pixel inwards, so a one-pixel outline centred on this path stays inside the widget.
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath shape;
    shape.addRoundedRect(box, RADIUS, RADIUS);
    p.fillPath(shape, theme_color(Theme::BG_PRIMARY));
    // The bar follows the rounded corners: it is the top of the card itself.
    p.save();
    // Without the clip the bar's square ends would stick out past the 20-pixel corners.
    p.setClipPath(shape);
    p.fillRect(QRectF(0, 0, width(), BAR_HEIGHT), theme_color(colour_));
    p.restore();
    // The border comes last, after the clip is lifted, so the bar does not cover it.
    p.setPen(QPen(theme_color(Theme::BORDER), Theme::BORDER_WIDTH));
    p.setBrush(Qt::NoBrush);
    p.drawPath(shape);
}

}  // namespace pos
