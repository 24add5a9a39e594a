// What a running program holds, read from outside it through /proc: the
// clients connected to an X display and the shared libraries a process has
// mapped. A test counts them across something the program repeats (the
// switches between the front end and the simulation) to see that nothing
// is left open behind it.
#pragma once

#include <sys/types.h>

#include <cstdlib>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

// The clients connected to the local X display `display` (":N", the
// environment's when null): the server's end of each connection is listed
// under the display's socket name in connected state. -1 when the display
// cannot be named or the list cannot be read.
inline int Census_Display_Clients(const char *display = nullptr)
{
    if (!display)
        display = getenv("DISPLAY");
    if (!display || display[0] != ':')
        return -1;
    const std::string number = std::string(display + 1).substr(0, std::string(display + 1).find('.'));
    const std::string socketName = "/tmp/.X11-unix/X" + number;
    std::ifstream unix("/proc/net/unix");
    if (!unix)
        return -1;
    std::string line;
    std::getline(unix, line);   // the heading
    int clients = 0;
    while (std::getline(unix, line)) {
        // Num RefCount Protocol Flags Type St Inode Path
        std::istringstream fields(line);
        std::string num, refs, protocol, flags, type, state, inode, path;
        if (!(fields >> num >> refs >> protocol >> flags >> type >> state >> inode >> path))
            continue;
        const bool connected = state == "03";
        const bool named = path == socketName || path == "@" + socketName;
        clients += connected && named ? 1 : 0;
    }
    return clients;
}

// The shared objects process `pid` has mapped (each file once); -1 when its
// map cannot be read.
inline int Census_Mapped_Libraries(pid_t pid)
{
    std::ifstream maps("/proc/" + std::to_string(pid) + "/maps");
    if (!maps)
        return -1;
    std::set<std::string> libraries;
    std::string line;
    while (std::getline(maps, line)) {
        const size_t slash = line.find('/');
        if (slash == std::string::npos)
            continue;
        const std::string path = line.substr(slash);
        const size_t so = path.rfind(".so");
        if (so != std::string::npos && (so + 3 == path.size() || path[so + 3] == '.'))
            libraries.insert(path);
    }
    return static_cast<int>(libraries.size());
}
