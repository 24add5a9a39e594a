#include "cockpit/console.h"

#include "aisystem/squad/squadmate.h"

#include "cockpit/displays.h"
#include "cockpit/font.h"
#include "cockpit/input_system.h"
#include "cockpit/instrument_draw.h"
#include "cockpit/instruments.h"
#include "cockpit/interface.h"
#include "gameobjs/entity/entity.h"
#include "gameobjs/world/configuration.h"
#include "gameobjs/world/world.h"
#include "host/mt7_log.h"
#include "math3d/d3dtlvertex.h"
#include "render/bounds.h"
#include "render/camera.h"
#include "render/video_device.h"
#include "sound/c3dnoise.h"
#include "sound/jukebox.h"
#include "util/byte_cursor.h"

#include <SDL.h>
#include <strings.h>

#include <algorithm>
#include <cctype>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <vector>

CConsole_Class *Global_Console = nullptr;
bool console_active = false;
int console_index = 0;
char console_buffer[CONSOLE_BUFFER_SIZE];

namespace {

constexpr float SHOW_TIME = 5.0f;
constexpr float BLINK_SHOWN = 0.3f, BLINK_HIDDEN = 0.1f;
constexpr int WORD_SIZE = 32;   // a command word keeps 31 characters
constexpr int HISTORY_SHOWN = 8;
constexpr unsigned MESSAGE_COLOR = 0x80800000u;
constexpr unsigned MESSAGE_FLAGS = 3;
constexpr unsigned NOTIFY_COLOR = 0xFF00FFFFu;
constexpr unsigned INPUT_COLOR = 0xFF80FFFFu;

bool Console_Multiplayer()
{
    return Global_Config && Global_Config->IsMultiPlayer();
}

// The score board of a network game is over the scene.
bool Score_Board_Showing()
{
    return Console_Multiplayer() && Global_Score_Display && Global_Score_Display->IsActive();
}
constexpr unsigned HISTORY_COLOR = 0xFF00FF00u;
constexpr float MESSAGE_HEIGHT = 0.35f;
constexpr float CONSOLE_MIDDLE = 0.77f;
constexpr int CONSOLE_COLUMNS = 50;
constexpr float OBJECTIVE_COLUMN = 190, OBJECTIVE_WIDTH = 285, OBJECTIVE_MORE_COLUMN = 170, OBJECTIVE_MORE_WIDTH = 265;
// The least room between an objective's first line and its status label.
constexpr float OBJECTIVE_LABEL_GAP = 8;
constexpr int OBJECTIVE_LABEL_FIRST = 53;
// Pending yellow, done green, failed light red: thin letters of pure red
// read at under 3 to 1 on the goals' dark panel.
constexpr unsigned OBJECTIVE_COLORS[3] = {0xFF00FFFFu, 0xFF00FF00u, 0xFF7070FFu};
constexpr float TEXT_PANEL_MARGIN = 4;
// The console's box: a translucent green fill and a green bracket on each
// side, each three rectangles BRACKET_THICKNESS wide, whose arms reach
// BRACKET_ARM along the box's top and bottom.
constexpr unsigned BOX_FILL_COLOR = 0x2000C800u;
constexpr unsigned BRACKET_COLOR = 0xFF00FF00u;
constexpr float BRACKET_THICKNESS = 2, BRACKET_ARM = 8;
// Render modes of a screen rectangle (blended, no fog), with a material
// (alpha-tested, no depth writes) and without; screen polygons clip in 2D.
constexpr unsigned BOX_MODE_TEXTURED = 53, BOX_MODE_PLAIN = 36;
constexpr int BOX_CLIP_2D = 1;
constexpr uint32_t BOX_SPECULAR = 0xFF000000u;
constexpr char PROMPT[] = "[";
constexpr char TITLE[] = "NNET ACTIVE";

enum {
    DIALOG_FREE = 0,
    DIALOG_SUBMIT = 1,
    DIALOG_SPOKEN = 2,
    DIALOG_PLAY = 3,
    DIALOG_STARTED = 4,
    DIALOG_PLAYING = 5,
    DIALOG_PAUSE = 6
};

int Screen_Width()
{
    Camera_Class *camera = World ? World->GetMainCamera() : nullptr;
    return camera ? camera->Get_Width() : 640;
}

int Screen_Height()
{
    Camera_Class *camera = World ? World->GetMainCamera() : nullptr;
    return camera ? camera->Get_Height() : 480;
}

// The next word of a command line: blanks skipped, at most 31 characters
// (a longer run continues as the next word). False at the end.
bool Next_Word(const char *&text, char *word)
{
    while (*text == ' ')
        ++text;
    if (!*text)
        return false;
    int n = 0;
    while (*text && *text != ' ' && n < WORD_SIZE - 1)
        word[n++] = *text++;
    word[n] = '\0';
    return true;
}

// The depth of the console's screen rectangles: the camera's near plane, as
// its text, so that the scene drawn before never hides them.
float Box_Depth(Camera_Class &camera)
{
    return camera.Min_Depth != 0 ? 1.0f / camera.Min_Depth : 0.0f;
}

bool Shown_Status(ustat_t status)
{
    return status >= 1 && status <= 3;
}

}   // namespace

CConsole_Class::CConsole_Class(int x, int y, CFont *font_)
    : objectivesDisplay(false), lineBinding(nullptr), font(font_),
      messageWindow(new Text_Window_Class(MESSAGE_COLOR, 0)), layoutX(static_cast<float>(x)),
      layoutY(static_cast<float>(y))
{
    if (font)
        font->Add_Ref();
    messageWindow->SetFlags(MESSAGE_FLAGS);
    for (iconsole_dialog_struct &d : dialogPool)
        d = {std::string(), nullptr, 0, DIALOG_FREE};
    box[0] = layoutX - 160;
    box[1] = layoutY - 40;
    box[2] = layoutX + 160;
    box[3] = layoutY + 40;
    inputX = box[0] + 5;
    inputY = box[3] - 5;
}

CConsole_Class::~CConsole_Class()
{
    FlushDialog();
    messageWindow->Release();
    if (font)
        font->Release();
}

// --- Command words -------------------------------------------------------

int CConsole_Class::AddAction(const char *name, console_action_handler handler)
{
    if (!name || !*name)
        return -1;
    actions.push_back({nextTopId, name, handler, {}});
    return nextTopId++;
}

int CConsole_Class::AddSubAction(int parent, const char *name, console_action_handler handler)
{
    if (!name || !*name)
        return -1;
    iconsole_action_struct *word = FindAction(parent);
    if (!word || FindChild(word, name)) {
        mt7_log(1, "iconsole: child word %s refused under %d", name, parent);
        return -1;
    }
    const int id = nextChildId++;
    word->children.push_back(id);   // before the list grows: word may move
    actions.push_back({id, name, handler, {}});
    return id;
}

iconsole_action_struct *CConsole_Class::FindAction(const char *name)
{
    for (iconsole_action_struct &a : actions)
        if (a.id < 0xffff && strcasecmp(a.name.c_str(), name) == 0)
            return &a;
    return nullptr;
}

iconsole_action_struct *CConsole_Class::FindAction(int id)
{
    for (iconsole_action_struct &a : actions)
        if (a.id == id)
            return &a;
    return nullptr;
}

iconsole_action_struct *CConsole_Class::FindChild(iconsole_action_struct *word, const char *name)
{
    if (!word)
        return nullptr;
    for (int id : word->children) {
        iconsole_action_struct *child = FindAction(id);
        if (child && strcasecmp(child->name.c_str(), name) == 0)
            return child;
    }
    return nullptr;
}

// Matches words from the top level down through the children of the word
// last matched; the deepest match's handler gets the rest of the line.
void CConsole_Class::CheckAction(const char *text)
{
    std::string full;
    if (oneLine && pendingWord[0]) {
        full = std::string(pendingWord) + " ";
        pendingWord[0] = '\0';
    }
    full += text ? text : "";
    const char *rest = full.c_str();
    iconsole_action_struct *matched = nullptr;
    char word[WORD_SIZE];
    for (const char *probe = rest; Next_Word(probe, word);) {
        iconsole_action_struct *next = matched ? FindChild(matched, word) : FindAction(word);
        if (!next)
            break;
        matched = next;
        rest = probe;
    }
    if (!matched || !matched->handler)
        return;
    while (*rest == ' ')
        ++rest;
    std::string remaining(rest);
    if (remaining.empty())
        matched->handler(0, nullptr);
    else
        matched->handler(static_cast<int>(remaining.size()), &remaining[0]);
}

// --- Typing ----------------------------------------------------------------

void CConsole_Class::AddToHistory(const char *text)
{
    if (!text || !*text)
        return;
    history[historyWrite] = text;
    historyLast = historyWrite;
    historyWrite = (historyWrite + 1) % CONSOLE_HISTORY_SIZE;
}

const char *CConsole_Class::GetHistory(int back) const
{
    if (historyLast < 0 || back < 0 || back >= CONSOLE_HISTORY_SIZE)
        return nullptr;
    const std::string &entry = history[(historyLast - back + CONSOLE_HISTORY_SIZE) % CONSOLE_HISTORY_SIZE];
    return entry.empty() ? nullptr : entry.c_str();
}

void CConsole_Class::Execute_Line()
{
    AddToHistory(line);
    CheckAction(line);
    line[0] = '\0';
    cursor = 0;
}

void CConsole_Class::UpdateCurrent()
{
    const int n = console_index < CONSOLE_BUFFER_SIZE ? console_index : CONSOLE_BUFFER_SIZE;
    for (int i = 0; i < n && active; ++i) {
        const char c = console_buffer[i];
        if (c == '\b') {
            if (cursor > 0)
                line[--cursor] = '\0';
        } else if (c == '\r') {
            Execute_Line();
            if (oneLine)
                DeActivate();
        } else if (cursor < CONSOLE_LINE_SIZE) {
            line[cursor++] = c;
            line[cursor] = '\0';
        }
    }
    console_index = 0;
}

void CConsole_Class::Activate()
{
    active = true;
    console_index = 0;
    console_active = true;
    if (gInputSystem)
        gInputSystem->disableControls();
    hotKey = gInputSystem ? gInputSystem->findBinding("Console Display Toggle") : nullptr;
    // The score board would cover the typing: it waits hidden and frozen.
    if (Console_Multiplayer() && Global_Score_Display)
        Global_Score_Display->SetStandby(true);
    SDL_EnableUNICODE(1);
}

void CConsole_Class::DeActivate()
{
    active = false;
    // A chat closed without its line is cancelled: neither its word nor its
    // half-typed text may go into whatever line runs next.
    pendingWord[0] = '\0';
    if (oneLine) {
        line[0] = '\0';
        cursor = 0;
    }
    if (gInputSystem)
        gInputSystem->enableControls();
    hotKey = nullptr;
    console_active = false;
    if (Console_Multiplayer() && Global_Score_Display)
        Global_Score_Display->SetStandby(false);
    SDL_EnableUNICODE(0);
}

void CConsole_Class::Toggle()
{
    if (active) {
        DeActivate();
        return;
    }
    oneLine = false;
    Activate();
}

void CConsole_Class::OneLineActivate(const char *command)
{
    oneLine = true;
    if (command)
        snprintf(pendingWord, sizeof pendingWord, "%s", command);
    Activate();
}

void CConsole_Class::Simulate_Typing(double dt)
{
    if (!active)
        return;
    if (hotKey) {
        hotKey->update();
        if (hotKey->getValue() != 0) {
            DeActivate();
            return;
        }
    }
    UpdateCurrent();
    blinkTimer -= static_cast<float>(dt);
    if (blinkTimer <= 0) {
        cursorShown = !cursorShown;
        blinkTimer = cursorShown ? BLINK_SHOWN : BLINK_HIDDEN;
    }
}

// --- Notify and message ----------------------------------------------------

void CConsole_Class::SetNotifyText(const char *format, ...)
{
    va_list args;
    va_start(args, format);
    vsnprintf(notifyText, sizeof notifyText, format, args);
    va_end(args);
    notifyTimer = SHOW_TIME;
    notifyShown = true;
    const float width = font ? font->GetTextSizeX(notifyText, scale) : 0;
    notifyX = (static_cast<float>(Screen_Width()) - width) * 0.5f;
    notifyY = font ? 3 * font->GetTextSizeY("X", 1) : 0;
    deferredMessage = false;
}

void CConsole_Class::SetMessageText(const char *format, ...)
{
    va_list args;
    va_start(args, format);
    vsnprintf(messageText, sizeof messageText, format, args);
    va_end(args);
    // Over the score board the message would be lost behind it: it waits on
    // the notify line until the board closes.
    if (Score_Board_Showing()) {
        SetNotifyText("%s", messageText);
        deferredMessage = true;
        return;
    }
    Show_Message(SHOW_TIME);
}

void CConsole_Class::Show_Message(float seconds)
{
    BBOX where = {Screen_Width() * 0.5, Screen_Height() * MESSAGE_HEIGHT, 0, 0, 0, 0};
    messageWindow->SetTextCentered(messageText, &where);
    messageWindow->Activate(true);
    messageTimer = seconds;
    messageShown = true;
}

void CConsole_Class::Simulate_Messages(double dt)
{
    if (Score_Board_Showing()) {
        if (messageShown) {
            messageShown = false;
            messageWindow->Activate(false);
        }
    } else if (deferredMessage && notifyShown) {
        // The board has closed: the message it held back takes the message
        // window for the time the notify line had left.
        snprintf(messageText, sizeof messageText, "%s", notifyText);
        Show_Message(notifyTimer);
        notifyShown = false;
        deferredMessage = false;
    }
    if (notifyShown && (notifyTimer -= static_cast<float>(dt)) < 0)
        notifyShown = false;
    if (messageShown && (messageTimer -= static_cast<float>(dt)) < 0) {
        messageShown = false;
        messageWindow->Activate(false);
    }
    if (messageShown)
        messageWindow->Simulate(dt);
}

void CConsole_Class::Simulate(double dt)
{
    SimulateDialog(dt);
    Simulate_Messages(dt);
    Simulate_Typing(dt);
}

// --- Objectives --------------------------------------------------------------

void CConsole_Class::Count_Objectives()
{
    objectiveCount = 0;
    for (int i = 0; i < CONSOLE_OBJECTIVE_COUNT; ++i)
        objectiveCount += objectiveStatus[i] != 0 && !objectiveText[i].empty();
}

// A script can name any slot: a bad index or a missing text is its fault,
// not the game's, so it is refused and logged.
void CConsole_Class::SetUserObjective(unsigned short index, const char *text, ustat_t status)
{
    if (index >= CONSOLE_OBJECTIVE_COUNT || !text) {
        mt7_log(1, "iconsole: objective %u refused (index<8, Text!=null)", index);
        return;
    }
    objectiveStatus[index] = status;
    objectiveText[index] = text;
    for (char &c : objectiveText[index])
        c = static_cast<char>(toupper(static_cast<unsigned char>(c)));
    Count_Objectives();
}

void CConsole_Class::ChangeUserObjectiveStatus(unsigned short index, ustat_t status)
{
    if (index >= CONSOLE_OBJECTIVE_COUNT) {
        mt7_log(1, "iconsole: objective %u refused (index<8)", index);
        return;
    }
    objectiveStatus[index] = status;
    Count_Objectives();
}

void CConsole_Class::RemoveUserObjective(unsigned short index)
{
    ChangeUserObjectiveStatus(index, 0);
}

const char *CConsole_Class::GetUserObjectiveText(int index) const
{
    if (index < 0 || index >= CONSOLE_OBJECTIVE_COUNT || objectiveText[index].empty())
        return nullptr;
    return objectiveText[index].c_str();
}

ustat_t CConsole_Class::GetUserObjectiveStatus(int index) const
{
    return index >= 0 && index < CONSOLE_OBJECTIVE_COUNT ? objectiveStatus[index] : 0;
}

// The saved block: a 32-bit count, then per set slot the slot index (16
// bits), two bytes, the text with its terminator and the status (32 bits).
int CConsole_Class::SaveUserObjectives(char *block)
{
    char *p = block;
    int32_t count = 0;
    for (int i = 0; i < CONSOLE_OBJECTIVE_COUNT; ++i)
        count += objectiveStatus[i] != 0 && !objectiveText[i].empty();
    memcpy(p, &count, 4);
    p += 4;
    for (int i = 0; i < CONSOLE_OBJECTIVE_COUNT; ++i) {
        if (objectiveStatus[i] == 0 || objectiveText[i].empty())
            continue;
        const uint16_t slot = static_cast<uint16_t>(i);
        memcpy(p, &slot, 2);
        memset(p + 2, 0, 2);
        p += 4;
        memcpy(p, objectiveText[i].c_str(), objectiveText[i].size() + 1);
        p += objectiveText[i].size() + 1;
        memcpy(p, &objectiveStatus[i], 4);
        p += 4;
    }
    return static_cast<int>(p - block);
}

int CConsole_Class::LoadUserObjectives(const char *block, size_t available)
{
    if (!block)
        return 0;
    // The whole block is read before any line changes: a damaged one
    // changes nothing.
    struct Line {
        uint16_t slot;
        const char *text;
        int32_t status;
    };
    std::vector<Line> lines;
    Byte_Cursor in(reinterpret_cast<const uint8_t *>(block), available);
    int32_t count = 0;
    in.Read_I32(count);
    for (int32_t n = 0; n < count && n < CONSOLE_OBJECTIVE_COUNT && !in.Failed(); ++n) {
        Line line{};
        in.Read_U16(line.slot);
        in.Skip(2);
        line.text = reinterpret_cast<const char *>(in.Here());
        const void *end = in.Failed() ? nullptr : memchr(line.text, 0, in.Left());
        in.Skip(end ? static_cast<const char *>(end) - line.text + 1 : in.Left() + 1);
        in.Read_I32(line.status);
        lines.push_back(line);
    }
    if (in.Failed()) {
        mt7_log(MT7_LOG_ERROR, "iconsole: the saved objectives run past their block of %zu bytes; not restored",
                available);
        return -1;
    }
    for (const Line &line : lines)
        SetUserObjective(line.slot, line.text, static_cast<ustat_t>(line.status));
    return static_cast<int>(in.Position());
}

// --- Spoken lines ------------------------------------------------------------

iconsole_dialog_struct *CConsole_Class::GetDialogElement()
{
    for (iconsole_dialog_struct &d : dialogPool)
        if (d.state == DIALOG_FREE)
            return &d;
    return nullptr;
}

void CConsole_Class::FreeDialogElement(iconsole_dialog_struct *element)
{
    // A squadmate's mouth must not keep a line that goes now.
    if (element->provider) {
        element->provider->Withdraw(element->sound);
        element->provider->Release();
    }
    element->provider = nullptr;
    element->waited = 0;
    if (element->sound)
        element->sound->Release();
    element->sound = nullptr;
    element->text.clear();
    element->state = DIALOG_FREE;
    for (auto it = dialogQueue.begin(); it != dialogQueue.end(); ++it) {
        if (*it == element) {
            dialogQueue.erase(it);
            break;
        }
    }
}

namespace {

// A free element for a spoken line of that sound; null (with a log line)
// without a sound or a free element.
iconsole_dialog_struct *Dialog_Element_For(CConsole_Class &console, const char *sound)
{
    if (!sound) {
        mt7_log(1, "iconsole: spoken line without a sound refused (sound_name!=null)");
        return nullptr;
    }
    iconsole_dialog_struct *element = console.GetDialogElement();
    if (!element)
        mt7_log(1, "iconsole: spoken line %s dropped: %d lines queued", sound, CONSOLE_DIALOG_POOL);
    return element;
}

}  // namespace

void CConsole_Class::QueueDialog(const char *sound, const char *subtitle, float delay)
{
    iconsole_dialog_struct *element = Dialog_Element_For(*this, sound);
    if (!element)
        return;
    C3DNoise *noise = JukeBox ? JukeBox->ReserveSound(sound, true) : nullptr;
    if (!noise)
        return;
    Entity_Class *user = World ? World->GetUserEntity() : nullptr;
    if (user) {
        noise->Set_Position(user->Get_Transform()->Position());
        noise->AttachObject(nullptr, false);
    }
    element->sound = noise;
    element->text = subtitle ? subtitle : "";
    element->delay = delay;
    element->state = DIALOG_PLAY;
    dialogQueue.push_back(element);
}

// A squadmate's line goes to his voice, which speaks it over his other
// lines; without a voice for that speaker the line is dropped.
void CConsole_Class::QueueDialog(const char *sound, const char *subtitle, float delay, unsigned int speaker)
{
    SquadMate_Dialog_Provider *voice =
        Global_Dialog_Manager ? Global_Dialog_Manager->LookupDialogProvider(speaker) : nullptr;
    if (!voice)
        return;
    iconsole_dialog_struct *element = Dialog_Element_For(*this, sound);
    if (!element)
        return;
    C3DNoise *noise = JukeBox ? JukeBox->ReserveSound(sound, false) : nullptr;
    if (!noise)
        return;
    voice->Add_Ref();
    element->provider = voice;
    element->sound = noise;
    element->text = subtitle ? subtitle : "";
    element->delay = delay;
    element->waited = 0;
    element->state = DIALOG_SUBMIT;
    dialogQueue.push_back(element);
}

namespace {

// How long a squadmate's line may wait for his mouth before it is dropped.
constexpr float DIALOG_VOICE_WAIT = 10.0f;

bool Voice_Holds(SquadMate_Dialog_Provider *voice, C3DNoise *sound)
{
    if (voice->Mouth() == sound && voice->IsMouthPlaying())
        return true;
    for (const sm_mouth_queue_struct &line : voice->Queue())
        if (line.sound == sound)
            return true;
    return false;
}

}  // namespace

void CConsole_Class::SimulateDialog(double dt)
{
    if (dialogQueue.empty())
        return;
    iconsole_dialog_struct *head = dialogQueue.front();
    switch (head->state) {
    case DIALOG_SUBMIT:
        if (head->provider) {
            sm_mouth_queue_struct line{head->sound, SM_MODE_SCRIPTED};
            head->provider->SubmitDialog(line);
            head->state = DIALOG_SPOKEN;
        } else {
            FreeDialogElement(head);
        }
        break;
    case DIALOG_SPOKEN:
        // Until his mouth has spoken it (or it waited too long).
        head->waited += static_cast<float>(dt);
        if (!Voice_Holds(head->provider, head->sound) || head->waited > DIALOG_VOICE_WAIT) {
            head->provider->Withdraw(head->sound);
            head->state = DIALOG_PAUSE;
        }
        break;
    case DIALOG_PLAY:
        if (JukeBox)
            JukeBox->PlaySound(head->sound);
        if (!head->text.empty())
            SetMessageText("%s", head->text.c_str());
        head->state = DIALOG_STARTED;
        break;
    case DIALOG_STARTED: head->state = DIALOG_PLAYING; break;
    case DIALOG_PLAYING:
        if (!head->sound->IsItPlaying())
            head->state = DIALOG_PAUSE;
        break;
    case DIALOG_PAUSE:
        if (head->delay > 0)
            head->delay -= static_cast<float>(dt);
        else
            FreeDialogElement(head);
        break;
    default: FreeDialogElement(head); break;
    }
}

void CConsole_Class::FlushDialog()
{
    if (!dialogQueue.empty() && JukeBox && dialogQueue.front()->sound)
        JukeBox->Stop(dialogQueue.front()->sound);
    while (!dialogQueue.empty())
        FreeDialogElement(dialogQueue.front());
}

// --- Layout and drawing ------------------------------------------------------

void CConsole_Class::SetDimensions(Camera_Class &camera)
{
    if (!font)
        return;
    const float mx = Global_scr_x_multiplier, my = Global_scr_y_multiplier;
    const float w = font->GetTextSizeX("X", scale), h = font->GetTextSizeY("X", scale);
    const float halfWidth = w * 0.5f * CONSOLE_COLUMNS * mx;
    const float centre = camera.Get_Width() * 0.5f;
    box[0] = centre - halfWidth - 5 * mx;
    box[2] = centre + halfWidth + 5 * mx;
    const float middle = camera.Get_Height() * CONSOLE_MIDDLE;
    const float halfHeight = h * 9 * 0.5f * my;
    box[1] = middle - halfHeight - 8 * my - h * my;
    box[3] = middle + halfHeight + 5 * my;
    inputX = box[0] + 5 * mx;
    inputY = box[3] - 5 * my;
    lineHeight = font->GetTextSizeY("X", 0.9f) * my;
}

void CConsole_Class::RenderUserObjectives(Camera_Class &camera)
{
    struct Line {
        float x, y;
        unsigned color;
        std::string text;
    };
    std::vector<Line> lines;
    const float step = static_cast<float>(static_cast<int>(font->GetTextSizeY("X", scale) * 1.5f + 0.5f));
    const float centre = camera.Get_Width() * 0.5f;
    float y = camera.Get_Height() * MESSAGE_HEIGHT - step * static_cast<float>(objectiveCount);
    for (int i = 0; i < CONSOLE_OBJECTIVE_COUNT; ++i) {
        if (objectiveText[i].empty() || !Shown_Status(objectiveStatus[i]))
            continue;
        const unsigned color = OBJECTIVE_COLORS[objectiveStatus[i] - 1];
        const char *label = UserHudStrings[OBJECTIVE_LABEL_FIRST + objectiveStatus[i] - 1];
        // The columns stand at the scaled offsets while the widths are not
        // scaled: the first line is cut to end short of the status label on
        // its row, or the two would run into each other.
        float x = centre - OBJECTIVE_COLUMN * scale, width = OBJECTIVE_WIDTH;
        if (label) {
            const float lw = font->GetTextSizeX(label, scale);
            const float labelX = centre + OBJECTIVE_COLUMN * scale - lw;
            lines.push_back({labelX, y, color, label});
            width = std::min(width, labelX - OBJECTIVE_LABEL_GAP - x);
        }
        // Long texts are cut at blanks; the rest goes on indented lines.
        std::string rest = objectiveText[i];
        while (!rest.empty()) {
            std::string part = rest;
            while (font->GetTextSizeX(part.c_str(), scale) > width && part.find(' ') != std::string::npos)
                part.resize(part.rfind(' '));
            lines.push_back({x, y, color, part});
            y += step;
            rest.erase(0, part.size());
            while (!rest.empty() && rest[0] == ' ')
                rest.erase(0, 1);
            x = centre - OBJECTIVE_MORE_COLUMN * scale;
            width = OBJECTIVE_MORE_WIDTH;
        }
    }
    if (lines.empty())
        return;
    float left = lines.front().x, right = left;
    for (const Line &line : lines) {
        left = std::min(left, line.x);
        right = std::max(right, line.x + font->GetTextSizeX(line.text.c_str(), scale));
    }
    Text_Panel(camera, left, right, lines.front().y - font->GetTextSizeY("X", scale), lines.back().y);
    for (const Line &line : lines)
        font->DrawString(camera, static_cast<unsigned>(line.x), static_cast<unsigned>(line.y), line.color, scale, scale,
                         line.text.c_str());
}

// The HUD's dark panel under console text that must read over any scene
// (the goals, the message and the notify line: yellow letters alone were
// lost on a pale sky), a margin round the letters' box, drawn now so that
// the letters come over it.
void CConsole_Class::Text_Panel(Camera_Class &camera, float left, float right, float top, float bottom)
{
    const BBOX box{left - TEXT_PANEL_MARGIN,  top - TEXT_PANEL_MARGIN,    0,
                   right + TEXT_PANEL_MARGIN, bottom + TEXT_PANEL_MARGIN, 0};
    Instrument_Screen_Backing(camera, box, INSTRUMENT_PANEL_COLOR);
    camera.Flush_Translucent();
}

// One screen rectangle (x0, y0, x1, y1) handed to the camera as one
// polygon; uv, when given, holds the texture pairs of the corners (x0, y0),
// (x0, y1), (x1, y0), (x1, y1).
void CConsole_Class::Display_2D_Box(const float rect[4], Camera_Class &camera, unsigned color,
                                    FACE_MATERIAL *material, const float *uv)
{
    camera.Reserve_Polygon(material, material ? BOX_MODE_TEXTURED : BOX_MODE_PLAIN);
    _D3DTLVERTEX *v = static_cast<_D3DTLVERTEX *>(camera.Reserve_Polygon());
    if (!v)
        return;
    // Corners in turn round the rectangle, each with its pair of uv.
    const int corner[4][3] = {{0, 1, 0}, {2, 1, 2}, {2, 3, 3}, {0, 3, 1}};
    for (int i = 0; i < 4; ++i) {
        memset(&v[i], 0, sizeof v[i]);
        v[i].sx = rect[corner[i][0]];
        v[i].sy = rect[corner[i][1]];
        v[i].sz = Box_Depth(camera);
        v[i].rhw = 1;
        v[i].color = color;
        v[i].specular = BOX_SPECULAR;
        if (uv) {
            v[i].tu = uv[2 * corner[i][2]];
            v[i].tv = uv[2 * corner[i][2] + 1];
        }
    }
    camera.Check_In_Polygon(4, BOX_CLIP_2D, 1);
}

// A bracket filling `rect`: its upright on the left edge (the right with
// flip) and its arms along the top and the bottom.
void CConsole_Class::Draw_Zigouigui(Camera_Class &camera, const float rect[4], unsigned color, bool flip)
{
    const float t = BRACKET_THICKNESS;
    const float upright[4] = {flip ? rect[2] - t : rect[0], rect[1], flip ? rect[2] : rect[0] + t, rect[3]};
    const float top[4] = {rect[0], rect[1], rect[2], rect[1] + t};
    const float bottom[4] = {rect[0], rect[3] - t, rect[2], rect[3]};
    for (const float *r : {upright, top, bottom})
        Display_2D_Box(r, camera, color, nullptr, nullptr);
}

void CConsole_Class::Draw_Console(const float rect[4], Camera_Class &camera)
{
    Display_2D_Box(rect, camera, BOX_FILL_COLOR, nullptr, nullptr);
    const float arm = BRACKET_ARM * Global_scr_x_multiplier;

    const float left[4] = {rect[0], rect[1], rect[0] + arm, rect[3]};
    const float right[4] = {rect[2] - arm, rect[1], rect[2], rect[3]};
    Draw_Zigouigui(camera, left, BRACKET_COLOR, false);
    Draw_Zigouigui(camera, right, BRACKET_COLOR, true);
}

void CConsole_Class::Draw_Text(Camera_Class &camera)
{
    // The box first: its translucent fill lies under the text.
    Draw_Console(box, camera);
    char text[CONSOLE_LINE_SIZE + 16];
    snprintf(text, sizeof text, cursorShown ? "%s %s_" : "%s %s", PROMPT, line);
    font->DrawString(camera, static_cast<unsigned>(inputX), static_cast<unsigned>(inputY), INPUT_COLOR, scale, scale,
                     text);
    float y = inputY;
    for (int back = 0; back < HISTORY_SHOWN; ++back) {
        const char *entry = GetHistory(back);
        if (!entry)
            break;
        y -= lineHeight;
        snprintf(text, sizeof text, "%s %s", PROMPT, entry);
        font->DrawString(camera, static_cast<unsigned>(inputX), static_cast<unsigned>(y), HISTORY_COLOR, scale, scale,
                         text);
    }
    font->DrawString(camera, static_cast<unsigned>(inputX), static_cast<unsigned>(box[1] + lineHeight), INPUT_COLOR,
                     scale, scale, TITLE);
}

void CConsole_Class::Submit_Geometry(Camera_Class *camera)
{
    if (!font || !camera || (World && World->IsCinematicControl()))
        return;
    if (notifyShown) {
        // An empty line has no panel: a dark box alone would stand in the view.
        if (notifyText[0])
            Text_Panel(*camera, notifyX, notifyX + font->GetTextSizeX(notifyText, scale),
                       notifyY - font->GetTextSizeY("X", scale), notifyY);
        font->DrawString(*camera, static_cast<unsigned>(notifyX), static_cast<unsigned>(notifyY), NOTIFY_COLOR, scale,
                         scale, notifyText);
    }
    if (messageShown) {
        const BBOX &d = *messageWindow->GetDimensions();
        const char *message = messageWindow->GetTextInfo()->text;
        if (message && message[0])
            Text_Panel(*camera, static_cast<float>(d.x0), static_cast<float>(d.x0 + d.x1), static_cast<float>(d.y0),
                       static_cast<float>(d.y0 + d.y1));
        Matrix_3D_Class identity;
        messageWindow->Submit_Geometry(identity, *camera);
    }
    if (objectivesDisplay)
        RenderUserObjectives(*camera);
    if (active)
        Draw_Text(*camera);
}
