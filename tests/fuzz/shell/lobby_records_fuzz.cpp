// The lobby's records as they arrive from other players: packed player and
// game setups unpacked into a record, and the AI-player and statistics list
// messages through the lobby's list handlers. Seeds are what the records'
// own Pack writes.
#include <string>
#include <vector>

#include "shell/netshell/list_records.h"
#include "shell/netshell/setup_records.h"
#include "tests/fuzz/fuzz_driver.h"
#include "tests/fuzz/shell/fuzz_lists.h"

namespace {

// Packs the record in place, then copies out the m_size bytes of m_body. Pack has to come first,
// because the body and its size are taken as it leaves them. Taking the base packet lets setups
// and list records share this helper.
Fuzz_Bytes Packed(NETFunc::Packet &record)
{
    record.Pack();
    return Fuzz_Bytes(record.m_body, record.m_body + record.m_size);
}

std::vector<Fuzz_Bytes> Player_Setup_Seeds()
{
    // One record stays as constructed and the other has fields set, so the seeds cover both a
    // default and a filled body.
    nf_PlayerSetup plain, full;
    full.SetThreat(250);
    full.SetMaxThreat(900);
    full.SetVariantName("Striker");
    full.SetCammoFile("desert.bmp");
    return {Packed(plain), Packed(full)};
}

std::vector<Fuzz_Bytes> Game_Setup_Seeds()
{
    nf_GameSetup plain, full;
    full.SetType(3);
    full.SetLives(2);
    full.SetCammoFile(0, "red.bmp");
    full.SetCammoFile(1, "blue.bmp");
    full.SetValidWeapon(1, false);
    return {Packed(plain), Packed(full)};
}

// The whole input is the packed body, with no selector byte in front. Pack then runs over whatever
// values Unpack left, so the writer meets damaged fields too; nothing is compared with the input.
template <class T>
void Unpack_Into(const Fuzz_Bytes &input)
{
    T record;
    record.SetPacked(input.data(), static_cast<int>(input.size()));
    record.Unpack();
    record.Pack();
}

// The first two bytes choose the message code; the rest is its body.
const uint16_t LIST_CODES[] = {NF_MSG_AIPLAYERS_CLEAR, NF_MSG_AIPLAYER_STORE, NF_MSG_AIPLAYER_CHANGE,
                               NF_MSG_AIPLAYER_REMOVE, NF_MSG_STAT_STORE,     NF_MSG_STAT_CHANGE,
                               NF_MSG_STAT_REMOVE,     NF_MSG_STATS_CLEAR,
                               // The library's own lists.
                               NF_MSG_GAMES_CLEAR, NF_MSG_GAMES_STORE, NF_MSG_GAMES_REMOVE, NF_MSG_PLAYERS_CLEAR,
                               NF_MSG_PLAYERS_STORE, NF_MSG_PLAYER_RECORD, NF_MSG_PLAYERS_REMOVE,
                               NF_MSG_SERVERS_CLEAR, NF_MSG_SERVERS_STORE, NF_MSG_SERVERS_REMOVE};

std::vector<Fuzz_Bytes> List_Seeds()
{
    std::vector<Fuzz_Bytes> seeds;
    nf_PlayerStat stat;
    NETFunc::KeyStruct key;
    key.len = 3;
    key.buf[0] = NF_KEY_PLAYER;
    key.buf[1] = 2;
    stat.SetKey(&key);
    stat.SetName("pilot");
    stat.SetKills(4);
    nf_AIPlayer ai;
    ai.SetKey(&key);
    ai.SetName("bot");
    // Codes 0 to 7 index the first eight entries of LIST_CODES: 0 to 3 are the AI-player messages
    // and 4 to 7 the statistics ones, hence the split at 4. Reordering that table would pair codes
    // with the wrong body.
    for (uint8_t code = 0; code < 8; ++code) {
        Fuzz_Bytes seed = {code, 0};
        const Fuzz_Bytes body = code < 4 ? Packed(ai) : Packed(stat);
        seed.insert(seed.end(), body.begin(), body.end());
        seeds.push_back(seed);
    }
    return seeds;
}

void Run_Lists(const Fuzz_Bytes &input)
{
    if (input.size() < 2)
        return;
    // Each list keeps what earlier messages stored while the case runs.
    static Fuzz_List<nf_AIPlayer> ai;
    static Fuzz_List<nf_PlayerStat> stats;
    const size_t count = sizeof LIST_CODES / sizeof LIST_CODES[0];
    // The remainder maps any byte to an entry: with 18 codes, 20 gives entry 2,
    // NF_MSG_AIPLAYER_CHANGE.
    const uint16_t code = LIST_CODES[input[0] % count];
    // The body starts at the third byte, so a two-byte input makes a message of length 0.
    NETFunc::Message message(code, input.data() + 2, static_cast<int>(input.size() - 2), NF_LOBBY_MESSAGE_ID);
    ai.Handle(&message);
    stats.Handle(&message);
    static Fuzz_List<NETFunc::Game> games;
    static Fuzz_List<NETFunc::Player> players;
    static Fuzz_List<NETFunc::Server> servers;
    games.Handle(&message);
    players.Handle(&message);
    servers.Handle(&message);
    // The lists outlive a case, so without this limit a long run would keep gathering items.
    if (games.m_items.size() + players.m_items.size() + servers.m_items.size() > 512) {
        games.Free_Items();
        players.Free_Items();
        servers.Free_Items();
    }
    if (ai.m_items.size() + stats.m_items.size() > 512) {
        NETFunc::Message clearAi(NF_MSG_AIPLAYERS_CLEAR, NF_LOBBY_MESSAGE_ID);
        NETFunc::Message clearStats(NF_MSG_STATS_CLEAR, NF_LOBBY_MESSAGE_ID);
        ai.Handle(&clearAi);
        stats.Handle(&clearStats);
    }
}

}  // namespace

MT7_FUZZ_TARGET(lobby_player_setup, Player_Setup_Seeds, Unpack_Into<nf_PlayerSetup>);
MT7_FUZZ_TARGET(lobby_game_setup, Game_Setup_Seeds, Unpack_Into<nf_GameSetup>);
MT7_FUZZ_TARGET(lobby_lists, List_Seeds, Run_Lists);
