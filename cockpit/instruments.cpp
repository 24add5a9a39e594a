/*
 * Draws cockpit instruments as flat shapes and text on the screen and steps their damage, colour
 * and fade state. The free functions turn boxes, brackets and meshes into vertices already in
 * screen coordinates; CInstrument calls them with its own colour and depth, and CInstrumentManager
 * passes calls on to the instruments in its list. Drawing follows a fixed order: choose the
 * material and render mode, reserve vertices from the camera, fill them, then hand them over with
 * a check call. The HUD colour, level and strings are globals, and the drawing code also relies on
 * the global font, camera and mesh cache.
 */
#include "cockpit/instruments.h"

#include "cockpit/font.h"
#include "cockpit/instrument_draw.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include "math3d/d3dtlvertex.h"
#include "gameobjs/world/world.h"
#include "render/bounds.h"
#include "render/camera.h"
#include "render/face_material.h"
#include "render/mesh.h"
#include "sound/c3dnoise.h"
#include "util/mesh_cache.h"

// The seven HUD colours "HUD Color" steps through (the first is the HUD's
// own white); the last entry is spare.
unsigned char Hud[HUD_COLOR_COUNT][4] = {{255, 255, 255, 192}, {0, 255, 0, 192},   {255, 176, 0, 192},
                                         {0, 255, 255, 192},   {255, 80, 80, 192}, {255, 255, 0, 192},
                                         {128, 176, 255, 192}, {255, 255, 255, 192}};
int HudColor = HUD_COLOR_DEFAULT;
int HudLevel = 0;

void Reset_Hud_State()
{
    HudColor = HUD_COLOR_DEFAULT;
    HudLevel = 0;
}
// Static storage starts as all null pointers, so Hud_Text gives "" for each entry until one is
// filled in.
char *UserHudStrings[USER_HUD_STRING_COUNT];
bool hud_text_initialized = false;

void Instrument_Viewport_Size(int &w, int &h)
{
    w = 640;
    h = 480;
    if (Global_Camera) {
        // Both edges belong to the viewport, hence the + 1: columns 0 to 639 give a width of 640.
        w = static_cast<int>(Global_Camera->Vp_x1 - Global_Camera->Vp_x0 + 1);
        h = static_cast<int>(Global_Camera->Vp_y1 - Global_Camera->Vp_y0 + 1);
    }
}

// The index is tested before the table is read, so a negative or too large entry gives "" as a
// null one does. The result is the table's own pointer, not a copy, and is valid only as long as
// that string.
const char *Hud_Text(int entry)
{
    const bool known = entry >= 0 && entry < USER_HUD_STRING_COUNT && UserHudStrings[entry];
    return known ? UserHudStrings[entry] : "";
}

namespace {

// Render modes of screen polygons: textured (alpha test, blend, no depth
// writes, no fog), flat and blended, and a flat triangle.
constexpr unsigned INSTRUMENT_TEXTURED_2D = 53, INSTRUMENT_FLAT_2D = 36, RENDER_TRIANGLE_2D = 4;
// Reservation flags of an indexed rectangle, and the clip modes of
// Check_In_Polygon: clip in 2D, project 2D.
constexpr int INSTRUMENT_INDEXED_QUAD = 3;
constexpr int INSTRUMENT_CLIP_2D = 1, INSTRUMENT_PROJECT_2D = 3;
// In a Direct3D transformed vertex the alpha of the specular colour carries the fog factor; 255
// there means no fog, and the zero colour bytes add no highlight.
constexpr uint32_t SPECULAR_2D = 0xFF000000u;
constexpr float INSTRUMENT_LABEL_SIZE = 0.8f;
constexpr uint32_t LABEL_RED = 0xFF;
// The damage label blinks once (on, off) and then stays on; after this
// long damaged it is simply shown.
constexpr float BLINK_PHASE = 0.1f, BLINK_END = 5.0f;
// Efficiencies above FULL_EFFICIENCY are snapped to exactly 1, so a value just short of full
// through rounding counts as full.
constexpr float FULL_EFFICIENCY = 0.99999f, REDUCED_SHARE = 0.25f;
constexpr float INSTRUMENT_BRACKET_ARM = 2;

// A counted reference for a panel that keeps the font it is given.
CFont *Instrument_Hold_Font(CFont *font)
{
    if (font)
        font->Add_Ref();
    return font;
}

void Fill_2D_Vertex(_D3DTLVERTEX &v, float x, float y, float z, uint32_t color, float u, float t)
{
    v.sx = x;
    v.sy = y;
    v.sz = z;
    // The position is already in pixels, so a reciprocal w of 1 at each corner leaves it without
    // perspective and the texture is stretched evenly.
    v.rhw = 1;
    v.color = color;
    v.specular = SPECULAR_2D;
    v.tu = u;
    v.tv = t;
    v.tw = 0;
}

}   // namespace

float Instrument_Screen_Depth(Camera_Class &camera)
{
    return camera.Min_Depth != 0 ? 1.0f / camera.Min_Depth : 0.0f;
}

// Four screen corners (the two of the first edge, then the two facing them)
// as one indexed pair of triangles (0, 1, 2), (1, 2, 3) when the camera
// draws indexed, else as one polygon round the corners.
void Instrument_Emit_Quad(Camera_Class &camera, const float xs[4], const float ys[4], float depth,
                          const uint32_t colors[4], const UV_PAIR *uv)
{
    _D3DTLVERTEX *v = nullptr;
    // Primitive mode 0 is the indexed one. The same test decides the reservation, the corner order
    // and the check calls below, and these three have to agree.
    const bool indexed = camera.Get_Primitive_Mode() == 0;
    if (indexed)
        v = static_cast<_D3DTLVERTEX *>(camera.Reserve_Indexed_Poly(4, 2, INSTRUMENT_INDEXED_QUAD));
    else
        v = static_cast<_D3DTLVERTEX *>(camera.Reserve_Polygon());
    // Without room for the vertices the quad is dropped, and no check call may follow because
    // nothing was filled.
    if (!v)
        return;
    // A polygon goes round its corners: the last two swap places.
    const int order[4] = {0, 1, indexed ? 2 : 3, indexed ? 3 : 2};
    for (int i = 0; i < 4; ++i) {
        const int c = order[i];
        // Position, colour and texture coordinate are all looked up by the corner c, not the slot
        // i, so they stay together when the order changes. Without uv the coordinates are 0.
        Fill_2D_Vertex(v[i], xs[c], ys[c], depth, colors[c], uv ? uv[c].u : 0.0f, uv ? uv[c].v : 0.0f);
    }
    if (indexed) {
        camera.Check_Indexed_Polygon(0, 1, 2);
        camera.Check_Indexed_Polygon(1, 2, 3);
        camera.Check_In_Polygon(4, INSTRUMENT_PROJECT_2D, 1);
    } else {
        camera.Check_In_Polygon(4, INSTRUMENT_CLIP_2D, 1);
    }
}

namespace {

// The box's corners, reserved under the render state already chosen.
void Emit_Screen_Box(Camera_Class &camera, const BBOX &box, float depth, uint32_t color, const UV_PAIR *uv)
{
    // The corners run down the left side, then down the right: (x0,y0), (x0,y1), (x1,y0), (x1,y1).
    // Callers' uv arrays must use this order. As a polygon the last two are swapped, which gives a
    // closed outline instead of a crossed one.
    const float xs[4] = {float(box.x0), float(box.x0), float(box.x1), float(box.x1)};
    const float ys[4] = {float(box.y0), float(box.y1), float(box.y0), float(box.y1)};
    const uint32_t colors[4] = {color, color, color, color};
    Instrument_Emit_Quad(camera, xs, ys, depth, colors, uv);
}

}   // namespace

void Instrument_Screen_Box(Camera_Class &camera, const BBOX &box, float depth, uint32_t color, FACE_MATERIAL *material,
                           const UV_PAIR *uv)
{
    // This call only selects the material and mode; it has to come before Emit_Screen_Box, which
    // reserves the vertices under whatever state is current. No material means a flat box.
    camera.Reserve_Polygon(material, material ? INSTRUMENT_TEXTURED_2D : INSTRUMENT_FLAT_2D);
    Emit_Screen_Box(camera, box, depth, color, uv);
}

void Instrument_Screen_Backing(Camera_Class &camera, const BBOX &box, uint32_t color)
{
    camera.Reserve_Polygon(nullptr, INSTRUMENT_FLAT_2D | MATERIAL_NO_DEPTH_WRITE);
    Emit_Screen_Box(camera, box, Instrument_Screen_Depth(camera), color, nullptr);
}

// Scales each colour byte by eighths / 8, rounding down, and makes the result opaque whatever
// alpha came in: 0xC0FFFFFF at 4 eighths gives 255 * 4 / 8 = 127 per byte, so 0xFF7F7F7F. Keep
// eighths within 0 to 8; a larger value can push a byte past 255 and into its neighbour.
uint32_t Instrument_Dimmed(uint32_t color, uint32_t eighths)
{
    uint32_t dimmed = 0xFF000000u;
    for (int shift = 0; shift < 24; shift += 8)
        dimmed |= ((color >> shift & 0xFFu) * eighths / 8) << shift;
    return dimmed;
}

// Draws a one pixel wide upright with a short arm at its top and bottom. p.x and p.y are the top
// of the upright and p.z is its height, not a depth.
void Instrument_Bracket(Camera_Class &camera, const Vector_3D_Class &p, double arm, float depth, uint32_t color,
                        bool flip)
{
    if (flip)
        arm = -arm;
    const BBOX bar{p.x, p.y, 0, p.x + 1, p.y + p.z, 0};
    // A flipped arm is negative, so min and max keep x0 at or below x1: at p.x 100 with arm 2 the
    // arms cover 100 to 102, or 98 to 100 when flipped.
    const BBOX upper{std::min(p.x, p.x + arm), p.y, 0, std::max(p.x, p.x + arm), p.y + 1, 0};
    const BBOX lower{std::min(p.x, p.x + arm), p.y + p.z, 0, std::max(p.x, p.x + arm), p.y + p.z + 1, 0};
    for (const BBOX *part : {&bar, &upper, &lower})
        Instrument_Screen_Box(camera, *part, depth, color, nullptr, nullptr);
}

CInstrument::CInstrument() : Hierarchy_Object_Class(nullptr) {}

// The font passed in already carries a reference for this object, while the global font is shared
// and needs one added; the destructor releases exactly one either way. Both may be null, and then
// no label is drawn.
CInstrument::CInstrument(const char *meshName, unsigned width_, unsigned height_, CFont *font_)
    : Hierarchy_Object_Class(meshName), width(width_), height(height_),
      font(font_ ? font_ : Instrument_Hold_Font(GlobalFont))
{
    // The label starts at the point (width, height), so these sizes also act as a screen position.
    labelPos[0] = static_cast<int>(width_);
    labelPos[1] = static_cast<int>(height_);
    if (meshName && Mesh_Cache) {
        char name[128];
        snprintf(name, sizeof name, "%s", meshName);
        // The item is released whether or not it has a mesh, so the reference from the lookup does
        // not outlive this block.
        if (SIX_Mesh_Class *item = Mesh_Cache->Use_Item(name)) {
            if (item->Mesh)
                Add_Object(item->Mesh);
            item->Release();
        }
    }
}

CInstrument::~CInstrument()
{
    if (font)
        font->Release();
    for (C3DNoise *&sound : sounds)
        if (sound) {
            sound->Release();
            sound = nullptr;
        }
}

// Text beyond 23 characters is cut to fit the 24 byte buffer with its terminator; null clears the
// label.
void CInstrument::Set_Label(const char *text)
{
    snprintf(label, sizeof label, "%s", text ? text : "");
}

uint32_t CInstrument::GetInstrumentColor() const
{
    // Each byte is widened before shifting, since an alpha of 128 or more shifted by 24 would not
    // fit a signed int. Amber (255, 176, 0, 192) becomes 0xC000B0FF.
    return static_cast<uint32_t>(instrumentColor[3]) << 24 | static_cast<uint32_t>(instrumentColor[2]) << 16 |
           static_cast<uint32_t>(instrumentColor[1]) << 8 | instrumentColor[0];
}

void CInstrument::Submit_Geometry(Matrix_3D_Class &, Camera_Class &camera)
{
    if (!damaged || !font || !blinkVisible)
        return;
    // Only the alpha comes from the instrument colour, so the label stays red and follows the
    // opacity of a scene fade.
    const uint32_t red = static_cast<uint32_t>(instrumentColor[3]) << 24 | LABEL_RED;
    // The label goes in as an argument to "%s", so a percent sign in it is printed and not read as
    // a format.
    font->TextDisplay(camera, static_cast<unsigned>(labelPos[0]), static_cast<unsigned>(labelPos[1]), red, INSTRUMENT_LABEL_SIZE,
                      "%s", label);
}

// Steps the label through on, off and on again. With dt = 0.04 the on time passes 0.1 after three
// frames (0.12), then three frames are hidden, then the last branch shows it. That branch clears
// only blinkOnTime; blinkOffTime stays above the limit, so the hidden phase is not entered again.
void CInstrument::PostSimulate(Matrix_3D_Class &, double dt)
{
    if (!damaged)
        return;
    if (damagedTime >= BLINK_END) {
        blinkVisible = true;
        return;
    }
    if (blinkOnTime <= BLINK_PHASE) {
        blinkVisible = true;
        blinkOnTime += static_cast<float>(dt);
    } else if (blinkOffTime <= BLINK_PHASE) {
        blinkVisible = false;
        blinkOffTime += static_cast<float>(dt);
    } else {
        blinkOnTime = 0;
        blinkVisible = true;
    }
    damagedTime += static_cast<float>(dt);
}

void CInstrument::Simulate(Matrix_3D_Class &, double) {}
void CInstrument::UpdateControl() {}

// Limits e to 0 to 1 and derives the reduced value from the limited one: 0.8 gives 0.2, and 3
// gives 1 and 0.25.
void CInstrument::SetOperatingEfficiency(float e)
{
    if (e < 0)
        e = 0;
    else if (e > FULL_EFFICIENCY)
        e = 1.0f;
    operatingEfficiency = e;
    reducedEfficiency = e * REDUCED_SHARE;
}

void CInstrument::Activate()
{
    activated = true;
}

void CInstrument::DeActivate()
{
    activated = false;
}

void CInstrument::SetScreenPos(short x, short y)
{
    screenPos[0] = x;
    screenPos[1] = y;
}

void CInstrument::SetInstrumentColor(unsigned char r, unsigned char g, unsigned char b, unsigned char a)
{
    instrumentColor[0] = r;
    instrumentColor[1] = g;
    instrumentColor[2] = b;
    instrumentColor[3] = a;
}

// The faded flag makes sure the colour is saved only on the first call of a fade. With calls 50,
// 100, -1 the first saves the real colour, the second changes only the alpha, and the third
// restores it; saving on each call would store the black instead. A negative call without a fade
// changes nothing.
void CInstrument::FadeWithScene(int alpha)
{
    if (alpha < 0) {
        if (faded)
            memcpy(instrumentColor, colorBeforeFade, sizeof instrumentColor);
        faded = false;
        return;
    }
    if (!faded)
        memcpy(colorBeforeFade, instrumentColor, sizeof instrumentColor);
    faded = true;
    instrumentColor[0] = instrumentColor[1] = instrumentColor[2] = 0;
    // Only the low eight bits are kept, so 255 is the most opaque value and 256 wraps to 0.
    instrumentColor[3] = static_cast<unsigned char>(alpha & 255);
}

void CInstrument::Reset()
{
    BackToLife();
    damaged = false;
}

void CInstrument::NetworkSendPacket(Entity_Class *) {}
void CInstrument::NetworkProcessPacket(packet *) {}

// The plain instrument always works at full effect; subclasses override this to derive their own
// value.
void CInstrument::Compute_Effective_Efficiency()
{
    effectiveEfficiency = 1.0f;
}

void CInstrument::Compute_Detection_Flags(RADAR_TARGET *, bool) {}
void CInstrument::ClearReferences() {}

void CInstrument::Display_2D_Box(BBOX &box, Camera_Class &camera, unsigned long color, FACE_MATERIAL *material,
                                 UV_PAIR *uv)
{
    Instrument_Screen_Box(camera, box, Instrument_Screen_Depth(camera), static_cast<uint32_t>(color), material, uv);
}

void CInstrument::Display_2D_Box(BBOX &box, Camera_Class &camera, FACE_MATERIAL *material, UV_PAIR *uv)
{
    Display_2D_Box(box, camera, GetInstrumentColor(), material, uv);
}

// a is the top left corner and b the bottom right. a.z is the thickness of the top, left and right
// edges, b.z that of the bottom one.
void CInstrument::Display_2D_EmptyBox(Camera_Class &camera, Vector_3D_Class &a, Vector_3D_Class &b)
{
    BBOX top{a.x, a.y, 0, b.x, a.y + a.z, 0};
    BBOX bottom{a.x, b.y - b.z, 0, b.x, b.y, 0};
    // The sides fit between the top and bottom bars, so no corner is blended twice in a
    // translucent colour. With a = (10, 10, 2) and b = (50, 30, 2) the bars cover y 10 to 12 and
    // 28 to 30, and the sides y 12 to 28.
    BBOX left{a.x, a.y + a.z, 0, a.x + a.z, b.y - b.z, 0};
    BBOX right{b.x - a.z, a.y + a.z, 0, b.x, b.y - b.z, 0};
    for (BBOX *edge : {&top, &bottom, &left, &right})
        Display_2D_Box(*edge, camera, nullptr, nullptr);
}

void CInstrument::Draw_2D_Triangle(Vector_3D_Class p1, Vector_3D_Class p2, Vector_3D_Class p3, int color,
                                   Camera_Class &camera)
{
    // The first call selects an untextured triangle mode; the one without arguments then returns
    // the vertices to fill.
    camera.Reserve_Polygon(nullptr, RENDER_TRIANGLE_2D);
    _D3DTLVERTEX *v = static_cast<_D3DTLVERTEX *>(camera.Reserve_Polygon());
    if (!v)
        return;
    const float depth = Instrument_Screen_Depth(camera);
    const Vector_3D_Class *points[3] = {&p1, &p2, &p3};
    for (int i = 0; i < 3; ++i)
        Fill_2D_Vertex(v[i], float(points[i]->x), float(points[i]->y), depth, static_cast<uint32_t>(color), 0, 0);
    camera.Check_In_Polygon(3, INSTRUMENT_CLIP_2D, 1);
}

void CInstrument::Draw_Zigouigui(Camera_Class &camera, Vector_3D_Class p, unsigned long color, bool flip)
{
    Instrument_Bracket(camera, p, INSTRUMENT_BRACKET_ARM, Instrument_Screen_Depth(camera), static_cast<uint32_t>(color),
                       flip);
}

void CInstrument::Draw_Zigouigui(Camera_Class &camera, Vector_3D_Class p, bool flip)
{
    Draw_Zigouigui(camera, p, GetInstrumentColor(), flip);
}

// Draws a mesh as a flat picture: m must already bring its vertices to screen pixels, since the
// transformed x and y are used as they are and z is replaced by the one overlay depth.
void Instrument_Flat_Mesh(Camera_Class &camera, SINGLE_MESH_GEOMETRY *mesh, const Matrix_3D_Class &m, uint32_t color,
                          unsigned flags)
{
    if (!mesh || !mesh->Vertex || mesh->Vertex_Count <= 0 || !mesh->Face)
        return;
    std::vector<SHORT_VECTOR_3D> points(static_cast<size_t>(mesh->Vertex_Count));
    m.Vector_Transform(points.data(), mesh->Vertex, mesh->Vertex_Count);
    const float depth = Instrument_Screen_Depth(camera);
    // The state is chosen once, so the first face's material serves the whole mesh.
    camera.Reserve_Polygon(mesh->Face->Material, flags);
    for (FACE *face = mesh->Face; face; face = face->Next) {
        if (face->Vertex_Count < 3)
            continue;
        _D3DTLVERTEX *v = static_cast<_D3DTLVERTEX *>(camera.Reserve_Polygon());
        if (!v)
            return;
        for (int c = 0; c < face->Vertex_Count; ++c) {
            // A corner is a group of FACE_CORNER_VALUES numbers: the first is the vertex index and
            // the third the texture coordinate index. A vertex index out of range falls back to
            // point 0, and a missing texture coordinate to (0, 0).
            const unsigned short *corner = face->Index + c * FACE_CORNER_VALUES;
            const SHORT_VECTOR_3D &p = points[corner[0] < points.size() ? corner[0] : 0];
            const unsigned short t = corner[2];
            const bool hasUV = mesh->UV[0] && t < mesh->UV_Count;
            Fill_2D_Vertex(v[c], p.x, p.y, depth, color, hasUV ? mesh->UV[0][t].u : 0.0f,
                           hasUV ? mesh->UV[0][t].v : 0.0f);
        }
        camera.Check_In_Polygon(face->Vertex_Count, INSTRUMENT_CLIP_2D, 1);
    }
}

void CInstrument::Submit_2D_Geometry(Object_Class *object, Matrix_3D_Class &m, Camera_Class &camera)
{
    Instrument_Flat_Mesh(camera, object ? object->Get_Geometry() : nullptr, m, GetInstrumentColor(),
                         INSTRUMENT_TEXTURED_2D);
}

// --- The manager -------------------------------------------------------------

CInstrumentManager::CInstrumentManager(const char *meshName, CFont *font_) : CInstrument(meshName, 0, 0, font_)
{
    Set_Label("garbage");
}

// Gives back the list's references; the base destructor runs afterwards and releases the panel's
// own font and sounds.
CInstrumentManager::~CInstrumentManager()
{
    for (CInstrument *instrument : instruments)
        instrument->Release();
}

void CInstrumentManager::Submit_Geometry(Matrix_3D_Class &m, Camera_Class &camera)
{
    // Only drawing depends on the panel being active; the simulation and control calls below go on
    // while it is hidden. The listed instruments' own activated flags are not tested here.
    if (!activated)
        return;
    CInstrument::Submit_Geometry(m, camera);
    for (CInstrument *instrument : instruments)
        if (instrument->IsAlive())
            instrument->Submit_Geometry(m, camera);
}

void CInstrumentManager::PostSimulate(Matrix_3D_Class &m, double dt)
{
    // Only the listed instruments are stepped; the manager's own blink is not, so its label is not
    // made to blink from here.
    for (CInstrument *instrument : instruments)
        if (instrument->IsAlive())
            instrument->PostSimulate(m, dt);
}

void CInstrumentManager::Simulate(Matrix_3D_Class &m, double dt)
{
    for (CInstrument *instrument : instruments)
        if (instrument->IsAlive())
            instrument->Simulate(m, dt);
}

void CInstrumentManager::UpdateControl()
{
    for (CInstrument *instrument : instruments)
        if (instrument->IsAlive())
            instrument->UpdateControl();
}

void CInstrumentManager::Activate()
{
    activated = true;
    for (CInstrument *instrument : instruments)
        instrument->Activate();
}

// Switches off the listed instruments as well, whereas Show changes the panel's flag alone.
void CInstrumentManager::DeActivate()
{
    activated = false;
    for (CInstrument *instrument : instruments)
        instrument->DeActivate();
}

void CInstrumentManager::SetInstrumentColor(unsigned char r, unsigned char g, unsigned char b, unsigned char a)
{
    for (CInstrument *instrument : instruments)
        instrument->SetInstrumentColor(r, g, b, a);
    CInstrument::SetInstrumentColor(r, g, b, a);
}

// Dead instruments are included, unlike in the per-frame calls, so one that is reset later has the
// same fade state as the rest. Each instrument saves and restores its own colour.
void CInstrumentManager::FadeWithScene(int alpha)
{
    for (CInstrument *instrument : instruments)
        instrument->FadeWithScene(alpha);
    CInstrument::FadeWithScene(alpha);
}

void CInstrumentManager::NetworkSendPacket(Entity_Class *owner)
{
    for (CInstrument *instrument : instruments)
        if (instrument->IsAlive())
            instrument->NetworkSendPacket(owner);
}

void CInstrumentManager::NetworkProcessPacket(packet *p)
{
    for (CInstrument *instrument : instruments)
        if (instrument->IsAlive())
            instrument->NetworkProcessPacket(p);
}

void CInstrumentManager::ClearReferences()
{
    for (CInstrument *instrument : instruments)
        instrument->ClearReferences();
}

// Marks the panel alone; the listed instruments keep their own damage state.
void CInstrumentManager::Damaged()
{
    damaged = true;
}

void CInstrumentManager::DestroyedAll()
{
    damaged = true;
}

// Duplicates are not filtered: an instrument added twice gets each forwarded call twice and is
// released twice, so it needs a reference for each entry.
void CInstrumentManager::AddInstrument(CInstrument *instrument)
{
    if (instrument)
        instruments.push_back(instrument);
}

// Revives and repairs the listed instruments, but for the manager itself only clears the damage;
// Reset is the call that brings the manager back to life.
void CInstrumentManager::RespawnInstrument()
{
    for (CInstrument *instrument : instruments)
        instrument->Reset();
    damaged = false;
}

// A plain manager writes no state words and reads none back. A subclass that overrides one of the
// pair has to override the other to match.
int CInstrumentManager::GetStateInArray(int *)
{
    return 0;
}

void CInstrumentManager::RestoreStateFromArray(int *, int) {}
