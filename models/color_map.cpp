#include "models/color_map.h"

#include <cstdint>
#include <cstring>
#include <vector>

unsigned char *Color_Map = nullptr;

namespace {

const int CELLS_PER_AXIS = 32;
const int CELL_SIZE = 8;
const int CELL_CENTRE = 4;

// Distance terms of one axis for one channel value: the squared distance
// from the value to each cell centre along that axis.
void Axis_Distances(int value, uint32_t out[CELLS_PER_AXIS])
{
    for (int n = 0; n < CELLS_PER_AXIS; ++n) {
        const int d = CELL_SIZE * n + CELL_CENTRE - value;
        out[n] = static_cast<uint32_t>(d * d);
    }
}

} // namespace

// Every cell keeps the entry nearest to its centre, the lower index on a tie:
// the result of the incremental plane-by-plane scan, computed directly.
void Set_ColorMap(unsigned char *table, RGB *palette)
{
    Color_Map = table;
    std::memset(table, 0, COLOR_MAP_CELLS);
    std::vector<uint32_t> best(COLOR_MAP_CELLS, 0xFFFFFFFFu);
    uint32_t dr[CELLS_PER_AXIS], dg[CELLS_PER_AXIS], db[CELLS_PER_AXIS];
    for (int e = 0; e < COLOR_MAP_ENTRIES; ++e) {
        Axis_Distances(palette[e].red, dr);
        Axis_Distances(palette[e].green, dg);
        Axis_Distances(palette[e].blue, db);
        int cell = 0;
        for (int r = 0; r < CELLS_PER_AXIS; ++r) {
            for (int g = 0; g < CELLS_PER_AXIS; ++g) {
                const uint32_t rg = dr[r] + dg[g];
                for (int b = 0; b < CELLS_PER_AXIS; ++b, ++cell) {
                    const uint32_t d = rg + db[b];
                    if (d < best[cell]) {
                        best[cell] = d;
                        table[cell] = static_cast<unsigned char>(e);
                    }
                }
            }
        }
    }
}

unsigned char Get_Palette_Index(unsigned int red, unsigned int green, unsigned int blue)
{
    return Color_Map[(red & 0xF8) * 128 + (green & 0xF8) * 4 + blue / 8];
}
