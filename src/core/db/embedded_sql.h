#pragma once

#include <map>
#include <string>

namespace pos {

// The files of sql/ by name ("schema.sql", "seed.sql"), built into the program.
const std::map<std::string, std::string>& embedded_sql();

}  // namespace pos
