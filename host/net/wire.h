// The wire form of the network library's traffic, shared by the client
// library and the server. Every ENet packet is one frame:
//   byte 0   kind (NF_FRAME_LOBBY or NF_FRAME_GAME)
//   bytes 1-2 sender id (stamped by the server; a client sends 0)
//   bytes 3-4 target id (0: the server, or everybody the sender reaches)
// then, for a lobby frame, the 16-bit code and at most 248 body bytes; for a
// game frame, the game packet (at most 244 bytes, its own bytes 0-1 hold the
// sender again). The server may gather the lobby frames of one round for a
// client that reads them into one batch (below). Multi-byte fields are little-endian and read one by one
// against the frame's length. Pure functions: any thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "host/net/netfunc_codes.h"

enum : uint8_t { NF_FRAME_LOBBY = 1, NF_FRAME_GAME = 2, NF_FRAME_BATCH = 3 };

// ENet channels: lobby traffic and reliable game packets on 0; unreliable
// game packets go unsequenced on 1.
enum : uint8_t { NF_CHANNEL_RELIABLE = 0, NF_CHANNEL_UNRELIABLE = 1, NF_CHANNELS = 2 };

constexpr int NF_FRAME_MAX = NF_FRAME_HEADER + NF_CODE_BYTES + NF_BODY_MAX;   // 255

// A key as it travels: a 16-bit length and up to 14 bytes.
struct NetKey {
    uint16_t length = 0;
    uint8_t bytes[NF_KEY_BYTES] = {};

    bool Equals(const NetKey &other) const;
    uint8_t Kind() const { return length ? bytes[0] : 0; }
};
constexpr int NF_KEY_WIRE_BYTES = 2 + NF_KEY_BYTES;   // 16

struct NetFrame {
    uint8_t kind = NF_FRAME_LOBBY;
    uint16_t sender = 0;
    uint16_t target = 0;
    uint16_t code = 0;               // lobby frames only
    int size = 0;                    // body bytes (lobby) or packet bytes (game)
    uint8_t body[NF_BODY_MAX] = {};  // a game packet fits too (244 < 248)
};

// Reads one frame; false (with a reason for the log) for a frame that is
// too short, too long, of an unknown kind or code, or a game packet shorter
// than its own header.
bool Frame_Parse(const uint8_t *bytes, size_t length, NetFrame &out, const char **why);
// Writes the frame into out (at least NF_FRAME_MAX bytes); its length, or 0
// when the frame is not one Frame_Parse would accept.
int Frame_Build(const NetFrame &frame, uint8_t *out);
// True for the codes of lobby frames this library knows: its own 'n' codes,
// the player record and every lobby code ('s', relayed as it is).
bool Frame_Code_Known(uint16_t code);

// A batch: the lobby frames the server has for one client in one datagram,
// so that a crowd's lists and announcements cost a datagram for some twenty
// records rather than one each:
//   byte 0   NF_FRAME_BATCH
//   then one frame after another, each a one-byte length (5 to 255) and
//   the lobby frame as Frame_Build writes it.
// At most NF_BATCH_MAX bytes: one ENet datagram on its default MTU, which
// ENet sends whole rather than in fragments. Only the server sends them,
// and only to a client whose hello said it reads them (older clients get
// one frame a datagram).
constexpr int NF_BATCH_MAX = 1200;
// The hello's feature byte, after the ticket byte (an older server reads no
// further): bit set when the client reads batches.
constexpr uint8_t NF_HELLO_READS_BATCHES = 1;

// Appends a built frame (size bytes) to a batch, starting it when empty;
// false, leaving the batch as it was, when it would not fit.
bool Batch_Append(std::vector<uint8_t> &batch, const uint8_t *frame, int size);
// Reads a datagram from the server: one frame, or a batch of lobby frames,
// appended to out in order. False (with a reason for the log, and nothing
// appended) when the frame or any part of the batch is malformed.
bool Frames_Parse(const uint8_t *bytes, size_t length, std::vector<NetFrame> &out, const char **why);

// Reads fields of a body one after the other; the first field that would
// pass the end (or a string without its terminator inside the body, or one
// longer than its room) makes every later read fail too.
class BodyReader {
public:
    BodyReader(const uint8_t *bytes, int size) : Bytes(bytes), Size(size) {}
    bool U8(uint8_t &v);
    bool U16(uint16_t &v);
    bool U32(uint32_t &v);
    bool Raw(void *out, int n);
    // A zero-terminated string into out (room bytes, terminator included).
    bool String(char *out, int room);
    bool Key(NetKey &key);
    int Left() const { return Ok ? Size - Pos : 0; }
    int Position() const { return Pos; }
    bool Ok = true;

private:
    bool Need(int n);
    const uint8_t *Bytes;
    int Size;
    int Pos = 0;
};

// Writes fields into a frame's body; a field that would pass 248 bytes makes
// the writer (and every later write) fail.
class BodyWriter {
public:
    explicit BodyWriter(NetFrame &frame) : Frame(frame) { Frame.size = 0; }
    bool U8(uint8_t v);
    bool U16(uint16_t v);
    bool U32(uint32_t v);
    bool Raw(const void *bytes, int n);
    bool String(const char *text);   // with its terminator
    bool Key(const NetKey &key);
    bool Ok = true;

private:
    NetFrame &Frame;
};

// A lobby frame with a code and an empty body.
NetFrame Frame_Lobby(uint16_t code, uint16_t target = 0);

// Records saved to a file: a one-byte length and that many packed bytes (at
// most 248). Record_Read gives the packed bytes' count, or -1 for a file
// that is short or claims more than 248 bytes.
int Record_Read(const uint8_t *bytes, size_t length, uint8_t *out);
int Record_Write(const uint8_t *packed, int size, uint8_t *out);

// Text that came from a peer (chat lines, game names) may hold no control
// character (a byte below 32, or 127): a newline would start a forged line
// on every screen, an escape would reach the terminal behind a log.
// Text_Printable: true when it holds none (the server refuses the others).
// Text_Strip_Controls: removes them in place (where the lobby shows text).
// Text_Escaped: the text for a log line, control characters and the
// backslash written as \xNN.
bool Text_Printable(const char *text);
void Text_Strip_Controls(char *text);
std::string Text_Escaped(const char *text);

// Chat lines travel in UTF-8; the lobby's fonts and fields hold Latin-1.
// Text_Chat_Printable: well-formed UTF-8 (no overlong form, no surrogate)
// with no control character of C0, DEL or C1 and no direction control
// (U+061C, U+200E, U+200F, U+202A to U+202E, U+2066 to U+2069), which
// would turn the rest of the line, and the player's name before it.
bool Text_Chat_Printable(const char *text);
// True when a text shows nothing: empty, or only spaces (U+0020 and the
// no-break space U+00A0, in UTF-8 or in Latin-1), which a line, a game's
// name or a chat line must not be.
bool Text_Blank(const char *text);
// A game password travels as the player typed it (Latin-1 bytes): true
// when it holds no control byte (below 0x20, or DEL).
bool Text_Password_Typeable(const char *text);
// A Latin-1 text in UTF-8.
std::string Text_Utf8_Of_Latin1(const char *text);
// A UTF-8 text in Latin-1 for the screen: characters beyond Latin-1 and
// ill-formed bytes become '?', controls (C0, DEL, C1, direction) go.
std::string Text_Latin1_Of_Utf8(const char *text);
