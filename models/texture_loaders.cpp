// The image loader table of textures, searched in this order.
#include "models/image_files.h"
#include "models/texture.h"

const TEXTURE_LOADER Texture_Loaders[TEXTURE_LOADER_COUNT] = {
    {".ppm", Get_PPM_Dimension, Load_PPM_File},
    {".bmp", Get_BMP_Dimension, Load_BMP_File},
    {".tga", Get_TGA_Dimension, Load_TGA_File},
};
