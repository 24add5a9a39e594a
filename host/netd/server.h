// NetServer: our lobby server (the core of mt7netd). It holds the accounts,
// one lobby, the games created in it and their players; it logs players in
// by challenge and response, keeps everybody's lists current, carries chat,
// decides a game's launch and relays game packets and the lobby's own
// records. Every frame from a client is checked before use: the server
// stamps the sender, and only a game's host kicks, names captains, sets
// groups or changes the setup. Runs on one thread (Run or Step); Stop may
// be called from any thread.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <unordered_map>
#include <vector>

#include "host/game_version.h"
#include "host/net/accounts.h"
#include "host/net/wire.h"
#include "host/netd/account_book.h"

struct _ENetHost;
struct _ENetPeer;
struct _ENetEvent;
struct _ENetPacket;

class NetServer {
public:
    struct Settings {
        const char *bindAddress = "127.0.0.1";
        uint16_t port = 0;                 // 0: any free port
        std::string accountsPath;          // empty: only the accounts given below
        std::vector<NetAccount> accounts;  // used when there is no accounts file
        std::string lobbyName = "Lobby";
        int maxClients = 256;              // connections at once; one more is told the server is full
        int loginTimeoutSeconds = 30;      // a connection that has not logged in by then is closed
        int loginAttempts = 3;             // wrong proofs before the server hangs up
        // A connection whose line has brought nothing for this long (not
        // even an acknowledgement or a ping: the machine stopped, or its
        // line went) is given up, and its player leaves his game.
        int lineTimeoutSeconds = 15;
        // Key derivation rounds an account's entry should have: an older
        // entry is upgraded at its next login (a client that can).
        uint32_t iterations = NF_DEFAULT_ITERATIONS;
        std::string version = game_version;   // the build players must run; told at login
        // Connections at once from one address: more are told the server
        // is full. Players behind one address (a house, a club) share it.
        int maxClientsPerAddress = 16;
        // Password guessing. Failures are counted for each pair of account
        // and address, for each address (whatever the account) and for each
        // account (whatever the address). Past a count's free tries, each
        // further failure makes the next try of that pair, address or
        // account wait guessDelayMs, doubled per failure, at most
        // guessDelayMaxSeconds; a try that must wait is refused unchecked,
        // when it starts and when its proof arrives. A success forgets its
        // own pair's count only, and makes the pair known: neither the
        // address's wait nor the account's holds up a known pair, so a
        // player who has logged in from his address before is not kept out
        // by another's guessing. A count is forgotten once its wait has been
        // over for guessForgetSeconds without a failure.
        int guessFreeTries = 3;
        int guessAddressFreeTries = 10;
        int guessAccountFreeTries = 10;
        int guessDelayMs = 1000;
        int guessDelayMaxSeconds = 900;
        int guessForgetSeconds = 900;
        // Log lines one address can make the server write: a steady rate
        // and a burst; those over it are left out (and counted in the next
        // line about that address).
        int logLinesPerMinute = 30;
        int logBurst = 20;
        // What one connection may send: chat lines and other lobby requests,
        // each a steady rate and a burst. Frames over it are dropped; a
        // connection that sends floodDisconnect of them before its bucket
        // has filled up again is closed.
        int chatPerSecond = 5, chatBurst = 50;
        int requestsPerSecond = 50, requestBurst = 200;
        int floodDisconnect = 500;
        // Frames waiting for one peer: a peer that falls this far behind is
        // closed (its queue freed) rather than held in memory.
        int peerQueueMax = 4096;
        // The server's clock in milliseconds; empty: the steady clock (tests step their own).
        std::function<int64_t()> clock;
    };

    NetServer() = default;
    ~NetServer();
    NetServer(const NetServer &) = delete;
    NetServer &operator=(const NetServer &) = delete;

    bool Start(const Settings &settings);
    uint16_t Port() const { return BoundPort; }
    // One round: waits up to timeoutMs for traffic and handles all of it.
    void Step(int timeoutMs);
    // Steps until Stop.
    void Run();
    void Stop() { Stopping.store(true); }

    // Test access: frames dropped as malformed or not allowed so far.
    int DroppedFrames() const { return Dropped.load(); }
    int ClientCount() const { return Connections.load(); }
    // Test access: frames dropped over a connection's rate so far.
    int LimitedFrames() const { return Limited.load(); }
    // Test access: proofs the server has checked against an entry so far.
    int CheckedProofs() const { return Checked.load(); }
    // Test access: packets built so far that carry players' list records,
    // whichever way they went (a record's own, one shared by every list it
    // goes in, or a batch).
    int ListRecordPackets() const { return RecordPackets.load(); }

private:
    enum class Login { Hello, Challenged, In };
    struct Client {
        _ENetPeer *peer = nullptr;
        uint16_t id = 0;
        Login state = Login::Hello;
        int failures = 0;
        std::string user;
        bool ticket = false;
        bool known = false;               // the user has an entry
        NetAccount account;
        uint8_t nonce[NF_NONCE_BYTES] = {};
        bool upgrade = false;             // the challenge offered a new salt and count
        uint8_t upgradeSalt[NF_SALT_BYTES] = {};
        uint32_t session = 0;             // 0: none; the lobby's or a game's id
        uint32_t follows = 0;             // the session whose players this client's list shows
        int8_t group = 0;
        bool captain = false;
        bool ready = false;
        std::vector<uint8_t> setup;       // packed player setup, as the client sent it
        std::vector<uint8_t> blob;        // the player's blob (at most 8 bytes), relayed in player records
        bool quit = false;                // said goodbye: forgotten before his connection has closed
        bool closing = false;             // being closed by the server: nothing more is sent or taken
        bool counted = false;             // in its address's count of connections
        bool readsBatches = false;        // its hello said so: its lobby frames go out in batches
        bool readsCompact = false;        // and those batches compact
        std::vector<uint8_t> batch;       // lobby frames gathered for it this round
        std::vector<uint8_t> batchLast;   // the last of them, which a compact batch's next one is written against
        bool batchHoldsRecord = false;    // the batch holds a player's list record
        // The lobby's player list still on its way to it: the players in
        // the lobby when the list began and those who came since, sent as
        // its queue drains, and whether his entry is told once it is
        // complete.
        std::vector<uint16_t> listQueue;
        size_t listNext = 0;
        uint32_t listSession = 0;
        bool listEntering = false;
        std::vector<uint16_t> introduced;   // senders whose record went ahead of the list meanwhile
        // Players gone from the lobby since its list began or was last
        // complete, told as the queue drains and ahead of its records (a
        // record of one who came back is queued after his removal): a crowd
        // that leaves at once would otherwise hold a removal for each of
        // the others in every queue.
        std::vector<uint16_t> listGone;
        size_t listGoneNext = 0;
        int64_t connectedAt = 0;
        int64_t heardAt = 0;              // its last frame (or its connection)
        uint32_t lineHeardAt = 0;         // ENet's time its line last brought anything, as last looked at
        uint32_t lineBytes = 0;           // what its line had brought when last looked at
        int64_t lineMovedMs = 0;          // when that last grew (the steady clock)
        // Datagrams queued for it and not yet acknowledged, at most: the
        // count its last measure found and those sent since; and what its
        // line had brought then (only what comes in acknowledges).
        size_t queuedBound = 0;
        uint32_t measuredBytes = 0, measuredAt = 0;
        // The round trip its player records carry: its line's, as the last
        // latency round (once a second) measured it.
        uint16_t rtt = 0;
        // Rate buckets (tokens, refilled by the clock) and the frames over
        // the rate in the current burst.
        double chatTokens = 0, requestTokens = 0;
        int64_t tokensAt = 0;
        int overLimit = 0;
    };
    // Failed logins of one pair of account and address, one address or
    // one account.
    struct Guesses {
        int failures = 0;
        int64_t lastFailure = 0;
        int64_t blockedUntil = 0;
        bool slowLogged = false;
    };
    // Log lines one address may still make (a bucket refilled by the clock).
    struct Log_Budget {
        double tokens = 0;
        int64_t at = 0;
        int leftOut = 0;
    };
    struct Game {
        uint32_t id = 0;
        std::string name;
        std::string password;
        uint16_t maxPlayers = 0;
        uint8_t groups = 0;
        uint8_t flags = 0;
        uint16_t host = 0;
        // The host's user field, the first bytes of his packed setup.
        uint8_t userField[NF_USER_FIELD_BYTES] = {};
        std::vector<uint8_t> setup;
        // Packed records, each led by its key, in the order they came.
        std::vector<std::vector<uint8_t>> aiPlayers;
        std::vector<std::vector<uint8_t>> stats;
        // Players who have left it lately: the others' packets to them
        // until they hear of it are no fault of theirs (said once each).
        struct Leaver {
            uint16_t id;
            bool told;
        };
        std::vector<Leaver> left;
    };

    int Wait_For_Traffic(_ENetEvent &event, int timeoutMs);
    void Handle_Connect(_ENetPeer *peer);
    bool Make_Room(const Client &newcomer);
    void Handle_Disconnect(_ENetPeer *peer);
    void Note_Lines_Heard();
    // silentMs: how long its line had brought nothing (a time-out from 5 s on).
    void Log_Departure(const Client &c, uint32_t silentMs);
    void Handle_Receive(_ENetPeer *peer, const uint8_t *bytes, size_t length, uint8_t channel);
    void Handle_Lobby(Client &c, const NetFrame &f);
    void Handle_Game_Packet(Client &c, NetFrame &f, bool reliable);
    bool Drop(const Client &c, const char *why, uint16_t code);
    void On_Server_Status(Client &c);
    int64_t Now() const;
    bool Within_Rate(Client &c, const NetFrame &f, bool parsed);
    void Forget(std::map<_ENetPeer *, Client>::iterator it);
    void Send_Status(Client &c, uint16_t code);
    void End_Burst(Client &c);
    // Hangs up on the connection; with afterQueued, once what is queued
    // for it has gone out (its last word reaches it).
    void Close(Client &c, const char *why, bool afterQueued = false);
    void Say_Goodbye();
    void Close_Idle_Logins();
    void Give_Up_Silent_Lines();
    void Let_Go_Of_Quitters();

    // Login.
    void On_Hello(Client &c, const NetFrame &f);
    void Pose_As_Known(Client &c);
    void On_Proof(Client &c, const NetFrame &f);
    void Upgrade_Account(const Client &c, const uint8_t *clientKey, const uint8_t *masked);
    // The milliseconds a try must still wait, 0 when it may be checked;
    // *slowed says which count makes it wait (NF_SLOWED_*).
    int64_t Login_Blocked(const Client &c, uint8_t *slowed);
    // A refused login, with the seconds to wait and the count that slowed
    // it when it was slowed; checked: its password was wrong, and the wait
    // is the next try's.
    void Send_Login_Failed(Client &c, int64_t waitMs, uint8_t slowed, bool checked);
    void Count_Failure(const Client &c);
    void Count_Success(const Client &c);
    Guesses &Guesses_Of(std::unordered_map<std::string, Guesses> &table, const std::string &key);
    static std::string Address_Of(const Client &c);
    static std::string Pair_Of(const Client &c);

    // Connections and the log, per address.
    void Erase_Client(std::map<_ENetPeer *, Client>::iterator it);
    void Uncount(Client &c);
    void Log_From(uint32_t address, int level, const char *format, ...) __attribute__((format(printf, 4, 5)));
    void Trim_When_Drained(bool idle);

    // Sessions.
    void On_Join_Lobby(Client &c);
    bool Game_Named(const char *name) const;
    void On_Create_Game(Client &c, const NetFrame &f);
    void On_Join_Game(Client &c, const NetFrame &f);
    void Enter_Session(Client &c, uint32_t session);
    void Leave_Session(Client &c, bool toLobby);
    void On_Enum_Players(Client &c, const NetFrame &f);
    void On_Host_Command(Client &c, const NetFrame &f);
    static bool Own_Team_Choice(const Client &c, const Game &g, uint16_t code, uint16_t id, uint8_t value);
    void On_Set_Game_Setup(Client &c, const NetFrame &f);
    void On_Set_Player_Setup(Client &c, const NetFrame &f);
    void On_Get_Player_Setup(Client &c, const NetFrame &f);
    void On_Ready(Client &c, const NetFrame &f);
    void On_Chat(Client &c, const NetFrame &f);
    void On_Relay(Client &c, const NetFrame &f);
    void Launch_If_Ready(Game &g);
    void On_List_Record(Client &c, const NetFrame &f);
    void On_Clear_Stats(Client &c, const NetFrame &f);
    void On_Close_Game(Client &c, const NetFrame &f);
    void On_Clear_AI_Players(Client &c, const NetFrame &f);
    void On_Set_Game_Size(Client &c, const NetFrame &f);
    void Refuse(Client &c, uint16_t code);
    void Send_Game_Lists(Client &to, const Game &g);
    void Send_To_Game(uint32_t gameId, const NetFrame &f);

    // Lists.
    NetKey Session_Key(uint32_t session) const;
    bool Session_Of_Key(const NetKey &key, uint32_t &session) const;
    NetKey Player_List_Key(uint32_t session) const;
    void Send_Session_Record(Client &to, uint16_t code, uint32_t session);
    NetFrame Player_Record(uint16_t code, const Client &player, uint32_t listSession);
    void Send_Player_Record(Client &to, uint16_t code, const Client &player, uint32_t listSession);
    // The session's list: cleared at once, then its records; with entering,
    // the word that the client entered the session follows them.
    void Send_Player_List(Client &to, uint32_t session, bool entering);
    // Sends what the client's queue has room for of its list, taking each
    // record from the budget; true once the list is complete (or no longer
    // wanted).
    bool Pace_List(Client &to, size_t &budget);
    void Pace_Lists();
    void Start_Listing(uint16_t id);
    void Send_Entered(Client &to, uint32_t session);
    // Adds the players of ids (from first on; 0 for none) to what the
    // client's list still has to send.
    void Queue_Records(Client &to, const std::vector<uint16_t> &ids, size_t first);
    void Queue_Gone(Client &to, uint16_t id);
    NetFrame Gone_Record(uint32_t listSession, uint16_t id) const;
    void Send_Gone(Client &to, uint16_t id);
    void Send_Gone_Before(Client &to, uint16_t id);
    static bool List_Idle(const Client &c);
    void Introduce_Sender(Client &to, uint16_t sender);
    void Announce_Player(const Client &player, uint32_t session);   // to its followers and its members
    void Announce_Arrivals();
    void Announce_Session_Arrivals(uint32_t session);
    void Announce_Player_Gone(const Client &player, uint32_t session);
    void Announce_Game(uint32_t gameId, bool removed);
    void Send_Latencies();
    void Note_Latencies();

    // A logged-in client that reads batches gets its reliable lobby frames
    // gathered until the round ends (or a batch is full); every other
    // frame goes at once, after what was gathered for that client.
    void Send(Client &to, const NetFrame &f, bool reliable = true);
    void Send_Datagram(Client &to, const uint8_t *bytes, size_t size, bool reliable);
    // Datagrams queued for the client and not yet acknowledged: a walk of
    // ENet's queues.
    static size_t Queued(const Client &to);
    // The same, walked again only when the client's line has brought
    // something since the last walk: a thousand lists waiting on their
    // acknowledgements are each looked at in every round.
    size_t Queued_Bound(Client &to);
    void Measure_Queue(Client &to);
    void Queue_Packet(Client &to, _ENetPacket *packet, bool reliable);
    // A record of a list's queue to a client that reads one frame a
    // datagram: the player's record as the list carries it, one packet
    // shared by every such client it goes to while it stays the same.
    void Send_List_Record(Client &to, const Client &p);
    _ENetPacket *Shared_Record(uint16_t id, const uint8_t *bytes, size_t size);
    void Drop_Shared_Record(uint16_t id);
    void Flush_Batch(Client &to);
    void Flush_Batches();
    void Flush();
    void Send_Code(Client &to, uint16_t code, uint16_t sender = 0);
    Client *Find_Client(uint16_t id);
    Game *Find_Game(uint32_t id);
    // The players in a session (the lobby or a game).
    int Session_Size(uint32_t session) const;
    void Set_Session(Client &c, uint32_t session);

    Settings Config;
    _ENetHost *Host = nullptr;
    uint16_t BoundPort = 0;
    std::atomic<bool> Stopping{false};
    std::atomic<int> Dropped{0};
    std::atomic<int> Connections{0};
    std::atomic<int> Limited{0};
    std::atomic<int> Checked{0};
    std::atomic<int> RecordPackets{0};
    Account_Book Accounts;
    std::unordered_map<std::string, Guesses> PairGuesses, AddressGuesses, AccountGuesses;
    std::unordered_map<std::string, int64_t> KnownPairs;   // a pair's last success
    std::unordered_map<uint32_t, int> AddressClients;      // connections of an address
    std::unordered_map<uint32_t, Log_Budget> AddressLogs;
    int64_t LastTrimCheck = 0;
    int64_t LastEventMs = 0;   // the last round that had something to do
    std::map<_ENetPeer *, Client> Clients;
    std::unordered_map<uint16_t, Client *> Ids;              // logged-in players by id
    std::unordered_map<std::string, Client *> Users;         // the connection each account is logged in on
    // The players in the lobby and in each game, in the order they entered.
    std::unordered_map<uint32_t, std::vector<uint16_t>> Members;
    // Players who entered a session this round, in order: told to the
    // session's followers together as the round ends.
    struct Arrival {
        uint16_t id;
        uint32_t session;
    };
    std::vector<Arrival> Arrivals;
    std::vector<uint16_t> Listing;   // players whose list is on its way
    bool ListsCut = false;           // the last round's share of list records was not enough
    int64_t ListsMovedMs = 0;        // when a list last began or sent a record
    bool Unflushed = false;          // datagrams queued since ENet last sent
    std::map<uint32_t, Game> Games;
    uint16_t NextId = 1;
    uint32_t NextGame = 2;                // 1 is the lobby
    uint8_t Secret[NF_KEY_HASH_BYTES] = {};   // makes an unknown user's challenge look like a known one's
    int64_t LastLatencyMs = 0;
    int64_t LastAnnounceMs = 0;   // when the last newcomers were told
    int64_t LastLoginSweep = 0;   // when the connections not logged in were last looked at
    int64_t LastSilenceSweep = 0;   // when the lines were last looked at for silence
    std::vector<_ENetPeer *> Batched;   // connections with a batch gathered this round
    // The packet of each player's list record last sent a frame a datagram,
    // held by the server (one reference) for the next client it goes to.
    std::unordered_map<uint16_t, _ENetPacket *> SharedRecords;
    bool FullLogged = false;
    bool TrimPending = false;   // a flood ended: free memory goes back at the next quiet round
    // Connections whose player quit, until they say their own goodbye; one
    // that has not by its deadline is let go here, so that it holds no slot.
    struct Quitter {
        _ENetPeer *peer;
        uint32_t connectID;   // the peer slot is reused by a later connection
        int64_t deadline;
    };
    std::vector<Quitter> Quitters;
};

constexpr uint32_t NF_LOBBY_SESSION = 1;
// Teams a player may pick for himself; groups beyond are the host's to give.
constexpr int NF_SELF_GROUPS_MAX = 2;
