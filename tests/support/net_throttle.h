// ENet's packet throttle seen from a test: the setting the other end of a
// connection gives a peer, and what round trips far above the last make of
// the share of unreliable datagrams the peer sends.
#pragma once

#include <enet/enet.h>

#include <cstdint>

// Services the host once: whether its peer has taken a throttle that never
// slows (the other end's setting comes as a command of the protocol).
inline bool Net_Throttle_Kept(ENetHost *host, ENetPeer *peer)
{
    ENetEvent e;
    while (enet_host_service(host, &e, 0) > 0)
        if (e.type == ENET_EVENT_TYPE_RECEIVE)
            enet_packet_destroy(e.packet);
    return peer->packetThrottleDeceleration == 0;
}

// The peer's throttle after a steady 50 ms and then round trips of a second
// and more, in ENet's scale (ENET_PEER_PACKET_THROTTLE_SCALE: every datagram).
inline uint32_t Net_Throttle_After_Slow_Round_Trips(ENetPeer *peer)
{
    peer->lastRoundTripTime = 50;
    peer->lastRoundTripTimeVariance = 5;
    for (int i = 0; i < 10; ++i)
        enet_peer_throttle(peer, 1000 * (i + 1));
    return peer->packetThrottle;
}
