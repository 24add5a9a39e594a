// The rows of the lobby's lists. A list of network objects or records
// (transports, servers, lobbies, games, players, statistics, saved setups)
// shows one row per object: a cell (ns_Item) for column 0 whose children are
// the cells of columns 1, 2, ...; the first cell owns an adapter (derived
// from ns_Object) that reads the object and keeps one member per column.
// ns_Accessor<U> says, column by column, which member of adapter U a cell
// shows and whether it is a number, a text or an icon file name. The adapter
// points to its object but never owns it; its text pointers point into the
// object, into the lobby's string tables or into its own buffers, and each
// Update renews them all. UI thread only.
#pragma once

#include <cstdint>

#include "common/core/ovu_control.h"
#include "ldl/ovu_ldl.h"
#include "shell/netshell/list_records.h"
#include "shell/netshell/setup_records.h"

class ovu_Image;

enum NS_ACCESSOR_TYPE : int32_t {
    NS_ACCESSOR_INT = 0,
    NS_ACCESSOR_STRING = 1,
    NS_ACCESSOR_ICON = 2,
};

// The one icon file of every icon column.
extern const char ns_TrueIcon[];

// One column of adapter U: its kind and the member that holds its value
// (number for kind 0, text for kinds 1 and 2). A text that shows a measure
// (a ping, a server's players) names the number it sorts by in `key`:
// "105" goes after "23", and a row without the measure (NS_UNMEASURED) goes
// last whichever way the list is sorted.
template <class U>
struct ns_Column {
    NS_ACCESSOR_TYPE kind;
    int32_t U::*number;
    const char *U::*text;
    int32_t U::*key;
};

// The sort key of a measure that is not known.
const int32_t NS_UNMEASURED = INT32_MIN;

// The column table of adapter U; each adapter defines list and count.
template <class U>
struct ns_Accessor {
    static const ns_Column<U> list[];
    static const int32_t count;
};

// The adapter base: a copy of the object's key (rows are found by key), the
// object, and whether the row is bold (the local player, the current
// session). The adapter's constructor runs its Update once.
template <class T, class U>
class ns_Object : public NETFunc::Key {
public:
    explicit ns_Object(T *object) : NETFunc::Key(*object), m_object(object) {}
    ~ns_Object() override { m_object = nullptr; }
    void SetKey() override {}

    T *m_object;
    bool m_current = false;
};

enum { NS_NAME_TEXT = 64, NS_PING_TEXT = 16, NS_TIME_TEXT = 12 };

class ns_Transport : public ns_Object<NETFunc::Transport, ns_Transport> {
public:
    explicit ns_Transport(NETFunc::Transport *o) : ns_Object(o) { Update(o); }
    void Update(NETFunc::Transport *o);
    // The transport's name in capitals; the row keeps its own copy.
    char m_nameText[16] = {};
    const char *m_name = nullptr;
};

class ns_Server : public ns_Object<NETFunc::Server, ns_Server> {
public:
    explicit ns_Server(NETFunc::Server *o) : ns_Object(o) { Update(o); }
    void Update(NETFunc::Server *o);
    // The address, with its port where another listed server shares it.
    char m_nameText[NS_NAME_TEXT] = {};
    const char *m_name = nullptr;
    // The players logged in there, or the lobby's "no answer" mark for a
    // server that did not answer (its 0 counts nobody).
    char m_playersText[NS_PING_TEXT] = {};
    const char *m_players = nullptr;
    int32_t m_playersKey = NS_UNMEASURED;
    // The round trip, or the "not available" text for a server that has
    // not answered (its 0 is no measure).
    char m_pingText[NS_PING_TEXT] = {};
    const char *m_ping = nullptr;
    int32_t m_pingKey = NS_UNMEASURED;
};

class ns_Session : public ns_Object<NETFunc::Session, ns_Session> {
public:
    explicit ns_Session(NETFunc::Session *o) : ns_Object(o) { Update(o); }
    void Update(NETFunc::Session *o);
    const char *m_locked = nullptr;
    const char *m_closed = nullptr;
    const char *m_name = nullptr;
    int32_t m_players = 0;
};

class ns_Lobby : public ns_Object<NETFunc::Lobby, ns_Lobby> {
public:
    explicit ns_Lobby(NETFunc::Lobby *o) : ns_Object(o) { Update(o); }
    void Update(NETFunc::Lobby *o);
    const char *m_closed = nullptr;
    const char *m_name = nullptr;
    int32_t m_players = 0;
};

class ns_Game : public ns_Object<NETFunc::Game, ns_Game> {
public:
    explicit ns_Game(NETFunc::Game *o) : ns_Object(o) { Update(o); }
    void Update(NETFunc::Game *o);
    const char *m_locked = nullptr;
    const char *m_closed = nullptr;
    const char *m_launched = nullptr;
    const char *m_name = nullptr;
    int32_t m_players = 0;
    const char *m_type = nullptr;
};

class ns_Player : public ns_Object<NETFunc::Player, ns_Player> {
public:
    explicit ns_Player(NETFunc::Player *o) : ns_Object(o) { Update(o); }
    void Update(NETFunc::Player *o);
    char m_pingText[NS_PING_TEXT] = {};
    const char *m_muted = nullptr;
    const char *m_name = nullptr;
    const char *m_ping = nullptr;
    int32_t m_pingKey = NS_UNMEASURED;
};

class ns_RPlayer : public ns_Object<NETFunc::Player, ns_RPlayer> {
public:
    explicit ns_RPlayer(NETFunc::Player *o) : ns_Object(o) { Update(o); }
    void Update(NETFunc::Player *o);
    const char *m_name = nullptr;
    int32_t m_number = 0;
};

// A player of a game: the name behind the host (and, in team games, the
// captain) prefix, the ping as five digits and the player's threat.
class ns_GPlayer : public ns_Object<NETFunc::Player, ns_GPlayer> {
public:
    explicit ns_GPlayer(NETFunc::Player *o) : ns_Object(o) { Update(o); }
    void Update(NETFunc::Player *o);
    char m_nameText[NS_NAME_TEXT] = {};
    const char *m_ready = nullptr;
    const char *m_name = nullptr;
    char m_pingText[NS_PING_TEXT] = {};
    const char *m_ping = nullptr;
    int32_t m_pingKey = NS_UNMEASURED;
    int32_t m_threat = 0;
};

class ns_TGPlayer : public ns_Object<NETFunc::Player, ns_TGPlayer> {
public:
    explicit ns_TGPlayer(NETFunc::Player *o) : ns_Object(o) { Update(o); }
    void Update(NETFunc::Player *o);
    char m_nameText[NS_NAME_TEXT] = {};
    const char *m_ready = nullptr;
    const char *m_name = nullptr;
    char m_pingText[NS_PING_TEXT] = {};
    const char *m_ping = nullptr;
    int32_t m_pingKey = NS_UNMEASURED;
    int32_t m_team = 0;
    int32_t m_threat = 0;
};

class ns_AIPlayer : public ns_Object<nf_AIPlayer, ns_AIPlayer> {
public:
    explicit ns_AIPlayer(nf_AIPlayer *o) : ns_Object(o) { Update(o); }
    void Update(NETFunc::AIPlayer *o);
    const char *m_name = nullptr;
    int32_t m_team = 0;
};

class ns_AIPlayerSetup : public ns_Object<nf_AIPlayer, ns_AIPlayerSetup> {
public:
    explicit ns_AIPlayerSetup(nf_AIPlayer *o) : ns_Object(o) { Update(o); }
    void Update(NETFunc::AIPlayer *o);
    const char *m_name = nullptr;
};

class ns_GameSetup : public ns_Object<nf_GameSetup, ns_GameSetup> {
public:
    explicit ns_GameSetup(nf_GameSetup *o) : ns_Object(o) { Update(o); }
    void Update(nf_GameSetup *o);
    const char *m_name = nullptr;
    const char *m_type = nullptr;
};

class ns_PlayerSetup : public ns_Object<nf_PlayerSetup, ns_PlayerSetup> {
public:
    explicit ns_PlayerSetup(nf_PlayerSetup *o) : ns_Object(o) { Update(o); }
    void Update(nf_PlayerSetup *o);
    const char *m_name = nullptr;
};

class ns_PlayerStat : public ns_Object<nf_PlayerStat, ns_PlayerStat> {
public:
    explicit ns_PlayerStat(nf_PlayerStat *o) : ns_Object(o) { Update(o); }
    void Update(nf_PlayerStat *o);
    char m_timeText[NS_TIME_TEXT] = {};
    const char *m_name = nullptr;
    int32_t m_kills = 0, m_deaths = 0, m_shots = 0, m_hits = 0;
    const char *m_time = nullptr;
    // The seconds, which the time sorts by.
    int32_t m_seconds = 0;
};

class ns_PlayerStatTeam : public ns_Object<nf_PlayerStat, ns_PlayerStatTeam> {
public:
    explicit ns_PlayerStatTeam(nf_PlayerStat *o) : ns_Object(o) { Update(o); }
    void Update(nf_PlayerStat *o);
    char m_timeText[NS_TIME_TEXT] = {};
    const char *m_name = nullptr;
    int32_t m_team = 0, m_kills = 0, m_deaths = 0, m_shots = 0, m_hits = 0;
    const char *m_time = nullptr;
    // The seconds, which the time sorts by.
    int32_t m_seconds = 0;
};

class ns_PlayerStatBeacon : public ns_Object<nf_PlayerStat, ns_PlayerStatBeacon> {
public:
    explicit ns_PlayerStatBeacon(nf_PlayerStat *o) : ns_Object(o) { Update(o); }
    void Update(nf_PlayerStat *o);
    const char *m_name = nullptr;
    int32_t m_score = 0, m_holdKills = 0, m_holderKills = 0;
};

class ns_PlayerStatFlag : public ns_Object<nf_PlayerStat, ns_PlayerStatFlag> {
public:
    explicit ns_PlayerStatFlag(nf_PlayerStat *o) : ns_Object(o) { Update(o); }
    void Update(nf_PlayerStat *o);
    const char *m_name = nullptr;
    int32_t m_team = 0, m_score = 0, m_holdKills = 0, m_holderKills = 0, m_flags = 0, m_returns = 0;
};

// "hh.mm.ss" of a playing time in seconds, each part right-aligned in two
// places; cut to the buffer.
void ns_FormatPlayTime(char *text, int size, int32_t seconds);

// One cell of a row. The row's first cell owns the adapter (null in the
// other cells, which read their parent's) and each cell may hold an icon
// from the UI's image cache. Every cell of a list takes its look from the
// list's one item block, so a cell drops its binding to that block.
template <class T, class U>
class ns_Item : public ovu_Item {
public:
    ns_Item(OVU_ERRCODE *err, unsigned long id, char *ldlBlock, T *object);
    ~ns_Item() override;

    // A hidden cell draws nothing; otherwise the icon at the cell's corner
    // (2 pixels in, its own size, colour-keyed), then the text.
    OVU_ERRCODE DrawThis(ovu_Surface *surface, long x, long y, tagRECT *rect) override;
    OVU_ERRCODE DrawThisNotText(ovu_Surface *surface, long x, long y, tagRECT *rect) override;
    OVU_ERRCODE DrawThisOnlyText(ovu_Surface *surface, long x, long y) override;

    // The row's adapter: this cell's, or its row cell's for a column cell.
    U *Adapter() const;
    // Loads the named icon (null: none); 1 and the old icon kept when it
    // does not load.
    OVU_ERRCODE SetIcon(const char *name);

    U *m_nsObject = nullptr;
    ovu_Image *m_icon = nullptr;

private:
    OVU_ERRCODE DrawCell(ovu_Surface *surface, long x, long y, bool icon, bool text);
};

// The cell parts that do not depend on the row's types.
namespace ns_Cell {
// Loads an icon through the UI's image cache; null when it does not load.
ovu_Image *LoadIcon(const char *name);
void ReleaseIcon(ovu_Image *icon);
OVU_ERRCODE Draw(ovu_Control *cell, long cellX, long cellY, ovu_Image *icon, ovu_Surface *surface, long x,
                 long y, bool withIcon, bool withText);
}  // namespace ns_Cell

template <class T, class U>
ns_Item<T, U>::ns_Item(OVU_ERRCODE *err, unsigned long id, char *ldlBlock, T *object)
    : ovu_ImageBase(ldlBlock), ovu_TextBase(ldlBlock, nullptr), ovu_Item(1, err, id, ldlBlock, nullptr, nullptr)
{
    if (err && *err != OVU_ERRCODE_SUCCESS)
        return;
    ovu_Ldl::Remove(static_cast<ovu_Region *>(this));
    Resize(60, 25);
    if (object)
        m_nsObject = new U(object);
    if (err)
        *err = OVU_ERRCODE_SUCCESS;
}

template <class T, class U>
ns_Item<T, U>::~ns_Item()
{
    delete m_nsObject;
    m_nsObject = nullptr;
    ns_Cell::ReleaseIcon(m_icon);
    m_icon = nullptr;
}

template <class T, class U>
U *ns_Item<T, U>::Adapter() const
{
    if (m_nsObject)
        return m_nsObject;
    auto *row = dynamic_cast<ns_Item<T, U> *>(GetParent());
    return row ? row->m_nsObject : nullptr;
}

template <class T, class U>
OVU_ERRCODE ns_Item<T, U>::SetIcon(const char *name)
{
    ovu_Image *icon = nullptr;
    if (name) {
        icon = ns_Cell::LoadIcon(name);
        if (!icon)
            return OVU_ERRCODE_FAILED;
    }
    ns_Cell::ReleaseIcon(m_icon);
    m_icon = icon;
    return OVU_ERRCODE_SUCCESS;
}

template <class T, class U>
OVU_ERRCODE ns_Item<T, U>::DrawCell(ovu_Surface *surface, long x, long y, bool icon, bool text)
{
    return ns_Cell::Draw(this, m_x, m_y, m_icon, surface, x, y, icon, text);
}

template <class T, class U>
OVU_ERRCODE ns_Item<T, U>::DrawThis(ovu_Surface *surface, long x, long y, tagRECT *)
{
    return DrawCell(surface, x, y, true, true);
}

template <class T, class U>
OVU_ERRCODE ns_Item<T, U>::DrawThisNotText(ovu_Surface *surface, long x, long y, tagRECT *)
{
    return DrawCell(surface, x, y, true, false);
}

template <class T, class U>
OVU_ERRCODE ns_Item<T, U>::DrawThisOnlyText(ovu_Surface *surface, long x, long y)
{
    return DrawCell(surface, x, y, false, true);
}
