/*
 * Writes sales to a journal file on disk, opens the file again and checks that what was appended
 * is still there, in order and under the same numbers. The sales come from one helper that fills
 * the record's fields with awkward values, so comparing a whole record catches a field lost or
 * altered in storage. The fixture gives each test its own directory, and a second journal object
 * on the same path has only that file to read from. One test ends the writer with a signal instead
 * of closing it.
 */
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QVariant>
#include <filesystem>
#include <stdexcept>
#include <string>

#include "platform/offline_journal.h"

namespace pos {
namespace {

namespace fs = std::filesystem;

// A sale with every field the sync must hand back as it was given.
SaleRecord full_sale(const std::string& uuid) {
    SaleRecord v;
    v.usuario_id = 7;
    // Three decimals, one more than cents can hold, so rounding the total to money on the way to
    // disk would break the equality.
    v.total = Value::decimal("12.345");
    v.items = {SaleLine{3, "Harina PAN", Quantity::from_thousandths(2500), Money::from_cents(199)},
               SaleLine{9, "Queso ñ", Quantity::from_thousandths(1), Money::from_cents(750)}};
    v.cliente_id = 42;
    v.tipo_pago = "Contado";
    // Larger than a signed 32-bit integer holds (2,147,483,647), so a narrowed column or cast
    // would show up as a different rate.
    v.tasa = Rate::from_units(3'654'321'987);
    v.tasa_fecha = "2027-01-03";
    v.restaurante_orden_id = 5;
    v.sesion_caja_id = 11;
    v.metodo_pago_id = 2;
    v.tender.lines = {PaymentLine{1, "Efectivo $", Currency::usd, Money::from_cents(1000),
                                  Money::from_cents(1000), "", true},
                      PaymentLine{4, "Pago móvil", Currency::bs, Money::from_cents(12345),
                                  Money::from_cents(338), "ref 0042", false}};
    v.tender.cambio_moneda = Currency::bs;
    // Both change amounts are negative, so the sign has to survive storage too.
    v.tender.cambio = Money::from_cents(-50);
    v.tender.cambio_usd = Money::from_cents(-1);
    v.tender.igtf_usd = Money::from_cents(30);
    v.venta_uuid = uuid;
    return v;
}

class OfflineJournalTest : public ::testing::Test {
  protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() /
               ("velmora-journal-" + std::to_string(::getpid()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Process ids are reused, and a run that died before TearDown leaves its journal behind;
        // old rows there would shift the numbers the tests expect.
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }
    fs::path file() const { return dir_ / "ventas_offline.db"; }

    fs::path dir_;
};

TEST_F(OfflineJournalTest, KeepsEachSaleWholeAcrossAReopen) {
    const SaleRecord sale = full_sale("0b6f1c9e-0000-4000-8000-000000000001");
    SaleRecord walk_in = full_sale("0b6f1c9e-0000-4000-8000-000000000002");
    // Absent optionals must come back absent. Were they read as 0, the comparison with walk_in
    // would fail.
    walk_in.cliente_id.reset();
    walk_in.sesion_caja_id.reset();
    walk_in.restaurante_orden_id.reset();
    walk_in.metodo_pago_id.reset();
    walk_in.tender = Tender{};
    {
        // The scope destroys this journal before the second one opens the file, so nothing is
        // carried over in memory.
        OfflineJournal journal(file(), "T1");
        EXPECT_EQ(journal.append(sale, "2027-01-04 06:01:02", false).codigo_provisional,
                  "OFF-T1-1");
        EXPECT_EQ(journal.append(walk_in, "2027-01-04 06:01:03", true).codigo_provisional,
                  "OFF-T1-2");
    }
    OfflineJournal reopened(file(), "T1");
    const auto pending = reopened.pending();
    ASSERT_EQ(pending.size(), 2u);
    EXPECT_EQ(pending[0].venta, sale);
    EXPECT_EQ(pending[1].venta, walk_in);
    EXPECT_EQ(pending[0].creada, "2027-01-04 06:01:02");
    EXPECT_FALSE(pending[0].sobreventa);
    EXPECT_TRUE(pending[1].sobreventa);
    EXPECT_EQ(pending[1].venta_uuid, walk_in.venta_uuid);
}

// Settled sales leave the queue, numbers are never given twice, and one
// identity is kept once.
TEST_F(OfflineJournalTest, SettledSalesLeaveTheQueueAndNumbersGoOn) {
    {
        OfflineJournal journal(file(), "T2");
        for (int i = 1; i <= 3; ++i)
            journal.append(full_sale("uuid-" + std::to_string(i)), "2027-01-04 06:00:00", false);
        journal.mark_synced(1, "V-20270104-0001");
        journal.mark_refused(2, "Producto inexistente");
        // uuid-3 is still pending here, so a second append under the same identity has to throw
        // rather than queue the sale twice.
        EXPECT_THROW(journal.append(full_sale("uuid-3"), "2027-01-04 06:00:01", false),
                     std::runtime_error);
    }
    OfflineJournal reopened(file(), "T2");
    const auto pending = reopened.pending();
    ASSERT_EQ(pending.size(), 1u);
    EXPECT_EQ(pending[0].venta_uuid, "uuid-3");
    EXPECT_EQ(pending[0].codigo_provisional, "OFF-T2-3");
    EXPECT_EQ(reopened.pending_count(), 1);
    // Three sales were numbered, two of them settled and one duplicate rejected. The next number
    // is still 4: not 2, as counting the pending rows would give, and not 5, because the rejected
    // append used none up.
    EXPECT_EQ(reopened.append(full_sale("uuid-4"), "2027-01-04 06:00:02", false).codigo_provisional,
              "OFF-T2-4");
}

// A till killed the moment it told the cashier still has the sale.
TEST_F(OfflineJournalTest, ASaleReportedBeforeASigkillIsStillThere) {
    int told[2];
    ASSERT_EQ(::pipe(told), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::close(told[0]);
        // An exception must not escape into the test runner copied by fork, and _exit ends the
        // child without running the exit handlers it shares with the parent.
        try {
            OfflineJournal journal(file(), "T3");
            const std::string code =
                journal.append(full_sale("uuid-killed"), "2027-01-04 06:05:00", false)
                    .codigo_provisional;
            (void)!::write(told[1], code.data(), code.size());
        } catch (...) {
            ::_exit(3);
        }
        // Keeps the journal object alive, so its destructor never runs and the signal is the only
        // thing that ends this process.
        for (;;) ::pause();
    }
    ::close(told[1]);
    char buffer[64] = {};
    // Blocks until the child reports its code. If the child exits early instead, the last write
    // end closes and read returns 0, which the check on n catches.
    const ssize_t n = ::read(told[0], buffer, sizeof buffer - 1);
    ::kill(child, SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);
    ::close(told[0]);
    ASSERT_GT(n, 0) << "the child never reported its sale";
    ASSERT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(std::string(buffer, static_cast<std::size_t>(n)), "OFF-T3-1");

    OfflineJournal after(file(), "T3");
    const auto pending = after.pending();
    ASSERT_EQ(pending.size(), 1u);
    EXPECT_EQ(pending[0].venta, full_sale("uuid-killed"));
    // The file itself is in write-ahead mode, the mode the full sync relies on.
    {
        // The connection and the query live in an inner scope because Qt wants every object using
        // a named connection gone before removeDatabase is called on it.
        QSqlDatabase plain = QSqlDatabase::addDatabase("QSQLITE", "plain_reader");
        plain.setDatabaseName(QString::fromStdString(file().string()));
        ASSERT_TRUE(plain.open());
        QSqlQuery mode(plain);
        ASSERT_TRUE(mode.exec("PRAGMA journal_mode"));
        ASSERT_TRUE(mode.next());
        EXPECT_EQ(mode.value(0).toString().toStdString(), "wal");
    }
    QSqlDatabase::removeDatabase("plain_reader");
}

}  // namespace
}  // namespace pos
