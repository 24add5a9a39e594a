// ovu_Font: a font of the host's Win32-style layer, named by a descriptor
// of its thirteen creation values and face name separated by "." (as
// "%d.%d.%d.%d.%d.%u.%u.%u.%u.%u.%u.%u.%u.<face>"). It makes or releases the
// host font handle on request and owns it. UI thread only.
#pragma once

#include "common/core/ovu_base.h"
#include "host/win32_font.h"

class ovu_Font : public ovu_Base {
public:
    static const int kDescriptorSize = 261;

    ovu_Font();
    ovu_Font(OVU_ERRCODE *err, char *descriptor);
    ~ovu_Font() override;
    ovu_Font(const ovu_Font &) = delete;
    ovu_Font &operator=(const ovu_Font &) = delete;

    // Clears the handle and values, then SetDescriptor.
    OVU_ERRCODE InitCommon(char *descriptor);
    // 4 for null or a descriptor without all fourteen fields (values kept).
    OVU_ERRCODE SetDescriptor(char *descriptor);
    OVU_ERRCODE SetFilename(char *descriptor) { return SetDescriptor(descriptor); }
    OVU_ERRCODE SetVariablesFromDescriptor();
    const char *GetDescriptor() const { return m_descriptor; }
    const char *GetFilename() const { return m_descriptor; }
    HFONT GetHFONT() const { return m_font; }

    // 0 when the host made a handle, 1 when it did not.
    OVU_ERRCODE Load();
    OVU_ERRCODE Unload();

    int Height() const { return m_height; }
    int Weight() const { return m_weight; }
    const char *FaceName() const { return m_faceName; }

private:
    char m_descriptor[kDescriptorSize];
    HFONT m_font;
    int m_height;
    int m_width;
    int m_escapement;
    int m_orientation;
    int m_weight;
    unsigned int m_italic;
    unsigned int m_underline;
    unsigned int m_strikeOut;
    unsigned int m_charSet;
    unsigned int m_outputPrecision;
    unsigned int m_clipPrecision;
    unsigned int m_quality;
    unsigned int m_pitchAndFamily;
    char m_faceName[kDescriptorSize];
};
