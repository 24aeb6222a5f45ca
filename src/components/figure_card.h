#pragma once

#include <QFrame>
#include <QString>

#include "ui/theme.h"

class QLabel;

namespace pos {

class IconRenderer;

// A figure card's usual height.
constexpr int FIGURE_CARD_HEIGHT = 130;

// What a figure card shows. Colours are Theme constants.
struct FigureCardContent {
    QString title;
    QString icon;           // Lucide name
    const char* colour;     // the bar along the top and the icon
    const char* icon_fill;  // the circle behind the icon
    const char* object_name = nullptr;
    StyleRole value_role = StyleRole::text_label;
    int value_size = 22;
    int height = FIGURE_CARD_HEIGHT;
};

// One figure of the day (or of a list) in a rounded card: a coloured bar
// along the top, the icon in a circle at the left, the title above the value
// at the right. The value label is named "<object_name>_valor".
class FigureCard final : public QFrame {
    Q_OBJECT
  public:
    FigureCard(QWidget* parent, const FigureCardContent& def, IconRenderer& icons);

    void set_value(const QString& text);
    QString value() const;

    // The value shown when the store could not give one.
    static constexpr const char* UNAVAILABLE = "---";

    static constexpr int RADIUS = 20;
    static constexpr int BAR_HEIGHT = 4;
    static constexpr int CIRCLE = 45;
    static constexpr int ICON = 24;

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    const char* colour_;
    QLabel* value_ = nullptr;
};

}  // namespace pos
