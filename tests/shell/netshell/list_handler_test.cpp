// The list handlers that mirror the library's lists (AI players,
// statistics, games, lobbies, the players of a session): which codes each takes, a store for a known key as a change, the
// removal by key (Delete before the item goes), the clear (Destroy while
// the items exist), malformed bodies, and the lists filled locally.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "shell/netshell/list_records.h"
#include "shell/netshell/setup_records.h"
#include "tests/support/log_capture.h"

namespace {

// Writes every callback down as text, in call order. Tests compare the whole of Calls, so a
// callback that is missing, doubled or out of turn fails as surely as a wrong one.
template <class T>
struct Recording_List : NETFunc::ListHandler<T> {
    void Insert(T *item) override { Calls.push_back("insert " + std::string(item->GetName())); }
    void Delete(T *item) override
    {
        // Called while the item is still in the list, with a record of its own.
        bool inList = false;
        // Compares addresses, not keys. A record read from the message has the same key as the
        // stored one but is a different object, and only the stored one earns the "(the list's)"
        // mark.
        for (T *x : this->m_items)
            inList = inList || (x == item);
        Calls.push_back(std::string("delete ") + item->GetName() + (inList ? " (the list's)" : "") + " with " +
                        std::to_string(this->m_items.size()));
    }
    void Change(T *item) override { Calls.push_back("change " + std::string(item->GetName())); }
    // The count shows when the call comes: "destroy with 2" means that the two items were still
    // there.
    void Destroy() override { Calls.push_back("destroy with " + std::to_string(this->m_items.size())); }
    std::vector<std::string> Names() const
    {
        std::vector<std::string> names;
        for (T *x : this->m_items)
            names.push_back(x->GetName());
        return names;
    }
    std::vector<std::string> Calls;
};

// Builds a message the way a sender would: fill a record, pack it, and take the packed body. Pack
// has to come after the setters, as it writes their values into m_body. The key's first byte is
// the same for both record types; within one list the id is enough to tell records apart.
template <class T>
NETFunc::Message Message_Of(uint16_t code, uint8_t id, const char *name, int group = 0)
{
    T record;
    NETFunc::KeyStruct key;
    key.len = 2;
    key.buf[0] = NF_KEY_AI_PLAYER;
    key.buf[1] = id;
    record.SetKey(&key);
    record.SetName(name);
    record.SetGroup(static_cast<char>(group));
    record.Pack();
    return NETFunc::Message(code, record.m_body, record.m_size, NF_LOBBY_MESSAGE_ID);
}

// The two flags are the results expected from Handle: true if that list takes the code, false if
// it leaves the message to others.
struct Codes_Case {
    uint16_t code;
    bool ai, stat;
};

TEST(LobbyListHandlers, EachListTakesItsOwnCodes)
{
    // Four codes belong to the AI players, the next four to the statistics, and the last three to
    // neither list.
    const Codes_Case cases[] = {
        {0x016E, true, false}, {0x116E, true, false}, {0x126E, true, false}, {0x136E, true, false},
        {0x146E, false, true}, {0x156E, false, true}, {0x166E, false, true}, {0x1D6E, false, true},
        {0x0A6E, false, false}, {0x096E, false, false}, {0x2B6E, false, false},
    };
    for (const Codes_Case &c : cases) {
        // Both lists are made anew for each code, so a store or clear from one case cannot affect
        // the next.
        Recording_List<nf_AIPlayer> ai;
        Recording_List<nf_PlayerStat> stats;
        NETFunc::Message a = Message_Of<nf_AIPlayer>(c.code, 1, "x");
        NETFunc::Message s = Message_Of<nf_PlayerStat>(c.code, 1, "x");
        EXPECT_EQ(ai.Handle(&a), c.ai) << std::hex << c.code;
        EXPECT_EQ(stats.Handle(&s), c.stat) << std::hex << c.code;
    }
    Recording_List<nf_PlayerSetup> setups;
    Recording_List<nf_GameSetup> games;
    NETFunc::Message any = Message_Of<nf_AIPlayer>(NF_MSG_AIPLAYER_STORE, 1, "x");
    EXPECT_FALSE(setups.Handle(&any));
    EXPECT_FALSE(games.Handle(&any));
    // A null message is refused like a foreign code, not dereferenced.
    EXPECT_FALSE(setups.Handle(nullptr));
}

TEST(LobbyListHandlers, StoresAppendOrChangeAndRemovalsGoByKey)
{
    Recording_List<nf_PlayerStat> list;
    NETFunc::Message one = Message_Of<nf_PlayerStat>(NF_MSG_STAT_STORE, 1, "one");
    // This change names a key the list does not have yet, so it is expected to append. The key
    // decides between insert and change, not the code.
    NETFunc::Message two = Message_Of<nf_PlayerStat>(NF_MSG_STAT_CHANGE, 2, "two");
    NETFunc::Message oneAgain = Message_Of<nf_PlayerStat>(NF_MSG_STAT_CHANGE, 1, "uno");
    NETFunc::Message dropOne = Message_Of<nf_PlayerStat>(NF_MSG_STAT_REMOVE, 1, "gone");
    NETFunc::Message dropNone = Message_Of<nf_PlayerStat>(NF_MSG_STAT_REMOVE, 9, "nobody");
    EXPECT_TRUE(list.Handle(&one));
    EXPECT_TRUE(list.Handle(&two));
    EXPECT_TRUE(list.Handle(&oneAgain));
    EXPECT_EQ(list.Names(), (std::vector<std::string>{"uno", "two"}));
    // The removal counts as handled although no item has the key. Delete is still called, as the
    // log below shows, and the list keeps its two items.
    EXPECT_TRUE(list.Handle(&dropNone));
    EXPECT_EQ(list.Names().size(), 2u);
    EXPECT_TRUE(list.Handle(&dropOne));
    EXPECT_EQ(list.Names(), (std::vector<std::string>{"two"}));
    // "delete gone" carries the name from the removal message, not the stored "uno", and has no
    // "(the list's)" mark: the callback gets a record read from the message. An override must
    // therefore look up its own entry by key, not by pointer.
    EXPECT_EQ(list.Calls, (std::vector<std::string>{"insert one", "insert two", "change uno",
                                                     "delete nobody with 2", "delete gone with 2"}));
}

TEST(LobbyListHandlers, AClearCallsDestroyOnceEvenOnAnEmptyList)
{
    Recording_List<nf_AIPlayer> list;
    // A clear needs no body; the code says it all.
    NETFunc::Message clear(NF_MSG_AIPLAYERS_CLEAR, NF_LOBBY_MESSAGE_ID);
    EXPECT_TRUE(list.Handle(&clear));
    NETFunc::Message a = Message_Of<nf_AIPlayer>(NF_MSG_AIPLAYER_STORE, 1, "a");
    NETFunc::Message b = Message_Of<nf_AIPlayer>(NF_MSG_AIPLAYER_CHANGE, 2, "b");
    list.Handle(&a);
    list.Handle(&b);
    EXPECT_TRUE(list.Handle(&clear));
    EXPECT_TRUE(list.m_items.empty());
    // The first clear finds nothing to remove and calls Destroy all the same, with 0 items. The
    // second calls it once with both items present, and the list is empty afterwards.
    EXPECT_EQ(list.Calls, (std::vector<std::string>{"destroy with 0", "insert a", "insert b", "destroy with 2"}));
}

TEST(LobbyListHandlers, AMalformedBodyChangesNothing)
{
    Recording_List<nf_PlayerStat> list;
    NETFunc::Message good = Message_Of<nf_PlayerStat>(NF_MSG_STAT_STORE, 1, "one");
    list.Handle(&good);
    Log_Capture log;
    // The lengths run from no body at all to one that lacks just its last five bytes, so a record
    // that is nearly whole must be refused too.
    for (uint32_t n : {0u, 5u, 20u, good.GetBodySize() - 5}) {
        NETFunc::Message cut(NF_MSG_STAT_STORE, good.GetBody(), static_cast<int>(n), NF_LOBBY_MESSAGE_ID);
        NETFunc::Message cutDrop(NF_MSG_STAT_REMOVE, good.GetBody(), static_cast<int>(n), NF_LOBBY_MESSAGE_ID);
        // True means that the code belongs to this list, not that the body could be read. A cut
        // message is used up here, with no callback and no change to the items.
        EXPECT_TRUE(list.Handle(&cut)) << n;
        EXPECT_TRUE(list.Handle(&cutDrop)) << n;
    }
    EXPECT_EQ(list.Names(), (std::vector<std::string>{"one"}));
    EXPECT_EQ(list.Calls, (std::vector<std::string>{"insert one"}));
    EXPECT_TRUE(log.Contains("does not read"));
}

TEST(LobbyListHandlers, TheLibrarysDispatchReachesARegisteredList)
{
    NETFunc net;
    Recording_List<nf_AIPlayer> list;
    // The message is made on the heap and deleted by the test after the dispatch, so HandleMessage
    // must not free it.
    NETFunc::Message *m = new NETFunc::Message(Message_Of<nf_AIPlayer>(NF_MSG_AIPLAYER_STORE, 3, "bot"));
    EXPECT_TRUE(net.HandleMessage(m));
    delete m;
    EXPECT_EQ(list.Names(), (std::vector<std::string>{"bot"}));
    // The list was never registered by hand, so it has been receiving messages since its
    // construction. After this call the dispatch passes it by, and "late" does not arrive.
    list.Unregister();
    NETFunc::Message again = Message_Of<nf_AIPlayer>(NF_MSG_AIPLAYER_STORE, 4, "late");
    net.HandleMessage(&again);
    EXPECT_EQ(list.Names().size(), 1u);
}

}   // namespace

namespace {

NETFunc::KeyStruct Key_Of(uint8_t kind, uint8_t id)
{
    NETFunc::KeyStruct key;
    key.len = 2;
    key.buf[0] = kind;
    key.buf[1] = id;
    return key;
}

// The library's key and the wire's key are different types with the same content. All NF_KEY_BYTES
// bytes are copied, not just the used ones; the length tells how many count.
NetKey Wire_Key(const NETFunc::KeyStruct &key)
{
    NetKey k;
    k.length = key.len;
    for (int i = 0; i < NF_KEY_BYTES; ++i)
        k.bytes[i] = key.buf[i];
    return k;
}

// Takes just the code and the written part of the body, so a frame built with BodyWriter can be
// given straight to a list's Handle.
NETFunc::Message From_Frame(const NetFrame &f)
{
    return NETFunc::Message(f.code, f.body, f.size, 0);
}

// A session record as the server sends it: key, name, players, limit,
// groups, flags, host, user field.
NETFunc::Message Session_Store(uint16_t code, uint8_t kind, uint8_t id, const char *name)
{
    NetFrame f = Frame_Lobby(code);
    BodyWriter w(f);
    const uint8_t field[NF_USER_FIELD_BYTES] = {};
    w.Key(Wire_Key(Key_Of(kind, id)));
    w.String(name);
    // One player of at most 8, two groups, no flags, host 1. The widths belong to the layout:
    // writing one of these fields in another size would shift everything after it.
    w.U16(1);
    w.U16(8);
    w.U8(2);
    w.U8(0);
    w.U16(1);
    w.Raw(field, sizeof field);
    return From_Frame(f);
}

// Writes the keys one after another without a count, so their number follows from the size of the
// body. An empty vector gives an empty body, as the clear of the games uses.
NETFunc::Message Keys_Message(uint16_t code, std::vector<NETFunc::KeyStruct> keys)
{
    NetFrame f = Frame_Lobby(code);
    BodyWriter w(f);
    for (const NETFunc::KeyStruct &k : keys)
        w.Key(Wire_Key(k));
    return From_Frame(f);
}

// A player record of a list (fixed part, then name, no setup, no blob).
NETFunc::Message Player_Store(uint16_t code, const NETFunc::KeyStruct &list, uint8_t id, const char *name)
{
    NetFrame f = Frame_Lobby(code);
    BodyWriter w(f);
    const NETFunc::KeyStruct key = Key_Of(NF_KEY_PLAYER, id);
    // The list key sits in a field of fixed width, given by the distance between the two offsets.
    // The array starts as zeros and the loop stops at the shorter of key and field, so a 2-byte
    // key leaves the rest zero.
    uint8_t listBytes[NF_PREC_PLAYERKEY - NF_PREC_LISTKEY] = {};
    for (int i = 0; i < list.len && i < static_cast<int>(sizeof listBytes); ++i)
        listBytes[i] = list.buf[i];
    w.U16(id);
    w.U8(0);
    w.U8(0);
    w.U32(0);
    w.U16(20);
    // Both key lengths come before the bytes of either key. The bytes are then written at full
    // width, so only these lengths tell a reader how much of each field is used.
    w.U16(key.len);
    w.U16(list.len);
    w.Raw(listBytes, sizeof listBytes);
    w.Raw(key.buf, NF_KEY_BYTES);
    w.String(name);
    w.U8(0);
    w.U8(0);
    return From_Frame(f);
}

TEST(LobbyListHandlers, GamesAndLobbiesFollowTheirStoresRemovalsAndClears)
{
    Recording_List<NETFunc::Game> games;
    Recording_List<NETFunc::Lobby> lobbies;
    NETFunc::Message duel = Session_Store(NF_MSG_GAMES_STORE, NF_KEY_GAME, 1, "Duel");
    NETFunc::Message melee = Session_Store(NF_MSG_GAMES_STORE, NF_KEY_GAME, 2, "Melee");
    NETFunc::Message renamed = Session_Store(NF_MSG_GAMES_STORE, NF_KEY_GAME, 1, "Duel at noon");
    NETFunc::Message gone = Keys_Message(NF_MSG_GAMES_REMOVE, {Key_Of(NF_KEY_GAME, 2)});
    NETFunc::Message clear = Keys_Message(NF_MSG_GAMES_CLEAR, {});
    NETFunc::Message hall = Session_Store(NF_MSG_LOBBIES_STORE, NF_KEY_LOBBY, 1, "Hall");
    // The order matters: "Duel at noon" has the key of "Duel" and must arrive after it to count as
    // a change, and the removal needs "Melee" to be there.
    for (NETFunc::Message *m : {&duel, &melee, &renamed, &gone})
        EXPECT_TRUE(games.Handle(m)) << std::hex << m->GetCode();
    // Games and lobbies have records of the same layout, so the code alone keeps them apart; each
    // list must refuse the other's store.
    EXPECT_FALSE(lobbies.Handle(&duel));
    EXPECT_FALSE(games.Handle(&hall));
    EXPECT_TRUE(lobbies.Handle(&hall));
    EXPECT_EQ(games.Names(), (std::vector<std::string>{"Duel at noon"}));
    EXPECT_EQ(lobbies.Names(), (std::vector<std::string>{"Hall"}));
    EXPECT_TRUE(games.Handle(&clear));
    EXPECT_TRUE(games.Names().empty());
    // A removal carries keys only, so the record given to Delete has an empty name. That is why
    // two spaces stand between "delete" and "with".
    EXPECT_EQ(games.Calls, (std::vector<std::string>{"insert Duel", "insert Melee", "change Duel at noon",
                                                     "delete  with 2", "destroy with 1"}));

    // A record cut short changes nothing.
    for (uint32_t size : {0u, 5u, 20u}) {
        // The list takes the code even with a body too short to read, but adds nothing. It was
        // cleared before, so a single item would show the mistake.
        NETFunc::Message cut(NF_MSG_GAMES_STORE, duel.GetBody(), static_cast<int>(size), 0);
        EXPECT_TRUE(games.Handle(&cut)) << size;
    }
    EXPECT_TRUE(games.Names().empty());
}

TEST(LobbyListHandlers, APlayerListWithAKeyMirrorsItsSessionOnly)
{
    NETFunc::KeyStruct ours = Key_Of(NF_KEY_PLAYER_LIST, 7), theirs = Key_Of(NF_KEY_PLAYER_LIST, 8);
    Recording_List<NETFunc::Player> players;
    // Setting a key narrows the list to messages for that player list. The second list below gets
    // no key and so takes all of them.
    players.SetKey(&ours);
    Recording_List<NETFunc::Player> every;
    NETFunc::Message ann = Player_Store(NF_MSG_PLAYERS_STORE, ours, 1, "Ann");
    NETFunc::Message bob = Player_Store(NF_MSG_PLAYERS_STORE, ours, 2, "Bob");
    NETFunc::Message elsewhere = Player_Store(NF_MSG_PLAYERS_STORE, theirs, 3, "Cy");
    NETFunc::Message annAgain = Player_Store(NF_MSG_PLAYER_RECORD, ours, 1, "Ann B");
    // The first key names the player list and the one after it the player to remove, so a list can
    // tell whether the message is meant for it before it looks at the player.
    NETFunc::Message bobGoes = Keys_Message(NF_MSG_PLAYERS_REMOVE, {ours, Key_Of(NF_KEY_PLAYER, 2)});
    NETFunc::Message theirsClear = Keys_Message(NF_MSG_PLAYERS_CLEAR, {theirs});
    NETFunc::Message oursClear = Keys_Message(NF_MSG_PLAYERS_CLEAR, {ours});
    for (NETFunc::Message *m : {&ann, &bob, &elsewhere, &annAgain, &bobGoes}) {
        // Only the record for the other player list is expected to be refused by the keyed list.
        // The unkeyed one takes all five, which leaves it with Cy as well.
        EXPECT_EQ(players.Handle(m), m != &elsewhere) << std::hex << m->GetCode();
        EXPECT_TRUE(every.Handle(m)) << std::hex << m->GetCode();
    }
    EXPECT_EQ(players.Names(), (std::vector<std::string>{"Ann B"}));
    EXPECT_EQ(every.Names(), (std::vector<std::string>{"Ann B", "Cy"})) << "unkeyed: every list's messages";
    // A clear meant for the other player list is refused and must leave Ann B in place; the one
    // with this list's own key then empties it.
    EXPECT_FALSE(players.Handle(&theirsClear));
    EXPECT_EQ(players.Names(), (std::vector<std::string>{"Ann B"}));
    EXPECT_TRUE(players.Handle(&oursClear));
    EXPECT_TRUE(players.Names().empty());
}

}  // namespace
