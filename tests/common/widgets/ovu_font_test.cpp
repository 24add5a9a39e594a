/*
 * Checks how a font takes its height, weight and face name from a dot-separated descriptor, loads
 * and frees its handle on request, and turns down a malformed descriptor without changing its
 * values.
 */
#include "common/widgets/ovu_font.h"

#include <gtest/gtest.h>

namespace {

TEST(HostFont, DescriptorGivesTheCreationValues)
{
    OVU_ERRCODE err = -99;
    // Thirteen numbers come before the face name: the first is the height, the fifth the weight.
    // The name ends at the tab.
    char desc[] = "-16.0.0.0.700.1.0.0.0.0.0.2.34.Deja Vu Sans\tignored";
    ovu_Font font(&err, desc);
    EXPECT_EQ(err, 0);
    EXPECT_EQ(font.Height(), -16);
    EXPECT_EQ(font.Weight(), 700);
    EXPECT_STREQ(font.FaceName(), "Deja Vu Sans");
    EXPECT_EQ(font.GetHFONT(), nullptr);
    ASSERT_EQ(font.Load(), 0);
    ASSERT_NE(font.GetHFONT(), nullptr);
    char face[40];
    int height = 0;
    EXPECT_TRUE(mt7_GetFontFace(font.GetHFONT(), face, sizeof face, &height));
    EXPECT_STREQ(face, "Deja Vu Sans");
    EXPECT_EQ(height, -16);
    EXPECT_EQ(font.Unload(), 0);
    EXPECT_EQ(font.GetHFONT(), nullptr);
    EXPECT_EQ(font.Load(), 0);  // freed by the destructor
}

TEST(HostFont, MalformedDescriptorKeepsZeroValues)
{
    OVU_ERRCODE err = -99;
    // Eight numbers and no face name: the values stay zero, though the descriptor text itself is
    // kept.
    char desc[] = "12.0.0.0.400.0.0.0";
    ovu_Font font(&err, desc);
    EXPECT_EQ(err, OVU_ERRCODE_BADARGUMENT);
    EXPECT_EQ(font.Height(), 0);
    EXPECT_STREQ(font.GetDescriptor(), "12.0.0.0.400.0.0.0");
    ovu_Font none(&err, nullptr);
    EXPECT_EQ(err, OVU_ERRCODE_BADARGUMENT);
    char good[] = "10.0.0.0.400.0.0.0.0.0.0.0.0.Mono";
    EXPECT_EQ(font.SetDescriptor(good), 0);
    EXPECT_EQ(font.Height(), 10);
    char bad[] = "x";
    EXPECT_EQ(font.SetDescriptor(bad), OVU_ERRCODE_BADARGUMENT);
    EXPECT_EQ(font.Height(), 10);  // values kept
}

}  // namespace
