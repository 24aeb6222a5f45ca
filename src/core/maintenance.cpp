/*
 * Runs the administrative jobs on the shop's database: checked read-only queries and their export
 * to CSV, a full copy to a remote server, a factory reset and a table optimisation scheduled by
 * date. Query text handed in by a caller passes reject_reason first and then runs in a read-only
 * transaction. The jobs that answer with a Result catch standard exceptions, log them and return
 * the message. The optimisation runs on its own thread; a mutex guards its scheduling, and the
 * destructor waits for it because the thread uses this object.
 */
#include "core/maintenance.h"

#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <exception>
#include <fstream>
#include <stdexcept>
#include <utility>

#include <spdlog/logger.h>
#include <nlohmann/json.hpp>

#include "core/base/clock.h"
#include "core/db/connection_errors.h"
#include "core/db/connection_pool.h"
#include "core/db/database_connection.h"
#include "core/db/driver_connection.h"
#include "core/db/schema.h"
#include "core/db/sql_helpers.h"
#include "core/repositories/base_repository.h"
#include "core/repositories/stats_repository.h"

namespace pos {

namespace fs = std::filesystem;

namespace {

// The cast to unsigned char is needed because toupper is undefined for negative values, which
// UTF-8 bytes are where char is signed.
std::string upper(std::string_view text) {
    std::string out(text);
    for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return out;
}

// Bytes from 0x80 up count as part of a word, so an accented name is not split in two. The
// underscore matters as well: update_count stays one word and is not taken for UPDATE.
bool is_word_char(char c) {
    const auto u = static_cast<unsigned char>(c);
    return std::isalnum(u) || c == '_' || c == '$' || u >= 0x80;
}

// Names from the server's own catalogue: statements about a table (SHOW
// CREATE TABLE, DROP TABLE) take no placeholder for it.
using sql::quote_identifier;

std::string text_of(const Value& v) { return v.is_null() ? std::string() : v.to_string(); }

// Read-only, so that nothing a query calls can change data even if it got
// past the text check.
void begin_read_only(MySQLConnection& conn) { conn.execute("START TRANSACTION READ ONLY"); }

// What identifies one database on one server.
std::string database_identity(MySQLConnection& conn) {
    // The server describes itself here, because the same server can be reached under different
    // addresses and comparing connection settings would miss that.
    auto row = conn.execute("SELECT @@hostname, @@port, @@datadir, DATABASE()").fetchone();
    if (!row) return {};
    std::string out;
    for (const Value& v : *row) out += text_of(v) + "\n";
    return out;
}

}  // namespace

Maintenance::Maintenance(ConnectionPool& pool, std::shared_ptr<spdlog::logger> logger,
                         std::filesystem::path data_dir, const Clock& clock, StatsRepository& stats)
    : pool_(pool),
      logger_(std::move(logger)),
      data_dir_(std::move(data_dir)),
      clock_(clock),
      stats_(stats) {}

// The thread works on this object's members, and destroying a std::thread that is still joinable
// would end the program.
Maintenance::~Maintenance() { wait_for_table_optimization(); }

// ---------------------------------------------------------------------------
// Query checks

std::optional<std::string> Maintenance::reject_reason(std::string_view query) {
    // Walks the text once and collects its bare words in capitals. Comments and quoted text add no
    // words, so SELECT 'drop; update' FROM t yields SELECT, FROM and T and is accepted. The answer
    // is the reason for refusing, or nullopt when the query may run.
    std::vector<std::string> words;
    const std::size_t n = query.size();
    std::size_t i = 0;
    bool statement_ended = false;
    while (i < n) {
        const char c = query[i];
        if (std::isspace(static_cast<unsigned char>(c))) {
            ++i;
            continue;
        }
        // MySQL takes "--" as a comment only when white space or the end of the text follows. In
        // 5--3 the dashes are arithmetic, and skipping the rest of that line would hide words from
        // the check.
        if (c == '#' || (c == '-' && i + 1 < n && query[i + 1] == '-' &&
                         (i + 2 == n || std::isspace(static_cast<unsigned char>(query[i + 2]))))) {
            while (i < n && query[i] != '\n') ++i;
            continue;
        }
        if (c == '/' && i + 1 < n && query[i + 1] == '*') {
            // "/*!...*/" and "/*M!...*/" are run by the server, not ignored.
            if (i + 2 < n && (query[i + 2] == '!' || query[i + 2] == 'M')) {
                return "comentario ejecutable";
            }
            const auto end = query.find("*/", i + 2);
            if (end == std::string_view::npos) return "comentario sin cerrar";
            i = end + 2;
            continue;
        }
        // White space and comments have been skipped by now, so a closing semicolon may be
        // followed by those and by nothing else; even a second semicolon is refused.
        if (statement_ended) return "más de una sentencia";
        if (c == ';') {
            statement_ended = true;
            ++i;
            continue;
        }
        if (c == '\'' || c == '"' || c == '`') {
            std::size_t j = i + 1;
            bool closed = false;
            while (j < n) {
                // A backslash escapes the next character in '...' and "...", but is an ordinary
                // character between backticks. As the very last byte it moves j past the end, and
                // the quote counts as unclosed.
                if (query[j] == '\\' && c != '`') {
                    j += 2;
                    continue;
                }
                if (query[j] == c) {
                    closed = true;
                    break;
                }
                ++j;
            }
            if (!closed) return "comillas sin cerrar";
            // A doubled quote needs no case of its own: 'it''s' is read as two literals side by
            // side, which ends at the same place.
            i = j + 1;
            continue;
        }
        if (is_word_char(c)) {
            std::size_t j = i;
            while (j < n && is_word_char(query[j])) ++j;
            words.push_back(upper(query.substr(i, j - i)));
            i = j;
            continue;
        }
        ++i;
    }
    // An empty text, or one made only of comments, is refused here as well, and so are statements
    // that begin with WITH or SHOW.
    if (words.empty() || words.front() != "SELECT") return "no es una consulta SELECT";
    // Whole words are compared, so a column called updated_at passes. One called update passes
    // only between backticks, since quoted names are not in the list.
    for (const std::string& w : words) {
        // INTO writes files or variables; FOR UPDATE and LOCK IN SHARE MODE take locks.
        if (w == "INTO" || w == "UPDATE" || w == "LOCK" || w == "OUTFILE" || w == "DUMPFILE") {
            return "la consulta no es de solo lectura (" + w + ")";
        }
    }
    return std::nullopt;
}

std::string Maintenance::csv_field(std::string_view text) {
    // A spreadsheet would run a cell that starts like a formula; the leading
    // apostrophe makes it plain text there.
    if (!text.empty() && std::string_view("=+-@").find(text.front()) != std::string_view::npos) {
        // The second call starts with the apostrophe, so it goes no deeper, and it still adds
        // quotes where needed: =A1,B1 becomes "'=A1,B1". Negative numbers get the apostrophe as
        // well.
        return csv_field("'" + std::string(text));
    }
    const bool quote = text.find_first_of(",\"\r\n") != std::string_view::npos;
    if (!quote) return std::string(text);
    std::string out = "\"";
    for (char c : text) {
        // A quote inside a quoted field is doubled: a"b is written as "a""b".
        if (c == '"') out += '"';
        out += c;
    }
    out += '"';
    return out;
}

// Compared in capitals, so the letter case of the label makes no difference.
bool Maintenance::is_secret_column(std::string_view label) {
    // usuario_clave holds the bcrypt hashes; db_pass a legacy remote password.
    const std::string u = upper(label);
    return u == "USUARIO_CLAVE" || u == "DB_PASS";
}

// ---------------------------------------------------------------------------
// Reads and export

std::vector<RowRecord> Maintenance::get_raw_data(const std::string& query, const Params& params) {
    // A refused query, a failed one and one without matches all give an empty list; only the log
    // tells them apart.
    if (auto why = reject_reason(query)) {
        logger_->warn("Consulta rechazada en get_raw_data ({}): {}", *why, query);
        return {};
    }
    try {
        auto conn = acquire_logged(pool_, logger_.get());
        begin_read_only(conn);
        auto cur = conn.execute(query, params);
        return rows_to_dicts(cur, cur.fetchall());
    } catch (const std::exception& e) {
        logger_->error("Error en get_raw_data: {}", error_for_log(e));
        return {};
    }
}

Result Maintenance::export_query_to_csv(const std::string& query,
                                        const std::filesystem::path& file) {
    if (auto why = reject_reason(query)) {
        logger_->warn("Exportación rechazada ({}): {}", *why, query);
        return {false, "Consulta no permitida: " + *why};
    }
    // The suffix is added to the whole name, ventas.csv.part for ventas.csv, in the same
    // directory, so the later rename does not have to cross file systems.
    fs::path partial = file;
    partial += ".part";
    try {
        std::vector<std::string> labels;
        std::vector<Row> rows;
        {
            // The connection lives only in this block and is not held while the file is written.
            // All rows are in memory by then.
            auto conn = acquire_logged(pool_, logger_.get());
            begin_read_only(conn);
            auto cur = conn.execute(query);
            labels = cur.description();
            rows = cur.fetchall();
        }
        // Positions of the columns to write. The header and the rows both go through this list, so
        // the titles stay above their own values.
        std::vector<std::size_t> keep;
        for (std::size_t c = 0; c < labels.size(); ++c) {
            if (!is_secret_column(labels[c])) keep.push_back(c);
        }

        // Written beside the target and renamed into place, so a failure never
        // leaves half a file under the real name.
        {
            // Binary mode keeps the "\r\n" line ends exactly as written.
            std::ofstream out(partial, std::ios::binary | std::ios::trunc);
            if (!out) throw std::runtime_error("No se pudo crear el archivo " + file.string());
            auto write_line = [&](auto&& field_at) {
                for (std::size_t k = 0; k < keep.size(); ++k) {
                    if (k > 0) out << ',';
                    out << csv_field(field_at(keep[k]));
                }
                out << "\r\n";
            };
            write_line([&](std::size_t c) -> std::string { return labels[c]; });
            for (const Row& row : rows) {
                write_line([&](std::size_t c) -> std::string {
                    // A row shorter than the header gives empty fields instead of a read past its
                    // end.
                    return c < row.size() ? text_of(row[c]) : std::string();
                });
            }
            // Text may still sit in the buffer; flushing it first lets the test below see a full
            // disk before the rename.
            out.flush();
            if (!out) throw std::runtime_error("No se pudo escribir el archivo " + file.string());
        }
        // The stream was closed at the end of the block above. A file already at the target is
        // replaced.
        fs::rename(partial, file);
        return {true,
                "Exportado: " + file.string() + " (" + std::to_string(rows.size()) + " registros)"};
    } catch (const std::exception& e) {
        // The error_code form does not throw, so a partial file that was never created cannot hide
        // the first error.
        std::error_code ec;
        fs::remove(partial, ec);
        logger_->error("Error al exportar a CSV: {}", error_for_log(e));
        return {false, e.what()};
    }
}

// ---------------------------------------------------------------------------
// Migration

Result Maintenance::migrate_to_remote(const nlohmann::json& settings) {
    try {
        // Tables on the target with the same names are dropped and replaced, and the work is
        // committed table by table: a failure half way leaves the tables done so far on the remote
        // server. The local database is only read.
        const ConnectionSettings target = ConnectionSettings::normalize(settings);

        // The remote database is created when missing, as the manager does
        // for its own.
        ConnectOptions options;
        // The database may not exist yet, and a connection that selects it would be refused; it is
        // selected once it has been created.
        options.select_database = false;
        options.connect_timeout_s = 10;
        auto driver = open_connection(target, options);
        {
            MYSQL* m = driver->handle();
            const std::string create = "CREATE DATABASE IF NOT EXISTS " +
                                       quote_identifier(target.database) +
                                       " CHARACTER SET utf8mb4 COLLATE utf8mb4_unicode_ci";
            if (mysql_real_query(m, create.data(), create.size()) != 0 ||
                mysql_select_db(m, target.database.c_str()) != 0) {
                throw readable_error(DbError(mysql_errno(m), mysql_error(m)), {}, {},
                                     server_address(target), target.database);
            }
        }
        // CREATE TABLE texts go through the text protocol unchanged: the
        // cursor's placeholder rewriting must not touch their literals.
        MYSQL* raw = driver->handle();
        // The connection takes over the driver here. The raw handle was read before the move and
        // may be used only while remote lives.
        MySQLConnection remote(nullptr, std::move(driver));
        auto local = acquire_logged(pool_, logger_.get());

        // This must come before the first DROP TABLE: with the same database on both sides, the
        // copy would delete its own source.
        if (database_identity(local) == database_identity(remote)) {
            return {false, "El servidor remoto es la misma base de datos en uso"};
        }

        // One snapshot for all tables, so the copy is consistent while the
        // tills keep selling.
        local.execute("START TRANSACTION WITH CONSISTENT SNAPSHOT");
        // Tables arrive in name order: references are checked only once all
        // of them are there.
        remote.execute("SET FOREIGN_KEY_CHECKS = 0");

        // Only base tables are listed. Views are built again at the end, when the tables they read
        // from are in place.
        auto tables = local
                          .execute(
                              "SELECT table_name FROM information_schema.tables "
                              "WHERE table_schema = DATABASE() AND table_type = ? "
                              "ORDER BY table_name",
                              {Value("BASE TABLE")})
                          .fetchall();

        std::size_t copied_rows = 0;
        for (const Row& t : tables) {
            const std::string name = text_of(t.at(0));
            const std::string quoted = quote_identifier(name);

            // The answer has the table's name in its first column and the CREATE text in its
            // second.
            auto create = local.execute("SHOW CREATE TABLE " + quoted).fetchone();
            if (!create || create->size() < 2)
                throw std::runtime_error("SHOW CREATE TABLE " + name);
            remote.execute("DROP TABLE IF EXISTS " + quoted);
            const std::string ddl = text_of(create->at(1));
            if (mysql_real_query(raw, ddl.data(), ddl.size()) != 0) {
                throw readable_error(DbError(mysql_errno(raw), mysql_error(raw)), {}, {},
                                     server_address(target), target.database);
            }

            auto key_rows = local
                                .execute(
                                    "SELECT column_name FROM information_schema.key_column_usage "
                                    "WHERE table_schema = DATABASE() AND table_name = ? "
                                    "AND constraint_name = ? ORDER BY ordinal_position",
                                    {Value(name), Value("PRIMARY")})
                                .fetchall();
            // Stays empty for a table without a primary key, which is then read in a single query:
            // without a fixed order, pages could repeat or miss rows.
            std::string order_by;
            for (const Row& k : key_rows) {
                order_by +=
                    (order_by.empty() ? " ORDER BY " : ", ") + quote_identifier(text_of(k.at(0)));
            }

            // Every column by name: SELECT * leaves out invisible ones (the
            // product change stamp), which must arrive as they are.
            std::string all_columns;
            for (const Row& c : local
                                    .execute("SELECT column_name FROM information_schema.columns "
                                             "WHERE table_schema = DATABASE() AND table_name = ? "
                                             "ORDER BY ordinal_position",
                                             {Value(name)})
                                    .fetchall()) {
                all_columns +=
                    (all_columns.empty() ? "" : ", ") + quote_identifier(text_of(c.at(0)));
            }

            // Pages by primary key so a long history is never held at once.
            constexpr long long PAGE = 2000;
            const std::string select = "SELECT " + all_columns + " FROM " + quoted + order_by +
                                       (order_by.empty() ? "" : " LIMIT ? OFFSET ?");
            // A table of 4500 rows is read at offsets 0, 2000 and 4000, and the short third page
            // ends the loop. With exactly 4000 rows a third read comes back empty and ends it. The
            // snapshot keeps the offsets steady while sales go on.
            for (long long offset = 0;; offset += PAGE) {
                auto cur = order_by.empty() ? local.execute(select)
                                            : local.execute(select, {Value(PAGE), Value(offset)});
                const std::vector<std::string> columns = cur.description();
                const std::vector<Row> rows = cur.fetchall();
                if (rows.empty()) break;

                std::string column_list;
                std::string one_row = "(";
                for (std::size_t c = 0; c < columns.size(); ++c) {
                    column_list += (c ? ", " : "") + quote_identifier(columns[c]);
                    one_row += c ? ", ?" : "?";
                }
                one_row += ")";
                // The server allows 65535 placeholders per statement.
                const std::size_t per_batch =
                    std::max<std::size_t>(1, std::min<std::size_t>(500, 60000 / columns.size()));
                // With 12 columns a batch is 500 rows; with 200 columns it is 60000 / 200 = 300,
                // so a page of 2000 rows goes out as six batches of 300 and one of 200.
                for (std::size_t start = 0; start < rows.size(); start += per_batch) {
                    const std::size_t end = std::min(rows.size(), start + per_batch);
                    std::string sql = "INSERT INTO " + quoted + " (" + column_list + ") VALUES ";
                    Params params;
                    params.reserve((end - start) * columns.size());
                    // Values are added row by row in column order, the order in which the
                    // placeholders are filled. Two rows of three columns make (?, ?, ?), (?, ?,
                    // ?).
                    for (std::size_t r = start; r < end; ++r) {
                        sql += (r > start ? ", " : "") + one_row;
                        for (const Value& v : rows[r]) params.push_back(v);
                    }
                    remote.execute(sql, params);
                }
                copied_rows += rows.size();
                // Without a key the first query already brought the whole table, and another pass
                // would insert it again.
                if (order_by.empty() || static_cast<long long>(rows.size()) < PAGE) break;
            }
            remote.commit();
        }
        // Turning the checks back on does not test the rows already inserted; it applies to later
        // changes in this session.
        remote.execute("SET FOREIGN_KEY_CHECKS = 1");
        MySQLCursor views = remote.cursor();
        SchemaInitializer::create_views(views);
        remote.commit();

        const std::string message = "Migración completada: " + std::to_string(tables.size()) +
                                    " tablas y " + std::to_string(copied_rows) +
                                    " registros copiados a " + target.host + "/" + target.database;
        logger_->info(message);
        return {true, message};
    } catch (const std::exception& e) {
        logger_->error("Error en la migración a remoto: {}", error_for_log(e));
        return {false, e.what()};
    }
}

// ---------------------------------------------------------------------------
// Factory reset

Result Maintenance::factory_reset() {
    // Children before their owners; the foreign keys would cascade anyway.
    static const char* const STATEMENTS[] = {
        "DELETE FROM cuenta_por_cobrar_pago",
        "DELETE FROM cuenta_por_cobrar",
        "DELETE FROM venta_detalle",
        "DELETE FROM licoreria_deposito",
        "DELETE FROM venta",
        "DELETE FROM restaurante_orden_detalle",
        "DELETE FROM restaurante_orden",
        "DELETE FROM restaurante_mesa",
        "DELETE FROM receta_detalle",
        "DELETE FROM receta",
        "DELETE FROM carrito_temporal",
        "DELETE FROM producto",
        "DELETE FROM categoria",
        "DELETE FROM caja_movimiento",
        "DELETE FROM caja_sesion",
    };
    // Everything runs in one transaction, and an error on the way skips the commit. DELETE is
    // needed for that: in MySQL a TRUNCATE commits by itself.
    try {
        auto conn = acquire_logged(pool_, logger_.get());
        Transaction tx(conn);
        for (const char* sql : STATEMENTS) conn.execute(sql);
        // The walk-in client stays: sales and orders fall back to client 1.
        conn.execute("DELETE FROM cliente WHERE cliente_id <> ?", {Value(1)});
        // There is no WHERE, so every register is closed. This belongs with the deletion of the
        // sessions above, or a register could stay open without one.
        conn.execute("UPDATE caja SET caja_estado = ?, caja_efectivo = ?",
                     {Value("cerrada"), Value(Money())});
        tx.commit();
        logger_->info("Restablecimiento de fábrica completado");
        return {true,
                "Se eliminaron productos, categorías, clientes, cuentas por cobrar, ventas, caja, "
                "recetas y mesas."};
    } catch (const std::exception& e) {
        logger_->error("Error en restablecimiento de fábrica: {}", error_for_log(e));
        return {false, e.what()};
    }
}

// ---------------------------------------------------------------------------
// Daily table optimisation

fs::path Maintenance::optimization_stamp() const {
    // With an empty data directory this would be a path relative to the working directory, so both
    // users of the file test for that first.
    return data_dir_ / "Config" / "ultima_optimizacion.txt";
}

// The file is read until a date is found in it, then the copy in memory answers. A missing or
// empty file gives nullopt, which the scheduler treats as due. Call it with optimizer_mutex_ held,
// as the scheduler does, because last_date_ has no lock of its own.
std::optional<std::string> Maintenance::last_optimization_date() {
    if (last_date_) return last_date_;
    if (data_dir_.empty()) return std::nullopt;
    std::ifstream in(optimization_stamp());
    std::string date;
    if (in >> date) last_date_ = date;
    return last_date_;
}

void Maintenance::remember_optimization_date(const std::string& date) {
    // Set before the file is touched, so a failed write still prevents a second run on the same
    // day in this process.
    last_date_ = date;
    if (data_dir_.empty()) return;
    try {
        fs::create_directories(optimization_stamp().parent_path());
        std::ofstream(optimization_stamp(), std::ios::trunc) << date << "\n";
    } catch (const std::exception& e) {
        // Then it runs once per start instead of once per day.
        logger_->warn("No se pudo guardar la fecha de optimización: {}", e.what());
    }
}

// Returns true only when this call started a run.
bool Maintenance::schedule_table_optimization() {
    std::lock_guard lock(optimizer_mutex_);
    // Tested before the join below, which would otherwise make the caller wait for a run still in
    // progress.
    if (optimizing_) return false;
    const std::string today = clock_.format_now("%Y-%m-%d");
    if (last_optimization_date() == today) return false;
    // Assigning to a std::thread that is still joinable ends the program, even if its work is
    // done.
    if (optimizer_.joinable()) optimizer_.join();  // a finished earlier run
    // The day is recorded before the work starts, so a run that fails is not tried again until the
    // date changes.
    remember_optimization_date(today);
    // Set before the thread exists. Set afterwards, it could overwrite the false of a quick run
    // and block all later ones.
    optimizing_ = true;
    optimizer_ = std::thread([this] {
        stats_.optimize_database();
        optimizing_ = false;
    });
    return true;
}

void Maintenance::wait_for_table_optimization() {
    // The lock is held during the join, so a scheduling call made meanwhile waits too. The
    // thread's function must not take this mutex, or the two would wait for each other forever.
    std::lock_guard lock(optimizer_mutex_);
    if (optimizer_.joinable()) optimizer_.join();
}

}  // namespace pos
