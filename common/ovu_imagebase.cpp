/*
 * Keeps a control's pictures in one flat table, five slots per state group, and draws the slot
 * picked by group and sub-state. The constructors and the layout reader all go through InitCommon,
 * which drops the old table and makes an empty one; SetImage then fills the slots. Drawing looks a
 * slot up with GetImage and hands its surface to the UI's blitter, with the blit type choosing the
 * call and the blit flag choosing its flags. Loading, releasing and drawing all depend on the
 * global UI object.
 */
#include "common/ovu_imagebase.h"

#include <cstdio>
#include <cstdlib>
#include <strings.h>

#include "common/ovu_blitter.h"
#include "common/ovu_image.h"
#include "common/ovu_surface.h"
#include "common/ovu_ui.h"
#include "ldl/ldl.h"
#include "ldl/ovu_ldl.h"

// Indexed by sub-state value, so the order must match OVU_IMAGEBASE_SUBSTATE.
const char *const ovu_ImageBase::m_substateLdlKeywords[kNumSubstates] = {
    "image", "activeimage", "focusimage", "activefocusimage", "disabledimage",
};

namespace {

const char kBltTypeKey[] = "imageblttype";
const char kImageFlagKey[] = "imagebltflag";
const char kAlphaFlagKey[] = "alphabltflag";
const char kNumGroupsKey[] = "numimagegroups";
const int kKeyNameSize = 64;
const unsigned int kOpaqueAlpha = 255;

// The pictures are references held on the UI's image cache.
ovu_Image *LoadPicture(char *name)
{
    return g_ui ? g_ui->LoadImage(name) : nullptr;
}

// Empty slots are skipped, and once the UI object is gone nothing is handed back.
void ReleasePicture(ovu_Image *picture)
{
    if (picture && g_ui)
        g_ui->UnloadImage(picture);
}

// Case is ignored; a missing or unknown word means plain copy.
OVU_IMAGEBASE_BLTTYPE ReadBltType(ldl_datablock *block)
{
    const char *word = block->GetString(kBltTypeKey);
    if (word && strcasecmp(word, "stretch") == 0)
        return OVU_IMAGEBASE_BLTTYPE_STRETCH;
    if (word && strcasecmp(word, "tile") == 0)
        return OVU_IMAGEBASE_BLTTYPE_TILE;
    return OVU_IMAGEBASE_BLTTYPE_COPY;
}

OVU_IMAGEBASE_BLTFLAG ReadBltFlag(ldl_datablock *block, const char *key)
{
    const char *word = block->GetString(key);
    if (word && strcasecmp(word, "chromakey") == 0)
        return OVU_IMAGEBASE_BLTFLAG_CHROMAKEY;
    if (word && strcasecmp(word, "blend") == 0)
        return OVU_IMAGEBASE_BLTFLAG_BLEND;
    if (word && strcasecmp(word, "alphachannel") == 0)
        return OVU_IMAGEBASE_BLTFLAG_ALPHACHANNEL;
    return OVU_IMAGEBASE_BLTFLAG_COPY;
}

// Keyword plus group number: sub-state 1 of group 0 gives "activeimage0". The longest keyword has
// 16 characters, so any group number fits the 64-byte buffer.
void KeyName(char *out, int substate, long group)
{
    std::snprintf(out, kKeyNameSize, "%s%ld", ovu_ImageBase::m_substateLdlKeywords[substate], group);
}

}  // namespace

// The members are set before the body runs because InitCommon starts by releasing the current
// table and would otherwise read an unset pointer.
ovu_ImageBase::ovu_ImageBase()
    : m_imageBltType(OVU_IMAGEBASE_BLTTYPE_COPY), m_imageBltFlag(OVU_IMAGEBASE_BLTFLAG_COPY),
      m_alphaBltFlag(OVU_IMAGEBASE_BLTFLAG_COPY), m_numStateImageGroups(0), m_stateImages(nullptr),
      m_imageInitError(0)
{
    m_imageInitError = InitCommon(1, OVU_IMAGEBASE_BLTTYPE_COPY, OVU_IMAGEBASE_BLTFLAG_COPY,
                                  OVU_IMAGEBASE_BLTFLAG_COPY);
}

// The default constructor runs first, so a refused block still leaves one empty group, with the
// error kept for ImageInitError.
ovu_ImageBase::ovu_ImageBase(char *ldlBlock) : ovu_ImageBase()
{
    m_imageInitError = InitCommonLdl(ldlBlock);
}

ovu_ImageBase::ovu_ImageBase(long numGroups, OVU_IMAGEBASE_BLTTYPE type,
                             OVU_IMAGEBASE_BLTFLAG imageFlag, OVU_IMAGEBASE_BLTFLAG alphaFlag)
    : ovu_ImageBase()
{
    m_imageInitError = InitCommon(numGroups, type, imageFlag, alphaFlag);
}

ovu_ImageBase::~ovu_ImageBase()
{
    ReleaseAll();
}

// Clearing the pointer and count together makes a second call do nothing, and makes lookups return
// null until a new table exists.
void ovu_ImageBase::ReleaseAll()
{
    if (m_stateImages)
        for (long i = 0; i < long(m_numStateImageGroups) * kNumSubstates; ++i)
            ReleasePicture(m_stateImages[i]);
    std::free(m_stateImages);
    m_stateImages = nullptr;
    m_numStateImageGroups = 0;
}

// The old pictures go first and the blit settings change even if the allocation then fails. In
// that case the group count stays 0 and SetImage and GetImage return null.
OVU_ERRCODE ovu_ImageBase::InitCommon(long numGroups, OVU_IMAGEBASE_BLTTYPE type,
                                      OVU_IMAGEBASE_BLTFLAG imageFlag,
                                      OVU_IMAGEBASE_BLTFLAG alphaFlag)
{
    ReleaseAll();
    m_imageBltType = type;
    m_imageBltFlag = imageFlag;
    m_alphaBltFlag = alphaFlag;
    if (numGroups <= 0)
        numGroups = 1;
    // Zero-filled, so each slot starts as "no picture".
    m_stateImages = static_cast<ovu_Image **>(
        std::calloc(static_cast<size_t>(numGroups) * kNumSubstates, sizeof(ovu_Image *)));
    if (!m_stateImages)
        return OVU_ERRCODE_NOMEMORY;
    // Set only once the table exists, since this count bounds the indexing into it.
    m_numStateImageGroups = static_cast<int32_t>(numGroups);
    return OVU_ERRCODE_SUCCESS;
}

// Groups counted from the picture keys: up to the first group none of whose
// five keys is present.
long ovu_ImageBase::CountGroups(void *blockPointer) const
{
    ldl_datablock *block = static_cast<ldl_datablock *>(blockPointer);
    char key[kKeyNameSize];
    // Stops at the first gap: with image0 and focusimage1 but no key for group 2 the result is 2,
    // even if image3 exists.
    for (long group = 0;; ++group) {
        bool any = false;
        for (int s = 0; s < kNumSubstates && !any; ++s) {
            KeyName(key, s, group);
            any = block->GetAttributeType(key) != LDL_ATTRIBUTE_NONE;
        }
        if (!any)
            return group;
    }
}

OVU_ERRCODE ovu_ImageBase::InitCommonLdl(char *ldlBlock)
{
    // Refused before anything is released, so the present table and settings survive.
    if (!ovu_Ldl::IsValid(ldlBlock))
        return OVU_ERRCODE_REFUSED;
    ldl_datablock *block = ovu_Ldl::GetLdl()->FindDataBlock(ldlBlock, nullptr);
    // A count of zero or less means the block's own picture keys decide. If there are none,
    // InitCommon still makes one group and the loop below has nothing to fill.
    long groups = block->GetInt(kNumGroupsKey);
    if (groups <= 0)
        groups = CountGroups(block);
    OVU_ERRCODE result = InitCommon(groups, ReadBltType(block), ReadBltFlag(block, kImageFlagKey),
                                    ReadBltFlag(block, kAlphaFlagKey));
    if (result != OVU_ERRCODE_SUCCESS)
        return result;
    char key[kKeyNameSize];
    for (long group = 0; group < groups; ++group)
        for (int s = 0; s < kNumSubstates; ++s) {
            KeyName(key, s, group);
            // The result is not checked: a picture that cannot be loaded leaves its slot empty and
            // the initialisation still succeeds.
            SetImage(block->GetString(key), group, static_cast<OVU_IMAGEBASE_SUBSTATE>(s));
        }
    return OVU_ERRCODE_SUCCESS;
}

// A null name empties the slot. A null result is ambiguous: the slot was empty, the indexes were
// out of range or the load failed. Because the old picture has already been released, the returned
// pointer tells what was there and carries no reference.
ovu_Image *ovu_ImageBase::SetImage(char *name, long group, OVU_IMAGEBASE_SUBSTATE substate)
{
    if (!m_stateImages || group < 0 || group >= m_numStateImageGroups || substate < 0 ||
        substate >= kNumSubstates)
        return nullptr;
    // Groups lie one after another: group 1, focus (2) is slot 1 * 5 + 2 = 7.
    ovu_Image *&entry = m_stateImages[group * kNumSubstates + substate];
    ovu_Image *picture = nullptr;
    if (name) {
        // Loaded before the old picture is released, so a failure can return with the slot
        // untouched.
        picture = LoadPicture(name);
        if (!picture)
            return nullptr;
    }
    ovu_Image *old = entry;
    entry = picture;
    if (old)
        ReleasePicture(old);
    return old;
}

ovu_Image *ovu_ImageBase::GetImage(long group, OVU_IMAGEBASE_SUBSTATE substate) const
{
    if (!m_stateImages || group < 0 || group >= m_numStateImageGroups || substate < 0 ||
        substate >= kNumSubstates)
        return nullptr;
    return m_stateImages[group * kNumSubstates + substate];
}

unsigned long ovu_ImageBase::BltFlagsFor(OVU_IMAGEBASE_BLTFLAG flag)
{
    switch (flag) {
    case OVU_IMAGEBASE_BLTFLAG_CHROMAKEY:
        return OVU_BLTFLAG_CHROMAKEY;
    case OVU_IMAGEBASE_BLTFLAG_BLEND:
        return OVU_BLTFLAG_BLEND;
    case OVU_IMAGEBASE_BLTFLAG_ALPHACHANNEL:
        return OVU_BLTFLAG_ALPHA;
    default:
        return OVU_BLTFLAG_COPY;
    }
}

// The source surface must not be null; both callers check it. Only plain copy honours srcRect, and
// it takes just the left and top of destRect, so the picture keeps its own size. Stretch and tile
// use the whole source and the full destination rectangle.
OVU_ERRCODE ovu_ImageBase::DrawSurface(ovu_Surface *dest, tagRECT *destRect, ovu_Surface *src,
                                       tagRECT *srcRect, unsigned long flags)
{
    ovu_Blitter *blitter = g_ui ? g_ui->TheBlitter() : nullptr;
    if (!blitter || !destRect)
        return OVU_ERRCODE_BADARGUMENT;
    tagRECT whole = {0, 0, static_cast<int32_t>(src->Width()), static_cast<int32_t>(src->Height())};
    switch (m_imageBltType) {
    case OVU_IMAGEBASE_BLTTYPE_STRETCH:
        return blitter->StretchBlt(dest, destRect, src, &whole, flags);
    case OVU_IMAGEBASE_BLTTYPE_TILE:
        return blitter->TileBlt(dest, destRect, src, &whole, 0, 0, flags);
    default:
        return blitter->Blt(dest, destRect->left, destRect->top, src, srcRect ? srcRect : &whole,
                            flags);
    }
}

OVU_ERRCODE ovu_ImageBase::DrawImage(ovu_Surface *dest, tagRECT *destRect, long group,
                                     OVU_IMAGEBASE_SUBSTATE substate, tagRECT *srcRect)
{
    ovu_Image *picture = GetImage(group, substate);
    ovu_Surface *src = picture ? picture->TheSurface() : nullptr;
    // An empty slot counts as success, so controls need not define each sub-state.
    if (!src)
        return OVU_ERRCODE_SUCCESS;
    return DrawSurface(dest, destRect, src, srcRect, BltFlagsFor(m_imageBltFlag));
}

// Draws the picture's alpha surface with the same placement rules as DrawImage. With no picture
// the destination is left as it is.
OVU_ERRCODE ovu_ImageBase::DrawImageAlpha(ovu_Surface *destAlpha, tagRECT *destRect, long group,
                                          OVU_IMAGEBASE_SUBSTATE substate, tagRECT *srcRect)
{
    ovu_Image *picture = GetImage(group, substate);
    if (!picture)
        return OVU_ERRCODE_SUCCESS;
    ovu_Surface *alpha = picture->TheAlphaSurface();
    // A picture without alpha is solid, so the destination rectangle is filled with 255.
    if (!alpha) {
        ovu_Blitter *blitter = g_ui ? g_ui->TheBlitter() : nullptr;
        return blitter ? blitter->ColorBlt(destAlpha, destRect, kOpaqueAlpha, 0)
                       : OVU_ERRCODE_BADARGUMENT;
    }
    // Only chroma key carries over here; blend and alpha channel fall back to copy, unlike in
    // BltFlagsFor.
    unsigned long flags =
        m_alphaBltFlag == OVU_IMAGEBASE_BLTFLAG_CHROMAKEY ? OVU_BLTFLAG_CHROMAKEY : OVU_BLTFLAG_COPY;
    return DrawSurface(destAlpha, destRect, alpha, srcRect, flags);
}

// This and the two setters below return the previous value, so a caller can put it back. The
// change takes effect at the next draw and leaves the pictures alone.
OVU_IMAGEBASE_BLTTYPE ovu_ImageBase::SetImageBltType(OVU_IMAGEBASE_BLTTYPE type)
{
    OVU_IMAGEBASE_BLTTYPE old = m_imageBltType;
    m_imageBltType = type;
    return old;
}

OVU_IMAGEBASE_BLTFLAG ovu_ImageBase::SetImageBltFlag(OVU_IMAGEBASE_BLTFLAG flag)
{
    OVU_IMAGEBASE_BLTFLAG old = m_imageBltFlag;
    m_imageBltFlag = flag;
    return old;
}

OVU_IMAGEBASE_BLTFLAG ovu_ImageBase::SetAlphaBltFlag(OVU_IMAGEBASE_BLTFLAG flag)
{
    OVU_IMAGEBASE_BLTFLAG old = m_alphaBltFlag;
    m_alphaBltFlag = flag;
    return old;
}
