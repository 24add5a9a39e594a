// A chat flood against our server, for the tests that measure what it
// costs: the chat line a flooder repeats, and listeners serviced on a
// thread of their own at a player's pace.
#pragma once

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>
#include <vector>

#include "tests/support/net_raw_client.h"

// A chat line to everyone in the lobby.
inline NetFrame Chat_Frame(const char *text)
{
    NetFrame chat = Frame_Lobby(NF_MSG_CHAT);
    BodyWriter w(chat);
    w.U8(NF_CHAT_ALL);
    w.U16(0);
    w.String(text);
    return chat;
}

// Services a client's host for up to `waitMs` (0: what has come): packets
// are freed, the server's goodbye is noted.
inline void Net_Drain(Raw_Client &c, int waitMs = 0)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMs);
    ENetEvent e;
    for (;;) {
        const bool waiting = std::chrono::steady_clock::now() < end;
        if (enet_host_service(c.Host, &e, waiting ? 1 : 0) <= 0) {
            if (!waiting)
                return;
            continue;
        }
        if (e.type == ENET_EVENT_TYPE_DISCONNECT)
            c.Disconnected = true;
        else if (e.type == ENET_EVENT_TYPE_RECEIVE)
            enet_packet_destroy(e.packet);
    }
}

// Listeners that take what the server sends them, counting the frames,
// until the pump goes.
class Listener_Pump {
public:
    explicit Listener_Pump(std::vector<std::unique_ptr<Raw_Client>> &listeners)
        : Thread([this, &listeners] {
              ENetEvent e;
              while (!Done.load()) {
                  for (auto &l : listeners)
                      while (enet_host_service(l->Host, &e, 0) > 0)
                          if (e.type == ENET_EVENT_TYPE_RECEIVE) {
                              Heard.fetch_add(1);
                              enet_packet_destroy(e.packet);
                          }
                  // Listeners at a player's pace, leaving the server its core.
                  std::this_thread::sleep_for(std::chrono::milliseconds(1));
              }
          })
    {
    }
    ~Listener_Pump() { Stop(); }
    void Stop()
    {
        Done.store(true);
        if (Thread.joinable())
            Thread.join();
    }

    std::atomic<int> Heard{0};

private:
    std::atomic<bool> Done{false};
    std::thread Thread;
};
