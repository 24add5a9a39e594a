// The key-binding configuration the player edits on the binding screens:
// one slot per game binding registered in BINDINGS_CONFIG_KEYS (the slot
// number is the keyword's value), each with its control in display form, an
// optional modifier link, invert flag and sensitivity; clash marking between
// slots, reserved controls, a shared undo list, the translation between the
// file and display forms of control names, and the binding files (among them
// bindings.def, which the simulation reads). Main thread only.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "common/core/tech_wllist.h"
#include "shell/astring.h"

class Output;
class ovu_StringTable;

enum BINDINGS_CONFIG_CATEGORY {
    CATEGORY_SYSTEM = 1000,
    CATEGORY_MOVEMENT = 1001,
    CATEGORY_TARGETING_HUD = 1002,
    CATEGORY_SQUAD_NETWORK = 1003,
    CATEGORY_MISCELLANEOUS = 1004,
    CATEGORY_TRANSLATION = 1005,
    CATEGORY_KEY_TRANSLATION = 1006,
    CATEGORY_CUSTOM = 1007,
    CATEGORY_CLEAR_ALL = 1008,
    CATEGORY_RESOLVE = 1009,
    CATEGORY_BINDINGS_DEF = 1010,
};

enum FINDTYPE {
    FIND_COMMAND = 0,
    FIND_CONTROL = 1,
    FIND_DISPLAY = 2,
    FIND_LINK = 3,
    FIND_CATEGORY = 4,
    FIND_CONFLICT = 5,
    FIND_AXIS = 6,
    FIND_CONFLICT_SLOT = 9,
    FIND_MATE = 10,
};

struct BindingsConfigNode {
    astring command;       // the registered name, as files write it
    astring control;       // display form; the "no control" label when unbound
    astring displayName;   // what the screen shows; slots are found by it
    astring link;          // displayName of a modifier binding, or empty
    long category = -1;    // section it was read from; batch marker in undo records
    long conflict = -1;    // slot whose control clashes, or -1
    unsigned char axis = 0;
    unsigned char invert = 0;   // 0x10 can be inverted, 0x11 is inverted
    float sensitivity = -1.0f;
    long mate = -1;        // slot of the opposite direction of the same axis

    BindingsConfigNode() = default;
    BindingsConfigNode(const BindingsConfigNode &) = default;
    // A copy in full: assigning an astring that never held text would
    // otherwise keep the old text, and an undo record would restore the
    // wrong slot.
    BindingsConfigNode &operator=(const BindingsConfigNode &other);
};

struct BindingsConfigKeyTranslationNode {
    astring fileName;
    astring displayName;
};

// Pairs of control names; new pairs go to the head, so the last one added
// wins a lookup.
class mt7_BindingsConfigKeyTranslations : public tech_WLList<BindingsConfigKeyTranslationNode *> {
public:
    mt7_BindingsConfigKeyTranslations() : tech_WLList(20) {}
    ~mt7_BindingsConfigKeyTranslations() override { Flush(); }
    void Push(BindingsConfigKeyTranslationNode *node) { AddHead(node); }
    void Flush();
    // out (len bytes) gets the display name of fileName, or fileName itself.
    void FindKeyTranslation(char *out, const astring &fileName, long len) const;
};

// The axis names of the joysticks present ("X-Axis", ...), each once.
class mt7_ExceptionAxes {
public:
    void Push(const char *name);
    bool Find(const char *name) const;
    size_t Count() const { return m_names.size(); }

private:
    std::vector<std::string> m_names;
};

// What the binding code asks of the input devices; the default opens the
// SDL joysticks. Tests put a stand-in in place.
struct mt7_BindingDevices {
    bool joystickOpened = false;
    std::vector<std::string> deviceNames;   // per joystick, from joystick 1
    std::vector<std::string> hatNames;      // "" when the joystick names no hat
    bool mouseOpened = true;
};
extern mt7_BindingDevices (*mt7_QueryBindingDevices)();

class mt7_BindingsConfig {
public:
    enum { SLOT_COUNT = 200, CONTROL_SIZE = 260, BINDINGS_PATH_SIZE = 4096 };

    mt7_BindingsConfig();
    ~mt7_BindingsConfig();
    mt7_BindingsConfig(const mt7_BindingsConfig &) = delete;
    mt7_BindingsConfig &operator=(const mt7_BindingsConfig &) = delete;

    int SetStrings(astring povUp, astring povDown, astring povLeft, astring povRight, astring noControl,
                   astring mouseLabel, astring joystickLabel, ovu_StringTable *table);
    int GetPOVS(astring *up, astring *down, astring *left, astring *right) const;

    // Results: 0; 4 no mate; 9 no such display name; 10 clash; 11 past the
    // end or no match; -1 an undefined FINDTYPE.
    int GetBind(BindingsConfigNode *out) const;
    int GetNext();
    int FindBind(BindingsConfigNode *node, FINDTYPE type) const;
    int SetBind(const BindingsConfigNode &node);
    long CopyBCN(BindingsConfigNode *to, const BindingsConfigNode *from) const;
    bool IsReservedBinding(const BindingsConfigNode *node) const;
    bool IsAxis(const BindingsConfigNode &node) const;
    bool IsAxisAndMate(long slot, const BindingsConfigNode &node) const;
    bool IsAxisAndPartnered(long slot) const;
    int AddConflict(const BindingsConfigNode &previous, BindingsConfigNode next);
    int ResolveConflict(const BindingsConfigNode &node);
    int FlushConflicts() { return 0; }

    int AddUndo(const BindingsConfigNode &node);
    int AddUndo(const char *displayName);
    int Undo(BindingsConfigNode *out);
    int PeekUndo(BindingsConfigNode *out) const;
    void FlushUndo();
    void SetDefaults();
    void ClearAll();

    int TranslateKey(char *name, long len) const;
    int UntranslateKey(char *name, long len) const;

    // The binding files. Paths are BINDINGS_PATH_SIZE bytes.
    int BindingsConfigPath(char *path, const char *name, long kind) const;
    int LoadBindingsConfig(const char *name, long kind);
    int SaveBindingsConfig(const char *name, const astring &type);
    int Read(char *text, unsigned long len);
    int Write(FILE *file, bool text);
    int WriteInTextFormat(FILE *file);
    int WriteInBinaryFormat(FILE *) { return -1; }
    int POVWriteInTextFormat(FILE *file, const astring &label, long direction, int joystick);
    int ParseBindingsConfig(char *text, unsigned long len);
    int ParseTranslation(char **cursor, unsigned long len);
    int ParseKeyTranslation(char **cursor, unsigned long len);
    bool IsaPOV(char *control) const;

    // The slot itself (0 to 199), for the screens and tests.
    const BindingsConfigNode &Slot(long slot) const { return m_nodes[slot]; }
    static bool ValidSlot(long slot) { return slot >= 0 && slot < SLOT_COUNT; }

    static const char *ASSET_TYPE_BINDINGS;      // "DFF"
    static const char *ASSET_TYPE_TRANSLATION;   // "TRA"
    static const char *ASSET_TYPE_DEFAULTS;      // "DFT"
    static const char *ASSET_TYPE_BINDINGS_DEF;  // "DEF"

    Output *m_output = nullptr;
    void *m_ui = nullptr;
    astring m_name;
    long m_category = CATEGORY_MOVEMENT;
    mt7_BindingsConfigKeyTranslations *m_keyTranslations = nullptr;
    BindingsConfigNode m_nodes[SLOT_COUNT];
    long m_current = 0;
    astring m_povUp, m_povDown, m_povLeft, m_povRight;
    astring m_noControl;
    astring m_mouseLabel;
    astring m_joystickLabel;
    ovu_StringTable *m_stringTable = nullptr;
    mt7_ExceptionAxes m_exceptionAxes;

private:
    long SlotByDisplayName(const char *displayName) const;
    // The part of a display-form control after its mouse or joystick label;
    // null when it starts with neither.
    std::string AxisName(const char *control, bool *has) const;
    bool IsAxisControl(const char *control) const;
    void PushUndo(const BindingsConfigNode &node);
    // Display form to file form, and back.
    std::string ToFileForm(const char *control) const;
    std::string ToDisplayForm(const char *control) const;
    void WriteBindingLine(FILE *file, const BindingsConfigNode &slot, const std::string &fileControl);
    std::string StringTableEntry(long index) const;
};

// The undo list every configuration shares.
extern tech_WLList<BindingsConfigNode> &mt7_BindingsUndo();
