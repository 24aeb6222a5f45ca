#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include <QString>
#include <QWidget>

#include "core/db/db_value.h"
#include "core/records/restaurant_rows.h"
#include "ui/icon_renderer.h"
#include "ui/theme.h"

class QGridLayout;
class QLabel;

namespace pos {

class DatabaseManager;
class EmptyState;
class NativeScrollableFrame;
class OrderCard;

// What sets the kitchen board and the delivery board apart.
struct BoardDef {
    const char* object_name;  // "board_cocina"
    QString heading;
    std::vector<std::string> estados;  // the order states it shows
    QString button;
    StyleRole button_role;
    std::string nuevo_estado;   // what its button sets
    const char* button_prefix;  // "btn_listo_" + order id
    QString empty_title;        // while it shows no order
    QString empty_subtitle;
    QString empty_icon;
};

const BoardDef& kitchen_board();
const BoardDef& delivery_board();

// A board of order cards, three to a row, oldest first: each card with its
// table, waiter, lines and waiting time, and the board's button. The button
// moves the order on only from the state its card showed; when another till
// moved it meanwhile the store refuses, the user is told and the board is
// read again. Cards are kept and refilled, never destroyed while the board
// lives.
//
// Object names: the board's own, "lbl_titulo_board"; per order
// "orden_card_<id>" holding "lbl_orden_header", "lbl_orden_mesa",
// "lbl_orden_ubicacion", "lbl_orden_mesero", "lbl_orden_lineas",
// "lbl_orden_espera", and the button "<prefix><id>"; "estado_sin_pedidos"
// while it shows no order.
class OrderBoard final : public QWidget {
    Q_OBJECT
  public:
    static constexpr int COLUMNS = 3;

    OrderBoard(QWidget* parent, DatabaseManager& db, const BoardDef& def);

    // Reads the board's orders and their lines and shows them; a store
    // failure shows the board empty.
    void reload();
    int shown_count() const { return shown_; }

  private:
    void advance(std::int64_t orden_id, const std::string& estado_mostrado);
    OrderCard* card_at(int index);

    DatabaseManager& db_;
    const BoardDef& def_;
    IconRenderer icon_factory_;
    NativeScrollableFrame* scroll_ = nullptr;
    EmptyState* empty_ = nullptr;
    QGridLayout* grid_ = nullptr;
    std::vector<OrderCard*> cards_;
    int shown_ = 0;
};

}  // namespace pos
