#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <QIcon>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

#include "core/base/payment.h"
#include "core/base/rate_calendar.h"
#include "core/base/result.h"
#include "core/base/sale_tab.h"
#include "core/base/table_order_handover.h"
#include "core/rates/rate_sync.h"
#include "core/records/caja_rows.h"
#include "core/records/config_rows.h"
#include "core/records/product_rows.h"
#include "core/records/restaurant_rows.h"
#include "core/records/sale_rows.h"
#include "ui/icon_renderer.h"

class QAbstractButton;
class QBoxLayout;
class QButtonGroup;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;
class QHBoxLayout;

namespace pos {

class AuthSystem;
class CheckoutDialog;
class CreditSaleDialog;
struct SaleRecord;
class DatabaseManager;
class ProductGrid;
class WeighingDialog;

// The live rates the shell holds (0 while none was fetched).
struct LiveRates {
    Rate usdt;
    Rate euro;
};
using LiveRatesProvider = std::function<LiveRates()>;

// The sales terminal: up to eight open sales in tabs, each parked in the
// database on every change; product grid, scanner, weighing, cart, checkout
// and the link of a tab to a restaurant table.
//
// Object names of its controls (tests and tools find them by these):
//   tab bar "tab_bar"; per tab i: "tab_<i>" (name button), "tab_close_<i>" (only
//   with more than one tab); "btn_nueva_venta";
//   "entry_scanner", "entry_search", "combo_categoria", "product_grid";
//   "lbl_cart_title", "cart_list" (lines "cart_line_<i>", remove buttons
//   "btn_quitar_<i>"), "lbl_total_usd", "lbl_total_bs", "lbl_tasa_aviso"
//   (shown while the rate in use is missing or stale);
//   "btn_contado", "btn_credito" (the two segments), "combo_metodo",
//   "btn_refresh_metodos"; "btn_cliente", "btn_buscar_cliente",
//   "btn_limpiar_cliente"; "combo_mesa" (only when tables exist);
//   "lbl_caja_cerrada" (shown while no register session is open);
//   "lbl_sin_conexion" (shown while sales kept offline wait for the server);
//   "btn_finalizar", "btn_vaciar".
class POSModule final : public QWidget {
    Q_OBJECT
  public:
    POSModule(QWidget* parent, DatabaseManager& db, AuthSystem& auth,
              LiveRatesProvider live_rates = {});
    ~POSModule() override;

    // --- tabs, cart and product entry ---
    static SaleTab _crear_nueva_venta_dict(int id, const std::string& metodo_pago);
    void nueva_venta();
    void cambiar_venta(int index);
    void cerrar_venta_tab(int index);
    void render_tabs();
    void refresh_products();
    // After a sale: the sold products' cards read again, nothing else.
    void refresh_sold_products(const std::vector<CartLine>& vendidos);
    // "Sin conexión — N ventas pendientes" while `pendientes` > 0 (any
    // thread's figure, shown from the GUI thread's call).
    void show_offline_pending(int pendientes);
    void agregar_al_carrito(const ProductRow& product);
    void procesar_lector();
    // Shows the modal weighing window (not blocking) and returns it.
    WeighingDialog* abrir_ventana_pesaje(const ProductRow& product);
    void update_cart_ui();
    void quitar_del_carrito(int index);
    void vaciar_carrito();
    void refresh_payment_methods();
    void _save_current_settings();
    std::vector<SaleTab> _load_parked_sales();
    void _persist_active_sale(const SaleTab& tab);
    void setup_shortcuts();
    // The sale rate by the preference and the live rates (not known when
    // none is); notes whether the stored rate in use is missing or stale.
    SaleRate current_rate();
    // What the terminal says of the rate in use ("Tasa no disponible...",
    // "Tasa vencida..."); empty while it is in force.
    const QString& rate_notice() const { return rate_notice_; }
    static QString rate_notice_of(const RateInForce& vigente);

    // --- checkout ---
    void on_pay_type_change(const QString& tipo);
    // Shows the client picker (modal, not blocking) and returns it.
    CreditSaleDialog* abrir_modal_credito();
    void set_client_from_modal(const QStringList& row);
    void limpiar_cliente();
    void finalizar_venta();

    // --- table orders ---
    void on_mesa_change(const QString& text);
    void cargar_orden_restaurante(std::int64_t orden_id, std::int64_t mesa_id, const QString& text);
    // An order sent from the restaurant, handed on by the shell.
    void load_order_from_restaurant(const TableOrderHandover& order);

    // --- state ---
    const std::vector<SaleTab>& ventas_activas() const { return ventas_activas_; }
    int current_index() const { return current_index_; }
    // The current tab's record and its cart (the very list the tab holds).
    SaleTab& current_tab();
    std::vector<CartLine>& carrito();
    const std::optional<CajaAbiertaRow>& sesion_caja() const { return sesion_caja_; }
    ProductGrid* product_grid() const { return grid_; }
    QLineEdit* scanner_entry() const { return entry_scanner_; }

  protected:
    // Coming to the front: the scanner takes the keys, and the register may
    // have been opened or closed elsewhere meanwhile.
    bool event(QEvent* event) override;

  private:
    // Layout pieces.
    void build_ui();
    QWidget* build_tab_bar();
    QWidget* build_product_panel();
    QWidget* build_cart_panel();
    QWidget* build_vaciar_button(QWidget* parent);
    QWidget* build_pay_type_switch();
    QWidget* build_client_row();
    void build_table_selector(QBoxLayout* into);
    void focus_scanner();
    // A click on `button` gives the keyboard back to the scanner, so the
    // next scan is not typed into the button.
    void scanner_after_click(QAbstractButton* button);
    // Reads the register again and enables or disables the checkout.
    void check_register();
    void show_register_state();
    // Brings the cart line into view and marks it for a moment.
    void reveal_line(int index);
    void show_pay_type(const QString& tipo);
    void show_table_of_tab();
    std::optional<MesaRow> mesa_by_text(const QString& text) const;
    QString tab_name(const SaleTab& tab) const;
    // Closes the tab of that id, wherever it is now (timers may have run
    // while the server answered).
    void close_tab_of(std::int64_t tab_id);
    void sync_cart_to_order();
    // The selector text of the table a tab is linked to (empty when none).
    QString table_text_of_tab(const SaleTab& tab);

    DatabaseManager& db_;
    AuthSystem& auth_;
    LiveRatesProvider live_rates_;
    std::int64_t user_id_ = 0;
    std::string user_name_;

    // Read once when the terminal opens (the methods again on "↻").
    std::vector<CategoryRow> categorias_;
    std::vector<MetodoPagoRow> metodos_pago_;
    std::optional<CajaAbiertaRow> sesion_caja_;
    std::vector<MesaRow> mesas_;

    std::vector<SaleTab> ventas_activas_;
    int current_index_ = 0;
    bool loading_tab_ = false;  // widgets being filled from a tab: no saving back

    IconRenderer icon_factory_;
    QFrame* tab_bar_ = nullptr;
    QHBoxLayout* tabs_layout_ = nullptr;
    QLineEdit* entry_scanner_ = nullptr;
    QLineEdit* entry_search_ = nullptr;
    QComboBox* combo_categoria_ = nullptr;
    ProductGrid* grid_ = nullptr;
    QLabel* lbl_cart_title_ = nullptr;
    QWidget* cart_list_ = nullptr;
    QVBoxLayout* cart_layout_ = nullptr;
    QLabel* lbl_total_usd_ = nullptr;
    QLabel* lbl_total_bs_ = nullptr;
    QLabel* lbl_tasa_aviso_ = nullptr;
    QString rate_notice_;
    // The Bs total of `total` at the rate in use ("---" without one; the
    // empty cart's zero when `total` is none) and the rate's notice.
    void show_total_bs(std::optional<Money> total);
    QButtonGroup* pay_type_group_ = nullptr;
    QPushButton* btn_contado_ = nullptr;
    QPushButton* btn_credito_ = nullptr;
    QComboBox* combo_metodo_ = nullptr;
    QWidget* client_row_ = nullptr;
    QPushButton* btn_cliente_ = nullptr;
    QComboBox* combo_mesa_ = nullptr;
    QPushButton* btn_finalizar_ = nullptr;
    QPointer<CreditSaleDialog> modal_credito_;

    // --- terminal internals ---
    // The weighed amount into the cart (the weighing dialog checked the stock).
    void agregar_peso(const ProductRow& product, Quantity cantidad);
    void clear_cart_lines();
    QWidget* build_cart_line(int index, const CartLine& line);
    std::string first_metodo_nombre() const;
    // A new empty tab whose id is one above the largest open id (1 when none).
    SaleTab next_new_tab() const;
    std::optional<std::int64_t> categoria_seleccionada() const;
    QWidget* tabs_holder_ = nullptr;
    QWidget* cart_inner_ = nullptr;
    QWidget* cart_lines_ = nullptr;
    QLabel* lbl_caja_cerrada_ = nullptr;
    QLabel* lbl_sin_conexion_ = nullptr;
    QPushButton* btn_vaciar_ = nullptr;
    QIcon trash_icon_;
    int changed_line_ = -1;  // the line just added or changed, revealed by the redraw
    bool building_ = true;   // signals of widgets being filled are not choices
    bool shortcuts_bound_ = false;

    // The sale through the store on a thread of its own, the window painting
    // and the button saying so meanwhile (a stalled server holds it up to
    // the read time-out). The answer as process_sale gives it.
    SaleAnswer register_in_background(const SaleRecord& venta);
    bool registrando_ = false;  // a registration is waiting on the server

    // A confirmed sale on its way to the store: what the checkout settled.
    struct PendingSale {
        std::optional<std::int64_t> cliente_id;
        SaleRate rate;
        Money total;
        Tender tender;
        Percent igtf;
    };
    void register_sale(const SaleTab& tab, const PendingSale& sale);
    // The active methods as the tender offers them.
    std::vector<PaymentMethod> payment_methods();
    // The IGTF rate when the tax is on (0 otherwise).
    Percent igtf_in_force();
    QPointer<CheckoutDialog> checkout_;
};

}  // namespace pos
