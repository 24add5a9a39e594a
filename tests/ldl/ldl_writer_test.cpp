/*
 * Reads layout files from a temporary folder, writes them back through WriteData, and checks the
 * written text or what a second reading gives. Tests go through the fixture's reader unless they
 * need a reader with other arguments or call the static helpers directly. Each Read deletes the
 * earlier reader, so blocks found before it must not be used afterwards. Comparisons across two
 * readings therefore go through plain text made by DescribeAll. The last tests cover the string
 * escapes and the making of folders.
 */
#include <gtest/gtest.h>

#include <string>
#include <sys/stat.h>

#include "ldl/ldl.h"
#include "tests/ldl/ldl_test_support.h"

namespace {

using LdlWriter = LdlFileTest;

// Every block of a reader, with its attributes by value, one line each, in
// an order that does not depend on the hash table.
void Describe(const ldl_datablock *b, std::string &out)
{
    // The loop takes siblings and the recursion takes children, so a block's line comes straight
    // before those of its children. A null block adds nothing, which is how the recursion ends.
    for (; b; b = b->NextSibling()) {
        out += b->FullName();
        out += ":";
        for (const ldl_attribute *a = b->FirstAttribute(); a; a = a->m_next) {
            out += " " + std::string(a->m_name) + "=";
            switch (a->m_type) {
            case LDL_ATTRIBUTE_INT: out += std::to_string(a->m_value.i); break;
            case LDL_ATTRIBUTE_DOUBLE: out += std::to_string(a->m_value.d); break;
            case LDL_ATTRIBUTE_BOOL: out += a->m_value.b ? "T" : "F"; break;
            case LDL_ATTRIBUTE_STRING: out += "'" + std::string(a->m_value.s) + "'"; break;
            // Any type not named above is printed as the four edges of a rect.
            default:
                out += std::to_string(a->m_value.r.left) + "," + std::to_string(a->m_value.r.top) + "," +
                       std::to_string(a->m_value.r.right) + "," + std::to_string(a->m_value.r.bottom);
            }
        }
        out += "\n";
        Describe(b->FirstChild(), out);
    }
}

// Looks the top blocks up by name, in the caller's order, until the null entry that must end the
// list. A name that isn't found leaves a "missing" line, so a block lost between two readings
// makes the texts differ. A top block gives its attribute names in list order; values are given
// for the blocks below it.
std::string DescribeAll(ldl *reader, const char *const *topNames)
{
    std::string out;
    for (; *topNames; ++topNames) {
        const ldl_datablock *b = reader->FindDataBlock(*topNames, nullptr);
        if (!b) {
            out += std::string("missing ") + *topNames + "\n";
            continue;
        }
        out += b->FullName();
        out += " top\n";
        std::string inner;
        for (const ldl_attribute *a = b->FirstAttribute(); a; a = a->m_next)
            inner += std::string(a->m_name) + " ";
        out += inner + "\n";
        Describe(b->FirstChild(), out);
    }
    return out;
}

// Holds an attribute of each kind Describe prints, a template from an imported file, a template
// that itself has a template (chain, button, base), and a child that names its template by a
// dotted name. The label mixes a tab, quotes, a backslash and a newline, so the escapes must
// survive both reading and writing.
const char kLayout[] =
    "import \"parts/base.ldl\"\n"
    "button : base {\n"
    "\tint xpix 40\n"
    "\tstring label \"OK\\t\\\"yes\\\"\\\\\\n\"\n"
    "\tlabel : base.caption {\n"
    "\t}\n"
    "}\n"
    "chain : button {\n"
    "\tdouble alpha 0.25\n"
    "\trect area [0, 0, 10, 20]\n"
    "}\n"
    "window {\n"
    "\tbool modal TRUE\n"
    "\tpanel {\n"
    "\t\tint depth 2\n"
    "\t}\n"
    "}\n";
const char kBase[] =
    "base {\n"
    "\tint xpix 1\n"
    "\tint ypix 2\n"
    "\tstring font \"Sans\"\n"
    "\tcaption {\n"
    "\t\tint size 9\n"
    "\t}\n"
    "}\n";
const char *const kTopNames[] = {"base", "button", "chain", "window", nullptr};

TEST_F(LdlWriter, ReadEditWriteReadsBackTheSameBlocks)
{
    dir.write("main.ldl", kLayout);
    dir.write("parts/base.ldl", kBase);
    std::string report = Read("main.ldl");
    ASSERT_EQ(report, "");
    ldl_datablock *button = Find("button");
    ASSERT_NE(button, nullptr);
    // The button's own text has no ypix; it comes from base. The result 1 shows that an attribute
    // taken from a template can be set on the block that uses it.
    EXPECT_EQ(button->SetValue("ypix", int32_t(77)), 1);
    EXPECT_EQ(Find("window")->AddAttribute("retired", true), 1);
    EXPECT_EQ(Find("window.panel")->AddAttribute("note", "a {brace-free} text"), 1);
    Find("window.panel")->SetValue("note", "plain");
    // Must be taken before the next Read, which deletes this reader and its blocks.
    std::string before = DescribeAll(reader, kTopNames);

    EXPECT_EQ(reader->WriteData(nullptr), 1);
    std::string written = Read_File(dir.file("main.ldl"));
    EXPECT_NE(written.find("# File: main.ldl\n"), std::string::npos);
    EXPECT_NE(written.find("import \"parts/base.ldl\"\n"), std::string::npos);
    // "retired" was added after panel had been read, yet it stands before it: a block's attributes
    // are written ahead of its children.
    EXPECT_NE(written.find("\tbool\tretired\tTRUE\n\tpanel {\n"), std::string::npos) << written;
    EXPECT_NE(written.find("\tstring\tlabel\t\"OK\\t\\\"yes\\\"\\\\\\n\"\n"), std::string::npos) << written;
    EXPECT_EQ(written.substr(written.size() - 3), "\n$\n");

    report = Read("main.ldl");
    EXPECT_EQ(report, "");
    EXPECT_EQ(ends, 0);
    EXPECT_EQ(DescribeAll(reader, kTopNames), before);

    // A second round writes the same text (the time line aside).
    ASSERT_EQ(reader->WriteData(nullptr), 1);
    std::string again = Read_File(dir.file("main.ldl"));
    // Cuts from the time label up to, but not including, the end of its line, so two writes made
    // at different seconds still compare equal.
    auto withoutTime = [](std::string t) {
        size_t at = t.find("# Last Access: ");
        return t.erase(at, t.find('\n', at) - at);
    };
    EXPECT_EQ(withoutTime(again), withoutTime(written));
}

TEST_F(LdlWriter, OnlyAttributesThatDifferFromTemplatesAreWritten)
{
    ReadText(
        "t {\n int same 1\n int changed 1\n string name \"Arial\"\n rect r [1, 2, 3, 4]\n"
        " kid {\n  int k 1\n }\n empty {\n }\n}\n"
        "u : t {\n int changed 2\n string name \"ARIAL\"\n}\n");
    ASSERT_EQ(reader->WriteData(nullptr), 1);
    std::string text = Read_File(dir.file("main.ldl"));
    // The writer puts no spaces around the colon, unlike the text that was read.
    size_t user = text.find("u:t {\n");
    ASSERT_NE(user, std::string::npos) << text;
    // A top block ends with a brace and a blank line, so the first such pair after the user's
    // heading bounds its body and keeps the template's own text out of the search.
    std::string body = text.substr(user, text.find("}\n\n", user) - user);
    EXPECT_EQ(body.find("same"), std::string::npos) << body;
    EXPECT_EQ(body.find("name"), std::string::npos) << body;  // differs in case only
    EXPECT_NE(body.find("\tint\tchanged\t2\n"), std::string::npos) << body;
    EXPECT_NE(body.find("\trect\tr\t[1, 2, 3, 4]\n"), std::string::npos) << body;  // rects always
    EXPECT_EQ(body.find("kid"), std::string::npos) << body;  // equal to its template child
    // A child without content is written even though the template has the same one, while "kid",
    // which has an attribute, is left out.
    EXPECT_NE(body.find("\tempty {\n\t}\n"), std::string::npos) << body;
    // Templates come in their own section, before the data.
    size_t templates = text.find("Templates");
    size_t data = text.find("Data");
    ASSERT_NE(templates, std::string::npos);
    ASSERT_NE(data, std::string::npos);
    // t lands in the template section because u names it; u, which no block names, lands under the
    // data.
    EXPECT_LT(templates, text.find("t {\n"));
    EXPECT_LT(data, user);
}

TEST_F(LdlWriter, TemplateChainsAreWrittenBeforeTheirUsers)
{
    // Whatever the hash order, a template naming another must follow it.
    ReadText("zz {\n int a 1\n}\nb : zz {\n int b 2\n}\nc : b {\n int c 3\n}\nd : c {\n}\n");
    ASSERT_EQ(reader->WriteData(nullptr), 1);
    Read("main.ldl");
    EXPECT_EQ(ends, 0);
    // d has no attributes of its own, so these values come down the whole chain: a from zz, b from
    // b and c from c.
    EXPECT_EQ(Find("d")->GetInt("a"), 1);
    EXPECT_EQ(Find("d")->GetInt("b"), 2);
    EXPECT_EQ(Find("d")->GetInt("c"), 3);
}

TEST_F(LdlWriter, DoublesHaveSixDecimalsAndHeaderHasItsShape)
{
    ReadText("a {\n double d 1.23456789\n}\n");
    ASSERT_EQ(reader->WriteData(nullptr), 1);
    std::string text = Read_File(dir.file("main.ldl"));
    // 1.23456789 is rounded at the sixth decimal, giving 1.234568, not cut to 1.234567.
    EXPECT_NE(text.find("a {\n\tdouble\td\t1.234568\n}\n\n"), std::string::npos) << text;
    const std::string hashes(39, '#');
    EXPECT_EQ(text.compare(0, 40, hashes + "\n"), 0);
    size_t access = text.find("# Last Access: ");
    ASSERT_NE(access, std::string::npos);
    size_t end = text.find('\n', access);
    // The time takes 24 characters, the length of a ctime text without its newline.
    EXPECT_EQ(end - access, std::string("# Last Access: ").size() + 24);
    EXPECT_EQ(text.compare(end + 1, 40, hashes + "\n"), 0);
}

TEST_F(LdlWriter, RootPathGathersFilesAndEmptyRecordsStillWritten)
{
    dir.write("main.ldl", "import \"deep/other.ldl\"\nm {\n}\n");
    dir.write("deep/other.ldl", "\n");
    std::string out = dir.path() + "/out/nested";
    Read("main.ldl", out);
    ASSERT_EQ(reader->WriteData(nullptr), 1);
    // With a root path the "deep" folder is dropped: both files land side by side in the root,
    // which did not exist before the write.
    std::string other = Read_File(out + "/other.ldl");
    EXPECT_NE(other.find("# File: other.ldl"), std::string::npos);
    // The imported file has no blocks, so it gets no data heading, but its header and closing "$"
    // line are still written.
    EXPECT_EQ(other.find("Data"), std::string::npos);
    EXPECT_EQ(other.substr(other.size() - 3), "\n$\n");
    EXPECT_NE(Read_File(out + "/main.ldl").find("m {\n}\n"), std::string::npos);
}

TEST_F(LdlWriter, BlockReopenedInImportStaysInItsOwnFile)
{
    dir.write("main.ldl", "w {\n int a 1\n}\nimport \"more.ldl\"\n");
    dir.write("more.ldl", "w {\n int b 2\n}\nm {\n}\n");
    Read("main.ldl");
    ASSERT_EQ(reader->WriteData(nullptr), 1);
    std::string main = Read_File(dir.file("main.ldl"));
    std::string more = Read_File(dir.file("more.ldl"));
    // The block belongs to the file that opened it first. The b added by the import is merged
    // after a and written to main.ldl, so more.ldl keeps only m.
    EXPECT_NE(main.find("w {\n\tint\ta\t1\n\tint\tb\t2\n}\n"), std::string::npos) << main;
    EXPECT_EQ(more.find("w {"), std::string::npos) << more;
    EXPECT_NE(more.find("m {"), std::string::npos) << more;
}

TEST_F(LdlWriter, UnwritableFolderStopsWithAReport)
{
    // A plain file stands where a parent folder is needed, so making the folder fails whatever
    // rights the test runs with.
    std::string blocker = dir.write("blocker", "a file, not a folder");
    ldl r(nullptr, (blocker + "/sub").c_str(), 1);
    ASSERT_EQ(r.ReadData(dir.write("x.ldl", "x {\n}\n").c_str()), 1);
    testing::internal::CaptureStderr();
    EXPECT_EQ(r.WriteData(nullptr), 0);
    std::string report = testing::internal::GetCapturedStderr();
    EXPECT_NE(report.find("Couldn't create folder"), std::string::npos) << report;
    EXPECT_EQ(ends, 0);  // the box answers OK: the program goes on
}

TEST_F(LdlWriter, SetValueOfMissingAttributeIsReportedAndChangesNothing)
{
    ReadText("a {\n int x 1\n}\n");
    testing::internal::CaptureStderr();
    EXPECT_EQ(Find("a")->SetValue("nope", int32_t(3)), 0);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("Cannot set attribute value 'nope'"), std::string::npos);
    // x holds an int, so a double is turned down with 0, and the old value stays.
    EXPECT_EQ(Find("a")->SetValue("x", 2.5), 0);  // another kind of value is refused
    EXPECT_EQ(Find("a")->GetInt("x"), 1);
    EXPECT_EQ(Find("a")->AttributeNameTaken("X"), 1);
}

TEST(LdlEscapes, ControlCharactersQuoteAndBackslash)
{
    EXPECT_STREQ(ldl::AddControlCharacters("\a\b\t\n\v\f\r\"\\x"), "\\a\\b\\t\\n\\v\\f\\r\\\"\\\\x");
    std::string big(9000, '\n');
    // 9000 newlines would need 18000 characters. The result stops at 8190, which is 4095 whole
    // pairs, so no escape is cut in half.
    EXPECT_EQ(std::string(ldl::AddControlCharacters(big.c_str())).size(), 8190u);
}

TEST(LdlFolders, FoldersAreMadeOnRequest)
{
    Temp_Dir dir;
    std::string path = dir.path() + "/a/b/file.ldl";
    // With 0 the call only asks; with 1 it makes both missing levels, a and a/b. The last part of
    // the path is taken as a file name and is not needed for the answer 1.
    EXPECT_EQ(ldl::FileFolderExists(path.c_str(), 0), 0);
    EXPECT_EQ(ldl::FileFolderExists(path.c_str(), 1), 1);
    struct stat st;
    EXPECT_EQ(stat((dir.path() + "/a/b").c_str(), &st), 0);
    EXPECT_EQ(ldl::FileFolderExists(path.c_str(), 0), 1);
}

}  // namespace
