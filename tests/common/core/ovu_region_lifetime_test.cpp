// Mouse dispatch against a changing tree: a callback that destroys its own
// control (or the whole window) must leave the dispatch untouched by it, and
// the first state after a change made between passes reaches every region.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/widgets/ovu_button.h"
#include "tests/common/widgets_fixture.h"

namespace {

// What the callback below tears down, and on which notice.
struct Teardown {
    unsigned long onAction = OVU_BUTTON_ACTION_CLICK;
    ovu_Window *window = nullptr;     // removed from the root and destroyed
    ovu_Button *button = nullptr;     // removed from its window and destroyed
    int calls = 0;
};

void TearDownOnNotice(ovu_Control *control, unsigned long action, unsigned long, void *cookie)
{
    Teardown *t = static_cast<Teardown *>(cookie);
    if (action != t->onAction)
        return;
    ++t->calls;
    if (t->button) {
        if (ovu_Region *parent = control->GetParent())
            parent->RemoveChild(control->Id());
        delete t->button;
        t->button = nullptr;
    }
    if (t->window) {
        g_ui->RemoveChild(t->window->Id());
        delete t->window;
        t->window = nullptr;
    }
}

class RegionLifetimeTest : public WidgetsFixture {
protected:
    // A test whose callback destroyed the window leaves none to take down.
    void TearDown() override
    {
        if (window)
            WidgetsFixture::TearDown();
        else
            ControlsFixture::TearDown();
    }

    ovu_Button *AddButton(Teardown *t, long x = 10, long y = 10)
    {
        OVU_ERRCODE err = -99;
        ovu_Button *b = new ovu_Button(&err, 7, x, y, 40, 20, TearDownOnNotice, t);
        EXPECT_EQ(err, OVU_ERRCODE_SUCCESS);
        window->AddControl(b);
        return b;
    }
};

struct LifetimeCase {
    const char *name;
    unsigned long onAction;
    bool destroyWindow;
};

class DestroyingCallbackTest : public RegionLifetimeTest,
                               public ::testing::WithParamInterface<LifetimeCase> {};

// Under the address sanitizer any touch of the destroyed objects fails.
TEST_P(DestroyingCallbackTest, DispatchNeverTouchesWhatTheCallbackDestroyed)
{
    Teardown t;
    t.onAction = GetParam().onAction;
    t.button = AddButton(&t);
    if (GetParam().destroyWindow) {
        t.window = window;
        window = nullptr;  // the callback owns it now
    }
    ovu_Window *w = t.window ? t.window : window;
    long wx = w->X(), wy = w->Y();
    Send(int(wx) + 20, int(wy) + 20, false, 1000);
    // Press and release in one batch: the rest of the batch still runs.
    ovu_MouseEvent batch[] = {Mouse(int(wx) + 20, int(wy) + 20, true, 1100),
                              Mouse(int(wx) + 20, int(wy) + 20, false, 1200),
                              Mouse(int(wx) + 25, int(wy) + 20, false, 1300)};
    ui->HandleMouseEvents(3, batch);
    EXPECT_EQ(t.calls, 1);
    EXPECT_EQ(t.button, nullptr);
    EXPECT_EQ(ovu_Control::GetMouseOwnership(), nullptr);
    // The tree goes on working.
    Send(30, 30, true, 2000);
    Send(30, 30, false, 2100);
    if (!GetParam().destroyWindow) {
        EXPECT_EQ(window->NumChildren(), 0);
        window = w;
    } else {
        window = nullptr;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Notices, DestroyingCallbackTest,
    ::testing::Values(LifetimeCase{"ButtonOnPress", OVU_BUTTON_ACTION_DOWN, false},
                      LifetimeCase{"ButtonOnClick", OVU_BUTTON_ACTION_CLICK, false},
                      LifetimeCase{"WindowOnPress", OVU_BUTTON_ACTION_DOWN, true},
                      LifetimeCase{"WindowOnClick", OVU_BUTTON_ACTION_CLICK, true}),
    [](const ::testing::TestParamInfo<LifetimeCase> &info) { return std::string(info.param.name); });

// The auto-repeat notice comes from the callback run before the children
// are compared; a button destroyed there is not compared any more.
TEST_F(RegionLifetimeTest, DestroyedOnAutoRepeat)
{
    Teardown t;
    t.onAction = OVU_BUTTON_ACTION_DOWN;
    t.button = AddButton(&t);
    Hover(20, 20, 1000);
    At(20, 20, true, 1100);
    EXPECT_EQ(t.calls, 1);  // the press itself destroyed it
    EXPECT_EQ(t.button, nullptr);
    At(21, 20, true, 3000);
    At(21, 20, false, 3100);
}

// The same for a click by the keyboard: Return presses, its release clicks.
TEST_F(RegionLifetimeTest, DestroyedByAKeyboardClick)
{
    Teardown t;
    t.button = AddButton(&t);
    t.button->SetKeyboardFocus();
    Key(t.button, ovu_Button::kKeyReturn, true, 1000);
    EXPECT_EQ(t.calls, 0);
    ovu_KeyboardEvent up{ovu_Button::kKeyReturn, 0, 1100, 0, {}};
    EXPECT_EQ(t.button->HandleKeyboardEvent(&up), OVU_ERRCODE_HANDLED);
    EXPECT_EQ(t.calls, 1);
    EXPECT_EQ(t.button, nullptr);
    EXPECT_EQ(ovu_Control::GetKeyboardFocus(), nullptr);
}

// A region that logs its own move handlers.
class Logger : public ovu_Region {
public:
    Logger(unsigned long id, long x, long y, long w, long h, std::vector<std::string> *log)
        : ovu_Region(&err, id, x, y, w, h), log(log)
    {
    }
    OVU_ERRCODE MouseMoveOver(ovu_MouseEvent *e) override
    {
        log->push_back(std::to_string(Id()) + ":over");
        return ovu_Region::MouseMoveOver(e);
    }
    OVU_ERRCODE MouseMoveInside(ovu_MouseEvent *e) override
    {
        log->push_back(std::to_string(Id()) + ":inside");
        return ovu_Region::MouseMoveInside(e);
    }
    OVU_ERRCODE err = -99;
    std::vector<std::string> *log;
};

TEST_F(RegionLifetimeTest, TheFirstStateAfterAChangeBetweenPassesReachesEveryRegion)
{
    std::vector<std::string> log;
    ui->RemoveChild(window->Id());
    Logger frame(20, 0, 0, 300, 300, &log), first(21, 10, 10, 50, 50, &log), second(22, 10, 10, 50, 50, &log);
    frame.AddChild(&first);
    ui->AddChild(&frame);
    Send(15, 15, false, 1000);
    // Each of the two changes is made between passes: one to the window's
    // children, one to the root's windows.
    frame.AddChild(&second);
    ui->AddChild(window);
    log.clear();
    Send(16, 15, false, 1100);
    EXPECT_EQ(log, (std::vector<std::string>{"21:inside", "22:over", "20:inside"}));
    ui->RemoveChild(frame.Id());
}

TEST_F(RegionLifetimeTest, IdleReachesEveryWindowAfterAWindowWasAdded)
{
    struct Idler : ovu_Window {
        Idler(unsigned long id, int *count) : ovu_Window(&err, id, 0, 0, 10, 10, 16, 0), count(count) {}
        OVU_ERRCODE Idle() override
        {
            ++*count;
            return OVU_ERRCODE_SUCCESS;
        }
        OVU_ERRCODE err = -99;
        int *count;
    };
    int idled = 0;
    Idler back(30, &idled), front(31, &idled);
    ui->AddChild(&back);
    ui->AddChild(&front);
    ui->Idle(nullptr);
    EXPECT_EQ(idled, 2);
    ui->RemoveChild(back.Id());
    ui->RemoveChild(front.Id());
}

}  // namespace
