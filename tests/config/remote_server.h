#pragma once

// A second private MariaDB server for the remote-server tests, on a loopback
// port of its own (scripts/db_server.sh), with an account "remoto" of a
// random password that may create databases. Started once per test program
// on first use and stopped when the program ends.

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/db/database_connection.h"
#include "core/db/driver_connection.h"
#include "support/test_database.h"

namespace pos::test {

class RemoteServer {
  public:
    static constexpr const char* USER = "remoto";

    // The one server of this program; throws std::runtime_error (with the
    // script's output) when it cannot be started.
    static RemoteServer& instance() {
        static std::string failure;
        static const std::unique_ptr<RemoteServer> server = []() -> std::unique_ptr<RemoteServer> {
            try {
                return std::unique_ptr<RemoteServer>(new RemoteServer());
            } catch (const std::exception& e) {
                failure = e.what();  // not tried again by every later test
                return nullptr;
            }
        }();
        if (!server) throw std::runtime_error(failure);
        return *server;
    }

    ~RemoteServer() {
        run("bash '" + script() + "' stop '" + (dir_ / "db").string() + "'");
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
    }

    int port() const { return port_; }
    const std::string& password() const { return password_; }

    // The connection settings of `database` on this server.
    nlohmann::json settings(const std::string& database) const {
        return {{"host", "127.0.0.1"},
                {"port", port_},
                {"user", USER},
                {"password", password_},
                {"database", database}};
    }
    // A live connection to `database` (automatic commit on).
    std::unique_ptr<DriverConnection> connect(const std::string& database) const {
        ConnectOptions options;
        options.autocommit = true;
        return open_connection(ConnectionSettings::normalize(settings(database)), options);
    }
    // A fresh database name for one test; dropped again by `cleanup`.
    std::string fresh_database() const { return "remoto_" + unique_suffix(); }
    void drop(const std::string& database) const {
        std::unique_ptr<DriverConnection> conn = connect_server();
        const std::string sql = "DROP DATABASE IF EXISTS " + quote_identifier(database);
        mysql_real_query(conn->handle(), sql.data(), sql.size());
    }

  private:
    RemoteServer() {
        dir_ = std::filesystem::temp_directory_path() / ("velmora-remote-" + unique_suffix());
        std::filesystem::create_directories(dir_);
        const std::string db = (dir_ / "db").string();
        const std::string out = (dir_ / "start.log").string();
        if (run("bash '" + script() + "' start '" + db + "' >'" + out + "' 2>&1") != 0)
            throw std::runtime_error("second server did not start: " + read(out));
        port_ = std::stoi(read(db + "/port"));
        password_ = random_password();
        const std::string sql = std::string("CREATE USER '") + USER +
                                "'@'127.0.0.1' IDENTIFIED BY '" + password_ +
                                "'; GRANT ALL PRIVILEGES ON *.* TO '" + USER + "'@'127.0.0.1';";
        if (run("mariadb --no-defaults --socket='" + db + "/mysqld.sock' -u\"$(id -un)\" -e \"" +
                sql + "\" >>'" + out + "' 2>&1") != 0)
            throw std::runtime_error("account on the second server: " + read(out));
    }

    std::unique_ptr<DriverConnection> connect_server() const {
        ConnectOptions options;
        options.select_database = false;
        options.autocommit = true;
        return open_connection(ConnectionSettings::normalize(settings("")), options);
    }
    static std::string script() {
        return std::string(VELMORA_SOURCE_DIR) + "/scripts/db_server.sh";
    }
    static int run(const std::string& command) { return std::system(command.c_str()); }
    static std::string read(const std::string& file) {
        std::ifstream in(file);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    static std::string random_password() {
        static const char letters[] = "abcdefghijkmnopqrstuvwxyzABCDEFGHJKLMNPQRSTUVWXYZ23456789";
        std::random_device rd;
        std::string out;
        for (int i = 0; i < 20; ++i) out += letters[rd() % (sizeof letters - 1)];
        return out;
    }

    std::filesystem::path dir_;
    int port_ = 0;
    std::string password_;
};

// Drops a remote database when it goes out of scope.
class RemoteDatabase {
  public:
    RemoteDatabase() : name_(RemoteServer::instance().fresh_database()) {}
    ~RemoteDatabase() { RemoteServer::instance().drop(name_); }
    RemoteDatabase(const RemoteDatabase&) = delete;
    RemoteDatabase& operator=(const RemoteDatabase&) = delete;
    const std::string& name() const { return name_; }

  private:
    std::string name_;
};

}  // namespace pos::test
