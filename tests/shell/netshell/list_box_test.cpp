/*
 * Checks the lobby list boxes and the row adapters behind them. The list box tests build a list
 * from text blocks loaded by the fixture, put records into m_items, insert them as rows, and read
 * back row texts, cells, selection and notices. Rows are matched to records by key, so a separate
 * record with the same key can stand for one in the list. The LobbyRows tests build no list: they
 * fill library objects, wrap them in adapters and check the fields that rows show and sort by.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "shell/netshell/list_boxes.h"
#include "tests/shell/widget_fixture.h"

namespace {

// The arguments are turned into text, not evaluated, so they must be written as plain numbers:
// LB_AT(0, 0, 40, 20) gives the lines "int xpix 0" to "int heightpix 20". The results are string
// literals that join with their neighbours, and the newline after each entry keeps it apart from
// the next.
#define LB_AT(x, y, w, h) " int xpix " #x "\n int ypix " #y "\n int widthpix " #w "\n int heightpix " #h "\n"
#define LB_FONT " string fontname \"dejavusans.ttf\"\n int fontsize 10\n"

typedef ns_ListBox<nf_PlayerStat, ns_PlayerStat> StatList;
typedef ns_ListBox<nf_PlayerSetup, ns_PlayerSetup> SetupList;

// The first byte is the same in every key made here, so two records name the same row exactly when
// their ids are equal.
NETFunc::KeyStruct Key_Of(uint8_t id)
{
    NETFunc::KeyStruct key;
    key.len = 2;
    key.buf[0] = 0x53;
    key.buf[1] = id;
    return key;
}

// The caller gets a new heap record: Add puts it into a list's m_items, and scratch records go
// into a unique_ptr. The time of 3725 seconds is 1 hour, 2 minutes and 5 seconds, which the last
// column shows as " 1. 2. 5".
nf_PlayerStat *Stat(uint8_t id, const char *name, int kills)
{
    auto *s = new nf_PlayerStat;
    NETFunc::KeyStruct key = Key_Of(id);
    s->SetKey(&key);
    s->SetName(name);
    s->SetKills(kills);
    s->SetTime(3725);
    return s;
}

class LobbyListBoxTest : public ShellWidgetFixture {
protected:
    // The "stats" block has a header whose two switches are 60 and 30 wide; "bare" has an item
    // block but no header. A list picks its block by name, so a test chooses here whether its
    // columns get widths from switches.
    void SetUp() override
    {
        StartWidgets(
            "stats {\n" LB_AT(0, 0, 200, 100) " int itemheight 20\n int itemwidth 40\n"
            " item {\n" LB_AT(0, 0, 40, 20) LB_FONT " }\n"
            " header {\n" LB_AT(0, 0, 200, 10)
            "  switch0 {\n" LB_AT(0, 0, 60, 10) " }\n"
            "  switch1 {\n" LB_AT(0, 0, 30, 10) " }\n"
            " }\n"
            "}\n"
            "bare {\n" LB_AT(0, 0, 100, 60) " item {\n" LB_AT(0, 0, 40, 20) LB_FONT " }\n}\n");
    }
    // Inserts a record the way the list handler does: into its list, then the row.
    template <class L, class T>
    T *Add(L *list, T *record)
    {
        list->m_items.push_back(record);
        list->Insert(record);
        // Returning the record with its own type lets a test keep the pointer for a later Change,
        // or go on setting fields in the same statement.
        return record;
    }
    // Reads the first column of each row from top to bottom, so one comparison checks both which
    // rows exist and their order. A row without text becomes "(null)", because a std::string must
    // not be built from a null pointer.
    template <class L>
    std::vector<std::string> Rows(L *list)
    {
        std::vector<std::string> out;
        for (long i = 0; i < list->NumItems(); ++i)
            out.push_back(list->RowAt(i)->GetText() ? list->RowAt(i)->GetText() : "(null)");
        return out;
    }
    // The elements are row indexes, not row pointers, so the result changes when a row above the
    // selected one is removed: {2} becomes {1}.
    static std::vector<long> Selected(ovu_ListBox *list)
    {
        std::vector<long> out;
        for (auto *l = list->GetSelectedList()->GetHead(); l; l = l->next)
            out.push_back(l->element);
        return out;
    }
    // The error code starts at -99 so that a constructor that never writes it does not pass for a
    // success. The list is returned unshown; the caller hands it to Show or holds it itself.
    StatList *NewStats()
    {
        OVU_ERRCODE err = -99;
        auto *list = new StatList(&err, 30, Name("stats"), &Record_Notice, nullptr);
        EXPECT_EQ(err, OVU_ERRCODE_SUCCESS);
        return list;
    }
};

TEST_F(LobbyListBoxTest, RowsCarryEveryColumnOfTheirAdapter)
{
    StatList *list = Show(NewStats());
    nf_PlayerStat *anna = Add(list, Stat(1, "Anna", 7));
    // The test must stop here if the row is absent, since the lines below dereference it.
    ASSERT_EQ(list->NumItems(), 1);
    StatList::Row *row = list->RowAt(0);
    ASSERT_NE(row->m_nsObject, nullptr);
    EXPECT_EQ(row->m_nsObject->m_object, anna);
    EXPECT_EQ(StatList::ObjectOf(row), anna);
    // Six columns: the row cell and five column cells.
    ASSERT_EQ(row->ChildList()->GetCount(), 5u);
    // The row's own text is column 0 and its children are columns 1 to 5, so both are needed for
    // the whole line: the name, 7 kills, three counts that were never set, and the time.
    std::vector<std::string> cells{row->GetText()};
    for (auto *l = row->ChildList()->GetHead(); l; l = l->next)
        cells.push_back(static_cast<ovu_Control *>(l->element)->GetText());
    EXPECT_EQ(cells, (std::vector<std::string>{"Anna", "7", "0", "0", "0", " 1. 2. 5"}));
    // The header's two switches give the first column widths.
    EXPECT_EQ(list->ColumnWidth(0), 60);
    EXPECT_EQ(list->ColumnWidth(1), 30);
    auto *header = dynamic_cast<ns_Header *>(list->GetHeader());
    ASSERT_NE(header, nullptr);
    EXPECT_EQ(header->ChildList()->GetCount(), 2u);
}

TEST_F(LobbyListBoxTest, ArrivalOrderUntilAColumnIsChosenThenSortedStablyBothWays)
{
    StatList *list = Show(NewStats());
    Add(list, Stat(1, "carl", 5));
    Add(list, Stat(2, "Anna", 9));
    Add(list, Stat(3, "bert", 5));
    EXPECT_EQ(Rows(list), (std::vector<std::string>{"carl", "Anna", "bert"}));
    // Column -1 stands for no sorting: it is accepted and leaves the rows in arrival order.
    EXPECT_EQ(list->SortByColumn(-1, 1), OVU_ERRCODE_SUCCESS);
    EXPECT_EQ(Rows(list), (std::vector<std::string>{"carl", "Anna", "bert"}));

    struct Case {
        long column;
        int ascending;
        std::vector<std::string> rows;
    };
    // The cases run one after another on the same list, each starting from the order the last one
    // left. carl and bert both have 5 kills, and carl stays ahead of bert in both directions. A
    // descending sort made by reversing the ascending one would give Anna, bert, carl and fail.
    const Case cases[] = {
        {0, 1, {"Anna", "bert", "carl"}},   // texts without case
        {0, 0, {"carl", "bert", "Anna"}},
        {1, 1, {"carl", "bert", "Anna"}},   // equal kills keep their order
        {1, 0, {"Anna", "carl", "bert"}},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(list->SortByColumn(c.column, c.ascending), OVU_ERRCODE_SUCCESS);
        EXPECT_EQ(Rows(list), c.rows) << c.column << " " << c.ascending;
    }
    // A new row takes its place by the chosen column.
    Add(list, Stat(4, "dora", 6));
    EXPECT_EQ(Rows(list), (std::vector<std::string>{"Anna", "dora", "carl", "bert"}));
    // Out of range: refused, the order and the sort kept.
    EXPECT_EQ(list->SortByColumn(6, 1), OVU_ERRCODE_BADARGUMENT);
    EXPECT_EQ(list->SortColumn(), 1);
    EXPECT_EQ(list->SortAscending(), 0);
}

// A column that shows a measure (a ping, a server's players) sorts by its
// number, not its text ("105" after "23"), and a row without the measure (a
// server that did not answer) goes last whichever way the list is sorted.
TEST_F(LobbyListBoxTest, MeasuredColumnsSortByTheirNumberTheUnmeasuredLast)
{
    OVU_ERRCODE err = -99;
    auto *list = Show(new ns_ServerListBox(&err, 40, Name("bare"), nullptr, nullptr));
    ASSERT_EQ(err, OVU_ERRCODE_SUCCESS);
    const struct {
        const char *name;
        uint16_t players, ping;
    } servers[] = {{"a", 3, 105}, {"b", 0, 0}, {"c", 12, 23}, {"d", 2, 7}};
    uint16_t port = 4000;
    for (const auto &s : servers) {
        auto *server = new NETFunc::Server(s.name, port++);
        // Server b gets 0 players and a ping of 0, which the list treats as no answer. That is why
        // it stands last in each case below, even where its 0 would come first as a number.
        server->SetStatus(s.players, s.ping, "");
        Add(list, server);
    }
    struct Case {
        long column;
        int ascending;
        std::vector<std::string> rows;
    };
    // A server's row names its address and port.
    const Case cases[] = {
        {2, 1, {"d:4003", "c:4002", "a:4000", "b:4001"}},   // ping 7, 23, 105, none
        {2, 0, {"a:4000", "c:4002", "d:4003", "b:4001"}},
        {1, 1, {"d:4003", "a:4000", "c:4002", "b:4001"}},   // players 2, 3, 12, no answer
        {1, 0, {"c:4002", "a:4000", "d:4003", "b:4001"}},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(list->SortByColumn(c.column, c.ascending), OVU_ERRCODE_SUCCESS);
        EXPECT_EQ(Rows(list), c.rows) << c.column << " " << c.ascending;
    }
    // A playing time sorts by its seconds: "100. 0. 0" after "20. 0. 0".
    std::unique_ptr<StatList> stats(NewStats());
    // The times are set after the rows were inserted, so each record needs a Change below before
    // its row can show and sort by the new value. They are 360000 and 72000 seconds; compared as
    // text, "100" would come before "20".
    Add(stats.get(), Stat(1, "long", 0))->SetTime(100 * 3600);
    Add(stats.get(), Stat(2, "short", 0))->SetTime(20 * 3600);
    for (long row = 0; row < 2; ++row)
        stats->Change(StatList::ObjectOf(stats->RowAt(row)));
    EXPECT_EQ(stats->SortByColumn(5, 1), OVU_ERRCODE_SUCCESS);
    EXPECT_EQ(Rows(stats.get()), (std::vector<std::string>{"short", "long"}));
}

// The chosen row stands on a plain bar under its text; the others keep the
// list's ground.
TEST_F(LobbyListBoxTest, TheChosenRowStandsOnAPlainBar)
{
    StatList *list = Show(NewStats());
    Add(list, Stat(1, "a", 0));
    Add(list, Stat(2, "b", 0));
    list->SelectItem(1L);
    Clear();
    list->Draw(surface.get(), 0, 0);
    unsigned long red = 0;
    surface->PackColor(255, 0, 0, &red);
    // The brightness function below takes pixels apart by the 5-6-5 layout, so its sums mean
    // nothing on another format and the test stops. Full red is 31 in the top five bits, which is
    // 0xF800.
    ASSERT_EQ(red, 0xF800u);   // 5-6-5 pixels
    // Shifts each channel back to a scale of about 0 to 250 and adds the three, so black gives 0.
    // The 120 asked of the bar below is reached, for example, by a grey of 40 in each channel.
    const auto brightness = [&](long x, long y) {
        const unsigned p = Get16(surface.get(), x, y);
        return ((p >> 11) << 3) + (((p >> 5) & 0x3F) << 2) + ((p & 0x1F) << 3);
    };
    // Right of the names in the first column, clear of the rows' edges:
    // rows 0 and 1 are 20 high.
    EXPECT_EQ(brightness(55, 10), 0u);
    EXPECT_GE(brightness(55, 30), 120u);
    // The name still shows on the bar.
    const unsigned bar = Get16(surface.get(), 55, 30);
    long ink = 0;
    for (long y = 22; y < 38; ++y)
        for (long x = 2; x < 55; ++x)
            ink += Get16(surface.get(), x, y) != bar;
    EXPECT_GT(ink, 5);
}

TEST_F(LobbyListBoxTest, ChangeRefreshesAndResortsDeleteRemovesByKey)
{
    StatList *list = Show(NewStats());
    Add(list, Stat(1, "Anna", 1));
    nf_PlayerStat *bert = Add(list, Stat(2, "bert", 2));
    list->SortByColumn(1, 1);
    // bert points at the record held in m_items, so this edits the list's own data; the row
    // follows only with Change. With 0 kills against Anna's 1, the ascending sort then moves him
    // to the top.
    bert->SetKills(0);
    bert->SetName("Bert");
    list->Change(bert);
    EXPECT_EQ(Rows(list), (std::vector<std::string>{"Bert", "Anna"}));
    // A scratch record with the key names the row.
    std::unique_ptr<nf_PlayerStat> scratch(Stat(2, "someone else", 0));
    // The key alone decides, so the different name does not matter. The test still owns the
    // scratch record, which means Delete must neither keep the pointer nor free it.
    list->Delete(scratch.get());
    EXPECT_EQ(Rows(list), (std::vector<std::string>{"Anna"}));
    std::unique_ptr<nf_PlayerStat> unknown(Stat(9, "nobody", 0));
    // No row has the key with id 9. Both calls must pass without effect: Change adds no row for an
    // unknown record, and Delete leaves Anna's in place.
    list->Change(unknown.get());
    list->Delete(unknown.get());
    EXPECT_EQ(list->NumItems(), 1);
    EXPECT_EQ(list->RemoveNetShellItem(nullptr), OVU_ERRCODE_BADARGUMENT);
    // Columns 6 and -1 lie just outside the range 0 to 5 on either side.
    EXPECT_EQ(list->StoreAppropriateData(list->RowAt(0), 6), OVU_ERRCODE_BADARGUMENT);
    EXPECT_EQ(list->StoreAppropriateData(list->RowAt(0), -1), OVU_ERRCODE_BADARGUMENT);
}

TEST_F(LobbyListBoxTest, ForceSelectFollowsInsertsAndRemovals)
{
    StatList *list = Show(NewStats());
    list->SetForceSelect(1);
    // Drops the notices sent so far, so that Actions below holds just what the first insert
    // causes: row 0 is selected, with a single notice.
    Widget_Notices().clear();
    Add(list, Stat(1, "a", 0));
    EXPECT_EQ(Selected(list), (std::vector<long>{0}));
    EXPECT_EQ(Actions(), (std::vector<unsigned long>{OVU_LISTBOX_ACTION_SELECT}));
    Add(list, Stat(2, "b", 0));
    Add(list, Stat(3, "c", 0));
    list->SelectItem(2L);
    Widget_Notices().clear();
    // An unselected row goes without a callback; the selection moves down.
    std::unique_ptr<nf_PlayerStat> first(Stat(1, "", 0));
    // Row 0 goes while c is selected at index 2. The selection stays on c, whose index becomes 1,
    // and as the chosen row itself has not changed no notice is due.
    list->Delete(first.get());
    EXPECT_EQ(Selected(list), (std::vector<long>{1}));
    EXPECT_TRUE(Actions().empty());
    // The selected row goes: the row before it is selected instead.
    std::unique_ptr<nf_PlayerStat> third(Stat(3, "", 0));
    // c is now the last row, at index 1, so the selection can only move up to b at index 0. This
    // time the chosen row does change, and the owner must hear of it.
    list->Delete(third.get());
    EXPECT_EQ(Rows(list), (std::vector<std::string>{"b"}));
    EXPECT_EQ(Selected(list), (std::vector<long>{0}));
    EXPECT_FALSE(Actions().empty());
}

TEST_F(LobbyListBoxTest, DestroyEmptiesTheRowsAndLeavesTheObjects)
{
    StatList *list = Show(NewStats());
    // Destroy must also work on a list without rows, since a clear can arrive before the first
    // insert.
    list->Destroy();
    EXPECT_EQ(list->NumItems(), 0);
    Add(list, Stat(1, "a", 0));
    Add(list, Stat(2, "b", 0));
    list->Destroy();
    EXPECT_EQ(list->NumItems(), 0);
    // Only the rows go. The records stay in m_items, because the list handler calls Destroy first
    // and drops the items itself afterwards.
    EXPECT_EQ(list->m_items.size(), 2u);
}

TEST_F(LobbyListBoxTest, OneColumnListWithoutHeaderAndFindItem)
{
    OVU_ERRCODE err = -99;
    auto *list = Show(new SetupList(&err, 31, Name("bare"), nullptr, nullptr));
    ASSERT_EQ(err, OVU_ERRCODE_SUCCESS);
    // A list has a header object even if its block describes none; it just has no switches. Code
    // that asks the header for its children or height therefore needs no null check here.
    EXPECT_EQ(list->GetHeader()->ChildList()->GetCount(), 0u);
    nf_PlayerSetup *one = new nf_PlayerSetup;
    NETFunc::KeyStruct key = Key_Of(5);
    one->SetKey(&key);
    Add(list, one);
    ASSERT_EQ(list->NumItems(), 1);
    // The single column is the row cell itself, so there are no child cells.
    EXPECT_EQ(list->RowAt(0)->ChildList()->GetCount(), 0u);
    // The search goes by key: the record with id 5 leads to its row, and another of the same type
    // with id 6 gives null.
    EXPECT_EQ(list->FindItem(one), list->RowAt(0));
    nf_PlayerSetup other;
    NETFunc::KeyStruct otherKey = Key_Of(6);
    other.SetKey(&otherKey);
    EXPECT_EQ(list->FindItem(&other), nullptr);
}

TEST_F(LobbyListBoxTest, AMissingBlockIsReported)
{
    OVU_ERRCODE err = -99;
    // The constructor reports through the error code and the object still exists, so its
    // destructor runs at the end of the test and must cope with a list that was not set up.
    StatList missing(&err, 32, Name("nosuchlist"), nullptr, nullptr);
    EXPECT_NE(err, OVU_ERRCODE_SUCCESS);
}

TEST_F(LobbyListBoxTest, RightButtonSelectsAndReportsFourReleasesElsewhereReportFive)
{
    StatList *list = Show(NewStats());
    Add(list, Stat(1, "a", 0));
    Add(list, Stat(2, "b", 0));
    // Mouse positions count from the top of the list, header included, while rows begin below it.
    // Each row is 20 high, so rowTop + 25 falls in row 1, which spans 20 to 39.
    const int rowTop = list->GetHeader()->Height();
    // A right click on row 1.
    Mouse(5, rowTop + 25, false, false, 5000);
    Widget_Notices().clear();
    // A right click is a press and a release at the same place. The pair must lead to one action,
    // not one for each half.
    Mouse(5, rowTop + 25, false, true, 5100);
    Mouse(5, rowTop + 25, false, false, 5200);
    EXPECT_EQ(Selected(list), (std::vector<long>{1}));
    EXPECT_EQ(Actions(), (std::vector<unsigned long>{NS_LISTBOX_ACTION_RIGHT_SELECT}));
    // Again on the selected row: still selected, reported again.
    Widget_Notices().clear();
    // A second click must not switch the selection off, and it must still send the action even
    // though the selected row stays the same.
    Mouse(5, rowTop + 25, false, true, 6000);
    Mouse(5, rowTop + 25, false, false, 6100);
    EXPECT_EQ(Selected(list), (std::vector<long>{1}));
    EXPECT_EQ(Actions(), (std::vector<unsigned long>{NS_LISTBOX_ACTION_RIGHT_SELECT}));
    // Below the last row: nothing selected, the release still reports 4.
    Widget_Notices().clear();
    // Two rows end 40 below rowTop, so 70 is empty ground inside the list. The earlier selection
    // of row 1 must survive the click.
    Mouse(5, rowTop + 70, false, true, 7000);
    Mouse(5, rowTop + 70, false, false, 7100);
    EXPECT_EQ(Selected(list), (std::vector<long>{1}));
    EXPECT_EQ(Actions(), (std::vector<unsigned long>{NS_LISTBOX_ACTION_RIGHT_SELECT}));
}

TEST(LobbyRows, PlayingTimeAndTextCuts)
{
    char text[NS_TIME_TEXT];
    // 3725 is 1 * 3600 + 2 * 60 + 5. Each part is padded with a space to two places, and zero
    // parts are written out, not left blank.
    ns_FormatPlayTime(text, sizeof text, 3725);
    EXPECT_STREQ(text, " 1. 2. 5");
    ns_FormatPlayTime(text, sizeof text, 0);
    EXPECT_STREQ(text, " 0. 0. 0");
    // This is 596523 hours, 14 minutes and 7 seconds, so the hours alone far exceed their usual
    // two places.
    ns_FormatPlayTime(text, sizeof text, 2147483647);   // cut to the buffer, terminated
    EXPECT_EQ(std::strlen(text), static_cast<size_t>(NS_TIME_TEXT - 1));
}

TEST(LobbyRows, TransportNamesInCapitalsAndStatisticsColumns)
{
    const struct {
        NETFunc::TransportKind kind;
        const char *row;
    } transports[] = {{NETFunc::Internet, "INTERNET"}, {NETFunc::IPX, "IPX"}, {NETFunc::NullModem, "NULL MODEM"}};
    for (const auto &c : transports) {
        NETFunc::Transport transport(c.kind);
        ns_Transport t(&transport);
        EXPECT_STREQ(t.m_name, c.row);
    }
    nf_PlayerStat stat;
    stat.SetName("x");
    // 200 does not fit a signed char, where it would read as -56. The adapter has to convert by
    // way of an unsigned type to show the group as 200.
    stat.SetGroup(static_cast<char>(200));
    // The five counts are all different, so an adapter column bound to the wrong field shows up as
    // a wrong number.
    stat.SetScore(3);
    stat.SetHoldKills(4);
    stat.SetHolderKills(5);
    stat.SetFlags(6);
    stat.SetReturns(7);
    ns_PlayerStatFlag flag(&stat);
    EXPECT_EQ(flag.m_team, 200);   // the group as unsigned
    ns_PlayerStatBeacon beacon(&stat);
    EXPECT_EQ(ns_CompareColumn(&beacon, &beacon, 3), 0);
    // The beacon table shows hold kills, holder kills, score.
    EXPECT_EQ(ns_Accessor<ns_PlayerStatBeacon>::count, 4);
    // The table holds pointers to members, so list[i].number names a field of the adapter and .*
    // reads it from this one. Changing the order of the table changes what each column shows and
    // sorts by.
    EXPECT_EQ(beacon.*(ns_Accessor<ns_PlayerStatBeacon>::list[1].number), 4);
    EXPECT_EQ(beacon.*(ns_Accessor<ns_PlayerStatBeacon>::list[3].number), 3);
    EXPECT_EQ(ns_Accessor<ns_PlayerStatFlag>::count, 7);
    EXPECT_EQ(flag.*(ns_Accessor<ns_PlayerStatFlag>::list[6].number), 3);
}

TEST(LobbyRows, NullTextsSortFirstAndColumnsPastTheTableCompareEqual)
{
    nf_GameSetup a, b;
    ns_GameSetup ra(&a), rb(&b);
    // The names are replaced in the adapters directly, which brings in null texts without touching
    // the records. Both directions are compared because sorting needs the two answers to agree: if
    // a comes before b, b must come after a.
    ra.m_name = nullptr;
    rb.m_name = "x";
    EXPECT_LT(ns_CompareColumn(&ra, &rb, 0), 0);
    EXPECT_GT(ns_CompareColumn(&rb, &ra, 0), 0);
    rb.m_name = nullptr;
    EXPECT_EQ(ns_CompareColumn(&ra, &rb, 0), 0);
    EXPECT_EQ(ns_CompareColumn(&ra, &rb, 2), 0);
}

// Library objects with the fields a row reads.
template <class B>
struct Row_Session : B {
    Row_Session(uint8_t flags, uint16_t players, uint16_t maxPlayers)
    {
        // The base is a template parameter, so its members are found only through this->.
        // Row_Player below has an ordinary base and can do without.
        this->m_flags = flags;
        this->m_players = players;
        this->m_maxPlayers = maxPlayers;
        this->m_name = "g";
    }
};
typedef Row_Session<NETFunc::Game> Row_Game;
struct Row_Player : NETFunc::Player {
    Row_Player(uint32_t flags, uint16_t latency, const char *name)
    {
        m_flags = flags;
        m_latency = latency;
        m_name = name;
    }
};

TEST(LobbyRows, GameIconsFollowPasswordLaunchClosedAndFull)
{
    struct Case {
        const char *what;
        uint8_t flags;
        uint16_t players, maxPlayers;
        bool locked, launched, closed;
    };
    // The closed icon has three separate causes: the closed flag, a game with as many players as
    // its limit (8 of 8), and a launch with the synchronous flag. A launch without that flag
    // leaves the game open to join.
    const Case cases[] = {
        {"open", 0, 1, 8, false, false, false},
        {"password", NF_GAME_HAS_PASSWORD, 1, 8, true, false, false},
        {"launched, synchronous", NF_GAME_LAUNCHED | NF_GAME_SYNC_LAUNCH, 1, 8, false, true, true},
        {"launched", NF_GAME_LAUNCHED, 1, 8, false, true, false},
        {"full", 0, 8, 8, false, false, true},
        {"closed", NF_GAME_CLOSED, 1, 8, false, false, true},
    };
    for (const Case &c : cases) {
        Row_Game game(c.flags, c.players, c.maxPlayers);
        ns_Game row(&game);
        // An icon is a file name, or null when it is not shown, so the null test stands for the
        // icon's presence.
        EXPECT_EQ(row.m_locked != nullptr, c.locked) << c.what;
        EXPECT_EQ(row.m_launched != nullptr, c.launched) << c.what;
        EXPECT_EQ(row.m_closed != nullptr, c.closed) << c.what;
        if (row.m_closed) {
            EXPECT_STREQ(row.m_closed, "true.bmp");
        }
        EXPECT_EQ(row.m_players, c.players);
        EXPECT_FALSE(row.m_current);
    }
    // No flag is set here; 4 players of 4 alone must close a lobby, by the same rule as for games.
    Row_Session<NETFunc::Lobby> lobby(0, 4, 4);
    ns_Lobby full(&lobby);
    EXPECT_NE(full.m_closed, nullptr);
}

TEST(LobbyRows, PlayerPingsNamesAndPrefixes)
{
    Row_Player seven(0, 7, "Ann");
    // The same latency of 7 is shown plainly by one adapter and filled with zeros to five places
    // by the other.
    EXPECT_STREQ(ns_Player(&seven).m_ping, "7");
    EXPECT_STREQ(ns_GPlayer(&seven).m_ping, "00007");
    // Without the lobby's tables the prefixes and the "not available" text are empty.
    Row_Player host(NF_PLAYER_HOST | NF_PLAYER_CAPTAIN | NF_PLAYER_READY, 0, "Bo");
    // A latency of 0 counts as not known, so the ping column gets the "not available" text and not
    // "0".
    ns_TGPlayer team(&host);
    EXPECT_STREQ(team.m_name, "Bo");
    EXPECT_STREQ(team.m_ping, "");
    // A server that has not answered has no ping either, not a ping of 0.
    NETFunc::Server silent("127.0.0.1", 1), answered("127.0.0.1", 2);
    answered.SetStatus(3, 12, "");
    EXPECT_STREQ(ns_Server(&silent).m_ping, "");
    EXPECT_STREQ(ns_Server(&answered).m_ping, "12");
    EXPECT_NE(team.m_ready, nullptr);
    EXPECT_EQ(ns_RPlayer(&host).m_number, 100);
    // A name longer than the row's buffer is cut and terminated.
    std::string longName(200, 'n');
    Row_Player wordy(0, 1, longName.c_str());
    ns_GPlayer cut(&wordy);
    // The buffer's last place is taken by the terminator, which leaves NS_NAME_TEXT - 1 characters
    // of the name.
    EXPECT_EQ(std::string(cut.m_name), longName.substr(0, NS_NAME_TEXT - 1));
}

TEST_F(LobbyListBoxTest, EveryConcreteListBoxStandsOnItsBlock)
{
    OVU_ERRCODE err = -99;
    std::vector<ovu_ListBox *> lists;
    lists.push_back(new ns_ServerListBox(&err, 40, Name("bare"), nullptr, nullptr));
    lists.push_back(new ns_SessionListBox(&err, 41, Name("bare"), nullptr, nullptr));
    lists.push_back(new ns_LobbyListBox(&err, 42, Name("bare"), nullptr, nullptr));
    lists.push_back(new ns_GameListBox(&err, 43, Name("bare"), nullptr, nullptr));
    lists.push_back(new ns_PlayerListBox(&err, 44, Name("bare"), nullptr, nullptr));
    lists.push_back(new ns_RPlayerListBox(&err, 45, Name("bare"), nullptr, nullptr));
    lists.push_back(new ns_GPlayerListBox(&err, 46, Name("bare"), nullptr, nullptr));
    lists.push_back(new ns_TGPlayerListBox(&err, 47, Name("bare"), nullptr, nullptr));
    lists.push_back(new ns_AIPlayerListBox(&err, 48, Name("bare"), nullptr, nullptr));
    lists.push_back(new ns_PlayerStatsListBox(&err, 49, Name("bare"), nullptr, nullptr));
    lists.push_back(new ns_PlayerStatsTeamListBox(&err, 50, Name("bare"), nullptr, nullptr));
    lists.push_back(new ns_PlayerStatsBeaconListBox(&err, 51, Name("bare"), nullptr, nullptr));
    lists.push_back(new ns_PlayerStatsFlagListBox(&err, 52, Name("bare"), nullptr, nullptr));
    EXPECT_EQ(err, OVU_ERRCODE_SUCCESS);
    // The cast is not checked at run time, so index 3 must stay in step with the order of the
    // push_back calls above.
    auto *games = static_cast<ns_GameListBox *>(lists[3]);
    Row_Game *game = new Row_Game(NF_GAME_HAS_PASSWORD, 2, 8);
    games->m_items.push_back(game);
    games->Insert(game);
    ASSERT_EQ(games->NumItems(), 1);
    EXPECT_EQ(games->RowAt(0)->ChildList()->GetCount(), 5u);
    // These lists never pass through Show, so the test deletes them itself. It does so through the
    // base class, which relies on a virtual destructor.
    for (ovu_ListBox *list : lists)
        delete list;
}

}  // namespace
