/*
 * Drives mt7_CharacterConstruction through whole sessions against files in a preference folder,
 * checking return codes, the pilot list and the folder's contents together. Each test starts from
 * a fresh fixture whose object reads through a Folder_Items map over that folder. A record is made
 * or selected as the current one, and SaveCurrentCharacterInfo then writes its file and enters a
 * new pilot in the list in memory; the list itself goes to disk by a separate
 * SaveCharacterInventory call. A second object on the same map plays a later start, so what it
 * knows must have come from the files.
 */
#include <gtest/gtest.h>

#include <dirent.h>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <unistd.h>

#include "shell/data/mt7_characterconstruction.h"
#include "shell/data/mt7_datafile.h"
#include "tests/shell/filling_disk.h"
#include "tests/shell/item_files.h"
#include "tests/shell/pref_session.h"
#include "util/vesk_paths.h"

namespace {

using CC = mt7_CharacterConstruction;

// Member order matters: pref is built before items asks for the preference path, and cc is
// destroyed before the items map it points to.
struct Pilots : ::testing::Test {
    Pref_Session pref;
    Folder_Items items{vesk_getprefpath()};
    CC cc;
    void SetUp() override { cc.m_memMap = &items; }
    bool Exists(const std::string &name) { return access(pref.File(name).c_str(), F_OK) == 0; }
};

TEST_F(Pilots, CreatedSavedListedSelectedAndDeleted)
{
    EXPECT_EQ(CC::NO_INVENTORY_ITEM, cc.LoadCharacterInventory("CHINVTRY"));
    // The counter supplies the next file name as eight hexadecimal digits: 10 gives 0000000a, and
    // the first save of a new pilot moves it on by one.
    cc.Inventory().m_counter = 10;

    mt7_CharacterInfo *ada = cc.NewCharacterInfo();
    ada->stats.kills = 3;
    ASSERT_EQ(CC::OK, cc.SaveCurrentCharacterInfo("Ada", false));
    EXPECT_TRUE(Exists("0000000a.chr"));
    EXPECT_EQ("0000000a", cc.CurrentFileName());
    EXPECT_EQ(11u, cc.Inventory().m_counter);
    cc.NewCharacterInfo();
    ASSERT_EQ(CC::OK, cc.SaveCurrentCharacterInfo("Bo", false));
    EXPECT_TRUE(Exists("0000000b.chr"));
    EXPECT_TRUE(cc.Inventory().m_dirty);
    ASSERT_EQ(CC::OK, cc.SaveCharacterInventory("CHINVTRY"));
    EXPECT_TRUE(Exists("chinvtry.txt"));

    // A later start lists both and loads a record on first selection only.
    CC later;
    later.m_memMap = &items;
    ASSERT_EQ(CC::OK, later.LoadCharacterInventory("CHINVTRY"));
    EXPECT_EQ(2u, later.Inventory().Nodes().GetCount());
    EXPECT_EQ(0, later.Inventory().FindCharacterIndex(later.Inventory().FindCharacter("Ada")));
    CC::ERRCODE err;
    // Taken after the list is loaded, so the difference counts record fetches alone: the first
    // selection costs one, the second returns the same pointer from memory.
    const int before = items.fetches;
    mt7_CharacterInfo *selected = later.SelectCharacterInfo(&err, "Ada");
    ASSERT_NE(nullptr, selected);
    EXPECT_EQ(3, selected->stats.kills);
    EXPECT_EQ(selected, later.SelectCharacterInfo(&err, "Ada"));
    EXPECT_EQ(before + 1, items.fetches);

    // A name missing from the list leaves the current pilot and file name alone. A listed pilot
    // with an unreadable record differs: the file name has then already moved to his file, as
    // "Broken" shows in the next test.
    EXPECT_EQ(nullptr, later.SelectCharacterInfo(&err, "Nobody"));
    EXPECT_EQ(CC::NOT_IN_INVENTORY, err);
    EXPECT_EQ(selected, later.Current());
    EXPECT_EQ("0000000a", later.CurrentFileName());

    // Saving over: refused unless asked; asked, the same file is rewritten.
    EXPECT_EQ(CC::ALREADY_IN_INVENTORY, later.SaveCurrentCharacterInfo(nullptr, false));
    selected->stats.kills = 9;
    EXPECT_EQ(CC::OK, later.SaveCurrentCharacterInfo(nullptr, true));
    EXPECT_EQ(2u, later.Inventory().Nodes().GetCount());
    EXPECT_EQ(12u, later.Inventory().m_counter);   // no new file name taken

    EXPECT_EQ(CC::OK, later.DeleteCurrentCharacterInfo());
    EXPECT_FALSE(Exists("0000000a.chr"));
    EXPECT_EQ(nullptr, later.Current());
    EXPECT_EQ(nullptr, later.Inventory().FindCharacter("Ada"));
    EXPECT_EQ(CC::NO_CURRENT, later.DeleteCurrentCharacterInfo());
}

TEST_F(Pilots, ReadOnlyUnknownAndDamagedPilots)
{
    // These entries go straight into the list without record files. The third argument marks a
    // pilot read-only, and that mark wins even when a save asks to overwrite.
    cc.Inventory().AddCharacter("Fixed", "00000001", true);
    cc.Inventory().AddCharacter("Broken", "00000002", false);
    cc.Inventory().AddCharacter("Sneaky", "../outside", false);
    FILE *f = fopen(pref.File("00000002.chr").c_str(), "wb");
    // A binary record (all fields zero) with a byte too many.
    const std::string damaged = std::string("\0\0\0\0b", 5) + std::string(72, '\0') + "x";
    // The size comes from the string, not from a terminator, because the data holds zero bytes: 4
    // + 1 + 72 + 1 makes 78 bytes, with the tag at index 4.
    fwrite(damaged.data(), 1, damaged.size(), f);
    fclose(f);

    CC::ERRCODE err;
    EXPECT_EQ(nullptr, cc.SelectCharacterInfo(&err, "Broken"));
    EXPECT_EQ(CC::CANNOT_READ, err);
    EXPECT_EQ("00000002", cc.CurrentFileName());
    EXPECT_EQ(nullptr, cc.SelectCharacterInfo(&err, "Sneaky"));
    EXPECT_EQ(CC::CANNOT_READ, err);

    cc.NewCharacterInfo();
    EXPECT_EQ(CC::READ_ONLY, cc.SaveCurrentCharacterInfo("Fixed", true));
    EXPECT_EQ(CC::CANNOT_OPEN, cc.SaveCurrentCharacterInfo("Sneaky", true));

    // A current pilot that is in no inventory cannot be deleted.
    mt7_CharacterInfo *stray = cc.NewCharacterInfo();
    // Setting the name alone leaves the record current but unlisted; the failed deletion must not
    // drop it.
    stray->name = "Stray";
    EXPECT_EQ(3, int(cc.DeleteCurrentCharacterInfo()));
    EXPECT_EQ(stray, cc.Current());
    EXPECT_EQ(CC::NO_CURRENT, CC().SaveCurrentCharacterInfo("x", false));
    EXPECT_EQ(CC::NO_MEMMAP, CC().LoadCharacterInventory("CHINVTRY"));
}

// A file that cannot be opened gives an empty string, the same as an empty file.
std::string File_Bytes(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// Skipping names that start with a dot drops the folder's own two entries, and the set makes the
// result independent of the order in which readdir returns names.
std::set<std::string> Pref_Files()
{
    std::set<std::string> names;
    if (DIR *d = opendir(vesk_getprefpath())) {
        while (dirent *e = readdir(d))
            if (e->d_name[0] != '.')
                names.insert(e->d_name);
        closedir(d);
    }
    return names;
}

// The pilot record is written again with every save game: a disk that fills
// up part-way keeps the record and the pilot list as they were (the pilot
// loads as he was last saved), reports the failure and leaves no stray file.
TEST_F(Pilots, AWriteTheDiskCannotTakeKeepsTheLastRecord)
{
    mt7_CharacterInfo *ada = cc.NewCharacterInfo();
    ada->stats.kills = 3;
    ASSERT_EQ(CC::OK, cc.SaveCurrentCharacterInfo("Ada", false));
    ASSERT_EQ(CC::OK, cc.SaveCharacterInventory("CHINVTRY"));
    const std::string record = File_Bytes(pref.File("00000000.chr"));
    const std::string list = File_Bytes(pref.File("chinvtry.txt"));
    const std::set<std::string> files = Pref_Files();

    Filling_Disk disk;
    for (size_t room : {size_t(0), size_t(7), size_t(20)}) {   // each less than any of the files
        SCOPED_TRACE(room);
        // The room is set again before each save, so that each one meets the full limit and not
        // what an earlier write left over.
        disk.Set_Room(room);
        ada->stats.kills = 9;
        EXPECT_NE(CC::OK, cc.SaveCurrentCharacterInfo(nullptr, true));
        disk.Set_Room(room);
        cc.NewCharacterInfo();
        EXPECT_NE(CC::OK, cc.SaveCurrentCharacterInfo("Bo", false));   // a new pilot's first record
        EXPECT_EQ(nullptr, cc.Inventory().FindCharacter("Bo"));
        disk.Set_Room(room);
        EXPECT_NE(CC::OK, cc.SaveCharacterInventory("CHINVTRY"));
        EXPECT_EQ(record, File_Bytes(pref.File("00000000.chr")));
        EXPECT_EQ(list, File_Bytes(pref.File("chinvtry.txt")));
        EXPECT_EQ(files, Pref_Files());
        CC::ERRCODE err;
        // The attempt for "Bo" made another record current. This selection hands back the same
        // object from memory and makes it current again, which the next round's save with a null
        // name relies on.
        ASSERT_EQ(ada, cc.SelectCharacterInfo(&err, "Ada"));
    }
}

} // namespace
