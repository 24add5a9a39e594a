// Chat lines, taunts and the numbered message files of a network game.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "cockpit/console.h"
#include "gameobjs/entity/entity.h"
#include "gameobjs/world/configuration.h"
#include "host/mt7_log.h"
#include "host/net_packet.h"
#include "host/network_api.h"
#include "simnet/network.h"
#include "util/fileio.h"

namespace {

// A chat line holds fewer characters than this.
constexpr int CHAT_LIMIT = 200;
// How long a line waits for its sender's name (seconds of the wall clock).
constexpr double CHAT_NAME_WAIT = 10.0;
constexpr int CHAT_OFFSET = 4;
// fgets' room: 255 characters and the terminator.
constexpr int LINE_ROOM = 256;

// A CH packet: the text, cut to the chat limit, and its terminator.
void Make_Chat(packet &chat, const char *text, int length)
{
    const int n = std::min(length, CHAT_LIMIT - 1);
    Packet_Put_U16(chat, 2, Packet_Kind_Value('C', 'H'));
    Packet_Put(chat, CHAT_OFFSET, text, n);
    Packet_Put_U8(chat, CHAT_OFFSET + n, 0);
}

}   // namespace

// ---- the message files -----------------------------------------------------------------------

Network_Messages_Class::Network_Messages_Class(const char *name)
{
    snprintf(fileName, sizeof fileName, "%s", name ? name : "");
    Load();
}

bool Network_Messages_Class::Load()
{
    const char *dir = Global_Config ? Global_Config->GetObjectsPath() : nullptr;
    FILE *file = fopen(dir ? Make_File_Name(dir, fileName) : Make_File_Name(fileName), "rt");
    if (!file) {
        mt7_log(MT7_LOG_ERROR, "network: no message file \"%s\"", fileName);
        return false;
    }
    char line[LINE_ROOM];
    // A read that meets the end of the file (a last line without its line
    // end) is not a message; every other loses its last character.
    while (fgets(line, sizeof line, file) && !feof(file)) {
        Message m;
        m.number = count++;
        const size_t n = strlen(line);
        snprintf(m.text, sizeof m.text, "%.*s", static_cast<int>(n > 0 ? n - 1 : 0), line);
        messages.push_back(m);
    }
    fclose(file);
    loaded = true;
    return true;
}

const char *Network_Messages_Class::GetMessage(int number) const
{
    for (const Message &m : messages)
        if (m.number == number)
            return m.text;
    return nullptr;
}

std::string Network_Messages_Class::Format(const char *text, const char *first, const char *second)
{
    std::string out;
    if (!text)
        return out;
    const char *arguments[2] = {first ? first : "", second ? second : ""};
    int next = 0;
    for (const char *c = text; *c; ++c) {
        if (c[0] == '%' && c[1] == 's') {
            out += next < 2 ? arguments[next++] : "";
            ++c;
        } else if (c[0] == '%' && c[1] == '%') {
            out += '%';
            ++c;
        } else {
            out += *c;
        }
    }
    return out;
}

const char *Network_Class::GetNetworkMessage(int number) const
{
    return netMessages ? netMessages->GetMessage(number) : nullptr;
}

bool Network_Class::MessagesLoaded() const
{
    for (const Network_Messages_Class *m : {netMessages, tauntMessages, squadMessages})
        if (!m || !m->Loaded())
            return false;
    return true;
}

// ---- chat ------------------------------------------------------------------------------------

void Network_Class::ShowOwnLine(const char *text)
{
    if (!started || stopping || !Global_Console || !netAPI)
        return;
    char *name = netAPI->GetPlayerName(myNetworkId);
    Global_Console->SetNotifyText("%s: %s", name ? name : "", text);
    if (name)
        netAPI->ReleaseString(name);
}

void Network_Class::SendChat(const char *text, int length, bool friendsOnly)
{
    if (!Global_Config || !Global_Config->IsMultiPlayer() || !text)
        return;
    // A longer line is cut rather than refused.
    const int n = std::min<int>({length < 0 ? 0 : length, static_cast<int>(strnlen(text, CHAT_LIMIT)),
                                 CHAT_LIMIT - 1});
    packet chat;
    Make_Chat(chat, text, n);
    if (friendsOnly)
        SendPacketToTeam(&chat, true);
    else
        SendPacketToAll(&chat, true);
    const std::string shown(text, static_cast<size_t>(n));
    ShowOwnLine(shown.c_str());
}

void Network_Class::SendChatMessage(int length, char *text)
{
    SendChat(text, length, false);
}

void Network_Class::SendChatMessageToFriends(int length, char *text)
{
    SendChat(text, length, true);
}

void Network_Class::SendTaunt(int number)
{
    const char *text = tauntMessages ? tauntMessages->GetMessage(number) : nullptr;
    if (!text)
        return;
    packet chat;
    Make_Chat(chat, text, static_cast<int>(strlen(text)));
    SendPacketToEnemies(&chat, true);
    ShowOwnLine(text);
}

bool Network_Class::ProcessChatPacket(packet *p)
{
    if (!started || stopping || !Global_Console || !netAPI) {
        chatHeldSince.erase(p);
        return true;
    }
    uint16_t sender = 0;
    Packet_Get_U16(*p, 0, sender);
    // The text ends at its terminator, the packet's end or the chat limit,
    // whichever comes first.
    const int room = std::min(p->length - CHAT_OFFSET, CHAT_LIMIT - 1);
    const char *start = reinterpret_cast<const char *>(p->data + CHAT_OFFSET);
    const std::string text(start, room > 0 ? strnlen(start, static_cast<size_t>(room)) : 0);
    char *name = netAPI->GetPlayerName(sender);
    if (!name) {
        // The library learns the game's players from the server's list,
        // which can come after a player's first line (a newcomer's, or
        // any at the start): the line waits for its sender's name, and
        // is dropped, logged, when none comes.
        const double now = WallClock();
        const auto held = chatHeldSince.try_emplace(p, now).first;
        if (now - held->second < CHAT_NAME_WAIT)
            return false;
        chatHeldSince.erase(held);
        mt7_log(MT7_LOG_ERROR, "network: a chat line from player %u, whose name never came; dropped", sender);
        return true;
    }
    chatHeldSince.erase(p);
    Global_Console->SetNotifyText("%s: %s", name, text.c_str());
    mt7_log(MT7_LOG_INFO, "network: a chat line from %.15s", name);
    netAPI->ReleaseString(name);
    return true;
}
