/*
 * Turns a numeric vehicle kind into a finished unit. Build_Vehicle makes the object and does the
 * extras of its kind, such as a network record for gears, then hands it to Fit_Vehicle. That step
 * sets the AI class and adds sensors and fire control according to the kind, the player flag and
 * whether the AI is awake, so it has to follow the constructor. Is_Vehicle_Kind answers for the
 * same kinds that Build_Vehicle can make, and a new kind needs an entry in both.
 */
#include "gameobjs/vehicles/vehicle_factory.h"

#include <cstring>

#include "aisystem/brain/brain.h"
#include "cockpit/font.h"
#include "cockpit/instruments.h"
#include "gameobjs/world/configuration.h"
#include "gameobjs/vehicles/vehicle_flyer.h"
#include "gameobjs/vehicles/vehicle_ground.h"
#include "gameobjs/vehicles/vehicle_turret.h"
#include "gameobjs/vehicles/vehicle_walker.h"
#include "gameobjs/vehicles/vehicle_chicken.h"
#include "gameobjs/vehicles/vehicle_infantry.h"
#include "gameobjs/vehicles/vehicle_mount.h"
#include "gameobjs/world/world.h"
#include "host/data_transfer.h"

namespace {

// The numbers between these are not vehicles: 76, for one, makes Is_Vehicle_Kind false and
// Build_Vehicle return null.
enum {
    KIND_BIPED = 72,
    KIND_TURRET = 75,
    KIND_JEEP = 78,
    KIND_HOVER_TANK = 79,
    KIND_INFANTRY = 80,
    KIND_MOUNT = 81,
    KIND_CHICKEN_WALKER = 82,
    KIND_FRAME = 83,
    KIND_PLANE = 85,
    KIND_SPACE = 93,
    KIND_PLANE_NO_COLLISION = 97,
};

// The record a network game keeps of each gear: cleared, then named.
void Attach_Gear_Record(Entity_Class *unit, const char *name)
{
    // A game without a configuration counts as single-player and gets no record.
    if (!Global_Config || !Global_Config->IsMultiPlayer())
        return;
    dt_Gear record;
    memset(static_cast<void *>(&record), 0, sizeof record);
    record.chassis.Set(name);
    unit->PutGearStructure(&record);
}

// The tactic registry's unit class of each vehicle kind: a unit left on
// the context's default class 1 would get no tactics and show as friendly
// on every side's radar.
int Unit_Class_Of(int kind)
{
    switch (kind) {
    case KIND_BIPED: return 2;
    case KIND_INFANTRY: return 3;
    case KIND_FRAME: return 4;
    case KIND_MOUNT: return 5;
    case KIND_CHICKEN_WALKER: return 6;
    case KIND_PLANE: return 7;
    case KIND_TURRET: return 8;
    case KIND_JEEP: return 9;
    case KIND_HOVER_TANK: return 10;
    // The space craft and the plane without collision have no class here; -1 tells Fit_Vehicle to
    // leave theirs alone.
    default: return -1;
    }
}

// What the factory adds once a vehicle is built: its AI class while the AI
// is awake, and the instruments its class has not already fitted (every
// class fits its own; a unit made here without them still perceives and
// fights).
void Fit_Vehicle(Entity_Class *unit, int kind, bool player)
{
    if (Global_AI_Awake) {
        const int unit_class = Unit_Class_Of(kind);
        if (unit_class >= 0)
            unit->SetAIControlClass(static_cast<unsigned>(unit_class));
        Vehicle_Fit_Sensors(*unit, unit->GetSensors());
    }
    // A player's unit of these four kinds gets fire control even while the AI sleeps; the other
    // kinds get none from this step.
    if ((kind == KIND_BIPED || kind == KIND_FRAME || kind == KIND_MOUNT || kind == KIND_CHICKEN_WALKER) &&
        (player || Global_AI_Awake))
        Vehicle_Fit_Fire_Control(*unit);
}

}

bool Is_Vehicle_Kind(int kind)
{
    switch (kind) {
    case KIND_BIPED:
    case KIND_TURRET:
    case KIND_JEEP:
    case KIND_HOVER_TANK:
    case KIND_INFANTRY:
    case KIND_MOUNT:
    case KIND_CHICKEN_WALKER:
    case KIND_FRAME:
    case KIND_PLANE:
    case KIND_SPACE:
    case KIND_PLANE_NO_COLLISION:
        return true;
    default:
        return false;
    }
}

// Returns null for an unknown kind. The unit is allocated with new and nothing here deletes it, so
// it passes to the caller.
Entity_Class *Build_Vehicle(int kind, char *name, bool player, char *definition, char **weapons)
{
    Entity_Class *unit = nullptr;
    switch (kind) {
    case KIND_BIPED:
        unit = new CGear(name, player, definition, weapons, nullptr);
        Attach_Gear_Record(unit, name);
        break;
    case KIND_FRAME:
        unit = new CFrame(name, player, definition, weapons, nullptr);
        Attach_Gear_Record(unit, name);
        break;
    case KIND_TURRET:
        unit = new CTurret(name, player, definition, weapons);
        break;
    case KIND_JEEP:
        unit = new CJeep_Class(name, player, definition, weapons);
        break;
    case KIND_HOVER_TANK:
        unit = new CHoverTank_Class(name, player, definition, weapons);
        break;
    case KIND_INFANTRY:
        unit = new CInfantery(name, player, definition, weapons);
        break;
    case KIND_MOUNT:
        unit = new CMount(name, player, definition, weapons);
        break;
    case KIND_CHICKEN_WALKER:
        unit = new ChickenWalkerClass(name, player, definition, weapons);
        break;
    case KIND_PLANE:
        unit = new Airborne_Vehicle_Class(name, player, definition, weapons);
        break;
    case KIND_PLANE_NO_COLLISION:
        unit = new Plane_No_Collision(name, player, definition, weapons);
        unit->Render_Flags &= ~OBJ_COLLISION_BIT;
        // The class 0 set here survives Fit_Vehicle, because Unit_Class_Of gives -1 for this kind.
        if (CBrainContext *brain = unit->GetBrain())
            brain->ai_control_class = 0;
        break;
    case KIND_SPACE:
        unit = new SpaceCraft_Class(name, player, definition, weapons);
        break;
    default:
        break;
    }
    if (unit)
        Fit_Vehicle(unit, kind, player);
    return unit;
}

// Gives a gear that already exists the fittings of a KIND_BIPED. It adds no network record, which
// Build_Vehicle attaches itself; a null gear is ignored.
void Fit_Gear(Entity_Class *gear, bool player)
{
    if (gear)
        Fit_Vehicle(gear, KIND_BIPED, player);
}
