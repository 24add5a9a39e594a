// mt7netd: our lobby server, run by a hosting player (or by tests).
//   mt7netd [--bind ADDR] [--port N] [--accounts FILE] [--lobby NAME]
//           [--max-clients N] [--max-per-address N] [--login-timeout S]
//           [--iterations N] [--guess-delay-cap S] [--log-lines N]
//       serves until interrupted (on 127.0.0.1 unless --bind names another
//       address); prints "port N" once it listens. An account whose entry
//       takes fewer key derivation rounds than N is upgraded to N at its
//       next login.
//   mt7netd --accounts FILE --add-user NAME [--iterations N]
//       adds or replaces an account; the password is read from standard
//       input (one line) and never shown, logged or stored in clear.
//   mt7netd --accounts FILE --launch-file OUT --user NAME --game NAME
//           --server ADDR --port N
//       writes a launch file with a fresh one-time ticket for NAME.
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "host/mt7_log.h"
#include "host/net/accounts.h"
#include "host/net/launch_file.h"
#include "host/netd/server.h"

namespace {

// Points at main's server from just before the handlers are installed until Run() has returned.
// While it is null a signal does nothing.
NetServer *Running = nullptr;

// Asks the loop to end and does no more: Run() tests its flag between steps and then closes the
// connections itself, outside the handler.
void On_Signal(int)
{
    if (Running)
        Running->Stop();
}

// Numbers stay long until Parse has checked their ranges; main and the two account modes narrow
// them afterwards. Narrowed first, a port of 70000 would pass as 4464 (70000 - 65536).
struct Options {
    std::string bind = "127.0.0.1", accounts, lobby = "Lobby", addUser, launchFile, user, game, server = "127.0.0.1";
    long port = 0;
    long iterations = NF_DEFAULT_ITERATIONS;
    long maxClients = NetServer::Settings().maxClients;
    long loginTimeout = NetServer::Settings().loginTimeoutSeconds;
    long perAddress = NetServer::Settings().maxClientsPerAddress;
    long guessDelayCap = NetServer::Settings().guessDelayMaxSeconds;
    long logLines = NetServer::Settings().logLinesPerMinute;
};

// Reads the arguments in pairs, an option and its value. An unknown option, or a last one without
// a value, fails the whole command line; an option given twice keeps its later value.
bool Parse(int argc, char **argv, Options &o)
{
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (i + 1 >= argc)
            return false;
        std::string v = argv[++i];
        // strtol gives 0 for text that holds no number. The lower bounds of 1 below refuse that
        // for the counts and times, while 0 is a legal port.
        if (a == "--bind") o.bind = v;
        else if (a == "--port") o.port = strtol(v.c_str(), nullptr, 10);
        else if (a == "--accounts") o.accounts = v;
        else if (a == "--lobby") o.lobby = v;
        else if (a == "--max-clients") o.maxClients = strtol(v.c_str(), nullptr, 10);
        else if (a == "--login-timeout") o.loginTimeout = strtol(v.c_str(), nullptr, 10);
        else if (a == "--max-per-address")
            o.perAddress = strtol(v.c_str(), nullptr, 10);
        else if (a == "--guess-delay-cap")
            o.guessDelayCap = strtol(v.c_str(), nullptr, 10);
        else if (a == "--log-lines")
            o.logLines = strtol(v.c_str(), nullptr, 10);
        else if (a == "--add-user") o.addUser = v;
        else if (a == "--iterations") o.iterations = strtol(v.c_str(), nullptr, 10);
        else if (a == "--launch-file") o.launchFile = v;
        else if (a == "--user") o.user = v;
        else if (a == "--game") o.game = v;
        else if (a == "--server") o.server = v;
        else return false;
    }
    // The ranges hold in each mode, also for options the mode does not use. 3000 clients stay
    // under the limit Start() enforces, 4000 - 16 = 3984.
    return o.port >= 0 && o.port <= 65535 && o.iterations >= 1 &&
           o.iterations <= static_cast<long>(NF_MAX_ITERATIONS) && o.maxClients >= 1 && o.maxClients <= 3000 &&
           o.loginTimeout >= 1 && o.loginTimeout <= 3600 && o.perAddress >= 1 && o.perAddress <= 3000 &&
           o.guessDelayCap >= 1 && o.guessDelayCap <= 86400 && o.logLines >= 1 && o.logLines <= 100000;
}

int Add_User(const Options &o)
{
    char line[256];
    if (!fgets(line, sizeof line, stdin)) {
        fprintf(stderr, "mt7netd: no password on standard input\n");
        return 1;
    }
    // Cuts at the first CR or LF, so "secret\r\n" and "secret" give the same password; a last line
    // without a line end stays whole.
    line[strcspn(line, "\r\n")] = '\0';
    // Taken before the buffer is cleared: afterwards line[0] is zero whatever was typed.
    const bool named = Account_Name_Valid(o.addUser.c_str()) && line[0] != '\0';
    NetAccount a;
    bool made = named && Account_Make(o.addUser.c_str(), line, static_cast<uint32_t>(o.iterations), false, a);
    memset(line, 0, sizeof line);
    if (!named) {
        fprintf(stderr, "mt7netd: account not added (a name of letters, digits, '_', '-', '.' and a password)\n");
        return 1;
    }
    // Stands for a failure of Account_Make, after which the store is not tried; Accounts_Store
    // gets the string for a reason of its own.
    std::string cause = "the system gave no random bytes";
    if (!made || !Accounts_Store(o.accounts.c_str(), a, &cause)) {
        fprintf(stderr, "mt7netd: account not added: %s\n", cause.c_str());
        return 1;
    }
    printf("added %s\n", o.addUser.c_str());
    return 0;
}

// Makes a random ticket that serves as the password of a ticket entry (the true passed to
// Account_Make). The entry is stored before the file is written, so that no launch file carries a
// ticket the account book lacks. On_Proof removes the entry at the login that uses it.
int Write_Launch_File(const Options &o)
{
    uint8_t raw[16];
    NetLaunch l;
    l.server = o.server;
    l.port = static_cast<uint16_t>(o.port);
    l.user = o.user;
    l.game = o.game;
    if (!Account_Random(raw, sizeof raw))
        return 1;
    l.ticket = Hex_Encode(raw, sizeof raw);
    NetAccount ticket;
    // Parse lets port 0 through for a listening server, but a client needs a real port to connect
    // to.
    if (o.port == 0 || !Account_Make(o.user.c_str(), l.ticket.c_str(), static_cast<uint32_t>(o.iterations), true, ticket)) {
        fprintf(stderr, "mt7netd: launch file not written (a user name of letters, digits, '_', '-', '.' and a port)\n");
        return 1;
    }
    std::string cause;
    if (!Accounts_Store(o.accounts.c_str(), ticket, &cause)) {
        fprintf(stderr, "mt7netd: launch file not written: %s\n", cause.c_str());
        return 1;
    }
    if (!Launch_Write(o.launchFile.c_str(), l)) {
        fprintf(stderr, "mt7netd: launch file not written: cannot write %s\n", o.launchFile.c_str());
        return 1;
    }
    printf("wrote %s\n", o.launchFile.c_str());
    return 0;
}

}   // namespace

// Returns 0 when done, 1 when the work failed and 2 for a bad command line, a missing --accounts
// included. Adding an account goes before writing a launch file if both are asked for.
int main(int argc, char **argv)
{
    Options o;
    if (!Parse(argc, argv, o)) {
        fprintf(stderr,
                "usage: mt7netd [--bind ADDR] [--port N] [--accounts FILE] [--lobby NAME]\n"
                "               [--max-clients N] [--max-per-address N] [--login-timeout SECONDS]\n"
                "               [--iterations N] [--guess-delay-cap SECONDS] [--log-lines N]\n"
                "       mt7netd --accounts FILE --add-user NAME [--iterations N]\n"
                "       mt7netd --accounts FILE --launch-file OUT --user NAME --game NAME --server ADDR --port N\n");
        return 2;
    }
    if (!o.addUser.empty())
        return o.accounts.empty() ? 2 : Add_User(o);
    if (!o.launchFile.empty())
        return o.accounts.empty() ? 2 : Write_Launch_File(o);
    NetServer server;
    NetServer::Settings s;
    // Start() copies this pointer, not the text, into its own settings. The string belongs to o,
    // which is declared before the server and so outlives it.
    s.bindAddress = o.bind.c_str();
    s.port = static_cast<uint16_t>(o.port);
    s.accountsPath = o.accounts;
    s.lobbyName = o.lobby;
    s.maxClients = static_cast<int>(o.maxClients);
    s.iterations = static_cast<uint32_t>(o.iterations);
    s.loginTimeoutSeconds = static_cast<int>(o.loginTimeout);
    s.maxClientsPerAddress = static_cast<int>(o.perAddress);
    s.guessDelayMaxSeconds = static_cast<int>(o.guessDelayCap);
    s.logLinesPerMinute = static_cast<int>(o.logLines);
    if (!server.Start(s))
        return 1;
    // Start() reads the port back from the socket, so with --port 0 this is the one the system
    // picked.
    printf("port %u\n", server.Port());
    // Into a pipe stdout is buffered: without the flush a program waiting for this line would not
    // see it while the server runs.
    fflush(stdout);
    // Set before the handlers go in; the other way round, a signal in between would find null and
    // be lost.
    Running = &server;
    signal(SIGINT, On_Signal);
    signal(SIGTERM, On_Signal);
    server.Run();
    // The handlers stay installed, and the server is destroyed as main returns: a late signal must
    // not reach it.
    Running = nullptr;
    return 0;
}
