// A UI root of 640 by 480 for tests of regions and devices: built first (as
// an application does) so that it becomes g_ui, with helpers to make layout
// blocks in the registry's reader.
#pragma once

#include <gtest/gtest.h>

#include "common/core/ovu_ui.h"
#include "ldl/ldl.h"
#include "ldl/ovu_ldl.h"

class UiFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        OVU_ERRCODE err = -99;
        ui = new ovu_UI(&err, nullptr, nullptr, 640, 480, 16, nullptr);
        ASSERT_EQ(err, OVU_ERRCODE_SUCCESS);
        ASSERT_EQ(g_ui, ui);
    }
    void TearDown() override
    {
        delete ui;
        EXPECT_EQ(g_ui, nullptr);
    }

    // A top-level or dotted block of the layout data.
    ldl_datablock *Block(const char *fullName)
    {
        return new ldl_datablock(ovu_Ldl::GetLdl(), fullName, nullptr, nullptr);
    }

    ovu_UI *ui = nullptr;
};
