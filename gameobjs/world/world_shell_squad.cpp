// The units the front end hands over in the transfer block: the player's
// gear, the squadmates and the instant-action opponents, built in place of
// the world file's player object; and the squad file a mission started
// without the front end may name.
#include "gameobjs/world/world.h"

#include <cstring>
#include <set>
#include <string>
#include <tuple>

#include "aisystem/brain/brain.h"
#include "aisystem/squad/squad.h"
#include "cockpit/instruments.h"
#include "gameobjs/entity/entity.h"
#include "gameobjs/entity/entity_tokens.h"
#include "gameobjs/vehicles/vehicle_factory.h"
#include "gameobjs/vehicles/vehicle_walker.h"
#include "gameobjs/weapons/weapon.h"
#include "gameobjs/world/configuration.h"
#include "gameobjs/world/shell_transfer.h"
#include "host/mt7_log.h"
#include "terrain/terrain.h"
#include "util/fileio.h"
#include "util/lexical.h"
#include "util/state_keywords.h"

namespace {

// A squad file's object block.
const int OBJECT_HEADER_TOKEN = 59;
// The model every gear of a binary world is built under.
char BIPED_NAME[] = "Biped";

// A text field of the transfer block as a terminated copy.
template <size_t Size> struct Field_Copy {
    char text[Size + 1];
    explicit Field_Copy(const char (&field)[Size])
    {
        size_t n = strnlen(field, Size);
        memcpy(text, field, n);
        text[n] = '\0';
    }
};

// Spacing of the squadmates' wedge behind the player.
const double SHELL_MATE_SPACING = 8.0;

// A design as a text world's gear takes it. Its bare hand is left out
// while it has other weapons: no gear of a text world has one, the
// chassis's own rack included (a design of no weapon but the hand keeps
// it rather than take the chassis's rack). When its weapons are those the
// chassis's definition already mounted (its first stock design: the same
// weapons on the same hard points with the same rounds), the rack is kept
// as the definition built it and only the design's figures and perks are
// laid: the campaign and the first skirmishes are fought with those racks,
// and a rack built again from the master list mounts its weapons
// otherwise.
dt_GearVariant Text_World_Design(const dt_GearVariant &variant, Entity_Class *gear)
{
    dt_GearVariant design = variant;
    int kept = 0, active = 1;
    for (int k = 0; k < variant.nWeapons && k < DT_MAX_WEAPONS; ++k) {
        if (variant.weapons[k].token == WEAPON_HAND_HAND)
            continue;
        if (k + 1 == variant.activeWeapon)
            active = kept + 1;
        design.weapons[kept++] = variant.weapons[k];
    }
    if (kept == 0)
        return design;
    design.nWeapons = kept;
    design.activeWeapon = active;
    const auto key = [](int token, int hardPoint, int ammo) { return std::make_tuple(token, hardPoint, ammo); };
    std::multiset<std::tuple<int, int, int>> designed, mounted;
    for (int k = 0; k < kept; ++k)
        designed.insert(key(design.weapons[k].token, design.weapons[k].hardPointType, design.weapons[k].maxAmmo));
    for (int k = 0; k < gear->GetWeaponAmount(); ++k)
        if (const CWeapon *weapon = gear->GetWeapon(k))
            mounted.insert(key(weapon->GetWeaponToken(), weapon->GetHardPoint(), weapon->GetMaxAmmo()));
    if (designed == mounted)
        design.nWeapons = 0;   // the rack stays
    return design;
}

// The player's gear as his cockpit lists it: the design's name and each
// weapon with its rounds, so that a log tells which design flew.
void Log_Players_Gear(const dt_Gear *record, Entity_Class *gear)
{
    Field_Copy<sizeof record->variant.name.text> design(record->variant.name.text);
    Field_Copy<sizeof record->chassis.text> chassis(record->chassis.text);
    std::string weapons;
    for (int k = 0; k < gear->GetWeaponAmount(); ++k)
        if (const CWeapon *weapon = gear->GetWeapon(k))
            weapons += std::string(weapons.empty() ? "" : ", ") + weapon->GetDisplayName() + " " +
                       std::to_string(weapon->GetAmmoLeft());
    mt7_log(MT7_LOG_INFO, "world: the player flies the %s: %s", design.text[0] ? design.text : chassis.text,
            weapons.empty() ? "no weapon" : weapons.c_str());
}

int Pilot_Count(int32_t count)
{
    return count < 0 ? 0 : count < DT_MAX_PILOTS ? count : DT_MAX_PILOTS;
}

}   // namespace

Entity_Class *CWorld::LoadShellGear(dt_Gear *record, bool player, Entity_Class *existing, CTerrain *terrain,
                                    char **state, const char *stateEnd)
{
    if (!record)
        return existing;
    if (Config)
        Set_Path(Config->GetAsciiPath());
    const bool binary = Config && Config->IsBinaryFile();
    const bool multiplayer = Config && Config->IsMultiPlayer();
    char **weapons = nullptr;
    Entity_Class *gear = existing;
    bool built = false;
    if (!binary) {
        Field_Copy<sizeof record->chassis.text> name(record->chassis.text);
        if (!gear) {
            gear = new CGear(name.text, player, nullptr, nullptr, nullptr);
            Fit_Gear(gear, player);
        } else if (terrain)
            gear->SpawnEntity(name.text, *terrain, nullptr, nullptr);
    } else {
        // Chassis are numbered from 1 in the record.
        const int32_t chassis = record->chassisIndex;
        char *definition = chassis >= 1 && chassis <= GearCount ? GetGearDefinition(chassis - 1) : nullptr;
        if (!definition) {
            // A record naming no chassis of the master list cannot be built.
            mt7_log(MT7_LOG_ERROR, "gear index %d is not in the gear master list", chassis);
            return existing;
        }
        weapons = WeaponMasterTable;
        Entity_Definition_Bound bound(definition, GetGearDefinitionSize(chassis - 1));
        if (!gear) {
            gear = new CGear(BIPED_NAME, player, definition, weapons, &record->variant);
            Fit_Gear(gear, player);
            built = true;
        } else if (terrain) {
            gear->SpawnEntity(BIPED_NAME, *terrain, definition, weapons);
        }
        Field_Copy<sizeof record->camouflage.text> material(record->camouflage.text);
        if (material.text[0])
            gear->ChangeMaterial(material.text);
    }
    if (multiplayer)
        gear->PutGearStructure(record);
    if (binary) {
        int used = 0;
        if (state && *state && stateEnd)
            used = gear->LoadGame(*state, static_cast<int>(stateEnd - *state), weapons, &record->variant);
        // A gear just built carries its record's variant already: applied
        // again, it would build the weapon rack a second time.
        if (used > 0)
            *state += used;
        else if (!built)
            gear->Load(&record->variant, weapons);
    }
    // A text world builds the chassis from its own definition, stock
    // weapons and all; the design the front end names (the player's own,
    // or a stock one) is laid over it from the master list as a binary
    // world builds it. The campaign, training and instant action are text
    // worlds (the network's arenas and the historical missions binary
    // ones): without this every design but the chassis's first would be
    // lost at launch. A record naming no design (a mission started without
    // the front end) keeps the chassis's own.
    const bool designLaid = !binary && record->variant.name.text[0] && WeaponMasterTable;
    if (designLaid) {
        dt_GearVariant design = Text_World_Design(record->variant, gear);
        // A rack kept from the definition was read from text files, and so
        // is any weapon made for it later (a weapon list from another
        // machine): the master list serves a rack built from it alone.
        gear->Load(&design, design.nWeapons > 0 ? WeaponMasterTable : nullptr);
    }
    // A gear made before its record (one entering from the network), or
    // given its design after it was built, had its panels fitted without
    // the record's perks.
    if (existing || designLaid) {
        if (CFireControl *panel = gear->GetFireControlPanel())
            panel->FitPerkInstruments();
        if (CSensorControl *panel = gear->GetSensorControlPanel())
            panel->FitPerkInstruments();
    }
    if (player || !multiplayer)
        gear->SetSide(1);
    if (player)
        Log_Players_Gear(record, gear);
    return gear;
}

void CWorld::LoadShellSquad(dt_SinglePlayer *record, Object_List *list, char **state, const char *stateEnd)
{
    if (!record)
        return;
    // A resumed mission's saved states: the player's first, then the
    // squadmates' in pilot order while they last.
    uint32_t saved = 0;
    if (state && *state && !stateEnd) {
        // A block whose end is not known cannot be read safely.
        mt7_log(MT7_LOG_ERROR, "the squad's saved states come without their end; not read");
        state = nullptr;
    }
    if (state && *state && stateEnd - *state >= static_cast<ptrdiff_t>(sizeof saved)) {
        memcpy(&saved, *state, sizeof saved);
        *state += sizeof saved;
    }
    const int count = Pilot_Count(record->nPilots);
    if (count == 0)
        return;
    Entity_Class *player =
        LoadShellGear(&record->pilots[0].gear, true, nullptr, nullptr, saved ? state : nullptr, stateEnd);
    if (!player)
        return;
    if (saved)
        --saved;
    RegisterUserObject(player, list);
    CBrain_Class *brain = Brains ? Brains->New_Brain(player->GetSide()) : nullptr;
    Squad_Manager_Class *manager = brain ? brain->squadManager : nullptr;
    Squad_Class *squad = manager ? manager->Form_Squad(player) : nullptr;
    for (int i = 1; i < count; ++i) {
        dt_Pilot &pilot = record->pilots[i];
        Entity_Class *gear = LoadShellGear(&pilot.gear, false, nullptr, nullptr, saved ? state : nullptr, stateEnd);
        if (saved)
            --saved;
        if (!gear)
            continue;
        AddPilotStatus(gear, record, i);
        Enlist_Squad_Mate(player, gear, pilot, squad, list);
    }
    if (squad) {
        manager->Add_Squad(squad);
        PlayerSquad = squad;
    }
    player->Release();
}

void CWorld::Enlist_Squad_Mate(Entity_Class *player, Entity_Class *gear, const dt_Pilot &pilot, Squad_Class *squad,
                               Object_List *list)
{
    gear->SetSide(player->GetSide());
    gear->SetLocal();
    gear->SetMortality(true);
    if (squad) {
        Field_Copy<sizeof pilot.name.text> name(pilot.name.text);
        squad->Add_To_Squad(gear, name.text);
    }
    RegisterObject(gear, list);
    gear->Release();
}

void CWorld::LoadShellSquad(dt_InstantAction *record, Object_List *list)
{
    if (!record)
        return;
    const int count = Pilot_Count(record->nPilots);
    if (count > 0) {
        Entity_Class *player = LoadShellGear(&record->pilots[0].gear, true, nullptr, nullptr, nullptr);
        if (player) {
            RegisterUserObject(player, list);
            CBrain_Class *brain = Brains ? Brains->New_Brain(player->GetSide()) : nullptr;
            Squad_Manager_Class *manager = brain ? brain->squadManager : nullptr;
            Squad_Class *squad = manager ? manager->Form_Squad(player) : nullptr;
            for (int i = 1; i < count; ++i) {
                dt_Pilot &pilot = record->pilots[i];
                Entity_Class *gear = LoadShellGear(&pilot.gear, false, nullptr, nullptr, nullptr);
                if (gear)
                    Enlist_Squad_Mate(player, gear, pilot, squad, list);
            }
            if (squad) {
                manager->Add_Squad(squad);
                PlayerSquad = squad;
            }
            player->Release();
        }
    }

    // Only the opponents' leader enters the world with the load; the others
    // wait in the opponent list until the instant-action rules send them in.
    const int opponents = Pilot_Count(record->nEnemies);
    if (opponents > 0 && !Opponents)
        Opponents = new Object_List;
    for (int i = 0; i < opponents; ++i) {
        Entity_Class *gear = LoadShellGear(&record->enemies[i].gear, false, nullptr, nullptr, nullptr);
        if (!gear)
            continue;
        gear->SetSide(2);
        gear->SetLocal();
        gear->SetMortality(true);
        const bool leader = !OpponentLeader;
        RegisterObject(gear, leader ? list : nullptr);
        if (leader)
            OpponentLeader = gear;
        gear->Add_Ref();
        Opponents->Append(gear);
        gear->Release();
    }
}

void CWorld::Load_User_Squad(Entity_Class *player, Object_List *list)
{
    const char *squadFile = Config ? Config->GetSquadFileName() : nullptr;
    if (!squadFile || !squadFile[0] || !player || !Brains)
        return;
    CBrain_Class *brain = Brains->Find_Brain(player->GetSide());
    if (!brain || !brain->squadManager)
        return;
    Set_Path(Config->GetAsciiPath());
    FILE *file = fopen(Make_File_Name(squadFile), "rt");
    if (!file)
        return;
    Squad_Class *squad = brain->squadManager->Form_Squad(player);
    if (!squad) {
        fclose(file);
        return;
    }
    Lexical_Class<STATE_FILE_TOKEN> lexer(World_State_File_Keywords);
    for (int token = lexer.Get_Token(file); token != STATE_FILE_END; token = lexer.Get_Token(file)) {
        if (token != OBJECT_HEADER_TOKEN)
            continue;
        Entity_Class *unit = Load_Object(file, false);
        if (!unit)
            continue;
        unit->SetSide(player->GetSide());
        unit->SetIndex(Entity_Amount++);
        RegisterObject(unit, list);
        squad->Add_To_Squad(unit, nullptr);
        unit->Release();
    }
    brain->squadManager->Add_Squad(squad);
    squad->ResetPosition(4);
    squad->ForceFormation();
    PlayerSquad = squad;
    fclose(file);
}

bool CWorld::Load_Shell_Units(Object_List *list, char *squadStates, const char *stateEnd)
{
    const char *gearFile = Config ? Config->GetGearFileName() : nullptr;
    SimData *sim = Transfer_SimData(Transfer);
    if (!sim || !gearFile || !gearFile[0])
        return false;
    dt_Mission &mission = sim->mission;
    if (Config->IsMultiPlayer()) {
        dt_MultiPlayer &game = mission.multiPlayer;
        const int count = game.nGears < 0                          ? 0
                          : game.nGears < DT_MAX_MULTIPLAYER_GEARS ? game.nGears
                                                                   : DT_MAX_MULTIPLAYER_GEARS;
        for (int i = 0; i < count; ++i) {
            Entity_Class *gear = LoadShellGear(&game.gears[i], i == 0, nullptr, nullptr, nullptr);
            if (!gear)
                continue;
            if (i == 0)
                RegisterUserObject(gear, list);
            else
                RegisterObject(gear, list);
            gear->Release();
        }
    } else if (Config->IsInstantAction()) {
        LoadShellSquad(&mission.instantAction, list);
    } else {
        LoadShellSquad(&mission.singlePlayer, list, squadStates ? &squadStates : nullptr, stateEnd);
    }
    return true;
}

void CWorld::Place_Shell_Squad(const Matrix_3D_Class &start, Object_List &list)
{
    if (!UserEntity)
        return;
    bool afterPlayer = false;
    int mate = 0;
    for (Object_Class **slot = list.Begin(); slot; slot = list.Next()) {
        Entity_Class *unit = static_cast<Entity_Class *>(*slot);
        if (unit == UserEntity) {
            UserEntity->Set_Transform(start);
            afterPlayer = true;
            continue;
        }
        if (!afterPlayer || !unit || unit->GetSide() != UserEntity->GetSide())
            continue;
        // Left and right in turn, one rank further back every two mates.
        ++mate;
        const double rank = (mate + 1) / 2;
        const double side = mate % 2 ? 1.0 : -1.0;
        Matrix_3D_Class at = start;
        for (int i = 0; i < 3; ++i)
            at.p[i] += SHELL_MATE_SPACING * rank * (side * start.m[0][i] + start.m[2][i]);
        unit->Set_Transform(at);
    }
}
