#pragma once

// A CUPS scheduler of the test's own: cupsd with its own configuration in a
// fresh folder, listening on a free loopback port, and one raw queue whose
// device hands every job's bytes, unfiltered, to a file the test reads.
//
// The queue's device is a small backend of the folder's own ("capture:"),
// not a file: URI: Debian's cupsd 2.4 takes a raw job for a file: device
// (FileDevice Yes) and completes it without writing a byte, since a raw
// job runs no filter that would copy it into the file.

#include <chrono>
#include <filesystem>
#include <string>

#include "support/test_files.h"

namespace pos::test {

class PrivateCups {
  public:
    // Starts cupsd and adds the queue; throws std::runtime_error (with the
    // scheduler's log) when it does not come up.
    explicit PrivateCups(std::string queue = "velmora_raw");
    PrivateCups(const PrivateCups&) = delete;
    PrivateCups& operator=(const PrivateCups&) = delete;
    ~PrivateCups();

    // "127.0.0.1:PORT", for lp -h.
    std::string server() const;
    const std::string& queue() const { return queue_; }
    // The bytes of the last job, once the backend has written them all
    // (empty when none came within the time).
    std::string wait_for_output(std::chrono::milliseconds timeout) const;

  private:
    // Ends cupsd, once.
    void stop() noexcept;

    TempDir dir_;
    std::string queue_;
    int port_ = 0;
    int pid_ = -1;
};

}  // namespace pos::test
