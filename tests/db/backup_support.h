#pragma once

// What the backup tests share: files of a given mode, and a dump restored
// with the real `mariadb` client into a database of the test's own.

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "core/db/driver_connection.h"
#include "support/test_database.h"

namespace pos::test {

inline void write_file(const std::filesystem::path& p, const std::string& text,
                       std::filesystem::perms perms) {
    std::ofstream(p, std::ios::binary) << text;
    std::filesystem::permissions(p, perms);
}

// A database made from `dump` with the `mariadb` client; dropped again with
// this object.
class RestoredDump {
  public:
    RestoredDump(const std::filesystem::path& dump, const ConnectionSettings& server,
                 const std::filesystem::path& work_dir)
        : name_("velmora_restore_" + unique_suffix()), cleanup_(name_) {
        MySQLCursor(*admin_connection())
            .execute("CREATE DATABASE " + quote_identifier(name_) +
                     " CHARACTER SET utf8mb4 COLLATE utf8mb4_unicode_ci");
        const std::filesystem::path options = work_dir / "restore.cnf";
        write_file(options,
                   "[client]\nhost=" + server.host + "\nport=" + std::to_string(server.port) +
                       "\nuser=" + server.user + "\npassword=\"" + server.password + "\"\n",
                   std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
        const std::string cmd = "mariadb --defaults-file='" + options.string() + "' " + name_ +
                                " < '" + dump.string() + "' 2>&1";
        status_ = std::system(cmd.c_str());
    }

    bool restored() const { return status_ == 0; }
    const std::string& name() const { return name_; }

  private:
    std::string name_;
    DatabaseCleanup cleanup_;
    int status_ = -1;
};

}  // namespace pos::test
