// One screen of every widget kind, built from one layout file of our own
// (tests/ldl/data/testscreen.ldl) and driven by mouse states through the UI
// root and keys through the control holding the keyboard focus. The
// pictures the layout names are painted here into the test's folder.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

#include "common/core/ovu_blitter.h"
#include "common/core/ovu_image.h"
#include "common/core/ovu_memmap.h"
#include "common/core/ovu_ui.h"
#include "common/core/ovu_window.h"
#include "common/widgets/ovu_button.h"
#include "common/widgets/ovu_dropdown.h"
#include "common/widgets/ovu_hypertextbox.h"
#include "common/widgets/ovu_listbox.h"
#include "common/widgets/ovu_progressbar.h"
#include "common/widgets/ovu_switch.h"
#include "common/widgets/ovu_tab.h"
#include "common/widgets/ovu_textbox.h"
#include "common/widgets/ovu_textfield.h"
#include "host/win32_file.h"
#include "tests/common/controls_fixture.h"
#include "tests/common/test_images.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_folders.h"

namespace test_screen_test {

namespace {

using test_images::Rgb;

// Picture colours (0x00BBGGRR) and the files the layout names for them.
struct Picture {
    const char *file;
    unsigned int color;
};
const Picture kUp = {"ts_up.bmp", 0x00808080}, kDown = {"ts_down.bmp", 0x000000FF},
              kOff = {"ts_off.bmp", 0x00202020}, kOn = {"ts_on.bmp", 0x0000C000},
              kBlue = {"ts_blue.bmp", 0x00FF0000}, kYellow = {"ts_yellow.bmp", 0x0000FFFF},
              kSelect = {"ts_select.bmp", 0x00FFFF00};
const unsigned int kBarColor = 0x0000FF00;

// From the sources' folder the build lists (not this file's compiled-in
// name: an object from the compiler cache may name another clone's).
std::string LayoutFile()
{
    return std::string(MT7_SOURCE_DIR) + "/tests/ldl/data/testscreen.ldl";
}

struct Notice {
    unsigned long id, action, data;
};

class TestScreen : public ::testing::Test {
protected:
    static constexpr long kLeft = 20, kTop = 20;  // the window on the screen
    static constexpr const char *kDejaVu = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

    void SetUp() override
    {
        ASSERT_EQ(access(kDejaVu, R_OK), 0) << "fonts-dejavu-core is needed";
        for (const Picture &p : {kUp, kDown, kOff, kOn, kBlue, kYellow, kSelect})
            PaintPicture(p);
        dir.write("fonts/.keep", "");
        ASSERT_EQ(symlink(kDejaVu, dir.file("fonts/dejavusans.ttf").c_str()), 0);
        mt7_SetWindowsDirectory(dir.path().c_str());
        char cwd[4096];
        ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
        home = cwd;
        std::string layout = LayoutFile();
        ASSERT_EQ(chdir(dir.path().c_str()), 0);  // the layout names its pictures relatively

        OVU_ERRCODE err = -99;
        ui = new ovu_UI(&err, nullptr, nullptr, 640, 480, 16, const_cast<char *>(layout.c_str()));
        ASSERT_EQ(err, OVU_ERRCODE_SUCCESS);
        blitter.reset(new ovu_Blitter(&err));
        ui->RegisterObject(blitter.get());
        memMap.reset(new ovu_MemMap());
        ui->RegisterObject(memMap.get());
        ovu_Region::SetWhichSeesMouse(nullptr, 1);
        Build();
    }

    void TearDown() override
    {
        for (auto it = controls.rbegin(); it != controls.rend(); ++it) {
            if (window)
                window->RemoveControl((*it)->Id());
            delete *it;
        }
        for (ovu_Control *item : items)
            delete item;
        if (window) {
            ui->RemoveChild(window->Id());
            delete window;
        }
        delete ui;
        mt7_SetWindowsDirectory(nullptr);
        if (!home.empty()) {
            EXPECT_EQ(chdir(home.c_str()), 0);
        }
    }

    void PaintPicture(const Picture &p)
    {
        Rgb c{uint8_t(p.color & 0xFF), uint8_t((p.color >> 8) & 0xFF), uint8_t((p.color >> 16) & 0xFF)};
        std::vector<std::vector<Rgb>> rows(8, std::vector<Rgb>(8, c));
        dir.write(p.file, test_images::Bmp24(8, 8, rows));
    }

    template <class T>
    T *Add(T *control, OVU_ERRCODE err)
    {
        EXPECT_EQ(err, OVU_ERRCODE_SUCCESS) << control->Id();
        controls.push_back(control);
        window->AddControl(control);
        return control;
    }
    static char *Name(const char *block) { return const_cast<char *>(block); }

    // Every widget of the screen from its block; the lists get their rows here.
    void Build()
    {
        OVU_ERRCODE err = -99;
        window = new ovu_Window(&err, 1, Name("ts"), 16, OVU_WINDOW_TYPE_NORMAL);
        ASSERT_EQ(err, OVU_ERRCODE_SUCCESS);
        ui->AddChild(window);
        ok = Add(new ovu_Button(&err, 10, Name("ts.ok"), &Heard, this), err);
        mode = Add(new ovu_SwitchGroup(&err, 20, Name("ts.mode")), err);
        radioA = new ovu_Radio(&err, 21, Name("ts.mode.a"), &Heard, this);
        mode->AddSwitch(radioA);
        radioB = new ovu_Radio(&err, 22, Name("ts.mode.b"), &Heard, this);
        mode->AddSwitch(radioB);
        items.push_back(radioA);
        items.push_back(radioB);
        pages = Add(new ovu_TabGroup(&err, 30, Name("ts.pages")), err);
        tabOne = new ovu_Tab(&err, 31, Name("ts.pages.one"), &Heard, this);
        tabTwo = new ovu_Tab(&err, 32, Name("ts.pages.two"), &Heard, this);
        pages->AddTab(tabOne);
        pages->AddTab(tabTwo);
        items.push_back(tabOne);
        items.push_back(tabTwo);
        list = Add(new ovu_ListBox(&err, 40, Name("ts.list"), &Heard, this), err);
        const char *names[] = {"Able", "Baker", "Charlie", "Dog", "Easy", "Fox"};
        for (const char *n : names)
            list->AddItem(NewItem(n, 90));
        choice = Add(new ovu_DropDown(&err, 50, Name("ts.choice"), &Heard, this, 1), err);
        for (const char *n : {"Desert", "Forest", "Snow"})
            choice->AddItem(NewItem(n, 100));
        name = Add(new ovu_TextField(&err, 60, Name("ts.name"), &Heard, this), err);
        log = Add(new ovu_TextBox(&err, 70, Name("ts.log"), &Heard, this), err);
        help = Add(new ovu_HyperTextBox(&err, 80, Name("ts.help"), &Heard, this), err);
        progress = Add(new ovu_ProgressBar(&err, 90, Name("ts.progress")), err);
        log->AppendText(Name("Mission log"));
        help->SetHyperText("<c:255,0,0>Red alert");
        window->Show();
    }

    ovu_Item *NewItem(const char *text, long width)
    {
        OVU_ERRCODE err = -99;
        auto *item = new ovu_Item(1, &err, 1000 + items.size(), 0, 0, width, 20, nullptr, nullptr);
        EXPECT_EQ(err, OVU_ERRCODE_SUCCESS);
        item->SetText(text, static_cast<unsigned long>(strlen(text)));
        item->SetTextFont(const_cast<char *>("dejavusans.ttf"));
        item->SetTextFontSize(12);
        items.push_back(item);
        return item;
    }

    // What the screen does with its widgets' reports: the button advances
    // the progress bar, Enter in the name field writes the name to the log.
    static void Heard(ovu_Control *control, unsigned long action, unsigned long data, void *cookie)
    {
        auto *screen = static_cast<TestScreen *>(cookie);
        screen->heard.push_back({control->Id(), action, data});
        if (control == screen->ok && action == OVU_BUTTON_ACTION_CLICK)
            screen->progress->SetCurValue(screen->progress->GetCurValue() + 25);
        if (control == screen->name && action == OVU_TEXTFIELD_ACTION_ENTER) {
            char text[64];
            screen->name->GetFieldText(text, sizeof text);
            screen->log->AppendText(text);
        }
    }
    std::vector<unsigned long> ActionsOf(unsigned long id) const
    {
        std::vector<unsigned long> out;
        for (const Notice &n : heard)
            if (n.id == id)
                out.push_back(n.action);
        return out;
    }

    // ---- input ----
    OVU_ERRCODE Mouse(long x, long y, bool left)
    {
        ovu_MouseEvent e{};
        e.x = int32_t(kLeft + x);
        e.y = int32_t(kTop + y);
        e.lbutton = left;
        e.time = clock += 10;
        return ui->HandleMouseEvents(1, &e);
    }
    // A full click at window point (x, y), well apart from the last one.
    void Click(long x, long y)
    {
        clock += 1000;
        Mouse(x, y, false);
        Mouse(x, y, true);
        Mouse(x, y, false);
    }
    void Type(const char *keys)
    {
        for (const char *k = keys; *k; ++k)
            for (uint32_t down : {1u, 0u}) {
                const uint32_t code = static_cast<unsigned char>(*k);
                ovu_KeyboardEvent e{code, down, clock += 10, code, {}};
                if (ovu_Control *focus = ovu_Control::GetKeyboardFocus())
                    focus->HandleKeyboardEvent(&e);
            }
    }

    // ---- pixels of the window's surface, in window coordinates ----
    ovu_Surface *Drawn()
    {
        window->Draw(nullptr, 0, 0);
        return window->TheSurface();
    }
    bool Is(long x, long y, unsigned int color) { return IsColorOn(Drawn(), x, y, color); }
    long Ink(long left, long top, long right, long bottom, unsigned int background)
    {
        ovu_Surface *s = Drawn();
        long n = 0;
        for (long y = top; y < bottom; ++y)
            for (long x = left; x < right; ++x)
                n += !IsColorOn(s, x, y, background);
        return n;
    }
    long InkOf(long left, long top, long right, long bottom, unsigned int color)
    {
        ovu_Surface *s = Drawn();
        long n = 0;
        for (long y = top; y < bottom; ++y)
            for (long x = left; x < right; ++x)
                n += IsColorOn(s, x, y, color);
        return n;
    }

    Temp_Dir dir;
    std::string home;
    ovu_UI *ui = nullptr;
    std::unique_ptr<ovu_Blitter> blitter;
    std::unique_ptr<ovu_MemMap> memMap;
    ovu_Window *window = nullptr;
    std::vector<ovu_Control *> controls;
    std::vector<ovu_Control *> items;  // owned children that are no window controls
    ovu_Button *ok = nullptr;
    ovu_SwitchGroup *mode = nullptr;
    ovu_Radio *radioA = nullptr, *radioB = nullptr;
    ovu_TabGroup *pages = nullptr;
    ovu_Tab *tabOne = nullptr, *tabTwo = nullptr;
    ovu_ListBox *list = nullptr;
    ovu_DropDown *choice = nullptr;
    ovu_TextField *name = nullptr;
    ovu_TextBox *log = nullptr;
    ovu_HyperTextBox *help = nullptr;
    ovu_ProgressBar *progress = nullptr;
    std::vector<Notice> heard;
    uint32_t clock = 10000;
};

TEST_F(TestScreen, EveryWidgetIsBuiltFromTheLayoutAndDrawn)
{
    EXPECT_TRUE(Is(12, 12, kUp.color));                 // button up
    EXPECT_TRUE(Is(82, 12, kOn.color));                 // radio a on
    EXPECT_TRUE(Is(112, 12, kOff.color));               // radio b off
    EXPECT_EQ(mode->WhichIsSelected(), radioA->Id());
    EXPECT_TRUE(tabOne->IsSelected());
    EXPECT_GT(InkOf(150, 22, 250, 52, kBlue.color), 2000);  // the first tab's pane
    EXPECT_EQ(InkOf(0, 0, 400, 300, kYellow.color), 0);
    EXPECT_EQ(list->NumItems(), 6);
    EXPECT_EQ(list->ItemsPerHeight(), 4);
    EXPECT_EQ(list->GetHeader()->NumChildren(), 2);     // the header's headings
    EXPECT_EQ(list->Columns(), 2);
    EXPECT_GT(InkOf(10, 66, 160, 80, kOff.color), 1000);  // above the rows
    EXPECT_GT(Ink(10, 80, 150, 160, 0), 100);           // the rows' names
    EXPECT_GT(Ink(180, 120, 300, 140, 0), 20);          // the field's text
    char text[16];
    name->GetFieldText(text, sizeof text);
    EXPECT_STREQ(text, "pilot");
    EXPECT_GT(Ink(10, 180, 190, 230, 0), 20);           // the log's line
    EXPECT_GT(Ink(200, 180, 380, 230, 0), 20);          // the help text
    EXPECT_GT(InkOf(200, 180, 380, 230, 0x000000FF), 5);  // in red
    EXPECT_GT(InkOf(10, 250, 210, 266, kBarColor), 0);  // the bar, a quarter full
    EXPECT_EQ(InkOf(110, 250, 210, 266, kBarColor), 0);
}

TEST_F(TestScreen, TheWidgetsAnswerTheMouseAndTheKeys)
{
    // The button: pressed it shows its down picture; the click advances the bar.
    long bar = InkOf(10, 250, 210, 266, kBarColor);
    clock += 1000;
    Mouse(20, 20, false);
    Mouse(20, 20, true);
    EXPECT_TRUE(Is(12, 12, kDown.color));
    Mouse(20, 20, false);
    EXPECT_TRUE(Is(12, 12, kUp.color));
    EXPECT_EQ(ActionsOf(ok->Id()).back(), unsigned(OVU_BUTTON_ACTION_CLICK));
    EXPECT_EQ(progress->GetCurValue(), 50);
    EXPECT_GT(InkOf(10, 250, 210, 266, kBarColor), bar);

    // The second radio takes the group's selection from the first.
    Click(120, 20);
    EXPECT_EQ(mode->WhichIsSelected(), radioB->Id());
    EXPECT_TRUE(Is(112, 12, kOn.color));
    EXPECT_TRUE(Is(82, 12, kOff.color));

    // The second tab shows its own pane instead of the first one's.
    long tabX = pages->X() + tabTwo->X(), tabY = pages->Y() + tabTwo->Y();
    Click(tabX + 10, tabY + 5);
    EXPECT_TRUE(tabTwo->IsSelected());
    EXPECT_FALSE(tabOne->IsSelected());
    EXPECT_GT(InkOf(150, 22, 300, 52, kYellow.color), 2000);
    EXPECT_EQ(InkOf(0, 0, 400, 300, kBlue.color), 0);

    // A row of the list: selected, reported and drawn over the select picture.
    heard.clear();
    Click(20, 80 + 30);
    EXPECT_EQ(list->GetSelectedItemIndex(), 1);
    ASSERT_FALSE(ActionsOf(list->Id()).empty());
    EXPECT_EQ(ActionsOf(list->Id()).back(), unsigned(OVU_LISTBOX_ACTION_SELECT));
    EXPECT_GT(InkOf(10, 100, 140, 120, kSelect.color), 20);
    EXPECT_EQ(InkOf(10, 80, 140, 100, kSelect.color), 0);
    // Its ranger's increment button scrolls one row.
    ovu_Ranger *ranger = list->GetVerticalRanger();
    ovu_Button *down = ranger->GetIncrementYButton();
    ASSERT_NE(down, nullptr);
    Click(list->X() + ranger->X() + down->X() + down->Width() / 2,
          list->Y() + ranger->Y() + down->Y() + down->Height() / 2);
    EXPECT_EQ(ranger->GetValueY(), 1);
    EXPECT_TRUE(list->GetItemByIndex(0)->IsHidden());
    EXPECT_FALSE(list->GetItemByIndex(4)->IsHidden());

    // The drop-down: its button opens the list window, a row there is chosen.
    ovu_Button *open = choice->GetButton();
    ASSERT_NE(open, nullptr);
    Click(choice->X() + open->X() + 5, choice->Y() + open->Y() + 5);
    ASSERT_TRUE(choice->IsListShown());
    ovu_Window *popup = choice->GetListBoxWindow();
    clock += 1000;
    for (bool left : {false, true, false}) {
        ovu_MouseEvent e{};
        e.x = int32_t(popup->X() + 10);
        e.y = int32_t(popup->Y() + 30);  // the second row
        e.lbutton = left;
        e.time = clock += 10;
        ui->HandleMouseEvents(1, &e);
    }
    EXPECT_EQ(choice->GetSelectedItem(), 1);
    EXPECT_FALSE(choice->IsListShown());

    // The text field: a press at its end, a typed digit, Enter logs the name.
    Click(name->X() + name->Width() - 2, name->Y() + 10);
    EXPECT_EQ(ovu_Control::GetKeyboardFocus(), name);
    Type("7\t\r");
    char text[16];
    name->GetFieldText(text, sizeof text);
    EXPECT_STREQ(text, "pilot7");
    // Besides the pointer's coming over it (action 0), the field reports
    // only Enter.
    std::vector<unsigned long> reports = ActionsOf(name->Id());
    reports.erase(std::remove(reports.begin(), reports.end(), 0ul), reports.end());
    EXPECT_EQ(reports, std::vector<unsigned long>{OVU_TEXTFIELD_ACTION_ENTER});
    EXPECT_EQ(log->GetLineCount(), 2);
}

}  // namespace

}  // namespace test_screen_test
