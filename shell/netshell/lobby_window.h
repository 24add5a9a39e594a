// The base of every lobby window (ns_Window) and the lobby's modal message
// box (DialogBoxWindow). A lobby window is a top-level window built from its
// layout block, with a fixed-size table of controls that it owns together
// with the actions attached to them, and an optional background picture
// ("tile") that is tiled or, with "stretch", stretched over the window;
// without one the window is mid-grey. A dialog box takes its title,
// description, progress bar and numbered buttons from its layout block; it
// owns its buttons but not their actions, which belong to the window that
// made it. Dialog boxes show on the lobby's current screen and are deleted
// through the UI's action queue, never inside one of their own buttons'
// handlers. UI thread only.
#pragma once

#include <cstdint>

#include "common/core/ovu_action.h"
#include "common/core/ovu_window.h"

class ovu_Control;
class ovu_Image;
class mt7_MultiColorButton;

class ns_Window : public ovu_Window {
public:
    // Window types of the lobby: its windows and its dialog boxes.
    static constexpr OVU_WINDOW_TYPE kLobbyWindowType = 2;
    static constexpr OVU_WINDOW_TYPE kDialogWindowType = 3;
    // The open list of a drop-down in them: above both.
    static constexpr OVU_WINDOW_TYPE kDropDownListType = 4;
    // The fill of a window without a background picture (0xRRGGBB).
    static constexpr unsigned int kGrey = 0x7F7F7F;

    ns_Window(OVU_ERRCODE *err, unsigned long id, char *ldlBlock, long bpp, OVU_WINDOW_TYPE type);
    // Deletes each control of the table with its action, then the picture.
    ~ns_Window() override;

    // -1 not a layout name, 55 no such block; else reads "tile", "retired"
    // and "stretch" and runs InitCommon with them.
    OVU_ERRCODE InitCommonLdl(char *ldlBlock);
    OVU_ERRCODE InitCommon(char *tile, int retired, int stretch);

    // The control at a table index, null past the table.
    ovu_Control *FindControl(unsigned long index) const;
    // Null clears the picture; one that cannot be loaded keeps the old one.
    void SetTile(char *name);
    ovu_Image *GetTile() const { return m_tile; }
    // Returns the previous flag. Marking a window retired records it in its
    // layout block (in memory: the layout files are data and stay unwritten).
    int SetRetired(int retired);
    int IsRetired() const { return m_retired; }
    int IsStretched() const { return m_stretch; }

    OVU_ERRCODE DrawThis(ovu_Surface *surface, long x, long y, tagRECT *rect) override;
    OVU_ERRCODE DrawThisNotText(ovu_Surface *surface, long x, long y, tagRECT *rect) override;
    OVU_ERRCODE DrawThisOnlyText(ovu_Surface *surface, long x, long y) override;

protected:
    // A table of `count` null entries (3 when it cannot be made).
    OVU_ERRCODE MakeControlTable(int count);
    void DeleteControls();

    int32_t m_numControls = 0;
    ovu_Control **m_controls = nullptr;
    ovu_Image *m_tile = nullptr;
    int32_t m_retired = 0;
    int32_t m_stretch = 0;
};

class DialogBoxWindow : public ns_Window {
public:
    enum { kTitle = 0, kDescription = 1, kProgressBar = 2, kControlCount = 3 };
    static constexpr unsigned long kButtonReleased = 3;

    // Deletes a dialog box when the UI runs it from its action queue.
    class SafeDeleteAction : public ovu_Action {
    public:
        explicit SafeDeleteAction(DialogBoxWindow *dialog) : m_dialog(dialog) {}
        void Execute(ovu_Control *control, unsigned long action, unsigned long data) override;
        DialogBoxWindow *m_dialog;
    };

    // Built hidden. `actions` (may be null) holds one action per button.
    DialogBoxWindow(OVU_ERRCODE *err, char *ldlBlock, ovu_Action **actions);
    // Deletes the buttons, not their actions.
    ~DialogBoxWindow() override;

    OVU_ERRCODE InitCommon();
    // 4 for no name; 3 when a button cannot be built; else a control's code.
    OVU_ERRCODE CreateControls(char *ldlBlock, ovu_Action **actions);

    // A new dialog box shown on the current screen; null when it cannot be
    // built (nothing shown).
    static DialogBoxWindow *PopUp(char *ldlBlock, ovu_Action **actions);
    // Shows this dialog box again, on top.
    OVU_ERRCODE PopUp();
    // Hides it, runs the button's action as a release would, and with
    // deleteIt set queues its deletion.
    OVU_ERRCODE PopDown(ovu_Control *button, int deleteIt);
    // Hides it, runs the button's action and always queues the deletion.
    static void PopDown(DialogBoxWindow *dialog, ovu_Control *button);

    int NumButtons() const { return m_numButtons; }
    mt7_MultiColorButton *Button(int index) const
    {
        return index >= 0 && index < m_numButtons ? m_buttons[index] : nullptr;
    }

private:
    OVU_ERRCODE CreatePart(char *ldlBlock, const char *suffix, int index);
    OVU_ERRCODE CreateButtons(char *ldlBlock, ovu_Action **actions);

    int32_t m_numButtons = 0;
    mt7_MultiColorButton **m_buttons = nullptr;
};
