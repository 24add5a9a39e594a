// A server that never answers, for tests of what waits on one: a datagram
// socket on 127.0.0.1 (a free port) that reads nothing, so a connection
// request sent there neither arrives at a server nor is refused.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>

class Silent_Server {
public:
    Silent_Server()
    {
        m_socket = socket(AF_INET, SOCK_DGRAM, 0);
        sockaddr_in at{};
        at.sin_family = AF_INET;
        at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t size = sizeof at;
        if (m_socket >= 0 && bind(m_socket, reinterpret_cast<sockaddr *>(&at), sizeof at) == 0 &&
            getsockname(m_socket, reinterpret_cast<sockaddr *>(&at), &size) == 0)
            Port = ntohs(at.sin_port);
    }
    ~Silent_Server()
    {
        if (m_socket >= 0)
            close(m_socket);
    }
    Silent_Server(const Silent_Server &) = delete;
    Silent_Server &operator=(const Silent_Server &) = delete;

    // 0 when no socket could be had.
    uint16_t Port = 0;

private:
    int m_socket = -1;
};
