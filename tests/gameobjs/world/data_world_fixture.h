// For tests that open the worlds of the build's data tree: each world is
// made as a mission makes it, from the data folder, with mesh caches of its
// own, the data's configuration naming it and the collision hooks the
// simulation installs when it starts (without them walkers sink through the
// ground). The scene is the test's to set up (`Load_Scene`, or a loader of
// its own), and everything is undone after each test.
#pragma once

#include <gtest/gtest.h>

#include <unistd.h>

#include <string>

#include "gameobjs/world/configuration.h"
#include "gameobjs/entity/moving_entity.h"
#include "gameobjs/entity/tree_object.h"
#include "gameobjs/world/world.h"
#include "terrain/collision.h"
#include "util/fileio.h"
#include "util/mesh_cache.h"
#include "util/processor.h"
#include "util/timers.h"

#include "tests/support/test_folders.h"

class Data_World_Test : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(getcwd(saved, sizeof saved), saved);
        ASSERT_EQ(chdir(MT7_BUILD_DATA_DIR), 0) << MT7_BUILD_DATA_DIR;
        init_rsqrt_table();
        Install_Entity_Collision_Hooks();
        BinaryWorldLoaded = false;
    }
    void TearDown() override
    {
        Close();
        Reset_Collision_Hooks();
        Timer.Set_Time_Mode();
        Set_Path("");
        InitFPU();
        BinaryWorldLoaded = false;
        EXPECT_EQ(chdir(saved), 0);
    }
    // Frames of 50 ms whatever the clock says, for tests that run frames.
    static void Fixed_Frame_Time()
    {
        Timer.Set_Time_Mode(0.05);
        Timer.Reset();
    }
    // The world `name` (a file of missions/) in place of any open one; a
    // mission the front end launched also has its transfer block and its
    // command line. A test's own world is read with a configuration of its
    // own, `configFile`, whose missions folder is the test's. False when the
    // configuration cannot be read.
    bool Open(const std::string &name, DataTransfer *transfer = nullptr, const char *commandLine = nullptr,
              const std::string &configFile = "mt7.cfg")
    {
        Close();
        Mesh_Cache = new Mesh_Cache_Class;
        PolyMesh_Cache = new Cache_Class<Tree_Object_Class, 128>;
        config = new CConfiguration(configFile.c_str());
        if (!config->Load())
            return false;
        Global_Config = config;
        config->SetWorldFileName(name.c_str());
        if (commandLine)
            config->ProcessCmdLine(commandLine);
        MT7DRIVERS drivers = {nullptr, nullptr, config};
        world = new CWorld(name.c_str(), &drivers, transfer);
        World = world;
        Entity_Amount = 0;
        return true;
    }
    void Close()
    {
        if (world) {
            world->Destroy_Scene();
            delete world;
        }
        world = nullptr;
        World = nullptr;
        Global_Config = nullptr;
        delete PolyMesh_Cache;
        PolyMesh_Cache = nullptr;
        delete Mesh_Cache;
        Mesh_Cache = nullptr;
        if (config)
            config->Release();
        config = nullptr;
    }

    char saved[4096];
    CConfiguration *config = nullptr;
    CWorld *world = nullptr;
};
