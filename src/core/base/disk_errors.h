#pragma once

#include <exception>
#include <string>
#include <system_error>

namespace pos {

// What a failed file or folder operation means to a user, in Spanish and
// without the library's words: "el disco está lleno", "no hay permiso para
// escribir ahí", ...
std::string disk_error_text(const std::error_code& ec);

// One Spanish sentence for a failure of the file system: a filesystem_error
// names its path ("No se pudo escribir en {path}: el disco está lleno"), a
// system_error says its cause; any other exception keeps its own text.
std::string file_failure_text(const std::exception& e);

}  // namespace pos
