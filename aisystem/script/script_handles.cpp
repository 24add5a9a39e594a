/*
 * Maps ints to reference-counted engine objects through one process-wide vector of slots. Making a
 * handle finds or appends a slot and packs its number with the kind; a lookup unpacks the int and
 * compares tag and kind before giving the pointer back. Dropping a handle nulls its slot but
 * leaves it in place, so the numbers of the other slots stay valid until the whole table is
 * cleared.
 */
#include "aisystem/script/script_handles.h"

#include <vector>

#include "aisystem/script/script.h"
#include "aisystem/squad/squad.h"
#include "host/mt7_log.h"
#include "render/object.h"

namespace {

// A handle is a tag, the kind and the slot: a script int that happens to
// hold some other number does not look like one.
constexpr uint32_t HANDLE_TAG = 0x5Cu << 24;
constexpr uint32_t HANDLE_TAG_MASK = 0xFFu << 24;
constexpr int KIND_SHIFT = 20;
constexpr uint32_t KIND_MASK = 0xFu << KIND_SHIFT;
constexpr uint32_t SLOT_MASK = (1u << KIND_SHIFT) - 1;
constexpr size_t MAX_HANDLES = 4096;

struct Handle_Slot {
    Ref_Class *object;
    Script_Handle_Kind kind;
};

std::vector<Handle_Slot> &Slots()
{
    static std::vector<Handle_Slot> slots;
    return slots;
}

int32_t Encode(size_t slot, Script_Handle_Kind kind)
{
    // The slot is stored plus one, so low bits of 0 name no slot: slot 0 as a squad gives
    // 0x5C100001, slot 2 as an object 0x5C200003.
    return static_cast<int32_t>(HANDLE_TAG | (static_cast<uint32_t>(kind) << KIND_SHIFT) |
                                static_cast<uint32_t>(slot + 1));
}

Ref_Class *Lookup(int32_t handle, Script_Handle_Kind kind, const char *what)
{
    const uint32_t h = static_cast<uint32_t>(handle);
    const uint32_t slot = (h & SLOT_MASK) - 1;
    std::vector<Handle_Slot> &slots = Slots();
    // The kind must match in the handle and in the slot, because the callers static_cast the
    // result to the derived class. The pointer comes back without an added reference.
    if (handle != 0 && (h & HANDLE_TAG_MASK) == HANDLE_TAG && ((h & KIND_MASK) >> KIND_SHIFT) == kind &&
        (h & SLOT_MASK) != 0 && slot < slots.size() && slots[slot].object && slots[slot].kind == kind)
        return slots[slot].object;
    mt7_log(MT7_LOG_ERROR, "script %s: %d is no %s handle", Current_Script ? Current_Script->scriptName : "",
            handle, what);
    return nullptr;
}

}  // namespace

int32_t Script_Handle_Make(Ref_Class *object, Script_Handle_Kind kind)
{
    if (!object)
        return 0;
    std::vector<Handle_Slot> &slots = Slots();
    for (size_t i = 0; i < slots.size(); ++i)
        if (slots[i].object == object && slots[i].kind == kind)
            return Encode(i, kind);
    if (slots.size() >= MAX_HANDLES) {
        mt7_log(MT7_LOG_ERROR, "script handles: all %zu in use", MAX_HANDLES);
        return 0;
    }
    object->Add_Ref();
    slots.push_back(Handle_Slot{object, kind});
    return Encode(slots.size() - 1, kind);
}

int32_t Script_Handle_Squad(Squad_Class *squad)
{
    return Script_Handle_Make(squad, SCRIPT_HANDLE_SQUAD);
}

int32_t Script_Handle_Object(Object_Class *object)
{
    return Script_Handle_Make(object, SCRIPT_HANDLE_OBJECT);
}

Squad_Class *Script_Squad_Of(int32_t handle)
{
    return static_cast<Squad_Class *>(Lookup(handle, SCRIPT_HANDLE_SQUAD, "squad"));
}

Object_Class *Script_Object_Of(int32_t handle)
{
    return static_cast<Object_Class *>(Lookup(handle, SCRIPT_HANDLE_OBJECT, "object"));
}

void Script_Handle_Drop(int32_t handle)
{
    const uint32_t slot = (static_cast<uint32_t>(handle) & SLOT_MASK) - 1;
    std::vector<Handle_Slot> &slots = Slots();
    if ((static_cast<uint32_t>(handle) & HANDLE_TAG_MASK) != HANDLE_TAG || slot >= slots.size() || !slots[slot].object)
        return;
    Ref_Class *object = slots[slot].object;
    // The slot is emptied before Release, so code run by the object's destruction finds the handle
    // already gone.
    slots[slot].object = nullptr;
    object->Release();
}

void Script_Handles_Clear()
{
    // Swapping the table out first means a destructor that calls back here meets an empty table,
    // not the vector being walked.
    std::vector<Handle_Slot> slots;
    slots.swap(Slots());
    for (Handle_Slot &s : slots)
        if (s.object)
            s.object->Release();
}

int Script_Handle_Count()
{
    return static_cast<int>(Slots().size());
}
