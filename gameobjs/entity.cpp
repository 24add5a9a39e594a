/*
 * Gives an entity its animation manager and applies animation commands to its tree of parts. The
 * entity holds one reference to the manager and gives it up when the manager is replaced or the
 * entity destroyed. Rate and frame changes go straight to the animations on the parts, while
 * selection and the last active control go through the manager and cope with its absence.
 */
#include "gameobjs/entity.h"

#include <cmath>

#include "host/mt7_assert.h"
#include "models/anim_manager.h"
#include "models/animation.h"
#include "models/part_list.h"

namespace {

const char *const UNIT = "entity";
// The part trees the frame-rate pass accepts.
const int MAX_TREE_PARTS = 4096;

} // namespace

Entity_Class::Entity_Class(const char *name) : Hierarchy_Object_Class(name), animationManager(nullptr) {}

Entity_Class::~Entity_Class()
{
    if (animationManager)
        animationManager->Release();
}

void Entity_Class::Create_Animation_Manager(char *script)
{
    // The old manager is released first, since the pointer to it is overwritten next.
    if (animationManager)
        animationManager->Release();
    animationManager = new Animation_Manager_Class(script);
}

Animation_Class *Entity_Class::Get_Animation_Head()
{
    // Depth first: a part, then its children, then its next sibling; the
    // stack holds the siblings still to visit.
    Hierarchy_Object_Class *pending[HIERARCHY_MAX_PENDING];
    int waiting = 0;
    int count = 0;
    Hierarchy_Object_Class *p = this;
    while (p) {
        ++count;
        // A visited part adds at most one entry to the stack, so bounding the count also bounds
        // pending. It also catches a tree that loops back on itself.
        MT7_ASSERT_MSG(count < HIERARCHY_MAX_PENDING, UNIT, "Count < 4096");
        if (Animation_Class *a = p->Get_Animation())
            return a;
        Hierarchy_Object_Class *next = p->Get_Child();
        // The entity's own siblings belong to its parent's tree, so the root's sibling link is not
        // followed.
        if (p != this && p->Get_Sibling()) {
            // With child C and sibling D, D is stacked and C comes next; D is popped once C's
            // branch runs out. Without C, D follows at once and nothing is stacked.
            if (next)
                pending[waiting++] = p->Get_Sibling();
            else
                next = p->Get_Sibling();
        }
        if (!next && waiting > 0)
            next = pending[--waiting];
        p = next;
    }
    return nullptr;
}

void Entity_Class::Set_Animation_fps(float fps)
{
    MT7_ASSERT_MSG(!std::isnan(fps), UNIT, "!isnan( fps )");
    MT7_ASSERT_MSG(Count_Parts(this) < MAX_TREE_PARTS, UNIT, "Obj_Count < 4096");
    For_Each_Part(this, [fps](Hierarchy_Object_Class *part) {
        if (Animation_Class *a = part->Get_Animation())
            a->Set_Frame_Rate(fps);
    });
}

void Entity_Class::Set_Animation_Frame(float phase, bool write)
{
    For_Each_Part(this, [phase, write](Hierarchy_Object_Class *part) {
        Animation_Class *a = part->Get_Animation();
        if (!a)
            return;
        // The writing form also gets the part's own transform; the other gets only the phase.
        if (write)
            a->Set_Frame(part->Transform, phase);
        else
            a->Set_Frame(phase);
    });
}

void Entity_Class::Select_Animation(int number, bool loop)
{
    if (animationManager)
        animationManager->Select_Animation(this, number, 0.0f, loop);
}

int Entity_Class::Get_Animation_Last_Active_Control()
{
    // Without a manager the answer is -1.
    return animationManager ? animationManager->Last_Active_Signal() : -1;
}
