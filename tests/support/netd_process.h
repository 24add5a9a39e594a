// Our server program (mt7netd, built in MT7_BIN_DIR) for tests: accounts
// added through the program, the password on its standard input, and the
// program serving on a free port of 127.0.0.1 until SIGTERM.
#pragma once

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string>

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

// The server program on a free port of 127.0.0.1, ended by SIGTERM.
class Netd_Process {
public:
    explicit Netd_Process(const std::string &accounts)
    {
        int out[2];
        if (pipe(out) != 0)
            return;
        Pid = fork();
        if (Pid == 0) {
            dup2(out[1], STDOUT_FILENO);
            close(out[0]);
            close(out[1]);
            execl(Netd_Program.c_str(), "mt7netd", "--bind", "127.0.0.1", "--port", "0", "--accounts",
                  accounts.c_str(), static_cast<char *>(nullptr));
            _exit(127);
        }
        close(out[1]);
        // Its first line names the port it listens on.
        FILE *lines = fdopen(out[0], "r");
        unsigned port = 0;
        if (lines && fscanf(lines, "port %u", &port) == 1)
            Port = static_cast<uint16_t>(port);
        if (lines)
            fclose(lines);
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

}   // namespace
