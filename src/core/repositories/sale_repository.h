#pragma once

#include <cstdint>
#include <ctime>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/base/money.h"
#include "core/base/payment.h"
#include "core/base/result.h"
#include "core/db/db_value.h"
#include "core/records/sale_rows.h"
#include "core/repositories/base_repository.h"
#include "core/repositories/caja_ledger.h"

namespace pos {

class Clock;
class ClientRepository;
class ConfigRepository;

// Why a sale code could not be had: given before (committed), or being given
// by another till right now (its sale not yet committed).
enum class CodeMiss { given, in_flight };

// "V-" + local date and time as YYYYMMDDHHMMSS.
std::string make_sale_code(const Clock& clock);

// A sale's identity made at the till: a random UUID (version 4), lower case.
std::string make_sale_uuid();

// Stock as the refusal shows it: at least one decimal, no further trailing
// zeros ("3.0", "2.5", "0.125").
std::string format_stock(Quantity stock);

// "Stock insuficiente para {nombre}: Disponible {stock}".
std::string stock_insuficiente(const std::string& nombre, Quantity disponible);

// A sale as the registration writes it, its numbers already read.
struct SaleOrder {
    std::int64_t usuario_id = 0;
    Money total;
    std::vector<SaleLine> items;
    std::optional<std::int64_t> cliente_id;  // none: the walk-in client
    std::string tipo = "Contado";            // or "Crédito"
    Rate tasa = ONE_TO_ONE_RATE;
    std::optional<std::int64_t> restaurante_orden_id;
    std::string codigo;  // empty: made from the clock
    // Its identity under the venta_uuid key; empty: made once per sale, so
    // every run of a retried sale writes the same one.
    std::string uuid;
    // A "Contado" sale's payment lines, change and IGTF, already checked;
    // the change as it leaves the drawer (change_movement). Without lines
    // the sale is paid exactly by `metodo_pago_id` (by the first cash method
    // in dollars when none is given, or when it is in bolívares and there is
    // no rate).
    Tender tender;
    PaymentLine cambio;
    std::optional<std::int64_t> metodo_pago_id;
    std::string tasa_fecha;  // YYYY-MM-DD the rate applies from; empty: unknown
    TillPlace lugar = default_till_place();
    // Refused ("Debe abrir caja antes de realizar ventas.") when the drawer
    // has no open session; otherwise its money goes in outside any session.
    bool requiere_caja = false;
    // A sale kept offline: when it was made (empty: now) and its ticket's code.
    std::string hecha;
    std::string codigo_offline;
};

class SaleRepository final : public BaseRepository {
  public:
    SaleRepository(ConnectionPool& pool, std::shared_ptr<spdlog::logger> logger, SimpleCache* cache,
                   const Clock& clock, ClientRepository& clients, ConfigRepository& config);

    // Runs inside the registration once the products sold are locked and
    // their stock is checked; a refusal ends the sale with nothing written.
    using SaleCheck = std::function<Result(MySQLConnection&)>;

    // The whole sale in one transaction on one connection: the stock of
    // every line checked under the products' locks (each line against the
    // whole stock, then the lines of one product together), `check`, the
    // walk-in client when none is given, and the writes, the register's row
    // last so that the tills queue on it for the shortest time. A sale for a
    // restaurant order already paid is refused.
    //
    // A sale whose identity is stored already (the same SaleOrder::uuid rung
    // again) is answered with its code and written no second time. A COMMIT
    // left unanswered is settled by looking its identity up (settle_commit).
    SaleAnswer register_sale(const SaleOrder& order, const SaleCheck& check = {});

    // Writes the whole sale in one transaction. The stock of every product is
    // checked again under a row lock, so two tills cannot oversell. A code
    // given before (also to a sale since voided) gets the next free suffix
    // ("-2", "-3", ...); the answer carries the code actually stored.
    Result registrar_venta(std::int64_t usuario_id, Money total, const std::vector<SaleLine>& items,
                           std::int64_t cliente_id, const std::string& tipo = "Contado",
                           Rate tasa = ONE_TO_ONE_RATE,
                           std::optional<std::int64_t> caja_id = std::nullopt,
                           std::optional<std::int64_t> metodo_pago_id = std::nullopt,
                           std::optional<std::int64_t> restaurante_orden_id = std::nullopt,
                           std::optional<std::string> codigo = std::nullopt);

    // Newest first; filtered by date only when both dates are given.
    std::vector<RowRecord> get_sales(const std::optional<std::string>& desde = std::nullopt,
                                     const std::optional<std::string>& hasta = std::nullopt);
    std::optional<RowRecord> get_sale_by_code(const std::string& codigo);
    std::vector<RowRecord> get_sale_items(std::int64_t venta_id);
    // The payment lines of a sale, in the order they were given.
    std::vector<PaymentLine> get_sale_payments(const std::string& codigo);
    // The payment lines of the sales get_sales lists for the same dates, each
    // with its sale's code, in the order given.
    std::vector<std::pair<std::string, PaymentLine>> get_sales_payments(
        const std::optional<std::string>& desde = std::nullopt,
        const std::optional<std::string>& hasta = std::nullopt);
    // Gives the stock back and reverses the sale's money exactly, line by
    // line and in its currencies (its change and its receivable's payments
    // too), out of the open session of `lugar`'s drawer; refused when there
    // is money to give back and that drawer is closed.
    Result delete_sale(std::int64_t venta_id, const TillPlace& lugar = default_till_place(),
                       std::optional<std::int64_t> usuario_id = std::nullopt);

  private:
    // One run of a registration or a voiding on the helper's transaction.
    // `stored`: set to the code when the sale's identity is in the store
    // already (the run then answers a refusal, so nothing is committed).
    Result register_once(MySQLConnection& conn, const SaleOrder& order, const SaleCheck& check,
                         std::optional<std::string>& stored);
    // The whole sale in one round trip: the stock taken by one conditional
    // statement, then the sale's rows. Nothing when some stock fell short:
    // the caller rolls back and goes step by step, which says which line.
    std::optional<Result> register_in_one_trip(MySQLConnection& conn, const SaleOrder& order,
                                               const SaleCheck& check,
                                               std::optional<std::string>& stored,
                                               const std::tm& now);
    // The stock read under the products' locks and checked line by line,
    // then the rows.
    Result register_step_by_step(MySQLConnection& conn, const SaleOrder& order,
                                 const SaleCheck& check, std::optional<std::string>& stored,
                                 const std::tm& now);
    struct SaleWrites {
        std::vector<Statement> statements;
        std::optional<std::size_t> ledger_at;  // where the register's rows go in
    };
    // What follows the sale's row: its lines, the stock moved (when `stock`
    // is given), the restaurant order paid, the tender into the ledger (or
    // the receivable of a credit sale).
    SaleWrites sale_writes(MySQLConnection& conn, const SaleOrder& order, const std::string& code,
                           std::int64_t cliente_id, const std::tm& now,
                           const std::map<std::int64_t, Quantity>* stock);
    // Runs them in one round trip; false when the drawer must be open and is not.
    bool run_writes(MySQLConnection& conn, const SaleWrites& writes);
    // The batch that held `writes` from `offset` on stopped at the ledger's
    // rows because the drawer has no open session.
    static bool drawer_closed(const BatchError& e, const SaleWrites& writes, std::size_t offset);
    Result delete_once(MySQLConnection& conn, std::int64_t venta_id, const TillPlace& lugar,
                       std::optional<std::int64_t> usuario_id);

    struct SaleHead {
        std::string code;
        std::tm now;
        std::int64_t cliente_id;
        bool walk_in_unchecked;  // a remembered walk-in id, checked as the row goes in
    };
    struct StoredSale {
        std::string code;
        std::int64_t cliente_id = 0;
        bool earlier = false;  // the sale's identity was stored already, under `code`
    };
    enum class RowInsert { Stored, CodeTaken, NotWalkIn, SameSale };
    struct RowOutcome {
        RowInsert outcome = RowInsert::Stored;
        CodeMiss miss = CodeMiss::given;  // why the code was taken
    };
    // The sale row under its code or, when that is taken, a suffixed form never
    // given before, found past the highest the server shows in one step.
    // `first`: how a first try of the row, made in a batch, was refused.
    StoredSale insert_sale(MySQLConnection& conn, const SaleOrder& order, SaleHead head,
                           std::optional<RowOutcome> first = std::nullopt);
    // `hurried`: a code another till is giving in a sale not yet committed
    // counts as taken at once, without waiting for that till.
    RowOutcome insert_sale_row(MySQLConnection& conn, const SaleOrder& order, const SaleHead& head,
                               bool hurried);
    static Statement sale_row(const SaleOrder& order, const SaleHead& head, bool hurried);
    // Why the row was refused, when for its code, its walk-in client or its
    // identity stored already; nothing for any other failure.
    static std::optional<RowOutcome> row_refusal(const DbError& e, const SaleHead& head,
                                                 bool hurried);
    // The walk-in client when the order names none, as the sale's row takes it.
    SaleHead head_of(MySQLConnection& conn, const SaleOrder& order, const std::tm& now);
    // Nothing when recorded; else why the code cannot be had.
    static std::optional<CodeMiss> record_code(MySQLConnection& conn, const std::string& code,
                                               bool hurried);
    static bool sale_holds(MySQLConnection& conn, const std::string& code);

    // After a sale written in full failed at or after its COMMIT (the link
    // broke before the answer): its identity, looked up on a fresh connection
    // (on the stand-by when the pool moved to one) under a locking read that
    // waits for a COMMIT still in progress, tells whether the server kept it.
    // Present: registered; absent after a link that broke at once: failed;
    // unknown (a stalled server and no other to ask, absent on the other one
    // while the stalled one may still commit, or the look-up failed):
    // unconfirmed, with a message that says to check the history before
    // ringing it again.
    SaleAnswer settle_commit(const SaleOrder& order, const std::string& code, const Result& failure,
                             bool stalled, bool moved);
    // The code of the sale stored under `uuid`, if there is one.
    std::optional<std::string> stored_under(MySQLConnection& conn, const std::string& uuid);

    // The order with its tender: a "Contado" sale without lines is paid
    // exactly by its method.
    SaleOrder with_tender(const SaleOrder& order);

    const Clock& clock_;
    ClientRepository& clients_;
    ConfigRepository& config_;
};

}  // namespace pos
