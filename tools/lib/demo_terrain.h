// The demo terrain: a height map of rolling noise, a ridge, a plateau and a
// lake basin in a square in the middle of the map, flat ground around it,
// a material map (grass, rock on the slopes, sand by the water, mud in the
// basin), each cluster at the level of detail its roughness needs, levels
// balanced and stitched. Made by the terrain tool for the data tree and by
// the benchmark. Pure functions, any thread.
#pragma once

#include "tools/lib/terrain_writer.h"

namespace demo_terrain {

constexpr double BASE_HEIGHT = 12.0;    // the flat ground around the detailed region
constexpr double WATER_LEVEL = 9.0;     // the default water level of a mission
constexpr int REGION_FIRST = 48, REGION_CLUSTERS = 32;   // clusters of the detailed square
constexpr double REGION_FROM = REGION_FIRST * terrain_file::CLUSTER_METRES;
constexpr double REGION_SIZE = REGION_CLUSTERS * terrain_file::CLUSTER_METRES;

enum Material { GRASS, ROCK, SAND, MUD, MATERIALS };
extern const char *const TEXTURES[MATERIALS];

// Surface quality 0 marks the ground out of bounds, where a piloted gear is
// pulled back: only the map's outermost ring of clusters has it. Everywhere
// else the quality is the material under the sample plus one, so a world's
// surface table keeps entries 1 to 4 for grass, rock, sand and mud.
constexpr int OUT_OF_BOUNDS_QUALITY = 0;
bool Out_Of_Bounds(int cluster);
int Surface_Quality(int cluster, Material m);
// Sets each cluster's materials, their rotations and every sample's surface
// quality (clusters already sampled).
void Set_Materials(terrain_file::Terrain &t);

double Demo_Height(double x, double z);
// Value noise with a lattice of `cell` metres, 0 to 1; and a hash to 0..1.
// With a `period` (in lattice cells) the lattice wraps, so that noise over
// period * cell units tiles without a seam.
double Noise(double x, double z, double cell, int seed, int period = 0);
double Hash(int x, int z, int seed);
// The whole demo terrain; `levels` receives each cluster's level.
terrain_file::Terrain Make_Demo_Terrain(std::vector<int> &levels);

}  // namespace demo_terrain
