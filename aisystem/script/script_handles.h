// Script handles: the ints a mission script keeps for engine objects it was
// given (a squad from FormSquad, an effect or light-bearing object handed
// over by the engine). A script never holds an address: each handle names
// a slot of this table, which keeps one reference to its object; every use
// checks the handle's kind and slot, and a forged or stale handle is
// refused with a log line. The table is emptied with the brain manager.
// Main thread only.
#pragma once

#include <cstdint>

class Object_Class;
class Ref_Class;
class Squad_Class;

enum Script_Handle_Kind : uint32_t {
    SCRIPT_HANDLE_SQUAD = 1,
    SCRIPT_HANDLE_OBJECT = 2,
};

// A handle for the object (the table adds a reference); the same object
// of the same kind keeps its handle. 0 for a null object or a full table.
int32_t Script_Handle_Make(Ref_Class *object, Script_Handle_Kind kind);
int32_t Script_Handle_Squad(Squad_Class *squad);
int32_t Script_Handle_Object(Object_Class *object);
// The object of a handle of that kind; null, with a log line naming the
// calling script, for 0, a forged or a stale handle.
Squad_Class *Script_Squad_Of(int32_t handle);
Object_Class *Script_Object_Of(int32_t handle);
// Drops one handle and its reference; the handle is refused afterwards.
void Script_Handle_Drop(int32_t handle);
// Drops every handle and its reference.
void Script_Handles_Clear();
int Script_Handle_Count();
