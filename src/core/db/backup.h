#pragma once

#include <filesystem>
#include <string>

#include "core/base/result.h"

namespace spdlog {
class logger;
}

namespace pos {

struct ConnectionSettings;

// Writes a dump of the settings' database into `file` (mode 0600) with the
// MySQL dump program found on PATH, while the tills go on selling: the InnoDB
// tables are read in one snapshot without table locks; tables of another
// engine are dumped as they are and named in the answer. The dump is written
// under `file` + ".part" and takes its name only when the program ended well
// and wrote its closing line; otherwise nothing is left under either name.
//
// The wait is judged by the server itself: the dump is ended when the server
// stops answering, or when the dump's session waits on a lock, or makes no
// progress while the server answers, for the read time-out (twice that for
// no progress); the answer says which. The password travels in a private
// option file, never on the command line. Every failure answers a Spanish
// sentence; the program's own error text goes to `log`.
Result dump_database(const ConnectionSettings& settings, const std::filesystem::path& file,
                     spdlog::logger* log = nullptr);

// A failed backup as the user reads it: that it failed and left no file,
// then `reason`.
std::string backup_failed(const std::string& reason);

}  // namespace pos
