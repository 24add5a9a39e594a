/*
 * Turns network frames, their bodies and saved records into bytes and back, and checks or converts
 * text that peers exchange. Incoming bytes go through Frames_Parse, which calls Frame_Parse once
 * for a single frame or once per entry of a batch; a BodyReader can then take fields out of the
 * body. Outgoing data runs the other way: Frame_Lobby starts a frame, a BodyWriter fills it,
 * Frame_Build serialises it and Batch_Append may gather the result. Both directions use
 * Frame_Code_Known, so they agree on which codes may pass. The text functions share one UTF-8
 * decoder and two control-character tests, one for bytes and one for code points.
 */
#include "host/net/wire.h"

#include <cstring>

// The bound on length keeps memcmp inside the array, so a key with an oversized length equals
// nothing, not even itself. Bytes past length are ignored, and two empty keys are equal.
bool NetKey::Equals(const NetKey &other) const
{
    return length == other.length && length <= NF_KEY_BYTES && memcmp(bytes, other.bytes, length) == 0;
}

namespace {

uint16_t Read16(const uint8_t *p)
{
    // Assembling the value from single bytes makes it independent of the host's byte order and
    // alignment: 0x34 0x12 gives 0x1234.
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
}

void Write16(uint8_t *p, uint16_t v)
{
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
}

bool Fail(const char **why, const char *reason)
{
    // The reason is optional, as a caller may pass null. The constant false lets a parser record
    // it and give up in one return statement.
    if (why)
        *why = reason;
    return false;
}

}   // namespace

bool Frame_Code_Known(uint16_t code)
{
    // A code with the lobby tag in its low byte passes whatever its high byte is; the other codes
    // are checked one by one or by range below.
    if ((code & 0xFF) == NF_LOBBY_CODE_TAG || code == NF_MSG_PLAYER_RECORD)
        return true;
    if ((code & 0xFF) != 0x6E)
        return false;
    switch (code) {
    case NF_MSG_GAME_ENTERED: case NF_MSG_LOBBY_ENTERED: case NF_MSG_GAMESETUP_CHANGED:
    case NF_MSG_GAMESETUP: case NF_MSG_HOST_CHANGED: case NF_MSG_CAPTAIN: case NF_MSG_LAUNCH:
    case NF_MSG_PLAYER_SETUP: case NF_MSG_KICKED: case NF_MSG_AIPLAYER_STORE:
    case NF_MSG_AIPLAYER_REMOVE: case NF_MSG_AIPLAYER_CHANGE: case NF_MSG_STAT_STORE:
    case NF_MSG_STAT_REMOVE: case NF_MSG_STAT_CHANGE: case NF_MSG_LOGGED_IN:
    case NF_MSG_DISCONNECTED: case NF_MSG_LEFT: case NF_MSG_STATS_CLEAR: case NF_MSG_LAUNCH_OFF:
    case NF_MSG_SET_GROUP:
    case NF_MSG_TAKEN_OVER: return true;
    default:
        // Our own codes fill the high bytes from the login's to the last.
        return (code >> 8) >= (NF_MSG_LOGIN_HELLO >> 8) && (code >> 8) <= (NF_MSG_OWN_LAST >> 8);
    }
}

bool Frame_Parse(const uint8_t *bytes, size_t length, NetFrame &out, const char **why)
{
    // This guarantees the five header bytes read below. Fields of out may already be overwritten
    // when a later check fails, so its contents count only after true.
    if (!bytes || length < static_cast<size_t>(NF_FRAME_HEADER))
        return Fail(why, "short frame");
    if (length > static_cast<size_t>(NF_FRAME_MAX))
        return Fail(why, "frame longer than 255 bytes");
    out.kind = bytes[0];
    out.sender = Read16(bytes + 1);
    out.target = Read16(bytes + 3);
    const uint8_t *rest = bytes + NF_FRAME_HEADER;
    int restSize = static_cast<int>(length) - NF_FRAME_HEADER;
    if (out.kind == NF_FRAME_GAME) {
        if (restSize < 4)
            return Fail(why, "game packet shorter than its header");
        if (restSize > NF_GAME_PACKET_MAX)
            return Fail(why, "game packet longer than 244 bytes");
        // Game packets have no code field, so code is cleared here; otherwise a NetFrame used
        // again would keep the code of an earlier lobby frame.
        out.code = 0;
        out.size = restSize;
        memcpy(out.body, rest, static_cast<size_t>(restSize));
        return true;
    }
    if (out.kind != NF_FRAME_LOBBY)
        return Fail(why, "unknown frame kind");
    // A lobby frame needs its two code bytes even when its body is empty, so the shortest one is 5
    // + 2 = 7 bytes.
    if (restSize < NF_CODE_BYTES)
        return Fail(why, "short frame");
    out.code = Read16(rest);
    if (!Frame_Code_Known(out.code))
        return Fail(why, "unknown message code");
    out.size = restSize - NF_CODE_BYTES;
    // The earlier limit of 255 bytes bounds this copy: 255 - 5 - 2 = 248, exactly the room in
    // body. Bytes of body past size are left as they were.
    memcpy(out.body, rest + NF_CODE_BYTES, static_cast<size_t>(out.size));
    return true;
}

// Applies the same limits as Frame_Parse before it writes anything, so a refused frame leaves out
// untouched. The longest results are 5 + 2 + 248 = 255 bytes for a lobby frame and 5 + 244 = 249
// for a game frame.
int Frame_Build(const NetFrame &frame, uint8_t *out)
{
    int limit = frame.kind == NF_FRAME_GAME ? NF_GAME_PACKET_MAX : NF_BODY_MAX;
    if (frame.size < 0 || frame.size > limit)
        return 0;
    if (frame.kind == NF_FRAME_GAME && frame.size < 4)
        return 0;
    if (frame.kind != NF_FRAME_GAME && (frame.kind != NF_FRAME_LOBBY || !Frame_Code_Known(frame.code)))
        return 0;
    out[0] = frame.kind;
    Write16(out + 1, frame.sender);
    Write16(out + 3, frame.target);
    int pos = NF_FRAME_HEADER;
    if (frame.kind == NF_FRAME_LOBBY) {
        Write16(out + pos, frame.code);
        pos += NF_CODE_BYTES;
    }
    memcpy(out + pos, frame.body, static_cast<size_t>(frame.size));
    return pos + frame.size;
}

bool Batch_Append(std::vector<uint8_t> &batch, const uint8_t *frame, int size)
{
    if (size < NF_FRAME_HEADER || size > NF_FRAME_MAX)
        return false;
    // An empty batch still has to receive its kind byte, so the sum starts at 1. A 7-byte frame
    // then makes a batch of 1 + 1 + 7 = 9 bytes. Four frames of 255 bytes fill 1 + 4 * 256 = 1025,
    // and a fifth would reach 1281 and is refused.
    const size_t start = batch.empty() ? 1 : batch.size();
    if (start + 1 + static_cast<size_t>(size) > static_cast<size_t>(NF_BATCH_MAX))
        return false;
    if (batch.empty())
        batch.push_back(NF_FRAME_BATCH);
    batch.push_back(static_cast<uint8_t>(size));
    batch.insert(batch.end(), frame, frame + size);
    return true;
}

bool Frames_Parse(const uint8_t *bytes, size_t length, std::vector<NetFrame> &out, const char **why)
{
    NetFrame f;
    // Anything that does not start with the batch kind, null and empty input included, goes to
    // Frame_Parse, which supplies the reason for refusing it.
    if (!bytes || length < 1 || bytes[0] != NF_FRAME_BATCH) {
        if (!Frame_Parse(bytes, length, f, why))
            return false;
        out.push_back(f);
        return true;
    }
    if (length > static_cast<size_t>(NF_BATCH_MAX))
        return Fail(why, "batch longer than its limit");
    if (length == 1)
        return Fail(why, "empty batch");
    // Frames the caller already holds in out must survive a failure, so the old count is kept and
    // out is cut back to it.
    const size_t before = out.size();
    for (size_t pos = 1; pos < length;) {
        const size_t size = bytes[pos];
        // The bounds test comes first, so Frame_Parse never sees bytes past the datagram. A length
        // byte of 0 is refused there as a short frame, so each accepted entry moves pos forward
        // and the loop ends.
        const bool parsed = pos + 1 + size <= length && Frame_Parse(bytes + pos + 1, size, f, why);
        // Frame_Parse also accepts game frames, so the kind is tested here. The reason it gave for
        // a bad entry is replaced by one that names the batch.
        if (!parsed || f.kind != NF_FRAME_LOBBY) {
            out.resize(before);
            return Fail(why, parsed ? "a batch holds lobby frames only" : "malformed frame in a batch");
        }
        out.push_back(f);
        pos += 1 + size;
    }
    return true;
}

NetFrame Frame_Lobby(uint16_t code, uint16_t target)
{
    NetFrame f;
    f.kind = NF_FRAME_LOBBY;
    f.code = code;
    f.target = target;
    return f;
}

// Every read depends on this test, directly or through another read. Comparing n with the bytes
// left, rather than adding it to Pos, cannot overflow for a large n. Once Ok is false it stays
// false, so a caller can read several fields and check once at the end.
bool BodyReader::Need(int n)
{
    if (!Ok || n < 0 || n > Size - Pos)
        Ok = false;
    return Ok;
}

bool BodyReader::U8(uint8_t &v)
{
    if (!Need(1))
        return false;
    v = Bytes[Pos++];
    return true;
}

bool BodyReader::U16(uint16_t &v)
{
    if (!Need(2))
        return false;
    v = Read16(Bytes + Pos);
    Pos += 2;
    return true;
}

bool BodyReader::U32(uint32_t &v)
{
    if (!Need(4))
        return false;
    // Each byte is widened before its shift, since a byte of 0x80 or more shifted by 24 as an int
    // would run into the sign bit.
    v = static_cast<uint32_t>(Bytes[Pos]) | (static_cast<uint32_t>(Bytes[Pos + 1]) << 8) |
        (static_cast<uint32_t>(Bytes[Pos + 2]) << 16) | (static_cast<uint32_t>(Bytes[Pos + 3]) << 24);
    Pos += 4;
    return true;
}

bool BodyReader::Raw(void *out, int n)
{
    if (!Need(n))
        return false;
    memcpy(out, Bytes + Pos, static_cast<size_t>(n));
    Pos += n;
    return true;
}

bool BodyReader::String(char *out, int room)
{
    if (!Ok)
        return false;
    // The search stops at the end of the body, so a string without a terminator fails instead of
    // running on.
    const void *end = memchr(Bytes + Pos, 0, static_cast<size_t>(Size - Pos));
    if (!end) {
        Ok = false;
        return false;
    }
    // The count includes the terminator: "abc" gives 4, which fits a room of 4 and fails with 3.
    // Nothing is cut short to fit.
    int n = static_cast<int>(static_cast<const uint8_t *>(end) - (Bytes + Pos)) + 1;
    if (n > room) {
        Ok = false;
        return false;
    }
    memcpy(out, Bytes + Pos, static_cast<size_t>(n));
    Pos += n;
    return true;
}

bool BodyReader::Key(NetKey &key)
{
    // Reading into a local leaves the caller's key unchanged on failure. All 14 key bytes are
    // consumed whatever the length says, so the next field starts 16 bytes on.
    NetKey k;
    if (!U16(k.length) || !Raw(k.bytes, NF_KEY_BYTES))
        return false;
    if (k.length > NF_KEY_BYTES) {
        Ok = false;
        return false;
    }
    key = k;
    return true;
}

// The other writers all end here, so this one check guards the body. Frame.size is both the write
// position and the final body length, and a failed write leaves it alone.
bool BodyWriter::Raw(const void *bytes, int n)
{
    if (!Ok || n < 0 || n > NF_BODY_MAX - Frame.size) {
        Ok = false;
        return false;
    }
    memcpy(Frame.body + Frame.size, bytes, static_cast<size_t>(n));
    Frame.size += n;
    return true;
}

bool BodyWriter::U8(uint8_t v)
{
    return Raw(&v, 1);
}

bool BodyWriter::U16(uint16_t v)
{
    uint8_t b[2];
    Write16(b, v);
    return Raw(b, 2);
}

bool BodyWriter::U32(uint32_t v)
{
    uint8_t b[4] = {static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v >> 16),
                    static_cast<uint8_t>(v >> 24)};
    return Raw(b, 4);
}

bool BodyWriter::String(const char *text)
{
    // Null is written as an empty string, a single zero byte, so the reader still finds a field.
    const char *t = text ? text : "";
    return Raw(t, static_cast<int>(strlen(t)) + 1);
}

bool BodyWriter::Key(const NetKey &key)
{
    if (key.length > NF_KEY_BYTES) {
        Ok = false;
        return false;
    }
    // The length may fit when the bytes do not: at size 240 it goes in and the 14 bytes fail with
    // 6 left. Ok therefore has to be checked before the frame is used.
    return U16(key.length) && Raw(key.bytes, NF_KEY_BYTES);
}

int Record_Read(const uint8_t *bytes, size_t length, uint8_t *out)
{
    if (!bytes || length < 1)
        return -1;
    int n = bytes[0];
    // The out buffer needs room for up to 248 bytes. Input longer than the record is accepted and
    // the rest ignored; a record of length 0 returns 0, which differs from the -1 of a failure.
    if (n > NF_BODY_MAX || static_cast<size_t>(n) + 1 > length)
        return -1;
    memcpy(out, bytes + 1, static_cast<size_t>(n));
    return n;
}

// Needs size + 1 bytes in out. An empty record returns 1, so 0 means only a refused size.
int Record_Write(const uint8_t *packed, int size, uint8_t *out)
{
    if (size < 0 || size > NF_BODY_MAX)
        return 0;
    out[0] = static_cast<uint8_t>(size);
    memcpy(out + 1, packed, static_cast<size_t>(size));
    return size + 1;
}

namespace {

bool Is_Control(unsigned char c)
{
    return c < 0x20 || c == 0x7F;
}

}   // namespace

namespace {

// The next character of a UTF-8 text, or -1 for an ill-formed sequence;
// `length` is the bytes it took (1 for an ill-formed one).
long Next_Utf8(const unsigned char *p, int &length)
{
    // Set before any return, so that a caller can step over a bad byte and try again at the next
    // one.
    length = 1;
    const unsigned char c = p[0];
    if (c < 0x80)
        return c;
    int more = 0;
    long code = 0, least = 0;
    // 0xC0 and 0xC1 could only begin overlong forms, and bytes above 0xF4 only codes past
    // U+10FFFF, so none of them is taken as a lead byte.
    if (c >= 0xC2 && c <= 0xDF) {
        more = 1, code = c & 0x1F, least = 0x80;
    } else if (c >= 0xE0 && c <= 0xEF) {
        more = 2, code = c & 0x0F, least = 0x800;
    } else if (c >= 0xF0 && c <= 0xF4) {
        more = 3, code = c & 0x07, least = 0x10000;
    } else {
        return -1;
    }
    for (int i = 1; i <= more; ++i) {
        // The terminating zero is no continuation byte, so a sequence cut off by the end of the
        // text stops here without reading past it. For E2 82 AC, code goes from 2 to 0x82 to
        // 0x20AC.
        if ((p[i] & 0xC0) != 0x80)
            return -1;
        code = (code << 6) | (p[i] & 0x3F);
    }
    // Catches what the lead byte cannot show: E0 80 AF decodes to 0x2F, below the 0x800 that three
    // bytes must reach.
    if (code < least || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
        return -1;
    length = more + 1;
    return code;
}

bool Is_Control_Character(long code)
{
    return code < 0x20 || (code >= 0x7F && code <= 0x9F) || code == 0x061C || code == 0x200E || code == 0x200F ||
           (code >= 0x202A && code <= 0x202E) || (code >= 0x2066 && code <= 0x2069);
}

}   // namespace

bool Text_Chat_Printable(const char *text)
{
    const unsigned char *p = reinterpret_cast<const unsigned char *>(text ? text : "");
    while (*p) {
        int length = 1;
        const long code = Next_Utf8(p, length);
        if (code < 0 || Is_Control_Character(code))
            return false;
        p += length;
    }
    return true;
}

bool Text_Blank(const char *text)
{
    const unsigned char *p = reinterpret_cast<const unsigned char *>(text ? text : "");
    for (; *p; ++p) {
        // In UTF-8 the no-break space is C2 A0, so the C2 is skipped here and the A0 by the loop.
        // A C2 followed by anything else counts as visible.
        if (*p == 0xC2 && p[1] == 0xA0)
            ++p;
        else if (*p != ' ' && *p != 0xA0)
            return false;
    }
    return true;
}

bool Text_Password_Typeable(const char *text)
{
    for (const unsigned char *p = reinterpret_cast<const unsigned char *>(text ? text : ""); *p; ++p)
        if (*p < 0x20 || *p == 0x7F)
            return false;
    return true;
}

std::string Text_Utf8_Of_Latin1(const char *text)
{
    std::string out;
    for (const unsigned char *p = reinterpret_cast<const unsigned char *>(text ? text : ""); *p; ++p) {
        if (*p < 0x80) {
            out += static_cast<char>(*p);
        } else {
            // Latin-1 values equal their code points, so two bytes suffice: 0xE9 becomes C3 A9.
            out += static_cast<char>(0xC0 | (*p >> 6));
            out += static_cast<char>(0x80 | (*p & 0x3F));
        }
    }
    return out;
}

std::string Text_Latin1_Of_Utf8(const char *text)
{
    std::string out;
    const unsigned char *p = reinterpret_cast<const unsigned char *>(text ? text : "");
    while (*p) {
        int length = 1;
        const long code = Next_Utf8(p, length);
        // Advancing before the control test matters, as the continue would otherwise meet the same
        // character forever. An ill-formed sequence moves on one byte at a time, so E0 80 AF gives
        // three question marks.
        p += length;
        if (code >= 0 && Is_Control_Character(code))
            continue;
        out += code < 0 || code > 0xFF ? '?' : static_cast<char>(code);
    }
    return out;
}

bool Text_Printable(const char *text)
{
    for (const char *p = text; p && *p; ++p)
        if (Is_Control(static_cast<unsigned char>(*p)))
            return false;
    return true;
}

void Text_Strip_Controls(char *text)
{
    if (!text)
        return;
    // The write position never gets ahead of the read position, so the text can be compacted in
    // its own buffer.
    char *to = text;
    for (const char *p = text; *p; ++p)
        if (!Is_Control(static_cast<unsigned char>(*p)))
            *to++ = *p;
    *to = '\0';
}

std::string Text_Escaped(const char *text)
{
    static const char digits[] = "0123456789ABCDEF";
    std::string out;
    for (const char *p = text; p && *p; ++p) {
        const unsigned char c = static_cast<unsigned char>(*p);
        // Escaping the backslash too keeps the log unambiguous: a newline becomes \x0A, while a
        // peer who types those four characters gets \x5Cx0A.
        if (Is_Control(c) || c == '\\') {
            out += "\\x";
            out += digits[c >> 4];
            out += digits[c & 15];
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}
