// Our server program (mt7netd, built in MT7_BIN_DIR) for tests: accounts
// added through the program, the password on its standard input, and the
// program serving on a free port of 127.0.0.1 until SIGTERM; our relay
// (netchaos) in front of it.
#pragma once

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "tests/support/test_folders.h"

namespace {

const std::string Netd_Program = std::string(MT7_BIN_DIR) + "/mt7netd";

// Adds an account through the program, the password on its standard input.
inline bool Program_Add_User(const std::string &accounts, const std::string &user, const std::string &password)
{
    std::string command = "'" + Netd_Program + "' --accounts '" + accounts + "' --add-user " + user +
                          " --iterations 64 > /dev/null";
    FILE *in = popen(command.c_str(), "w");
    if (!in)
        return false;
    fprintf(in, "%s\n", password.c_str());
    return pclose(in) == 0;
}

// Starts one of our programs that serves on a port of its choice and names
// it in its first line ("port N"); the port, 0 when none was named.
inline uint16_t Start_Serving(const std::string &program, const std::vector<std::string> &arguments, pid_t &pid)
{
    int out[2];
    if (pipe(out) != 0)
        return 0;
    std::vector<char *> argv;
    argv.push_back(const_cast<char *>(program.c_str()));
    for (const std::string &a : arguments)
        argv.push_back(const_cast<char *>(a.c_str()));
    argv.push_back(nullptr);
    pid = fork();
    if (pid == 0) {
        dup2(out[1], STDOUT_FILENO);
        close(out[0]);
        close(out[1]);
        execv(program.c_str(), argv.data());
        _exit(127);
    }
    close(out[1]);
    FILE *lines = fdopen(out[0], "r");
    unsigned port = 0;
    if (!lines || fscanf(lines, "port %u", &port) != 1)
        port = 0;
    if (lines)
        fclose(lines);
    return static_cast<uint16_t>(port);
}

// The server program on a free port of 127.0.0.1, ended by SIGTERM.
class Netd_Process {
public:
    explicit Netd_Process(const std::string &accounts)
        : Port(Start_Serving(Netd_Program, {"--bind", "127.0.0.1", "--port", "0", "--accounts", accounts, "--iterations", "64"}, Pid))
    {
    }
    // The program's exit status after SIGTERM; -1 when it did not end well.
    int Stop()
    {
        if (Pid <= 0)
            return -1;
        kill(Pid, SIGTERM);
        int status = 0;
        pid_t ended = waitpid(Pid, &status, 0);
        Pid = -1;
        return ended > 0 && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    ~Netd_Process() { Stop(); }

    pid_t Pid = -1;
    uint16_t Port = 0;
};

// Our datagram relay (netchaos) between a player and the server on
// `serverPort`: 5 ms delay and 10 ms jitter, drawn by its seed, and as many
// datagrams lost, doubled and held back (reordered) as the percentages say;
// ended by SIGTERM.
class Chaos_Relay {
public:
    Chaos_Relay(uint16_t serverPort, int seed, int lossPercent = 0, int duplicatePercent = 0, int reorderPercent = 0)
        : Port(Start_Serving(std::string(MT7_BIN_DIR) + "/netchaos",
                             {"--server-port", std::to_string(serverPort), "--seed", std::to_string(seed), "--loss",
                              Fraction(lossPercent), "--duplicate", Fraction(duplicatePercent), "--reorder",
                              Fraction(reorderPercent), "--delay", "5", "--jitter", "10"},
                             Pid))
    {
    }
    ~Chaos_Relay()
    {
        if (Pid > 0) {
            kill(Pid, SIGTERM);
            waitpid(Pid, nullptr, 0);
        }
    }

    pid_t Pid = -1;
    uint16_t Port = 0;

private:
    static std::string Fraction(int percent) { return std::to_string(percent / 100.0); }
};

}   // namespace
