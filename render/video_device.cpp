/*
 * Looks up screen modes in a fixed table and does the set-up and clean-up shared by all video
 * devices. Construction changes the processor's rounding and destruction puts back what it found,
 * so devices whose lives overlap must be destroyed in reverse order.
 */
#include "render/video_device.h"

#include "util/processor.h"

namespace {

// Rounding field toward minus infinity (0x400), with the precision bits the
// simulation has always passed along with it.
const int MAIN_THREAD_ROUNDING = 0x700;

}  // namespace

float Global_scr_x_multiplier = 1.0f;
float Global_scr_y_multiplier = 1.0f;

// Keep Mode equal to the position: GetResolutionIndex returns a position, while the getters search
// by Mode. 800 by 600 at 16 bits gives 4, and mode 4 leads back to that row.
const VIDEO_RESOLUTION_ROW ResolutionTable[RESOLUTION_COUNT] = {
    {0, 0, 320, 200, 8},
    {1, 0, 640, 480, 8},
    {2, 0, 800, 600, 8},
    {3, 0, 640, 480, 16},
    {4, 0, 800, 600, 16},
    {5, 0, 1024, 768, 16},
    {6, 0, 1600, 1200, 16},
    {7, 0, 640, 480, 32},
    {8, 0, 800, 600, 32},
    {9, 0, 1024, 768, 32},
    {10, 0, 1600, 1200, 32},
};

int GetResolutionIndex(unsigned int width, unsigned int height, unsigned int bpp)
{
    // Only an exact match counts: 1024 by 768 at 8 bits gives -1, not a near mode.
    for (int i = 0; i < RESOLUTION_COUNT; ++i) {
        const VIDEO_RESOLUTION_ROW &row = ResolutionTable[i];
        if (static_cast<unsigned int>(row.Width) == width && static_cast<unsigned int>(row.Height) == height &&
            static_cast<unsigned int>(row.Bpp) == bpp)
            return i;
    }
    return -1;
}

const VIDEO_RESOLUTION_ROW *GetResolutionMode(VIDEO_RESOLUTION mode)
{
    // Searching instead of indexing keeps a negative or too large mode from reading outside the
    // table.
    for (const VIDEO_RESOLUTION_ROW &row : ResolutionTable)
        if (row.Mode == mode)
            return &row;
    return nullptr;
}

int GetResolutionWidth(VIDEO_RESOLUTION mode)
{
    const VIDEO_RESOLUTION_ROW *row = GetResolutionMode(mode);
    return row ? row->Width : 0;
}

int GetResolutionHeight(VIDEO_RESOLUTION mode)
{
    const VIDEO_RESOLUTION_ROW *row = GetResolutionMode(mode);
    return row ? row->Height : 0;
}

int GetResolutionBpp(VIDEO_RESOLUTION mode)
{
    const VIDEO_RESOLUTION_ROW *row = GetResolutionMode(mode);
    return row ? row->Bpp : 0;
}

Video_Device_Class::Video_Device_Class(unsigned int width, unsigned int height, unsigned int bpp)
    : Screen_Buffer(nullptr), Width(width), Height(height), Bpp(bpp)
{
    Saved_Control_Word = Set_Rounding(MAIN_THREAD_ROUNDING);
    init_rsqrt_table();
}

Video_Device_Class::~Video_Device_Class()
{
    // This runs after the subclass destructor, so a subclass that releases the buffer itself must
    // also null the pointer.
    if (Screen_Buffer)
        Screen_Buffer->Release();
    Set_Rounding(Saved_Control_Word);
}
