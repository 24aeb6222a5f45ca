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
class ResumenModel;

// "Caja Virtual": opens this till's drawer (the shop's shared register
// unless the till counts its own) with the cash counted in per currency,
// shows the session's figures, every one a sum of its ledger rows, with its
// running summary (X), and closes it with the cash counted out per currency,
// writing the closing summary (Z) as a PDF. The state lives in the database,
// so every refresh asks it again.
//
// Object names: "vista_cerrada" ("entry_monto_inicial",
// "entry_monto_inicial_bs", "btn_abrir_caja"), "vista_abierta"
// ("lbl_fecha_apertura", "lbl_usuario", "lbl_caja", "lbl_monto_inicial",
// "lbl_monto_inicial_bs", "lbl_total_efectivo", "lbl_total_efectivo_bs",
// "entry_monto_real", "entry_monto_real_bs", "btn_cerrar_caja",
// "lbl_resumen_cuentas", "tabla_resumen").
class CashierModule final : public QFrame {
    Q_OBJECT
  public:
    CashierModule(QWidget* parent, DatabaseManager& db, AuthSystem& auth);

    // Empties the content area and builds the closed or the open view,
    // whichever the drawer is in now.
    void refresh();
    // The two buttons.
    void abrir_caja();
    void cerrar_caja();

    // The view on show ("vista_cerrada" or "vista_abierta"); nullptr when
    // the register could not be read.
    QWidget* current_view() const { return view_; }
    ResumenModel* resumen_model() const { return resumen_model_; }

  private:
    void build_ui();
    QWidget* build_closed_view();
    QWidget* build_open_view(const CajaAbiertaRow& caja);
    QWidget* build_status_card(QWidget* parent, const CajaAbiertaRow& caja);
    QWidget* build_closing_card(QWidget* parent);
    QWidget* build_summary_card(QWidget* parent);
    std::int64_t user_id() const;
    QString user_name() const;
    void show_error(const std::string& message);
    // The closing question with the expected and counted cash per currency.
    QString closing_question(Money usd, Money bs) const;
    void write_z_summary(std::int64_t sesion_id);

    DatabaseManager& db_;
    AuthSystem& auth_;
    IconRenderer icon_factory_;
    QVBoxLayout* content_layout_ = nullptr;
    QWidget* view_ = nullptr;
    QLineEdit* entry_monto_inicial_ = nullptr;
    QLineEdit* entry_monto_inicial_bs_ = nullptr;
    QLineEdit* entry_monto_real_ = nullptr;
    QLineEdit* entry_monto_real_bs_ = nullptr;
    ResumenModel* resumen_model_ = nullptr;
    // What the open view was built from: the session passed on to the
    // closing and the cash the count is compared with.
    std::optional<CajaAbiertaRow> caja_;
    std::optional<CajaResumen> resumen_;
};

}  // namespace pos
