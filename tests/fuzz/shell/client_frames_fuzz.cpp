// The lobby's network client over damaged frames from its server: one
// client of the library, logged in to a stand-in server in this process
// and in its lobby, takes each damaged frame as it comes off the wire, and
// every message it gives goes through the handlers the lobby registers (the
// chat, the game setup, the lobby's mirrors of the library's lists). A mark
// frame follows each damaged one (the channel keeps the order): the client
// must reach it. It may refuse or ignore what it gets; it may not crash,
// read outside a frame, stop taking frames, grow a list by more than the
// one record a frame carries or keep a session a remove that reads named. Seeds are what our own server sends two
// players who meet, make a game and play it through.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "shell/netshell/list_records.h"
#include "shell/netshell/setup_records.h"
#include "tests/fuzz/fuzz_driver.h"
#include "tests/fuzz/shell/fuzz_lists.h"
#include "tests/support/net_stand_in.h"

namespace {

constexpr int SEED_STEP_MS = 5000;
// More records than this in the client's lists and it starts again: a
// long run would otherwise fill them with the keys its damage makes.
constexpr size_t RECORDS_KEPT = 256;

// ---- the seeds: what our server sends ------------------------------------

bool Wait_For(Net_Clients &c, bool (*done)(Net_Clients &))
{
    return c.Until([&] { return done(c); }, SEED_STEP_MS);
}

// Two players meet in the lobby, chat, make and join a game, set its teams,
// setups, AI players and statistics, launch, and the host kicks the other.
// Each step waits a little for its answer; a step that does not come
// leaves fewer seeds, not a failure.
void Play_Session(Net_Clients &c, uint16_t port)
{
    if (!c.Enter_Lobby(0, port, "alice", "alice-pw") || !c.Enter_Lobby(1, port, "bob", "bob-pw"))
        return;
    c[0].Net.SendChat(NF_CHAT_ALL, 0, "hello all");
    c[0].Net.SendChat(NF_CHAT_WHISPER, c[1].Net.MyId(), "psst");
    if (c.Others_Pumped(0, [&] { return c[0].Net.Create("Arena", "", 4, 2, false); }) != NF_OK)
        return;
    c.Until([&] { return c[1].Net.FindGame("Arena") != nullptr; }, SEED_STEP_MS);
    const NETFunc::Game *listed = c[1].Net.FindGame("Arena");
    if (!listed)
        return;
    NETFunc::Game arena = *listed;
    if (c.Others_Pumped(1, [&] { return c[1].Net.Join(&arena, ""); }) != NF_OK)
        return;
    Wait_For(c, [](Net_Clients &x) { return x[0].Net.Players().size() == 2 && x[1].Net.Players().size() == 2; });
    const NETFunc::Player *found = c[0].Net.FindPlayer(c[1].Net.MyId());
    const NETFunc::Player *host = c[1].Net.FindPlayer(c[0].Net.MyId());
    if (!found || !host)
        return;
    NETFunc::Player bob = *found, alice = *host;
    c[0].Net.SetGroup(&bob, 2);
    c[0].Net.SetGroupMaster(&bob, true);

    nf_GameSetup game;
    game.SetType(3);
    game.SetCammoFile(0, "red.bmp");
    game.Pack();
    c[0].Net.SetGameSetup(&game);
    c[0].Net.SetGameSetup(&game);
    nf_PlayerSetup mine;
    mine.SetThreat(250);
    mine.SetVariantName("Striker");
    mine.Pack();
    c[0].Net.SetPlayerSetup(&mine);
    c[1].Net.GetPlayerSetupPacket(&alice);

    NETFunc::KeyStruct key;
    key.len = 3;
    key.buf[0] = NF_KEY_AI_PLAYER;
    key.buf[1] = 1;
    nf_AIPlayer ai;
    ai.SetKey(&key);
    ai.SetName("bot");
    c[0].Net.StoreAIPlayer(&ai);
    nf_PlayerStat stat;
    stat.SetKey(c[1].Net.GetPlayer()->GetKey());
    stat.SetName("bob");
    stat.SetKills(4);
    c[1].Net.StorePlayerStat(&stat);
    const uint8_t threat[4] = {0x10, 0x27, 0, 0};
    NETFunc::Message limit(NF_MSG_SETMAXTHREAT, threat, sizeof threat, NF_LOBBY_MESSAGE_ID);
    NETFunc::Send(c[0].Net.MyDP(), &limit, 0, NF_LOBBY_MESSAGE_ID, true);
    c[1].Net.SendChat(NF_CHAT_GROUP, 0, "team");
    c[1].Net.Kick(&alice);   // not the host: refused
    Wait_For(c, [](Net_Clients &x) { return x[1].Net.GetAIPlayers().size() == 1 && x[0].Net.GetPlayerStats().size() == 1; });

    c[0].Net.RemoveAIPlayer(&ai);
    c[0].Net.ClearPlayerStats();
    c[0].Net.CloseGame(true);
    c[0].Net.Launch(true);
    c[1].Net.Launch(true);
    Wait_For(c, [](Net_Clients &x) { return x[1].Count(NF_MSG_LAUNCH) > 0; });
    c[0].Net.Kick(&bob);
    Wait_For(c, [](Net_Clients &x) { return x[1].Count(NF_MSG_KICKED) > 0; });
}

// What a server sends that the session above does not show: the login's
// frames, a server list record and a game packet.
void Add_Hand_Made(std::vector<NetFrame> &frames)
{
    NetFrame challenge = Frame_Lobby(NF_MSG_LOGIN_CHALLENGE);
    BodyWriter c(challenge);
    const uint8_t bytes[NF_SALT_BYTES] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
    c.Raw(bytes, NF_SALT_BYTES);
    c.U32(1);
    c.Raw(bytes, NF_NONCE_BYTES);
    frames.push_back(challenge);

    NetFrame loggedIn = Frame_Lobby(NF_MSG_LOGGED_IN);
    BodyWriter l(loggedIn);
    l.U16(Lobby_Stand_In::PLAYER_ID);
    l.Key(Lobby_Stand_In::Player_Key());
    l.String("pilot");
    l.String("1.0");
    frames.push_back(loggedIn);
    frames.push_back(Frame_Lobby(NF_MSG_LOGIN_FAILED));

    NetFrame server = Frame_Lobby(NF_MSG_SERVERS_STORE);
    NETFunc::Server("127.0.0.1", 24600).Write(server);
    frames.push_back(server);
    NetFrame fullServer = Frame_Lobby(NF_MSG_SERVER_FULL);
    BodyWriter s(fullServer);
    s.U16(256);
    s.String("1.0");
    frames.push_back(fullServer);

    // A chat line that fills its frame.
    NetFrame full = Frame_Lobby(NF_MSG_CHAT);
    BodyWriter f(full);
    f.U8(NF_CHAT_ALL);
    f.U16(0);
    const std::string line(NF_BODY_MAX - 4, 'x');
    f.String(line.c_str());
    frames.push_back(full);

    // The codes the session did not bring, each with the body of one that
    // carries the same record.
    const struct {
        uint16_t code, like;
    } borrowed[] = {{NF_MSG_AIPLAYER_CHANGE, NF_MSG_AIPLAYER_STORE}, {NF_MSG_STAT_CHANGE, NF_MSG_STAT_STORE},
                    {NF_MSG_STAT_REMOVE, NF_MSG_STAT_STORE},         {NF_MSG_LOBBIES_REMOVE, NF_MSG_LOBBY_ENTERED},
                    {NF_MSG_GAMES_REMOVE, NF_MSG_GAME_ENTERED},      {NF_MSG_SERVERS_REMOVE, NF_MSG_SERVERS_STORE},
                    {NF_MSG_SETTEAMCAMMO1, NF_MSG_CHAT},             {NF_MSG_SETTEAMCAMMO2, NF_MSG_CHAT},
                    {NF_MSG_USER_STATS, NF_MSG_STAT_STORE},
                    {NF_MSG_JOIN_RESULT, NF_MSG_CAPTAIN},            {NF_MSG_LEFT, NF_MSG_KICKED},
                    {NF_MSG_HOST_CHANGED, NF_MSG_KICKED},            {NF_MSG_LAUNCH_OFF, NF_MSG_KICKED}};
    const std::vector<NetFrame> brought = frames;
    for (const auto &b : borrowed)
        for (const NetFrame &like : brought)
            if (like.kind == NF_FRAME_LOBBY && like.code == b.like) {
                NetFrame copy = like;
                copy.code = b.code;
                frames.push_back(copy);
                break;
            }

    NetFrame game;
    game.kind = NF_FRAME_GAME;
    game.size = 64;
    for (int i = 0; i < game.size; ++i)
        game.body[i] = static_cast<uint8_t>(i * 7);
    frames.push_back(game);
}

std::vector<Fuzz_Bytes> Frame_Seeds()
{
    std::vector<NetFrame> frames;
    {
        Net_Test_Server server({{"alice", "alice-pw"}, {"bob", "bob-pw"}});
        Net_Clients c(2);
        if (server.Started)
            Play_Session(c, server.Port());
        // At most two frames of each code: the first of each client.
        std::map<uint16_t, int> taken;
        for (auto &client : c.All) {
            std::map<uint16_t, bool> mine;
            for (const Net_Received &r : client->Got) {
                if (mine[r.code] || taken[r.code] >= 2)
                    continue;
                mine[r.code] = true;
                ++taken[r.code];
                NetFrame f = Frame_Lobby(r.code);
                f.sender = r.sender;
                f.size = static_cast<int>(std::min<size_t>(r.body.size(), NF_BODY_MAX));
                if (f.size)
                    memcpy(f.body, r.body.data(), static_cast<size_t>(f.size));
                // A player's latency is the line's: the seeds stay the
                // same from run to run.
                if ((r.code == NF_MSG_PLAYERS_STORE || r.code == NF_MSG_PLAYER_RECORD) &&
                    f.size >= NF_PREC_LATENCY + 2)
                    f.body[NF_PREC_LATENCY] = f.body[NF_PREC_LATENCY + 1] = 0;
                frames.push_back(f);
            }
        }
    }
    Add_Hand_Made(frames);
    std::vector<Fuzz_Bytes> seeds;
    for (const NetFrame &f : frames) {
        uint8_t out[NF_FRAME_MAX];
        const int n = Frame_Build(f, out);
        if (n > 0)
            seeds.push_back(Fuzz_Bytes(out, out + n));
    }
    std::sort(seeds.begin(), seeds.end());
    seeds.erase(std::unique(seeds.begin(), seeds.end()), seeds.end());
    return seeds;
}

// ---- the client ----------------------------------------------------------

struct Fuzz_Chat : NETFunc::Chat {
    void Receive(NETFunc::Player *sender, char, char *text) override
    {
        Length = strlen(text) + (sender ? strlen(sender->GetName()) : 0);
    }
    size_t Length = 0;
};

// The lobby's handlers, as its windows register them.
struct Lobby_Handlers {
    Fuzz_Chat chat;
    Fuzz_List<nf_AIPlayer> ai;
    Fuzz_List<nf_PlayerStat> stats;
    Fuzz_List<NETFunc::Game> games;
    Fuzz_List<NETFunc::Player> players;
    Fuzz_List<NETFunc::Server> servers;
    nf_GameSetup gameSetup;

    void Take(NETFunc *net, NETFunc::Message *m)
    {
        net->HandleMessage(m);
        gameSetup.Handle(m);
        if (m->GetCode() == NF_MSG_PLAYER_SETUP) {
            nf_PlayerSetup setup;
            setup.SetPacked(m->GetBody(), static_cast<int>(m->GetBodySize()));
            setup.Unpack();
        }
    }
    size_t Records() const
    {
        return ai.m_items.size() + stats.m_items.size() + games.m_items.size() + players.m_items.size() +
               servers.m_items.size();
    }
    void Forget()
    {
        ai.Free_Items();
        stats.Free_Items();
        games.Free_Items();
        players.Free_Items();
        servers.Free_Items();
    }
};

size_t Library_Records(const NETFunc &n)
{
    return n.Lobbies().size() + n.Games().size() + n.Players().size() + n.GetAIPlayers().size() +
           n.GetPlayerStats().size();
}

// True when the frame is a session's remove that reads and the library's
// list of its kind still holds a session of its key.
bool Listed_After_Remove(const NETFunc &n, const Fuzz_Bytes &input)
{
    NetFrame f;
    if (!Frame_Parse(input.data(), input.size(), f, nullptr) || f.kind != NF_FRAME_LOBBY ||
        (f.code != NF_MSG_LOBBIES_REMOVE && f.code != NF_MSG_GAMES_REMOVE))
        return false;
    BodyReader r(f.body, f.size);
    NETFunc::KeyStruct key;
    if (!nf_ReadKey(r, key))
        return false;
    const NETFunc::Key named(key);
    const auto holds = [&](const auto &list) {
        return std::any_of(list.begin(), list.end(), [&](const auto &s) { return s.Equals(&named); });
    };
    return f.code == NF_MSG_LOBBIES_REMOVE ? holds(n.Lobbies()) : holds(n.Games());
}

// The run's stand-in server and its client, logged in and in the lobby.
struct Client_Run {
    Lobby_Stand_In server;
    std::unique_ptr<Net_Client> client;
    Lobby_Handlers handlers;
    uint32_t mark = 0;
    uint16_t entered = 0;   // the last entry the lobby heard of in a case

    // A client in the lobby, or null: a new one after a lost connection
    // or lists grown past what a run keeps.
    Net_Client *Client()
    {
        if (client && client->Net.Status() != NF_STATUS_DISCONNECTED &&
            Library_Records(client->Net) + handlers.Records() <= RECORDS_KEPT)
            return client.get();
        client.reset();
        handlers.Forget();
        auto c = std::make_unique<Net_Client>();
        if (!server.Port || !server.Enter_Lobby(*c))
            return nullptr;
        client = std::move(c);
        return client.get();
    }

    // Takes what the client gives until the mark: false when it stops
    // short of it (its connection gone) or the deadline passes.
    bool Until_Mark(Net_Client &c, uint32_t wanted)
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(5000);
        while (std::chrono::steady_clock::now() < end) {
            while (NETFunc::Message *m = c.Net.GetMessage()) {
                handlers.Take(&c.Net, m);
                if (m->GetCode() == NF_MSG_GAME_ENTERED || m->GetCode() == NF_MSG_LOBBY_ENTERED)
                    entered = m->GetCode();
                const bool isMark = m->GetCode() == NF_MSG_SERVER_STATUS && m->GetSender() == 0xFFFF &&
                                    m->GetBodySize() == 4 &&
                                    memcmp(m->GetBody(), &wanted, sizeof wanted) == 0;
                delete m;
                if (isMark)
                    return true;
            }
            if (c.Net.Status() == NF_STATUS_DISCONNECTED)
                return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        fprintf(stderr, "fuzz: the client stopped taking frames before mark %u\n", wanted);
        abort();
    }
};

Client_Run &Run()
{
    // Left for the process's end, as the server's run is.
    static Client_Run *run = new Client_Run;
    return *run;
}

void Take_Frame(const Fuzz_Bytes &input)
{
    Client_Run &run = Run();
    Net_Client *c = run.Client();
    if (!c || input.empty())
        return;
    const size_t before = Library_Records(c->Net) + run.handlers.Records();
    run.server.Send(input);
    NetFrame mark = Frame_Lobby(NF_MSG_SERVER_STATUS);
    mark.sender = 0xFFFF;
    const uint32_t wanted = ++run.mark;
    BodyWriter(mark).Raw(&wanted, sizeof wanted);
    run.server.Send(mark);
    run.entered = 0;
    if (!run.Until_Mark(*c, wanted))
        return;
    // The lobby goes into the session an entry names: the library must
    // have entered it too.
    if (run.entered && c->Net.InGame() != (run.entered == NF_MSG_GAME_ENTERED)) {
        fprintf(stderr, "fuzz: the lobby heard of an entry the library did not make\n");
        abort();
    }
    // One frame carries one record: the library's list and the lobby's
    // mirror of it may each take it.
    const size_t after = Library_Records(c->Net) + run.handlers.Records();
    if (after > before + 2) {
        fprintf(stderr, "fuzz: one frame grew the client's lists from %zu to %zu records\n", before, after);
        abort();
    }
    if (Listed_After_Remove(c->Net, input)) {
        fprintf(stderr, "fuzz: a session's remove left it in the library's list\n");
        abort();
    }
}

// ---- the login ------------------------------------------------------------

// A login whose challenge or answer is damaged. The first byte chooses the
// step (even: the challenge, odd: the answer), the rest is the frame the
// stand-in sends for it.
std::vector<Fuzz_Bytes> Login_Seeds()
{
    std::vector<NetFrame> frames;
    Add_Hand_Made(frames);
    std::vector<Fuzz_Bytes> seeds;
    for (const NetFrame &f : frames) {
        const bool challenge = f.code == NF_MSG_LOGIN_CHALLENGE;
        if (!challenge && f.code != NF_MSG_LOGGED_IN)
            continue;
        uint8_t out[NF_FRAME_MAX];
        const int n = Frame_Build(f, out);
        Fuzz_Bytes seed = {static_cast<uint8_t>(challenge ? 0 : 1)};
        seed.insert(seed.end(), out, out + n);
        seeds.push_back(seed);
    }
    return seeds;
}

Lobby_Stand_In &Login_Server()
{
    static Lobby_Stand_In *server = new Lobby_Stand_In;
    return *server;
}

void Log_In(const Fuzz_Bytes &input)
{
    Lobby_Stand_In &server = Login_Server();
    if (input.size() < 2 || !server.Port)
        return;
    const bool challenge = (input[0] & 1) == 0;
    Fuzz_Bytes frame(input.begin() + 1, input.end());
    // The client derives its key with as many iterations as the challenge
    // asks, up to a million: a case stays quick with few.
    const size_t iterations = NF_FRAME_HEADER + NF_CODE_BYTES + NF_SALT_BYTES;
    if (challenge && frame.size() >= iterations + 4 && frame[iterations + 2] | frame[iterations + 3])
        frame[iterations + 2] = frame[iterations + 3] = 0;
    const auto step = challenge ? Lobby_Stand_In::Login_Step::Challenge : Lobby_Stand_In::Login_Step::Answer;
    const auto other = challenge ? Lobby_Stand_In::Login_Step::Answer : Lobby_Stand_In::Login_Step::Challenge;
    server.Answer_Login_With(other, {});
    server.Answer_Login_With(step, frame);

    Net_Client c;
    const int before = server.Login_Answers.load();
    if (!server.Start_Login(c))
        return;
    // The damaged step has gone out: the mark follows it.
    const int wanted = before + (challenge ? 1 : 2);
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(5000);
    while (server.Login_Answers.load() < wanted && c.Net.Status() == NF_STATUS_SERVER_CHOSEN &&
           std::chrono::steady_clock::now() < end) {
        c.Pump();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    NetFrame mark = Frame_Lobby(NF_MSG_SERVER_STATUS);
    mark.sender = 0xFFFF;
    BodyWriter(mark).Raw(&wanted, sizeof wanted);
    server.Send(mark);
    bool marked = false;
    while (!marked && c.Net.MyDP() && std::chrono::steady_clock::now() < end) {
        c.Pump();
        for (const Net_Received &r : c.Got)
            marked = marked || (r.code == NF_MSG_SERVER_STATUS && r.sender == 0xFFFF);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    if (!marked && c.Net.MyDP()) {
        fprintf(stderr, "fuzz: the client stopped taking frames during its login\n");
        abort();
    }
    // The lobby goes on to its next screen on the login's answer: it may
    // hear one only when the library is logged in.
    if (c.Count(NF_MSG_LOGGED_IN) > 0 && c.Net.Status() != NF_STATUS_LOGGED_IN) {
        fprintf(stderr, "fuzz: the lobby heard of a login the library did not make\n");
        abort();
    }
}

}  // namespace

MT7_FUZZ_TARGET(client_frames, Frame_Seeds, Take_Frame);
MT7_FUZZ_TARGET(client_login, Login_Seeds, Log_In);
