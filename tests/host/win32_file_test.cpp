#include "host/win32_file.h"

#include <gtest/gtest.h>

#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "tests/support/temp_dir.h"

namespace {

TEST(Win32File, FullPathFoldsDotsAndPointsAtTheFinalPart)
{
    char buf[260];
    char *part = nullptr;
    DWORD n = GetFullPathName("/a/./b/../c//file.ldl", sizeof buf, buf, &part);
    EXPECT_EQ(std::string(buf), "/a/c/file.ldl");
    // When the path fits, the result is its length without the terminator.
    EXPECT_EQ(n, std::string(buf).size());
    ASSERT_NE(part, nullptr);
    EXPECT_STREQ(part, "file.ldl");
    GetFullPathName("/a/dir/", sizeof buf, buf, &part);
    EXPECT_STREQ(buf, "/a/dir/");
    // A path ending in a slash has an empty final part, not a null one.
    EXPECT_STREQ(part, "");
    char small[4];
    // When it does not fit, the result is the size needed: ten characters and the terminator.
    EXPECT_EQ(GetFullPathName("/long/name", sizeof small, small, nullptr), 11u);
    char cwd[4096];
    ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
    GetFullPathName("rel.txt", sizeof buf, buf, nullptr);
    EXPECT_EQ(std::string(buf), std::string(cwd) + "/rel.txt");
}

TEST(Win32File, AttributesMakeAFileWritable)
{
    Temp_Dir dir;
    std::string f = dir.write("ro.txt", "x");
    // Takes away every write bit, so the owner's bit found below must come from SetFileAttributes.
    chmod(f.c_str(), 0444);
    EXPECT_EQ(SetFileAttributes(f.c_str(), 4), TRUE);
    struct stat st;
    ASSERT_EQ(stat(f.c_str(), &st), 0);
    EXPECT_TRUE(st.st_mode & S_IWUSR);
    EXPECT_EQ(SetFileAttributes(dir.file("none").c_str(), 4), FALSE);
}

TEST(Win32File, WindowsDirectoryIsTheDataDirectory)
{
    char buf[260];
    mt7_SetWindowsDirectory("/data/game");
    EXPECT_EQ(GetWindowsDirectory(buf, sizeof buf), 10u);
    EXPECT_STREQ(buf, "/data/game");
    EXPECT_EQ(GetWindowsDirectory(buf, 5), 11u);
    // Null drops the directory set above, and the current directory answers again.
    mt7_SetWindowsDirectory(nullptr);
    char cwd[4096];
    ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
    ASSERT_GT(GetWindowsDirectory(buf, sizeof buf), 0u);
    EXPECT_STREQ(buf, cwd);
}

}  // namespace
