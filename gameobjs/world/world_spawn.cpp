// Spawn points, bringing dead units back, and the instant-action game: the
// enemies come back after a delay until their lives are used up, and the
// game ends when the player or every enemy is out.
#include "gameobjs/world/world.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <ctime>

#include "aisystem/brain/brain.h"
#include "aisystem/squad/squad.h"
#include "cockpit/console.h"
#include "cockpit/instruments.h"
#include "gameobjs/world/configuration.h"
#include "gameobjs/entity/entity.h"
#include "gameobjs/entity/ghost.h"
#include "gameobjs/world/shell_transfer.h"
#include "host/mt7_log.h"
#include "host/network_api.h"
#include "math3d/plane.h"
#include "render/bounds.h"
#include "render/views.h"
#include "simnet/network.h"
#include "terrain/terrain.h"

namespace {

// The HUD strings of the instant-action game's end.
const int HUD_INSTANT_ACTION_WON = 56;
const int HUD_INSTANT_ACTION_LOST = 57;
// Seconds an enemy of instant action waits before it comes back, and the
// countdown once the game is decided.
const time_t INSTANT_ACTION_RESPAWN_DELAY = 2;
const float INSTANT_ACTION_END_DELAY = 4.0f;
// Two units stand closer than this (metres) only where their shapes
// reach further: a unit without a shape of its own still takes room.
const double SPAWN_CLEARANCE = 2.0;

bool Matches(CSpawn_Class *point, unsigned short team)
{
    return team == 0 || point->spawnTeam == static_cast<int16_t>(team);
}

void Append_Missing(Object_List *list, Entity_Class *unit)
{
    if (list && !list->Find(unit)) {
        unit->Add_Ref();
        list->Append(unit);
    }
}

} // namespace

bool CWorld::Select_Spawn_Point(Matrix_3D_Class &matrix, unsigned short team, unsigned short number,
                                CTerrain &terrain)
{
    if (!Global_Spawn_List || number == 0)
        return false;
    CSpawn_Class *point = nullptr;
    unsigned short seen = 0;
    for (Object_Class **slot = Global_Spawn_List->Begin(); slot; slot = Global_Spawn_List->Next()) {
        CSpawn_Class *candidate = static_cast<CSpawn_Class *>(*slot);
        if (candidate && Matches(candidate, team) && ++seen == number) {
            point = candidate;
            break;
        }
    }
    if (!point)
        return false;
    matrix = *point->Get_Transform();
    const bool placed = Config && (Config->IsMultiPlayer() || Config->IsInstantAction());
    if (!terrain.Is_Space() && placed) {
        Plane_Class plane;
        matrix.p[1] = terrain.FindFloor_Ex(matrix.p[0], matrix.p[1], matrix.p[2], plane);
    }
    // Free when nothing stands in a box three radii around the point.
    const double reach = 3.0 * point->Get_bSphere().radius;
    const BBOX box = {matrix.p[0] - reach, matrix.p[1] - reach, matrix.p[2] - reach,
                      matrix.p[0] + reach, matrix.p[1] + reach, matrix.p[2] + reach};
    return !terrain.CheckObjectCollision(static_cast<float>(matrix.p[0]), static_cast<float>(matrix.p[2]), box,
                                         false, true, nullptr);
}

unsigned short CWorld::Count_Spawn_Points(unsigned short team) const
{
    unsigned short n = 0;
    if (Global_Spawn_List)
        for (Object_Class **slot = Global_Spawn_List->Begin(); slot; slot = Global_Spawn_List->Next())
            if (*slot && Matches(static_cast<CSpawn_Class *>(*slot), team))
                ++n;
    return n;
}

// Units that move are no obstacles to the collision lists' box test, so a
// gear standing on a point never made it look taken: a second gear put there
// stood inside the first. A unit meets another where their bounding spheres
// overlap.
bool CWorld::Spawn_Point_Taken(const Matrix_3D_Class &at, const Entity_Class *placed) const
{
    if (!Global_Entity_List)
        return false;
    const double own = placed ? const_cast<Entity_Class *>(placed)->Get_bSphere().radius : 0.0;
    for (Object_Class **slot = Global_Entity_List->Begin(); slot; slot = Global_Entity_List->Next()) {
        Entity_Class *unit = dynamic_cast<Entity_Class *>(*slot);
        if (!unit || unit == placed || !unit->IsAlive() || !unit->IsMobil() ||
            (unit->isRemote() && !unit->IsInWorld()))
            continue;
        const double reach = std::max(own + unit->Get_bSphere().radius, SPAWN_CLEARANCE);
        const Vector_3D_Class p = unit->Get_Transform()->Position();
        const double dx = p.x - at.p[0], dy = p.y - at.p[1], dz = p.z - at.p[2];
        if (dx * dx + dz * dz < reach * reach && std::fabs(dy) < reach)
            return true;
    }
    return false;
}

unsigned short CWorld::Select_Free_Spawn_Point(Matrix_3D_Class &matrix, unsigned short team, CTerrain &terrain,
                                               unsigned short first, Entity_Class *placed,
                                               const std::vector<unsigned short> &given)
{
    const int n = Count_Spawn_Points(team);
    if (n == 0)
        return 0;
    const int start = first == 0 ? 1 : (first - 1) % n + 1;
    unsigned short unblocked = 0;
    for (int i = 0; i < n; ++i) {
        const unsigned short k = static_cast<unsigned short>((start - 1 + i) % n + 1);
        if (!Select_Spawn_Point(matrix, team, k, terrain))
            continue;
        if (std::find(given.begin(), given.end(), k) == given.end() && !Spawn_Point_Taken(matrix, placed))
            return k;
        unblocked = unblocked ? unblocked : k;
    }
    if (unblocked != 0)
        Select_Spawn_Point(matrix, team, unblocked, terrain);
    return unblocked;
}

unsigned short CWorld::Select_Random_Spawn_Point(Matrix_3D_Class &matrix, unsigned short team, CTerrain &terrain,
                                                 unsigned short avoid, Entity_Class *placed)
{
    const int n = Count_Spawn_Points(team);
    if (n == 0)
        return 0;
    // The start is drawn among the first n - 1 points; the walk reaches
    // the last one.
    int start = 1 + static_cast<int>(rand() / 2147483648.0 * (n - 1));
    if (start == avoid && n > 1)
        start = start + 1 > n ? 1 : start + 1;
    int k = start;
    unsigned short stoodOn = 0;
    do {
        if (Select_Spawn_Point(matrix, team, static_cast<unsigned short>(k), terrain)) {
            if (!placed || !Spawn_Point_Taken(matrix, placed))
                return static_cast<unsigned short>(k);
            if (stoodOn == 0)
                stoodOn = static_cast<unsigned short>(k);
        }
        k += k + 1 == avoid ? 2 : 1;
        if (k > n)
            k = 1;
    } while (k != start);
    // The walk passes over the avoided point: better that one than a point
    // another unit stands on.
    if (stoodOn != 0 && avoid >= 1 && avoid <= n && Select_Spawn_Point(matrix, team, avoid, terrain) &&
        !Spawn_Point_Taken(matrix, placed))
        return avoid;
    // Every unblocked point is stood on: the first of them, as without a
    // unit to place.
    if (stoodOn != 0)
        Select_Spawn_Point(matrix, team, stoodOn, terrain);
    return stoodOn;
}

void CWorld::RespawnEntity(Entity_Class *unit, int, CTerrain &terrain)
{
    if (!unit)
        return;
    const bool user = unit == UserEntity;
    const bool remote = unit->isRemote();
    const bool wasDead = !unit->IsAlive();
    unit->ResetEntity();
    // A unit that died through its pilot's death or injury was switched off.
    unit->ActivateUnit(1);
    if (wasDead) {
        for (Object_List *list : {Global_Dynamic_List, Global_Entity_List, Global_Display_List, Global_Mobil_List})
            Append_Missing(list, unit);
        if (Brains) {
            Brains->AddEntity(unit);
            Brains->AddNamed(unit);
        }
        unit->SetWaitingForRespawn(false);
    }
    if (user) {
        unit->SetUserControl(true);
        unit->SetMobil(true);
        if (ChaseView) {
            ChaseView->RestorePitch();
            ChaseView->RestoreZoom();
        }
        OutsideView = false;
        Change_View(VIEW_COCKPIT);
        unit->SetLODPointer(2);
        Forget_Detections(unit->GetSide());
    } else {
        unit->SetLODPointer(1);
        Join_Network_Squad(unit);
    }
    if (wasDead) {
        if (Hierarchy_Object_Class *held = terrain.RemoveFromCollisionList(unit))
            held->Release();   // the reference the removal handed back
        unit->Add_Ref();
        terrain.AddToCollisionList(unit, unit->IsMobil(), true, true);
        if (remote)
            unit->SetRemote();
        else
            unit->SetLocal();
    }
    unit->SetDeathPacket(false);
}

// The player comes back unseen: no unit keeps what the sensors knew of it
// before, and none is marked as his target or as warned.
void CWorld::Forget_Detections(int userSide)
{
    if (!Global_Entity_List)
        return;
    for (Object_Class **slot = Global_Entity_List->Begin(); slot; slot = Global_Entity_List->Next()) {
        Entity_Class *unit = static_cast<Entity_Class *>(*slot);
        if (!unit)
            continue;
        unit->Render_Flags &= ~DETECTION_COUNTERS_MASK;
        *unit->GetGameFlags() &= ~(UNIT_FLAG_TARGETED | UNIT_FLAG_MISSILE_WARNING);
        Set_Detected_By(unit, userSide, false);
    }
}

// In a team game a unit that comes back fights with its side's squad, or
// leads a new one.
void CWorld::Join_Network_Squad(Entity_Class *unit)
{
    if (!Config || !Config->IsMultiPlayer() || !Global_Network)
        return;
    const int type = Config->GetMpGameType();
    if (type == MP_DEATHMATCH || type == MP_STEAL_THE_BEACON)
        return;
    const int side = unit->GetSide();
    const bool teamSide = side >= 1 && side <= 3;
    if (Squad_Class *squad = teamSide ? Global_Network->GetSquad(side) : nullptr) {
        squad->Add_To_Squad(unit, const_cast<char *>(unit->GetPlayerName()));
        return;
    }
    Squad_Class *made = CreateSquad(unit);
    if (teamSide)
        Global_Network->SetSquad(side, made);
}

void CWorld::UpdateInstantAction(CTerrain &terrain, double)
{
    if (Ending)
        return;
    int result = -1;
    int message = 0;
    if (UserEntity && UserEntity->IsAlive()) {
        const int lives = Config ? Config->GetLives(0) : 0;
        const time_t now = time(nullptr);
        bool goingOn = false;
        if (Opponents)
            for (Object_Class **slot = Opponents->Begin(); slot; slot = Opponents->Next()) {
                Entity_Class *enemy = static_cast<Entity_Class *>(*slot);
                if (!enemy)
                    continue;
                if (enemy->IsAlive()) {
                    goingOn = true;
                    continue;
                }
                if (lives != 0 && enemy->GetLifeNumber() >= lives)
                    continue;
                goingOn = true;
                if (enemy->GetRespawnScheduleTime() == 0) {
                    enemy->SetRespawnScheduleTime(static_cast<double>(now + INSTANT_ACTION_RESPAWN_DELAY));
                } else if (now > enemy->GetRespawnScheduleTime()) {
                    enemy->SetRespawnScheduleTime(0);
                    RespawnEntity(enemy, 0, terrain);
                    Matrix_3D_Class at;
                    const unsigned short point = Select_Random_Spawn_Point(
                        at, static_cast<unsigned short>(enemy->GetSide()), terrain,
                        static_cast<unsigned short>(enemy->GetSpawnPoint()), enemy);
                    LastRandomSpawnPoint = point;
                    enemy->SetSpawnPoint(point);
                    if (point) {
                        Vector_3D_Class position = at.Position();
                        enemy->Teleport(position);
                    }
                    if (Brains)
                        Brains->InstantActionSettings(enemy);
                }
            }
        if (!goingOn) {
            result = GAME_RESULT_SUCCESS;
            message = HUD_INSTANT_ACTION_WON;
        }
    } else {
        result = GAME_RESULT_FAILED;
        message = HUD_INSTANT_ACTION_LOST;
    }
    if (result < 0)
        return;
    if (Global_Console && UserHudStrings[message])
        Global_Console->SetMessageText("%s", UserHudStrings[message]);
    EndCountdown = INSTANT_ACTION_END_DELAY;
    Ending = true;
    Result = result;
    Transfer_SetGameResult(Transfer, static_cast<GAME_RESULT>(result));
    if (Config && Config->IsMultiPlayer() && Global_Network)
        Global_Network->SendGameOverPacket(INSTANT_ACTION_END_DELAY, static_cast<GAME_RESULT>(result));
}

void CWorld::Place_Network_Player()
{
    // Every machine places its own player before any other player's unit
    // is in its world. The host keeps the point it takes here; a newcomer
    // waits here until the host's go-ahead names the point he starts at,
    // one that no other player stands on or was given before him
    // (Network_Class::SendGo), and his machine moves him there.
    const Network_API *api = Network ? Network->GetAPI() : nullptr;
    const int type = Config->GetMpGameType();
    const bool freeForAll = type == MP_DEATHMATCH || type == MP_STEAL_THE_BEACON;
    const unsigned short team = freeForAll ? 0 : static_cast<unsigned short>(UserEntity->GetSide());
    Matrix_3D_Class matrix;
    unsigned short number;
    bool found;
    if (type == MP_DUELIST) {
        found = Select_Spawn_Point(matrix, team, 1, *Terrain);
        number = 1;
    } else {
        number = Select_Free_Spawn_Point(matrix, team, *Terrain,
                                         static_cast<unsigned short>((api ? api->GetMyDPID() : 0) + 1), UserEntity);
        found = number != 0;
    }
    UserEntity->SetSpawnPoint(number);
    // A world without a free point keeps the player where the world file
    // put him, not at the world's origin.
    if (found) {
        UserEntity->Set_Transform(matrix);
        mt7_log(MT7_LOG_INFO, "network: the player starts at spawn point %u of side %d", number,
                UserEntity->GetSide());
    } else {
        mt7_log(MT7_LOG_INFO, "network: no free spawn point for the player; he starts where the world put him");
    }
    if (Network)
        Network->WaitForInitialization(*Terrain);
}

void CWorld::Place_At_Spawn_Points()
{
    if (!UserEntity || !Terrain || !Config)
        return;
    if (Config->IsMultiPlayer()) {
        Place_Network_Player();
        return;
    }
    Matrix_3D_Class matrix;
    if (Config->IsInstantAction()) {
        if (Select_Random_Spawn_Point(matrix, 1, *Terrain, 65535))
            UserEntity->Set_Transform(matrix);
        if (!Opponents)
            return;
        for (Object_Class **slot = Opponents->Begin(); slot; slot = Opponents->Next()) {
            Entity_Class *enemy = static_cast<Entity_Class *>(*slot);
            if (!enemy)
                continue;
            Matrix_3D_Class at;
            const unsigned short point = Select_Random_Spawn_Point(at, 2, *Terrain, LastRandomSpawnPoint, enemy);
            LastRandomSpawnPoint = point;
            if (point) {
                Vector_3D_Class position = at.Position();
                enemy->Teleport(position);
                PutObjectIntoWorld(enemy);
                if (Brains)
                    Brains->InstantActionSettings(enemy);
            }
            enemy->SetSpawnPoint(point);
        }
        return;
    }
    // A resumed mission keeps the places its saved states gave.
    if (!BinaryWorldLoaded && Select_Spawn_Point(matrix, 1, 1, *Terrain))
        UserEntity->Set_Transform(matrix);
}
