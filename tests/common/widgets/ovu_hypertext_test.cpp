/*
 * Checks the base class that keeps a hypertext string and the statics made from it. Setting a text
 * replaces the statics, appending adds to them, and drawing paints them at an offset, clipped to a
 * rectangle. The drawing tests count or locate the pixels that are not background on the fixture's
 * surface, and clear it between drawings so that an earlier one cannot be counted again.
 */
#include "common/widgets/ovu_hypertext.h"

#include <gtest/gtest.h>

#include <cstring>

#include "common/widgets/ovu_bitmapfont.h"
#include "common/widgets/ovu_static.h"
#include "tests/common/text_fixture.h"

namespace {

const char kLayout[] =
    "story {\n string hypertext \"Once upon\"\n int hypermaxlength 12\n}\n";

class HyperTextTest : public TextFixture {
protected:
    void SetUp() override { Start(kLayout); }
};

TEST_F(HyperTextTest, LayoutSetUpStoresTheTextAndMakesNoStatics)
{
    OVU_ERRCODE err = -99;
    char block[] = "story";
    ovu_HyperTextBase h(&err, block);
    EXPECT_EQ(err, OVU_ERRCODE_SUCCESS);
    // The text has 9 characters, under the layout's maximum of 12, so it is stored whole.
    EXPECT_STREQ(h.GetHyperText(), "Once upon");
    EXPECT_TRUE(h.Statics()->IsEmpty());
    char missing[] = "nosuch";
    ovu_HyperTextBase none(&err, missing);
    EXPECT_EQ(err, OVU_ERRCODE_REFUSED);
}

TEST_F(HyperTextTest, SetAppendAndCutAtTheMaximum)
{
    OVU_ERRCODE err = -99;
    ovu_HyperTextBase h(&err, nullptr, 8);
    ASSERT_EQ(err, OVU_ERRCODE_SUCCESS);
    EXPECT_EQ(h.SetHyperText(nullptr, 1), OVU_ERRCODE_BADARGUMENT);
    EXPECT_EQ(h.AppendHyperText(nullptr), OVU_ERRCODE_BADARGUMENT);
    EXPECT_EQ(h.SetHyperText("", 100), OVU_ERRCODE_SUCCESS);
    EXPECT_TRUE(h.Statics()->IsEmpty());
    EXPECT_EQ(h.SetHyperText("abcd", 100), OVU_ERRCODE_SUCCESS);
    EXPECT_EQ(h.Statics()->GetCount(), 1u);
    EXPECT_EQ(h.AppendHyperText("efghij"), OVU_ERRCODE_SUCCESS);
    // 4 + 6 characters are cut to the maximum of 8: "ij" is dropped, and the call still reports
    // success.
    EXPECT_STREQ(h.GetHyperText(), "abcdefgh");
    // The appended part gets a static of its own; the one for "abcd" is not rebuilt. Setting a
    // text below starts again with one.
    EXPECT_EQ(h.Statics()->GetCount(), 2u);
    EXPECT_EQ(h.SetHyperText("xy", 100), OVU_ERRCODE_SUCCESS);
    EXPECT_EQ(h.Statics()->GetCount(), 1u);
}

TEST_F(HyperTextTest, StaticIsAsWideAsItsTextAndDrawsClipped)
{
    char font[] = "dejavusans.ttf";
    ovu_Static *s = ovu_HyperTextBase::CreateHyperStatic("Wide", 4, font, 14, 0, 0, 0xFFFFFF, 0, 0, 0, 0x01);
    ASSERT_NE(s, nullptr);
    ASSERT_NE(s->GetTextFont(), nullptr);
    EXPECT_EQ(s->Width(), s->GetTextFont()->GetStringWidth("Wide"));
    EXPECT_EQ(s->Height(), s->GetTextFont()->GetLineSkip());
    ovu_HyperTextBase::DestroyHyperStatic(s);

    OVU_ERRCODE err = -99;
    ovu_HyperTextBase h(&err, nullptr, 0);
    ASSERT_EQ(err, OVU_ERRCODE_SUCCESS);
    ASSERT_EQ(h.SetHyperText("Hello", 100), OVU_ERRCODE_SUCCESS);
    // The default font "arial.ttf" is not in the fonts folder: nothing drawn.
    tagRECT all = {0, 0, 200, 100};
    EXPECT_EQ(h.DrawThisHyperText(surface.get(), &all, 0, 0), OVU_ERRCODE_SUCCESS);
    EXPECT_EQ(InkAll(), 0);
}

// A hypertext whose current font is DejaVu Sans at 14 points.
class DejaVu_HyperText : public ovu_HyperTextBase {
public:
    // A maximum of 0 does not cut the text to nothing: "Hello" set on this object is drawn.
    explicit DejaVu_HyperText(OVU_ERRCODE *err) : ovu_HyperTextBase(err, nullptr, 0)
    {
        std::strcpy(m_fontName, "dejavusans.ttf");
        m_fontSize = 14;
    }
    void Shadow(int on)
    {
        m_shadow = on;
        m_shadowColor = 0x0000FF;  // seen on the black surface
    }
};

TEST_F(HyperTextTest, DrawsMovedAndClippedToTheRectangle)
{
    OVU_ERRCODE err = -99;
    DejaVu_HyperText h(&err);
    ASSERT_EQ(err, OVU_ERRCODE_SUCCESS);
    ASSERT_EQ(h.SetHyperText("Hello", 100), OVU_ERRCODE_SUCCESS);
    tagRECT all = {20, 10, 200, 100};
    ASSERT_EQ(h.DrawThisHyperText(surface.get(), &all, 5, 0), OVU_ERRCODE_SUCCESS);
    long left = LeftmostInk();
    // The rectangle's left edge at 20 plus the offset of 5 gives 25; the few pixels of slack are
    // for the blank space before the "H".
    EXPECT_GE(left, 25);
    EXPECT_LT(left, 29);
    EXPECT_EQ(Ink(0, 0, 200, 10), 0);

    Clear();
    // Only the right edge differs, now 20 pixels from the left one: the text has to start inside
    // it and stop at 40.
    tagRECT half = {20, 10, 40, 100};
    ASSERT_EQ(h.DrawThisHyperText(surface.get(), &half, 0, 0), OVU_ERRCODE_SUCCESS);
    EXPECT_GT(Ink(20, 10, 40, 100), 0);
    EXPECT_EQ(Ink(40, 0, 200, 100), 0);

    Clear();
    h.Shadow(1);
    // The text is set again so that its statics are made after the shadow was switched on.
    ASSERT_EQ(h.SetHyperText("Hello", 100), OVU_ERRCODE_SUCCESS);
    ASSERT_EQ(h.DrawThisHyperText(surface.get(), &all, 5, 0), OVU_ERRCODE_SUCCESS);
    EXPECT_EQ(LeftmostInk(), left - 1);  // the shadow copy one pixel to the left
}

}  // namespace
