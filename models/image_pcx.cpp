// PCX reading and writing (8-bit, run-length rows, palette at the end) and
// the pixel packers.
#include "models/image_files.h"

#include <cstdio>
#include <vector>

#include "host/mt7_assert.h"
#include "util/byte_cursor.h"
#include "util/byte_writer.h"
#include "util/data_item.h"

namespace {

const uint8_t PCX_MANUFACTURER = 10;
const uint8_t PCX_VERSION = 5;
const uint8_t PCX_ENCODING_RLE = 1;
const uint8_t PCX_BITS = 8;
// Read back, a byte above this mark is a run whose length is the byte less 192; the mark itself
// and lower bytes stand for themselves.
const uint8_t PCX_RUN_MARK = 192;
// The longest run still fits its code byte: 192 + 63 = 255.
const int PCX_MAX_RUN = 63;
const uint8_t PCX_PALETTE_MARK = 12;
const uint16_t PCX_RESOLUTION_X = 320;
const uint16_t PCX_RESOLUTION_Y = 200;

// Bytes_Per_Line is the length of a decoded row and need not equal Width.
struct Pcx_Header {
    int Width;
    int Height;
    int Bytes_Per_Line;
};

bool Parse_Header(const Data_Item &item, Pcx_Header &h)
{
    if (item.Size() < PCX_HEADER_SIZE)
        return false;
    Byte_Cursor c(item.Data(), item.Size());
    uint8_t manufacturer, version, bits;
    int16_t xmin, ymin, xmax, ymax, bpl;
    c.Read_U8(manufacturer);
    c.Read_U8(version);
    c.Skip(1);
    c.Read_U8(bits);
    c.Read_I16(xmin);
    c.Read_I16(ymin);
    c.Read_I16(xmax);
    c.Read_I16(ymax);
    // Twelve bytes are behind the cursor here, and the line length stands at offset 66, where
    // Save_Pcx_File puts it too.
    c.Skip(66 - 12);
    c.Read_I16(bpl);
    if (c.Failed())
        return false;
    // Any one of the three marks is enough.
    if (manufacturer != PCX_MANUFACTURER && version != PCX_VERSION && bits != PCX_BITS)
        return false;
    // The corners are inclusive, so 0 to 319 gives 320 columns. A maximum below the minimum comes
    // out as zero or less and is refused by the return.
    h.Width = xmax - xmin + 1;
    h.Height = ymax - ymin + 1;
    h.Bytes_Per_Line = bpl;
    // The upper bound on bpl keeps Decode_Row inside the fixed row buffer of Load_Pcx_File.
    return h.Width > 0 && h.Height > 0 && bpl > 0 && bpl <= PCX_ROW_BUFFER_SIZE;
}

bool Open_Pcx(const char *path, Data_Item &item, Pcx_Header &h)
{
    return item.From_File(path) == Data_Item::FILE_OK && Parse_Header(item, h);
}

// Decodes one row until at least bytes_per_line bytes are made; a run that
// carries past the row is cut there.
bool Decode_Row(Byte_Cursor &c, uint8_t *row, int bytes_per_line)
{
    int made = 0;
    while (made < bytes_per_line) {
        uint8_t byte, value;
        if (!c.Read_U8(byte))
            return false;
        int count = 1;
        value = byte;
        if (byte > PCX_RUN_MARK) {
            count = byte - PCX_RUN_MARK;
            if (!c.Read_U8(value))
                return false;
        }
        // With 10 bytes per line and 8 made, a run of 5 writes 2 and drops 3; the next row starts
        // with a fresh code.
        for (int i = 0; i < count && made < bytes_per_line; ++i)
            row[made++] = value;
    }
    return true;
}

// The length must be 1 to PCX_MAX_RUN. A lone 200 goes out as the pair 193, 200, since the bare
// byte would be read as a run of 8.
void Write_Run(Byte_Writer &out, uint8_t value, int length)
{
    if (length == 1 && value < PCX_RUN_MARK) {
        out.U8(value);
        return;
    }
    out.U8(static_cast<uint8_t>(PCX_RUN_MARK + length));
    out.U8(value);
}

// A stretch of 100 equal pixels becomes runs of 63 and 37. Each call codes one row, so no run
// crosses into the next, where Decode_Row would cut it.
void Encode_Row(Byte_Writer &out, const unsigned char *row, int width)
{
    int x = 0;
    while (x < width) {
        int length = 1;
        while (x + length < width && row[x + length] == row[x] && length < PCX_MAX_RUN)
            ++length;
        Write_Run(out, row[x], length);
        x += length;
    }
}

// Shift and loss of one channel mask.
void Mask_Shape(unsigned int mask, int &shift, int &loss)
{
    // The search below ends only at a set bit, so a zero mask must not reach it.
    MT7_ASSERT(mask, "pixels");
    shift = 0;
    while (!(mask & (1u << shift)))
        ++shift;
    // Loss is how many low bits an eight-bit value gives up to fit the mask. 0xF800 has shift 11
    // and leaves 0x1F, whose top bit is 4, so bits 7, 6 and 5 count and the loss is 3.
    const unsigned int down = mask >> shift;
    loss = 0;
    for (int bit = 7; bit >= 0 && !(down & (1u << bit)); --bit)
        ++loss;
}

// The value must be within 0 to 255; 255 under 0xF800 becomes 31 << 11, which fills the mask.
unsigned int Pack_Channel(unsigned int mask, unsigned int value)
{
    int shift, loss;
    Mask_Shape(mask, shift, loss);
    return (value >> loss) << shift;
}

} // namespace

bool Pcx_File_Size(char *path, int &width, int &height, int &bytes_per_pixel)
{
    Data_Item item;
    Pcx_Header h;
    if (!Open_Pcx(path, item, h))
        return false;
    width = h.Width;
    height = h.Height;
    bytes_per_pixel = 3;
    return true;
}

// Only the area common to the buffer and the picture is written; the rest of the buffer keeps its
// contents. A row that fails to decode leaves the earlier rows already stored.
bool Load_Pcx_File(char *path, unsigned char *pixels, int pitch, int width, int height)
{
    Data_Item item;
    Pcx_Header h;
    if (!Open_Pcx(path, item, h))
        return false;
    Byte_Cursor c(item.Data(), item.Size());
    c.Skip(PCX_HEADER_SIZE);
    uint8_t row[PCX_ROW_BUFFER_SIZE];
    const int rows = height < h.Height ? height : h.Height;
    int columns = width < h.Width ? width : h.Width;
    if (columns > h.Bytes_Per_Line)
        columns = h.Bytes_Per_Line;   // nothing beyond the decoded row
    // Rows are decoded to their full stored length even when fewer columns are kept, because the
    // next row's codes begin after it.
    for (int r = 0; r < rows; ++r) {
        if (!Decode_Row(c, row, h.Bytes_Per_Line))
            return false;
        for (int x = 0; x < columns; ++x)
            pixels[static_cast<size_t>(r) * pitch + x] = row[x];
    }
    return true;
}

bool Save_Pcx_File(char *path, unsigned char *pixels, int pitch, int width, int height, RGB *palette)
{
    Byte_Writer out;
    out.U8(PCX_MANUFACTURER);
    out.U8(PCX_VERSION);
    out.U8(PCX_ENCODING_RLE);
    out.U8(PCX_BITS);
    out.U16(0);
    out.U16(0);
    // Stored as the last column and row, which Parse_Header turns back into sizes by adding one.
    out.U16(static_cast<uint16_t>(width - 1));
    out.U16(static_cast<uint16_t>(height - 1));
    out.U16(PCX_RESOLUTION_X);
    out.U16(PCX_RESOLUTION_Y);
    out.Bytes.resize(out.Bytes.size() + 48 + 1, 0);   // 16-colour palette, reserved
    out.U8(1);                                        // planes
    // The rows hold width bytes each, so that is the line length recorded:
    // the reader then decodes exactly what was written whatever the pitch.
    out.U16(static_cast<uint16_t>(width));
    out.U16(1);                                       // palette type
    // Seventy bytes are written so far; zeros fill the header up to 128, where the reader starts
    // on the rows.
    out.Bytes.resize(PCX_HEADER_SIZE, 0);
    for (int r = 0; r < height; ++r)
        Encode_Row(out, pixels + static_cast<size_t>(r) * pitch, width);
    out.U8(PCX_PALETTE_MARK);
    // The palette must have 256 entries, whatever number the pixels use.
    for (int i = 0; i < 256; ++i) {
        out.U8(palette[i].red);
        out.U8(palette[i].green);
        out.U8(palette[i].blue);
    }
    return Write_Bytes(path, out.Bytes);
}

unsigned int Pack_RGB(unsigned int red_mask, unsigned int green_mask, unsigned int blue_mask,
                      unsigned char red, unsigned char green, unsigned char blue)
{
    // Adding works as a bitwise or as long as the three masks do not overlap.
    return Pack_Channel(red_mask, red) + Pack_Channel(green_mask, green) + Pack_Channel(blue_mask, blue);
}

unsigned int Pack_RGB(unsigned int red_mask, unsigned int green_mask, unsigned int blue_mask,
                      unsigned int colour)
{
    // The colour holds red in bits 16 to 23, green in 8 to 15 and blue in 0 to 7; the casts drop
    // the bits above.
    return Pack_RGB(red_mask, green_mask, blue_mask, static_cast<unsigned char>(colour >> 16),
                    static_cast<unsigned char>(colour >> 8), static_cast<unsigned char>(colour));
}
