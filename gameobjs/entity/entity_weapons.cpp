// The weapon rack of a unit: the weapon factory, building the rack from a
// definition or a gear record, swapping, picking up and dropping weapons,
// and the weapon-list packet that keeps remote copies in step.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "gameobjs/world/configuration.h"
#include "gameobjs/entity/entity.h"
#include "gameobjs/entity/entity_tokens.h"
#include "gameobjs/vehicles/universal_joint.h"
#include "gameobjs/weapons/damage.h"
#include "gameobjs/weapons/weapon.h"
#include "gameobjs/world/world.h"
#include "models/anim_manager.h"
#include "host/mt7_log.h"
#include "simnet/network.h"
#include "util/random.h"
#include "util/fileio.h"
#include "util/mesh_cache.h"

namespace {

const char JOIN[] = "join";
const float HP1_LIMIT_1 = 0.26179934f;
const float HP1_LIMIT_2 = 0.08726645f;
const float JOIN_LIMIT = 0.008726645f;
const double PICK_UP_REACH = 3.0;
const double DROPPED_LIFETIME = 40.0;

bool WeaponsMultiplayer()
{
    return Global_Config && Global_Config->IsMultiPlayer();
}

// The buffer-form name of each weapon class.
const char *Buffer_Name(int token)
{
    switch (token) {
    case WEAPON_LIGHT_AUTO_CANON: return "LAC";
    case WEAPON_MISSILE_LAUNCHER: return "ML";
    case WEAPON_LIGHT_MACHINE_GUN: return "LMG";
    case WEAPON_HEAVY_MACHINE_GUN: return "HMG";
    case WEAPON_LASER_CANON: return "LC";
    case WEAPON_SNIPER_LASER_CANON: return "SLC";
    case WEAPON_HEAVY_LASER_CANON: return "HLC";
    case WEAPON_SWARM_MISSILE_LAUNCHER: return "SML";
    case WEAPON_GUIDED_MISSILE_LAUNCHER: return "GML";
    case WEAPON_MORTAR_LAUNCHER: return "MRL";
    case WEAPON_GUIDED_MORTAR_LAUNCHER: return "GMRL";
    case WEAPON_GATLING_LASER_CANON: return "GLC";
    case WEAPON_RAIL_GUN: return "RG";
    case WEAPON_GRENADE: return "GRE";
    case WEAPON_HAND_HAND: return "Hand";
    case WEAPON_SWORD: return "STRM";
    case WEAPON_BATTLE_AXE: return "AXE";
    case WEAPON_PARTICLE_ACCELERATOR: return "LMG";
    default: return nullptr;
    }
}

// The machine guns' muzzle: the axial triangle only (the heavy gun keeps
// all three shapes), smaller than the default flash.
const float GUN_MUZZLE_LENGTH = 0.8f, GUN_MUZZLE_HEIGHT = 0.2f, GUN_MUZZLE_SETBACK = 0.3f;
const double MORTAR_LAUNCHER_VALUE = 0.5;
const uint16_t GUIDED_MORTAR_RETICLE = 4;
// The rail gun's muzzle: the axial triangle, texture set 2 or 3.
const uint8_t RAIL_GUN_MUZZLE_SHAPES = 4;
const int RAIL_GUN_MUZZLE_SET = 2;
const int RANDOM_SET_BIT = 0x8000;

// One of two muzzle texture sets, chosen by one draw: bit 15 set picks the
// first.
void Pick_Muzzle_Set(CWeapon *w, int first)
{
    w->GetMuzzleFlash().uv = Muzzle_UV_Sets[(Random() & RANDOM_SET_BIT) ? first : first + 1].uv;
}

// The slug throwers' rounds carry the slug kind bit; their muzzle flash.
void Slug_Setup(CWeapon *w, int firstSet, uint8_t shapes, bool gunMuzzle)
{
    w->SetHitPoints(Damage_From_Word(Damage_Word(w->GetHitPoints()) | DAMAGE_SLUG));
    MUZZLE &m = w->GetMuzzleFlash();
    m.shapes = shapes;
    Pick_Muzzle_Set(w, firstSet);
    if (gunMuzzle) {
        m.length = GUN_MUZZLE_LENGTH;
        m.height = GUN_MUZZLE_HEIGHT;
        m.setback = GUN_MUZZLE_SETBACK;
    }
}

// The weapon of `token` with what the factory adds to its class; null for
// a token that builds nothing and for a definition in error.
CWeapon *Build(int token, char *name, Entity_Class *owner, char *buffer)
{
    CWeapon *w = nullptr;
    switch (token) {
    case WEAPON_LIGHT_AUTO_CANON:
        w = new CLightAutoCanon(name, owner, buffer, false);
        Slug_Setup(w, 2, MUZZLE_AXIAL, false);
        break;
    case WEAPON_MISSILE_LAUNCHER: w = new CMissileLauncher(name, owner, buffer, false); break;
    case WEAPON_LIGHT_MACHINE_GUN:
        w = new CLightMachineGun(name, owner, buffer, false);
        Slug_Setup(w, 0, MUZZLE_AXIAL, true);
        break;
    case WEAPON_HEAVY_MACHINE_GUN:
        w = new CHeavyMachineGun(name, owner, buffer, false);
        Slug_Setup(w, 0, MUZZLE_ALL_SHAPES, true);
        break;
    case WEAPON_LASER_CANON: w = new CLaserCanon(name, owner, buffer, false); break;
    case WEAPON_SNIPER_LASER_CANON: w = new CSniperLaserCanon(name, owner, buffer, false); break;
    case WEAPON_HEAVY_LASER_CANON: w = new CHeavyLaserCanon(name, owner, buffer, false); break;
    case WEAPON_SWARM_MISSILE_LAUNCHER: w = new CSwarmingRocketLauncher(name, owner, buffer, false); break;
    case WEAPON_GUIDED_MISSILE_LAUNCHER: w = new CGuidedMissileLauncher(name, owner, buffer, false); break;
    case WEAPON_MORTAR_LAUNCHER: w = new CMortarLauncher(name, owner, buffer, true, MORTAR_LAUNCHER_VALUE); break;
    case WEAPON_GUIDED_MORTAR_LAUNCHER:
        w = new CGuidedMortarLauncher(name, owner, buffer, true, MORTAR_LAUNCHER_VALUE);
        w->reticleType = GUIDED_MORTAR_RETICLE;
        break;
    case WEAPON_GATLING_LASER_CANON: w = new CGatlingLaser(name, owner, buffer, false); break;
    case WEAPON_RAIL_GUN:
        w = new CRailGun(name, owner, buffer, false);
        w->GetMuzzleFlash().shapes = RAIL_GUN_MUZZLE_SHAPES;
        Pick_Muzzle_Set(w, RAIL_GUN_MUZZLE_SET);
        break;
    case WEAPON_GRENADE: w = new CWeapon(name, owner, buffer, false); break;
    case WEAPON_HAND_HAND: w = new CHand2Hand(name, owner, nullptr, false); break;
    case WEAPON_SWORD: w = new CStormBringer(name, owner, buffer, false); break;
    case WEAPON_BATTLE_AXE: w = new CBattleAxe(name, owner, buffer, false); break;
    case WEAPON_PARTICLE_ACCELERATOR: w = new CParticleAccelerator(name, owner, buffer, false); break;
    default: break;
    }
    if (w && !w->IsDefinitionValid()) {
        mt7_log(MT7_LOG_ERROR, "weapon %s: its definition is in error; no weapon built", name);
        w->Release();
        w = nullptr;
    }
    return w;
}

// A text definition file's path: the file in the directory of the mesh
// cache, when there is one.
std::string Weapon_File_Path(const char *file)
{
    if (!Mesh_Cache || !Mesh_Cache->GetCachePath())
        return file;
    return Make_File_Name(Mesh_Cache->GetCachePath(), file);
}

// Drops the list's reference when the object is listed.
void Unlist(Object_List *list, Object_Class *object)
{
    if (!list || !list->Find(object))
        return;
    list->Extract(object);
    object->Release();
}

void List(Object_List *list, Object_Class *object)
{
    if (!list)
        return;
    object->Add_Ref();
    list->Append(object);
}

// Whether `mount` is the aiming joint the hand weapon hangs from alone.
bool Is_Hand_Join(CWeapon *weapon, Hierarchy_Object_Class *mount)
{
    Universal_Joint_Class *joint = dynamic_cast<Universal_Joint_Class *>(mount);
    return joint && joint->Get_Child() == weapon && joint->Name && strcmp(joint->Name, JOIN) == 0;
}

} // namespace

void Entity_Class::Register_Weapon(CWeapon *w, int token)
{
    w->SetWeaponOffset(0);
    w->SetWeaponToken(token);
    w->SetCreatorId(objectId);
    w->SetWeaponId(nextWeaponNumber++);
    List(Global_Full_Weapon_List, w);
}

std::string Entity_Class::Text_Weapon_File(int token)
{
    // A weapon of the class in the rack was read from the very file (a
    // picked-up weapon included).
    for (int k = 0; weaponRack && k < WEAPON_RACK_SLOTS; ++k)
        if (CWeapon *w = weaponRack[k]; w && w->weaponType == token && w->GetDefinitionFile())
            return w->GetDefinitionFile();
    for (int k = 0; k < textWeaponCount; ++k) {
        const Text_Weapon &e = textWeapons[k];
        if (e.type == token && e.file[0])
            return Weapon_File_Path(e.file);
    }
    // A class the unit never carried (another machine's weapon made here):
    // the file another weapon of the class was read from.
    if (Global_Full_Weapon_List)
        for (Object_Class **o = Global_Full_Weapon_List->Begin(); o; o = Global_Full_Weapon_List->Next())
            if (CWeapon *w = dynamic_cast<CWeapon *>(*o); w && w->weaponType == token && w->GetDefinitionFile())
                return w->GetDefinitionFile();
    return std::string();
}

CWeapon *Entity_Class::Build_Text_Weapon(int token, const char *path, bool mustRead)
{
    CWeapon *w = Build(token, const_cast<char *>(path), this, nullptr);
    // Kept without its definition, a weapon would have no firing node,
    // timing or ammunition: it would sit in the rack and never fire.
    if (w && mustRead && !w->GetDefinitionFile()) {
        mt7_log(MT7_LOG_ERROR, "weapon %s of unit %d: its definition was not read; not built", path, objectId);
        w->Release();
        return nullptr;
    }
    if (!w)
        return nullptr;
    w->definitionNumber = 0;
    Register_Weapon(w, token);
    return w;
}

CWeapon *Entity_Class::CreateWeapon(int token, char **buffers, int index)
{
    const char *name = Buffer_Name(token);
    if (!name)
        return nullptr;
    if (index < 0)
        index = 0;
    // A world read from text has no definition buffers: the weapon is read
    // from the text file the unit's definition names for its class, as the
    // unit's own rack was. Named by its short name it would look for a file
    // of that name and find none.
    if (!buffers && token != WEAPON_HAND_HAND) {
        const std::string file = Text_Weapon_File(token);
        if (file.empty()) {
            mt7_log(MT7_LOG_ERROR, "weapon %s of unit %d: no definition file known for its class; not built", name,
                    objectId);
            return nullptr;
        }
        return Build_Text_Weapon(token, file.c_str(), true);
    }
    // Buffer lists end with a null entry: an index past it (a damaged
    // record or packet) builds nothing.
    char *buffer = nullptr;
    if (buffers && token != WEAPON_HAND_HAND) {
        for (int i = 0; i <= index; ++i)
            if (!buffers[i])
                return nullptr;
        buffer = buffers[index];
    }
    CWeapon *w = Build(token, const_cast<char *>(name), this, buffer);
    if (!w)
        return nullptr;
    w->definitionNumber = index == 0 ? 0 : index + 1;
    Register_Weapon(w, token);
    return w;
}

CWeapon *Entity_Class::CreateWeapon(int token, char *file)
{
    if (!Buffer_Name(token) || !file)
        return nullptr;
    return Build_Text_Weapon(token, token == WEAPON_HAND_HAND ? file : Weapon_File_Path(file).c_str(), false);
}

// --- Rack building ----------------------------------------------------------

void Entity_Class::Count_And_Mount(CWeapon *weapon, int slot, bool gearReader, bool mountIt)
{
    int hp = weapon->hardPoint;
    bool backPack = false, grenade = false;
    if (hp == TOKEN_HP1) {
        weapon->Set_Constraints(-HP1_LIMIT_1, HP1_LIMIT_1, -HP1_LIMIT_2, HP1_LIMIT_2);
        backPack = slot != 0;
    } else if (hp == TOKEN_GRE) {
        grenade = true;
    }
    if (backPack) {
        ++backPackAmount;
        return;
    }
    if (grenade)
        ++grenadeAmount;
    else if (gearReader)
        ++hardPointAmount;
    if (!mountIt || backPackAmount > 0 || (grenade && !gearReader))
        return;
    const char *partName = hp >= TOKEN_HP1 && hp <= TOKEN_GRE ? (hp == TOKEN_GRE ? "GRE" : nullptr) : nullptr;
    char hpName[8];
    if (hp >= TOKEN_HP1 && hp <= TOKEN_HP8) {
        snprintf(hpName, sizeof hpName, "HP%d", hp - TOKEN_HP1 + 1);
        partName = hpName;
    }
    Hierarchy_Object_Class *part = partName ? FindBodyPart(partName) : nullptr;
    if (!part)
        return;
    // The weapon lives in the unit's part tree: the unit's frame runs its
    // simulate and post passes (where its rounds leave) and draws it with
    // the part it hangs from.
    weapon->mountPart = part;
    if (!weapon->Get_Parent())
        Part_Hang_Under(part, weapon);
    if (!gearReader && !grenade)
        ++hardPointAmount;
    if (gearReader && slot == 0)
        Hang_On_Join(weapon);
}

void Entity_Class::Hang_On_Join(CWeapon *weapon)
{
    if (Is_Hand_Join(weapon, weapon->mountPart) || !weapon->Get_Parent() ||
        weapon->Get_Parent() != weapon->mountPart)
        return;   // hung before, or hung nowhere
    // The hand weapon hangs from a joint of its own, so that it can aim;
    // the joint takes the weapon's place below the hard point, and the
    // tree keeps it.
    Universal_Joint_Class *joint = new Universal_Joint_Class(const_cast<char *>(JOIN), weapon, 1.0f, 1.0f);
    joint->Set_Constraints(-JOIN_LIMIT, JOIN_LIMIT, -JOIN_LIMIT, JOIN_LIMIT);
    joint->Release();
    weapon->mountPart = joint;
}

namespace {

// The level of detail a part tree is drawn in: that of its first part with
// levels to choose from, the weapons it carries left aside (a weapon just
// taken in hand still shows its old level); 0 when no part has levels.
int Drawn_Level(Hierarchy_Object_Class *part)
{
    for (; part; part = part->Get_Sibling()) {
        if (dynamic_cast<CWeapon *>(part))
            continue;
        if (part->GetLODLevel() > 0)
            return static_cast<int>((part->Game_Flags & OBJ_LEVEL_MASK) >> OBJ_LEVEL_SHIFT);
        if (const int level = Drawn_Level(part->Get_Child()))
            return level;
    }
    return 0;
}

// Gives a weapon the level of detail its carrier is drawn in.
void Show_In_Detail_Of(Entity_Class *unit, CWeapon *weapon)
{
    const int level = unit->GetLODLevel() > 0
                          ? static_cast<int>((unit->Game_Flags & OBJ_LEVEL_MASK) >> OBJ_LEVEL_SHIFT)
                          : Drawn_Level(unit->Get_Child());
    if (level > 0)
        weapon->SetLODPointer(static_cast<unsigned char>(level));
}

} // namespace

void Entity_Class::Finish_Rack(bool gearReader)
{
    if (weaponRack && activeWeapon >= 1 && activeWeapon <= weaponAmount && weaponRack[activeWeapon - 1])
        weaponRack[activeWeapon - 1]->Select();
    activeGrenade = grenadeAmount > 0 ? 1 : 0;
    // A gear's hand weapon is drawn in the detail its carrier is drawn in.
    if (gearReader && weaponRack && weaponRack[0])
        Show_In_Detail_Of(this, weaponRack[0]);
}

void Entity_Class::Build_Definition_Rack(const Text_Weapon *entries, int count, int active, char **buffers)
{
    if (count <= 0)
        return;
    Dismantle_Rack();
    if (!buffers) {
        textWeaponCount = count < WEAPON_RACK_SLOTS ? count : WEAPON_RACK_SLOTS;
        for (int k = 0; k < textWeaponCount; ++k)
            textWeapons[k] = entries[k];
    }
    weaponRack = new CWeapon *[WEAPON_RACK_SLOTS]();
    weaponAmount = count;
    activeWeapon = active >= 1 && active <= count ? active : 1;
    for (int k = 0; k < count; ++k) {
        const Text_Weapon &e = entries[k];
        CWeapon *w = buffers ? CreateWeapon(e.type, buffers, e.bufferIndex)
                             : CreateWeapon(e.type, const_cast<char *>(e.file));
        weaponRack[k] = w;
        if (!w)
            continue;
        w->hardPoint = e.hardPoint;
        Count_And_Mount(w, k, false, true);
    }
    Finish_Rack(false);
}

void Entity_Class::Unhook(CWeapon *weapon)
{
    Hierarchy_Object_Class *mount = weapon->mountPart;
    weapon->mountPart = nullptr;
    if (!mount || weapon->Get_Parent() != mount)
        return;
    const bool ownJoint = Is_Hand_Join(weapon, mount);
    Part_Unlink(weapon);
    weapon->Release();   // the tree's hold
    // The hand weapon's joint served it alone.
    if (ownJoint) {
        Part_Unlink(mount);
        mount->Release();
    }
}

bool Entity_Class::Hand_Hangs_Elsewhere()
{
    CWeapon *hand = weaponRack ? weaponRack[0] : nullptr;
    return hand && hand->mountPart && !(hand->mountPart->Name && strcmp(hand->mountPart->Name, JOIN) == 0);
}

void Entity_Class::Take_Out_Of_Slot(int slot)
{
    CWeapon *w = weaponRack[slot];
    weaponRack[slot] = nullptr;
    if (!w)
        return;
    Unhook(w);
    Unlist(Global_Full_Weapon_List, w);
    w->Release();
}

void Entity_Class::Dismantle_Rack()
{
    if (weaponRack) {
        for (int slot = 0; slot < WEAPON_RACK_SLOTS; ++slot)
            Take_Out_Of_Slot(slot);
        delete[] weaponRack;
        weaponRack = nullptr;
    }
    weaponAmount = hardPointAmount = grenadeAmount = backPackAmount = 0;
    activeWeapon = activeGrenade = 0;
}

// --- Swapping, picking up, dropping ----------------------------------------

void Entity_Class::ChangeWeapon(bool force, int slot)
{
    if (!weaponRack || weaponAmount < 2 || backPackAmount == 0 || (remote && !force))
        return;
    if (slot > backPackAmount - 1)
        slot = backPackAmount - 1;
    if (slot < 0)
        slot = 0;
    CWeapon *old = weaponRack[0];
    Hierarchy_Object_Class *handMount = nullptr;
    if (old) {
        if (old->GetActiveTarget()) {
            old->SetActiveTarget(nullptr);
            old->Trigger(false);
        }
        handMount = old->mountPart;
        if (handMount && old->Get_Parent() == handMount) {
            Part_Unlink(old);
            old->Release();   // the tree's hold
        }
        old->mountPart = nullptr;
        old->UnSelect();
    }
    int from = hardPointAmount + grenadeAmount + slot;
    int last = weaponAmount - 1;
    CWeapon *next = weaponRack[from];
    if (userControlled || remote) {
        for (int i = from; i < last; ++i)
            weaponRack[i] = weaponRack[i + 1];
        weaponRack[last] = old;
    } else {
        weaponRack[from] = old;
        if (activeWeapon >= 1 && activeWeapon <= weaponAmount && weaponRack[activeWeapon - 1]) {
            CWeapon *a = weaponRack[activeWeapon - 1];
            a->SetActiveTarget(nullptr);
            a->Trigger(false);
            a->UnSelect();
        }
        activeWeapon = 1;
    }
    weaponRack[0] = next;
    if (!next)
        return;
    next->mountPart = handMount;
    if (handMount && !next->Get_Parent())
        Part_Hang_Under(handMount, next);
    Show_In_Detail_Of(this, next);
    if (activeWeapon == 1)
        next->Select();
    next->Trigger(false);
    if (animationManager) {
        int event = next->kind == WEAPON_KIND_RANGED ? 24 : next->kind == WEAPON_KIND_TWO_HANDED ? 25
                  : next->kind == WEAPON_KIND_MELEE  ? 26 : 27;
        animationManager->Queue_Event(event, this, true);
    }
}

void Entity_Class::AddWeapon()
{
    if (weaponAmount >= WEAPON_RACK_SLOTS) {
        RemoveWeapon();
        return;
    }
    Vector_3D_Class me = Transform.Position();
    if (Global_Weapon_List)
        for (Object_Class **o = Global_Weapon_List->Begin(); o; o = Global_Weapon_List->Next()) {
            CWeapon *w = static_cast<CWeapon *>(*o);
            SPHERE s = w->Get_bSphere();
            Vector_3D_Class centre = w->Transform.Position() + w->Transform.Rotate_Vector(Vector_3D_Class(s.x, s.y, s.z));
            Vector_3D_Class d = centre - me;
            double reach = s.radius + PICK_UP_REACH;
            if (d.x * d.x + d.y * d.y + d.z * d.z >= reach * reach)
                continue;
            if (!weaponRack)
                weaponRack = new CWeapon *[WEAPON_RACK_SLOTS]();
            w->Add_Ref();
            weaponRack[weaponAmount] = w;
            Unlist(Global_Weapon_List, w);
            Unlist(Global_Display_List, w);
            w->Transform = Matrix_3D_Class();
            ++backPackAmount;
            ++weaponAmount;
            w->SetOwner(this);
            if (WeaponsMultiplayer() && Global_Network)
                Global_Network->SendPickUpWeaponPacket(this, w);
            return;
        }
    RemoveWeapon();
}

namespace {

// Puts a weapon that left its owner's rack into the world, drawn whole:
// taken from the hand of a player in the cockpit view it still showed the
// cockpit's level, which draws nothing of it. It lies there for a dropped
// weapon's lifetime, however often it was dropped before.
void Lay_Down(CWeapon *w, const Matrix_3D_Class &where)
{
    List(Global_Weapon_List, w);
    List(Global_Display_List, w);
    w->Transform = where;
    w->SetLODPointer(1);
    w->DropWeapon();
    w->lifetime = DROPPED_LIFETIME;
}

} // namespace

void Entity_Class::RemoveWeapon()
{
    if (!weaponRack || weaponAmount == 0 || backPackAmount == 0 || !weaponRack[0] ||
        weaponRack[0]->kind == WEAPON_KIND_BARE_HANDS)
        return;
    CWeapon *old = weaponRack[0];
    ChangeWeapon(false, 0);
    Lay_Down(old, Transform);
    // The dropped weapon leaves whichever slot it went to; the last weapon
    // fills that slot when it was not the last.
    int last = weaponAmount - 1;
    for (int s = 0; s < weaponAmount; ++s)
        if (weaponRack[s] == old) {
            weaponRack[s] = weaponRack[last];
            break;
        }
    weaponRack[last] = nullptr;
    old->Release();
    --backPackAmount;
    --weaponAmount;
    if (WeaponsMultiplayer() && Global_Network)
        Global_Network->SendDropWeaponPacket(this, old);
}

void Entity_Class::NetworkRemoveWeapon(CWeapon *weapon, Matrix_3D_Class where)
{
    if (!weaponRack || weaponAmount == 0 || backPackAmount == 0 || !weapon ||
        weapon->kind == WEAPON_KIND_BARE_HANDS || weapon->owner != this)
        return;
    int last = weaponAmount - 1;
    for (int tries = 0; weaponRack[last] != weapon && tries < weaponAmount; ++tries)
        ChangeWeapon(true, 0);
    if (weaponRack[last] != weapon)
        return;
    Lay_Down(weapon, where);
    weaponRack[last] = nullptr;
    weapon->Release();
    --backPackAmount;
    --weaponAmount;
}

void Entity_Class::NetworkAddWeapon(CWeapon *weapon)
{
    if (!weapon || weaponAmount > WEAPON_RACK_SLOTS - 1)
        return;
    weapon->Add_Ref();   // held while it changes hands
    if (weapon->owner && weapon->owner != this)
        weapon->owner->NetworkRemoveWeapon(weapon, *weapon->owner->Get_Transform());
    // Whether it lay in the world or was just dropped there by its owner,
    // it leaves the world's lists: it cannot be both carried and lying.
    Unlist(Global_Weapon_List, weapon);
    Unlist(Global_Display_List, weapon);
    if (!weaponRack)
        weaponRack = new CWeapon *[WEAPON_RACK_SLOTS]();
    weaponRack[weaponAmount] = weapon;   // takes the hold above
    weapon->Transform = Matrix_3D_Class();
    weapon->SetOwner(this);
    ++backPackAmount;
    ++weaponAmount;
}

// --- Rebuilds from the gear record and the weapon list ---------------------

void Entity_Class::ResetWeaponList()
{
    dt_Gear *gear = gearStructure;
    if (!gear || !weaponRack || !inWorld || gear->variant.nWeapons <= 0)
        return;
    const dt_GearVariant &v = gear->variant;
    int count = v.nWeapons > DT_MAX_WEAPONS ? DT_MAX_WEAPONS : v.nWeapons;
    if (Hand_Hangs_Elsewhere())
        return;
    for (int k = 0; k < weaponAmount && k < WEAPON_RACK_SLOTS; ++k) {
        CWeapon *w = weaponRack[k];
        if (!w)
            continue;
        int number = k < count ? v.weapons[k].fileIndex : 0;
        if (k < count && w->weaponType == v.weapons[k].token && w->definitionNumber == (number > 1 ? number : 0))
            continue;
        Take_Out_Of_Slot(k);
    }
    weaponAmount = count;
    activeWeapon = v.activeWeapon >= 1 && v.activeWeapon <= count ? v.activeWeapon : 1;
    hardPointAmount = grenadeAmount = backPackAmount = 0;
    for (int k = 0; k < count; ++k) {
        const dt_GearHardPoint &r = v.weapons[k];
        bool fresh = !weaponRack[k];
        if (fresh)
            weaponRack[k] = CreateWeapon(r.token, weaponBuffers, r.fileIndex - 1);
        CWeapon *w = weaponRack[k];
        if (!w)
            continue;
        w->ammo = r.ammo;
        w->maxAmmo = r.maxAmmo;
        w->hardPoint = r.hardPointType;
        Count_And_Mount(w, k, true, fresh);
    }
    Finish_Rack(true);
}

void Entity_Class::CreateWeaponListPacket(packet *p)
{
    if (!p || !weaponRack || weaponAmount == 0 || initializing)
        return;
    memset(p->data, 0, WEAPON_LIST_PACKET_SIZE);
    p->length = WEAPON_LIST_PACKET_SIZE;
    Packet_Put_U16(*p, 2, PACKET_WEAPON_LIST);
    Packet_Put_U16(*p, 4, static_cast<uint16_t>(objectId));
    Packet_Put_U32(*p, 6, static_cast<uint32_t>(weaponAmount));
    for (int k = 0; k < weaponAmount && k < WEAPON_RACK_SLOTS; ++k) {
        CWeapon *w = weaponRack[k];
        if (!w)
            continue;
        int at = 10 + WEAPON_LIST_RECORD_SIZE * k;
        Packet_Put_U16(*p, at, w->serial);
        Packet_Put_U16(*p, at + 2, static_cast<uint16_t>(w->ownerObjectId));
        Packet_Put_U32(*p, at + 4, static_cast<uint32_t>(w->definitionNumber));
        Packet_Put_U16(*p, at + 8, static_cast<uint16_t>(w->weaponType));
        Packet_Put_U16(*p, at + 10, static_cast<uint16_t>(w->ammo));
        Packet_Put_U16(*p, at + 12, static_cast<uint16_t>(w->maxAmmo));
        Packet_Put_U8(*p, at + 14, static_cast<uint8_t>(w->hardPoint));
    }
}

bool Entity_Class::NetworkUpdateWeaponList(packet *p)
{
    uint32_t count = 0;
    if (!p || Packet_Type(*p) != PACKET_WEAPON_LIST || !Packet_Get_U32(*p, 6, count) || count > WEAPON_RACK_SLOTS ||
        !Packet_Has(*p, 10, static_cast<int>(WEAPON_LIST_RECORD_SIZE * count)))
        return false;
    struct Record {
        uint16_t serial, owner, type, ammo, maxAmmo;
        uint32_t number;
        uint8_t hardPoint;
    } records[WEAPON_RACK_SLOTS];
    for (uint32_t k = 0; k < count; ++k) {
        int at = 10 + WEAPON_LIST_RECORD_SIZE * static_cast<int>(k);
        Record &r = records[k];
        Packet_Get_U16(*p, at, r.serial);
        Packet_Get_U16(*p, at + 2, r.owner);
        Packet_Get_U32(*p, at + 4, r.number);
        Packet_Get_U16(*p, at + 8, r.type);
        Packet_Get_U16(*p, at + 10, r.ammo);
        Packet_Get_U16(*p, at + 12, r.maxAmmo);
        Packet_Get_U8(*p, at + 14, r.hardPoint);
        if (r.hardPoint < TOKEN_HP1 || r.hardPoint > TOKEN_GRE)
            r.hardPoint = TOKEN_HP1;
    }
    if (Hand_Hangs_Elsewhere())
        return true;
    if (!weaponRack)
        weaponRack = new CWeapon *[WEAPON_RACK_SLOTS]();
    for (int k = 0; k < weaponAmount && k < WEAPON_RACK_SLOTS; ++k) {
        CWeapon *w = weaponRack[k];
        if (!w)
            continue;
        if (k < static_cast<int>(count) && w->serial == records[k].serial &&
            static_cast<uint16_t>(w->ownerObjectId) == records[k].owner)
            continue;
        Take_Out_Of_Slot(k);
    }
    weaponAmount = static_cast<int>(count);
    activeWeapon = gearStructure ? gearStructure->variant.activeWeapon : 1;
    if (activeWeapon < 1 || activeWeapon > weaponAmount)
        activeWeapon = weaponAmount > 0 ? 1 : 0;
    hardPointAmount = grenadeAmount = backPackAmount = 0;
    for (uint32_t k = 0; k < count; ++k) {
        const Record &r = records[k];
        bool fresh = !weaponRack[k];
        if (fresh) {
            CWeapon *w = CreateWeapon(r.type, weaponBuffers, static_cast<int>(r.number) - 1);
            if (w) {
                w->ownerObjectId = r.owner;
                w->serial = r.serial;
            }
            weaponRack[k] = w;
        }
        CWeapon *w = weaponRack[k];
        if (!w)
            continue;
        w->hardPoint = r.hardPoint;
        w->ammo = r.ammo;
        w->maxAmmo = r.maxAmmo;
        Count_And_Mount(w, static_cast<int>(k), true, fresh);
    }
    Finish_Rack(true);
    return true;
}
