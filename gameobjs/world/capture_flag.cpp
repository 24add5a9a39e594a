/*
 * Runs the flags and beacons of the multiplayer games: who carries them, where their bases are,
 * and when they score or go home. SetSide records the flag's current place as its side's base, so
 * a flag must be positioned before Place_Flag sets its side and puts it into the object lists.
 * From then on Simulate follows the flag or its carrier each step, awards points, and sends the
 * flag back through ReturnToOrigin after a score or when it has lain too long. The bases are
 * shared statics, one for each of sides 1 and 2.
 */
#include "gameobjs/world/capture_flag.h"

#include <cstdio>
#include <ctime>

#include "aisystem/brain/brain.h"
#include "cockpit/console.h"
#include "gameobjs/world/configuration.h"
#include "gameobjs/world/world.h"
#include "host/data_transfer.h"
#include "host/mt7_log.h"
#include "math3d/plane.h"
#include "simnet/network.h"
#include "terrain/srfcqual.h"
#include "terrain/terrain.h"
#include "util/timers.h"

int CFlag_Class::NextFlagNumber = 1;
Matrix_3D_Class CFlag_Class::Origin[2];

namespace {

// A flag within this squared distance of its base stands in it.
constexpr double BASE_RADIUS2 = 50.0;
constexpr int FLAG_AI_CONTROL_CLASS = 13;
constexpr unsigned long COMPASS_COLOUR = 0xff0000ff;
// The detection state in Render_Flags (the three sides' persistence
// counters and detected bits), and what a flag holds there.
constexpr uint32_t FLAG_DETECTION_BITS = 0x7FFFu;
constexpr uint32_t FLAG_DETECTION_SEEN = 0x01Fu | 0x7000u;
constexpr int SCORE_BROUGHT_HOME = 25;
constexpr int SCORE_CAPTURE = 75;
constexpr double BEACON_POINT_SECONDS = 5.0;
constexpr time_t HAZARD_SECONDS = 60;
constexpr time_t AWAY_SECONDS = 300;

// Network messages of the flag games. "Own" texts go to the players of the
// flag's side, "other" texts to the rest. Capture the flag shows 11 to 14,
// 16 and 17 (the flag was taken from, or carried into, a team's base);
// steal the beacon shows 15 and 18 only, and its drops announce no capture:
// the beacon has no enemy base to be carried into. Each text of
// netmsg.txt is written for the game types that show it.
enum {
    MSG_WENT_HOME_OWN = 11,
    MSG_WENT_HOME_OTHER = 12,
    MSG_CAPTURED_OWN = 13,
    MSG_CAPTURED_OTHER = 14,
    MSG_BEACON_TAKEN = 15,
    MSG_TAKEN_BY_ENEMY_OWN = 16,
    MSG_TAKEN_BY_ENEMY_OTHER = 17,
    MSG_BEACON_HOME = 18,
};

// Gives 0 outside multiplayer or without a configuration, so callers can compare the type without
// checks of their own.
int Game_Type()
{
    return Global_Config && Global_Config->IsMultiPlayer() ? Global_Config->GetMpGameType() : 0;
}

dt_Stats *Flag_Player_Stats()
{
    return World ? World->GetStats() : nullptr;
}

double Flag_Distance2(const Vector_3D_Class &a, const double p[3])
{
    const double dx = a.x - p[0], dy = a.y - p[1], dz = a.z - p[2];
    return dx * dx + dy * dy + dz * dz;
}

void Show(int message)
{
    if (Global_Console) {
        // A message without a text shows as an empty line. The text goes through "%s" so that a
        // percent sign in it is not read as a format.
        const char *text = Global_Network ? Global_Network->GetNetworkMessage(message) : nullptr;
        Global_Console->SetMessageText("%s", text ? text : "");
    }
}

// False when there is no local player, who then gets the texts for the other sides.
bool Local_Player_On(int side)
{
    return Global_User_Entity && Global_User_Entity->GetSide() == side;
}

// Adds to the team's score when the carrier plays on the local player's
// side; a carrier steered by the player scores for the player too.
void Score(Entity_Class *carrier, int points, int32_t dt_Stats::*counter)
{
    dt_Stats *stats = Flag_Player_Stats();
    if (!stats || !Local_Player_On(carrier->GetSide()))
        return;
    stats->teamScore += points;
    if (carrier->IsUserControlled()) {
        stats->score += points;
        // The caller chooses the tally through the member pointer. A capture by the player adds 75
        // to both scores and 1 to flagsCaptured; one by a team mate adds 75 to the team score
        // alone.
        ++(stats->*counter);
    }
}

} // namespace

CFlag_Class::CFlag_Class(char *name, char *buffer, char **buffers)
    : Entity_Class(name, false, buffer, buffers), flagNumber(NextFlagNumber++)
{
    SetAIControlClass(FLAG_AI_CONTROL_CLASS);
    Render_Flags |= RENDER_FLAG_SPINNING;
    snprintf(label, sizeof label, "%s", Game_Type() == MP_CAPTURE_THE_FLAG ? "Flag" : "Beacon");
}

CFlag_Class::~CFlag_Class()
{
    if (owner)
        owner->Release();
}

// The beacon always belongs to side 1, whatever the caller asks for.
void CFlag_Class::SetSide(int s)
{
    const int type = Game_Type();
    if (type == MP_STEAL_THE_BEACON)
        s = 1;
    Entity_Class::SetSide(s);
    if (type == MP_CAPTURE_THE_FLAG && s != 0) {
        snprintf(label, sizeof label, "Team %d Flag", s == 1 ? 1 : 2);
        checkpoint = s == 1 ? 24 : 25;
    }
    // The current transform becomes the base of this side. Calling SetSide again after the flag
    // has moved would move the base with it.
    if (s == 1 || s == 2)
        Origin[s - 1] = *Get_Transform();
}

// While the flag is carried its own transform is not what counts; the carrier's position is.
Vector_3D_Class CFlag_Class::Where()
{
    return owner ? owner->Get_Transform()->Position() : Get_Transform()->Position();
}

bool CFlag_Class::IsInBase()
{
    const int s = GetSide();
    // The limit is a squared distance, about 7.07 units. An offset of (5,0,5) gives 50 and is
    // inside; (6,0,4) gives 52 and is outside.
    return (s == 1 || s == 2) && Flag_Distance2(Where(), Origin[s - 1].p) <= BASE_RADIUS2;
}

// A capture needs the other side's flag at home and uncarried, so a team can't score while its own
// flag is away.
bool CFlag_Class::EnemyFlagAtOrigin()
{
    if (!Global_Flag_List)
        return false;
    for (Object_Class **slot = Global_Flag_List->Begin(); slot; slot = Global_Flag_List->Next()) {
        CFlag_Class *other = static_cast<CFlag_Class *>(*slot);
        if (other && other->GetSide() != GetSide() && !other->owner && other->IsInBase())
            return true;
    }
    return false;
}

void CFlag_Class::Announce(int ownSide, int otherSides)
{
    Show(Local_Player_On(GetSide()) ? ownSide : otherSides);
}

void CFlag_Class::Announce_Return()
{
    const int type = Game_Type();
    if (type == MP_CAPTURE_THE_FLAG)
        Announce(MSG_WENT_HOME_OWN, MSG_WENT_HOME_OTHER);
    else if (type == MP_STEAL_THE_BEACON)
        Show(MSG_BEACON_HOME);
}

void CFlag_Class::Simulate(double)
{
    const double now = Timer.Total_Time();
    // Every side sees the flag on its sensors, whatever they detect.
    Render_Flags = (Render_Flags & ~FLAG_DETECTION_BITS) | FLAG_DETECTION_SEEN;
    const Vector_3D_Class p = Where();
    if (Global_User_Entity)
        checkpoint = Global_User_Entity->AddCheckPoint(p, label, COMPASS_COLOUR, checkpoint);
    const int s = GetSide();
    const int type = Game_Type();
    if (type == MP_CAPTURE_THE_FLAG && (s == 1 || s == 2) && owner) {
        if (owner->GetSide() == s && IsInBase()) {
            Score(owner, SCORE_BROUGHT_HOME, &dt_Stats::flagsReturned);
            Announce(MSG_WENT_HOME_OWN, MSG_WENT_HOME_OTHER);
            ReturnToOrigin();
            return;
        }
        // The base of the side opposite to the flag's own, where an enemy carrier has to bring it:
        // a flag of side 1 is captured at Origin[1].
        const Matrix_3D_Class &enemyBase = Origin[s == 1 ? 1 : 0];
        if (owner->GetSide() != s && EnemyFlagAtOrigin() && Flag_Distance2(p, enemyBase.p) <= BASE_RADIUS2) {
            Score(owner, SCORE_CAPTURE, &dt_Stats::flagsCaptured);
            Announce(MSG_CAPTURED_OWN, MSG_CAPTURED_OTHER);
            ReturnToOrigin();
            return;
        }
    }
    if (owner && owner->IsUserControlled()) {
        // Adds the time since the last step and moves the start forward, so SetOwner only has the
        // remainder to add when the flag changes hands.
        carryTime += now - carryStart;
        carryStart = now;
        if (type == MP_STEAL_THE_BEACON && now >= nextPointTime) {
            if (dt_Stats *stats = Flag_Player_Stats())
                stats->score += 1;
            // Steps from the due time and not from now, which keeps the beat: a beacon taken at
            // 100 pays at 105 and 110 even if a step comes at 105.2.
            nextPointTime += BEACON_POINT_SECONDS;
        }
    }
    const Vector_3D_Class own = Get_Transform()->Position();
    const TSurfaceInfo *surface = Get_Surface_Info(own.x, own.z);
    // The two deadlines below run on wall clock time in whole seconds, unlike the carrying times,
    // which use Timer. A deadline of 0 means it is not running.
    const double wall = static_cast<double>(time(nullptr));
    // A flag lying on damaging ground goes home after a minute: first seen at 1000, the deadline
    // is 1060 and the return comes at 1061. Being picked up or leaving that ground stops the
    // clock.
    if (surface && surface->damage != 0 && !owner) {
        if (hazardDeadline == 0) {
            hazardDeadline = wall + HAZARD_SECONDS;
        } else if (wall > hazardDeadline) {
            Announce_Return();
            ReturnToOrigin();
            hazardDeadline = 0;
        }
    } else {
        hazardDeadline = 0;
    }
    // If the hazard check has just sent a flag of side 1 or 2 home, it is in its base by now, so
    // this only clears the deadline and the return is not announced twice.
    if (!owner && !IsInBase()) {
        if (awayDeadline == 0) {
            awayDeadline = wall + AWAY_SECONDS;
        } else if (wall > awayDeadline) {
            Announce_Return();
            ReturnToOrigin();
            awayDeadline = 0;
        }
    } else {
        awayDeadline = 0;
    }
}

// A null carrier puts the flag down. The flag releases its owner here and in the destructor but
// takes no reference of its own, so the caller has to hand one over with the carrier.
void CFlag_Class::SetOwner(Entity_Class *carrier)
{
    const double now = Timer.Total_Time();
    if (owner) {
        if (owner->IsUserControlled())
            carryTime += now - carryStart;
        owner->Release();
    }
    // Who carries which flag, as each machine sees it (its carrier's
    // machine, the others' copies of him, a newcomer told on his arrival).
    if (carrier)
        mt7_log(MT7_LOG_INFO, "world: %s carries the %s",
                carrier->GetPlayerName() ? carrier->GetPlayerName() : "a unit", label);
    else if (owner)
        mt7_log(MT7_LOG_INFO, "world: the %s is put down", label);
    owner = carrier;
    if (carrier) {
        if (Game_Type() == MP_STEAL_THE_BEACON)
            Show(MSG_BEACON_TAKEN);
        else if (carrier->GetSide() != GetSide())
            Show(Local_Player_On(GetSide()) ? MSG_TAKEN_BY_ENEMY_OWN : MSG_TAKEN_BY_ENEMY_OTHER);
        if (carrier->IsUserControlled()) {
            carryStart = now;
            nextPointTime = now + BEACON_POINT_SECONDS;
        }
    }
    // Every change of hands restarts the five minutes a flag may lie away from its base.
    awayDeadline = 0;
}

// The matrix comes by value because its height is replaced by the floor's. The announcements come
// first, since they depend on the owner, who is then told to let go.
void CFlag_Class::DropFlag(Matrix_3D_Class where)
{
    const int s = GetSide();
    if ((s == 1 || s == 2) && owner) {
        const Vector_3D_Class at = where.Position();
        if (owner->GetSide() == s && Flag_Distance2(at, Origin[s - 1].p) <= BASE_RADIUS2) {
            Announce_Return();
        } else if (Game_Type() == MP_CAPTURE_THE_FLAG && owner->GetSide() != s &&
                   Flag_Distance2(at, Origin[s == 1 ? 1 : 0].p) <= BASE_RADIUS2) {
            Announce(MSG_CAPTURED_OWN, MSG_CAPTURED_OTHER);
        }
    }
    if (owner)
        owner->DropFlag(false);
    if (Terrain) {
        Plane_Class plane;
        where.p[1] = Terrain->FindFloor_Ex(where.p[0], where.p[1], where.p[2], plane);
    }
    *Get_Transform() = where;
}

void CFlag_Class::ReturnToOrigin()
{
    // A flag carried by a remote unit is left as it is, with no packet sent from here.
    if (owner && owner->isRemote())
        return;
    if (owner)
        owner->DropFlag(false);
    const int s = GetSide();
    // Set after the carrier has let go, so the base position is the one that stands, and before
    // the packet is sent for this flag.
    if (s == 1 || s == 2)
        *Get_Transform() = Origin[s - 1];
    if (Global_Config && Global_Config->IsMultiPlayer() && Global_Network)
        Global_Network->SendDropFlagPacket(this);
}

// Consumes the caller's reference: each list gets its own, and the last release drops the one
// passed in. In game types without flags the object is destroyed instead of listed.
void CWorld::Place_Flag(CFlag_Class *flag, int team)
{
    // Units carry flags, they do not shoot at them.
    flag->SetCanTarget(false);
    const int type = Game_Type();
    if (type == MP_STEAL_THE_BEACON || type == MP_CAPTURE_THE_FLAG) {
        flag->SetSide(team);
        for (Object_List *list : {Global_Flag_List, Global_Display_List, Global_Entity_List, Global_Dynamic_List}) {
            flag->Add_Ref();
            list->Append(flag);
        }
        if (Global_AI_Manager)
            Global_AI_Manager->AddNamed(flag);
    } else {
        flag->InstantDeath();
    }
    flag->Release();
}
