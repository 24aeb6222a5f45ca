// The selector's catalogue, read behind the screen: a reload asked during a
// read makes one more read after it, and a loader that goes away first waits
// until its read is done with the manager (the store stalled by a table lock).

#include <chrono>
#include <cstddef>
#include <memory>
#include <thread>
#include <vector>

#include "components/product_catalogue.h"
#include "modules/restaurant/catalogue_loader.h"
#include "restaurant_fixture.h"

namespace pos::test {
namespace {

using std::chrono::milliseconds;

class CatalogueLoaderTest : public RestaurantTest {
  protected:
    void SetUp() override {
        RestaurantTest::SetUp();
        if (HasFatalFailure()) return;
        add_product("P-001", "Pollo Asado", 3.50, 20);
    }

    // Every other session's read of the products waits until release().
    void hold_products() { server().exec("LOCK TABLES producto WRITE"); }
    void release_products() { server().exec("UNLOCK TABLES"); }
    // True once a read of the products waits in the store (for up to 5 s).
    bool read_waiting() {
        for (int i = 0; i < 500; ++i) {
            if (server()
                    .scalar("SELECT COUNT(*) FROM information_schema.PROCESSLIST WHERE DB = ? "
                            "AND ID <> CONNECTION_ID() AND INFO LIKE 'SELECT%FROM producto%'",
                            {server().name()})
                    .to_int() > 0)
                return true;
            std::this_thread::sleep_for(milliseconds(10));
        }
        return false;
    }
};

TEST_F(CatalogueLoaderTest, AReloadAskedDuringAReadMakesOneMoreReadAfterIt) {
    CatalogueLoader loader(db());
    std::vector<std::size_t> landed;  // the catalogue's size at each landing
    QObject::connect(&loader, &CatalogueLoader::loaded, [&] {
        landed.push_back(loader.current() ? loader.current()->size() : 0);
        // A product added after the first read: only a later read has it.
        if (landed.size() == 1) add_product("J-001", "Jugo de Naranja", 1.75, 12);
    });
    hold_products();
    loader.reload();
    ASSERT_TRUE(read_waiting());
    EXPECT_TRUE(loader.loading());
    EXPECT_EQ(loader.current(), nullptr);
    loader.reload();
    loader.reload();
    release_products();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !loader.loading(); }, 10000));
    QTest::qWait(50);  // no third read on its way
    EXPECT_EQ(landed, (std::vector<std::size_t>{1, 2}));
}

TEST_F(CatalogueLoaderTest, ALoaderGoingAwayWaitsForItsReadInFlight) {
    auto loader = std::make_unique<CatalogueLoader>(db());
    hold_products();
    loader->reload();
    ASSERT_TRUE(read_waiting());
    std::thread release([this] {
        std::this_thread::sleep_for(milliseconds(300));
        release_products();
    });
    const auto start = std::chrono::steady_clock::now();
    loader.reset();
    const auto waited = std::chrono::steady_clock::now() - start;
    release.join();
    EXPECT_GE(waited, milliseconds(250)) << "the loader went while its read still used the manager";
    QTest::qWait(50);  // the read's answer arrives for a loader that is gone
}

}  // namespace
}  // namespace pos::test
