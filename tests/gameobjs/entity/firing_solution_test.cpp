// The AI's trigger without free fire: a unit whose tactic runs fires only
// once its gun's line passes near its target; a unit without a running
// tactic, or whose aim is off, holds its fire; free fire needs no aim.
#include <gtest/gtest.h>

#include "aisystem/brain/brain.h"
#include "gameobjs/entity/entity.h"
#include "gameobjs/weapons/damage.h"
#include "gameobjs/weapons/weapon.h"

namespace {

constexpr float GUN_RANGE = 100;
constexpr double TARGET_RADIUS = 2;

// A unit at the origin looking down -z (its eye is its frame), with one
// gun fired from its eye, and the point its aim leads to.
class Gunner : public Entity_Class {
public:
    Gunner() : Entity_Class(false)
    {
        brain = new CBrainContext;
        weaponRack = new CWeapon *[WEAPON_RACK_SLOTS]();
        CWeapon *w = new CWeapon(const_cast<char *>("gun"), this, nullptr, false);
        w->SetHitPoints(Damage_From_Word(3u << DAMAGE_AMOUNT_SHIFT));
        w->ammo = 30;
        w->selected = 1;
        w->autoBurst = 3;
        w->maxRange = GUN_RANGE;
        weaponRack[weaponAmount++] = w;
        hardPointAmount = weaponAmount;
        activeWeapon = 1;
    }
    ~Gunner() override
    {
        weaponRack[0]->Release();
        delete[] weaponRack;
        weaponRack = nullptr;
    }
    CWeapon *Gun() { return weaponRack[0]; }
    void Lead_To(const Vector_3D_Class &p) { leadingVector = p; }
};

// A target of a given size somewhere.
class Mark : public Entity_Class {
public:
    explicit Mark(const Vector_3D_Class &at) : Entity_Class(false)
    {
        Transform.p[0] = at.x;
        Transform.p[1] = at.y;
        Transform.p[2] = at.z;
        Set_bSphere(0, 0, 0, static_cast<float>(TARGET_RADIUS));
    }
};

struct Firing_Solution : testing::Test {
    void SetUp() override
    {
        gunner = new Gunner();
        target = new Mark(Vector_3D_Class(0, 0, -40));
        gunner->GetBrain()->weapons_target = target;
    }
    void TearDown() override
    {
        gunner->GetBrain()->weapons_target = nullptr;
        target->Release();
        gunner->Release();
    }
    // Past the first wait: a new burst is under way.
    void Start_Burst()
    {
        CBrainContext *b = gunner->GetBrain();
        b->fire_wait = 1;
        b->fire_wait_timer = 0;
    }
    Gunner *gunner = nullptr;
    Mark *target = nullptr;
};

TEST_F(Firing_Solution, ARunningTacticFiresWhenItsAimPassesNearTheTarget)
{
    const struct {
        const char *name;
        bool tactic_running;
        Vector_3D_Class lead;
        bool fires;
    } cases[] = {
        {"aimed, tactic running", true, Vector_3D_Class(0, 0, -40), true},
        {"aim just inside the target's radius", true, Vector_3D_Class(1.9, 0, -40), true},
        {"aim beside the target", true, Vector_3D_Class(3, 0, -40), false},
        {"aimed, but beyond the gun's range", true, Vector_3D_Class(0, 0, -150), false},
        {"aimed, no tactic running", false, Vector_3D_Class(0, 0, -40), false},
    };
    for (const auto &k : cases) {
        SCOPED_TRACE(k.name);
        CBrainContext *b = gunner->GetBrain();
        b->flags = k.tactic_running ? BRAIN_FLAG_TACTIC_RUNNING : 0;
        b->line_clear = 0;
        gunner->Lead_To(k.lead);
        Start_Burst();
        EXPECT_EQ(gunner->CheckFiringSolution(0.05), k.fires);
        EXPECT_EQ(b->burst_count, 3);
    }
}

TEST_F(Firing_Solution, FreeFireNeedsNoAim)
{
    CBrainContext *b = gunner->GetBrain();
    b->flags = 0;
    b->line_clear = 1;
    gunner->Lead_To(Vector_3D_Class(50, 0, 40));   // behind and aside
    Start_Burst();
    EXPECT_TRUE(gunner->CheckFiringSolution(0.05));
}

}  // namespace
