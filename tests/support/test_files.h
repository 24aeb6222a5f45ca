#pragma once

// Files, folders and environment variables a test sets up and takes away
// again.

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pos::test {

// The whole file as bytes; empty when it cannot be read.
std::string read_file(const std::filesystem::path& path);

// A file of the source tree (a test's fixture), by its path from the top.
std::filesystem::path source_file(const std::string& relative);

// The lines of `text`, without their line ends.
std::vector<std::string> lines_of(const std::string& text);

// A new empty folder under the system's temporary folder, removed with all
// it holds by the destructor.
class TempDir {
  public:
    explicit TempDir(std::string_view prefix = "velmora-test");
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    ~TempDir();

    const std::filesystem::path& path() const { return path_; }

  private:
    std::filesystem::path path_;
};

// Sets or (with nullopt) unsets environment variables and puts the old values
// back in its destructor, so later tests see the environment as it was.
class ScopedEnv {
  public:
    ScopedEnv() = default;
    ScopedEnv(const std::string& name, const std::optional<std::string>& value);
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;
    ~ScopedEnv();

    void set(const std::string& name, const std::optional<std::string>& value);

  private:
    std::map<std::string, std::optional<std::string>> saved_;
};

}  // namespace pos::test
