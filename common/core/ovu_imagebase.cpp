/*
 * Keeps one flat table of cached pictures, five to a group, and draws from it. The layout block or
 * the constructor's arguments fix the table's size, SetImage fills its entries, and the draw
 * methods look up an entry and pass its surface to the shared blitter. An object whose setup
 * failed has no table, and drawing from it does nothing and reports success. A picture in the
 * table is a reference on the cache, given back when it is replaced or when the table is released.
 */
#include "common/core/ovu_imagebase.h"

#include <cstdio>
#include <cstdlib>
#include <strings.h>

#include "common/core/ovu_blitter.h"
#include "common/core/ovu_image.h"
#include "common/core/ovu_resource.h"
#include "common/core/ovu_surface.h"
#include "common/core/ovu_uilinks.h"
#include "ldl/ldl.h"
#include "ldl/ovu_ldl.h"

namespace {

const unsigned int kOpaque = 255;
// Room for the longest keyword, activefocusimage with 16 letters, plus a group number of up to 20
// characters and the final zero.
const size_t kMaxKey = 64;

struct Word {
    const char *text;
    int value;
};

const Word kBltTypes[] = {{"stretch", OVU_IMAGEBASE_BLTTYPE_STRETCH},
                          {"tile", OVU_IMAGEBASE_BLTTYPE_TILE}};
const Word kBltFlags[] = {{"chromakey", OVU_IMAGEBASE_BLTFLAG_CHROMAKEY},
                          {"blend", OVU_IMAGEBASE_BLTFLAG_BLEND},
                          {"alphachannel", OVU_IMAGEBASE_BLTFLAG_ALPHACHANNEL}};

// The value of the word a key holds, compared without case; 0 when the key
// is absent or holds another word.
template <size_t N>
int WordValue(const ldl_datablock *block, const char *key, const Word (&words)[N])
{
    const char *text = block->GetString(key);
    if (text)
        for (const Word &w : words)
            if (strcasecmp(text, w.text) == 0)
                return w.value;
    // 0 is the plain copy value in both enums, so a missing or misspelt word falls back to a plain
    // copy.
    return 0;
}

// Group numbers start at 0: sub-state 1 of group 0 gives activeimage0. The sub-state is not
// checked here, so callers must pass 0 to 4.
void PictureKey(char *out, long substate, long group)
{
    snprintf(out, kMaxKey, "%s%ld", ovu_ImageBase::m_substateLdlKeywords[substate], group);
}

// Groups counted from the picture keys: up to the first group none of whose
// five keys is there.
long CountGroups(const ldl_datablock *block)
{
    // A gap ends the count: with image0 and image2 but no key for group 1, the result is 1. One
    // key is enough to keep a group, so disabledimage0 alone also gives 1.
    for (long group = 0;; ++group) {
        bool any = false;
        for (long s = 0; s < OVU_IMAGEBASE_SUBSTATES && !any; ++s) {
            char key[kMaxKey];
            PictureKey(key, s, group);
            any = block->GetAttribute(key) != nullptr;
        }
        if (!any)
            return group;
    }
}

unsigned long PictureFlags(OVU_IMAGEBASE_BLTFLAG flag)
{
    switch (flag) {
    case OVU_IMAGEBASE_BLTFLAG_CHROMAKEY: return OVU_BLTFLAG_CHROMAKEY;
    case OVU_IMAGEBASE_BLTFLAG_BLEND: return OVU_BLTFLAG_BLEND;
    case OVU_IMAGEBASE_BLTFLAG_ALPHACHANNEL: return OVU_BLTFLAG_ALPHA;
    default: return OVU_BLTFLAG_COPY;
    }
}

} // namespace

// Indexed by sub-state, so the order must match OVU_IMAGEBASE_SUBSTATE.
const char *const ovu_ImageBase::m_substateLdlKeywords[OVU_IMAGEBASE_SUBSTATES] = {
    "image", "activeimage", "focusimage", "activefocusimage", "disabledimage"};

// The members need their defaults first: InitCommonLdl returns early for an unknown block, and
// otherwise InitCommon begins by releasing whatever table the members describe.
ovu_ImageBase::ovu_ImageBase(char *ldlBlock)
    : m_imageBltType(OVU_IMAGEBASE_BLTTYPE_COPY), m_imageBltFlag(OVU_IMAGEBASE_BLTFLAG_COPY),
      m_alphaBltFlag(OVU_IMAGEBASE_BLTFLAG_COPY), m_numStateImageGroups(0), m_stateImages(nullptr)
{
    InitCommonLdl(ldlBlock);
}

ovu_ImageBase::ovu_ImageBase(long numGroups, OVU_IMAGEBASE_BLTTYPE type,
                             OVU_IMAGEBASE_BLTFLAG imageFlag, OVU_IMAGEBASE_BLTFLAG alphaFlag)
    : m_imageBltType(type), m_imageBltFlag(imageFlag), m_alphaBltFlag(alphaFlag),
      m_numStateImageGroups(0), m_stateImages(nullptr)
{
    InitCommon(numGroups, type, imageFlag, alphaFlag);
}

ovu_ImageBase::~ovu_ImageBase() { ReleaseAll(); }

void ovu_ImageBase::ReleaseAll()
{
    ovu_Resource<ovu_Image> *cache = ovu_ImageCache();
    // The loop is bounded by the old count, so the count is cleared last. With pointer and count
    // both cleared, a second call does nothing.
    for (long i = 0; i < m_numStateImageGroups * OVU_IMAGEBASE_SUBSTATES; ++i)
        if (m_stateImages[i] && cache)
            cache->Unload(m_stateImages[i]);
    free(m_stateImages);
    m_stateImages = nullptr;
    m_numStateImageGroups = 0;
}

OVU_ERRCODE ovu_ImageBase::InitCommon(long numGroups, OVU_IMAGEBASE_BLTTYPE type,
                                      OVU_IMAGEBASE_BLTFLAG imageFlag,
                                      OVU_IMAGEBASE_BLTFLAG alphaFlag)
{
    ReleaseAll();
    m_imageBltType = type;
    m_imageBltFlag = imageFlag;
    m_alphaBltFlag = alphaFlag;
    // Refused only after the old table is gone, so a negative count leaves an empty object that
    // has the new blit settings.
    if (numGroups < 0)
        return OVU_ERRCODE_BADARGUMENT;
    const long groups = numGroups == 0 ? 1 : numGroups;
    // Zeroed memory makes each entry start as no picture. Two groups take 2 * 5 = 10 entries.
    m_stateImages = static_cast<ovu_Image **>(
        calloc(static_cast<size_t>(groups) * OVU_IMAGEBASE_SUBSTATES, sizeof(ovu_Image *)));
    if (!m_stateImages)
        return OVU_ERRCODE_NOMEMORY;
    // Set only once the table exists, so a count above 0 guarantees a table for the loop in
    // ReleaseAll.
    m_numStateImageGroups = groups;
    return OVU_ERRCODE_SUCCESS;
}

OVU_ERRCODE ovu_ImageBase::InitCommonLdl(char *ldlBlock)
{
    if (!ovu_Ldl::IsValid(ldlBlock))
        return OVU_ERRCODE_REFUSED;
    const ldl_datablock *block = ovu_Ldl::GetLdl()->FindDataBlock(ldlBlock, nullptr);
    // A count given in the block is used as it stands, which allows groups with no keys in
    // between; 0 has the keys counted instead.
    long groups = block->GetInt("numimagegroups");
    if (groups == 0)
        groups = CountGroups(block);
    OVU_ERRCODE r = InitCommon(
        groups, static_cast<OVU_IMAGEBASE_BLTTYPE>(WordValue(block, "imageblttype", kBltTypes)),
        static_cast<OVU_IMAGEBASE_BLTFLAG>(WordValue(block, "imagebltflag", kBltFlags)),
        static_cast<OVU_IMAGEBASE_BLTFLAG>(WordValue(block, "alphabltflag", kBltFlags)));
    // With no picture keys InitCommon has still made one empty group, ready for SetImage, and
    // there is nothing to load.
    if (r != OVU_ERRCODE_SUCCESS || groups == 0)
        return r;
    for (long group = 0; group < groups; ++group) {
        for (long s = 0; s < OVU_IMAGEBASE_SUBSTATES; ++s) {
            char key[kMaxKey];
            PictureKey(key, s, group);
            // The result is not looked at: a missing key or a picture that cannot be loaded leaves
            // its entry null, and the remaining ones are still tried.
            SetImage(block->GetString(key), group, static_cast<OVU_IMAGEBASE_SUBSTATE>(s));
        }
    }
    return OVU_ERRCODE_SUCCESS;
}

bool ovu_ImageBase::InTable(long group, long substate) const
{
    return m_stateImages && group >= 0 && group < m_numStateImageGroups && substate >= 0 &&
           substate < OVU_IMAGEBASE_SUBSTATES;
}

ovu_Image *ovu_ImageBase::SetImage(char *name, long group, OVU_IMAGEBASE_SUBSTATE substate)
{
    if (!InTable(group, substate))
        return nullptr;
    ovu_Resource<ovu_Image> *cache = ovu_ImageCache();
    ovu_Image *picture = nullptr;
    if (name) {
        // Loading comes before any change, so a failure keeps the old entry. The null returned
        // then looks the same as the null for an entry that was empty before.
        picture = cache ? cache->Load(name) : nullptr;
        if (!picture)
            return nullptr;
    }
    // Group 1 with sub-state focus (2) is entry 1 * 5 + 2 = 7.
    ovu_Image *&entry = m_stateImages[group * OVU_IMAGEBASE_SUBSTATES + substate];
    ovu_Image *old = entry;
    entry = picture;
    if (old && cache)
        cache->Unload(old);
    return old;
}

ovu_Image *ovu_ImageBase::GetImage(long group, OVU_IMAGEBASE_SUBSTATE substate) const
{
    return InTable(group, substate) ? m_stateImages[group * OVU_IMAGEBASE_SUBSTATES + substate]
                                    : nullptr;
}

// The picture must not be null, as its size is read without a check. Only the plain copy uses
// srcRect, and it takes just the left and top of destRect: a 32 x 32 picture with no srcRect and a
// destRect of 10, 20, 100, 100 is copied at its own size to 10, 20. Stretch and tile work from the
// whole picture.
OVU_ERRCODE ovu_ImageBase::Draw(ovu_Surface *dest, tagRECT *destRect, ovu_Surface *picture,
                                tagRECT *srcRect, unsigned long flags)
{
    ovu_Blitter *blitter = ovu_TheBlitter();
    if (!blitter || !destRect)
        return OVU_ERRCODE_BADARGUMENT;
    tagRECT whole = {0, 0, static_cast<int32_t>(picture->Width()),
                     static_cast<int32_t>(picture->Height())};
    switch (m_imageBltType) {
    case OVU_IMAGEBASE_BLTTYPE_STRETCH:
        return blitter->StretchBlt(dest, destRect, picture, &whole, flags);
    case OVU_IMAGEBASE_BLTTYPE_TILE:
        return blitter->TileBlt(dest, destRect, picture, &whole, 0, 0, flags);
    default:
        return blitter->Blt(dest, destRect->left, destRect->top, picture,
                            srcRect ? srcRect : &whole, flags);
    }
}

OVU_ERRCODE ovu_ImageBase::DrawImage(ovu_Surface *dest, tagRECT *destRect, long group,
                                     OVU_IMAGEBASE_SUBSTATE substate, tagRECT *srcRect)
{
    ovu_Image *picture = GetImage(group, substate);
    if (!picture || !picture->TheSurface())
        return OVU_ERRCODE_SUCCESS;
    return Draw(dest, destRect, picture->TheSurface(), srcRect, PictureFlags(m_imageBltFlag));
}

OVU_ERRCODE ovu_ImageBase::DrawImageAlpha(ovu_Surface *destAlpha, tagRECT *destRect, long group,
                                          OVU_IMAGEBASE_SUBSTATE substate, tagRECT *srcRect)
{
    ovu_Image *picture = GetImage(group, substate);
    // No picture at all leaves the alpha plane as it was; only a picture that lacks a plane of its
    // own leads to the opaque fill.
    if (!picture)
        return OVU_ERRCODE_SUCCESS;
    if (!picture->TheAlphaSurface()) {
        ovu_Blitter *blitter = ovu_TheBlitter();
        return blitter ? blitter->ColorBlt(destAlpha, destRect, kOpaque, 0)
                       : OVU_ERRCODE_BADARGUMENT;
    }
    // Only the colour key carries over to the alpha plane. Blend and alphachannel become a plain
    // copy here.
    const unsigned long flags = m_alphaBltFlag == OVU_IMAGEBASE_BLTFLAG_CHROMAKEY
                                    ? OVU_BLTFLAG_CHROMAKEY
                                    : OVU_BLTFLAG_COPY;
    return Draw(destAlpha, destRect, picture->TheAlphaSurface(), srcRect, flags);
}

// Takes effect at the next draw; the table and its pictures are untouched.
OVU_IMAGEBASE_BLTTYPE ovu_ImageBase::SetImageBltType(OVU_IMAGEBASE_BLTTYPE type)
{
    const OVU_IMAGEBASE_BLTTYPE old = m_imageBltType;
    m_imageBltType = type;
    return old;
}

OVU_IMAGEBASE_BLTFLAG ovu_ImageBase::SetImageBltFlag(OVU_IMAGEBASE_BLTFLAG flag)
{
    const OVU_IMAGEBASE_BLTFLAG old = m_imageBltFlag;
    m_imageBltFlag = flag;
    return old;
}

OVU_IMAGEBASE_BLTFLAG ovu_ImageBase::SetAlphaBltFlag(OVU_IMAGEBASE_BLTFLAG flag)
{
    const OVU_IMAGEBASE_BLTFLAG old = m_alphaBltFlag;
    m_alphaBltFlag = flag;
    return old;
}
