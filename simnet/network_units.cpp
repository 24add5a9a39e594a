// Other machines' units here: their owners' state packets (walkers DL and
// BG, turrets TD, hover tanks HD, jeeps JD, airborne units AD), the death
// report DT and the instrument packet LA, applied to the local copies; and
// the return of a dead copy when its owner reports a respawn. A packet
// about a unit counts only from the machine that owns it (its player, or
// the host for computer-driven units). Every field is read through the
// checked readers; the dispatch has refused packets shorter than their
// kind's last field read here.
#include "simnet/network.h"
#include "simnet/network_local.h"

#include <cstring>

#include "aisystem/brain/brain.h"
#include "cockpit/instruments.h"
#include "gameobjs/entity/entity.h"
#include "gameobjs/entity/moving_entity.h"
#include "gameobjs/entity/netobject.h"
#include "gameobjs/vehicles/vehicle_state.h"
#include "gameobjs/vehicles/vehicle_walker.h"
#include "gameobjs/world/capture_flag.h"
#include "gameobjs/world/world.h"
#include "host/mt7_log.h"
#include "host/net_packet.h"

namespace {

// The highest speed class a gear's state may carry (a class is 6 km/h).
constexpr int32_t MOVEMENT_CLASS_MAX = 255;
// Within this squared distance a walker keeps its own position.
constexpr double KEEP_POSITION_SQUARED = 0.1;
// The highest smoke level a sender produces.
constexpr int SMOKE_TOP = 2;
// The airborne unit's weapons' target.
constexpr int AIRBORNE_TARGET = 133;

enum class Unit_Kind { USER_WALKER, WALKER, TURRET, HOVER, JEEP, AIRBORNE };

Unit_Kind Kind_Of(const packet &p)
{
    switch (Packet_Type(p)) {
    case PACKET_USER_GEAR_STATE: return Unit_Kind::USER_WALKER;
    case PACKET_GEAR_STATE: return Unit_Kind::WALKER;
    case PACKET_TURRET_STATE: return Unit_Kind::TURRET;
    case PACKET_VEHICLE_STATE: return Unit_Kind::HOVER;
    case PACKET_JEEP_STATE: return Unit_Kind::JEEP;
    default: return Unit_Kind::AIRBORNE;
    }
}

// A field's value, 0 past the packet's end (the dispatch has checked the
// least size of each kind, so that does not happen for fields read here).
template <typename T>
T Field_At(const packet &p, int offset, bool (*read)(const packet &, int, T &))
{
    T v{};
    read(p, offset, v);
    return v;
}
float Float_At(const packet &p, int offset) { return Field_At(p, offset, Packet_Get_Float); }
double Double_At(const packet &p, int offset) { return Field_At(p, offset, Packet_Get_Double); }
uint16_t U16_At(const packet &p, int offset) { return Field_At(p, offset, Packet_Get_U16); }
uint32_t U32_At(const packet &p, int offset) { return Field_At(p, offset, Packet_Get_U32); }

// The copy's instruments as its owner has them: the active radar, seen by
// the other units' sensors, and the jammer.
void Apply_Instruments(Entity_Class *unit, uint16_t flags)
{
    Set_Active_Radar(unit, (flags & DATA_FLAG_ACTIVE_RADAR) != 0);
    const bool jamming = (flags & DATA_FLAG_ECM) != 0;
    CSensorControl *sensors = unit->GetSensorControlPanel();
    if (CECM *ecm = sensors ? sensors->GetECM() : nullptr) {
        if (jamming)
            ecm->Activate();
        else
            ecm->DeActivate();
    }
    unit->Render_Flags = jamming ? unit->Render_Flags | DETECTION_ECM_ON : unit->Render_Flags & ~DETECTION_ECM_ON;
}

}   // namespace

// ---- who may speak for a unit -----------------------------------------------------------------

uint16_t Network_Class::OwnerOf(Entity_Class *unit)
{
    if (unit->isHuman())
        return unit->GetNetworkId();
    const uint16_t controller = unit->GetControllerId();
    return controller != NO_NETWORK_ID ? controller : GetHostId();
}

bool Network_Class::FromOwnerOf(const packet &p, Entity_Class *unit)
{
    const uint16_t sender = network_local::Sender_Of(p);
    if (sender == OwnerOf(unit))
        return true;
    char kind[3] = {static_cast<char>(p.data[2]), static_cast<char>(p.data[3]), 0};
    mt7_log(MT7_LOG_ERROR, "network: a %s packet about unit %u from player %u, who does not own it; dropped", kind,
            static_cast<unsigned>(unit->GetObjectId() & 0xFFFF), sender);
    return false;
}

// ---- the state packets' common steps ---------------------------------------------------------

Entity_Class *Network_Class::StateUnit(const packet &p, bool walker, bool controllerTest)
{
    Entity_Class *unit = FindUnit(U16_At(p, DATA_OBJECT_ID));
    if (!unit || unit->isInitializing())
        return nullptr;
    Entity_Class *local = LocalUnit();
    // A walker of another side is in: the start need not be held longer.
    if (walker && local && unit->GetSide() != local->GetSide())
        waitingForPlayers = true;
    if (unit == local || (controllerTest && unit->GetControllerId() == myNetworkId))
        return nullptr;
    if (!FromOwnerOf(p, unit))
        return nullptr;
    return unit;
}

bool Network_Class::ApplyStateHeader(const packet &p, Entity_Class *unit, bool walker)
{
    const double stamp = Double_At(p, DATA_TIME);
    if (stamp < unit->GetLastPktNumber())
        return false;
    if (!unit->IsInWorld()) {
        if (world)
            world->RegisterRemoteObject(unit);
        unit->SetInWorld(true);
        if (walker)
            unit->Set_Targeting_ID(unit->GetPlayerName());
    }
    unit->SetLastPktNumber(stamp);
    uint8_t life = 0;
    Packet_Get_U8(p, DATA_LIFE, life);
    if (life > unit->GetLifeNumber()) {
        const bool instant = (U16_At(p, DATA_FLAGS) & DATA_FLAG_KILLED_BY_FOUNTAIN) != 0;
        KillUser(unit, FindUnit(U16_At(p, DATA_KILLER_ID)), instant);
        unit->SetLifeNumber(life);
        unit->SetRespawnTime(stamp);
    }
    // A late packet of an earlier life moves nothing.
    return !(walker && life < unit->GetLifeNumber());
}

void Network_Class::ApplyWalkerMotion(const packet &p, Entity_Class *unit)
{
    Matrix_3D_Class frame;
    Get_Packet_Frame(p, GEAR_TRANSFORM, frame);
    const Matrix_3D_Class &now = *unit->Get_Transform();
    const Vector_3D_Class step = frame.Position() - now.Position();
    if (step.Dot_Product(step) <= KEEP_POSITION_SQUARED) {
        for (int i = 0; i < 3; ++i)
            frame.p[i] = now.p[i];
        unit->Set_Transform(frame);
    } else {
        unit->NetworkTeleport(frame);
    }
    Matrix_3D_Class movement;
    Get_Packet_Frame(p, GEAR_MOVEMENT, movement);
    unit->Set_Movement(movement);
    Vector_3D_Class v;
    Get_Packet_Vector(p, GEAR_ANGULAR_VELOCITY, v);
    unit->Set_AngularVelocity(v);
    Get_Packet_Vector(p, GEAR_VELOCITY, v);
    unit->Set_VelocityVector(v);
    unit->Set_Thruster(Vector_3D_Class(Float_At(p, GEAR_THRUSTER_X), 0, Float_At(p, GEAR_THRUSTER_Z)));
    // The roll thrusters fire only while the gear floats.
    auto *moving = dynamic_cast<Moving_Entity_Class *>(unit);
    if (!moving || !moving->Get_GroundContact())
        unit->Set_RollThruster(Vector_3D_Class(0, 0, Float_At(p, GEAR_ROLL_THRUSTER_Z)));
    // The speed classes damage lowers; a class out of range is no gear's.
    const int32_t walk = static_cast<int32_t>(U32_At(p, GEAR_MOVEMENT1));
    const int32_t wheels = static_cast<int32_t>(U32_At(p, GEAR_MOVEMENT2));
    if (walk >= 0 && walk <= MOVEMENT_CLASS_MAX && wheels >= 0 && wheels <= MOVEMENT_CLASS_MAX) {
        unit->SetMovement1Speed(walk);
        unit->SetMovement2Speed(wheels);
    } else {
        mt7_log(MT7_LOG_ERROR, "network: a gear state with speed classes %d and %d; they are not applied", walk,
                wheels);
    }
    const float steer = Float_At(p, GEAR_STEERING), throttle = Float_At(p, GEAR_THROTTLE);
    unit->SetLastStick(steer, throttle);
    unit->Compute_Movement(steer, throttle);
    // The copy's own frame step replays its stick values until the next
    // state: they are the packet's, or it would stand still between two.
    if (auto *walker = dynamic_cast<Biped_Gear_Class *>(unit)) {
        walker->SetSteer(steer);
        walker->SetThrottle(throttle);
    }
}

void Network_Class::ApplyFiringAndSmoke(const packet &p, Entity_Class *unit, bool smoke)
{
    const uint16_t flags = U16_At(p, DATA_FLAGS);
    if (flags & DATA_FLAG_FIRING)
        unit->FireWeapon(static_cast<int>((flags & DATA_FLAG_WEAPON) >> DATA_WEAPON_SHIFT));
    else
        unit->StopWeapon();
    if (!smoke)
        return;
    int level = (flags & DATA_FLAG_SMOKE) >> DATA_SMOKE_SHIFT;
    if (level > SMOKE_TOP)
        level = SMOKE_TOP;
    if (level == 0)
        unit->KillDamageParticles();
    else
        unit->CreateDamageParticles(static_cast<char>(level - 1));
}

void Network_Class::ApplyCarriedFlag(Entity_Class *unit, int side)
{
    if (side == 0) {
        if (unit->HasFlag())
            unit->DropFlag(false);
        return;
    }
    if (unit->HasFlag() && unit->GetFlag()->GetSide() == side)
        return;
    CFlag_Class *flag = FlagOfSide(side);
    if (!flag)
        return;
    if (Entity_Class *carrier = flag->GetOwner(); carrier && carrier != unit) {
        // Two machines saw the same flag taken: the higher network id keeps it.
        if (unit->GetNetworkId() <= carrier->GetNetworkId())
            return;
        carrier->DropFlag(false);
    }
    unit->AttachFlag(flag);
}

void Network_Class::ApplyWeaponsTarget(Entity_Class *unit, uint32_t targetId)
{
    unit->SetWeaponTarget(targetId != 0 ? FindUnit(static_cast<int>(targetId)) : nullptr);
}

// ---- the handlers ---------------------------------------------------------------------------

bool Network_Class::ProcessDataPacket(packet *p)
{
    const Unit_Kind kind = Kind_Of(*p);
    Entity_Class *unit = StateUnit(*p, true, true);
    if (!unit || !ApplyStateHeader(*p, unit, true))
        return true;
    ApplyWalkerMotion(*p, unit);
    const uint16_t flags = U16_At(*p, DATA_FLAGS);
    if (!unit->IsAlive() && (flags & DATA_FLAG_ALIVE) && network_local::Game_Type() != MP_DUELIST)
        CheckForRespawn(unit->GetObjectId(), unit);
    ApplyFiringAndSmoke(*p, unit, true);
    if (unit->ConfirmSelectedWeapon(U16_At(*p, GEAR_FIRST_WEAPON_ID), U16_At(*p, GEAR_FIRST_WEAPON_CREATOR)))
        unit->StopWeapon();
    unit->SetStrafeCode(static_cast<short>((flags & DATA_FLAG_STRAFE) >> DATA_STRAFE_SHIFT));
    Apply_Instruments(unit, flags);
    uint8_t animation = 0, flagSide = 0;
    Packet_Get_U8(*p, GEAR_ANIMATION_FLAGS, animation);
    unit->Network_Process_Animation(animation, Float_At(*p, GEAR_ANIMATION_FRAME));
    Packet_Get_U8(*p, GEAR_FLAG_SIDE, flagSide);
    ApplyCarriedFlag(unit, flagSide);
    ApplyWeaponsTarget(unit, U32_At(*p, GEAR_TARGET));
    // The host keeps the lives of the side games.
    if (network_local::Sender_Of(*p) == GetHostId() && !network_local::Free_For_All() &&
        network_local::Game_Type() != MP_CAPTURE_THE_FLAG)
        for (int i = 0; i < 3; ++i) {
            uint8_t n = 0;
            Packet_Get_U8(*p, GEAR_LIVES + i, n);
            lives[i] = n;
        }
    if (kind == Unit_Kind::USER_WALKER) {
        packet aim;
        if (ExtractAimFromData(&aim, *p)) {
            targetLocked = (flags & DATA_FLAG_TARGET_LOCKED) != 0;
            laserActive = (flags & DATA_FLAG_LASER) != 0;
            ProcessInstrumentPacket(&aim);
        }
        return true;
    }
    const uint16_t aimTarget = U16_At(*p, GEAR_AIMER);
    Entity_Class *target =
        aimTarget != 0 && aimTarget != (unit->GetObjectId() & 0xFFFF) ? FindUnit(aimTarget) : nullptr;
    unit->NetworkAim(Float_At(*p, GEAR_TORSO_PITCH), Float_At(*p, GEAR_TORSO_YAW), target);
    return true;
}

bool Network_Class::ProcessVehiclePacket(packet *p)
{
    const Unit_Kind kind = Kind_Of(*p);
    Entity_Class *unit = StateUnit(*p, false, true);
    if (!unit || !ApplyStateHeader(*p, unit, false))
        return true;
    if (kind != Unit_Kind::TURRET) {
        Matrix_3D_Class frame;
        Get_Packet_Frame(*p, VEHICLE_TRANSFORM, frame);
        unit->NetworkTeleport(frame);
        Get_Packet_Frame(*p, VEHICLE_MOVEMENT, frame);
        unit->Set_Movement(frame);
    }
    ApplyFiringAndSmoke(*p, unit, kind != Unit_Kind::TURRET);
    switch (kind) {
    case Unit_Kind::TURRET:
        unit->NetworkAim(Double_At(*p, TURRET_PITCH), Double_At(*p, TURRET_YAW), 0.0);
        break;
    case Unit_Kind::HOVER:
    case Unit_Kind::JEEP:
        unit->Network_Process_Animation(0, Float_At(*p, VEHICLE_FRAME_RATE));
        ApplyWeaponsTarget(unit, U32_At(*p, VEHICLE_TARGET));
        if (kind == Unit_Kind::HOVER)
            unit->NetworkAim(Double_At(*p, VEHICLE_AIM_POINT), Double_At(*p, VEHICLE_AIM_POINT + 8),
                             Double_At(*p, VEHICLE_AIM_POINT + 16));
        break;
    default:
        ApplyWeaponsTarget(unit, U32_At(*p, AIRBORNE_TARGET));
        break;
    }
    if (!unit->IsAlive() && (U16_At(*p, DATA_FLAGS) & DATA_FLAG_ALIVE))
        CheckForRespawn(unit->GetObjectId(), unit);
    return true;
}

bool Network_Class::ProcessTurretPacket(packet *p) { return ProcessVehiclePacket(p); }
bool Network_Class::ProcessHoverTankPacket(packet *p) { return ProcessVehiclePacket(p); }
bool Network_Class::ProcessJeepPacket(packet *p) { return ProcessVehiclePacket(p); }
bool Network_Class::ProcessAirbornePacket(packet *p) { return ProcessVehiclePacket(p); }

bool Network_Class::ProcessDeathPacket(packet *p)
{
    // Whoever controls it, a death is repeated.
    if (Entity_Class *unit = StateUnit(*p, false, false))
        ApplyStateHeader(*p, unit, false);
    return true;
}

bool Network_Class::ProcessInstrumentPacket(packet *p)
{
    Entity_Class *unit = FindUnit(U16_At(*p, DATA_OBJECT_ID));
    if (!unit || unit == LocalUnit() || unit->isInitializing() || !FromOwnerOf(*p, unit))
        return true;
    if (CBrainContext *brain = unit->GetBrain())
        brain->NetworkProcessPacket(p);
    return true;
}

// ---- a dead copy comes back -------------------------------------------------------------------

bool Network_Class::CheckForRespawn(int objectId, Entity_Class *unit)
{
    auto record = deathList.begin();
    while (record != deathList.end() && record->objectId != objectId)
        ++record;
    if (record == deathList.end())
        return true;
    if (record->left)
        return false;
    const net_DeathRecord taken = *record;
    deathList.erase(record);
    if (!unit) {
        net_Gear gear{};
        binary_net_Gear binaryGear{};
        static_assert(sizeof gear.name >= sizeof taken.gearName, "a record's gear name fits an entry's");
        memcpy(gear.name, taken.gearName, sizeof taken.gearName);
        binaryGear.bytes[0] = taken.chassis;
        SpawnNewEntity(0, &gear, &binaryGear, objectId, taken.networkId, taken.side, true, 0, 0, 0, false);
        return false;
    }
    if (world && terrain)
        world->RespawnEntity(unit, 0, *terrain);
    // The side's life went when the host took the request (or, for the
    // host's own unit, queued it); the copy coming back takes none.
    return true;
}
