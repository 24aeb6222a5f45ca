// The run command's private server stops with the last till that uses it:
// scripts/db_server.sh's join and leave on a real server of the test's own.

#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

extern char** environ;

namespace pos::test {
namespace {

struct Said {
    int status = -1;
    std::string output;
};

Said db_server(const std::string& args) {
    const std::string cmd =
        std::string("bash '") + VELMORA_SOURCE_DIR + "/scripts/db_server.sh' " + args + " 2>&1";
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(cmd.c_str(), "r"), &pclose);
    Said said;
    char buf[256];
    while (std::fgets(buf, sizeof buf, pipe.get()) != nullptr) said.output += buf;
    const int raw = pclose(pipe.release());
    said.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    return said;
}

// A process standing in for another till: alive until it is killed.
pid_t another_till() {
    pid_t pid = 0;
    char sleep_cmd[] = "sleep";
    char seconds[] = "120";
    char* argv[] = {sleep_cmd, seconds, nullptr};
    EXPECT_EQ(posix_spawnp(&pid, "sleep", nullptr, nullptr, argv, environ), 0);
    return pid;
}

class PrivateServerTills : public ::testing::Test {
  protected:
    void SetUp() override {
        char pattern[] = "/tmp/velmora-tills-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        root_ = pattern;
        dir_ = "'" + (root_ / "db").string() + "' ";
        const Said started = db_server("start " + dir_);
        ASSERT_EQ(started.status, 0) << started.output;
    }
    void TearDown() override {
        db_server("stop " + dir_);
        std::filesystem::remove_all(root_);
    }
    bool answers() { return db_server("status " + dir_).status == 0; }

    std::filesystem::path root_;
    std::string dir_;
    const std::string me_ = std::to_string(::getpid());
};

TEST_F(PrivateServerTills, TheLastTillOutStopsTheServerAndACrashedOneDoesNotCount) {
    const pid_t other = another_till();
    ASSERT_GT(other, 0);
    ASSERT_EQ(db_server("join " + dir_ + me_).status, 0);
    ASSERT_EQ(db_server("join " + dir_ + std::to_string(other)).status, 0);

    // This till ends while the other still sells: the server stays.
    EXPECT_EQ(db_server("leave " + dir_ + me_).output,
              "El servidor privado sigue en marcha: otra caja lo está usando.\n");
    EXPECT_TRUE(answers());

    // The other till dies without leaving; the next one out is the last.
    ::kill(other, SIGKILL);
    ::waitpid(other, nullptr, 0);
    ASSERT_EQ(db_server("join " + dir_ + me_).status, 0);
    EXPECT_EQ(db_server("leave " + dir_ + me_).output, "Servidor privado detenido.\n");
    EXPECT_FALSE(answers());
}

}  // namespace
}  // namespace pos::test
