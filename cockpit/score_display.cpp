// The multiplayer score board: statistics fetched from the host's network
// library each shown frame, ranked in heaps and drawn as the game type's
// table over a translucent green box.
#include "cockpit/displays.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include "cockpit/font.h"
#include "cockpit/instrument_draw.h"
#include "cockpit/instruments.h"
#include "gameobjs/world/configuration.h"
#include "gameobjs/world/world.h"
#include "host/network_api.h"
#include "render/camera.h"
#include "simnet/network.h"

namespace {

// The heaps' sentinel key, above any count a player can reach.
constexpr int SCORE_SENTINEL = 0x7ffffff;
constexpr float SCORE_TEXT_SCALE = 0.7f;
// The line height of the tables: "X" at this scale.
constexpr float SCORE_LINE_SCALE = 0.8f;
// Half the board's text width: sixteen cells of 16 pixels at 0.7.
constexpr float SCORE_HALF_WIDTH = 179.2f;
constexpr int SCORE_MARGIN = 5;
// The room a name leaves before the column that follows it, in pixels.
constexpr int SCORE_NAME_GAP = 4;
constexpr int SCORE_ROWS = 21;
constexpr unsigned long SCORE_BACKGROUND = 0x2000c800ul;
// Under the board's faint green, a dark backing: over a bright sky its
// white letters stood on nearly white.
constexpr uint32_t SCORE_BACKING = 0xC0000000u;
constexpr unsigned long SCORE_BRACKET = 0xff00ff00ul;
constexpr unsigned long SCORE_WHITE = 0xfffffffful;
constexpr double SCORE_BRACKET_ARM = 2;

// The game types of the configuration.
enum {
    SCORE_DEATHMATCH = 1,
    SCORE_STEAL_THE_BEACON = 2,
    SCORE_CAPTURE_THE_FLAG = 3,
    SCORE_STRATEGIC = 5,
    SCORE_DUELIST = 6
};

// The totals row's label in both team tables: a text of its own, saying
// that the row sums the rows above it. The texts beside the tables' own
// name other things (29 the target panel's armour line, 33 the deathmatch
// table's time column).
constexpr int SCORE_HUD_TOTAL = 43;

// The columns a row may hold, with their formats.
enum Score_Column {
    SCORE_COL_NAME,
    SCORE_COL_KILLS,
    SCORE_COL_DEATHS,
    SCORE_COL_BUILDINGS,
    SCORE_COL_TIME,
    SCORE_COL_SCORE
};

int Score_Column_Value(const dt_Stats &stats, int column)
{
    switch (column) {
    case SCORE_COL_KILLS: return stats.kills;
    case SCORE_COL_DEATHS: return stats.deaths;
    // Enemy buildings destroyed in the strategic game, flags captured in
    // capture the flag: each table's header names which.
    case SCORE_COL_BUILDINGS: return stats.flagsCaptured;
    case SCORE_COL_SCORE: return stats.score;
    default: return 0;
    }
}

void Score_Format_Column(char *out, size_t size, int column, int value)
{
    snprintf(out, size, column == SCORE_COL_SCORE ? "%4i" : "%3i", value);
}

}   // namespace

struct Score_Display_Class::Team_Table {
    int title, teamLabel, totalLabel;
    int headers[5], headerX[5], headerCount;
    int columns[6], columnX[6], columnCount;
    int lineWidth;
};

namespace {

const Score_Display_Class::Team_Table STRATEGIC_TABLE = {
    23,
    24,
    SCORE_HUD_TOTAL,
    {25, 26, 27, 28, 0},
    {80, 130, 185, 257, 0},
    4,
    {SCORE_COL_NAME, SCORE_COL_KILLS, SCORE_COL_DEATHS, SCORE_COL_BUILDINGS, SCORE_COL_TIME, 0},
    {5, 80, 135, 195, 255, 0},
    5,
    300};
const Score_Display_Class::Team_Table FLAG_TABLE = {
    36,
    37,
    SCORE_HUD_TOTAL,
    {38, 39, 40, 41, 42},
    {80, 130, 185, 257, 305},
    5,
    {SCORE_COL_NAME, SCORE_COL_KILLS, SCORE_COL_DEATHS, SCORE_COL_BUILDINGS, SCORE_COL_TIME, SCORE_COL_SCORE},
    {5, 80, 135, 195, 255, 305},
    6,
    350};

}   // namespace

struct Score_Display_Class::Single_Table {
    int title;
    int headers[4], headerX[4], headerCount;
    int columns[5], columnX[5], columnCount;
    int lineWidth;
};

namespace {

const Score_Display_Class::Single_Table DEATHMATCH_TABLE = {
    30,
    {31, 32, 33, 0},
    {80, 130, 185, 0},
    3,
    {SCORE_COL_NAME, SCORE_COL_KILLS, SCORE_COL_DEATHS, SCORE_COL_TIME, 0},
    {5, 80, 135, 185, 0},
    4,
    230};
const Score_Display_Class::Single_Table BEACON_TABLE = {
    44,
    {45, 46, 47, 48},
    {80, 130, 185, 235},
    4,
    {SCORE_COL_NAME, SCORE_COL_KILLS, SCORE_COL_DEATHS, SCORE_COL_TIME, SCORE_COL_SCORE},
    {5, 80, 135, 185, 235},
    5,
    280};
const Score_Display_Class::Single_Table DUELIST_TABLE = {
    34, {35, 0, 0, 0}, {185, 0, 0, 0}, 1, {SCORE_COL_NAME, SCORE_COL_KILLS, 0, 0, 0}, {5, 185, 0, 0, 0}, 2, 210};

CFont *Score_Hold(CFont *font)
{
    if (font)
        font->Add_Ref();
    return font;
}

int Score_Game_Type()
{
    return Global_Config ? Global_Config->GetMpGameType() : 0;
}

}   // namespace

Score_Display_Class::Score_Display_Class(int cx, int cy, CFont *font_)
    : centreY(cy), font(Score_Hold(font_)), team1(SCORE_PLAYERS, SCORE_SENTINEL), team2(SCORE_PLAYERS, SCORE_SENTINEL)
{
    rowHeight = static_cast<int>(16 * textScale);
    box.x0 = cx - SCORE_MARGIN - SCORE_HALF_WIDTH;
    box.y0 = cy - SCORE_ROWS * rowHeight - SCORE_MARGIN;
    box.x1 = box.x0 + 2 * SCORE_HALF_WIDTH + SCORE_MARGIN;
    box.y1 = cy + SCORE_MARGIN;
    box.z0 = box.z1 = 0;
    textX = static_cast<int>(box.x0) + SCORE_MARGIN;
    memset(records, 0, sizeof records);
    memset(names, 0, sizeof names);
    memset(sides, 0, sizeof sides);
}

Score_Display_Class::~Score_Display_Class()
{
    if (font)
        font->Release();
}

void Score_Display_Class::Simulate(double)
{
    if (IsActive())
        Obtain_Multiplayer_Stats();
}

void Score_Display_Class::Submit_Geometry(Camera_Class *camera)
{
    if (!font || !camera || !IsActive())
        return;
    depth = Instrument_Screen_Depth(*camera);
    Draw_Score_Display(box, *camera);
}

void Score_Display_Class::Obtain_Multiplayer_Stats()
{
    Network_API *api = Global_Network ? Global_Network->GetAPI() : nullptr;
    if (!api)
        return;
    // The library's keep-alive thread adds a joining player to its list
    // while the game runs: the board reads a copy taken under its lock.
    const std::vector<NS_PlayerStat> players = api->CopyPlayers();
    if (players.empty())
        return;
    team1.Flush();
    team2.Flush();
    const int type = Score_Game_Type();
    int used = 0;
    for (const NS_PlayerStat &entry : players) {
        if (used >= SCORE_PLAYERS)
            break;
        if (!entry.statsReceived)
            continue;
        dt_Stats *record = &records[used];
        *record = entry.stats;
        // The library's name field need not end in a terminator.
        snprintf(names[used], sizeof names[used], "%.*s", SCORE_NAME_SIZE, entry.name);
        sides[used] = entry.side;
        // A side outside the two teams has no table in the team games.
        Score_Heap *teamHeap = entry.side == 1 ? &team1 : entry.side == 2 ? &team2 : nullptr;
        switch (type) {
        case SCORE_DEATHMATCH:
        case SCORE_DUELIST: team1.Push(record, record->kills); break;
        case SCORE_STEAL_THE_BEACON: team1.Push(record, record->score); break;
        case SCORE_CAPTURE_THE_FLAG:
            if (teamHeap)
                teamHeap->Push(record, record->score);
            break;
        case SCORE_STRATEGIC:
            if (teamHeap)
                teamHeap->Push(record, record->kills);
            break;
        default: break;
        }
        ++used;
    }
}

int Score_Display_Class::Ranked_Count(int team) const
{
    return Heap(team).Get_Count();
}

const dt_Stats *Score_Display_Class::Ranked(int team, int row) const
{
    if (row < 0 || row >= Ranked_Count(team))
        return nullptr;
    return const_cast<Score_Heap &>(Heap(team)).Data(row);
}

const char *Score_Display_Class::Ranked_Name(int team, int row) const
{
    const int index = Index_Of(Ranked(team, row));
    return index >= 0 ? names[index] : "";
}

int Score_Display_Class::Index_Of(const dt_Stats *stats) const
{
    const long index = stats ? stats - records : -1;
    return index >= 0 && index < SCORE_PLAYERS ? static_cast<int>(index) : -1;
}

void Score_Display_Class::Format_Time(double seconds, char *out, size_t size)
{
    int minutes = static_cast<int>(seconds / 60);
    int rest = static_cast<int>(seconds - 60.0 * minutes);
    if (rest >= 60) {
        rest = 0;
        ++minutes;
    }
    snprintf(out, size, rest > 9 ? "%3i:%d" : "%3i:0%d", minutes, rest);
}

// --- Drawing -------------------------------------------------------------------

void Score_Display_Class::Display_2D_Box(BBOX &area, Camera_Class &camera, unsigned long color, FACE_MATERIAL *material,
                                         UV_PAIR *uv)
{
    Instrument_Screen_Box(camera, area, depth, static_cast<uint32_t>(color), material, uv);
}

void Score_Display_Class::Draw_Zigouigui(Camera_Class &camera, Vector_3D_Class at, unsigned long color, bool flip)
{
    Instrument_Bracket(camera, at, SCORE_BRACKET_ARM, depth, static_cast<uint32_t>(color), flip);
}

// at: the line's left end (x, y) and its width (z).
void Score_Display_Class::Draw_Horizontal_Line(Vector_3D_Class at, int lineHeight, unsigned long color,
                                               Camera_Class &camera)
{
    BBOX line{at.x, at.y, 0, at.x + at.z, at.y + lineHeight, 0};
    Display_2D_Box(line, camera, color, nullptr, nullptr);
}

void Score_Display_Class::Text(Camera_Class &camera, int x, int y, const char *text)
{
    font->TextDisplay(camera, static_cast<unsigned>(x > 0 ? x : 0), static_cast<unsigned>(y > 0 ? y : 0),
                      static_cast<unsigned>(SCORE_WHITE), textScale, textScale, "%s", text);
}

void Score_Display_Class::Draw_Score_Display(BBOX &area, Camera_Class &camera)
{
    Instrument_Screen_Backing(camera, area, SCORE_BACKING);
    Display_2D_Box(area, camera, SCORE_BACKGROUND, nullptr, nullptr);
    const double height = area.y1 - area.y0;
    Draw_Zigouigui(camera, Vector_3D_Class(area.x0, area.y0, height), SCORE_BRACKET, false);
    Draw_Zigouigui(camera, Vector_3D_Class(area.x1 - 1, area.y0, height), SCORE_BRACKET, true);
    // What is drawn so far is drawn now: the tables' letters come after
    // the box, over it, in every frame.
    camera.Flush_Translucent();
    switch (Score_Game_Type()) {
    case SCORE_DEATHMATCH: Draw_Deathmatch(camera); break;
    case SCORE_STEAL_THE_BEACON: Draw_Steal_The_Beacon(camera); break;
    case SCORE_CAPTURE_THE_FLAG: Draw_Capture_The_Flag(camera); break;
    case SCORE_STRATEGIC: Draw_Strategic(camera); break;
    case SCORE_DUELIST: Draw_Duelist(camera); break;
    default: break;
    }
}

void Score_Display_Class::Draw_Row(Camera_Class &camera, int y, const dt_Stats &stats, const int *columns,
                                   const int *columnX, int count)
{
    const int index = Index_Of(&stats);
    char text[32];
    for (int c = 0; c < count; ++c) {
        const int column = columns[c];
        if (column == SCORE_COL_NAME) {
            snprintf(text, sizeof text, "%.*s", SCORE_NAME_SIZE, index >= 0 ? names[index] : "");
            // Sixteen wide letters reach past the next column: the name
            // shows the letters that end short of it.
            if (c + 1 < count)
                text[font->FittingLength(text, textScale, columnX[c + 1] - columnX[c] - SCORE_NAME_GAP)] = '\0';
        }
        else if (column == SCORE_COL_TIME)
            Format_Time(stats.elapsedSeconds, text, sizeof text);
        else
            Score_Format_Column(text, sizeof text, column, Score_Column_Value(stats, column));
        Text(camera, textX + columnX[c], y, text);
    }
}

void Score_Display_Class::Draw_Deathmatch(Camera_Class &camera)
{
    Draw_Single(camera, DEATHMATCH_TABLE);
}

void Score_Display_Class::Draw_Steal_The_Beacon(Camera_Class &camera)
{
    Draw_Single(camera, BEACON_TABLE);
}

void Score_Display_Class::Draw_Duelist(Camera_Class &camera)
{
    Draw_Single(camera, DUELIST_TABLE);
}

void Score_Display_Class::Draw_Capture_The_Flag(Camera_Class &camera)
{
    Draw_Teams(camera, FLAG_TABLE);
}

void Score_Display_Class::Draw_Strategic(Camera_Class &camera)
{
    Draw_Teams(camera, STRATEGIC_TABLE);
}

void Score_Display_Class::Draw_Single(Camera_Class &camera, const Single_Table &table)
{
    const int a = static_cast<int>(font->GetTextSizeY("X", SCORE_LINE_SCALE));
    int y = static_cast<int>(box.y0);
    Text(camera, textX + 5, y, Hud_Text(table.title));
    if (team1.Get_Count() == 0)
        return;
    for (int h = 0; h < table.headerCount; ++h)
        Text(camera, textX + table.headerX[h], y + 3 * a, Hud_Text(table.headers[h]));
    y += 4 * a;
    Draw_Horizontal_Line(Vector_3D_Class(textX, y, table.lineWidth), 1, SCORE_WHITE, camera);
    for (int row = 0; row < team1.Get_Count(); ++row) {
        y += a;
        Draw_Row(camera, y, *team1.Data(row), table.columns, table.columnX, table.columnCount);
    }
}

void Score_Display_Class::Draw_Teams(Camera_Class &camera, const Team_Table &table)
{
    const int a = static_cast<int>(font->GetTextSizeY("X", SCORE_LINE_SCALE));
    int y = static_cast<int>(box.y0);
    Text(camera, textX + 5, y, Hud_Text(table.title));
    char text[64];
    for (int team = 1; team <= 2; ++team) {
        Score_Heap &heap = Heap(team);
        if (heap.Get_Count() == 0)
            continue;
        snprintf(text, sizeof text, "%s %d:", Hud_Text(table.teamLabel), team);
        Text(camera, textX + 5, y + 2 * a, text);
        for (int h = 0; h < table.headerCount; ++h)
            Text(camera, textX + table.headerX[h], y + 3 * a, Hud_Text(table.headers[h]));
        y += 4 * a;
        Draw_Horizontal_Line(Vector_3D_Class(textX, y, table.lineWidth), 1, SCORE_WHITE, camera);
        int sums[6] = {};
        for (int row = 0; row < heap.Get_Count(); ++row) {
            y += a;
            const dt_Stats &stats = *heap.Data(row);
            Draw_Row(camera, y, stats, table.columns, table.columnX, table.columnCount);
            for (int c = 0; c < table.columnCount; ++c)
                sums[c] += Score_Column_Value(stats, table.columns[c]);
        }
        Draw_Horizontal_Line(Vector_3D_Class(textX, y + a, table.lineWidth), 2, SCORE_WHITE, camera);
        Text(camera, textX + 5, y + 2 * a, Hud_Text(table.totalLabel));
        for (int c = 0; c < table.columnCount; ++c) {
            const int column = table.columns[c];
            if (column == SCORE_COL_NAME || column == SCORE_COL_TIME)
                continue;
            Score_Format_Column(text, sizeof text, column, sums[c]);
            Text(camera, textX + table.columnX[c], y + 2 * a, text);
        }
        y += 3 * a;
    }
}
