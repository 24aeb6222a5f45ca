/*
 * Runs write and in_transaction of BaseRepository against a real InnoDB table and checks what they
 * leave behind: the value or Result handed back, the committed rows, the logged errors and the
 * connections returned to the pool. The bodies insert through the connection the repository gives
 * them, while the assertions count rows through db(), so uncommitted work stays invisible to them.
 * The table-driven tests empty the table and the captured log before each case, because their
 * cases share both.
 */
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/db/connection_pool.h"
#include "core/db/sql_helpers.h"
#include "core/repositories/base_repository.h"
#include "support/test_database.h"

namespace pos {
namespace {

// Thrown by hand inside a DbError, so no second connection is needed to provoke a real deadlock.
constexpr unsigned DEADLOCK = 1213;  // ER_LOCK_DEADLOCK

class ProbeRepository final : public BaseRepository {
  public:
    using BaseRepository::BaseRepository;
    using BaseRepository::in_transaction;
    using BaseRepository::write;
};

class BaseRepositoryTest : public test::SharedDatabaseTest<BaseRepositoryTest, false> {
  public:
    static void prepare(test::TestDatabase& fresh) {
        // SetUp deletes from this table, so it has to exist before the first test. The primary key
        // makes a repeated id fail, and InnoDB makes a rollback remove rows; an engine without
        // transactions would keep them.
        fresh.exec("CREATE TABLE nota (id INT PRIMARY KEY, texto VARCHAR(20)) ENGINE=InnoDB");
    }

  protected:
    void SetUp() override {
        SharedDatabaseTest::SetUp();
        db().exec("DELETE FROM nota");
    }

    // Read on a connection of its own: only committed rows count.
    static long long stored() { return db().scalar("SELECT COUNT(*) FROM nota").to_int(); }
    static void put(MySQLConnection& conn, int id) {
        conn.execute("INSERT INTO nota (id, texto) VALUES (?, ?)", {id, "x"});
    }

    test::LogCapture log;
    // Declared after log and before repo: repo's initializer uses both, and destruction in reverse
    // order lets repo go first.
    ConnectionPool pool{settings()};
    ProbeRepository repo{pool, log.logger()};
};

// Every way a body can end, each after it has already written a row.
TEST_F(BaseRepositoryTest, CommitsOnlyASuccessAndTurnsFailuresIntoThePair) {
    struct Case {
        const char* name;
        std::function<Result(MySQLConnection&)> body;
        Result expected;
        // Rows expected after the call, not rows the body inserted: a refusal inserts one and must
        // leave 0.
        long long rows;
        std::optional<std::string> logged;  // the error line, when one is due
    };
    const std::vector<Case> cases = {
        {"success",
         [](MySQLConnection& c) {
             put(c, 1);
             put(c, 2);
             return Result{true, "Guardado"};
         },
         {true, "Guardado"},
         2,
         std::nullopt},
        {"refusal after a write",
         [](MySQLConnection& c) {
             put(c, 1);
             return Result{false, "Rechazado"};
         },
         {false, "Rechazado"},
         0,
         std::nullopt},
        {"throws half-way",
         [](MySQLConnection& c) -> Result {
             put(c, 1);
             throw std::runtime_error("falla a medias");
         },
         {false, "falla a medias"},
         0,
         "Error guardando nota: falla a medias"},
        {"server refuses the second row",
         [](MySQLConnection& c) {
             put(c, 1);
             // Repeats the primary key, so execute throws and the success below is never returned.
             // The expected message is the server's own wording.
             put(c, 1);
             return Result{true, "Guardado"};
         },
         {false, "Duplicate entry '1' for key 'PRIMARY'"},
         0,
         "Error guardando nota: Duplicate entry '1' for key 'PRIMARY'"},
    };
    for (const auto& c : cases) {
        db().exec("DELETE FROM nota");
        log.clear();
        // The first argument turns up as the prefix of the log line but not in the Result, which
        // carries the bare exception text.
        EXPECT_EQ(repo.write("Error guardando nota", c.body), c.expected) << c.name;
        EXPECT_EQ(stored(), c.rows) << c.name;
        // A refusal the body returns is an answer, not an error: it rolls back but logs nothing.
        if (c.logged) {
            EXPECT_EQ(log.lines(), (std::vector<test::LogLine>{{spdlog::level::err, *c.logged}}))
                << c.name;
        } else {
            EXPECT_TRUE(log.lines().empty()) << c.name;
        }
    }
    // Every connection went back to the pool, none left in a transaction.
    EXPECT_EQ(pool.idle_count(), pool.open_count());
}

// A run the policy accepts starts over on a fresh transaction: the rows of
// the failed run are gone and the last run's are committed once.
TEST_F(BaseRepositoryTest, RetriesOnlyWhatThePolicyAccepts) {
    struct Case {
        const char* name;
        RetryPolicy policy;
        // How many of the first runs throw a deadlock; 0 makes the body throw a plain
        // runtime_error instead.
        int failing_runs;
        int expected_runs;
        bool ok;
    };
    // The number in a policy limits total runs, the first included, so 1 means no retry.
    const std::vector<Case> cases = {
        {"the default: a deadlock runs again", {}, 1, 2, true},
        {"the default gives up after three runs", {}, 5, 3, false},
        {"a policy of one run", {1, sql::is_deadlock}, 1, 1, false},
        {"deadlock then success", {3, sql::is_deadlock}, 1, 2, true},
        {"deadlock every time", {3, sql::is_deadlock}, 5, 3, false},
        {"policy that refuses this error", {3, sql::is_deadlock}, 0, 1, false},
    };
    for (const auto& c : cases) {
        db().exec("DELETE FROM nota");
        log.clear();
        int runs = 0;
        const Result res = repo.write(
            "Error guardando nota",
            [&](MySQLConnection& conn) -> Result {
                ++runs;
                // Inserted before the throws below, so a failed run has something to roll back.
                put(conn, runs);  // a different row on every run
                if (c.failing_runs == 0) throw std::runtime_error("otra falla");
                if (runs <= c.failing_runs) throw DbError(DEADLOCK, "Deadlock found");
                return {true, "Guardado"};
            },
            c.policy);
        EXPECT_EQ(runs, c.expected_runs) << c.name;
        EXPECT_EQ(res.ok, c.ok) << c.name;
        EXPECT_EQ(stored(), c.ok ? 1 : 0) << c.name;
        if (c.ok) {
            // The id tells which run was committed: with one failing run, id 1 is rolled back and
            // id 2 must remain.
            EXPECT_EQ(db().scalar("SELECT id FROM nota").to_int(), c.expected_runs) << c.name;
        }
        // One failure pair, one log line, however many runs it took.
        EXPECT_EQ(log.count(spdlog::level::err), c.ok ? 0u : 1u) << c.name;
    }
}

TEST_F(BaseRepositoryTest, InTransactionCommitsAValueOrThrowsWithNothingWritten) {
    const long long id = repo.in_transaction([](MySQLConnection& c) {
        put(c, 7);
        return 7LL;
    });
    EXPECT_EQ(id, 7);
    EXPECT_EQ(stored(), 1);

    // The body has no return statement, so without the explicit int its type would be deduced as
    // void. Unlike write, in_transaction lets the exception reach the caller.
    EXPECT_THROW(repo.in_transaction([](MySQLConnection& c) -> int {
        put(c, 8);
        throw std::runtime_error("falla a medias");
    }),
                 std::runtime_error);
    // Still the row with id 7 from the first call; id 8 was rolled back.
    EXPECT_EQ(stored(), 1);
    EXPECT_EQ(pool.idle_count(), pool.open_count());
}

}  // namespace
}  // namespace pos
