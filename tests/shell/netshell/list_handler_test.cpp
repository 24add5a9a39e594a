// The list handlers that mirror the library's AI-player and statistics
// lists: which codes each takes, a store for a known key as a change, the
// removal by key (Delete before the item goes), the clear (Destroy while
// the items exist), malformed bodies, and the lists filled locally.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "shell/netshell/list_records.h"
#include "shell/netshell/setup_records.h"
#include "tests/support/log_capture.h"

namespace {

template <class T>
struct Recording_List : NETFunc::ListHandler<T> {
    void Insert(T *item) override { Calls.push_back("insert " + std::string(item->GetName())); }
    void Delete(T *item) override
    {
        // Called while the item is still in the list, with a record of its own.
        bool inList = false;
        for (T *x : this->m_items)
            inList = inList || (x == item);
        Calls.push_back(std::string("delete ") + item->GetName() + (inList ? " (the list's)" : "") + " with " +
                        std::to_string(this->m_items.size()));
    }
    void Change(T *item) override { Calls.push_back("change " + std::string(item->GetName())); }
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

struct Codes_Case {
    uint16_t code;
    bool ai, stat;
};

TEST(LobbyListHandlers, EachListTakesItsOwnCodes)
{
    const Codes_Case cases[] = {
        {0x016E, true, false}, {0x116E, true, false}, {0x126E, true, false}, {0x136E, true, false},
        {0x146E, false, true}, {0x156E, false, true}, {0x166E, false, true}, {0x1D6E, false, true},
        {0x0A6E, false, false}, {0x096E, false, false}, {0x2B6E, false, false},
    };
    for (const Codes_Case &c : cases) {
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
    EXPECT_FALSE(setups.Handle(nullptr));
}

TEST(LobbyListHandlers, StoresAppendOrChangeAndRemovalsGoByKey)
{
    Recording_List<nf_PlayerStat> list;
    NETFunc::Message one = Message_Of<nf_PlayerStat>(NF_MSG_STAT_STORE, 1, "one");
    NETFunc::Message two = Message_Of<nf_PlayerStat>(NF_MSG_STAT_CHANGE, 2, "two");
    NETFunc::Message oneAgain = Message_Of<nf_PlayerStat>(NF_MSG_STAT_CHANGE, 1, "uno");
    NETFunc::Message dropOne = Message_Of<nf_PlayerStat>(NF_MSG_STAT_REMOVE, 1, "gone");
    NETFunc::Message dropNone = Message_Of<nf_PlayerStat>(NF_MSG_STAT_REMOVE, 9, "nobody");
    EXPECT_TRUE(list.Handle(&one));
    EXPECT_TRUE(list.Handle(&two));
    EXPECT_TRUE(list.Handle(&oneAgain));
    EXPECT_EQ(list.Names(), (std::vector<std::string>{"uno", "two"}));
    EXPECT_TRUE(list.Handle(&dropNone));
    EXPECT_EQ(list.Names().size(), 2u);
    EXPECT_TRUE(list.Handle(&dropOne));
    EXPECT_EQ(list.Names(), (std::vector<std::string>{"two"}));
    EXPECT_EQ(list.Calls, (std::vector<std::string>{"insert one", "insert two", "change uno",
                                                     "delete nobody with 2", "delete gone with 2"}));
}

TEST(LobbyListHandlers, AClearCallsDestroyOnceEvenOnAnEmptyList)
{
    Recording_List<nf_AIPlayer> list;
    NETFunc::Message clear(NF_MSG_AIPLAYERS_CLEAR, NF_LOBBY_MESSAGE_ID);
    EXPECT_TRUE(list.Handle(&clear));
    NETFunc::Message a = Message_Of<nf_AIPlayer>(NF_MSG_AIPLAYER_STORE, 1, "a");
    NETFunc::Message b = Message_Of<nf_AIPlayer>(NF_MSG_AIPLAYER_CHANGE, 2, "b");
    list.Handle(&a);
    list.Handle(&b);
    EXPECT_TRUE(list.Handle(&clear));
    EXPECT_TRUE(list.m_items.empty());
    EXPECT_EQ(list.Calls, (std::vector<std::string>{"destroy with 0", "insert a", "insert b", "destroy with 2"}));
}

TEST(LobbyListHandlers, AMalformedBodyChangesNothing)
{
    Recording_List<nf_PlayerStat> list;
    NETFunc::Message good = Message_Of<nf_PlayerStat>(NF_MSG_STAT_STORE, 1, "one");
    list.Handle(&good);
    Log_Capture log;
    for (uint32_t n : {0u, 5u, 20u, good.GetBodySize() - 5}) {
        NETFunc::Message cut(NF_MSG_STAT_STORE, good.GetBody(), static_cast<int>(n), NF_LOBBY_MESSAGE_ID);
        NETFunc::Message cutDrop(NF_MSG_STAT_REMOVE, good.GetBody(), static_cast<int>(n), NF_LOBBY_MESSAGE_ID);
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
    NETFunc::Message *m = new NETFunc::Message(Message_Of<nf_AIPlayer>(NF_MSG_AIPLAYER_STORE, 3, "bot"));
    EXPECT_TRUE(net.HandleMessage(m));
    delete m;
    EXPECT_EQ(list.Names(), (std::vector<std::string>{"bot"}));
    list.Unregister();
    NETFunc::Message again = Message_Of<nf_AIPlayer>(NF_MSG_AIPLAYER_STORE, 4, "late");
    net.HandleMessage(&again);
    EXPECT_EQ(list.Names().size(), 1u);
}

}   // namespace
