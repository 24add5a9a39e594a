// NETFunc: the lobby's network library. One object per connection to our
// server: it logs in, enters the lobby, keeps the lobby's lists (lobbies,
// games, the players of the followed session), sends chat and the lobby's
// records, creates, joins and leaves games, and hands its connection to the
// game session (GetDP, CreateNetworkAPI, Network_API::ConnectExisting).
// Everything received is queued as a Message for GetMessage; the library
// updates its own state first. The state the lobby reads through statics
// (GetStatus, IsHost, gameSetup, playerSetup, in3rdParty, game) is kept per
// object: the statics answer for the current object (the last one made, as
// the lobby makes only g_netfunc), while in-process test clients use the
// per-object calls (Status, AmHost, MyDP, ...). One thread drives an object (the
// lobby's UI thread); the connection underneath takes its own lock.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <deque>
#include <map>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "host/net/netfunc_codes.h"
#include "host/net/wire.h"

class NetConnection;
class Network_API;
struct NS_PlayerStat;
struct NetLaunch;

class NETFunc {
public:
    struct KeyStruct {
        uint16_t len = 0;
        uint8_t buf[NF_KEY_BYTES] = {};
    };
    static_assert(sizeof(KeyStruct) == 16, "a key is 16 bytes");

    class Key {
    public:
        Key() = default;
        explicit Key(const KeyStruct &key) : m_key(key) {}
        virtual ~Key() = default;
        virtual void SetKey() {}
        void SetKey(const KeyStruct *key);
        KeyStruct *GetKey() { return m_key.len ? &m_key : nullptr; }
        bool Equals(const Key *other) const;

    protected:
        KeyStruct m_key;
    };

    // The packed form of a record: at most 248 body bytes.
    class Packet {
    public:
        Packet() = default;
        // A copy reads from its own body, at the same place.
        Packet(const Packet &other) { *this = other; }
        Packet &operator=(const Packet &other);
        virtual ~Packet() = default;
        virtual void Pack() {}
        virtual void Unpack() {}
        // Room for n more bytes; false (and nothing grown) past 248.
        bool Grow(unsigned char n);
        // Copies packed bytes in (at most 248) and sets the cursor.
        void SetPacked(const uint8_t *bytes, int size);
        // A record in a file: its length byte and its packed bytes.
        bool Save(FILE *file);
        bool Load(FILE *file);
        uint8_t m_size = 0;
        uint8_t m_body[NF_BODY_MAX] = {};
        uint8_t *m_cursor = m_body;
    };

    class Message {
    public:
        Message(uint16_t code, uint16_t tag);
        Message(uint16_t code, const void *body, int size, uint16_t tag);
        virtual ~Message() = default;
        uint16_t GetCode() const { return m_code; }
        uint8_t *GetBody() { return m_body; }
        uint32_t GetBodySize() const { return m_size; }
        // The player who sent it; 0 for one made on this machine.
        uint16_t GetSender() const { return m_sender; }
        void SetSender(uint16_t sender) { m_sender = sender; }

    private:
        uint16_t m_code;
        uint16_t m_sender = 0;
        uint16_t m_tag;
        uint32_t m_size = 0;
        uint8_t m_body[NF_BODY_MAX] = {};
    };

    // A handler sees every message the current object's HandleMessage
    // dispatches, from its construction until Unregister or its end.
    class MessageHandler {
    public:
        MessageHandler();
        virtual ~MessageHandler();
        virtual bool Handle(Message *message) = 0;
        void Unregister();
        // Back into the dispatch, after every handler there now (a handler
        // that must see a message after others have applied it).
        void Register();

    private:
        bool m_registered = true;
    };

    class Session : public Key {
    public:
        Session() = default;
        const char *GetName() const { return m_name.c_str(); }
        // Others never see a game's password: "*" when it has one.
        const char *GetPassword() const { return (m_flags & NF_GAME_HAS_PASSWORD) ? "*" : ""; }
        bool IsClosed() const { return (m_flags & NF_GAME_CLOSED) != 0; }
        bool IsLobby() const { return m_lobby; }
        void SetLobby(bool lobby) { m_lobby = lobby; }
        // The game's number of teams (0: every player on his own); a game
        // setup's travel like its size, the server's listing sets a
        // session's again.
        char GetGroups() const { return static_cast<char>(m_groups); }
        void SetGroups(char groups) { m_groups = static_cast<uint8_t>(groups); }
        int16_t GetMaxPlayers() const { return static_cast<int16_t>(m_maxPlayers); }
        uint16_t GetPlayers() const { return m_players; }
        uint16_t GetHostId() const { return m_host; }
        // The game's user field: NF_USER_FIELD_BYTES bytes, zero until its
        // host sets them (always zero for a lobby).
        const uint8_t *GetUserField() const { return m_userField; }
        bool IsCurrentSession() const;
        bool Read(BodyReader &r);

    protected:
        std::string m_name;
        uint16_t m_players = 0, m_maxPlayers = 0, m_host = 0;
        uint8_t m_groups = 0, m_flags = 0;
        bool m_lobby = false;
        uint8_t m_userField[NF_USER_FIELD_BYTES] = {};
    };
    class Lobby : public Session {};
    class Game : public Session {
    public:
        Game() = default;
        explicit Game(const Session &s) : Session(s) {}
        bool IsSyncLaunch() const { return (m_flags & NF_GAME_SYNC_LAUNCH) != 0; }
        bool IsLaunched() const { return (m_flags & NF_GAME_LAUNCHED) != 0; }
        // No newcomer can join it (NF_Game_Shut).
        bool IsShut() const { return NF_Game_Shut(m_flags, m_players, m_maxPlayers); }
    };

    class Player : public Key {
    public:
        Player() = default;
        // A player from the parts of a player record (NF_MSG_PLAYER_RECORD):
        // its player data (body offset NF_PREC_DATA: name, setup length,
        // setup, blob length, blob), its key bytes (offset NF_PREC_PLAYERKEY), its flag word and
        // its latency. The data is read at most to the end of a message body;
        // what does not read whole is left empty.
        Player(const void *data, const void *key, uint32_t flags, uint16_t latency);
        uint16_t GetId() const { return m_id; }
        const char *GetName() const { return m_name.c_str(); }
        char GetGroup() const { return static_cast<char>(m_group); }
        bool IsGroupMaster() const { return (m_flags & NF_PLAYER_CAPTAIN) != 0; }
        void SetGroupMaster(bool on) { m_flags = on ? (m_flags | NF_PLAYER_CAPTAIN) : (m_flags & ~NF_PLAYER_CAPTAIN); }
        bool IsHost() const { return (m_flags & NF_PLAYER_HOST) != 0; }
        void SetHost(bool on) { m_flags = on ? (m_flags | NF_PLAYER_HOST) : (m_flags & ~NF_PLAYER_HOST); }
        bool IsReady() const { return (m_flags & NF_PLAYER_READY) != 0; }
        uint16_t GetLatency() const { return m_latency; }
        bool IsMe() const;
        bool IsInCurrentSession() const;
        const std::vector<uint8_t> &GetSetup() const { return m_setup; }
        // The player's blob: two 32-bit words that travel in the player data,
        // so every player list item carries them; GetBlobLen bytes of them are
        // in use (0 to 8).
        int32_t *GetBlob() { return m_blob; }
        const int32_t *GetBlob() const { return m_blob; }
        int GetBlobLen() const { return m_blobLen; }
        // The player record of NF_MSG_PLAYERS_STORE and NF_MSG_PLAYER_RECORD;
        // listKey gets the list it belongs to.
        bool Read(const uint8_t *body, int size, KeyStruct &listKey);

    protected:
        bool Read_Data(const uint8_t *data, int size);

        uint16_t m_id = 0;
        int8_t m_group = 0;
        uint32_t m_flags = 0;
        uint16_t m_latency = 0;
        std::string m_name;
        std::vector<uint8_t> m_setup;
        int32_t m_blob[NF_BLOB_WORDS] = {};
        uint8_t m_blobLen = 0;
    };

    // The library's part of the player and game setup records; the lobby
    // packs its own fields into the packet.
    class PlayerSetup : public Player, public Packet {
    public:
        PlayerSetup() = default;
        // The library part of a player's setup: the player as the list has him.
        explicit PlayerSetup(const Player *player)
        {
            if (player)
                static_cast<Player &>(*this) = *player;
        }
        void SetReadyToLaunch(bool ready) { m_ready = ready; }
        bool IsReadyToLaunch() const { return m_ready; }
        void SetGroup(char group) { m_group = group; }
        // The player's own words about himself, kept with his profile (cut
        // to NF_DESCRIPTION_MAX - 1 bytes).
        const char *GetDescription() const { return m_description.c_str(); }
        void SetDescription(const char *text)
        {
            m_description = text ? std::string(text).substr(0, NF_DESCRIPTION_MAX - 1) : "";
        }
        // How many bytes of the blob go out with the setup (cut to 0..8).
        void SetBlobLen(int length)
        {
            m_blobLen = static_cast<uint8_t>(length < 0 ? 0 : (length > NF_BLOB_MAX ? NF_BLOB_MAX : length));
        }
        // Publishes the packed record to the game (through the current object).
        void Update();

    private:
        bool m_ready = false;
        std::string m_description;
    };
    class GameSetup : public Game, public Packet {
    public:
        GameSetup() = default;
        explicit GameSetup(const Game *game)
        {
            if (game)
                static_cast<Game &>(*this) = *game;
        }
        void SetClosed(bool closed) { m_flags = closed ? (m_flags | NF_GAME_CLOSED) : (m_flags & ~NF_GAME_CLOSED); }
        // The game's player limit; it reaches the server with the record
        // (SetGameSetup, Update), where only the host's is taken.
        void SetSize(int16_t players) { m_maxPlayers = static_cast<uint16_t>(players); }
        // The password its host gives the game; it goes to the server with
        // the game's creation and nowhere else (others see "*" only).
        void SetPassword(const char *password) { m_password = password ? password : ""; }
        const char *GetOwnPassword() const { return m_password.c_str(); }
        // Takes a whole user field (NF_USER_FIELD_BYTES bytes at field);
        // length counts the bytes the caller wrote, 1 to 8. False (nothing
        // taken) for a null field or a length outside. It reaches the server
        // with the packed record, where only the host's is taken.
        bool SetUserField(const void *field, int length);
        // The library part of the packed record: the user field, from the
        // body's start; the lobby's fields follow. Unpack leaves the cursor
        // behind it, or at the start (the field unchanged) for a body too
        // short to hold it.
        void Pack() override;
        void Unpack() override;
        // Takes a game setup message into the record: true when it changed it.
        bool Handle(Message *message);
        void Update();

    private:
        std::string m_password;
    };

    // A record of a game's AI player list or statistics list. The library
    // part of its packed form is the record's key (u16 length, 14 bytes), its
    // name and its group; the lobby packs its own fields behind it and its
    // Unpack reads on from the cursor this one leaves.
    class ListRecord : public Key, public Packet {
    public:
        const char *GetName() const { return m_name.c_str(); }
        char GetGroup() const { return static_cast<char>(m_group); }
        void SetName(const char *name) { m_name = name ? std::string(name).substr(0, NF_NAME_MAX - 1) : ""; }
        void SetGroup(char group) { m_group = static_cast<int8_t>(group); }
        using Key::SetKey;
        void Pack() override;
        void Unpack() override;
        // False after an Unpack of a body too short for the library part.
        bool IsValid() const { return m_valid; }

    protected:
        std::string m_name;
        int8_t m_group = 0;
        bool m_valid = true;
    };
    class AIPlayer : public ListRecord {};
    class PlayerStat : public ListRecord {};
    class AIPlayers : public std::vector<AIPlayer> {};
    class PlayerStats : public std::vector<PlayerStat> {};

    // The lobby's list templates; their bodies are the lobby's.
    template <class T> class List;
    template <class T> class ListHandler;

    class PlayerList : public Key {};
    class Chat : public MessageHandler, public PlayerList {
    public:
        bool Handle(Message *message) override;
        virtual void Receive(Player *sender, char kind, char *text) = 0;
        // To one player, or to everyone in the session when to is null.
        bool Send(Player *to, char *text);
        bool SendGroup(char *text);
    };

    enum TransportKind { IPX = 1, Internet = 2, Modem = 3, NullModem = 4 };
    class Transport : public Key {
    public:
        // Its key is its kind: the lobby finds its copies by key.
        explicit Transport(TransportKind kind = Internet) : m_kind(kind)
        {
            m_key.len = 1;
            m_key.buf[0] = static_cast<uint8_t>(kind);
        }
        TransportKind GetKind() const { return m_kind; }
        // What the player knows the connection by ("Internet").
        const char *GetName() const;
        const char *GetFileName() const;

    private:
        TransportKind m_kind;
    };
    class TransportSetup {
    public:
        int GetType() const { return m_type; }
        int m_type = 1;   // 1: over the Internet, to a server
    };
    class Server : public Key {
    public:
        Server(const char *address = "127.0.0.1", uint16_t port = 0);
        const char *GetName() const { return m_address.c_str(); }
        uint16_t GetPort() const { return m_port; }
        // What the server's status answer told: players logged in there and
        // the round trip of the question in milliseconds (0: no answer).
        uint16_t GetPlayers() const { return m_players; }
        uint16_t GetPing() const { return m_ping; }
        // The build the server wants its players to run; empty: not told.
        const char *GetVersion() const { return m_version.c_str(); }
        void SetStatus(uint16_t players, uint16_t ping, const char *version, bool full = false)
        {
            m_players = players;
            m_ping = ping;
            m_version = version ? version : "";
            m_full = full;
        }
        // The server answered that it takes no more connections.
        bool IsFull() const { return m_full; }
        // The record of the server list messages (NF_MSG_SERVERS_STORE and
        // _REMOVE): key, address\0, u16 port, u16 players, u16 ping,
        // version\0. A body that does not read whole leaves the server as it
        // was (false).
        bool Read(const uint8_t *body, int size);
        void Write(NetFrame &frame) const;

    private:
        std::string m_address;
        uint16_t m_port;
        uint16_t m_players = 0;
        uint16_t m_ping = 0;
        std::string m_version;
        bool m_full = false;
    };

    // ---- the object ----------------------------------------------------
    NETFunc();
    // With lobby false: an object for a connection of the library's own (a
    // game session's); the statics go on answering for the current object.
    explicit NETFunc(bool lobby);
    ~NETFunc();
    NETFunc(const NETFunc &) = delete;
    NETFunc &operator=(const NETFunc &) = delete;

    static int GetStatus();
    static bool IsHost();
    static uint16_t GameType;
    static const char *DllPath;
    static bool in3rdParty;
    static bool game;   // in a game (not the lobby)
    static GameSetup gameSetup;
    static PlayerSetup playerSetup;

    // Per object.
    int Status() const { return m_status; }
    bool AmHost() const;
    bool InGame() const { return m_inGame; }
    uint16_t MyId() const { return m_myId; }

    // The next message (the caller deletes it), or null. Pumps the
    // connection first.
    Message *GetMessage();
    // Lets the handlers see a message (the library's own state has already
    // taken it).
    bool HandleMessage(Message *message);
    void PushMessage(Message *message);
    void PushChatMessage(const char *text, char kind);
    void PushErrorMessage(const char *text);

    // Connection.
    // The transports the lobby lists: the Internet alone, the one carried.
    std::vector<Transport> &Transports() { return m_transports; }
    // The servers the player may choose, from the setting named by
    // ServersSetting: "address:port" entries separated by commas (ports 1
    // to 65535; an entry that does not read is left out, logged). Once a
    // transport is set the list reaches the lobby as list messages
    // (NF_MSG_SERVERS_CLEAR, then one NF_MSG_SERVERS_STORE per server).
    static const char ServersSetting[];
    static std::vector<Server> ParseServers(const char *setting);
    // Asks the server how many players are on, before any login, on a
    // connection of its own that is closed again; the answer and its round
    // trip go into the server (false and 0, 0 when none comes within
    // timeoutMs).
    static bool AskServerStatus(Server &server, int timeoutMs);
    // The same question on a connection that is open already.
    static bool AskServerStatus(NetConnection *dp, Server &server, int timeoutMs,
                                const std::atomic<bool> *stop = nullptr);
    std::vector<Server> &Servers() { return m_servers; }
    // Asks every server for its status again while a server is being chosen
    // (nothing while an asking is under way); the answers come as list
    // messages that change the servers' rows.
    void RefreshServers();
    int SetTransport(Transport *transport);
    Transport *GetTransport() { return &m_transport; }
    TransportSetup *GetTransportSetup() { return &m_transportSetup; }
    // Connects to the server and asks its status (the build it wants):
    // 0 once it is chosen (status 11), refused when it does not answer or is
    // full (NF_MSG_SERVER_FULL follows). Without waiting the connection is
    // made on a thread of its own while the menus go on: 0 at once, status
    // 10 until it stands, then 11; NF_MSG_SERVER_UNREACHABLE or
    // NF_MSG_SERVER_FULL when it does not. Asked again for the server it
    // connects to or is connected to, it keeps that connection.
    int SetServer(Server *server, bool wait = true);
    // The server chosen last: the one the player is on once logged in.
    const Server &GetServer() const { return m_server; }
    // How long a connection to the chosen server may take to stand (tests
    // of a server that never answers shorten it).
    static int ConnectTimeoutMs;
    // Sends the login's first step; the server's challenge is answered as
    // it comes, and NF_MSG_LOGGED_IN or NF_MSG_LOGIN_FAILED ends it. Refused
    // while another login of this object is under way, and without a name
    // or a password. When the server has let the chosen connection go, it
    // is made again on a thread of its own (status 10 meanwhile) and the
    // login goes out once it stands; NF_MSG_SERVER_UNREACHABLE or
    // NF_MSG_SERVER_FULL when it does not.
    int Login(const char *user, const char *password);
    int LoginTicket(const char *user, const char *ticket);
    // Reads a launch file and logs in with its ticket (web launch). Without
    // waiting (the lobby's menus) the whole way into the file's game goes
    // on while the menus do: the connection, the login, the lobby and the
    // join of the game the file names (only one that is there: the file
    // tells nothing to make one with); NF_PENDING at once, and
    // NF_MSG_JOIN_DONE ends it as it ends a join.
    int ConnectLaunchFile(const char *path, NetLaunch *launch, bool wait = true);
    // True when the server runs another build than this one (told at login);
    // there is no updater: DoUpdate runs nothing.
    bool NeedUpdate() const;
    // True once, after the server said that a login elsewhere to this
    // account took over from this connection (which then ends).
    bool TakeTakenOver();
    // The seconds the server said the last refused login must wait, its
    // account or address being slowed by failed logins; 0 when it said
    // none (a wrong name or password, or an older server).
    uint32_t LoginWaitSeconds() const { return m_loginWait; }
    // Which count of failed logins made it wait (NF_SLOWED_*).
    uint8_t LoginSlowedBy() const { return m_loginSlowed; }
    // Whether the last refused login had a wrong name or password (with a
    // wait: the next try's), rather than coming while slowed unchecked.
    bool LoginWasWrong() const { return m_loginWrong; }
    // True once, after the connection of a logged-in player ended without
    // his asking (the server stopped, or the line went).
    bool TakeConnectionEnded();
    int DoUpdate() { return 0; }
    // After login: enters the lobby (the player setup set before goes along).
    int Connect();
    // Takes over a connection held by a game session, without reconnecting.
    int Connect(NetConnection *dp, NS_PlayerStat *stats, bool reset);
    // Back from a game on a connection taken over as above: the player's
    // setup again and a request to enter the lobby, which takes him out of
    // the game on the server.
    int ReConnect();
    int Disconnect();
    // Leaves the server; the status reaches 8 within a short deadline.
    int Quit();
    // The connection the lobby's object holds (the current object's, as the
    // other statics); MyDP is the same for this object.
    static NetConnection *GetDP();
    NetConnection *MyDP() { return m_dp; }

    // Sessions. A join or a create waits for the server's answer and, after
    // a yes, for the game's entry. Without waiting (the lobby's menus) the
    // request goes out, NF_PENDING comes back at once and NF_MSG_JOIN_DONE
    // ends it (in the message order: a yes just before the game's
    // NF_MSG_GAME_ENTERED). A request the server leaves unanswered for
    // RequestTimeoutMs is given up (NF_REFUSED), as is one whose lobby is
    // left or whose connection ends; a game entered after its join was
    // given up is left again. One at a time.
    int Join(Lobby *lobby);
    int Join(Game *game, const char *password, bool wait = true);
    int Create(const char *name, const char *password, int maxPlayers, int groups, bool syncLaunch,
               bool wait = true);
    int Create(GameSetup *setup, bool wait = true);
    bool JoinPending() const { return m_joinStep != Join_Step::None || m_launchStep != Launch_Step::None; }
    static int RequestTimeoutMs;
    int Leave();
    Session *GetSession() { return m_session.GetKey() ? &m_session : nullptr; }
    Player *GetPlayer() { return &m_me; }
    int Launch(bool ready = true);
    int Kick(Player *player);
    int SetGroupMaster(Player *player, bool on = true);
    int SetGroup(Player *player, char group);
    // The local player's own team (any player, among the game's teams) and,
    // for the host, his captaincy; sent only where the server's differ.
    int SetOwnTeam(char group, bool captain);
    void Mute(Key *player, bool on);
    static bool IsMuted(Key *player);
    bool MutedHere(uint16_t id) const { return m_muted.count(id) != 0; }
    static bool EnumPlayers(bool on, KeyStruct *session);
    bool FollowPlayers(bool on, const KeyStruct *session);
    // A message to one player (to: his id) or to everyone else in the
    // session (0), over the connection GetDP gave; the server passes on the
    // lobby's own codes only.
    static bool Send(NetConnection *dp, Message *message, uint16_t to, uint16_t tag, bool reliable);
    bool SendChat(char kind, uint16_t to, const char *text);

    // The current game's AI players (only its host changes them, the server
    // checks) and statistics (a player his own, the host everybody's). The
    // lists change when the server's list messages arrive.
    int StoreAIPlayer(AIPlayer *ai);
    int RemoveAIPlayer(AIPlayer *ai);
    // All of the game's AI players at once (host only).
    int ClearAIPlayers();
    int StorePlayerStat(PlayerStat *stat);
    int RemovePlayerStat(PlayerStat *stat);
    int ClearPlayerStats();
    const AIPlayers &GetAIPlayers() const { return m_aiPlayers; }
    const PlayerStats &GetPlayerStats() const { return m_playerStats; }
    // Host only: a closed game refuses newcomers.
    int CloseGame(bool closed = true);

    // Records.
    int SetPlayerSetup(PlayerSetup *setup);
    int SetGameSetup(GameSetup *setup);
    bool GotGameSetup() const { return m_gotGameSetup; }
    int GetPlayerSetupPacket(Player *player);
    static int SetPlayerSetupPacket(PlayerSetup *setup);
    static int SetPlayerSetupPlayer(PlayerSetup *setup);
    static int SetGameSetupSession(GameSetup *setup);
    // The game setup with the session's own state: the host's closed flag
    // goes to the server too (SetGameSetupSession, per object).
    int SetSessionSetup(GameSetup *setup);

    // Lists as the server last told them.
    const std::vector<Lobby> &Lobbies() const { return m_lobbies; }
    const std::vector<Game> &Games() const { return m_games; }
    const std::vector<Player> &Players() const { return m_players; }
    const Player *FindPlayer(uint16_t id) const;
    // The name of any player the server has told of since the login, in
    // whichever list; null for one never told of. A chat line's sender is
    // named by it when the list followed is another session's.
    const char *NameOf(uint16_t id) const;
    const Game *FindGame(const char *name) const;

    static NETFunc *Current() { return s_current; }

private:
    void Pump();
    void Take(const NetFrame &frame);
    void On_Challenge(const NetFrame &frame);
    bool On_Logged_In(const NetFrame &frame);
    void Forget_Secret();
    void On_List(const NetFrame &frame);
    bool On_Entered(const NetFrame &frame);
    void On_Game_List(const NetFrame &frame);
    int Send_List_Record(uint16_t code, ListRecord *record, bool keyOnly);
    bool Request(uint16_t code, const NetFrame *withBody = nullptr);
    int Await_Join();
    int Ask_Join(const NetFrame &request, bool creates, bool wait);
    bool Join_Answer(const NetFrame &frame);
    bool Game_Entered(const NetFrame &frame);
    void End_Join(int result);
    void Check_Join_Deadline();
    void Launch_Step_After(uint16_t code);
    int Send_Hello_Now();
    void Push_Line(const char *text, char kind, bool error);
    int Send_Hello(const char *user, const char *secret, bool ticket);
    int Host_Command(uint16_t code, Player *player, int value);
    int Player_Command(uint16_t code, uint16_t id, int value);
    bool Send_Player_Setup(const PlayerSetup &setup);
    void Queue(const NetFrame &frame);
    void Lost();
    void Publish_Servers();
    void Start_Status_Asking();
    void Take_Server_Status();
    void Stop_Status_Asking();
    static NetConnection *Open_Server(Server &server, const std::atomic<bool> *stop);
    int Server_Opened(NetConnection *dp, bool waited);
    void Take_Connection();
    void Stop_Connecting();
    GameSetup &MyGameSetup() { return this == s_current ? gameSetup : m_gameSetup; }
    PlayerSetup &MyPlayerSetup() { return this == s_current ? playerSetup : m_playerSetup; }
    bool &MyGameFlag() { return this == s_current ? game : m_inGame; }

    static NETFunc *s_current;

    NetConnection *m_dp = nullptr;
    int m_status = NF_STATUS_DISCONNECTED;
    std::deque<Message *> m_queue;
    std::vector<Transport> m_transports;
    std::vector<Server> m_servers;
    // The servers are asked for their status on a thread of their own, so
    // that the menus go on meanwhile; its list replaces m_servers' statuses
    // and goes out on the UI thread once it is done.
    std::thread m_statusAsking;
    std::vector<Server> m_asked;
    std::atomic<bool> m_askedDone{false};
    std::atomic<bool> m_stopAsking{false};
    // The connection to the chosen server is made on a thread of its own
    // when the caller does not wait (the lobby's menus): it opens m_opened
    // to m_opening and tells its status there, and the UI thread takes both
    // once it is done.
    std::thread m_connecting;
    Server m_opening;
    NetConnection *m_opened = nullptr;
    std::atomic<bool> m_openDone{false};
    std::atomic<bool> m_stopOpening{false};
    Transport m_transport;
    TransportSetup m_transportSetup;
    Server m_server;
    std::string m_user, m_secret, m_serverVersion;
    bool m_ticket = false;
    // Where this object's own login stands: the server's challenge and its
    // answer count only while one of ours waits for them, so a stray or
    // repeated one neither fails a login nor makes a second.
    enum class Login_Step { None, Connecting, Hello_Sent, Proof_Sent };
    Login_Step m_loginStep = Login_Step::None;
    // A join or a create on its way: asked, then (after the server's yes)
    // until the game is entered. Told: its end goes to the lobby as
    // NF_MSG_JOIN_DONE (asked without waiting).
    enum class Join_Step { None, Asked, Accepted };
    Join_Step m_joinStep = Join_Step::None;
    bool m_joinCreates = false, m_joinTold = false, m_joinGivenUp = false;
    int m_joinResult = NF_REFUSED;
    std::chrono::steady_clock::time_point m_joinDeadline;
    // A web launch on its way without waiting: its login, then its lobby's
    // entry, then the join of its game (m_launchGame).
    enum class Launch_Step { None, Login, Lobby };
    Launch_Step m_launchStep = Launch_Step::None;
    std::string m_launchGame;
    uint16_t m_myId = 0;
    Player m_me;
    Session m_session;
    bool m_inGame = false;
    bool m_takenOver = false;
    uint32_t m_loginWait = 0;
    uint8_t m_loginSlowed = 0;
    bool m_loginWrong = true;
    bool m_connectionEnded = false;
    bool m_gotGameSetup = false;
    GameSetup m_gameSetup;
    PlayerSetup m_playerSetup;
    std::vector<Lobby> m_lobbies;
    std::vector<Game> m_games;
    std::vector<Player> m_players;
    KeyStruct m_playersKey;
    std::map<uint16_t, std::string> m_names;   // by player id, at most NAMES_MAX
    AIPlayers m_aiPlayers;
    PlayerStats m_playerStats;
    std::set<uint16_t> m_muted;
};

// The game session's object (Network_API) for a connection.
Network_API *CreateNetworkAPI();
void ReleaseNetworkAPI(Network_API *api);
