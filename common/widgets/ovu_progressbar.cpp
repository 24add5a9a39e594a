/*
 * Turns a current value and a maximum into a segment with two moving ends and paints it along or
 * up the control, in a flat colour or from a picture. Settings come from a layout block or from
 * defaults and pass through InitCommon. Idle converts elapsed milliseconds into value steps for a
 * moving bar, wraps or reverses at the limits and requests a redraw. Drawing then reads the value:
 * CalculateIntervals makes two fractions of it and DrawBar makes pixels of those. The clock and
 * its tick base are file-wide state, not kept per bar.
 */
#include "common/widgets/ovu_progressbar.h"

#include <cmath>
#include <cstdint>
#include <strings.h>

#include "common/core/ovu_animate.h"
#include "common/core/ovu_blitter.h"
#include "common/core/ovu_drawflags.h"
#include "common/core/ovu_image.h"
#include "common/core/ovu_surface.h"
#include "common/core/ovu_ui.h"
#include "host/win32_time.h"
#include "ldl/ldl.h"
#include "ldl/ovu_ldl.h"

namespace {

const char kOrientationKey[] = "orientation";
const char kRedKey[] = "barcolorred";
const char kGreenKey[] = "barcolorgreen";
const char kBlueKey[] = "barcolorblue";
const char kTypeKey[] = "type";
const char kRateKey[] = "valuespersecond";
const char kProgressbarMaxKey[] = "maxvalue";
const char kCurKey[] = "curvalue";
const char kImageKey[] = "barimage";

// The two curves the ends of the moving segment follow, on a 400 x 400 grid.
const tagPOINT kStartCurve[] = {{0, 0}, {100, 25}, {200, 90}, {300, 315}, {400, 400}};
// Both curves share their first and last points, so the segment has no length at either end of the
// range. It is longest in the middle, where the points put its ends at 90 and 310 of 400.
const tagPOINT kEndCurve[] = {{0, 0}, {100, 85}, {200, 310}, {300, 375}, {400, 400}};
const int kCurvePoints = 5;
const double kCurveScale = 400.0;
const double kCurveSpan = kCurvePoints - 1;

uint32_t HostTicks() { return GetTickCount(); }

ovu_ProgressBar::TickSource g_tickSource = &HostTicks;
uint32_t g_tickBase = 0;
bool g_tickBaseRead = false;

// The cast cuts toward zero, so adding 0.5 rounds halves up only for values that are not negative:
// 2.5 gives 3.
long ProgressRoundHalfUp(double v)
{
    return static_cast<long>(v + 0.5);
}

double Clamp01(double v) { return v < 0.0 ? 0.0 : (v > 1.0 ? 1.0 : v); }

ovu_Image *LoadPicture(char *name) { return g_ui && name ? g_ui->LoadImage(name) : nullptr; }

// Without a UI there is no image cache to give the reference back to, so nothing is done.
void ReleasePicture(ovu_Image *image)
{
    if (image && g_ui)
        g_ui->UnloadImage(image);
}

}  // namespace

// Null restores the host clock. The base is dropped because a tick read from one clock means
// nothing when subtracted from another; the next Idle of a moving bar reads a new one.
void ovu_ProgressBar::SetTickSource(TickSource source)
{
    g_tickSource = source ? source : &HostTicks;
    g_tickBaseRead = false;
}

// The defaults are set before the layout is read because InitCommonLdl can return early and leave
// them in force, and because SetBarImage compares and releases m_barImage, which must already be
// null.
ovu_ProgressBar::ovu_ProgressBar(OVU_ERRCODE *err, unsigned long id, char *ldlBlock)
    : ovu_ImageBase(ldlBlock), ovu_TextBase(ldlBlock, nullptr),
      ovu_StateControl(1, err, id, ldlBlock, nullptr, nullptr),
      m_orientation(OVU_PROGRESSBAR_ORIENTATION_HORIZONTAL), m_curValue(0),
      m_maxValue(kDefaultMaximum), m_progressType(OVU_PROGRESSBAR_TYPE_STILL),
      m_valuesPerSecond(kDefaultValuesPerSecond), m_barImage(nullptr),
      m_barColor(kDefaultBarColor)
{
    OVU_ERRCODE result = InitCommonLdl(ldlBlock);
    // An error already reported by the base construction is kept; the layout result is stored only
    // over a success.
    if (err && *err == OVU_ERRCODE_SUCCESS)
        *err = result;
}

ovu_ProgressBar::ovu_ProgressBar(OVU_ERRCODE *err, unsigned long id, long x, long y, long width,
                                 long height)
    : ovu_ImageBase(0, OVU_IMAGEBASE_BLTTYPE_COPY, OVU_IMAGEBASE_BLTFLAG_COPY,
                    OVU_IMAGEBASE_BLTFLAG_COPY),
      ovu_TextBase("", 0), ovu_StateControl(1, err, id, x, y, width, height, nullptr, nullptr),
      m_orientation(OVU_PROGRESSBAR_ORIENTATION_HORIZONTAL), m_curValue(0),
      m_maxValue(kDefaultMaximum), m_progressType(OVU_PROGRESSBAR_TYPE_STILL),
      m_valuesPerSecond(kDefaultValuesPerSecond), m_barImage(nullptr),
      m_barColor(kDefaultBarColor)
{
    InitCommon(OVU_PROGRESSBAR_ORIENTATION_HORIZONTAL, OVU_PROGRESSBAR_TYPE_STILL,
               kDefaultValuesPerSecond, nullptr, kDefaultBarColor, 0, kDefaultMaximum);
}

ovu_ProgressBar::~ovu_ProgressBar()
{
    ReleasePicture(m_barImage);
}

OVU_ERRCODE ovu_ProgressBar::InitCommonLdl(char *ldlBlock)
{
    if (!ovu_Ldl::IsValid(ldlBlock))
        return OVU_ERRCODE_REFUSED;
    ldl_datablock *block = ovu_Ldl::GetLdl()->FindDataBlock(ldlBlock, nullptr);
    if (!block)
        return OVU_ERRCODE_NOBLOCK;
    const char *word = block->GetString(kOrientationKey);
    OVU_PROGRESSBAR_ORIENTATION orientation = word && strcasecmp(word, "vertical") == 0
                                                  ? OVU_PROGRESSBAR_ORIENTATION_VERTICAL
                                                  : OVU_PROGRESSBAR_ORIENTATION_HORIZONTAL;
    unsigned int color = kDefaultBarColor;
    // One integer channel is enough to replace the default colour. Red is the lowest byte: 255,
    // 128, 0 gives 255 + 256 * 128 = 33023, or 0x0080FF.
    if (block->GetAttributeType(kRedKey) == LDL_ATTRIBUTE_INT ||
        block->GetAttributeType(kGreenKey) == LDL_ATTRIBUTE_INT ||
        block->GetAttributeType(kBlueKey) == LDL_ATTRIBUTE_INT)
        color = static_cast<unsigned int>(block->GetInt(kRedKey) + 256 * block->GetInt(kGreenKey) +
                                          65536 * block->GetInt(kBlueKey));
    word = block->GetString(kTypeKey);
    OVU_PROGRESSBAR_TYPE type = OVU_PROGRESSBAR_TYPE_STILL;
    // No type word leaves the bar still; a word other than "backandforth", compared without regard
    // to case, makes it cycle.
    if (word)
        type = strcasecmp(word, "backandforth") == 0 ? OVU_PROGRESSBAR_TYPE_BACKANDFORTH
                                                     : OVU_PROGRESSBAR_TYPE_CYCLING;
    long rate = kDefaultValuesPerSecond;
    // Presence is tested rather than the value, so a rate of 0 in the layout is kept and does not
    // turn into the default.
    if (block->GetAttributeType(kRateKey) != LDL_ATTRIBUTE_NONE)
        rate = block->GetInt(kRateKey);
    return InitCommon(orientation, type, rate, const_cast<char *>(block->GetString(kImageKey)), color,
                      block->GetInt(kCurKey), block->GetInt(kProgressbarMaxKey));
}

OVU_ERRCODE ovu_ProgressBar::InitCommon(OVU_PROGRESSBAR_ORIENTATION orientation,
                                        OVU_PROGRESSBAR_TYPE type, long valuesPerSecond,
                                        char *barImage, unsigned int barColor, long current,
                                        long maximum)
{
    m_orientation = orientation;
    m_progressType = type;
    m_valuesPerSecond = static_cast<int32_t>(valuesPerSecond);
    // A value below 0 is one SetCurValue refuses; taken from a damaged layout
    // it also let a maximum of -1 through, and a moving bar then wrapped
    // around a span of nothing. It starts at 0 instead.
    if (current < 0)
        current = 0;
    m_curValue = static_cast<int32_t>(current);
    // Compared with the corrected current value, so a layout with 0 for both gets a maximum of 100
    // and the division in CalculateIntervals has a usable divisor.
    m_maxValue = static_cast<int32_t>(maximum > current ? maximum : kDefaultMaximum);
    SetBarImage(barImage);
    SetBarColor(barColor);
    return OVU_ERRCODE_SUCCESS;
}

void ovu_ProgressBar::RequestRedraw()
{
    ShouldDraw(OVU_DRAWFLAG_UPDATE);
}

OVU_PROGRESSBAR_ORIENTATION ovu_ProgressBar::SetOrientation(OVU_PROGRESSBAR_ORIENTATION orientation)
{
    OVU_PROGRESSBAR_ORIENTATION old = m_orientation;
    m_orientation = orientation;
    RequestRedraw();
    return old;
}

OVU_PROGRESSBAR_TYPE ovu_ProgressBar::SetProgressType(OVU_PROGRESSBAR_TYPE type)
{
    OVU_PROGRESSBAR_TYPE old = m_progressType;
    m_progressType = type;
    return old;
}

long ovu_ProgressBar::SetValuesPerSecond(long rate)
{
    long old = m_valuesPerSecond;
    m_valuesPerSecond = static_cast<int32_t>(rate);
    return old;
}

// Requests no redraw, unlike SetOrientation: the colour is read at the next DrawBar.
unsigned int ovu_ProgressBar::SetBarColor(unsigned int color)
{
    unsigned int old = m_barColor;
    m_barColor = color;
    return old;
}

long ovu_ProgressBar::SetCurValue(long value)
{
    if (value < 0 || value > m_maxValue)
        return OVU_ERRCODE_BADARGUMENT;
    long old = m_curValue;
    m_curValue = static_cast<int32_t>(value);
    RequestRedraw();
    return old;
}

// A maximum of 0 would leave the bar's fractions undefined: refused too.
long ovu_ProgressBar::SetMaxValue(long value)
{
    if (value < m_curValue || value <= 0)
        return OVU_ERRCODE_BADARGUMENT;
    long old = m_maxValue;
    m_maxValue = static_cast<int32_t>(value);
    RequestRedraw();
    return old;
}

ovu_Image *ovu_ProgressBar::SetBarImage(char *name)
{
    ovu_Image *image = nullptr;
    if (name) {
        image = LoadPicture(name);
        // The new picture is loaded before the old one is released, so a failed load leaves the
        // bar's present picture in place.
        if (!image)
            return nullptr;
    }
    if (image == m_barImage) {
        // The cache counted one more user of the same picture.
        ReleasePicture(image);
        return nullptr;
    }
    ovu_Image *old = m_barImage;
    m_barImage = image;
    ReleasePicture(old);
    return old;
}

// ---- intervals and drawing --------------------------------------------------------------

OVU_ERRCODE ovu_ProgressBar::CalculateIntervals(double *start, double *end)
{
    // Held to [0, 4] so that a value beyond the maximum draws as a full run.
    double t = m_maxValue > 0 ? kCurveSpan * m_curValue / m_maxValue : 0.0;
    // t counts curve points, from 0 at the first to 4 at the last. A value of 50 out of 100 gives
    // t = 2, the middle points, whose heights 90 and 310 stand for the fractions 0.225 and 0.775.
    tagPOINT p;
    ovu_Animate::Hermite(&p, t, kStartCurve, kCurvePoints);
    if (start)
        *start = p.y / kCurveScale;
    ovu_Animate::Hermite(&p, t, kEndCurve, kCurvePoints);
    if (end)
        *end = p.y / kCurveScale;
    return OVU_ERRCODE_SUCCESS;
}

OVU_ERRCODE ovu_ProgressBar::DrawBar(ovu_Surface *surface, tagRECT *rect)
{
    ovu_Blitter *blitter = g_ui ? g_ui->TheBlitter() : nullptr;
    if (!surface || !rect || !blitter)
        return OVU_ERRCODE_BADARGUMENT;
    double start = 0.0, end = 0.0;
    CalculateIntervals(&start, &end);
    // CalculateIntervals is virtual and a curve may overshoot its points, so both fractions are
    // held to [0, 1] here to keep the bar inside the rectangle. Ends that cross collapse into an
    // empty bar instead of a negative length.
    start = Clamp01(start);
    end = Clamp01(end);
    if (end < start)
        start = end;
    ovu_Surface *picture = m_barImage ? m_barImage->TheSurface() : nullptr;
    if (m_orientation != OVU_PROGRESSBAR_ORIENTATION_VERTICAL) {
        long length = rect->right - rect->left;
        // With a length of 200 and fractions 0.225 and 0.775, a is 45 and b is 155, so the bar
        // covers 110 pixels starting 45 from the left.
        long a = ProgressRoundHalfUp(start * length), b = ProgressRoundHalfUp(end * length);
        if (picture) {
            long w = picture->Width();
            // The source columns use the same fractions, but of the picture's own width, so the
            // part shown moves through the picture as the value changes.
            tagRECT src = {static_cast<int32_t>(ProgressRoundHalfUp(start * w)), 0,
                           static_cast<int32_t>(ProgressRoundHalfUp(end * w)), static_cast<int32_t>(picture->Height())};
            return blitter->Blt(surface, rect->left + a, rect->top, picture, &src, OVU_BLTFLAG_COPY);
        }
        tagRECT bar = {static_cast<int32_t>(rect->left + a), rect->top,
                       static_cast<int32_t>(rect->left + b), rect->bottom};
        return blitter->ColorBlt(surface, &bar, m_barColor, 0);
    }
    // A vertical bar is measured upward from the bottom edge, so b, the farther end, gives the top
    // of the bar: fractions 0.225 and 0.775 of a height of 200 fill from bottom - 155 to bottom -
    // 45.
    long length = rect->bottom - rect->top;
    long a = ProgressRoundHalfUp(start * length), b = ProgressRoundHalfUp(end * length);
    if (picture) {
        // The rows are counted from the picture's top, b - a of them, whatever the bar's position.
        tagRECT src = {0, 0, static_cast<int32_t>(picture->Width()),
                       static_cast<int32_t>(b - a)};
        return blitter->Blt(surface, rect->left, rect->bottom - b, picture, &src, OVU_BLTFLAG_COPY);
    }
    tagRECT bar = {rect->left, static_cast<int32_t>(rect->bottom - b), rect->right,
                   static_cast<int32_t>(rect->bottom - a)};
    return blitter->ColorBlt(surface, &bar, m_barColor, 0);
}

// ---- animation ---------------------------------------------------------------------------

OVU_ERRCODE ovu_ProgressBar::Idle()
{
    if (m_progressType == OVU_PROGRESSBAR_TYPE_STILL)
        return OVU_ERRCODE_SUCCESS;
    if (!g_tickBaseRead) {
        g_tickBase = g_tickSource();
        g_tickBaseRead = true;
    }
    // Unsigned 32-bit subtraction stays right when the tick count wraps past its top: a base of
    // 0xFFFFFFF0 and a reading of 0x10 give 32.
    int64_t elapsed = static_cast<uint32_t>(g_tickSource() - g_tickBase);
    int64_t steps = elapsed * m_valuesPerSecond / 1000;
    // The base is left alone while less than one whole step has passed, so short passes add up. At
    // 50 values a second, 16 ms gives 800 / 1000 = 0 and waits; 20 ms gives 1. A rate of 0 always
    // leaves here.
    if (steps == 0)
        return OVU_ERRCODE_SUCCESS;
    int64_t current = m_curValue + steps;
    if (current < 0 || current > m_maxValue) {
        // The range 0 to maximum holds maximum + 1 values, and the division rounds down for
        // negative values too, so any overshoot lands back inside. With a maximum of 100, 103
        // becomes 2 and -3 becomes 98.
        int64_t span = int64_t(m_maxValue) + 1;
        int64_t wraps = current >= 0 ? current / span : -((-current + span - 1) / span);
        current -= wraps * span;
        if (m_progressType == OVU_PROGRESSBAR_TYPE_BACKANDFORTH) {
            // Mirroring turns the wrapped value into a rebound: 103 wrapped to 2 becomes 98, and
            // -3 wrapped to 98 becomes 2. The sign of the rate turns with it, so the next steps
            // lead away from that end.
            current = m_maxValue - current;
            // The turn of the slowest negative rate a layout can give has no
            // positive twin in 32 bits: it turns to the fastest positive one.
            m_valuesPerSecond = m_valuesPerSecond == INT32_MIN ? INT32_MAX : -m_valuesPerSecond;
        }
    }
    m_curValue = static_cast<int32_t>(current);
    g_tickBase = g_tickSource();
    RequestRedraw();
    return OVU_ERRCODE_SUCCESS;
}
