/*
 * Tests the printer tab against a fake network printer listening on a local port. The form is
 * filled in through mouse and keyboard, a button is pressed, and the answer box is compared with
 * what the fake received. Trying out a printer uses the values typed in the form and stores
 * nothing; saving writes them to the settings and hands them to the running print queue, which has
 * to be started before the screen is used.
 */
#include <QComboBox>

#include "config_fixture.h"
#include "core/documents/printer_settings.h"
#include "core/documents/receipt_printer.h"
#include "support/fake_printer.h"

namespace pos::test {
namespace {

// Tab position right after the HIBRIDA tab; it moves along if that index changes.
constexpr int IMPRESORA = HIBRIDA + 1;

class PrinterTabTest : public ConfigScreenTest {
  protected:
    void SetUp() override {
        ConfigScreenTest::SetUp();
        // The queue starts with default settings, so a match with the form's values later can only
        // come from saving.
        ReceiptPrinter::start(home_ / "PrintQueue", PrinterSettings{}, log_.logger());
    }
    void TearDown() override {
        // Stopped before the base fixture is torn down, because the queue was started with that
        // fixture's folder and logger.
        ReceiptPrinter::stop();
        ConfigScreenTest::TearDown();
    }

    // The network printer at the fake's port, typed into the form.
    void fill_network_printer() {
        // Goes through the tab bar with a real click, so the fields are on the visible page when
        // they are typed into.
        QTabBar* bar = screen->tabs()->tabBar();
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(IMPRESORA).center());
        QTest::qWait(0);
        auto* kind = find<QComboBox>("combo_impresora_tipo");
        kind->setFocus();
        QTest::keyClick(kind, Qt::Key_Down);  // "Red (TCP, puerto 9100)"
        // A failed assertion leaves just this helper; the calling test goes on.
        ASSERT_EQ(kind->currentIndex(), 1);
        retype(screen, "entry_impresora_host", "127.0.0.1");
        retype(screen, "entry_impresora_puerto", QString::number(fake.port()));
    }

    // The button's answer may come later, so the caller counts the calls before the click and
    // passes that number in. Counting after the click could miss an answer that had already
    // arrived.
    DialogCall wait_for_answer(std::size_t before) {
        EXPECT_TRUE(wait_until([&] { return dialogs_->calls().size() > before; }));
        return dialogs_->last();
    }

    FakePrinter fake;
};

TEST_F(PrinterTabTest, TestPageAndDrawerGoToThePrinterTheFormNames) {
    build();
    fill_network_printer();
    const std::string where = "la impresora de red 127.0.0.1:" + std::to_string(fake.port());

    std::size_t before = dialogs_->calls().size();
    click(screen, "btn_imprimir_prueba");
    DialogCall answer = wait_for_answer(before);
    EXPECT_EQ(answer.kind, DialogKind::info);
    EXPECT_EQ(answer.text, QString::fromStdString("Página de prueba enviada a " + where +
                                                  ": revise que los acentos y la ñ salgan bien."));
    // The box and the fake's record are awaited separately, and jobs()[0] is read once the job is
    // known to be there.
    ASSERT_TRUE(fake.wait_for_jobs(1, std::chrono::seconds(2)));
    const auto lines = text_lines(fake.jobs()[0].events());
    EXPECT_NE(std::find(lines.begin(), lines.end(), "Acentos: á é í ó ú ü ñ Ñ ¿ ¡ €"), lines.end());

    before = dialogs_->calls().size();
    click(screen, "btn_abrir_gaveta");
    answer = wait_for_answer(before);
    EXPECT_EQ(answer.text,
              QString::fromStdString("Orden de apertura enviada a " + where + " (pin 2)."));
    ASSERT_TRUE(fake.wait_for_jobs(2, std::chrono::seconds(2)));
    // The drawer order is a job of its own, the second one, and holds no text: just set-up and the
    // pulse on pin 2.
    EXPECT_EQ(event_strings(fake.jobs()[1].events()),
              (std::vector<std::string>{"init", "codepage 19", "pulse pin 2 on 50 off 500"}));

    // Off: the answer says so, in Spanish, and what to check.
    fake.power_off();
    before = dialogs_->calls().size();
    click(screen, "btn_abrir_gaveta");
    answer = wait_for_answer(before);
    EXPECT_EQ(answer.kind, DialogKind::error);
    EXPECT_EQ(answer.text,
              QString::fromStdString("No hay conexión con " + where +
                                     ": revise que esté encendida y conectada a la red."));
    // Nothing was saved by trying.
    EXPECT_FALSE(settings().contains("printer"));
}

TEST_F(PrinterTabTest, SavingKeepsThePrinterInSettingsAndTheQueueUsesIt) {
    build();
    fill_network_printer();
    auto* width = find<QComboBox>("combo_impresora_ancho");
    width->setFocus();
    // One step up in the width list selects 58 mm, which saved.width_mm confirms below.
    QTest::keyClick(width, Qt::Key_Up);  // 58 mm
    retype(screen, "entry_gaveta_on", "120");
    click(screen, "btn_guardar_impresora");
    EXPECT_EQ(dialogs_->last().title, "Éxito");
    // Read back from the stored settings, not from the form, to show that the values survive being
    // written and parsed.
    const PrinterSettings saved = PrinterSettings::from_settings(settings());
    EXPECT_EQ(saved.kind, PrinterSettings::Kind::Network);
    EXPECT_EQ(saved.port, fake.port());
    EXPECT_EQ(saved.width_mm, 58);
    EXPECT_EQ(saved.pulse_on_ms, 120);
    // The running queue took over the new settings without being restarted.
    EXPECT_EQ(ReceiptPrinter::settings(), saved);

    // A port that is no number is refused as a whole, so the port saved before is still the one on
    // record.
    retype(screen, "entry_impresora_puerto", "noventa");
    click(screen, "btn_guardar_impresora");
    EXPECT_EQ(dialogs_->last(), (DialogCall{DialogKind::warning, "Atención",
                                            "El puerto debe ser un número entre 1 y 65535."}));
    EXPECT_EQ(PrinterSettings::from_settings(settings()).port, fake.port());
}

}  // namespace
}  // namespace pos::test
