// The network library's contract: the numbers that the library, our server
// mt7netd and the lobby agree on. Library statuses, the 16-bit message codes
// (library codes carry 'n' in the low byte, the lobby's own 's'), the kinds
// of key, and the size limits of a lobby message and of a game packet. Pure
// constants: any thread, any floor that may include the host.
#pragma once

#include <cstdint>

// NETFunc::GetStatus() values.
enum : int {
    NF_STATUS_READY = 0,          // in a lobby (or a game), free for requests
    NF_STATUS_DISCONNECTED = 8,   // not connected; also the end of Quit
    NF_STATUS_CHOOSE_SERVER = 10,
    NF_STATUS_SERVER_CHOSEN = 11,
    NF_STATUS_LOGGED_IN = 12,     // ready for player selection
};

// Results of requests that are not statuses.
enum : int {
    NF_OK = 0,
    NF_JOIN_CLOSED = 1,           // Join: the game is closed to newcomers
    NF_JOIN_BAD_PASSWORD = 2,     // Join: the password did not match
    NF_REFUSED = 3,               // not in a state for this request
    NF_PENDING = 4,               // Join, Create, ConnectLaunchFile without waiting: asked; NF_MSG_JOIN_DONE ends it
    NF_TRANSPORT_UNUSABLE = 7,    // SetTransport: IPX and modems
};

// The 16-bit sender value every message built by the lobby carries, and the
// player id that stands for "not a player".
constexpr uint16_t NF_LOBBY_MESSAGE_ID = 0xFA01;

// A session record (lobbies and games store): key, name\0, u16 players,
// u16 max players, u8 groups, u8 flags, u16 host id, user field[8].

// Message codes the lobby acts on.
enum : uint16_t {
    NF_MSG_GAME_ENTERED = 0x006E,        // body: the game's 16-byte KeyStruct
    NF_MSG_LOBBY_ENTERED = 0x016E,       // body: the lobby's KeyStruct; also the AI list's clear
    NF_MSG_AIPLAYERS_CLEAR = 0x016E,
    NF_MSG_GAMESETUP_CHANGED = 0x056E,   // body: packed game setup
    NF_MSG_GAMESETUP = 0x066E,           // body: packed game setup (first one of a game)
    NF_MSG_HOST_CHANGED = 0x076E,        // this player now hosts the game
    NF_MSG_CAPTAIN = 0x086E,             // body: one byte, captain flag
    NF_MSG_LAUNCH = 0x096E,
    NF_MSG_PLAYER_SETUP = 0x0A6E,        // body: a player's packed setup
    NF_MSG_KICKED = 0x0E6E,
    NF_MSG_AIPLAYER_STORE = 0x116E,
    NF_MSG_AIPLAYER_REMOVE = 0x126E,
    NF_MSG_AIPLAYER_CHANGE = 0x136E,
    NF_MSG_STAT_STORE = 0x146E,
    NF_MSG_STAT_REMOVE = 0x156E,
    NF_MSG_STAT_CHANGE = 0x166E,
    NF_MSG_LOGGED_IN = 0x176E,           // 5998: body u16 own id, KeyStruct of the own player
    NF_MSG_DISCONNECTED = 0x196E,        // 6510
    NF_MSG_LEFT = 0x1A6E,
    NF_MSG_STATS_CLEAR = 0x1D6E,
    NF_MSG_LAUNCH_OFF = 0x1E6E,          // the ready state is off
    NF_MSG_SET_GROUP = 0x1F6E,           // body: one signed byte, the group
    NF_MSG_PLAYER_RECORD = 0x2B64,       // the library's player record (layout below)
};

// The lobby's own codes ('s').
enum : uint16_t {
    NF_MSG_SETTEAMCAMMO1 = 0x0073,
    NF_MSG_SETTEAMCAMMO2 = 0x0173,
    NF_MSG_SETMAXTHREAT = 0x0273,
};
constexpr uint8_t NF_LOBBY_CODE_TAG = 0x73;

// Which count of failed logins a slowed login waits for: the account's from
// this address, the address's whatever the account, the account's whatever
// the address (0: not said).
enum : uint8_t { NF_SLOWED_UNSAID = 0, NF_SLOWED_PAIR = 1, NF_SLOWED_ADDRESS = 2, NF_SLOWED_ACCOUNT = 3 };
// Whether a slowed refusal checked the password: not (the try came while
// slowed, and may have had the right one), or it was wrong and the wait is
// the next try's.
enum : uint8_t { NF_LOGIN_UNCHECKED = 0, NF_LOGIN_WRONG = 1 };

// Our own codes, in high bytes no Part uses. The list codes come in threes:
// clear, store, remove.
enum : uint16_t {
    NF_MSG_LOGIN_HELLO = 0x206E,       // c->s: user name\0, then 1 when the secret is a one-time ticket [, u8 features]
    NF_MSG_LOGIN_CHALLENGE = 0x216E,   // s->c: salt[16], u32 iterations, nonce[16] [, new salt[16], u32 new iterations]
    NF_MSG_LOGIN_PROOF = 0x226E,       // c->s: proof[32] [, the new stored key masked[32], when offered]
    NF_MSG_LOGIN_FAILED = 0x236E,      // s->c: nothing, or u32 seconds when the account or address is slowed
                                       // by failed logins, then u8 which count slowed it (NF_SLOWED_*), then
                                       // u8 NF_LOGIN_UNCHECKED (the try came while slowed) or NF_LOGIN_WRONG
                                       // (a wrong password; the next try waits); a client that knows no more
                                       // reads no further
    NF_MSG_SERVERS_CLEAR = 0x246E,
    NF_MSG_SERVERS_STORE = 0x256E,
    NF_MSG_SERVERS_REMOVE = 0x266E,
    NF_MSG_LOBBIES_CLEAR = 0x276E,
    NF_MSG_LOBBIES_STORE = 0x286E,     // body: session record
    NF_MSG_LOBBIES_REMOVE = 0x296E,    // body: KeyStruct
    NF_MSG_GAMES_CLEAR = 0x2A6E,
    NF_MSG_GAMES_STORE = 0x2B6E,       // body: session record
    NF_MSG_GAMES_REMOVE = 0x2C6E,      // body: KeyStruct
    NF_MSG_PLAYERS_CLEAR = 0x2D6E,     // body: the list's KeyStruct
    NF_MSG_PLAYERS_STORE = 0x2E6E,     // body: player record
    NF_MSG_PLAYERS_REMOVE = 0x2F6E,    // body: the list's KeyStruct, the player's KeyStruct
    NF_MSG_JOIN_LOBBY = 0x306E,        // c->s: KeyStruct
    NF_MSG_CREATE_GAME = 0x316E,       // c->s: name\0 password\0 u16 max players, u8 groups, u8 flags
    NF_MSG_JOIN_GAME = 0x326E,         // c->s: KeyStruct, password\0
    NF_MSG_LEAVE_GAME = 0x336E,        // c->s
    NF_MSG_KICK = 0x346E,              // c->s: u16 player id
    NF_MSG_SET_CAPTAIN = 0x356E,       // c->s: u16 player id, u8 flag
    NF_MSG_ASSIGN_GROUP = 0x366E,      // c->s: u16 player id, s8 group
    NF_MSG_READY = 0x376E,             // c->s: u8 ready (Launch)
    NF_MSG_CHAT = 0x386E,              // both ways: u8 kind, u16 target, text\0 [, 'e']
    NF_MSG_SET_GAMESETUP = 0x3A6E,     // c->s: packed game setup (its first 8 bytes the user field)
    NF_MSG_SET_PLAYERSETUP = 0x3B6E,   // c->s: u8 blob length (<= 8), the blob, then the packed player setup
    NF_MSG_GET_PLAYERSETUP = 0x3C6E,   // c->s: u16 player id; answered by NF_MSG_PLAYER_SETUP
    NF_MSG_JOIN_RESULT = 0x3D6E,       // s->c: u8 result (NF_OK, NF_JOIN_CLOSED, NF_JOIN_BAD_PASSWORD)
    NF_MSG_ENUM_PLAYERS = 0x3E6E,      // c->s: u8 on, KeyStruct of the session
    NF_MSG_USER_STATS = 0x3F6E,        // both ways: u8 final, dt_Stats fields
    NF_MSG_REFUSED = 0x406E,           // s->c: u16 the refused code
    NF_MSG_QUIT = 0x416E,              // c->s: leaving the server
    NF_MSG_SET_AIPLAYER = 0x426E,      // c->s: packed AI player record (host only); answered by 0x116E or 0x136E
    NF_MSG_DROP_AIPLAYER = 0x436E,     // c->s: KeyStruct (host only); answered by 0x126E
    NF_MSG_SET_STAT = 0x446E,          // c->s: packed statistics record; answered by 0x146E or 0x166E
    NF_MSG_DROP_STAT = 0x456E,         // c->s: KeyStruct; answered by 0x156E
    NF_MSG_CLEAR_STATS = 0x466E,       // c->s: host only; answered by 0x1D6E
    NF_MSG_CLOSE_GAME = 0x476E,        // c->s: u8 closed (host only)
    NF_MSG_CLEAR_AIPLAYERS = 0x486E,   // c->s: host only; answered by one 0x126E per AI player
    NF_MSG_SET_GAME_SIZE = 0x496E,     // c->s: u16 max players (host only); answered by 0x2B6E to all
    NF_MSG_SERVER_STATUS = 0x4A6E,     // c->s before or after login: nothing; s->c: u16 players logged in, version\0
    NF_MSG_SERVER_FULL = 0x4B6E,       // s->c on connecting: the body of a status; then the server hangs up
};
// The last of our own codes that travel.
constexpr uint16_t NF_MSG_OWN_LAST = NF_MSG_SERVER_FULL;
// The library tells the lobby, and no frame carries: the chosen server did
// not answer (SetServer without waiting).
constexpr uint16_t NF_MSG_SERVER_UNREACHABLE = 0x4C6E;
// The library tells the lobby, and no frame carries: a join, a create or a
// web launch asked without waiting has ended. Body: u8 result (NF_OK, just
// before the NF_MSG_GAME_ENTERED of the game; NF_JOIN_CLOSED,
// NF_JOIN_BAD_PASSWORD; NF_REFUSED for a refusal, no answer in time or the
// lobby left meanwhile).
constexpr uint16_t NF_MSG_JOIN_DONE = 0x4D6E;
// s->c, no body: another login to this connection's account has taken over
// from it; the server hangs up after it.
constexpr uint16_t NF_MSG_TAKEN_OVER = 0x4E6E;

// A game holds 1 to this many players; the host may not set fewer than are in it.
constexpr int NF_GAME_PLAYERS_MAX = 64;

// The AI player and statistics lists of a game hold at most this many records.
constexpr int NF_LIST_RECORDS_MAX = 64;

// Chat kinds as they travel and as NETFunc::Chat::Receive gets them.
enum : char {
    NF_CHAT_ALL = 'a',
    NF_CHAT_WHISPER = 'r',
    NF_CHAT_GROUP = 'g',
    NF_CHAT_SYSTEM = 's',
    NF_CHAT_ERROR_MARK = 'e',   // the byte after a system line's terminator marks an error line
};

// Keys: a 16-bit length and up to 14 bytes; the first byte is the kind.
constexpr int NF_KEY_BYTES = 14;
enum : uint8_t {
    NF_KEY_LOBBY = 1,
    NF_KEY_GAME = 2,
    NF_KEY_PLAYER_LIST = 3,   // followed by the session key's bytes
    NF_KEY_PLAYER = 4,
    NF_KEY_SERVER = 5,
    NF_KEY_AI_PLAYER = 6,     // the host numbers his game's AI players
};
// A session key (lobby or game) is at most 13 bytes, so that a player list
// key (the kind byte and the session key) fits 14.
constexpr int NF_SESSION_KEY_MAX = 13;

// Lobby messages: a 5-byte frame header, the 2-byte code, at most 248 body
// bytes; a game packet at most 244 bytes.
constexpr int NF_FRAME_HEADER = 5;
constexpr int NF_CODE_BYTES = 2;
constexpr int NF_BODY_MAX = 255 - NF_FRAME_HEADER - NF_CODE_BYTES;   // 248
constexpr int NF_GAME_PACKET_MAX = 244;
constexpr int NF_NAME_MAX = 32;   // user, player and session names, terminator included
constexpr int NF_DESCRIPTION_MAX = 128;   // a player's description, terminator included
// A game's user field: 8 bytes of the host's own, kept by the server with
// the game and sent at the end of every session record (zero for lobbies).
// They are also the library part of a packed game setup, its first 8 bytes.
constexpr int NF_USER_FIELD_BYTES = 8;

// The player record of NF_MSG_PLAYER_RECORD and NF_MSG_PLAYERS_STORE (body
// offsets). The list key there holds at most 12 bytes.
enum : int {
    NF_PREC_ID = 0,              // u16 player id
    NF_PREC_GROUP = 2,           // s8 group
    NF_PREC_FLAGS = 4,           // u32, NF_PLAYER_* bits
    NF_PREC_LATENCY = 8,         // u16 milliseconds
    NF_PREC_PLAYERKEY_LEN = 10,  // u16
    NF_PREC_LISTKEY_LEN = 12,    // u16
    NF_PREC_LISTKEY = 14,        // the list key's bytes; byte 14 is its kind (3: a player list)
    NF_PREC_PLAYERKEY = 26,      // the player key's bytes
    NF_PREC_DATA = 40,           // player data: name\0, u8 setup length, the packed setup,
                                 // u8 blob length, the blob
};
// A player's blob: at most 8 bytes, two little-endian 32-bit words.
constexpr int NF_BLOB_MAX = 8;
constexpr int NF_BLOB_WORDS = NF_BLOB_MAX / 4;
constexpr int NF_PLAYER_KEY_BYTES = 3;   // a player's key: its kind and its 16-bit id
constexpr int NF_PREC_LISTKEY_MAX = 12;

enum : uint32_t {
    NF_PLAYER_HAS_SETUP = 1u << 0,
    NF_PLAYER_IN_GAME = 1u << 1,
    NF_PLAYER_HOST = 1u << 2,
    NF_PLAYER_CAPTAIN = 1u << 3,
    NF_PLAYER_READY = 1u << 4,
};

// Game flags of a session record.
enum : uint8_t {
    NF_GAME_CLOSED = 1u << 0,
    NF_GAME_LAUNCHED = 1u << 1,
    NF_GAME_SYNC_LAUNCH = 1u << 2,
    NF_GAME_HAS_PASSWORD = 1u << 3,
};

// Whether a game is shut to newcomers: closed by its host, launched under a
// synchronised launch (its players started together, so nobody can come
// later), or full (a limit of 0: none). A launched game that is none of
// these lets a newcomer in, into the match under way. The one rule of the
// lobby's games list (its "shut" mark), its join button and our server's
// answer to a join, so that the three always agree.
constexpr bool NF_Game_Shut(uint8_t flags, unsigned players, unsigned maxPlayers)
{
    return (flags & NF_GAME_CLOSED) != 0 || ((flags & NF_GAME_SYNC_LAUNCH) && (flags & NF_GAME_LAUNCHED)) ||
           (maxPlayers > 0 && players >= maxPlayers);
}
