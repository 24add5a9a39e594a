// A running shell for the front end's screen tests: the shell object built
// in the data tree (the packed project, archives and fonts that CMake makes)
// on the virtual X display, its interface up, with helpers that run passes
// of the menu loop, send mouse input through SDL's queue as a player would,
// and read the screen back.
#pragma once

#include <SDL.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cctype>
#include <cstring>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "common/core/ovu_base.h"
#include "common/core/ovu_control.h"
#include "common/core/ovu_mouse.h"
#include "common/core/ovu_shellui.h"
#include "common/core/ovu_window.h"
#include "host/data_transfer.h"
#include "host/win32_file.h"
#include "host/win32_time.h"
#include "shell/actions/mt7_uimaction.h"
#include "shell/screens/mt7_shellbase.h"
#include "shell/screens/mt7_textfield.h"

#include "tests/support/test_folders.h"

class ShellRunFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        char cwd[4096];
        ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
        home = cwd;
        ASSERT_EQ(chdir(MT7_BUILD_DATA_DIR), 0);
        mt7_SetWindowsDirectory(MT7_BUILD_DATA_DIR);
        transfer.reset(new DataTransfer());
        std::memset(transfer.get(), 0, sizeof(DataTransfer));
        mt7_uimAction::FreshHistory();
        mt7_uimActionEscape::b_showing = false;
        // The virtual display may refuse a connection for a moment while
        // other test programs come and go.
        int started = -1;
        for (int tries = 0; tries < 100 && started != 0; ++tries)
            if ((started = SDL_Init(SDL_INIT_VIDEO | SDL_INIT_NOPARACHUTE)) != 0)
                SDL_Delay(100);
        ASSERT_EQ(started, 0) << SDL_GetError();
        CreateOvuHeap();
    }
    void TearDown() override
    {
        if (shell)
            CloseShell();
        g_shellbase = nullptr;
        mt7_uimAction::FreshHistory();
        DestroyOvuHeap();
        SDL_Quit();
        mt7_SetWindowsDirectory(nullptr);
        if (!home.empty()) {
            EXPECT_EQ(chdir(home.c_str()), 0);
        }
    }

    // The shell object with its screen open; a configuration file's text
    // when one is given.
    SHELL_ERRCODE Open(const char *config = nullptr)
    {
        SHELL_ERRCODE err = -99;
        shell = new mt7_ShellBase(&err, nullptr, nullptr, mt7_ShellBase::kTitle, 640, 480, 16,
                                  transfer.get());
        EXPECT_EQ(err, SHELL_ERRCODE_SUCCESS);
        g_shellbase = shell;
        shell->InitializeAtts();
        if (config) {
            std::string file = home + "/shell_run_test.cfg";
            FILE *f = fopen(file.c_str(), "w");
            fputs(config, f);
            fclose(f);
            shell->LoadConfig(file.c_str());
            unlink(file.c_str());
        }
        return shell->Init();
    }
    // The menus end as shell_main ends them; the transfer block stays.
    void CloseShell()
    {
        shell->Shutdown();
        delete shell;
        shell = nullptr;
        g_shellbase = nullptr;
        mt7_uimAction::FreshHistory();
    }
    // The simulation stand-in ended the mission with `result`: the menus
    // open again, as the host opens them after a mission.
    void ReturnFromMission(GAME_RESULT result)
    {
        transfer->shellData.gameResult = result;
        ASSERT_EQ(Open(), SHELL_ERRCODE_SUCCESS);
        mt7_uimActionEntry entry(shell);
        entry.Execute(nullptr, 0, transfer->shellData.inGame);
        Settle();
    }
    ovu_ShellUi *Ui() const { return shell->GetUi(); }
    // One pass of the menu loop.
    void Pass()
    {
        Ui()->GetEvent();
        if (!Ui()->IsShutdown())
            Ui()->Update();
    }
    // Passes until the condition holds or ten seconds went by.
    bool PassUntil(const std::function<bool()> &done)
    {
        // Generous: a loaded two-core machine can take seconds for a pass,
        // and a state that comes returns at once.
        uint32_t deadline = GetTickCount() + 10000;
        while (!done()) {
            if (GetTickCount() > deadline)
                return false;
            Pass();
            SDL_Delay(1);
        }
        return true;
    }
    // Passes until the window shows (or is gone), as a click's answer
    // comes a few passes after the mouse thread handed the click over.
    bool ShownSoon(int window)
    {
        return PassUntil([&] { return shell->IsWindowShown(window) != 0; });
    }
    bool GoneSoon(int window)
    {
        return PassUntil([&] { return !shell->IsWindowShown(window); });
    }
    // Enough passes for the screen to show what the windows hold.
    void Settle()
    {
        for (int i = 0; i < 5; ++i)
            Pass();
    }
    // The screen position of a control's rectangle.
    tagRECT ScreenRect(int control) { return ScreenRect(shell->GetControl(control)); }
    static tagRECT ScreenRect(ovu_Control *c)
    {
        // ToScreen takes a rectangle in the control's parent's coordinates.
        tagRECT r = {static_cast<int>(c->X()), static_cast<int>(c->Y()),
                     static_cast<int>(c->X() + c->Width()), static_cast<int>(c->Y() + c->Height())};
        c->ToScreen(&r);
        return r;
    }
    // A player's click: the pointer moves there, presses and lets go; passes
    // run until the mouse thread has handed each step to the UI.
    void ClickAt(int x, int y)
    {
        PushMouse(SDL_MOUSEMOTION, x, y);
        MouseTaken();
        PushMouse(SDL_MOUSEBUTTONDOWN, x, y);
        MouseTaken();
        PushMouse(SDL_MOUSEBUTTONUP, x, y);
        MouseTaken();
    }
    // After a posted mouse event: waits (without passes, which would only
    // hold the thread up while they draw) until the mouse thread has gone
    // round twice, so it has taken the event and queued the state; then
    // passes for the UI to take the state and hand it to the windows (a
    // state held over when the windows change under it goes in the next
    // pass), and for the actions it starts to run. On a loaded machine the
    // thread can fall far behind a fixed number of passes.
    void MouseTaken()
    {
        ovu_Mouse *mouse = Ui()->TheMouse();
        if (mouse && mouse->IsRunning() && !mouse->IsSuspended()) {
            const uint32_t passes = mouse->ThreadPasses();
            const uint32_t deadline = GetTickCount() + 10000;
            while (mouse->ThreadPasses() < passes + 2 && GetTickCount() <= deadline)
                SDL_Delay(1);
            for (int i = 0; i < kPassesAfterMouse; ++i)
                Pass();
        } else {
            Wait(6);
        }
        if (posted) {
            posted->taken = GetTickCount();
            posted = nullptr;
        }
    }
    void ClickControl(int control) { ClickOn(shell->GetControl(control)); }
    // The player's click with the left or right button, through SDL's queue.
    void ClickWith(Uint8 button, const tagRECT &r)
    {
        const int x = (r.left + r.right) / 2, y = (r.top + r.bottom) / 2;
        PushMouse(SDL_MOUSEMOTION, x, y);
        MouseTaken();
        for (const Uint8 type : {Uint8(SDL_MOUSEBUTTONDOWN), Uint8(SDL_MOUSEBUTTONUP)}) {
            SDL_Event e{};
            e.type = type;
            e.button.button = button;
            e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
            e.button.x = static_cast<Uint16>(x);
            e.button.y = static_cast<Uint16>(y);
            if (type == SDL_MOUSEBUTTONDOWN)
                BeforePress(button, x, y);
            SDL_PushEvent(&e);
            MouseTaken();
        }
    }
    // A click in the middle of a control, one without a number of its own
    // too (a list's row).
    void ClickOn(ovu_Control *c)
    {
        tagRECT r = ScreenRect(c);
        ClickAt((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    }
    // A press of a button comes a double-click's time-out after that
    // button's last one was taken when a control under it was under the
    // last one too, as a player's separate clicks do: that control would
    // take the two for a double click (the controls that answer one apart
    // from a press are all controls, never windows). The last press was
    // stamped before the thread had gone round twice, this one after it is
    // posted.
    void BeforePress(Uint8 button, int x, int y)
    {
        Press &last = button == SDL_BUTTON_RIGHT ? lastRight : lastLeft;
        std::set<const ovu_Region *> under;
        if (Ui() && Ui()->GetUI())
            ControlsAt(Ui()->GetUI(), x, y, &under);
        bool again = false;
        for (const ovu_Region *c : under)
            again = again || last.under.count(c) != 0;
        if (again && last.taken) {
            const uint32_t deadline = last.taken + ovu_Region::kDefaultDoubleClickTimeOut;
            while (static_cast<int32_t>(GetTickCount() - deadline) < 0)
                SDL_Delay(1);
        }
        last.under = under;
        last.taken = 0;
        posted = &last;
    }
    // The shown controls whose rectangles hold the screen point, at every
    // depth below `region`.
    static void ControlsAt(const ovu_Region *region, int x, int y, std::set<const ovu_Region *> *found)
    {
        if (!region->ChildList())
            return;
        for (auto *l = region->ChildList()->GetHead(); l; l = l->next) {
            const ovu_Region *child = l->element;
            if (child->IsHidden())
                continue;
            if (auto *c = dynamic_cast<const ovu_Control *>(child)) {
                tagRECT r = {static_cast<int>(c->X()), static_cast<int>(c->Y()), static_cast<int>(c->X() + c->Width()),
                             static_cast<int>(c->Y() + c->Height())};
                c->ToScreen(&r);
                if (x >= r.left && x < r.right && y >= r.top && y < r.bottom)
                    found->insert(c);
            }
            ControlsAt(child, x, y, found);
        }
    }
    void PushMouse(Uint8 type, int x, int y)
    {
        SDL_Event e{};
        e.type = type;
        if (type == SDL_MOUSEMOTION) {
            e.motion.x = static_cast<Uint16>(x);
            e.motion.y = static_cast<Uint16>(y);
            e.motion.state = 0;
        } else {
            if (type == SDL_MOUSEBUTTONDOWN)
                BeforePress(SDL_BUTTON_LEFT, x, y);
            e.button.button = SDL_BUTTON_LEFT;
            e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
            e.button.x = static_cast<Uint16>(x);
            e.button.y = static_cast<Uint16>(y);
        }
        SDL_PushEvent(&e);
    }
    // Keys typed as a player types them ('\b' is Backspace, '\r' Return),
    // a pass after each; then passes until the text field `field` holds
    // `want`.
    bool TypeKeys(int field, const std::string &keys, const std::string &want)
    {
        TypeChars(keys);
        return PassUntil([&] { return TextOf(field) == want; });
    }
    // Each key pressed and let go, a pass after each.
    void TypeChars(const std::string &keys)
    {
        for (char c : keys) {
            SDL_Event e{};
            e.type = SDL_KEYDOWN;
            e.key.state = SDL_PRESSED;
            e.key.keysym.sym = c == '\b'   ? SDLK_BACKSPACE
                               : c == '\r' ? SDLK_RETURN
                                           : static_cast<SDLKey>(tolower(static_cast<unsigned char>(c)));
            e.key.keysym.unicode = static_cast<Uint16>(c);
            SDL_PushEvent(&e);
            e.type = SDL_KEYUP;
            e.key.state = SDL_RELEASED;
            SDL_PushEvent(&e);
            Pass();
        }
    }
    // A player's new text in a field: a click in it, what it held erased,
    // the text typed and ended with Return.
    bool TypeOver(int field, const std::string &text)
    {
        ClickControl(field);
        if (!PassUntil([&] { return ovu_Control::GetKeyboardFocus() == shell->GetControl(field); }))
            return false;
        const std::string erase(TextOf(field).size(), '\b');
        return TypeKeys(field, erase + text + "\r", text);
    }
    // What a text field holds as typed ("<no field>" without one).
    std::string TextOf(int field)
    {
        auto *f = dynamic_cast<mt7_TextField *>(shell->GetControl(field));
        return f ? f->GetRealText() : "<no field>";
    }
    // A name's text, empty for none.
    static std::string Text(const astring &s) { return s.string() ? s.string() : ""; }
    // A control's text ("<no control>" without one).
    std::string ControlText(int control)
    {
        ovu_Control *c = shell->GetControl(control);
        return c && c->GetText() ? c->GetText() : "<no control>";
    }
    void PushKey(SDLKey key, bool down)
    {
        SDL_Event e{};
        e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
        e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
        e.key.keysym.sym = key;
        SDL_PushEvent(&e);
    }
    // Passes spread over a few tens of milliseconds, so the mouse thread
    // takes the queued events between them.
    void Wait(int passes)
    {
        for (int i = 0; i < passes; ++i) {
            Pass();
            SDL_Delay(10);
        }
    }
    // Pixels of the screen inside r that differ from the background picture
    // (or from black where the screen shows none).
    long Drawn(const tagRECT &r)
    {
        SDL_Surface *screen = SDL_GetVideoSurface();
        if (!screen)
            return 0;
        SDL_LockSurface(screen);
        long n = 0;
        Uint32 first = Pixel(screen, r.left, r.top);
        for (int y = r.top; y < r.bottom; ++y)
            for (int x = r.left; x < r.right; ++x)
                n += Pixel(screen, x, y) != first;
        SDL_UnlockSurface(screen);
        return n;
    }
    // The screen's pixels inside r.
    std::vector<Uint32> Capture(const tagRECT &r)
    {
        std::vector<Uint32> out;
        SDL_Surface *screen = SDL_GetVideoSurface();
        if (!screen || r.right <= r.left || r.bottom <= r.top)
            return out;
        // Sized once and filled through a pointer: the tests capture whole
        // windows and every control of them, and the unoptimised test code
        // of the sanitizer build spent a tenth of a screen test growing the
        // vector a pixel at a time.
        out.resize(static_cast<size_t>(r.right - r.left) * static_cast<size_t>(r.bottom - r.top));
        Uint32 *next = out.data();
        SDL_LockSurface(screen);
        for (int y = r.top; y < r.bottom; ++y)
            for (int x = r.left; x < r.right; ++x)
                *next++ = Pixel(screen, x, y);
        SDL_UnlockSurface(screen);
        return out;
    }
    static long Differ(const std::vector<Uint32> &a, const std::vector<Uint32> &b)
    {
        long n = 0;
        for (size_t i = 0; i < a.size() && i < b.size(); ++i)
            n += a[i] != b[i];
        return n;
    }
    // Pixels of a window's rectangle that change when the window is hidden:
    // what the window itself puts on the screen over the background.
    long Visible(int window)
    {
        ovu_Window *w = shell->GetWindow(window);
        if (!w || w->IsHidden())
            return 0;
        return Covers(window, WindowRect(window));
    }
    // A window's rectangle on the screen.
    tagRECT WindowRect(int window)
    {
        ovu_Window *w = shell->GetWindow(window);
        if (!w)
            return {0, 0, 0, 0};
        return {static_cast<int>(w->X()), static_cast<int>(w->Y()), static_cast<int>(w->X() + w->Width()),
                static_cast<int>(w->Y() + w->Height())};
    }
    // Pixels of r that change when the window is hidden: how much of r the
    // window covers.
    long Covers(int window, const tagRECT &r)
    {
        std::vector<Uint32> shown = Capture(r);
        shell->HideWindow(window);
        Settle();
        std::vector<Uint32> hidden = Capture(r);
        shell->ShowWindow(window);
        Settle();
        return Differ(shown, hidden);
    }
    // The left edge of a list row, inside the row but left of its text:
    // where the chosen row's highlight shows and another row's does not.
    std::vector<Uint32> RowEdge(ovu_Control *row)
    {
        const tagRECT r = ScreenRect(row);
        return Capture({r.left + 1, r.top + 2, r.left + 4, r.bottom - 2});
    }
    // Only the chosen one of the rows stands out: its edge differs from
    // every other row's at every pixel, and the others look alike.
    void ExpectOnlyChosenHighlighted(const std::vector<ovu_Control *> &rows, size_t chosen)
    {
        ASSERT_LT(chosen, rows.size());
        const std::vector<Uint32> mark = RowEdge(rows[chosen]);
        std::vector<Uint32> plain;
        for (size_t i = 0; i < rows.size(); ++i) {
            if (i == chosen)
                continue;
            const std::vector<Uint32> edge = RowEdge(rows[i]);
            EXPECT_EQ(Differ(mark, edge), static_cast<long>(mark.size())) << "row " << chosen << " against " << i;
            if (plain.empty())
                plain = edge;
            EXPECT_EQ(edge, plain) << "row " << i << " is not plain";
        }
    }
    // Distinct pixel values among the pixels.
    static size_t Shades(const std::vector<Uint32> &pixels)
    {
        std::set<Uint32> seen(pixels.begin(), pixels.end());
        return seen.size();
    }
    static Uint32 Pixel(SDL_Surface *s, int x, int y)
    {
        if (x < 0 || y < 0 || x >= s->w || y >= s->h)
            return 0;
        auto *row = static_cast<Uint8 *>(s->pixels) + y * s->pitch;
        switch (s->format->BytesPerPixel) {
        case 2: return reinterpret_cast<Uint16 *>(row)[x];
        case 4: return reinterpret_cast<Uint32 *>(row)[x];
        default: return row[x * s->format->BytesPerPixel];
        }
    }
    void SaveScreen(const std::string &name)
    {
        if (SDL_Surface *screen = SDL_GetVideoSurface())
            SDL_SaveBMP(screen, (home + "/" + name).c_str());
    }

    // The passes after a mouse state is queued.
    static constexpr int kPassesAfterMouse = 6;

    std::string home;
    std::unique_ptr<DataTransfer> transfer;
    // A button's last press: the controls under it, and GetTickCount() once
    // it was taken (0 before).
    struct Press {
        std::set<const ovu_Region *> under;
        uint32_t taken = 0;
    };
    Press lastLeft, lastRight;
    Press *posted = nullptr;   // the press the next MouseTaken waits on
    mt7_ShellBase *shell = nullptr;
};
