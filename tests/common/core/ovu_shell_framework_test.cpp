// The shell framework: device bring-up and tear-down order, the main loop
// driven by synthetic SDL events, the event pump's filtering and caps-lock
// handling, and the paths taken without a sound card or a joystick.
#include <SDL/SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "common/core/ovu_audiomanager.h"
#include "common/core/ovu_joystick.h"
#include "common/core/ovu_mouse.h"
#include "common/core/ovu_moviemanager.h"
#include "common/core/ovu_shellbase.h"
#include "common/core/ovu_shellui.h"
#include "common/core/ovu_ui.h"
#include "common/core/ovu_window.h"
#include "host/mt7_log.h"
#include "host/win32_winproc.h"
#include "tests/common/controls_fixture.h"
#include "tests/support/wait_until.h"

namespace {

// Records every step and every event it is handed; individual steps can be
// made to fail, the hooks to swallow or end things.
class Recording_ShellUi : public ovu_ShellUi {
public:
    using ovu_ShellUi::ovu_ShellUi;

    // A step is recorded before its failure is tested, so a failing step is in the list too.
    std::vector<std::string> steps;
    std::vector<SDL_Event> handled;
    // Only the message number is kept, for messages that arrive without an SDL event.
    std::vector<unsigned int> posted;
    std::string failStep;
    SHELL_ERRCODE failCode = 0;
    bool hijackQuit = false;
    // Key presses go to the control with the keyboard focus, as the
    // shell's hook hands them.
    bool keysToFocus = false;
    // Compared with the key's unicode value; 0 turns the check off.
    char shutdownOnKey = 0;
    // 0 means no limit. A test that pushes nothing to end the loop has to set it, or Start would
    // not return.
    int turnLimit = 0;
    int turns = 0;
    // Index 0 counts the calls made without an event, index 1 those made with one.
    int keepAlives[2] = {0, 0};

// Overrides one step: the name is stored as text, and a step matching failStep returns failCode
// without running the real one, so its device is not made or released. Other steps go on to the
// base class.
#define RECORD_STEP(name)                                            \
    SHELL_ERRCODE name() override                                    \
    {                                                                \
        steps.push_back(#name);                                      \
        if (failStep == #name)                                       \
            return failCode;                                         \
        return ovu_ShellUi::name();                                  \
    }
    RECORD_STEP(InitScreen)
    RECORD_STEP(ShutdownScreen)
    RECORD_STEP(InitUI)
    RECORD_STEP(ShutdownUI)
    RECORD_STEP(InitMemMap)
    RECORD_STEP(ShutdownMemMap)
    RECORD_STEP(InitBlitter)
    RECORD_STEP(ShutdownBlitter)
    RECORD_STEP(InitAudioManager)
    RECORD_STEP(ShutdownAudioManager)
    RECORD_STEP(InitMovieManager)
    RECORD_STEP(ShutdownMovieManager)
    RECORD_STEP(InitKeyboard)
    RECORD_STEP(ShutdownKeyboard)
    RECORD_STEP(InitJoystick)
    RECORD_STEP(ShutdownJoystick)
    RECORD_STEP(InitMouse)
    RECORD_STEP(ShutdownMouse)
    RECORD_STEP(ActivateMouse)
    RECORD_STEP(DeactivateMouse)
#undef RECORD_STEP

    SHELL_ERRCODE HijackEvent(SDL_Surface *, unsigned int, unsigned short, SDL_Event *event) override
    {
        // A message posted to the window comes without an SDL event.
        if (keysToFocus && event && event->type == SDL_KEYDOWN) {
            // With no focused control the key is left unhandled and goes on to HandleEvent.
            ovu_Control *focus = ovu_Control::GetKeyboardFocus();
            if (!focus)
                return OVU_ERRCODE_UNHANDLED;
            ovu_KeyboardEvent record{};
            record.key = event->key.keysym.sym;
            record.character = event->key.keysym.unicode;
            record.keydown = 1;
            return focus->HandleKeyboardEvent(&record);
        }
        // The conditional applies to the whole && chain, so only a quit event with hijackQuit set
        // counts as handled; a null event falls through as unhandled.
        return hijackQuit && event && event->type == SDL_QUIT ? OVU_ERRCODE_HANDLED : OVU_ERRCODE_UNHANDLED;
    }
    SHELL_ERRCODE HandleEvent(SDL_Surface *, unsigned int message, unsigned short, SDL_Event *event) override
    {
        if (!event) {
            posted.push_back(message);
            return OVU_ERRCODE_HANDLED;
        }
        // The event is copied, since the caller's record may be reused for the next one. It is
        // stored before the shutdown request, so the key that ends the loop is recorded too.
        handled.push_back(*event);
        if (shutdownOnKey && event->type == SDL_KEYDOWN && event->key.keysym.unicode == shutdownOnKey)
            RequestShutdown();
        return OVU_ERRCODE_HANDLED;
    }
    void KeepAlive(int gotEvent) override { ++keepAlives[gotEvent ? 1 : 0]; }
    SHELL_ERRCODE Update() override
    {
        // The turn is counted before the limit is tested, so a limit of 3 requests shutdown during
        // the third turn. The real Update still runs in that turn.
        ++turns;
        if (turnLimit && turns >= turnLimit)
            RequestShutdown();
        return ovu_ShellUi::Update();
    }
};

class Recording_ShellBase : public ovu_ShellBase {
public:
    Recording_ShellBase(SHELL_ERRCODE *err)
        : ovu_ShellBase(err, nullptr, nullptr, "test", 640, 480, 16, 2, 2, 2)
    {
    }
    // Called from Init. The prepare hook runs once the object exists but before its devices come
    // up, which is what lets a test choose a failing step or set a turn limit in time.
    SHELL_ERRCODE CreateShellUi(void *hinstance, SDL_Surface *surface, const char *name, long width,
                                long height, long bpp, int rebuildMouse) override
    {
        ++created;
        SHELL_ERRCODE err = -99;
        m_ui = new Recording_ShellUi(&err, hinstance, surface, this, name, width, height, bpp,
                                     rebuildMouse);
        if (prepare)
            prepare(Ui());
        return err;
    }
    // The unchecked cast holds because CreateShellUi makes no other type; it passes a null pointer
    // through when there is no shell UI.
    Recording_ShellUi *Ui() const { return static_cast<Recording_ShellUi *>(GetUi()); }

    int created = 0;
    void (*prepare)(Recording_ShellUi *) = nullptr;
};

// The context is the vector given to mt7_log_set_sink, so the sink must be reset before that
// vector goes away.
void LogSink(int, const char *line, void *context)
{
    static_cast<std::vector<std::string> *>(context)->push_back(line);
}

// Builds a key event with the type set both in the union's own field and in the key record.
// Characters from 128 up get key symbol 0 and are carried by the unicode field alone.
SDL_Event Key(Uint8 type, Uint16 unicode, SDLMod mod = KMOD_NONE)
{
    SDL_Event e{};
    e.type = type;
    e.key.type = type;
    e.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
    e.key.keysym.sym = static_cast<SDLKey>(unicode < 128 ? unicode : 0);
    e.key.keysym.unicode = unicode;
    e.key.keysym.mod = mod;
    return e;
}

// SDL copies the event into its queue, so the by-value parameter may end here. A failed assertion
// leaves only this helper, not the calling test.
void Push(SDL_Event e) { ASSERT_EQ(SDL_PushEvent(&e), 0); }

class ShellFrameworkTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO | SDL_INIT_JOYSTICK), 0) << SDL_GetError();
        // Starting SDL may queue events of its own; they are dropped so that tests count only what
        // they push.
        Drain();
    }
    void TearDown() override
    {
        // Tests that delete the shell themselves must set it to null. Shutdown may already have
        // been called, and a second call with no shell UI succeeds. The globals are checked after
        // the delete, and SDL goes last because the shell's devices use it.
        if (shell)
            shell->Shutdown();
        delete shell;
        EXPECT_EQ(ovu_ShellUi::activeShellUi, nullptr);
        EXPECT_EQ(g_ui, nullptr);
        mt7_log_set_sink(nullptr, nullptr);
        SDL_Quit();
    }
    static void Drain()
    {
        SDL_Event e;
        while (SDL_PollEvent(&e)) {
        }
    }
    // Sets the hook between construction and Init, because Init is what creates the shell UI. It
    // does not check that all devices came up, so a test with a failing step can use it as well.
    void Bring(void (*prepare)(Recording_ShellUi *) = nullptr)
    {
        SHELL_ERRCODE err = -99;
        shell = new Recording_ShellBase(&err);
        ASSERT_EQ(err, SHELL_ERRCODE_SUCCESS);
        shell->prepare = prepare;
        ASSERT_EQ(shell->Init(), SHELL_ERRCODE_SUCCESS);
        ASSERT_NE(shell->Ui(), nullptr);
    }

    Recording_ShellBase *shell = nullptr;
};

const std::vector<std::string> kBringUp = {
    "InitScreen",   "InitUI",       "InitMemMap", "InitBlitter", "InitAudioManager",
    "InitMovieManager", "InitKeyboard", "InitJoystick", "InitMouse",   "ActivateMouse"};
// The exact mirror of kBringUp, so a device goes down before the ones that came up ahead of it.
const std::vector<std::string> kTearDown = {
    "DeactivateMouse",      "ShutdownMouse",       "ShutdownJoystick", "ShutdownKeyboard",
    "ShutdownMovieManager", "ShutdownAudioManager", "ShutdownBlitter", "ShutdownMemMap",
    "ShutdownUI",           "ShutdownScreen"};

TEST_F(ShellFrameworkTest, DevicesComeUpInOrderRegisteredWithTheRootAndGoDownInReverse)
{
    Bring();
    Recording_ShellUi *ui = shell->Ui();
    EXPECT_EQ(ui->steps, kBringUp);
    EXPECT_EQ(ovu_ShellUi::activeShellUi, ui);
    EXPECT_TRUE(ui->IsWindowSetUp());
    ASSERT_NE(g_ui, nullptr);
    // The root the shell made is also the global one, and each device must be known to both under
    // the same pointer.
    EXPECT_EQ(g_ui, ui->GetUI());
    EXPECT_NE(dynamic_cast<ovu_SdlUI *>(g_ui), nullptr);
    EXPECT_EQ(g_ui->TheMemMap(), ui->TheMemMap());
    EXPECT_EQ(g_ui->TheBlitter(), ui->TheBlitter());
    EXPECT_EQ(g_ui->TheAudioManager(), ui->TheAudioManager());
    EXPECT_EQ(g_ui->TheMovieManager(), ui->TheMovieManager());
    EXPECT_EQ(g_ui->TheKeyboard(), ui->TheKeyboard());
    EXPECT_EQ(g_ui->TheJoystick(), ui->TheJoystick());
    EXPECT_EQ(g_ui->TheMouse(), ui->TheMouse());
    ASSERT_NE(ui->TheMouse(), nullptr);
    EXPECT_TRUE(ui->TheMouse()->IsRunning());
    // The screen is SDL's video surface.
    ASSERT_NE(SDL_GetVideoSurface(), nullptr);
    EXPECT_EQ(SDL_GetVideoSurface()->w, 640);
    EXPECT_EQ(g_ui->Width(), 640);

    // Clearing the list leaves only the tear-down steps to compare.
    ui->steps.clear();
    EXPECT_EQ(ui->ShutdownInterface(), SHELL_ERRCODE_SUCCESS);
    EXPECT_EQ(ui->steps, kTearDown);
    EXPECT_EQ(ovu_ShellUi::activeShellUi, nullptr);
    EXPECT_EQ(g_ui, nullptr);
    EXPECT_EQ(ui->TheMouse(), nullptr);
    EXPECT_EQ(ui->TheMovieManager(), nullptr);
    EXPECT_FALSE(ui->IsWindowSetUp());
}

TEST_F(ShellFrameworkTest, TheFirstFailingStepEndsTheBringUpButASoundFailureOnlyIsLogged)
{
    // stepsRun counts the failing step itself: InitUI is second in the order, so 2, and
    // InitJoystick is eighth, so 8. An InitAudioManager failure gives result 0 and all 10 steps,
    // while ActivateMouse fails as the tenth and still leaves the shell inactive.
    struct Case {
        const char *step;
        SHELL_ERRCODE code;
        SHELL_ERRCODE result;
        size_t stepsRun;
        bool active;
    };
    const Case cases[] = {
        {"InitUI", 49, 49, 2, false},
        {"InitMemMap", 3, 3, 3, false},
        {"InitAudioManager", 3, 0, 10, true},
        {"InitJoystick", 12, 12, 8, false},
        {"ActivateMouse", 46, 46, 10, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.step);
        std::vector<std::string> log;
        mt7_log_set_sink(LogSink, &log);
        // Bring takes a plain function pointer, so its lambda cannot capture the case. A static
        // variable can be used without a capture.
        static const Case *current;
        current = &c;
        Bring([](Recording_ShellUi *ui) {
            ui->failStep = current->step;
            ui->failCode = current->code;
        });
        Recording_ShellUi *ui = shell->Ui();
        // Init leaves the interface's code to the derived shell.
        EXPECT_EQ(ui->steps.size(), c.stepsRun);
        // A bring-up that stopped early must not leave the shell UI as the active one.
        EXPECT_EQ(ovu_ShellUi::activeShellUi != nullptr, c.active);
        bool soundLine = false;
        for (const std::string &line : log)
            soundLine |= line.find("starting without sound") != std::string::npos;
        EXPECT_EQ(soundLine, std::string(c.step) == "InitAudioManager");
        // The code itself, from a second bring-up on a fresh shell UI.
        ui->ShutdownInterface();
        // failStep is still set on this object, so the second bring-up stops at the same step and
        // returns its code.
        ui->steps.clear();
        EXPECT_EQ(ui->InitInterface(), c.result);
        shell->Shutdown();
        delete shell;
        // Stops TearDown from deleting the shell a second time. The sink is reset next, before the
        // log vector goes out of scope.
        shell = nullptr;
        mt7_log_set_sink(nullptr, nullptr);
        EXPECT_EQ(g_ui, nullptr);
    }
}

TEST_F(ShellFrameworkTest, WithoutASoundCardOrAJoystickTheInterfaceStillComesUp)
{
    // An audio driver that does not exist: the mixer cannot open.
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    const char *saved = getenv("SDL_AUDIODRIVER");
    // A copy is needed because setenv may invalidate the pointer getenv returned.
    std::string keep = saved ? saved : "";
    setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    Bring();
    if (saved)
        setenv("SDL_AUDIODRIVER", keep.c_str(), 1);
    Recording_ShellUi *ui = shell->Ui();
    EXPECT_EQ(ui->steps, kBringUp);
    EXPECT_EQ(ovu_ShellUi::activeShellUi, ui);
    // The manager object exists even with no sound; UsingAudio is what tells the two states apart.
    ASSERT_NE(ui->TheAudioManager(), nullptr);
    EXPECT_EQ(ui->TheAudioManager()->UsingAudio(), 0);
    EXPECT_EQ(SDL_NumJoysticks(), 0);
    ASSERT_NE(ui->TheJoystick(), nullptr);
    EXPECT_EQ(g_ui->HandleJoystickEvents(), g_ui->HandleJoystickEvents());
}

TEST_F(ShellFrameworkTest, AQuitEventEndsTheLoopAfterItsTurnAndLeavesTheMouseSuspended)
{
    Bring();
    // Key down, key up and quit are all queued before Start, so one turn takes the three of them.
    Push(Key(SDL_KEYDOWN, 'x'));
    Push(Key(SDL_KEYUP, 'x'));
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    Push(quit);
    EXPECT_EQ(shell->Start(), SHELL_ERRCODE_SUCCESS);
    Recording_ShellUi *ui = shell->Ui();
    EXPECT_EQ(ui->turns, 1);
    // The quit is acted on by the shell and does not reach HandleEvent, so two events are recorded
    // although KeepAlive counted three.
    ASSERT_EQ(ui->handled.size(), 2u);
    EXPECT_EQ(ui->handled[0].type, SDL_KEYDOWN);
    EXPECT_EQ(ui->handled[1].type, SDL_KEYUP);
    EXPECT_TRUE(ui->IsShutdown());
    EXPECT_TRUE(ui->TheMouse()->IsSuspended());
    EXPECT_EQ(ui->keepAlives[1], 3);
}

TEST_F(ShellFrameworkTest, AMessagePostedToTheWindowReachesItInTheLoopAndACloseEndsIt)
{
    Bring();
    // Messages and quit codes left from earlier are taken out first, so what is found below comes
    // from this test.
    while (TakePostedMessage(nullptr)) {
    }
    int code = -1;
    while (TakeQuitMessage(&code)) {
    }
    void *window = shell->Ui()->GetUI()->TheHWND();
    ASSERT_TRUE(PostMessage(window, 42, 0, 0));
    ASSERT_TRUE(PostMessage(window, WM_CLOSE_H, 0, 0));
    EXPECT_EQ(shell->Start(), SHELL_ERRCODE_SUCCESS);
    Recording_ShellUi *ui = shell->Ui();
    // Both messages are taken in a single turn. The close ends the loop without being handed to
    // HandleEvent, so only 42 is recorded.
    EXPECT_EQ(ui->turns, 1);
    EXPECT_EQ(ui->posted, std::vector<unsigned int>{42});
    EXPECT_TRUE(ui->IsShutdown());
    EXPECT_TRUE(ui->TheMouse()->IsSuspended());
    // The close also posts a quit message with code 0, which the loop leaves for the caller to
    // take.
    EXPECT_TRUE(TakeQuitMessage(&code));
    EXPECT_EQ(code, 0);

    // What is still posted when the window goes goes with it.
    ASSERT_TRUE(PostMessage(window, WM_CLOSE_H, 0, 0));
    // TearDown calls Shutdown again, which is harmless with the shell UI already gone.
    shell->Shutdown();
    EXPECT_FALSE(TakePostedMessage(nullptr));
}

TEST_F(ShellFrameworkTest, AShutdownRequestFromAHookEndsTheLoopAndLeavesLaterEventsQueued)
{
    Bring([](Recording_ShellUi *ui) { ui->shutdownOnKey = 'q'; });
    Push(Key(SDL_KEYDOWN, 'q'));
    Push(Key(SDL_KEYDOWN, 'z'));
    EXPECT_EQ(shell->Start(), SHELL_ERRCODE_SUCCESS);
    Recording_ShellUi *ui = shell->Ui();
    EXPECT_EQ(ui->turns, 1);
    ASSERT_EQ(ui->handled.size(), 1u);
    // A requested shutdown leaves the mouse running, unlike a quit event, which suspends it.
    EXPECT_FALSE(ui->TheMouse()->IsSuspended());
    SDL_Event left;
    // Peeking leaves the event in the queue; the 'z' is still there because the pump stops once
    // shutdown has been requested.
    EXPECT_EQ(SDL_PeepEvents(&left, 1, SDL_PEEKEVENT, SDL_KEYDOWNMASK), 1);
    EXPECT_EQ(left.key.keysym.unicode, 'z');
}

TEST_F(ShellFrameworkTest, AHijackedQuitDoesNotShutTheShellDown)
{
    // The hijacked quit no longer ends the loop, so the turn limit must: shutdown is requested in
    // turn 3.
    Bring([](Recording_ShellUi *ui) {
        ui->hijackQuit = true;
        ui->turnLimit = 3;
    });
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    Push(quit);
    EXPECT_EQ(shell->Start(), SHELL_ERRCODE_SUCCESS);
    Recording_ShellUi *ui = shell->Ui();
    EXPECT_EQ(ui->turns, 3);
    EXPECT_TRUE(ui->handled.empty());
    EXPECT_FALSE(ui->TheMouse()->IsSuspended());
}

TEST_F(ShellFrameworkTest, ThePumpTakesOnlyKeyAndQuitEventsAndNothingWithoutAnActiveShell)
{
    SHELL_ERRCODE err = -99;
    // Built without an application and without InitInterface, so it has no root and no mouse and
    // is not the active shell UI.
    Recording_ShellUi ui(&err, nullptr, nullptr, nullptr, "pump", 640, 480, 16, 0);
    ASSERT_EQ(err, SHELL_ERRCODE_SUCCESS);
    // No InitScreen runs here, so the test sets the video mode itself and then drops whatever
    // events that queued.
    ASSERT_NE(SDL_SetVideoMode(640, 480, 16, SDL_SWSURFACE), nullptr);
    Drain();

    // Not active: events are taken but not dispatched.
    Push(Key(SDL_KEYDOWN, 'a'));
    ui.HandleMessageQueue();
    EXPECT_TRUE(ui.handled.empty());
    EXPECT_EQ(ui.keepAlives[1], 1);

    // Made active by hand to let the pump dispatch. It is a local object, so the pointer is
    // cleared at the end, as TearDown also expects.
    ovu_ShellUi::activeShellUi = &ui;
    SDL_Event motion{};
    motion.type = SDL_MOUSEMOTION;
    motion.motion.x = 5;
    Push(motion);
    SDL_Event button{};
    button.type = SDL_MOUSEBUTTONDOWN;
    button.button.button = SDL_BUTTON_LEFT;
    Push(button);
    Push(Key(SDL_KEYDOWN, 'b'));
    ui.HandleMessageQueue();
    ASSERT_EQ(ui.handled.size(), 1u);
    EXPECT_EQ(ui.handled[0].key.keysym.unicode, 'b');
    // Room for four, so a count of 2 shows that nothing but the two mouse events is left, in the
    // order they were pushed.
    SDL_Event left[4];
    EXPECT_EQ(SDL_PeepEvents(left, 4, SDL_PEEKEVENT, SDL_ALLEVENTS), 2);
    EXPECT_EQ(left[0].type, SDL_MOUSEMOTION);
    EXPECT_EQ(left[1].type, SDL_MOUSEBUTTONDOWN);

    // A quit without a mouse only sets the shutdown bit; a shut-down shell
    // takes nothing more.
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    Push(quit);
    Push(Key(SDL_KEYDOWN, 'c'));
    // The pump takes the quit and stops there; 'c' stays queued through this call and the next,
    // and the handled count stays at 1 from the 'b'.
    ui.HandleMessageQueue();
    EXPECT_TRUE(ui.IsShutdown());
    EXPECT_EQ(ui.handled.size(), 1u);
    ui.HandleMessageQueue();
    EXPECT_EQ(SDL_PeepEvents(left, 4, SDL_PEEKEVENT, SDL_KEYDOWNMASK), 1);
    ovu_ShellUi::activeShellUi = nullptr;
}

// A control that takes the keyboard focus when pressed, as a text field
// does, and keeps the characters typed into it.
class Field_Control : public Paint_Control {
public:
    // The image and text bases are virtual, so the most derived class has to initialize them
    // itself; what Paint_Control passes to them is ignored here.
    Field_Control(unsigned long id, long x, long y, long w, long h)
        : ovu_ImageBase(0, OVU_IMAGEBASE_BLTTYPE_COPY, OVU_IMAGEBASE_BLTFLAG_COPY,
                        OVU_IMAGEBASE_BLTFLAG_COPY),
          ovu_TextBase("", 0),
          Paint_Control(id, x, y, w, h)
    {
    }
    // The base handles the press first, then the field takes the focus, so keys behind the click
    // in the same pass find it here.
    OVU_ERRCODE MouseLGrabInside(ovu_MouseEvent *e) override
    {
        Paint_Control::MouseLGrabInside(e);
        SetKeyboardFocus();
        return OVU_ERRCODE_SUCCESS;
    }
    OVU_ERRCODE KeyboardCallback(ovu_KeyboardEvent *e) override
    {
        // Releases and keys without a character add nothing.
        if (e->keydown && e->character)
            text += static_cast<char>(e->character);
        return OVU_ERRCODE_SUCCESS;
    }
    std::string text;
};

// A player who clicks a field, types, clicks another and types on while
// the front end is slow: the mouse thread queues the clicks for one pass,
// and the event pump takes the keys at the turn's start. Each key goes to
// the field that had the focus when it was typed, in the pass, in its
// place among the mouse states; before, every key of the turn reached the
// field focused before the pass's clicks. A click that closes a window
// leaves the states behind it to the next pass, and the keys behind those
// wait with them.
TEST_F(ShellFrameworkTest, KeysTypedBetweenClicksOfOnePassReachTheFieldEachClickFocused)
{
    Bring([](Recording_ShellUi *ui) { ui->keysToFocus = true; });
    Recording_ShellUi *ui = shell->Ui();
    ovu_Mouse *mouse = ui->TheMouse();
    ASSERT_TRUE(mouse && mouse->IsRunning());
    OVU_ERRCODE err = -99;
    // The window covers x from 100 to 500 and the list starts at 550, so clicks on the fields
    // cannot land on the list.
    ovu_Window window(&err, 1, 100, 100, 400, 200, 16, OVU_WINDOW_TYPE_NORMAL);
    ASSERT_EQ(err, OVU_ERRCODE_SUCCESS);
    ovu_Window list(&err, 2, 550, 100, 50, 50, 16, OVU_WINDOW_TYPE_NORMAL);
    ASSERT_EQ(err, OVU_ERRCODE_SUCCESS);
    Field_Control a(10, 10, 10, 100, 50), b(11, 150, 10, 100, 50), closer(12, 290, 10, 100, 50);
    struct Close {
        ovu_UI *ui;
        unsigned long list;
    } close{g_ui, list.Id()};
    // The callback cannot capture, so the root and the list's id travel in the cookie. Only action
    // 1 removes the list.
    closer.SetActionFuncAndCookie(
        [](ovu_Control *, unsigned long action, unsigned long, void *cookie) {
            auto *c = static_cast<Close *>(cookie);
            if (action == 1)
                c->ui->RemoveChild(c->list);
        },
        &close);
    for (Field_Control *f : {&a, &b, &closer})
        window.AddControl(f);
    g_ui->AddChild(&window);
    g_ui->AddChild(&list);

    // The strings are running totals, since the fields are not cleared between rounds. In the
    // second round 'e' goes to b, focused last in the first round, making "cde"; then A takes 'f'
    // and B takes 'g', giving "abf" and "cdeg".
    struct Round {
        const char *steps;  // a capital clicks that field, anything else is typed
        int passes;
        const char *a, *b, *closer;
    };
    // In the third round the click on B and the 'z' behind it stay queued when the list is
    // removed. The last round pushes nothing, and its single pass delivers them, turning "cdeg"
    // into "cdegz".
    const Round rounds[] = {
        {"AabBcd", 1, "ab", "cd", ""},
        // Typed before the round's click: the field focused before it.
        {"eAfBg", 1, "abf", "cdeg", ""},
        // The closer's click ends its pass's walk; its keys go in that pass.
        {"CxyBz", 1, "abf", "cdeg", "xy"},
        {"", 1, "abf", "cdegz", "xy"},
    };
    Field_Control *fields[] = {&a, &b, &closer};
    for (const Round &r : rounds) {
        SCOPED_TRACE(r.steps);
        for (const char *c = r.steps; *c; ++c) {
            if (*c >= 'A' && *c <= 'C') {
                const Field_Control *f = fields[*c - 'A'];
                // Aims at the field's centre in root coordinates. For a that is 100 + 10 + 50 =
                // 160 across and 100 + 10 + 25 = 135 down.
                const int x = int(window.X() + f->X() + f->Width() / 2);
                const int y = int(window.Y() + f->Y() + f->Height() / 2);
                SDL_Event e{};
                e.type = SDL_MOUSEMOTION;
                e.motion.x = Uint16(x);
                e.motion.y = Uint16(y);
                Push(e);
                // A click is a motion to the spot, then a press and a release there, queued in the
                // order a real one would be.
                for (Uint8 type : {Uint8(SDL_MOUSEBUTTONDOWN), Uint8(SDL_MOUSEBUTTONUP)}) {
                    SDL_Event press{};
                    press.type = type;
                    press.button.button = SDL_BUTTON_LEFT;
                    press.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
                    press.button.x = Uint16(x);
                    press.button.y = Uint16(y);
                    Push(press);
                }
            } else {
                Push(Key(SDL_KEYDOWN, Uint16(*c)));
                Push(Key(SDL_KEYUP, Uint16(*c)));
            }
        }
        // The thread takes every mouse event and queues its state before
        // the turn: one pass sees the round's clicks together.
        SDL_Event peek;
        ASSERT_TRUE(Wait_Until(
            [&] { return SDL_PeepEvents(&peek, 1, SDL_PEEKEVENT, ovu_Mouse::kInputEventMask) == 0; }));
        // Two more passes are awaited because the first to finish may have begun before the queue
        // was empty; the second began after it, so the states are queued by then.
        const uint32_t passes = mouse->ThreadPasses();
        ASSERT_TRUE(Wait_Until([&] { return mouse->ThreadPasses() >= passes + 2; }));
        // GetEvent takes the keys first and Update then walks the mouse states and keys together.
        for (int i = 0; i < r.passes; ++i) {
            ui->GetEvent();
            ui->Update();
        }
        EXPECT_EQ(a.text, r.a);
        EXPECT_EQ(b.text, r.b);
        EXPECT_EQ(closer.text, r.closer);
    }
    // The closer's action took the list off the root, so only the window is left to remove below.
    EXPECT_EQ(g_ui->GetChild(list.Id()), nullptr);

    // The fields and the window are local objects, so the focus, the root and the window must let
    // go of them before they are destroyed.
    if (ovu_Control *focus = ovu_Control::GetKeyboardFocus())
        focus->ReleaseKeyboardFocus();
    g_ui->RemoveChild(window.Id());
    for (Field_Control *f : fields)
        window.RemoveControl(f->Id());
}

TEST(ShellCapsLock, CapsLockWithoutShiftSwapsTheCase)
{
    struct Case {
        int mod;
        Uint16 in;
        Uint16 out;
    };
    // Only letters change, in either direction. Num lock makes no difference, either shift key
    // cancels the swap, and digits, 0 and 0x100 pass unchanged.
    const Case cases[] = {
        {KMOD_CAPS, 'a', 'A'},
        {KMOD_CAPS, 'A', 'a'},
        {KMOD_CAPS, '1', '1'},
        {KMOD_CAPS | KMOD_NUM, 'q', 'Q'},
        {KMOD_CAPS | KMOD_LSHIFT, 'a', 'a'},
        {KMOD_CAPS | KMOD_RSHIFT, 'A', 'A'},
        {KMOD_NONE, 'a', 'a'},
        {KMOD_LSHIFT, 'A', 'A'},
        {KMOD_CAPS, 0x100, 0x100},
        {KMOD_CAPS, 0, 0},
    };
    for (const Case &c : cases) {
        SDL_keysym keysym{};
        keysym.mod = static_cast<SDLMod>(c.mod);
        keysym.unicode = c.in;
        // Static and works in place on the keysym, so it needs no shell UI.
        ovu_ShellUi::ApplyCapsLock(&keysym);
        EXPECT_EQ(keysym.unicode, c.out) << std::hex << c.mod << " " << c.in;
    }
}

TEST_F(ShellFrameworkTest, TheLoopDeliversKeysWithCapsLockApplied)
{
    // No quit is pushed, so the limit of two turns ends the loop.
    Bring([](Recording_ShellUi *ui) { ui->turnLimit = 2; });
    Push(Key(SDL_KEYDOWN, 'a', KMOD_CAPS));
    Push(Key(SDL_KEYDOWN, 'a', static_cast<SDLMod>(KMOD_CAPS | KMOD_LSHIFT)));
    EXPECT_EQ(shell->Start(), SHELL_ERRCODE_SUCCESS);
    Recording_ShellUi *ui = shell->Ui();
    ASSERT_EQ(ui->handled.size(), 2u);
    // Both keys arrive as 'a': caps lock alone makes the first 'A', while shift held with it
    // leaves the second as it was.
    EXPECT_EQ(ui->handled[0].key.keysym.unicode, 'A');
    EXPECT_EQ(ui->handled[1].key.keysym.unicode, 'a');
}

TEST_F(ShellFrameworkTest, ApplicationEdgesWithoutAShellUi)
{
    SHELL_ERRCODE err = -99;
    shell = new Recording_ShellBase(&err);
    ASSERT_EQ(err, SHELL_ERRCODE_SUCCESS);
    // Before Init there is no shell UI, so Start and DestroyShellUi report that, while Shutdown
    // and LaunchSim still succeed.
    EXPECT_EQ(shell->Start(), SHELL_ERRCODE_NOSHELLUI);
    EXPECT_EQ(shell->DestroyShellUi(), SHELL_ERRCODE_NOSHELLUI);
    EXPECT_EQ(shell->Shutdown(), SHELL_ERRCODE_SUCCESS);
    EXPECT_EQ(shell->LaunchSim(), SHELL_ERRCODE_SUCCESS);

    ASSERT_EQ(shell->Init(), SHELL_ERRCODE_SUCCESS);
    ovu_ShellUi *first = shell->GetUi();
    // A second Init keeps the shell UI it has: the pointer is the same and CreateShellUi has run
    // once.
    EXPECT_EQ(shell->Init(), SHELL_ERRCODE_SUCCESS);
    EXPECT_EQ(shell->GetUi(), first);
    EXPECT_EQ(shell->created, 1);
    EXPECT_EQ(shell->Shutdown(), SHELL_ERRCODE_SUCCESS);
    EXPECT_EQ(shell->GetUi(), nullptr);
    EXPECT_EQ(g_ui, nullptr);
}

TEST_F(ShellFrameworkTest, DevicesNeedTheRootAndTheMouseStepsNeedAMouse)
{
    SHELL_ERRCODE err = -99;
    ovu_ShellUi ui(&err, nullptr, nullptr, nullptr, "bare", 640, 480, 16, 0);
    ASSERT_EQ(err, SHELL_ERRCODE_SUCCESS);
    // A device has to be registered with the root, so each of these steps refuses while there is
    // none. The mouse steps further down fail with their own code, because what they lack is the
    // mouse.
    EXPECT_EQ(ui.InitMemMap(), SHELL_ERRCODE_NOUI);
    EXPECT_EQ(ui.InitBlitter(), SHELL_ERRCODE_NOUI);
    EXPECT_EQ(ui.InitAudioManager(), SHELL_ERRCODE_NOUI);
    EXPECT_EQ(ui.InitMovieManager(), SHELL_ERRCODE_NOUI);
    EXPECT_EQ(ui.InitKeyboard(), SHELL_ERRCODE_NOUI);
    EXPECT_EQ(ui.InitJoystick(), SHELL_ERRCODE_NOUI);
    EXPECT_EQ(ui.InitMouse(), SHELL_ERRCODE_NOUI);
    EXPECT_EQ(ui.ActivateMouse(), SHELL_ERRCODE_NOMOUSE);
    EXPECT_EQ(ui.DeactivateMouse(), SHELL_ERRCODE_NOMOUSE);
    // These calls have nothing to act on without a mouse or a root, and succeed all the same.
    EXPECT_EQ(ui.Update(), SHELL_ERRCODE_SUCCESS);
    EXPECT_EQ(ui.AltTabOut(), SHELL_ERRCODE_SUCCESS);
    EXPECT_EQ(ui.AltTabIn(), SHELL_ERRCODE_SUCCESS);
    EXPECT_EQ(ui.TearDownMouse(), SHELL_ERRCODE_SUCCESS);
    EXPECT_EQ(ui.TheMemMap(), nullptr);
}

TEST_F(ShellFrameworkTest, AltTabSuspendsTheMouseAndBringsItBack)
{
    Bring();
    ovu_ShellUi *ui = shell->Ui();
    ovu_Mouse *mouse = ui->TheMouse();
    EXPECT_EQ(ui->AltTabOut(), SHELL_ERRCODE_SUCCESS);
    EXPECT_TRUE(mouse->IsSuspended());
    EXPECT_EQ(ui->AltTabIn(), SHELL_ERRCODE_SUCCESS);
    EXPECT_FALSE(mouse->IsSuspended());
    // Restoring rebuilds the mouse object and starts its thread again.
    EXPECT_EQ(ui->RestoreMouse(), SHELL_ERRCODE_SUCCESS);
    // The mouse is fetched again, since the pointer taken earlier belongs to the object that was
    // replaced.
    ASSERT_NE(ui->TheMouse(), nullptr);
    EXPECT_TRUE(ui->TheMouse()->IsRunning());
    EXPECT_EQ(g_ui->TheMouse(), ui->TheMouse());
}

TEST_F(ShellFrameworkTest, ApplicationAttributes)
{
    SHELL_ERRCODE err = -99;
    // The last three arguments size the attribute tables, so index 2 is the last integer slot and
    // index 1 the last float and string slot.
    ovu_ShellBase base(&err, nullptr, nullptr, "attrs", 800, 600, 32, 3, 2, 2);
    ASSERT_EQ(err, SHELL_ERRCODE_SUCCESS);
    base.SetIntAtt(2, -7);
    base.SetFloatAtt(1, 2.5f);
    EXPECT_FALSE(base.IsStringAttSet(0));
    base.SetStringAtt(0, "hello");
    // Both overloads are used, one taking a plain C string and one an astring.
    base.SetStringAtt(1, astring("x"));
    EXPECT_EQ(base.GetIntAtt(2), -7);
    EXPECT_EQ(base.GetFloatAtt(1), 2.5f);
    EXPECT_STREQ(base.GetStringAtt(0).string(), "hello");
    EXPECT_TRUE(base.IsStringAttSet(1));
    base.SetStringAtt(1, "");
    EXPECT_FALSE(base.IsStringAttSet(1));
    EXPECT_STREQ(base.Name(), "attrs");
    EXPECT_EQ(base.Width(), 800);
    EXPECT_EQ(base.TheSDL_Surface(), nullptr);
    // An object already built can be initialized again, here with no attribute slots at all.
    EXPECT_EQ(base.Initialize(nullptr, nullptr, "none", 1, 1, 8, 0, 0, 0), SHELL_ERRCODE_SUCCESS);
}

}  // namespace

TEST(UiMovieManager, TheRootForwardsMoviesToItsManager)
{
    OVU_ERRCODE err = -99;
    ovu_UI *ui = new ovu_UI(&err, nullptr, nullptr, 64, 64, 16, nullptr);
    ASSERT_EQ(err, OVU_ERRCODE_SUCCESS);
    char name[] = "nothing.mpg";
    char path[] = "movies";
    // With no manager registered the root has nothing to forward to: loading gives null, and the
    // other two calls are refused.
    EXPECT_EQ(ui->LoadMovie(name), nullptr);
    EXPECT_EQ(ui->UnloadMovie(name), OVU_ERRCODE_REFUSED);
    EXPECT_EQ(ui->AddMovieSearchPath(path), OVU_ERRCODE_REFUSED);
    ovu_MovieManager *manager = new ovu_MovieManager(1);
    // The cast selects the overload for movie managers, which a bare nullptr could not do.
    // Registering null leaves the root without one.
    ui->RegisterObject(static_cast<ovu_MovieManager *>(nullptr));
    EXPECT_EQ(ui->TheMovieManager(), nullptr);
    ui->RegisterObject(manager);
    EXPECT_EQ(ui->TheMovieManager(), manager);
    // Adding a path succeeds only if the manager has a movie resource, so the expected code is
    // picked from that.
    EXPECT_EQ(ui->AddMovieSearchPath(path), manager->MovieResource() ? OVU_ERRCODE_SUCCESS : 4);
    EXPECT_EQ(ui->LoadMovie(name), nullptr);
    EXPECT_EQ(ui->RemoveMovieSearchPath(path), OVU_ERRCODE_SUCCESS);
    // Registering does not hand over ownership: the test deletes the manager itself, and then the
    // root.
    delete manager;
    delete ui;
}
