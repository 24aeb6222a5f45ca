/*
 * Drives the client picker through its buttons and table rows and checks what it shows, what it
 * hands over and when it closes. Every test starts from the seeded client plus three added ones,
 * one of them set to blocked before the picker opens. The outcome is read back from the fixture:
 * handed_ collects the rows the dialog emits, picker_ turns null once the dialog is deleted, and
 * dialogs_ records the messages shown.
 */
#include <QLabel>

#include "clients_fixture.h"
#include "qt_support/colour_checks.h"

namespace pos::test {
namespace {

class PickerTest : public ClientsTest {
  protected:
    void SetUp() override {
        ClientsTest::SetUp();
        // A fatal assertion in the base SetUp only returns from that function, so without this
        // check the inserts below would still run.
        if (HasFatalFailure()) return;
        bruno_ = add_sample_clients().bruno;
        server().exec("UPDATE cliente SET cliente_estado = 'Bloqueado' WHERE cliente_id = ?",
                      {Value(static_cast<long long>(bruno_))});
    }
    std::int64_t bruno_ = 0;
};

TEST_F(PickerTest, OpensAsAModalCentredWindow) {
    CreditSaleDialog* p = open_picker();
    expect_centred_modal(p, "Selección de Cliente - Velmora POS", QSize(900, 650));
    auto* title = p->findChild<QLabel*>("lbl_asignar_cliente");
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->text(), "Asignar Cliente a la Venta");
    EXPECT_EQ(title->font().pointSize(), 22);
    EXPECT_TRUE(title->font().bold());
    auto* band = p->findChild<QWidget*>("modal_header");
    ASSERT_NE(band, nullptr);
    EXPECT_EQ(band->height(), 70);
    // Samples the middle of the band: y 35 is half of the 70 pixels asserted above.
    EXPECT_TRUE(
        colour_is(band->grab().toImage().pixelColor(band->width() / 2, 35), Theme::BG_PRIMARY))
        << "the header band is not drawn";
    EXPECT_EQ(names(p->manager()),
              (std::vector<std::string>{"Publico", "Ana Pérez", "Bruno Díaz", "Carla Ruiz"}));
}

TEST_F(PickerTest, ConfirmingWithoutASelectionWarnsAndStaysOpen) {
    CreditSaleDialog* p = open_picker();
    button(p, "btn_confirmar")->click();
    QTest::qWait(0);
    EXPECT_EQ(dialogs_->calls(), (std::vector<DialogCall>{{DialogKind::warning, "Atención",
                                                           "Seleccione un cliente de la lista."}}));
    EXPECT_TRUE(handed_.empty());
    // Fatal, because the next line dereferences the pointer, which is null once the dialog is
    // deleted.
    ASSERT_TRUE(picker_) << "the picker closed";
    EXPECT_TRUE(picker_->isVisible());
}

TEST_F(PickerTest, AConfirmedRowHandsItsSevenValuesAndCloses) {
    const QStringList expected = {QString::number(bruno_),
                                  "Bruno Díaz",
                                  "J-40123456-7",
                                  "0414-9998877",
                                  "$ 1,234.50",
                                  "$ 0.00",
                                  "Bloqueado"};
    enum class How { button, double_click };
    for (How how : {How::button, How::double_click}) {
        SCOPED_TRACE(how == How::button ? "button" : "double click");
        // handed_ outlives each round, so it is emptied to let the size check below count this
        // round's row only.
        handed_.clear();
        CreditSaleDialog* p = open_picker();
        ClientManager* m = p->manager();
        const int row = row_of(m, "Bruno Díaz");
        ASSERT_GE(row, 0);
        if (how == How::button) {
            click_row(m, row);
            button(p, "btn_confirmar")->click();
        } else {
            double_click_row(m, row);
        }
        // Gives the event loop a turn so that the closed dialog is really deleted; until then
        // picker_ would not be null.
        QTest::qWait(0);
        ASSERT_EQ(handed_.size(), 1u);
        EXPECT_EQ(handed_.front(), expected);
        EXPECT_FALSE(picker_) << "the picker stayed open";
        EXPECT_TRUE(dialogs_->calls().empty());
    }
}

TEST_F(PickerTest, ANewClientCanBeCreatedFromThePicker) {
    CreditSaleDialog* p = open_picker();
    button(p, "btn_nuevo_cliente")->click();
    QTest::qWait(0);
    const auto forms = p->manager()->findChildren<ClientFormDialog*>();
    ASSERT_EQ(forms.size(), 1);
    fill(forms[0], "entry_nombre", "Elena Ríos");
    fill(forms[0], "entry_documento", "20111222");
    click(forms[0], "btn_guardar");
    EXPECT_TRUE(dialogs_->saw(DialogKind::info, "Éxito", "Operación completada"));
    // row_of gives -1 for a name not shown, so this also proves that the open list was refreshed
    // after the save.
    EXPECT_GE(row_of(p->manager(), "Elena Ríos"), 0);
    EXPECT_TRUE(picker_ && picker_->isVisible()) << "saving a client closed the picker";
    EXPECT_TRUE(handed_.empty());
}

}  // namespace
}  // namespace pos::test
