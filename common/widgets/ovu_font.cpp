/*
 * Turns a dotted text descriptor into the arguments for CreateFont and holds the resulting handle.
 * Parsing and handle creation are separate steps: a new descriptor changes the stored values, but
 * the handle stays as it was until Load runs again. Load and InitCommon both release through
 * Unload, so one object holds at most one handle.
 */
#include "common/widgets/ovu_font.h"

#include <cstdio>
#include <cstring>

namespace {

const int kFieldCount = 14;
const int kFontCopyMax = 260;

}  // namespace

ovu_Font::ovu_Font() : m_descriptor(), m_font(nullptr), m_faceName()
{
    InitCommon(nullptr);
}

ovu_Font::ovu_Font(OVU_ERRCODE *err, char *descriptor) : m_descriptor(), m_font(nullptr), m_faceName()
{
    OVU_ERRCODE result = InitCommon(descriptor);
    if (err)
        *err = result;
}

ovu_Font::~ovu_Font()
{
    Unload();
}

OVU_ERRCODE ovu_Font::InitCommon(char *descriptor)
{
    // Reads m_font, so both constructors null it in their initializer lists before calling here.
    Unload();
    m_height = m_width = m_escapement = m_orientation = m_weight = 0;
    m_italic = m_underline = m_strikeOut = m_charSet = 0;
    m_outputPrecision = m_clipPrecision = m_quality = m_pitchAndFamily = 0;
    m_faceName[0] = '\0';
    return SetDescriptor(descriptor);
}

OVU_ERRCODE ovu_Font::SetDescriptor(char *descriptor)
{
    m_descriptor[0] = '\0';
    if (!descriptor)
        return OVU_ERRCODE_BADARGUMENT;
    // Text beyond 260 characters is cut, which shortens the face name at its end.
    std::snprintf(m_descriptor, kFontCopyMax + 1, "%s", descriptor);
    return SetVariablesFromDescriptor();
}

OVU_ERRCODE ovu_Font::SetVariablesFromDescriptor()
{
    int height, width, escapement, orientation, weight;
    unsigned italic, underline, strikeOut, charSet, outputPrecision, clipPrecision, quality, pitchAndFamily;
    char face[kDescriptorSize];
    // Scans into locals so that a failed parse leaves the members alone.
    // "-12.0.0.0.400.0.0.0.0.0.0.0.0.Arial" gives n = 14; without the face it gives 13 and is
    // refused. The face runs to a tab or newline, so it may contain spaces and dots.
    int n = std::sscanf(m_descriptor, "%d.%d.%d.%d.%d.%u.%u.%u.%u.%u.%u.%u.%u.%260[^\t\n]", &height, &width,
                        &escapement, &orientation, &weight, &italic, &underline, &strikeOut, &charSet,
                        &outputPrecision, &clipPrecision, &quality, &pitchAndFamily, face);
    if (n < kFieldCount)
        return OVU_ERRCODE_BADARGUMENT;
    m_height = height;
    m_width = width;
    m_escapement = escapement;
    m_orientation = orientation;
    m_weight = weight;
    m_italic = italic;
    m_underline = underline;
    m_strikeOut = strikeOut;
    m_charSet = charSet;
    m_outputPrecision = outputPrecision;
    m_clipPrecision = clipPrecision;
    m_quality = quality;
    m_pitchAndFamily = pitchAndFamily;
    std::memcpy(m_faceName, face, sizeof m_faceName);
    return OVU_ERRCODE_SUCCESS;
}

OVU_ERRCODE ovu_Font::Load()
{
    Unload();
    m_font = CreateFont(m_height, m_width, m_escapement, m_orientation, m_weight, m_italic, m_underline,
                        m_strikeOut, m_charSet, m_outputPrecision, m_clipPrecision, m_quality, m_pitchAndFamily,
                        m_faceName);
    return m_font ? OVU_ERRCODE_SUCCESS : OVU_ERRCODE_FAILED;
}

OVU_ERRCODE ovu_Font::Unload()
{
    if (m_font) {
        DeleteObject(m_font);
        m_font = nullptr;
    }
    return OVU_ERRCODE_SUCCESS;
}
