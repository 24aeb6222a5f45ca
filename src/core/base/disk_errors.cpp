/*
 * Turns error codes and exceptions into Spanish text for the user. file_failure_text picks the
 * wording by exception type and takes the cause from disk_error_text, which translates errno
 * values.
 */
#include "core/base/disk_errors.h"

#include <cctype>
#include <cerrno>
#include <filesystem>

namespace pos {

std::string disk_error_text(const std::error_code& ec) {
    // The same number means something else in another category, so only the two that carry errno
    // values reach the switch.
    if (ec.category() != std::generic_category() && ec.category() != std::system_category()) {
        return "error del sistema (" + std::to_string(ec.value()) + ")";
    }
    switch (ec.value()) {
        case ENOSPC:
        case EDQUOT:
            return "el disco está lleno";
        case EACCES:
        case EPERM:
            return "no hay permiso para escribir ahí";
        case EROFS:
            return "el disco es de solo lectura";
        case ENOENT:
            return "la carpeta no existe";
        case ENOTDIR:
            return "una parte de la ruta no es una carpeta";
        case EISDIR:
            return "es una carpeta, no un archivo";
        case EIO:
            return "el disco dio un error al leer o escribir";
        case ENAMETOOLONG:
            return "la ruta es demasiado larga";
        case EMFILE:
        case ENFILE:
            return "hay demasiados archivos abiertos";
        default:
            return "error del sistema número " + std::to_string(ec.value());
    }
}

std::string file_failure_text(const std::exception& e) {
    // filesystem_error derives from system_error, so it must be tested first or its path would be
    // lost.
    if (const auto* fs_error = dynamic_cast<const std::filesystem::filesystem_error*>(&e)) {
        return "No se pudo escribir en " + fs_error->path1().string() + ": " +
               disk_error_text(fs_error->code());
    }
    if (const auto* sys = dynamic_cast<const std::system_error*>(&e)) {
        std::string text = disk_error_text(sys->code());
        // The cause starts in lower case to follow a colon; alone it opens the sentence: "el disco
        // está lleno" becomes "El disco está lleno".
        text.front() = static_cast<char>(std::toupper(static_cast<unsigned char>(text.front())));
        return text;
    }
    return e.what();
}

}  // namespace pos
