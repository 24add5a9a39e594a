// The network library as the lobby includes it: the host's NETFunc (the
// library object, its records, messages and statics) and the parts of its
// interface that are built with the lobby: the owning list of records and
// the list handler that mirrors one of the library's lists (clear, store and
// remove messages turned into Insert, Delete, Change and Destroy calls).
// The handler's Handle and its destructor are the lobby's, per record type:
// nf_ListCodes<T> names the codes of the list a record type mirrors.
// UI thread only.
#pragma once

#include <list>

#include "host/mt7_log.h"
#include "host/net/netfunc.h"

// An owning list of records, in arrival order.
template <class T>
class NETFunc::List {
public:
    virtual ~List() { Free_Items(); }
    // Deletes every item and empties the list.
    void Free_Items()
    {
        for (T *item : m_items)
            delete item;
        m_items.clear();
    }
    std::list<T *> m_items;
};

// The message codes of the library list that records of type T mirror.
// Lists the lobby fills itself (from files or the transports) take none:
// their handler lets every message pass.
template <class T>
struct nf_ListCodes {
    static const bool mirrored = false;
    static const uint16_t clear = 0, store = 0, change = 0, remove = 0;
};

class nf_AIPlayer;
class nf_PlayerStat;

template <>
struct nf_ListCodes<nf_AIPlayer> {
    static const bool mirrored = true;
    static const uint16_t clear = NF_MSG_AIPLAYERS_CLEAR, store = NF_MSG_AIPLAYER_STORE,
                          change = NF_MSG_AIPLAYER_CHANGE, remove = NF_MSG_AIPLAYER_REMOVE;
};

template <>
struct nf_ListCodes<nf_PlayerStat> {
    static const bool mirrored = true;
    static const uint16_t clear = NF_MSG_STATS_CLEAR, store = NF_MSG_STAT_STORE, change = NF_MSG_STAT_CHANGE,
                          remove = NF_MSG_STAT_REMOVE;
};

// The library's servers, once a transport is chosen; a store of a known
// server's key refreshes its row.
template <>
struct nf_ListCodes<NETFunc::Server> {
    static const bool mirrored = true;
    static const uint16_t clear = NF_MSG_SERVERS_CLEAR, store = NF_MSG_SERVERS_STORE,
                          change = NF_MSG_SERVERS_STORE, remove = NF_MSG_SERVERS_REMOVE;
};

// The server's lobbies and games (session records).
template <>
struct nf_ListCodes<NETFunc::Lobby> {
    static const bool mirrored = true;
    static const uint16_t clear = NF_MSG_LOBBIES_CLEAR, store = NF_MSG_LOBBIES_STORE,
                          change = NF_MSG_LOBBIES_STORE, remove = NF_MSG_LOBBIES_REMOVE;
};
template <>
struct nf_ListCodes<NETFunc::Game> {
    static const bool mirrored = true;
    static const uint16_t clear = NF_MSG_GAMES_CLEAR, store = NF_MSG_GAMES_STORE, change = NF_MSG_GAMES_STORE,
                          remove = NF_MSG_GAMES_REMOVE;
};

// The players of a followed session; a player's own record (0x2B64) is a
// change of his row.
template <>
struct nf_ListCodes<NETFunc::Player> {
    static const bool mirrored = true;
    static const uint16_t clear = NF_MSG_PLAYERS_CLEAR, store = NF_MSG_PLAYERS_STORE,
                          change = NF_MSG_PLAYER_RECORD, remove = NF_MSG_PLAYERS_REMOVE;
};

// How a list message's body reads. Read takes the record of a store or a
// remove (false: it does not read whole); ListKey gives the key of the
// list a message belongs to (false: the message names none, so it is for
// every list of its codes). The lobby's records unpack their packet.
template <class T>
struct nf_ListRecordIO {
    static bool Read(T &record, bool, const uint8_t *body, int size)
    {
        record.SetPacked(body, size);
        record.Unpack();
        return record.IsValid();
    }
    static bool ListKey(uint16_t, const uint8_t *, int, NETFunc::KeyStruct &) { return false; }
};

// A key as it travels (u16 length, 14 bytes) from a reader.
inline bool nf_ReadKey(BodyReader &r, NETFunc::KeyStruct &key)
{
    NetKey k;
    if (!r.Key(k) || k.length > NF_KEY_BYTES)
        return false;
    key = NETFunc::KeyStruct{};
    key.len = k.length;
    for (int i = 0; i < NF_KEY_BYTES; ++i)
        key.buf[i] = k.bytes[i];
    return true;
}

template <>
struct nf_ListRecordIO<NETFunc::Server> {
    static bool Read(NETFunc::Server &record, bool, const uint8_t *body, int size)
    {
        return record.Read(body, size);
    }
    static bool ListKey(uint16_t, const uint8_t *, int, NETFunc::KeyStruct &) { return false; }
};

// A session's store carries its whole record, its remove its key alone.
template <class S>
struct nf_SessionRecordIO {
    static bool Read(S &record, bool remove, const uint8_t *body, int size)
    {
        BodyReader r(body, size);
        if (!remove)
            return record.Read(r);
        NETFunc::KeyStruct key;
        if (!nf_ReadKey(r, key))
            return false;
        record.SetKey(&key);
        return true;
    }
    static bool ListKey(uint16_t, const uint8_t *, int, NETFunc::KeyStruct &) { return false; }
};
template <>
struct nf_ListRecordIO<NETFunc::Lobby> : nf_SessionRecordIO<NETFunc::Lobby> {};
template <>
struct nf_ListRecordIO<NETFunc::Game> : nf_SessionRecordIO<NETFunc::Game> {};

// Player messages name their list: the clear and the remove first, the
// store inside the player record.
template <>
struct nf_ListRecordIO<NETFunc::Player> {
    static bool Read(NETFunc::Player &record, bool remove, const uint8_t *body, int size)
    {
        NETFunc::KeyStruct list, key;
        if (!remove)
            return record.Read(body, size, list);
        BodyReader r(body, size);
        if (!nf_ReadKey(r, list) || !nf_ReadKey(r, key))
            return false;
        record.SetKey(&key);
        return true;
    }
    static bool ListKey(uint16_t code, const uint8_t *body, int size, NETFunc::KeyStruct &list)
    {
        if (code == NF_MSG_PLAYERS_STORE || code == NF_MSG_PLAYER_RECORD) {
            NETFunc::Player scratch;
            return scratch.Read(body, size, list);
        }
        BodyReader r(body, size);
        return nf_ReadKey(r, list);
    }
};

// Mirrors one list of the library; a derived list box implements the four
// notifications. Insert and Change get the item that stays in the list;
// Delete gets a scratch record whose key names the row (never keep it);
// Destroy comes while the items still exist. Items are found by key, front
// to back.
template <class T>
class NETFunc::ListHandler : public NETFunc::MessageHandler, public NETFunc::List<T>, public NETFunc::Key {
public:
    ListHandler() { SetKey(); }
    bool Handle(NETFunc::Message *message) override;
    ~ListHandler() override = default;
    virtual void Insert(T *item) = 0;
    virtual void Delete(T *item) = 0;
    virtual void Change(T *item) = 0;
    virtual void Destroy() = 0;
    using NETFunc::Key::SetKey;
    void SetKey() override {}

    // The first item whose key equals the record's, or null.
    T *Find(const NETFunc::Key *key)
    {
        for (T *item : this->m_items)
            if (item && key->Equals(item))
                return item;
        return nullptr;
    }

private:
    bool Apply(NETFunc::Message *message);
    void Store(const T &record);
    void Remove(T &record);
};

template <class T>
bool NETFunc::ListHandler<T>::Handle(NETFunc::Message *message)
{
    typedef nf_ListCodes<T> Codes;
    if constexpr (!Codes::mirrored) {
        (void)message;
        return false;
    } else {
        return message && Apply(message);
    }
}

template <class T>
bool NETFunc::ListHandler<T>::Apply(NETFunc::Message *message)
{
    typedef nf_ListCodes<T> Codes;
    typedef nf_ListRecordIO<T> IO;
    const uint16_t code = message->GetCode();
    if (code != Codes::clear && code != Codes::store && code != Codes::change && code != Codes::remove)
        return false;
    // The body's length travels in its low byte; the packet takes at most
    // its 248 bytes.
    const int size = static_cast<int>(message->GetBodySize() & 0xFF);
    // A handler with a key mirrors that list only.
    NETFunc::KeyStruct list;
    if (this->GetKey() && IO::ListKey(code, message->GetBody(), size, list)) {
        NETFunc::Key named(list);
        if (!this->Equals(&named))
            return false;
    }
    if (code == Codes::clear) {
        Destroy();
        this->Free_Items();
        return true;
    }
    const bool store = code == Codes::store || code == Codes::change;
    T record;
    if (!IO::Read(record, !store, message->GetBody(), size) || !record.GetKey()) {
        mt7_log(MT7_LOG_ERROR, "lobby: a list record of message 0x%04X does not read; ignored", code);
        return true;
    }
    if (store)
        Store(record);
    else
        Remove(record);
    return true;
}

template <class T>
void NETFunc::ListHandler<T>::Store(const T &record)
{
    if (T *item = Find(&record)) {
        *item = record;
        Change(item);
        return;
    }
    T *copy = new T(record);
    this->m_items.push_back(copy);
    Insert(copy);
}

template <class T>
void NETFunc::ListHandler<T>::Remove(T &record)
{
    Delete(&record);
    for (auto it = this->m_items.begin(); it != this->m_items.end(); ++it) {
        if (*it && record.Equals(*it)) {
            delete *it;
            this->m_items.erase(it);
            return;
        }
    }
}
