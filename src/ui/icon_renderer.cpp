/*
 * Turns a named SVG icon into a pixmap of a given size and colour. The name is checked, the SVG
 * text comes from a cache, its colour word is replaced and Qt's SVG renderer paints the result.
 * The last functions hang a renderer on a widget as a property, so that widgets inside it can find
 * it.
 */
#include "ui/icon_renderer.h"

#include <QFile>
#include <QGuiApplication>
#include <QHash>
#include <QPainter>
#include <QRegularExpression>
#include <QSvgRenderer>
#include <QVariant>
#include <QWidget>

#include "ui/theme.h"

// Lets the pointer travel in a QVariant, and so in a widget property.
Q_DECLARE_METATYPE(pos::IconRenderer*)

namespace pos {

namespace {

constexpr const char* ICON_FACTORY_PROPERTY = "icon_factory";

// Lucide names are lower-case words joined by '-'; anything else (a path, a
// typo with a blank) is not an icon and must not reach the file system.
bool valid_icon_name(const QString& name) {
    static const QRegularExpression pattern(QStringLiteral("^[a-z0-9]+(-[a-z0-9]+)*$"));
    return pattern.match(name).hasMatch();
}

// The SVG text of an icon, read once per name (the sidebar redraws its icons
// on every collapse and expand). Empty when the file is missing.
const QByteArray& svg_text(const QString& name) {
    static QHash<QString, QByteArray> cache;
    auto it = cache.find(name);
    if (it == cache.end()) {
        QByteArray text;
        const QString dir = IconRenderer::icons_dir();
        if (!dir.isEmpty()) {
            QFile file(dir + QLatin1Char('/') + name + QStringLiteral(".svg"));
            if (file.open(QIODevice::ReadOnly)) text = file.readAll();
        }
        // A missing file is cached as empty text too, so an icon added later is not seen until the
        // program restarts.
        it = cache.insert(name, text);
    }
    return it.value();
}

}  // namespace

IconRenderer::IconRenderer(int size, QColor color) : size_(size), color_(std::move(color)) {}

QString IconRenderer::icons_dir() {
    const QByteArray env = qgetenv("VELMORA_ICONS_DIR");
    if (!env.isEmpty()) return QString::fromLocal8Bit(env);
    QString dir = find_resource_folder(QStringLiteral("resources/icons"));
    // The icons under resources win; the npm package folder is only the fallback.
    if (dir.isEmpty()) {
        dir = find_resource_folder(
            QStringLiteral("third_party/npm/node_modules/lucide-static/icons"));
    }
    return dir;
}

QPixmap IconRenderer::render(const QString& name) const {
    if (size_ <= 0 || !valid_icon_name(name)) return QPixmap();
    // This is a copy, so the colour put in below does not alter the cached text.
    QByteArray text = svg_text(name);
    if (text.isEmpty()) return QPixmap();
    text.replace("currentColor", color_.name(QColor::HexRgb).toLatin1());

    QSvgRenderer svg(text);
    if (!svg.isValid()) return QPixmap();

    // At a ratio of 1.5 a 24 px icon gets a 36 px pixmap, while painting still uses coordinates
    // from 0 to 24.
    const qreal ratio = qGuiApp != nullptr ? qGuiApp->devicePixelRatio() : 1.0;
    QPixmap pixmap(QSize(size_, size_) * ratio);
    pixmap.setDevicePixelRatio(ratio);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    // HexRgb drops the alpha value, so transparency is applied here instead.
    painter.setOpacity(color_.alphaF());
    svg.render(&painter, QRectF(0, 0, size_, size_));
    painter.end();
    return pixmap;
}

QPixmap IconRenderer::get_icon(const QString& name, int size, const QColor& color) {
    set_size(size);
    set_color(color);
    return render(name);
}

void set_icon_factory(QWidget* widget, IconRenderer* renderer) {
    if (widget == nullptr) return;
    widget->setProperty(ICON_FACTORY_PROPERTY, QVariant::fromValue(renderer));
}

IconRenderer* find_icon_factory(const QWidget* widget, bool walk_up) {
    for (const QWidget* w = widget; w != nullptr; w = w->parentWidget()) {
        const QVariant value = w->property(ICON_FACTORY_PROPERTY);
        if (value.canConvert<IconRenderer*>()) {
            // A null renderer counts as none, and the walk goes on to the parent.
            if (auto* renderer = value.value<IconRenderer*>()) return renderer;
        }
        if (!walk_up) break;
    }
    return nullptr;
}

}  // namespace pos
