/*
 * Shows the match statistics in up to four tables and, for one game type, the score totals of two
 * teams. All four tables are built once; Update() then adds or removes them as children of the
 * window to suit the game type. The tables apply the statistics messages themselves, and the
 * window, registered after them, recomputes the totals from the flag table and logs the result.
 * ShowTallies() feeds the tables by hand with messages it builds from a list of records, so both
 * ways end in the same totals and log lines.
 */
#include "shell/netshell/playerstatswindow.h"

#include <algorithm>
#include <climits>
#include <string>
#include <vector>

#include "host/mt7_log.h"
#include "host/net/wire.h"

#include "common/core/ovu_screen.h"
#include "common/core/ovu_uniqueid.h"
#include "common/widgets/ovu_static.h"
#include "ldl/ovu_ldl.h"
#include "shell/netshell/list_boxes.h"
#include "shell/netshell/netshell.h"
#include "shell/screens/mt7_multicolorbutton.h"
#include "shell/screens/mt7_textfield.h"

namespace {

const char kStatsBlock[] = "playerstatswindow";
const unsigned long kStatsButtonReleased = 3;
const int kTeam1 = 1, kTeam2 = 2;
// The highest type Update() accepts. A further game type needs this raised as well as a case in
// TablesOf(), or its tables are not switched.
const ns_GameSpecs::Type kLastStatsType = static_cast<ns_GameSpecs::Type>(4);

enum StatsPartKind { kStatsStatic, kStatsButton, kStatsField, kPlayers, kTeams, kBeacons, kFlags };
// One control to build: its place in the control table, its layout block, and the kind that picks
// its class in MakeStatsControl().
struct StatsPart {
    int index;
    const char *block;
    StatsPartKind kind;
};

// Failure shows in two ways: null when nothing was made, or a control together with an error in
// *err. The caller has to test both.
ovu_Control *MakeStatsControl(const StatsPart &part, OVU_ERRCODE *err)
{
    char *block = const_cast<char *>(part.block);
    const unsigned long id = ovu_UniqueId();
    switch (part.kind) {
    case kStatsStatic: return new ovu_Static(1, err, id, block);
    case kStatsButton: return new mt7_MultiColorButton(err, id, block, nullptr, nullptr);
    case kStatsField: return new mt7_TextField(err, id, block, nullptr, nullptr);
    case kPlayers: return new ns_PlayerStatsListBox(err, id, block, nullptr, nullptr);
    case kTeams: return new ns_PlayerStatsTeamListBox(err, id, block, nullptr, nullptr);
    case kBeacons: return new ns_PlayerStatsBeaconListBox(err, id, block, nullptr, nullptr);
    case kFlags: return new ns_PlayerStatsFlagListBox(err, id, block, nullptr, nullptr);
    }
    return nullptr;
}

// Which tables a game type shows: in order player, team, beacon, flag.
struct TypeTables {
    // The last flag, totals, is not a table: it says whether the two team scores and their titles
    // are shown.
    bool player, team, beacon, flag, totals;
};
TypeTables TablesOf(ns_GameSpecs::Type type)
{
    // The cast to int lets the cases use plain numbers. Type 2, for example, shows the player and
    // beacon tables, and type 4 the team and flag tables with the totals.
    switch (static_cast<int>(type)) {
    case 1: return {true, false, false, false, false};
    case 2: return {true, false, true, false, false};
    case 4: return {false, true, false, true, true};
    default: return {false, true, false, false, false};   // 0 and 3
    }
}

int ClampedTotal(long long sum)
{
    // Holds the sum at the ends of int, so 3000000000 becomes 2147483647 instead of wrapping to a
    // negative score.
    return sum > INT_MAX ? INT_MAX : sum < INT_MIN ? INT_MIN : static_cast<int>(sum);
}

}  // namespace

PlayerStatsWindow::PlayerStatsWindow(OVU_ERRCODE *err)
    : ns_Window(err, ovu_UniqueId(), const_cast<char *>(kStatsBlock), 0, kLobbyWindowType)
{
    if (*err != OVU_ERRCODE_SUCCESS)
        return;
    *err = InitCommon();
    // InitCommon() makes the control table that CreateControls() writes into, so the order is
    // fixed.
    if (*err == OVU_ERRCODE_SUCCESS)
        *err = CreateControls();
}

PlayerStatsWindow::~PlayerStatsWindow()
{
    Unregister();   // out of the dispatch before the tables go
}

OVU_ERRCODE PlayerStatsWindow::InitCommon()
{
    return MakeControlTable(kControlCount);
}

OVU_ERRCODE PlayerStatsWindow::CreateControls()
{
    static const StatsPart kParts[] = {
        {kTitle, "playerstatswindow.titlestatictext", kStatsStatic},
        {kStatsTitle, "playerstatswindow.playerstatsstatictext", kStatsStatic},
        {kPlayerTable, "playerstatswindow.playerstatslistbox", kPlayers},
        {kTeamTable, "playerstatswindow.playerstatsteamlistbox", kTeams},
        {kBeaconTable, "playerstatswindow.playerstatsbeaconlistbox", kBeacons},
        {kFlagTable, "playerstatswindow.playerstatsflaglistbox", kFlags},
        {kOk, "playerstatswindow.okbutton", kStatsButton},
        {kCancel, "playerstatswindow.cancelbutton", kStatsButton},
        {kTeam1Title, "playerstatswindow.team1scorestatictext", kStatsStatic},
        {kTeam1Score, "playerstatswindow.team1scoretextfield", kStatsField},
        {kTeam2Title, "playerstatswindow.team2scorestatictext", kStatsStatic},
        {kTeam2Score, "playerstatswindow.team2scoretextfield", kStatsField},
    };
    for (const StatsPart &part : kParts) {
        OVU_ERRCODE err = OVU_ERRCODE_SUCCESS;
        ovu_Control *control = MakeStatsControl(part, &err);
        // Stored before the error tests, so that a control that failed to build stays reachable
        // through the window when the function returns early.
        m_controls[part.index] = control;
        if (!control)
            return OVU_ERRCODE_NOMEMORY;
        if (err != OVU_ERRCODE_SUCCESS)
            return err;
        // The score fields only display what UpdateTotals() puts in them, so they take no input.
        if (part.kind == kStatsField)
            control->Enable(0, 1);
    }
    ovu_Ldl::SetupHeirarchyFromRoot(const_cast<char *>(kStatsBlock));
    for (int button : {kOk, kCancel}) {
        ovu_Action *close = new CloseAction();
        if (!close)
            return OVU_ERRCODE_NOMEMORY;
        m_controls[button]->SetAction(close);
    }
    // The window hears a statistics message after its tables have applied
    // it, so that the totals count the message's record.
    Unregister();
    // Leaving the dispatch and joining it again moves the window behind the tables, which were
    // built in the loop above.
    Register();
    UpdateTotals();
    SetStronglyModal(1);
    return OVU_ERRCODE_SUCCESS;
}

ns_PlayerStatsFlagListBox *PlayerStatsWindow::FlagTable() const
{
    return dynamic_cast<ns_PlayerStatsFlagListBox *>(FindControl(kFlagTable));
}

// Acts only on a change, so asking twice for the same state does nothing. A table taken out stays
// in the control table, where FindControl() finds it when it is wanted again.
void PlayerStatsWindow::PutTable(int index, bool in)
{
    ovu_Control *table = FindControl(static_cast<unsigned long>(index));
    if (!table)
        return;
    const bool child = GetChild(table->Id()) == table;
    if (in && !child)
        AddChild(table);
    else if (!in && child)
        RemoveChild(table->Id());
}

void PlayerStatsWindow::Update(ns_GameSpecs::Type type)
{
    // The totals are hidden first for each type, and only a type that uses them shows them again
    // at the end. The early returns below therefore leave them hidden.
    for (int index : {kTeam1Title, kTeam2Title, kTeam1Score, kTeam2Score})
        if (ovu_Control *control = FindControl(static_cast<unsigned long>(index)))
            control->Hide();
    // The unsigned cast turns a negative type into a very large number, so one comparison refuses
    // both ends of the range. The tables then stay as they were.
    if (static_cast<unsigned>(type) > static_cast<unsigned>(kLastStatsType))
        return;
    const TypeTables tables = TablesOf(type);
    PutTable(kPlayerTable, tables.player);
    PutTable(kTeamTable, tables.team);
    PutTable(kBeaconTable, tables.beacon);
    PutTable(kFlagTable, tables.flag);
    if (!tables.totals)
        return;
    for (int index : {kTeam1Title, kTeam2Title, kTeam1Score, kTeam2Score})
        if (ovu_Control *control = FindControl(static_cast<unsigned long>(index)))
            control->Show();
}

void PlayerStatsWindow::UpdateTotals()
{
    // Summed in long long so that adding many int scores cannot overflow; ClampedTotal() narrows
    // the result. Records of other groups are not counted. Scores 3 and 5 in group 1 and 2 in
    // group 2 give 8 and 2. Without a flag table both totals are 0.
    long long team1 = 0, team2 = 0;
    if (ns_PlayerStatsFlagListBox *flags = FlagTable())
        for (const nf_PlayerStat *stat : flags->m_items) {
            if (stat->GetGroup() == kTeam1)
                team1 += stat->GetScore();
            else if (stat->GetGroup() == kTeam2)
                team2 += stat->GetScore();
        }
    if (auto *field = dynamic_cast<mt7_TextField *>(FindControl(kTeam1Score)))
        field->SetNumText(ClampedTotal(team1));
    if (auto *field = dynamic_cast<mt7_TextField *>(FindControl(kTeam2Score)))
        field->SetNumText(ClampedTotal(team2));
}

void PlayerStatsWindow::ShowTallies(const std::vector<nf_PlayerStat> &tallies)
{
    std::vector<NETFunc::Message> messages;
    // The clear message goes first, so the tables drop their old records before the new ones
    // arrive.
    messages.emplace_back(NF_MSG_STATS_CLEAR, NF_LOBBY_MESSAGE_ID);
    // Taken by value because PackRecord() is called on the record and the caller's list is const.
    // A record that cannot be packed is left out, and the rest still go through.
    for (nf_PlayerStat stat : tallies)
        if (stat.PackRecord())
            messages.emplace_back(NF_MSG_STAT_STORE, stat.m_body, stat.m_size, NF_LOBBY_MESSAGE_ID);
    for (int index : {kPlayerTable, kTeamTable, kBeaconTable, kFlagTable}) {
        // The control and message handler sides of a table are separate base classes, so the cast
        // goes across the object and gives null if the control handles no messages. Each table
        // gets the full list in order, whether or not it is shown now.
        auto *table = dynamic_cast<NETFunc::MessageHandler *>(FindControl(static_cast<unsigned long>(index)));
        for (NETFunc::Message &message : messages)
            if (table)
                table->Handle(&message);
    }
    // The messages went straight to the tables and not through the dispatch, so the window's own
    // Handle() did not run for them. Totals and log are brought up to date here instead.
    UpdateTotals();
    LogTallies();
}

bool PlayerStatsWindow::Handle(NETFunc::Message *message)
{
    if (!message)
        return false;
    const uint16_t code = message->GetCode();
    // Only these three codes concern the window. It does not read the record in the message, since
    // the tables have already applied it and the totals come from them.
    if (code != NF_MSG_STAT_STORE && code != NF_MSG_STAT_REMOVE && code != NF_MSG_STAT_CHANGE)
        return false;
    UpdateTotals();
    LogTallies();
    return true;
}

// Each player's kills and deaths as the tables now hold them, by name, so
// that two machines' logs can be compared. The names are the players' own
// (each sets his record's): escaped, so that none can start a line.
void PlayerStatsWindow::LogTallies() const
{
    auto *table = dynamic_cast<ns_PlayerStatsListBox *>(FindControl(kPlayerTable));
    if (!table)
        return;
    std::vector<std::string> rows, rounds;
    for (const nf_PlayerStat *stat : table->m_items) {
        const std::string name = Text_Escaped(stat->GetName());
        rows.push_back(name + " " + std::to_string(stat->GetKills()) + " kills " + std::to_string(stat->GetDeaths()) +
                       " deaths");
        rounds.push_back(name + " " + std::to_string(stat->GetShots()) + " shots " +
                         std::to_string(stat->GetHits()) + " hits " + std::to_string(stat->GetTime()) + " s");
    }
    auto joined = [](std::vector<std::string> &parts) {
        // Sorting makes the line independent of the row order in the table, so machines holding
        // the same records write the same text. The parts are sorted in place, and a comma goes
        // before each part but the first.
        std::sort(parts.begin(), parts.end());
        std::string line;
        for (const std::string &part : parts)
            line += (line.empty() ? "" : ", ") + part;
        return line;
    };
    // The rounds first: a reader that waits for the tallies finds both.
    mt7_log(MT7_LOG_INFO, "lobby: rounds: %s", joined(rounds).c_str());
    // Written before the statistics line as well, so that line stays the last of the group.
    LogShownTables();
    mt7_log(MT7_LOG_INFO, "lobby: statistics: %s", joined(rows).c_str());
}

// Each table the window now holds, as its cells read (the texts the player
// sees, a row's cells joined by '|', its rows in their order on the
// screen), so that a run's log shows what the window showed.
void PlayerStatsWindow::LogShownTables() const
{
    static const struct {
        int index;
        const char *name;
    } kTables[] = {{kPlayerTable, "players"}, {kTeamTable, "teams"}, {kBeaconTable, "beacons"}, {kFlagTable, "flags"}};
    for (const auto &t : kTables) {
        auto *table = dynamic_cast<ovu_ListBox *>(FindControl(static_cast<unsigned long>(t.index)));
        // A table that exists but is not a child of the window is not on show, so it is left out
        // of the log.
        if (!table || GetChild(table->Id()) != table)
            continue;
        std::string shown;
        for (long i = 0; i < table->NumItems(); ++i) {
            const ovu_Item *row = table->GetItemByIndex(i);
            if (!row)
                continue;
            // The row's own text comes first, then its children that hold text; other children are
            // skipped. A row "Ann" with cells "3" and "1" reads "Ann|3|1". Each text is escaped
            // before joining.
            std::string cells = Text_Escaped(row->GetText());
            for (auto *l = row->ChildList()->GetHead(); l; l = l->next)
                if (const auto *cell = dynamic_cast<const ovu_TextBase *>(l->element))
                    cells += "|" + Text_Escaped(cell->GetText());
            shown += (shown.empty() ? "" : ", ") + cells;
        }
        mt7_log(MT7_LOG_INFO, "lobby: the statistics window's %s table shows: %s", t.name, shown.c_str());
    }
}

// OK and Cancel share this action, as there is nothing to accept or undo. The window is looked up
// by number at the click and taken off the current screen; it is not deleted here.
void PlayerStatsWindow::CloseAction::Execute(ovu_Control *, unsigned long action, unsigned long)
{
    if (action != kStatsButtonReleased || !g_netshell)
        return;
    ns_Window *window = g_netshell->FindWindow(12);
    ovu_Screen *screen = g_netshell->GetCurrentScreen();
    if (window && screen)
        screen->RemoveWindow(window->Id());
}
