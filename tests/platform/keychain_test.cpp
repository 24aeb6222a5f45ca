#include <gtest/gtest.h>

#include <unistd.h>
#include <QCoreApplication>
#include <memory>
#include <string>

#include "core/base/credentials.h"
#include "platform/keychain_credential_store.h"

namespace pos {
namespace {

// The jobs need an application object; platform_tests has no main of its own.
class KeychainTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        if (QCoreApplication::instance() == nullptr) {
            static int argc = 1;
            static char name[] = "platform_tests";
            static char* argv[] = {name, nullptr};
            static QCoreApplication app(argc, argv);
        }
    }

    // Entry names of this process only, so parallel runs do not collide.
    static std::string entry(const std::string& what) {
        return "test:" + std::to_string(::getpid()) + ":" + what;
    }

    void TearDown() override {
        for (const auto& e : created_) store.remove(e);
    }

    std::string track(const std::string& what) {
        created_.push_back(entry(what));
        return created_.back();
    }

    KeychainCredentialStore store;

  private:
    std::vector<std::string> created_;
};

TEST_F(KeychainTest, StoresReadsOverwritesAndRemoves) {
    const std::string name = track("db");
    ASSERT_FALSE(store.read(name).has_value());

    ASSERT_TRUE(store.write(name, "primera-Clave"));
    EXPECT_EQ(store.read(name), "primera-Clave");

    ASSERT_TRUE(store.write(name, "segunda ñandú €"));
    EXPECT_EQ(store.read(name), "segunda ñandú €");

    EXPECT_TRUE(store.remove(name));
    EXPECT_FALSE(store.read(name).has_value());
    // Removing what is not there is not a failure.
    EXPECT_TRUE(store.remove(name));
}

TEST_F(KeychainTest, EntriesAreIndependentAndSurviveANewStoreObject) {
    const std::string a = track("a");
    const std::string b = track("b");
    ASSERT_TRUE(store.write(a, "valor-a"));
    ASSERT_TRUE(store.write(b, ""));

    KeychainCredentialStore other;
    EXPECT_EQ(other.read(a), "valor-a");
    EXPECT_EQ(other.read(b), "");  // an empty secret is still an entry

    ASSERT_TRUE(other.remove(a));
    EXPECT_FALSE(store.read(a).has_value());
    EXPECT_EQ(store.read(b), "");
}

TEST_F(KeychainTest, SystemEntryNamesWork) {
    const std::string login = track(credential_entries::remembered_login("cajero@tienda.com"));
    ASSERT_TRUE(store.write(login, "clave"));
    EXPECT_EQ(store.read(login), "clave");
}

}  // namespace
}  // namespace pos
