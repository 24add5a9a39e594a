/*
 * Feeds NETFunc's message queue and record classes with hand-built bytes, then checks both what is
 * accepted and what is refused. Chat lines go from a push through GetMessage and HandleMessage to
 * a chat object. Records go through SetPacked and Unpack, through Read, or through a temporary
 * file, and the results are compared with the source bytes. Much of the work is on short, overlong
 * or unterminated input, where a reader has to stop at the size it was given. The byte tables
 * therefore depend on the exact record layouts, and a layout change means changing them too.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "host/net/netfunc.h"

namespace {

// Turns each received line into one string, so a whole exchange can be compared as a vector. A
// null sender is written as "-": kind 's' with text "entered" gives "s-:entered".
struct Chat_Log : NETFunc::Chat {
    void Receive(NETFunc::Player *sender, char kind, char *text) override
    {
        Lines.push_back(std::string(1, kind) + (sender ? sender->GetName() : "-") + ":" + text);
    }
    std::vector<std::string> Lines;
};

}   // namespace

TEST(NetFuncLocal, SystemAndErrorLinesComeBackThroughTheChat)
{
    NETFunc net;
    // No register call follows: constructing the chat is enough for HandleMessage to reach it,
    // until Unregister below.
    Chat_Log chat;
    net.PushChatMessage("entered", NF_CHAT_SYSTEM);
    net.PushErrorMessage("bad name");
    NETFunc::Message *m1 = net.GetMessage();
    NETFunc::Message *m2 = net.GetMessage();
    ASSERT_TRUE(m1 && m2);
    EXPECT_EQ(net.GetMessage(), nullptr);
    EXPECT_EQ(m1->GetSender(), 0);   // made here, not by another player
    // Handling a message does not free it. The body of m2 is read afterwards, and the test deletes
    // both messages itself.
    EXPECT_TRUE(net.HandleMessage(m1));
    EXPECT_TRUE(net.HandleMessage(m2));
    // The byte after the error line's terminator is 'e'.
    const char *text = reinterpret_cast<const char *>(m2->GetBody() + 3);
    // The text starts at body offset 3. "bad name" has 8 characters, so its terminator is at 11
    // and the marker at 12. The chat still reports this line with kind 's'.
    EXPECT_EQ(m2->GetBody()[3 + strlen(text) + 1], 'e');
    delete m1;
    delete m2;
    EXPECT_EQ(chat.Lines, (std::vector<std::string>{"s-:entered", "s-:bad name"}));

    chat.Unregister();
    NETFunc::Message other(NF_MSG_LAUNCH, NF_LOBBY_MESSAGE_ID);
    EXPECT_FALSE(net.HandleMessage(&other));
}

TEST(NetFuncLocal, GameSetupTakesOnlyItsMessages)
{
    NETFunc::GameSetup setup;
    const uint8_t packed[] = {5, 6, 7};
    NETFunc::Message changed(NF_MSG_GAMESETUP_CHANGED, packed, sizeof packed, NF_LOBBY_MESSAGE_ID);
    NETFunc::Message launch(NF_MSG_LAUNCH, NF_LOBBY_MESSAGE_ID);
    EXPECT_FALSE(setup.Handle(&launch));
    EXPECT_TRUE(setup.Handle(&changed));
    EXPECT_EQ(setup.m_size, 3);
    EXPECT_EQ(setup.m_body[2], 7);
    // SetPacked alone leaves the cursor at the start of the body, ready for reading.
    EXPECT_EQ(setup.m_cursor, setup.m_body);
    // Moving the cursor off the start makes the copy prove that it keeps the offset, not just that
    // it points at its own body.
    setup.m_cursor += 2;
    NETFunc::GameSetup copy = setup;
    EXPECT_EQ(copy.m_cursor, copy.m_body + 2);   // its own body, not the original's
}

TEST(NetFuncLocal, RecordsSaveAndLoadTheirPackedForm)
{
    NETFunc::PlayerSetup out, in;
    uint8_t packed[NF_BODY_MAX];
    for (int i = 0; i < NF_BODY_MAX; ++i)
        packed[i] = static_cast<uint8_t>(255 - i);
    // A full body is the largest size that Save and Load have to carry.
    out.SetPacked(packed, NF_BODY_MAX);
    FILE *f = tmpfile();
    ASSERT_NE(f, nullptr);
    ASSERT_TRUE(out.Save(f));
    // A stream needs repositioning between writing and reading, and Load has to start at the
    // length byte.
    rewind(f);
    ASSERT_TRUE(in.Load(f));
    EXPECT_EQ(in.m_size, NF_BODY_MAX);
    EXPECT_EQ(memcmp(in.m_body, packed, NF_BODY_MAX), 0);
    fclose(f);

    FILE *cut = tmpfile();
    // The length byte promises 10 bytes but only 3 follow, so Load has to report the short read.
    const uint8_t shortRecord[] = {10, 1, 2, 3};
    fwrite(shortRecord, 1, sizeof shortRecord, cut);
    rewind(cut);
    EXPECT_FALSE(in.Load(cut));
    fclose(cut);

    // A length byte past the body, with that many bytes behind it: refused.
    FILE *oversize = tmpfile();
    // All 255 promised bytes are present, so a short read cannot be what makes Load fail; the
    // length itself has to be checked against the body.
    std::vector<uint8_t> bytes(1 + 255, 0x41);
    bytes[0] = 255;
    fwrite(bytes.data(), 1, bytes.size(), oversize);
    rewind(oversize);
    EXPECT_FALSE(in.Load(oversize));
    fclose(oversize);
}

TEST(NetFuncLocal, AListRecordPacksItsKeyNameAndGroupAndRefusesAShortBody)
{
    NETFunc::AIPlayer ai;
    NETFunc::KeyStruct key;
    key.len = 3;
    key.buf[0] = NF_KEY_AI_PLAYER;
    key.buf[1] = 5;
    ai.SetKey(&key);
    ai.SetName("Bot");
    ai.SetGroup(2);
    ai.Pack();
    // Two length bytes, the full key area although only 3 key bytes are in use, "Bot" with its
    // terminator, and one group byte: 2 + 14 + 4 + 1 = 21.
    ASSERT_EQ(ai.m_size, 2 + NF_KEY_BYTES + 4 + 1);
    EXPECT_EQ(ai.m_body[0], 3);
    EXPECT_EQ(ai.m_body[2], NF_KEY_AI_PLAYER);
    EXPECT_STREQ(reinterpret_cast<const char *>(ai.m_body + 16), "Bot");
    EXPECT_EQ(ai.m_body[20], 2);

    NETFunc::AIPlayer back;
    back.SetPacked(ai.m_body, ai.m_size);
    back.Unpack();
    EXPECT_TRUE(back.IsValid());
    EXPECT_TRUE(back.Equals(&ai));
    EXPECT_STREQ(back.GetName(), "Bot");
    EXPECT_EQ(back.GetGroup(), 2);
    EXPECT_EQ(back.m_cursor, back.m_body + back.m_size);

    // Each case changes the good 21-byte record by its size, by one byte, or both. Writing 3 at
    // offset 0 changes nothing, as the key length is already 3. Size 20 loses the group at offset
    // 20; size 19 also loses the name's terminator at offset 19.
    const struct {
        const char *name;
        int size;
        uint8_t patch_at, patch;
    } broken[] = {
        {"cut inside the key", 10, 0, 3},
        {"no group byte", 20, 0, 3},
        {"key longer than 14", 21, 0, 20},
        {"unterminated name", 19, 0, 3},
    };
    for (const auto &b : broken) {
        NETFunc::AIPlayer r;
        uint8_t bytes[NF_BODY_MAX];
        memcpy(bytes, ai.m_body, ai.m_size);
        bytes[b.patch_at] = b.patch;
        r.SetPacked(bytes, b.size);
        r.Unpack();
        EXPECT_FALSE(r.IsValid()) << b.name;
        EXPECT_EQ(r.GetKey(), nullptr) << b.name;
    }
}

TEST(NetFuncLocal, APlayersBlobIsReadWithinItsBoundsAndGoesWithHisSetup)
{
    uint8_t key[NF_KEY_BYTES] = {NF_KEY_PLAYER, 7, 0};
    // The data is a name, a setup length with its bytes, then a blob length with its bytes. In
    // "two words" the setup is the single byte 9 and the blob is 8 bytes, read low byte first: 5,
    // then 0xFFFFFFFD, which is -3. A blob of 2 bytes fills only the low half of word 0, giving
    // 0x1234, and word 1 stays 0.
    const struct {
        const char *name;
        std::vector<uint8_t> data;
        int expectBlobLen;
        int32_t expectWord0, expectWord1;
        const char *expectName;
    } cases[] = {
        {"two words", {'a', 0, 1, 9, 8, 5, 0, 0, 0, 0xFD, 0xFF, 0xFF, 0xFF}, 8, 5, -3, "a"},
        {"part of a word", {'a', 0, 0, 2, 0x34, 0x12}, 2, 0x1234, 0, "a"},
        {"no blob", {'a', 0, 0, 0}, 0, 0, 0, "a"},
        {"blob over 8 bytes", {'a', 0, 0, 9, 1, 1, 1, 1, 1, 1, 1, 1, 1}, 0, 0, 0, ""},
        {"blob past the data", {'a', 0, 0, 8, 1, 2}, 0, 0, 0, ""},
    };
    for (const auto &k : cases) {
        // A whole record of just these bytes: the blob may not read past them.
        NETFunc::Player whole;
        std::vector<uint8_t> body(NF_PREC_DATA, 0);
        body[NF_PREC_ID] = 7;
        body[NF_PREC_PLAYERKEY_LEN] = NF_PLAYER_KEY_BYTES;
        memcpy(body.data() + NF_PREC_PLAYERKEY, key, NF_PLAYER_KEY_BYTES);
        body.insert(body.end(), k.data.begin(), k.data.end());
        NETFunc::KeyStruct list;
        // The expected name doubles as the expected result: an empty one marks a record that Read
        // must refuse, leaving no name or blob behind.
        EXPECT_EQ(whole.Read(body.data(), static_cast<int>(body.size()), list), k.expectName[0] != '\0') << k.name;
        EXPECT_EQ(whole.GetBlobLen(), k.expectBlobLen) << k.name;
        if (k.expectBlobLen) {
            EXPECT_EQ(whole.GetBlob()[0], k.expectWord0) << k.name;
            EXPECT_EQ(whole.GetBlob()[1], k.expectWord1) << k.name;
            NETFunc::PlayerSetup setup(&whole);
            EXPECT_EQ(setup.GetBlobLen(), k.expectBlobLen) << k.name;
            EXPECT_EQ(setup.GetBlob()[0], k.expectWord0) << k.name;
        }
        EXPECT_STREQ(whole.GetName(), k.expectName) << k.name;
    }
    NETFunc::PlayerSetup s;
    // Out-of-range lengths are clamped, not refused: 20 becomes NF_BLOB_MAX and -1 becomes 0.
    s.SetBlobLen(20);
    EXPECT_EQ(s.GetBlobLen(), NF_BLOB_MAX);
    s.SetBlobLen(-1);
    EXPECT_EQ(s.GetBlobLen(), 0);
}

TEST(NetFuncLocal, APlayerFromARecordsPartsReadsNoFurtherThanItsData)
{
    uint8_t key[NF_KEY_BYTES] = {NF_KEY_PLAYER, 0x34, 0x12};
    const struct {
        const char *name;
        std::vector<uint8_t> data;
        const char *expectName;
        size_t expectSetup;
    } cases[] = {
        {"name and setup", {'b', 'o', 'b', 0, 3, 7, 8, 9}, "bob", 3},
        {"no setup", {'b', 'o', 'b', 0, 0}, "bob", 0},
        {"setup longer than a body", {'b', 'o', 'b', 0, 250}, "", 0},
        {"unterminated name", std::vector<uint8_t>(NF_BODY_MAX, 'x'), "", 0},
    };
    for (const auto &k : cases) {
        // As the lobby has it: the record's data inside a message body.
        uint8_t body[NF_BODY_MAX] = {};
        // The last case holds more bytes than fit behind NF_PREC_DATA, so the copy is capped. It
        // then fills the body to its end with no terminator.
        memcpy(body + NF_PREC_DATA, k.data.data(), std::min<size_t>(k.data.size(), NF_BODY_MAX - NF_PREC_DATA));
        // The constructor gets a pointer but no length, so its limit has to come from the space a
        // message body leaves after NF_PREC_DATA.
        NETFunc::Player p(body + NF_PREC_DATA, key, NF_PLAYER_HAS_SETUP | NF_PLAYER_IN_GAME, 0);
        EXPECT_STREQ(p.GetName(), k.expectName) << k.name;
        EXPECT_EQ(p.GetSetup().size(), k.expectSetup) << k.name;
        // The id comes from the key bytes after the type, low byte first: 0x34, 0x12 gives 0x1234.
        // It holds even when the name is rejected.
        EXPECT_EQ(p.GetId(), 0x1234) << k.name;
        EXPECT_FALSE(p.IsHost()) << k.name;
    }
    NETFunc::KeyStruct same;
    same.len = NF_PLAYER_KEY_BYTES;
    memcpy(same.buf, key, NF_PLAYER_KEY_BYTES);
    NETFunc::Key sameKey(same);
    // Null data is accepted here, and the key alone is enough for the two to compare equal.
    EXPECT_TRUE(NETFunc::Player(nullptr, key, 0, 0).Equals(&sameKey));
    // Not a player's key: the player has none.
    uint8_t lobbyKey[NF_KEY_BYTES] = {NF_KEY_LOBBY, 1};
    EXPECT_EQ(NETFunc::Player(nullptr, lobbyKey, 0, 0).GetKey(), nullptr);
}

TEST(NetFuncLocal, AGamesUserFieldIsTheLibraryPartOfItsPackedSetup)
{
    NETFunc::GameSetup setup;
    for (int i = 0; i < NF_USER_FIELD_BYTES; ++i)
        EXPECT_EQ(setup.GetUserField()[i], 0) << i;
    const uint8_t field[NF_USER_FIELD_BYTES] = {3, 0, 0, 0, 1, 0xA5, 0, 0x7F};
    EXPECT_FALSE(setup.SetUserField(nullptr, 4));
    EXPECT_FALSE(setup.SetUserField(field, 0));
    EXPECT_FALSE(setup.SetUserField(field, NF_USER_FIELD_BYTES + 1));
    EXPECT_EQ(setup.GetUserField()[0], 0);
    // A size of 1 still copies NF_USER_FIELD_BYTES bytes, so a caller's buffer must be that long
    // whatever size it passes.
    ASSERT_TRUE(setup.SetUserField(field, 1));   // the whole field is taken
    EXPECT_EQ(memcmp(setup.GetUserField(), field, sizeof field), 0);

    setup.Pack();
    ASSERT_EQ(setup.m_size, NF_USER_FIELD_BYTES);
    EXPECT_EQ(memcmp(setup.m_body, field, sizeof field), 0);
    EXPECT_EQ(setup.m_cursor, setup.m_body + NF_USER_FIELD_BYTES);

    // A received record: the field from its first bytes, the cursor behind them.
    NETFunc::GameSetup back;
    uint8_t bytes[NF_USER_FIELD_BYTES + 2];
    memcpy(bytes, field, sizeof field);
    bytes[8] = 0x11;
    bytes[9] = 0x22;
    back.SetPacked(bytes, sizeof bytes);
    back.Unpack();
    EXPECT_EQ(memcmp(back.GetUserField(), field, sizeof field), 0);
    // The two extra bytes, 0x11 and 0x22, are left unread for whatever parses the rest of the
    // body.
    EXPECT_EQ(back.m_cursor, back.m_body + NF_USER_FIELD_BYTES);

    // A body too short for the field leaves it and the cursor where they were.
    NETFunc::GameSetup cut;
    cut.SetPacked(bytes, NF_USER_FIELD_BYTES - 1);
    cut.Unpack();
    EXPECT_EQ(cut.GetUserField()[0], 0);
    EXPECT_EQ(cut.m_cursor, cut.m_body);

    // A library game hands its field to a setup built from it.
    NETFunc::GameSetup fromGame(static_cast<const NETFunc::Game *>(&back));
    EXPECT_EQ(memcmp(fromGame.GetUserField(), field, sizeof field), 0);
}

TEST(NetFuncLocal, ASessionRecordEndsWithTheGamesUserFieldAndACutOneIsRefused)
{
    // key (u16 length, 14 bytes), name\0, u16 players, u16 max, u8 groups,
    // u8 flags, u16 host, user field.
    std::vector<uint8_t> record = {3, 0, NF_KEY_GAME, 9, 0};
    // The key takes its full 14 bytes even though its length says 3, so the name starts at offset
    // 16.
    record.resize(2 + NF_KEY_BYTES, 0);
    for (char ch : std::string("Arena"))
        record.push_back(static_cast<uint8_t>(ch));
    record.push_back(0);
    // Low byte first: 2 players, a maximum of 4, 2 groups, flags 0, host 7.
    for (uint8_t b : {2, 0, 4, 0, 2, 0, 7, 0})
        record.push_back(b);
    const uint8_t field[NF_USER_FIELD_BYTES] = {3, 0, 0, 0, 1, 0, 0, 0xEE};
    record.insert(record.end(), field, field + sizeof field);

    NETFunc::Game game;
    BodyReader r(record.data(), static_cast<int>(record.size()));
    ASSERT_TRUE(game.Read(r));
    // Nothing may be left over: 16 bytes of key, 6 of name, 8 of counts and host, and 8 of user
    // field make 38.
    EXPECT_EQ(r.Left(), 0);
    EXPECT_STREQ(game.GetName(), "Arena");
    EXPECT_EQ(game.GetMaxPlayers(), 4);
    EXPECT_EQ(game.GetHostId(), 7);
    EXPECT_EQ(memcmp(game.GetUserField(), field, sizeof field), 0);

    // The cuts leave 30, 35, 37 and 29 of the 38 bytes. At 29 only the low byte of the host id
    // remains.
    const struct {
        const char *name;
        size_t cut;
    } broken[] = {
        {"no user field", record.size() - NF_USER_FIELD_BYTES},
        {"cut inside the user field", record.size() - 3},
        {"one byte short", record.size() - 1},
        {"cut at the host", record.size() - NF_USER_FIELD_BYTES - 1},
    };
    for (const auto &b : broken) {
        NETFunc::Game g;
        // The vector still holds the bytes beyond the cut, so only the count given to the reader
        // can make Read fail.
        BodyReader cut(record.data(), static_cast<int>(b.cut));
        EXPECT_FALSE(g.Read(cut)) << b.name;
    }
}
