// netchaos: a seeded relay for trying the network library on a bad line.
//   netchaos --server-port N [--port N] [--seed N] [--loss F] [--duplicate F]
//            [--reorder F] [--delay MS] [--jitter MS]
// Listens on 127.0.0.1 and relays to the server on 127.0.0.1; prints
// "port N" once it listens; runs until interrupted.
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "tools/netchaos/relay.h"

namespace {

NetChaos *Running = nullptr;

void On_Signal(int)
{
    if (Running)
        Running->Stop();
}

}   // namespace

int main(int argc, char **argv)
{
    NetChaos::Settings s;
    for (int i = 1; i + 1 < argc; i += 2) {
        std::string a = argv[i];
        const char *v = argv[i + 1];
        if (a == "--server-port") s.serverPort = static_cast<uint16_t>(strtoul(v, nullptr, 10));
        else if (a == "--port") s.listenPort = static_cast<uint16_t>(strtoul(v, nullptr, 10));
        else if (a == "--seed") s.seed = static_cast<uint32_t>(strtoul(v, nullptr, 10));
        else if (a == "--loss") s.loss = atof(v);
        else if (a == "--duplicate") s.duplicate = atof(v);
        else if (a == "--reorder") s.reorder = atof(v);
        else if (a == "--delay") s.delayMs = atoi(v);
        else if (a == "--jitter") s.jitterMs = atoi(v);
        else {
            fprintf(stderr, "netchaos: unknown option %s\n", a.c_str());
            return 2;
        }
    }
    NetChaos relay;
    if (!relay.Start(s))
        return 1;
    printf("port %u\n", relay.Port());
    fflush(stdout);
    Running = &relay;
    signal(SIGINT, On_Signal);
    signal(SIGTERM, On_Signal);
    relay.Run();
    Running = nullptr;
    return 0;
}
