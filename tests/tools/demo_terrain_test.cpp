// The demo terrain's surface qualities: 0 (the ground out of bounds, where a
// piloted gear is pulled back) on the map's rim only; inside it every sample
// carries its material plus one, grass included. Its ground shows no hard
// edges: every quarter's texture lies unturned and the textures' coarse
// shading tiles.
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
    // A turned quarter breaks the texture's shading at its edges.
    for (int i = 0; i < CLUSTER_COUNT; ++i)
        for (int q = 0; q < 4; ++q)
            ASSERT_EQ(t.clusters[i].rotation[q], 0) << "cluster " << i << " quarter " << q;
}

TEST(DemoTerrain, PeriodicNoiseRunsOnAcrossItsPeriod)
{
    const int cell = 8, period = 8, side = cell * period;
    for (int z = 0; z < side; z += 3)
        for (int x = 0; x < side; x += 3) {
            const double here = demo_terrain::Noise(x, z, cell, 11, period);
            ASSERT_DOUBLE_EQ(demo_terrain::Noise(x + side, z, cell, 11, period), here) << x << ", " << z;
            ASSERT_DOUBLE_EQ(demo_terrain::Noise(x, z - side, cell, 11, period), here) << x << ", " << z;
        }
    // The last pixel of one copy and the first of the next are neighbours.
    for (int z = 0; z < side; ++z)
        EXPECT_NEAR(demo_terrain::Noise(side - 1, z, cell, 11, period), demo_terrain::Noise(0, z, cell, 11, period),
                    0.25)
            << z;
}

}  // namespace demo_terrain_test
