/*
 * Checks how an entity passes animation calls down its tree of parts and which part's player it
 * reports as the head. Each test builds a small tree with one shared 20-frame animation, attaches
 * players to chosen parts, calls the root entity and then reads the parts' players and transforms.
 * The remaining tests cover an entity with no animation manager and the death check on a frame
 * rate that is not a number.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "gameobjs/entity/entity.h"
#include "models/animation.h"

namespace entity_test {

namespace {

// 20 frames rising 20 units, so that a pose shows its phase.
ANIMATION_DATA *Rise()
{
    std::vector<ROTATION_KEY_FRAME> r = {{0, 1, 0, 0, 0}, {20, 1, 0, 0, 0}};
    // Height equals the frame number, so a part posed at frame 10 has Transform.p[1] equal to 10.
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
        // a2 hangs on a1 as its sibling, because a1 already went in through Set_Child; a
        // depth-first walk therefore meets a, a1, a11, a2.
        A1->Set_Sibling(A2);
        Data = Rise();
    }
    ~Unit()
    {
        // Only the root and the shared data are released here, never the parts one by one.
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
    // The rate of -4 reads back as 4, so the later 7 shows up on a1 alone.
    u.A2->Get_Animation()->Set_Overlay_Frame_Rate(-4, true);
    u.E->Set_Animation_fps(7);
    EXPECT_EQ(u.A1->Get_Animation()->Get_Frame_Rate(), 7);
    EXPECT_EQ(u.A2->Get_Animation()->Get_Frame_Rate(), 4);

    // Without writing: the overlay keeps its place and no transform moves.
    u.E->Set_Animation_Frame(0.5f, false);
    // The argument is a fraction of the length: 0.5 of 20 frames is frame 10.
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
    // The pattern is a regular expression, hence the escaped parentheses.
    EXPECT_DEATH(u.E->Set_Animation_fps(std::nanf("")), "!isnan\\( fps \\), unit entity");
}

}  // namespace entity_test
