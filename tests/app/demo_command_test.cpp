// The demo-shop command, run as a child process like the run script does.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <nlohmann/json.hpp>

#include "app/program_fixture.h"
#include "support/test_database.h"

namespace pos {
namespace {

namespace fs = std::filesystem;

using DemoCommandTest = test::ProgramFixture;

// The product count after the first run is the yardstick: the refused second run has to leave it
// unchanged.
TEST_F(DemoCommandTest, FillsOnceThenRefuses) {
    test::TestDatabase db;
    // The child learns of the database from settings.json alone, so the file is written before
    // run().
    write_settings(db.mysql_json());

    const auto [status, output] = run("demo-shop");
    EXPECT_EQ(status, 0) << output;
    EXPECT_NE(output.find("demo-shop: Tienda de demostración creada"), std::string::npos) << output;
    const auto products = db.scalar("SELECT COUNT(*) FROM producto").to_int();
    EXPECT_GE(products, 200);

    const auto [again, again_output] = run("demo-shop");
    EXPECT_EQ(again, 1) << again_output;
    // run() merges the error output into the normal one, so the refusal is found whichever stream
    // carries it.
    EXPECT_NE(again_output.find("ya tiene productos o ventas"), std::string::npos) << again_output;
    EXPECT_EQ(db.scalar("SELECT COUNT(*) FROM producto").to_int(), products);
}

// A database without the schema must end in status 1 with a message under the command's own
// prefix; the rest of the wording is left open.
TEST_F(DemoCommandTest, ADatabaseWithoutTablesFails) {
    test::TestDatabase db(/*with_schema=*/false);
    write_settings(db.mysql_json());
    const auto [status, output] = run("demo-shop");
    EXPECT_EQ(status, 1) << output;
    EXPECT_NE(output.find("demo-shop: "), std::string::npos) << output;
}

}  // namespace
}  // namespace pos
