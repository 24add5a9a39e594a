/*
 * Builds the lobby's small widgets from named layout blocks or explicit geometry. The layout
 * constructors look their block up through ns_FindLayoutBlock, read its attributes and pass them
 * to InitCommon, which the geometry constructors call directly. A header finds its columns by
 * counting numbered blocks upward, and gives each switch an action that carries its column number.
 * Icons come from the UI's image resource and go back to it, while the help button and the text
 * object own what they allocate. Each constructor step runs only if the one before it left the
 * error code at success.
 */
#include "shell/netshell/lobby_widgets.h"

#include <cstdio>
#include <cstring>
#include <new>

#include "common/core/ovu_blitter.h"
#include "common/core/ovu_image.h"
#include "common/core/ovu_resource.h"
#include "common/core/ovu_surface.h"
#include "common/core/ovu_ui.h"
#include "common/core/ovu_uniqueid.h"
#include "common/core/ovu_window.h"
#include "host/win32.h"
#include "ldl/ldl.h"
#include "ldl/ovu_ldl.h"
#include "shell/netshell/list_rows.h"

namespace {

// Block names are put together in buffers of this size; snprintf cuts a longer name short instead
// of running past the end.
const int kLobbyBlockNameSize = 1024;
const unsigned long kIconBltFlags = 2;   // colour-keyed: the icon's key colour is not copied
const unsigned long kHelpButtonReleased = 3;

}  // namespace

ldl_datablock *ns_LayoutBlock(const char *name)
{
    // A missing reader and a null name give the same null as an unknown block, so callers need
    // only one test.
    ldl *reader = ovu_Ldl::GetLdl();
    return reader && name ? reader->FindDataBlock(name, nullptr) : nullptr;
}

OVU_ERRCODE ns_FindLayoutBlock(char *name, ldl_datablock **block)
{
    // A refused name leaves *block untouched, whereas a failed lookup stores null there. Callers
    // should test the return code, not the pointer.
    if (!name || !ovu_Ldl::IsValid(name))
        return OVU_ERRCODE_REFUSED;
    *block = ns_LayoutBlock(name);
    return *block ? OVU_ERRCODE_SUCCESS : OVU_ERRCODE_NOBLOCK;
}

// ---- ns_HeaderSwitch ----------------------------------------------------------

ns_HeaderSwitch::ns_HeaderSwitch(OVU_ERRCODE *err, unsigned long id, char *ldlBlock,
                                 ovu_ControlCallback callback, void *cookie)
    : ovu_ImageBase(ldlBlock), ovu_TextBase(ldlBlock, nullptr),
      ovu_Radio(err, id, ldlBlock, callback, cookie)
{
    // The base class reports through the same err, so the layout is read only when the base was
    // built.
    if (*err == OVU_ERRCODE_SUCCESS)
        *err = InitCommonLdl(ldlBlock);
}

ns_HeaderSwitch::ns_HeaderSwitch(OVU_ERRCODE *err, unsigned long id, long x, long y, long width,
                                 long height, char *text, char *iconName,
                                 ovu_ControlCallback callback, void *cookie, long state,
                                 long numStates)
    : ovu_ImageBase(numStates, OVU_IMAGEBASE_BLTTYPE_COPY, OVU_IMAGEBASE_BLTFLAG_COPY,
                    OVU_IMAGEBASE_BLTFLAG_COPY),
      ovu_TextBase(text ? text : "", 0),
      ovu_Radio(err, id, x, y, width, height, callback, cookie, state, numStates)
{
    // The base receives numStates, but InitCommon then sets the count to kStates: a caller passing
    // 2 still gets a switch with 3 states.
    if (*err == OVU_ERRCODE_SUCCESS)
        *err = InitCommon(iconName);
}

ns_HeaderSwitch::~ns_HeaderSwitch()
{
    ReleaseIcon();
}

OVU_ERRCODE ns_HeaderSwitch::InitCommonLdl(char *ldlBlock)
{
    ldl_datablock *block = nullptr;
    OVU_ERRCODE found = ns_FindLayoutBlock(ldlBlock, &block);
    if (found != OVU_ERRCODE_SUCCESS)
        return found;
    return InitCommon(block->GetString("icon"));
}

OVU_ERRCODE ns_HeaderSwitch::InitCommon(char *iconName)
{
    // Cleared before SetIcon, which unloads whatever m_icon points to. The result of SetIcon is
    // dropped, so a switch without its picture still counts as built.
    m_icon = nullptr;
    if (iconName)
        SetIcon(iconName);
    SetNumStates(kStates);
    return OVU_ERRCODE_SUCCESS;
}

OVU_ERRCODE ns_HeaderSwitch::SetIcon(char *iconName)
{
    if (!iconName)
        return OVU_ERRCODE_BADARGUMENT;
    // The new icon is loaded before the old one is released. If the load fails, the early return
    // leaves the current icon in place.
    ovu_Image *icon = ns_Cell::LoadIcon(iconName);
    if (!icon)
        return OVU_ERRCODE_FAILED;
    ReleaseIcon();
    m_icon = icon;
    return OVU_ERRCODE_SUCCESS;
}

void ns_HeaderSwitch::ReleaseIcon()
{
    if (m_icon && g_ui && g_ui->GetImageResource())
        g_ui->GetImageResource()->Unload(m_icon);
    // The pointer is cleared even when there is no UI left to unload through, so a repeated call
    // does nothing.
    m_icon = nullptr;
}

OVU_ERRCODE ns_HeaderSwitch::DrawThis(ovu_Surface *surface, long x, long y, tagRECT *rect)
{
    // The base switch is drawn first because the icon has to land on top of it.
    ovu_Switch::DrawThis(surface, x, y, rect);
    if (IsHidden())
        return OVU_ERRCODE_SUCCESS;
    ovu_Window *window = GetParentWindow();
    // A surface passed in wins over the window's own; with neither, target is null and the icon is
    // skipped.
    ovu_Surface *target = surface ? surface : (window ? window->TheSurface() : nullptr);
    // Starts as the switch's size at the origin, then moves by the caller's offset plus the
    // switch's position: with x 10, m_x 5 and width 40, left becomes 15 and right 55. ToWindow
    // then converts the result for the window.
    tagRECT where = {0, 0, static_cast<int>(m_width), static_cast<int>(m_height)};
    where.left += static_cast<int>(x + m_x);
    where.right += static_cast<int>(x + m_x);
    where.top += static_cast<int>(y + m_y);
    where.bottom += static_cast<int>(y + m_y);
    ToWindow(&where);
    ovu_Surface *iconSurface = m_icon ? m_icon->TheSurface() : nullptr;
    if (target && iconSurface && g_ui && g_ui->TheBlitter()) {
        tagRECT whole = {0, 0, static_cast<int>(iconSurface->Width()),
                         static_cast<int>(iconSurface->Height())};
        g_ui->TheBlitter()->Blt(target, where.left, where.top, iconSurface, &whole, kIconBltFlags);
    }
    // Only drawing on the window's own surface marks the window dirty; drawing into another
    // surface leaves the window's picture unchanged.
    if (window && target == window->TheSurface())
        window->AddDirtyRect(&where);
    return OVU_ERRCODE_SUCCESS;
}

OVU_ERRCODE ns_HeaderSwitch::DrawThisNotText(ovu_Surface *surface, long x, long y, tagRECT *rect)
{
    // The whole switch is drawn in this pass, which is why the text-only pass below draws nothing.
    return DrawThis(surface, x, y, rect);
}

OVU_ERRCODE ns_HeaderSwitch::DrawThisOnlyText(ovu_Surface *, long, long)
{
    return OVU_ERRCODE_SUCCESS;
}

// ---- ns_Header ---------------------------------------------------------------

ns_Header::ns_Header(OVU_ERRCODE *err, unsigned long id, char *ldlBlock)
    : ovu_ImageBase(ldlBlock), ovu_TextBase(ldlBlock, nullptr), ovu_Header(err, id, ldlBlock, 0)
{
    if (*err != OVU_ERRCODE_SUCCESS)
        return;
    *err = InitCommonLdl(ldlBlock);
    if (*err == OVU_ERRCODE_SUCCESS)
        *err = CreateSwitches(ldlBlock);
}

ns_Header::ns_Header(OVU_ERRCODE *err, unsigned long id, long x, long y, long width, long height)
    : ovu_ImageBase(0, OVU_IMAGEBASE_BLTTYPE_COPY, OVU_IMAGEBASE_BLTFLAG_COPY,
                    OVU_IMAGEBASE_BLTFLAG_COPY),
      ovu_TextBase("", 0), ovu_Header(err, id, x, y, width, height)
{
    if (*err == OVU_ERRCODE_SUCCESS)
        *err = InitCommon();
}

// The column switches are the ones this header made (ns_HeaderSwitch); each
// goes with its column action.
ns_Header::~ns_Header()
{
    // Each round searches again from the head, because removing a child changes the list being
    // walked. The cast skips children of other kinds, and the loop ends when no ns_HeaderSwitch is
    // left.
    for (;;) {
        ns_HeaderSwitch *own = nullptr;
        for (auto *l = m_childList->GetHead(); l && !own; l = l->next)
            own = dynamic_cast<ns_HeaderSwitch *>(l->element);
        if (!own)
            break;
        // The switch leaves the list before it is deleted, so the next search cannot meet a dead
        // pointer. Its action is fetched while the switch still exists.
        ovu_SwitchGroup::RemoveChild(own->Id());
        delete own->GetAction();
        delete own;
    }
}

OVU_ERRCODE ns_Header::CreateSwitches(char *ldlBlock)
{
    if (!ldlBlock)
        return OVU_ERRCODE_SUCCESS;
    // Numbers must run without a gap: with switch0, switch1 and switch3 in the layout, the search
    // stops at 2 and the header gets two columns.
    for (long n = 0;; ++n) {
        char name[kLobbyBlockNameSize];
        std::snprintf(name, sizeof name, "%s.%s%ld", ldlBlock, "switch", n);
        if (!ns_LayoutBlock(name))
            return OVU_ERRCODE_SUCCESS;
        OVU_ERRCODE err = OVU_ERRCODE_SUCCESS;
        ns_HeaderSwitch *sw = new ns_HeaderSwitch(&err, ovu_UniqueId(), name, nullptr, nullptr);
        // Only the failed switch is deleted here, as it is not yet a child. Those added earlier
        // stay with the header, and its destructor frees them.
        if (err != OVU_ERRCODE_SUCCESS) {
            delete sw;
            return OVU_ERRCODE_NOMEMORY;
        }
        sw->SetAction(new ovu_HeaderSwitchAction(n));
        AddChild(sw);
    }
}

// ---- ns_HelpButton -----------------------------------------------------------

void ns_HelpButton::Action::Execute(ovu_Control *control, unsigned long action, unsigned long)
{
    if (action != kHelpButtonReleased)
        return;
    if (auto *button = dynamic_cast<ns_HelpButton *>(control))
        button->BringUpHelp();
}

ns_HelpButton::ns_HelpButton(OVU_ERRCODE *err, unsigned long id, char *ldlBlock,
                             ovu_ControlCallback callback, void *cookie)
    : ovu_ImageBase(ldlBlock), ovu_TextBase(ldlBlock, nullptr),
      ovu_Button(err, id, ldlBlock, callback, cookie)
{
    if (*err == OVU_ERRCODE_SUCCESS)
        *err = InitCommonLdl(ldlBlock);
}

ns_HelpButton::ns_HelpButton(OVU_ERRCODE *err, unsigned long id, long x, long y, long width,
                             long height, char *helpFile, long contextId,
                             ovu_ControlCallback callback, void *cookie)
    : ovu_ImageBase(2, OVU_IMAGEBASE_BLTTYPE_COPY, OVU_IMAGEBASE_BLTFLAG_COPY,
                    OVU_IMAGEBASE_BLTFLAG_COPY),
      ovu_TextBase("", 0), ovu_Button(err, id, x, y, width, height, callback, cookie)
{
    if (*err == OVU_ERRCODE_SUCCESS)
        *err = InitCommon(helpFile, contextId);
}

// The button made its action itself, so it frees it with itself.
ns_HelpButton::~ns_HelpButton()
{
    // The action is detached only if it is still the button's own. One that a caller set later is
    // left attached and not deleted, while the button's own is deleted either way.
    if (GetAction() == m_ownAction)
        SetAction(nullptr);
    delete m_ownAction;
}

OVU_ERRCODE ns_HelpButton::InitCommonLdl(char *ldlBlock)
{
    ldl_datablock *block = nullptr;
    OVU_ERRCODE found = ns_FindLayoutBlock(ldlBlock, &block);
    if (found != OVU_ERRCODE_SUCCESS)
        return found;
    return InitCommon(block->GetString("helpfile"), block->GetInt("contextid"));
}

OVU_ERRCODE ns_HelpButton::InitCommon(char *helpFile, long contextId)
{
    SetHelpFile(helpFile);
    SetContextId(contextId);
    m_ownAction = new Action();
    if (!m_ownAction)
        return OVU_ERRCODE_NOMEMORY;
    SetAction(m_ownAction);
    return OVU_ERRCODE_SUCCESS;
}

void ns_HelpButton::SetHelpFile(const char *helpFile)
{
    // The buffer holds kHelpFileMax + 1 bytes and at most kHelpFileMax are copied, so the last
    // zero always survives as terminator. A name of 300 characters is cut to 260.
    std::memset(m_helpFile, 0, sizeof m_helpFile);
    if (helpFile)
        std::strncpy(m_helpFile, helpFile, kHelpFileMax);
}

void ns_HelpButton::BringUpHelp()
{
    if (!g_ui)
        return;
    // The UI gives up the screen before the viewer starts. After a successful start nothing here
    // takes it back; only a failed start calls AltTabIn.
    g_ui->AltTabOut();
    if (!WinHelp(static_cast<HWND>(g_ui->TheHWND()), m_helpFile, kHelpContext,
                 static_cast<DWORD_PTR>(m_contextId)))
        g_ui->AltTabIn();
}

// ---- ns_String ---------------------------------------------------------------

ns_String::ns_String(const char *ldlBlock)
{
    ldl_datablock *block = ns_LayoutBlock(ldlBlock);
    const char *text = block ? block->GetString("text") : nullptr;
    if (!text)
        return;
    // The text is copied, with one byte more for the terminator ("Help" takes 5), so the object
    // keeps its own string whatever happens to the layout block. The early return above leaves
    // m_string null, which the destructor can delete.
    size_t size = std::strlen(text) + 1;
    m_string = new char[size];
    std::memcpy(m_string, text, size);
}

ns_String::~ns_String()
{
    delete[] m_string;
}
