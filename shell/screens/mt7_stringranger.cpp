/*
 * Builds a ranger together with its label statics: one title and one static for each value in the
 * range. Both constructors let the base class set up the range first and then call CreateStatics,
 * which makes the labels through MakeStatic and finally positions them. Each static is both owned
 * here and registered as a child, so destruction has to undo both. A failure partway is reported
 * through err and leaves null entries, which the destructor skips.
 */
#include "shell/screens/mt7_stringranger.h"

#include <cstdio>
#include <new>

#include "common/core/ovu_uniqueid.h"
#include "common/widgets/ovu_static.h"
#include "ldl/ovu_ldl.h"

// The virtual bases are initialised here for the same language reason as in other most derived
// controls; the range itself comes from ovu_Ranger, so the labels can be made only after that has
// succeeded.
mt7_StringRanger::mt7_StringRanger(OVU_ERRCODE *err, unsigned long id, char *ldlBlock,
                                   ovu_ControlCallback callback, void *cookie)
    : ovu_ImageBase(ldlBlock), ovu_TextBase(ldlBlock, nullptr),
      ovu_Ranger(err, id, ldlBlock, callback, cookie)
{
    if (*err == OVU_ERRCODE_SUCCESS)
        *err = CreateStatics(ldlBlock);
}

mt7_StringRanger::mt7_StringRanger(OVU_ERRCODE *err, unsigned long id, long x, long y, long width,
                                   long height, OVU_RANGER_TYPE type,
                                   OVU_RANGER_ORIENTATION orientation,
                                   ovu_ControlCallback callback, void *cookie)
    : ovu_ImageBase(0, OVU_IMAGEBASE_BLTTYPE_COPY, OVU_IMAGEBASE_BLTFLAG_COPY,
                    OVU_IMAGEBASE_BLTFLAG_COPY),
      ovu_TextBase("", 0), ovu_Ranger(err, id, x, y, width, height, type, orientation, callback, cookie)
{
    // Without a layout block each label is an empty static of zero size, which the owner can fill
    // in through GetTitleStatic and GetValueStatics.
    if (*err == OVU_ERRCODE_SUCCESS)
        *err = CreateStatics(nullptr);
}

// Also handles a half built object: the title, the array and its entries may each be null after a
// failed construction.
mt7_StringRanger::~mt7_StringRanger()
{
    // The statics are children: take them out before they go.
    if (m_title) {
        // The id is read from the static, so this has to come before the delete.
        RemoveChild(m_title->Id());
        delete m_title;
    }
    for (long i = 0; m_values && i < m_count; ++i) {
        if (m_values[i]) {
            RemoveChild(m_values[i]->Id());
            delete m_values[i];
        }
    }
    delete[] m_values;
}

// Makes one label and adds it as a child, or returns null if its construction failed. A negative
// index means a name without a number: block "vol" gives "vol.titlestatic", and index 2 gives
// "vol.valuestatic2".
ovu_Static *mt7_StringRanger::MakeStatic(char *ldlBlock, const char *word, int index)
{
    char name[256];
    if (index < 0)
        std::snprintf(name, sizeof name, "%s.%s", ldlBlock ? ldlBlock : "", word);
    else
        std::snprintf(name, sizeof name, "%s.%s%d", ldlBlock ? ldlBlock : "", word, index);
    OVU_ERRCODE err = OVU_ERRCODE_SUCCESS;
    ovu_Static *s;
    // A missing layout entry is not an error; the label is then created empty, so the count of
    // labels always follows the range.
    if (ldlBlock && ovu_Ldl::IsValid(name))
        s = new ovu_Static(1, &err, ovu_UniqueId(), name);
    else
        s = new ovu_Static(1, &err, ovu_UniqueId(), 0, 0, 0, 0, "", 0);
    // A static that failed is deleted before it ever becomes a child, so no child entry is left
    // pointing at it.
    if (s && err != OVU_ERRCODE_SUCCESS) {
        delete s;
        s = nullptr;
    }
    if (s)
        AddChild(s);
    return s;
}

OVU_ERRCODE mt7_StringRanger::CreateStatics(char *ldlBlock)
{
    bool horizontal = GetOrientation() == OVU_RANGER_ORIENTATION_HORIZONTAL;
    // Both ends of the range count: 0 to 4 gives 5 labels. The axis read depends on the
    // orientation.
    m_count = horizontal ? GetMaximumX() - GetMinimumX() + 1 : GetMaximumY() - GetMinimumY() + 1;
    if (m_count < 0)
        m_count = 0;
    // The trailing parentheses set every entry to null, which lets the destructor tell made labels
    // from those not reached. At least one entry is allocated, so the array exists even for an
    // empty range.
    m_values = new ovu_Static *[m_count > 0 ? m_count : 1]();
    if (!m_values)
        return OVU_ERRCODE_NOMEMORY;
    m_title = MakeStatic(ldlBlock, "titlestatic", -1);
    // Any failure to make a label is reported as out of memory, whatever the cause was. Labels
    // made so far stay in the members for the destructor.
    if (!m_title)
        return OVU_ERRCODE_NOMEMORY;
    for (long i = 0; i < m_count; ++i) {
        m_values[i] = MakeStatic(ldlBlock, "valuestatic", static_cast<int>(i));
        if (!m_values[i])
            return OVU_ERRCODE_NOMEMORY;
    }
    // Comes last because it uses the title and every value entry without checking for null.
    PlaceStatics();
    return OVU_ERRCODE_SUCCESS;
}

// Coordinates are relative to the ranger: the title's negative top puts it just above, and the
// value labels start at the bottom edge.
void mt7_StringRanger::PlaceStatics()
{
    long w = Width(), h = Height();
    m_title->Move((w - m_title->Width()) / 2, -m_title->Height());
    // A single value has no spacing: it sits at the start.
    long step = m_count > 1 ? w / (m_count - 1) : 0;
    // Each label is centred on its mark. With a width of 200 and 5 values the spacing is 50, so
    // labels 30 wide start at -15, 35, 85, 135 and 185. The spacing is a whole number, so a width
    // of 203 still puts the last mark at 200.
    for (long i = 0; i < m_count; ++i)
        m_values[i]->Move(i * step - m_values[i]->Width() / 2, h);
}
