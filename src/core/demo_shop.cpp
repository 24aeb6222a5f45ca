/*
 * Fills a database that has no products or sales with a small invented shop, in one transaction
 * that is committed only when every part is written. Categories, products and clients come first
 * and their ids and prices are kept in memory, because the week of sales, the deposit, the open
 * table order and the recipe are built from them. A single seeded generator supplies the
 * variation, so the order of its calls is part of the result. Dates are counted back from the
 * clock's present day, and the exchange rate falls by a fixed step for each day back.
 */
#include "core/demo_shop.h"

#include <mysqld_error.h>

#include <array>
#include <chrono>
#include <cstdint>
#include <ctime>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/base/cache.h"
#include "core/base/clock.h"
#include "core/base/money.h"
#include "core/database_manager.h"
#include "core/db/database_connection.h"
#include "core/repositories/bakery_repository.h"
#include "core/repositories/base_repository.h"
#include "core/repositories/config_repository.h"
#include "core/repositories/product_repository.h"
#include "core/repositories/restaurant_repository.h"

namespace pos {

namespace {

// splitmix64: the same numbers on every platform and library, unlike the
// standard distributions.
class Dice {
  public:
    // The seed is the whole state: two generators with the same seed give the same sequence, and
    // each number depends on how many were drawn before it.
    explicit Dice(std::uint64_t seed) : state_(seed) {}
    std::uint64_t next() {
        // The sum and the products below wrap around on overflow, which is well defined for
        // unsigned numbers and part of the mixing.
        std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ULL);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
        return z ^ (z >> 31);
    }
    // Whole number in [lo, hi].
    std::int64_t range(std::int64_t lo, std::int64_t hi) {
        // Both ends can come up: range(1, 3) takes the remainder by 3, which is 0, 1 or 2, and
        // adds 1. `hi` must not be below `lo`; with hi = lo - 1 the divisor would be zero.
        return lo + static_cast<std::int64_t>(next() % static_cast<std::uint64_t>(hi - lo + 1));
    }
    // Draws exactly one number whatever the outcome: chance(22) is true for 1 to 22 out of 1 to
    // 100.
    bool chance(int percent) { return range(1, 100) <= percent; }

  private:
    std::uint64_t state_;
};

// Another seed changes prices, stock and sales together, since all of them come from one sequence.
constexpr std::uint64_t SEED = 20250303;

struct Category {
    const char* nombre;
    const char* ubicacion;
};

constexpr std::array<Category, 10> CATEGORIES = {{
    {"Víveres", "Pasillo 1"},
    {"Charcutería", "Nevera principal"},
    {"Bebidas", "Pasillo 2"},
    {"Licores", "Vitrina de licores"},
    {"Limpieza", "Pasillo 3"},
    {"Cuidado Personal", "Pasillo 3"},
    {"Panadería", "Mostrador"},
    {"Frutas y Verduras", "Entrada"},
    {"Chucherías", "Junto a la caja"},
    {"Insumos de Panadería", "Depósito"},
}};

// The values are positions in CATEGORIES, and later in the list of inserted category ids. Both
// lists must keep the same order: a category added in the middle of one alone would move products
// to the wrong shelf.
enum Cat {
    VIVERES,
    CHARCUTERIA,
    BEBIDAS,
    LICORES,
    LIMPIEZA,
    PERSONAL,
    PANADERIA,
    FRUTAS,
    CHUCHERIAS,
    INSUMOS
};

// The cost is a starting point: each product made from an item varies it by a throw of the dice
// and derives its selling price from the result.
struct Item {
    int categoria;
    const char* nombre;
    const char* unidad;
    int costo_centavos;  // purchase price per unit (or per kg / lb)
};

// Items sold under several brands; each brand becomes its own product.
const std::vector<Item> BRANDED_ITEMS = {
    {VIVERES, "Harina de Maíz 1kg", "Paquete", 95},
    {VIVERES, "Arroz 1kg", "Paquete", 110},
    {VIVERES, "Pasta Larga 500g", "Paquete", 80},
    {VIVERES, "Pasta Corta 500g", "Paquete", 82},
    {VIVERES, "Azúcar 1kg", "Paquete", 120},
    {VIVERES, "Aceite Vegetal 1L", "Botella", 280},
    {VIVERES, "Caraotas Negras 500g", "Paquete", 105},
    {VIVERES, "Café Molido 250g", "Paquete", 240},
    {VIVERES, "Leche en Polvo 400g", "Bolsa", 450},
    {VIVERES, "Atún en Lata 170g", "Lata", 160},
    {VIVERES, "Sardinas en Lata 170g", "Lata", 90},
    {VIVERES, "Mayonesa 445g", "Unidad", 270},
    {VIVERES, "Salsa de Tomate 397g", "Unidad", 180},
    {VIVERES, "Margarina 500g", "Unidad", 190},
    {VIVERES, "Avena en Hojuelas 400g", "Paquete", 130},
    {VIVERES, "Lentejas 500g", "Paquete", 115},
    {VIVERES, "Harina de Trigo Leudante 1kg", "Paquete", 125},
    {VIVERES, "Sal Refinada 1kg", "Paquete", 45},
    {VIVERES, "Vinagre 500ml", "Botella", 70},
    {VIVERES, "Huevos (cartón 30)", "Caja", 520},
    {CHARCUTERIA, "Queso Blanco Duro", "Kilogramo", 520},
    {CHARCUTERIA, "Queso Telita", "Kilogramo", 610},
    {CHARCUTERIA, "Queso Amarillo", "Kilogramo", 790},
    {CHARCUTERIA, "Jamón de Pierna", "Kilogramo", 820},
    {CHARCUTERIA, "Jamón de Espalda", "Kilogramo", 640},
    {CHARCUTERIA, "Mortadela", "Kilogramo", 390},
    {CHARCUTERIA, "Salchichón", "Kilogramo", 880},
    {CHARCUTERIA, "Pechuga de Pavo", "Kilogramo", 950},
    {CHARCUTERIA, "Queso Guayanés", "Kilogramo", 700},
    {CHARCUTERIA, "Chorizo Ahumado", "Kilogramo", 680},
    {BEBIDAS, "Refresco de Cola 2L", "Botella", 150},
    {BEBIDAS, "Refresco de Naranja 2L", "Botella", 145},
    {BEBIDAS, "Malta 355ml", "Lata", 70},
    {BEBIDAS, "Agua Mineral 1.5L", "Botella", 60},
    {BEBIDAS, "Jugo de Durazno 1L", "Unidad", 130},
    {BEBIDAS, "Té Frío 500ml", "Botella", 85},
    {BEBIDAS, "Bebida Energética 473ml", "Lata", 190},
    {LIMPIEZA, "Detergente en Polvo 1kg", "Bolsa", 290},
    {LIMPIEZA, "Jabón de Panela", "Unidad", 80},
    {LIMPIEZA, "Cloro 1L", "Botella", 95},
    {LIMPIEZA, "Lavaplatos en Crema 500g", "Unidad", 160},
    {LIMPIEZA, "Desinfectante 1L", "Botella", 170},
    {LIMPIEZA, "Papel Higiénico 4 rollos", "Paquete", 220},
    {LIMPIEZA, "Suavizante 1L", "Botella", 210},
    {LIMPIEZA, "Esponja de Fregar", "Unidad", 45},
    {PERSONAL, "Champú 400ml", "Botella", 330},
    {PERSONAL, "Jabón de Baño (3 unidades)", "Paquete", 240},
    {PERSONAL, "Crema Dental 100ml", "Unidad", 180},
    {PERSONAL, "Desodorante 50ml", "Unidad", 260},
    {PERSONAL, "Toallas Sanitarias (10)", "Paquete", 190},
    {PERSONAL, "Pañales Talla M (30)", "Paquete", 1150},
    {CHUCHERIAS, "Chocolate con Leche 30g", "Unidad", 55},
    {CHUCHERIAS, "Galletas de Soda", "Paquete", 60},
    {CHUCHERIAS, "Galletas Rellenas", "Paquete", 50},
    {CHUCHERIAS, "Papitas Fritas 45g", "Bolsa", 65},
    {CHUCHERIAS, "Chicle", "Tira", 25},
    {CHUCHERIAS, "Caramelos de Menta", "Bolsa", 40},
    {CHUCHERIAS, "Tostones Salados 60g", "Bolsa", 70},
    {CHUCHERIAS, "Maní Salado 100g", "Bolsa", 75},
    {CHUCHERIAS, "Gomitas 80g", "Bolsa", 60},
    {CHUCHERIAS, "Barra de Cereal", "Unidad", 45},
};

// Brands per category (the index of CATEGORIES).
const std::map<int, std::vector<const char*>> BRANDS = {
    {VIVERES, {"Del Llano", "Doña Rosa", "La Sabana"}},
    {CHARCUTERIA, {"Los Andes", "El Tocuyo"}},
    {BEBIDAS, {"Caribe", "Ávila", "Roraima"}},
    {LIMPIEZA, {"Brillamax", "Limpiahogar", "Cristal"}},
    {PERSONAL, {"Suave", "Fresca", "Natural"}},
    {CHUCHERIAS, {"Carabobo", "Sabrosón", "Dulce Hogar"}},
};

// Items with one product each.
const std::vector<Item> SINGLE_ITEMS = {
    {LICORES, "Ron Añejo Hacienda 0.75L", "Botella", 1450},
    {LICORES, "Ron Blanco Cumanagoto 0.75L", "Botella", 780},
    {LICORES, "Ron Reserva 7 Años 0.75L", "Botella", 2100},
    {LICORES, "Whisky 12 Años 0.75L", "Botella", 3200},
    {LICORES, "Cerveza Pilsen 355ml", "Lata", 75},
    {LICORES, "Cerveza Light 355ml", "Lata", 75},
    {LICORES, "Cerveza Pilsen (caja 36)", "Caja", 2450},
    {LICORES, "Vino Tinto Tempranillo 0.75L", "Botella", 850},
    {LICORES, "Vino Blanco Chardonnay 0.75L", "Botella", 820},
    {LICORES, "Anís Cartujo 0.75L", "Botella", 690},
    {LICORES, "Vodka 1L", "Botella", 980},
    {LICORES, "Sangría 1.5L", "Botella", 420},
    {CHARCUTERIA, "Carne Molida", "Libra", 310},
    {CHARCUTERIA, "Bistec de Res", "Libra", 390},
    {CHARCUTERIA, "Pollo Entero", "Libra", 190},
    {CHARCUTERIA, "Chuleta de Cerdo", "Libra", 330},
    {CHARCUTERIA, "Costilla de Res", "Libra", 280},
    {CHARCUTERIA, "Pescado Curvina", "Libra", 420},
    {PANADERIA, "Pan Campesino", "Unidad", 70},
    {PANADERIA, "Pan Canilla", "Unidad", 45},
    {PANADERIA, "Pan Dulce", "Unidad", 50},
    {PANADERIA, "Cachito de Jamón", "Unidad", 90},
    {PANADERIA, "Golfeado", "Unidad", 110},
    {PANADERIA, "Pan de Sándwich", "Paquete", 160},
    {PANADERIA, "Torta de Chocolate (porción)", "Unidad", 140},
    {PANADERIA, "Quesillo (porción)", "Unidad", 120},
    {PANADERIA, "Acemita", "Unidad", 60},
    {PANADERIA, "Pan de Jamón", "Unidad", 750},
    {FRUTAS, "Tomate", "Kilogramo", 140},
    {FRUTAS, "Cebolla", "Kilogramo", 120},
    {FRUTAS, "Papa", "Kilogramo", 110},
    {FRUTAS, "Zanahoria", "Kilogramo", 95},
    {FRUTAS, "Pimentón", "Kilogramo", 210},
    {FRUTAS, "Ajo", "Kilogramo", 650},
    {FRUTAS, "Cambur", "Kilogramo", 80},
    {FRUTAS, "Plátano", "Kilogramo", 120},
    {FRUTAS, "Aguacate", "Kilogramo", 260},
    {FRUTAS, "Lechosa", "Kilogramo", 100},
    {FRUTAS, "Naranja", "Kilogramo", 90},
    {FRUTAS, "Limón", "Kilogramo", 150},
    {FRUTAS, "Yuca", "Kilogramo", 85},
    {FRUTAS, "Ocumo", "Kilogramo", 110},
    {FRUTAS, "Cilantro (manojo)", "Unidad", 35},
    {INSUMOS, "Harina de Trigo Panadera", "Kilogramo", 105},
    {INSUMOS, "Azúcar Refinada", "Kilogramo", 115},
    {INSUMOS, "Sal", "Kilogramo", 40},
    {INSUMOS, "Levadura Instantánea", "Kilogramo", 820},
    {INSUMOS, "Mantequilla", "Kilogramo", 690},
    {INSUMOS, "Huevos", "Unidad", 18},
    {INSUMOS, "Leche Líquida 1L", "Unidad", 140},
};

// The limit is in whole dollars and becomes cents on insertion. Only the exact state "Activo" lets
// a client buy on credit.
struct ClientSeed {
    const char* nombre;
    const char* apellido;
    const char* documento;
    const char* telefono;
    const char* ciudad;
    const char* provincia;
    int limite_dolares;
    const char* estado;
};

// Order and length both matter: the deposit belongs to the entry at index 5, and the dice pick
// clients by position, so adding or moving one changes who buys what.
const std::vector<ClientSeed> CLIENTS = {
    {"María", "González", "V-12.456.789", "0414-3124587", "Valencia", "Carabobo", 300, "Activo"},
    {"José", "Rodríguez", "V-9.876.543", "0424-4457812", "Valencia", "Carabobo", 200, "Activo"},
    {"Carmen", "Pérez", "V-15.234.001", "0412-7788990", "Naguanagua", "Carabobo", 150, "Activo"},
    {"Luis", "Hernández", "V-18.345.672", "0416-2233445", "San Diego", "Carabobo", 100, "Activo"},
    {"Ana", "Martínez", "V-20.111.222", "0414-9988776", "Valencia", "Carabobo", 250, "Activo"},
    {"Carlos", "López", "V-11.223.344", "0426-5566778", "Maracay", "Aragua", 500, "Activo"},
    {"Rosa", "Díaz", "V-7.654.321", "0412-1122334", "Valencia", "Carabobo", 80, "Activo"},
    {"Pedro", "Ramírez", "V-23.456.780", "0424-6677889", "Los Guayos", "Carabobo", 0, "Activo"},
    {"Yolanda", "Torres", "V-14.789.123", "0414-4455667", "Valencia", "Carabobo", 120, "Activo"},
    {"Miguel", "Flores", "V-16.987.654", "0416-8899001", "Tocuyito", "Carabobo", 60, "Bloqueado"},
    {"Bodega", "El Samán", "J-40123456-7", "0241-8245566", "Valencia", "Carabobo", 400, "Activo"},
    {"Luisa", "Castillo", "V-19.876.012", "0412-3344556", "Guacara", "Carabobo", 90, "Activo"},
    {"Jesús", "Mendoza", "V-13.579.246", "0424-7766554", "Valencia", "Carabobo", 0, "Activo"},
    {"Gabriela", "Rojas", "V-25.024.680", "0414-1357924", "San Diego", "Carabobo", 180, "Activo"},
};

// What was inserted for a product, with the id the database gave it. Sales, the open order and the
// recipe read prices and ids from here instead of asking the database again.
struct Product {
    std::int64_t id = 0;
    std::string nombre;
    std::string unidad;
    int categoria = 0;
    Money compra;
    Money venta;
};

// Builds a 13-digit code from a serial below 1,000,000,000. Adding that number and dropping the
// leading 1 pads with zeros: serial 7 becomes "000000007", so the twelve digits are 759000000007.
std::string ean13(std::int64_t serial) {
    std::string digits = "759" + std::to_string(1000000000LL + serial).substr(1);  // 12 digits
    int sum = 0;
    // Weights alternate 1 and 3 from the left. For 759000000007 the sum is 7 + 15 + 9 + 21 = 52,
    // so the check digit is 8.
    for (std::size_t i = 0; i < 12; ++i) sum += (digits[i] - '0') * (i % 2 == 0 ? 1 : 3);
    // The outer remainder turns 10 into 0 when the sum is already a multiple of ten; without it
    // the character after '9' would be appended.
    digits += static_cast<char>('0' + (10 - sum % 10) % 10);
    return digits;
}

// A day `days_back` before today, at local noon (no daylight-saving jump can
// move it to another date).
std::tm day_before(const Clock& clock, int days_back) {
    std::tm tm = clock.local_now();
    tm.tm_hour = 12;
    tm.tm_min = 0;
    tm.tm_sec = 0;
    // The day may fall to zero or below, and mktime carries it into the month before: the 3rd of
    // March less 6 days is day -3, the 25th of February in a common year.
    tm.tm_mday -= days_back;
    tm.tm_isdst = -1;
    std::time_t t = std::mktime(&tm);
    std::tm out{};
    localtime_r(&t, &out);
    return out;
}

// strftime returns 0 when the text does not fit the buffer, which gives an empty string here. The
// date patterns used in this code stay far below 64 characters.
std::string format(const std::tm& tm, const char* pattern) {
    char buf[64];
    const std::size_t n = std::strftime(buf, sizeof buf, pattern, &tm);
    return std::string(buf, n);
}

// std::int64_t is plain long on some platforms, so the cast names the integer type that Value is
// built from.
Value id_value(std::int64_t id) { return Value(static_cast<long long>(id)); }

// Quantity sold in one line, by unit.
Quantity line_quantity(Dice& dice, const std::string& unidad) {
    // Steps of 50 thousandths, from 0.250 to 1.500 kg. Pounds go in halves from 1 to 3, and
    // everything else in whole units from 1 to 3. Each branch throws once, so the unit does not
    // change how many numbers a line uses.
    if (unidad == "Kilogramo") return Quantity::from_thousandths(dice.range(5, 30) * 50);
    if (unidad == "Libra") return Quantity::from_thousandths(dice.range(2, 6) * 500);
    return Quantity::from_thousandths(dice.range(1, 3) * 1000);
}

// Multiplies before dividing so that no cents are lost early: 999 cents at 50 percent is 49950 /
// 100, and only the last half cent is left to the rounding.
Money percent_of(Money amount, int percent) {
    return Money::from_cents(
        static_cast<std::int64_t>(divide_half_away(amount.cents() * percent, 100)));
}

// Bs per $ today, and how much less it was each day before.
constexpr Rate TASA_HOY = Rate::from_units(10125 * Rate::SCALE / 100);
// 0.45 in the integer units of Rate. Six days back the rate is 2.70 lower: 101.25 becomes 98.55.
constexpr std::int64_t TASA_PASO_DIARIO = 45 * Rate::SCALE / 100;

// `p` points into the shop's product list, which must not grow while a line is alive; it is
// complete before the first sale is made. The total is kept so that the sale's sum and its detail
// rows use the same rounded figure.
struct Line {
    const Product* p;
    Quantity q;
    Money total;
};

// A running account kept in memory, so the credit limit can be checked for each new sale without a
// query. It follows the receivables and part payments as they are written.
struct ClientState {
    std::int64_t id;
    Money limite;
    Money abierto;  // open balance
    bool activo;
};

// `reserva` is the name a table is reserved under, null when there is none.
struct Mesa {
    const char* numero;
    const char* ubicacion;
    const char* estado;
    const char* reserva;
};

// One reserved table and one with an open order.
constexpr std::array<Mesa, 8> MESAS = {{
    {"1", "Salón", "disponible", nullptr},
    {"2", "Salón", "ocupada", nullptr},
    {"3", "Salón", "reservada", "Familia González"},
    {"4", "Salón", "disponible", nullptr},
    {"5", "Salón", "disponible", nullptr},
    {"6", "Salón", "disponible", nullptr},
    {"T1", "Terraza", "disponible", nullptr},
    {"T2", "Terraza", "disponible", nullptr},
}};

// The shop, one table after the other, on the caller's transaction. Rows the
// stores write the way the shop needs them go through the stores' own
// writes; the rest (clients with full addresses, a past week of sales with
// their receivables, a deposit partly handed out) are written here. The
// dice are thrown in one fixed order, so every run writes the same shop.
class DemoShop {
  public:
    // Keeps references only: the clock and the connection must outlive the shop, and beginning and
    // committing the transaction is left to the caller.
    DemoShop(const Clock& clock, MySQLConnection& conn) : clock_(clock), conn_(conn) {}

    bool has_business_data();
    void fill();
    std::string summary() const;

  private:
    void add_categories();
    void add_products();
    void add_clients();
    void add_week_of_sales();
    void add_day_of_sales(int back, int now_minutes);
    void add_sale(const std::tm& day, int back, int minute, Rate tasa);
    std::vector<Line> random_lines();
    ClientState* pick_debtor(Money total);
    std::int64_t pick_cash_client();
    // The sale under `base`, or its first suffixed form not given before;
    // answers the code it took.
    std::string insert_sale(const std::string& base, const std::tm& day, const std::string& hora,
                            Money total, bool credito, std::int64_t cliente_id, Rate tasa);
    void insert_sale_lines(const std::string& codigo, const std::vector<Line>& lines);
    void add_credit(ClientState& debtor, const std::string& codigo, const std::tm& day, int back,
                    Money total);
    std::int64_t insert_receivable(const std::string& codigo, std::int64_t cliente_id, Money total,
                                   Money saldo, const std::tm& day);
    void insert_payment(std::int64_t cuenta_id, Money abono, const std::string& fecha);
    void add_deposit();
    void add_tables();
    void add_open_order();
    void add_recipe();
    void add_rate();

    // The name must match exactly, brand included, as in "Malta 355ml Caribe". An unknown name
    // throws std::out_of_range, so renaming an item in the lists means changing its uses in the
    // deposit, the order or the recipe as well.
    const Product& product(const std::string& nombre) const {
        return products_[by_name_.at(nombre)];
    }

    const Clock& clock_;
    MySQLConnection& conn_;
    // One generator serves all parts; an extra throw anywhere shifts every number drawn after it.
    Dice dice_{SEED};
    // Parallel to CATEGORIES, so an item's category number finds its database id.
    std::vector<std::int64_t> category_ids_;
    std::vector<Product> products_;
    std::map<std::string, std::size_t> by_name_;
    // Positions in products_ that random sales may pick, which leaves out the bakery's raw
    // materials.
    std::vector<std::size_t> sellable_;
    std::vector<ClientState> clients_;
    int sales_ = 0;
    int credit_sales_ = 0;
    int paid_in_part_ = 0;
    int deposits_ = 0;
    // Empty until the deposit sale is written, which makes it the flag that only one sale becomes
    // the deposit.
    std::string deposit_sale_;
    std::string deposit_date_;
    // Id of the table that gets the open order; 0 until the tables are written.
    std::int64_t busy_table_ = 0;
};

// Only products and sales are looked at: categories, clients or tables already present do not stop
// the filling.
bool DemoShop::has_business_data() {
    const auto existing = conn_
                              .execute(
                                  "SELECT (SELECT COUNT(*) FROM producto), "
                                  "(SELECT COUNT(*) FROM venta)")
                              .fetchone();
    return existing && (existing->at(0).to_int() > 0 || existing->at(1).to_int() > 0);
}

// The order is fixed by what each part needs: products need category ids, sales need products and
// clients, the deposit needs its sale's code, and the open order needs the occupied table. The
// dice are last thrown in the sales, so the parts after them do not depend on the sequence.
void DemoShop::fill() {
    add_categories();
    add_products();
    add_clients();
    add_week_of_sales();
    add_deposit();
    add_tables();
    add_open_order();
    add_recipe();
    add_rate();
}

// The counts come from what was written, except the single recipe, which is fixed text because
// add_recipe writes exactly one.
std::string DemoShop::summary() const {
    return "Tienda de demostración creada: " + std::to_string(CATEGORIES.size()) + " categorías, " +
           std::to_string(products_.size()) + " productos, " + std::to_string(clients_.size()) +
           " clientes, " + std::to_string(sales_) + " ventas (" + std::to_string(credit_sales_) +
           " a crédito, " + std::to_string(paid_in_part_) + " con abonos), " +
           std::to_string(MESAS.size()) + " mesas, 1 receta y " + std::to_string(deposits_) +
           " depósito de licores.";
}

void DemoShop::add_categories() {
    for (const Category& c : CATEGORIES) {
        category_ids_.push_back(ProductRepository::insert_category(conn_, c.nombre, c.ubicacion));
    }
}

// With the stock that is left after the week's sales.
void DemoShop::add_products() {
    // Two parallel lists: position i in both is one product. The position also decides the
    // product's code and whether it is sold out or low, so an item inserted in the middle changes
    // all those after it.
    std::vector<Item> items;
    std::vector<std::string> names;
    for (const Item& item : BRANDED_ITEMS) {
        // Every category used in BRANDED_ITEMS needs an entry in BRANDS; at() throws for one
        // without.
        for (const char* brand : BRANDS.at(item.categoria)) {
            items.push_back(item);
            names.push_back(std::string(item.nombre) + " " + brand);
        }
    }
    for (const Item& item : SINGLE_ITEMS) {
        items.push_back(item);
        names.push_back(item.nombre);
    }
    for (std::size_t i = 0; i < items.size(); ++i) {
        const Item& item = items[i];
        const std::string unidad = item.unidad;
        const bool by_weight = unidad == "Kilogramo" || unidad == "Libra";
        // 90 to 115 percent of the listed cost, cut to whole cents: 95 cents at 113 percent is
        // 107.35 and becomes 107.
        const Money compra = Money::from_cents(item.costo_centavos * dice_.range(90, 115) / 100);
        // Shelf prices end in 0 or 5 cents.
        const std::int64_t raw = compra.cents() * dice_.range(125, 145) / 100;
        // Rounds up to the next multiple of five: 121 gives 125 / 5 * 5 = 125, while 120 gives 124
        // / 5 * 5 = 120. The lower bound keeps a very cheap item from being priced at zero.
        const Money venta = Money::from_cents(std::max<std::int64_t>(5, (raw + 4) / 5 * 5));
        // Weighed goods get 3.0 to 40.0 in tenths, others 10 to 120 whole units. The throw is made
        // even for products whose stock is replaced below. Position 48 meets both of those tests;
        // the first wins, so it is sold out.
        Quantity stock = by_weight ? Quantity::from_thousandths(dice_.range(30, 400) * 100)
                                   : Quantity::from_thousandths(dice_.range(10, 120) * 1000);
        // A few sold out and a few running low, for the stock alerts.
        if (i % 41 == 7)
            stock = Quantity();
        else if (i % 37 == 11)
            stock = Quantity::from_thousandths(dice_.range(1, 4) * 1000);
        // Weighed goods take a short code from their position, such as PLU-2060 for position 60;
        // the rest get a barcode with the position as serial. Positions are unique, so the codes
        // are too.
        const std::string codigo =
            by_weight ? "PLU-" + std::to_string(2000 + i) : ean13(static_cast<std::int64_t>(i));
        const std::int64_t id = ProductRepository::insert_product(
            conn_, ProductFields{codigo, names[i], compra, venta, stock, unidad,
                                 category_ids_[static_cast<std::size_t>(item.categoria)]});
        // Read before the product is appended, so the size is the position it is about to take.
        // Positions are stored rather than pointers because the list is still growing and may move
        // in memory.
        by_name_[names[i]] = products_.size();
        if (item.categoria != INSUMOS) sellable_.push_back(products_.size());
        products_.push_back(Product{id, names[i], unidad, item.categoria, compra, venta});
    }
}

// The client store writes only name, document, telephone and limit; the
// demo's clients have surnames, addresses and a blocked one.
void DemoShop::add_clients() {
    for (const ClientSeed& c : CLIENTS) {
        const std::string email = std::string(c.nombre) + "." + c.apellido + "@correo.com";
        const Money limite = Money::from_cents(c.limite_dolares * 100LL);
        // The document type is the first character of the number, so "V-..." is stored as V and
        // "J-..." as J.
        auto cur = conn_.execute(
            "INSERT INTO cliente (cliente_nombre, cliente_apellido, cliente_numero_documento, "
            "cliente_tipo_documento, cliente_telefono, cliente_provincia, cliente_ciudad, "
            "cliente_direccion, cliente_email, cliente_limite_credito, cliente_estado) "
            "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
            {Value(c.nombre), Value(c.apellido), Value(c.documento),
             Value(std::string(c.documento).substr(0, 1)), Value(c.telefono), Value(c.provincia),
             Value(c.ciudad), Value("Centro, calle principal"), Value(email), Value(limite),
             Value(c.estado)});
        // The database id and a zero balance start the account that the credit sales then draw on.
        clients_.push_back({static_cast<std::int64_t>(cur.lastrowid()), limite, Money(),
                            std::string(c.estado) == "Activo"});
    }
}

// A week of sales, today included up to the current time. The sale store
// writes at the present moment and moves stock and cash; these sales lie in
// the past and the stock above is already what they left.
void DemoShop::add_week_of_sales() {
    // The clock is read once, so the cut-off for today stays the same through the whole loop. Days
    // run from the oldest to today, so debts build up in the order in which they would have
    // arisen.
    const std::tm now = clock_.local_now();
    for (int back = 6; back >= 0; --back) add_day_of_sales(back, now.tm_hour * 60 + now.tm_min);
}

void DemoShop::add_day_of_sales(int back, int now_minutes) {
    const std::tm day = day_before(clock_, back);
    const Rate tasa = Rate::from_units(TASA_HOY.units() - back * TASA_PASO_DIARIO);
    // The day starts between 7:30 and 7:50, and the first sale follows 15 to 70 minutes later, so
    // between 7:45 and 9:00.
    int minute = 7 * 60 + 30 + static_cast<int>(dice_.range(0, 20));
    // An upper bound: wide gaps may reach closing time at 20:00 before all of them are placed.
    const int count = static_cast<int>(dice_.range(7, 12));
    for (int s = 0; s < count; ++s) {
        minute += static_cast<int>(dice_.range(15, 70));
        if (minute >= 20 * 60) break;
        // No sale may lie in the future, so a run early in the morning can leave today without
        // any. Today is the last day handled, so stopping early moves no throw that an earlier day
        // uses.
        if (back == 0 && minute >= now_minutes) break;
        add_sale(day, back, minute, tasa);
    }
}

// Writes one sale in the order its references require: the sale row, its detail lines, then the
// receivable when it went on credit. The deposit sale has fixed contents and a fixed client, and
// throws the dice only for its second.
void DemoShop::add_sale(const std::tm& day, int back, int minute, Rate tasa) {
    const int second = static_cast<int>(dice_.range(0, 59));
    // Eight characters for "07:45:09" and the closing zero.
    char hora[9];
    std::snprintf(hora, sizeof hora, "%02d:%02d:%02d", minute / 60, minute % 60, second);
    // The code is "V-", the date as eight digits and the time as six, so 07:45:09 ends it in
    // 074509. Two sales of one day get different codes because their minutes always move forward.
    const std::string base = "V-" + format(day, "%Y%m%d") + std::string(hora).substr(0, 2) +
                             std::string(hora).substr(3, 2) + std::string(hora).substr(6, 2);

    // The deposit sale (first sale of the third day) is a dozen beers kept
    // for the customer.
    const bool is_deposit = deposit_sale_.empty() && back == 4;
    std::vector<Line> lines;
    if (is_deposit) {
        const Product& beer = product("Cerveza Pilsen 355ml");
        const Quantity q = Quantity::from_thousandths(12000);
        // The address stays valid after this block: `beer` is a reference to an element of
        // products_, not a copy.
        lines.push_back({&beer, q, q * beer.venta});
    } else {
        lines = random_lines();
    }
    Money total;
    for (const Line& l : lines) total += l.total;

    // The lines are summed first because the credit check needs the total. Null means a cash sale,
    // which then picks its own client.
    ClientState* debtor = is_deposit ? nullptr : pick_debtor(total);
    const std::int64_t cliente_id = is_deposit ? clients_[5].id
                                    : debtor   ? debtor->id
                                               : pick_cash_client();
    // The code may carry a suffix, so the detail lines, the receivable and the deposit must use
    // the one returned here and not `base`.
    const std::string codigo =
        insert_sale(base, day, hora, total, debtor != nullptr, cliente_id, tasa);
    insert_sale_lines(codigo, lines);
    if (debtor) add_credit(*debtor, codigo, day, back, total);
    if (is_deposit) {
        // Setting this also ends the search: later sales of the same day find it filled and are
        // ordinary ones.
        deposit_sale_ = codigo;
        deposit_date_ = format(day, "%d/%m/%Y ") + std::string(hora).substr(0, 5);
    }
    ++sales_;
}

// One to five lines, each throwing for the product and then for the quantity. The same product can
// come up twice and then stays as two separate lines.
std::vector<Line> DemoShop::random_lines() {
    std::vector<Line> lines;
    const int n = static_cast<int>(dice_.range(1, 5));
    for (int l = 0; l < n; ++l) {
        const Product& p = products_[sellable_[static_cast<std::size_t>(
            dice_.range(0, static_cast<std::int64_t>(sellable_.size()) - 1))]];
        const Quantity q = line_quantity(dice_, p.unidad);
        lines.push_back({&p, q, q * p.venta});
    }
    return lines;
}

// About one sale in five goes on a client's account, within the limit.
ClientState* DemoShop::pick_debtor(Money total) {
    // When the chance succeeds but the client drawn is blocked or would pass the limit, no other
    // client is tried and the sale is paid in cash. The share of credit sales is therefore at most
    // about the 22 percent thrown for.
    if (!dice_.chance(22)) return nullptr;
    ClientState& c = clients_[static_cast<std::size_t>(
        dice_.range(0, static_cast<std::int64_t>(clients_.size()) - 1))];
    // With a limit of 60.00 and 52.00 open, a sale of 8.00 is accepted and one of 9.00 is not. The
    // pointer leads into clients_, so the caller's changes to the balance count for the next
    // check.
    return c.activo && c.abierto + total <= c.limite ? &c : nullptr;
}

// Some cash sales name a client; the rest go to the walk-in client 1.
std::int64_t DemoShop::pick_cash_client() {
    // Blocked clients may be drawn here as well, since the block is applied only to credit.
    if (!dice_.chance(15)) return 1;
    return clients_[static_cast<std::size_t>(
                        dice_.range(0, static_cast<std::int64_t>(clients_.size()) - 1))]
        .id;
}

std::string DemoShop::insert_sale(const std::string& base, const std::tm& day,
                                  const std::string& hora, Money total, bool credito,
                                  std::int64_t cliente_id, Rate tasa) {
    // Codes stay given after a reset: a demo filled again takes suffixes.
    for (int n = 1;; ++n) {
        // Tries the base code, then the base with "-2", "-3" and so on.
        const std::string codigo = n == 1 ? base : base + "-" + std::to_string(n);
        try {
            // Credit sales too are written as paid in full with no change; what is still owed
            // stands only in the receivable.
            conn_.execute(
                "INSERT INTO venta (venta_codigo, venta_fecha, venta_hora, venta_total, "
                "venta_pagado, venta_cambio, venta_tipo, usuario_id, cliente_id, caja_id, "
                "tasa_cambio) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
                {Value(codigo), Value(format(day, "%Y-%m-%d")), Value(hora), Value(total),
                 Value(total), Value(Money()), Value(credito ? "Crédito" : "Contado"), Value(1),
                 id_value(cliente_id), Value(1), Value(tasa)});
            return codigo;
        } catch (const DbError& e) {
            // Only a duplicate key leads to the next suffix; any other error would repeat without
            // end, so it is passed on.
            if (e.code() != ER_DUP_ENTRY) throw;
        }
    }
}

void DemoShop::insert_sale_lines(const std::string& codigo, const std::vector<Line>& lines) {
    for (const Line& l : lines) {
        // Prices and name are copied into the line, so it keeps what was charged even if the
        // product changes later.
        conn_.execute(
            "INSERT INTO venta_detalle (venta_detalle_cantidad, "
            "venta_detalle_precio_compra, venta_detalle_precio_venta, "
            "venta_detalle_total, venta_detalle_descripcion, venta_codigo, "
            "producto_id) VALUES (?, ?, ?, ?, ?, ?, ?)",
            {Value(l.q), Value(l.p->compra), Value(l.p->venta), Value(l.total), Value(l.p->nombre),
             Value(codigo), id_value(l.p->id)});
    }
}

// Older credit sales have often been paid in part since.
void DemoShop::add_credit(ClientState& debtor, const std::string& codigo, const std::tm& day,
                          int back, Money total) {
    // The whole sale is added to the open balance first and a part payment taken off below, so the
    // balance ends equal to the sum of what the receivables still show.
    debtor.abierto += total;
    Money abono;
    std::string abono_fecha;
    // The payment is dated one day after the sale, so requiring two days back puts it yesterday at
    // the latest. For newer sales the test stops before the dice, and no number is drawn.
    if (back >= 2 && dice_.chance(50)) {
        abono = percent_of(total, static_cast<int>(dice_.range(30, 60)));
        abono_fecha = format(day_before(clock_, back - 1), "%Y-%m-%d");
    }
    // The receivable is written with the payment already deducted: 20.00 with 9.00 paid has a
    // balance of 11.00. It must come first, because the payment row needs its id.
    const std::int64_t cuenta_id = insert_receivable(codigo, debtor.id, total, total - abono, day);
    if (abono > Money()) {
        insert_payment(cuenta_id, abono, abono_fecha);
        debtor.abierto -= abono;
        ++paid_in_part_;
    }
    ++credit_sales_;
}

// Due 15 days after the sale's own day.
std::int64_t DemoShop::insert_receivable(const std::string& codigo, std::int64_t cliente_id,
                                         Money total, Money saldo, const std::tm& day) {
    std::tm due = day;
    // The day may pass the end of the month and mktime carries it over: the 20th of April gives
    // day 35, which becomes the 5th of May.
    due.tm_mday += 15;
    due.tm_isdst = -1;
    const std::time_t due_t = std::mktime(&due);
    std::tm due_local{};
    localtime_r(&due_t, &due_local);
    auto cur = conn_.execute(
        "INSERT INTO cuenta_por_cobrar (venta_codigo, cliente_id, cuenta_monto_total, "
        "cuenta_saldo, cuenta_fecha_vencimiento) VALUES (?, ?, ?, ?, ?)",
        {Value(codigo), id_value(cliente_id), Value(total), Value(saldo),
         Value(format(due_local, "%Y-%m-%d"))});
    return static_cast<std::int64_t>(cur.lastrowid());
}

void DemoShop::insert_payment(std::int64_t cuenta_id, Money abono, const std::string& fecha) {
    // Adds only the payment itself; the receivable's balance was reduced when it was inserted, so
    // nothing is updated here.
    conn_.execute(
        "INSERT INTO cuenta_por_cobrar_pago (cuenta_id, pago_monto, pago_fecha, pago_hora, "
        "usuario_id, metodo_pago_id, metodo_pago_nombre, caja_id) "
        "VALUES (?, ?, ?, ?, ?, ?, ?, ?)",
        {id_value(cuenta_id), Value(abono), Value(fecha), Value("10:15:00"), Value(1), Value(1),
         Value("Efectivo"), Value(1)});
}

// Bottles paid for and partly taken home: registered on the sale's day and
// handed out since, which the deposit store (dated now) cannot write.
void DemoShop::add_deposit() {
    if (deposit_sale_.empty()) return;
    // Client, product and the quantity of 12 repeat those of the deposit sale in add_sale and must
    // change together with it. Four are handed out, leaving eight, and the last handing out is two
    // days ago, after the sale four days ago.
    conn_.execute(
        "INSERT INTO licoreria_deposito (cliente_id, producto_id, cantidad_total, "
        "cantidad_entregada, venta_codigo, fecha_registro, fecha_ultima_entrega, estado, "
        "notas) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)",
        {id_value(clients_[5].id), id_value(product("Cerveza Pilsen 355ml").id),
         Value(Quantity::from_thousandths(12000)), Value(Quantity::from_thousandths(4000)),
         Value(deposit_sale_), Value(deposit_date_),
         Value(format(day_before(clock_, 2), "%d/%m/%Y") + " 18:40"), Value("Activo"),
         Value("Guardadas en la cava; retira de a cuatro")});
    ++deposits_;
}

// The occupied table takes its state from the order opened on it.
void DemoShop::add_tables() {
    for (const Mesa& m : MESAS) {
        const std::optional<std::string> reserva =
            m.reserva ? std::optional<std::string>(m.reserva) : std::nullopt;
        const std::int64_t id =
            RestaurantRepository::insert_mesa(conn_, m.numero, m.ubicacion, reserva);
        const std::string estado = m.estado;
        if (estado == "reservada") {
            // The insert takes no state, so a reserved table needs this second write to become
            // "reservada".
            RestaurantRepository::update_mesa_row(conn_, id, m.numero, m.ubicacion, estado,
                                                  reserva);
        }
        // Only remembered here, for add_open_order; if the list held several occupied tables, the
        // last would get the order.
        if (estado == "ocupada") busy_table_ = id;
    }
}

void DemoShop::add_open_order() {
    const auto orden_id = RestaurantRepository::insert_orden(conn_, busy_table_, 1, 1);
    // Throwing leaves the caller before its commit, so no shop with a missing order is kept.
    if (!orden_id) throw std::runtime_error("No se pudo abrir la orden de la mesa ocupada");
    const Quantity dos = Quantity::from_thousandths(2000);
    std::vector<OrdenLinea> lines;
    for (const char* nombre : {"Cachito de Jamón", "Malta 355ml Caribe"}) {
        const Product& p = product(nombre);
        lines.push_back(OrdenLinea{p.id, dos, p.venta});
    }
    // A refusal comes back as a value, not an exception; it is turned into one so that it stops
    // the filling like a database error does.
    const Result saved = RestaurantRepository::replace_orden_lines(conn_, *orden_id, lines);
    if (!saved.ok) throw std::runtime_error(saved.message);
}

// The bakery's recipe: one loaf from its ingredients.
void DemoShop::add_recipe() {
    // Thousandths of each ingredient's own unit, which is the kilogram for all five: 200 is 0.200
    // kg of flour and 4 is 0.004 kg of salt.
    const std::vector<std::pair<const char*, int>> ingredientes = {
        {"Harina de Trigo Panadera", 200}, {"Sal", 4},          {"Levadura Instantánea", 6},
        {"Azúcar Refinada", 10},           {"Mantequilla", 15},
    };
    std::vector<RecetaLinea> lineas;
    for (const auto& [nombre, milesimas] : ingredientes) {
        lineas.push_back(RecetaLinea{product(nombre).id, Quantity::from_thousandths(milesimas)});
    }
    BakeryRepository::write_receta(conn_, product("Pan Campesino").id, "Pan Campesino", lineas);
}

void DemoShop::add_rate() {
    // The same figure as the rate on today's sales, so the current rate and the latest sales
    // agree.
    ConfigRepository::insert_tasa(conn_, TASA_HOY, date_of(clock_.local_now()));
}

}  // namespace

// The check for existing data and all the writing run on one connection inside one transaction. A
// refusal or an exception leaves before the commit, so a partly filled shop is never committed.
Result fill_demo_shop(DatabaseManager& db) {
    return result_or_failure(db.logger().get(), "Error creando la tienda de demostración", [&] {
        auto conn = db._get_connection();
        Transaction tx(conn);
        DemoShop shop(db.clock(), conn);
        if (shop.has_business_data()) {
            return Result{false,
                          "La base de datos ya tiene productos o ventas: la tienda de "
                          "demostración solo se crea en una base sin datos de negocio."};
        }
        shop.fill();
        tx.commit();
        // Comes after the commit: forgotten earlier, the old rate could be read and cached again
        // before the new one was visible.
        db.config().forget_cached_rate();
        return Result{true, shop.summary()};
    });
}

}  // namespace pos
