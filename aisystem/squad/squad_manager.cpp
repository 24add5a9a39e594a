/*
 * Creates squads, steps the active ones and fills two formation tables that every manager shares.
 * Constructing a manager takes a reference on the global formation manager and then writes the
 * built-in formations into the tables. A squad enters through Form_Squad, which puts it in the
 * formed list; Add_Squad activates it and puts it in the active list, and Simulate walks only that
 * one. Set_Formation copies a named table entry into both fire teams of a squad. Each list holds
 * its own reference on a squad, given back when the manager is destroyed.
 */
#include "aisystem/squad/squad.h"

#include <cstring>

#include "aisystem/brain/brain.h"
#include "gameobjs/entity/entity.h"
#include "host/mt7_assert.h"

FIRETEAM_LIBRARY_ELEMENT *Team_Formation_Library[MAX_LIBRARY_ELEMENTS] = {};
SQUAD_LIBRARY_ELEMENT *Squad_Formation_Library[MAX_LIBRARY_ELEMENTS] = {};

namespace {

// Leaves the element's name alone, so for a fire-team element it stays null.
void manager_set_element(FIRETEAM_LIBRARY_ELEMENT &e, unsigned int type, unsigned int variant,
                         const Vector_3D_Class &offset)
{
    e.type = type;
    e.variant = variant;
    e.offset = offset;
}

}   // namespace

void Apply_Library_Element(FIRETEAM_INFO *team, FIRETEAM_LIBRARY_ELEMENT *element)
{
    MT7_ASSERT_MSG(team != nullptr, "squad.cpp", "fti!=__null");
    MT7_ASSERT_MSG(element != nullptr, "squad.cpp", "fle!=__null");
    team->offset = element->offset;
    // The formation stores type and variant in 16 bits, so library values must stay below 65536.
    team->type = static_cast<uint16_t>(element->type);
    team->variant = static_cast<uint16_t>(element->variant);
}

void Clear_Formation_Library()
{
    for (unsigned int i = 0; i < MAX_LIBRARY_ELEMENTS; ++i) {
        delete Team_Formation_Library[i];
        Team_Formation_Library[i] = nullptr;
        // The name is a separate array owned by the entry and has to go before the entry does.
        // Alpha and Bravo are held by value and go with it.
        if (Squad_Formation_Library[i])
            delete[] Squad_Formation_Library[i]->name;
        delete Squad_Formation_Library[i];
        // A null entry makes a second clear harmless and tells the Add functions to allocate
        // again.
        Squad_Formation_Library[i] = nullptr;
    }
}

Squad_Manager_Class::Squad_Manager_Class()
{
    // Every manager holds a reference: the formation manager outlives all
    // but the last of them (a side brain's manager may go before the others).
    if (!Global_Formation_Manager)
        Global_Formation_Manager = new Formation_Manager_Class;
    else
        Global_Formation_Manager->Add_Ref();
    // Runs for every manager, not just the first: entries that already exist are overwritten in
    // place, so their addresses stay valid but changed built-in entries return to their table
    // values.
    Initialize_Formation_Library();
}

Squad_Manager_Class::~Squad_Manager_Class()
{
    // A squad in both lists is released twice, once for each list's reference.
    for (Squad_Class **s = active_squads.Begin(); s; s = active_squads.Next())
        (*s)->Release();
    active_squads.Purge();
    for (Squad_Class **s = formed_squads.Begin(); s; s = formed_squads.Next())
        (*s)->Release();
    formed_squads.Purge();
    // Release returns the references left. At zero the pointer is cleared, so that the next
    // manager builds a new object instead of using a deleted one.
    if (Global_Formation_Manager && Global_Formation_Manager->Release() == 0)
        Global_Formation_Manager = nullptr;
}

Squad_Class *Squad_Manager_Class::Form_Squad(Entity_Class *leader)
{
    if (!leader)
        return nullptr;
    CBrainContext *c = leader->GetBrain();
    // A unit without a brain passes this check and can lead.
    if (c && (c->flags & (BRAIN_FLAG_SQUAD_LEADER | BRAIN_FLAG_SQUADMATE)))
        return nullptr;
    // The class is fixed here by who controls the leader at this moment; a later change of control
    // does not change it.
    Squad_Class *squad = leader->IsUserControlled() ? new User_Squad_Class(leader) : new Squad_Class(leader);
    // The list takes over the reference from creation, so the caller gets a borrowed pointer.
    formed_squads.Append(squad);
    return squad;
}

void Squad_Manager_Class::Add_Squad(Squad_Class *squad)
{
    if (!squad)
        return;
    squad->Activate();
    // This reference belongs to the active list; the formed list keeps its own.
    squad->Add_Ref();
    active_squads.Append(squad);
}

void Squad_Manager_Class::Simulate(double dt)
{
    // The list keeps the position of the walk itself, so nothing called from a squad's Simulate
    // may start another walk over active_squads.
    for (Squad_Class **s = active_squads.Begin(); s; s = active_squads.Next())
        (*s)->Simulate(dt);
}

// The match is exact, including case, and the first one wins. An unknown name leaves the squad as
// it was.
void Squad_Manager_Class::Set_Formation(Squad_Class *squad, char *name)
{
    MT7_ASSERT_MSG(squad != nullptr, "squad.cpp", "Squad!=__null");
    MT7_ASSERT_MSG(name != nullptr, "squad.cpp", "name !=__null");
    for (unsigned int i = 0; i < MAX_LIBRARY_ELEMENTS; ++i) {
        SQUAD_LIBRARY_ELEMENT *e = Squad_Formation_Library[i];
        if (!e || !e->name || std::strcmp(e->name, name) != 0)
            continue;
        Apply_Library_Element(&squad->Alpha().formation, &e->alpha);
        Apply_Library_Element(&squad->Bravo().formation, &e->bravo);
        // The formations must be set first, as the team frames are computed from them and the
        // squad frame. Doing it here puts the frames in step with the new formation at once.
        if (Global_Formation_Manager) {
            squad->Alpha().frame =
                Global_Formation_Manager->Compute_Base_Position(&squad->squad_frame, &squad->Alpha().formation);
            squad->Bravo().frame =
                Global_Formation_Manager->Compute_Base_Position(&squad->squad_frame, &squad->Bravo().formation);
        }
        return;
    }
}

void Squad_Manager_Class::AddFireTeamFormation(unsigned int recall_id, unsigned int type, unsigned int variant,
                                               Vector_3D_Class offset, char *)
{
    MT7_ASSERT_MSG(recall_id < MAX_LIBRARY_ELEMENTS, "squad.cpp", "recall_id<MAX_LIBRARY_ELEMENTS");
    if (!Team_Formation_Library[recall_id])
        Team_Formation_Library[recall_id] = new FIRETEAM_LIBRARY_ELEMENT;
    manager_set_element(*Team_Formation_Library[recall_id], type, variant, offset);
}

void Squad_Manager_Class::AddSquadFormation(unsigned int recall_id, unsigned int alpha_type,
                                            unsigned int alpha_variant, Vector_3D_Class alpha_offset,
                                            unsigned int bravo_type, unsigned int bravo_variant,
                                            Vector_3D_Class bravo_offset, char *name)
{
    MT7_ASSERT_MSG(recall_id < MAX_LIBRARY_ELEMENTS, "squad.cpp", "recall_id<MAX_LIBRARY_ELEMENTS");
    if (!Squad_Formation_Library[recall_id])
        Squad_Formation_Library[recall_id] = new SQUAD_LIBRARY_ELEMENT;
    SQUAD_LIBRARY_ELEMENT &e = *Squad_Formation_Library[recall_id];
    manager_set_element(e.alpha, alpha_type, alpha_variant, alpha_offset);
    manager_set_element(e.bravo, bravo_type, bravo_variant, bravo_offset);
    // A null name keeps the one the entry has. Otherwise the entry stores its own copy, so the
    // caller's string need not outlive the call.
    if (name) {
        delete[] e.name;
        e.name = new char[std::strlen(name) + 1];
        std::strcpy(e.name, name);
    }
}

void Squad_Manager_Class::Initialize_Formation_Library()
{
    struct Team_Row {
        unsigned int index, type, variant;
        double ox, oy, oz;
    };
    // Indices not listed, such as 1 or 2, are not filled here, so readers of the table must expect
    // null.
    static const Team_Row teams[] = {{0, 0, 4, 0, 0, -3}, {3, 0, 2, 0, 0, 0},  {7, 0, 1, 2, 0, 0},
                                     {10, 0, 3, 2, 0, 0}, {22, 1, 0, 0, 0, 0}, {24, 1, 1, 0, 0, 0}};
    for (const Team_Row &r : teams)
        AddFireTeamFormation(r.index, r.type, r.variant, Vector_3D_Class(r.ox, r.oy, r.oz));
    struct Squad_Row {
        unsigned int index;
        const char *name;
        unsigned int at, av;
        double ax, az;
        unsigned int bt, bv;
        double bx, bz;
    };
    // Offsets have no y part. Row 4 gives Alpha type 0, variant 3 at (0, 0, 0.5) and Bravo type 0,
    // variant 1 at (-0.3, 0, -0.5). Rows 4 and 14 must keep their indices, because
    // SQUAD_DEFAULT_FORMATION and SQUAD_DEFAULT_SPACE_FORMATION refer to them.
    static const Squad_Row squads[] = {
        {0, "Line Abreast 1", 0, 4, 0, 0, 0, 0, 0, 0},
        {1, "Line Abreast 2", 2, 1, -2.5, 1.0, 2, 2, -2.5, -1.0},
        {2, "Column", 0, 2, 0, 0, 0, 2, -2.0, 0},
        {3, "Staggered Column", 0, 2, 0, -0.8, 0, 2, -0.5, 0.8},
        {4, "Vee", 0, 3, 0, 0.5, 0, 1, -0.3, -0.5},
        {5, "Wedge", 0, 5, 0.3, 0.5, 0, 7, 0.3, -0.5},
        {6, "Echelon Left 1", 0, 5, 0, 0, 0, 1, 0, 0},
        {7, "Echelon Right 1", 0, 3, 0, 0, 0, 7, 0, 0},
        {8, "Echelon Left 2", 0, 2, 0, 0, 0, 1, -0.3, -0.5},
        {9, "Echelon Right 2", 0, 3, 0, 0.5, 0, 2, 0, 0},
        {14, "Space 1", 3, 0, 0, 0, 3, 1, 0, 0}};
    // The const_cast is harmless because AddSquadFormation only reads the name and copies it.
    for (const Squad_Row &r : squads)
        AddSquadFormation(r.index, r.at, r.av, Vector_3D_Class(r.ax, 0, r.az), r.bt, r.bv,
                          Vector_3D_Class(r.bx, 0, r.bz), const_cast<char *>(r.name));
}
