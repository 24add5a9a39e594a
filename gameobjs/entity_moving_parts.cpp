// Spinning parts: the parts named "za", "za1" ... "za7" of a unit's model
// (radar dishes, rotors, fans) turn about their own third axis every frame.
#include <cstdio>

#include "gameobjs/entity.h"

namespace {

// Bits 48 and 60 of the object flag word: the unit has moving parts.
constexpr uint32_t MOVING_PARTS_FLAGS = (1u << 16) | (1u << 28);
constexpr float FIRST_SPIN = 0.75f;   // radians per second
constexpr float TURN = 6.2831855f;

}

void Entity_Class::InitializeMovingParts()
{
    hasMovingParts = 0;
    for (Entity_Moving_Part *&record : movingParts) {
        delete record;
        record = nullptr;
    }
    int used = 0;
    for (int i = 0; i < ENTITY_MOVING_PARTS; ++i) {
        char name[8];
        if (i == 0)
            snprintf(name, sizeof name, "za");
        else
            snprintf(name, sizeof name, "za%d", i);
        Hierarchy_Object_Class *part = FindBodyPart(name);
        if (!part)
            continue;
        movingParts[used++] = new Entity_Moving_Part{part, FIRST_SPIN, 1};
    }
    if (used > 0) {
        hasMovingParts = 1;
        Render_Flags |= MOVING_PARTS_FLAGS;
    }
}

void Entity_Class::ControlMovingPart(int i, float revolutionsPerSecond, bool active)
{
    if (!hasMovingParts || i < 0 || i >= ENTITY_MOVING_PARTS || !movingParts[i])
        return;
    movingParts[i]->active = active ? 1 : 0;
    if (active)
        movingParts[i]->speed = revolutionsPerSecond * TURN;
}

void Entity_Class::SimulateMovingParts(double dt)
{
    if (!hasMovingParts)
        return;
    const Vector_3D_Class zero(0.0, 0.0, 0.0);
    for (Entity_Moving_Part *record : movingParts) {
        if (!record)
            break;
        if (!record->active)
            continue;
        Matrix_3D_Class *m = record->part->Get_Transform();
        *m = Matrix_3D_Class(0.0, 0.0, dt * record->speed, zero) * *m;
    }
}
