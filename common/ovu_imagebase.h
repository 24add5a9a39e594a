// ovu_ImageBase: the pictures of a control for each of its states (a virtual
// base of ovu_Control). A control has one or more state groups (a button's
// up and down look), each with up to five pictures for the sub-states
// normal, active, focus, active with focus and disabled. Pictures are
// references held on the UI's image cache and handed back when replaced or
// when the control goes. Main thread only.
#pragma once

#include <cstdint>

#include "common/ovu_errcode.h"
#include "host/win32_rect.h"

class ovu_Image;
class ovu_Surface;

enum OVU_IMAGEBASE_BLTTYPE : int32_t {
    OVU_IMAGEBASE_BLTTYPE_COPY = 0,
    OVU_IMAGEBASE_BLTTYPE_STRETCH = 1,
    OVU_IMAGEBASE_BLTTYPE_TILE = 2,
};

enum OVU_IMAGEBASE_BLTFLAG : int32_t {
    OVU_IMAGEBASE_BLTFLAG_COPY = 0,
    OVU_IMAGEBASE_BLTFLAG_CHROMAKEY = 1,
    OVU_IMAGEBASE_BLTFLAG_BLEND = 2,
    OVU_IMAGEBASE_BLTFLAG_ALPHACHANNEL = 3,
};

enum OVU_IMAGEBASE_SUBSTATE : int32_t {
    OVU_IMAGEBASE_SUBSTATE_NORMAL = 0,
    OVU_IMAGEBASE_SUBSTATE_ACTIVE = 1,
    OVU_IMAGEBASE_SUBSTATE_FOCUS = 2,
    OVU_IMAGEBASE_SUBSTATE_ACTIVEFOCUS = 3,
    OVU_IMAGEBASE_SUBSTATE_DISABLED = 4,
};

class ovu_ImageBase {
public:
    static const int kNumSubstates = 5;
    // Layout keywords of the sub-states, in sub-state order.
    static const char *const m_substateLdlKeywords[kNumSubstates];

    // One empty group, copy, no flags.
    ovu_ImageBase();
    // From the layout block; its error is kept, not passed on.
    explicit ovu_ImageBase(char *ldlBlock);
    ovu_ImageBase(long numGroups, OVU_IMAGEBASE_BLTTYPE type, OVU_IMAGEBASE_BLTFLAG imageFlag,
                  OVU_IMAGEBASE_BLTFLAG alphaFlag);
    virtual ~ovu_ImageBase();
    ovu_ImageBase(const ovu_ImageBase &) = delete;
    ovu_ImageBase &operator=(const ovu_ImageBase &) = delete;

    // A group count of 0 becomes 1; 3 when the table cannot be had.
    OVU_ERRCODE InitCommon(long numGroups, OVU_IMAGEBASE_BLTTYPE type,
                           OVU_IMAGEBASE_BLTFLAG imageFlag, OVU_IMAGEBASE_BLTFLAG alphaFlag);
    // -1 when the layout data has no block of that name.
    OVU_ERRCODE InitCommonLdl(char *ldlBlock);

    // Replaces one picture; the replaced one (already handed back) or none.
    // A picture that cannot be loaded keeps the previous one.
    ovu_Image *SetImage(char *name, long group, OVU_IMAGEBASE_SUBSTATE substate);
    ovu_Image *GetImage(long group, OVU_IMAGEBASE_SUBSTATE substate) const;

    // The blitter's result; 0 when there is nothing to draw.
    OVU_ERRCODE DrawImage(ovu_Surface *dest, tagRECT *destRect, long group,
                          OVU_IMAGEBASE_SUBSTATE substate, tagRECT *srcRect);
    OVU_ERRCODE DrawImageAlpha(ovu_Surface *destAlpha, tagRECT *destRect, long group,
                               OVU_IMAGEBASE_SUBSTATE substate, tagRECT *srcRect);

    long NumStateImageGroups() const { return m_numStateImageGroups; }
    OVU_IMAGEBASE_BLTTYPE GetImageBltType() const { return m_imageBltType; }
    OVU_IMAGEBASE_BLTTYPE SetImageBltType(OVU_IMAGEBASE_BLTTYPE type);
    OVU_IMAGEBASE_BLTFLAG GetImageBltFlag() const { return m_imageBltFlag; }
    OVU_IMAGEBASE_BLTFLAG SetImageBltFlag(OVU_IMAGEBASE_BLTFLAG flag);
    OVU_IMAGEBASE_BLTFLAG GetAlphaBltFlag() const { return m_alphaBltFlag; }
    OVU_IMAGEBASE_BLTFLAG SetAlphaBltFlag(OVU_IMAGEBASE_BLTFLAG flag);
    OVU_ERRCODE ImageInitError() const { return m_imageInitError; }

    // Blitter flags for a picture drawn with the given image blit flag.
    static unsigned long BltFlagsFor(OVU_IMAGEBASE_BLTFLAG flag);

private:
    void ReleaseAll();
    long CountGroups(void *block) const;
    OVU_ERRCODE DrawSurface(ovu_Surface *dest, tagRECT *destRect, ovu_Surface *src,
                            tagRECT *srcRect, unsigned long flags);

    OVU_IMAGEBASE_BLTTYPE m_imageBltType;
    OVU_IMAGEBASE_BLTFLAG m_imageBltFlag;
    OVU_IMAGEBASE_BLTFLAG m_alphaBltFlag;
    int32_t m_numStateImageGroups;
    ovu_Image **m_stateImages;
    OVU_ERRCODE m_imageInitError;
};
