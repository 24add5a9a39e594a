// The launch file: what a web launch and the player's own connection read to
// join a game without asking (server address and port, user, game, and a
// one-time ticket that stands for the password once). mt7netd --launch-file
// writes it (mode 0600); the library reads it. Text, one "key=value" a line:
// server, port, user, game, ticket. Pure functions over bytes; any thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "host/net/netfunc_codes.h"

struct NetLaunch {
    std::string server;   // a host name or dotted address
    uint16_t port = 0;
    std::string user;
    std::string game;
    std::string ticket;   // hex, 32 digits
};

// False (with a log line) when a line is not "key=value", a key is unknown
// or given twice, a value is out of its range, or a field is missing.
bool Launch_Parse(const uint8_t *bytes, size_t length, NetLaunch &out);
std::string Launch_Format(const NetLaunch &launch);
bool Launch_Read(const char *path, NetLaunch &out);
bool Launch_Write(const char *path, const NetLaunch &launch);
