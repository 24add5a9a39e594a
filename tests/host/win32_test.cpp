/*
 * Checks the small Win32 layer for system data, time, message boxes, virtual memory and the
 * program's path. The memory test is the one with real sequence: it reserves, commits part,
 * queries each state and releases, and every step relies on the one before.
 */
#include "host/win32.h"
#include "host/win32_module.h"

#include <gtest/gtest.h>
#include <cstring>
#include <thread>

namespace {

TEST(Win32, SystemInfoAnswersX86)
{
    SYSTEM_INFO info;
    GetSystemInfo(&info);
    EXPECT_EQ(info.wProcessorArchitecture, PROCESSOR_ARCHITECTURE_INTEL);
    EXPECT_GE(info.dwNumberOfProcessors, 1u);
    EXPECT_GT(info.dwPageSize, 0u);
}

TEST(Win32, TimeGrowsByMilliseconds)
{
    DWORD a = timeGetTime();
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    DWORD b = timeGetTime();
    // Allows one millisecond less than the sleep; the upper bound is wide because a sleep can
    // overrun.
    EXPECT_GE(b - a, 19u);
    EXPECT_LT(b - a, 2000u);
}

TEST(Win32, MessageBoxAnswersOk)
{
    // No one is there to press a button, so the call has to answer by itself.
    EXPECT_EQ(MessageBox(nullptr, "gear.x not found.", nullptr, MB_OKCANCEL | MB_ICONQUESTION), IDOK);
}

TEST(Win32, ReserveCommitQueryRelease)
{
    const SIZE_T page = 4096, reserved = 16 * page;
    char *base = static_cast<char *>(VirtualAlloc(nullptr, reserved, MEM_RESERVE, PAGE_NOACCESS));
    ASSERT_NE(base, nullptr);

    MEMORY_BASIC_INFORMATION info;
    ASSERT_EQ(VirtualQuery(base, &info, sizeof info), sizeof info);
    EXPECT_EQ(info.State, DWORD(MEM_RESERVE));
    EXPECT_EQ(info.RegionSize, reserved);

    // Commit the first two pages the way the growing buffers do.
    ASSERT_EQ(VirtualAlloc(base, 2 * page, MEM_COMMIT, PAGE_READWRITE), base);
    base[0] = 1;
    // The last byte of the second page shows that the whole committed range can be written.
    base[2 * page - 1] = 2;
    ASSERT_EQ(VirtualQuery(base, &info, sizeof info), sizeof info);
    EXPECT_EQ(info.State, DWORD(MEM_COMMIT));
    EXPECT_EQ(info.AllocationBase, base);
    // A region is a run of pages in one state, so it now ends after the two committed pages.
    EXPECT_EQ(info.RegionSize, 2 * page);
    ASSERT_EQ(VirtualQuery(base + 5 * page, &info, sizeof info), sizeof info);
    EXPECT_EQ(info.State, DWORD(MEM_RESERVE));
    // BaseAddress is the page asked about, not the start of the reserved run.
    EXPECT_EQ(info.BaseAddress, base + 5 * page);

    // Committing past the reservation fails; releasing needs the base and 0.
    EXPECT_EQ(VirtualAlloc(base + 15 * page, 2 * page, MEM_COMMIT, PAGE_READWRITE), nullptr);
    EXPECT_FALSE(VirtualFree(base + page, 0, MEM_RELEASE));
    EXPECT_TRUE(VirtualFree(base, 0, MEM_RELEASE));
    ASSERT_EQ(VirtualQuery(base, &info, sizeof info), sizeof info);
    EXPECT_EQ(info.State, DWORD(MEM_FREE));
}

TEST(Win32, ModuleFileNameOfTheProgramIsCutToTheBuffer)
{
    char path[512];
    const DWORD length = GetModuleFileName(nullptr, path, sizeof path);
    ASSERT_GT(length, 0u);
    EXPECT_EQ(length, strlen(path));
    EXPECT_EQ(path[0], '/');
    EXPECT_NE(strstr(path, "test_host"), nullptr) << path;

    char small[5];
    // Five bytes hold four characters and the terminator, and the result counts what was stored.
    EXPECT_EQ(GetModuleFileName(nullptr, small, sizeof small), 4u);
    EXPECT_EQ(strncmp(small, path, 4), 0);
    EXPECT_EQ(GetModuleFileName(nullptr, small, 0), 0u);
}

}  // namespace
