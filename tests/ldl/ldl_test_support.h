// Layout-reader test helpers: layout files in a temporary folder, a reader
// over them, and the reports it made (captured from standard error, where the
// message box goes, and counted) with the program's end replaced by a count.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "ldl/ldl.h"
#include "tests/support/temp_dir.h"

class LdlFileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ends = 0;
        reportsBefore = ldl::ReportCount();
        previousHook = ldl::SetEndHook(&CountEnd);
    }
    void TearDown() override
    {
        delete reader;
        ldl::SetEndHook(previousHook);
    }

    // Reads `name` from the temporary folder with a reader of its own that
    // writes back to `root` (none when empty); returns what was reported.
    std::string Read(const std::string &name, const std::string &root = "")
    {
        delete reader;
        testing::internal::CaptureStderr();
        reader = new ldl(dir.file(name).c_str(), root.empty() ? nullptr : root.c_str(), 1);
        return testing::internal::GetCapturedStderr();
    }
    std::string ReadText(const std::string &text)
    {
        dir.write("main.ldl", text);
        return Read("main.ldl");
    }
    ldl_datablock *Find(const char *name) { return reader->FindDataBlock(name, nullptr); }
    // Reports made since the test began.
    int Reports() const { return ldl::ReportCount() - reportsBefore; }

    static void CountEnd(int status)
    {
        EXPECT_EQ(status, 1);
        ++ends;
    }

    static int ends;
    int reportsBefore = 0;
    Temp_Dir dir;
    ldl *reader = nullptr;
    ldl::EndHook previousHook = nullptr;
};
