/*
 * Injects faults into a three-node cluster by running shell scripts, with kind, node and duration
 * drawn from one seeded generator. The run loop draws a kind, and an episode injects it, waits and
 * then undoes it with a second verb; a failed verb is counted and the schedule goes on. Afterwards
 * the caller clears leftovers and polls the cluster's status, restarting nodes shown as down. The
 * generator and counters have no lock, so calls on one object must not overlap.
 */
#include "cluster/fault_schedule.h"

#include <array>
#include <cstdio>
#include <cstdlib>
#include <thread>

namespace pos::cluster {
namespace {

const char* name_of(FaultKind k) {
    switch (k) {
        case FaultKind::partition:
            return "partition";
        case FaultKind::isolate:
            return "isolate";
        case FaultKind::kill:
            return "kill";
        case FaultKind::kill_all:
            return "kill_all";
        case FaultKind::pause:
            return "pause";
        case FaultKind::delay:
            return "delay";
    }
    return "?";
}

constexpr int NODES = 3;
// One verb never holds the run longer than this (the script's own waits are shorter).
constexpr int VERB_LIMIT_S = 150;

}  // namespace

// The seed is read from plan_ because the parameter has been moved from; this holds only while
// plan_ is declared before rng_.
FaultSchedule::FaultSchedule(FaultPlan plan) : plan_(std::move(plan)), rng_(plan_.seed) {}

std::int64_t FaultSchedule::pick(std::int64_t lo, std::int64_t hi) {
    return std::uniform_int_distribution<std::int64_t>(lo, hi)(rng_);
}

std::string FaultSchedule::node() { return "n" + std::to_string(pick(1, NODES)); }

bool FaultSchedule::net(const std::string& args) {
    // args stays unquoted so the shell splits it: "partition n1 n2" reaches the script as three
    // arguments. The status is that of timeout, which is also nonzero when the limit cuts the
    // script off, so a hung verb counts as failed.
    const std::string command = "echo '== " + args + "' >>'" + plan_.verb_log + "'; timeout " +
                                std::to_string(VERB_LIMIT_S) + " bash '" + plan_.net_script + "' " +
                                args + " >>'" + plan_.verb_log + "' 2>&1";
    std::printf("fault: cluster_net.sh %s\n", args.c_str());
    std::fflush(stdout);
    const bool ok = std::system(command.c_str()) == 0;
    if (!ok) {
        ++failed_;
        std::printf("fault: cluster_net.sh %s failed (see %s)\n", args.c_str(),
                    plan_.verb_log.c_str());
    }
    return ok;
}

void FaultSchedule::hold(std::chrono::milliseconds ms, const std::atomic<bool>& stop) {
    const auto until = std::chrono::steady_clock::now() + ms;
    while (!stop && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
}

void FaultSchedule::episode(FaultKind kind, const std::atomic<bool>& stop) {
    ++count_[kind];
    // Both draws happen for every kind, even kill_all, which uses neither; moving them changes
    // what a given seed produces.
    const std::chrono::milliseconds held{pick(3'000, 8'000)};
    const std::string a = node();
    switch (kind) {
        case FaultKind::partition: {
            // Redrawn until the two ends differ, which needs NODES to be at least 2.
            std::string b = node();
            while (b == a) b = node();
            net("partition " + a + " " + b);
            // A stop only shortens the hold; the undoing verb still runs, here and in the other
            // cases.
            hold(held, stop);
            net("heal");
            break;
        }
        case FaultKind::isolate:
            // Half the time the tills lose the node too, mid-statement.
            net("isolate " + a + (pick(0, 1) == 1 ? " --clients" : ""));
            hold(held, stop);
            net("heal");
            break;
        case FaultKind::kill:
            net("kill " + a);
            hold(held, stop);
            net("restart " + a);
            break;
        case FaultKind::kill_all:
            net("kill-all");
            hold(std::chrono::milliseconds(pick(1'000, 3'000)), stop);
            net("restart all");
            break;
        case FaultKind::pause:
            net("pause " + a);
            hold(held, stop);
            net("resume " + a);
            break;
        case FaultKind::delay:
            net("delay " + a + " 50");
            hold(held, stop);
            net("undelay " + a);
            break;
    }
}

void FaultSchedule::run(const std::atomic<bool>& stop) {
    // The deadline is fixed before the first wait, so that wait is part of the length: the
    // defaults leave about 110 s of the 120 for faults. An episode begun just before the deadline
    // still runs to its end.
    const auto end = std::chrono::steady_clock::now() + plan_.length;
    hold(plan_.first, stop);
    while (!stop && !plan_.kinds.empty() && std::chrono::steady_clock::now() < end) {
        episode(plan_.kinds[static_cast<std::size_t>(
                    pick(0, static_cast<std::int64_t>(plan_.kinds.size()) - 1))],
                stop);
        hold(std::chrono::milliseconds(pick(2'000, 5'000)), stop);
    }
}

void FaultSchedule::heal_all() {
    net("heal");
    for (int n = 1; n <= NODES; ++n) {
        const std::string a = "n" + std::to_string(n);
        net("resume " + a);
        net("undelay " + a);
    }
}

bool FaultSchedule::wait_synced(std::size_t nodes) {
    // Checked only between rounds, so a slow status or restart can carry the last round past 180
    // s.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(180);
    while (std::chrono::steady_clock::now() < until) {
        const std::string command = "timeout 30 bash '" + plan_.cluster_script + "' status 2>&1";
        FILE* out = ::popen(command.c_str(), "r");
        std::size_t synced = 0;
        std::vector<std::string> down;
        std::array<char, 512> line{};
        while (out && std::fgets(line.data(), line.size(), out)) {
            const std::string text = line.data();
            // A node counts once it is Synced and sees the full size: with nodes = 3, a line
            // saying "Synced size=2" is left out.
            if (text.find("Synced size=" + std::to_string(nodes)) != std::string::npos &&
                text.find("non-Primary") == std::string::npos)
                ++synced;
            // The first two characters of the line are taken as the node's name, which fits n1 to
            // n3.
            if (text.find(" down") != std::string::npos) down.push_back(text.substr(0, 2));
        }
        if (out) ::pclose(out);
        if (synced == nodes) return true;
        for (const std::string& n : down) net("restart " + n);
        std::this_thread::sleep_for(std::chrono::seconds(2));
    }
    return false;
}

std::string FaultSchedule::counts() const {
    std::string out = "faults";
    int total = 0;
    for (const auto kind : {FaultKind::partition, FaultKind::isolate, FaultKind::kill,
                            FaultKind::kill_all, FaultKind::pause, FaultKind::delay}) {
        const auto it = count_.find(kind);
        const int n = it == count_.end() ? 0 : it->second;
        total += n;
        out += std::string(" ") + name_of(kind) + "=" + std::to_string(n);
    }
    return out + " total=" + std::to_string(total) + " failed_verbs=" + std::to_string(failed_);
}

}  // namespace pos::cluster
