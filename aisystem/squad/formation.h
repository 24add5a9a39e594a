// Formation positions: Formation_Manager_Class turns a fire team's formation
// (FIRETEAM_INFO) and the fire team's frame into the world position of each
// of its four slots. It holds four formation types, each a table of
// variants of four slot offsets in formation steps. One instance serves the
// whole simulation, Global_Formation_Manager, made by the first squad
// manager and released by a squad manager's destructor. Main thread only.
#pragma once

#include <cstdint>

#include "host/ref_class.h"
#include "math3d/math3d.h"
#include "math3d/vector3d.h"

// A fire team's formation.
struct FIRETEAM_INFO {
    float separation = 64.0f;   // metres per formation step
    float unused = 1.0f;        // nothing changes it
    Vector_3D_Class offset{0, 0, 0};   // in formation steps, from the library element
    uint16_t type = 0;          // 0 to 3
    uint16_t variant = 0;
};

constexpr int FORMATION_TYPES = 4;
constexpr int FORMATION_MAX_VARIANTS = 9;
constexpr int FORMATION_SLOTS = 4;
constexpr int FORMATION_SPACE_MEMBERS = 2 * 4;

class Formation_Manager_Class : public Ref_Class {
public:
    Formation_Manager_Class();

    // The fire-team frame of a squad: the frame's position and heading,
    // stood upright. The formation plays no part.
    Matrix_3D_Class Compute_Base_Position(Matrix_3D_Class *frame, FIRETEAM_INFO *formation);
    // The world position of slot 0 to 3; the frame's position for a slot,
    // type or variant out of range.
    LONG_VECTOR_3D Get_Unit_Position(int slot, Matrix_3D_Class *frame, FIRETEAM_INFO *formation);
    // A squad member 0 to 7 of a space squad (nothing uses it).
    LONG_VECTOR_3D Get_Space_Unit_Position(int member, Matrix_3D_Class *frame, FIRETEAM_INFO *formation);

    // One slot offset: a along the frame's forward row, b along its side row.
    struct Slot_Offset {
        double a, b;
    };
    struct Formation_Type {
        uint32_t variants;
        Slot_Offset slots[FORMATION_MAX_VARIANTS][FORMATION_SLOTS];
    };
    Formation_Type types[FORMATION_TYPES];
    Slot_Offset space[FORMATION_SPACE_MEMBERS];

private:
    void Fill_Lines();
    void Fill_Groups();
    void Fill_Arcs();
    void Fill_Quarter_Circles();
};

extern Formation_Manager_Class *Global_Formation_Manager;
