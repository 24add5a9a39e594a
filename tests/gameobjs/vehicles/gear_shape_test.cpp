// The walking gears keep their shape while they animate: a gear built from
// its catalogue definition plays the sets fitted to its own model, so while
// it walks, turns, crouches, jumps, fires and strikes its torso stays at the
// hips, upright, and its arms at the shoulders.
#include "gameobjs/world/world.h"

#include <gtest/gtest.h>

#include <dirent.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "gameobjs/vehicles/gear_animations.h"
#include "gameobjs/vehicles/vehicle_walker.h"
#include "gameobjs/weapons/melee.h"
#include "math3d/animatn.h"
#include "models/animation.h"
#include "models/animation_fsm.h"
#include "gameobjs/world/configuration.h"
#include "gameobjs/world/sim_main.h"
#include "models/anim_manager.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_folders.h"
#include "render/mesh.h"
#include "util/binary_mesh.h"
#include "util/fileio.h"
#include "util/mesh_cache.h"
#include "util/processor.h"
#include "util/timers.h"

namespace gear_shape_test {

namespace {

std::string Read_Data_File(const std::string &name)
{
    std::ifstream in(std::string(MT7_BUILD_DATA_DIR) + "/" + name, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Where `part` sits in the gear's own frame.
Matrix_3D_Class In_Gear(Hierarchy_Object_Class *part, Hierarchy_Object_Class *gear)
{
    return gear->Find_Parent_Transform(part, gear);
}

double Distance(const Matrix_3D_Class &a, const Matrix_3D_Class &b)
{
    const double x = a.p[0] - b.p[0], y = a.p[1] - b.p[1], z = a.p[2] - b.p[2];
    return std::sqrt(x * x + y * y + z * z);
}

// The node of the model named `name`, depth first.
const HIERARCHY_MESH_GEOMETRY *Model_Part(const HIERARCHY_MESH_GEOMETRY *node, const char *name)
{
    for (; node; node = node->Sibling) {
        if (std::string(node->Name) == name)
            return node;
        if (const HIERARCHY_MESH_GEOMETRY *found = Model_Part(node->Child, name))
            return found;
    }
    return nullptr;
}

// The torso at least this share of its rest height above the feet and at
// most the inverse; its up axis within 45 degrees of the gear's.
constexpr double HEIGHT_BAND = 0.8;
constexpr double UPRIGHT = 0.7;
constexpr double ARM_TOLERANCE = 0.1;   // of the arm's rest distance from the hips

class GearShape : public ::testing::TestWithParam<const char *> {
protected:
    void SetUp() override
    {
        ASSERT_EQ(getcwd(saved, sizeof saved), saved);
        ASSERT_EQ(chdir(dir.path().c_str()), 0);
        // Every file of the scene lies in the working folder: a path left
        // by an earlier test (a sound cache's "sounds/") would hide them.
        Set_Path("");
        init_rsqrt_table();
        Install_Entity_Collision_Hooks();
        for (const char *name : {"mstrgear.bin", "mstrwpns.bin"})
            dir.write(name, Read_Data_File(name));
        dir.write("demo.lzm", Read_Data_File("terrains/demo.lzm"));
        const std::string chassis = GetParam();
        // The definition, the model and its cockpit level, the animations.
        for (const std::string &file : {chassis, chassis + ".m", chassis.substr(0, 7) + "_.m", chassis + ".ecy",
                                        chassis + ".xb"}) {
            const std::string data = Read_Data_File("objects/" + file);
            ASSERT_FALSE(data.empty()) << file << ": not in the data tree";
            dir.write(file, data);
        }
        dir.write("w.wld", "Terrain_File { demo.lzm }\nSky_File { Geometry: dome.x }\n"
                           "Object_Header { Object_definition_file { Bipeded_Object " + chassis + " Team_2 }\n"
                           "  Object_World_State { Object_position: 200.0; 12.0; 200.0; Object_Rotation: 0.0; 0.0; 0.0; } }\n");
        // Each frame one fixed step, taken at once: the frames are not
        // paced to the clock as the game's are (Update_Timer_Uncapped).
        Timer.Set_Time_Mode(0.05);
        Timer.Reset();
        Mesh_Cache = new Mesh_Cache_Class;
        config = new CConfiguration;
        config->SetWorldFileName("w.wld");
        MT7DRIVERS drivers = {nullptr, nullptr, config};
        world = new CWorld("w.wld", &drivers, nullptr);
        World = world;
        ASSERT_EQ(world->Load_Scene(), 1);
        Object_Class **first = Global_Entity_List->Begin();
        ASSERT_NE(first, nullptr);
        gear = dynamic_cast<CGear *>(static_cast<Entity_Class *>(*first));
        ASSERT_NE(gear, nullptr);
    }
    void TearDown() override
    {
        if (world) {
            world->Destroy_Scene();
            delete world;
        }
        World = nullptr;
        delete Mesh_Cache;
        Mesh_Cache = nullptr;
        Reset_Collision_Hooks();
        if (config)
            config->Release();
        Timer.Set_Time_Mode();
        EXPECT_EQ(chdir(saved), 0);
    }

    Temp_Dir dir;
    char saved[4096];
    CConfiguration *config = nullptr;
    CWorld *world = nullptr;
    CGear *gear = nullptr;
};

TEST_P(GearShape, TheGearKeepsItsShapeThroughItsAnimations)
{
    Animation_Manager_Class *manager = gear->GetAnimationManager();
    ASSERT_NE(manager, nullptr) << "the definition names the chassis's own script";
    Hierarchy_Object_Class *torso = gear->FindBodyPart("BDB");
    Hierarchy_Object_Class *left = gear->FindBodyPart("LAD");
    Hierarchy_Object_Class *right = gear->FindBodyPart("RAD");
    ASSERT_TRUE(torso && left && right);
    // The rest pose, as the model places the parts: the torso on the root,
    // the arms on the torso.
    const std::string image = Read_Data_File(std::string("objects/") + GetParam() + ".m");
    HIERARCHY_MESH_GEOMETRY *model =
        Read_Binary_Mesh_Image(reinterpret_cast<const uint8_t *>(image.data()), image.size());
    ASSERT_NE(model, nullptr);
    const HIERARCHY_MESH_GEOMETRY *restTorso = Model_Part(model, "BDB");
    const HIERARCHY_MESH_GEOMETRY *restLeft = Model_Part(model, "LAD");
    const HIERARCHY_MESH_GEOMETRY *restRight = Model_Part(model, "RAD");
    ASSERT_TRUE(restTorso && restLeft && restRight);
    const double hips = restTorso->Transform.p[1];
    const double leftArm = Distance(restLeft->Transform, Matrix_3D_Class());
    const double rightArm = Distance(restRight->Transform, Matrix_3D_Class());
    Delete_DirectX_Mesh(model);
    ASSERT_GT(hips, 1.0);

    struct Phase {
        int control;
        int frames;
        bool fire;
    } phases[] = {
        {GEAR_CONTROL_WALK, 40, true},   {GEAR_CONTROL_RUN, 30, false},       {GEAR_CONTROL_TURN, 40, false},
        {GEAR_CONTROL_STAND, 40, false}, {GEAR_CONTROL_CROUCH, 60, false},    {GEAR_CONTROL_STAND_UP, 40, false},
        {GEAR_CONTROL_JUMP, 30, false},  {GEAR_CONTROL_HOLD_MELEE, 10, false}, {GEAR_CONTROL_ATTACK_LEFT, 20, false},
        {GEAR_CONTROL_ATTACK_HEAVY, 20, false},
    };
    std::set<int> postures;
    bool animated = false;
    for (const Phase &phase : phases) {
        manager->Queue_Event(phase.control, gear, false);
        for (int frame = 0; frame < phase.frames; ++frame) {
            if (phase.fire)
                gear->FireWeapon();
            Timer.Update_Timer_Uncapped();
            world->Game_Loop();
            postures.insert(Gear_Posture(manager->Get_Current_State()));
            animated = animated || torso->Get_Animation();
            const Matrix_3D_Class t = In_Gear(torso, gear);
            SCOPED_TRACE(testing::Message() << "control " << phase.control << ", frame " << frame << ", state "
                                            << manager->Get_Current_State());
            EXPECT_GT(t.p[1], HEIGHT_BAND * hips);
            EXPECT_LT(t.p[1], hips / HEIGHT_BAND);
            EXPECT_GT(t.m[1][1], UPRIGHT) << "the torso stays upright";
            EXPECT_NEAR(Distance(In_Gear(left, gear), t), leftArm, ARM_TOLERANCE * leftArm);
            EXPECT_NEAR(Distance(In_Gear(right, gear), t), rightArm, ARM_TOLERANCE * rightArm);
            if (HasFailure())
                return;
        }
    }
    EXPECT_TRUE(animated) << "the torso played the gears' animations";
    for (int posture : {GEAR_ANIM_STATE_WALK, GEAR_ANIM_STATE_CROUCH, GEAR_ANIM_STATE_JUMP})
        EXPECT_EQ(postures.count(posture), 1u) << "posture " << posture << " played";
}

// The data `part` is given by set `number` of the gear's script.
ANIMATION_DATA *Set_Data(Animation_Manager_Class *manager, int number, const char *part)
{
    Animation_Set_Class *set = manager->Get_Handler()->Animation_Sets[number];
    for (HIERARCHY_ANIMATION_SET *node = set ? set->List : nullptr; node; node = node->next)
        if (node->animation && node->animation->Name && std::string(node->animation->Name) == part)
            return node->animation;
    return nullptr;
}

// A blade's strikes, queued as the melee weapons queue them, play the
// attack over the striking arm while the gear stays in its stance: never
// its death.
TEST_P(GearShape, AStrikeWithABladePlaysTheAttack)
{
    Animation_Manager_Class *manager = gear->GetAnimationManager();
    ASSERT_NE(manager, nullptr);
    manager->Queue_Event(GEAR_CONTROL_HOLD_MELEE, gear, false);
    for (int frame = 0; frame < 10; ++frame) {
        Timer.Update_Timer_Uncapped();
        world->Game_Loop();
    }
    const int melee = 2 * GEAR_STANCE_STATES;
    ASSERT_EQ(manager->Get_Current_State() - Gear_Posture(manager->Get_Current_State()), melee);
    struct {
        int event;
        int animation;
        const char *part;
    } strikes[] = {{MELEE_EVENT_LEFT, GEAR_ANIMATION_ATTACK_LEFT, "LAD"},
                   {MELEE_EVENT_RIGHT, GEAR_ANIMATION_ATTACK_RIGHT, "RAD"},
                   {MELEE_EVENT_HEAVY, GEAR_ANIMATION_ATTACK_HEAVY, "RAD"}};
    for (const auto &strike : strikes) {
        SCOPED_TRACE(testing::Message() << "strike " << strike.event);
        manager->Queue_Event(strike.event, gear, false);
        bool struck = false;
        for (int frame = 0; frame < 60 && !struck; ++frame) {
            Timer.Update_Timer_Uncapped();
            world->Game_Loop();
            const int state = manager->Get_Current_State();
            EXPECT_NE(Gear_Posture(state), 32) << "a death state";
            EXPECT_NE(Gear_Posture(state), 33) << "a death state";
            Animation_Class *arm = gear->FindBodyPart(strike.part)->Get_Animation();
            struck = manager->IsOverlayInProgress() && arm &&
                     arm->Get_Key_Frames_Data() == Set_Data(manager, strike.animation, strike.part);
        }
        EXPECT_TRUE(struck) << "the arm " << strike.part << " played attack " << strike.animation;
        // The strike plays out before the next.
        for (int frame = 0; frame < 80 && manager->IsOverlayInProgress(); ++frame) {
            Timer.Update_Timer_Uncapped();
            world->Game_Loop();
        }
        EXPECT_FALSE(gear->IsDead());
    }
}

// A line gear, a small and a large one, a strider and a frame.
INSTANTIATE_TEST_SUITE_P(Chassis, GearShape, ::testing::Values("warden", "hornet", "goliath", "longstr"));

// The same gears with the weapons their definitions hang on them: every
// model and weapon definition of the data tree beside them.
class GearCockpit : public GearShape {
protected:
    void SetUp() override
    {
        const std::string objects = std::string(MT7_BUILD_DATA_DIR) + "/objects";
        DIR *d = opendir(objects.c_str());
        ASSERT_NE(d, nullptr) << objects;
        while (dirent *e = readdir(d))
            if (e->d_type == DT_REG)
                dir.write(e->d_name, Read_Data_File(std::string("objects/") + e->d_name));
        closedir(d);
        GearShape::SetUp();
    }
};

// From the cockpit the pilot sees nothing of his own gear nor of the guns
// it carries: their second level (the one the cockpit view selects) draws
// no part, while every part keeps its full model for collisions and the
// shadow, the drawing and collision tables list the same parts, each gun
// keeps its firing node, and the outside views' level draws it all again.
TEST_P(GearCockpit, TheCockpitLevelDrawsNothingOfTheGearOrItsWeapons)
{
    ASSERT_EQ(gear->GetLODLevel(), 2) << "the definition names a cockpit level";
    Hierarchy_Object_Class *parts[HIERARCHY_LINEAR_ARRAY_SLOTS];
    const int count = gear->Get_Linear_Array(parts);
    ASSERT_GT(count, 0);
    std::vector<CWeapon *> weapons;
    int gunParts = 0;
    for (int i = 0; i < count; ++i)
        if (CWeapon *w = dynamic_cast<CWeapon *>(parts[i])) {
            weapons.push_back(w);
            EXPECT_EQ(w->GetLODLevel(), 2) << w->Name << ": the weapon names a cockpit level";
            if (w->kind == WEAPON_KIND_RANGED || w->kind == WEAPON_KIND_TWO_HANDED) {
                EXPECT_NE(w->GetPOF(), nullptr) << w->Name << ": rounds leave from its firing node";
            }
            Hierarchy_Object_Class *own[HIERARCHY_LINEAR_ARRAY_SLOTS];
            const int n = w->Get_Linear_Array(own);
            for (int k = 0; k < n; ++k)
                gunParts += own[k]->Get_BaseGeometry() != nullptr;
        }
    ASSERT_FALSE(weapons.empty()) << "the gear carries its stock weapons";
    EXPECT_GE(gunParts, 2 * static_cast<int>(weapons.size())) << "each gun's breech and barrel";
    PREMATRIX table[HIERARCHY_LINEAR_ARRAY_SLOTS];
    const int listed = gear->SetPreMatrixTable(table, Identity_Matrix, true, HIERARCHY_LINEAR_ARRAY_SLOTS);
    gear->SetLODPointer(2);
    int held = 0;
    for (int i = 0; i < count; ++i) {
        EXPECT_EQ(parts[i]->Get_Geometry(), nullptr) << parts[i]->Name;
        held += parts[i]->Get_BaseGeometry() != nullptr;
    }
    EXPECT_GT(held, 5 + gunParts) << "the hull, arms, legs and guns keep their meshes";
    EXPECT_EQ(gear->SetPreMatrixTable(table, Identity_Matrix, true, HIERARCHY_LINEAR_ARRAY_SLOTS), listed);
    gear->SetLODPointer(1);
    int drawn = 0;
    for (int i = 0; i < count; ++i) {
        EXPECT_EQ(parts[i]->Get_Geometry(), parts[i]->Get_BaseGeometry()) << parts[i]->Name;
        drawn += parts[i]->Get_Geometry() != nullptr;
    }
    EXPECT_EQ(drawn, held);
    EXPECT_EQ(listed, held);
}

// A line gear and a strider.
INSTANTIATE_TEST_SUITE_P(Chassis, GearCockpit, ::testing::Values("warden", "longstr"));

// The same gears built in the season of the hats.
class GearHat : public GearShape {
protected:
    void SetUp() override
    {
        ChristmasHat = true;
        dir.write("wdec2505.m", Read_Data_File("objects/wdec2505.m"));
        GearShape::SetUp();
    }
    void TearDown() override
    {
        GearShape::TearDown();
        ChristmasHat = false;
    }
};

// The hat is the head's first part, our model placed 0.1 to the head's side
// and turned so that it stands on the head, its point up; one hat.
TEST_P(GearHat, TheGearWearsItsHatOnItsHead)
{
    Hierarchy_Object_Class *head = gear->FindBodyPart("BDC");
    ASSERT_NE(head, nullptr);
    Hierarchy_Object_Class *hat = gear->FindBodyPart("Xmashat");
    ASSERT_NE(hat, nullptr);
    EXPECT_EQ(hat->Get_Parent(), head);
    EXPECT_EQ(head->Get_Child(), hat);
    const SINGLE_MESH_GEOMETRY *g = hat->Get_Geometry();
    ASSERT_NE(g, nullptr) << "the hat's model";
    ASSERT_GT(g->Vertex_Count, 0);
    EXPECT_DOUBLE_EQ(hat->Transform.p[0], 0.1);
    EXPECT_DOUBLE_EQ(hat->Transform.p[1], 0.0);
    EXPECT_DOUBLE_EQ(hat->Transform.p[2], 0.0);
    std::vector<SHORT_VECTOR_3D> world(static_cast<size_t>(g->Vertex_Count));
    gear->Find_Parent_Transform(hat, nullptr).Vector_Transform(world.data(), g->Vertex, g->Vertex_Count);
    const double headY = gear->Find_Parent_Transform(head, nullptr).p[1];
    float top = -1e9f, bottom = 1e9f;
    for (const SHORT_VECTOR_3D &v : world) {
        top = std::max(top, v.y);
        bottom = std::min(bottom, v.y);
    }
    EXPECT_GT(top - headY, 1.0) << "the point up";
    EXPECT_GT(bottom - headY, -0.01) << "the band on the head";
    int hats = 0;
    for (Hierarchy_Object_Class *part = head->Get_Child(); part; part = part->Get_Sibling())
        hats += part->Name && std::string(part->Name) == "Xmashat";
    EXPECT_EQ(hats, 1);
}

INSTANTIATE_TEST_SUITE_P(Chassis, GearHat, ::testing::Values("warden", "hornet"));

}  // namespace

}  // namespace gear_shape_test
