// The demo terrain's surface qualities: 0 (the ground out of bounds, where a
// piloted gear is pulled back) on the map's rim only; inside it every sample
// carries its material plus one, grass included.
#include "tools/lib/demo_terrain.h"

#include <gtest/gtest.h>

namespace demo_terrain_test {

using namespace terrain_file;

int Quality(const Cluster &c, int sample) { return (c.attributes[sample] >> QUALITY_SHIFT) & 7; }

TEST(DemoTerrain, QualityZeroOnlyOnTheRim)
{
    Terrain t;
    for (int i = 0; i < CLUSTER_COUNT; ++i)
        Sample_Cluster(t, i, i % 3, demo_terrain::Demo_Height);
    demo_terrain::Set_Materials(t);
    int rim = 0, grass = 0;
    for (int i = 0; i < CLUSTER_COUNT; ++i) {
        const Cluster &c = t.clusters[i];
        const bool out = demo_terrain::Out_Of_Bounds(i);
        rim += out;
        for (int s = 0; s < static_cast<int>(c.attributes.size()); ++s) {
            const int side = Side(c.level), step = CLUSTER_METRES >> c.level;
            const int q = (s % side * step >= 16 ? 1 : 0) + (s / side * step >= 16 ? 2 : 0);
            const int expected = out ? 0 : static_cast<int>(c.materials[q]) + 1;
            ASSERT_EQ(Quality(c, s), expected) << "cluster " << i << " sample " << s;
            grass += !out && c.materials[q] == demo_terrain::GRASS;
        }
    }
    EXPECT_EQ(rim, 4 * CLUSTER_SIDE_COUNT - 4);
    EXPECT_GT(grass, 0);   // grass inside the map is in bounds: quality 1
    // The units of our worlds stand between 175 and 2270 m: far inside.
    EXPECT_FALSE(demo_terrain::Out_Of_Bounds(5 * CLUSTER_SIDE_COUNT + 5));
    EXPECT_TRUE(demo_terrain::Out_Of_Bounds(CLUSTER_COUNT - 1));
    EXPECT_EQ(demo_terrain::Surface_Quality(0, demo_terrain::GRASS), demo_terrain::OUT_OF_BOUNDS_QUALITY);
    EXPECT_EQ(demo_terrain::Surface_Quality(130, demo_terrain::MUD), 4);
}

}  // namespace demo_terrain_test
