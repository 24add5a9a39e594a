#include "gameobjs/world/world.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "gameobjs/entity/bridge.h"
#include "gameobjs/entity/building.h"
#include "gameobjs/world/configuration.h"
#include "dynamics/principal_axes.h"
#include "gameobjs/entity/entity.h"
#include "gameobjs/entity/fence.h"
#include "gameobjs/entity/tree_object.h"
#include "aisystem/brain/access_name.h"
#include "render/light.h"
#include "terrain/terrain.h"
#include "tests/support/log_capture.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_folders.h"
#include "tools/lib/ann_writer.h"
#include "tools/lib/entity_record.h"
#include "util/mesh_cache.h"
#include "util/processor.h"

namespace world_factory_test {

namespace {

const char SKY[] = "Sky_File { Geometry: dome.x }\n";

int Count(Object_List *list)
{
    int n = 0;
    for (Object_Class **o = list->Begin(); o; o = list->Next())
        ++n;
    return n;
}

class World_Factory : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(getcwd(saved, sizeof saved), saved);
        ASSERT_EQ(chdir(dir.path().c_str()), 0);
        init_rsqrt_table();   // the video device's, in the game
        config = new CConfiguration;
        MT7DRIVERS drivers = {nullptr, nullptr, config};
        world = new CWorld("world1.wld", &drivers, nullptr);
    }
    void TearDown() override
    {
        world->Destroy_Scene();
        delete world;
        config->Release();
        EXPECT_EQ(chdir(saved), 0);
    }
    // A fresh world in place of the test's, for a second load.
    void Renew()
    {
        world->Destroy_Scene();
        delete world;
        MT7DRIVERS drivers = {nullptr, nullptr, config};
        world = new CWorld("world1.wld", &drivers, nullptr);
    }
    bool Load(const std::string &text)
    {
        dir.write("w.wld", std::string(SKY) + text);
        config->SetWorldFileName("w.wld");
        return world->Load();
    }
    Temp_Dir dir;
    char saved[4096];
    CConfiguration *config = nullptr;
    CWorld *world = nullptr;
};

TEST_F(World_Factory, PlainObjectsArePlacedAndRegistered)
{
    ASSERT_TRUE(Load("Object_Header {\n"
                     "  Object_definition_file { Regular_Object rock.def Team_2 }\n"
                     "  Object_World_State { Object_position: 100.0; 5.0; 200.0;\n"
                     "                       Object_Rotation: 0.0; 90.0; 0.0; }\n"
                     "  Object_Name: Rock1\n"
                     "}\n"
                     "Object_Header { Object_definition_file { Mesh_Object crate.def }\n"
                     "  Object_World_State { Object_position: 1.0; 2.0; 3.0; Object_Rotation: 45.0; 45.0; 45.0;\n"
                     "    Object_Quaternion: 2.0; 0.0; 0.0; 0.0; } }\n"));
    EXPECT_EQ(Count(Global_Entity_List), 2);
    // The display list begins with the sky, then the terrain (here the
    // space map the first object made); units that do not move are drawn
    // from the terrain's collision list.
    EXPECT_EQ(Count(Global_Display_List), 2);
    EXPECT_NE(Terrain->FindInCollisionList(static_cast<Entity_Class *>(*Global_Entity_List->Begin())), nullptr);
    Global_Display_List->Begin();
    EXPECT_EQ(*Global_Display_List->Next(), Terrain);
    EXPECT_EQ(Entity_Amount, 2);
    Object_Class **first = Global_Entity_List->Begin();
    const Matrix_3D_Class &m = *(*first)->Get_Transform();
    EXPECT_DOUBLE_EQ(m.p[0], 100.0);
    EXPECT_DOUBLE_EQ(m.p[2], 200.0);
    // A quarter turn of pitch, in degrees in the file.
    const Matrix_3D_Class expected(0.0, 90.0 * 0.01745329, 0.0, Vector_3D_Class(100, 5, 200));
    EXPECT_NEAR(m.m[2][1], expected.m[2][1], 1e-12);
    // A quaternion (normalised) wins over the angles.
    Object_Class **second = Global_Entity_List->Next();
    const Matrix_3D_Class &q = *(*second)->Get_Transform();
    EXPECT_NEAR(q.m[0][0], 1.0, 1e-4);   // fast normalisation
    EXPECT_NEAR(q.m[1][1], 1.0, 1e-4);
    EXPECT_DOUBLE_EQ(q.p[1], 2.0);
}

TEST_F(World_Factory, ElevatorsAreBuiltLikeEveryOtherKind)
{
    Log_Capture log;
    ASSERT_TRUE(Load("Object_Header { Object_definition_file { Elevator_Object lift.def Team_1 }\n"
                     "  Object_World_State { Object_position: 1.0; 2.0; 3.0; Object_Rotation: 0.0; 0.0; 0.0; } }\n"
                     "Object_Header { Object_definition_file { Regular_Object rock.def } }\n"));
    EXPECT_FALSE(log.Has("lift.def: objects of the kind Elevator_Object cannot be built yet; skipped"));
    EXPECT_EQ(Count(Global_Entity_List), 2);
}

// Scenery kinds are built as their classes; trees are placed as instances
// of the cached model of their definition, which the world then draws.
TEST_F(World_Factory, SceneryKindsAreBuilt)
{
    PolyMesh_Cache = new Cache_Class<Tree_Object_Class, 128>;
    ASSERT_TRUE(Load("Object_Header { Object_definition_file { Building_Object house.def Team_2 } }\n"
                     "Object_Header { Object_definition_file { RepairBay_Object bay.def } }\n"
                     "Object_Header { Object_definition_file { Bridge_Object bridge.def No_Team } }\n"
                     "Object_Header { Object_definition_file { Electric_Fence_Object fence.def No_Team } }\n"
                     "Object_Header { Object_definition_file { Tree_Object pine.def No_Team }\n"
                     "  Object_World_State { Object_position: 1.0; 2.0; 3.0; Object_Rotation: 0.0; 0.0; 0.0;\n"
                     "  Object_Quaternion: 0.7071068; 0.0; 0.7071068; 0.0; } }\n"
                     "Object_Header { Object_definition_file { Tree_Object pine.def No_Team }\n"
                     "  Object_World_State { Object_position: 5.0; 2.0; 3.0; Object_Rotation: 0.0; 0.0; 0.0;\n"
                     "  Object_Quaternion: 1.0; 0.0; 0.0; 0.0; } }\n"
                     "Object_Header { Object_definition_file { Regular_Object rock.def } }\n"));
    EXPECT_EQ(Count(Global_Entity_List), 5);
    int buildings = 0, bays = 0, bridges = 0, fences = 0;
    for (Object_Class **o = Global_Entity_List->Begin(); o; o = Global_Entity_List->Next()) {
        buildings += dynamic_cast<Building_Class *>(*o) ? 1 : 0;
        bays += dynamic_cast<Repair_Bay_Class *>(*o) ? 1 : 0;
        bridges += dynamic_cast<Bridge_Class *>(*o) ? 1 : 0;
        fences += dynamic_cast<ElectricFence *>(*o) ? 1 : 0;
        Building_Class *b = dynamic_cast<Building_Class *>(*o);
        if (b && !dynamic_cast<Repair_Class *>(b)) {
            EXPECT_EQ(b->GetSide(), 2);
        }
    }
    EXPECT_EQ(buildings, 2);   // the repair bay is a building too
    EXPECT_EQ(bays, 1);
    EXPECT_EQ(bridges, 1);
    EXPECT_EQ(fences, 1);

    Tree_Object_Class *pine = PolyMesh_Cache->Find_Item("pine.def");
    ASSERT_NE(pine, nullptr);
    Single_Tree_Class *second = pine->GetInstances();
    ASSERT_NE(second, nullptr);
    Single_Tree_Class *first = second->nextTree;
    ASSERT_NE(first, nullptr);
    EXPECT_DOUBLE_EQ(second->Get_Transform()->p[0], 5.0);
    EXPECT_EQ(second->treeVariant, 0);
    // A quarter turn about the vertical: heading pi / 2, variant 1.
    EXPECT_EQ(first->treeVariant, 1);
    EXPECT_NE(Global_Display_List->Find(pine), nullptr);
    world->Destroy_Scene();
    delete PolyMesh_Cache;
    PolyMesh_Cache = nullptr;
}

TEST_F(World_Factory, LightObjectsStayAsTheirLight)
{
    ASSERT_TRUE(Load("Object_Header { Object_definition_file { Light_Object lamp.def No_Team }\n"
                     "  Object_World_State { Object_position: 7.0; 8.0; 9.0; Object_Rotation: 0.0; 0.0; 0.0; }\n"
                     "  Object_Name: Lamp1\n"
                     "  Light_Information { 255; 128; 0; 30.0; 0.0; 1.0; 0.5; 60.0; 90.0; 0.8; 1; 0; 1 }\n"
                     "}\n"));
    EXPECT_EQ(Count(Global_Entity_List), 0);
    ASSERT_EQ(Count(Global_Light_List), 1);
    CSpherical_Light *light = static_cast<CSpherical_Light *>(*Global_Light_List->Begin());
    EXPECT_STREQ(light->Name, "Lamp1");
    EXPECT_DOUBLE_EQ(light->Get_Transform()->p[1], 8.0);
    EXPECT_FLOAT_EQ(light->Block.Intensity, 0.8f);
    EXPECT_EQ(light->Block.Spot, 1);
    EXPECT_NEAR(light->Block.Umbra_Cos, std::cos(30.0 * 0.01745329), 1e-6);
    EXPECT_EQ(light->Block.Rotating, 1);
    EXPECT_EQ(light->Game_Flags & OBJ_FLAG_LIT, 0u) << "the light's lowest flag bit is cleared";
    world->Destroy_Scene();
}

// A big object is a set of buildings in one model: each part of the
// data's house with geometry (its walls, its roof) becomes a unit of its
// own with the house's hit points, hit and destroyed on its own. A
// "Vededera_Object" is a big object that marks the mission as such.
TEST_F(World_Factory, ABigObjectBecomesAUnitPerPart)
{
    for (const char *file : {"house", "house.m"})
        ASSERT_EQ(symlink((std::string(MT7_BUILD_DATA_DIR) + "/objects/" + file).c_str(), file), 0) << file;
    Mesh_Cache = new Mesh_Cache_Class;
    const std::string place =
        " house Team_2 }\n  Object_World_State { Object_position: 10.0; 0.0; 20.0; Object_Rotation: 0.0; 0.0; 0.0; } }\n";
    // The house whole: its parts with geometry and its hit points.
    ASSERT_TRUE(Load("Object_Header { Object_definition_file { Regular_Object" + place));
    ASSERT_EQ(Count(Global_Entity_List), 1);
    Entity_Class *whole = static_cast<Entity_Class *>(*Global_Entity_List->Begin());
    Hierarchy_Object_Class *parts[HIERARCHY_LINEAR_ARRAY_SLOTS];
    int withGeometry = 0;
    for (int i = whole->Get_Linear_Array(parts) - 1; i >= 0; --i)
        withGeometry += parts[i] && parts[i]->Get_Geometry();
    ASSERT_GE(withGeometry, 2) << "the walls and the roof at least";
    const int points = whole->GetLifePoints();
    struct Case {
        const char *kind;
        bool vededera;
    } cases[] = {{"Big_Object", false}, {"Vededera_Object", true}};
    for (const Case &c : cases) {
        Renew();
        Entity_Amount = 0;
        ASSERT_FALSE(Global_Vededera_Mission);
        ASSERT_TRUE(Load(std::string("Object_Header { Object_definition_file { ") + c.kind + place)) << c.kind;
        ASSERT_EQ(Count(Global_Entity_List), withGeometry) << c.kind;
        EXPECT_EQ(Entity_Amount, withGeometry) << c.kind;
        for (Object_Class **o = Global_Entity_List->Begin(); o; o = Global_Entity_List->Next()) {
            Entity_Class *part = static_cast<Entity_Class *>(*o);
            EXPECT_EQ(part->GetLifePoints(), points) << c.kind << ": the house's hit points";
            EXPECT_EQ(part->GetMaxLifePoints(), points) << c.kind;
            EXPECT_NE(Terrain->FindInCollisionList(part), nullptr) << c.kind << ": hit on its own";
        }
        EXPECT_EQ(Global_Vededera_Mission, c.vededera) << c.kind;
    }
    Renew();
    EXPECT_FALSE(Global_Vededera_Mission) << "the next world starts without the mark";
    delete Mesh_Cache;
    Mesh_Cache = nullptr;
}

// A unit the factory returns with a free rigid body starts at rest where
// the world file placed it, whatever the body held before, after one step
// of 0.01 s: gravity alone has moved it, and it does not spin. A unit
// without a body is left where it stands.
TEST_F(World_Factory, AUnitsRigidBodyStartsAtRestWhereTheUnitStands)
{
    const Vector_3D_Class place(10, 5, -20);
    Entity_Class *unit = new Entity_Class(false);
    *unit->Get_Transform() = Matrix_3D_Class(0.0, 30.0 * 0.01745329, 0.0, place);
    Principal_Axes_Inertial_Body_Class *body =
        new Principal_Axes_Inertial_Body_Class(1.0, Vector_3D_Class(0, 0, 0), Vector_3D_Class(1, 1, 1));
    Matrix_3D_Class elsewhere;
    Vector_3D_Class fast(30, 0, 0), spinning(0, 4, 0);
    body->Set_State_Vector(elsewhere, fast, spinning);
    unit->Attach_Dynamics(body);
    body->Release();

    CWorld::Settle_Rigid_Body(unit);
    const double fall = 0.5 * 9.8 * 0.01 * 0.01;
    const Matrix_3D_Class &settled = body->Get_Body_Transform();
    EXPECT_NEAR(settled.p[0], place.x, 1e-9);
    EXPECT_NEAR(settled.p[1], place.y - fall, 1e-9);
    EXPECT_NEAR(settled.p[2], place.z, 1e-9);
    Vector_3D_Class v, w;
    body->Get_State_Velocity(v);
    body->Get_State_Torque(w);
    EXPECT_NEAR(std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z), 9.8 * 0.01, 1e-9) << "only gravity's step";
    EXPECT_NEAR(w.x * w.x + w.y * w.y + w.z * w.z, 0.0, 1e-18) << "no spin";
    // The unit keeps the world file's placement; its movement is the step.
    EXPECT_DOUBLE_EQ(unit->Get_Transform()->p[1], place.y);
    const Matrix_3D_Class &step = *unit->Get_Movement();
    EXPECT_NEAR(std::sqrt(step.p[0] * step.p[0] + step.p[1] * step.p[1] + step.p[2] * step.p[2]), fall, 1e-9);
    unit->Release();

    Entity_Class *plain = new Entity_Class(false);
    *plain->Get_Transform() = Matrix_3D_Class(0.0, 0.0, 0.0, place);
    CWorld::Settle_Rigid_Body(plain);
    EXPECT_DOUBLE_EQ(plain->Get_Transform()->p[1], place.y);
    EXPECT_DOUBLE_EQ(plain->Get_Movement()->p[1], 0.0);
    plain->Release();
}

namespace {

// How the factory finishes a unit of one kind, read from a block of a text
// world under an object header or the user header.
struct Finish_Case {
    const char *kind;
    bool player;         // read under the user header
    const char *label;   // the tactical label it carries
    bool players;        // built as the player's unit
    bool collides;       // goes on the terrain's collision list
    bool obstacle;       // counts in the obstacle queries
    bool targetable;     // units may aim at it
};

const Finish_Case FINISHED[] = {
    {"Regular_Object", false, "UNIT.DEF", false, true, true, true},
    {"Regular_Object", true, "UNIT.DEF", true, true, true, true},
    {"Mesh_Object", true, "UNIT.DEF", true, true, true, true},
    {"Object_NoColl", false, "UNIT.DEF", false, false, false, false},
    {"Object_NoColl", true, "UNIT.DEF", true, false, false, false},
    {"Big_Object", true, "UNIT.DEF", false, true, true, true},
    {"Frame_Object", false, nullptr, false, true, false, true},   // a vehicle: its own label, no obstacle
};

}   // namespace

TEST_F(World_Factory, EachKindIsFinishedAsItsRulesSay)
{
    for (const Finish_Case &c : FINISHED) {
        SCOPED_TRACE(std::string(c.kind) + (c.player ? " (user header)" : ""));
        dir.write("block.txt", std::string("{ Object_definition_file { ") + c.kind + " unit.def Team_1 } }\n");
        FILE *file = fopen((dir.path() + "/block.txt").c_str(), "r");
        ASSERT_NE(file, nullptr);
        Entity_Class *unit = world->Load_Object(file, c.player);
        fclose(file);
        ASSERT_NE(unit, nullptr);
        if (c.label) {
            ASSERT_NE(unit->Get_Targeting_ID(), nullptr);
            EXPECT_STREQ(unit->Get_Targeting_ID(), c.label);
        } else if (unit->Get_Targeting_ID()) {
            EXPECT_STRNE(unit->Get_Targeting_ID(), "UNIT.DEF");
        }
        EXPECT_EQ(unit->IsUserControlled(), c.players);
        EXPECT_EQ((unit->Render_Flags & OBJ_COLLISION_BIT) != 0, c.collides);
        EXPECT_EQ((unit->Game_Flags & OBJ_FLAG_OBSTACLE) != 0, c.obstacle);
        EXPECT_EQ(unit->CanTarget(), c.targetable);
        unit->Release();
    }
}

TEST_F(World_Factory, ObjectWithoutDefinitionIsSkipped)
{
    Log_Capture log;
    ASSERT_TRUE(Load("Object_Header { Object_Name: Nothing }\n"));
    EXPECT_TRUE(log.Has("an object without a definition is skipped"));
    EXPECT_EQ(Count(Global_Entity_List), 0);
}

TEST_F(World_Factory, UserHeaderMakesThePlayersUnit)
{
    ASSERT_TRUE(Load("User_Header { Object_definition_file { Regular_Object walker.def Team_1 } }\n"));
    EXPECT_NE(world->GetUserEntity(), nullptr);
    EXPECT_EQ(Global_User_Entity, world->GetUserEntity());
}

// The objects of a world under names of each sort, each standing at its
// own x: the access name each gets, and its number in the load's order.
struct Named_Object {
    const char *name;   // null: the object has no name
    double x;
    int index;          // -1: the unit keeps no number of its own
};

const Named_Object NAMED[] = {
    {"Player", 10, 0},        // an object of the file may be named so
    {"Pilot", 20, -1},        // the player's unit: counted, not numbered
    {"7Seas", 30, 2},         // a digit first: no access name
    {"Commander1", 40, 3},    // longer than eight bytes: the first eight
    {"Ghost1", 50, -1},       // a ghost stays with the world, uncounted
    {nullptr, 60, 4},
};

std::string Named_World()
{
    std::string text = SKY;
    for (const Named_Object &o : NAMED) {
        const bool player = o.x == 20, ghost = o.x == 50;
        char block[512];
        snprintf(block, sizeof block,
                 "%s {\n  Object_definition_file { %s unit.def Team_1 }\n"
                 "  Object_World_State { Object_position: %.1f; 0.0; 0.0; Object_Rotation: 0.0; 0.0; 0.0; }\n"
                 "%s%s%s}\n",
                 player ? "User_Header" : "Object_Header", ghost ? "Ghosts_Object" : "Regular_Object", o.x,
                 o.name ? "  Object_Name: " : "", o.name ? o.name : "", o.name ? "\n" : "");
        text += block;
    }
    return text;
}

// The access name that a name gives: its first eight bytes, zero-padded,
// when it begins with a letter; none otherwise.
ACCESS_NAME Expected_Access(const char *name)
{
    ACCESS_NAME expected;
    str2name(expected, name && isalpha(static_cast<unsigned char>(name[0])) ? name : nullptr);
    return expected;
}

// The unit of the world that answers to the name, as scripts look it up;
// null for none.
Entity_Class *Find_By_Name(const char *name)
{
    ACCESS_NAME wanted;
    str2name(wanted, name);
    for (Object_Class **o = Global_Entity_List->Begin(); o; o = Global_Entity_List->Next())
        if (Entity_Class *unit = dynamic_cast<Entity_Class *>(*o))
            if (memcmp(unit->Get_Access_Name(), wanted.name, sizeof wanted.name) == 0)
                return unit;
    return nullptr;
}

Entity_Class *Unit_At(double x)
{
    for (Object_Class **o = Global_Entity_List->Begin(); o; o = Global_Entity_List->Next())
        if ((*o)->Get_Transform()->p[0] == x)
            return dynamic_cast<Entity_Class *>(*o);
    return nullptr;
}

TEST_F(World_Factory, ObjectNamesGiveAccessNamesAndUnitsAreNumberedInLoadOrder)
{
    const std::string text = Named_World();
    dir.write("named.wld", text);
    Ann_Input input;
    input.definition = [](const std::string &, Ann_Bytes *record, std::string *error) {
        Entity_Definition d;
        d.damages = 10;
        return Write_Entity_Record(d, record, error);
    };
    Ann_Bytes bytes;
    std::string error;
    ASSERT_TRUE(Write_Ann_World(dir.path() + "/named.wld", input, &bytes, &error)) << error;
    dir.write("named.ann", std::string(bytes.begin(), bytes.end()));

    for (const char *form : {"text", "binary"}) {
        SCOPED_TRACE(form);
        Renew();
        if (std::string(form) == "text") {
            ASSERT_TRUE(Load(text.substr(strlen(SKY))));
        } else {
            std::string path = dir.path() + "/named.ann";
            ASSERT_TRUE(world->LoadANNFile(&path[0], true));
        }
        EXPECT_EQ(Entity_Amount, 5);
        for (const Named_Object &o : NAMED) {
            SCOPED_TRACE(o.name ? o.name : "(no name)");
            Entity_Class *unit = Unit_At(o.x);
            ASSERT_NE(unit, nullptr);
            const ACCESS_NAME expected = Expected_Access(o.name);
            EXPECT_EQ(memcmp(unit->Get_Access_Name(), expected.name, sizeof expected.name), 0);
            if (o.index >= 0) {
                EXPECT_EQ(unit->GetIndex(), o.index);
            }
            if (o.name && isalpha(static_cast<unsigned char>(o.name[0]))) {
                EXPECT_EQ(Find_By_Name(o.name), unit);
            }
        }
        EXPECT_EQ(Find_By_Name("Commande"), Unit_At(40));
        EXPECT_EQ(Find_By_Name("7Seas"), nullptr);
        EXPECT_EQ(world->GetUserEntity(), Unit_At(20));
    }
}

// A tree whose world state has no quaternion line stands at the default
// orientation, and the block after it is read as its own, in both forms.
TEST_F(World_Factory, ATreeWithoutItsQuaternionLeavesTheNextBlockWhole)
{
    const std::string text = std::string(SKY) +
                             "Object_Header { Object_definition_file { Tree_Object pine.def No_Team }\n"
                             "  Object_World_State { Object_position: 5.0; 2.0; 3.0; Object_Rotation: 0.0; 90.0; 0.0; } }\n"
                             "Object_Header { Object_definition_file { Tree_Object fir.def }\n"
                             "  Object_World_State { Object_position: 6.0; 2.0; 3.0; Object_Rotation: 0.0; 0.0; 0.0;\n"
                             "  Object_Quaternion: 0.7071068; 0.0; 0.7071068; 0.0; } }\n"
                             "Object_Header { Object_definition_file { Regular_Object unit.def Team_1 }\n"
                             "  Object_World_State { Object_position: 10.0; 0.0; 0.0; Object_Rotation: 0.0; 0.0; 0.0; }\n"
                             "  Object_Name: Tollhouse\n}\n";
    dir.write("trees.wld", text);
    Ann_Input input;
    input.definition = [](const std::string &, Ann_Bytes *record, std::string *error) {
        Entity_Definition d;
        d.damages = 10;
        return Write_Entity_Record(d, record, error);
    };
    Ann_Bytes bytes;
    std::string error;
    ASSERT_TRUE(Write_Ann_World(dir.path() + "/trees.wld", input, &bytes, &error)) << error;
    dir.write("trees.ann", std::string(bytes.begin(), bytes.end()));

    for (const char *form : {"text", "binary"}) {
        SCOPED_TRACE(form);
        Renew();
        PolyMesh_Cache = new Cache_Class<Tree_Object_Class, 128>;
        if (std::string(form) == "text") {
            ASSERT_TRUE(Load(text.substr(strlen(SKY))));
        } else {
            std::string path = dir.path() + "/trees.ann";
            ASSERT_TRUE(world->LoadANNFile(&path[0], true));
        }
        // The models in the order the file names them (the binary form
        // names them by their definition's number).
        Tree_Object_Class *pine = PolyMesh_Cache->Begin();
        ASSERT_NE(pine, nullptr);
        Tree_Object_Class *fir = PolyMesh_Cache->Next();
        ASSERT_NE(fir, nullptr);
        ASSERT_NE(pine->GetInstances(), nullptr);
        EXPECT_DOUBLE_EQ(pine->GetInstances()->Get_Transform()->p[0], 5.0);
        EXPECT_EQ(pine->GetInstances()->treeVariant, 0) << "the rotation angles give a tree no heading";
        ASSERT_NE(fir->GetInstances(), nullptr);
        EXPECT_DOUBLE_EQ(fir->GetInstances()->Get_Transform()->p[0], 6.0);
        EXPECT_EQ(fir->GetInstances()->treeVariant, 1);
        EXPECT_EQ(Entity_Amount, 1);
        Entity_Class *unit = Unit_At(10);
        ASSERT_NE(unit, nullptr);
        EXPECT_EQ(Find_By_Name("Tollhouse"), unit);
        EXPECT_EQ(unit->GetSide(), 1);
        world->Destroy_Scene();
        delete PolyMesh_Cache;
        PolyMesh_Cache = nullptr;
    }

    // Anything else where the quaternion or the closing brace belongs is
    // refused by the writer by name.
    dir.write("bad.wld", std::string(SKY) +
                             "Object_Header { Object_definition_file { Tree_Object pine.def No_Team }\n"
                             "  Object_World_State { Object_position: 5.0; 2.0; 3.0; Object_Rotation: 0.0; 0.0; 0.0;\n"
                             "  Object_Name: Stray } }\n");
    EXPECT_FALSE(Write_Ann_World(dir.path() + "/bad.wld", input, &bytes, &error));
    EXPECT_NE(error.find("quaternion"), std::string::npos) << error;
}

} // namespace

}  // namespace world_factory_test
