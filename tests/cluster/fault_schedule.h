#pragma once

// The faults of a run, drawn from a seed and injected through
// scripts/cluster_net.sh: partitions between two nodes, one node isolated,
// a node killed and restarted, every node killed within a second, a node
// paused and resumed, a 50 ms link. One fault at a time, each held a few
// seconds and then undone; the count and every wait are bounded.

#include <atomic>
#include <chrono>
#include <cstdint>
#include <map>
#include <random>
#include <string>
#include <vector>

namespace pos::cluster {

enum class FaultKind { partition, isolate, kill, kill_all, pause, delay };

struct FaultPlan {
    std::string net_script;      // scripts/cluster_net.sh
    std::string verb_log;        // what every verb printed, appended
    std::string cluster_script;  // scripts/cluster.sh, for its status
    std::uint64_t seed = 0;
    std::chrono::seconds length{120};  // no new fault after this
    std::vector<FaultKind> kinds;      // drawn from, evenly
    std::chrono::seconds first{10};    // selling before the first fault
};

class FaultSchedule {
  public:
    explicit FaultSchedule(FaultPlan plan);

    // Faults one after another until the plan's length or `stop`.
    void run(const std::atomic<bool>& stop);
    // Every link healed, every node resumed, every delay taken away (a verb
    // on a node that is down fails and is counted; the caller waits for
    // the nodes to be Synced).
    void heal_all();
    // `cluster.sh status` until every node says Synced in a cluster of
    // `nodes`; a node that is down is restarted. Bounded.
    bool wait_synced(std::size_t nodes);

    // "faults partition=N isolate=N ... failed_verbs=N"
    std::string counts() const;

  private:
    bool net(const std::string& args);
    void episode(FaultKind kind, const std::atomic<bool>& stop);
    std::string node();
    std::int64_t pick(std::int64_t lo, std::int64_t hi);
    void hold(std::chrono::milliseconds ms, const std::atomic<bool>& stop);

    FaultPlan plan_;
    std::mt19937_64 rng_;
    std::map<FaultKind, int> count_;
    int failed_ = 0;
};

}  // namespace pos::cluster
