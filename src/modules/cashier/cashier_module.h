#pragma once

#include <optional>

#include <QFrame>
#include <QString>

#include "core/base/money.h"
#include "core/records/caja_rows.h"
#include "ui/icon_renderer.h"

class QLineEdit;
class QVBoxLayout;

namespace pos {

class AuthSystem;
class DatabaseManager;

// "Caja Virtual": opens the shop's one register with a counted amount and
// closes it with the cash counted out. The register's state lives in the
// database, so every refresh asks it again.
class CashierModule final : public QFrame {
    Q_OBJECT
  public:
    CashierModule(QWidget* parent, DatabaseManager& db, AuthSystem& auth);

    // Empties the content area and builds the closed or the open view,
    // whichever the register is in now.
    void refresh();
    // The two buttons.
    void abrir_caja();
    void cerrar_caja();

    // The view on show ("vista_cerrada" or "vista_abierta"); nullptr when
    // the register could not be read.
    QWidget* current_view() const { return view_; }

  private:
    void build_ui();
    QWidget* build_closed_view();
    QWidget* build_open_view(const CajaAbiertaRow& caja);
    QWidget* build_status_card(QWidget* parent, const CajaAbiertaRow& caja);
    QWidget* build_closing_card(QWidget* parent);
    std::int64_t user_id() const;
    QString user_name() const;
    void show_error(const std::string& message);

    DatabaseManager& db_;
    AuthSystem& auth_;
    IconRenderer icon_factory_;
    QVBoxLayout* content_layout_ = nullptr;
    QWidget* view_ = nullptr;
    QLineEdit* entry_monto_inicial_ = nullptr;
    QLineEdit* entry_monto_real_ = nullptr;
    // What the open view was built from: the register passed on to the
    // closing and the cash the count is compared with.
    std::optional<CajaAbiertaRow> caja_;
    Money total_efectivo_;
};

}  // namespace pos
