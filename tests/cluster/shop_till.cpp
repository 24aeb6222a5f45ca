/*
 * Plays one till against the cluster: run() draws a weighted operation from the seeded dice, sends
 * it through DatabaseManager, and the answer becomes a Told that goes into the shared journal and
 * the log. What the till expects (units, totals, cash) is worked out here or by the oracle before
 * the call, so the journal stays independent of what the program computes. The operations use
 * manager_ without testing it, so connect() has to succeed first, which run() sees to. A refusal
 * saying the register is closed makes the till open it again, and a thrown error only ends the
 * current operation.
 */
#include "cluster/shop_till.h"

#include <chrono>
#include <exception>
#include <string_view>
#include <thread>

#include <spdlog/logger.h>

#include "core/database_manager.h"

namespace pos::cluster {
namespace {

using namespace std::chrono_literals;

// The cash a sale leaves in its drawer, worked out by the money oracle from
// the tender given, never read back from the program.
Cash cash_of(const test::Expected& e) {
    // Only lines paid in cash count. Change leaves in its own currency, which may differ from the
    // one tendered: 2000 cents in and 500 cents of change in the same currency net to 1500.
    Cash cash;
    for (const test::Line& l : e.lines)
        if (l.efectivo) cash.add(l.moneda, l.cents);
    if (e.cambio_usd > 0) cash.add(e.cambio_moneda, -e.cambio);
    return cash;
}

}  // namespace

// Opens no connection; manager_ stays null until run(). The servers, shop and journal are held by
// reference and must outlive the till, while the plan is copied.
ShopTill::ShopTill(TillPlan plan, const Servers& servers, const Shop& shop, Journal& journal,
                   std::shared_ptr<spdlog::logger> logger)
    : plan_(plan),
      servers_(servers),
      shop_(shop),
      journal_(journal),
      logger_(std::move(logger)),
      dice_(plan.seed) {}

// Defined here because the header only forward-declares DatabaseManager, and unique_ptr needs the
// complete type to destroy it.
ShopTill::~ShopTill() = default;

// `stop` is looked at between attempts, so a try under way and its half-second pause finish first.
bool ShopTill::connect(const std::atomic<bool>& stop) {
    while (!stop) {
        try {
            manager_ = std::make_unique<DatabaseManager>(
                servers_.till_settings(plan_.home), logger_, "/tmp", credentials_, Clock::system(),
                PoolOptions{1, 4, 2, std::chrono::seconds(2)});
            manager_->set_till({till_name(plan_.index), true});
            return true;
        } catch (const std::exception& e) {
            // No node answered as the program started: the cashier starts it again.
            logger_->warn("{} sin servidor: {}", till_name(plan_.index), e.what());
            // set_till() can throw once manager_ is already assigned. Without this reset, run()
            // would take a manager that has no till set as ready.
            manager_.reset();
            std::this_thread::sleep_for(500ms);
        }
    }
    return false;
}

std::uint64_t ShopTill::switches() const { return manager_ ? manager_->pool().switches() : 0; }

void ShopTill::note(const char* kind, const std::string& what, Told told, const Result& r) {
    // Registered with the sale's code, refused with the shop's words, not
    // confirmed with what the program said.
    logger_->info("{} {} {} {}: {}", till_name(plan_.index), kind, what, name_of(told), r.message);
}

// The serial is shared by all kinds, so the first till may write "[v1.1]" and then "[p1.2]". The
// closing bracket keeps "[v1.1]" from also matching inside "[v1.10]".
std::string ShopTill::next_tag(const char* kind) {
    return std::string("[") + kind + std::to_string(plan_.index + 1) + "." +
           std::to_string(++serial_) + "]";
}

void ShopTill::run(const std::atomic<bool>& stop) {
    while (!stop) {
        if (!manager_ && !connect(stop)) break;
        // Out of 100 rolls: 50 cash sales, 15 credit sales, 15 payments, 12 voids and 2 register
        // closings. Rolls 94 to 99 do nothing but pause.
        const std::int64_t roll = dice_.pick(0, 99);
        try {
            if (roll < 50) {
                sell(false);
            } else if (roll < 65) {
                sell(true);
            } else if (roll < 80) {
                pay();
            } else if (roll < 92) {
                void_one();
            } else if (roll < 94) {
                close_and_open();
            }
        } catch (const std::exception& e) {
            // A read before the write (receivables, the sale to void) failed;
            // the program moves to a stand-by for the next.
            logger_->warn("{}: {}", till_name(plan_.index), e.what());
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(dice_.pick(20, 60)));
    }
}

// Fills two accounts side by side: the SaleRecord sent to the program and the SaleEntry the
// journal keeps. `credit` is only a wish; when the journal reserves nothing, the sale goes through
// as a cash one.
void ShopTill::sell(bool credit) {
    SaleEntry e;
    e.till = plan_.index;
    e.caja_id = shop_.drawers[plan_.index];
    e.tag = next_tag("v");
    SaleRecord r;
    r.usuario_id = 1;
    r.sesion_caja_id = e.caja_id;  // refused while this till's drawer is closed
    const auto lines = dice_.pick(1, 5);
    for (std::int64_t i = 0; i < lines; ++i) {
        const ShopProduct& p = shop_.products[static_cast<std::size_t>(
            dice_.pick(0, static_cast<std::int64_t>(shop_.products.size()) - 1))];
        const std::int64_t units = dice_.pick(1, 3);
        // The tag travels in the item name, so a sale whose answer never gave a code can still be
        // matched to its entry.
        r.items.push_back({p.id, p.name + " " + e.tag, Quantity::from_thousandths(units * 1000),
                           Money::from_cents(p.price)});
        // Added rather than assigned, because the same product may be drawn on two lines: 2 units
        // and then 1 must count as 3.
        e.units[p.id] += units;
        e.total += units * p.price;
    }
    r.total = Value::decimal(Money::from_cents(e.total).to_string());
    const ShopClient& client = shop_.clients[static_cast<std::size_t>(
        dice_.pick(0, static_cast<std::int64_t>(shop_.clients.size()) - 1))];
    // The amount is reserved before the sale is sent, so sales in flight already count against the
    // client's limit.
    if (credit && journal_.reserve_credit(client.id, e.total, client.limit)) {
        r.tipo_pago = "Crédito";
        r.cliente_id = client.id;
        r.tasa = Rate::from_units(shop_.rate_units);
        e.cliente = client.id;
    } else {
        const std::int64_t rate = dice_.pick(30, 40) * test::RATE_SCALE;
        r.tasa = Rate::from_units(rate);
        r.tender = dice_.random_tender(TenderTerms{Money::from_cents(e.total), r.tasa, Percent{}},
                                       shop_.metodos);
        // The oracle must get the same total, rate and tender as the record, or the expected cash
        // would describe another sale.
        e.cash = cash_of(test::oracle("", e.total, rate, 0, r.tender));
    }
    const SaleAnswer answer = manager_->process_sale_answer(r);
    const Result& sold = answer.result;
    e.told = told_of(answer);
    // The message is the sale's code only when it was registered; otherwise it is an error text.
    if (e.told == Told::registered) e.code = sold.message;
    // Only a refusal gives the reservation back. An unconfirmed sale may have been written, so its
    // amount stays reserved.
    if (e.cliente && e.told == Told::refused) journal_.release_credit(*e.cliente, e.total);
    const std::int64_t first = r.items.front().id;
    // Copied because the entry is moved into the journal on the next line. The sale is journaled
    // whatever the answer was.
    const std::string tag = e.tag;
    journal_.sale(std::move(e));
    note("venta", tag, told_of(answer), sold);
    if (!sold.ok) return after_refusal(sold);
    if (plan_.plant_read_then_write) write_back_stock(first);
}

// Writes back an absolute figure read 15 ms earlier. If the read gives 40 and another till sells 3
// meanwhile, writing 40 can wipe out that sale's deduction.
void ShopTill::write_back_stock(std::int64_t producto_id) {
    try {
        auto conn = manager_->_get_connection();
        const auto row =
            conn.execute("SELECT producto_stock_total FROM producto WHERE producto_id = ?",
                         {static_cast<long long>(producto_id)})
                .fetchone();
        if (!row) return;
        std::this_thread::sleep_for(15ms);
        conn.execute("UPDATE producto SET producto_stock_total = ? WHERE producto_id = ?",
                     {row->at(0), static_cast<long long>(producto_id)});
        conn.commit();
    } catch (const std::exception& e) {
        // Logged and dropped: the sale itself is already journaled and is not affected.
        logger_->info("{} stock: {}", till_name(plan_.index), e.what());
    }
}

void ShopTill::pay() {
    const ShopClient& client = shop_.clients[static_cast<std::size_t>(
        dice_.pick(0, static_cast<std::int64_t>(shop_.clients.size()) - 1))];
    const auto owed = manager_->get_cuentas_pendientes(client.id);
    // A client who owes nothing ends the operation with no call and no journal entry.
    if (owed.empty()) return;
    const CuentaPendienteRow& cuenta =
        owed[static_cast<std::size_t>(dice_.pick(0, static_cast<std::int64_t>(owed.size()) - 1))];
    const PaymentMethod& m = shop_.metodos[static_cast<std::size_t>(
        dice_.pick(0, static_cast<std::int64_t>(shop_.metodos.size()) - 1))];
    PaymentEntry e;
    e.till = plan_.index;
    e.caja_id = shop_.drawers[plan_.index];
    e.tag = m.nombre + " " + next_tag("p");
    e.sale_code = cuenta.venta_codigo;
    e.cliente = client.id;
    // Between one cent and the smaller of the balance and 5000 cents: a balance of 1230 caps it at
    // 1230, one of 9000 at 5000. The balance is as read, so another till may have lowered it
    // since.
    e.usd = dice_.pick(1, std::min<std::int64_t>(cuenta.cuenta_saldo.cents(), 5'000));
    // Payments by other methods leave the expected cash empty, as nothing enters the drawer.
    if (m.efectivo) e.cash.add(m.moneda, test::in_currency(e.usd, m.moneda, shop_.rate_units));
    const Result paid = manager_->registrar_abono(
        cuenta.cuenta_id, Money::from_cents(e.usd).to_string(), 1, e.tag, e.caja_id, m.id);
    e.told = told_of(paid);
    const std::string tag = e.tag;
    journal_.payment(std::move(e));
    note("abono", tag, told_of(paid), paid);
    if (!paid.ok) after_refusal(paid);
}

void ShopTill::void_one() {
    // The random number lets the journal choose among the codes it holds; with none to offer, the
    // till skips the turn.
    const auto code = journal_.code_to_void(static_cast<std::uint64_t>(dice_.pick(0, 1 << 30)));
    if (!code) return;
    // The node may not show it (voided already, or not yet applied there).
    const auto sale = manager_->get_sale_by_code(*code);
    if (!sale) return;
    const Result voided = manager_->delete_sale(sale->at("venta_id").to_int(), 1);
    journal_.voiding({plan_.index, shop_.drawers[plan_.index], *code, told_of(voided)});
    note("anulación", *code, told_of(voided), voided);
}

void ShopTill::close_and_open() {
    const std::int64_t caja = shop_.drawers[plan_.index];
    const Result closed = manager_->cerrar_caja(caja, "0", Value("0"), 1);
    journal_.register_op({caja, false, told_of(closed)});
    note("cierre", "", told_of(closed), closed);
    // After an unconfirmed close the drawer's state is unknown, so nothing is opened here; a later
    // operation refused for a closed register leads to after_refusal().
    if (told_of(closed) != Told::registered) return;
    open_register();
}

void ShopTill::open_register() {
    const Result opened = manager_->abrir_caja(1, Money::from_cents(FLOAT_USD).to_string(),
                                               Money::from_cents(FLOAT_BS).to_string());
    journal_.register_op({shop_.drawers[plan_.index], true, told_of(opened)});
    note("apertura", "", told_of(opened), opened);
}

void ShopTill::after_refusal(const Result& r) {
    // A close not confirmed may have closed the drawer: the cashier opens it.
    if (std::string_view(r.message).starts_with("Debe abrir caja")) open_register();
}

}  // namespace pos::cluster
