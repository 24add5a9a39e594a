#include "host/network_api.h"

#include <cstring>

Network_API::~Network_API()
{
    RemovePlayers();
}

NS_PlayerStat *Network_API::AddPlayer(uint16_t id, const char *name, int side)
{
    NS_PlayerStat *entry = new NS_PlayerStat{};
    entry->id = id;
    entry->side = side;
    if (name) {
        strncpy(entry->name, name, sizeof entry->name - 1);
        entry->name[sizeof entry->name - 1] = '\0';
    }
    std::lock_guard<std::mutex> hold(Lock);
    if (Last)
        Last->next = entry;
    else
        First = entry;
    Last = entry;
    entry->next = First;
    return entry;
}

NS_PlayerStat *Network_API::Find(uint16_t id)
{
    NS_PlayerStat *entry = First;
    do {
        if (entry && entry->id == id)
            return entry;
        entry = entry ? entry->next : nullptr;
    } while (entry && entry != First);
    return nullptr;
}

bool Network_API::SetPlayerStats(uint16_t id, const dt_Stats &stats)
{
    std::lock_guard<std::mutex> hold(Lock);
    NS_PlayerStat *entry = Find(id);
    if (!entry)
        return false;
    entry->stats = stats;
    entry->statsReceived = true;
    return true;
}

void Network_API::RemovePlayers()
{
    std::lock_guard<std::mutex> hold(Lock);
    if (Last)
        Last->next = nullptr;   // open the ring
    while (First) {
        NS_PlayerStat *next = First->next;
        delete First;
        First = next;
    }
    Last = nullptr;
}

NS_PlayerStat *Network_API::GetNSPlayerStats()
{
    std::lock_guard<std::mutex> hold(Lock);
    return First;
}

bool Network_API::GetPlayerStat(NS_PlayerStat *entry, dt_Stats *out, bool)
{
    if (!entry || !out)
        return false;
    std::lock_guard<std::mutex> hold(Lock);
    if (!entry->statsReceived)
        return false;
    *out = entry->stats;
    return true;
}

char *Network_API::GetPlayerName(unsigned short id)
{
    std::lock_guard<std::mutex> hold(Lock);
    NS_PlayerStat *entry = Find(id);
    if (!entry)
        return nullptr;
    char *copy = new char[sizeof entry->name];
    memcpy(copy, entry->name, sizeof entry->name);
    return copy;
}

void Network_API::ReleaseString(char *text)
{
    delete[] text;
}

namespace {

// A handful of connections at most are open at once (the lobby's).
constexpr int NETWORK_API_SLOTS = 8;
std::mutex HandleLock;
Network_API *HandleSlots[NETWORK_API_SLOTS] = {};

}   // namespace

Network_API_Handle Register_Network_API(Network_API *api)
{
    if (!api)
        return 0;
    std::lock_guard<std::mutex> hold(HandleLock);
    for (int i = 0; i < NETWORK_API_SLOTS; ++i)
        if (!HandleSlots[i]) {
            HandleSlots[i] = api;
            return static_cast<Network_API_Handle>(i + 1);
        }
    return 0;
}

Network_API *Resolve_Network_API(Network_API_Handle handle)
{
    if (handle == 0 || handle > NETWORK_API_SLOTS)
        return nullptr;
    std::lock_guard<std::mutex> hold(HandleLock);
    return HandleSlots[handle - 1];
}

void Unregister_Network_API(Network_API_Handle handle)
{
    if (handle == 0 || handle > NETWORK_API_SLOTS)
        return;
    std::lock_guard<std::mutex> hold(HandleLock);
    HandleSlots[handle - 1] = nullptr;
}
