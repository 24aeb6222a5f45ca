// The fault harness: six tills selling, taking payments, voiding and
// closing their registers on the cluster while faults are injected; then,
// once every node is back and synced, every node is read and held against
// what the tills were told. Exits 1 on any violation.
//
//   cluster_faults [--cluster] [--seconds S] [--seed N] [--faults all|kill-all|none]
//                  [--plant unsafe-flush|read-then-write] [--scripts DIR] [--log FILE]
//
// Without --cluster it runs on the plain test server (VELMORA_TEST_DB_*),
// without faults, in a database of its own.

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <memory>
#include <random>
#include <set>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include <spdlog/logger.h>
#include <spdlog/sinks/basic_file_sink.h>

#include "cluster/checker.h"
#include "cluster/fault_schedule.h"
#include "cluster/journal.h"
#include "cluster/node_state.h"
#include "cluster/shop.h"
#include "cluster/shop_till.h"

namespace pos::cluster {
namespace {

constexpr std::size_t TILLS = 6;

struct Options {
    bool cluster = false;
    int seconds = 150;
    std::uint64_t seed = 0;
    std::string faults = "all";  // every kind, only kill-all, or none
    std::string plant;           // "", "unsafe-flush", "read-then-write"
    std::string scripts = "scripts";
    std::string log = "/tmp/velmora-cluster-faults.log";
};

Options parse(int argc, char** argv) {
    Options o;
    o.seed = std::random_device{}();
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        const auto value = [&]() -> std::string {
            if (i + 1 >= argc) throw std::invalid_argument(a + " needs a value");
            return argv[++i];
        };
        if (a == "--cluster") {
            o.cluster = true;
        } else if (a == "--seconds") {
            o.seconds = std::stoi(value());
        } else if (a == "--seed") {
            o.seed = std::stoull(value());
        } else if (a == "--faults") {
            o.faults = value();
            if (o.faults != "all" && o.faults != "kill-all" && o.faults != "none")
                throw std::invalid_argument("unknown faults " + o.faults);
        } else if (a == "--plant") {
            o.plant = value();
            if (o.plant != "unsafe-flush" && o.plant != "read-then-write")
                throw std::invalid_argument("unknown plant " + o.plant);
        } else if (a == "--scripts") {
            o.scripts = value();
        } else if (a == "--log") {
            o.log = value();
        } else {
            throw std::invalid_argument("unknown option " + a);
        }
    }
    return o;
}

// The unsafe-flush proof kills every node at once, again and again (and so
// does its control, the same faults on the safe settings); the other runs
// draw from every kind of fault.
FaultPlan plan_of(const Options& o) {
    FaultPlan plan;
    plan.net_script = o.scripts + "/cluster_net.sh";
    plan.verb_log = o.log + ".verbs";
    plan.cluster_script = o.scripts + "/cluster.sh";
    plan.seed = o.seed;
    plan.length = std::chrono::seconds(std::max(0, o.seconds - 15));
    if (o.plant == "unsafe-flush" || o.faults == "kill-all") {
        plan.kinds = {FaultKind::kill_all};
    } else {
        plan.kinds = {FaultKind::partition, FaultKind::isolate, FaultKind::kill,
                      FaultKind::kill_all,  FaultKind::pause,   FaultKind::delay};
    }
    return plan;
}

// Until every node has committed the same last write set twice in a row: a
// statement a till gave up on (its node paused) may still commit when the
// node resumes, and the nodes are read one after another. Bounded.
bool settled(const Servers& servers) {
    std::vector<std::optional<std::int64_t>> before;
    for (int poll = 0; poll < 90; ++poll) {
        std::vector<std::optional<std::int64_t>> now;
        try {
            for (const std::string& host : servers.hosts)
                now.push_back(last_committed(servers, host));
        } catch (const std::exception&) {
            now.clear();
        }
        const bool same = !now.empty() && std::all_of(now.begin(), now.end(), [&](const auto& x) {
            return x == now.front();
        });
        if (same && (!now.front() || now == before)) return true;
        before = now;
        std::this_thread::sleep_for(std::chrono::seconds(1));
    }
    return false;
}

// The rows behind a checksum that differs: the first few keys whose rows
// are not the same on every node, each node's row printed.
void show_differences(const Servers& servers, const std::vector<NodeState>& nodes) {
    for (const auto& [table, sum] : nodes.front().checksums) {
        bool same = true;
        for (const NodeState& n : nodes) same = same && n.checksums.at(table) == sum;
        if (same) continue;
        std::vector<std::map<std::string, std::string>> rows;
        for (const NodeState& n : nodes) rows.push_back(table_rows(servers, n.host, table));
        std::set<std::string> keys;
        for (const auto& r : rows)
            for (const auto& [key, row] : r) keys.insert(key);
        int shown = 0;
        for (const std::string& key : keys) {
            std::vector<std::string> seen;
            for (const auto& r : rows) seen.push_back(r.count(key) ? r.at(key) : "missing");
            if (std::all_of(seen.begin(), seen.end(), [&](const auto& x) { return x == seen[0]; }))
                continue;
            if (shown++ >= 5) break;
            std::string line;
            for (std::size_t i = 0; i < seen.size(); ++i)
                line += " " + nodes[i].host + ": " + seen[i];
            std::printf("differs %s key %s:%s\n", table.c_str(), key.c_str(), line.c_str());
        }
    }
}

int run(const Options& o) {
    std::printf("cluster_faults seed=%llu seconds=%d tills=%zu faults=%s plant=%s\n",
                static_cast<unsigned long long>(o.seed), o.seconds, TILLS,
                o.cluster ? o.faults.c_str() : "none", o.plant.empty() ? "none" : o.plant.c_str());
    std::fflush(stdout);
    const Servers servers = servers_from_environment(o.cluster);
    auto logger = std::make_shared<spdlog::logger>(
        "POS_App", std::make_shared<spdlog::sinks::basic_file_sink_mt>(o.log, true));
    const Shop shop = make_shop(servers, TILLS, logger);

    Journal journal;
    std::vector<std::unique_ptr<ShopTill>> tills;
    const bool two_writers = o.plant == "read-then-write";
    for (std::size_t t = 0; t < TILLS; ++t) {
        TillPlan plan{t, two_writers ? t % 2 : 0, o.seed * 31 + t, two_writers};
        tills.push_back(std::make_unique<ShopTill>(plan, servers, shop, journal, logger));
    }
    std::atomic<bool> stop{false};
    std::vector<std::thread> threads;
    for (auto& till : tills) threads.emplace_back([&, t = till.get()] { t->run(stop); });

    FaultSchedule faults(plan_of(o));
    const auto started = std::chrono::steady_clock::now();
    if (o.cluster && o.faults != "none") faults.run(stop);
    std::this_thread::sleep_until(started + std::chrono::seconds(o.seconds));
    stop = true;
    for (auto& th : threads) th.join();

    bool healed = true;
    if (o.cluster) {
        faults.heal_all();
        healed = faults.wait_synced(servers.hosts.size());
    }
    healed = settled(servers) && healed;
    std::vector<NodeState> nodes;
    std::vector<Verdict> verdicts;
    Verdict reachable{"every_node_healed_and_read", 0, {}};
    reachable.checked = static_cast<int>(servers.hosts.size());
    if (!healed)
        reachable.violations.push_back("not every node Synced and settled on one write set");
    for (const std::string& host : servers.hosts) {
        try {
            nodes.push_back(read_node(servers, host));
        } catch (const std::exception& e) {
            reachable.violations.push_back(host + ": " + e.what());
        }
    }
    if (!nodes.empty()) verdicts = check_invariants(shop, journal, nodes);
    try {
        if (nodes.size() > 1) show_differences(servers, nodes);
    } catch (const std::exception& e) {
        std::printf("differences not read: %s\n", e.what());
    }
    verdicts.push_back(reachable);

    int violated = 0;
    for (const Verdict& v : verdicts) {
        std::printf("%s\n", line_of(v).c_str());
        if (!v.violations.empty()) ++violated;
    }
    std::uint64_t switches = 0;
    for (const auto& till : tills) switches += till->switches();
    std::printf("operations %s | node_switches=%llu\n", journal.counts().c_str(),
                static_cast<unsigned long long>(switches));
    std::printf("%s\n", faults.counts().c_str());
    std::printf("cluster_faults %s: %d invariant(s) violated, seed=%llu\n",
                violated ? "FAILED" : "passed", violated, static_cast<unsigned long long>(o.seed));
    drop_run_database(servers);
    return violated ? 1 : 0;
}

}  // namespace
}  // namespace pos::cluster

int main(int argc, char** argv) {
    try {
        return pos::cluster::run(pos::cluster::parse(argc, argv));
    } catch (const std::exception& e) {
        std::fprintf(stderr, "cluster_faults: %s\n", e.what());
        return 2;
    }
}
