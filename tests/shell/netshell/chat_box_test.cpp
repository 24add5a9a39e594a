// The lobby's chat box: each kind of line in its style, the sender in
// brackets (or the chat style's text without one), long lines cut, the
// input line sent by the box's modes through our server, the shared box,
// and a layout without a style.
#include <gtest/gtest.h>

#include <cstring>
#include <iterator>
#include <string>
#include <vector>

#include "common/widgets/ovu_bitmapfont.h"
#include "shell/netshell/chat_box.h"
#include "shell/netshell/lobby_globals.h"
#include "shell/screens/mt7_textfield.h"
#include "tests/shell/widget_fixture.h"
#include "tests/support/log_capture.h"
#include "tests/support/net_session.h"

namespace {

#define CHAT_AT(x, y, w, h) " int xpix " #x "\n int ypix " #y "\n int widthpix " #w "\n int heightpix " #h "\n"
#define CHAT_FONT " string fontname \"dejavusans.ttf\"\n int fontsize 10\n"
#define CHAT_STYLE(name, text, r, g, b, bold)                                                                   \
    " " name " {\n" CHAT_FONT " string text \"" text "\"\n int fontcolorred " #r "\n int fontcolorgreen " #g \
    "\n int fontcolorblue " #b "\n int boldfont " #bold "\n }\n"

const char kLayout[] =
    "chat {\n" CHAT_AT(0, 0, 190, 90) CHAT_FONT " int itemheight 14\n"
    CHAT_STYLE("systemmessage", "***", 255, 255, 0, 0)
    CHAT_STYLE("errormessage", "!!!", 255, 0, 0, 1)
    CHAT_STYLE("chatmessage", "someone", 255, 255, 255, 0)
    CHAT_STYLE("whispermessage", "", 0, 255, 255, 0)
    CHAT_STYLE("teammessage", "", 0, 255, 0, 0)
    " inputfield {\n" CHAT_AT(0, 75, 190, 15) CHAT_FONT " bool editabletext TRUE\n }\n"
    "}\n"
    "readonly {\n" CHAT_AT(0, 0, 190, 90) CHAT_FONT " int itemheight 14\n"
    CHAT_STYLE("systemmessage", "***", 255, 255, 0, 0)
    CHAT_STYLE("errormessage", "!!!", 255, 0, 0, 1)
    CHAT_STYLE("chatmessage", "someone", 255, 255, 255, 0)
    CHAT_STYLE("whispermessage", "", 0, 255, 255, 0)
    CHAT_STYLE("teammessage", "", 0, 255, 0, 0)
    "}\n"
    "nostyle {\n" CHAT_AT(0, 0, 190, 90) CHAT_FONT " int itemheight 14\n"
    CHAT_STYLE("systemmessage", "***", 255, 255, 0, 0)
    "}\n";

class ChatBoxTest : public ShellWidgetFixture {
protected:
    void SetUp() override { StartWidgets(kLayout); }
    void TearDown() override
    {
        delete g_netfunc;
        g_netfunc = nullptr;
        ShellWidgetFixture::TearDown();
    }
    ns_ChatBox *Make(const char *block)
    {
        OVU_ERRCODE err = -99;
        ns_ChatBox *box = new ns_ChatBox(&err, 30, Name(block), nullptr, nullptr);
        EXPECT_EQ(err, OVU_ERRCODE_SUCCESS);
        return Show(box);
    }
    // A line as the library hands it on: the text, its terminator, then the
    // byte that marks an error line.
    static std::vector<char> Line(const std::string &text, char mark = '\0')
    {
        std::vector<char> buffer(text.begin(), text.end());
        buffer.push_back('\0');
        buffer.push_back(mark);
        return buffer;
    }
    static std::string Shown(ns_ChatBox *box, long row)
    {
        ovu_Item *item = box->GetItemByIndex(row);
        return item && item->GetText() ? item->GetText() : "<none>";
    }
    static unsigned int Colour(ns_ChatBox *box, long row)
    {
        ovu_Item *item = box->GetItemByIndex(row);
        return item ? item->GetTextColor() : 0xFFFFFFFFu;
    }
};

TEST_F(ChatBoxTest, EachKindOfLineInItsStyle)
{
    ns_ChatBox *box = Make("chat");
    nf_PlayerSetup ada;
    ada.SetName("Ada");
    struct Case {
        NETFunc::Player *sender;
        char kind, mark;
        const char *text, *shown;
        unsigned int colour;
    } cases[] = {
        {nullptr, 's', '\0', "Welcome", "*** Welcome", 0x00FFFF},
        {nullptr, 's', 'e', "No such game", "!!! No such game", 0x0000FF},
        {&ada, 'a', '\0', "hello", "[Ada:] hello", 0xFFFFFF},
        {&ada, 'r', '\0', "psst", "[Ada:] psst", 0xFFFF00},
        {&ada, 'g', '\0', "go left", "[Ada:] go left", 0x00FF00},
        {nullptr, 'a', '\0', "who?", "[someone:] who?", 0xFFFFFF},
        // Another player's control characters are taken out: no second
        // line that poses as someone else's, no escape codes.
        {&ada, 'a', '\0', "bye\n[Bob:] I quit\x1b[0m", "[Ada:] bye[Bob:] I quit[0m", 0xFFFFFF},
        // Words come in UTF-8 and show in the fonts' Latin-1: an accent is
        // one letter, what Latin-1 lacks a '?', a direction control none.
        {&ada, 'a', '\0',
         "caf\xc3\xa9 \xe2\x82\xac"
         "5",
         "[Ada:] caf\xe9 ?5", 0xFFFFFF},
        {&ada, 'a', '\0',
         "\xe2\x80\xae"
         "evil",
         "[Ada:] evil", 0xFFFFFF},
    };
    Log_Capture log;
    long row = 0;
    for (const Case &c : cases) {
        std::vector<char> line = Line(c.text, c.mark);
        box->Receive(c.sender, c.kind, line.data());
        ASSERT_EQ(box->NumItems(), row + 1) << c.text;
        EXPECT_EQ(Shown(box, row), c.shown);
        EXPECT_EQ(Colour(box, row), c.colour) << c.text;
        ++row;
    }
    // The log names who whispered, and keeps the words to the players.
    EXPECT_TRUE(log.Contains("lobby: a whisper from Ada"));
    EXPECT_FALSE(log.Contains("psst"));
}

// Whatever another player or the server sends shows as text: a tag in a
// name, in the words, where a long line wraps or in a server's message
// changes no font, and the lines read the same when the box builds them
// again.
TEST_F(ChatBoxTest, TagsInNamesWordsAndMessagesShowAsText)
{
    ns_ChatBox *box = Make("readonly");
    nf_PlayerSetup eve;
    eve.SetName("<P:30>Eve");
    const std::string filler = "one two three four five six seven eight nine ten ";
    struct Case {
        NETFunc::Player *sender;
        char kind;
        std::string text, shown;
    } cases[] = {
        {&eve, 'a', "<T:/etc/passwd>hi", "[<P:30>Eve:] <T:/etc/passwd>hi"},
        {&eve, 'r', filler + "<P:300>big <B:1>bold", "[<P:30>Eve:] " + filler + "<P:300>big <B:1>bold"},
        {&eve, 'g', "</P></T><I:1>", "[<P:30>Eve:] </P></T><I:1>"},
        {nullptr, 's', "<P:300>Eve has joined", "*** <P:300>Eve has joined"},
    };
    std::string all;
    for (const Case &c : cases) {
        std::vector<char> line = Line(c.text);
        box->Receive(c.sender, c.kind, line.data());
        all += c.shown;
    }
    for (int pass = 0; pass < 2; ++pass) {
        std::string joined;
        for (long row = 0; row < box->NumItems(); ++row) {
            ovu_Item *item = box->GetItemByIndex(row);
            joined += Shown(box, row);
            EXPECT_EQ(item->GetTextFontSize(), 10) << Shown(box, row);
            EXPECT_STREQ(item->GetTextFontName(), "dejavusans.ttf") << Shown(box, row);
            EXPECT_EQ(item->GetTextItalic(), 0) << Shown(box, row);
        }
        EXPECT_EQ(joined, all) << "pass " << pass;
        EXPECT_GT(box->NumItems(), static_cast<long>(std::size(cases)));   // the long line wrapped
        box->SetTextFontSize(10);
    }
}

// The input field is the box's last row: the lines stop above it, and the
// box follows its chat to the newest line.
TEST_F(ChatBoxTest, NoLineLiesUnderTheInputField)
{
    ns_ChatBox *box = Make("chat");
    ASSERT_NE(box->GetInputField(), nullptr);
    const long fieldTop = box->GetInputField()->Y();
    for (int n = 0; n < 12; ++n) {
        std::vector<char> line = Line("line " + std::to_string(n));
        box->Receive(nullptr, 's', line.data());
    }
    long shown = 0;
    for (long row = 0; row < box->NumItems(); ++row) {
        ovu_Item *item = box->GetItemByIndex(row);
        if (item->IsHidden())
            continue;
        ++shown;
        EXPECT_LE(item->Y() + item->Height() + ns_ChatBox::kFootRoom, fieldTop) << Shown(box, row);
    }
    EXPECT_GT(shown, 1);
    EXPECT_FALSE(box->GetItemByIndex(box->NumItems() - 1)->IsHidden());
    // Placed again for another window's block, the box keeps clear of it.
    box->Resize(box->Width(), 90);
    EXPECT_LE(box->Height(), fieldTop);
    EXPECT_GT(box->Height() + box->MaxItemHeight(), fieldTop);
}

TEST_F(ChatBoxTest, ALongLineIsCutToTheLineBuffer)
{
    ns_ChatBox *box = Make("readonly");
    EXPECT_EQ(box->GetInputField(), nullptr);   // a box to read only
    std::vector<char> line = Line(std::string(300, 'x'));
    box->Receive(nullptr, 's', line.data());
    std::string all;
    for (long row = 0; row < box->NumItems(); ++row)
        all += Shown(box, row);
    EXPECT_EQ(all.size(), ns_ChatBox::kLineSize - 1);
    EXPECT_EQ(all.substr(0, 4), "*** ");
}

TEST_F(ChatBoxTest, AMissingStyleFailsTheBox)
{
    OVU_ERRCODE err = 0;
    ns_ChatBox box(&err, 31, Name("nostyle"), nullptr, nullptr);
    EXPECT_EQ(err, -1);
}

TEST_F(ChatBoxTest, TheSharedBoxGoesWithItsLastDestroy)
{
    OVU_ERRCODE err = -99;
    ns_ChatBox *one = ns_ChatBox::Create(&err, 32, Name("chat"), nullptr, nullptr);
    ASSERT_EQ(err, OVU_ERRCODE_SUCCESS);
    ns_ChatBox *two = ns_ChatBox::Create(&err, 33, Name("chat"), nullptr, nullptr);
    EXPECT_EQ(one, two);
    EXPECT_EQ(ns_ChatBox::refCount, 2);
    ns_ChatBox::Destroy();
    EXPECT_EQ(ns_ChatBox::self, one);
    ns_ChatBox::Destroy();
    EXPECT_EQ(ns_ChatBox::self, nullptr);
    EXPECT_EQ(ns_ChatBox::refCount, 0);
}

// Typed lines through our server: to everyone, whispered, to the team of a
// player who has none, a whisper to nobody, and an empty line.
TEST_F(ChatBoxTest, TypedLinesGoOutByTheBoxsModes)
{
    Net_Test_Server server(std::vector<std::pair<std::string, std::string>>{{"ada", "ada-pw"}, {"bo", "bo-pw"}});
    ASSERT_TRUE(server.Started);
    Net_Clients c(1);
    g_netfunc = new NETFunc();
    ASSERT_EQ(c.Login(0, server.Port(), "bo", "bo-pw"), NF_STATUS_LOGGED_IN);
    ASSERT_EQ(c[0].Net.Connect(), NF_OK);
    ns_ChatBox *box = Make("chat");
    NETFunc::Transport internet(NETFunc::Internet);
    g_netfunc->SetTransport(&internet);
    NETFunc::Server at("127.0.0.1", server.Port());
    ASSERT_EQ(g_netfunc->SetServer(&at), NF_OK);
    ASSERT_EQ(g_netfunc->Login("ada", "ada-pw"), NF_OK);
    auto pump = [&] {
        while (NETFunc::Message *m = g_netfunc->GetMessage()) {
            g_netfunc->HandleMessage(m);
            delete m;
        }
    };
    ASSERT_TRUE(c.Until([&] {
        pump();
        return NETFunc::GetStatus() == NF_STATUS_LOGGED_IN;
    }));
    ASSERT_EQ(g_netfunc->Connect(), NF_OK);
    const NETFunc::Player *bo = nullptr;
    ASSERT_TRUE(c.Until([&] {
        pump();
        for (const NETFunc::Player &p : g_netfunc->Players())
            if (std::strcmp(p.GetName(), "bo") == 0)
                bo = &p;
        return bo != nullptr;
    }));
    NETFunc::Player target = *bo;

    mt7_TextField *field = box->GetInputField();
    ASSERT_NE(field, nullptr);
    auto type = [&](const char *text) {
        field->SetText(text, static_cast<unsigned long>(std::strlen(text)));
        field->GetAction()->Execute(field, 1, 0);
    };
    // Nothing typed, or only blanks: nothing goes, and Ada is told why.
    for (const char *blank : {"", "   ", " \xa0 "}) {
        type(blank);
        EXPECT_STREQ(field->GetRealText(), "") << '"' << blank << '"';
    }
    type("to all");
    box->SetGroup(true);   // no team: to everyone
    type("to my team");
    box->SetGroup(false);
    box->SetWhisper(true);
    type("to nobody");   // no target: dropped
    EXPECT_STREQ(field->GetRealText(), "");
    box->SetPlayer(&target);
    type("just for bo");
    box->SetWhisper(false);
    type("caf\xe9");   // as the field holds it: Latin-1
    const long before = box->NumItems();
    type(std::string(200, 'x').c_str());   // too long for the server
    ASSERT_TRUE(c.Until([&] {
        pump();
        return c[0].Chat().size() >= 4;
    }));
    EXPECT_EQ(c[0].Chat(), (std::vector<std::string>{"a:to all", "a:to my team", "r:just for bo", "a:caf\xc3\xa9"}));
    // Ada is told that her long line did not go.
    ASSERT_TRUE(c.Until([&] {
        pump();
        for (long row = before; row < box->NumItems(); ++row)
            if (Shown(box, row).find("too long") != std::string::npos)
                return true;
        return false;
    }));
    // Ada sees her own lines to everyone, with her name (after the word
    // on her long line, which never left).
    EXPECT_TRUE(c.Until([&] {
        pump();
        for (long row = 0; row < box->NumItems(); ++row)
            if (Shown(box, row) == "[ada:] to all")
                return true;
        return false;
    }));
    std::string all;
    for (long row = 0; row < box->NumItems(); ++row)
        all += Shown(box, row);
    int toldBlank = 0;
    for (size_t at = all.find("Nothing sent: the line is blank."); at != std::string::npos;
         at = all.find("Nothing sent: the line is blank.", at + 1))
        ++toldBlank;
    EXPECT_EQ(toldBlank, 3) << all;
}

}  // namespace
