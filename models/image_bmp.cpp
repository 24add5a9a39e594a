// Windows bitmap reading: 24-bit rows, bottom row first, padded per row.
#include "models/image_files.h"

#include "host/mt7_log.h"
#include "util/byte_cursor.h"
#include "util/data_item.h"

namespace {

const char BMP_TYPE[] = "bmp";
const size_t BMP_INFO_OFFSET = 14;
const uint32_t BMP_COMPRESSION_RGB = 0;

struct Bmp_Info {
    int32_t Width;
    int32_t Height;
    uint32_t Compression;
};

bool Parse_Info(const Data_Item &item, Bmp_Info &info)
{
    if (item.Size() < BMP_HEADERS_SIZE)
        return false;
    Byte_Cursor c(item.Data(), item.Size());
    c.Skip(BMP_INFO_OFFSET + 4);
    c.Read_I32(info.Width);
    c.Read_I32(info.Height);
    c.Skip(4);   // planes and bit count: pixels are always three bytes
    c.Read_U32(info.Compression);
    return !c.Failed();
}

// Whether the pixel rows follow the headers whole, each padded as a load
// with the width as pitch skips.
bool Holds_Rows(const Data_Item &item, const Bmp_Info &info)
{
    const size_t row = static_cast<size_t>(info.Width) * 3 + (info.Width & 3);
    return (item.Size() - BMP_HEADERS_SIZE) / row >= static_cast<size_t>(info.Height);
}

// The item from the cache, else the file; false with "%s not found" logged.
bool Open_Bmp(char *path, Data_Item &item)
{
    if (item.From_Cache(path, BMP_TYPE) || item.From_File(path) == Data_Item::FILE_OK)
        return true;
    mt7_log(MT7_LOG_ERROR, "%s not found", path);
    return false;
}

} // namespace

bool Get_BMP_Dimension(char *path, int &width, int &height, int &bytes_per_pixel)
{
    Data_Item item;
    if (!Open_Bmp(path, item))
        return false;
    Bmp_Info info;
    // A header that does not fit, or sizes no buffer can be made for, are
    // refused here so that no caller sizes a buffer from them. So is a height
    // the file has no rows for (the texture's rows, padded for a pitch of
    // the width): the texture clears a buffer of the answered size before
    // the load, and a damaged height of 2^30 asks for terabytes.
    if (!Parse_Info(item, info) || info.Width <= 0 || info.Height <= 0 ||
        info.Width > BMP_MAX_ROW_PIXELS || !Holds_Rows(item, info)) {
        mt7_log(MT7_LOG_ERROR, "error reading file %s", path);
        return false;
    }
    width = info.Width;
    height = info.Height;
    bytes_per_pixel = 3;
    return true;
}

bool Load_BMP_File(char *path, unsigned char *pixels, int pitch, int width, int height, void *)
{
    Data_Item item;
    if (!Open_Bmp(path, item))
        return false;
    Bmp_Info info;
    if (!Parse_Info(item, info) || width < 0 || height < 0 || width > BMP_MAX_ROW_PIXELS) {
        mt7_log(MT7_LOG_ERROR, "error reading file %s", path);
        return false;
    }
    if (info.Compression != BMP_COMPRESSION_RGB) {
        mt7_log(MT7_LOG_ERROR, "non RGB compression for %s", path);
        return false;
    }
    Byte_Cursor c(item.Data(), item.Size());
    c.Skip(BMP_HEADERS_SIZE);
    const size_t padding = static_cast<size_t>(pitch & 3);
    for (int r = height - 1; r >= 0; --r) {
        const uint8_t *row = c.Take(static_cast<size_t>(width) * 3);
        if (!row || !c.Skip(padding)) {
            mt7_log(MT7_LOG_ERROR, "error reading file %s", path);
            return false;
        }
        unsigned char *dst = pixels + static_cast<size_t>(3) * pitch * r;
        for (int x = 0; x < width; ++x, row += 3, dst += 3) {
            dst[0] = row[2];
            dst[1] = row[1];
            dst[2] = row[0];
        }
    }
    return true;
}
