/*
 * Small helpers that let a test read files, split text into lines and change the disk or the
 * process environment for a while. The two classes do their setup on construction and undo it on
 * destruction, so a test holds one as a local for as long as it needs the change.
 */
#include "support/test_files.h"

#include <stdlib.h>

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <system_error>

namespace pos::test {

namespace fs = std::filesystem;

namespace {

void put_env(const std::string& name, const std::optional<std::string>& value) {
    if (value) {
        ::setenv(name.c_str(), value->c_str(), 1);
    } else {
        ::unsetenv(name.c_str());
    }
}

}  // namespace

std::filesystem::path source_file(const std::string& relative) {
    return std::filesystem::path(VELMORA_SOURCE_DIR) / relative;
}

std::string read_file(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    // An empty line in the middle is kept, and a final newline adds no extra entry: "a\n\nb\n"
    // gives "a", "" and "b".
    for (std::string line; std::getline(in, line);) out.push_back(line);
    return out;
}

TempDir::TempDir(std::string_view prefix) {
    std::string pattern = (fs::temp_directory_path() / (std::string(prefix) + "-XXXXXX")).string();
    // mkdtemp overwrites the X's in place, so the folder's real name is in the pattern only after
    // this call.
    if (::mkdtemp(pattern.data()) == nullptr) {
        throw std::system_error(errno, std::generic_category(), "mkdtemp " + pattern);
    }
    path_ = pattern;
}

TempDir::~TempDir() {
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    std::error_code ec;
    fs::remove_all(path_, ec);
}

ScopedEnv::ScopedEnv(const std::string& name, const std::optional<std::string>& value) {
    set(name, value);
}

ScopedEnv::~ScopedEnv() {
    for (const auto& [name, value] : saved_) put_env(name, value);
}

void ScopedEnv::set(const std::string& name, const std::optional<std::string>& value) {
    // The old value is saved just the first time a name is set, so setting A to 1 and then to 2
    // still restores what A held before the 1.
    if (!saved_.count(name)) {
        const char* old = std::getenv(name.c_str());
        saved_[name] = old ? std::optional<std::string>(old) : std::nullopt;
    }
    put_env(name, value);
}

}  // namespace pos::test
