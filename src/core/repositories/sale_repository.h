#pragma once

#include <cstdint>
#include <ctime>
#include <functional>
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
    struct Outcome {
        Result result;
        bool refused = false;  // a check said no; not a failure of the store
    };
    Outcome register_sale(const SaleOrder& order, const SaleCheck& check = {});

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
    Result register_once(MySQLConnection& conn, const SaleOrder& order, const SaleCheck& check);
    Result delete_once(MySQLConnection& conn, std::int64_t venta_id, const TillPlace& lugar,
                       std::optional<std::int64_t> usuario_id);
    // The tender into the ledger (and, without its trigger, the drawer's
    // dollars); false when the drawer must be open and is not.
    bool write_tender(MySQLConnection& conn, const SaleOrder& order, const std::string& code,
                      const std::string& fecha);

    struct StoredSale {
        std::string code;
        std::int64_t cliente_id = 0;
    };
    // The sale row under `base` or, when that is taken, a suffixed form never
    // given before, found past the highest the server shows in one step.
    StoredSale insert_sale(MySQLConnection& conn, const SaleOrder& order, const std::string& base,
                           const std::tm& now);
    struct SaleHead {
        std::string code;
        std::tm now;
        std::int64_t cliente_id;
        bool walk_in_unchecked;  // a remembered walk-in id, checked as the row goes in
    };
    enum class RowInsert { Stored, CodeTaken, NotWalkIn };
    struct RowOutcome {
        RowInsert outcome = RowInsert::Stored;
        CodeMiss miss = CodeMiss::given;  // why the code was taken
    };
    // `hurried`: a code another till is giving in a sale not yet committed
    // counts as taken at once, without waiting for that till.
    RowOutcome insert_sale_row(MySQLConnection& conn, const SaleOrder& order, const SaleHead& head,
                               bool hurried);
    // Nothing when recorded; else why the code cannot be had.
    static std::optional<CodeMiss> record_code(MySQLConnection& conn, const std::string& code,
                                               bool hurried);
    static bool sale_holds(MySQLConnection& conn, const std::string& code);

    // After a sale written in full failed at or after its COMMIT (the link
    // broke before the answer): the code, looked up on a fresh connection,
    // tells whether the server kept it. Present: (true, code); absent:
    // `failure`; unknown (stalled, or the look-up failed): a failure that says
    // to check the history before ringing it again.
    Result settle_commit(const std::string& code, const Result& failure, bool stalled);

    // The order with its tender: a "Contado" sale without lines is paid
    // exactly by its method.
    SaleOrder with_tender(const SaleOrder& order);

    const Clock& clock_;
    ClientRepository& clients_;
    ConfigRepository& config_;
};

}  // namespace pos
