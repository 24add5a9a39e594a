/*
 * Feeds small LDL texts to the reader and checks the blocks, attributes and reports that come out.
 * Most tests go through the LdlFileTest fixture, where ReadText reads a text and returns what was
 * reported, Find looks up a block by its dotted name, and Reports counts the reports. Two tables
 * drive the cases for malformed lines and for lenient numbers. The later tests turn to damage: cut
 * files, changed bytes and extreme nesting, after which the reader must still finish and keep what
 * it could read.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "ldl/ldl.h"
#include "ldl/ldl_memmap.h"
#include "tests/ldl/ldl_test_support.h"

// The fixture's static counter gets its one definition here; the tests expect it to stay zero,
// since no layout error may end the program.
int LdlFileTest::ends = 0;

namespace {

using LdlReader = LdlFileTest;

TEST_F(LdlReader, ReadsTypedAttributesOfNestedBlocks)
{
    std::string report = ReadText(
        "# a comment line\n"
        "window {\n"
        "\tint xpix 12\n"
        "\tdouble scale -2.5e1\n"
        "\tbool visible TRUE\n"
        "\tbool hidden true\n"
        "\tbool loud TRUE \n"
        "\tstring title \"Main \\\"menu\\\"\\tA\\\\B\\n\"\n"
        "\trect area [1, 2, 30, 40]\n"
        "\tbutton {\n"
        "\t\tint ypix -7\n"
        "\t}\n"
        "}\n"
        "$\n"
        "ignored {\n");
    EXPECT_EQ(report, "");
    EXPECT_EQ(ends, 0);
    // Block names are found whatever their case, as the file has "window".
    ldl_datablock *w = Find("WINDOW");
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->GetInt("xpix"), 12);
    EXPECT_DOUBLE_EQ(w->GetDouble("scale"), -25.0);
    // The value -2.5e1 is a double, and asking for an int converts it.
    EXPECT_EQ(w->GetInt("scale"), -25);
    EXPECT_TRUE(w->GetBool("visible"));
    EXPECT_TRUE(w->GetBool("hidden"));
    EXPECT_FALSE(w->GetBool("loud"));  // the trailing blank belongs to the value
    EXPECT_STREQ(w->GetString("title"), "Main \"menu\"\tA\\B\n");
    tagRECT r = w->GetRect("area", nullptr, nullptr, nullptr);
    EXPECT_EQ(r.left, 1);
    EXPECT_EQ(r.top, 2);
    EXPECT_EQ(r.right, 30);
    EXPECT_EQ(r.bottom, 40);
    EXPECT_EQ(w->GetAttributeType("area"), LDL_ATTRIBUTE_RECT);
    EXPECT_EQ(w->GetAttributeType("missing"), LDL_ATTRIBUTE_NONE);
    // A dotted name walks from the outer block to the inner one.
    ldl_datablock *b = Find("window.button");
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->Parent(), w);
    EXPECT_EQ(b->GetInt("ypix"), -7);
    EXPECT_EQ(Find("ignored"), nullptr);  // after the end mark
}

TEST_F(LdlReader, IntOfDoubleRoundsHalfUpAndOtherTypesGiveZero)
{
    ReadText("b {\n double up 2.5\n double down -2.5\n bool flag TRUE\n string s \"7\"\n}\n");
    ldl_datablock *b = Find("b");
    ASSERT_NE(b, nullptr);
    // Halves go towards the larger number, so 2.5 becomes 3 and -2.5 becomes -2, not -3.
    EXPECT_EQ(b->GetInt("up"), 3);
    EXPECT_EQ(b->GetInt("down"), -2);
    EXPECT_EQ(b->GetInt("flag"), 0);
    // A string is not converted even when it holds digits.
    EXPECT_EQ(b->GetInt("s"), 0);
    EXPECT_EQ(b->GetString("flag"), nullptr);
}

TEST_F(LdlReader, LineKindsFollowTheFirstTestMet)
{
    // "}" anywhere closes; "{" anywhere opens; so neither can sit in a value.
    ReadText("outer {\n string s \"a}b\"\n string t \"x{y\"\n}\n");
    ldl_datablock *outer = Find("outer");
    ASSERT_NE(outer, nullptr);
    EXPECT_EQ(outer->GetAttribute("s"), nullptr);
    EXPECT_NE(Find("string"), nullptr);  // the "{" line became a header
}

TEST_F(LdlReader, TemplatesCopyInOrderFirstNamedWins)
{
    // Both spellings of the template list are covered, with and without blanks round the colons.
    // t2 lacks the template keyword and still serves as a template.
    ReadText(
        "template t1 {\n int a 1\n int only1 11\n}\n"
        "t2 {\n int a 2\n int only2 22\n kid {\n  int k 5\n }\n}\n"
        "user : t1:t2 {\n}\n"
        "over:t1:t2 {\n int a 9\n}\n");
    ldl_datablock *user = Find("user");
    ASSERT_NE(user, nullptr);
    // Both templates have an a; t1 is named first, so its 1 stays and t2 adds what is missing,
    // here only2 and the nested kid.
    EXPECT_EQ(user->GetInt("a"), 1);
    EXPECT_EQ(user->GetInt("only1"), 11);
    EXPECT_EQ(user->GetInt("only2"), 22);
    ldl_datablock *kid = Find("user.kid");
    ASSERT_NE(kid, nullptr);
    EXPECT_EQ(kid->GetInt("k"), 5);
    // The block's own line comes after the copy and replaces the copied 1.
    EXPECT_EQ(Find("over")->GetInt("a"), 9);
    EXPECT_TRUE(Find("t1")->IsTemplate());
    // Copying from a template does not make the copy a template.
    EXPECT_FALSE(user->IsTemplate());
    EXPECT_EQ(ends, 0);
}

TEST_F(LdlReader, ReopenedBlockAddsAndRecopiesTemplates)
{
    ReadText(
        "t {\n int a 1\n}\n"
        "b : t {\n int a 5\n}\n"
        "b {\n int more 2\n}\n");
    ldl_datablock *b = Find("b");
    // The second header has no template list, so nothing is copied again and the 5 survives.
    EXPECT_EQ(b->GetInt("a"), 5);
    EXPECT_EQ(b->GetInt("more"), 2);
    // A second header with a list copies all templates again.
    dir.write("again.ldl", "t {\n int a 1\n}\nb : t {\n int a 5\n}\nb : t {\n}\n");
    Read("again.ldl");
    // Here the repeated list copies t once more, and its 1 overwrites the 5 set in between.
    EXPECT_EQ(Find("b")->GetInt("a"), 1);
    EXPECT_EQ(Find("b")->TemplateNames()->GetCount(), 1u);  // a name is listed once
}

TEST_F(LdlReader, DottedHeaderAtTopLevelMakesOuterBlocks)
{
    // The first header creates a and a.b on the way to c; the second reopens a.b and does not make
    // another.
    ReadText("a.b.c {\n int x 1\n}\na.b {\n int y 2\n}\n");
    ldl_datablock *c = Find("A.B.C");
    ASSERT_NE(c, nullptr);
    EXPECT_STREQ(c->ShortName(), "c");
    EXPECT_STREQ(c->FullName(), "a.b.c");
    EXPECT_EQ(Find("a.b")->GetInt("y"), 2);
    EXPECT_EQ(c->Parent(), Find("a.b"));
    EXPECT_EQ(Find("a")->Parent(), nullptr);
}

TEST_F(LdlReader, ImportsAreReadOnceAtTopLevelAndEndMarksEndOnlyTheirFile)
{
    // The end mark stops this file before "never", but the file that imports it reads on.
    dir.write("sub/common.ldl", "shared {\n int v 1\n}\n$\nnever {\n}\n");
    // The import path is taken from the folder of the importing file, so this names
    // sub/common.ldl, which has been read by then and is not read twice.
    dir.write("sub/again.ldl", "import \"common.ldl\"\nextra {\n int e 3\n}\n");
    // The first import stands inside w to show that w is still open afterwards and receives the
    // next attribute. Importing main.ldl from itself adds nothing.
    std::string report = ReadText(
        "w {\n"
        " import \"sub/common.ldl\"\n"
        " int inside 4\n"
        "}\n"
        "import \"sub/again.ldl\"\n"
        "import \"main.ldl\"\n"
        "after {\n}\n");
    EXPECT_EQ(report, "");
    EXPECT_NE(Find("shared"), nullptr);  // at top level, not inside w
    EXPECT_EQ(Find("w.shared"), nullptr);
    EXPECT_EQ(Find("w")->GetInt("inside"), 4);
    EXPECT_EQ(Find("never"), nullptr);
    EXPECT_EQ(Find("extra")->GetInt("e"), 3);
    EXPECT_NE(Find("after"), nullptr);
    // Records: the root, then each new file once by its final name.
    const ldl_filelist *f = reader->FirstFile();
    ASSERT_NE(f, nullptr);
    EXPECT_STREQ(f->name, "main.ldl");
    ASSERT_NE(f->next, nullptr);
    EXPECT_STREQ(f->next->name, "common.ldl");
    ASSERT_NE(f->next->next, nullptr);
    EXPECT_STREQ(f->next->next->name, "again.ldl");
    EXPECT_EQ(f->next->next->next, nullptr);
    ASSERT_NE(f->imports, nullptr);
    // The import list keeps the path as written, while the file records above keep the final name.
    EXPECT_STREQ(f->imports->name, "sub/common.ldl");
    EXPECT_STREQ(Find("shared")->File()->name, "common.ldl");
}

TEST_F(LdlReader, LookupsWithoutBlocksOrAttributesAreQuiet)
{
    ReadText("b {\n}\n");
    EXPECT_EQ(Find("nothing"), nullptr);
    EXPECT_EQ(reader->FindDataBlock("child", Find("b")), nullptr);
    EXPECT_EQ(Find("b")->GetString("none"), nullptr);
    EXPECT_EQ(ends, 0);
}

// One malformed text with the single report it must cause.
struct BadFile {
    const char *what;
    const char *text;
    const char *message;  // part of the report
    // Counted from 1 in main.ldl, and it names the line where the fault is noticed.
    int line;
};

// Joins the file fixture with a table row, so each row runs as a test with its own fixture.
class LdlMalformed : public LdlFileTest, public ::testing::WithParamInterface<BadFile> {};

TEST_P(LdlMalformed, ReportsFileAndLineAndReadsOn)
{
    const BadFile &bad = GetParam();
    std::string report = ReadText(bad.text);
    // Exactly one report, which also rules out follow-up errors from the lines after the bad one.
    EXPECT_EQ(Reports(), 1) << bad.what << "\n" << report;
    EXPECT_EQ(ends, 0) << bad.what;
    EXPECT_NE(report.find("Error"), std::string::npos) << report;
    EXPECT_NE(report.find(bad.message), std::string::npos) << bad.what << ": " << report;
    std::string where = "In \"main.ldl\", line " + std::to_string(bad.line) + ".";
    EXPECT_NE(report.find(where), std::string::npos) << bad.what << ": " << report;
}

const BadFile kBadFiles[] = {
    {"unknown type", "a {\n float f 1\n}\n", "Unrecognized attribute type \"float\"", 2},
    {"no block open", "int x 1\n", "uninstantiated datablock", 1},
    {"unquoted string", "a {\n string s \"x\" \n}\n", "Strings must be enclosed in quotes", 2},
    {"short rect", "a {\n rect r [1, 2]\n}\n", "Illegal formatting for RECT", 2},
    {"type mismatch", "a {\n int x 1\n double x 2.0\n}\n", "Attribute type doesn't match template data", 3},
    {"template type mismatch", "t {\n double x 1.0\n}\nb {\n int x 1\n}\nb : t {\n}\n",
     "type doesn't match template attribute type", 7},
    {"missing template", "b : nowhere {\n}\n", "'nowhere' template data block not found", 1},
    {"bad import", "import common.ldl\n", "Syntax for import files", 1},
    {"missing import", "\nimport \"gone.ldl\"\n", "Could not find import file \"gone.ldl\"", 2},
    {"import outside", "import \"../up.ldl\"\n", "must lie in or below", 1},
    {"nameless header", "{\n}\n", "needs a name", 1},
    {"attribute without name", "a {\n int\n}\n", "needs a name", 2},
    {"own ancestor as template", "w {\n x : w {\n }\n}\n", "enclosing block", 2},
};

INSTANTIATE_TEST_SUITE_P(Cases, LdlMalformed, ::testing::ValuesIn(kBadFiles));

TEST_F(LdlReader, ReadingGoesOnAfterAReport)
{
    std::string report = ReadText("a {\n float x 1\n int y 2\n}\nb {\n string s \"x\" \n}\nc {\n}\n");
    EXPECT_EQ(Reports(), 2) << report;
    EXPECT_EQ(ends, 0);
    // A line of unknown type leaves no attribute behind, and the next line of the block is read as
    // usual.
    EXPECT_EQ(Find("a")->GetAttributeType("x"), LDL_ATTRIBUTE_NONE);
    EXPECT_EQ(Find("a")->GetInt("y"), 2);
    // The blank after the closing quote causes the report, yet the value is kept as written, with
    // quotes and blank.
    EXPECT_STREQ(Find("b")->GetString("s"), "\"x\" ");
    EXPECT_NE(Find("c"), nullptr);
}

// Numbers are read up to the first character that does not belong to them,
// without a report; a file may end inside its blocks.
struct LenientValue {
    const char *line;
    // What GetInt answers for x; a double is rounded, so 1.5 is expected as 2.
    int asInt;
    // What GetDouble answers for x; it is zero in the int rows because an int is not converted to
    // a double.
    double asDouble;
};

class LdlLenient : public LdlFileTest, public ::testing::WithParamInterface<LenientValue> {};

TEST_P(LdlLenient, NumbersAreReadUpToTheirEndWithoutAReport)
{
    const LenientValue &v = GetParam();
    // The line is put inside a block of its own, since an attribute outside a block would be
    // reported.
    std::string report = ReadText(std::string("a {\n") + v.line + "\n}\n");
    EXPECT_EQ(report, "") << v.line;
    EXPECT_EQ(Reports(), 0) << v.line;
    EXPECT_EQ(Find("a")->GetInt("x"), v.asInt) << v.line;
    EXPECT_DOUBLE_EQ(Find("a")->GetDouble("x"), v.asDouble) << v.line;
}

// Reading stops where the number stops: "1.5.5" gives 1.5 and "2e3kg" gives 2000. Text without
// leading digits gives zero, and an int too large for 32 bits is held at the maximum.
const LenientValue kLenientValues[] = {
    {" int x 12abc", 12, 0.0},
    {" int x  -7 px", -7, 0.0},
    {" int x +3", 3, 0.0},
    {" int x ", 0, 0.0},
    {" int x abc", 0, 0.0},
    {" int x 99999999999", INT32_MAX, 0.0},
    {" double x 1.5.5", 2, 1.5},
    {" double x 2e3kg", 2000, 2000.0},
    {" double x e5", 0, 0.0},
};

INSTANTIATE_TEST_SUITE_P(Cases, LdlLenient, ::testing::ValuesIn(kLenientValues));

TEST_F(LdlReader, RectNumbersAreReadLenientlyAndAFileMayEndInsideItsBlocks)
{
    // The text stops after the 5, without a line end or closing braces, and that last line must
    // still count.
    std::string report = ReadText("a {\n rect r [1px, 2, x, 4]\n b {\n  int y 5");
    EXPECT_EQ(report, "");
    EXPECT_EQ(Reports(), 0);
    tagRECT r = Find("a")->GetRect("r", nullptr, nullptr, nullptr);
    EXPECT_EQ(r.left, 1);
    EXPECT_EQ(r.top, 2);
    // A part that is no number becomes zero and does not spoil the parts after it.
    EXPECT_EQ(r.right, 0);
    EXPECT_EQ(r.bottom, 4);
    EXPECT_EQ(Find("a.b")->GetInt("y"), 5);
}

TEST_F(LdlReader, OverlongBlockNameIsCutWithoutAReport)
{
    const std::string name(100, 'n');
    std::string report = ReadText(name + " {\n int x 1\n}\n");
    EXPECT_EQ(report, "");
    // The lookup uses all 100 characters and must still reach the block whose stored name was cut.
    ldl_datablock *b = Find(name.c_str());
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->GetInt("x"), 1);
}

TEST_F(LdlReader, StringOutsideQuotesIsKeptAsWrittenWithEscapes)
{
    // The two blanks after the closing quote make the quotes part of the value, but the \t inside
    // still becomes a tab.
    ReadText("a {\n string s \"x\\ty\"  \n}\n");
    EXPECT_STREQ(Find("a")->GetString("s"), "\"x\ty\"  ");
}

TEST_F(LdlReader, CarriageReturnsEndLinesAndZeroByteEndsData)
{
    // Mixes both line ends: a carriage return with a line feed, and one alone between the two
    // attributes.
    std::string text = "a {\r\n int x 1\r int y 2\r\n}\n";
    // Added as a single character because a zero inside the literal would end the text there.
    text += '\0';
    text += "b {\n}\n";
    ReadText(text);
    EXPECT_EQ(Find("a")->GetInt("x"), 1);
    EXPECT_EQ(Find("a")->GetInt("y"), 2);
    EXPECT_EQ(Find("b"), nullptr);
    EXPECT_EQ(ends, 0);
}

TEST_F(LdlReader, OverlongLineIsReportedAndDropped)
{
    std::string text = "a {\n string s \"" + std::string(5000, 'x') + "\"\n int y 2\n}\n";
    std::string report = ReadText(text);
    EXPECT_EQ(Reports(), 1);
    EXPECT_EQ(ends, 0);
    EXPECT_NE(report.find("longer than 4095"), std::string::npos);
    // The long line is dropped whole, so there is no shortened string, and y on the next line is
    // still read.
    EXPECT_EQ(Find("a")->GetString("s"), nullptr);
    EXPECT_EQ(Find("a")->GetInt("y"), 2);
}

TEST_F(LdlReader, ImportCycleEnds)
{
    // Each file imports the other before its own block, so both blocks are found only if the
    // second import of a.ldl is skipped and reading returns to the outer file.
    dir.write("a.ldl", "import \"b.ldl\"\nfroma {\n}\n");
    dir.write("b.ldl", "import \"a.ldl\"\nfromb {\n}\n");
    Read("a.ldl");
    EXPECT_NE(Find("froma"), nullptr);
    EXPECT_NE(Find("fromb"), nullptr);
    EXPECT_EQ(ends, 0);
}

TEST_F(LdlReader, MissingFileReadsAsEmptyAndReaderWithoutProviderReadsNothing)
{
    Read("absent.ldl");
    EXPECT_EQ(ends, 0);
    ldl bare(nullptr, nullptr, 0);
    // Without a provider there is nothing to read files through, and the call answers 0 without
    // ending the program.
    EXPECT_EQ(bare.ReadData("x.ldl"), 0);
    ldl_MemMap *provider = new ldl_MemMap;
    // RegisterMemMap answers the provider it replaces, and there was none before this one.
    EXPECT_EQ(bare.RegisterMemMap(provider), nullptr);
    dir.write("p.ldl", "p {\n int v 3\n}\n");
    EXPECT_EQ(bare.ReadData(dir.file("p.ldl").c_str()), 1);
    EXPECT_EQ(bare.FindDataBlock("p", nullptr)->GetInt("v"), 3);
    EXPECT_STREQ(bare.FirstFile()->name, "p.ldl");
    ldl_MemMap other;
    EXPECT_EQ(bare.RegisterMemMap(&other), provider);  // the caller owns the old one again
    // Deleted once the reader has let go of it; doing so earlier would leave the reader with a
    // dangling pointer.
    delete provider;
    EXPECT_EQ(bare.RegisterMemMap(nullptr), nullptr);
}

TEST_F(LdlReader, PurgeAllEmptiesTheTable)
{
    ReadText("a {\n b {\n }\n}\nc {\n}\n");
    // Purging takes nested blocks along with the top-level ones.
    EXPECT_EQ(reader->PurgeAll(), 1);
    EXPECT_EQ(Find("a"), nullptr);
    EXPECT_EQ(Find("a.b"), nullptr);
    EXPECT_EQ(Find("c"), nullptr);
}

using LdlReaderDeath = LdlFileTest;

// The box answers OK: a layout error ends nothing, with no hook in place.
TEST_F(LdlReaderDeath, LayoutErrorLeavesTheProgramRunning)
{
    // Taken out before the child process starts, so that the child runs with the default
    // behaviour.
    ldl::SetEndHook(nullptr);
    dir.write("bad.ldl", "a {\n float f 1\n int x 12abc\n string s \"t\" \n}\n");
    std::string path = dir.file("bad.ldl");
    // The statement runs in a child process, which can pass its result back through the exit code:
    // 7 if x was read as 12 after the bad float line, 8 if not. The report is matched against the
    // child's standard error.
    EXPECT_EXIT(
        {
            ldl r(path.c_str(), nullptr, 1);
            std::exit(r.FindDataBlock("a", nullptr)->GetInt("x") == 12 ? 7 : 8);
        },
        ::testing::ExitedWithCode(7), "Unrecognized attribute type \"float\"");
}

TEST(LdlWarning, OutsideReadingTheBoxAnswersOkAndTheProgramGoesOn)
{
    testing::internal::CaptureStderr();
    ldl::DebugWarning("Couldn't create folder \"%s\"", "x");
    std::string report = testing::internal::GetCapturedStderr();
    EXPECT_NE(report.find("Couldn't create folder \"x\""), std::string::npos);
}

}  // namespace

namespace {

using LdlDamage = LdlFileTest;

// Every cut of a file, and files with bytes changed at random, read without
// a crash; a cut inside a block is reported.
TEST_F(LdlDamage, CutAndDamagedFilesNeverCrash)
{
    const std::string text =
        "template t {\n int a 1\n rect r [1, 2, 3, 4]\n kid {\n  string s \"x\\\\y\"\n }\n}\n"
        "w : t {\n double d 2.5\n bool b TRUE\n inner.deep : t {\n }\n}\n$\n";
    // The header "w : t {" with its line end is 8 characters long, so wOpen is the first position
    // inside w, and wClose is the position of its closing brace.
    const size_t wOpen = text.find("w : t {\n") + 8, wClose = text.rfind("}\n$");
    // Runs from the empty text up to and including the whole text.
    for (size_t cut = 0; cut <= text.size(); ++cut) {
        ReadText(text.substr(0, cut));
        EXPECT_EQ(ends, 0) << "cut at " << cut;
        // In this range the header is complete and the closing brace is cut off, so w must exist
        // although it was never closed.
        if (cut > wOpen && cut <= wClose) {
            EXPECT_NE(Find("w"), nullptr) << "cut at " << cut;
        }
    }
    // A fixed seed gives the same damage on each run, so a failing round can be repeated.
    uint32_t seed = 12345;
    for (int round = 0; round < 200; ++round) {
        std::string damaged = text;
        for (int k = 0; k < 4; ++k) {
            seed = seed * 1103515245u + 12345u;
            // The middle bits choose the position and the top eight the new byte, which can be any
            // value, including a brace, a line end or zero.
            damaged[(seed >> 8) % damaged.size()] = static_cast<char>(seed >> 24);
        }
        // The result is ignored, as damaged text may be right or wrong; what counts is that the
        // reader returns.
        ReadText(damaged);
    }
}

}  // namespace

namespace {

using LdlNesting = LdlFileTest;

// Blocks nested deeper than a full name can name are reported once and their
// lines dropped; the closes still pair with their opens, so the blocks after
// them read as written.
TEST_F(LdlNesting, BlocksNestedPastWhatAFullNameHoldsAreDropped)
{
    const int depth = 200000;
    std::string text;
    // Each level takes six bytes, four for its opening line and two for its closing one; the 64
    // cover the lines in between and after.
    text.reserve(size_t(depth) * 6 + 64);
    for (int i = 0; i < depth; ++i)
        text += "a {\n";
    text += "int x 1\n";
    for (int i = 0; i < depth; ++i)
        text += "}\n";
    text += "b {\n int y 2\n}\n";
    std::string report = ReadText(text);
    // Nearly all of the 200000 levels are too deep, yet there is one report and not one for each.
    EXPECT_EQ(Reports(), 1) << report;
    EXPECT_NE(report.find("nested"), std::string::npos) << report;
    // Builds the name of the deepest block that is kept. It starts with one "a" and adds kMaxDepth
    // - 1 more, so it has kMaxDepth parts.
    std::string deepest = "a";
    for (int i = 1; i < ldl::kMaxDepth; ++i)
        deepest += ".a";
    ldl_datablock *last = Find(deepest.c_str());
    ASSERT_NE(last, nullptr);
    EXPECT_EQ(last->FirstChild(), nullptr);
    // The attribute was written at the innermost level and must not slip into the last block that
    // was kept.
    EXPECT_EQ(last->GetAttributeType("x"), LDL_ATTRIBUTE_NONE);
    // Found at top level only if every dropped block also used up its own closing brace.
    ASSERT_NE(Find("b"), nullptr);
    EXPECT_EQ(Find("b")->GetInt("y"), 2);
}

}  // namespace
