// A test unit for the tactics that steer directly: besides its orders and
// drive inputs it records point turns, strikes and stops, mode changes, and
// it can carry a physics record (for the space tactics). Plus a fixture
// that starts one tactic on one such unit and steps it by hand.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <vector>

#include "dynamics/rigid_body.h"
#include "tests/aisystem/brain/tactic_fixture.h"

class Steered_Unit : public Driven_Unit {
public:
    using Driven_Unit::Driven_Unit;
    using Driven_Unit::FireWeapon;
    void ExecutePointTurn(double yaw) override { turns_given.push_back(yaw); }
    bool FireWeapon() override
    {
        ++fired;
        return true;
    }
    void StopWeapon() override { ++stopped; }
    bool EnterStaticMode() override
    {
        ++static_modes;
        return true;
    }
    vehicle_new_physics_struct *GetVehiclePhysicsModel() override { return physics.get(); }
    bool QuickMove2(Vector_3D_Class &point, float, bool) override
    {
        quick_moves2.push_back(point);
        return true;
    }
    // Also keeps each order's first parameter as a pointer and as a frame.
    void AddOrder(COrder *o) override
    {
        pointers.push_back(o->params[0].p);
        frames.push_back(Matrix_3D_Class(o->params[0].frame));
        Driven_Unit::AddOrder(o);
    }
    // Gives the unit a physics record.
    vehicle_new_physics_struct *Physics()
    {
        if (!physics)
            physics.reset(new vehicle_new_physics_struct);
        return physics.get();
    }
    std::vector<double> turns_given;
    std::vector<Vector_3D_Class> quick_moves2;
    std::vector<void *> pointers;
    std::vector<Matrix_3D_Class> frames;
    int fired = 0, stopped = 0, static_modes = 0;
    std::unique_ptr<vehicle_new_physics_struct> physics;
};

struct Steered_Fixture : Tactic_Fixture {
    // The library's draws (rand()) repeat in every test too.
    void SetUp() override
    {
        Tactic_Fixture::SetUp();
        srand(Global_AI_Seed);
    }
    // A steered unit of that class, engaged in that mode.
    Steered_Unit *Steered(int unitClass, int mode)
    {
        Steered_Unit *u = new Steered_Unit(3);
        u->GetBrain()->ai_control_class = static_cast<int16_t>(unitClass);
        u->GetBrain()->engagement_mode = static_cast<int16_t>(mode);
        u->GetBrain()->defcon = manager->Get_Defcon_Data(1);
        units.push_back(u);
        return u;
    }
    // A tactic legal in every category, started on the unit by hand.
    Base_Tactical_Class *Start(Base_Tactical_Class *(*make)(const char *), Entity_Class *u,
                               const char *name = "probe")
    {
        Base_Tactical_Class *t = make(name);
        for (unsigned category = 0; category < MAX_TACTICAL_CATEGORIES; ++category)
            t->ValidateOperation(category);
        made.push_back(t);
        state = TACTICAL_STATE{};
        state.unit = u;
        t->Initialize(&state);
        return t;
    }
    bool Step(Base_Tactical_Class *t, double dt = 0.1) { return t->Update(&state, dt); }
    // Orders given to the unit since the last call.
    std::vector<Given_Order> Since_Mark(Stub_Unit *u)
    {
        std::vector<Given_Order> out(u->given.begin() + static_cast<long>(mark), u->given.end());
        mark = u->given.size();
        return out;
    }
    TACTICAL_STATE state{};
    size_t mark = 0;
};
