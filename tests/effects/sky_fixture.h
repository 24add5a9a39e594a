// A sky for tests: a box of side 2 around the origin, every corner on the
// middle of the plain "sky.tga" (the sky's textures are clamped), written as a DirectX text mesh into the current folder
// and fetched through fresh texture and mesh caches.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "models/image_write.h"
#include "models/texture.h"
#include "util/byte_writer.h"
#include "util/mesh_cache.h"

namespace sky_fixture {

const char SKY_X_TEXT[] = R"(xof 0302txt 0032

Header {
 1;
 0;
 1;
}

Material Sky {
 1.000000;1.000000;1.000000;1.000000;;
 0.000000;
 0.000000;0.000000;0.000000;;
 0.000000;0.000000;0.000000;;
 TextureFilename {
  "sky.tga";
 }
}

Frame sky {
 FrameTransformMatrix {
  1.0,0.0,0.0,0.0,
  0.0,1.0,0.0,0.0,
  0.0,0.0,1.0,0.0,
  0.0,0.0,0.0,1.0;;
 }
 Mesh sky_shape {
  8;
  -1.0;-1.0;-1.0;,
  1.0;-1.0;-1.0;,
  -1.0;1.0;-1.0;,
  1.0;1.0;-1.0;,
  -1.0;-1.0;1.0;,
  1.0;-1.0;1.0;,
  -1.0;1.0;1.0;,
  1.0;1.0;1.0;;
  6;
  4;0,4,6,2;,
  4;1,3,7,5;,
  4;0,1,5,4;,
  4;2,6,7,3;,
  4;0,2,3,1;,
  4;4,5,7,6;;
  MeshMaterialList {
   1;
   6;
   0,0,0,0,0,0;;
   { Sky }
  }
  MeshTextureCoords {
   8;
   0.5;0.5;,
   0.5;0.5;,
   0.5;0.5;,
   0.5;0.5;,
   0.5;0.5;,
   0.5;0.5;,
   0.5;0.5;,
   0.5;0.5;;
  }
 }
}
)";

// The sky's colour, red, green, blue.
const uint8_t SKY_RGB[3] = {40, 90, 210};
const int SKY_TEXTURE_SIDE = 4;

// Writes sky.tga and sky.x into the current folder and makes the caches
// (the caller deletes them with Release_Caches).
inline void Make_Sky_Files()
{
    std::vector<uint8_t> pixels;
    for (int i = 0; i < SKY_TEXTURE_SIDE * SKY_TEXTURE_SIDE; ++i)
        pixels.insert(pixels.end(), SKY_RGB, SKY_RGB + 3);
    Write_Bytes("sky.tga", Build_TGA_Image(SKY_TEXTURE_SIDE, SKY_TEXTURE_SIDE, 3, pixels.data(), false));
    Write_Bytes("sky.x", std::vector<uint8_t>(SKY_X_TEXT, SKY_X_TEXT + sizeof SKY_X_TEXT - 1));
    Texture_Cache = new Texture_Cache_Class;
    Texture_Cache->SetCachePath("./");
    Mesh_Cache = new Mesh_Cache_Class;
    Mesh_Cache->SetCachePath("./");
}

inline void Release_Caches()
{
    delete Mesh_Cache;
    Mesh_Cache = nullptr;
    delete Texture_Cache;
    Texture_Cache = nullptr;
}

}   // namespace sky_fixture
