// ovu_ImageBase: the pictures of a control for each of its states. A control
// has one or more state groups (a button's up and down look), each with up
// to five pictures for the sub-states normal, active, focus, active with
// focus and disabled; this class loads them by name through the UI's image
// cache and draws the chosen one, or its alpha plane, with the blit type and
// flags from the layout file. The pictures are references held on the cache.
// Main thread only.
#pragma once

#include "common/core/ovu_base.h"
#include "host/win32_rect.h"

class ovu_Image;
class ovu_Surface;

enum OVU_IMAGEBASE_BLTTYPE {
    OVU_IMAGEBASE_BLTTYPE_COPY = 0,
    OVU_IMAGEBASE_BLTTYPE_STRETCH = 1,
    OVU_IMAGEBASE_BLTTYPE_TILE = 2,
};

enum OVU_IMAGEBASE_BLTFLAG {
    OVU_IMAGEBASE_BLTFLAG_COPY = 0,
    OVU_IMAGEBASE_BLTFLAG_CHROMAKEY = 1,
    OVU_IMAGEBASE_BLTFLAG_BLEND = 2,
    OVU_IMAGEBASE_BLTFLAG_ALPHACHANNEL = 3,
};

enum OVU_IMAGEBASE_SUBSTATE {
    OVU_IMAGEBASE_SUBSTATE_NORMAL = 0,
    OVU_IMAGEBASE_SUBSTATE_ACTIVE = 1,
    OVU_IMAGEBASE_SUBSTATE_FOCUS = 2,
    OVU_IMAGEBASE_SUBSTATE_ACTIVEFOCUS = 3,
    OVU_IMAGEBASE_SUBSTATE_DISABLED = 4,
    OVU_IMAGEBASE_SUBSTATES = 5,
};

class ovu_ImageBase {
public:
    // From the layout block of that name (its result is not passed on).
    explicit ovu_ImageBase(char *ldlBlock);
    ovu_ImageBase(long numGroups, OVU_IMAGEBASE_BLTTYPE type, OVU_IMAGEBASE_BLTFLAG imageFlag,
                  OVU_IMAGEBASE_BLTFLAG alphaFlag);
    virtual ~ovu_ImageBase();
    ovu_ImageBase(const ovu_ImageBase &) = delete;
    ovu_ImageBase &operator=(const ovu_ImageBase &) = delete;

    // A group count of 0 becomes 1; 3 when the table cannot be made.
    OVU_ERRCODE InitCommon(long numGroups, OVU_IMAGEBASE_BLTTYPE type,
                           OVU_IMAGEBASE_BLTFLAG imageFlag, OVU_IMAGEBASE_BLTFLAG alphaFlag);
    // -1 when there is no such layout block.
    OVU_ERRCODE InitCommonLdl(char *ldlBlock);

    // Replaces one picture (a null name clears it); returns the picture it
    // replaced, already handed back to the cache, or null. A picture that
    // cannot be loaded leaves the old one in place.
    ovu_Image *SetImage(char *name, long group, OVU_IMAGEBASE_SUBSTATE substate);
    ovu_Image *GetImage(long group, OVU_IMAGEBASE_SUBSTATE substate) const;
    long NumStateImageGroups() const { return m_numStateImageGroups; }

    // The blitter's result; 0 when there is nothing to draw.
    OVU_ERRCODE DrawImage(ovu_Surface *dest, tagRECT *destRect, long group,
                          OVU_IMAGEBASE_SUBSTATE substate, tagRECT *srcRect);
    // The picture's alpha plane; a picture without one makes destRect opaque.
    OVU_ERRCODE DrawImageAlpha(ovu_Surface *destAlpha, tagRECT *destRect, long group,
                               OVU_IMAGEBASE_SUBSTATE substate, tagRECT *srcRect);

    OVU_IMAGEBASE_BLTTYPE GetImageBltType() const { return m_imageBltType; }
    OVU_IMAGEBASE_BLTTYPE SetImageBltType(OVU_IMAGEBASE_BLTTYPE type);
    OVU_IMAGEBASE_BLTFLAG GetImageBltFlag() const { return m_imageBltFlag; }
    OVU_IMAGEBASE_BLTFLAG SetImageBltFlag(OVU_IMAGEBASE_BLTFLAG flag);
    OVU_IMAGEBASE_BLTFLAG GetAlphaBltFlag() const { return m_alphaBltFlag; }
    OVU_IMAGEBASE_BLTFLAG SetAlphaBltFlag(OVU_IMAGEBASE_BLTFLAG flag);

    static const char *const m_substateLdlKeywords[OVU_IMAGEBASE_SUBSTATES];

private:
    bool InTable(long group, long substate) const;
    OVU_ERRCODE Draw(ovu_Surface *dest, tagRECT *destRect, ovu_Surface *picture, tagRECT *srcRect,
                     unsigned long flags);
    void ReleaseAll();

    OVU_IMAGEBASE_BLTTYPE m_imageBltType;
    OVU_IMAGEBASE_BLTFLAG m_imageBltFlag;
    OVU_IMAGEBASE_BLTFLAG m_alphaBltFlag;
    long m_numStateImageGroups;
    ovu_Image **m_stateImages;
};
