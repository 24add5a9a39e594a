// A unit ordered along a bridge from its end (lakeside.wld: the bridge runs
// along x 2220 from its near end on the north shore at z 1950 out over the
// water to its far end at z 1865): the jeep, standing on the deck's first
// metres inside the near end's square, plans its route by the end's link
// to the far end and drives out along the deck. The world runs its frames
// without drawing.
#include <gtest/gtest.h>

#include <cmath>

#include "aisystem/brain/brain.h"
#include "aisystem/brain/order.h"
#include "aisystem/squad/path_follower.h"
#include "gameobjs/vehicles/vehicle_ground.h"
#include "tests/gameobjs/world/data_world_fixture.h"

namespace bridge_route_test {

namespace {

constexpr double BRIDGE_X = 2220.0, DECK_HALF_WIDTH = 7.0, FAR_END = 1865.0;
// Two metres out from the near end, inside its square.
const Vector_3D_Class AT_THE_END(BRIDGE_X, 13.0, 1948.0);
// On the deck, over the water.
const Vector_3D_Class ON_THE_DECK(BRIDGE_X, 11.0, 1885.0);
// The jeep counts as out on the deck past this.
constexpr double OUT_ON_THE_DECK = 1935.0;

class Bridge_Route : public Data_World_Test {
protected:
    void SetUp() override
    {
        Data_World_Test::SetUp();
        ASSERT_TRUE(Open("lakeside.wld"));
        ASSERT_EQ(world->Load_Scene(), 1);
        Fixed_Frame_Time();
    }
    static CJeep_Class *Jeep()
    {
        for (Object_Class **slot = Global_Entity_List->Begin(); slot; slot = Global_Entity_List->Next())
            if (auto *jeep = dynamic_cast<CJeep_Class *>(*slot))
                return jeep;
        return nullptr;
    }
    // Its tactics would send it off: it moves by the test's order alone.
    static void Quiet(Entity_Class *unit)
    {
        if (CBrainContext *brain = unit->GetBrain()) {
            brain->active = 0;
            brain->auto_aim = 0;
        }
        unit->PurgeOrders();
    }
};

}   // namespace

TEST_F(Bridge_Route, AJeepInTheBridgeEndsSquareDrivesOutAlongTheDeck)
{
    CJeep_Class *jeep = Jeep();
    ASSERT_NE(jeep, nullptr);
    Vector_3D_Class at = AT_THE_END;
    jeep->Teleport(at);
    // The bridge lays out its ends on its first frame.
    for (int frame = 0; frame < 10; ++frame) {
        Quiet(jeep);
        ASSERT_EQ(world->Game_Main_Loop(), 1);
    }
    order_param_union goal{};
    goal.frame.m[0][0] = ON_THE_DECK.x;
    goal.frame.m[0][1] = ON_THE_DECK.y;
    goal.frame.m[0][2] = ON_THE_DECK.z;
    Issue_Order(jeep, ORDER_MOVETO, ORDER_FLAG_POINT | ORDER_FLAG_COMMANDED, 0.0, &goal, nullptr, nullptr);
    bool far_end_ahead = false;
    Vector_3D_Class here = jeep->Get_Transform()->Position();
    int status = -1;
    for (int frame = 0; frame < 200 && here.z > OUT_ON_THE_DECK; ++frame) {
        ASSERT_EQ(world->Game_Main_Loop(), 1);
        here = jeep->Get_Transform()->Position();
        CPath *path = jeep->GetBrain() ? jeep->GetBrain()->path : nullptr;
        if (!path)
            continue;
        status = path->GetStatus();
        if (Path_Target_List *targets = path->Targets())
            for (path_target_node_struct **t = targets->Begin(); t; t = targets->Next())
                far_end_ahead |= std::fabs((*t)->position.z - FAR_END) < 1.0;
    }
    SCOPED_TRACE(testing::Message() << "jeep at " << here.x << "," << here.y << "," << here.z << "; path status "
                                    << status);
    EXPECT_TRUE(far_end_ahead) << "its route runs to the far end";
    EXPECT_LT(here.z, OUT_ON_THE_DECK) << "out along the deck";
    EXPECT_LT(std::fabs(here.x - BRIDGE_X), DECK_HALF_WIDTH) << "on the deck";
}

}   // namespace bridge_route_test
