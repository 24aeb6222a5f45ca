// The rate the terminal converts with, told as it is: none ("Tasa no
// disponible", "---" for bolívares), out of date, of unknown date, or in
// force; a live USDT rate chosen by preference is this run's own.
#include <optional>
#include <string>

#include <QLabel>

#include "qt_support/terminal_fixture.h"
#include "support/exact_numbers.h"
#include "ui/theme.h"

namespace pos::test {
namespace {

struct RateCase {
    const char* name;
    const char* tasa;        // stored; nullptr: none
    const char* tasa_fecha;  // nullptr: of unknown date
    const char* preferencia;
    LiveRates live;
    const char* notice;  // empty: none shown
    const char* total_bs;
};
void PrintTo(const RateCase& c, std::ostream* out) { *out << c.name; }

// The fixture's clock says Monday 3 March 2025.
const RateCase RATE_CASES[] = {
    {"none stored",
     nullptr,
     nullptr,
     "BCV",
     {},
     "Tasa no disponible: ingrésela con «Actualizar Tasa» en el menú.",
     "TOTAL Bs: ---"},
    {"out of date",
     "36.5",
     "2025-02-20",
     "BCV",
     {},
     "Tasa vencida: rige desde el 20/02/2025. Actualícela con «Actualizar Tasa».",
     "TOTAL Bs (BCV): 73.00"},
    {"of unknown date",
     "36.5",
     nullptr,
     "BCV",
     {},
     "Tasa sin fecha de vigencia: verifíquela con «Actualizar Tasa».",
     "TOTAL Bs (BCV): 73.00"},
    {"in force from today", "36.5", "2025-03-03", "BCV", {}, "", "TOTAL Bs (BCV): 73.00"},
    {"none stored, live USDT chosen",
     nullptr,
     nullptr,
     "USDT",
     {test::rate("40"), Rate{}},
     "",
     "TOTAL Bs (USDT): 80.00"},
};

class RateNotice : public TerminalTest, public ::testing::WithParamInterface<RateCase> {};

TEST_P(RateNotice, TellsTheRateInUseAsItIs) {
    const RateCase& c = GetParam();
    if (c.tasa) {
        if (c.tasa_fecha)
            seed_row(server(), "tasa_dia",
                     {{"tasa", Value::decimal(c.tasa)}, {"tasa_fecha", c.tasa_fecha}});
        else  // as a database of an earlier version kept it: a new row gets today's date
            server().exec("UPDATE tasa_dia SET tasa_fecha = NULL WHERE id = ?",
                          {seed_row(server(), "tasa_dia", {{"tasa", Value::decimal(c.tasa)}})});
    }
    ASSERT_TRUE(db().update_config("preferencia_tasa", Value(c.preferencia)).ok);
    live_ = c.live;
    add_product("A1", "Arroz", 2.0, 10);
    open_terminal();
    add_to_cart("A1");

    auto* notice = child<QLabel>("lbl_tasa_aviso");
    ASSERT_NE(notice, nullptr);
    EXPECT_EQ(notice->isVisibleTo(terminal_.get()), *c.notice != '\0');
    EXPECT_EQ(notice->text(), QString::fromUtf8(c.notice));
    EXPECT_EQ(notice->property("role").toString(), Theme::role_name(StyleRole::warning_label));
    EXPECT_EQ(text_of(terminal_.get(), "lbl_total_bs"), QString::fromUtf8(c.total_bs));
}

INSTANTIATE_TEST_SUITE_P(Terminal, RateNotice, ::testing::ValuesIn(RATE_CASES));

}  // namespace
}  // namespace pos::test
