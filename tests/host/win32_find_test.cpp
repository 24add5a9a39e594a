/*
 * Runs the Win32 file search over temporary directories and checks which names come back, in what
 * order and with what data. List drives the usual sequence of first, next and close for tests that
 * need just the names, while the others read the find data directly. A search that finds nothing
 * gives an invalid handle.
 */
#include "host/win32_find.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/temp_dir.h"

namespace {

// Collects the names a pattern matches, in the order found. FindFirstFile already fills in the
// first match, so the loop stores before it asks for the next. Without a match the list is empty
// and there is no handle to close.
std::vector<std::string> List(const std::string &pattern)
{
    std::vector<std::string> names;
    WIN32_FIND_DATA data;
    HANDLE find = FindFirstFile(pattern.c_str(), &data);
    if (find == INVALID_HANDLE_VALUE)
        return names;
    do
        names.push_back(data.cFileName);
    while (FindNextFile(find, &data));
    EXPECT_TRUE(FindClose(find));
    return names;
}

TEST(Win32Find, ListsSortedWithPattern)
{
    Temp_Dir dir;
    dir.write("b.txt", "12345");
    dir.write("a.txt", "1");
    dir.write("c.bmp", "");
    // Writing into "sub" creates the directory that the wider pattern must list.
    dir.write("sub/x", "");
    EXPECT_EQ(List(dir.path() + "/*.txt"), (std::vector<std::string>{"a.txt", "b.txt"}));
    EXPECT_EQ(List(dir.path() + "/*"), (std::vector<std::string>{".", "..", "a.txt", "b.txt", "c.bmp", "sub"}));

    WIN32_FIND_DATA data;
    HANDLE find = FindFirstFile((dir.path() + "/b.txt").c_str(), &data);
    ASSERT_NE(find, INVALID_HANDLE_VALUE);
    EXPECT_EQ(data.nFileSizeLow, 5u);
    EXPECT_EQ(data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY, 0u);
    EXPECT_GT(data.ftLastWriteTime.dwLowDateTime, 1000000000u);  // Unix seconds
    // A pattern without wildcards names one file, so the search ends after it.
    EXPECT_FALSE(FindNextFile(find, &data));
    FindClose(find);
    find = FindFirstFile((dir.path() + "/sub").c_str(), &data);
    EXPECT_NE(data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY, 0u);
    FindClose(find);
}

// The name part of a pattern matches whatever the case of the pattern or of
// the file, as the Win32 search does; each name comes back as it is on disk.
TEST(Win32Find, TheNamePatternMatchesAnyCase)
{
    Temp_Dir dir;
    dir.write("MUZZLE_FLASH.PTL", "");
    dir.write("Mixed_Flash.Ptl", "");
    dir.write("smoke.ptl", "");
    dir.write("smoke.emt", "");
    // Capitals sort before small letters, so "MU" comes before "Mi" and both before "sm".
    const std::vector<std::string> all{"MUZZLE_FLASH.PTL", "Mixed_Flash.Ptl", "smoke.ptl"};
    EXPECT_EQ(List(dir.path() + "/*.ptl"), all);
    EXPECT_EQ(List(dir.path() + "/*.PTL"), all);
    EXPECT_EQ(List(dir.path() + "/muzzle_?lash.ptl"), (std::vector<std::string>{"MUZZLE_FLASH.PTL"}));
}

TEST(Win32Find, FailuresAnswerInvalidHandle)
{
    Temp_Dir dir;
    WIN32_FIND_DATA data;
    // A missing directory, a pattern without matches and a null pattern all get the same answer.
    EXPECT_EQ(FindFirstFile((dir.path() + "/none/*").c_str(), &data), INVALID_HANDLE_VALUE);
    EXPECT_EQ(FindFirstFile((dir.path() + "/*.zzz").c_str(), &data), INVALID_HANDLE_VALUE);
    EXPECT_EQ(FindFirstFile(nullptr, &data), INVALID_HANDLE_VALUE);
    EXPECT_FALSE(FindNextFile(INVALID_HANDLE_VALUE, &data));
    EXPECT_FALSE(FindClose(INVALID_HANDLE_VALUE));
}

}  // namespace
