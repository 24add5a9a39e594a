// The small widgets the lobby adds to the UI library: the column header of
// its list boxes (ns_Header, whose column switches come from numbered layout
// blocks), one column switch with an optional icon (ns_HeaderSwitch), a
// button that opens a help file (ns_HelpButton) and a text read from a
// layout block (ns_String). Each is built from a named layout block or from
// explicit geometry and reports failure through an OVU_ERRCODE out-parameter.
// The header owns the switches it built and their actions. UI thread only.
#pragma once

#include <cstdint>

#include "common/core/ovu_action.h"
#include "common/widgets/ovu_button.h"
#include "common/widgets/ovu_header.h"
#include "common/widgets/ovu_switch.h"

class ldl_datablock;
class ovu_Image;

// The layout block of that full dotted name, null when there is none.
ldl_datablock *ns_LayoutBlock(const char *name);
// -1 for a name the layout registry does not know, 55 for one the reader
// cannot find, else 0 with the block.
OVU_ERRCODE ns_FindLayoutBlock(char *name, ldl_datablock **block);

class ns_HeaderSwitch : public ovu_Radio {
public:
    // A header switch always has three states: off, ascending, descending.
    static constexpr long kStates = 3;

    ns_HeaderSwitch(OVU_ERRCODE *err, unsigned long id, char *ldlBlock, ovu_ControlCallback callback,
                    void *cookie);
    ns_HeaderSwitch(OVU_ERRCODE *err, unsigned long id, long x, long y, long width, long height,
                    char *text, char *iconName, ovu_ControlCallback callback, void *cookie, long state,
                    long numStates);
    ~ns_HeaderSwitch() override;

    // -1 not a layout name, 55 no such block; else InitCommon with its "icon".
    OVU_ERRCODE InitCommonLdl(char *ldlBlock);
    // Loads the icon (a failed load is not reported) and forces three states.
    OVU_ERRCODE InitCommon(char *iconName);
    // 4 for no name, 1 when the image cannot be loaded (then no icon), 0.
    OVU_ERRCODE SetIcon(char *iconName);
    ovu_Image *GetIcon() const { return m_icon; }

    // The switch, then the icon at its top-left corner, colour-keyed.
    OVU_ERRCODE DrawThis(ovu_Surface *surface, long x, long y, tagRECT *rect) override;
    OVU_ERRCODE DrawThisNotText(ovu_Surface *surface, long x, long y, tagRECT *rect) override;
    OVU_ERRCODE DrawThisOnlyText(ovu_Surface *surface, long x, long y) override;

private:
    void ReleaseIcon();

    ovu_Image *m_icon = nullptr;
};

class ns_Header : public ovu_Header {
public:
    // Column switches from "<block>.switch0", "switch1" ... up to the first
    // missing number.
    ns_Header(OVU_ERRCODE *err, unsigned long id, char *ldlBlock);
    // No switches.
    ns_Header(OVU_ERRCODE *err, unsigned long id, long x, long y, long width, long height);
    ~ns_Header() override;

    // 3 when a switch or its column action cannot be built; 0 for no name.
    OVU_ERRCODE CreateSwitches(char *ldlBlock);
    OVU_ERRCODE InitCommonLdl(char *) { return InitCommon(); }
    OVU_ERRCODE InitCommon() { return OVU_ERRCODE_SUCCESS; }
};

class ns_HelpButton : public ovu_Button {
public:
    static constexpr int kHelpFileMax = 260;
    // The help viewer's command: show the topic of a context number.
    static constexpr unsigned kHelpContext = 1;

    // Runs BringUpHelp for the help button it is attached to, on a release.
    class Action : public ovu_Action {
    public:
        void Execute(ovu_Control *control, unsigned long action, unsigned long data) override;
    };

    ns_HelpButton(OVU_ERRCODE *err, unsigned long id, char *ldlBlock, ovu_ControlCallback callback,
                  void *cookie);
    ns_HelpButton(OVU_ERRCODE *err, unsigned long id, long x, long y, long width, long height,
                  char *helpFile, long contextId, ovu_ControlCallback callback, void *cookie);
    // Deletes the action it attached to itself.
    ~ns_HelpButton() override;

    // -1 not a layout name, 55 no such block; else InitCommon with
    // "helpfile" and "contextid".
    OVU_ERRCODE InitCommonLdl(char *ldlBlock);
    // 3 when the action cannot be made.
    OVU_ERRCODE InitCommon(char *helpFile, long contextId);
    // At most 260 characters; null clears the name.
    void SetHelpFile(const char *helpFile);
    const char *GetHelpFile() const { return m_helpFile; }
    long SetContextId(long contextId) { return m_contextId = static_cast<int32_t>(contextId); }
    long GetContextId() const { return m_contextId; }
    // Hands the screen to the help viewer; when it cannot start, the UI
    // takes the screen back at once.
    void BringUpHelp();

private:
    char m_helpFile[kHelpFileMax + 1] = {};
    int32_t m_contextId = 0;
    Action *m_ownAction = nullptr;
};

// A text from the "text" attribute of a layout block; null when the block or
// its text is missing.
class ns_String {
public:
    explicit ns_String(const char *ldlBlock);
    ~ns_String();
    ns_String(const ns_String &) = delete;
    ns_String &operator=(const ns_String &) = delete;

    char *GetString() const { return m_string; }

private:
    char *m_string = nullptr;
};
