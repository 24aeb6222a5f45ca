/*
 * Shows the current user's cash register as a page with two faces: a closed one that asks for
 * opening amounts, and an open one with status, closing count and shift summary. refresh() reads
 * the register from the store, drops the old view and builds the one that fits. abrir_caja() and
 * cerrar_caja() read both currency entries, send them to the store, print a slip and end in
 * refresh(). The entry pointers, caja_ and resumen_ belong to the view on screen; a null entry
 * tells a handler that its view is absent.
 */
#include "modules/cashier/cashier_module.h"

#include <exception>

#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

#include <spdlog/spdlog.h>

#include "components/compact_table.h"
#include "core/auth.h"
#include "core/base/constants.h"
#include "core/base/payment.h"
#include "core/database_manager.h"
#include "core/documents/printer.h"
#include "core/documents/receipt_printer.h"
#include "modules/cashier/resumen_model.h"
#include "ui/dialogs.h"
#include "ui/number_entry.h"
#include "ui/screen_kit.h"
#include "ui/theme.h"
#include "ui/ui_components.h"

namespace pos {
namespace {

QString currency(Money value) { return qs(format_currency(value)); }
// The amount entries: the house entry, 200 wide, centred, in a larger font.
QLineEdit* amount_entry(QWidget* parent, const char* name, const QString& accessible,
                        const QString& text, int font_size) {
    QLineEdit* entry = make_entry(parent, name, accessible, text, 200, true);
    entry->setFont(Theme::font(font_size));
    return entry;
}

// The counterpart of currency() for amounts in bolívares. Keep the two apart: Money carries no
// hint here of which currency it is in.
QString bolivares(Money value) { return qs(format_amount(value, Currency::bs)); }

constexpr int SUMMARY_ROW_HEIGHT = 24;

// "2025-03-03 14:05:09" as the screen shows a moment: "03/03/2025 14:05".
QString moment(const std::string& stamp) {
    // Sixteen characters reach to the end of the minutes. A shorter stamp is shown as it came,
    // because substr() throws when it starts past the end. In the longer case the day is at 8, the
    // month at 5, the year at 0 and the time at 11; the seconds are dropped.
    if (stamp.size() < 16) return qs(stamp);
    return qs(stamp.substr(8, 2) + "/" + stamp.substr(5, 2) + "/" + stamp.substr(0, 4) + " " +
              stamp.substr(11, 5));
}

// "Caption:" over an amount entry, both centred in the card's layout.
QLineEdit* add_amount_row(QWidget* card, QVBoxLayout* layout, const QString& caption,
                          StyleRole role, int caption_size, bool bold, const char* caption_name,
                          const char* entry_name, const QString& value, int font_size) {
    layout->addWidget(make_label(card, caption, role, caption_size, bold, caption_name), 0,
                      Qt::AlignHCenter);
    QString accessible = caption;
    // "Monto Inicial ($):" becomes "Monto Inicial ($)". A caption passed without its colon would
    // lose its last real character.
    accessible.chop(1);  // the colon
    QLineEdit* entry = amount_entry(card, entry_name, accessible, value, font_size);
    layout->addWidget(entry, 0, Qt::AlignHCenter);
    return entry;
}

QPushButton* make_action_button(QWidget* parent, IconRenderer& icons, const char* name,
                                const QString& text, const QString& icon_name, StyleRole role,
                                int height) {
    QPushButton* button = Theme::make_button(
        parent,
        {.text = text, .role = role, .object_name = name, .font_size = 14, .height = height});
    button->setIcon(QIcon(icons.get_icon(icon_name, 20, QColor(Qt::white))));
    button->setIconSize(QSize(20, 20));
    return button;
}

QFrame* make_card(QWidget* parent, const char* name) {
    auto* card = new QFrame(parent);
    card->setObjectName(name);
    Theme::apply_card_style(card);
    return card;
}

// A card of the open view: one of two equal columns, its title (bold 14)
// at the top left of a vertical layout.
QFrame* make_column_card(QWidget* parent, const char* name, const QString& title,
                         const char* title_name, StyleRole title_role) {
    QFrame* card = make_card(parent, name);
    // Ignored: the grid's equal stretch decides the width, not the content.
    card->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    // The Ignored policy takes no account of the content's width, so this minimum is what keeps a
    // narrow window from squeezing the card.
    card->setMinimumWidth(320);
    // The cards' builders fetch this layout back with a static_cast to QVBoxLayout, so its type
    // must not change without them.
    auto* cl = new QVBoxLayout(card);
    cl->setContentsMargins(30, 25, 30, 25);
    cl->setSpacing(12);
    cl->addWidget(make_label(card, title, title_role, 14, true, title_name), 0, Qt::AlignLeft);
    cl->addSpacing(6);
    return card;
}

}  // namespace

CashierModule::CashierModule(QWidget* parent, DatabaseManager& db, AuthSystem& auth)
    : QFrame(parent), db_(db), auth_(auth) {
    setObjectName("cashier_module");
    set_icon_factory(this, &icon_factory_);
    // build_ui() must come first: refresh() puts its view into content_layout_, which is created
    // there.
    build_ui();
    refresh();
}

void CashierModule::build_ui() {
    setAttribute(Qt::WA_StyledBackground, true);
    Theme::set_role(this, StyleRole::page);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(30, 25, 30, 25);
    layout->setSpacing(20);

    layout->addWidget(make_label(this, QStringLiteral("Mi Caja Virtual"), StyleRole::text_label, 26,
                                 true, "lbl_titulo_caja"),
                      0, Qt::AlignLeft);

    // The title stays for the module's lifetime, while this container is the slot whose content
    // refresh() exchanges.
    auto* content = new QWidget(this);
    content->setObjectName("caja_content");
    content_layout_ = new QVBoxLayout(content);
    content_layout_->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(content, 1);
}

std::int64_t CashierModule::user_id() const {
    const auto& user = auth_.current_user();
    // With nobody logged in the id is 0 and the name is empty, so the callers need no check of
    // their own.
    return user ? user->id : 0;
}

QString CashierModule::user_name() const {
    const auto& user = auth_.current_user();
    return user ? qs(user->nombre) : QString();
}

void CashierModule::show_error(const std::string& message) {
    Dialogs::instance().error(this, QStringLiteral("Error"), qs(message));
}

void CashierModule::refresh() {
    // The old view may hold the button whose click led here: detach it now
    // (so lookups no longer find it) and delete it once the click is done.
    if (view_ != nullptr) {
        content_layout_->removeWidget(view_);
        view_->hide();
        view_->setParent(nullptr);
        view_->deleteLater();
        view_ = nullptr;
    }
    // These pointed at children of the view just dropped. They are cleared before the store is
    // read, so they are null even when the read fails and the function returns early; abrir_caja()
    // and cerrar_caja() then do nothing.
    entry_monto_inicial_ = entry_monto_inicial_bs_ = nullptr;
    entry_monto_real_ = entry_monto_real_bs_ = nullptr;
    resumen_model_ = nullptr;
    caja_.reset();
    resumen_.reset();

    // Read into locals first. If the second read throws after the first succeeded, caja_ stays
    // empty and no half-read register reaches the screen.
    std::optional<CajaAbiertaRow> caja;
    std::optional<CajaResumen> resumen;
    try {
        caja = db_.get_caja_abierta(user_id());
        if (caja) resumen = db_.get_resumen_caja(caja->sesion_id);
    } catch (const std::exception& e) {
        // After a failed read the page keeps its title and has no view below it. Neither face is
        // shown, since it is unknown whether the register is open.
        db_.logger()->error("Error al consultar la caja: {}", e.what());
        show_error(e.what());
        return;
    }
    caja_ = std::move(caja);
    resumen_ = std::move(resumen);
    // caja_ and resumen_ must be filled before this line, because build_closing_card() and
    // build_summary_card() read the members instead of taking arguments.
    view_ = caja_ ? build_open_view(*caja_) : build_closed_view();
    content_layout_->addWidget(view_);
    view_->show();
    // The amount is what the cashier types first: it takes the keyboard.
    QLineEdit* amount = entry_monto_inicial_ ? entry_monto_inicial_ : entry_monto_real_;
    // Each view sets only its own pair of entries, so one of the two pointers is set by now and
    // `amount` is not null.
    amount->setFocus(Qt::OtherFocusReason);
    // With the prefilled amount selected, the first key typed replaces it instead of adding to it.
    amount->selectAll();
}

// Builds the face shown while the user has no open register. It sets the two opening entries,
// which abrir_caja() reads later.
QWidget* CashierModule::build_closed_view() {
    auto* view = new QWidget(this);
    view->setObjectName("vista_cerrada");
    auto* outer = new QVBoxLayout(view);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setAlignment(Qt::AlignCenter);

    QFrame* card = make_card(view, "card_caja_cerrada");
    card->setMinimumWidth(460);
    outer->addWidget(card, 0, Qt::AlignCenter);

    auto* cl = new QVBoxLayout(card);
    cl->setContentsMargins(50, 40, 50, 40);
    cl->setSpacing(12);
    cl->setAlignment(Qt::AlignHCenter);

    auto* icon = make_icon_label(card, icon_factory_, QStringLiteral("lock"), 50,
                                 theme_color(Theme::WARNING));
    icon->setObjectName("icon_caja_cerrada");
    cl->addWidget(icon, 0, Qt::AlignHCenter);

    cl->addWidget(make_label(card, QStringLiteral("La caja está cerrada"), StyleRole::text_label,
                             20, true, "lbl_caja_cerrada"),
                  0, Qt::AlignHCenter);
    cl->addWidget(
        make_label(card,
                   QStringLiteral("Para comenzar a vender, primero debes abrir tu caja del día."),
                   StyleRole::secondary_label, 12, false, "lbl_caja_cerrada_hint"),
        0, Qt::AlignHCenter);
    cl->addSpacing(15);
    entry_monto_inicial_ = add_amount_row(
        card, cl, QStringLiteral("Monto Inicial ($):"), StyleRole::text_label, 14, true,
        "lbl_monto_inicial_caption", "entry_monto_inicial", QStringLiteral("0.00"), 16);
    entry_monto_inicial_bs_ = add_amount_row(
        card, cl, QStringLiteral("Monto Inicial (Bs):"), StyleRole::text_label, 14, true,
        "lbl_monto_inicial_bs_caption", "entry_monto_inicial_bs", QStringLiteral("0.00"), 16);
    cl->addSpacing(10);

    auto* button = make_action_button(card, icon_factory_, "btn_abrir_caja",
                                      QStringLiteral(" ABRIR CAJA AHORA"), QStringLiteral("key"),
                                      StyleRole::success_button, 45);
    button->setMinimumWidth(260);
    connect(button, &QPushButton::clicked, this, &CashierModule::abrir_caja);
    // Return in either entry does the same as the button, so the amount in dollars can be
    // confirmed without visiting the one in bolívares, which then counts as 0.00.
    for (QLineEdit* entry : {entry_monto_inicial_, entry_monto_inicial_bs_})
        connect(entry, &QLineEdit::returnPressed, this, &CashierModule::abrir_caja);
    cl->addWidget(button, 0, Qt::AlignHCenter);
    return view;
}

// Lays the cards out on a grid: status and closing side by side in row 0, the summary below across
// both columns.
QWidget* CashierModule::build_open_view(const CajaAbiertaRow& caja) {
    auto* view = new QWidget(this);
    view->setObjectName("vista_abierta");
    auto* grid = new QGridLayout(view);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(20);
    grid->setVerticalSpacing(16);
    // Equal columns whatever the cards hold.
    grid->setColumnStretch(0, 1);
    grid->setColumnStretch(1, 1);
    grid->addWidget(build_status_card(view, caja), 0, 0);
    grid->addWidget(build_closing_card(view), 0, 1);
    grid->addWidget(build_summary_card(view), 1, 0, 1, 2);
    // Spare height goes to the summary's row, so its table grows and the two upper cards keep
    // their natural height.
    grid->setRowStretch(1, 1);
    return view;
}

QWidget* CashierModule::build_status_card(QWidget* parent, const CajaAbiertaRow& caja) {
    QFrame* card = make_column_card(parent, "card_estado_caja", QStringLiteral("ESTADO DE CAJA"),
                                    "lbl_estado_caja", StyleRole::success_label);
    auto* cl = static_cast<QVBoxLayout*>(card->layout());
    // Tighter than the 12 set by make_column_card(), as this card stacks five lines above its
    // totals.
    cl->setSpacing(10);

    struct Line {
        const char* icon;
        QString label;
        QString value;
        const char* name;
    };
    // Drawer 1 is the one shown as shared. Any other id is shown as the terminal's own, with that
    // terminal's name in brackets.
    const QString drawer = caja.caja_id == 1
                               ? QStringLiteral("Compartida")
                               : QStringLiteral("Propia (%1)").arg(qs(db_.till_place().terminal));
    const Line lines[] = {
        {"calendar", QStringLiteral("Fecha Apertura:"), moment(caja.fecha_apertura),
         "lbl_fecha_apertura"},
        {"user", QStringLiteral("Usuario:"), user_name(), "lbl_usuario"},
        {"monitor", QStringLiteral("Caja:"), drawer, "lbl_caja"},
        // As typed at the opening, apart from what came in since.
        {"banknote", QStringLiteral("Monto Inicial:"), currency(caja.monto_inicial),
         "lbl_monto_inicial"},
        {"banknote", QStringLiteral("Monto Inicial Bs:"), bolivares(caja.monto_inicial_bs),
         "lbl_monto_inicial_bs"},
    };
    // Each entry of `lines` becomes a row of its own, in the order listed: icon and label at the
    // left, value pushed to the right by the stretch. The value label carries the object name, the
    // caption has none.
    for (const Line& line : lines) {
        auto* row = new QHBoxLayout();
        row->setSpacing(10);
        row->addWidget(make_icon_label(card, icon_factory_, QLatin1String(line.icon), 16,
                                       theme_color(Theme::TEXT_MUTED)));
        row->addWidget(make_label(card, line.label, StyleRole::secondary_label, 12, true));
        row->addStretch(1);
        row->addWidget(make_label(card, line.value, StyleRole::text_label, 12, false, line.name));
        cl->addLayout(row);
    }

    cl->addSpacing(4);
    auto* separator = new QFrame(card);
    separator->setObjectName("separador_caja");
    separator->setFixedHeight(1);
    Theme::set_role(separator, StyleRole::separator);
    cl->addWidget(separator);
    cl->addSpacing(4);

    cl->addWidget(make_label(card, QStringLiteral("TOTAL EN EFECTIVO ACTUAL"),
                             StyleRole::muted_label, 12, true, "lbl_total_caption"),
                  0, Qt::AlignHCenter);
    cl->addWidget(make_label(card, currency(caja.total_efectivo), StyleRole::success_label, 36,
                             true, "lbl_total_efectivo"),
                  0, Qt::AlignHCenter);
    cl->addWidget(make_label(card, bolivares(caja.efectivo_bs), StyleRole::success_label, 18, true,
                             "lbl_total_efectivo_bs"),
                  0, Qt::AlignHCenter);
    cl->addStretch(1);
    return card;
}

// Both entries start with the amounts expected in the drawer, so a count that matches can be
// confirmed as it stands and gives no difference. The amounts come from caja_, which must be set
// when this is called.
QWidget* CashierModule::build_closing_card(QWidget* parent) {
    QFrame* card = make_column_card(parent, "card_cierre_caja", QStringLiteral("CIERRE DE CAJA"),
                                    "lbl_cierre_caja", StyleRole::text_label);
    auto* cl = static_cast<QVBoxLayout*>(card->layout());

    // Plain two decimals, no thousands separator: the text reads back as a number.
    entry_monto_real_ = add_amount_row(
        card, cl, QStringLiteral("Monto Real en Caja ($):"), StyleRole::secondary_label, 12, false,
        "lbl_monto_real_caption", "entry_monto_real", qs(caja_->total_efectivo.to_string()), 18);
    entry_monto_real_bs_ = add_amount_row(
        card, cl, QStringLiteral("Monto Real en Caja (Bs):"), StyleRole::secondary_label, 12, false,
        "lbl_monto_real_bs_caption", "entry_monto_real_bs", qs(caja_->efectivo_bs.to_string()), 18);

    cl->addWidget(
        make_label(card, QStringLiteral("Contabilice el efectivo físico antes de cerrar."),
                   StyleRole::muted_label, 10, false, "lbl_nota_cierre"),
        0, Qt::AlignHCenter);
    cl->addSpacing(10);

    auto* button = make_action_button(card, icon_factory_, "btn_cerrar_caja",
                                      QStringLiteral(" CERRAR CAJA Y TURNO"),
                                      QStringLiteral("lock"), StyleRole::danger_button, 50);
    button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    connect(button, &QPushButton::clicked, this, &CashierModule::cerrar_caja);
    // Return only starts the closing; cerrar_caja() still asks before anything is stored.
    for (QLineEdit* entry : {entry_monto_real_, entry_monto_real_bs_})
        connect(entry, &QLineEdit::returnPressed, this, &CashierModule::cerrar_caja);
    cl->addWidget(button);
    cl->addStretch(1);
    return card;
}

QWidget* CashierModule::build_summary_card(QWidget* parent) {
    QFrame* card = make_card(parent, "card_resumen_caja");
    auto* cl = new QVBoxLayout(card);
    cl->setContentsMargins(30, 16, 30, 16);
    cl->setSpacing(8);
    auto* head = new QHBoxLayout();
    head->addWidget(make_label(card, QStringLiteral("RESUMEN DEL TURNO (X)"), StyleRole::text_label,
                               14, true, "lbl_resumen_caja"));
    // Pushes the counts to the right edge, away from the title.
    head->addStretch(1);
    const CajaResumen& r = *resumen_;
    head->addWidget(make_label(card,
                               QStringLiteral("Ventas: %1   Anuladas: %2   IGTF: %3")
                                   .arg(r.ventas)
                                   .arg(r.anuladas)
                                   .arg(currency(r.igtf)),
                               StyleRole::secondary_label, 12, false, "lbl_resumen_cuentas"));
    cl->addLayout(head);
    resumen_model_ = new ResumenModel(card);
    resumen_model_->set_rows(resumen_filas(r));
    QTableView* table = make_compact_table(card, resumen_model_, "tabla_resumen",
                                           QStringLiteral("Resumen del turno por método y moneda"),
                                           SUMMARY_ROW_HEIGHT, &ResumenModel::column_width);
    // The method's name takes what the figures leave.
    table->horizontalHeader()->setSectionResizeMode(ResumenModel::METODO, QHeaderView::Stretch);
    cl->addWidget(table, 1);
    return card;
}

void CashierModule::abrir_caja() {
    // Null while the open view, or no view, is on screen: there is nothing to read then.
    if (entry_monto_inicial_ == nullptr) return;
    // A negative amount goes to the store unchanged.
    const auto usd = read_money_entry(entry_monto_inicial_, NumberFloor::any);
    if (!usd) return;
    // Both amounts have to be readable before the store is called. If the second is not, the first
    // is dropped and nothing has changed.
    const auto bs = read_money_entry(entry_monto_inicial_bs_, NumberFloor::any);
    if (!bs) return;
    // The store reports every failure in its result.
    const Result r = db_.abrir_caja(user_id(), Value(*usd), Value(*bs));
    // On a refusal the view is left alone, so the typed amounts are still there for another try.
    if (!r.ok) {
        show_error(r.message);
        return;
    }
    // Printed only once the store has accepted the opening. The leading false marks an opening
    // slip, where cerrar_caja() passes true; the slip gets the dollar amount, not the one in
    // bolívares.
    ReceiptPrinter::print_register_summary({false, us(user_name()), *usd, {}, {}});
    Dialogs::instance().info(this, QStringLiteral("Éxito"), qs(r.message));
    // Comes last because it drops the view that holds the entries. The amounts used above are
    // copies and do not depend on it.
    refresh();
}

// Puts expected and counted amounts side by side for each currency, without ever adding the two
// currencies together. A difference is counted minus expected: 120.00 expected and 115.50 counted
// give -4.50, so a shortage is negative and a surplus positive.
QString CashierModule::closing_question(Money usd, Money bs) const {
    const Money esperado = caja_->total_efectivo;
    const Money esperado_bs = caja_->efectivo_bs;
    QString question = QStringLiteral("¿Cerrar caja ahora?\n\nEsperado: %1\nReal: %2")
                           .arg(currency(esperado), currency(usd));
    question +=
        QStringLiteral("\nEsperado: %1\nReal: %2").arg(bolivares(esperado_bs), bolivares(bs));
    QString differences;
    if (usd != esperado)
        differences += QStringLiteral("\nDiferencia: %1").arg(currency(usd - esperado));
    if (bs != esperado_bs) {
        differences += QStringLiteral("\nDiferencia: %1").arg(bolivares(bs - esperado_bs));
    }
    // Each difference already begins with a line break, so this extra one leaves a blank line
    // before the first. When both counts match, the question ends without that part.
    if (!differences.isEmpty()) question += QStringLiteral("\n") + differences;
    return question;
}

// Closes the register in a fixed order: read both counts, ask, store, print the slip, write the Z
// summary, tell the user, rebuild the page. The steps after the store call still need the expected
// amount and the session id in caja_, which refresh() clears, so refresh() has to stay at the end.
void CashierModule::cerrar_caja() {
    if (entry_monto_real_ == nullptr || !caja_) return;
    const auto usd = read_money_entry(entry_monto_real_, NumberFloor::any);
    if (!usd) return;
    const auto bs = read_money_entry(entry_monto_real_bs_, NumberFloor::any);
    if (!bs) return;
    // The question quotes the parsed amounts, the same ones that are stored afterwards. Declining
    // leaves the register open and the entries as typed.
    if (!Dialogs::instance().ask_yes_no(this, QStringLiteral("Confirmar Cierre"),
                                        closing_question(*usd, *bs))) {
        return;
    }
    // The store reports every failure in its result.
    const Result r = db_.cerrar_caja(caja_->caja_id, Value(*usd), Value(*bs), user_id());
    // After a refusal nothing is printed and no Z summary is written; the register's view stays as
    // it was.
    if (!r.ok) {
        show_error(r.message);
        return;
    }
    // Passes the expected dollars and then the counted ones; the third field, used for the opening
    // amount in abrir_caja(), stays empty.
    ReceiptPrinter::print_register_summary(
        {true, us(user_name()), {}, caja_->total_efectivo, *usd});
    // Asks by session id, not by user, because the user no longer has an open register at this
    // point.
    write_z_summary(caja_->sesion_id);
    Dialogs::instance().info(this, QStringLiteral("Caja Cerrada"),
                             qs(r.message) + QStringLiteral("\n\nEl resumen Z se guarda en la "
                                                            "carpeta %1.")
                                                 .arg(QLatin1String(PrintService::REPORTS_DIR)));
    refresh();
}

void CashierModule::write_z_summary(std::int64_t sesion_id) {
    // The count is stored: a summary that cannot be read or written is
    // told in the log, and the register stays closed.
    try {
        // Read again and not taken from resumen_, which dates from the last refresh and so from
        // before the closing. When the store has no summary for the session, no report is made.
        const auto resumen = db_.get_resumen_caja(sesion_id);
        if (resumen) PrintService::generate_z_report(*resumen, db_.get_config());
    } catch (const std::exception& e) {
        // Goes to the log and no further, so cerrar_caja() carries on to its message and the
        // refresh.
        db_.logger()->error("Error generando el cierre Z: {}", e.what());
    }
}

}  // namespace pos
