/*
 * Keeps a table of control bindings and edits it with conflict tracking and undo. Slots are found
 * by display name, ignoring case; opposite directions such as Steer Right and Steer Left point at
 * each other through mate and share one control when it is an axis. AddUndo reads the table, so it
 * has to run before a change; AddConflict then applies the change and recomputes the conflict
 * marks, and Undo feeds the records back in. The undo list is a single one shared by all
 * instances.
 */
#include "shell/data/mt7_bindingsconfig.h"

#include <cstring>
#include <new>
#include <strings.h>

#include "common/core/ovu_joystick.h"
#include "shell/data/mt7_datafile.h"
#include "shell/data/mt7_inputsystem.h"
#include "util/joystick_map.h"

const char *mt7_BindingsConfig::ASSET_TYPE_BINDINGS = "DFF";
const char *mt7_BindingsConfig::ASSET_TYPE_TRANSLATION = "TRA";
const char *mt7_BindingsConfig::ASSET_TYPE_DEFAULTS = "DFT";
const char *mt7_BindingsConfig::ASSET_TYPE_BINDINGS_DEF = "DEF";

namespace {

bool Same(const astring &a, const astring &b) { return strcasecmp(mt7_Text(a), mt7_Text(b)) == 0; }
bool Same(const astring &a, const char *b) { return strcasecmp(mt7_Text(a), b) == 0; }

// An empty prefix matches nothing, so a label that is still empty cannot claim every control name.
bool Starts_With(const char *text, const char *prefix)
{
    const size_t n = strlen(prefix);
    return n > 0 && strncasecmp(text, prefix, n) == 0;
}

mt7_BindingDevices Sdl_Devices()
{
    mt7_BindingDevices devices;
    OVU_ERRCODE err = OVU_ERRCODE_SUCCESS;
    ovu_SdlJoystick *joystick = new ovu_SdlJoystick(1, &err);
    if (err == OVU_ERRCODE_SUCCESS) {
        devices.joystickOpened = true;
        for (int i = 1; i <= joystick->GetJoystickCount(); ++i) {
            ovu_SdlJoystick::JoystickNode *node = joystick->FindByIndex(i);
            // A missing node still adds empty names, which keeps both lists in step with the
            // joystick index: joystick i is at position i - 1.
            devices.deviceNames.push_back(node ? node->name : "");
            devices.hatNames.push_back(node ? node->hatName : "");
        }
    }
    delete joystick;
    return devices;
}

} // namespace

// The constructor asks for devices through this pointer, so a replacement must be set before a
// config is built.
mt7_BindingDevices (*mt7_QueryBindingDevices)() = Sdl_Devices;

tech_WLList<BindingsConfigNode> &mt7_BindingsUndo()
{
    static tech_WLList<BindingsConfigNode> undo(20);
    return undo;
}

// ---------------------------------------------------------------------------

BindingsConfigNode &BindingsConfigNode::operator=(const BindingsConfigNode &other)
{
    // astring assignment skips a source without a buffer and would leave old text behind, so the
    // node is destroyed and rebuilt by its copy constructor. Without the self check, destroying
    // the target would destroy the source too.
    if (this != &other) {
        this->~BindingsConfigNode();
        new (this) BindingsConfigNode(other);
    }
    return *this;
}

void mt7_BindingsConfigKeyTranslations::Flush()
{
    while (!IsEmpty())
        delete RemoveHead();
}

void mt7_BindingsConfigKeyTranslations::FindKeyTranslation(char *out, const astring &fileName, long len) const
{
    // Without a matching entry the file name itself is the answer.
    const char *found = mt7_Text(fileName);
    for (Link *l = GetHead(); l; l = l->next) {
        if (Same(l->element->fileName, fileName)) {
            found = mt7_Text(l->element->displayName);
            break;
        }
    }
    if (len > 0)
        strncpy(out, found, static_cast<size_t>(len));
}

void mt7_ExceptionAxes::Push(const char *name)
{
    if (name && !Find(name))
        m_names.push_back(name);
}

bool mt7_ExceptionAxes::Find(const char *name) const
{
    for (const std::string &n : m_names)
        if (strcasecmp(n.c_str(), name) == 0)
            return true;
    return false;
}

// ---------------------------------------------------------------------------

mt7_BindingsConfig::mt7_BindingsConfig() : m_name("bindings")
{
    createGameControls();
    static const char *const invertible[] = {"Forward", "Backward", "Target ReticleY", "Steer Right", "Steer Left"};
    static const char *const axes[] = {"Steer Right", "Steer Left", "Forward", "Backward", "Side Step Left",
                                       "Side Step Right", "Roll Left", "Roll Right", "Target ReticleX",
                                       "Target ReticleY"};
    static const char *const mates[][2] = {{"Steer Right", "Steer Left"},
                                           {"Forward", "Backward"},
                                           {"Side Step Left", "Side Step Right"},
                                           {"Roll Left", "Roll Right"}};
    static const char *const sensitive[] = {"Forward", "Backward", "Steer Right", "Steer Left",
                                            "Roll Left", "Roll Right", "Target ReticleX", "Target ReticleY"};
    // Turns a control name into its slot through the keyword table; -1 covers both an unknown name
    // and a token outside the slots, and the loops below then skip that name.
    auto slot_of = [](const char *name) -> long {
        for (const auto &entry : BINDINGS_CONFIG_KEYS)
            if (entry.Keyword && strcasecmp(entry.Keyword, name) == 0 && ValidSlot(entry.Token))
                return entry.Token;
        return -1;
    };
    for (const char *name : invertible)
        if (long s = slot_of(name); s >= 0)
            m_nodes[s].invert = 0x10;
    for (const char *name : axes)
        if (long s = slot_of(name); s >= 0)
            m_nodes[s].axis = 1;
    for (const auto &pair : mates) {
        const long a = slot_of(pair[0]), b = slot_of(pair[1]);
        if (a >= 0 && b >= 0) {
            m_nodes[a].mate = b;
            m_nodes[b].mate = a;
        }
    }
    for (const char *name : sensitive)
        if (long s = slot_of(name); s >= 0)
            m_nodes[s].sensitivity = 0.5f;

    const mt7_BindingDevices devices = mt7_QueryBindingDevices();
    if (devices.joystickOpened && !devices.deviceNames.empty()) {
        // The repeated 0 adds nothing, since Push drops names it already holds.
        for (int axis : {0, 1, 2, 3, 4, 5, 0})
            m_exceptionAxes.Push(Joystick_MapAxis(axis));
    }
    m_keyTranslations = new mt7_BindingsConfigKeyTranslations;
}

mt7_BindingsConfig::~mt7_BindingsConfig()
{
    m_output = nullptr;
    m_ui = nullptr;
    destroyGameControls();
    delete m_keyTranslations;
}

// The labels are part of the logic: AxisName strips the mouse and joystick labels from control
// names, and m_noControl marks a slot as unbound. An argument without a buffer leaves the earlier
// label in place.
int mt7_BindingsConfig::SetStrings(astring povUp, astring povDown, astring povLeft, astring povRight,
                                   astring noControl, astring mouseLabel, astring joystickLabel,
                                   ovu_StringTable *table)
{
    m_povUp = povUp;
    m_povDown = povDown;
    m_povLeft = povLeft;
    m_povRight = povRight;
    m_noControl = noControl;
    m_mouseLabel = mouseLabel;
    m_joystickLabel = joystickLabel;
    m_stringTable = table;
    return 0;
}

int mt7_BindingsConfig::GetPOVS(astring *up, astring *down, astring *left, astring *right) const
{
    *up = m_povUp;
    *down = m_povDown;
    *left = m_povLeft;
    *right = m_povRight;
    return 0;
}

// --- slots -----------------------------------------------------------------

int mt7_BindingsConfig::GetBind(BindingsConfigNode *out) const
{
    if (m_current >= SLOT_COUNT || m_current < 0)
        return 11;
    *out = m_nodes[m_current];
    return 0;
}

int mt7_BindingsConfig::GetNext()
{
    if (m_current >= SLOT_COUNT)
        return 11;
    // The step onto SLOT_COUNT still returns 0; the end shows as 11 from the next GetBind or
    // GetNext.
    ++m_current;
    return 0;
}

// node is both search key and result: a hit overwrites it whole, a miss leaves it alone. Two types
// follow an index stored in node; the others take the first match in slot order. A miss returns
// 11, but 4 for an invalid mate and -1 for an unknown type.
int mt7_BindingsConfig::FindBind(BindingsConfigNode *node, FINDTYPE type) const
{
    if (type == FIND_CONFLICT_SLOT) {
        if (!ValidSlot(node->conflict))
            return 11;
        *node = m_nodes[node->conflict];
        return 0;
    }
    if (type == FIND_MATE) {
        if (!ValidSlot(node->mate))
            return 4;
        *node = m_nodes[node->mate];
        return 0;
    }
    if (type < FIND_COMMAND || type > FIND_AXIS)
        return -1;
    for (const BindingsConfigNode &slot : m_nodes) {
        bool match = false;
        switch (type) {
        case FIND_COMMAND: match = Same(slot.command, node->command); break;
        case FIND_CONTROL: match = Same(slot.control, node->control); break;
        case FIND_DISPLAY: match = Same(slot.displayName, node->displayName); break;
        case FIND_LINK: match = Same(slot.link, node->link); break;
        case FIND_CATEGORY: match = slot.category == node->category; break;
        case FIND_CONFLICT: match = slot.conflict == node->conflict; break;
        case FIND_AXIS: match = slot.axis == node->axis; break;
        default: break;
        }
        if (match) {
            *node = slot;
            return 0;
        }
    }
    return 11;
}

long mt7_BindingsConfig::SlotByDisplayName(const char *displayName) const
{
    for (long k = 0; k < SLOT_COUNT; ++k)
        if (Same(m_nodes[k].displayName, displayName))
            return k;
    return -1;
}

// Strips the device part from a control name. With the labels "Mouse" and "Joystick", both "Mouse
// X-Axis" and "Joystick2 X-Axis" give "X-Axis". has tells whether a label matched, even where the
// remaining name is empty.
std::string mt7_BindingsConfig::AxisName(const char *control, bool *has) const
{
    *has = true;
    const char *mouse = mt7_Text(m_mouseLabel), *joystick = mt7_Text(m_joystickLabel);
    if (Starts_With(control, mouse)) {
        const size_t n = strlen(mouse);
        return strlen(control) > n ? std::string(control + n + 1) : std::string();
    }
    if (Starts_With(control, joystick)) {
        const char *p = control + strlen(joystick);
        while (*p && *p != ' ')
            ++p;   // the joystick's number
        if (!*p)
            return control;
        return std::string(p + 1);
    }
    *has = false;
    return std::string();
}

bool mt7_BindingsConfig::IsAxisControl(const char *control) const
{
    bool has = false;
    const std::string name = AxisName(control, &has);
    return has && m_exceptionAxes.Find(name.c_str());
}

// The node's command, category, axis and mate are ignored; the slot keeps its own. A control or
// link without a buffer also leaves the slot's text unchanged. Returns 9 when no slot has the
// display name.
int mt7_BindingsConfig::SetBind(const BindingsConfigNode &node)
{
    const long k = SlotByDisplayName(mt7_Text(node.displayName));
    if (k < 0)
        return 9;
    BindingsConfigNode &slot = m_nodes[k];
    slot.control = node.control;
    slot.link = node.link;
    slot.conflict = node.conflict;
    slot.invert = node.invert;
    slot.sensitivity = node.sensitivity;
    if (ValidSlot(slot.mate)) {
        BindingsConfigNode &mate = m_nodes[slot.mate];
        if (IsAxisControl(mt7_Text(node.control))) {
            // One axis drives both directions.
            mate.control = node.control;
            mate.link = node.link;
            mate.conflict = node.conflict;
            mate.invert = node.invert;
            mate.sensitivity = node.sensitivity;
        } else if (IsAxisControl(mt7_Text(mate.control))) {
            mate.control = m_noControl;
        }
    }
    return 0;
}

long mt7_BindingsConfig::CopyBCN(BindingsConfigNode *to, const BindingsConfigNode *from) const
{
    *to = *from;
    return to->mate;
}

bool mt7_BindingsConfig::IsReservedBinding(const BindingsConfigNode *node) const
{
    // A link without a buffer fails here while an empty one passes, so the digits 1 to 6 count as
    // reserved only with an empty link.
    if (!node || !node->link.string() || !node->control.string())
        return false;
    if (node->link.string()[0] != '\0')
        return false;
    static const char *const reserved[] = {"1", "2", "3", "4", "5", "6"};
    for (const char *r : reserved)
        if (Same(node->control, r))
            return true;
    return false;
}

bool mt7_BindingsConfig::IsAxis(const BindingsConfigNode &node) const
{
    return node.mate != -1 && IsAxisControl(mt7_Text(node.control));
}

// Tells whether node is the mate of the slot and sits on an axis. Such a pair shares one control,
// so the conflict checks let it pass: Steer Left and Steer Right do not clash on the same axis.
bool mt7_BindingsConfig::IsAxisAndMate(long slot, const BindingsConfigNode &node) const
{
    if (!ValidSlot(slot) || !ValidSlot(m_nodes[slot].mate))
        return false;
    if (!Same(m_nodes[m_nodes[slot].mate].displayName, node.displayName))
        return false;
    return IsAxis(node);
}

bool mt7_BindingsConfig::IsAxisAndPartnered(long slot) const
{
    return ValidSlot(slot) && IsAxis(m_nodes[slot]);
}

// Applies next and rebuilds the conflict marks of the whole table. Returns 10 when either pass
// finds a clash, so also for slots that next has nothing to do with. next is a copy because its
// conflict index may be filled in before SetBind stores it.
int mt7_BindingsConfig::AddConflict(const BindingsConfigNode &, BindingsConfigNode next)
{
    int result = 0;
    for (BindingsConfigNode &slot : m_nodes)
        slot.conflict = -1;
    const long b = SlotByDisplayName(mt7_Text(next.displayName));
    if (!Same(next.control, m_noControl)) {
        bool first = true;
        for (long k = 0; k < SLOT_COUNT; ++k) {
            BindingsConfigNode &slot = m_nodes[k];
            // A clash needs the same control and the same link on another action. If next belongs
            // to slot 4 and slots 7 and 9 match, both get conflict 4 and next gets 7, the first
            // one found.
            if (Same(slot.control, next.control) && Same(slot.link, next.link) &&
                !Same(slot.displayName, next.displayName) && !IsAxisAndMate(k, next)) {
                result = 10;
                slot.conflict = b;
                if (first)
                    next.conflict = k;
                first = false;
            }
        }
    }
    // Has to follow the first pass, which compares against the old table, and precede the second,
    // which reads the new one.
    SetBind(next);
    auto bound = [this](const BindingsConfigNode &n) {
        return n.control.string() && n.control.string()[0] && !Same(n.control, m_noControl);
    };
    // Finds clashes the first pass left unmarked. With unrelated slots 2, 5 and 8 alike, slot 2
    // ends with conflict 8, its last match, and slots 5 and 8 both point back to 2.
    for (long k = 0; k < SLOT_COUNT; ++k) {
        if (!bound(m_nodes[k]))
            continue;
        for (long l = 0; l < SLOT_COUNT; ++l) {
            BindingsConfigNode &other = m_nodes[l];
            if (l == k || other.conflict != -1 || !bound(other))
                continue;
            BindingsConfigNode &slot = m_nodes[k];
            if (Same(slot.control, other.control) && Same(slot.link, other.link) &&
                !Same(slot.displayName, other.displayName) && !IsAxisAndMate(l, slot)) {
                result = 10;
                slot.conflict = l;
                if (IsAxis(slot) && ValidSlot(slot.mate))
                    m_nodes[slot.mate].conflict = l;
                other.conflict = k;
                if (IsAxis(other) && ValidSlot(other.mate))
                    m_nodes[other.mate].conflict = k;
            }
        }
    }
    return result;
}

// Leaves the control to node and its axis mate by unbinding the other slots with the same control
// and link. Each matching slot, node's own included, is recorded first under one tag, so that Undo
// restores them together.
int mt7_BindingsConfig::ResolveConflict(const BindingsConfigNode &node)
{
    for (long k = 0; k < SLOT_COUNT; ++k) {
        BindingsConfigNode &slot = m_nodes[k];
        if (!Same(slot.control, node.control) || !Same(slot.link, node.link))
            continue;
        BindingsConfigNode record = slot;
        record.category = CATEGORY_RESOLVE;
        PushUndo(record);
        slot.conflict = -1;
        if (!Same(slot.displayName, node.displayName) && !IsAxisAndMate(k, node)) {
            slot.control = m_noControl;
            slot.link = "";
        }
    }
    return 0;
}

// --- undo ------------------------------------------------------------------

void mt7_BindingsConfig::PushUndo(const BindingsConfigNode &node)
{
    mt7_BindingsUndo().AddHead(node);
}

// The mate's record goes on last and so comes off first; Undo expects the two side by side. The
// mate is read from the table, so its old binding must still be there.
int mt7_BindingsConfig::AddUndo(const BindingsConfigNode &node)
{
    PushUndo(node);
    const long k = SlotByDisplayName(mt7_Text(node.displayName));
    if (k >= 0 && ValidSlot(m_nodes[k].mate))
        PushUndo(m_nodes[m_nodes[k].mate]);
    return 0;
}

int mt7_BindingsConfig::AddUndo(const char *displayName)
{
    const long k = SlotByDisplayName(displayName ? displayName : "");
    if (!displayName || k < 0)
        return 9;
    PushUndo(m_nodes[k]);
    if (ValidSlot(m_nodes[k].mate))
        PushUndo(m_nodes[m_nodes[k].mate]);
    return 0;
}

// Takes back one step and returns how many records remain. out receives the last record applied
// from a batch, or the first one taken off for a single change.
int mt7_BindingsConfig::Undo(BindingsConfigNode *out)
{
    tech_WLList<BindingsConfigNode> &undo = mt7_BindingsUndo();
    if (undo.IsEmpty())
        return 0;
    BindingsConfigNode r = undo.RemoveHead();
    *out = BindingsConfigNode();
    const long batch = r.category;
    if (batch == CATEGORY_CUSTOM || batch == CATEGORY_CLEAR_ALL || batch == CATEGORY_RESOLVE) {
        // Batch records carry their own conflict marks, so SetBind restores them without a new
        // conflict search. It ignores the category, which keeps the batch tag out of the table.
        for (;;) {
            SetBind(r);
            *out = r;
            if (undo.IsEmpty())
                break;
            r = undo.RemoveHead();
            // This record belongs to another step, so it goes back on top for the next call.
            if (r.category != batch) {
                undo.AddHead(r);
                break;
            }
        }
    } else {
        *out = r;
        const long k = SlotByDisplayName(mt7_Text(r.displayName));
        if (k >= 0) {
            AddConflict(m_nodes[k], r);
            const long mate = m_nodes[k].mate;
            // AddUndo pushed two records for a slot with a mate, so the second is taken off here
            // too; otherwise half a step would stay on the list.
            if (ValidSlot(mate) && !undo.IsEmpty()) {
                const BindingsConfigNode r2 = undo.RemoveHead();
                AddConflict(m_nodes[mate], r2);
            }
        }
    }
    return static_cast<int>(undo.GetCount());
}

int mt7_BindingsConfig::PeekUndo(BindingsConfigNode *out) const
{
    tech_WLList<BindingsConfigNode> &undo = mt7_BindingsUndo();
    if (undo.IsEmpty())
        return 9;
    *out = undo.GetHead()->element;
    return 0;
}

void mt7_BindingsConfig::FlushUndo()
{
    mt7_BindingsUndo().DeleteAll();
}

void mt7_BindingsConfig::SetDefaults()
{
    // The whole table is recorded before the load, and the common tag makes Undo bring it back in
    // a single call.
    for (const BindingsConfigNode &slot : m_nodes) {
        BindingsConfigNode record = slot;
        record.category = CATEGORY_CUSTOM;
        PushUndo(record);
    }
    LoadBindingsConfig("defaults", CATEGORY_CUSTOM);
}

void mt7_BindingsConfig::ClearAll()
{
    // Each slot is saved with its old control, link and conflict mark before these are cleared.
    for (BindingsConfigNode &slot : m_nodes) {
        BindingsConfigNode record = slot;
        record.category = CATEGORY_CLEAR_ALL;
        PushUndo(record);
        slot.control = m_noControl;
        slot.link = "";
        slot.conflict = -1;
    }
}

// --- key translations --------------------------------------------------------

int mt7_BindingsConfig::TranslateKey(char *name, long len) const
{
    // No room (a negative length would pass strncpy a huge count).
    if (!name || len <= 0)
        return 0;
    // name is both key and result: on a match the display name replaces it in place and 1 is
    // returned, otherwise it stays untouched.
    for (auto *l = m_keyTranslations->GetHead(); l; l = l->next) {
        if (Same(l->element->fileName, name)) {
            // A separate copy keeps strncpy's source and destination apart even if name points
            // into the list's own text.
            const std::string display = mt7_Text(l->element->displayName);
            strncpy(name, display.c_str(), static_cast<size_t>(len));
            return 1;
        }
    }
    return 0;
}

int mt7_BindingsConfig::UntranslateKey(char *name, long len) const
{
    if (!name || len <= 0)
        return 0;
    // The reverse lookup; where several files share a display name, the first entry in the list
    // wins.
    for (auto *l = m_keyTranslations->GetHead(); l; l = l->next) {
        if (Same(l->element->displayName, name)) {
            const std::string file = mt7_Text(l->element->fileName);
            strncpy(name, file.c_str(), static_cast<size_t>(len));
            return 1;
        }
    }
    return 0;
}
