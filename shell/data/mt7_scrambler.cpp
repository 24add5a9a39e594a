#include "shell/data/mt7_scrambler.h"

#include <cstring>

namespace {

// Filled by morvat_buildkey, consumed (zeroed) by the next pass with work.
unsigned char g_Key[14];

char *scramble(char *data, int length)
{
    if (!data || length < 1)
        return nullptr;
    unsigned char mask[7];
    for (int j = 0; j < 7; ++j)
        mask[j] = g_Key[j] ^ g_Key[j + 7];
    // The mask is aligned to the end of the buffer: the last byte takes
    // mask[1], the first mask[length mod 7].
    for (int k = 0; k < length; ++k)
        data[k] = static_cast<char>(static_cast<unsigned char>(data[k]) ^ mask[(length - k) % 7]);
    std::memset(g_Key, 0, sizeof g_Key);
    return data;
}

} // namespace

// The key strings are the one place these constants live. Not all printable
// on purpose; each is fixed for as long as its files are to be read.
const char kCampaignSaveKey[14] = {'\x4d', '\x37', '\x13', 's', 'q', '\x9c', 'D',
                                   '\x02', 'r', '\xe1', 'n', '\x5a', 'c', '\x71'};
const char kInstantActionSaveKey[14] = {'i', '\x88', 'A', '\x27', 'c', 't', '\x90',
                                        '\x0b', 'n', 'S', '\xd3', 'e', '\x44', 'x'};
const char kGearVariantKey[15] = {'g', '\x3e', 'a', 'R', '\xb6', 'v', '\x19', 'A',
                                  'r', '\xc4', '\x5d', 'n', 't', '\x6f', '\x00'};

extern "C" void morvat_buildkey(const char *key)
{
    for (int i = 0; i < 7; ++i) {
        g_Key[i] = static_cast<unsigned char>(key[i]);
        g_Key[7 + i] = static_cast<unsigned char>(key[13 - i]);
    }
}

extern "C" char *morvat_encrypt(char *data, int length)
{
    return scramble(data, length);
}

extern "C" char *morvat_decrypt(char *data, int length)
{
    return scramble(data, length);
}
