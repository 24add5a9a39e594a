/*
 * Draws the lobby's windows and runs its message boxes. ns_Window paints a background picture, or
 * grey without one, and owns a table of controls that it takes apart in its destructor.
 * DialogBoxWindow fills that table with the title, description and progress bar its layout names,
 * and keeps its buttons in a separate array. The static PopUp builds a box and puts it on the
 * lobby's current screen; PopDown takes it off, runs the pressed button's action and can queue the
 * box for deletion. Controls are stored before their errors are checked, so the destructors also
 * clean up a half-built box.
 */
#include "shell/netshell/lobby_window.h"

#include <cstdio>
#include <new>

#include "common/core/ovu_blitter.h"
#include "common/core/ovu_control.h"
#include "common/core/ovu_dirtylist.h"
#include "common/core/ovu_image.h"
#include "common/core/ovu_resource.h"
#include "common/core/ovu_screen.h"
#include "common/core/ovu_surface.h"
#include "common/core/ovu_ui.h"
#include "common/core/ovu_uniqueid.h"
#include "common/widgets/ovu_progressbar.h"
#include "common/widgets/ovu_static.h"
#include "host/mt7_log.h"
#include "ldl/ldl.h"
#include "ldl/ovu_ldl.h"
#include "shell/netshell/lobby_widgets.h"
#include "shell/netshell/netshell.h"
#include "shell/screens/mt7_multicolorbutton.h"

namespace {

const int kDialogBlockNameSize = 1024;
const unsigned long kPlainCopy = 1;
// SetRetired writes under the same key that InitCommonLdl reads, so the two must stay in step.
const char kRetiredKey[] = "retired";

ovu_Resource<ovu_Image> *Images()
{
    // Null while there is no UI; callers test for that before loading or unloading.
    return g_ui ? g_ui->GetImageResource() : nullptr;
}

// The screen dialog boxes show on: the lobby's current one.
ovu_Screen *DialogScreen()
{
    return g_netshell ? g_netshell->GetCurrentScreen() : nullptr;
}

}  // namespace

// ---- ns_Window ---------------------------------------------------------------

ns_Window::ns_Window(OVU_ERRCODE *err, unsigned long id, char *ldlBlock, long bpp,
                     OVU_WINDOW_TYPE type)
    : ovu_Window(err, id, ldlBlock, bpp, type)
{
    if (*err == OVU_ERRCODE_SUCCESS)
        *err = InitCommonLdl(ldlBlock);
}

ns_Window::~ns_Window()
{
    // A null name unloads the current picture and loads nothing.
    SetTile(nullptr);
    DeleteControls();
}

// Controls nest inside each other as the layout nests them: every one is
// taken out of its parent while all of them still exist, then each goes
// with its action. The window is going: none of it is drawn again.
void ns_Window::DeleteControls()
{
    m_closing = 1;
    for (int32_t i = 0; i < m_numControls && m_controls; ++i) {
        ovu_Control *control = m_controls[i];
        if (control && control->GetParent())
            control->GetParent()->RemoveChild(control->Id());
    }
    for (int32_t i = 0; i < m_numControls && m_controls; ++i) {
        ovu_Control *control = m_controls[i];
        if (!control)
            continue;
        // A control with a callback keeps a cookie, not an action, there.
        if (!control->GetActionFunc())
            delete control->GetAction();
        delete control;
    }
    // The table is reset after it is freed, so a second call finds a count of zero and does
    // nothing.
    delete[] m_controls;
    m_controls = nullptr;
    m_numControls = 0;
}

OVU_ERRCODE ns_Window::InitCommonLdl(char *ldlBlock)
{
    ldl_datablock *block = nullptr;
    OVU_ERRCODE found = ns_FindLayoutBlock(ldlBlock, &block);
    if (found != OVU_ERRCODE_SUCCESS)
        return found;
    char *tile = block->GetString("tile");
    // SetRetired stores this flag in the layout block, so a window built later from the same block
    // starts out retired.
    int retired = block->GetBool(kRetiredKey) ? 1 : 0;
    int stretch = block->GetBool("stretch") ? 1 : 0;
    return InitCommon(tile, retired, stretch);
}

OVU_ERRCODE ns_Window::InitCommon(char *tile, int retired, int stretch)
{
    // The fields are cleared before the setters run: SetTile unloads whatever m_tile holds, and
    // SetRetired acts only on a change from zero. This also empties the control table, so
    // MakeControlTable has to come afterwards.
    m_numControls = 0;
    m_controls = nullptr;
    m_tile = nullptr;
    m_retired = 0;
    m_stretch = stretch;
    SetRetired(retired);
    // A picture that cannot be loaded is logged but does not fail the window, which is then
    // painted grey.
    SetTile(tile);
    SetDynamic(1);
    return OVU_ERRCODE_SUCCESS;
}

OVU_ERRCODE ns_Window::MakeControlTable(int count)
{
    // The trailing parentheses set every slot to null. Slots whose part the layout leaves out stay
    // null, and DeleteControls skips them.
    m_controls = new (std::nothrow) ovu_Control *[count]();
    if (!m_controls)
        return OVU_ERRCODE_NOMEMORY;
    m_numControls = count;
    return OVU_ERRCODE_SUCCESS;
}

ovu_Control *ns_Window::FindControl(unsigned long index) const
{
    // The cast turns very large indexes negative where long has 32 bits, so 0xFFFFFFFF is refused
    // as -1. In a table of 3, index 3 is refused too, and an empty table refuses everything.
    if (static_cast<long>(index) < 0 || static_cast<long>(index) >= m_numControls)
        return nullptr;
    return m_controls[index];
}

void ns_Window::SetTile(char *name)
{
    // The old picture is unloaded only after the new one has loaded. A failed load returns early
    // and the window keeps its previous background.
    ovu_Image *previous = m_tile;
    if (name) {
        ovu_Image *image = Images() ? Images()->Load(name) : nullptr;
        if (!image) {
            mt7_log(MT7_LOG_ERROR, "lobby: background picture \"%s\" cannot be loaded", name);
            return;
        }
        m_tile = image;
    } else {
        m_tile = nullptr;
    }
    if (previous && Images())
        Images()->Unload(previous);
}

int ns_Window::SetRetired(int retired)
{
    int previous = m_retired;
    m_retired = retired;
    // The layout is written only when the flag goes from zero to nonzero. Clearing it changes this
    // window alone: after 1 and then 0, the block still says retired.
    if (previous || !retired)
        return previous;
    char *name = ovu_Ldl::GetBlock(static_cast<ovu_Region *>(this));
    ldl_datablock *block = name ? ns_LayoutBlock(name) : nullptr;
    if (!block)
        return previous;
    // An existing boolean is overwritten in place; otherwise the attribute is added to the block.
    if (block->GetAttributeType(kRetiredKey) == LDL_ATTRIBUTE_BOOL)
        block->SetValue(kRetiredKey, true);
    else
        block->AddAttribute(kRetiredKey, true);
    return previous;
}

OVU_ERRCODE ns_Window::DrawThis(ovu_Surface *, long, long, tagRECT *rect)
{
    if (IsHidden())
        return OVU_ERRCODE_SUCCESS;
    // Drawing goes to the window's own surface; the surface and offsets passed in are not used.
    ovu_Surface *own = TheSurface();
    ovu_Blitter *blitter = g_ui ? g_ui->TheBlitter() : nullptr;
    tagRECT dest = {0, 0, static_cast<int>(m_width), static_cast<int>(m_height)};
    ovu_Surface *picture = m_tile ? m_tile->TheSurface() : nullptr;
    if (own && blitter && picture) {
        tagRECT src = {0, 0, static_cast<int>(picture->Width()), static_cast<int>(picture->Height())};
        // The same rectangle selects the part of the picture and the place it goes to. It is
        // applied only when there is a picture: the grey fill covers the whole window whatever
        // rect says.
        if (rect)
            dest = src = *rect;
        if (m_stretch)
            blitter->StretchBlt(own, &dest, picture, &src, kPlainCopy);
        else
            blitter->TileBlt(own, &dest, picture, &src, 0, 0, kPlainCopy);
    } else if (own && blitter) {
        blitter->ColorBlt(own, &dest, kGrey, 0);
    }
    // Reports the area that was painted, which is the whole window unless rect narrowed it.
    if (m_dirtyList)
        m_dirtyList->AddRect(&dest);
    return OVU_ERRCODE_SUCCESS;
}

OVU_ERRCODE ns_Window::DrawThisNotText(ovu_Surface *surface, long x, long y, tagRECT *rect)
{
    // The background counts as non-text, so it is drawn here and the text-only pass has nothing to
    // draw.
    return DrawThis(surface, x, y, rect);
}

OVU_ERRCODE ns_Window::DrawThisOnlyText(ovu_Surface *, long, long)
{
    return OVU_ERRCODE_SUCCESS;
}

// ---- DialogBoxWindow ---------------------------------------------------------

void DialogBoxWindow::SafeDeleteAction::Execute(ovu_Control *, unsigned long, unsigned long)
{
    // Clearing the pointer makes a second Execute harmless.
    delete m_dialog;
    m_dialog = nullptr;
}

DialogBoxWindow::DialogBoxWindow(OVU_ERRCODE *err, char *ldlBlock, ovu_Action **actions)
    : ns_Window(err, ovu_UniqueId(), ldlBlock, 0, kDialogWindowType)
{
    // The base constructor empties the control table, InitCommon allocates it and CreateControls
    // fills it, so these steps cannot be swapped.
    if (*err == OVU_ERRCODE_SUCCESS)
        *err = InitCommon();
    if (*err == OVU_ERRCODE_SUCCESS)
        *err = CreateControls(ldlBlock, actions);
}

DialogBoxWindow::~DialogBoxWindow()
{
    // This runs before the ns_Window destructor, so each button leaves its parent while the parent
    // controls still exist. Only the buttons are deleted here; their actions, which came from the
    // caller, are not touched.
    for (int32_t i = 0; i < m_numButtons && m_buttons; ++i) {
        if (!m_buttons[i])
            continue;
        if (m_buttons[i]->GetParent())
            m_buttons[i]->GetParent()->RemoveChild(m_buttons[i]->Id());
        delete m_buttons[i];
    }
    delete[] m_buttons;
    m_buttons = nullptr;
    m_numButtons = 0;
}

OVU_ERRCODE DialogBoxWindow::InitCommon()
{
    m_numButtons = 0;
    m_buttons = nullptr;
    return MakeControlTable(kControlCount);
}

OVU_ERRCODE DialogBoxWindow::CreatePart(char *ldlBlock, const char *suffix, int index)
{
    char name[kDialogBlockNameSize];
    std::snprintf(name, sizeof name, "%s.%s", ldlBlock, suffix);
    // A part missing from the layout is no error: its slot stays null and the box does without it.
    if (!ns_LayoutBlock(name))
        return OVU_ERRCODE_SUCCESS;
    OVU_ERRCODE err = OVU_ERRCODE_SUCCESS;
    ovu_Control *part;
    if (index == kProgressBar)
        part = new ovu_ProgressBar(&err, ovu_UniqueId(), name);
    else
        part = new ovu_Static(1, &err, ovu_UniqueId(), name);
    // Stored even when construction reported an error, so that deleting the box also frees the
    // failed part.
    m_controls[index] = part;
    return err;
}

OVU_ERRCODE DialogBoxWindow::CreateButtons(char *ldlBlock, ovu_Action **actions)
{
    char name[kDialogBlockNameSize];
    // A first pass counts the blocks so the array can be sized. Counting starts at the zero set by
    // InitCommon and stops at the first gap: button0, button1 and button3 give two buttons.
    for (;; ++m_numButtons) {
        std::snprintf(name, sizeof name, "%s.button%d", ldlBlock, static_cast<int>(m_numButtons));
        if (!ns_LayoutBlock(name))
            break;
    }
    if (m_numButtons == 0)
        return OVU_ERRCODE_SUCCESS;
    m_buttons = new (std::nothrow) mt7_MultiColorButton *[m_numButtons]();
    if (!m_buttons)
        return OVU_ERRCODE_NOMEMORY;
    for (int32_t i = 0; i < m_numButtons; ++i) {
        std::snprintf(name, sizeof name, "%s.button%d", ldlBlock, static_cast<int>(i));
        OVU_ERRCODE err = OVU_ERRCODE_SUCCESS;
        m_buttons[i] = new mt7_MultiColorButton(&err, ovu_UniqueId(), name, nullptr, nullptr);
        if (err != OVU_ERRCODE_SUCCESS)
            return OVU_ERRCODE_NOMEMORY;
        // The actions array, when given, must hold an entry for each button the layout defines,
        // since its length is not checked here.
        if (actions)
            m_buttons[i]->SetAction(actions[i]);
    }
    return OVU_ERRCODE_SUCCESS;
}

OVU_ERRCODE DialogBoxWindow::CreateControls(char *ldlBlock, ovu_Action **actions)
{
    if (!ldlBlock)
        return OVU_ERRCODE_BADARGUMENT;
    // The position in this list is the slot in the control table. CreatePart picks the control's
    // class by that index, so the order must agree with kProgressBar.
    static const char *const kParts[kControlCount] = {"titlestatictext", "descriptionstatictext",
                                                      "progressbar"};
    for (int i = 0; i < kControlCount; ++i) {
        OVU_ERRCODE err = CreatePart(ldlBlock, kParts[i], i);
        if (err != OVU_ERRCODE_SUCCESS)
            return err;
    }
    OVU_ERRCODE err = CreateButtons(ldlBlock, actions);
    if (err != OVU_ERRCODE_SUCCESS)
        return err;
    // Comes after every part and button is built, so that the nesting described by the layout can
    // find them all.
    ovu_Ldl::SetupHeirarchyFromRoot(ldlBlock);
    SetStronglyModal(1);
    return OVU_ERRCODE_SUCCESS;
}

DialogBoxWindow *DialogBoxWindow::PopUp(char *ldlBlock, ovu_Action **actions)
{
    OVU_ERRCODE err = OVU_ERRCODE_SUCCESS;
    DialogBoxWindow *dialog = new DialogBoxWindow(&err, ldlBlock, actions);
    // A failed constructor still leaves an object behind, so it is deleted here and the caller
    // receives null. The caller must test for that before using the box.
    if (dialog && err != OVU_ERRCODE_SUCCESS) {
        mt7_log(MT7_LOG_ERROR, "lobby: message box \"%s\" cannot be built (%d)",
                ldlBlock ? ldlBlock : "", static_cast<int>(err));
        delete dialog;
        dialog = nullptr;
    }
    if (ovu_Screen *screen = DialogScreen())
        screen->AddWindow(dialog, 1);
    return dialog;
}

OVU_ERRCODE DialogBoxWindow::PopUp()
{
    if (ovu_Screen *screen = DialogScreen()) {
        // The box is taken off first, so one that is already showing is not added twice. With no
        // current screen nothing is shown, yet the call still returns success.
        screen->RemoveWindow(Id());
        screen->AddWindow(this, 1);
    }
    return OVU_ERRCODE_SUCCESS;
}

OVU_ERRCODE DialogBoxWindow::PopDown(ovu_Control *button, int deleteIt)
{
    // The box leaves the screen before the button's action runs, so an action that opens another
    // box does not find this one still showing.
    if (ovu_Screen *screen = DialogScreen())
        screen->RemoveWindow(Id());
    if (button && button->GetAction())
        button->GetAction()->Execute(button, kButtonReleased, 0);
    // Deletion is queued, not done on the spot, because the button passed in may belong to this
    // box and still be handling its click. With deleteIt zero the box survives and can be shown
    // again with PopUp.
    if (deleteIt && g_ui)
        g_ui->AddAction(new SafeDeleteAction(this));
    return OVU_ERRCODE_SUCCESS;
}

void DialogBoxWindow::PopDown(DialogBoxWindow *dialog, ovu_Control *button)
{
    // Accepts a null box, such as a failed PopUp returns, and always asks for deletion, so the
    // caller must not use the pointer afterwards.
    if (dialog)
        dialog->PopDown(button, 1);
}
