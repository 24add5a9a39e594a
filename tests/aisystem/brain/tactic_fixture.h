// A brain manager with its tactical manager for the tactics' tests, units
// that record their orders and their direct steering, and a loop that runs
// the tactics a frame at a time.
#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "aisystem/brain/brain.h"
#include "aisystem/brain/tactics.h"
#include "tests/aisystem/brain/stub_unit.h"

// A stub unit that also records the steering a tactic gives it directly.
class Driven_Unit : public Stub_Unit {
public:
    struct Steer {
        float turn, throttle;
    };
    using Stub_Unit::Stub_Unit;
    void Compute_Movement(float turn, float throttle) override { steers.push_back(Steer{turn, throttle}); }
    bool QuickMove1(Vector_3D_Class &target, float, bool) override
    {
        quick_moves.push_back(target);
        return true;
    }
    void SetDesiredAltitude(double a) override { altitude = a; }
    bool EnterMovementMode() override
    {
        ++movement_modes;
        return true;
    }
    std::vector<Steer> steers;
    std::vector<Vector_3D_Class> quick_moves;
    double altitude = -1;
    int movement_modes = 0;
};

struct Tactic_Fixture : testing::Test {
    void SetUp() override
    {
        Global_AI_Seed = 7;
        manager = new CBrain_Manager_Class;
        Global_AI_Manager = manager;
        tactics = manager->tactical_manager;
    }
    void TearDown() override
    {
        delete manager;
        Global_AI_Manager = nullptr;
        for (Driven_Unit *u : units)
            u->Release();
        for (Base_Tactical_Class *t : made)
            t->Release();
        Global_AI_Seed = 0;
    }
    Driven_Unit *Unit(int unitClass, int mode)
    {
        Driven_Unit *u = new Driven_Unit(3);
        u->GetBrain()->ai_control_class = static_cast<int16_t>(unitClass);
        u->GetBrain()->engagement_mode = static_cast<int16_t>(mode);
        u->GetBrain()->defcon = manager->Get_Defcon_Data(1);
        units.push_back(u);
        return u;
    }
    // A tactic no registry build makes, legal in one category; released at the end.
    Base_Tactical_Class *Own(Base_Tactical_Class *t, unsigned category)
    {
        t->ValidateOperation(category);
        made.push_back(t);
        return t;
    }
    // The types of the orders the unit was given from `from` on.
    static std::vector<int> Types(const Driven_Unit *u, size_t from = 0)
    {
        std::vector<int> out;
        for (size_t i = from; i < u->given.size(); ++i)
            out.push_back(u->given[i].type);
        return out;
    }
    bool Running(Entity_Class *u) { return tactics->Find_Context(u) != nullptr; }

    CBrain_Manager_Class *manager = nullptr;
    Tactical_Manager_Class *tactics = nullptr;
    std::vector<Driven_Unit *> units;
    std::vector<Base_Tactical_Class *> made;
};
