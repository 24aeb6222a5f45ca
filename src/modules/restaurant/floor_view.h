#pragma once

#include <vector>

#include <QWidget>

#include "core/records/restaurant_rows.h"
#include "ui/icon_renderer.h"

class QGridLayout;

namespace pos {

class EmptyState;
class NativeScrollableFrame;
class TableCard;

// "Vista de Mesas": the title, the legend of the three states and the table
// cards, five to a row in store order. The cards are kept and refilled on
// every refresh (never destroyed while the floor lives), so a refresh is
// cheap and never removes the button that is being clicked.
//
// Object names: "lbl_titulo_mesas", "legend_<state>"; per table
// "card_mesa_<id>" holding "lbl_estado_mesa", "lbl_numero_mesa",
// "lbl_ubicacion_mesa" or "lbl_reserva_caption" + "lbl_reserva_nombre", and
// the button "btn_mesa_<id>"; "estado_sin_mesas" while there is no table.
class FloorView final : public QWidget {
    Q_OBJECT
  public:
    static constexpr int COLUMNS = 5;

    explicit FloorView(QWidget* parent = nullptr);

    void show_tables(const std::vector<MesaRow>& mesas);
    int shown_count() const { return shown_; }

  signals:
    // A card's button: the table as the card showed it.
    void table_action(const pos::MesaRow& shown);

  private:
    QWidget* build_header();
    TableCard* card_at(int index);

    IconRenderer icon_factory_;
    NativeScrollableFrame* scroll_ = nullptr;
    EmptyState* empty_ = nullptr;
    QGridLayout* grid_ = nullptr;
    std::vector<TableCard*> cards_;
    int shown_ = 0;
};

}  // namespace pos

Q_DECLARE_METATYPE(pos::MesaRow)
