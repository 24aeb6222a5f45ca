// The schema, its seed rows and the initialiser, against a real server.

#include <crypt.h>
#include <gtest/gtest.h>
#include <spdlog/logger.h>

#include <algorithm>
#include <cctype>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "core/db/driver_connection.h"
#include "core/db/embedded_sql.h"
#include "core/db/schema.h"
#include "support/seed_rows.h"
#include "support/test_database.h"
#include "support/test_files.h"

namespace pos {
namespace {

using test::TestDatabase;

// Server error numbers the rule tests compare with DbError::code(). Both differ from the 0 that
// error_code_of returns when nothing is thrown, so an accepted row cannot pass for a refused one.
constexpr unsigned DUPLICATE_KEY = 1062;   // ER_DUP_ENTRY
constexpr unsigned MISSING_PARENT = 1452;  // ER_NO_REFERENCED_ROW_2

// Values are compared in their printed form, so the scale counts as well as the amount: "0.00" and
// "0" are different results here.
std::string text(const Value& v) { return v.to_string(); }

// Reads a single value as an integer. Besides COUNT(*) it also fetches lone flags, such as
// metodo_pago_activo of one row.
std::int64_t count(TestDatabase& db, const std::string& sql, const Params& params = {}) {
    return db.scalar(sql, params).to_int();
}

// The 26 base tables, without the view venta_pago. The set is compared whole with the server's,
// and its size is what the initialiser tests and the count of CREATE TABLE statements are held to.
// A new table belongs here and also in the column map of EveryColumnTheStoresUseExist.
const std::set<std::string> TABLES = {
    "producto",
    "categoria",
    "cliente",
    "venta",
    "venta_detalle",
    "venta_codigo_emitido",
    "caja",
    "usuario",
    "rol",
    "empresa_config",
    "tasa_dia",
    "metodo_pago",
    "cuenta_por_cobrar",
    "cuenta_por_cobrar_pago",
    "licoreria_deposito",
    "restaurante_mesa",
    "restaurante_orden",
    "restaurante_orden_detalle",
    "receta",
    "receta_detalle",
    "carrito_temporal",
    "venta_tipo_resumen",
    "venta_metodo_resumen",
    "caja_sesion",
    "caja_movimiento",
    "producto_resumen",
};

// One shared database for the checks that only read.
class SchemaShape : public test::SharedDatabaseTest<SchemaShape> {};

// The engine and collation are checked because other rules rest on them: InnoDB enforces the
// foreign keys behind the cascading deletes, and the collation makes comparisons ignore case and
// accents.
TEST_F(SchemaShape, EveryTableExistsAsInnoDbWithTheUnicodeCollation) {
    std::set<std::string> seen;
    for (const auto& r :
         db().query("SELECT table_name, engine, table_collation FROM information_schema.tables "
                    "WHERE table_schema = DATABASE() AND table_type = 'BASE TABLE'")) {
        const std::string name = text(r[0]);
        seen.insert(name);
        EXPECT_EQ(text(r[1]), "InnoDB") << name;
        EXPECT_EQ(text(r[2]), "utf8mb4_unicode_ci") << name;
    }
    // Comparing whole sets fails on a surplus table as well as on a missing one.
    EXPECT_EQ(seen, TABLES);
    // A sale's payment lines are the ledger's rows of that sale.
    EXPECT_EQ(text(db().scalar("SELECT table_type FROM information_schema.tables WHERE "
                               "table_schema = DATABASE() AND table_name = 'venta_pago'")),
              "VIEW");
    // A table created without a collation of its own takes the database's default, so that default
    // has to be the same one.
    EXPECT_EQ(text(db().scalar("SELECT default_collation_name FROM information_schema.schemata "
                               "WHERE schema_name = DATABASE()")),
              "utf8mb4_unicode_ci");
}

TEST_F(SchemaShape, EveryColumnTheStoresUseExists) {
    // A lower bound and not the full schema: a table may have more columns than listed. The id of
    // carrito_temporal, for one, is used further down but is not named here.
    const std::map<std::string, std::vector<std::string>> expected = {
        {"producto",
         {"producto_id", "producto_codigo", "producto_nombre", "producto_precio_compra",
          "producto_precio_venta_1", "producto_stock_total", "producto_tipo_unidad", "categoria_id",
          "producto_modificado"}},
        {"categoria", {"categoria_id", "categoria_nombre", "categoria_ubicacion"}},
        {"cliente",
         {"cliente_id", "cliente_nombre", "cliente_apellido", "cliente_numero_documento",
          "cliente_tipo_documento", "cliente_telefono", "cliente_provincia", "cliente_ciudad",
          "cliente_direccion", "cliente_email", "cliente_limite_credito", "cliente_estado"}},
        {"venta",
         {"venta_id", "venta_codigo", "venta_fecha", "venta_hora", "venta_total", "venta_pagado",
          "venta_cambio", "venta_tipo", "usuario_id", "cliente_id", "caja_id", "tasa_cambio",
          "tasa_fecha", "venta_igtf", "venta_cambio_moneda", "venta_cambio_monto",
          "venta_terminal"}},
        {"venta_detalle",
         {"venta_detalle_cantidad", "venta_detalle_precio_compra", "venta_detalle_precio_venta",
          "venta_detalle_total", "venta_detalle_descripcion", "venta_codigo", "producto_id"}},
        {"caja", {"caja_id", "caja_estado", "caja_efectivo", "caja_terminal"}},
        {"usuario",
         {"usuario_id", "usuario_usuario", "usuario_clave", "usuario_nombre", "usuario_apellido",
          "usuario_email", "rol_id", "caja_id"}},
        {"rol", {"rol_id", "rol_nombre"}},
        {"empresa_config",
         {"empresa_config_id", "empresa_nombre",  "empresa_telefono", "empresa_email",
          "empresa_direccion", "empresa_rif",     "preferencia_tasa", "mod_licoreria",
          "mod_panaderia",     "mod_restaurante", "setup_completado", "db_sync_enabled",
          "db_host",           "db_user",         "db_pass",          "db_name",
          "db_port",           "igtf_activo",     "igtf_porcentaje",  "feriados"}},
        {"tasa_dia", {"id", "tasa", "tasa_fecha"}},
        {"metodo_pago",
         {"metodo_pago_id", "metodo_pago_nombre", "metodo_pago_referencia", "metodo_pago_activo",
          "metodo_pago_moneda", "metodo_pago_efectivo"}},
        {"cuenta_por_cobrar",
         {"cuenta_id", "venta_codigo", "cliente_id", "cuenta_monto_total", "cuenta_saldo",
          "cuenta_fecha_vencimiento", "cuenta_estado"}},
        {"cuenta_por_cobrar_pago",
         {"pago_id", "cuenta_id", "pago_monto", "pago_fecha", "pago_hora", "usuario_id",
          "metodo_pago_id", "metodo_pago_nombre", "caja_id", "pago_moneda", "pago_monto_moneda",
          "pago_efectivo", "pago_terminal"}},
        {"licoreria_deposito",
         {"deposito_id", "cliente_id", "producto_id", "cantidad_total", "cantidad_entregada",
          "venta_codigo", "fecha_registro", "fecha_ultima_entrega", "estado", "notas"}},
        {"restaurante_mesa",
         {"mesa_id", "mesa_numero", "mesa_ubicacion", "mesa_estado", "mesa_reserva_nombre"}},
        {"restaurante_orden",
         {"orden_id", "mesa_id", "usuario_id", "cliente_id", "orden_fecha", "orden_estado",
          "orden_total"}},
        {"restaurante_orden_detalle",
         {"orden_id", "producto_id", "cantidad", "precio_venta", "subtotal"}},
        {"receta", {"receta_id", "producto_id", "receta_nombre"}},
        {"receta_detalle", {"receta_id", "insumo_id", "cantidad"}},
        {"carrito_temporal", {"usuario_id", "tab_id", "carrito_data", "fecha_actualizacion"}},
        {"venta_codigo_emitido", {"venta_codigo"}},
        {"venta_tipo_resumen", {"venta_tipo", "resumen_shard", "resumen_ventas"}},
        {"venta_metodo_resumen", {"metodo_pago_nombre", "resumen_shard", "resumen_lineas"}},
        {"producto_resumen", {"resumen_shard", "resumen_productos", "resumen_valor"}},
        {"venta_pago",
         {"venta_pago_id", "venta_codigo", "metodo_pago_id", "metodo_pago_nombre",
          "venta_pago_moneda", "venta_pago_monto", "venta_pago_monto_usd", "venta_pago_referencia",
          "venta_pago_efectivo"}},
        {"caja_sesion",
         {"sesion_id", "caja_id", "sesion_estado", "sesion_abierta", "sesion_apertura",
          "usuario_apertura", "terminal_apertura", "sesion_cierre", "usuario_cierre",
          "terminal_cierre"}},
        {"caja_movimiento",
         {"movimiento_id", "sesion_id", "caja_id", "movimiento_tipo", "metodo_pago_id",
          "metodo_pago_nombre", "movimiento_moneda", "movimiento_efectivo", "movimiento_monto",
          "movimiento_monto_usd", "movimiento_referencia", "venta_codigo", "cuenta_id", "pago_id",
          "usuario_id", "terminal", "movimiento_fecha", "movimiento_legado"}},
    };
    // Without this check a table added to TABLES but forgotten here would go unchecked in silence.
    // With 26 tables and the view, the map needs 27 entries.
    ASSERT_EQ(expected.size(), TABLES.size() + 1);  // and the view of payment lines
    for (const auto& [table, columns] : expected) {
        // The view's columns are listed in information_schema.columns too, so one query serves
        // both kinds. A misspelt table name yields an empty set, and then each of its columns is
        // reported.
        std::set<std::string> actual;
        for (const auto& r : db().query("SELECT column_name FROM information_schema.columns "
                                        "WHERE table_schema = DATABASE() AND table_name = ?",
                                        {table})) {
            actual.insert(text(r[0]));
        }
        // Checked in one direction only: expected columns must exist, extra ones are accepted.
        for (const auto& c : columns) EXPECT_TRUE(actual.count(c)) << table << "." << c;
    }
}

// Exact kinds matter: money and quantities must never be binary floating
// point, and date texts must compare as text in date order.
TEST_F(SchemaShape, ColumnKindsAreExact) {
    // One column and the full type text the server must report for it, with precision, scale or
    // length.
    struct Case {
        const char* table;
        const char* column;
        const char* column_type;
    };
    // Scale follows use: amounts have two decimals, quantities three and exchange rates eight.
    // decimal(12,2) leaves ten digits before the point, so it tops out at 9999999999.99, while
    // decimal(16,2) leaves fourteen.
    const std::vector<Case> cases = {
        {"producto", "producto_precio_compra", "decimal(12,2)"},
        {"producto", "producto_precio_venta_1", "decimal(12,2)"},
        {"producto", "producto_stock_total", "decimal(12,3)"},
        {"cliente", "cliente_limite_credito", "decimal(12,2)"},
        {"venta", "venta_total", "decimal(12,2)"},
        {"venta", "venta_pagado", "decimal(12,2)"},
        {"venta", "venta_cambio", "decimal(12,2)"},
        {"venta", "tasa_cambio", "decimal(18,8)"},
        {"venta", "venta_fecha", "varchar(10)"},
        {"venta", "venta_hora", "varchar(8)"},
        {"venta_detalle", "venta_detalle_cantidad", "decimal(12,3)"},
        {"venta_detalle", "venta_detalle_precio_compra", "decimal(12,2)"},
        {"venta_detalle", "venta_detalle_precio_venta", "decimal(12,2)"},
        {"venta_detalle", "venta_detalle_total", "decimal(12,2)"},
        {"caja", "caja_efectivo", "decimal(12,2)"},
        {"tasa_dia", "tasa", "decimal(18,8)"},
        {"metodo_pago", "metodo_pago_referencia", "tinyint(1)"},
        {"metodo_pago", "metodo_pago_activo", "tinyint(1)"},
        {"empresa_config", "mod_licoreria", "tinyint(1)"},
        {"empresa_config", "mod_panaderia", "tinyint(1)"},
        {"empresa_config", "mod_restaurante", "tinyint(1)"},
        {"empresa_config", "setup_completado", "tinyint(1)"},
        {"empresa_config", "db_sync_enabled", "tinyint(1)"},
        {"cuenta_por_cobrar", "cuenta_monto_total", "decimal(12,2)"},
        {"cuenta_por_cobrar", "cuenta_saldo", "decimal(12,2)"},
        {"cuenta_por_cobrar", "cuenta_fecha_vencimiento", "varchar(10)"},
        {"cuenta_por_cobrar_pago", "pago_monto", "decimal(12,2)"},
        {"cuenta_por_cobrar_pago", "pago_fecha", "varchar(10)"},
        {"cuenta_por_cobrar_pago", "pago_hora", "varchar(8)"},
        {"licoreria_deposito", "cantidad_total", "decimal(12,3)"},
        {"licoreria_deposito", "cantidad_entregada", "decimal(12,3)"},
        {"restaurante_orden", "orden_total", "decimal(12,2)"},
        {"restaurante_orden", "orden_fecha", "datetime"},
        {"restaurante_orden_detalle", "cantidad", "decimal(12,3)"},
        {"restaurante_orden_detalle", "precio_venta", "decimal(12,2)"},
        {"restaurante_orden_detalle", "subtotal", "decimal(12,2)"},
        {"receta_detalle", "cantidad", "decimal(12,3)"},
        {"carrito_temporal", "carrito_data", "longtext"},
        {"carrito_temporal", "fecha_actualizacion", "datetime"},
        {"producto_resumen", "resumen_valor", "decimal(38,5)"},
        {"venta", "venta_igtf", "decimal(12,2)"},
        {"venta", "venta_cambio_monto", "decimal(16,2)"},
        {"venta", "tasa_fecha", "varchar(10)"},
        {"tasa_dia", "tasa_fecha", "varchar(10)"},
        {"metodo_pago", "metodo_pago_efectivo", "tinyint(1)"},
        {"venta_pago", "venta_pago_monto", "decimal(16,2)"},
        {"venta_pago", "venta_pago_monto_usd", "decimal(12,2)"},
        {"caja_movimiento", "movimiento_monto", "decimal(16,2)"},
        {"caja_movimiento", "movimiento_monto_usd", "decimal(12,2)"},
        {"cuenta_por_cobrar_pago", "pago_monto_moneda", "decimal(16,2)"},
        {"empresa_config", "igtf_porcentaje", "decimal(5,2)"},
    };
    // The query reads column_type and not data_type, because data_type says just "decimal" and
    // would let a changed precision or scale through.
    for (const auto& c : cases) {
        EXPECT_EQ(text(db().scalar("SELECT column_type FROM information_schema.columns WHERE "
                                   "table_schema = DATABASE() AND table_name = ? AND "
                                   "column_name = ?",
                                   {c.table, c.column})),
                  c.column_type)
            << c.table << "." << c.column;
    }
    // Sweeps the whole database, so a floating-point column is caught even in a table the list
    // above does not mention.
    EXPECT_EQ(count(db(),
                    "SELECT COUNT(*) FROM information_schema.columns WHERE table_schema = "
                    "DATABASE() AND data_type IN ('float', 'double', 'real')"),
              0);
    // Texts hold what callers give them; only the fixed-form date, time,
    // currency and kind texts are short.
    std::set<std::string> short_texts;
    // The limit is strict: a varchar(255) is not collected, a varchar(254) is. The view's columns
    // are swept as well, which is why venta_pago_moneda appears in the expected set.
    for (const auto& r :
         db().query("SELECT CONCAT(table_name, '.', column_name) FROM information_schema.columns "
                    "WHERE table_schema = DATABASE() AND data_type = 'varchar' AND "
                    "character_maximum_length < 255")) {
        short_texts.insert(text(r[0]));
    }
    // An exact match, so shortening a free-text column fails here, and a new short column has to
    // be added to the list on purpose.
    EXPECT_EQ(short_texts,
              (std::set<std::string>{
                  "caja_movimiento.movimiento_fecha", "caja_movimiento.movimiento_moneda",
                  "caja_movimiento.movimiento_tipo", "caja_sesion.sesion_apertura",
                  "caja_sesion.sesion_cierre", "caja_sesion.sesion_estado",
                  "cuenta_por_cobrar.cuenta_fecha_vencimiento", "cuenta_por_cobrar_pago.pago_fecha",
                  "cuenta_por_cobrar_pago.pago_hora", "cuenta_por_cobrar_pago.pago_moneda",
                  "metodo_pago.metodo_pago_moneda", "tasa_dia.tasa_fecha", "venta.tasa_fecha",
                  "venta.venta_cambio_moneda", "venta.venta_fecha", "venta.venta_hora",
                  "venta_pago.venta_pago_moneda"}));
}

// Looks up each index by name alone and then checks its table, its column and whether it is
// unique.
TEST_F(SchemaShape, NamedIndexesExistOnTheirColumns) {
    struct Case {
        const char* index;
        const char* table;
        const char* column;
        bool unique;
    };
    // The non-unique entries matter as much as the unique ones: product codes and login names are
    // indexed for lookup, and these indexes do not refuse duplicates.
    const std::vector<Case> cases = {
        {"idx_producto_nombre", "producto", "producto_nombre", false},
        {"idx_producto_codigo", "producto", "producto_codigo", false},
        {"idx_producto_modificado", "producto", "producto_modificado", false},
        {"idx_venta_fecha", "venta", "venta_fecha", false},
        {"uq_venta_codigo", "venta", "venta_codigo", true},
        {"uq_receta_producto", "receta", "producto_id", true},
        {"uq_mesa_numero", "restaurante_mesa", "mesa_numero", true},
        {"idx_usuario_usuario", "usuario", "usuario_usuario", false},
        {"idx_usuario_email", "usuario", "usuario_email", false},
    };
    for (const auto& c : cases) {
        const auto rows = db().query(
            "SELECT table_name, column_name, non_unique FROM "
            "information_schema.statistics WHERE table_schema = DATABASE() AND "
            "index_name = ?",
            {c.index});
        // information_schema.statistics has one row per indexed column, so exactly one row means a
        // single-column index whose name is used on one table only. The assertion also guards the
        // rows[0] reads below.
        ASSERT_EQ(rows.size(), 1u) << c.index;
        EXPECT_EQ(text(rows[0][0]), c.table) << c.index;
        EXPECT_EQ(text(rows[0][1]), c.column) << c.index;
        // The server reports the opposite flag: non_unique is 0 for a unique index and 1 for a
        // plain one.
        EXPECT_EQ(rows[0][2].to_int(), c.unique ? 0 : 1) << c.index;
    }
    // The parked-cart key is the pair, in this order.
    const auto pair = db().query(
        "SELECT column_name FROM information_schema.statistics WHERE table_schema = DATABASE() "
        "AND table_name = 'carrito_temporal' AND non_unique = 0 AND index_name <> 'PRIMARY' "
        "ORDER BY seq_in_index");
    // Another unique index on the table would add rows and fail here. With usuario_id first, the
    // key can also serve a search by user alone, which the reverse order could not.
    ASSERT_EQ(pair.size(), 2u);
    EXPECT_EQ(text(pair[0][0]), "usuario_id");
    EXPECT_EQ(text(pair[1][0]), "tab_id");
}

// Reads the rows as the shared database was set up. The exact values hold only while no test of
// this suite writes to it.
TEST_F(SchemaShape, SeedRowsArePresent) {
    // Exactly one till, number 1, which starts closed and without cash.
    const auto caja = db().query("SELECT caja_id, caja_estado, caja_efectivo FROM caja");
    ASSERT_EQ(caja.size(), 1u);
    EXPECT_EQ(caja[0][0].to_int(), 1);
    EXPECT_EQ(text(caja[0][1]), "cerrada");
    EXPECT_EQ(text(caja[0][2]), "0.00");

    // Read by column name through records(), so the position of columns in empresa_config does not
    // matter. Setup starts as not done and the three modules checked here start switched off.
    const auto cfg = db().records("SELECT * FROM empresa_config");
    ASSERT_EQ(cfg.size(), 1u);
    EXPECT_EQ(cfg[0].at("empresa_config_id").to_int(), 1);
    EXPECT_EQ(cfg[0].at("setup_completado").to_int(), 0);
    EXPECT_EQ(cfg[0].at("mod_restaurante").to_int(), 0);
    EXPECT_EQ(cfg[0].at("mod_panaderia").to_int(), 0);
    EXPECT_EQ(cfg[0].at("mod_licoreria").to_int(), 0);
    EXPECT_EQ(text(cfg[0].at("preferencia_tasa")), "BCV");

    // The map is compared whole, so a third role or a renamed one fails. The first administrator's
    // account is tied to the "Administrador" role.
    std::map<std::int64_t, std::string> roles;
    for (const auto& r : db().query("SELECT rol_id, rol_nombre FROM rol"))
        roles[r[0].to_int()] = text(r[1]);
    EXPECT_EQ(roles, (std::map<std::int64_t, std::string>{{1, "Administrador"}, {2, "Vendedor"}}));

    // Client 1 stands for a sale without a named customer. An order inserted without cliente_id
    // gets 1 by default, so this row has to keep its id.
    const auto walk_in = db().query(
        "SELECT cliente_nombre, cliente_numero_documento, cliente_estado, cliente_limite_credito "
        "FROM cliente WHERE cliente_id = 1");
    ASSERT_EQ(walk_in.size(), 1u);
    EXPECT_EQ(text(walk_in[0][0]), "Publico");
    EXPECT_EQ(text(walk_in[0][1]), "V-0");
    EXPECT_EQ(text(walk_in[0][2]), "Activo");
    EXPECT_EQ(text(walk_in[0][3]), "0.00");

    EXPECT_GE(count(db(), "SELECT COUNT(*) FROM metodo_pago WHERE metodo_pago_activo = 1"), 1);
    EXPECT_EQ(text(db().scalar("SELECT metodo_pago_nombre FROM metodo_pago WHERE "
                               "metodo_pago_referencia = 0 AND metodo_pago_activo = 1")),
              "Efectivo");
    // No exchange rate is seeded, so a new database holds no figure that could be taken for a real
    // day's rate.
    EXPECT_EQ(count(db(), "SELECT COUNT(*) FROM tasa_dia"), 0);
}

// This account comes from the test fixture, which supplies its login and password. Schema and seed
// alone leave usuario empty, as IsEmptyUntilCreated checks.
TEST_F(SchemaShape, TheOnlyUserIsTheFirstAdministratorWithABcryptHash) {
    // The inner join drops a user whose rol_id matches no role, so a dangling role shows up as a
    // wrong row count.
    const auto users = db().query(
        "SELECT u.usuario_id, u.usuario_usuario, u.usuario_clave, r.rol_nombre, u.caja_id, "
        "u.usuario_email FROM usuario u JOIN rol r ON r.rol_id = u.rol_id");
    ASSERT_EQ(users.size(), 1u);
    EXPECT_EQ(users[0][0].to_int(), 1);
    EXPECT_EQ(text(users[0][1]), TestDatabase::admin_login());
    EXPECT_EQ(text(users[0][3]), "Administrador");
    EXPECT_EQ(users[0][4].to_int(), 1);
    EXPECT_EQ(text(users[0][5]), "");

    // The "$2" prefix marks the bcrypt family. It is asserted first because the text is next
    // handed to crypt_rn as its setting.
    const std::string stored = text(users[0][2]);
    ASSERT_TRUE(stored.starts_with("$2")) << stored;
    // crypt_data is a large structure, so it goes on the heap, and make_unique zeroes it before
    // its first use.
    auto data = std::make_unique<crypt_data>();
    // The stored hash carries its own cost and salt, so hashing the right password with it as the
    // setting must reproduce it exactly.
    const char* good = crypt_rn(TestDatabase::admin_password().c_str(), stored.c_str(), data.get(),
                                sizeof(crypt_data));
    ASSERT_NE(good, nullptr);
    EXPECT_EQ(std::string(good), stored);
    // This call reuses the buffer that "good" points into, so the comparison of "good" has to come
    // before it. A null result counts as a refusal too.
    const char* bad = crypt_rn("otra-clave", stored.c_str(), data.get(), sizeof(crypt_data));
    EXPECT_TRUE(bad == nullptr || std::string(bad) != stored);
}

// ---------------------------------------------------------------------------
// Behaviour the stores rely on: each test gets its own database.

class SchemaRules : public ::testing::Test {
  protected:
    // GoogleTest builds a new fixture object for each test, so this member gives every test new
    // tables and ids, and a delete in one test cannot reach the rows of another.
    TestDatabase db;

    // Stores a sale that lines and receivables can then hang from by its code. User, client and
    // till 1 are rows a new test database already has. The amounts stay 10.00 paid in full even
    // for "Crédito", since these tests look at keys and not at balances.
    void add_sale(const std::string& code, const std::string& tipo = "Contado") {
        test::seed_row(db, "venta",
                       {{"venta_codigo", code},
                        {"venta_fecha", "2025-03-03"},
                        {"venta_hora", "14:05:09"},
                        {"venta_total", Value::decimal("10.00")},
                        {"venta_pagado", Value::decimal("10.00")},
                        {"venta_cambio", 0},
                        {"venta_tipo", tipo},
                        {"usuario_id", 1},
                        {"cliente_id", 1},
                        {"caja_id", 1},
                        {"tasa_cambio", Value::decimal("36.5")}});
    }
    // The sale must be stored first, because a line with an unknown venta_codigo is refused. The
    // figures agree with add_sale: 2 at 5.00 make 10.00.
    void add_line(const std::string& code) {
        test::seed_row(db, "venta_detalle",
                       {{"venta_detalle_cantidad", 2},
                        {"venta_detalle_precio_compra", 0},
                        {"venta_detalle_precio_venta", Value::decimal("5.00")},
                        {"venta_detalle_total", Value::decimal("10.00")},
                        {"venta_detalle_descripcion", "Harina"},
                        {"venta_codigo", code},
                        {"producto_id", 1}});
    }
    // Needs the sale to exist, and returns the new cuenta_id that add_payment takes.
    std::int64_t add_receivable(const std::string& code) {
        return test::seed_row(db, "cuenta_por_cobrar",
                              {{"venta_codigo", code},
                               {"cliente_id", 1},
                               {"cuenta_monto_total", Value::decimal("10.00")},
                               {"cuenta_saldo", Value::decimal("10.00")},
                               {"cuenta_fecha_vencimiento", "2025-03-18"}});
    }
    // The amount is passed as text and turned into a decimal, so it never goes through a binary
    // floating-point number.
    void add_payment(std::int64_t cuenta_id, const char* monto) {
        test::seed_row(db, "cuenta_por_cobrar_pago",
                       {{"cuenta_id", cuenta_id}, {"pago_monto", Value::decimal(monto)}});
    }
    // Returns the new orden_id, which the order's lines need and the tests use to delete and
    // count.
    std::int64_t add_order(int mesa_id) {
        return test::seed_row(db, "restaurante_orden", {{"mesa_id", mesa_id}, {"usuario_id", 1}});
    }
    // The order must exist first. The subtotal is 2 times 3.50, which is 7.00.
    void add_order_line(std::int64_t orden_id) {
        test::seed_row(db, "restaurante_orden_detalle",
                       {{"orden_id", orden_id},
                        {"producto_id", 1},
                        {"cantidad", 2},
                        {"precio_venta", Value::decimal("3.50")},
                        {"subtotal", Value::decimal("7.00")}});
    }
    // Returns 0 when the call succeeds, so one comparison checks both that it failed and why. Only
    // DbError is caught; any other exception leaves the function and fails the test.
    static unsigned error_code_of(const std::function<void()>& f) {
        try {
            f();
        } catch (const DbError& e) {
            return e.code();
        }
        return 0;
    }
};

TEST_F(SchemaRules, ColumnsLeftOutTakeTheirDefaults) {
    // The receivable case below names this sale, and its insert would be refused without it.
    add_sale("V-20250303140509");
    struct Case {
        const char* what;
        const char* insert;
        const char* select;
        std::vector<std::string> expected;
    };
    // Each select finds its row through LAST_INSERT_ID(), which the server keeps per connection,
    // so insert and select must share one connection with no other insert between them. Time
    // stamps are tested with IS NOT NULL, giving 1, because their value changes on each run.
    const std::vector<Case> cases = {
        {"receivable",
         "INSERT INTO cuenta_por_cobrar (venta_codigo, cliente_id, cuenta_monto_total, "
         "cuenta_saldo, cuenta_fecha_vencimiento) VALUES ('V-20250303140509', 1, 40, 40, "
         "'2025-03-18')",
         "SELECT cuenta_estado FROM cuenta_por_cobrar WHERE cuenta_id = LAST_INSERT_ID()",
         {"pendiente"}},
        {"deposit",
         "INSERT INTO licoreria_deposito (cliente_id, producto_id, cantidad_total, "
         "fecha_registro) VALUES (1, 1, 12, '03/03/2025 14:05')",
         "SELECT cantidad_entregada, estado FROM licoreria_deposito WHERE deposito_id = "
         "LAST_INSERT_ID()",
         {"0.000", "Activo"}},
        {"table",
         "INSERT INTO restaurante_mesa (mesa_numero, mesa_ubicacion) VALUES ('3', 'Terraza')",
         "SELECT mesa_estado, COALESCE(mesa_reserva_nombre, 'none') FROM restaurante_mesa WHERE "
         "mesa_id = LAST_INSERT_ID()",
         {"disponible", "none"}},
        {"order",
         "INSERT INTO restaurante_orden (mesa_id, usuario_id) VALUES (3, 1)",
         "SELECT orden_estado, orden_total, cliente_id, orden_fecha IS NOT NULL FROM "
         "restaurante_orden WHERE orden_id = LAST_INSERT_ID()",
         {"abierta", "0.00", "1", "1"}},
        {"client",
         "INSERT INTO cliente (cliente_nombre, cliente_numero_documento, cliente_telefono) "
         "VALUES ('Ana', 'V-123', '0414')",
         "SELECT cliente_estado, cliente_limite_credito FROM cliente WHERE cliente_id = "
         "LAST_INSERT_ID()",
         {"Activo", "0.00"}},
        {"parked cart",
         "INSERT INTO carrito_temporal (usuario_id, tab_id, carrito_data) VALUES (1, 1, '{}')",
         "SELECT fecha_actualizacion IS NOT NULL FROM carrito_temporal WHERE id = "
         "LAST_INSERT_ID()",
         {"1"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        db.exec(c.insert);
        const auto rows = db.query(c.select);
        // Ends the test if the row is missing, as rows[0] would then be read out of range.
        ASSERT_EQ(rows.size(), 1u);
        std::vector<std::string> got;
        // Turning each column into text lets one list hold amounts, states and flags alike, and
        // keeps the scale in view, as in "0.000" for a quantity.
        for (const auto& v : rows[0]) got.push_back(text(v));
        EXPECT_EQ(got, c.expected);
    }
}

// The delete has to travel two steps: from the sale to its receivable by code, and from there to
// the payments by cuenta_id, since add_payment stores no sale code.
TEST_F(SchemaRules, DeletingASaleTakesItsLinesReceivableAndPaymentsOnly) {
    add_sale("V-1", "Crédito");
    add_line("V-1");
    add_line("V-1");
    // The id is kept because the receivable is gone after the delete, and its payments can then be
    // looked up only by this number.
    const auto cuenta = add_receivable("V-1");
    add_payment(cuenta, "5.00");
    add_payment(cuenta, "2.50");
    // A second sale with the same kinds of rows must survive untouched.
    add_sale("V-2", "Crédito");
    add_line("V-2");
    const auto other = add_receivable("V-2");
    add_payment(other, "1.00");

    // The server counts just the row named by the statement. Rows removed through foreign keys are
    // not included, so the result is 1 although lines, receivable and payments go as well.
    EXPECT_EQ(db.exec("DELETE FROM venta WHERE venta_codigo = ?", {"V-1"}).rowcount, 1u);

    EXPECT_EQ(count(db, "SELECT COUNT(*) FROM venta_detalle WHERE venta_codigo = 'V-1'"), 0);
    EXPECT_EQ(count(db, "SELECT COUNT(*) FROM cuenta_por_cobrar WHERE venta_codigo = 'V-1'"), 0);
    EXPECT_EQ(count(db, "SELECT COUNT(*) FROM cuenta_por_cobrar_pago WHERE cuenta_id = ?",
                    {static_cast<long long>(cuenta)}),
              0);
    // These totals count both sales' rows: three lines and two receivables before the delete, one
    // of each after it.
    EXPECT_EQ(count(db, "SELECT COUNT(*) FROM venta_detalle"), 1);
    EXPECT_EQ(count(db, "SELECT COUNT(*) FROM cuenta_por_cobrar"), 1);
    // Only the second sale's 1.00 may remain. Had the payments of 5.00 and 2.50 stayed, the sum
    // would be 8.50.
    EXPECT_EQ(text(db.scalar("SELECT SUM(pago_monto) FROM cuenta_por_cobrar_pago")), "1.00");
}

// Two lines on the first order and one on the second: a delete that removed too little or too much
// would change one of the two counts.
TEST_F(SchemaRules, DeletingAnOrderTakesItsLinesOnly) {
    const auto first = add_order(1);
    add_order_line(first);
    add_order_line(first);
    const auto second = add_order(2);
    add_order_line(second);

    db.exec("DELETE FROM restaurante_orden WHERE orden_id = ?", {static_cast<long long>(first)});

    EXPECT_EQ(count(db, "SELECT COUNT(*) FROM restaurante_orden_detalle WHERE orden_id = ?",
                    {static_cast<long long>(first)}),
              0);
    EXPECT_EQ(count(db, "SELECT COUNT(*) FROM restaurante_orden_detalle WHERE orden_id = ?",
                    {static_cast<long long>(second)}),
              1);
}

// Uses the code 'V-NADA' and the id 999, which no row in a new test database has. Requiring the
// exact error number shows that the missing owner was the cause, and not some other fault in the
// statement.
TEST_F(SchemaRules, OwnedRowsNeedAnExistingOwner) {
    struct Case {
        const char* what;
        const char* sql;
    };
    const std::vector<Case> cases = {
        {"sale line",
         "INSERT INTO venta_detalle (venta_detalle_cantidad, "
         "venta_detalle_precio_venta, venta_detalle_total, venta_codigo, "
         "producto_id) VALUES (1, 1, 1, 'V-NADA', 1)"},
        {"receivable",
         "INSERT INTO cuenta_por_cobrar (venta_codigo, cliente_id, "
         "cuenta_monto_total, cuenta_saldo) VALUES ('V-NADA', 1, 1, 1)"},
        {"payment", "INSERT INTO cuenta_por_cobrar_pago (cuenta_id, pago_monto) VALUES (999, 1)"},
        {"order line",
         "INSERT INTO restaurante_orden_detalle (orden_id, producto_id, cantidad, "
         "precio_venta, subtotal) VALUES (999, 1, 1, 1, 1)"},
    };
    for (const auto& c : cases) {
        // An insert that went through would give 0 and fail here, with the case's name in the
        // message.
        EXPECT_EQ(error_code_of([&] { db.exec(c.sql); }), MISSING_PARENT) << c.what;
    }
}

// Only owned rows are tied: every other reference may dangle, so these
// deletes go through and leave the referring rows in place.
TEST_F(SchemaRules, OtherReferencesAreNotEnforced) {
    // Ids are set by hand so that the rows can refer to each other: product 7 belongs to category
    // 5, and the sale V-9 to client 9 and user 1.
    test::seed_row(db, "categoria", {{"categoria_id", 5}, {"categoria_nombre", "Bebidas"}});
    test::seed_row(db, "producto",
                   {{"producto_id", 7}, {"producto_nombre", "Malta"}, {"categoria_id", 5}});
    test::seed_row(db, "cliente", {{"cliente_id", 9}, {"cliente_nombre", "Luis"}});
    test::seed_row(db, "venta",
                   {{"venta_codigo", "V-9"},
                    {"venta_fecha", "2025-03-03"},
                    {"venta_hora", "10:00:00"},
                    {"cliente_id", 9},
                    {"usuario_id", 1}});
    // This line has two references of different kinds: the sale V-9 is its owner and must exist,
    // while product 7 is deleted below and the line stays.
    test::seed_row(db, "venta_detalle",
                   {{"venta_detalle_cantidad", 1},
                    {"venta_detalle_precio_venta", 1},
                    {"venta_detalle_total", 1},
                    {"venta_codigo", "V-9"},
                    {"producto_id", 7}});
    test::seed_row(db, "licoreria_deposito",
                   {{"cliente_id", 9}, {"producto_id", 7}, {"cantidad_total", 1}});

    struct Case {
        const char* delete_sql;
        const char* still_there;
    };
    // The order matters. Deleting the category is checked by counting product 7, so the product's
    // own deletion has to come after it.
    const std::vector<Case> cases = {
        {"DELETE FROM categoria WHERE categoria_id = 5",
         "SELECT COUNT(*) FROM producto WHERE categoria_id = 5"},
        {"DELETE FROM producto WHERE producto_id = 7",
         "SELECT COUNT(*) FROM venta_detalle WHERE producto_id = 7"},
        {"DELETE FROM cliente WHERE cliente_id = 9",
         "SELECT COUNT(*) FROM venta WHERE cliente_id = 9"},
        {"DELETE FROM usuario WHERE usuario_id = 1",
         "SELECT COUNT(*) FROM venta WHERE usuario_id = 1"},
    };
    for (const auto& c : cases) {
        // A rowcount of 1 shows that the referred row really was there. Deleting nothing would
        // leave the referring row in place too and prove nothing.
        EXPECT_EQ(db.exec(c.delete_sql).rowcount, 1u) << c.delete_sql;
        EXPECT_EQ(count(db, c.still_there), 1) << c.delete_sql;
    }
    // The deposit referred to both client 9 and product 7, which are gone by now, and it must
    // still be there.
    EXPECT_EQ(count(db, "SELECT COUNT(*) FROM licoreria_deposito"), 1);
}

// One insert is run with three sets of values: the first goes in, the second repeats the key and
// is refused, the third changes the key and goes in.
TEST_F(SchemaRules, UniqueKeysRefuseTheSecondRow) {
    struct Case {
        const char* what;
        const char* sql;
        Params first;
        Params duplicate;
        Params distinct;  // differs in the key: accepted
    };
    // The duplicates differ outside the key to show what the key covers. "Pan dulce" is refused
    // for product 4 but accepted for 5, so only the product counts. Table "t1" collides with "T1"
    // because the collation ignores case. Tab 1 is refused again for user 1 and accepted for user
    // 2.
    const std::vector<Case> cases = {
        {"sale code",
         "INSERT INTO venta (venta_codigo, venta_fecha, venta_hora) VALUES (?, '2025-03-03', "
         "'14:05:09')",
         {"V-20250303140509"},
         {"V-20250303140509"},
         {"V-20250303140510"}},
        {"recipe per product",
         "INSERT INTO receta (producto_id, receta_nombre) VALUES (?, ?)",
         {4, "Pan"},
         {4, "Pan dulce"},
         {5, "Pan dulce"}},
        {"table number",
         "INSERT INTO restaurante_mesa (mesa_numero, mesa_ubicacion) VALUES (?, ?)",
         {"T1", "Terraza"},
         {"t1", "Salón"},
         {"T2", "Terraza"}},
        {"parked cart per user and tab",
         "INSERT INTO carrito_temporal (usuario_id, tab_id, carrito_data) VALUES (?, ?, ?)",
         {1, 1, "{}"},
         {1, 1, "{\"id\": 1}"},
         {2, 1, "{}"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        db.exec(c.sql, c.first);
        EXPECT_EQ(error_code_of([&] { db.exec(c.sql, c.duplicate); }), DUPLICATE_KEY);
        EXPECT_NO_THROW(db.exec(c.sql, c.distinct));
    }
    // The first and the distinct sale, without the refused one.
    EXPECT_EQ(count(db, "SELECT COUNT(*) FROM venta"), 2);
    // The refused insert must leave the stored recipe as it was, so the name is still "Pan" and
    // not "Pan dulce".
    EXPECT_EQ(text(db.scalar("SELECT receta_nombre FROM receta WHERE producto_id = 4")), "Pan");
}

TEST_F(SchemaRules, FixedPointValuesReadBackWithTheirDecimals) {
    // Each value enters by a different route: decimal text, Money in cents (1230 is 12.30) and
    // Quantity in thousandths (2500 is 2.500). 1.005 sits exactly on the half, and a binary double
    // could not hold it exactly.
    test::seed_row(db, "producto",
                   {{"producto_nombre", "Queso"},
                    {"producto_precio_compra", Value::decimal("1.005")},
                    {"producto_precio_venta_1", Money::from_cents(1230)},
                    {"producto_stock_total", Quantity::from_thousandths(2500)}});
    // The fourth decimal is below the half, so storing with three decimals drops it and 2.0004
    // becomes 2.000.
    test::seed_row(
        db, "producto",
        {{"producto_nombre", "Azúcar"}, {"producto_stock_total", Value::decimal("2.0004")}});
    test::seed_row(db, "tasa_dia", {{"tasa", Value::decimal("36.456")}});

    const auto queso = db.query(
        "SELECT producto_precio_compra, producto_precio_venta_1, producto_stock_total FROM "
        "producto WHERE producto_nombre = 'Queso'");
    ASSERT_EQ(queso.size(), 1u);
    EXPECT_EQ(text(queso[0][0]), "1.01");  // half away from zero on store
    EXPECT_EQ(text(queso[0][1]), "12.30");
    EXPECT_EQ(text(queso[0][2]), "2.500");
    // Besides its text, the value has to come back as the same Money that went in. The quantity
    // gets the same check on the next line.
    EXPECT_EQ(queso[0][1].to_money(), Money::from_cents(1230));
    EXPECT_EQ(queso[0][2].to_quantity(), Quantity::from_thousandths(2500));
    EXPECT_EQ(text(db.scalar("SELECT producto_stock_total FROM producto WHERE producto_nombre = "
                             "'Azúcar'")),
              "2.000");
    // The rate column has eight decimals, so 36.456 reads back filled up with zeros.
    EXPECT_EQ(text(db.scalar("SELECT tasa FROM tasa_dia")), "36.45600000");
    // Sums stay exact: ten times 0.10 is 1.00, not 0.9999.
    for (int i = 0; i < 10; ++i) {
        // Tills 100 to 109 stay clear of the seeded till 1, and the sum below selects them by that
        // range.
        test::seed_row(db, "caja",
                       {{"caja_id", 100 + i}, {"caja_efectivo", Value::decimal("0.10")}});
    }
    EXPECT_EQ(text(db.scalar("SELECT SUM(caja_efectivo) FROM caja WHERE caja_id >= 100")), "1.00");
}

TEST_F(SchemaRules, TextComparisonsIgnoreCaseAndAccents) {
    // The four names mix accents, capitals and plain letters. They share one product code, which
    // is allowed because the index on producto_codigo is not unique.
    for (const char* name : {"Café Molido", "PUBLICO", "Jamón Serrano", "Piña Colada"}) {
        test::seed_row(db, "producto", {{"producto_codigo", "X"}, {"producto_nombre", name}});
    }
    struct Case {
        const char* pattern;
        std::vector<std::string> found;
    };
    // Case and accents are ignored, but letters are not: "cafe molida" finds nothing because its
    // last letter differs. The "%o%" case also fixes the sort order: PUBLICO comes last since "pi"
    // sorts before "pu", while an order by bytes would put its capital U ahead of the small i of
    // "Piña".
    const std::vector<Case> cases = {
        {"%cafe%", {"Café Molido"}},
        {"%CAFÉ MOLIDO%", {"Café Molido"}},
        {"%publico%", {"PUBLICO"}},
        {"%públi%", {"PUBLICO"}},
        {"%jamon%", {"Jamón Serrano"}},
        {"%pina%", {"Piña Colada"}},
        {"%cafe molida%", {}},
        {"%o%", {"Café Molido", "Jamón Serrano", "Piña Colada", "PUBLICO"}},
    };
    for (const auto& c : cases) {
        std::vector<std::string> got;
        // The explicit order makes the list comparable, since without ORDER BY the server may
        // return rows in any order.
        for (const auto& r : db.query("SELECT producto_nombre FROM producto WHERE "
                                      "producto_nombre LIKE ? ORDER BY producto_nombre",
                                      {c.pattern})) {
            got.push_back(text(r[0]));
        }
        EXPECT_EQ(got, c.found) << c.pattern;
    }
    // Equality too: the login name matches in any case.
    EXPECT_EQ(count(db, "SELECT COUNT(*) FROM usuario WHERE usuario_usuario = ?", {"ADMIN"}), 1);
    // And grouping: names that differ only in case and accents form one group.
    for (const char* name : {"publico", "PÚBLICO"})
        test::seed_row(db, "cliente", {{"cliente_nombre", name}});
    // Three rows fall into this group: the seeded walk-in client "Publico" and the two added
    // above.
    EXPECT_EQ(count(db,
                    "SELECT COUNT(*) FROM (SELECT cliente_nombre FROM cliente GROUP BY "
                    "cliente_nombre) g"),
              1);
}

// ---------------------------------------------------------------------------
// The initialiser on a database without tables.

TEST(SchemaInitializerTest, IsEmptyUntilCreated) {
    // With false the fixture leaves the database without tables, so is_empty sees the state before
    // the first setup.
    TestDatabase db(false);
    EXPECT_TRUE(SchemaInitializer::is_empty(db.connection()));
    SchemaInitializer::create(db.connection());
    EXPECT_FALSE(SchemaInitializer::is_empty(db.connection()));
    // Only base tables are counted, since the view would otherwise make the total one more than
    // TABLES.
    EXPECT_EQ(count(db,
                    "SELECT COUNT(*) FROM information_schema.tables WHERE table_schema = "
                    "DATABASE() AND table_type = 'BASE TABLE'"),
              static_cast<std::int64_t>(TABLES.size()));
    EXPECT_EQ(count(db, "SELECT COUNT(*) FROM usuario"), 0);  // no default credentials
}

// Running create again is harmless: nothing is duplicated and rows changed
// since keep their values.
TEST(SchemaInitializerTest, CreatingAgainKeepsExistingRowsAndValues) {
    TestDatabase db;
    // These changes touch seeded rows on purpose. If a second create wrote its seed values over
    // them, setup, till and payment method would go back to their first state.
    db.exec("UPDATE empresa_config SET setup_completado = 1, empresa_nombre = 'Bodega'");
    db.exec("UPDATE caja SET caja_estado = 'abierta', caja_efectivo = 50");
    db.exec("UPDATE metodo_pago SET metodo_pago_activo = 0 WHERE metodo_pago_id = 2");
    test::seed_row(db, "producto", {{"producto_nombre", "Arroz"}});

    // Counts are taken after the changes, so they include the added product. A seed row inserted
    // twice would raise its table's count.
    std::map<std::string, std::int64_t> before;
    for (const auto& t : TABLES) before[t] = count(db, "SELECT COUNT(*) FROM " + t);

    SchemaInitializer::create(db.connection());

    for (const auto& t : TABLES) EXPECT_EQ(count(db, "SELECT COUNT(*) FROM " + t), before[t]) << t;
    // Joins the flag and the name in one text, so "1Bodega" shows in a single comparison that both
    // values were kept.
    EXPECT_EQ(text(db.scalar("SELECT CONCAT(setup_completado, empresa_nombre) FROM "
                             "empresa_config")),
              "1Bodega");
    EXPECT_EQ(text(db.scalar("SELECT CONCAT(caja_estado, ' ', caja_efectivo) FROM caja")),
              "abierta 50.00");
    // This reads the flag itself and not a number of rows: the method that was switched off must
    // still be 0.
    EXPECT_EQ(count(db, "SELECT metodo_pago_activo FROM metodo_pago WHERE metodo_pago_id = 2"), 0);
}

// A database made before a table existed gets it, and only it: seed rows
// the shop deleted do not come back.
TEST(SchemaInitializerTest, AddingMissingTablesCreatesOnlyTheTables) {
    TestDatabase db;
    db.exec("DROP TABLE venta_codigo_emitido");
    // A deleted seed row tells the two calls apart: it would come back if add_missing_tables ran
    // the seed as well.
    db.exec("DELETE FROM metodo_pago WHERE metodo_pago_id = 2");
    SchemaInitializer::add_missing_tables(db.connection());
    EXPECT_EQ(count(db,
                    "SELECT COUNT(*) FROM information_schema.tables WHERE table_schema = "
                    "DATABASE() AND table_type = 'BASE TABLE'"),
              static_cast<std::int64_t>(TABLES.size()));
    EXPECT_EQ(count(db, "SELECT COUNT(*) FROM metodo_pago WHERE metodo_pago_id = 2"), 0);
}

// A database made before products carried their change stamp gets it and its
// index; its products keep their columns and get a stamp each, and the
// server stamps every later change itself.
TEST(SchemaInitializerTest, AddingMissingTablesAddsTheProductChangeStamp) {
    TestDatabase db;
    // The product is stored before the column is removed, so the later checks show that adding the
    // column back keeps existing rows.
    test::seed_row(db, "producto", {{"producto_codigo", "A1"}, {"producto_nombre", "Arroz"}});
    // The index goes before the column. MySQL drops an index once its last column is dropped, so
    // in the reverse order this statement would find no key and fail.
    db.exec("ALTER TABLE producto DROP KEY idx_producto_modificado");
    db.exec("ALTER TABLE producto DROP COLUMN producto_modificado");
    // Adds up the stamp column and its index, so 2 means both are there, 0 neither, and 1 that
    // only one of them was added.
    const auto stamp_parts = [&] {
        return count(db,
                     "SELECT (SELECT COUNT(*) FROM information_schema.columns WHERE table_schema "
                     "= DATABASE() AND table_name = 'producto' AND column_name = "
                     "'producto_modificado') + (SELECT COUNT(*) FROM information_schema.statistics "
                     "WHERE table_schema = DATABASE() AND table_name = 'producto' AND index_name = "
                     "'idx_producto_modificado')");
    };
    // Makes sure the old shape was really reached. Otherwise the call below would have nothing to
    // add and the test would pass without checking it.
    ASSERT_EQ(stamp_parts(), 0);

    for (int run = 0; run < 2; ++run) {  // the second finds them (adding again would fail)
        SCOPED_TRACE(run);
        SchemaInitializer::add_missing_tables(db.connection());
        EXPECT_EQ(stamp_parts(), 2);
    }
    EXPECT_EQ(text(db.scalar("SELECT CONCAT(producto_codigo, producto_nombre) FROM producto")),
              "A1Arroz");
    // The column test names nine columns of producto, the stamp among them. SELECT * must return
    // the other eight, so code that reads whole rows sees the same shape as before the stamp was
    // added.
    EXPECT_EQ(db.query("SELECT * FROM producto").at(0).size(), 8u) << "hidden from SELECT *";

    // Sets the stamp far into the past, so that a recent value afterwards can only come from the
    // next update.
    db.exec("UPDATE producto SET producto_modificado = '2025-01-01 08:00:00'");
    // Changes another column and leaves the stamp out of the statement, as a store would that
    // knows nothing about it.
    db.exec("UPDATE producto SET producto_stock_total = 4");
    // Compares the stamp with the server's own NOW(), so the clock of the machine running the
    // tests plays no part.
    EXPECT_EQ(count(db,
                    "SELECT COUNT(*) FROM producto WHERE producto_modificado > NOW() - "
                    "INTERVAL 1 MINUTE"),
              1)
        << "a change is stamped by the server";
}

TEST(SchemaInitializerTest, FirstAdministratorIsUserOneAndCannotBeAddedTwice) {
    // Starts without the fixture's administrator, who would already hold user id 1.
    TestDatabase db(false);
    // Has to come first: it makes the usuario table and the seeded "Administrador" role that the
    // new account refers to.
    SchemaInitializer::create(db.connection());
    // The third argument is stored as given. The placeholder is not a real bcrypt hash and still
    // reads back unchanged, so the caller must hash the password beforehand.
    SchemaInitializer::create_first_admin(db.connection(), "jefe", "$2b$12$hash", "Jefe");

    const auto rows = db.records(
        "SELECT usuario_id, usuario_usuario, usuario_clave, usuario_nombre, usuario_email, "
        "rol_id, caja_id FROM usuario");
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].at("usuario_id").to_int(), 1);
    EXPECT_EQ(text(rows[0].at("usuario_usuario")), "jefe");
    EXPECT_EQ(text(rows[0].at("usuario_clave")), "$2b$12$hash");
    EXPECT_EQ(text(rows[0].at("usuario_nombre")), "Jefe");
    EXPECT_EQ(text(rows[0].at("usuario_email")), "");
    // Follows the account's rol_id to the role's name, so the test does not depend on the number
    // that role has.
    EXPECT_EQ(
        text(db.scalar("SELECT rol_nombre FROM rol WHERE rol_id = ?", {rows[0].at("rol_id")})),
        "Administrador");
    EXPECT_EQ(rows[0].at("caja_id").to_int(), 1);

    try {
        // The login differs from the first one, so the refusal cannot come from the name. What
        // collides is the fixed user id 1.
        SchemaInitializer::create_first_admin(db.connection(), "otro", "$2b$12$x", "Otro");
        ADD_FAILURE() << "a second first administrator was accepted";
    } catch (const DbError& e) {
        EXPECT_EQ(e.code(), DUPLICATE_KEY);
    }
    // The refused call must leave the first account in place and unchanged.
    EXPECT_EQ(text(db.scalar("SELECT usuario_usuario FROM usuario")), "jefe");
}

// ---------------------------------------------------------------------------
// Pieces without a server.

TEST(SchemaStatements, SplitsAtSemicolonsThatEndALine) {
    // A script and the statements it must be cut into, in order and without their closing
    // semicolons.
    struct Case {
        const char* sql;
        std::vector<std::string> expected;
    };
    // A semicolon ends a statement only as the last thing on its line: the one inside 'a;b' is
    // kept, while "SELECT 4 ;" followed by blanks still ends. Comment lines are dropped, even with
    // a semicolon. Lines lose their outer blanks and carriage returns, and a last statement
    // without a semicolon is kept.
    const std::vector<Case> cases = {
        {"", {}},
        {"-- only a comment;\n\n", {}},
        {"SELECT 1;\nSELECT 2;\n", {"SELECT 1", "SELECT 2"}},
        {"CREATE TABLE t (\n  a INT  \n) ENGINE=InnoDB;\r\n",
         {"CREATE TABLE t (\na INT\n) ENGINE=InnoDB"}},
        {"INSERT INTO t VALUES ('a;b'), ('c');\n-- x\nSELECT 3",
         {"INSERT INTO t VALUES ('a;b'), ('c')", "SELECT 3"}},
        {"  -- indented comment\nSELECT 4 ;  \n", {"SELECT 4"}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(SchemaInitializer::split_statements(c.sql), c.expected) << c.sql;
    }
}

TEST(SchemaStatements, EmbeddedFilesAreSafeForPreparedStatements) {
    const auto& files = embedded_sql();
    for (const char* name : {"schema.sql", "seed.sql"}) {
        // Asserted before files.at(name) is called, which would throw for a missing key.
        ASSERT_TRUE(files.count(name)) << name;
        const std::string& sql = files.at(name);
        // The query adaptor treats these as placeholders.
        EXPECT_EQ(sql.find('?'), std::string::npos) << name;
        EXPECT_EQ(sql.find("%s"), std::string::npos) << name;
        // DELIMITER is a command of the mysql command-line client. The server does not know it, so
        // it would be rejected as a statement.
        EXPECT_EQ(sql.find("DELIMITER"), std::string::npos) << name;
    }
    // Tables, then the triggers that keep the figures; each runs again harmlessly.
    std::size_t tables = 0;
    // Cuts the file with the same splitter the test above checks, so each piece can be judged by
    // how it starts.
    for (const auto& s : SchemaInitializer::split_statements(files.at("schema.sql"))) {
        // IF NOT EXISTS is what lets a statement run again on a database that already has the
        // object. A statement that starts in none of the three accepted ways fails the check
        // below.
        if (s.starts_with("CREATE TABLE IF NOT EXISTS ")) {
            ++tables;
        } else if (!s.starts_with("CREATE VIEW IF NOT EXISTS ")) {
            EXPECT_TRUE(s.starts_with("CREATE TRIGGER IF NOT EXISTS ")) << s;
        }
    }
    // Ties the embedded file to TABLES: a table added to one and not to the other is noticed even
    // without a server.
    EXPECT_EQ(tables, TABLES.size());
}

TEST(FirstAdminChoice, TakesTheEnvironmentOrGeneratesAPassword) {
    // The variables that are set, and the login and password that must result from them.
    struct Case {
        std::map<std::string, std::string> env;
        std::string login;
        std::optional<std::string> password;  // none: generated
    };
    // Login and password are chosen independently, so setting one leaves the other at its
    // fallback. A variable set to an empty text counts as not set, as the last case shows.
    const std::vector<Case> cases = {
        {{}, "admin", std::nullopt},
        {{{"VELMORA_ADMIN_USER", "gerente"}}, "gerente", std::nullopt},
        {{{"VELMORA_ADMIN_PASSWORD", "S3creto!"}}, "admin", "S3creto!"},
        {{{"VELMORA_ADMIN_USER", "ana"}, {"VELMORA_ADMIN_PASSWORD", "x y"}}, "ana", "x y"},
        {{{"VELMORA_ADMIN_USER", ""}, {"VELMORA_ADMIN_PASSWORD", ""}}, "admin", std::nullopt},
    };
    for (const auto& c : cases) {
        // Stands in for getenv, returning null for an unknown name. The pointer refers to text
        // inside c.env, which outlives the call below.
        const auto env = [&c](const char* name) -> const char* {
            const auto it = c.env.find(name);
            return it == c.env.end() ? nullptr : it->second.c_str();
        };
        const FirstAdmin admin = SchemaInitializer::choose_first_admin(env);
        EXPECT_EQ(admin.login, c.login);
        // The flag must be set exactly when the password was made up, so that a caller can tell a
        // generated password from a chosen one.
        EXPECT_EQ(admin.generated, !c.password.has_value()) << c.login;
        if (c.password) {
            EXPECT_EQ(admin.password, *c.password);
        } else {
            // A generated password differs on each run, so only its minimum length can be checked
            // here.
            EXPECT_GE(admin.password.size(), 16u);
        }
    }
}

// Judges random output by properties that hold on every run: length, kind of characters, no
// repeats and variety.
TEST(FirstAdminChoice, GeneratedPasswordsAreLongAlphanumericAndFresh) {
    std::set<std::string> seen;
    std::set<char> chars;
    for (int i = 0; i < 50; ++i) {
        const std::string p = SchemaInitializer::generate_password();
        EXPECT_GE(p.size(), 16u);
        // The parameter is unsigned char because std::isalnum has undefined behaviour for negative
        // values, which a plain char can hold.
        EXPECT_TRUE(std::all_of(p.begin(), p.end(), [](unsigned char ch) {
            return std::isalnum(ch) != 0;
        })) << p;
        seen.insert(p);
        chars.insert(p.begin(), p.end());
    }
    // The set drops repeats, so 50 entries mean that no two of the 50 passwords were equal.
    EXPECT_EQ(seen.size(), 50u);
    // Digits with letters of a single case give at most 36 different characters, so more than 40
    // needs both cases. Fifty passwords of at least 16 characters are 800 draws or more from 62
    // possible ones, plenty to pass this limit.
    EXPECT_GT(chars.size(), 40u);  // draws from the whole alphabet, not a few letters
    // The length can also be given, and is then met exactly.
    EXPECT_EQ(SchemaInitializer::generate_password(32).size(), 32u);
}

// ---------------------------------------------------------------------------
// The fixture itself: other suites rely on these promises.

TEST(TestSupport, EachDatabaseIsFreshAndDroppedAfterwards) {
    // Stays open beyond the inner block, so there is still a connection for asking the server
    // about the other database after it is gone.
    TestDatabase keeper(false);
    std::string name;
    {
        TestDatabase temp;
        name = temp.name();
        EXPECT_NE(name, keeper.name());
        // The JSON settings must point to this very database and port, or code configured from
        // them would work on another one.
        EXPECT_EQ(temp.mysql_json().at("database"), name);
        EXPECT_EQ(temp.mysql_json().at("port"), temp.settings().port);
        // Proves that the database exists while temp is alive. Without this, the zero after the
        // block could also come from a wrong name.
        EXPECT_EQ(count(keeper,
                        "SELECT COUNT(*) FROM information_schema.schemata WHERE "
                        "schema_name = ?",
                        {name}),
                  1);
    }
    // The destructor of temp has run by now, so its database must be gone from the server.
    EXPECT_EQ(
        count(keeper, "SELECT COUNT(*) FROM information_schema.schemata WHERE schema_name = ?",
              {name}),
        0);
}

TEST(TestSupport, ScopedAccountReachesOnlyItsDatabaseAndIsDroppedAfterwards) {
    TestDatabase db(false);
    std::string user;
    {
        // The password holds a single quote, a blank, a double quote and a backslash, the
        // characters that break an account statement or a login if they are not escaped properly.
        const test::ScopedAccount account("p'w \"x\\", db.name());
        user = account.user();
        // Copies host, port and database from the fixture and replaces only the login, so any
        // difference in access comes from the account.
        ConnectionSettings own = db.settings();
        own.user = account.user();
        own.password = account.password();
        // Declared after the account and therefore destroyed before it, so the connection ends
        // before the account is dropped.
        auto conn = open_connection(own);
        // CURRENT_USER() names the account the server matched, with its host part, and so shows
        // that the new account was used and not the fixture's.
        EXPECT_EQ(text(MySQLCursor(*conn).execute("SELECT CURRENT_USER()").fetchone()->at(0)),
                  user + "@127.0.0.1");
        // Copied while the password is still right, so the refusal below is due to the database
        // and not to the login.
        ConnectionSettings elsewhere = own;
        elsewhere.database = "mysql";
        EXPECT_THROW(open_connection(elsewhere), DbError);
        // One extra character makes the password wrong while the database stays the permitted one.
        own.password += "x";
        EXPECT_THROW(open_connection(own), DbError);
    }
    // Asked through the fixture's own connection, after the end of the block has dropped the
    // account.
    EXPECT_EQ(count(db, "SELECT COUNT(*) FROM mysql.user WHERE User = ?", {user}), 0);
}

TEST(TestSupport, MissingServerVariablesFailLoudly) {
    // Removes the variable for the length of this test; std::nullopt stands for "not set", unlike
    // an empty text.
    const test::ScopedEnv unset("VELMORA_TEST_DB_HOST", std::nullopt);
    try {
        test::server_settings();
        ADD_FAILURE() << "no error without VELMORA_TEST_DB_HOST";
    } catch (const std::runtime_error& e) {
        // The message has to name the missing variable, so that whoever runs the tests knows what
        // to set.
        EXPECT_NE(std::string(e.what()).find("VELMORA_TEST_DB_HOST"), std::string::npos);
    }
}

TEST(TestSupport, LoggerKeepsFormattedLinesAtInfoAndAbove) {
    auto logger = test::test_logger();
    EXPECT_EQ(logger->name(), "POS_App");
    // Below the info level, so this line must be absent from the captured list.
    logger->debug("oculto {}", 1);
    logger->info("Usuario {} migrado exitosamente a hashing Bcrypt.", 7);
    logger->error("Error en optimización de DB: {}", "sin espacio");

    // Created after the messages were logged and still sees them, so the lines are kept with the
    // logger and not gathered by the capture.
    test::LogCapture capture(logger);
    EXPECT_EQ(capture.lines(),
              (std::vector<test::LogLine>{
                  {spdlog::level::info, "Usuario 7 migrado exitosamente a hashing Bcrypt."},
                  {spdlog::level::err, "Error en optimización de DB: sin espacio"}}));
    // contains_fragment is satisfied by a part of the line, while the level still has to be given.
    EXPECT_TRUE(capture.contains_fragment(spdlog::level::err, "sin espacio"));
    // The same text was logged as an error, so asking for it at info must fail: level and text
    // have to match together.
    EXPECT_FALSE(capture.contains(spdlog::level::info, "Error en optimización de DB: sin espacio"));
    capture.clear();
    EXPECT_EQ(capture.count(spdlog::level::info), 0u);
}

TEST(TestSupport, FixedClockMovesOnlyWhenTold) {
    // The default instant is 3 March 2025, 14:05:09. The sale codes in the schema tests are
    // written in the same digits.
    EXPECT_EQ(test::FixedClock().format_now("%Y%m%d%H%M%S"), "20250303140509");
    // January: no daylight-saving change in the way, whatever the zone.
    test::FixedClock clock(test::FixedClock::local(2025, 1, 10, 14, 5, 9));
    EXPECT_EQ(clock.format_now("%Y%m%d%H%M%S"), "20250110140509");
    // Fifteen whole days in seconds: the date moves from the 10th to the 25th and the time of day
    // stays the same.
    clock.advance(std::chrono::seconds(3600 * 24 * 15));
    EXPECT_EQ(clock.format_now("%Y-%m-%d %H:%M:%S"), "2025-01-25 14:05:09");
    clock.set(test::FixedClock::local(2024, 12, 31, 23, 59, 59));
    // One second before midnight on the last day of the year, so a single step has to carry
    // through minute, hour, day, month and year.
    clock.advance(std::chrono::seconds(1));
    EXPECT_EQ(clock.format_now("%d/%m/%Y %H:%M"), "01/01/2025 00:00");
}

}  // namespace
}  // namespace pos
