#include "host/net/netfunc.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <thread>

#include "host/game_version.h"
#include "host/mt7_log.h"
#include "host/net/accounts.h"
#include "host/net/connection.h"
#include "host/net/launch_file.h"
#include "host/network_api.h"

namespace {

// The server list asks each server for its status on a short deadline: a
// server that does not answer at once is shown without players and ping.
constexpr int STATUS_TIMEOUT_MS = 1000;
constexpr int STATUS_CLOSE_MS = 100;
constexpr int CONNECT_TIMEOUT_MS = 15000;   // ENet repeats a lost connect request, waiting longer each time
// A join or a create waits for the server's answer as long as ENet keeps a
// connection whose traffic goes unanswered; a lost connection ends it sooner.
constexpr int REQUEST_TIMEOUT_MS = 35000;   // a join or a create waits this long for the server's answer
constexpr int QUIT_TIMEOUT_MS = 200;
constexpr size_t QUEUE_MAX = 4096;
constexpr int CHAT_TEXT_MAX = 200;
constexpr int NO_VALUE = -1000;   // a host command without a value byte
// Players named since the login; more than a server holds, so that a
// hostile one cannot grow the table without end.
constexpr size_t NAMES_MAX = 4096;

// A chat line's sender known by his name only (his list is not followed).
struct Named_Player : NETFunc::Player {
    Named_Player(uint16_t id, const char *name)
    {
        m_id = id;
        m_name = name;
    }
};

// The handlers of the lobby's dispatch; the lobby's UI thread only.
std::vector<NETFunc::MessageHandler *> &Handlers()
{
    static std::vector<NETFunc::MessageHandler *> list;
    return list;
}

uint16_t Id_Of_Player_Key(const NETFunc::KeyStruct *key)
{
    if (!key || key->len != 3 || key->buf[0] != NF_KEY_PLAYER)
        return 0;
    return static_cast<uint16_t>(key->buf[1] | (key->buf[2] << 8));
}

NETFunc::KeyStruct To_KeyStruct(const NetKey &k)
{
    NETFunc::KeyStruct s;
    s.len = k.length;
    memcpy(s.buf, k.bytes, sizeof s.buf);
    return s;
}

NetKey To_NetKey(const NETFunc::KeyStruct &s)
{
    NetKey k;
    k.length = s.len > NF_KEY_BYTES ? NF_KEY_BYTES : s.len;
    memcpy(k.bytes, s.buf, sizeof k.bytes);
    return k;
}

NETFunc::KeyStruct Player_List_Key_Of(const NETFunc::KeyStruct &session)
{
    NETFunc::KeyStruct k;
    k.buf[0] = NF_KEY_PLAYER_LIST;
    size_t n = std::min<size_t>(session.len, NF_SESSION_KEY_MAX);
    memcpy(k.buf + 1, session.buf, n);
    k.len = static_cast<uint16_t>(n + 1);
    return k;
}

bool Same_Key(const NETFunc::KeyStruct &a, const NETFunc::KeyStruct &b)
{
    return a.len == b.len && a.len <= NF_KEY_BYTES && memcmp(a.buf, b.buf, a.len) == 0;
}

// The blob's words as they travel: each little-endian, word 0 first.
void Blob_To_Bytes(const int32_t *words, uint8_t *bytes)
{
    for (int w = 0; w < NF_BLOB_WORDS; ++w)
        for (int b = 0; b < 4; ++b)
            bytes[w * 4 + b] = static_cast<uint8_t>(static_cast<uint32_t>(words[w]) >> (8 * b));
}

void Blob_From_Bytes(const uint8_t *bytes, int32_t *words)
{
    for (int w = 0; w < NF_BLOB_WORDS; ++w) {
        uint32_t v = 0;
        for (int b = 0; b < 4; ++b)
            v |= static_cast<uint32_t>(bytes[w * 4 + b]) << (8 * b);
        words[w] = static_cast<int32_t>(v);
    }
}

}   // namespace

// ---- statics -----------------------------------------------------------

NETFunc *NETFunc::s_current = nullptr;
uint16_t NETFunc::GameType = 517;
const char *NETFunc::DllPath = "zelk";
bool NETFunc::in3rdParty = false;
bool NETFunc::game = false;
NETFunc::GameSetup NETFunc::gameSetup;
NETFunc::PlayerSetup NETFunc::playerSetup;

int NETFunc::GetStatus()
{
    return s_current ? s_current->m_status : NF_STATUS_DISCONNECTED;
}

NetConnection *NETFunc::GetDP()
{
    return s_current ? s_current->m_dp : nullptr;
}

bool NETFunc::IsHost()
{
    return s_current && s_current->AmHost();
}

bool NETFunc::IsMuted(Key *player)
{
    return s_current && player && s_current->MutedHere(Id_Of_Player_Key(player->GetKey()));
}

bool NETFunc::EnumPlayers(bool on, KeyStruct *session)
{
    return s_current && s_current->FollowPlayers(on, session);
}

int NETFunc::SetPlayerSetupPacket(PlayerSetup *setup)
{
    return s_current ? s_current->SetPlayerSetup(setup) : NF_REFUSED;
}

int NETFunc::SetPlayerSetupPlayer(PlayerSetup *setup)
{
    if (!s_current || !setup)
        return NF_REFUSED;
    static_cast<Player &>(*setup) = s_current->m_me;
    return NF_OK;
}

int NETFunc::SetGameSetupSession(GameSetup *setup)
{
    return s_current ? s_current->SetSessionSetup(setup) : NF_REFUSED;
}

// ---- small classes -----------------------------------------------------

void NETFunc::Key::SetKey(const KeyStruct *key)
{
    m_key = key && key->len <= NF_KEY_BYTES ? *key : KeyStruct{};
}

bool NETFunc::Key::Equals(const Key *other) const
{
    return other && Same_Key(m_key, other->m_key);
}

NETFunc::Packet &NETFunc::Packet::operator=(const Packet &other)
{
    if (this == &other)
        return *this;
    m_size = other.m_size;
    memcpy(m_body, other.m_body, sizeof m_body);
    m_cursor = m_body + (other.m_cursor - other.m_body);
    return *this;
}

bool NETFunc::Packet::Grow(unsigned char n)
{
    if (m_size + n > NF_BODY_MAX)
        return false;
    m_size = static_cast<uint8_t>(m_size + n);
    return true;
}

void NETFunc::Packet::SetPacked(const uint8_t *bytes, int size)
{
    int n = size < 0 ? 0 : size > NF_BODY_MAX ? NF_BODY_MAX : size;
    if (n)
        memcpy(m_body, bytes, static_cast<size_t>(n));
    m_size = static_cast<uint8_t>(n);
    m_cursor = m_body;
}

bool NETFunc::Packet::Save(FILE *file)
{
    uint8_t bytes[1 + NF_BODY_MAX];
    int n = Record_Write(m_body, m_size, bytes);
    return file && n > 0 && fwrite(bytes, 1, static_cast<size_t>(n), file) == static_cast<size_t>(n);
}

bool NETFunc::Packet::Load(FILE *file)
{
    uint8_t size = 0;
    uint8_t bytes[1 + NF_BODY_MAX];
    if (!file || fread(&size, 1, 1, file) != 1)
        return false;
    // A length byte past the body is not a record (and must not be read
    // into it).
    if (size > NF_BODY_MAX) {
        mt7_log(MT7_LOG_ERROR, "network: a saved record claims %d bytes, past the %d of a record", size, NF_BODY_MAX);
        return false;
    }
    bytes[0] = size;
    size_t got = fread(bytes + 1, 1, size, file);
    uint8_t packed[NF_BODY_MAX];
    int n = Record_Read(bytes, got + 1, packed);
    if (n < 0) {
        mt7_log(MT7_LOG_ERROR, "network: a saved record is cut short");
        return false;
    }
    SetPacked(packed, n);
    Unpack();
    return true;
}

NETFunc::Message::Message(uint16_t code, uint16_t tag) : m_code(code), m_tag(tag) {}

NETFunc::Message::Message(uint16_t code, const void *body, int size, uint16_t tag) : m_code(code), m_tag(tag)
{
    int n = size < 0 ? 0 : size > NF_BODY_MAX ? NF_BODY_MAX : size;
    if (body && n)
        memcpy(m_body, body, static_cast<size_t>(n));
    m_size = static_cast<uint32_t>(n);
}

NETFunc::MessageHandler::MessageHandler()
{
    Handlers().push_back(this);
}

NETFunc::MessageHandler::~MessageHandler()
{
    Unregister();
}

void NETFunc::MessageHandler::Register()
{
    if (m_registered)
        return;
    Handlers().push_back(this);
    m_registered = true;
}

void NETFunc::MessageHandler::Unregister()
{
    if (!m_registered)
        return;
    auto &list = Handlers();
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
    m_registered = false;
}

void NETFunc::ListRecord::Pack()
{
    NetFrame f;
    BodyWriter w(f);
    w.Key(To_NetKey(m_key));
    w.String(m_name.c_str());
    w.U8(static_cast<uint8_t>(m_group));
    SetPacked(f.body, f.size);
    m_cursor = m_body + m_size;
}

void NETFunc::ListRecord::Unpack()
{
    BodyReader r(m_body, m_size);
    NetKey key;
    char name[NF_NAME_MAX];
    uint8_t group = 0;
    m_valid = r.Key(key) && r.String(name, sizeof name) && r.U8(group);
    m_key = m_valid ? To_KeyStruct(key) : KeyStruct{};
    m_name = m_valid ? name : "";
    m_group = static_cast<int8_t>(group);
    m_cursor = m_body + (m_valid ? r.Position() : m_size);
}

bool NETFunc::Session::IsCurrentSession() const
{
    return s_current && s_current->m_session.Equals(this);
}

bool NETFunc::Session::Read(BodyReader &r)
{
    NetKey key;
    char name[NF_NAME_MAX];
    if (!r.Key(key) || !r.String(name, sizeof name) || !r.U16(m_players) || !r.U16(m_maxPlayers) ||
        !r.U8(m_groups) || !r.U8(m_flags) || !r.U16(m_host) || !r.Raw(m_userField, sizeof m_userField))
        return false;
    m_key = To_KeyStruct(key);
    // Names travel in UTF-8; the lobby's fonts and fields hold Latin-1.
    m_name = Text_Latin1_Of_Utf8(name);
    m_lobby = key.Kind() == NF_KEY_LOBBY;
    return true;
}

bool NETFunc::Player::IsMe() const
{
    return s_current && s_current->m_myId == m_id && m_id != 0;
}

bool NETFunc::Player::IsInCurrentSession() const
{
    if (!s_current)
        return false;
    for (const Player &p : s_current->m_players)
        if (p.m_id == m_id)
            return true;
    return false;
}

NETFunc::Player::Player(const void *data, const void *key, uint32_t flags, uint16_t latency)
    : m_flags(flags), m_latency(latency)
{
    if (key) {
        // A player's key is its kind and its 16-bit id.
        KeyStruct k;
        memcpy(k.buf, key, NF_KEY_BYTES);
        k.len = k.buf[0] == NF_KEY_PLAYER ? NF_PLAYER_KEY_BYTES : 0;
        m_key = k;
        m_id = Id_Of_Player_Key(&m_key);
    }
    if (data)
        Read_Data(static_cast<const uint8_t *>(data), NF_BODY_MAX - NF_PREC_DATA);
}

// The player data of a record: name, setup length, setup, blob length, blob.
bool NETFunc::Player::Read_Data(const uint8_t *data, int size)
{
    BodyReader r(data, size);
    char name[NF_NAME_MAX];
    uint8_t setupSize = 0, blobSize = 0;
    uint8_t setup[NF_BODY_MAX];
    uint8_t blob[NF_BLOB_MAX] = {};
    if (!r.String(name, sizeof name) || !r.U8(setupSize) || !r.Raw(setup, setupSize) || !r.U8(blobSize) ||
        blobSize > NF_BLOB_MAX || !r.Raw(blob, blobSize)) {
        m_name.clear();
        m_setup.clear();
        memset(m_blob, 0, sizeof m_blob);
        m_blobLen = 0;
        return false;
    }
    m_name = name;
    m_setup.assign(setup, setup + setupSize);
    Blob_From_Bytes(blob, m_blob);
    m_blobLen = blobSize;
    return true;
}

bool NETFunc::Player::Read(const uint8_t *body, int size, KeyStruct &listKey)
{
    BodyReader r(body, size);
    uint8_t group = 0, reserved = 0;
    uint16_t keyLength = 0, listLength = 0;
    uint8_t listBytes[NF_PREC_PLAYERKEY - NF_PREC_LISTKEY];
    KeyStruct key;
    if (!r.U16(m_id) || !r.U8(group) || !r.U8(reserved) || !r.U32(m_flags) || !r.U16(m_latency) ||
        !r.U16(keyLength) || !r.U16(listLength) || !r.Raw(listBytes, sizeof listBytes) ||
        !r.Raw(key.buf, NF_KEY_BYTES) || keyLength > NF_KEY_BYTES || listLength > NF_PREC_LISTKEY_MAX ||
        !Read_Data(body + r.Position(), size - r.Position()))
        return false;
    m_group = static_cast<int8_t>(group);
    key.len = keyLength;
    m_key = key;
    listKey = KeyStruct{};
    listKey.len = listLength;
    memcpy(listKey.buf, listBytes, listLength);
    return true;
}

void NETFunc::PlayerSetup::Update()
{
    Pack();
    if (s_current)
        s_current->SetPlayerSetup(this);
}

bool NETFunc::GameSetup::Handle(Message *message)
{
    if (!message || (message->GetCode() != NF_MSG_GAMESETUP && message->GetCode() != NF_MSG_GAMESETUP_CHANGED))
        return false;
    SetPacked(message->GetBody(), static_cast<int>(message->GetBodySize() & 0xFF));
    Unpack();
    return true;
}

bool NETFunc::GameSetup::SetUserField(const void *field, int length)
{
    if (!field || length < 1 || length > NF_USER_FIELD_BYTES)
        return false;
    memcpy(m_userField, field, sizeof m_userField);
    return true;
}

void NETFunc::GameSetup::Pack()
{
    m_size = 0;
    m_cursor = m_body;
    if (!Grow(NF_USER_FIELD_BYTES))
        return;
    memcpy(m_cursor, m_userField, sizeof m_userField);
    m_cursor += sizeof m_userField;
}

void NETFunc::GameSetup::Unpack()
{
    m_cursor = m_body;
    BodyReader r(m_body, m_size);
    uint8_t field[NF_USER_FIELD_BYTES];
    if (!r.Raw(field, sizeof field))
        return;
    memcpy(m_userField, field, sizeof field);
    m_cursor = m_body + r.Position();
}

void NETFunc::GameSetup::Update()
{
    Pack();
    if (s_current)
        s_current->SetGameSetup(this);
}

bool NETFunc::Chat::Handle(Message *message)
{
    if (!message || message->GetCode() != NF_MSG_CHAT)
        return false;
    BodyReader r(message->GetBody(), static_cast<int>(message->GetBodySize()));
    uint8_t kind = 0;
    uint16_t target = 0;
    // One byte more than a text can fill: the byte after the text's end
    // tells an error line, and the chat sees it behind the terminator.
    char text[NF_BODY_MAX + 1];
    if (!r.U8(kind) || !r.U16(target) || !r.String(text, NF_BODY_MAX))
        return false;
    uint8_t mark = 0;
    r.U8(mark);
    text[std::strlen(text) + 1] = static_cast<char>(mark);
    Player *sender = nullptr;
    Player found;
    if (s_current && message->GetSender()) {
        const uint16_t id = message->GetSender();
        if (const Player *p = s_current->FindPlayer(id)) {
            found = *p;
            sender = &found;
        } else if (const char *name = s_current->NameOf(id)) {
            found = Named_Player(id, name);
            sender = &found;
        }
    }
    Receive(sender, static_cast<char>(kind), text);
    return true;
}

bool NETFunc::Chat::Send(Player *to, char *text)
{
    return s_current && s_current->SendChat(to ? NF_CHAT_WHISPER : NF_CHAT_ALL, to ? to->GetId() : 0, text);
}

bool NETFunc::Chat::SendGroup(char *text)
{
    return s_current && s_current->SendChat(NF_CHAT_GROUP, 0, text);
}

const char *NETFunc::Transport::GetName() const
{
    switch (m_kind) {
    case IPX: return "IPX";
    case Internet: return "Internet";
    case Modem: return "Modem";
    default: return "Null modem";
    }
}

const char *NETFunc::Transport::GetFileName() const
{
    switch (m_kind) {
    case IPX: return "ipx.dll";
    case Internet: return "udpwan.dll";
    case Modem: return "modem.dll";
    default: return "serial.dll";
    }
}

// A server's key is its port and a hash of its address: two servers on one
// port of different machines are two rows of the list, not one.
NETFunc::Server::Server(const char *address, uint16_t port) : m_address(address ? address : ""), m_port(port)
{
    uint32_t hash = 2166136261u;   // FNV-1a
    for (unsigned char c : m_address)
        hash = (hash ^ c) * 16777619u;
    NetKey k;
    k.bytes[0] = NF_KEY_SERVER;
    k.bytes[1] = static_cast<uint8_t>(port);
    k.bytes[2] = static_cast<uint8_t>(port >> 8);
    for (int i = 0; i < 4; ++i)
        k.bytes[3 + i] = static_cast<uint8_t>(hash >> (8 * i));
    k.length = 7;
    m_key = To_KeyStruct(k);
}

bool NETFunc::Server::Read(const uint8_t *body, int size)
{
    BodyReader r(body, size);
    NetKey key;
    char address[NF_NAME_MAX];
    uint16_t port = 0;
    uint16_t players = 0, ping = 0;
    char version[NF_NAME_MAX * 2];
    if (!body || !r.Key(key) || !r.String(address, sizeof address) || !r.U16(port) || !r.U16(players) || !r.U16(ping) ||
        !r.String(version, sizeof version) || key.Kind() != NF_KEY_SERVER)
        return false;
    m_key = To_KeyStruct(key);
    m_address = address;
    m_port = port;
    SetStatus(players, ping, version);
    return true;
}

void NETFunc::Server::Write(NetFrame &frame) const
{
    BodyWriter w(frame);
    w.Key(To_NetKey(m_key));
    w.String(m_address.c_str());
    w.U16(m_port);
    w.U16(m_players);
    w.U16(m_ping);
    w.String(m_version.c_str());
}

bool NETFunc::AskServerStatus(Server &server, int timeoutMs)
{
    server.SetStatus(0, 0, "");
    NetConnection *dp = NetConnection::Open(server.GetName(), server.GetPort(), timeoutMs);
    if (!dp) {
        mt7_log(MT7_LOG_INFO, "network: server %s:%u cannot be reached", server.GetName(), server.GetPort());
        return false;
    }
    const bool answered = AskServerStatus(dp, server, timeoutMs);
    dp->Close(STATUS_CLOSE_MS);
    dp->Release();
    return answered;
}

bool NETFunc::AskServerStatus(NetConnection *dp, Server &server, int timeoutMs, const std::atomic<bool> *stop)
{
    server.SetStatus(0, 0, "");
    const auto asked = std::chrono::steady_clock::now();
    const auto end = asked + std::chrono::milliseconds(timeoutMs);
    if (!dp || !dp->Send(Frame_Lobby(NF_MSG_SERVER_STATUS), true))
        return false;
    NetFrame f;
    // What came is read even when the server hung up after it (a full
    // server answers, then closes).
    for (bool live = true; live && std::chrono::steady_clock::now() < end && !(stop && stop->load());) {
        live = dp->Pump();
        while (dp->Next(f)) {
            BodyReader r(f.body, f.size);
            uint16_t players = 0;
            char version[NF_NAME_MAX * 2];
            const bool status = f.code == NF_MSG_SERVER_STATUS || f.code == NF_MSG_SERVER_FULL;
            if (!status || !r.U16(players) || !r.String(version, sizeof version))
                continue;   // nothing else comes before a login
            // Under a millisecond on this machine still counts as one: 0
            // stands for no answer.
            const auto us =
                std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - asked).count();
            const long ms = std::min<long>(65535, std::max<long>(1, static_cast<long>((us + 999) / 1000)));
            server.SetStatus(players, static_cast<uint16_t>(ms), version, f.code == NF_MSG_SERVER_FULL);
            return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    mt7_log(MT7_LOG_INFO, "network: server %s:%u did not tell its status", server.GetName(), server.GetPort());
    return false;
}

const char NETFunc::ServersSetting[] = "MT7_LOBBY_SERVERS";

std::vector<NETFunc::Server> NETFunc::ParseServers(const char *setting)
{
    std::vector<Server> out;
    std::string text = setting ? setting : "";
    size_t start = 0;
    while (start <= text.size()) {
        size_t end = text.find(',', start);
        if (end == std::string::npos)
            end = text.size();
        std::string entry = text.substr(start, end - start);
        start = end + 1;
        if (entry.empty())
            continue;
        size_t colon = entry.rfind(':');
        std::string address = colon == std::string::npos ? "" : entry.substr(0, colon);
        std::string port = colon == std::string::npos ? "" : entry.substr(colon + 1);
        char *rest = nullptr;
        long number = port.empty() ? 0 : strtol(port.c_str(), &rest, 10);
        if (address.empty() || address.size() >= NF_NAME_MAX || !rest || *rest || number < 1 || number > 65535) {
            mt7_log(MT7_LOG_ERROR, "network: server entry \"%s\" is not address:port; left out", entry.c_str());
            continue;
        }
        out.emplace_back(address.c_str(), static_cast<uint16_t>(number));
    }
    return out;
}

// ---- the object --------------------------------------------------------

NETFunc::NETFunc() : NETFunc(true) {}

NETFunc::NETFunc(bool lobby)
{
    // Only the Internet, to our server, is carried: IPX, modems and cables
    // are not offered, so the lobby never lists a connection that cannot
    // work (SetTransport still refuses them with NF_TRANSPORT_UNUSABLE).
    m_transports = {Transport(Internet)};
    m_servers = ParseServers(getenv(ServersSetting));
    if (lobby)
        s_current = this;
}

NETFunc::~NETFunc()
{
    Stop_Connecting();
    Stop_Status_Asking();
    Forget_Secret();
    if (m_dp) {
        m_dp->Release();
        m_dp = nullptr;
    }
    for (Message *m : m_queue)
        delete m;
    if (s_current == this) {
        s_current = nullptr;
        game = false;
    }
}

bool NETFunc::AmHost() const
{
    return m_inGame && m_me.IsHost();
}

NETFunc::Message *NETFunc::GetMessage()
{
    Take_Server_Status();
    Pump();
    if (m_queue.empty())
        return nullptr;
    Message *m = m_queue.front();
    m_queue.pop_front();
    return m;
}

bool NETFunc::HandleMessage(Message *message)
{
    if (!message)
        return false;
    bool handled = false;
    std::vector<MessageHandler *> handlers = Handlers();   // a handler may unregister itself
    for (MessageHandler *h : handlers)
        handled = h->Handle(message) || handled;
    return handled;
}

void NETFunc::PushMessage(Message *message)
{
    if (!message)
        return;
    if (m_queue.size() >= QUEUE_MAX) {
        delete m_queue.front();
        m_queue.pop_front();
    }
    m_queue.push_back(message);
}

void NETFunc::PushChatMessage(const char *text, char kind)
{
    Push_Line(text, kind, false);
}

// An error line is a system line marked by 'e' after its terminator.
void NETFunc::PushErrorMessage(const char *text)
{
    Push_Line(text, NF_CHAT_SYSTEM, true);
}

void NETFunc::Push_Line(const char *text, char kind, bool error)
{
    NetFrame f = Frame_Lobby(NF_MSG_CHAT);
    BodyWriter w(f);
    w.U8(static_cast<uint8_t>(kind));
    w.U16(0);
    char line[CHAT_TEXT_MAX];
    snprintf(line, sizeof line, "%s", text ? text : "");
    w.String(line);
    if (error)
        w.U8(static_cast<uint8_t>(NF_CHAT_ERROR_MARK));
    PushMessage(new Message(NF_MSG_CHAT, f.body, f.size, NF_LOBBY_MESSAGE_ID));
}

void NETFunc::Queue(const NetFrame &f)
{
    Message *m = new Message(f.code, f.body, f.size, 0);
    m->SetSender(f.sender);
    PushMessage(m);
}

void NETFunc::Pump()
{
    Take_Connection();
    Check_Join_Deadline();
    if (!m_dp || !m_dp->IsReader(this))
        return;
    bool live = m_dp->Pump();
    NetFrame f;
    for (int guard = 0; guard < 4096 && m_dp && m_dp->Next(f); ++guard)
        Take(f);
    // A frame may have ended the connection itself (a malformed login answer).
    if (live || !m_dp || m_status == NF_STATUS_DISCONNECTED)
        return;
    if (m_status == NF_STATUS_SERVER_CHOSEN && m_loginStep == Login_Step::None) {
        // The server lets a connection go that has not logged in for a
        // while (a player still typing his password): the server stays
        // chosen and the login connects again.
        mt7_log(MT7_LOG_INFO, "network: the server closed the connection before a login; the login connects again");
        m_dp->Release();
        m_dp = nullptr;
        return;
    }
    if (m_status == NF_STATUS_READY || m_status == NF_STATUS_LOGGED_IN) {
        mt7_log(MT7_LOG_INFO, "network: the connection to the server ended");
        m_connectionEnded = true;
    }
    Lost();
}

void NETFunc::Lost()
{
    Stop_Connecting();
    if (m_dp) {
        m_dp->Release();
        m_dp = nullptr;
    }
    Forget_Secret();
    m_loginStep = Login_Step::None;
    bool wasOn = m_status != NF_STATUS_DISCONNECTED;
    m_status = NF_STATUS_DISCONNECTED;
    m_names.clear();
    MyGameFlag() = false;
    m_inGame = false;
    if (JoinPending())
        End_Join(NF_REFUSED);
    if (wasOn)
        Queue(Frame_Lobby(NF_MSG_DISCONNECTED));
}

// What the library takes from a frame before the lobby sees it.
void NETFunc::Take(const NetFrame &f)
{
    if (f.kind != NF_FRAME_LOBBY)
        return;   // game packets are the session's
    switch (f.code) {
    case NF_MSG_LOGIN_CHALLENGE: On_Challenge(f); return;
    case NF_MSG_LOGIN_FAILED:
        if (m_loginStep == Login_Step::None) {
            mt7_log(MT7_LOG_INFO, "network: a login refusal came with no login of ours waiting; ignored");
            return;
        }
        Forget_Secret();
        m_loginStep = Login_Step::None;
        m_status = NF_STATUS_SERVER_CHOSEN;
        {
            BodyReader r(f.body, f.size);
            if (!r.U32(m_loginWait))
                m_loginWait = 0;
            // Which count slowed it; anything else is taken as not said.
            if (!r.U8(m_loginSlowed) || m_loginSlowed > NF_SLOWED_ACCOUNT)
                m_loginSlowed = NF_SLOWED_UNSAID;
            // A refusal without a wait was a wrong password; one with a wait
            // says whether the password was checked (an older server does
            // not: the try is taken as unchecked).
            uint8_t checked = NF_LOGIN_UNCHECKED;
            r.U8(checked);
            m_loginWrong = m_loginWait == 0 || checked == NF_LOGIN_WRONG;
        }
        break;
    case NF_MSG_LOGGED_IN:
        if (!On_Logged_In(f))
            return;
        break;
    case NF_MSG_LOBBY_ENTERED:
        if (!On_Entered(f))
            return;
        break;
    case NF_MSG_GAME_ENTERED:
        if (!On_Entered(f) || !Game_Entered(f))
            return;
        break;
    case NF_MSG_JOIN_RESULT:
        if (Join_Answer(f))
            return;
        break;
    case NF_MSG_REFUSED: {
        // A chat line the server would not pass on: its sender hears so.
        BodyReader r(f.body, f.size);
        uint16_t refused = 0;
        if (r.U16(refused) && refused == NF_MSG_CHAT)
            PushErrorMessage("The server did not pass on your last chat line.");
        break;
    }
    case NF_MSG_TAKEN_OVER:
        mt7_log(MT7_LOG_INFO, "network: this account logged in elsewhere; the server ends this connection");
        m_takenOver = true;
        break;
    case NF_MSG_LEFT:
    case NF_MSG_KICKED:
        m_inGame = false;
        MyGameFlag() = false;
        m_gotGameSetup = false;
        break;
    // The host left and we take his game over: we are its host from this
    // message on (the launch window enables the host's controls as it
    // reads it), not only from our player record that follows.
    case NF_MSG_HOST_CHANGED: m_me.SetHost(true); break;
    case NF_MSG_GAMESETUP:
    case NF_MSG_GAMESETUP_CHANGED:
        m_gotGameSetup = true;
        MyGameSetup().SetPacked(f.body, f.size);
        break;
    case NF_MSG_CHAT:
        if (MutedHere(f.sender))
            return;
        break;
    case NF_MSG_AIPLAYER_STORE:
    case NF_MSG_AIPLAYER_CHANGE:
    case NF_MSG_AIPLAYER_REMOVE:
    case NF_MSG_STAT_STORE:
    case NF_MSG_STAT_CHANGE:
    case NF_MSG_STAT_REMOVE:
    case NF_MSG_STATS_CLEAR: On_Game_List(f); break;
    default: On_List(f); break;
    }
    Queue(f);
    Launch_Step_After(f.code);
}

// The secret is wiped from memory, not only released.
void NETFunc::Forget_Secret()
{
    m_secret.assign(m_secret.size(), '\0');
    m_secret.clear();
}

// A login is answered once: a challenge that comes when none of ours waits
// for one (a repeat of one already answered, or one after the login) is
// left alone; it neither fails the login nor logs in twice.
void NETFunc::On_Challenge(const NetFrame &f)
{
    if (m_loginStep != Login_Step::Hello_Sent) {
        mt7_log(MT7_LOG_INFO, "network: a login challenge came with no login of ours waiting for one; ignored");
        return;
    }
    BodyReader r(f.body, f.size);
    uint8_t salt[NF_SALT_BYTES], nonce[NF_NONCE_BYTES], proof[NF_KEY_HASH_BYTES];
    uint32_t iterations = 0;
    bool ok = r.Raw(salt, sizeof salt) && r.U32(iterations) && r.Raw(nonce, sizeof nonce) &&
              Account_Proof(m_user.c_str(), m_secret.c_str(), salt, iterations, nonce, proof);
    // The server may offer to upgrade the account's entry (a new salt and
    // a higher count): the new stored key goes after the proof, masked.
    uint8_t newSalt[NF_SALT_BYTES], masked[NF_KEY_HASH_BYTES];
    uint32_t newIterations = 0;
    const bool upgrade = ok && r.Left() > 0 && r.Raw(newSalt, sizeof newSalt) && r.U32(newIterations) &&
                         Account_Upgrade_Proof(m_user.c_str(), m_secret.c_str(), salt, iterations, newSalt,
                                               newIterations, nonce, masked);
    Forget_Secret();
    if (!ok) {
        mt7_log(MT7_LOG_ERROR, "network: the server's login challenge is malformed");
        m_loginStep = Login_Step::None;
        m_status = NF_STATUS_SERVER_CHOSEN;
        Queue(Frame_Lobby(NF_MSG_LOGIN_FAILED));
        return;
    }
    m_loginStep = Login_Step::Proof_Sent;
    NetFrame answer = Frame_Lobby(NF_MSG_LOGIN_PROOF);
    BodyWriter w(answer);
    w.Raw(proof, sizeof proof);
    if (upgrade)
        w.Raw(masked, sizeof masked);
    Request(NF_MSG_LOGIN_PROOF, &answer);
}

// False for an answer that no login of ours waits for: the lobby does not
// see it.
bool NETFunc::On_Logged_In(const NetFrame &f)
{
    if (m_loginStep != Login_Step::Proof_Sent) {
        mt7_log(MT7_LOG_INFO, "network: a login answer came with no login of ours waiting for one; ignored");
        return false;
    }
    m_loginStep = Login_Step::None;
    BodyReader r(f.body, f.size);
    uint16_t id = 0;
    NetKey key;
    char name[NF_NAME_MAX], version[NF_NAME_MAX * 2];
    if (!r.U16(id) || !r.Key(key) || !r.String(name, sizeof name) || !r.String(version, sizeof version)) {
        // Not a login: the lobby hears a refusal, not the answer, and the
        // next login starts on a new connection (the server answers one
        // hello a connection).
        mt7_log(MT7_LOG_ERROR, "network: the server's login answer is malformed; the login failed");
        m_dp->Release();
        m_dp = nullptr;
        m_status = NF_STATUS_SERVER_CHOSEN;
        Queue(Frame_Lobby(NF_MSG_LOGIN_FAILED));
        return false;
    }
    m_myId = id;
    m_dp->MyId = id;
    m_serverVersion = version;
    KeyStruct k = To_KeyStruct(key);
    m_me = Player();
    m_me.SetKey(&k);
    m_status = NF_STATUS_LOGGED_IN;
    mt7_log(MT7_LOG_INFO, "network: logged in as %s, player %u", name, id);
    return true;
}

// False for an entry without a session key: the lobby does not see it
// (it would go into a session the library never entered).
bool NETFunc::On_Entered(const NetFrame &f)
{
    BodyReader r(f.body, f.size);
    NetKey key;
    if (!r.Key(key)) {
        mt7_log(MT7_LOG_ERROR, "network: the server's session entry is malformed; ignored");
        return false;
    }
    KeyStruct k = To_KeyStruct(key);
    m_session = Session();
    m_session.SetKey(&k);
    // The session's name and values from its list record, when it came.
    if (f.code == NF_MSG_LOBBY_ENTERED) {
        for (const Lobby &l : m_lobbies)
            if (l.Equals(&m_session))
                m_session = l;
    } else {
        for (const Game &g : m_games)
            if (g.Equals(&m_session))
                m_session = g;
    }
    m_session.SetLobby(f.code == NF_MSG_LOBBY_ENTERED);
    bool inGame = f.code == NF_MSG_GAME_ENTERED;
    // Each session has its own lists; the server sends the game's after this.
    m_aiPlayers.clear();
    m_playerStats.clear();
    m_inGame = inGame;
    MyGameFlag() = inGame;
    if (!inGame)
        m_gotGameSetup = false;
    m_status = NF_STATUS_READY;
    return true;
}

// The list messages: clear, store and remove of lobbies, games and the
// followed session's players.
void NETFunc::On_List(const NetFrame &f)
{
    BodyReader r(f.body, f.size);
    switch (f.code) {
    case NF_MSG_LOBBIES_CLEAR: m_lobbies.clear(); return;
    case NF_MSG_GAMES_CLEAR: m_games.clear(); return;
    case NF_MSG_LOBBIES_STORE:
    case NF_MSG_GAMES_STORE: {
        Game s;
        if (!s.Read(r))
            return;
        if (f.code == NF_MSG_LOBBIES_STORE) {
            Lobby l;
            static_cast<Session &>(l) = s;
            auto it = std::find_if(m_lobbies.begin(), m_lobbies.end(), [&](const Lobby &x) { return x.Equals(&l); });
            if (it == m_lobbies.end())
                m_lobbies.push_back(l);
            else
                *it = l;
            if (!m_inGame && l.Equals(&m_session)) {
                m_session = l;
                m_session.SetLobby(true);
            }
            return;
        }
        auto it = std::find_if(m_games.begin(), m_games.end(), [&](const Game &x) { return x.Equals(&s); });
        if (it == m_games.end())
            m_games.push_back(s);
        else
            *it = s;
        // The players of a game hear its record too: their session and the
        // current game setup take its player limit and flags.
        if (m_inGame && s.Equals(&m_session)) {
            m_session = s;
            MyGameSetup().SetSize(s.GetMaxPlayers());
        }
        return;
    }
    case NF_MSG_LOBBIES_REMOVE:
    case NF_MSG_GAMES_REMOVE: {
        NetKey key;
        if (!r.Key(key))
            return;
        Key k(To_KeyStruct(key));
        const auto named = [&](const Session &x) { return x.Equals(&k); };
        if (f.code == NF_MSG_LOBBIES_REMOVE)
            m_lobbies.erase(std::remove_if(m_lobbies.begin(), m_lobbies.end(), named), m_lobbies.end());
        else
            m_games.erase(std::remove_if(m_games.begin(), m_games.end(), named), m_games.end());
        return;
    }
    case NF_MSG_PLAYERS_CLEAR: {
        NetKey key;
        if (r.Key(key)) {
            m_playersKey = To_KeyStruct(key);
            m_players.clear();
        }
        return;
    }
    case NF_MSG_PLAYERS_STORE:
    case NF_MSG_PLAYER_RECORD: {
        Player p;
        KeyStruct list;
        if (!p.Read(f.body, f.size, list))
            return;
        if (m_names.size() < NAMES_MAX || m_names.count(p.GetId()))
            m_names[p.GetId()] = p.GetName();
        if (!Same_Key(list, m_playersKey))
            return;
        if (p.GetId() == m_myId) {
            KeyStruct *k = m_me.GetKey();
            KeyStruct mine = k ? *k : KeyStruct{};
            m_me = p;
            m_me.SetKey(&mine);
        }
        auto it = std::find_if(m_players.begin(), m_players.end(), [&](const Player &x) { return x.GetId() == p.GetId(); });
        if (it == m_players.end())
            m_players.push_back(p);
        else
            *it = p;
        return;
    }
    case NF_MSG_PLAYERS_REMOVE: {
        NetKey list, key;
        if (!r.Key(list) || !r.Key(key) || !Same_Key(To_KeyStruct(list), m_playersKey))
            return;
        KeyStruct k = To_KeyStruct(key);
        uint16_t id = Id_Of_Player_Key(&k);
        m_players.erase(std::remove_if(m_players.begin(), m_players.end(), [&](const Player &x) { return x.GetId() == id; }),
                        m_players.end());
        return;
    }
    default: return;
    }
}

namespace {

// Store (or change) and remove of one record in a game's list, by its key.
template <class List>
void Apply_List_Record(List &list, const NetFrame &f, bool remove)
{
    typename List::value_type record;
    record.SetPacked(f.body, f.size);
    record.Unpack();
    if (!record.IsValid()) {
        mt7_log(MT7_LOG_ERROR, "network: a list record from the server is malformed");
        return;
    }
    auto it = std::find_if(list.begin(), list.end(), [&](const auto &x) { return x.Equals(&record); });
    if (remove) {
        if (it != list.end())
            list.erase(it);
    } else if (it != list.end()) {
        *it = record;
    } else {
        list.push_back(record);
    }
}

}   // namespace

// The current game's AI player and statistics lists.
void NETFunc::On_Game_List(const NetFrame &f)
{
    switch (f.code) {
    case NF_MSG_STATS_CLEAR: m_playerStats.clear(); return;
    case NF_MSG_AIPLAYER_STORE:
    case NF_MSG_AIPLAYER_CHANGE: Apply_List_Record(m_aiPlayers, f, false); return;
    case NF_MSG_AIPLAYER_REMOVE: Apply_List_Record(m_aiPlayers, f, true); return;
    case NF_MSG_STAT_STORE:
    case NF_MSG_STAT_CHANGE: Apply_List_Record(m_playerStats, f, false); return;
    case NF_MSG_STAT_REMOVE: Apply_List_Record(m_playerStats, f, true); return;
    default: return;
    }
}

bool NETFunc::Request(uint16_t code, const NetFrame *withBody)
{
    if (!m_dp)
        return false;
    NetFrame f = withBody ? *withBody : Frame_Lobby(code);
    f.code = code;
    return m_dp->Send(f, true) && m_dp->Pump();
}

// ---- connection --------------------------------------------------------

int NETFunc::SetTransport(Transport *transport)
{
    if (!transport || transport->GetKind() != Internet)
        return NF_TRANSPORT_UNUSABLE;   // IPX and modems are not carried
    m_transport = *transport;
    m_transportSetup.m_type = 1;
    if (m_status == NF_STATUS_DISCONNECTED) {
        m_status = NF_STATUS_CHOOSE_SERVER;
        Publish_Servers();
    }
    return NF_OK;
}

// Each server is asked for its status before the list goes out. On a bad
// line that takes a moment (a second for each server that does not answer),
// so the asking runs on a thread of its own and the list follows the clear
// when it is done (Take_Server_Status); the menus go on meanwhile.
void NETFunc::Publish_Servers()
{
    Stop_Status_Asking();
    Queue(Frame_Lobby(NF_MSG_SERVERS_CLEAR));
    Start_Status_Asking();
}

// The list's counts are those of the last asking: a player looking at the
// list sees them renewed (the rows change in place, the choice stays).
void NETFunc::RefreshServers()
{
    if (m_statusAsking.joinable() || (m_status != NF_STATUS_CHOOSE_SERVER && m_status != NF_STATUS_SERVER_CHOSEN))
        return;
    Start_Status_Asking();
}

void NETFunc::Start_Status_Asking()
{
    m_asked = m_servers;
    m_askedDone = false;
    m_stopAsking = false;
    m_statusAsking = std::thread([this] {
        for (Server &server : m_asked)
            if (!m_stopAsking.load())
                AskServerStatus(server, STATUS_TIMEOUT_MS);
        m_askedDone = true;
    });
}

void NETFunc::Take_Server_Status()
{
    if (!m_statusAsking.joinable() || !m_askedDone.load())
        return;
    m_statusAsking.join();
    m_servers = m_asked;
    for (const Server &server : m_servers) {
        NetFrame f = Frame_Lobby(NF_MSG_SERVERS_STORE);
        server.Write(f);
        Queue(f);
    }
    mt7_log(MT7_LOG_INFO, "network: the server list is ready (%zu)", m_servers.size());
}

// An asking still under way is cut short (its servers' remaining statuses
// are left out) and waited for.
void NETFunc::Stop_Status_Asking()
{
    if (!m_statusAsking.joinable())
        return;
    m_stopAsking = true;
    m_statusAsking.join();
}

int NETFunc::ConnectTimeoutMs = CONNECT_TIMEOUT_MS;

int NETFunc::SetServer(Server *server, bool wait)
{
    if (!server || (m_status != NF_STATUS_CHOOSE_SERVER && m_status != NF_STATUS_SERVER_CHOSEN))
        return NF_REFUSED;
    const bool same = server->GetPort() == m_server.GetPort() && !strcmp(server->GetName(), m_server.GetName());
    if (!wait && same && (m_connecting.joinable() || (m_dp && m_status == NF_STATUS_SERVER_CHOSEN)))
        return NF_OK;
    Stop_Connecting();
    if (m_dp) {
        m_dp->Release();
        m_dp = nullptr;
    }
    // A login under way on the old connection ends with it.
    Forget_Secret();
    m_loginStep = Login_Step::None;
    m_server = *server;
    m_serverVersion.clear();
    // Chosen once its connection stands.
    m_status = NF_STATUS_CHOOSE_SERVER;
    if (wait)
        return Server_Opened(Open_Server(m_server, nullptr), true);
    mt7_log(MT7_LOG_INFO, "network: connecting to server %s:%u", server->GetName(), server->GetPort());
    m_opening = m_server;
    m_openDone = false;
    m_stopOpening = false;
    m_connecting = std::thread([this] {
        m_opened = Open_Server(m_opening, &m_stopOpening);
        m_openDone = true;
    });
    return NF_OK;
}

// The server's build is known before the login, so that a player who must
// update is asked before he logs in.
NetConnection *NETFunc::Open_Server(Server &server, const std::atomic<bool> *stop)
{
    server.SetStatus(0, 0, "");
    NetConnection *dp = NetConnection::Open(server.GetName(), server.GetPort(), ConnectTimeoutMs, stop);
    if (dp)
        AskServerStatus(dp, server, STATUS_TIMEOUT_MS, stop);
    return dp;
}

// Where a connection to the chosen server (m_server, with the status it
// told) ends: the server chosen, or the choice to make again.
int NETFunc::Server_Opened(NetConnection *dp, bool waited)
{
    // A login (or a web launch) waiting for this connection ends with it.
    const auto refused = [this] {
        if (m_loginStep == Login_Step::Connecting) {
            Forget_Secret();
            m_loginStep = Login_Step::None;
        }
        if (m_launchStep != Launch_Step::None)
            End_Join(NF_REFUSED);
        return NF_REFUSED;
    };
    if (!dp) {
        m_status = NF_STATUS_CHOOSE_SERVER;
        if (!waited)
            Queue(Frame_Lobby(NF_MSG_SERVER_UNREACHABLE));
        return refused();
    }
    m_serverVersion = m_server.GetVersion();
    if (m_server.IsFull()) {
        // The lobby tells the player; he may choose again.
        mt7_log(MT7_LOG_INFO, "network: server %s:%u is full", m_server.GetName(), m_server.GetPort());
        dp->Release();
        m_status = NF_STATUS_CHOOSE_SERVER;
        Queue(Frame_Lobby(NF_MSG_SERVER_FULL));
        return refused();
    }
    m_dp = dp;
    m_dp->SetReader(this);
    m_status = NF_STATUS_SERVER_CHOSEN;
    mt7_log(MT7_LOG_INFO, "network: connected to server %s:%u", m_server.GetName(), m_server.GetPort());
    if (m_loginStep == Login_Step::Connecting && Send_Hello_Now() != NF_OK) {
        m_status = NF_STATUS_SERVER_CHOSEN;
        Queue(Frame_Lobby(NF_MSG_LOGIN_FAILED));
        return refused();
    }
    return NF_OK;
}

void NETFunc::Take_Connection()
{
    if (!m_connecting.joinable() || !m_openDone.load())
        return;
    m_connecting.join();
    m_server = m_opening;
    NetConnection *dp = m_opened;
    m_opened = nullptr;
    Server_Opened(dp, false);
}

// A connection still being made is given up and waited for.
void NETFunc::Stop_Connecting()
{
    if (!m_connecting.joinable())
        return;
    m_stopOpening = true;
    m_connecting.join();
    if (m_opened)
        m_opened->Release();
    m_opened = nullptr;
}

int NETFunc::Login(const char *user, const char *password)
{
    m_takenOver = false;
    m_connectionEnded = false;
    return Send_Hello(user, password, false);
}

int NETFunc::LoginTicket(const char *user, const char *ticket)
{
    return Send_Hello(user, ticket, true);
}

// The secret stays on this machine: it only answers the server's challenge.
// One login at a time: the server answers the first hello of a connection.
// No account has an empty password (the server program refuses one), so a
// login without one is refused here rather than sent. A chosen server that
// let its connection go (the player took his time) is connected to again
// while the menus go on; the hello follows once it stands (Server_Opened).
int NETFunc::Send_Hello(const char *user, const char *secret, bool ticket)
{
    if (m_loginStep != Login_Step::None)
        return NF_REFUSED;
    const bool again = !m_dp && m_status == NF_STATUS_SERVER_CHOSEN && !m_connecting.joinable();
    if (!again && (!m_dp || m_status != NF_STATUS_SERVER_CHOSEN))
        return NF_REFUSED;
    if (!Account_Name_Valid(user) || !secret || !*secret) {
        mt7_log(MT7_LOG_ERROR, "network: a login needs a user name and a password");
        return NF_REFUSED;
    }
    if (again) {
        Server server = m_server;
        if (SetServer(&server, false) != NF_OK)
            return NF_REFUSED;
    }
    m_user = user;
    m_secret = secret;
    m_ticket = ticket;
    // What the last refusal said is not this login's.
    m_loginWait = 0;
    m_loginSlowed = NF_SLOWED_UNSAID;
    m_loginWrong = true;
    if (again) {
        m_loginStep = Login_Step::Connecting;
        return NF_OK;
    }
    return Send_Hello_Now();
}

int NETFunc::Send_Hello_Now()
{
    NetFrame hello = Frame_Lobby(NF_MSG_LOGIN_HELLO);
    BodyWriter w(hello);
    w.String(m_user.c_str());
    w.U8(m_ticket ? 1 : 0);
    w.U8(NF_HELLO_READS_BATCHES | NF_HELLO_READS_COMPACT);
    if (!Request(NF_MSG_LOGIN_HELLO, &hello)) {
        Forget_Secret();
        m_loginStep = Login_Step::None;
        return NF_REFUSED;
    }
    m_loginStep = Login_Step::Hello_Sent;
    return NF_OK;
}

int NETFunc::ConnectLaunchFile(const char *path, NetLaunch *launch, bool wait)
{
    NetLaunch l;
    if (!path || !Launch_Read(path, l) || (!wait && JoinPending()))
        return NF_REFUSED;
    in3rdParty = this == s_current ? true : in3rdParty;
    Transport internet(Internet);
    SetTransport(&internet);
    Server server(l.server.c_str(), l.port);
    if (launch)
        *launch = l;
    if (wait) {
        int r = SetServer(&server);
        if (r == NF_OK)
            r = LoginTicket(l.user.c_str(), l.ticket.c_str());
        return r;
    }
    if (SetServer(&server, false) != NF_OK)
        return NF_REFUSED;
    // The file's fields were checked as it was read.
    m_user = l.user;
    m_secret = l.ticket;
    m_ticket = true;
    m_loginStep = Login_Step::Connecting;
    m_launchStep = Launch_Step::Login;
    m_launchGame = Text_Latin1_Of_Utf8(l.game.c_str());   // as the game list holds names
    m_joinTold = true;
    m_joinDeadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ConnectTimeoutMs) +
                     std::chrono::milliseconds(RequestTimeoutMs);
    mt7_log(MT7_LOG_INFO, "network: web launch into game %s as %s", l.game.c_str(), l.user.c_str());
    return NF_PENDING;
}

// The web launch's next step, once the library has taken the frame that
// ends the last: the lobby after the login, the game once in the lobby
// (its list came before the entry).
void NETFunc::Launch_Step_After(uint16_t code)
{
    if (m_launchStep == Launch_Step::Login && code == NF_MSG_LOGIN_FAILED) {
        mt7_log(MT7_LOG_ERROR, "network: the web launch's login was refused");
        End_Join(NF_REFUSED);
    } else if (m_launchStep == Launch_Step::Login && code == NF_MSG_LOGGED_IN) {
        m_launchStep = Launch_Step::Lobby;
        if (Connect() != NF_OK)
            End_Join(NF_REFUSED);
    } else if (m_launchStep == Launch_Step::Lobby && code == NF_MSG_LOBBY_ENTERED) {
        const Game *listed = FindGame(m_launchGame.c_str());
        Game game = listed ? *listed : Game();
        if (!listed || !game.GetKey()) {
            mt7_log(MT7_LOG_ERROR, "network: the web launch's game %s is not on the server", m_launchGame.c_str());
            End_Join(NF_REFUSED);
            return;
        }
        NetFrame f = Frame_Lobby(NF_MSG_JOIN_GAME);
        BodyWriter w(f);
        w.Key(To_NetKey(*game.GetKey()));
        w.String("");
        m_launchStep = Launch_Step::None;
        if (Ask_Join(f, false, false) != NF_PENDING) {
            m_joinTold = true;
            End_Join(NF_REFUSED);
        }
    }
}

bool NETFunc::TakeConnectionEnded()
{
    const bool was = m_connectionEnded;
    m_connectionEnded = false;
    return was;
}

bool NETFunc::TakeTakenOver()
{
    const bool was = m_takenOver;
    m_takenOver = false;
    return was;
}

bool NETFunc::NeedUpdate() const
{
    return !m_serverVersion.empty() && m_serverVersion != game_version;
}

int NETFunc::Connect()
{
    if (!m_dp || m_status != NF_STATUS_LOGGED_IN)
        return NF_REFUSED;
    PlayerSetup &mine = MyPlayerSetup();
    if (mine.m_size || mine.GetBlobLen())
        Send_Player_Setup(mine);
    return Request(NF_MSG_JOIN_LOBBY) ? NF_OK : NF_REFUSED;
}

int NETFunc::Connect(NetConnection *dp, NS_PlayerStat *, bool)
{
    if (!dp)
        return NF_REFUSED;
    dp->Retain();
    if (m_dp)
        m_dp->Release();
    m_dp = dp;
    m_dp->SetReader(this);
    m_myId = dp->MyId;
    // Back from a game on the session's connection: the server it leads to
    // is the one the player is on.
    if (!dp->ServerName().empty())
        m_server = Server(dp->ServerName().c_str(), dp->ServerPort());
    m_status = dp->Connected() ? NF_STATUS_READY : NF_STATUS_DISCONNECTED;
    return m_status == NF_STATUS_READY ? NF_OK : NF_REFUSED;
}

int NETFunc::ReConnect()
{
    // Back from a game on the connection its session handed back: the
    // server still counts the player in the game, and entering the lobby
    // takes him out of it.
    if (m_dp && m_status == NF_STATUS_READY)
        m_status = NF_STATUS_LOGGED_IN;
    return Connect();
}

int NETFunc::Disconnect()
{
    if (m_status == NF_STATUS_READY && m_dp) {
        // Out of the lobby or game, still logged in; a join on its way is
        // given up with the lobby.
        if (JoinPending()) {
            m_joinGivenUp = m_joinStep != Join_Step::None;
            End_Join(NF_REFUSED);
        }
        Request(NF_MSG_LEAVE_GAME);
        if (m_inGame)
            Request(NF_MSG_LEAVE_GAME);
        m_inGame = false;
        MyGameFlag() = false;
        m_status = NF_STATUS_LOGGED_IN;
        m_session = Session();
        return NF_OK;
    }
    return Quit();
}

int NETFunc::Quit()
{
    if (m_dp) {
        Request(NF_MSG_QUIT);
        m_dp->Close(QUIT_TIMEOUT_MS);
    }
    Lost();
    return NF_OK;
}

// ---- sessions ----------------------------------------------------------

int NETFunc::RequestTimeoutMs = REQUEST_TIMEOUT_MS;

// Sends a join or a create and notes it on its way.
int NETFunc::Ask_Join(const NetFrame &request, bool creates, bool wait)
{
    if (!Request(request.code, &request))
        return NF_REFUSED;
    m_joinStep = Join_Step::Asked;
    m_joinCreates = creates;
    m_joinTold = !wait;
    m_joinGivenUp = false;
    m_joinResult = NF_REFUSED;
    m_joinDeadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(RequestTimeoutMs);
    return wait ? Await_Join() : NF_PENDING;
}

// Waits for the end of the join or create on its way, taking every frame
// as it comes.
int NETFunc::Await_Join()
{
    while (m_joinStep != Join_Step::None) {
        if (!m_dp || !m_dp->IsReader(this)) {
            End_Join(NF_REFUSED);
            break;
        }
        Pump();
        if (m_joinStep != Join_Step::None)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return m_joinResult;
}

// The server's answer to a join or a create: true when it is ours (the
// lobby does not see it; it hears how the request ended).
bool NETFunc::Join_Answer(const NetFrame &f)
{
    uint8_t r = NF_REFUSED;
    BodyReader(f.body, f.size).U8(r);
    if (m_joinStep != Join_Step::Asked) {
        if (r != NF_OK)
            m_joinGivenUp = false;
        return false;
    }
    if (r == NF_OK)
        m_joinStep = Join_Step::Accepted;
    else
        End_Join(r);
    return true;
}

// A game entered: the end of the join on its way, told just before the
// entry; a game whose join was given up is left again at once, unseen by
// the lobby (false).
bool NETFunc::Game_Entered(const NetFrame &)
{
    if (m_joinStep == Join_Step::Accepted) {
        End_Join(NF_OK);
        return true;
    }
    if (!m_joinGivenUp)
        return true;
    m_joinGivenUp = false;
    mt7_log(MT7_LOG_INFO, "network: a game entered after its join was given up is left again");
    Request(NF_MSG_LEAVE_GAME);
    return false;
}

void NETFunc::End_Join(int result)
{
    const bool created = result == NF_OK && m_joinCreates && m_joinStep != Join_Step::None;
    m_joinStep = Join_Step::None;
    m_launchStep = Launch_Step::None;
    m_launchGame.clear();
    m_joinCreates = false;
    m_joinResult = result;
    if (result != NF_OK)
        mt7_log(MT7_LOG_INFO, "network: the request for a game ended with %d", result);
    if (m_joinTold) {
        m_joinTold = false;
        NetFrame f = Frame_Lobby(NF_MSG_JOIN_DONE);
        BodyWriter(f).U8(static_cast<uint8_t>(result));
        Queue(f);
    }
    // The new game takes the setup its host made it with.
    if (created && MyGameSetup().m_size)
        SetGameSetup(&MyGameSetup());
}

void NETFunc::Check_Join_Deadline()
{
    if (!JoinPending() || std::chrono::steady_clock::now() < m_joinDeadline)
        return;
    mt7_log(MT7_LOG_ERROR, "network: the server did not answer the request for a game in time; given up");
    // A login of the web launch's still under way ends with it: a late
    // answer is no login of ours.
    if (m_loginStep == Login_Step::Connecting || m_launchStep != Launch_Step::None) {
        Forget_Secret();
        m_loginStep = Login_Step::None;
    }
    m_joinGivenUp = m_joinStep != Join_Step::None;
    End_Join(NF_REFUSED);
}

int NETFunc::Join(Lobby *)
{
    if (m_status != NF_STATUS_READY && m_status != NF_STATUS_LOGGED_IN)
        return NF_REFUSED;
    return Request(NF_MSG_JOIN_LOBBY) ? NF_OK : NF_REFUSED;
}

int NETFunc::Join(Game *g, const char *password, bool wait)
{
    KeyStruct *key = g ? g->GetKey() : nullptr;
    if (!key || m_status != NF_STATUS_READY || m_inGame || JoinPending())
        return NF_REFUSED;
    NetFrame f = Frame_Lobby(NF_MSG_JOIN_GAME);
    BodyWriter w(f);
    w.Key(To_NetKey(*key));
    w.String(password ? password : "");
    return w.Ok ? Ask_Join(f, false, wait) : NF_REFUSED;
}

int NETFunc::Create(const char *name, const char *password, int maxPlayers, int groups, bool syncLaunch, bool wait)
{
    if (m_status != NF_STATUS_READY || m_inGame || !name || JoinPending())
        return NF_REFUSED;
    NetFrame f = Frame_Lobby(NF_MSG_CREATE_GAME);
    BodyWriter w(f);
    w.String(Text_Utf8_Of_Latin1(name).c_str());
    w.String(password ? password : "");
    w.U16(static_cast<uint16_t>(maxPlayers));
    w.U8(static_cast<uint8_t>(groups));
    w.U8(syncLaunch ? NF_GAME_SYNC_LAUNCH : 0);
    return w.Ok ? Ask_Join(f, true, wait) : NF_REFUSED;
}

int NETFunc::Create(GameSetup *setup, bool wait)
{
    if (!setup || JoinPending())
        return NF_REFUSED;
    MyGameSetup() = *setup;
    return Create(setup->GetName(), setup->GetOwnPassword(), setup->GetMaxPlayers(), setup->GetGroups(),
                  setup->IsSyncLaunch(), wait);
}

int NETFunc::Leave()
{
    if (!m_inGame)
        return NF_REFUSED;
    return Request(NF_MSG_LEAVE_GAME) ? NF_OK : NF_REFUSED;
}

int NETFunc::Launch(bool ready)
{
    NetFrame f = Frame_Lobby(NF_MSG_READY);
    BodyWriter(f).U8(ready ? 1 : 0);
    return m_inGame && Request(NF_MSG_READY, &f) ? NF_OK : NF_REFUSED;
}

// A command only a game's host may give; the server checks that.
int NETFunc::Host_Command(uint16_t code, Player *player, int value)
{
    return player ? Player_Command(code, player->GetId(), value) : NF_REFUSED;
}

int NETFunc::Player_Command(uint16_t code, uint16_t id, int value)
{
    NetFrame f = Frame_Lobby(code);
    BodyWriter w(f);
    w.U16(id);
    if (value >= -128)
        w.U8(static_cast<uint8_t>(value));
    return Request(code, &f) ? NF_OK : NF_REFUSED;
}

int NETFunc::Kick(Player *player)
{
    return Host_Command(NF_MSG_KICK, player, NO_VALUE);
}

int NETFunc::SetGroupMaster(Player *player, bool on)
{
    return Host_Command(NF_MSG_SET_CAPTAIN, player, on ? 1 : 0);
}

int NETFunc::SetGroup(Player *player, char group)
{
    return Host_Command(NF_MSG_ASSIGN_GROUP, player, group);
}

void NETFunc::Mute(Key *player, bool on)
{
    uint16_t id = player ? Id_Of_Player_Key(player->GetKey()) : 0;
    if (id == 0)
        return;
    if (on)
        m_muted.insert(id);
    else
        m_muted.erase(id);
}

bool NETFunc::FollowPlayers(bool on, const KeyStruct *session)
{
    if (!session || session->len > NF_SESSION_KEY_MAX)
        return false;
    NetFrame f = Frame_Lobby(NF_MSG_ENUM_PLAYERS);
    BodyWriter w(f);
    w.U8(on ? 1 : 0);
    w.Key(To_NetKey(*session));
    if (on)
        m_playersKey = Player_List_Key_Of(*session);
    return Request(NF_MSG_ENUM_PLAYERS, &f);
}

bool NETFunc::Send(NetConnection *dp, Message *message, uint16_t to, uint16_t, bool reliable)
{
    if (!dp || !message)
        return false;
    NetFrame f = Frame_Lobby(message->GetCode(), to);
    BodyWriter(f).Raw(message->GetBody(), static_cast<int>(message->GetBodySize()));
    return dp->Send(f, reliable) && dp->Pump();
}

bool NETFunc::SendChat(char kind, uint16_t to, const char *text)
{
    if (!text || m_status != NF_STATUS_READY)
        return false;
    // A line too long for the server is not cut short without a word.
    if (strlen(text) >= static_cast<size_t>(CHAT_TEXT_MAX)) {
        PushErrorMessage("The line is too long to send: a chat line holds at most 199 bytes.");
        return false;
    }
    NetFrame f = Frame_Lobby(NF_MSG_CHAT);
    BodyWriter w(f);
    w.U8(static_cast<uint8_t>(kind));
    w.U16(to);
    char line[CHAT_TEXT_MAX];
    snprintf(line, sizeof line, "%s", text);
    w.String(line);
    return Request(NF_MSG_CHAT, &f);
}

// ---- records -----------------------------------------------------------

int NETFunc::SetPlayerSetup(PlayerSetup *setup)
{
    if (!setup)
        return NF_REFUSED;
    PlayerSetup &mine = MyPlayerSetup();
    if (&mine != setup)
        mine = *setup;
    if (!m_dp || (m_status != NF_STATUS_READY && m_status != NF_STATUS_LOGGED_IN))
        return NF_OK;   // sent when the lobby is entered
    return Send_Player_Setup(*setup) ? NF_OK : NF_REFUSED;
}

// The team a player picks for himself in a game, and the host's own
// captaincy, are the server's to hold (they decide the launch's teams): each
// goes on its own request when the server's record of him differs.
int NETFunc::SetOwnTeam(char group, bool captain)
{
    if (!m_inGame || m_myId == 0)
        return NF_REFUSED;
    bool ok = true;
    if (group != m_me.GetGroup())
        ok = Player_Command(NF_MSG_ASSIGN_GROUP, m_myId, group) == NF_OK;
    if (AmHost() && captain != m_me.IsGroupMaster())
        ok = Player_Command(NF_MSG_SET_CAPTAIN, m_myId, captain ? 1 : 0) == NF_OK && ok;
    return ok ? NF_OK : NF_REFUSED;
}

// The blob leads, its length first; the packed setup fills the rest.
bool NETFunc::Send_Player_Setup(const PlayerSetup &setup)
{
    uint8_t blob[NF_BLOB_MAX];
    Blob_To_Bytes(setup.GetBlob(), blob);
    NetFrame f = Frame_Lobby(NF_MSG_SET_PLAYERSETUP);
    BodyWriter w(f);
    w.U8(static_cast<uint8_t>(setup.GetBlobLen()));
    w.Raw(blob, setup.GetBlobLen());
    w.Raw(setup.m_body, setup.m_size);
    if (!w.Ok) {
        mt7_log(MT7_LOG_ERROR, "network: a player setup of %d bytes does not fit a message", setup.m_size);
        return false;
    }
    return Request(NF_MSG_SET_PLAYERSETUP, &f);
}

int NETFunc::SetGameSetup(GameSetup *setup)
{
    if (!setup)
        return NF_REFUSED;
    GameSetup &mine = MyGameSetup();
    if (&mine != setup)
        mine = *setup;
    if (!m_inGame)
        return NF_OK;
    NetFrame f = Frame_Lobby(NF_MSG_SET_GAMESETUP);
    BodyWriter(f).Raw(setup->m_body, setup->m_size);
    if (!Request(NF_MSG_SET_GAMESETUP, &f))
        return NF_REFUSED;
    // The player limit is the server's to keep: it goes on its own request
    // when the record's differs from the session's (0: never set).
    uint16_t size = static_cast<uint16_t>(setup->GetMaxPlayers());
    if (size == 0 || size == static_cast<uint16_t>(m_session.GetMaxPlayers()))
        return NF_OK;
    NetFrame sizeFrame = Frame_Lobby(NF_MSG_SET_GAME_SIZE);
    BodyWriter(sizeFrame).U16(size);
    return Request(NF_MSG_SET_GAME_SIZE, &sizeFrame) ? NF_OK : NF_REFUSED;
}

// The host's closed flag travels on its own request: the packed setup is
// the lobby's, the server knows nothing of it.
int NETFunc::SetSessionSetup(GameSetup *setup)
{
    int r = SetGameSetup(setup);
    if (r != NF_OK || !AmHost())
        return r;
    return CloseGame(setup->IsClosed());
}

// A list record goes packed (its key leading) or, for a removal, as its key.
int NETFunc::Send_List_Record(uint16_t code, ListRecord *record, bool keyOnly)
{
    if (!record || !record->GetKey() || !m_inGame)
        return NF_REFUSED;
    NetFrame f = Frame_Lobby(code);
    BodyWriter w(f);
    if (keyOnly) {
        w.Key(To_NetKey(*record->GetKey()));
    } else {
        record->Pack();
        w.Raw(record->m_body, record->m_size);
    }
    return w.Ok && Request(code, &f) ? NF_OK : NF_REFUSED;
}

int NETFunc::StoreAIPlayer(AIPlayer *ai)
{
    return Send_List_Record(NF_MSG_SET_AIPLAYER, ai, false);
}

int NETFunc::RemoveAIPlayer(AIPlayer *ai)
{
    return Send_List_Record(NF_MSG_DROP_AIPLAYER, ai, true);
}

int NETFunc::StorePlayerStat(PlayerStat *stat)
{
    return Send_List_Record(NF_MSG_SET_STAT, stat, false);
}

int NETFunc::RemovePlayerStat(PlayerStat *stat)
{
    return Send_List_Record(NF_MSG_DROP_STAT, stat, true);
}

int NETFunc::ClearAIPlayers()
{
    return m_inGame && Request(NF_MSG_CLEAR_AIPLAYERS) ? NF_OK : NF_REFUSED;
}

int NETFunc::ClearPlayerStats()
{
    return m_inGame && Request(NF_MSG_CLEAR_STATS) ? NF_OK : NF_REFUSED;
}

int NETFunc::CloseGame(bool closed)
{
    if (!m_inGame)
        return NF_REFUSED;
    NetFrame f = Frame_Lobby(NF_MSG_CLOSE_GAME);
    BodyWriter(f).U8(closed ? 1 : 0);
    return Request(NF_MSG_CLOSE_GAME, &f) ? NF_OK : NF_REFUSED;
}

int NETFunc::GetPlayerSetupPacket(Player *player)
{
    if (!player)
        return NF_REFUSED;
    NetFrame f = Frame_Lobby(NF_MSG_GET_PLAYERSETUP);
    BodyWriter(f).U16(player->GetId());
    return Request(NF_MSG_GET_PLAYERSETUP, &f) ? NF_OK : NF_REFUSED;
}

const NETFunc::Player *NETFunc::FindPlayer(uint16_t id) const
{
    for (const Player &p : m_players)
        if (p.GetId() == id)
            return &p;
    return nullptr;
}

const char *NETFunc::NameOf(uint16_t id) const
{
    auto it = m_names.find(id);
    return it == m_names.end() ? nullptr : it->second.c_str();
}

const NETFunc::Game *NETFunc::FindGame(const char *name) const
{
    for (const Game &g : m_games)
        if (name && strcmp(g.GetName(), name) == 0)
            return &g;
    return nullptr;
}

Network_API *CreateNetworkAPI()
{
    return new Network_API;
}

void ReleaseNetworkAPI(Network_API *api)
{
    delete api;
}
