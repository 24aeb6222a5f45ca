/*
 * Exercises the settings file, from loading and saving it to the values taken out of it. Loading
 * turns an unusable file into an empty object, and a separate function names the problem for the
 * user. Saving moves a MySQL password out of the object into a credential store, or leaves it in
 * the file when the store fails. Reading the password back looks in the file first and then in the
 * store, so both sides have to agree on what a present, an empty and an absent password mean.
 */
#include "core/base/settings.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "core/base/credentials.h"
#include "core/base/paths.h"
#include "core/full_disk.h"
#include "support/test_database.h"
#include "support/test_files.h"

namespace pos {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// GoogleTest builds a new fixture for each test, so none sees the settings file or store entries
// of another. The member order matters: dir_ is made from tmp_ and file_ from dir_, and members
// are initialised in the order they are declared.
class SettingsTest : public ::testing::Test {
  protected:
    // The stream is a temporary that closes at the end of the statement, so the text is written
    // out before the next line loads it. Binary mode keeps the bytes as given.
    void write_text(const std::string& text) { std::ofstream(file_, std::ios::binary) << text; }
    std::string read_text() const { return test::read_file(file_); }

    test::TempDir tmp_{"velmora-settings"};
    fs::path dir_ = tmp_.path();
    fs::path file_ = dir_ / "settings.json";
    test::MemoryCredentialStore store_;
};

TEST_F(SettingsTest, UnusableFilesReadAsEmptyObject) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"empty file", ""},
        {"broken JSON", "{\"mysql\": {\"host\": "},
        {"not JSON at all", "host=127.0.0.1"},
        {"an array", "[1, 2, 3]"},
        {"a text", "\"data_dir\""},
        {"a number", "42"},
        {"null", "null"},
    };
    for (const auto& [what, text] : cases) {
        write_text(text);
        const json s = load_settings(file_);
        // A json null also answers true to empty(), so this check is what tells an empty object
        // from a null passed through.
        EXPECT_TRUE(s.is_object()) << what;
        EXPECT_TRUE(s.empty()) << what;
    }
    // From here on there is no file at all, and then a path that is a folder; both must give an
    // empty object without throwing.
    fs::remove(file_);
    EXPECT_EQ(load_settings(file_), json::object()) << "missing file";
    EXPECT_EQ(load_settings(dir_), json::object()) << "a folder, not a file";
}

TEST_F(SettingsTest, ReadsAValidObject) {
    write_text(R"({"mysql": {"host": "10.0.0.5", "port": 3307}, "data_dir": "/srv/pos"})");
    const json s = load_settings(file_);
    EXPECT_EQ(s["mysql"]["host"], "10.0.0.5");
    EXPECT_EQ(s["mysql"]["port"], 3307);
    EXPECT_EQ(s["data_dir"], "/srv/pos");
}

TEST_F(SettingsTest, SaveWritesIndentFourAndReadsBack) {
    const json s = {{"data_dir", "/srv/datos"}, {"mysql", {{"host", "db.local"}, {"port", 3306}}}};
    save_settings(file_, s, store_);
    const std::string text = read_text();
    // Searching from the line break pins the depth exactly: four spaces before a top key, eight
    // before a key inside mysql.
    EXPECT_NE(text.find("\n    \"data_dir\": \"/srv/datos\""), std::string::npos) << text;
    EXPECT_NE(text.find("\n        \"host\": \"db.local\""), std::string::npos) << text;
    EXPECT_EQ(text.find('\t'), std::string::npos);
    EXPECT_EQ(load_settings(file_), s);
    // No temporary file is left beside it.
    std::vector<fs::path> left;
    // The comparison below demands exactly one entry, so a leftover fails the test whatever its
    // name is.
    for (const auto& e : fs::directory_iterator(dir_)) left.push_back(e.path().filename());
    EXPECT_EQ(left, std::vector<fs::path>{"settings.json"});
}

TEST_F(SettingsTest, SaveReplacesABrokenFileInFull) {
    // The old text is longer than the new one. Writing over it without truncating would leave its
    // tail behind the new object, which is no valid JSON, and the load would then give an empty
    // object.
    write_text("{ this is not json ,,,, and it is long enough to outlast the new text .....");
    save_settings(file_, json{{"backup_dir", "/b"}}, store_);
    EXPECT_EQ(load_settings(file_), (json{{"backup_dir", "/b"}}));
}

TEST_F(SettingsTest, ANewFileIsTheOwnersOnlyAnExistingOneKeepsItsRights) {
    save_settings(file_, json{{"a", 1}}, store_);
    // Masking with perms::all leaves the nine read, write and execute bits, plus nothing of the
    // set-id or sticky bits. The first save must give 0600.
    EXPECT_EQ(fs::status(file_).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write);
    // 0640 differs from what a new file gets, so the second save shows whether the rights were
    // carried over or set afresh.
    fs::permissions(file_, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    save_settings(file_, json{{"a", 2}}, store_);
    EXPECT_EQ(fs::status(file_).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
}

TEST_F(SettingsTest, AnUnusableFileIsNamedByItsProblem) {
    EXPECT_EQ(settings_file_problem(file_), std::nullopt);  // missing: the first start
    // Each problem is a phrase with no subject and no full stop, because settings_problem_message
    // puts it between the path and its own full stop. A file holding only blanks counts as empty,
    // and a number and null share one wording. A usable object gives nullopt, just like the
    // missing file above.
    const std::vector<std::pair<std::string, std::optional<std::string>>> cases = {
        {"", "está vacío"},
        {" \n", "está vacío"},
        {"{mysql", "no es válido: no está escrito en JSON"},
        {"host=127.0.0.1", "no es válido: no está escrito en JSON"},
        {"[1]", "no es válido: contiene una lista en lugar de un objeto JSON"},
        {"\"127.0.0.1\"", "no es válido: contiene un texto en lugar de un objeto JSON"},
        {"42", "no es válido: contiene un valor suelto en lugar de un objeto JSON"},
        {"null", "no es válido: contiene un valor suelto en lugar de un objeto JSON"},
        {"{\"mysql\": {}}", std::nullopt},
    };
    for (const auto& [text, problem] : cases) {
        write_text(text);
        EXPECT_EQ(settings_file_problem(file_), problem) << text;
    }
    // create_directory cannot make a folder where a regular file stands, so the file has to go
    // first.
    fs::remove(file_);
    fs::create_directory(file_);
    EXPECT_EQ(settings_file_problem(file_), "es una carpeta, no un archivo");
    EXPECT_EQ(settings_problem_message(file_, "está vacío"),
              "El archivo de configuración " + file_.string() +
                  " está vacío. El programa lo ignoró y usa los valores predeterminados; el "
                  "archivo se dejó como estaba: corríjalo o bórrelo y vuelva a abrir el programa.");
}

// On a disk with no room the save fails in Spanish, naming the file, and the
// settings there stay as they were.
TEST_F(SettingsTest, ASaveOnAFullDiskIsToldInSpanishAndKeepsTheOldFile) {
    const fs::path full = dir_ / "lleno";
    // The last lambda puts the old settings in place, and the first one tries to save over them.
    // The answer is a single string, so the message and the file's content are joined with a bar
    // and checked together.
    const std::string answer = test::on_a_full_disk(
        full,
        [&](const fs::path& folder) {
            const fs::path file = folder / "settings.json";
            std::string told;
            try {
                save_settings(file, json{{"data_dir", "/srv/pos"}}, store_);
                // Reached only when the save does not throw, so a save that reports no failure
                // shows up as "saved" in the comparison.
                told = "saved";
            } catch (const std::runtime_error& e) {
                told = e.what();
            }
            return told + "|" + test::read_file(file);
        },
        [](const fs::path& folder) { std::ofstream(folder / "settings.json") << "{\"a\": 1}"; });
    EXPECT_EQ(answer, "No se pudo guardar la configuración en " +
                          (full / "settings.json").string() +
                          ": el disco está lleno; la configuración anterior sigue como "
                          "estaba|{\"a\": 1}");
}

// Two levels are missing here, config and the folder inside it, so creating just the last one
// would not be enough.
TEST_F(SettingsTest, SaveCreatesMissingParentFolder) {
    const fs::path nested = dir_ / "config" / "VelmoraPOS" / "settings.json";
    save_settings(nested, json{{"data_dir", "/x"}}, store_);
    EXPECT_EQ(load_settings(nested)["data_dir"], "/x");
}

// Both the key and the value leave the written file, and the value goes to the store. Five fields
// go in under mysql and four come back, so nothing else may be lost on the way.
TEST_F(SettingsTest, LegacyPasswordMovesToTheStore) {
    const json s = {{"mysql",
                     {{"host", "127.0.0.1"},
                      {"port", 3306},
                      {"user", "root"},
                      {"password", "s3cret"},
                      {"database", "ventas_pomarela"}}}};
    save_settings(file_, s, store_);
    EXPECT_EQ(store_.entries[credential_entries::MYSQL_PASSWORD], "s3cret");
    const std::string text = read_text();
    EXPECT_EQ(text.find("password"), std::string::npos) << text;
    EXPECT_EQ(text.find("s3cret"), std::string::npos) << text;
    const json back = load_settings(file_);
    EXPECT_EQ(back["mysql"].size(), 4u);
    EXPECT_EQ(back["mysql"]["user"], "root");
    // The caller's map is not changed.
    EXPECT_EQ(s["mysql"]["password"], "s3cret");
    // And the next start still finds the password.
    EXPECT_EQ(mysql_password(back, store_), "s3cret");
}

// An empty password is a statement and not a gap: the stored entry is erased, so the old one
// cannot come back at the next start. A save with no password key at all leaves the store
// untouched instead.
TEST_F(SettingsTest, EmptyLegacyPasswordClearsTheStoredOne) {
    store_.entries[credential_entries::MYSQL_PASSWORD] = "old";
    save_settings(file_, json{{"mysql", {{"user", "pos"}, {"password", ""}}}}, store_);
    // count is used because operator[] would insert the very entry it is asked about.
    EXPECT_EQ(store_.entries.count(credential_entries::MYSQL_PASSWORD), 0u);
    EXPECT_EQ(read_text().find("password"), std::string::npos);
    EXPECT_EQ(mysql_password(load_settings(file_), store_), "");
}

TEST_F(SettingsTest, PasswordStaysInFileWhenTheStoreFails) {
    store_.available = false;
    save_settings(file_, json{{"mysql", {{"user", "pos"}, {"password", "s3cret"}}}}, store_);
    // One write was tried and nothing was stored. The password then has to stay in the file, since
    // dropping it there too would lose it.
    EXPECT_EQ(store_.writes.load(), 1);
    EXPECT_TRUE(store_.entries.empty());
    const json back = load_settings(file_);
    EXPECT_EQ(back["mysql"]["password"], "s3cret");
    EXPECT_EQ(mysql_password(back, store_), "s3cret");
}

TEST_F(SettingsTest, SaveWithoutPasswordLeavesTheStoreAlone) {
    store_.entries[credential_entries::MYSQL_PASSWORD] = "kept";
    save_settings(file_, json{{"mysql", {{"host", "h"}}}}, store_);
    // No write at all, not even of the same value: settings without a password key say nothing
    // about the password.
    EXPECT_EQ(store_.writes.load(), 0);
    EXPECT_EQ(store_.entries[credential_entries::MYSQL_PASSWORD], "kept");
}

// The file's value wins by being present, not by being non-empty, so "" in the file beats
// "from-store". This also lets a password left in the file after a failed store write win over an
// older stored one. A mysql value that is no object counts as having no password.
TEST(SettingsPassword, SourcesInOrderFileThenStoreThenEmpty) {
    struct Case {
        const char* what;
        json settings;
        std::optional<std::string> stored;
        std::string expected;
    };
    const std::vector<Case> cases = {
        {"file's legacy value wins", json{{"mysql", {{"password", "from-file"}}}}, "from-store",
         "from-file"},
        {"empty legacy value is still the file's", json{{"mysql", {{"password", ""}}}},
         "from-store", ""},
        {"store when the file has none", json{{"mysql", {{"user", "root"}}}}, "from-store",
         "from-store"},
        {"store when there is no mysql object", json::object(), "from-store", "from-store"},
        {"mysql not an object", json{{"mysql", "oops"}}, "from-store", "from-store"},
        {"nothing anywhere", json::object(), std::nullopt, ""},
    };
    for (const auto& c : cases) {
        // A store for each case keeps one row's password out of the next, which matters for the
        // row where nothing is stored.
        test::MemoryCredentialStore store;
        if (c.stored) store.entries[credential_entries::MYSQL_PASSWORD] = *c.stored;
        EXPECT_EQ(mysql_password(c.settings, store), c.expected) << c.what;
        const json mysql = startup_mysql_settings(c.settings, store);
        // The const operator[] below throws on a value that is not an object, so the test stops
        // here first and names the case.
        ASSERT_TRUE(mysql.is_object()) << c.what;
        EXPECT_EQ(mysql["password"], c.expected) << c.what;
    }
}

TEST(SettingsPassword, StartupSettingsKeepTheOtherFieldsUnchanged) {
    test::MemoryCredentialStore store;
    store.entries[credential_entries::MYSQL_PASSWORD] = "pw";
    const json s = {{"mysql", {{"host", "10.1.1.1"}, {"port", 3310}, {"database", "tienda"}}},
                    {"data_dir", "/d"}};
    const json expected = {
        {"host", "10.1.1.1"}, {"port", 3310}, {"database", "tienda"}, {"password", "pw"}};
    // The result is the content of mysql itself with the password added, so data_dir from the
    // level above must not show up in it.
    EXPECT_EQ(startup_mysql_settings(s, store), expected);
    // No mysql object: only the password, the manager applies the defaults.
    EXPECT_EQ(startup_mysql_settings(json::object(), store), (json{{"password", "pw"}}));
}

TEST(SettingsDataDir, UsesDataDirOnlyWhenANonEmptyText) {
    // The fallback folder is derived from LOCALAPPDATA, so the variable is set to a known path
    // here. The object needs a name: an unnamed temporary would be destroyed at the end of its own
    // statement.
    const test::ScopedEnv env("LOCALAPPDATA", "/tmp/velmora-local");
    const fs::path fallback = fs::path("/tmp/velmora-local") / "VelmoraPOS";

    EXPECT_EQ(data_dir_from(json{{"data_dir", "/srv/pos"}}), fs::path("/srv/pos"));
    EXPECT_EQ(data_dir_from(json{{"data_dir", ""}}), fallback);
    // A number, a null and even settings that are an array fall back quietly instead of throwing.
    EXPECT_EQ(data_dir_from(json{{"data_dir", 5}}), fallback);
    EXPECT_EQ(data_dir_from(json{{"data_dir", nullptr}}), fallback);
    EXPECT_EQ(data_dir_from(json::object()), fallback);
    EXPECT_EQ(data_dir_from(json::array()), fallback);
}

}  // namespace
}  // namespace pos
