// Runs the qrt812 executable in a scratch folder of its own, as a user or a script would.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <csignal>
#include <poll.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace qrt::clitest {

namespace fs = std::filesystem;

struct Result {
    int status = -1;
    std::string out;  // standard output
    std::string err;  // standard error
};

inline std::string slurp(const fs::path& p)
{
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// qrt812-sim serving a pseudo-terminal with the given fault switches, for as long as the
// object lives: what a user starts beside qrt812 to try it on a bad line.
class SimulatorProcess {
public:
    explicit SimulatorProcess(const std::vector<std::string>& switches)
    {
        int out[2];
        if (::pipe(out) != 0)
            return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, out[1], 1);
        posix_spawn_file_actions_addclose(&actions, out[0]);
        std::vector<std::string> args{QRT812_SIM_EXE, "--pty"};
        args.insert(args.end(), switches.begin(), switches.end());
        std::vector<char*> argv;
        for (auto& a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        if (posix_spawn(&pid_, QRT812_SIM_EXE, &actions, nullptr, argv.data(), environ) != 0)
            pid_ = -1;
        posix_spawn_file_actions_destroy(&actions);
        ::close(out[1]);
        // Its first line is the terminal to open.
        pollfd p{out[0], POLLIN, 0};
        char ch;
        while (pid_ > 0 && ::poll(&p, 1, 5000) == 1 && ::read(out[0], &ch, 1) == 1 && ch != '\n')
            path_ += ch;
        ::close(out[0]);
    }
    ~SimulatorProcess()
    {
        if (pid_ > 0) {
            ::kill(pid_, SIGTERM);
            ::waitpid(pid_, nullptr, 0);
        }
    }
    SimulatorProcess(const SimulatorProcess&) = delete;
    SimulatorProcess& operator=(const SimulatorProcess&) = delete;

    // The pseudo-terminal, empty when the simulator did not start.
    const std::string& path() const { return path_; }

private:
    pid_t pid_ = -1;
    std::string path_;
};

class CliFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        dir_ = fs::temp_directory_path() / ("qrt812-cli-" + std::to_string(::getpid()) + "-" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }

    // Settings (the language) stay inside the scratch folder.
    Result run(const std::string& args)
    {
        Result r;
        const fs::path err = dir_ / "stderr.txt";
        const std::string command = "XDG_CONFIG_HOME=" + dir_.string() + " " + std::string(QRT812_EXE) + " " +
                                    args + " 2>" + err.string();
        FILE* pipe = popen(command.c_str(), "r");
        if (!pipe)
            return r;
        std::array<char, 4096> buf{};
        size_t n;
        while ((n = fread(buf.data(), 1, buf.size(), pipe)) > 0)
            r.out.append(buf.data(), n);
        const int st = pclose(pipe);
        r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
        r.err = slurp(err);
        return r;
    }

    std::string path(const std::string& name) const { return (dir_ / name).string(); }

    void write_text(const std::string& name, const std::string& text) const
    {
        std::ofstream(dir_ / name, std::ios::binary) << text;
    }

    fs::path dir_;
};

}  // namespace qrt::clitest
