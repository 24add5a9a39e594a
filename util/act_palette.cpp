/*
 * Loads a 256-colour palette from disk, writing to the caller's array only once the size check and
 * the full read have succeeded.
 */
#include "util/act_palette.h"

#include <cstdio>

bool Read_ACT_Palette(const char *file, RGB *palette)
{
    FILE *in = fopen(file, "rb");
    if (!in)
        return false;
    unsigned char bytes[ACT_PALETTE_FILE_SIZE];
    bool ok = fseek(in, 0, SEEK_END) == 0 && ftell(in) == ACT_PALETTE_FILE_SIZE &&
              fseek(in, 0, SEEK_SET) == 0 && fread(bytes, 1, sizeof bytes, in) == sizeof bytes;
    fclose(in);
    if (!ok)
        return false;
    for (int k = 0; k < ACT_PALETTE_COLOURS; ++k) {
        // palette[0] takes bytes 765 to 767 and palette[255] takes bytes 0 to 2.
        const unsigned char *entry = bytes + 3 * (ACT_PALETTE_COLOURS - 1 - k);
        palette[k] = RGB{entry[0], entry[1], entry[2]};
    }
    return true;
}
