#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "gameobjs/entity.h"
#include "models/animation.h"

namespace {

// 20 frames rising 20 units, so that a pose shows its phase.
ANIMATION_DATA *Rise()
{
    std::vector<ROTATION_KEY_FRAME> r = {{0, 1, 0, 0, 0}, {20, 1, 0, 0, 0}};
    std::vector<TRANSLATION_KEY_FRAME> t = {{0, 0, 0, 0}, {20, 0, 20, 0}};
    std::string name = "rise";
    return new ANIMATION_DATA(&name[0], 2, r.data(), 2, t.data(), false, 1, 1, 1);
}

// unit -> a -> (a1 -> a11), a2 ; unit's parts added child first.
struct Unit {
    Unit() : E(new Entity_Class(const_cast<char *>("unit"), false))
    {
        A = Add(E, "a");
        A1 = Add(A, "a1");
        A11 = Add(A1, "a11");
        A2 = new Hierarchy_Object_Class(A, "a2");
        A1->Set_Sibling(A2);
        Data = Rise();
    }
    ~Unit()
    {
        E->Release();
        Data->Release();
    }
    static Hierarchy_Object_Class *Add(Hierarchy_Object_Class *parent, const char *name)
    {
        Hierarchy_Object_Class *p = new Hierarchy_Object_Class(parent, name);
        parent->Set_Child(p);
        return p;
    }
    Entity_Class *E;
    Hierarchy_Object_Class *A, *A1, *A11, *A2;
    ANIMATION_DATA *Data;
};

} // namespace

TEST(Entity, AnimationHeadIsTheFirstPlayerDepthFirst)
{
    Unit u;
    EXPECT_EQ(u.E->Get_Animation_Head(), nullptr);
    u.A2->Set_Animation(u.Data);
    EXPECT_EQ(u.E->Get_Animation_Head(), u.A2->Get_Animation());
    u.A11->Set_Animation(u.Data);   // deeper, but before a2's branch ends
    EXPECT_EQ(u.E->Get_Animation_Head(), u.A11->Get_Animation());
    u.A->Set_Animation(u.Data);
    EXPECT_EQ(u.E->Get_Animation_Head(), u.A->Get_Animation());
}

TEST(Entity, WholeTreePassesSkipOverlaysAndPartsWithoutPlayers)
{
    Unit u;
    u.A1->Set_Animation(u.Data);
    u.A2->Set_Animation(u.Data);
    u.A2->Get_Animation()->Set_Overlay_Frame_Rate(-4, true);
    u.E->Set_Animation_fps(7);
    EXPECT_EQ(u.A1->Get_Animation()->Get_Frame_Rate(), 7);
    EXPECT_EQ(u.A2->Get_Animation()->Get_Frame_Rate(), 4);

    // Without writing: the overlay keeps its place and no transform moves.
    u.E->Set_Animation_Frame(0.5f, false);
    EXPECT_NEAR(u.A1->Get_Animation()->Get_Current_Frame(), 10.0, 1e-5);
    EXPECT_EQ(u.A2->Get_Animation()->Get_Current_Frame(), 0);
    EXPECT_EQ(u.A1->Transform.p[1], 0);
    // Writing: every player, the pose into each part's transform.
    u.E->Set_Animation_Frame(0.5f, true);
    EXPECT_NEAR(u.A2->Get_Animation()->Get_Current_Frame(), 10.0, 1e-5);
    EXPECT_NEAR(u.A1->Transform.p[1], 10.0, 1e-5);
    EXPECT_NEAR(u.A2->Transform.p[1], 10.0, 1e-5);
}

TEST(Entity, WithoutAManagerTheAnimationCallsAnswerNothing)
{
    Unit u;
    EXPECT_EQ(u.E->GetAnimationManager(), nullptr);
    EXPECT_EQ(u.E->Get_Animation_Last_Active_Control(), -1);
    u.E->Select_Animation(3, true);
    EXPECT_EQ(u.E->Get_Animation_Head(), nullptr);
}

TEST(EntityDeathTest, FrameRateMustBeANumber)
{
    Unit u;
    EXPECT_DEATH(u.E->Set_Animation_fps(std::nanf("")), "!isnan\\( fps \\), unit entity");
}

// The heading of a part's transform about its third axis.
double Spin_Of(Hierarchy_Object_Class *part)
{
    const Matrix_3D_Class &m = *part->Get_Transform();
    return std::atan2(m.m[0][1], m.m[0][0]);
}

TEST(Entity, SpinningPartsTurnAboutTheirThirdAxis)
{
    Entity_Class *e = new Entity_Class(false);
    Hierarchy_Object_Class *dish = Unit::Add(e, "za");
    Hierarchy_Object_Class *fan = new Hierarchy_Object_Class(e, "za2");
    dish->Set_Sibling(fan);
    Hierarchy_Object_Class *body = new Hierarchy_Object_Class(e, "body");
    fan->Set_Sibling(body);
    e->InitializeMovingParts();
    ASSERT_TRUE(e->HasMovingParts());

    // Both turn at 0.75 rad/s; the parts are packed, so the fan (za2) is
    // entry 1 although there is no za1.
    e->SimulateMovingParts(0.5);
    EXPECT_NEAR(std::fabs(Spin_Of(dish)), 0.375, 1e-9);
    EXPECT_NEAR(std::fabs(Spin_Of(fan)), 0.375, 1e-9);
    EXPECT_NEAR(Spin_Of(body), 0.0, 1e-12);

    e->ControlMovingPart(1, 0.125f, true);   // an eighth of a turn a second
    e->ControlMovingPart(0, 5.0f, false);    // stopped
    e->SimulateMovingParts(1.0);
    EXPECT_NEAR(std::fabs(Spin_Of(dish)), 0.375, 1e-9);
    EXPECT_NEAR(std::fabs(Spin_Of(fan)), 0.375 + 0.125 * 6.2831855, 1e-6);
    e->ControlMovingPart(7, 1.0f, true);     // no such entry: nothing
    e->Release();

    Entity_Class *plain = new Entity_Class(false);
    Unit::Add(plain, "body");
    plain->InitializeMovingParts();
    EXPECT_FALSE(plain->HasMovingParts());
    plain->Release();
}
