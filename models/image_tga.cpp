// Targa reading and the 16-bit Targa writer.
#include "models/image_files.h"

#include <cstdio>
#include <vector>

#include "host/mt7_log.h"
#include "host/win32.h"
#include "util/byte_cursor.h"
#include "util/data_item.h"

namespace {

const char TGA_TYPE[] = "tga";
const unsigned int MESSAGE_BOX_TYPE = 1;
const uint8_t TGA_WRITE_DEPTH = 16;

struct Tga_Header {
    uint8_t Id_Length;
    uint8_t Image_Type;
    uint16_t Width;
    uint16_t Height;
    uint8_t Depth;
};

// The skips lead to the type at offset 2, the width at 12 and the depth at 16. The descriptor byte
// at 17 is not looked at, so its row order flag has no effect and rows are taken as bottom first.
bool Tga_Parse_Header(const uint8_t *data, size_t size, Tga_Header &h)
{
    if (size < TGA_HEADER_SIZE)
        return false;
    Byte_Cursor c(data, size);
    c.Read_U8(h.Id_Length);
    c.Skip(1);   // colour-map type
    c.Read_U8(h.Image_Type);
    c.Skip(9);   // colour-map description and origin
    c.Read_U16(h.Width);
    c.Read_U16(h.Height);
    c.Read_U8(h.Depth);
    return !c.Failed();
}

// Later steps divide the depth by 8 and rely on getting 3 or 4 bytes per pixel, so this check has
// to pass before they run.
bool Depth_Accepted(const Tga_Header &h) { return h.Depth == 24 || h.Depth == 32; }

// Whether the pixels fit the working buffer the load decodes into. The size
// function asks it too: the texture makes its buffer from the answered size
// before the load runs, so a damaged header of 32768 x 32768 would have it
// clear and upload gigabytes of nothing (or end the program when no such
// block can be had) for an image the load then refuses.
bool Fits_Work_Buffer(const Tga_Header &h)
{
    // The cast comes first so that the product is formed in size_t and not in int. 256 x 256 at 32
    // bits is exactly 262144 bytes and still fits; 512 x 256 at 24 bits is 393216 and does not.
    return static_cast<size_t>(h.Width) * h.Height * (h.Depth / 8) <= TGA_WORK_BUFFER_SIZE;
}

void Store_Size(const Tga_Header &h, int &width, int &height, int &bytes_per_pixel)
{
    width = h.Width;
    height = h.Height;
    bytes_per_pixel = h.Depth / 8;
}

void Message_Not_Found(const char *path)
{
    char text[300];
    // A long path is cut to fit the text, which stays terminated.
    snprintf(text, sizeof text, "%s not found.", path);
    MessageBox(nullptr, text, nullptr, MESSAGE_BOX_TYPE);
}

// Stored rows (bottom first, blue-green-red) to output rows (top first,
// red-green-blue), alpha kept.
void Convert_Rows(const uint8_t *work, unsigned char *pixels, int width, int height, int bpp)
{
    // Rows are packed without padding on both sides, so pixels must have room for width * height *
    // bpp bytes. The two buffers must not overlap, since rows change places: with height 4, stored
    // row 0 lands in output row 3.
    const size_t row_bytes = static_cast<size_t>(width) * bpp;
    for (int k = 0; k < height; ++k) {
        const uint8_t *src = work + row_bytes * k;
        unsigned char *dst = pixels + row_bytes * (height - 1 - k);
        for (int x = 0; x < width; ++x, src += bpp, dst += bpp) {
            dst[0] = src[2];
            dst[1] = src[1];
            dst[2] = src[0];
            if (bpp == 4)
                dst[3] = src[3];
        }
    }
}

// The pixels of the body into the working buffer; false with the log line
// already written.
bool Decode_Body(const char *path, const Tga_Header &h, Byte_Cursor &body, std::vector<uint8_t> &work)
{
    const int bpp = h.Depth / 8;
    const size_t total = static_cast<size_t>(h.Width) * h.Height * bpp;
    // Tested before the resize, so a damaged size never becomes an allocation.
    if (!Fits_Work_Buffer(h)) {
        mt7_log(MT7_LOG_ERROR, "error reading file %s", path);
        return false;
    }
    work.resize(total);
    if (h.Image_Type == TGA_TYPE_TRUE_COLOUR) {
        // Take answers null when the body is shorter than the header promises, and then nothing is
        // copied.
        const uint8_t *bytes = body.Take(total);
        if (!bytes) {
            mt7_log(MT7_LOG_ERROR, "error reading file %s", path);
            return false;
        }
        std::copy(bytes, bytes + total, work.begin());
        return true;
    }
    if (h.Image_Type != TGA_TYPE_RLE_TRUE_COLOUR) {
        // Other kinds are not decoded: refuse rather than hand back nothing.
        mt7_log(MT7_LOG_ERROR, "error decoding file %s", path);
        return false;
    }
    // The cast only suits the decoder's parameter type. The cursor is handed over by address
    // because each scan line begins where the previous one ended, and end marks the limit of the
    // item's bytes.
    unsigned char *cursor = const_cast<unsigned char *>(body.Here());
    const unsigned char *end = cursor + body.Left();
    for (int row = 0; row < h.Height; ++row) {
        if (TgaDecodeScanLine(work.data() + static_cast<size_t>(row) * h.Width * bpp, h.Width,
                              static_cast<unsigned short>(bpp), &cursor, end) < 0) {
            mt7_log(MT7_LOG_ERROR, "error decoding file %s", path);
            return false;
        }
    }
    return true;
}

} // namespace

// Returns the byte and moves the caller's cursor past it. There is no end check, so the caller
// must know that a byte is left.
unsigned char GetByte(unsigned char **cursor)
{
    return *(*cursor)++;
}

// The three outputs are set only on success. The cached item is tried first; otherwise just the
// header is read from disk, so a true answer does not promise that the pixels are complete.
bool Get_TGA_Dimension(char *path, int &width, int &height, int &bytes_per_pixel)
{
    Tga_Header h;
    Data_Item item;
    if (item.From_Cache(path, TGA_TYPE)) {
        if (!Tga_Parse_Header(item.Data(), item.Size(), h) || !Depth_Accepted(h))
            return false;
        if (!Fits_Work_Buffer(h)) {
            mt7_log(MT7_LOG_ERROR, "error reading file %s", path);
            return false;
        }
        Store_Size(h, width, height, bytes_per_pixel);
        return true;
    }
    FILE *file = fopen(path, "rb");
    if (!file) {
        Message_Not_Found(path);
        return false;
    }
    // Without buffering, the read need not fetch more than the 18 header bytes. The call has to
    // come before the first read on the stream.
    setvbuf(file, nullptr, _IONBF, 0);
    uint8_t header[TGA_HEADER_SIZE];
    const bool read = fread(header, 1, sizeof header, file) == sizeof header;
    // Closed before the result is tested, so none of the returns below leaves the file open.
    fclose(file);
    if (!read || !Tga_Parse_Header(header, sizeof header, h)) {
        printf("Error reading file \"%s\"\n", path);
        return false;
    }
    if (!Depth_Accepted(h)) {
        printf("File \"%s\" is not a 24 or 32 bit Targa\n", path);
        return false;
    }
    if (!Fits_Work_Buffer(h)) {
        mt7_log(MT7_LOG_ERROR, "error reading file %s", path);
        return false;
    }
    Store_Size(h, width, height, bytes_per_pixel);
    return true;
}

// Pitch and sizes from the caller are ignored: the header's own size decides how much is written,
// tightly packed. The buffer must therefore be made from what Get_TGA_Dimension answers for the
// same image.
bool Load_TGA_File(char *path, unsigned char *pixels, int, int, int, void *)
{
    Data_Item item;
    if (!item.From_Cache(path, TGA_TYPE)) {
        const Data_Item::File_Result r = item.From_File(path);
        // A missing file is answered with false and no log line, unlike the other failures here.
        if (r == Data_Item::FILE_MISSING)
            return false;
        if (r != Data_Item::FILE_OK) {
            mt7_log(MT7_LOG_ERROR, "error reading file %s", path);
            return false;
        }
    }
    Tga_Header h;
    if (!Tga_Parse_Header(item.Data(), item.Size(), h)) {
        mt7_log(MT7_LOG_ERROR, "error reading file %s", path);
        return false;
    }
    if (!Depth_Accepted(h)) {
        if (item.Is_Cached())
            mt7_log(MT7_LOG_ERROR, "file %s is not a 24 or 32 bit Targa", path);
        else
            mt7_log(MT7_LOG_ERROR, "%s is not a 24 or 32 bit Targa", path);
        return false;
    }
    Byte_Cursor body(item.Data(), item.Size());
    body.Skip(TGA_HEADER_SIZE);
    // The identification field lies between header and pixels and is 0 to 255 bytes long, so the
    // pixel start differs from file to file.
    if (!body.Skip(h.Id_Length)) {
        mt7_log(MT7_LOG_ERROR, "error reading file %s", path);
        return false;
    }
    // Decoding goes to a separate buffer first, so a failed load leaves the caller's pixels
    // untouched.
    std::vector<uint8_t> work;
    if (!Decode_Body(path, h, body, work))
        return false;
    Convert_Rows(work.data(), pixels, h.Width, h.Height, h.Depth / 8);
    return true;
}

// Pixels are two bytes each, without row padding, and go out in memory order with no flip or
// channel swap. Depth_Accepted refuses this depth, so the readers here do not take the result
// back.
bool write_tga(char *path, int width, int height, unsigned char *pixels)
{
    FILE *file = fopen(path, "wb");
    if (!file) {
        Message_Not_Found(path);
        return false;
    }
    setvbuf(file, nullptr, _IONBF, 0);
    uint8_t header[TGA_HEADER_SIZE] = {};
    header[2] = TGA_TYPE_TRUE_COLOUR;
    // Sizes are stored low byte first: a width of 640 gives 128 and then 2.
    header[12] = static_cast<uint8_t>(width);
    header[13] = static_cast<uint8_t>(width >> 8);
    header[14] = static_cast<uint8_t>(height);
    header[15] = static_cast<uint8_t>(height >> 8);
    header[16] = TGA_WRITE_DEPTH;
    // A size of zero or less writes the header alone, and pixels is not read.
    const size_t bytes = width > 0 && height > 0 ? static_cast<size_t>(width) * height * 2 : 0;
    bool ok = fwrite(header, 1, sizeof header, file) == sizeof header;
    ok = ok && (bytes == 0 || fwrite(pixels, 1, bytes, file) == bytes);
    // fclose stands on the left so that it runs even after a failed write; its own failure counts
    // as well.
    ok = (fclose(file) == 0) && ok;
    if (!ok)
        mt7_log(MT7_LOG_ERROR, "error writing file %s", path);
    return ok;
}
