/*
 * Reads and writes the company settings in row 1 of empresa_config, the exchange rates and the
 * payment methods, with an optional cache in front of the reads. Settings pass a fixed list of
 * keys and then part ways: the administrator's password goes hashed to user 1, the remote database
 * password to the credential store, the others to their own column. The rate in force is picked
 * from dated rows and judged with a calendar built from the settings. Cached settings and rates
 * are dropped after a write, and fresh reads enter the cache only if it has not changed since they
 * began.
 */
#include "core/repositories/config_repository.h"

#include <spdlog/logger.h>

#include <algorithm>
#include <cctype>
#include <optional>

#include "core/base/cache.h"
#include "core/base/config_keys.h"
#include "core/base/credentials.h"
#include "core/db/sql_helpers.h"
#include "core/repositories/user_repository.h"

namespace pos {
namespace {

constexpr const char* CONFIG_CACHE_KEY = "empresa_config";
// Half an hour. Writes made through this repository drop the entry at once, so the time only
// bounds how long a change made past this cache stays unseen.
constexpr int CONFIG_CACHE_TTL_S = 1800;
constexpr const char* RATE_CACHE_KEY = "tasa_vigente:";  // + the day it is asked for
constexpr int RATE_CACHE_TTL_S = 300;
constexpr const char* METHODS_CACHE_KEY = "metodos_pago";
constexpr int METHODS_CACHE_TTL_S = 60;

constexpr const char* MSG_UPDATED = "Parámetro actualizado";

// False for an empty text as well as for blanks only, so a name of three spaces is refused like a
// missing one. The unsigned char parameter keeps std::isspace defined for accented bytes.
bool has_text(const std::string& s) {
    return std::any_of(s.begin(), s.end(), [](unsigned char c) { return !std::isspace(c); });
}

// "Activo" -> 1, "Inactivo" -> 0, anything else -> nothing.
std::optional<int> estado_flag(const std::string& estado) {
    if (estado == "Activo") return 1;
    if (estado == "Inactivo") return 0;
    return std::nullopt;
}

// Answers the refusal, or nothing when the values are fine, so callers return as soon as it holds
// something. The first failing check decides the message. A currency not given is accepted, which
// update_metodo_pago uses for "leave as it is".
std::optional<Result> invalid_metodo(const std::string& nombre, const std::string& estado,
                                     const std::optional<std::string>& moneda) {
    if (!has_text(nombre)) return Result{false, "El nombre del método de pago es obligatorio"};
    if (!estado_flag(estado)) return Result{false, "Estado no válido"};
    if (moneda && !currency_of_code(*moneda)) {
        return Result{false, "Moneda no válida: elija USD o Bs"};
    }
    return std::nullopt;
}

// The IGTF percentage as the settings keep it; nothing for any other text.
std::optional<Percent> igtf_percent(const Value& value) {
    // Shared by both directions: write_config refuses what this cannot read, and igtf uses it on
    // the stored value.
    return value.is_null() ? std::nullopt : Percent::parse(value.to_string());
}

// The table's own text for an accepted key (only that text ever becomes a
// column name); nullptr for any other key.
const std::string* accepted_key(const std::string& key) {
    // The pointer leads into a static vector that is never changed after it is built, so it stays
    // valid for the life of the program.
    const auto& keys = ConfigRepository::config_keys();
    const auto found = std::find(keys.begin(), keys.end(), key);
    return found == keys.end() ? nullptr : &*found;
}

bool has_config_row(MySQLConnection& conn) {
    return conn.execute("SELECT empresa_config_id FROM empresa_config WHERE empresa_config_id = 1")
        .fetchone()
        .has_value();
}

// Expects text that is already hashed; a plain password passed here would be stored as it is.
void set_admin_hash(MySQLConnection& conn, const std::string& hashed) {
    conn.execute("UPDATE usuario SET usuario_clave = ? WHERE usuario_id = 1", {hashed});
}

// One column of row 1; a non-empty company e-mail also becomes user 1's
// e-mail and login name.
void write_column(MySQLConnection& conn, const std::string& column, const Value& value) {
    // A column name cannot be a bound parameter, so it is joined into the statement. That is why
    // callers pass the text from accepted_key and not the key they received; the value itself is
    // always bound.
    conn.execute("UPDATE empresa_config SET `" + column + "` = ? WHERE empresa_config_id = 1",
                 {value});
    if (column != config_key::EMPRESA_EMAIL) return;
    const std::string email = value.to_string();
    // An empty e-mail clears the company's column but leaves user 1's e-mail and login name alone,
    // so that user can still sign in.
    if (!email.empty()) {
        conn.execute(
            "UPDATE usuario SET usuario_email = ?, usuario_usuario = ? WHERE usuario_id = 1",
            {email, email});
    }
}

}  // namespace

// The credential store and the clock are kept by reference and must outlive the repository.
ConfigRepository::ConfigRepository(ConnectionPool& pool, std::shared_ptr<spdlog::logger> logger,
                                   SimpleCache* cache, CredentialStore& credentials,
                                   const Clock& clock)
    : BaseRepository(pool, std::move(logger), cache), credentials_(credentials), clock_(clock) {}

// A setting missing from this list is refused by both update calls. Apart from the administrator's
// password, which goes to the user table, each key doubles as a column name of empresa_config.
const std::vector<std::string>& ConfigRepository::config_keys() {
    static const std::vector<std::string> keys = {
        config_key::EMPRESA_NOMBRE,   config_key::EMPRESA_RIF,     config_key::EMPRESA_DIRECCION,
        config_key::EMPRESA_TELEFONO, config_key::EMPRESA_EMAIL,   config_key::PREFERENCIA_TASA,
        config_key::MOD_LICORERIA,    config_key::MOD_PANADERIA,   config_key::MOD_RESTAURANTE,
        config_key::SETUP_COMPLETADO, config_key::ADMIN_PASSWORD,  config_key::DB_HOST,
        config_key::DB_PORT,          config_key::DB_USER,         config_key::DB_PASS,
        config_key::DB_NAME,          config_key::DB_SYNC_ENABLED, config_key::IGTF_ACTIVO,
        config_key::IGTF_PORCENTAJE,  config_key::FERIADOS,
    };
    return keys;
}

// Delegates to the users' own hashing, so the administrator's password is stored in the same form
// as any other user's.
std::string ConfigRepository::_hash_password(const std::string& password) {
    return UserRepository::_hash_password(password);
}

RowRecord ConfigRepository::get_config() {
    if (cache_) {
        // An empty cached record counts as a miss and is read again.
        if (auto cached = cache_->get_as<RowRecord>(CONFIG_CACHE_KEY); cached && !cached->empty()) {
            return *cached;
        }
    }

    // Noted before the SELECT. If a write touches the cache while the row is being read, the
    // version differs at the end and the old row is returned to this caller but not cached.
    const std::uint64_t seen = cache_ ? cache_->version() : 0;
    RowRecord config;
    {
        // The inner scope gives the connection back before the credential store is consulted.
        auto conn = get_connection();
        auto cur = conn.execute("SELECT * FROM empresa_config WHERE empresa_config_id = 1");
        if (auto rec = row_to_dict(cur, cur.fetchone())) config = std::move(*rec);
    }
    // With no row 1, callers still get a usable company name, and the credential store is not
    // asked. This substitute is cached like a real row.
    if (config.empty()) {
        config = RowRecord({{config_key::EMPRESA_NOMBRE, Value("POS")}});
    } else if (auto secret = credentials_.read(credential_entries::REMOTE_DB_PASS)) {
        // The table's column only holds a legacy value; the store wins.
        config.set(config_key::DB_PASS, Value(*secret));
    }

    if (cache_) cache_->set_if_unchanged(CONFIG_CACHE_KEY, config, seen, CONFIG_CACHE_TTL_S);
    return config;
}

Result ConfigRepository::update_config(const std::string& key, const Value& value) {
    // Forgotten once written: a reader between the two would cache the old row.
    const Result r = write_config(key, value);
    // Done whatever the outcome; after a refusal it only costs one more read.
    if (cache_) cache_->remove(CONFIG_CACHE_KEY);
    return r;
}

Result ConfigRepository::write_config(const std::string& key, const Value& value) {
    const std::string* column = accepted_key(key);
    if (column == nullptr) return {false, "Campo no válido"};

    // Validation comes before the routing, so a percentage that cannot be read never reaches the
    // column.
    if (*column == config_key::IGTF_PORCENTAJE && !igtf_percent(value)) {
        return {false, "Porcentaje de IGTF no válido: escriba un número entre 0 y 100"};
    }
    if (*column == config_key::ADMIN_PASSWORD) return set_admin_password(value.to_string());
    if (*column == config_key::DB_PASS) return set_remote_password(value.to_string());
    return set_column(*column, value);
}

Result ConfigRepository::set_admin_password(const std::string& password) {
    constexpr const char* done = "Contraseña administrativa actualizada";
    // An empty password answers success and changes nothing, so the current one stays in force.
    if (password.empty()) return {true, done};
    return write("Error actualizando la contraseña administrativa",
                 [&](MySQLConnection& conn) -> Result {
                     // The hash is computed before the first statement of the transaction, so no
                     // row is locked while it runs.
                     set_admin_hash(conn, _hash_password(password));
                     return {true, done};
                 });
}

Result ConfigRepository::set_remote_password(const std::string& password) {
    return write("Error actualizando la configuración", [&](MySQLConnection& conn) -> Result {
        // The store is written first and the table's copy cleared second: if the store refuses,
        // the older copy in the table is still there. The store takes no part in the database
        // transaction, so a rollback does not undo it.
        if (!credentials_.write(credential_entries::REMOTE_DB_PASS, password)) {
            return {false, "No se pudo guardar la contraseña en el almacén de credenciales"};
        }
        // The secret now lives in the store; drop any legacy copy from the table.
        conn.execute("UPDATE empresa_config SET db_pass = ? WHERE empresa_config_id = 1", {""});
        return {true, MSG_UPDATED};
    });
}

Result ConfigRepository::set_column(const std::string& column, const Value& value) {
    return write("Error actualizando la configuración", [&](MySQLConnection& conn) -> Result {
        // Without row 1 nothing changes, user 1 included, and the call still succeeds.
        if (has_config_row(conn)) write_column(conn, column, value);
        return {true, MSG_UPDATED};
    });
}

Result ConfigRepository::update_config_many(const std::vector<ConfigValue>& values) {
    const Result r = write_config_many(values);
    // As in update_config, the entry goes after the write and regardless of its result.
    if (cache_) cache_->remove(CONFIG_CACHE_KEY);
    return r;
}

Result ConfigRepository::write_config_many(const std::vector<ConfigValue>& values) {
    // Every key is checked before anything is written.
    for (const ConfigValue& v : values) {
        // The remote password is refused in a batch because write_column would put it in the
        // table; it has to go through update_config, which uses the store. One bad key refuses the
        // whole batch: a valid company name sent along with it is not written either.
        if (accepted_key(v.first) == nullptr || v.first == config_key::DB_PASS) {
            return {false, "Campo no válido: " + v.first};
        }
    }
    // Hashed before the transaction, so the slow bcrypt holds no row locks.
    std::optional<std::string> admin_hash;
    // Should the key appear more than once, the last value decides. An empty one leaves admin_hash
    // unset, and the stored password is then kept.
    for (const ConfigValue& v : values) {
        if (v.first != config_key::ADMIN_PASSWORD) continue;
        const std::string password = v.second.to_string();
        // A failure while hashing ends the call here, before any setting has been written.
        try {
            admin_hash = password.empty() ? std::nullopt
                                          : std::optional<std::string>(_hash_password(password));
        } catch (const std::exception& e) {
            return {false, "admin_password: " + std::string(e.what())};
        }
    }

    return write(
        "Error guardando la configuración",
        [&](MySQLConnection& conn) -> Result {
            // Read once for the whole batch. Without row 1 the settings are skipped, yet the
            // administrator's password is still saved, because it lives in the user table.
            const bool row = has_config_row(conn);
            for (const ConfigValue& v : values) {
                // A refusal names its key; returning it rolls back the keys before it.
                try {
                    if (v.first == config_key::ADMIN_PASSWORD) {
                        if (admin_hash) set_admin_hash(conn, *admin_hash);
                    } else if (row) {
                        // The dereference holds because the first loop has already turned away any
                        // key that accepted_key does not know.
                        write_column(conn, *accepted_key(v.first), v.second);
                    }
                } catch (const std::exception& e) {
                    // Has to escape the lambda: turned into a refusal, it would end the batch, and
                    // the retry policy would never see it.
                    if (sql::is_retryable(e)) throw;  // the whole batch runs again
                    return {false, v.first + ": " + e.what()};
                }
            }
            return {true, "Parámetros actualizados"};
        },
        RetryPolicy{3, sql::is_retryable});
}

Rate ConfigRepository::get_tasa_dolar() {
    const RateInForce vigente = get_tasa_vigente();
    // Always gives a rate to multiply with. A caller that has to tell a missing rate from a real
    // one must use get_tasa_vigente.
    return vigente.tasa.known() ? vigente.tasa : ONE_TO_ONE_RATE;
}

RateInForce ConfigRepository::get_tasa_vigente() {
    // Read once, so the cache key, the query and the state all speak of the same day, even when
    // midnight passes during the call.
    const Date today = date_of(clock_.local_now());
    // With the day in the key, the first request after midnight misses and chooses again; a rate
    // stored ahead for that day then takes over without waiting for the old entry to expire.
    const std::string key = RATE_CACHE_KEY + date_text(today);
    if (cache_) {
        if (auto cached = cache_->get_as<RateInForce>(key)) return *cached;
    }
    // Taken before the read: a rate stored meanwhile keeps this one out of the cache.
    const std::uint64_t seen = cache_ ? cache_->version() : 0;
    RateInForce vigente;
    {
        // Of the rates that apply by today, the one that applies from the
        // latest day (the newest of that day; one of unknown date counts as
        // the oldest): an official rate for tomorrow stays out today, and
        // tomorrow wins over one typed today. When all apply later, the
        // first of them: a rate published ahead is still the freshest.
        auto conn = get_connection();
        // Take rows for Monday, Friday and the next Monday, asked for on a Friday. The first sort
        // term puts the two that already apply on top, the second picks Friday, and the highest id
        // settles several rows of that day. With only the next Monday and later days stored, the
        // first two terms tie and the plain tasa_fecha takes the nearest.
        auto row = conn.execute(
                           "SELECT tasa, tasa_fecha FROM tasa_dia ORDER BY "
                           "(tasa_fecha IS NULL OR tasa_fecha <= ?) DESC, "
                           "IF(tasa_fecha IS NULL OR tasa_fecha <= ?, tasa_fecha, NULL) DESC, "
                           "tasa_fecha, id DESC LIMIT 1",
                           {date_text(today), date_text(today)})
                       .fetchone();
        // With no row or a NULL rate, `vigente` keeps its initial rate and date, and
        // get_tasa_dolar falls back if that rate is not known.
        if (row && !(*row)[0].is_null()) {
            // Rounded from the stored decimal text, so 36.455 gives 36.46 exactly.
            vigente.tasa = (*row)[0].to_rate().rounded(2);
            if (!(*row)[1].is_null()) vigente.desde = parse_date((*row)[1].to_string());
        }
    }
    // Runs after the scope above has returned its connection: calendar() may need one itself to
    // read the settings, and one call should not hold two.
    vigente.estado = rate_state(vigente.tasa, vigente.desde, today, calendar());
    if (cache_) cache_->set_if_unchanged(key, vigente, seen, RATE_CACHE_TTL_S);
    return vigente;
}

Result ConfigRepository::update_tasa_dolar(Rate tasa) {
    // A typed rate applies from today. Being the newest row of the day, it replaces an earlier one
    // for the same day in get_tasa_vigente.
    return store_rate(tasa, date_of(clock_.local_now()));
}

Result ConfigRepository::update_tasa_oficial(Rate tasa) {
    // The calendar, holidays included, decides the day an official rate starts, which can lie
    // ahead; until then get_tasa_vigente prefers a rate that already applies.
    return store_rate(tasa, calendar().official_applies_from(clock_.local_now()));
}

void ConfigRepository::forget_cached_rate() {
    // Removes by prefix because each day asked for has an entry of its own.
    if (cache_) cache_->remove_prefix(RATE_CACHE_KEY);
}

// Rates are added as new rows and none is overwritten, so the history stays whole and the choice
// between them is left to the query in get_tasa_vigente.
Result ConfigRepository::store_rate(Rate tasa, Date desde) {
    if (!tasa.known()) return {false, "Tasa inválida"};

    // A database failure is passed on: the rate thread logs it, the dialog shows it.
    const Result r = in_transaction([&](MySQLConnection& conn) {
        insert_tasa(conn, tasa, desde);
        return Result{true, "Ok"};
    });
    // Forgotten once committed: a reader between the two would cache the old rate.
    forget_cached_rate();
    return r;
}

// Works on the caller's transaction and leaves the cache alone, so the caller has to call
// forget_cached_rate once it has committed. No date is stored as NULL, which the choice of rate
// ranks as the oldest.
void ConfigRepository::insert_tasa(MySQLConnection& conn, Rate tasa, std::optional<Date> desde) {
    conn.execute("INSERT INTO tasa_dia (tasa, tasa_fecha) VALUES (?, ?)",
                 {Value(tasa), desde ? Value(date_text(*desde)) : Value()});
}

std::vector<std::pair<std::int64_t, Rate>> ConfigRepository::get_tasa_historial(int limit) {
    std::vector<std::pair<std::int64_t, Rate>> out;
    // Answered without a query, since MySQL does not accept a negative LIMIT.
    if (limit <= 0) return out;
    auto conn = get_connection();
    // Ordered by id, the order of storing, which is not always the order in which the rates apply.
    // The values are given as stored, without the rounding to two decimals of get_tasa_vigente.
    for (const auto& r :
         conn.execute("SELECT id, tasa FROM tasa_dia ORDER BY id DESC LIMIT ?", {limit})
             .fetchall()) {
        out.emplace_back(r[0].to_int(), r[1].to_rate());
    }
    return out;
}

std::vector<MetodoPagoRow> ConfigRepository::get_metodos_pago(bool solo_activos) {
    std::string sql =
        "SELECT metodo_pago_id, metodo_pago_nombre, metodo_pago_referencia, metodo_pago_activo, "
        "metodo_pago_moneda, metodo_pago_efectivo FROM metodo_pago";
    if (solo_activos) sql += " WHERE metodo_pago_activo = 1";
    auto conn = get_connection();
    std::vector<MetodoPagoRow> out;
    for (const auto& r : conn.execute(sql).fetchall()) {
        // A NULL flag counts as inactive, and anything but 1 does too.
        const bool activo = !r[3].is_null() && r[3].to_int() == 1;
        out.push_back(MetodoPagoRow{
            r[0].to_int(), r[1].to_string(), r[2].is_null() ? 0 : static_cast<int>(r[2].to_int()),
            activo ? "Activo" : "Inactivo", r[4].to_string(), r[5].to_int() == 1 ? 1 : 0});
    }
    return out;
}

std::vector<PaymentMethod> ConfigRepository::payment_methods() {
    using Methods = std::vector<PaymentMethod>;
    if (cache_) {
        if (auto cached = cache_->get_as<Methods>(METHODS_CACHE_KEY)) return *cached;
    }
    Methods out;
    for (const MetodoPagoRow& row : get_metodos_pago()) {
        // Turns the table's words and 0/1 numbers into typed values. A currency code that is not
        // recognised becomes dollars, the same fallback registrar_abono uses for a payment.
        out.push_back(PaymentMethod{row.metodo_pago_id, row.metodo_pago_nombre,
                                    row.metodo_pago_referencia != 0, row.estado == "Activo",
                                    currency_of_code(row.moneda).value_or(Currency::usd),
                                    row.efectivo != 0});
    }
    if (cache_) cache_->set(METHODS_CACHE_KEY, out, METHODS_CACHE_TTL_S);
    return out;
}

// The tax applies only when the switch is exactly 1 and the percentage can be read. With switch 1
// and "3" it answers 3 percent; with switch 0, or a text that is no percentage, it answers the
// default Percent{}.
Percent ConfigRepository::igtf() {
    const RowRecord config = get_config();
    const auto activo = config.find(config_key::IGTF_ACTIVO);
    if (!activo || activo->is_null() || activo->to_int() != 1) return Percent{};
    const auto porcentaje = config.find(config_key::IGTF_PORCENTAJE);
    return porcentaje ? igtf_percent(*porcentaje).value_or(Percent{}) : Percent{};
}

// Built anew on each call from get_config, so it follows the cached settings. Missing or NULL
// holidays are read as an empty list.
RateCalendar ConfigRepository::calendar() {
    const RowRecord config = get_config();
    const auto feriados = config.find(config_key::FERIADOS);
    return RateCalendar::from_text(feriados && !feriados->is_null() ? feriados->to_string() : "");
}

Result ConfigRepository::add_metodo_pago(const std::string& nombre, int referencia,
                                         const std::string& estado, const std::string& moneda,
                                         int efectivo) {
    if (auto invalid = invalid_metodo(nombre, estado, moneda)) return *invalid;
    if (cache_) cache_->remove(METHODS_CACHE_KEY);
    return write("Error agregando método de pago", [&](MySQLConnection& conn) -> Result {
        // Flags are reduced to 0 or 1, so a referencia of 5 is stored as 1 and matches the "= 1"
        // tests of the readers. Dereferencing estado_flag is sound because invalid_metodo has
        // already refused other words.
        conn.execute(
            "INSERT INTO metodo_pago (metodo_pago_nombre, metodo_pago_referencia, "
            "metodo_pago_activo, metodo_pago_moneda, metodo_pago_efectivo) VALUES (?, ?, ?, ?, ?)",
            {nombre, referencia != 0 ? 1 : 0, *estado_flag(estado), moneda, efectivo != 0 ? 1 : 0});
        return {true, "Método de pago agregado"};
    });
}

Result ConfigRepository::update_metodo_pago(std::int64_t id, const std::string& nombre,
                                            int referencia, const std::string& estado,
                                            const std::optional<std::string>& moneda,
                                            std::optional<int> efectivo) {
    if (auto invalid = invalid_metodo(nombre, estado, moneda)) return *invalid;
    if (cache_) cache_->remove(METHODS_CACHE_KEY);
    return write("Error actualizando método de pago", [&](MySQLConnection& conn) -> Result {
        // Asked for separately because an UPDATE that changes nothing can count zero rows in
        // MySQL, and saving a method unchanged would then be reported as not found.
        if (!conn.execute("SELECT metodo_pago_id FROM metodo_pago WHERE metodo_pago_id = ?", {id})
                 .fetchone()) {
            return {false, "Método de pago no encontrado"};
        }
        // For currency and cash, a NULL parameter makes COALESCE keep the stored value. So
        // efectivo 7 is stored as 1, 0 as 0, and an absent one leaves the column alone.
        conn.execute(
            "UPDATE metodo_pago SET metodo_pago_nombre = ?, metodo_pago_referencia = ?, "
            "metodo_pago_activo = ?, metodo_pago_moneda = COALESCE(?, metodo_pago_moneda), "
            "metodo_pago_efectivo = COALESCE(?, metodo_pago_efectivo) WHERE metodo_pago_id = ?",
            {nombre, referencia != 0 ? 1 : 0, *estado_flag(estado),
             moneda ? Value(*moneda) : Value(), efectivo ? Value(*efectivo != 0 ? 1 : 0) : Value(),
             id});
        return {true, "Método de pago actualizado"};
    });
}

Result ConfigRepository::delete_metodo_pago(std::int64_t id) {
    if (cache_) cache_->remove(METHODS_CACHE_KEY);
    return write("Error eliminando método de pago", [&](MySQLConnection& conn) -> Result {
        auto cur = conn.execute("DELETE FROM metodo_pago WHERE metodo_pago_id = ?", {id});
        // Here the row count is enough: a DELETE counts the rows it removes, so zero means that
        // the id was not there.
        if (cur.rowcount() == 0) return {false, "Método de pago no encontrado"};
        return {true, "Método de pago eliminado"};
    });
}

}  // namespace pos
