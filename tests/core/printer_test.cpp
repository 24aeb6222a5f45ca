/*
 * Runs the document service from end to end and reads back the files it writes: sale tickets,
 * pre-bills, kitchen orders, the sales report and the spreadsheet. Each generate or export call
 * starts the work on another thread and returns a future, which the fixture's wait collects before
 * the PDF or XLSX is opened and compared line by line or cell by cell. Clock and logger belong to
 * the service as a whole, so the fixture sets them before each test and lets the threads finish
 * before clearing them. A fixed clock makes the dates and file names predictable. The helpers
 * build sales and tickets from decimal text so that the expected sums are exact.
 */
#include "core/documents/printer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "document_readers.h"
#include "support/exact_numbers.h"
#include "support/test_database.h"
#include "support/test_files.h"

namespace pos {
namespace {

namespace fs = std::filesystem;
using std::chrono::seconds;

// The quantity is text and is printed as given, so "0.750" keeps its last zero; the total is read
// from decimal text to stay exact.
TicketLine line(const std::string& cantidad, const std::string& nombre, const char* total) {
    return {cantidad, nombre, test::usd(total)};
}

// A ticket of the placeholder shop unless a configuration is given.
TicketData ticket(std::string codigo, std::vector<TicketLine> lineas, const char* total,
                  std::string cajero, Rate tasa = test::rate("1"),
                  std::optional<RowRecord> config = std::nullopt) {
    // Tender, credit and IGTF keep their defaults here; a test that needs them sets them on the
    // result. With the default rate of 1 the bolívar total equals the dollar total.
    TicketData t;
    t.empresa = ticket_company(config);
    t.codigo = std::move(codigo);
    t.cajero = std::move(cajero);
    t.lineas = std::move(lineas);
    t.total = test::usd(total);
    t.tasa = tasa;
    return t;
}

RowRecord company(const std::string& nombre, const std::string& rif, const std::string& dir,
                  const std::string& tel) {
    // These are the configuration keys from which the ticket header takes its four lines.
    return RowRecord({{"empresa_nombre", Value(nombre)},
                      {"empresa_rif", Value(rif)},
                      {"empresa_direccion", Value(dir)},
                      {"empresa_telefono", Value(tel)}});
}

// Order line as the restaurant store gives it: id, name, quantity, price, unit.
Row order_line(int id, const std::string& nombre, Value cantidad, Value precio) {
    // Quantity and price stay loose values, so a test can pass text that is not a number, such as
    // "caro", and see how the service refuses it.
    return Row{Value(id), Value(nombre), cantidad, precio, Value("Unidad")};
}

// Every test writes under its own USERPROFILE at 3 March 2025, 14:05:09.
class PrintServiceTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The service is expected to write under Desktop in this folder, so pointing the variable
        // at a temporary one keeps the tests off the real desktop.
        env_.set("USERPROFILE", home_.path().string());
        PrintService::set_clock(clock_);
        PrintService::set_logger(log_.logger());
    }
    void TearDown() override {
        // Documents are built on other threads, some with their future dropped. They must end
        // before the clock and logger are cleared and the temporary folder goes away, or a late
        // one would run with the next test's settings.
        EXPECT_TRUE(PrintService::wait_idle(seconds(30)));
        PrintService::set_clock(nullptr);
        PrintService::set_logger(nullptr);
    }

    static PrintResult wait(std::future<PrintResult> f) {
        // The wait has a limit, so a document thread that hangs shows up as a failure with a
        // message instead of a get() that does not return.
        if (f.wait_for(seconds(30)) != std::future_status::ready) {
            ADD_FAILURE() << "document thread did not finish";
            return {};
        }
        return f.get();
    }

    fs::path root() const { return home_.path() / "Desktop" / "Sistema_POS_Data"; }

    std::vector<fs::path> files_in(const std::string& sub) const {
        std::vector<fs::path> out;
        std::error_code ec;
        // A folder that was never created counts as empty, so a test for "no file written" holds
        // whether the service failed before or after making the folder.
        if (!fs::exists(root() / sub, ec)) return out;
        for (const auto& e : fs::directory_iterator(root() / sub)) out.push_back(e.path());
        return out;
    }

    // Members are destroyed in reverse order, so the folder outlives env_, which was given its
    // path.
    test::TempDir home_{"velmora-print"};
    test::ScopedEnv env_;
    std::shared_ptr<test::FixedClock> clock_ = std::make_shared<test::FixedClock>();
    test::LogCapture log_;
};

// ---- sale ticket -----------------------------------------------------------

TEST_F(PrintServiceTest, TicketShowsSaleLinesTotalsAndRateOnAn80By200Page) {
    const std::vector<TicketLine> items = {
        line("2", "Harina PAN 1kg", "2.50"),
        line("0.750", "Queso blanco", "6.00"),
        line("1", "Café molido", "3.85"),
    };
    // The total is passed in and not summed by the test: 2.50 + 6.00 + 3.85 = 12.35.
    const auto r = wait(PrintService::generate_ticket(
        ticket("V-20250303140509", items, "12.35", "Ana Pérez", test::rate("36.5"),
               company("Bodega Luz", "J-1", "Av. 1", "0212"))));
    ASSERT_TRUE(r.ok) << r.message;
    const fs::path expected = root() / "Tickets_PDF" / "Ticket_V-20250303140509.pdf";
    EXPECT_EQ(r.path, expected);
    EXPECT_EQ(r.message, "Ticket PDF generado: " + expected.string());
    // The message returned to the caller is also the line written to the log, word for word.
    EXPECT_TRUE(log_.contains(spdlog::level::info, r.message));

    const auto doc = test::read_pdf(expected);
    ASSERT_TRUE(doc.loaded);
    ASSERT_EQ(doc.pages.size(), 1u);
    EXPECT_NEAR(doc.pages[0].width_mm, 80, 0.05);
    EXPECT_NEAR(doc.pages[0].height_mm, 200, 0.05);
    // The whole page is compared in order, so a missing, extra or moved line fails. The cells of a
    // table row are read back as one line with single spaces between them.
    const std::vector<std::string> wanted = {
        "Bodega Luz",
        "RIF: J-1",
        "Av. 1",
        "TEL: 0212",
        "TICKET: V-20250303140509",
        "FECHA: 03/03/2025 14:05",
        "CAJERO: Ana Pérez",
        "TIPO: Contado",
        "CANT PRODUCTO TOTAL",
        "2 Harina PAN 1kg $2.50",
        "0.750 Queso blanco $6.00",
        "1 Café molido $3.85",
        "TOTAL USD: $12.35",
        "TASA REF: 36.50 Bs/$",
        // 12.35 × 36.5 = 450.775 exactly: half away from zero, not 450.77.
        "TOTAL BS: 450.78",
        "¡Gracias por su compra!",
    };
    EXPECT_EQ(doc.all_lines(), wanted);

    std::set<std::string> fonts;
    for (const auto& f : doc.fonts) {
        fonts.insert(f.name);
        // Helvetica is one of the standard PDF fonts that viewers supply themselves, so the file
        // need not carry it.
        EXPECT_FALSE(f.embedded) << f.name;
    }
    // Comparing the whole set also fails if a further font slips in.
    EXPECT_EQ(fonts, (std::set<std::string>{"Helvetica", "Helvetica-Bold", "Helvetica-Oblique"}));

    struct Style {
        const char* word;
        const char* font;
        double size;
    };
    for (const auto& s : std::vector<Style>{{"Bodega", "Helvetica-Bold", 12},
                                            {"RIF:", "Helvetica", 8},
                                            {"TICKET:", "Helvetica-Bold", 9},
                                            {"CANT", "Helvetica-Bold", 8},
                                            {"Harina", "Helvetica", 8},
                                            {"USD:", "Helvetica-Bold", 10},
                                            {"REF:", "Helvetica-Oblique", 8},
                                            {"¡Gracias", "Helvetica-Oblique", 8}}) {
        const auto* w = doc.word(s.word);
        ASSERT_NE(w, nullptr) << s.word;
        // A PDF font name may carry a subset prefix ending in "+". Without one, find gives npos,
        // and npos + 1 wraps to 0, so the whole name is compared.
        EXPECT_EQ(w->font.substr(w->font.find('+') + 1), s.font) << s.word;
        EXPECT_NEAR(w->size_pt, s.size, 0.01) << s.word;
    }
    // Amounts sit at the right edge of the 60 mm table (10 + 60 - 1 mm).
    const auto* amount = doc.word("$2.50");
    ASSERT_NE(amount, nullptr);
    EXPECT_NEAR(amount->right_mm, 69, 0.4);
}

TEST_F(PrintServiceTest, TicketCompanyHeaderFallsBackToDefaults) {
    struct Case {
        const char* what;
        std::optional<RowRecord> config;
        std::vector<std::string> header;
    };
    // There are two levels of fallback. No configuration, or one with no entries, gives the
    // placeholder shop with its sample RIF and telephone. A configuration that has entries but
    // lacks the company fields, or holds them empty, gives "Mi Negocio" and N/A.
    const std::vector<Case> cases = {
        {"no configuration",
         std::nullopt,
         {"Mi Negocio POS", "RIF: J-00000000-0", "Calle Principal", "TEL: 0000-0000000"}},
        {"an empty configuration",
         RowRecord{},
         {"Mi Negocio POS", "RIF: J-00000000-0", "Calle Principal", "TEL: 0000-0000000"}},
        {"empty company fields",
         company("", "", "", ""),
         {"Mi Negocio", "RIF: N/A", "N/A", "TEL: N/A"}},
        {"configuration without company keys",
         RowRecord({{"preferencia_tasa", Value("BCV")}}),
         {"Mi Negocio", "RIF: N/A", "N/A", "TEL: N/A"}},
        {"accented company data",
         company("Panadería Ñandú", "J-12345678-9", "Calle Colón, Mérida", "0274-555"),
         {"Panadería Ñandú", "RIF: J-12345678-9", "Calle Colón, Mérida", "TEL: 0274-555"}},
    };
    int n = 0;
    for (const auto& c : cases) {
        // The ticket code makes the file name, so each case needs its own code to get its own
        // file.
        const std::string code = "V-CASE" + std::to_string(++n);
        const auto r = wait(PrintService::generate_ticket(
            ticket(code, {line("1", "Pan", "1.00")}, "1.00", "Ana", test::rate("1"), c.config)));
        ASSERT_TRUE(r.ok) << c.what << ": " << r.message;
        const auto lines = test::read_pdf(r.path).all_lines();
        // The comparison below takes the first four lines, which must exist before the iterator is
        // moved past them.
        ASSERT_GE(lines.size(), 4u) << c.what;
        EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.begin() + 4), c.header) << c.what;
    }
}

// A name is cut where a word ends, so what is left never reads as a
// quantity ("Mortadela rebanada 250 g" never prints as "... 2").
TEST_F(PrintServiceTest, TicketCutsNamesToEighteenCharactersOnAWord) {
    struct Case {
        std::string name;
        std::string printed;
    };
    // The ellipsis takes one of the eighteen places. "Ñoquis de papá con" and "Mortadela rebanada"
    // are exactly 18 characters, but with the ellipsis they would be 19, so the cut falls back to
    // the word before. A name of exactly 18 is not cut and gets no ellipsis.
    const std::vector<Case> cases = {
        {"Chocolate con leche y almendras", "Chocolate con…"},    // 31 → 18
        {"Ñoquis de papá con salsa de ajo!", "Ñoquis de papá…"},  // accents count once
        {"Mortadela rebanada 250 g", "Mortadela…"},               // never "Mortadela rebanada 2"
        {"Pan", "Pan"},
        {"Exactamente 18 car", "Exactamente 18 car"},
    };
    std::vector<TicketLine> items;
    for (const auto& c : cases) items.push_back(line("1", c.name, "1.00"));
    const auto r = wait(PrintService::generate_ticket(ticket("V-CUT", items, "5.00", "Ana")));
    ASSERT_TRUE(r.ok) << r.message;
    const auto doc = test::read_pdf(r.path);
    for (const auto& c : cases)
        EXPECT_TRUE(doc.has_line("1 " + c.printed + " $1.00")) << c.name << "\n" << doc.joined();
}

TEST_F(PrintServiceTest, ReprintRewritesTheSameFile) {
    const std::vector<TicketLine> items = {line("1", "Pan", "2.00")};
    ASSERT_TRUE(wait(PrintService::generate_ticket(ticket("V-1", items, "2.00", "Ana"))).ok);
    // An hour passes so that the printed time can tell the second ticket from the first: 15:05 in
    // place of 14:05.
    clock_->advance(seconds(3600));
    const auto again = wait(PrintService::generate_ticket(ticket("V-1", items, "2.00", "Luis")));
    ASSERT_TRUE(again.ok) << again.message;
    // The file name depends on the ticket code and not on the time, so a reprint replaces the file
    // and leaves no second copy.
    EXPECT_EQ(files_in("Tickets_PDF"),
              std::vector<fs::path>{root() / "Tickets_PDF" / "Ticket_V-1.pdf"});
    const auto doc = test::read_pdf(again.path);
    EXPECT_TRUE(doc.has_line("CAJERO: Luis"));
    EXPECT_TRUE(doc.has_line("FECHA: 03/03/2025 15:05")) << doc.joined();
}

TEST_F(PrintServiceTest, LongTicketContinuesOnFurtherPagesOfTheSameSize) {
    std::vector<TicketLine> items;
    // Numbered names make a line lost, repeated or moved at a page break visible.
    for (int i = 1; i <= 60; ++i) items.push_back(line("1", "Item " + std::to_string(i), "1.00"));
    const auto r = wait(
        PrintService::generate_ticket(ticket("V-LONG", items, "60.00", "Ana", test::rate("2"))));
    ASSERT_TRUE(r.ok) << r.message;
    const auto doc = test::read_pdf(r.path);
    ASSERT_GE(doc.pages.size(), 2u);
    for (const auto& p : doc.pages) {
        EXPECT_NEAR(p.width_mm, 80, 0.05);
        EXPECT_NEAR(p.height_mm, 200, 0.05);
    }
    // Every line is there once, in order, and the total follows the last.
    const auto all = doc.all_lines();
    std::vector<std::string> item_lines;
    // The prefix keeps the item rows and leaves out the header and totals, wherever the pages
    // break.
    std::copy_if(all.begin(), all.end(), std::back_inserter(item_lines),
                 [](const std::string& l) { return l.rfind("1 Item ", 0) == 0; });
    ASSERT_EQ(item_lines.size(), 60u);
    for (int i = 0; i < 60; ++i)
        EXPECT_EQ(item_lines[i], "1 Item " + std::to_string(i + 1) + " $1.00");
    EXPECT_EQ(doc.pages.back().lines.back(), "¡Gracias por su compra!");
    // The total of 60.00 at a rate of 2.
    EXPECT_TRUE(doc.has_line("TOTAL BS: 120.00"));
    // Nothing is drawn into the 5 mm bottom margin.
    for (const auto& p : doc.pages)
        for (const auto& w : p.words) EXPECT_LT(w.bottom_mm, 195.0) << w.text;
}

TEST_F(PrintServiceTest, TicketOfCartLinesPrintsEachQuantityPlainAndItsRoundedTotal) {
    auto cart_line = [](const char* nombre, const char* cantidad, const char* precio) {
        CartLine l;
        l.nombre = nombre;
        // The parsers return an optional that is read without a check, so the texts given here
        // must be valid numbers.
        l.cantidad = *Quantity::parse(cantidad);
        l.precio = *Money::parse(precio);
        return l;
    };
    // The third line is 0.335 x 3.00 = 1.005 and prints as 1.01. Quantities come from parsed
    // numbers here, so "0.750" prints as 0.75, unlike a ticket line whose quantity is given as
    // text.
    const std::vector<CartLine> cart = {cart_line("Harina PAN 1kg", "2", "1.25"),
                                        cart_line("Queso blanco", "0.750", "8.00"),
                                        cart_line("Jamón", "0.335", "3.00")};
    // The charged total: 2.50 + 6.00 + 1.005, rounded once.
    TicketData t = ticket("V-CART", ticket_lines(cart), "9.51", "Ana");
    const auto r = wait(PrintService::generate_ticket(std::move(t)));
    ASSERT_TRUE(r.ok) << r.message;
    const auto doc = test::read_pdf(r.path);
    ASSERT_TRUE(doc.loaded);
    const auto lines = doc.all_lines();
    const auto header = std::find(lines.begin(), lines.end(), "CANT PRODUCTO TOTAL");
    ASSERT_NE(header, lines.end());
    // The four lines after the table header are the three items and, directly below, the total.
    EXPECT_EQ(std::vector<std::string>(header + 1, header + 5),
              (std::vector<std::string>{"2 Harina PAN 1kg $2.50", "0.75 Queso blanco $6.00",
                                        "0.335 Jamón $1.01", "TOTAL USD: $9.51"}));
}

// What the ticket says of the payment, from its total down: the IGTF, the
// bolívar figures (none without a rate), each payment line with its
// reference, the change, or the credit.
TEST_F(PrintServiceTest, TicketTellsHowTheSaleWasPaid) {
    const PaymentMethod efectivo{1, "Efectivo", false, true, Currency::usd, true};
    const PaymentMethod zelle{2, "Zelle", false, true, Currency::usd, false};
    const PaymentMethod pago_movil{3, "Pago Móvil", true, true, Currency::bs, false};
    // Both terms share total and rate and differ in the tax alone. 3% of 7.40 is 0.222, charged as
    // 0.22, so a dollar payment has to bring 7.62.
    const TenderTerms at_36{test::usd("7.40"), test::rate("36.5"), Percent()};
    const TenderTerms with_igtf{test::usd("7.40"), test::rate("36.5"),
                                Percent::from_hundredths(300)};
    struct Case {
        const char* what;
        // The rate printed on the ticket is set apart from the one the tender was settled with, so
        // each case gives the same rate in both places.
        Rate tasa;
        Tender tender;
        bool credito;
        // Without a value the ticket has no IGTF lines.
        std::optional<Percent> igtf;
        std::vector<std::string> tail;  // from the total to the thanks
    };
    // The change is (10 - 7.40) x 36.5 = 94.90 and the Pago Móvil part (7.40 - 5) x 36.5 = 87.60.
    // With IGTF the bolívar total still refers to the 7.40 before tax. A sale on credit has an
    // empty tender and prints the credit line in place of the payments.
    const std::vector<Case> cases = {
        {"dollars in cash, the change in bolívares",
         test::rate("36.5"),
         settle({make_line(efectivo, test::usd("10"), at_36.tasa)}, Currency::bs, at_36),
         false,
         std::nullopt,
         {"TOTAL USD: $7.40", "TASA REF: 36.50 Bs/$", "TOTAL BS: 270.10", "FORMA DE PAGO",
          "Efectivo $10.00", "CAMBIO: Bs 94.90", "¡Gracias por su compra!"}},
        {"part in cash, the rest by pago móvil with its reference",
         test::rate("36.5"),
         settle({make_line(efectivo, test::usd("5"), at_36.tasa),
                 make_line(pago_movil, test::usd("87.60"), at_36.tasa, "123456")},
                Currency::usd, at_36),
         false,
         std::nullopt,
         {"TOTAL USD: $7.40", "TASA REF: 36.50 Bs/$", "TOTAL BS: 270.10", "FORMA DE PAGO",
          "Efectivo $5.00", "Pago Móvil Bs 87.60", "Ref: 123456", "¡Gracias por su compra!"}},
        {"IGTF on a dollar payment",
         test::rate("36.5"),
         settle({make_line(zelle, test::usd("7.62"), with_igtf.tasa)}, Currency::usd, with_igtf),
         false,
         Percent::from_hundredths(300),
         {"TOTAL USD: $7.40", "IGTF 3%: $0.22", "TOTAL CON IGTF: $7.62", "TASA REF: 36.50 Bs/$",
          "TOTAL BS: 270.10", "FORMA DE PAGO", "Zelle $7.62", "¡Gracias por su compra!"}},
        {"on credit",
         test::rate("36.5"),
         Tender{},
         true,
         std::nullopt,
         {"TOTAL USD: $7.40", "TASA REF: 36.50 Bs/$", "TOTAL BS: 270.10", "VENTA A CRÉDITO",
          "¡Gracias por su compra!"}},
        {"no rate known: no bolívares made up",
         Rate{},
         settle({make_line(efectivo, test::usd("7.40"), Rate{})}, Currency::usd,
                {test::usd("7.40"), Rate{}, Percent()}),
         false,
         std::nullopt,
         {"TOTAL USD: $7.40", "TASA REF: ---", "TOTAL BS: ---", "FORMA DE PAGO", "Efectivo $7.40",
          "¡Gracias por su compra!"}},
    };
    int n = 0;
    for (const auto& c : cases) {
        TicketData t = ticket("V-PAGO" + std::to_string(++n), {line("2", "Harina", "7.40")}, "7.40",
                              "Ana", c.tasa);
        t.tender = c.tender;
        t.credito = c.credito;
        t.igtf = c.igtf;
        const auto r = wait(PrintService::generate_ticket(std::move(t)));
        ASSERT_TRUE(r.ok) << c.what << ": " << r.message;
        const auto lines = test::read_pdf(r.path).all_lines();
        // The shop header is covered by other tests, so the comparison starts at the total. It
        // runs to the last line of the ticket, so a payment line too many fails as well.
        const auto total = std::find(lines.begin(), lines.end(), "TOTAL USD: $7.40");
        ASSERT_NE(total, lines.end()) << c.what;
        EXPECT_EQ(std::vector<std::string>(total, lines.end()), c.tail) << c.what;
    }
}

// ---- failures --------------------------------------------------------------

TEST_F(PrintServiceTest, BadValuesEndTheDocumentWithItsLineAndWriteNoFile) {
    struct Case {
        const char* what;
        // A function and not a future, so that a document starts when its case is reached and not
        // while the table is being built.
        std::function<std::future<PrintResult>()> start;
        std::string message;
        const char* folder;
    };
    // The message quotes the bad value as it was received, so an empty quantity appears as a pair
    // of quotes with nothing between. The last argument, true, asks for the kitchen order, which
    // has its own folder.
    const std::vector<Case> cases = {
        {"pre-bill price not a number",
         [] {
             return PrintService::generate_precuenta(
                 "Mesa 1", {order_line(1, "Sopa", Value(1), Value("caro"))},
                 Money::from_cents(100));
         },
         "Error Impresión Restaurante: Precio inválido: 'caro'", "Precuentas"},
        {"kitchen order quantity not a number",
         [] {
             return PrintService::generate_precuenta("Mesa 1",
                                                     {order_line(1, "Sopa", Value(""), Value("1"))},
                                                     Money{}, std::nullopt, true);
         },
         "Error Impresión Restaurante: Cantidad inválida: ''", "Comandas"},
    };
    for (const auto& c : cases) {
        const auto r = wait(c.start());
        EXPECT_FALSE(r.ok) << c.what;
        EXPECT_EQ(r.message, c.message) << c.what;
        EXPECT_TRUE(r.path.empty()) << c.what;
        EXPECT_TRUE(log_.contains(spdlog::level::err, c.message)) << c.what;
        // The bad value must stop the document before a file appears in its folder, so that no
        // half-made slip is left to be picked up.
        EXPECT_TRUE(files_in(c.folder).empty()) << c.what;
    }
}

TEST_F(PrintServiceTest, FolderThatCannotBeCreatedFailsAndTellsTheCallback) {
    // The desktop is a plain file, so no folder can go under it.
    fs::create_directories(home_.path());
    std::ofstream(home_.path() / "Desktop") << "not a folder";

    // The callback runs on the document's thread and writes these variables, so both sides take
    // the lock.
    std::mutex m;
    std::vector<PrintResult> told;
    std::thread::id caller = std::this_thread::get_id(), worker;
    const auto r = wait(PrintService::generate_ticket(
        ticket("V-NODIR", {line("1", "Pan", "1.00")}, "1.00", "Ana"), [&](const PrintResult& res) {
            std::lock_guard lock(m);
            told.push_back(res);
            worker = std::this_thread::get_id();
        }));
    EXPECT_FALSE(r.ok);
    // What follows the prefix comes from the file system and varies with the platform, so the test
    // just asks that something is there.
    EXPECT_EQ(r.message.rfind("Error PDF: ", 0), 0u) << r.message;
    EXPECT_GT(r.message.size(), std::string("Error PDF: ").size());
    std::lock_guard lock(m);
    // The list is read as soon as the future is ready, so the service has to call the callback
    // before it completes the future. The check also gives the thread comparison below its
    // meaning: a worker id never set would differ from the caller too.
    ASSERT_EQ(told.size(), 1u);
    EXPECT_EQ(told[0].message, r.message);
    EXPECT_NE(worker, caller) << "the document must be built on a thread of its own";
}

// ---- pre-bill and kitchen order ---------------------------------------------

TEST_F(PrintServiceTest, PrebillPageGrowsTenMillimetresPerLine) {
    struct Case {
        int lines;
        bool comanda;
        double height;
    };
    // The height is 100 mm plus 10 for each line, the same for a pre-bill and a kitchen order: 12
    // lines give 220, 3 give 130 and none gives 100.
    for (const auto& c :
         std::vector<Case>{{12, false, 220}, {12, true, 220}, {0, false, 100}, {3, true, 130}}) {
        std::vector<Row> items;
        for (int i = 0; i < c.lines; ++i)
            items.push_back(order_line(i, "Plato", Value(1), Value("1.00")));
        // The file name holds the table and the time to the second, so two pre-bills of one table
        // within the same second would share a name.
        clock_->advance(seconds(1));  // one file per case
        const auto r = wait(PrintService::generate_precuenta(
            "Mesa 9", items, Money::from_cents(100 * c.lines), std::nullopt, c.comanda));
        ASSERT_TRUE(r.ok) << r.message;
        const auto doc = test::read_pdf(r.path);
        // Because the page grows with its lines, the slip stays in one piece and does not break as
        // a long ticket does.
        ASSERT_EQ(doc.pages.size(), 1u) << c.lines;
        EXPECT_NEAR(doc.pages[0].width_mm, 80, 0.05) << c.lines;
        EXPECT_NEAR(doc.pages[0].height_mm, c.height, 0.05) << c.lines;
    }
}

TEST_F(PrintServiceTest, PrebillAndKitchenOrderContents) {
    // The name is cut at 20 characters even inside a word and with no ellipsis, so "criollo"
    // leaves "cr". This differs from the sale ticket, which goes back to the end of a word.
    const std::vector<Row> items = {
        // 35 characters, 20 printed.
        order_line(1, "Arepa de pabellón criollo con queso", Value(3), Value::decimal("1.25")),
        order_line(2, "Jugo", Value(1), Value("2.50")),
    };
    struct Case {
        bool comanda;
        fs::path file;
        std::vector<std::string> lines;
    };
    // Spaces in the table name become underscores in the file name, followed by the time 14:05:09
    // as 140509. The kitchen order lists quantities and names but no prices and no total.
    const std::vector<Case> cases = {
        {false,
         root() / "Precuentas" / "Precuenta_Mesa_terraza_2_140509.pdf",
         {"QUENARO POS", "MESA TERRAZA 2", "FECHA: 03/03/25 14:05", "CANT PRODUCTO SUBTOTAL",
          // 3 × 1.25 = 3.75 prints with one decimal; the total keeps two.
          "3x Arepa de pabellón cr $3.8", "1x Jugo $2.5", "TOTAL A PAGAR: $6.25",
          "Documento no válido como factura"}},
        {true,
         root() / "Comandas" / "Comanda_Mesa_terraza_2_140509.pdf",
         {"COMANDA DE COCINA", "MESA TERRAZA 2", "FECHA: 03/03/25 14:05", "CANT PRODUCTO",
          "3x Arepa de pabellón cr", "1x Jugo", "Buen Provecho"}},
    };
    for (const auto& c : cases) {
        // The configuration carries a company name that must not show up: the heading of these
        // slips is fixed and is not taken from the configuration.
        const auto r = wait(PrintService::generate_precuenta(
            "Mesa terraza 2", items, Money::from_cents(c.comanda ? 0 : 625),
            RowRecord({{"empresa_nombre", Value("No se imprime")}}), c.comanda));
        ASSERT_TRUE(r.ok) << r.message;
        EXPECT_EQ(r.path, c.file);
        const auto doc = test::read_pdf(c.file);
        EXPECT_EQ(doc.all_lines(), c.lines) << doc.joined();
        EXPECT_EQ(doc.joined().find("No se imprime"), std::string::npos);
        const auto* title = doc.word("MESA");
        ASSERT_NE(title, nullptr);
        EXPECT_NEAR(title->size_pt, 14, 0.01);
        const auto* row = doc.word("Jugo");
        ASSERT_NE(row, nullptr);
        EXPECT_NEAR(row->size_pt, 9, 0.01);
    }
    EXPECT_TRUE(log_.contains_fragment(spdlog::level::info, "Precuenta_Mesa_terraza_2_140509.pdf"));
}

TEST_F(PrintServiceTest, PrebillSubtotalRoundsOnceToOneDecimal) {
    struct Case {
        Value cantidad;
        Value precio;
        const char* subtotal;
    };
    // The exact product is rounded one time, straight to a single decimal: 0.5 x 2.25 = 1.125
    // gives 1.1 and 2 x 0.04 = 0.08 gives 0.1.
    const std::vector<Case> cases = {
        {Value(3), Value("1.25"), "$3.8"},     {Value("0.5"), Value("2.25"), "$1.1"},  // 1.125
        {Value(2), Value("0.04"), "$0.1"},                                             // 0.08
        {Value("1.5"), Value("0.03"), "$0.0"},  // 0.045: rounding to cents first would give 0.1
        {Value(10), Value("19.99"), "$199.9"},
    };
    // The names P0, P1 and so on tie each printed line to its case.
    std::vector<Row> items;
    for (std::size_t i = 0; i < cases.size(); ++i)
        items.push_back(order_line(static_cast<int>(i), "P" + std::to_string(i), cases[i].cantidad,
                                   cases[i].precio));
    const auto r = wait(PrintService::generate_precuenta("Barra", items, Money::from_cents(100)));
    ASSERT_TRUE(r.ok) << r.message;
    const auto doc = test::read_pdf(r.path);
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const std::string want =
            cases[i].cantidad.to_string() + "x P" + std::to_string(i) + " " + cases[i].subtotal;
        EXPECT_TRUE(doc.has_line(want)) << want << "\n" << doc.joined();
    }
}

// ---- sales report -----------------------------------------------------------

// A sale as the lists hand it over, at `tasa` (none: no rate known).
SaleSummary sale(const std::string& code, const std::string& cajero, const char* usd,
                 const char* tasa = "36.5", const char* tipo = "Contado") {
    // The sale starts without payment lines; paid adds them. A sale left as it is prints its type,
    // such as "Crédito", in the method column when it was sold on credit.
    SaleSummary s;
    s.venta_codigo = code;
    s.fecha_completa = "2025-03-03 10:00:00";
    s.usuario_nombre = cajero;
    s.venta_total = test::usd(usd);
    s.venta_tipo = tipo;
    // An empty rate leaves both the rate and the bolívar total at their defaults, which the
    // reports show as "---".
    if (*tasa != '\0') {
        s.tasa_cambio = test::rate(tasa);
        s.total_bs = s.venta_total * s.tasa_cambio;
    }
    return s;
}

// The last value marks cash, so change can come from EFECTIVO; the third asks for a reference on
// PAGO_MOVIL.
const PaymentMethod EFECTIVO{1, "Efectivo", false, true, Currency::usd, true};
const PaymentMethod PAGO_MOVIL{2, "Pago Móvil", true, true, Currency::bs, false};

// The sale paid by `lines`, its change in `cambio`.
SaleSummary paid(SaleSummary s, std::vector<PaymentLine> lines, Currency cambio = Currency::usd,
                 Percent igtf = Percent()) {
    // The tender is settled with the sale's own total and rate, so the sale must be complete
    // before it comes here. The lines passed in have to be priced at that same rate.
    s.tender = settle(std::move(lines), cambio, {s.venta_total, s.tasa_cambio, igtf});
    return s;
}

TEST_F(PrintServiceTest, SalesReportListsSalesAndSumsThemExactly) {
    const Rate tasa = test::rate("36.5");
    // The sales cover a cashier name too long for its column, a credit sale without payments and a
    // sale with no cashier. The long name is cut at 18 characters, inside the surname.
    const std::vector<SaleSummary> ventas = {
        paid(sale("V-1", "María Fernanda Rodríguez", "0.10"),
             {make_line(EFECTIVO, test::usd("0.10"), tasa)}),
        sale("V-2", "Luis", "0.20", "36.5", "Crédito"),
        paid(sale("V-3", "", "1234.56"), {make_line(EFECTIVO, test::usd("1234.56"), tasa)}),
    };
    struct Case {
        std::optional<RowRecord> config;
        const char* company;
    };
    // A missing configuration and an empty company name both print the default title.
    for (const auto& c :
         std::vector<Case>{{std::nullopt, "Sistema POS"},
                           {RowRecord{{{"empresa_nombre", Value("")}}}, "Sistema POS"},
                           {RowRecord{{{"empresa_nombre", Value("Bodega Luz")}}}, "Bodega Luz"}}) {
        const auto r = wait(PrintService::generate_sales_report(ventas, c.config));
        ASSERT_TRUE(r.ok) << r.message;
        // The clock stands still, so the three rounds write the same file, each over the one
        // before.
        const fs::path file = root() / "Reportes_Exportados" / "Reporte_Ventas_20250303_140509.pdf";
        EXPECT_EQ(r.path, file);
        EXPECT_EQ(r.message, "Reporte exportado: " + file.string());
        const auto doc = test::read_pdf(file);
        ASSERT_EQ(doc.pages.size(), 1u);
        // The report is an A4 sheet, 210 by 297 mm.
        EXPECT_NEAR(doc.pages[0].width_mm, 210, 0.05);
        EXPECT_NEAR(doc.pages[0].height_mm, 297, 0.05);
        // The bolívar sum is 3.65 + 7.30 + 45061.44 = 45072.39. The totals by payment method hold
        // money received, 0.10 + 1234.56 = 1234.66, so the 0.20 sold on credit counts in the
        // general total but not there.
        const std::vector<std::string> wanted = {
            "REPORTE CONSOLIDADO DE VENTAS",
            c.company,
            "Generado el: 03/03/2025 14:05:09",
            "Período: 03/03/2025",  // the day of its sales: no range was asked
            "CÓDIGO FECHA CAJERO TOTAL USD TOTAL BS MÉTODO",
            "V-1 2025-03-03 10:00:00 María Fernanda Rod $0.10 3.65 Efectivo",
            "V-2 2025-03-03 10:00:00 Luis $0.20 7.30 Crédito",
            "V-3 2025-03-03 10:00:00 $1234.56 45061.44 Efectivo",
            // 0.10 + 0.20 is exactly 0.30.
            "TOTAL GENERAL DEL REPORTE: $1234.86 Bs 45072.39",
            "TOTALES POR FORMA DE PAGO",
            "Efectivo $ 1,234.66",
        };
        EXPECT_EQ(doc.all_lines(), wanted) << doc.joined();
        const auto* head = doc.word("CÓDIGO");
        ASSERT_NE(head, nullptr);
        EXPECT_NEAR(head->size_pt, 9, 0.01);
        EXPECT_NE(head->font.find("Helvetica-Bold"), std::string::npos);
    }
}

// The period a report states: the range asked, an open end filled with the
// day of its first or last sale.
TEST(SalesReportPeriod, IsTheRangeAskedWithOpenEndsTakenFromTheSales) {
    const auto sale_on = [](const char* when) {
        SaleSummary s;
        s.fecha_completa = when;
        return s;
    };
    // The sales are out of date order on purpose: the first in the list is the latest, so the
    // period has to come from the earliest and latest dates and not from the ends of the list.
    const std::vector<SaleSummary> sales = {sale_on("2025-03-03 10:00:00"),
                                            sale_on("2025-01-05 09:00:00"),
                                            sale_on("2025-02-14 18:30:00")};
    struct Case {
        ReportPeriod asked;
        std::vector<SaleSummary> sales;
        const char* line;
    };
    // An asked end wins over the dates of the sales. When both ends fall on one day, that day is
    // printed alone. With no sales to fill an open end, the line says "desde" or "hasta" with the
    // one date known, or "todas las ventas" when neither was asked.
    const Case cases[] = {
        {{"2025-02-01", "2025-02-28"}, sales, "Período: del 01/02/2025 al 28/02/2025"},
        {{}, sales, "Período: del 05/01/2025 al 03/03/2025"},
        {{"2025-02-01", ""}, sales, "Período: del 01/02/2025 al 03/03/2025"},
        {{"", "2025-02-28"}, sales, "Período: del 05/01/2025 al 28/02/2025"},
        {{}, {sale_on("2025-03-03 10:00:00")}, "Período: 03/03/2025"},
        {{"2025-03-01", ""}, {}, "Período: desde el 01/03/2025"},
        {{"", "2025-03-01"}, {}, "Período: hasta el 01/03/2025"},
        {{}, {}, "Período: todas las ventas"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PrintService::period_line(c.asked, c.sales), c.line)
            << c.asked.desde << ".." << c.asked.hasta;
}

TEST_F(PrintServiceTest, LongSalesReportBreaksPagesWithoutRepeatingTheHeader) {
    std::vector<SaleSummary> ventas;
    // The sales have no payment lines, so the section of totals by method is left out and the
    // general total closes the report.
    for (int i = 1; i <= 80; ++i) ventas.push_back(sale("V-" + std::to_string(i), "Ana", "1.00"));
    const auto r = wait(PrintService::generate_sales_report(ventas));
    ASSERT_TRUE(r.ok) << r.message;
    const auto doc = test::read_pdf(r.path);
    ASSERT_GE(doc.pages.size(), 2u);
    const auto all = doc.all_lines();
    // The column header appears on the first page alone, and the count of sale rows below shows
    // that none is lost or doubled at a break.
    EXPECT_EQ(std::count_if(all.begin(), all.end(),
                            [](const std::string& l) { return l.rfind("CÓDIGO", 0) == 0; }),
              1);
    EXPECT_EQ(std::count_if(all.begin(), all.end(),
                            [](const std::string& l) { return l.rfind("V-", 0) == 0; }),
              80);
    // Each sale is 1.00 x 36.5 = 36.50, and eighty of them make 2920.00.
    EXPECT_EQ(doc.pages.back().lines.back(), "TOTAL GENERAL DEL REPORTE: $80.00 Bs 2920.00");
    for (const auto& p : doc.pages) EXPECT_NEAR(p.height_mm, 297, 0.05);
}

// Each sale with how it was paid: under the row, what the method column
// cannot say (several lines, references, change, IGTF); a sale without a
// known rate shows no bolívares, and the Bs sum leaves it out.
TEST_F(PrintServiceTest, SalesReportTellsHowEachSaleWasPaid) {
    const Rate tasa = test::rate("36.5");
    // V-1 has change, V-2 has two payment lines with a reference, and V-3 has no rate. V-3 is one
    // exact cash payment, so it gets no "Pagos" line under its row.
    const std::vector<SaleSummary> ventas = {
        paid(sale("V-1", "Ana", "7.40"), {make_line(EFECTIVO, test::usd("10"), tasa)},
             Currency::bs),
        paid(sale("V-2", "Ana", "7.40"), {make_line(EFECTIVO, test::usd("5"), tasa),
                                          make_line(PAGO_MOVIL, test::usd("87.60"), tasa, "0412")}),
        paid(sale("V-3", "Ana", "2.00", ""), {make_line(EFECTIVO, test::usd("2"), Rate{})}),
    };
    const auto r = wait(PrintService::generate_sales_report(ventas));
    ASSERT_TRUE(r.ok) << r.message;
    const auto lines = test::read_pdf(r.path).all_lines();
    const auto head =
        std::find(lines.begin(), lines.end(), "CÓDIGO FECHA CAJERO TOTAL USD TOTAL BS MÉTODO");
    ASSERT_NE(head, lines.end());
    // The dollar sum takes in the three sales, 16.80, but the bolívar sum just the two with a
    // rate, 2 x 270.10 = 540.20. The cash total is what was received, 10 + 5 + 2 = 17.00; the
    // change given in bolívares is not taken off it.
    EXPECT_EQ(std::vector<std::string>(head + 1, lines.end()),
              (std::vector<std::string>{
                  "V-1 2025-03-03 10:00:00 Ana $7.40 270.10 Efectivo",
                  "Pagos: Efectivo $ 10.00 · Cambio: Bs 94.90",
                  "V-2 2025-03-03 10:00:00 Ana $7.40 270.10 Efectivo + Pago Móvil",
                  "Pagos: Efectivo $ 5.00 + Pago Móvil Bs 87.60 (Ref 0412)",
                  "V-3 2025-03-03 10:00:00 Ana $2.00 --- Efectivo",
                  "TOTAL GENERAL DEL REPORTE: $16.80 Bs 540.20",
                  "TOTALES POR FORMA DE PAGO",
                  "Efectivo $ 17.00",
                  "Pago Móvil Bs 87.60",
              }));
}

// ---- spreadsheet --------------------------------------------------------------

TEST_F(PrintServiceTest, SpreadsheetHasTheHeaderAndOneRowPerSaleWithItsPayments) {
    const Rate tasa = test::rate("36.5");
    // The change is 20 - 12.35 = 7.65 dollars, handed over in bolívares.
    SaleSummary cash = paid(sale("V-1", "José Núñez", "12.35"),
                            {make_line(EFECTIVO, test::usd("20"), tasa)}, Currency::bs);
    SaleSummary split = paid(sale("V-2", "José Núñez", "0.10"),
                             {make_line(PAGO_MOVIL, test::usd("3.65"), tasa, "778899")});
    // The third sale is on credit and has no rate, which tests the cells that have nothing to
    // show.
    const auto r = wait(PrintService::export_sales_to_excel(
        {cash, split, sale("V-3", "José Núñez", "5.00", "", "Crédito")}));
    ASSERT_TRUE(r.ok) << r.message;
    const fs::path file = root() / "Reportes_Excel" / "Ventas_20250303_140509.xlsx";
    EXPECT_EQ(r.path, file);
    EXPECT_EQ(r.message, "Reporte Excel exportado: " + file.string());
    const auto cells = test::read_xlsx(file);
    ASSERT_FALSE(cells.empty()) << "unzip could not read " << file;
    struct Expect {
        const char* ref;
        const char* value;
        // This tells a text cell from a number cell. Amounts must be numbers for a spreadsheet to
        // add them up.
        bool text;
    };
    // Number cells hold the bare value, so 0.10 reads back as 0.1. Payments and change are text
    // because they carry their currency, and so is the "---" that takes the place of an unknown
    // bolívar total.
    const std::vector<Expect> expected = {
        {"A1", "CÓDIGO", true},
        {"B1", "FECHA/HORA", true},
        {"C1", "CAJERO", true},
        {"D1", "TOTAL USD", true},
        {"E1", "TOTAL BS", true},
        {"F1", "MÉTODO PAGO", true},
        {"G1", "TASA", true},
        {"H1", "PAGOS", true},
        {"I1", "CAMBIO", true},
        {"J1", "IGTF", true},
        {"A2", "V-1", true},
        {"B2", "2025-03-03 10:00:00", true},
        {"C2", "José Núñez", true},
        {"D2", "12.35", false},
        {"E2", "450.78", false},
        {"F2", "Efectivo", true},
        {"G2", "36.5", false},
        {"H2", "Efectivo $ 20.00", true},
        // 7.65 x 36.5 = 279.225: half away from zero.
        {"I2", "Bs 279.23", true},
        {"J2", "0", false},
        {"D3", "0.1", false},
        {"E3", "3.65", false},
        {"F3", "Pago Móvil", true},
        {"H3", "Pago Móvil Bs 3.65 (Ref 778899)", true},
        {"E4", "---", true},
        {"F4", "Crédito", true},
    };
    for (const auto& e : expected) {
        // The cell must exist before at() is called, which would otherwise throw and hide which
        // reference was missing.
        ASSERT_TRUE(cells.count(e.ref)) << e.ref;
        EXPECT_EQ(cells.at(e.ref).value, e.value) << e.ref;
        EXPECT_EQ(cells.at(e.ref).is_text, e.text) << e.ref;
    }
    EXPECT_FALSE(cells.count("G4")) << "no rate, no rate cell";
    // Ten columns only (no row numbers), four rows.
    for (const auto& [ref, cell] : cells) {
        // Checks the column letter and then the row number: the header and three sales make four
        // rows.
        EXPECT_LE(ref[0], 'J') << ref;
        EXPECT_LE(std::stoi(ref.substr(1)), 4) << ref;
    }
}

TEST_F(PrintServiceTest, SpreadsheetThatFailsHalfWayLeavesNoFile) {
    // A cell text past the 32767 characters a worksheet cell holds fails the
    // third row, after the header and a good row were already written.
    const SaleSummary huge = sale("V-2", std::string(40000, 'x'), "1.00");
    // The good sale goes first so that the failure comes with the sheet already begun.
    const auto r = wait(PrintService::export_sales_to_excel({sale("V-1", "Ana", "1.00"), huge}));
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.message.rfind("Error exportando Excel: ", 0), 0u) << r.message;
    EXPECT_TRUE(log_.contains(spdlog::level::err, r.message));
    // The folder must be quite empty: neither the finished name nor a partial file may remain.
    EXPECT_TRUE(files_in("Reportes_Excel").empty());
}

// A clock one second later at every reading.
class TickingClock final : public Clock {
  public:
    explicit TickingClock(std::chrono::system_clock::time_point start) : start_(start) {}
    std::chrono::system_clock::time_point now() const override {
        // The counter is raised after use, so the first reading is the start time itself and the
        // second is one second later.
        return start_ + seconds(readings_++);
    }

  private:
    std::chrono::system_clock::time_point start_;
    // now() is const and may be called from the document's thread, hence a counter that is both
    // mutable and atomic.
    mutable std::atomic<int> readings_{0};
};

TEST_F(PrintServiceTest, PrintedTimeAndFileNameComeFromOneReadingOfTheClock) {
    // One second before midnight: a second reading would move the date too.
    PrintService::set_clock(std::make_shared<TickingClock>(
        test::FixedClock::to_time_point(test::FixedClock::local(2025, 3, 3, 23, 59, 59))));
    // A second reading would give 00:00:00 on 4 March, so the file name and the printed line could
    // agree only if both use the first. The report also has to work with no sales at all.
    const auto report = wait(PrintService::generate_sales_report({}));
    ASSERT_TRUE(report.ok) << report.message;
    EXPECT_EQ(report.path.filename(), "Reporte_Ventas_20250303_235959.pdf");
    EXPECT_TRUE(test::read_pdf(report.path).has_line("Generado el: 03/03/2025 23:59:59"));

    // The first document has used up readings of its clock, so the second one gets a new clock
    // starting again at 23:59:59.
    PrintService::set_clock(std::make_shared<TickingClock>(
        test::FixedClock::to_time_point(test::FixedClock::local(2025, 3, 3, 23, 59, 59))));
    const auto slip = wait(PrintService::generate_precuenta("Mesa 1", {}, Money{}));
    ASSERT_TRUE(slip.ok) << slip.message;
    // The name shows the seconds and the slip only the minutes, yet a later reading would still
    // show in either: 000000 in the name, or 04/03/25 00:00 on the page.
    EXPECT_EQ(slip.path.filename(), "Precuenta_Mesa_1_235959.pdf");
    EXPECT_TRUE(test::read_pdf(slip.path).has_line("FECHA: 03/03/25 23:59"));
}

// ---- threads ------------------------------------------------------------------

TEST_F(PrintServiceTest, ManyDocumentsAtOnceAllComeOutWhole) {
    constexpr int TICKETS = 24;
    std::vector<std::future<PrintResult>> futures;
    // Each ticket has its own code, item and total, so content mixed up between threads would show
    // in the wrong file.
    for (int i = 0; i < TICKETS; ++i) {
        const std::string total = std::to_string(i + 1) + ".00";
        futures.push_back(PrintService::generate_ticket(
            ticket("V-PAR" + std::to_string(i),
                   {line(std::to_string(i + 1), "Pan " + std::to_string(i), total.c_str())},
                   total.c_str(), "Ana")));
    }
    // A dropped future must neither block nor lose the document.
    PrintService::generate_precuenta("Mesa 1", {order_line(1, "Sopa", Value(1), Value("4"))},
                                     Money::from_cents(400));
    for (int i = 0; i < TICKETS; ++i) {
        // A future cannot be copied, so it is moved into wait, which takes it by value.
        const auto r = wait(std::move(futures[i]));
        ASSERT_TRUE(r.ok) << r.message;
        EXPECT_TRUE(
            test::read_pdf(r.path).has_line("TOTAL USD: $" + std::to_string(i + 1) + ".00"));
    }
    // The tickets have been waited for one by one, but the pre-bill has no future left to ask. Its
    // file can be counted only after the service reports that it is idle.
    ASSERT_TRUE(PrintService::wait_idle(seconds(30)));
    // Exactly one file per ticket: a missing document and a leftover partial file would both
    // change the count.
    EXPECT_EQ(files_in("Tickets_PDF").size(), static_cast<std::size_t>(TICKETS));
    EXPECT_EQ(files_in("Precuentas").size(), 1u);
}

}  // namespace
}  // namespace pos
