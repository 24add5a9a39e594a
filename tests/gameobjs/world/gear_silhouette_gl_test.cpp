// A gear in the mission view reads as a walking machine, not a block: in
// the demo world's first picture (units asleep, standing where they land)
// the enemy gear ahead stands on two legs. Its screen box is found from its
// hull's colour; in the band of rows between its hips and its feet the
// columns down the middle of the box hold no hull (the ground shows between
// the legs) while columns on either side do (the legs), and above the hips
// the torso spans those middle columns.
#include "tests/gameobjs/world/sim_flight.h"

#include <algorithm>
#include <vector>

namespace gear_silhouette_gl_test {

using namespace sim_flight;

// Where the enemy gear stands in the player's picture (right of centre,
// on the ground), and the smallest box that counts as a gear there.
const int SEARCH_FROM_X = 320, SEARCH_TO_X = 480, SEARCH_FROM_Y = 150, SEARCH_TO_Y = 330;
const int LEAST_HEIGHT = 24, LEAST_WIDTH = 12;

struct Box {
    int left = 1 << 20, top = 1 << 20, right = -1, bottom = -1;
    int Width() const { return right - left + 1; }
    int Height() const { return bottom - top + 1; }
};

bool Hull(const Screenshot &shot, int x, int y) { return shot.Hull_Pixels(x, x + 1, y, y + 1) == 1; }

// The box around the hull's pixels in the search area.
Box Hull_Box(const Screenshot &shot)
{
    Box box;
    for (int y = SEARCH_FROM_Y; y < SEARCH_TO_Y; ++y)
        for (int x = SEARCH_FROM_X; x < SEARCH_TO_X; ++x)
            if (Hull(shot, x, y)) {
                box.left = std::min(box.left, x);
                box.right = std::max(box.right, x);
                box.top = std::min(box.top, y);
                box.bottom = std::max(box.bottom, y);
            }
    return box;
}

// Hull pixels of each column of the box between rows `from` and `to`.
std::vector<int> Column_Counts(const Screenshot &shot, const Box &box, int from, int to)
{
    std::vector<int> counts;
    for (int x = box.left; x <= box.right; ++x)
        counts.push_back(shot.Hull_Pixels(x, x + 1, from, to));
    return counts;
}

class GearSilhouette : public Demo_World_Flight {};

TEST_F(GearSilhouette, TheGearAheadStandsOnTwoLegs)
{
    Units_Asleep();
    Start_Fake_Clock();
    EXPECT_EQ(Fly("demo.wld"), 1);
    const Screenshot shot(Pref_File("mt7-000.tga"));
    ASSERT_TRUE(shot.Complete());

    const Box gear = Hull_Box(shot);
    ASSERT_GE(gear.Height(), LEAST_HEIGHT) << "the enemy gear is in view";
    ASSERT_GE(gear.Width(), LEAST_WIDTH);
    // The legs: from a little under the hips (at about half the gear's
    // height) to just above the feet. The torso: its upper third.
    const int legsFrom = gear.top + gear.Height() * 60 / 100, legsTo = gear.top + gear.Height() * 85 / 100;
    const int torsoFrom = gear.top + gear.Height() / 6, torsoTo = gear.top + gear.Height() * 45 / 100;
    const std::vector<int> legs = Column_Counts(shot, gear, legsFrom, legsTo);
    const std::vector<int> torso = Column_Counts(shot, gear, torsoFrom, torsoTo);

    // Between the legs: a run of columns around the middle with no hull.
    const int middle = gear.Width() / 2;
    int gapFrom = middle, gapTo = middle;
    while (gapFrom > 0 && legs[gapFrom - 1] == 0)
        --gapFrom;
    while (gapTo + 1 < gear.Width() && legs[gapTo + 1] == 0)
        ++gapTo;
    SCOPED_TRACE(testing::Message() << "gear box " << gear.left << "," << gear.top << " to " << gear.right << ","
                                    << gear.bottom);
    EXPECT_EQ(legs[middle], 0) << "the ground shows between the legs";
    EXPECT_GE(gapTo - gapFrom + 1, 2) << "a gap of at least two columns";
    // A leg on either side of the gap.
    int left = 0, right = 0;
    for (int x = 0; x < gapFrom; ++x)
        left += legs[x];
    for (int x = gapTo + 1; x < gear.Width(); ++x)
        right += legs[x];
    EXPECT_GT(left, 0) << "a leg left of the gap";
    EXPECT_GT(right, 0) << "a leg right of the gap";
    // The torso above covers the gap's columns.
    for (int x = gapFrom; x <= gapTo && legs[middle] == 0; ++x)
        EXPECT_GT(torso[x], 0) << "torso over column " << gear.left + x;
}

}  // namespace gear_silhouette_gl_test
