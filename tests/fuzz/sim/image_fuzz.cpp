// The image readers over damaged textures, read as a mission reads them:
// a texture made by name from the workspace (size, buffer, pixels, mip
// levels). The seeds are small Targa and bitmap files of the data tree.
// Whatever a reader refuses gives the black fallback texture.
#include <string>
#include <vector>

#include "models/texture.h"
#include "tests/fuzz/fuzz_driver.h"
#include "tests/fuzz/sim/sim_workspace.h"

namespace {

std::vector<Fuzz_Bytes> Targa_Seeds()
{
    return Sim_Data_Files({"textures/urban.tga"});
}

std::vector<Fuzz_Bytes> Bitmap_Seeds()
{
    return Sim_Data_Files({"textures/grass0.bmp", "textures/mt7bark.bmp"});
}

void Load_Texture(const Fuzz_Bytes &input, const char *name)
{
    if (!Sim_Write_Case(input, name))
        return;
    std::string copy = name;
    // Mip levels as the world's textures ask for them; the pixels are kept
    // so that every level is built from what the reader wrote.
    Texture_Class texture(&copy[0], false, 0, 4, false);
    (void)texture.Get_Texture();
}

void Read_Targa(const Fuzz_Bytes &input)
{
    Load_Texture(input, "case.tga");
}

void Read_Bitmap(const Fuzz_Bytes &input)
{
    Load_Texture(input, "case.bmp");
}

}  // namespace

MT7_FUZZ_TARGET(texture_targa, Targa_Seeds, Read_Targa);
MT7_FUZZ_TARGET(texture_bitmap, Bitmap_Seeds, Read_Bitmap);
