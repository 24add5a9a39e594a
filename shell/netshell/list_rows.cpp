#include "shell/netshell/list_rows.h"

#include <cctype>
#include <cstdio>
#include <cstring>

#include "common/core/ovu_blitter.h"
#include "common/core/ovu_image.h"
#include "common/core/ovu_resource.h"
#include "common/core/ovu_surface.h"
#include "common/core/ovu_ui.h"
#include "common/core/ovu_window.h"
#include "common/widgets/ovu_bitmapfont.h"
#include "common/widgets/ovu_stringtable.h"
#include "shell/netshell/lobby_widgets.h"
#include "shell/netshell/netshell.h"

const char ns_TrueIcon[] = "true.bmp";

namespace {

const long kCellInset = 2;
const unsigned long kCellIconBltFlags = 2;   // colour-keyed
const unsigned char kIconKeyRed = 255, kIconKeyGreen = 0, kIconKeyBlue = 255;
const int32_t kRPlayerNumber = 100;

const char *RowIcon(bool on) { return on ? ns_TrueIcon : nullptr; }

// Appends text to a terminated buffer of size bytes, cutting what does not fit.
void RowAppend(char *buffer, int size, const char *text)
{
    if (!text)
        return;
    const size_t used = std::strlen(buffer);
    if (used + 1 >= static_cast<size_t>(size))
        return;
    std::snprintf(buffer + used, static_cast<size_t>(size) - used, "%s", text);
}

const char *RowTableText(ovu_StringTable *table, long index)
{
    return table ? table->GetString(index) : nullptr;
}

const char *RowShortType(long type)
{
    return g_netshell ? RowTableText(g_netshell->ShortTypes(), type) : nullptr;
}

const char *RowPlayerPrefix(long index)
{
    return g_netshell ? RowTableText(g_netshell->PlayerTypes(), index) : nullptr;
}

// One of the lobby's texts, or the empty text without it.
void RowLobbyText(char *text, int size, ns_String *lobbyText)
{
    std::snprintf(text, static_cast<size_t>(size), "%s",
                  lobbyText && lobbyText->GetString() ? lobbyText->GetString() : "");
}

// The latency in the given format, or the lobby's "not available" text;
// the number it sorts by (unmeasured for 0, which tells nothing).
int32_t RowPingText(char *text, int size, uint16_t latency, const char *format)
{
    if (latency != 0) {
        const int ms = static_cast<int16_t>(latency);
        std::snprintf(text, static_cast<size_t>(size), format, ms);
        return ms;
    }
    RowLobbyText(text, size, g_netshell ? g_netshell->PingNotAvailable() : nullptr);
    return NS_UNMEASURED;
}

// A lobby or game with no free place: its limit reached (no limit: free).
bool RowFull(const NETFunc::Session *s)
{
    return s->GetMaxPlayers() > 0 && s->GetPlayers() >= static_cast<uint16_t>(s->GetMaxPlayers());
}

int32_t RowGroup(char group) { return static_cast<uint8_t>(group); }

// The name of a game player: host prefix, captain prefix (team lists), name.
void RowGamePlayerName(char *text, int size, const NETFunc::Player *o, bool withCaptain)
{
    text[0] = '\0';
    if (o->IsHost())
        RowAppend(text, size, RowPlayerPrefix(0));
    if (withCaptain && o->IsGroupMaster())
        RowAppend(text, size, RowPlayerPrefix(1));
    RowAppend(text, size, o->GetName());
}

int32_t RowThreat(const NETFunc::Player *o)
{
    nf_PlayerSetup setup(o);
    return setup.GetThreat();
}

}  // namespace

void ns_FormatPlayTime(char *text, int size, int32_t seconds)
{
    const int32_t rest = seconds % 3600;
    std::snprintf(text, static_cast<size_t>(size), "%2d.%2d.%2d", static_cast<int>(seconds / 3600),
                  static_cast<int>(rest / 60), static_cast<int>(rest % 60));
}

// ---- adapters ----------------------------------------------------------------------------------

void ns_Transport::Update(NETFunc::Transport *o)
{
    // The connection's name in capitals, not its driver's file: the row
    // stands beside the description of the kind of play it gives.
    std::snprintf(m_nameText, sizeof m_nameText, "%s", o->GetName());
    for (char *c = m_nameText; *c; ++c)
        *c = static_cast<char>(std::toupper(static_cast<unsigned char>(*c)));
    m_name = m_nameText;
}

void ns_Server::Update(NETFunc::Server *o)
{
    // A server is told by its address and port: the port names which of
    // the servers at one address it is, and with it the row reads as the
    // player would give the server.
    std::snprintf(m_nameText, sizeof m_nameText, "%s:%u", o->GetName(), static_cast<unsigned>(o->GetPort()));
    m_name = m_nameText;
    // The round trip is 0 only when no answer came: the count is then none.
    const bool answered = o->GetPing() != 0;
    if (answered) {
        std::snprintf(m_playersText, sizeof m_playersText, "%u", static_cast<unsigned>(o->GetPlayers()));
        m_playersKey = o->GetPlayers();
    } else {
        RowLobbyText(m_playersText, sizeof m_playersText, g_netshell ? g_netshell->ServerSilent() : nullptr);
        m_playersKey = NS_UNMEASURED;
    }
    m_players = m_playersText;
    m_pingKey = RowPingText(m_pingText, sizeof m_pingText, o->GetPing(), "%d");
    m_ping = m_pingText;
}

void ns_Session::Update(NETFunc::Session *o)
{
    m_current = o->IsCurrentSession();
    m_locked = RowIcon(o->GetPassword()[0] != '\0');
    m_closed = RowIcon(o->IsClosed());
    m_name = o->GetName();
    m_players = static_cast<int16_t>(o->GetPlayers());
}

void ns_Lobby::Update(NETFunc::Lobby *o)
{
    m_current = o->IsCurrentSession();
    m_closed = RowIcon(o->IsClosed() || RowFull(o));
    m_name = o->GetName();
    m_players = static_cast<int16_t>(o->GetPlayers());
}

void ns_Game::Update(NETFunc::Game *o)
{
    m_current = o->IsCurrentSession();
    m_locked = RowIcon(o->GetPassword()[0] != '\0');
    // Our library keeps no "hostile" state for a game (nothing sets one), so
    // a game shows closed when it is closed, launched under a synchronised
    // launch, or full: the rule by which the join button and the server
    // refuse a newcomer.
    m_closed = RowIcon(o->IsShut());
    m_launched = RowIcon(o->IsLaunched());
    m_name = o->GetName();
    m_players = static_cast<int16_t>(o->GetPlayers());
    nf_GameSetup setup(o);
    m_type = RowShortType(setup.GetType());
}

void ns_Player::Update(NETFunc::Player *o)
{
    m_current = o->IsMe();
    m_muted = RowIcon(NETFunc::IsMuted(o));
    // The name the server knows the player by: his account's. The pilot
    // name he typed stays on his own machine: the player setup record that
    // every machine reads has no field for it, and its layout is fixed.
    m_name = o->GetName();
    m_pingKey = RowPingText(m_pingText, sizeof m_pingText, o->GetLatency(), "%d");
    m_ping = m_pingText;
}

void ns_RPlayer::Update(NETFunc::Player *o)
{
    m_name = o->GetName();
    m_number = kRPlayerNumber;
}

void ns_GPlayer::Update(NETFunc::Player *o)
{
    m_current = o->IsMe();
    m_ready = RowIcon(o->IsReady());
    RowGamePlayerName(m_nameText, sizeof m_nameText, o, false);
    m_name = m_nameText;
    m_pingKey = RowPingText(m_pingText, sizeof m_pingText, o->GetLatency(), "%05d");
    m_ping = m_pingText;
    m_threat = RowThreat(o);
}

void ns_TGPlayer::Update(NETFunc::Player *o)
{
    m_current = o->IsMe();
    m_ready = RowIcon(o->IsReady());
    RowGamePlayerName(m_nameText, sizeof m_nameText, o, true);
    m_name = m_nameText;
    m_pingKey = RowPingText(m_pingText, sizeof m_pingText, o->GetLatency(), "%05d");
    m_ping = m_pingText;
    m_team = RowGroup(o->GetGroup());
    m_threat = RowThreat(o);
}

void ns_AIPlayer::Update(NETFunc::AIPlayer *o)
{
    m_name = o->GetName();
    m_team = RowGroup(o->GetGroup());
}

void ns_AIPlayerSetup::Update(NETFunc::AIPlayer *o) { m_name = o->GetName(); }

void ns_GameSetup::Update(nf_GameSetup *o)
{
    m_name = o->GetName();
    m_type = RowShortType(o->GetType());
}

void ns_PlayerSetup::Update(nf_PlayerSetup *o) { m_name = o->GetName(); }

namespace {

// The name, the four combat counters and the playing time of a statistics row.
template <class A>
void RowCombat(A &row, nf_PlayerStat *o)
{
    row.m_name = o->GetName();
    row.m_kills = o->GetKills();
    row.m_deaths = o->GetDeaths();
    row.m_shots = o->GetShots();
    row.m_hits = o->GetHits();
    row.m_seconds = static_cast<int32_t>(o->GetTime());
    ns_FormatPlayTime(row.m_timeText, sizeof row.m_timeText, row.m_seconds);
    row.m_time = row.m_timeText;
}

}  // namespace

void ns_PlayerStat::Update(nf_PlayerStat *o) { RowCombat(*this, o); }

void ns_PlayerStatTeam::Update(nf_PlayerStat *o)
{
    RowCombat(*this, o);
    m_team = RowGroup(o->GetGroup());
}

void ns_PlayerStatBeacon::Update(nf_PlayerStat *o)
{
    m_name = o->GetName();
    m_score = o->GetScore();
    m_holdKills = o->GetHoldKills();
    m_holderKills = o->GetHolderKills();
}

void ns_PlayerStatFlag::Update(nf_PlayerStat *o)
{
    m_name = o->GetName();
    m_team = RowGroup(o->GetGroup());
    m_score = o->GetScore();
    m_holdKills = o->GetHoldKills();
    m_holderKills = o->GetHolderKills();
    m_flags = o->GetFlags();
    m_returns = o->GetReturns();
}

// ---- column tables -----------------------------------------------------------------------------

#define NS_INT(U, m) {NS_ACCESSOR_INT, &U::m, nullptr, nullptr}
#define NS_TEXT(U, m) {NS_ACCESSOR_STRING, nullptr, &U::m, nullptr}
#define NS_ICON(U, m) {NS_ACCESSOR_ICON, nullptr, &U::m, nullptr}
#define NS_MEASURE(U, m, key) {NS_ACCESSOR_STRING, nullptr, &U::m, &U::key}
#define NS_COUNT(U) template <> const int32_t ns_Accessor<U>::count = sizeof ns_Accessor<U>::list / sizeof ns_Accessor<U>::list[0]

template <> const ns_Column<ns_Transport> ns_Accessor<ns_Transport>::list[] = {NS_TEXT(ns_Transport, m_name)};
NS_COUNT(ns_Transport);
template <> const ns_Column<ns_Server> ns_Accessor<ns_Server>::list[] = {
    NS_TEXT(ns_Server, m_name), NS_MEASURE(ns_Server, m_players, m_playersKey),
    NS_MEASURE(ns_Server, m_ping, m_pingKey)};
NS_COUNT(ns_Server);
template <> const ns_Column<ns_Session> ns_Accessor<ns_Session>::list[] = {
    NS_ICON(ns_Session, m_locked), NS_ICON(ns_Session, m_closed), NS_TEXT(ns_Session, m_name),
    NS_INT(ns_Session, m_players)};
NS_COUNT(ns_Session);
template <> const ns_Column<ns_Lobby> ns_Accessor<ns_Lobby>::list[] = {
    NS_ICON(ns_Lobby, m_closed), NS_TEXT(ns_Lobby, m_name), NS_INT(ns_Lobby, m_players)};
NS_COUNT(ns_Lobby);
template <> const ns_Column<ns_Game> ns_Accessor<ns_Game>::list[] = {
    NS_TEXT(ns_Game, m_name),   NS_ICON(ns_Game, m_locked), NS_ICON(ns_Game, m_launched),
    NS_ICON(ns_Game, m_closed), NS_INT(ns_Game, m_players), NS_TEXT(ns_Game, m_type)};
NS_COUNT(ns_Game);
template <> const ns_Column<ns_Player> ns_Accessor<ns_Player>::list[] = {
    NS_ICON(ns_Player, m_muted), NS_TEXT(ns_Player, m_name), NS_MEASURE(ns_Player, m_ping, m_pingKey)};
NS_COUNT(ns_Player);
template <> const ns_Column<ns_RPlayer> ns_Accessor<ns_RPlayer>::list[] = {
    NS_TEXT(ns_RPlayer, m_name), NS_INT(ns_RPlayer, m_number)};
NS_COUNT(ns_RPlayer);
template <> const ns_Column<ns_GPlayer> ns_Accessor<ns_GPlayer>::list[] = {
    NS_ICON(ns_GPlayer, m_ready), NS_TEXT(ns_GPlayer, m_name), NS_MEASURE(ns_GPlayer, m_ping, m_pingKey),
    NS_INT(ns_GPlayer, m_threat)};
NS_COUNT(ns_GPlayer);
template <> const ns_Column<ns_TGPlayer> ns_Accessor<ns_TGPlayer>::list[] = {
    NS_ICON(ns_TGPlayer, m_ready), NS_TEXT(ns_TGPlayer, m_name), NS_MEASURE(ns_TGPlayer, m_ping, m_pingKey),
    NS_INT(ns_TGPlayer, m_threat), NS_INT(ns_TGPlayer, m_team)};
NS_COUNT(ns_TGPlayer);
template <> const ns_Column<ns_AIPlayer> ns_Accessor<ns_AIPlayer>::list[] = {
    NS_TEXT(ns_AIPlayer, m_name), NS_INT(ns_AIPlayer, m_team)};
NS_COUNT(ns_AIPlayer);
template <> const ns_Column<ns_AIPlayerSetup> ns_Accessor<ns_AIPlayerSetup>::list[] = {
    NS_TEXT(ns_AIPlayerSetup, m_name)};
NS_COUNT(ns_AIPlayerSetup);
template <> const ns_Column<ns_GameSetup> ns_Accessor<ns_GameSetup>::list[] = {
    NS_TEXT(ns_GameSetup, m_name), NS_TEXT(ns_GameSetup, m_type)};
NS_COUNT(ns_GameSetup);
template <> const ns_Column<ns_PlayerSetup> ns_Accessor<ns_PlayerSetup>::list[] = {
    NS_TEXT(ns_PlayerSetup, m_name)};
NS_COUNT(ns_PlayerSetup);
template <> const ns_Column<ns_PlayerStat> ns_Accessor<ns_PlayerStat>::list[] = {
    NS_TEXT(ns_PlayerStat, m_name), NS_INT(ns_PlayerStat, m_kills), NS_INT(ns_PlayerStat, m_deaths),
    NS_INT(ns_PlayerStat, m_shots), NS_INT(ns_PlayerStat, m_hits),  NS_MEASURE(ns_PlayerStat, m_time, m_seconds)};
NS_COUNT(ns_PlayerStat);
template <> const ns_Column<ns_PlayerStatTeam> ns_Accessor<ns_PlayerStatTeam>::list[] = {
    NS_TEXT(ns_PlayerStatTeam, m_name),  NS_INT(ns_PlayerStatTeam, m_team),  NS_INT(ns_PlayerStatTeam, m_kills),
    NS_INT(ns_PlayerStatTeam, m_deaths), NS_INT(ns_PlayerStatTeam, m_shots), NS_INT(ns_PlayerStatTeam, m_hits),
    NS_MEASURE(ns_PlayerStatTeam, m_time, m_seconds)};
NS_COUNT(ns_PlayerStatTeam);
template <> const ns_Column<ns_PlayerStatBeacon> ns_Accessor<ns_PlayerStatBeacon>::list[] = {
    NS_TEXT(ns_PlayerStatBeacon, m_name), NS_INT(ns_PlayerStatBeacon, m_holdKills),
    NS_INT(ns_PlayerStatBeacon, m_holderKills), NS_INT(ns_PlayerStatBeacon, m_score)};
NS_COUNT(ns_PlayerStatBeacon);
template <> const ns_Column<ns_PlayerStatFlag> ns_Accessor<ns_PlayerStatFlag>::list[] = {
    NS_TEXT(ns_PlayerStatFlag, m_name),      NS_INT(ns_PlayerStatFlag, m_team),
    NS_INT(ns_PlayerStatFlag, m_holdKills),  NS_INT(ns_PlayerStatFlag, m_holderKills),
    NS_INT(ns_PlayerStatFlag, m_flags),      NS_INT(ns_PlayerStatFlag, m_returns),
    NS_INT(ns_PlayerStatFlag, m_score)};
NS_COUNT(ns_PlayerStatFlag);

#undef NS_INT
#undef NS_TEXT
#undef NS_ICON
#undef NS_MEASURE
#undef NS_COUNT

// ---- cells -------------------------------------------------------------------------------------

ovu_Image *ns_Cell::LoadIcon(const char *name)
{
    if (!name || !g_ui || !g_ui->GetImageResource())
        return nullptr;
    ovu_Image *icon = g_ui->GetImageResource()->Load(const_cast<char *>(name));
    // Icons are drawn keyed, and our pictures key on magenta; a loaded
    // surface keys on black until told otherwise, so the icon's ground would
    // show as a magenta square.
    if (icon && icon->TheSurface())
        icon->TheSurface()->SetChromaKey(kIconKeyRed, kIconKeyGreen, kIconKeyBlue);
    return icon;
}

void ns_Cell::ReleaseIcon(ovu_Image *icon)
{
    if (icon && g_ui && g_ui->GetImageResource())
        g_ui->GetImageResource()->Unload(icon);
}

OVU_ERRCODE ns_Cell::Draw(ovu_Control *cell, long cellX, long cellY, ovu_Image *icon, ovu_Surface *surface,
                          long x, long y, bool withIcon, bool withText)
{
    if (cell->IsHidden())
        return OVU_ERRCODE_SUCCESS;
    ovu_Window *window = cell->GetParentWindow();
    ovu_Surface *target = surface ? surface : (window ? window->TheSurface() : nullptr);
    tagRECT where = {0, 0, static_cast<int>(cell->Width()), static_cast<int>(cell->Height())};
    where.left += static_cast<int>(x + cellX);
    where.right += static_cast<int>(x + cellX);
    where.top += static_cast<int>(y + cellY);
    where.bottom += static_cast<int>(y + cellY);
    cell->ToWindow(&where);
    where.left += kCellInset;
    where.top += kCellInset;
    where.right -= kCellInset;
    where.bottom -= kCellInset;
    ovu_Surface *iconSurface = icon ? icon->TheSurface() : nullptr;
    if (withIcon && target && iconSurface && where.right > where.left && where.bottom > where.top && g_ui &&
        g_ui->TheBlitter()) {
        tagRECT whole = {0, 0, static_cast<int>(iconSurface->Width()), static_cast<int>(iconSurface->Height())};
        g_ui->TheBlitter()->Blt(target, where.left, where.top, iconSurface, &whole, kCellIconBltFlags);
    }
    // A text wider than its column (a long player or game name) shows the
    // characters that fit whole and never runs on into the next column; a
    // text that wraps keeps its lines.
    if (withText && target) {
        const bool wraps = (*cell->TextFlags() & ovu_BitmapFont::OVU_TEXT_WORDWRAP) != 0;
        cell->DrawThisText(target, &where,
                           wraps ? static_cast<unsigned long>(-1) : cell->FittingLength(where.right - where.left));
    }
    if (window && target == window->TheSurface())
        window->AddDirtyRect(&where);
    return OVU_ERRCODE_SUCCESS;
}
