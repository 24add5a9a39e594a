/*
 * Takes the lobby wire format through both directions: BodyWriter fills a frame, Frame_Build turns
 * it into bytes, and Frame_Parse with BodyReader takes those bytes apart again. Batches sit one
 * level above, where Batch_Append gathers built frames and Frames_Parse splits them. Writer and
 * reader are held to the same limits, so a change to the header layout or a size constant shows up
 * as a wrong length, a wrong byte or a wrong refusal text. Saved records, the growing packet and
 * key comparison are tested on their own at the end, without a frame.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "host/net/netfunc.h"
#include "host/net/wire.h"
#include "tests/support/net_session.h"


TEST(NetWire, LobbyFrameRoundTripsFieldByField)
{
    NetFrame f = Frame_Lobby(NF_MSG_CHAT, 7);
    f.sender = 0x1234;
    BodyWriter w(f);
    w.U8('a');
    // Both bytes of 0xBEEF differ, so a reader that swapped them would not get the same value
    // back.
    w.U16(0xBEEF);
    w.String("hello");
    uint8_t bytes[NF_FRAME_MAX];
    int n = Frame_Build(f, bytes);
    // Five header bytes, two for the message code, one for the U8, two for the U16 and six for
    // "hello" with its terminator make 16.
    ASSERT_EQ(n, 5 + 2 + 1 + 2 + 6);
    EXPECT_EQ(bytes[0], NF_FRAME_LOBBY);
    // The sender goes out low byte first, so 0x1234 is 0x34 and then 0x12, whatever the byte order
    // of the machine.
    EXPECT_EQ(bytes[1], 0x34);
    EXPECT_EQ(bytes[2], 0x12);
    EXPECT_EQ(bytes[3], 7);
    // The code takes bytes 5 and 6, straight after the header, so the body starts at byte 7.
    EXPECT_EQ(bytes[5], 0x6E);
    EXPECT_EQ(bytes[6], 0x38);

    NetFrame back;
    ASSERT_TRUE(Frame_Parse(bytes, static_cast<size_t>(n), back, nullptr));
    EXPECT_EQ(back.code, NF_MSG_CHAT);
    EXPECT_EQ(back.sender, 0x1234);
    EXPECT_EQ(back.target, 7);
    BodyReader r(back.body, back.size);
    uint8_t kind;
    uint16_t target;
    char text[16];
    // The && chain fixes the order of the reads, which must be the order of the writes because the
    // body carries no field tags.
    ASSERT_TRUE(r.U8(kind) && r.U16(target) && r.String(text, sizeof text));
    EXPECT_EQ(kind, 'a');
    EXPECT_EQ(target, 0xBEEF);
    EXPECT_STREQ(text, "hello");
    // Nothing is left over, which shows that String also consumed the terminator.
    EXPECT_EQ(r.Left(), 0);
}

TEST(NetWire, MalformedFramesAreRefusedWithAReason)
{
    struct Case {
        const char *name;
        std::vector<uint8_t> bytes;
        const char *why;
    };
    // A body of 249 bytes gives 5 + 2 + 249 = 256, one more than a frame may have.
    std::vector<uint8_t> tooLong = Net_Frame_Bytes(NF_MSG_CHAT, 0, std::vector<uint8_t>(NF_BODY_MAX + 1, 1));
    std::vector<uint8_t> gameLong = {NF_FRAME_GAME, 0, 0, 0, 0};
    // Header plus 245 bytes, the shortest game frame that is too long; resize fills the new bytes
    // with zeros.
    gameLong.resize(5 + NF_GAME_PACKET_MAX + 1);
    const Case cases[] = {
        {"empty", {}, "short frame"},
        {"header cut", {NF_FRAME_LOBBY, 0, 0}, "short frame"},
        {"no code", {NF_FRAME_LOBBY, 0, 0, 0, 0, 0x6E}, "short frame"},
        {"body over 248", tooLong, "frame longer than 255 bytes"},
        {"unknown code", Net_Frame_Bytes(0x7F6E, 0, {}), "unknown message code"},
        {"unknown tag", Net_Frame_Bytes(0x0041, 0, {}), "unknown message code"},
        {"unknown kind", {9, 0, 0, 0, 0, 0x6E, 0x38}, "unknown frame kind"},
        {"game packet short", {NF_FRAME_GAME, 0, 0, 0, 0, 1, 2, 3}, "game packet shorter than its header"},
        {"game packet long", gameLong, "game packet longer than 244 bytes"},
    };
    for (const Case &c : cases) {
        NetFrame f;
        // Starting from an empty text makes a refusal that sets no reason fail the comparison
        // below.
        const char *why = "";
        EXPECT_FALSE(Frame_Parse(c.bytes.data(), c.bytes.size(), f, &why)) << c.name;
        EXPECT_STREQ(why, c.why) << c.name;
    }
}

// Frames gathered into a batch come out in order; a batch is full at its
// limit, and a single frame reads as itself.
TEST(NetWire, ABatchCarriesItsLobbyFramesInOrder)
{
    std::vector<uint8_t> batch;
    const std::vector<uint8_t> chat = Net_Frame_Bytes(NF_MSG_CHAT, 7, {'a', 0, 0, 'h', 'i', 0});
    const std::vector<uint8_t> entered = Net_Frame_Bytes(NF_MSG_LOBBY_ENTERED, 0, {});
    ASSERT_TRUE(Batch_Append(batch, chat.data(), static_cast<int>(chat.size())));
    ASSERT_TRUE(Batch_Append(batch, entered.data(), static_cast<int>(entered.size())));
    std::vector<NetFrame> frames;
    ASSERT_TRUE(Frames_Parse(batch.data(), batch.size(), frames, nullptr));
    ASSERT_EQ(frames.size(), 2u);
    EXPECT_EQ(frames[0].code, NF_MSG_CHAT);
    EXPECT_EQ(frames[0].sender, 7);
    EXPECT_EQ(frames[0].size, 6);
    EXPECT_EQ(frames[1].code, NF_MSG_LOBBY_ENTERED);

    const std::vector<uint8_t> full = Net_Frame_Bytes(NF_MSG_SETMAXTHREAT, 0, std::vector<uint8_t>(NF_BODY_MAX, 1));
    std::vector<uint8_t> big;
    int held = 0;
    while (Batch_Append(big, full.data(), static_cast<int>(full.size())))
        ++held;
    // One byte of the batch is its kind, and each full frame costs its 255 bytes plus a length
    // byte, so the whole frames that fit are (limit - 1) / 256.
    EXPECT_EQ(held, (NF_BATCH_MAX - 1) / (NF_FRAME_MAX + 1));
    EXPECT_LE(big.size(), static_cast<size_t>(NF_BATCH_MAX));
    frames.clear();
    ASSERT_TRUE(Frames_Parse(big.data(), big.size(), frames, nullptr));
    EXPECT_EQ(static_cast<int>(frames.size()), held);

    // Emptied first so that the count below comes from this call alone.
    frames.clear();
    ASSERT_TRUE(Frames_Parse(chat.data(), chat.size(), frames, nullptr));
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(frames[0].code, NF_MSG_CHAT);
}

TEST(NetWire, MalformedBatchesAreRefusedWholeWithAReason)
{
    const std::vector<uint8_t> chat = Net_Frame_Bytes(NF_MSG_CHAT, 0, {'a', 0, 0, 'h', 0});
    // Assembles a batch by hand as the kind byte, then a length byte and the bytes of each part.
    // Going round Batch_Append lets the cases hold lengths and contents that should be refused.
    const auto batch_of = [&](std::vector<std::vector<uint8_t>> parts) {
        std::vector<uint8_t> b = {NF_FRAME_BATCH};
        for (const auto &p : parts) {
            b.push_back(static_cast<uint8_t>(p.size()));
            b.insert(b.end(), p.begin(), p.end());
        }
        return b;
    };
    std::vector<uint8_t> cut = batch_of({chat, chat});
    // The last length byte still counts the byte removed here, so the second frame runs past the
    // end of the data.
    cut.pop_back();
    std::vector<std::vector<uint8_t>> many;
    // Grows by one chat frame at a time and stops at the first size above the limit. A chat frame
    // is 5 + 2 + 5 = 12 bytes, 13 with its length, so the result is at most 13 bytes over.
    while (batch_of(many).size() <= static_cast<size_t>(NF_BATCH_MAX))
        many.push_back(chat);
    const std::vector<uint8_t> tooLong = batch_of(many);
    const std::vector<uint8_t> game = {NF_FRAME_GAME, 0, 0, 0, 0, 1, 2, 3, 4};
    const struct {
        const char *name;
        std::vector<uint8_t> bytes;
        const char *why;
    } cases[] = {
        {"empty", {NF_FRAME_BATCH}, "empty batch"},
        {"last frame cut", cut, "malformed frame in a batch"},
        {"a length of zero", batch_of({chat, {}}), "malformed frame in a batch"},
        {"an unknown code inside", batch_of({chat, Net_Frame_Bytes(0x7F6E, 0, {})}), "malformed frame in a batch"},
        {"a game packet inside", batch_of({chat, game}), "a batch holds lobby frames only"},
        {"over its limit", tooLong, "batch longer than its limit"},
    };
    for (const auto &c : cases) {
        // One frame is already in the list, so both clearing it and adding to it would be noticed.
        // Several cases put a good frame before the bad one, which catches a parser that stores
        // frames as it goes.
        std::vector<NetFrame> frames(1);
        const char *why = "";
        EXPECT_FALSE(Frames_Parse(c.bytes.data(), c.bytes.size(), frames, &why)) << c.name;
        EXPECT_STREQ(why, c.why) << c.name;
        EXPECT_EQ(frames.size(), 1u) << c.name << ": nothing of it is taken";
    }
}

TEST(NetWire, BodiesAndGamePacketsAtTheirLimitsPass)
{
    NetFrame f = Frame_Lobby(NF_MSG_SETMAXTHREAT);
    BodyWriter w(f);
    std::vector<uint8_t> full(NF_BODY_MAX, 0xAB);
    EXPECT_TRUE(w.Raw(full.data(), NF_BODY_MAX));
    EXPECT_FALSE(w.U8(1));   // one more byte does not fit
    uint8_t bytes[NF_FRAME_MAX];
    int n = Frame_Build(f, bytes);
    // The refused U8 must leave the body size alone, or the total would not be exactly 5 + 2 + 248
    // = 255.
    EXPECT_EQ(n, NF_FRAME_MAX);
    NetFrame back;
    ASSERT_TRUE(Frame_Parse(bytes, static_cast<size_t>(n), back, nullptr));
    EXPECT_EQ(back.size, NF_BODY_MAX);

    NetFrame game;
    game.kind = NF_FRAME_GAME;
    game.size = NF_GAME_PACKET_MAX;
    // A game frame has no message code, so its length is the five header bytes and the packet: 5 +
    // 244 = 249.
    EXPECT_EQ(Frame_Build(game, bytes), 5 + NF_GAME_PACKET_MAX);
    game.size = NF_GAME_PACKET_MAX + 1;
    // Zero is the answer for a frame that cannot be built.
    EXPECT_EQ(Frame_Build(game, bytes), 0);
}

TEST(NetWire, ReaderStopsAtUnterminatedStringsOversizeKeysAndTheEnd)
{
    const uint8_t unterminated[] = {'a', 'b', 'c'};
    char text[8];
    BodyReader r1(unterminated, sizeof unterminated);
    EXPECT_FALSE(r1.String(text, sizeof text));
    uint8_t b;
    EXPECT_FALSE(r1.U8(b));   // stays failed

    const uint8_t longText[] = {'a', 'b', 'c', 'd', 0};
    BodyReader r2(longText, sizeof longText);
    EXPECT_FALSE(r2.String(text, 4));   // five bytes do not fit four

    // The buffer has the full wire size of a key, so the length byte is the reason for the refusal
    // and not missing data.
    uint8_t key[NF_KEY_WIRE_BYTES] = {15, 0};   // length 15 > 14
    BodyReader r3(key, sizeof key);
    NetKey k;
    EXPECT_FALSE(r3.Key(k));

    const uint8_t two[] = {1, 2};
    BodyReader r4(two, sizeof two);
    uint32_t v;
    EXPECT_FALSE(r4.U32(v));
}

TEST(NetWire, SavedRecordsAreLengthPrefixedAndReadBackBounded)
{
    uint8_t packed[NF_BODY_MAX];
    for (int i = 0; i < NF_BODY_MAX; ++i)
        packed[i] = static_cast<uint8_t>(i);
    uint8_t file[1 + NF_BODY_MAX];
    // The length prefix is one byte, which is enough because a body ends at 248.
    ASSERT_EQ(Record_Write(packed, NF_BODY_MAX, file), 1 + NF_BODY_MAX);
    uint8_t back[NF_BODY_MAX];
    EXPECT_EQ(Record_Read(file, sizeof file, back), NF_BODY_MAX);
    EXPECT_EQ(memcmp(back, packed, NF_BODY_MAX), 0);
    EXPECT_EQ(Record_Write(packed, NF_BODY_MAX + 1, file), 0);

    // The claimed 249 is over the body limit, and no data follows it either.
    const uint8_t claimsTooMuch[] = {249};
    EXPECT_EQ(Record_Read(claimsTooMuch, sizeof claimsTooMuch, back), -1);
    // Five bytes are promised and two are there.
    const uint8_t cutShort[] = {5, 1, 2};
    EXPECT_EQ(Record_Read(cutShort, sizeof cutShort, back), -1);
    EXPECT_EQ(Record_Read(nullptr, 0, back), -1);
}

TEST(NetWire, PacketGrowsToExactly248Bytes)
{
    struct Record : NETFunc::Packet {} p;
    EXPECT_TRUE(p.Grow(200));
    EXPECT_TRUE(p.Grow(48));
    EXPECT_EQ(p.m_size, 248);
    // A refused Grow must not change the size, or the packet would claim bytes it has no room for.
    EXPECT_FALSE(p.Grow(1));
    EXPECT_EQ(p.m_size, 248);
}

TEST(NetWire, KeysAreEqualOnLengthAndBytes)
{
    // Bytes 1 and 2 are never set here, so the test relies on two fresh keys agreeing in them.
    NetKey a, b;
    a.length = b.length = 3;
    a.bytes[0] = b.bytes[0] = NF_KEY_PLAYER;
    a.bytes[5] = 9;   // past the length: not compared
    EXPECT_TRUE(a.Equals(b));
    b.length = 2;
    EXPECT_FALSE(a.Equals(b));
}
