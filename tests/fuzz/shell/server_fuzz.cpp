// The lobby server's handlers over damaged frames from a logged-in player
// who hosts a game: one server in this process for the run, and one
// connection that logs in again whenever the server has closed it. After
// each frame a status question makes sure the server has handled it (the
// channel keeps the order). The server may refuse, drop or close; it may
// not crash, read outside a frame or stop answering.
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "tests/fuzz/fuzz_driver.h"
#include "tests/support/net_flood.h"
#include "tests/support/net_raw_client.h"
#include "tests/support/net_session.h"

namespace {

const char USER[] = "fuzz", PASSWORD[] = "fuzz-pw";

NetFrame Create_Game()
{
    NetFrame f = Frame_Lobby(NF_MSG_CREATE_GAME);
    BodyWriter w(f);
    w.String("fuzz game");
    w.String("");
    w.U16(4);
    w.U8(0);
    w.U8(0);
    return f;
}

// The run's server, without rate limits (every case is one request of a
// player who sends thousands), and its player.
struct Server_Run {
    Net_Test_Server *server = nullptr;
    std::unique_ptr<Raw_Client> player;

    Server_Run()
    {
        NetServer::Settings s;
        s.chatPerSecond = s.requestsPerSecond = 1 << 20;
        s.chatBurst = s.requestBurst = 1 << 20;
        s.floodDisconnect = 1 << 30;
        // Left for the process's end: the server's thread outlives no case.
        server = new Net_Test_Server({{USER, PASSWORD}}, s);
    }
    // A logged-in player who hosts a game, or null.
    Raw_Client *Player()
    {
        if (player && !player->Disconnected)
            return player.get();
        player.reset();
        if (!server->Started)
            return nullptr;
        auto p = std::make_unique<Raw_Client>(server->Port());
        if (!p->Connected || !p->Login(USER, PASSWORD))
            return nullptr;
        NetFrame entered;
        p->Send(Create_Game());
        p->Receive(NF_MSG_GAME_ENTERED, entered, 2000);
        player = std::move(p);
        return player.get();
    }
};

Server_Run &Run()
{
    static Server_Run *run = new Server_Run;
    return *run;
}

Fuzz_Bytes Bytes_Of(const NetFrame &f)
{
    uint8_t out[NF_FRAME_MAX];
    const int n = Frame_Build(f, out);
    return Fuzz_Bytes(out, out + (n > 0 ? n : 0));
}

// A request of each kind a game's host sends, with plausible fields.
std::vector<Fuzz_Bytes> Request_Seeds()
{
    std::vector<Fuzz_Bytes> seeds = {Bytes_Of(Chat_Frame("hello")), Bytes_Of(Create_Game())};
    const uint16_t codes[] = {NF_MSG_JOIN_GAME, NF_MSG_LEAVE_GAME, NF_MSG_KICK, NF_MSG_SET_CAPTAIN, NF_MSG_ASSIGN_GROUP,
                          NF_MSG_READY, NF_MSG_SET_GAMESETUP, NF_MSG_SET_PLAYERSETUP, NF_MSG_GET_PLAYERSETUP,
                          NF_MSG_ENUM_PLAYERS, NF_MSG_USER_STATS, NF_MSG_SET_AIPLAYER, NF_MSG_DROP_AIPLAYER,
                          NF_MSG_SET_STAT, NF_MSG_DROP_STAT, NF_MSG_CLEAR_STATS, NF_MSG_SETTEAMCAMMO1,
                          NF_MSG_SETMAXTHREAT, NF_MSG_LAUNCH, NF_MSG_PLAYER_RECORD};
    for (uint16_t code : codes) {
        NetFrame f = Frame_Lobby(code, 1);
        BodyWriter w(f);
        w.U16(1);
        w.U8(1);
        w.String("fuzz");
        for (int i = 0; i < 24; ++i)
            w.U8(static_cast<uint8_t>(i * 11));
        seeds.push_back(Bytes_Of(f));
    }
    NetFrame game;
    game.kind = NF_FRAME_GAME;
    game.size = 64;
    for (int i = 0; i < game.size; ++i)
        game.body[i] = static_cast<uint8_t>(i * 7);
    seeds.push_back(Bytes_Of(game));
    return seeds;
}

void Handle_Request(const Fuzz_Bytes &input)
{
    Raw_Client *player = Run().Player();
    if (!player || input.empty())
        return;
    player->Send(input);
    // A player who said he quits is no longer answered: his side says
    // goodbye, as the library does.
    NetFrame sent;
    if (Frame_Parse(input.data(), input.size(), sent, nullptr) && sent.kind == NF_FRAME_LOBBY &&
        sent.code == NF_MSG_QUIT) {
        enet_peer_disconnect(player->Peer, 0);
        player->Wait_Disconnected(5000);
        Run().player.reset();
        return;
    }
    NetFrame status;
    player->Send(Frame_Lobby(NF_MSG_SERVER_STATUS));
    // A server that neither answers nor hangs up has stopped: the case fails.
    if (!player->Receive(NF_MSG_SERVER_STATUS, status, 5000) && !player->Wait_Disconnected(5000)) {
        fprintf(stderr, "fuzz: the server neither answered nor closed the connection\n");
        abort();
    }
}

}  // namespace

MT7_FUZZ_TARGET(server_requests, Request_Seeds, Handle_Request);
