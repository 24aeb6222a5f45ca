/*
 * Drives the sales terminal through its widgets: scanning, searching, weighing, exchange rates,
 * keys, payment methods and painted colours. A test seeds products and settings through db(),
 * calls open_terminal(), acts by key, click or direct call, and then reads the cart, the label
 * texts and the dialogs recorded in dialogs_. Many checks run from a table of cases. In the
 * weighing tables the cart carries over from row to row, so the order of those rows is part of the
 * test.
 */
#include <QDir>
#include <QImage>
#include <QLineEdit>
#include <QPointer>

#include "qt_support/colour_checks.h"
#include "qt_support/terminal_fixture.h"
#include "support/exact_numbers.h"
#include "ui/theme.h"

namespace pos::test {
namespace {

using nlohmann::json;

// --- grid and scanner ---------------------------------------------------------------

TEST_F(TerminalTest, ScannerAddsTheExactCodeEvenWithoutStock) {
    // The codes overlap on purpose: "12" begins "123", which begins "1234". A lookup by prefix, or
    // one taking the first hit by name, would add the wrong product.
    add_product("123", "Galleta", 1.0, 10);
    add_product("1234", "Galleta Grande", 2.0, 10);
    add_product("999", "Agotado", 3.0, 0);
    add_product("12", "Galletón", 4.0, 10);
    // Equal to "ABC" under the column's collation, and first by name.
    add_product("abc", "A Minúscula", 5.0, 10);
    add_product("ABC", "B Mayúscula", 6.0, 10);
    open_terminal();
    // The card list leaves the product without stock out, with no hole.
    EXPECT_EQ(shown_codes(), (std::vector<std::string>{"abc", "ABC", "123", "1234", "12"}));

    struct Case {
        QString typed;
        std::string added_name;
    };
    const std::vector<Case> cases = {
        {"123", "Galleta"},                                // also the start of "1234"
        {" 1234 ", "Galleta Grande"},                      // blanks around the code
        {"12", "Galletón"},           {"999", "Agotado"},  // no stock: the first unit still enters
        {"ABC", "B Mayúscula"},                            // byte for byte, not by collation
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        // Emptied for each case, so the single line found afterwards can only come from this scan.
        term().carrito().clear();
        scan(c.typed);
        ASSERT_EQ(term().carrito().size(), 1u);
        EXPECT_EQ(term().carrito()[0].nombre, c.added_name);
        EXPECT_EQ(term().carrito()[0].cantidad, Quantity::from_thousandths(1000));
        // The field has to be empty again, or the next scan would be appended to this code.
        EXPECT_EQ(term().scanner_entry()->text(), "");
        const auto shown = toasts();
        EXPECT_NE(std::find(shown.begin(), shown.end(),
                            QString::fromStdString("Agregado: " + c.added_name)),
                  shown.end());
    }
    term().carrito().clear();
    scan("999");
    // Compares the whole parked line, so an extra or renamed key fails as well. The number types
    // do not matter, since the JSON library compares 3 and 3.0 as equal. The quantity is 1
    // although max_stock is 0.
    const json line = json::parse(parked_text(1)).at("carrito").at(0);
    EXPECT_EQ(line, (json{{"id", term().carrito()[0].id},
                          {"nombre", "Agotado"},
                          {"precio", 3.0},
                          {"cantidad", 1},
                          {"max_stock", 0.0},
                          {"unidad", "Unidad"}}));
}

TEST_F(TerminalTest, AnUnknownCodeGoesToTheSearch) {
    add_product("770100", "Leche Entera", 1.5, 10);
    add_product("770200", "Leche Descremada", 1.6, 10);
    add_product("880100", "Jugo", 2.0, 10);
    open_terminal();
    ASSERT_EQ(shown_codes().size(), 3u);

    scan("770");  // the start of two codes, the code of none
    EXPECT_TRUE(term().carrito().empty());
    EXPECT_EQ(text_of(terminal_.get(), "entry_search"), "770");
    EXPECT_EQ(term().scanner_entry()->text(), "");
    const auto shown = toasts();
    EXPECT_NE(std::find(shown.begin(), shown.end(), "Código '770' no encontrado. Buscando..."),
              shown.end());
    // The order is by name, not by code: Descremada comes before Entera.
    EXPECT_EQ(shown_codes(), (std::vector<std::string>{"770200", "770100"}));
    // A scan that adds nothing must not leave a parked copy of an empty sale.
    EXPECT_TRUE(parked_copies(user_id()).empty());

    scan("   ");  // blanks only: nothing at all
    EXPECT_EQ(text_of(terminal_.get(), "entry_search"), "770");
}

TEST_F(TerminalTest, SearchAndCategoryFilterTheCards) {
    ASSERT_TRUE(db().add_category("Bebidas", "Pasillo 1").ok);
    ASSERT_TRUE(db().add_category("Lácteos", "Pasillo 2").ok);
    const auto cats = db().get_categories();
    std::int64_t bebidas = 0, lacteos = 0;
    // The ids are looked up by name because the database assigns them and may hold seeded
    // categories as well.
    for (const auto& c : cats) {
        if (c.categoria_nombre == "Bebidas") bebidas = c.categoria_id;
        if (c.categoria_nombre == "Lácteos") lacteos = c.categoria_id;
    }
    add_product("B1", "Agua", 1.0, 5, "Unidad", bebidas);
    add_product("B2", "Jugo de Naranja", 2.0, 5, "Unidad", bebidas);
    add_product("L1", "Leche", 1.5, 5, "Unidad", lacteos);
    add_product("L2", "Yogur de Naranja", 1.8, 5, "Unidad", lacteos);
    open_terminal();
    auto* combo = child<QComboBox>("combo_categoria");
    ASSERT_EQ(combo->itemText(0), "Todas las Categorías");
    // One entry per category plus the leading one that stands for all of them.
    ASSERT_EQ(combo->count(), static_cast<int>(cats.size()) + 1);

    struct Case {
        QString search;
        QString category;
        std::vector<std::string> codes;
    };
    const std::vector<Case> cases = {
        {"", "Todas las Categorías", {"B1", "B2", "L1", "L2"}},
        {"", "Lácteos", {"L1", "L2"}},
        {"naranja", "Todas las Categorías", {"B2", "L2"}},
        {"naranja", "Bebidas", {"B2"}},
        {"zzz", "Todas las Categorías", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE((c.search + " / " + c.category).toStdString());
        auto* search = child<QLineEdit>("entry_search");
        // Typing an empty search sends no keys at all, so the previous case's text has to be
        // removed first, and by key events like a user's.
        search->selectAll();
        QTest::keyClick(search, Qt::Key_Delete);
        QTest::keyClicks(search, c.search);
        // Text and category narrow the list together: "naranja" matches B2 and L2, and adding
        // Bebidas leaves B2 alone.
        combo->setCurrentText(c.category);
        EXPECT_EQ(shown_codes(), c.codes);
    }
}

TEST_F(TerminalTest, ClickingACardAddsIt) {
    add_product("A1", "Arroz", 2.0, 10);
    open_terminal();
    ProductGrid* grid = term().product_grid();
    ASSERT_EQ(grid->shown_count(), 1);
    // Emits the grid's signal directly, so the test does not depend on where a card is drawn. The
    // second activation must raise the same line to 2 units, 2 * 2.00 = 4.00, and not add another
    // line.
    emit grid->product_activated(grid->shown(0));
    emit grid->product_activated(grid->shown(0));
    ASSERT_EQ(term().carrito().size(), 1u);
    EXPECT_EQ(term().carrito()[0].cantidad, Quantity::from_thousandths(2000));
    EXPECT_EQ(text_of(terminal_.get(), "lbl_total_usd"), "TOTAL: $ 4.00");
}

// --- weighing -----------------------------------------------------------------------

TEST_F(TerminalTest, WeighingRefusesBadAmountsAndAddsUpFittingOnes) {
    ASSERT_TRUE(db().update_tasa_dolar(test::rate("40.0")).ok);
    add_product("Q1", "Queso Blanco", 4.0, 5, "Kilogramo");
    add_product("J1", "Jamón", 6.0, 2, "Libra");
    open_terminal();

    // Opened without a register session or a cart line; the dialog needs just the product row and
    // the rate set above.
    term().abrir_ventana_pesaje(db().get_products_by_code("Q1").at(0));
    WeighingDialog* d = pesaje();
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->windowTitle(), "Venta por Kilogramo: Queso Blanco");
    EXPECT_EQ(d->size(), QSize(400, 450));
    EXPECT_TRUE(d->isModal());
    for (const char* t : {"Venta por Kilogramo", "Producto: Queso Blanco", "Precio por Kg: $ 4.00",
                          "Ingrese Cantidad (Kg):"}) {
        bool found = false;
        for (auto* l : d->findChildren<QLabel*>()) found = found || l->text() == t;
        EXPECT_TRUE(found) << t;
    }
    EXPECT_EQ(d->subtotal_label()->text(), "Subtotal: $ 0.00");
    EXPECT_EQ(d->subtotal_bs_label()->text(), "Subtotal Bs (BCV): 0.00");

    struct Typed {
        QString text;
        QString usd;
        QString bs;
    };
    // Live lines while typing: unreadable or negative give the zero texts.
    const std::vector<Typed> typed = {
        {"1.5", "Subtotal: $ 6.00", "Subtotal Bs (BCV): 240.00"},
        {"-2", "Subtotal: $ 0.00", "Subtotal Bs (BCV): 0.00"},
        {"abc", "Subtotal: $ 0.00", "Subtotal Bs (BCV): 0.00"},
        {"0.333", "Subtotal: $ 1.33", "Subtotal Bs (BCV): 53.20"},
        {"0,750", "Subtotal: $ 3.00", "Subtotal Bs (BCV): 120.00"},
        {"1,250", "Subtotal: $ 0.00", "Subtotal Bs (BCV): 0.00"},  // 1250 or 1,25?
    };
    // The bolivar line is worked out from the dollar subtotal after rounding: 0.333 * 4.00 = 1.332
    // shows as 1.33, and 1.33 * 40 = 53.20, where the unrounded figure would give 53.28.
    for (const Typed& t : typed) {
        SCOPED_TRACE(t.text.toStdString());
        d->entry()->clear();
        QTest::keyClicks(d->entry(), t.text);
        EXPECT_EQ(d->subtotal_label()->text(), t.usd);
        EXPECT_EQ(d->subtotal_bs_label()->text(), t.bs);
    }

    struct Confirm {
        QString text;
        const char* title;  // nullptr: accepted
        const char* message;
        // The cart's quantity after this row, counting what earlier rows added, not the amount
        // typed in it.
        double line_after;  // 0: no line
    };
    // Stock is 5. "5,01" fails by itself; "2.5" would fit alone but not on top of 2.75, which
    // makes 5.25. Then 0.25 brings the line to 3, and 2 brings it to exactly 5, which is still
    // allowed. Moving a row changes the expected values after it.
    const std::vector<Confirm> confirms = {
        {"0", "Atención", "El campo \"Cantidad (Kg)\" debe ser mayor que 0.", 0},
        {"-1", "Atención", "El campo \"Cantidad (Kg)\" debe ser mayor que 0.", 0},
        {"abc", "Atención", "El campo \"Cantidad (Kg)\" pide un número, como 0,750 o 0.750.", 0},
        {"", "Atención", "El campo \"Cantidad (Kg)\" pide un número, como 0,750 o 0.750.", 0},
        {"1,250", "Atención",
         "El campo \"Cantidad (Kg)\" no deja claro si \"1,250\" es 1250 o 1,25: escriba 1250 o "
         "1,25.",
         0},
        {"5,01", "Stock Insuficiente", "Solo hay 5 Kg disponibles.", 0},
        {"2,75", nullptr, nullptr, 2.75},
        {"2.5", "Stock Insuficiente", "La suma del carrito excede el stock.", 2.75},
        {"0,25", nullptr, nullptr, 3},
        {"2", nullptr, nullptr, 5},
    };
    const ProductRow queso = db().get_products_by_code("Q1").at(0);
    for (const Confirm& c : confirms) {
        SCOPED_TRACE(c.text.toStdString());
        // A refused amount leaves the dialog open for the next row, while an accepted one closes
        // it, so it is opened again only when needed.
        if (pesaje() == nullptr) term().abrir_ventana_pesaje(queso);
        d = pesaje();
        ASSERT_NE(d, nullptr);
        // Without this a message from the previous row could satisfy, or spoil, the checks of this
        // one.
        dialogs_->clear_calls();
        d->entry()->clear();
        QTest::keyClicks(d->entry(), c.text);
        QTest::keyClick(d->entry(), Qt::Key_Return);
        // Lets pending events run, so that a dialog closing on Return is really gone before
        // pesaje() is asked.
        QTest::qWait(0);
        if (c.title) {
            // Amounts that cannot be used raise a warning, amounts beyond the stock an error; the
            // title tells the two apart.
            const DialogKind kind =
                c.title == std::string("Atención") ? DialogKind::warning : DialogKind::error;
            EXPECT_TRUE(dialogs_->saw(kind, c.title, c.message));
            EXPECT_NE(pesaje(), nullptr) << "the dialog stays open";
        } else {
            EXPECT_TRUE(dialogs_->calls().empty());
            EXPECT_EQ(pesaje(), nullptr) << "the dialog closes";
        }
        if (c.line_after == 0) {
            EXPECT_TRUE(term().carrito().empty());
        } else {
            ASSERT_EQ(term().carrito().size(), 1u);
            EXPECT_DOUBLE_EQ(term().carrito()[0].cantidad.to_double(), c.line_after);
        }
    }
    // 5 at 4.00 each. The three accepted amounts were merged into one line.
    EXPECT_EQ(text_of(terminal_.get(), "lbl_total_usd"), "TOTAL: $ 20.00");
    EXPECT_EQ(child<QFrame>("cart_line_0")->findChild<QLabel*>("lbl_line_cantidad")->text(),
              "5 Kilogramo");

    // Pounds use "Lb"; the button confirms like Return.
    term().agregar_al_carrito(db().get_products_by_code("J1").at(0));
    // Adding a product sold by weight in the ordinary way opens the dialog instead of putting a
    // unit in the cart.
    d = pesaje();
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->windowTitle(), "Venta por Libra: Jamón");
    dialogs_->clear_calls();
    QTest::keyClicks(d->entry(), "3");
    d->findChild<QPushButton*>("btn_agregar_peso")->click();
    EXPECT_TRUE(
        dialogs_->saw(DialogKind::error, "Stock Insuficiente", "Solo hay 2 Lb disponibles."));
    // setText replaces the refused "3", which is still in the field; typed keys would have been
    // added to it.
    d->entry()->setText("0.75");
    d->findChild<QPushButton*>("btn_agregar_peso")->click();
    QTest::qWait(0);
    EXPECT_EQ(pesaje(), nullptr);
    ASSERT_EQ(term().carrito().size(), 2u);
    EXPECT_EQ(term().carrito()[1].unidad, "Libra");
    // 0.75 * 6.00 = 4.50 on top of the 20.00 already there.
    EXPECT_EQ(text_of(terminal_.get(), "lbl_total_usd"), "TOTAL: $ 24.50");
}

// A scanner's code read while the weighing dialog has the focus: its digits
// come a millisecond or two apart and end with Return. It is refused and
// said, whatever it would weigh; a person's keys, slow, are taken, also six of
// them.
TEST_F(TerminalTest, AScanInTheWeighingDialogIsRefusedAndAPersonsTypingTaken) {
    // The stock is large so that "00001234", read as 1234, would fit within it. The refusal must
    // then come from how the keys arrived and not from the stock check.
    add_product("Q1", "Queso Blanco", 4.0, 5000, "Kilogramo");
    open_terminal();
    const ProductRow queso = db().get_products_by_code("Q1").at(0);
    struct Keys {
        const char* what;
        QString text;
        int delay_ms;       // before each press and each release
        double line_after;  // 0: nothing in the cart
    };
    // The scanner rows come first because they expect an empty cart. After them the amounts add
    // up: 0,7505 is kept as 0.751, to the nearest thousandth, and 1.5 more makes 2.251.
    const std::vector<Keys> cases = {
        {"an EAN-8 code from the scanner", "00001234", 1, 0},
        {"a longer code from the scanner", "7501031311309", 1, 0},
        {"six keys typed by a person", "0,7505", 60, 0.751},
        {"a person's short amount", "1.5", 60, 2.251},
    };
    const QString refusal = QStringLiteral(
        "Se leyó un código de barras (%1) en la cantidad; no se tomó como peso. Escriba el peso "
        "en Kg con el teclado, o cierre esta ventana y vuelva a escanear el producto.");
    for (const Keys& k : cases) {
        SCOPED_TRACE(k.what);
        WeighingDialog* d = term().abrir_ventana_pesaje(queso);
        ASSERT_NE(d, nullptr);
        dialogs_->clear_calls();
        QTest::keyClicks(d->entry(), k.text, Qt::NoModifier, k.delay_ms);
        // Return as late after the last key as the others came; the dialog may
        // be gone once it is down.
        QPointer<QLineEdit> entry = d->entry();
        QTest::keyPress(entry, Qt::Key_Return, Qt::NoModifier, k.delay_ms);
        if (entry) QTest::keyRelease(entry, Qt::Key_Return);
        QTest::qWait(0);
        if (k.line_after == 0) {
            EXPECT_TRUE(dialogs_->saw(DialogKind::warning, "Atención", refusal.arg(k.text)));
            EXPECT_EQ(pesaje(), d) << "the dialog stays for the weight";
            // The scanned digits are wiped, so a weight typed next does not run on from them.
            EXPECT_TRUE(d->entry()->text().isEmpty());
            EXPECT_TRUE(term().carrito().empty());
            // Closed by hand because the refusal keeps it open, and the next row should start from
            // a dialog of its own.
            d->close();
            QTest::qWait(0);
        } else {
            EXPECT_TRUE(dialogs_->calls().empty());
            EXPECT_EQ(pesaje(), nullptr) << "the weight was not taken";
            ASSERT_EQ(term().carrito().size(), 1u);
            EXPECT_DOUBLE_EQ(term().carrito()[0].cantidad.to_double(), k.line_after);
        }
    }
}

TEST_F(TerminalTest, TheWeighingRateIsChosenWhenItOpens) {
    ASSERT_TRUE(db().update_tasa_dolar(test::rate("40.0")).ok);
    add_product("Q1", "Queso", 4.0, 5, "Kilogramo");
    Rate usdt = test::rate("50");
    ASSERT_TRUE(db().update_config("preferencia_tasa", Value("USDT")).ok);
    // The provider reads usdt by reference, so the change to 60 further down would be seen if the
    // dialog asked for the rate again.
    open_terminal([&usdt] { return LiveRates{usdt, Rate{}}; });
    WeighingDialog* d = term().abrir_ventana_pesaje(db().get_products_by_code("Q1").at(0));
    usdt = test::rate("60");
    ASSERT_TRUE(db().update_tasa_dolar(test::rate("45.0")).ok);
    QTest::keyClicks(d->entry(), "1");
    // 1 * 4.00 * 50 = 200.00. A rate read again while typing would give 240.00 from the new USDT
    // value, or 180.00 from the new BCV one.
    EXPECT_EQ(d->subtotal_bs_label()->text(), "Subtotal Bs (USDT): 200.00");
    d->close();
}

// --- the sale rate -----------------------------------------------------------------

TEST_F(TerminalTest, TheBolivarTotalFollowsThePreferenceAndTheLiveRates) {
    struct Case {
        const char* preferencia;
        bool shell;  // false: no live rates at all
        const char* usdt;
        const char* euro;
        QString expected;
    };
    // A preference for USDT or EURO counts only while a live rate above zero exists for it;
    // otherwise the stored BCV rate of 40 applies, 10.00 * 40 = 400.00. An empty preference also
    // ends at BCV.
    const std::vector<Case> cases = {
        {"BCV", true, "50", "45", "TOTAL Bs (BCV): 400.00"},
        {"USDT", false, "50", "45", "TOTAL Bs (BCV): 400.00"},
        {"USDT", true, "0", "45", "TOTAL Bs (BCV): 400.00"},
        {"USDT", true, "50.5", "45", "TOTAL Bs (USDT): 505.00"},
        {"EURO", true, "50", "45.25", "TOTAL Bs (EURO): 452.50"},
        {"EURO", true, "50", "0", "TOTAL Bs (BCV): 400.00"},
        {"", true, "50", "45", "TOTAL Bs (BCV): 400.00"},
    };
    ASSERT_TRUE(db().update_tasa_dolar(test::rate("40.0")).ok);
    add_product("A1", "Aceite", 10.0, 10);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.preferencia) + (c.shell ? " live" : " none"));
        ASSERT_TRUE(db().update_config("preferencia_tasa", Value(c.preferencia)).ok);
        // Left empty when the case has no shell, which means the terminal gets no provider at all,
        // as opposed to one that answers zero.
        LiveRatesProvider live;
        if (c.shell) live = [c] { return LiveRates{test::rate(c.usdt), test::rate(c.euro)}; };
        // Reopened for each case, so the preference and the provider are both taken up from the
        // start.
        open_terminal(live);
        term().carrito().clear();
        scan("A1");
        EXPECT_EQ(text_of(terminal_.get(), "lbl_total_bs"), c.expected);
        const SaleRate rate = term().current_rate();
        // Cuts the label after its closing bracket, leaving "TOTAL Bs (USDT)" for instance, so
        // that the rate used for selling carries the same name as the one displayed.
        EXPECT_EQ("TOTAL Bs (" + rate.name + ")",
                  c.expected.left(c.expected.indexOf(')') + 1).toStdString());
    }
}

// --- keys -----------------------------------------------------------------------

TEST_F(TerminalTest, FunctionKeysActWhereverTheFocusIs) {
    // One product is enough: the cart merely needs something in it, so that F12 has a sale to
    // empty.
    add_product("A1", "Arroz", 2.0, 10);
    open_terminal();
    activate();
    EXPECT_EQ(QApplication::focusWidget(), term().scanner_entry());
    scan("A1");

    struct Case {
        const char* focus;  // object name of the widget holding the focus
        Qt::Key key;
    };
    const std::vector<Case> cases = {
        {"entry_search", Qt::Key_F2}, {"combo_metodo", Qt::Key_F2}, {"combo_categoria", Qt::Key_F1},
        {"btn_cliente", Qt::Key_F12}, {"product_grid", Qt::Key_F1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.focus);
        QWidget* w = child(c.focus);
        ASSERT_NE(w, nullptr);
        w->setFocus();
        // Focus may arrive only after events have been handled, so the test waits for it rather
        // than checking at once.
        ASSERT_TRUE(QTest::qWaitFor([w] { return w->hasFocus(); }, 1000));
        const std::size_t tabs = term().ventas_activas().size();
        // Puts a line in the cart for the F12 case. Scanning can move the focus, which is why it
        // is set again before the key is pressed.
        scan("A1");
        w->setFocus();
        QTest::keyClick(w, c.key);
        switch (c.key) {
            case Qt::Key_F1:
                EXPECT_TRUE(term().scanner_entry()->hasFocus());
                break;
            case Qt::Key_F2:
                // Compared with the count taken just before the key, because tabs opened by
                // earlier rows are still there.
                EXPECT_EQ(term().ventas_activas().size(), tabs + 1);
                EXPECT_TRUE(term().scanner_entry()->hasFocus());
                break;
            // F12 is the one key in the table that lands here, and it must leave the cart empty.
            default:
                EXPECT_TRUE(term().carrito().empty());
                break;
        }
    }
}

// Clicking a disabled button does nothing, so the message about the closed register proves that
// the key reaches the checkout without going through the button.
TEST_F(TerminalTest, F5ReachesTheCheckoutWhileTheButtonIsDisabled) {
    open_terminal();
    activate();
    ASSERT_FALSE(child<QPushButton>("btn_finalizar")->isEnabled());
    QTest::keyClick(child<QLineEdit>("entry_search"), Qt::Key_F5);
    EXPECT_TRUE(
        dialogs_->saw(DialogKind::error, "Error", "Debe abrir caja antes de realizar ventas."));
}

TEST_F(TerminalTest, EscapeClosesTheTerminalWindow) {
    open_terminal();
    activate();
    // Sent to a text field inside the window, which must not swallow the key.
    QTest::keyClick(child<QLineEdit>("entry_search"), Qt::Key_Escape);
    EXPECT_FALSE(term().isVisible());
}

// --- register and payment methods ---------------------------------------------------

TEST_F(TerminalTest, AClosedRegisterWarnsAndDisablesFinalizar) {
    struct Case {
        bool open;
    };
    // Closed has to come first: the register opened in the second round is not closed again within
    // the loop.
    for (const Case& c : std::vector<Case>{{false}, {true}}) {
        SCOPED_TRACE(c.open ? "open" : "closed");
        if (c.open) open_register(100);
        open_terminal();
        auto* warning = child<QLabel>("lbl_caja_cerrada");
        ASSERT_NE(warning, nullptr);
        // isVisibleTo asks whether the label would show whenever the terminal does, so the answer
        // does not hang on the window being on screen.
        EXPECT_EQ(warning->isVisibleTo(&term()), !c.open);
        EXPECT_EQ(warning->text(), "⚠ CAJA CERRADA. Abra caja antes de vender.");
        EXPECT_EQ(child<QPushButton>("btn_finalizar")->isEnabled(), c.open);
        EXPECT_EQ(text_of(terminal_.get(), "btn_finalizar"), " FINALIZAR (F5)");
        EXPECT_EQ(term().sesion_caja().has_value(), c.open);
    }
}

TEST_F(TerminalTest, RefreshingMethodsDropsADeactivatedOne) {
    open_terminal();
    auto* combo = child<QComboBox>("combo_metodo");
    ASSERT_EQ(combo->count(), 5);  // the seed's, "Efectivo Bs" among them
    EXPECT_EQ(combo->currentText(), "Efectivo");
    combo->setCurrentText("Transferencia");
    EXPECT_EQ(term().current_tab().metodo_pago, "Transferencia");

    // Still active: it stays shown; a new method appears.
    ASSERT_TRUE(db().add_metodo_pago("Zelle", 1, "Activo").ok);
    child<QPushButton>("btn_refresh_metodos")->click();
    EXPECT_EQ(combo->count(), 6);
    EXPECT_EQ(combo->currentText(), "Transferencia");

    // The first argument is the method's id, so 3 has to be the seeded id of "Transferencia"; with
    // another id the entry would stay in the list.
    ASSERT_TRUE(db().update_metodo_pago(3, "Transferencia", 1, "Inactivo").ok);
    child<QPushButton>("btn_refresh_metodos")->click();
    EXPECT_EQ(combo->findText("Transferencia"), -1);
    EXPECT_EQ(combo->currentText(), "Efectivo");
    // The tab's own value has to move along with the combo, or the sale would still carry the
    // deactivated method.
    EXPECT_EQ(term().current_tab().metodo_pago, "Efectivo");

    // None left: "Efectivo" stands in.
    for (const auto& m : db().get_metodos_pago(true))
        ASSERT_TRUE(db().update_metodo_pago(m.metodo_pago_id, m.metodo_pago_nombre,
                                            m.metodo_pago_referencia, "Inactivo")
                        .ok);
    child<QPushButton>("btn_refresh_metodos")->click();
    EXPECT_EQ(combo->count(), 1);
    EXPECT_EQ(combo->currentText(), "Efectivo");
}

// --- look ---------------------------------------------------------------------------

// The pixel of `image` farthest from `fill`: the ink of a text drawn on it.
QColor ink(const QImage& image, const QColor& fill) {
    // An image without pixels gives back the fill itself.
    QColor best = fill;
    int farthest = -1;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            // Adds up the differences of the three channels, 0 to 765. Smoothed edge pixels lie
            // between the fill and the text colour, so they score lower than a pixel fully covered
            // by the text.
            const int d = std::abs(c.red() - fill.red()) + std::abs(c.green() - fill.green()) +
                          std::abs(c.blue() - fill.blue());
            if (d > farthest) {
                farthest = d;
                best = c;
            }
        }
    }
    return best;
}

TEST_F(TerminalTest, RendersTheTerminalAndTheWeighingWindow) {
    ASSERT_TRUE(db().update_tasa_dolar(test::rate("36.5")).ok);
    ASSERT_TRUE(db().add_mesa("4", "Salón").ok);
    open_register(50);
    add_product("750100", "Harina de Maíz Precocida", 1.35, 40);
    add_product("750200", "Arroz Tipo 1", 1.10, 25);
    add_product("750300", "Aceite de Girasol 1L", 3.80, 12);
    add_product("750400", "Café Molido 250g", 2.95, 8);
    add_product("750500", "Queso Llanero", 6.50, 7.5, "Kilogramo");
    add_product("750600", "Azúcar", 1.20, 0);
    open_terminal();
    // A fixed size keeps the saved pictures and the column widths measured below comparable
    // between runs.
    term().resize(1366, 768);
    const QString dir = QDir::tempPath();
    // Gives layout and painting time to finish before the window is grabbed.
    QTest::qWait(50);
    QImage empty = term().grab().toImage();
    // Saved for looking at; the test itself checks only that the picture could be written.
    ASSERT_TRUE(empty.save(dir + "/pos-empty.png"));

    scan("750100");
    scan("750100");
    scan("750300");
    scan("750400");
    term().set_client_from_modal({"2", "Distribuidora El Sol"});
    auto* mesa = find<QComboBox>(terminal_.get(), "combo_mesa");
    ASSERT_NE(mesa, nullptr);
    mesa->setCurrentIndex(1);
    // Setting the index from code does not emit activated, which Qt reserves for a user's choice,
    // so the signal is sent by hand.
    emit mesa->activated(1);
    ASSERT_EQ(text_of(terminal_.get(), "combo_mesa"), "Mesa 4");
    // Leaves two tabs with the first one current, which is the state the colour table below
    // describes.
    term().nueva_venta();
    term().cambiar_venta(0);
    // Open notifications could cover part of the window in the saved picture.
    for (auto* t : term().window()->findChildren<ToastNotification*>()) t->close();
    QTest::qWait(50);
    QImage cart = term().grab().toImage();
    ASSERT_TRUE(cart.save(dir + "/pos-cart.png"));
    EXPECT_EQ(child("tab_bar")->height(), 45);
    // The two columns share the width 3 : 2.
    const int left = child("product_panel")->width();
    const int right = child("cart_panel")->width();
    EXPECT_NEAR(static_cast<double>(left) / right, 1.5, 0.05);

    // Current tab: PRIMARY, its name and "✕" white, the name bold; the other:
    // BG_ACCENT, name in TEXT_SECONDARY of normal weight, "✕" in TEXT_MUTED.
    struct Tab {
        int index;
        const char* fill;
        const char* name_ink;
        const char* close_ink;
        bool bold;
    };
    for (const Tab& t :
         {Tab{0, Theme::PRIMARY, Theme::BG_SECONDARY, Theme::BG_SECONDARY, true},
          Tab{1, Theme::BG_ACCENT, Theme::TEXT_SECONDARY, Theme::TEXT_MUTED, false}}) {
        SCOPED_TRACE(t.index);
        QWidget* box = find(terminal_.get(), QStringLiteral("tab_box_%1").arg(t.index));
        auto* name = find<QPushButton>(terminal_.get(), QStringLiteral("tab_%1").arg(t.index));
        auto* close =
            find<QPushButton>(terminal_.get(), QStringLiteral("tab_close_%1").arg(t.index));
        ASSERT_TRUE(box && name && close);
        const QImage face = box->grab().toImage();
        // Sampled three pixels below the top edge at mid width, to meet the plain fill and not the
        // tab's text.
        EXPECT_TRUE(colour_is(face.pixelColor(face.width() / 2, 3), t.fill));
        // Grabs the box over the button's area rather than the button alone, so the background in
        // the picture is the fill that ink() measures against.
        EXPECT_TRUE(colour_is(ink(box->grab(name->geometry()).toImage(), hex(t.fill)), t.name_ink));
        EXPECT_TRUE(
            colour_is(ink(box->grab(close->geometry()).toImage(), hex(t.fill)), t.close_ink));
        EXPECT_EQ(name->font().bold(), t.bold);
    }

    // Product 750500 is the one seeded by the kilogram, and typing an amount puts live subtotals
    // into the picture.
    WeighingDialog* d = term().abrir_ventana_pesaje(db().get_products_by_code("750500").at(0));
    QTest::keyClicks(d->entry(), "1.25");
    QTest::qWait(50);
    ASSERT_TRUE(d->grab().toImage().save(dir + "/pos-pesaje.png"));
    d->close();
}

}  // namespace
}  // namespace pos::test
