/*
 * Saves lists of player, game and AI-player setups to files and reads them back, checking what
 * survives a round trip, a damaged file, a failed write or an overlong path. A test opens a list
 * through the fixture, adds records directly or through Store, calls Save, then opens another list
 * on the same file or compares its raw bytes. The widget layout from SetUp has to exist first,
 * because Open builds its lists on the "saved" block. Several tests end the writing list's scope
 * before reading, so the next list has only the file to go by.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

#include "shell/netshell/file_lists.h"
#include "tests/shell/pref_session.h"
#include "tests/shell/widget_fixture.h"

namespace {

// The arguments become text and the adjacent literals join, so FL_AT(100, 20) yields a widthpix
// line of 100 and a heightpix line of 20 inside the surrounding layout string.
#define FL_AT(w, h) " int xpix 0\n int ypix 0\n int widthpix " #w "\n int heightpix " #h "\n"

class SavedListsTest : public ShellWidgetFixture {
protected:
    void SetUp() override
    {
        StartWidgets("saved {\n" FL_AT(200, 100) " int itemheight 20\n"
                     " item {\n" FL_AT(100, 20) " string fontname \"dejavusans.ttf\"\n int fontsize 10\n }\n}\n");
    }
    template <class L>
    std::unique_ptr<L> Open(const char *file)
    {
        // Starts as something other than success, so the check below fails if the constructor
        // never writes it.
        OVU_ERRCODE err = -99;
        std::unique_ptr<L> list(new L(&err, 60, Name("saved"), nullptr, nullptr, file));
        EXPECT_EQ(err, OVU_ERRCODE_SUCCESS);
        return list;
    }
    template <class L>
    static std::vector<std::string> Names(L &list)
    {
        std::vector<std::string> out;
        for (auto *record : list.m_items)
            out.push_back(record->GetName());
        return out;
    }
    std::string Bytes(const char *file)
    {
        // A file that cannot be opened yields no characters, so a missing file reads as "" just as
        // an empty one does.
        std::ifstream in(prefs.File(file), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    void Write(const char *file, const std::string &bytes)
    {
        // The temporary stream closes at the end of this statement, so the bytes are written out
        // before the next Open reads them. Earlier contents are replaced.
        std::ofstream(prefs.File(file), std::ios::binary) << bytes;
    }
    template <class L, class T>
    static void Add(L &list, T *record)
    {
        // The record must come from new; the tests hand it over here and never delete it
        // themselves.
        list.m_items.push_back(record);
        list.Insert(record);
    }

    Pref_Session prefs;
};

nf_PlayerSetup *Player(const char *name, int threat, const char *variant)
{
    auto *p = new nf_PlayerSetup;
    p->SetGearIndex(-1);   // no catalogue here
    p->SetName(name);
    p->SetThreat(threat);
    // Derived from the threat so that the two fields differ: a threat of 20 must come back with a
    // maximum of 40.
    p->SetMaxThreat(threat * 2);
    p->SetVariantName(variant);
    p->SetCammoFile("cammo.bmp");
    return p;
}

TEST_F(SavedListsTest, PlayersLoadSaveAndLoadAgainInOrderWithKeysOfTheirOwn)
{
    {
        auto list = Open<ns_PlayerSetupListBox>("players.cfg");
        EXPECT_EQ(list->NumItems(), 0);   // no file yet
        EXPECT_EQ(list->GetSelectedItemIndex(), -1);
        Add(*list, Player("Ann", 10, "Fast"));
        Add(*list, Player("Bo", 20, "Heavy"));
        Add(*list, Player("Cy", 30, ""));
        list->Save();
    }
    const std::string saved = Bytes("players.cfg");
    EXPECT_FALSE(saved.empty());
    auto list = Open<ns_PlayerSetupListBox>("players.cfg");
    EXPECT_EQ(Names(*list), (std::vector<std::string>{"Ann", "Bo", "Cy"}));
    ASSERT_EQ(list->NumItems(), 3);
    // Loading selects the first record, whereas the list without a file had -1.
    EXPECT_EQ(list->GetSelectedItemIndex(), 0);
    std::set<std::string> keys;
    // The explicit length takes in the whole key, zero bytes included. Two records sharing a key
    // would leave fewer than three entries in the set.
    for (nf_PlayerSetup *p : list->m_items)
        keys.insert(std::string(reinterpret_cast<const char *>(p->GetKey()), sizeof(NETFunc::KeyStruct)));
    EXPECT_EQ(keys.size(), 3u);
    nf_PlayerSetup *bo = *std::next(list->m_items.begin());
    EXPECT_EQ(bo->GetThreat(), 20);
    EXPECT_EQ(bo->GetMaxThreat(), 40);
    EXPECT_STREQ(bo->GetVariantName(), "Heavy");
    EXPECT_STREQ(bo->GetCammoFile(), "cammo.bmp");
    EXPECT_STREQ(list->RowAt(1)->GetText(), "Bo");
    // Saved again unchanged: the same bytes.
    list->Save();
    EXPECT_EQ(Bytes("players.cfg"), saved);
}

TEST_F(SavedListsTest, GamesKeepNameSizeAndRules)
{
    {
        auto list = Open<ns_GameSetupListBox>("games.cfg");
        auto *g = new nf_GameSetup;
        g->SetName("Hunt");
        g->SetSize(6);
        g->SetLives(3);
        g->SetCammoFile(1, "blue.bmp");
        Add(*list, g);
        list->Save();
    }
    auto list = Open<ns_GameSetupListBox>("games.cfg");
    ASSERT_EQ(list->m_items.size(), 1u);
    nf_GameSetup *g = list->m_items.front();
    EXPECT_STREQ(g->GetName(), "Hunt");
    // The value given to SetSize is read back through GetMaxPlayers.
    EXPECT_EQ(g->GetMaxPlayers(), 6);
    EXPECT_EQ(g->GetLives(), 3);
    EXPECT_STREQ(g->GetCammoFile(1), "blue.bmp");
}

TEST_F(SavedListsTest, EmptyTruncatedAndOversizeFilesKeepWhatReadWhole)
{
    {
        auto list = Open<ns_PlayerSetupListBox>("players.cfg");
        list->Save();   // an empty list: an empty file
    }
    EXPECT_EQ(Bytes("players.cfg"), "");
    EXPECT_EQ(Open<ns_PlayerSetupListBox>("players.cfg")->NumItems(), 0);
    {
        auto list = Open<ns_PlayerSetupListBox>("players.cfg");
        Add(*list, Player("Ann", 1, "A"));
        Add(*list, Player("Bo", 2, "B"));
        list->Save();
    }
    const std::string whole = Bytes("players.cfg");
    // Every cut inside the second record keeps the first record only.
    const size_t first = static_cast<size_t>(static_cast<uint8_t>(whole[0])) + 1;
    // A record is two blocks, each a length byte followed by its body. With lengths 30 and 50, the
    // second block starts at 31 and the next record at 31 + 50 + 1 = 82.
    const size_t firstRecord = first + static_cast<size_t>(static_cast<uint8_t>(whole[first])) + 1;
    // Starts with one byte of the second record present and stops one byte short of the whole
    // file, where both records would load.
    for (size_t cut = firstRecord + 1; cut < whole.size(); ++cut) {
        Write("players.cfg", whole.substr(0, cut));
        EXPECT_EQ(Names(*Open<ns_PlayerSetupListBox>("players.cfg")), (std::vector<std::string>{"Ann"})) << cut;
    }
    // A length byte past the 248-byte body ends the loading.
    Write("players.cfg", whole.substr(0, firstRecord) + std::string(1, '\xF9') + std::string(249, 'x'));
    // 0xF9 is 249 and 249 bytes do follow, so the body is complete and only the limit can turn it
    // down.
    EXPECT_EQ(Names(*Open<ns_PlayerSetupListBox>("players.cfg")), (std::vector<std::string>{"Ann"}));
    // A library part whose blob is longer than the blob: refused.
    std::string badBlob = whole;
    // Index 0 is the block's length and 1 to 4 hold the name with its terminator, so index 5 is
    // the blob's own length byte.
    badBlob[1 + 4] = 9;   // after "Ann\0"
    Write("players.cfg", badBlob);
    // Bo's bytes are untouched, yet he is not loaded either: a refused record ends the loading.
    EXPECT_EQ(Open<ns_PlayerSetupListBox>("players.cfg")->NumItems(), 0);
}

TEST_F(SavedListsTest, AnUnwritableFileIsLeftAsItWasAndLongPathsAreCut)
{
    // The directory is never created, so opening must still succeed with an empty list and only
    // the save has nowhere to write.
    auto list = Open<ns_PlayerSetupListBox>("nosuchdir/players.cfg");
    Add(*list, Player("Ann", 1, "A"));
    list->Save();   // nothing written, no crash
    EXPECT_EQ(Bytes("nosuchdir/players.cfg"), "");
    const std::string longName(5000, 'p');
    auto longList = Open<ns_PlayerSetupListBox>(longName.c_str());
    EXPECT_EQ(std::strlen(longList->GetPath()), 4094u);
}

// A save whose bytes do not all reach the disk (here the disk is full)
// leaves the list saved before as it was, and no half-written file.
TEST_F(SavedListsTest, ASaveThatFailsToWriteKeepsTheOldFile)
{
    if (access("/dev/full", W_OK) != 0)
        GTEST_SKIP() << "no /dev/full";
    {
        auto list = Open<ns_PlayerSetupListBox>("players.cfg");
        Add(*list, Player("Ann", 10, "Fast"));
        list->Save();
    }
    const std::string before = Bytes("players.cfg");
    ASSERT_FALSE(before.empty());
    auto list = Open<ns_PlayerSetupListBox>("players.cfg");
    Add(*list, Player("Bo", 20, "Heavy"));
    const std::string temp = prefs.File("players.cfg.new");
    // Save writes to the ".new" name first. Linking that name to /dev/full lets the open succeed
    // while the writes fail for lack of space.
    ASSERT_EQ(symlink("/dev/full", temp.c_str()), 0);
    list->Save();
    EXPECT_EQ(Bytes("players.cfg"), before);
    struct stat st;
    // lstat looks at the link itself, so this shows that the failed save removed the temporary
    // name. The next save depends on that to get an ordinary file.
    EXPECT_NE(lstat(temp.c_str(), &st), 0);
    // With room again the next save goes through.
    list->Save();
    EXPECT_EQ(Names(*Open<ns_PlayerSetupListBox>("players.cfg")), (std::vector<std::string>{"Ann", "Bo"}));
}

TEST_F(SavedListsTest, AIPlayersComeFromTheirFileOnlyNotFromTheLibrarysMessages)
{
    {
        auto list = Open<ns_AIPlayerSetupListBox>("bots.cfg");
        auto *bot = new nf_AIPlayer;
        bot->SetName("Bot");
        bot->SetGroup(2);
        Add(*list, bot);
        list->Save();
    }
    auto list = Open<ns_AIPlayerSetupListBox>("bots.cfg");
    ASSERT_EQ(Names(*list), (std::vector<std::string>{"Bot"}));
    EXPECT_EQ(list->m_items.front()->GetGroup(), 2);
    NETFunc::Message clear(NF_MSG_AIPLAYERS_CLEAR, NF_LOBBY_MESSAGE_ID);
    NETFunc netfunc;
    // The clear message goes through the library's own handler while the list is open; the list
    // must not react to it.
    netfunc.HandleMessage(&clear);
    EXPECT_EQ(list->NumItems(), 1);
}

TEST_F(SavedListsTest, AStoredSetupReplacesItsKeysRecordOrJoinsWithTheNextKey)
{
    auto list = Open<ns_PlayerSetupListBox>("players.cfg");
    std::unique_ptr<nf_PlayerSetup> mine(Player("Ann", 1, "A"));
    // The setup has no key yet, so Store appends a copy and writes the new key back into the
    // caller's record.
    list->Store(mine.get());
    ASSERT_EQ(list->NumItems(), 1);
    ASSERT_NE(mine->GetKey(), nullptr);   // the caller's record took the key
    EXPECT_TRUE(list->m_items.front()->Equals(mine.get()));
    EXPECT_NE(list->m_items.front(), mine.get());   // the list keeps a copy

    mine->SetName("Anna");
    mine->SetThreat(9);
    // The key from the first Store is still in the record, so this replaces the entry and its row
    // text instead of adding a second one.
    list->Store(mine.get());
    ASSERT_EQ(list->NumItems(), 1);
    EXPECT_STREQ(list->RowAt(0)->GetText(), "Anna");
    EXPECT_EQ(list->m_items.front()->GetThreat(), 9);

    std::unique_ptr<nf_PlayerSetup> other(Player("Bo", 2, "B"));
    list->Store(other.get());
    ASSERT_EQ(list->NumItems(), 2);
    EXPECT_FALSE(other->Equals(mine.get()));
    // Null is accepted and changes nothing.
    list->Store(nullptr);
    EXPECT_EQ(list->NumItems(), 2);
}

}  // namespace
