#pragma once

#include <filesystem>

#include "core/base/result.h"

namespace pos {

struct ConnectionSettings;

// Writes a dump of the settings' database into `file` with the MySQL dump
// program found on PATH (file mode 0600). The password travels in a private
// option file, never on the command line. Failure text: the program's own
// error output, or how it ended.
Result dump_database(const ConnectionSettings& settings, const std::filesystem::path& file);

}  // namespace pos
