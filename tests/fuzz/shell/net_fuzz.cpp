// The network library's readers of what arrives from outside: frames off
// the wire (and the body fields a handler reads from them), the server's
// batches of them (plain and compact), the server's
// accounts file, the launch file and saved lobby records. Seeds are what the
// library's own writers make.
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "host/net/accounts.h"
#include "host/net/launch_file.h"
#include "host/net/netfunc.h"
#include "host/net/wire.h"
#include "tests/fuzz/fuzz_driver.h"

namespace {

Fuzz_Bytes Frame_Bytes(const NetFrame &frame)
{
    uint8_t out[NF_FRAME_MAX];
    int n = Frame_Build(frame, out);
    return Fuzz_Bytes(out, out + (n > 0 ? n : 0));
}

std::vector<Fuzz_Bytes> Frame_Seeds()
{
    std::vector<Fuzz_Bytes> seeds;

    NetFrame hello = Frame_Lobby(NF_MSG_LOGIN_HELLO);
    BodyWriter w(hello);
    w.String("pilot");
    w.U8(0);
    seeds.push_back(Frame_Bytes(hello));

    NetFrame loggedIn = Frame_Lobby(NF_MSG_LOGGED_IN, 3);
    BodyWriter l(loggedIn);
    l.U16(3);
    NetKey key;
    key.length = 4;
    memcpy(key.bytes, "\x03pil", 4);
    l.Key(key);
    seeds.push_back(Frame_Bytes(loggedIn));

    NetFrame setup = Frame_Lobby(NF_MSG_PLAYER_SETUP, 2);
    BodyWriter s(setup);
    for (int i = 0; i < 200; ++i)
        s.U8(static_cast<uint8_t>(i));
    seeds.push_back(Frame_Bytes(setup));

    NetFrame game;
    game.kind = NF_FRAME_GAME;
    game.size = 244;
    for (int i = 0; i < game.size; ++i)
        game.body[i] = static_cast<uint8_t>(i * 7);
    seeds.push_back(Frame_Bytes(game));
    return seeds;
}

// A frame is parsed, then its body read field by field as a handler would:
// strings, keys and numbers until the reader refuses.
void Read_Frame(const Fuzz_Bytes &input)
{
    NetFrame frame;
    const char *why = nullptr;
    if (!Frame_Parse(input.data(), input.size(), frame, &why))
        return;
    BodyReader r(frame.body, frame.size);
    char text[64];
    NetKey key;
    uint16_t word;
    for (int field = 0; r.Ok && r.Left() > 0 && field < 64; ++field) {
        switch (field % 3) {
        case 0: r.String(text, sizeof text); break;
        case 1: r.Key(key); break;
        default: r.U16(word); break;
        }
    }
    uint8_t rebuilt[NF_FRAME_MAX];
    Frame_Build(frame, rebuilt);
}

// A plain and a compact batch of a lobby list's records with a line of
// chat among them.
std::vector<Fuzz_Bytes> Batch_Seeds()
{
    std::vector<Fuzz_Bytes> frames;
    for (uint16_t id = 1; id < 40; ++id) {
        NetFrame record = Frame_Lobby(NF_MSG_PLAYERS_STORE);
        BodyWriter w(record);
        w.U16(id);
        w.U32(0);
        w.U16(static_cast<uint16_t>(id * 3));
        w.String(("player" + std::to_string(id)).c_str());
        w.U8(0);
        frames.push_back(Frame_Bytes(record));
    }
    NetFrame chat = Frame_Lobby(NF_MSG_CHAT);
    BodyWriter(chat).String("hello");
    frames.insert(frames.begin() + 5, Frame_Bytes(chat));
    Fuzz_Bytes plain, compact, last;
    for (const Fuzz_Bytes &f : frames) {
        Batch_Append(plain, f.data(), static_cast<int>(f.size()));
        Compact_Append(compact, last, f.data(), static_cast<int>(f.size()));
    }
    return {plain, compact};
}

// A datagram from the server read as the client library reads it, each
// frame of it built again.
void Read_Batch(const Fuzz_Bytes &input)
{
    std::vector<NetFrame> frames;
    const char *why = nullptr;
    if (!Frames_Parse(input.data(), input.size(), frames, &why))
        return;
    uint8_t rebuilt[NF_FRAME_MAX];
    for (const NetFrame &f : frames)
        Frame_Build(f, rebuilt);
}

std::vector<Fuzz_Bytes> Accounts_Seeds()
{
    std::vector<NetAccount> accounts(2);
    // One iteration: the parser never hashes, and the seed is made quickly.
    Account_Make("pilot", "secret", 1, false, accounts[0]);
    Account_Make("guest", "0123456789abcdef", 1, true, accounts[1]);
    std::string text = Accounts_Format(accounts);
    return {Fuzz_Bytes(text.begin(), text.end())};
}

void Read_Accounts(const Fuzz_Bytes &input)
{
    std::vector<NetAccount> accounts;
    Accounts_Parse(input.data(), input.size(), accounts);
}

std::vector<Fuzz_Bytes> Launch_Seeds()
{
    NetLaunch launch;
    launch.server = "127.0.0.1";
    launch.port = 24600;
    launch.user = "pilot";
    launch.game = "Arena";
    launch.ticket = "00112233445566778899aabbccddeeff";
    std::string text = Launch_Format(launch);
    return {Fuzz_Bytes(text.begin(), text.end())};
}

void Read_Launch(const Fuzz_Bytes &input)
{
    NetLaunch launch;
    Launch_Parse(input.data(), input.size(), launch);
}

std::vector<Fuzz_Bytes> Record_Seeds()
{
    std::vector<Fuzz_Bytes> seeds;
    for (int size : {1, 40, 248}) {
        std::vector<uint8_t> packed(size);
        for (int i = 0; i < size; ++i)
            packed[i] = static_cast<uint8_t>(i + size);
        uint8_t out[1 + NF_BODY_MAX];
        int n = Record_Write(packed.data(), size, out);
        seeds.push_back(Fuzz_Bytes(out, out + (n > 0 ? n : 0)));
    }
    return seeds;
}

void Read_Record(const Fuzz_Bytes &input)
{
    uint8_t out[NF_BODY_MAX];
    Record_Read(input.data(), input.size(), out);
}

// One player record with a blob of blobSize bytes.
Fuzz_Bytes Player_Record_Seed(uint8_t blobSize)
{
    NetFrame f = Frame_Lobby(NF_MSG_PLAYER_RECORD);
    BodyWriter w(f);
    w.U16(7);
    w.U8(1);
    w.U8(0);
    w.U32(NF_PLAYER_HAS_SETUP | NF_PLAYER_IN_GAME);
    w.U16(40);
    w.U16(NF_PLAYER_KEY_BYTES);
    w.U16(6);
    const uint8_t list[NF_PREC_PLAYERKEY - NF_PREC_LISTKEY] = {NF_KEY_PLAYER_LIST, NF_KEY_GAME, 2};
    w.Raw(list, sizeof list);
    const uint8_t key[NF_KEY_BYTES] = {NF_KEY_PLAYER, 7};
    w.Raw(key, sizeof key);
    w.String("pilot");
    w.U8(8);
    for (uint8_t i = 0; i < 8; ++i)
        w.U8(i);
    w.U8(blobSize);
    for (uint8_t i = 0; i < blobSize; ++i)
        w.U8(static_cast<uint8_t>(0xF0 + i));
    return Fuzz_Bytes(f.body, f.body + f.size);
}

// A player record as the server sends it: fixed fields, keys, name, setup,
// blob; once with a full blob and once with a short one.
std::vector<Fuzz_Bytes> Player_Record_Seeds()
{
    std::vector<Fuzz_Bytes> seeds;
    for (int blob : {NF_BLOB_MAX, 3})
        seeds.push_back(Player_Record_Seed(static_cast<uint8_t>(blob)));
    return seeds;
}

// Both ways the lobby reads one: whole, and from its parts inside a
// message body.
void Read_Player_Record(const Fuzz_Bytes &input)
{
    uint8_t body[NF_BODY_MAX] = {};
    size_t n = input.size() < sizeof body ? input.size() : sizeof body;
    memcpy(body, input.data(), n);
    NETFunc::Player whole;
    NETFunc::KeyStruct list;
    whole.Read(body, static_cast<int>(n), list);
    NETFunc::Player parts(body + NF_PREC_DATA, body + NF_PREC_PLAYERKEY, NF_PLAYER_HAS_SETUP, 0);
    // What the lobby reads of a player's blob stays within its two words.
    for (const NETFunc::Player *p : {&whole, &parts}) {
        if (p->GetBlobLen() < 0 || p->GetBlobLen() > NF_BLOB_MAX)
            abort();
        volatile int32_t word = p->GetBlob()[NF_BLOB_WORDS - 1];
        (void)word;
    }
}

}  // namespace

MT7_FUZZ_TARGET(net_frame, Frame_Seeds, Read_Frame);
MT7_FUZZ_TARGET(net_batch, Batch_Seeds, Read_Batch);
MT7_FUZZ_TARGET(net_accounts, Accounts_Seeds, Read_Accounts);
MT7_FUZZ_TARGET(net_launch, Launch_Seeds, Read_Launch);
MT7_FUZZ_TARGET(net_record, Record_Seeds, Read_Record);
MT7_FUZZ_TARGET(net_player_record, Player_Record_Seeds, Read_Player_Record);
