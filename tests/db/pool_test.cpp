/*
 * Runs the connection pool against a real MySQL server and checks what it lends, keeps, replaces
 * and closes. Each test builds its own pool over the fixture's settings, so its counts start
 * fresh, while db() is a separate connection that looks at the server from outside or KILLs a
 * pooled session. The server's connection id tells links apart: the same id after a return means
 * reuse, another id means a new link. A loan ends when its MySQLConnection is closed or destroyed,
 * so scopes, pop_back and close() decide when the pool's counts move.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <future>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "core/db/connection_pool.h"
#include "core/db/database_connection.h"
#include "core/db/driver_connection.h"
#include "support/test_database.h"

namespace pos {
namespace {

using namespace std::chrono_literals;

class PoolTest : public test::SharedDatabaseTest<PoolTest, /*WithSchema=*/false> {
  public:
    static void prepare(test::TestDatabase& fresh) {
        fresh.exec("CREATE TABLE contador (hilo INT PRIMARY KEY, n INT NOT NULL)");
        // Tests writing here use ids of their own (9001 and 9002, 9100 and 9101), so one test's
        // rows cannot cause a duplicate key in another.
        fresh.exec("CREATE TABLE escrito (id INT PRIMARY KEY)");
    }

  protected:
    // This runs a real statement on the loan, so after a kill it is also the first use of the dead
    // link. It reads no table and so leaves nothing to roll back.
    static long long connection_id(MySQLConnection& c) {
        return c.execute("SELECT CONNECTION_ID()").fetchone()->at(0).to_int();
    }
    // KILLs a server thread and waits until the server has let it go.
    static void kill_and_wait(long long id) {
        // KILL only asks the session to end. Without the polling below, a test could go on while
        // the link still answers.
        db().exec("KILL CONNECTION %s", {id});
        const auto deadline = std::chrono::steady_clock::now() + 5s;
        while (std::chrono::steady_clock::now() < deadline) {
            if (db().scalar("SELECT COUNT(*) FROM information_schema.PROCESSLIST WHERE ID = %s",
                            {id}) == Value(0)) {
                return;
            }
            std::this_thread::sleep_for(10ms);
        }
        // FAIL() returns from this helper only, which is why the helper is void. The calling test
        // carries on with the failure recorded.
        FAIL() << "connection " << id << " still listed after KILL";
    }
};

TEST_F(PoolTest, OpensTheInitialConnections) {
    ConnectionPool pool(settings());
    EXPECT_EQ(pool.open_count(), 2u);
    EXPECT_EQ(pool.idle_count(), 2u);
    MySQLConnection a = pool.acquire();
    MySQLConnection b = pool.acquire();
    EXPECT_EQ(pool.open_count(), 2u) << "idle connections are lent before new ones open";
    EXPECT_NE(connection_id(a), connection_id(b));
    // Both initial connections are lent by now, so this third request has to open one: open goes
    // from 2 to 3 and idle stays at 0.
    MySQLConnection c = pool.acquire();
    EXPECT_EQ(pool.open_count(), 3u);
    EXPECT_EQ(pool.idle_count(), 0u);
    // Every pooled connection starts with automatic commit off.
    EXPECT_EQ(c.execute("SELECT @@autocommit").fetchone()->at(0), Value(0));
}

TEST_F(PoolTest, EleventhRequestWaitsUntilOneIsReturned) {
    ConnectionPool pool(settings());
    std::vector<MySQLConnection> held;
    for (int i = 0; i < 10; ++i) held.push_back(pool.acquire());
    EXPECT_EQ(pool.open_count(), 10u);

    std::atomic<bool> got{false};
    std::promise<long long> promise;
    auto future = promise.get_future();
    std::thread waiter([&] {
        // An exception leaving a thread would end the whole program, so it is handed to the
        // promise and comes out of future.get() in the test thread.
        try {
            MySQLConnection c = pool.acquire();
            got = true;
            promise.set_value(connection_id(c));
        } catch (...) {
            promise.set_exception(std::current_exception());
        }
    });

    // These are EXPECTs because an ASSERT would leave the test with the thread still joinable, and
    // destroying a joinable std::thread terminates the program.
    EXPECT_EQ(future.wait_for(400ms), std::future_status::timeout)
        << "the eleventh acquire returned while all ten were lent";
    EXPECT_FALSE(got.load());
    EXPECT_EQ(pool.open_count(), 10u);

    // The id has to be read before pop_back destroys the loan. It is compared later with the id
    // the waiter received.
    const long long returned_id = connection_id(held.back());
    held.pop_back();  // returns one
    const bool ready = future.wait_for(5s) == std::future_status::ready;
    if (!ready) held.clear();  // never leave the waiter blocked
    waiter.join();
    ASSERT_TRUE(ready) << "the waiter was not woken by the returned connection";
    EXPECT_EQ(future.get(), returned_id) << "the waiter got the returned connection";
    EXPECT_LE(pool.open_count(), 10u);
}

TEST_F(PoolTest, KeepsAtMostFiveIdle) {
    ConnectionPool pool(settings());
    std::vector<MySQLConnection> held;
    for (int i = 0; i < 10; ++i) held.push_back(pool.acquire());
    // Ten returns against an idle limit of five: five links stay idle and the other five are
    // closed, so open falls from 10 to 5.
    for (std::size_t left = 10; left > 0; --left) {
        held.pop_back();
        EXPECT_LE(pool.idle_count(), 5u);
    }
    EXPECT_EQ(pool.idle_count(), 5u);
    EXPECT_EQ(pool.open_count(), 5u);
    // The server agrees: the extra connections are really closed (it lets a
    // closed one go a moment after the client has quit).
    long long on_server = -1;
    // Polls until the server lists five sessions on this database, leaving out the one that asks.
    // If time runs out, the last count read is what the check after the loop reports.
    for (auto deadline = std::chrono::steady_clock::now() + 5s;
         std::chrono::steady_clock::now() < deadline; std::this_thread::sleep_for(10ms)) {
        on_server = db().scalar(
                            "SELECT COUNT(*) FROM information_schema.PROCESSLIST "
                            "WHERE DB = %s AND ID <> CONNECTION_ID()",
                            {settings().database})
                        .to_int();
        if (on_server == 5) break;
    }
    EXPECT_EQ(on_server, 5);

    for (int i = 0; i < 5; ++i) held.push_back(pool.acquire());
    EXPECT_EQ(pool.open_count(), 5u) << "idle connections are reused";
    held.push_back(pool.acquire());
    EXPECT_EQ(pool.open_count(), 6u);
}

TEST_F(PoolTest, ConnectionKilledWhileIdleIsReplaced) {
    // With a single initial connection, the killed one is the only idle one, so the next acquire
    // cannot pick a healthy link by chance.
    ConnectionPool pool(settings(), {.initial = 1});  // the default check
    long long killed = 0;
    {
        MySQLConnection c = pool.acquire();
        killed = connection_id(c);
    }
    ASSERT_EQ(pool.idle_count(), 1u);
    kill_and_wait(killed);

    MySQLConnection c = pool.acquire();
    EXPECT_NE(connection_id(c), killed);
    EXPECT_EQ(c.execute("SELECT %s * 2", {21}).fetchone()->at(0), Value(42));
    EXPECT_EQ(pool.open_count(), 1u) << "the replacement takes the broken one's place";
}

// A connection that dies between the pool's check and its first statement
// (here: KILLed right after it was lent) is not used broken: that statement
// runs again on a new link, in the broken one's slot.
TEST_F(PoolTest, FirstStatementOnADeadLinkRunsAgainOnANewOne) {
    // An hour between checks keeps the pool from testing the link when it lends it, so the
    // recovery seen here comes from the statement itself.
    ConnectionPool pool(settings(), {.initial = 1, .check_after_idle = std::chrono::hours(1)});
    long long killed = 0;
    {
        MySQLConnection c = pool.acquire();
        killed = connection_id(c);
    }
    MySQLConnection c = pool.acquire();
    kill_and_wait(killed);
    // Reading the id is the first statement of this loan, so this is the call that meets the dead
    // link and is run again. A changed id shows it ran elsewhere.
    const long long now = connection_id(c);
    EXPECT_NE(now, killed);
    EXPECT_EQ(c.execute("SELECT %s * 2", {21}).fetchone()->at(0), Value(42));
    c.close();
    EXPECT_EQ(pool.open_count(), 1u);
    MySQLConnection again = pool.acquire();
    EXPECT_EQ(connection_id(again), now) << "the new link went back to the pool";
}

// Once a loan has written inside its transaction, a lost link is the
// caller's to handle: running the rest again on a new link would commit
// half a change.
TEST_F(PoolTest, ALinkLostAfterAWriteIsNotStartedOver) {
    ConnectionPool pool(settings(), {.initial = 0});
    MySQLConnection c = pool.acquire();
    const long long id = connection_id(c);
    c.execute("INSERT INTO escrito (id) VALUES (%s)", {9001});
    kill_and_wait(id);
    // The server undid row 9001 when the session died. Repeating this insert alone on a new link
    // would let 9002 be committed without it, so the error has to reach the caller.
    EXPECT_THROW(c.execute("INSERT INTO escrito (id) VALUES (%s)", {9002}), DbError);
    c.close();
    EXPECT_EQ(pool.open_count(), 0u) << "the broken connection is discarded";
    EXPECT_EQ(db().scalar("SELECT COUNT(*) FROM escrito WHERE id IN (9001, 9002)"), Value(0));
}

// What a give-back and a loan cost the server, read from the session's own
// counters: a ROLLBACK only when the holder left a transaction open, a ping
// only for a connection idle past the check interval.
TEST_F(PoolTest, RollsBackAndPingsOnlyWhenNeeded) {
    ConnectionPool pool(settings(), {.initial = 1, .check_after_idle = 300ms});
    // Session counters belong to one server session, so two readings compare only on the same
    // link. The commit matters: a read left open would make the next give-back send a ROLLBACK and
    // spoil the count.
    const auto counter = [](MySQLConnection& c, const char* name) {
        const auto n = c.execute(
                            "SELECT VARIABLE_VALUE FROM information_schema.SESSION_STATUS "
                            "WHERE VARIABLE_NAME = %s",
                            {name})
                           .fetchone()
                           ->at(0)
                           .to_int();
        c.commit();  // the read itself leaves nothing open
        return n;
    };
    struct Loan {
        const char* what;
        std::function<void(MySQLConnection&)> work;
        long long rollbacks;
    };
    // The order of the entries matters: the failed statement is a duplicate key only because the
    // committed work before it stored row 9100.
    const std::vector<Loan> loans = {
        {"no statement", [](MySQLConnection&) {}, 0},
        {"a statement on no table", [](MySQLConnection& c) { c.execute("SELECT 1"); }, 0},
        {"committed work",
         [](MySQLConnection& c) {
             c.execute("INSERT INTO escrito (id) VALUES (%s)", {9100});
             c.commit();
         },
         0},
        {"a read left open", [](MySQLConnection& c) { c.execute("SELECT COUNT(*) FROM escrito"); },
         1},
        {"a write left uncommitted",
         [](MySQLConnection& c) { c.execute("INSERT INTO escrito (id) VALUES (%s)", {9101}); }, 1},
        {"a failed statement",
         [](MySQLConnection& c) {
             EXPECT_THROW(c.execute("INSERT INTO escrito (id) VALUES (%s)", {9100}), DbError);
         },
         1},
    };
    for (const auto& loan : loans) {
        SCOPED_TRACE(loan.what);
        MySQLConnection c = pool.acquire();
        const long long id = connection_id(c);
        // The first reading is taken in a loan of its own, then the work runs in a second loan and
        // the last reading in a third. The difference therefore covers the give-back after the
        // work, and the id checks make sure all three had the same session.
        const auto rollbacks = counter(c, "COM_ROLLBACK");
        c.close();
        c = pool.acquire();
        ASSERT_EQ(connection_id(c), id);
        loan.work(c);
        c.close();
        c = pool.acquire();
        ASSERT_EQ(connection_id(c), id);
        EXPECT_EQ(counter(c, "COM_ROLLBACK") - rollbacks, loan.rollbacks);
    }
    // Asked over db(), another session, which can see only committed rows.
    EXPECT_EQ(db().scalar("SELECT COUNT(*) FROM escrito WHERE id = 9101"), Value(0))
        << "uncommitted work never reaches the next holder";

    MySQLConnection c = pool.acquire();
    const auto pings = counter(c, "COM_ADMIN_COMMANDS");
    c.close();
    c = pool.acquire();  // returned a moment ago: lent as it is
    EXPECT_EQ(counter(c, "COM_ADMIN_COMMANDS"), pings);
    c.close();
    // 400 ms is past the 300 ms interval set above, so the next loan costs exactly one ping, while
    // the loan just before it cost none.
    std::this_thread::sleep_for(400ms);
    c = pool.acquire();  // idle past the interval: pinged first
    EXPECT_EQ(counter(c, "COM_ADMIN_COMMANDS"), pings + 1);
}

TEST_F(PoolTest, ConnectionBrokenWhileLentIsNotKept) {
    ConnectionPool pool(settings(), {.initial = 0});
    MySQLConnection c = pool.acquire();
    // No statement runs between the kill and close(), so the caller has not yet met the dead link.
    // The give-back itself must keep it out of the idle ones.
    kill_and_wait(connection_id(c));
    c.close();
    EXPECT_EQ(pool.open_count(), 0u);
    EXPECT_EQ(pool.idle_count(), 0u);
}

TEST_F(PoolTest, FailedOpenReleasesItsSlot) {
    ConnectionSettings bad = settings();
    bad.password = "wrong";
    // With room for one connection, a single slot lost to a failed open would block the second
    // round, so three rounds are enough to show it.
    ConnectionPool pool(bad, {.initial = 0, .max_open = 1});
    for (int i = 0; i < 3; ++i) {
        try {
            pool.acquire();
            ADD_FAILURE() << "acquired with a wrong password";
        } catch (const DbError& e) {
            // 1045 is the MySQL error for access denied. Checking it makes sure the open failed on
            // the password and not for another reason.
            EXPECT_EQ(e.code(), 1045u) << e.what();
        }
        // A leaked slot would make the next acquire wait for ever.
        EXPECT_EQ(pool.open_count(), 0u);
    }
}

TEST_F(PoolTest, ManyThreadsShareThePool) {
    ConnectionPool pool(settings());
    // Sixteen threads compete for at most ten connections, so some have to wait whenever the pool
    // is full.
    constexpr int THREADS = 16;
    constexpr int ROUNDS = 200;
    std::atomic<int> errors{0};
    std::atomic<std::size_t> most_open{0};
    std::mutex first_error_mutex;
    std::string first_error;

    std::vector<std::thread> threads;
    for (int t = 0; t < THREADS; ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < ROUNDS; ++i) {
                try {
                    MySQLConnection c = pool.acquire();
                    std::size_t open = pool.open_count();
                    std::size_t seen = most_open.load();
                    // Keeps the highest count seen by any thread. A failed exchange reloads seen,
                    // so the loop ends once this value is stored or another thread has stored one
                    // at least as high.
                    while (open > seen && !most_open.compare_exchange_weak(seen, open)) {
                    }
                    // The sum depends on thread and round, such as 3 + 20 = 23, so a result that
                    // reached the wrong thread would usually show as a wrong sum.
                    auto row = c.execute("SELECT %s + %s", {t, i}).fetchone();
                    if (!row || row->at(0) != Value(t + i)) throw std::runtime_error("wrong sum");
                    if (i % 20 == 0) {
                        // Declared after c, the transaction is destroyed before the connection
                        // goes back to the pool, also when the insert throws.
                        Transaction tx(c);
                        c.execute(
                            "INSERT INTO contador (hilo, n) VALUES (%s, 1) "
                            "ON DUPLICATE KEY UPDATE n = n + 1",
                            {t});
                        tx.commit();
                    }
                } catch (const std::exception& e) {
                    // Only the thread that raises the count from 0 writes the text, so later
                    // errors do not replace the first.
                    if (errors++ == 0) {
                        std::lock_guard lock(first_error_mutex);
                        first_error = e.what();
                    }
                }
            }
        });
    }
    for (auto& th : threads) th.join();

    EXPECT_EQ(errors.load(), 0) << first_error;
    EXPECT_LE(most_open.load(), 10u);
    // More than two open means the pool grew past its initial connections, so the threads really
    // did hold loans at the same time.
    EXPECT_GT(most_open.load(), 2u) << "the threads never overlapped";
    EXPECT_LE(pool.open_count(), 10u);
    EXPECT_LE(pool.idle_count(), 5u);
    EXPECT_EQ(pool.idle_count(), pool.open_count()) << "every connection came back";

    const auto rows = db().query("SELECT COUNT(*), SUM(n) FROM contador");
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].at(0), Value(THREADS));
    // Rounds 0, 20, ... 180 write, ten per thread: the first inserts n = 1 and nine more add 1.
    // Sixteen rows of 10 give 160, and a lost commit would lower it.
    EXPECT_EQ(rows[0].at(1).to_int(), THREADS * (ROUNDS / 20));
}

}  // namespace
}  // namespace pos
