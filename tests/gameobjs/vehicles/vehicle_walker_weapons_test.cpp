// A walker's weapon handling: weapons from its definition hang on their
// hard points; selection by index (grenades and backpack items beyond the
// mounted weapons go to the entity layer), cycling, orders that change and
// fire weapons, the AI's choices, the animation callbacks, and the weapons
// kept at death.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "aisystem/brain/brain.h"
#include "aisystem/brain/order.h"
#include "gameobjs/entity/entity_tokens.h"
#include "gameobjs/vehicles/universal_joint.h"
#include "gameobjs/vehicles/vehicle_walker.h"
#include "gameobjs/weapons/bullet.h"
#include "gameobjs/weapons/weapon.h"
#include "gameobjs/world/world.h"
#include "terrain/collision.h"
#include "terrain/terrain.h"
#include "tests/support/weapon_models.h"
#include "tools/lib/entity_record.h"
#include "tools/lib/weapon_definition.h"
#include "util/binary_mesh.h"
#include "util/memreuse.h"
#include "util/mesh_cache.h"

namespace vehicle_walker_weapons_test {

namespace {

// A walker that notes what reaches the entity layer's item selection.
class Test_Walker : public Biped_Gear_Class {
public:
    Test_Walker() : Biped_Gear_Class(const_cast<char *>("walker"), false) {}
    // Built from its definition record, as the world's loaders build one.
    Test_Walker(char *record, char **buffers) : Biped_Gear_Class(const_cast<char *>("walker"), false, record, buffers)
    {}
    using Biped_Gear_Class::ChangeWeapon;
    using Biped_Gear_Class::Set_Walker_Physics;
    void Steered_By_Player(bool on) { userControlled = on; }
    void ChangeWeapon(bool force, int slot) override
    {
        itemRequests.push_back(slot);
        Biped_Gear_Class::ChangeWeapon(force, slot);
    }
    std::vector<int> itemRequests;
};

class Walker_Weapons_Test : public ::testing::Test {
protected:
    void SetUp() override
    {
        folder.reset(new Weapon_Model_Folder);
        Global_Full_Weapon_List = &weaponList;
        Weapon_Records();
    }

    void TearDown() override
    {
        if (walker)
            walker->Release();
        for (std::vector<char> &r : records)
            Weapon_Records_Remove(r.data(), r.size());
        Global_Full_Weapon_List = nullptr;
        folder.reset();
    }

    // Buffer 0: a gun with its firing node; buffer 1: a grenade; buffer 2:
    // a gun whose firing time per round is 0.25 s.
    void Weapon_Records()
    {
        Weapon_Definition gun, grenade, slow;
        gun.geometry = slow.geometry = "gun.m";
        grenade.type_keyword = "Grenade_Weapon";
        slow.next_round_time = 0.25f;
        for (const Weapon_Definition &d : {gun, grenade, slow}) {
            Bytes record;
            std::string error;
            ASSERT_TRUE(Write_Weapon_Record(d, &record, &error)) << error;
            records.push_back(std::vector<char>(record.begin(), record.end()));
        }
        for (std::vector<char> &r : records) {
            Weapon_Records_Add(r.data(), r.size());
            buffers.push_back(r.data());
        }
        buffers.push_back(nullptr);
    }

    // The record of a walker of `model` with these weapons (hard point, buffer).
    static std::vector<uint8_t> Record(const std::vector<std::pair<std::string, int>> &weapons,
                                       const std::string &model = "hull.m", const std::string &kind = "LaserCanon")
    {
        Entity_Definition d;
        d.geometry = model;
        for (const auto &w : weapons)
            d.weapons.push_back({w.first, w.first == "GRE" ? "Grenade" : kind, "", w.second});
        std::vector<uint8_t> record;
        std::string error;
        EXPECT_TRUE(Write_Entity_Record(d, &record, &error)) << error;
        return record;
    }

    // A walker of the hull model with these weapons, its definition read
    // into a bare walker.
    Test_Walker *Walker(const std::vector<std::pair<std::string, int>> &weapons)
    {
        std::vector<uint8_t> record = Record(weapons);
        walker = new Test_Walker;
        EXPECT_TRUE(walker->Load(reinterpret_cast<char *>(record.data()), static_cast<int>(record.size()),
                                 buffers.data()));
        return walker;
    }

    // The same built from its definition.
    Test_Walker *Built_Walker(const std::vector<std::pair<std::string, int>> &weapons,
                              const std::string &model = "hull.m", const std::string &kind = "LaserCanon")
    {
        std::vector<uint8_t> record = Record(weapons, model, kind);
        char *bytes = reinterpret_cast<char *>(record.data());
        Entity_Definition_Bound bound(bytes, static_cast<int>(record.size()));
        walker = new Test_Walker(bytes, buffers.data());
        return walker;
    }

    // A weapon record of `model` (its firing node found by the reader).
    char *Gun_Of(const std::string &model) { return Record_Of([&model](Weapon_Definition &gun) { gun.geometry = model; }); }

    // A weapon record of the gun model as `fill` sets it up.
    template <class Fill>
    char *Record_Of(Fill fill)
    {
        Weapon_Definition gun;
        gun.geometry = "gun.m";
        fill(gun);
        Bytes record;
        std::string error;
        EXPECT_TRUE(Write_Weapon_Record(gun, &record, &error)) << error;
        records.push_back(std::vector<char>(record.begin(), record.end()));
        Weapon_Records_Add(records.back().data(), records.back().size());
        return records.back().data();
    }

    std::unique_ptr<Weapon_Model_Folder> folder;
    Object_List weaponList;
    std::vector<std::vector<char>> records;
    std::vector<char *> buffers;
    Test_Walker *walker = nullptr;
};

COrder *Order(int type, int param)
{
    order_param_union p{};
    p.i = param;
    return new COrder(type, 0, &p, nullptr, nullptr);
}

// A model of `parts` parts: a box under a root frame with bare frames beside
// it, the last one named "last".
std::string Many_Parts_Text(int parts)
{
    std::string t = "xof 0302txt 0032\n\nMaterial Grey {\n 0.5;0.5;0.5;1.0;;\n 30.0;\n 1.0;1.0;1.0;;\n"
                    " 0.0;0.0;0.0;;\n}\n\n";
    const std::string matrix = " FrameTransformMatrix {\n  1.0,0.0,0.0,0.0,\n  0.0,1.0,0.0,0.0,\n"
                               "  0.0,0.0,1.0,0.0,\n  0.0,0.0,0.0,1.0;;\n }\n";
    t += "Frame root {\n" + matrix +
         " Mesh root {\n 4;\n 0.0;0.0;0.0;,\n 1.0;0.0;0.0;,\n 1.0;1.0;0.0;,\n 0.0;1.0;0.0;;\n"
         " 1;\n 4;0,1,2,3;;\n MeshMaterialList {\n  1;\n  1;\n  0;;\n  { Grey }\n }\n"
         " MeshNormals {\n  1;\n  0.0;0.0;-1.0;;\n  1;\n  4;0,0,0,0;;\n }\n }\n";
    for (int i = 1; i < parts; ++i)
        t += "Frame " + (i == parts - 1 ? std::string("last") : "p" + std::to_string(i)) + " {\n" + matrix + "}\n";
    return t + "}\n";
}

} // namespace

TEST_F(Walker_Weapons_Test, WeaponsHangOnTheirHardPoints)
{
    Test_Walker *w = Walker({{"HP1", 0}, {"HP3", 0}, {"HP4", 2}, {"GRE", 1}});
    ASSERT_EQ(w->GetWeaponAmount(), 4);
    EXPECT_EQ(w->GetHardPointAmount(), 3);
    EXPECT_EQ(w->GetGrenadeAmount(), 1);
    const char *parts[] = {"HP1", "HP3", "HP4"};
    for (int i = 0; i < 3; ++i) {
        CWeapon *weapon = w->GetWeapon(i);
        ASSERT_NE(weapon, nullptr) << i;
        EXPECT_EQ(weapon->mountPart, w->FindBodyPart(parts[i])) << parts[i];
        EXPECT_NE(weapon->GetJoint(), nullptr) << "the firing node's aiming joint";
        EXPECT_EQ(weapon->GetCreatorId(), w->GetObjectId());
        EXPECT_EQ(weapon->GetWeaponToken(), WEAPON_LASER_CANON);
    }
    EXPECT_EQ(w->GetWeapon(3)->GetWeaponType(), WEAPON_KIND_GRENADE);
    EXPECT_EQ(w->GetWeapon(0)->GetWeaponId() + 1, w->GetWeapon(1)->GetWeaponId()) << "a running number";
    EXPECT_TRUE(w->GetWeapon(0)->IsWeaponSelected());
}

TEST_F(Walker_Weapons_Test, ChangeWeaponSelectsOrPassesToTheItems)
{
    Test_Walker *w = Walker({{"HP1", 0}, {"HP3", 0}, {"HP4", 2}, {"GRE", 1}});
    w->ChangeWeapon(2);
    EXPECT_EQ(w->GetActiveWeapon(), 3);
    EXPECT_TRUE(w->GetWeapon(2)->IsWeaponSelected());
    EXPECT_FALSE(w->GetWeapon(0)->IsWeaponSelected());
    EXPECT_TRUE(w->itemRequests.empty());
    w->ChangeWeapon(4);
    ASSERT_EQ(w->itemRequests.size(), 1u);
    EXPECT_EQ(w->itemRequests[0], 0) << "past 3 weapons and 1 grenade: item 0";
    EXPECT_EQ(w->GetActiveWeapon(), 3);
}

TEST_F(Walker_Weapons_Test, ChangeWeaponOrdersCycleOutsideTheRack)
{
    Test_Walker *w = Walker({{"HP1", 0}, {"HP3", 0}, {"HP4", 2}});
    struct Case {
        int index, active;
    } cases[] = {{1, 2}, {-1, 3}, {3, 1}, {0, 1}};
    for (const Case &c : cases) {
        COrder *order = Order(ORDER_CHGWPN, c.index);
        w->ChangeWeapon(order);
        EXPECT_EQ(order->status, ORDER_STATUS_DONE) << c.index;
        EXPECT_EQ(w->GetActiveWeapon(), c.active) << c.index;
        order->Release();
    }
}

TEST_F(Walker_Weapons_Test, CyclingStopsTheHandJointTracking)
{
    Test_Walker *w = Walker({{"HP1", 0}, {"HP3", 0}});
    CWeapon *hand = w->GetWeapon(0);
    ASSERT_EQ(hand->Get_Parent(), w->FindBodyPart("HP1"));
    // The joint takes the hand's place below its hard point; the tree keeps it.
    Universal_Joint_Class *joint = new Universal_Joint_Class(const_cast<char *>("join"), hand, 1, 1);
    joint->Release();
    hand->mountPart = joint;
    joint->Set_Target(Vector_3D_Class(5, 0, 0));
    ASSERT_TRUE(joint->Get_Mode() & JOINT_POINT_TRACKING);
    w->CycleWeapon();
    EXPECT_EQ(joint->Get_Mode() & (JOINT_POINT_TRACKING | JOINT_DIRECTION_TRACKING), JOINT_DIRECTION_TRACKING);
    EXPECT_EQ(joint->Get_Target(), nullptr);
    EXPECT_EQ(w->GetActiveWeapon(), 2);
}

// Each weapon aims its rounds on a "join" joint of its own above its firing
// node, apart from the part it hangs from; the walker's cycling turns to
// the weapon's parent joint only (the one a gear variant gives its hand weapon).
TEST_F(Walker_Weapons_Test, EachWeaponAimsOnItsOwnJoinApartFromItsMount)
{
    Test_Walker *w = Walker({{"HP1", 0}, {"HP3", 0}});
    for (int i = 0; i < 2; ++i) {
        CWeapon *weapon = w->GetWeapon(i);
        ASSERT_NE(weapon, nullptr);
        Universal_Joint_Class *own = weapon->GetJoint();
        ASSERT_NE(own, nullptr);
        EXPECT_STREQ(own->Name, "join");
        ASSERT_NE(weapon->GetPOF(), nullptr);
        EXPECT_EQ(weapon->GetPOF()->Get_Parent(), own);
        EXPECT_NE(weapon->mountPart, own);
    }
    w->CycleWeapon();
    EXPECT_EQ(w->GetActiveWeapon(), 2);
}

// Built from its definition, a walker's first weapon aims on a joint "join"
// of its own held within half a degree (as a variant's does); the others
// hang on their hard points. Built again, it keeps that one joint.
TEST_F(Walker_Weapons_Test, ABuiltWalkersFirstWeaponHangsOnAJoin)
{
    Test_Walker *w = Built_Walker({{"HP1", 0}, {"HP3", 0}});
    ASSERT_EQ(w->GetWeaponAmount(), 2);
    CWeapon *first = w->GetWeapon(0);
    Universal_Joint_Class *join = dynamic_cast<Universal_Joint_Class *>(first->mountPart);
    ASSERT_NE(join, nullptr);
    EXPECT_STREQ(join->Name, "join");
    EXPECT_EQ(join->Get_Child(), first);
    float pitchMin, pitchMax, yawMin, yawMax;
    join->Get_Constraints(pitchMin, pitchMax, yawMin, yawMax);
    for (float limit : {pitchMax, -pitchMin, yawMax, -yawMin})
        EXPECT_FLOAT_EQ(limit, 0.00872664526104927f);
    EXPECT_EQ(w->GetWeapon(1)->mountPart, w->FindBodyPart("HP3"));
    w->Set_Walker_Physics();
    EXPECT_EQ(first->mountPart, join) << "no second joint";
    EXPECT_EQ(join->Get_Child(), first);
}

TEST_F(Walker_Weapons_Test, ABuiltWalkerWithoutWeaponsHasNoJoin)
{
    Test_Walker *w = Built_Walker({});
    EXPECT_EQ(w->GetWeaponAmount(), 0);
    EXPECT_EQ(w->FindBodyPart("join"), nullptr);
    EXPECT_NE(w->FindBodyPart("HP1"), nullptr) << "the model is there";
}

// A model whose firing node is named in lower case ("pof"): the weapon
// finds it (the model is the data tree's gun, made by our model maker, read,
// its node renamed and written again).
TEST_F(Walker_Weapons_Test, AFiringNodeInLowerCaseIsFound)
{
    const std::string made = Weapon_Model_Folder::Read("objects/wlmgm.m");
    HIERARCHY_MESH_GEOMETRY *root =
        Read_Binary_Mesh_Image(reinterpret_cast<const uint8_t *>(made.data()), made.size());
    ASSERT_NE(root, nullptr);
    int renamed = 0;
    std::vector<HIERARCHY_MESH_GEOMETRY *> pending = {root};
    while (!pending.empty()) {
        HIERARCHY_MESH_GEOMETRY *node = pending.back();
        pending.pop_back();
        if (strcmp(node->Name, "POF") == 0) {
            strcpy(node->Name, "pof");
            ++renamed;
        }
        for (HIERARCHY_MESH_GEOMETRY *next : {node->Sibling, node->Child})
            if (next)
                pending.push_back(next);
    }
    const std::vector<uint8_t> bytes = Build_Binary_Mesh(root);
    Delete_DirectX_Mesh(root);
    ASSERT_EQ(renamed, 1);
    const std::string gun(bytes.begin(), bytes.end());
    folder->Dir.write("gunlow.m", gun);
    buffers.insert(buffers.begin() + 3, Gun_Of("gunlow.m"));
    Test_Walker *w = Built_Walker({{"HP1", 3}});
    CWeapon *weapon = w->GetWeapon(0);
    ASSERT_NE(weapon, nullptr);
    ASSERT_NE(weapon->GetPOF(), nullptr);
    EXPECT_STREQ(weapon->GetPOF()->Name, "pof");
    EXPECT_EQ(weapon->GetPOF()->Get_Parent(), weapon->GetJoint());
}

// The network lists a unit's parts in bytes: a model of more than 255
// parts is refused, one of 255 taken.
TEST_F(Walker_Weapons_Test, AModelOfMoreThan255PartsIsRefused)
{
    struct Case {
        int parts;
        bool taken;
    } cases[] = {{255, true}, {256, false}};
    for (const Case &c : cases) {
        const std::string name = "parts" + std::to_string(c.parts) + ".x";
        folder->Dir.write(name, Many_Parts_Text(c.parts));
        Test_Walker *w = Built_Walker({}, name);
        EXPECT_EQ(w->FindBodyPart("last") != nullptr, c.taken) << c.parts;
        walker = nullptr;
        w->Release();
    }
}

TEST_F(Walker_Weapons_Test, FireOrdersFireForTheirTimeAndOneFrame)
{
    Test_Walker *w = Walker({{"HP1", 2}});
    COrder *none = Order(ORDER_FIREWPN_A, 0);
    w->FireWeapon(none, 0.1);
    EXPECT_EQ(none->status, ORDER_STATUS_DONE) << "no rounds: done at once";
    EXPECT_FALSE(w->IsFiringWeapon());
    none->Release();

    COrder *order = Order(ORDER_FIREWPN_A, 2);   // 2 rounds of 0.25 s: 0.5 s
    w->FireWeapon(order, 0.2);
    EXPECT_EQ(order->status, ORDER_STATUS_RUNNING);
    EXPECT_DOUBLE_EQ(order->work_time, 0.5);
    EXPECT_TRUE(w->IsFiringWeapon());
    int frames = 0;
    while (order->status != ORDER_STATUS_DONE && frames < 20) {
        w->FireWeapon(order, 0.2);
        ++frames;
    }
    EXPECT_EQ(frames, 5) << "0.5 s in 0.2 s frames, one more, then the stop";
    EXPECT_FALSE(w->IsFiringWeapon());
    order->Release();
}

TEST_F(Walker_Weapons_Test, AiChoicesAndOrdersThatOnlyComplete)
{
    Test_Walker *w = Walker({{"HP1", 0}});
    EXPECT_FALSE(w->BestLobbedWeapon());
    EXPECT_FALSE(w->BestShootingWeapon()) << "no AI manager picks";
    EXPECT_FALSE(w->BestHandWeapon());
    COrder *add = Order(ORDER_NOP, 0);
    w->AddWeapon(add);
    EXPECT_EQ(add->status, ORDER_STATUS_DONE);
    EXPECT_EQ(w->GetWeaponAmount(), 1);
    add->Release();
    w->DropWeaponOnDeath();
    EXPECT_EQ(w->GetWeaponAmount(), 1) << "a walker keeps its weapons";
    EXPECT_TRUE(w->FireWeapon());
}

TEST_F(Walker_Weapons_Test, CallbacksFindTheWalkerAboveAPart)
{
    Test_Walker *w = Walker({{"HP1", 0}, {"HP3", 0}});
    Hierarchy_Object_Class *part = w->FindBodyPart("HP1");
    ASSERT_NE(part, nullptr);
    EXPECT_EQ(Get_Root_Object(part), static_cast<Hierarchy_Object_Class *>(w));
    SwitchWeapon_CallBack(part);
    ASSERT_EQ(w->itemRequests.size(), 1u);
    EXPECT_EQ(w->itemRequests[0], 0);
    PickupWeapon_CallBack(part);   // nothing lies near: nothing changes
    EXPECT_EQ(w->GetWeaponAmount(), 2);
}

// Through the walker's order queue: the player's walker refuses an order
// that is not commanded and takes a commanded one, whose mark its brain
// carries while it is queued; a weapon change outside the rack cycles.
TEST_F(Walker_Weapons_Test, ThePlayersWalkerTakesOnlyCommandedOrdersAndCyclesItsWeapons)
{
    Test_Walker *w = Walker({{"HP1", 0}, {"HP3", 0}, {"HP4", 2}});
    ASSERT_NE(w->GetBrain(), nullptr);
    w->Steered_By_Player(true);
    CTerrain ground;
    order_param_union outside{};
    outside.i = -1;
    Issue_Order(w, ORDER_CHGWPN, 0, 0, &outside, nullptr, nullptr);
    EXPECT_EQ(w->IsExecuting_Orders(), 0) << "refused";
    w->ExecuteOrders(ground, 0.1);
    EXPECT_EQ(w->GetActiveWeapon(), 1);
    EXPECT_FALSE(w->GetBrain()->flags & BRAIN_FLAG_COMMANDED);

    struct Case {
        int index, active;
    } cases[] = {{-1, 2}, {3, 3}, {-1, 1}, {2, 3}};
    for (const Case &c : cases) {
        order_param_union p{};
        p.i = c.index;
        Issue_Order(w, ORDER_CHGWPN, ORDER_FLAG_COMMANDED, 0, &p, nullptr, nullptr);
        EXPECT_TRUE(w->GetBrain()->flags & BRAIN_FLAG_COMMANDED) << c.index;
        w->ExecuteOrders(ground, 0.1);
        EXPECT_EQ(w->GetActiveWeapon(), c.active) << c.index;
        w->ExecuteOrders(ground, 0.1);   // the empty queue drops the mark
        EXPECT_FALSE(w->GetBrain()->flags & BRAIN_FLAG_COMMANDED) << c.index;
        EXPECT_EQ(w->IsExecuting_Orders(), 0) << c.index;
    }
    w->Steered_By_Player(false);
}

// The world a fired round needs: a terrain whose bullet list takes it, the
// display list and the reuse pools; undone when it goes.
class Firing_Ground {
public:
    Firing_Ground()
    {
        savedDisplay = Global_Display_List;
        Global_Display_List = &display;
        savedTerrain = Terrain;
        Terrain = terrain = new CTerrain;
        terrain->DefaultMap(false);
        if (!UsedMemoryManager) {
            Init_MemReuse();
            ownPools = true;
        }
    }
    ~Firing_Ground()
    {
        for (Object_Class **o = display.Begin(); o; o = display.Next())
            (*o)->Release();
        display.Purge();
        Global_Display_List = savedDisplay;
        terrain->Release();
        Terrain = savedTerrain;
        if (ownPools)
            Kill_MemReuse();
    }
    Firing_Ground(const Firing_Ground &) = delete;
    Firing_Ground &operator=(const Firing_Ground &) = delete;

    // The rounds of `shooter` the terrain tests for hits.
    int Rounds_Flying(Entity_Class *shooter)
    {
        int n = 0;
        COLLISION_LIST *list = terrain->GetCollisionList(CTerrain::PROJECTILE_ELEMENTS);
        for (CCollElement **e = list->Begin(); e; e = list->Next())
            if (CBullet *b = dynamic_cast<CBullet *>((*e)->GetObject()))
                n += b->GetDontHitMe() == shooter;
        return n;
    }
    int Rounds_Shown()
    {
        int n = 0;
        for (Object_Class **o = display.Begin(); o; o = display.Next())
            n += dynamic_cast<CBullet *>(*o) != nullptr;
        return n;
    }

    Object_List display;
    CTerrain *terrain = nullptr;

private:
    Object_List *savedDisplay = nullptr;
    CTerrain *savedTerrain = nullptr;
    bool ownPools = false;
};

// A gear's own frame runs its weapons: built from its definition, with a
// gun on its hand and one on its shoulder, the player's held trigger and
// an AI gear's shot at its target each fire the selected gun for a second:
// its rounds are spent and fly in the world; the other gun stays quiet.
TEST_F(Walker_Weapons_Test, AGearsTriggeredGunFiresItsRoundsIntoTheWorld)
{
    buffers.insert(buffers.end() - 1, Record_Of([](Weapon_Definition &gun) {
                       gun.next_round_time = 0.1f;
                       gun.bullet_velocity = -600;
                       gun.damages = 5;
                   }));
    const int gunBuffer = static_cast<int>(buffers.size()) - 2;
    for (bool player : {true, false}) {
        SCOPED_TRACE(player ? "the player's gear" : "an AI gear");
        Firing_Ground ground;
        Test_Walker *w = Built_Walker({{"HP1", gunBuffer}, {"HP3", gunBuffer}}, "hull.m", "LightAutoCanon");
        w->Steered_By_Player(player);
        ASSERT_EQ(w->GetWeaponAmount(), 2);
        CWeapon *gun = w->GetWeapon(0), *other = w->GetWeapon(1);
        ASSERT_TRUE(gun && other);
        ASSERT_TRUE(gun->IsWeaponSelected());
        Entity_Class *target = new Entity_Class(false);
        target->Initialize(const_cast<char *>("target"), nullptr, nullptr);
        target->Transform.p[2] = -50;
        if (!player) {
            w->GetBrain()->weapons_target = target;
            w->GetBrain()->line_clear = 1;
        }
        const int full = gun->GetAmmoLeft();
        const double dt = 1.0 / 60;
        for (int frame = 0; frame < 60; ++frame) {
            w->FireWeapon();
            w->Simulate(dt);
            w->PostSimulate(dt);
        }
        EXPECT_GE(gun->GetBulletCount(), 8) << "a round every 0.1 s";
        EXPECT_EQ(full - gun->GetAmmoLeft(), gun->GetBulletCount());
        EXPECT_EQ(other->GetBulletCount(), 0) << "not selected";
        EXPECT_GT(ground.Rounds_Flying(w), 0);
        EXPECT_GT(ground.Rounds_Shown(), 0);
        w->GetBrain()->weapons_target = nullptr;
        target->Release();
        walker = nullptr;
        w->Release();
    }
}

} // namespace vehicle_walker_weapons_test
