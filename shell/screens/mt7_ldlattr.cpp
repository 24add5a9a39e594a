/*
 * Finds layout blocks by name and reads typed attributes from them. The typed readers accept a
 * null block, so the result of mt7_LdlBlock can be passed on unchecked, and a missing block ends
 * in the fallback or null just as an attribute of another type does.
 */
#include "shell/screens/mt7_ldlattr.h"

#include <cstdio>
#include <string>

#include "ldl/ldl.h"
#include "ldl/ovu_ldl.h"

namespace {
const size_t kLdlattrBlockNameSize = 256;
}

ldl_datablock *mt7_LdlBlock(const char *name)
{
    if (!name || !ovu_Ldl::IsValid(const_cast<char *>(name)) || !ovu_Ldl::GetLdl())
        return nullptr;
    return ovu_Ldl::GetLdl()->FindDataBlock(name, nullptr);
}

void mt7_SubBlockName(char *out, size_t size, const char *block, const char *word)
{
    std::snprintf(out, size, "%s.%s", block ? block : "", word);
}

bool mt7_HasSubBlock(const char *block, const char *word)
{
    // Without this test a null block would be looked up as ".word", since mt7_SubBlockName turns
    // null into an empty name.
    if (!block)
        return false;
    char name[kLdlattrBlockNameSize];
    mt7_SubBlockName(name, sizeof name, block, word);
    return ovu_Ldl::IsValid(name) != 0;
}

long mt7_LdlInt(const ldl_datablock *block, const char *key, long fallback)
{
    if (!block || block->GetAttributeType(key) != LDL_ATTRIBUTE_INT)
        return fallback;
    return block->GetInt(key);
}

bool mt7_LdlBool(const ldl_datablock *block, const char *key, bool fallback)
{
    if (!block || block->GetAttributeType(key) != LDL_ATTRIBUTE_BOOL)
        return fallback;
    return block->GetBool(key);
}

const char *mt7_LdlString(const ldl_datablock *block, const char *key)
{
    if (!block || block->GetAttributeType(key) != LDL_ATTRIBUTE_STRING)
        return nullptr;
    return block->GetString(key);
}

OVU_ERRCODE mt7_ReadTextColor(const char *block, const char *suffix, unsigned int *color)
{
    // The suffix brings its own dot, and *color stays untouched on both failure returns.
    std::string name = std::string(block ? block : "") + suffix;
    if (!block || !ovu_Ldl::IsValid(const_cast<char *>(name.c_str())))
        return OVU_ERRCODE_REFUSED;
    ldl_datablock *b = ovu_Ldl::GetLdl() ? ovu_Ldl::GetLdl()->FindDataBlock(name.c_str(), nullptr)
                                         : nullptr;
    if (!b)
        return OVU_ERRCODE_NOBLOCK;
    // The mask keeps one byte per channel, so 300 becomes 44; red 255, green 128 and blue 0 pack
    // to 0x0080FF.
    unsigned int red = b->GetInt("fontcolorred") & 0xFF;
    unsigned int green = b->GetInt("fontcolorgreen") & 0xFF;
    unsigned int blue = b->GetInt("fontcolorblue") & 0xFF;
    *color = red | green << 8 | blue << 16;
    return OVU_ERRCODE_SUCCESS;
}
