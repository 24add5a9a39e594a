/*
 * Computes a CRC-32 one byte at a time through a 256-entry table. Both entry points start from
 * CRC_INITIAL, run crc_update and apply CRC_FINAL_XOR once at the end.
 */
#include "util/dp_crc32.h"

#include <array>

namespace {

constexpr uint32_t CRC_POLYNOMIAL = 0x04C11DB7u;
constexpr uint32_t CRC_INITIAL = 0xFFFFFFFFu;
constexpr uint32_t CRC_FINAL_XOR = 0xFFFFFFFFu;
constexpr size_t FILE_BLOCK_SIZE = 8192;

using Crc_Table = std::array<uint32_t, 256>;

Crc_Table build_table()
{
    Crc_Table table{};
    for (uint32_t b = 0; b < 256; ++b) {
        // Each entry is what a leading byte becomes after eight shifts. For b = 1, seven shifts
        // give 0x80000000 and the eighth leaves the polynomial, so table[1] is 0x04C11DB7.
        uint32_t crc = b << 24;
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc & 0x80000000u) ? (crc << 1) ^ CRC_POLYNOMIAL : crc << 1;
        table[b] = crc;
    }
    return table;
}

// A function-local static is complete before any second thread can see it.
const Crc_Table &crc_table()
{
    static const Crc_Table table = build_table();
    return table;
}

// Takes and returns the running value without the final exclusive-or, so that blocks can be
// chained.
uint32_t crc_update(uint32_t crc, const unsigned char *data, size_t length)
{
    const Crc_Table &table = crc_table();
    for (size_t i = 0; i < length; ++i)
        crc = (crc << 8) ^ table[(crc >> 24) ^ data[i]];
    return crc;
}

} // namespace

uint32_t dp_crc32(const unsigned char *data, int length)
{
    if (length <= 0 || !data)
        return 0;
    return crc_update(CRC_INITIAL, data, static_cast<size_t>(length)) ^ CRC_FINAL_XOR;
}

uint32_t dp_fil_crc32(FILE *file)
{
    unsigned char block[FILE_BLOCK_SIZE];
    uint32_t crc = CRC_INITIAL;
    size_t got;
    while ((got = fread(block, 1, sizeof block, file)) > 0)
        crc = crc_update(crc, block, got);
    // With no bytes read the two constants cancel to 0, matching dp_crc32 for length 0.
    return crc ^ CRC_FINAL_XOR;
}
