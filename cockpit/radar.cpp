// The radar: runs the sensors on its period, sorts the known contacts into
// the friendly and enemy heaps, measures the jamming that reaches it every
// frame, and draws the player's disc, contacts, stealth meter and texts.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "aisystem/brain/brain.h"
#include "cockpit/font.h"
#include "cockpit/input_binding.h"
#include "cockpit/instrument_draw.h"
#include "cockpit/instruments.h"
#include "gameobjs/entity/entity.h"
#include "gameobjs/world/world.h"
#include "host/mt7_log.h"
#include "math3d/d3dtlvertex.h"
#include "render/bounds.h"
#include "render/camera.h"
#include "render/fog.h"
#include "render/mesh.h"
#include "sound/c3dnoise.h"
#include "sound/jukebox.h"
#include "terrain/terrain.h"

bool CRadar::SharingRadar = true;

double Sensor_Far_Plane();

namespace {

constexpr int SPOKES = 32, RING_POINTS = 9, SPOKE_POINTS = SPOKES * RING_POINTS;
constexpr double SPOKE_STEP = 0.0625;
constexpr double SPOKE_ANGLE = 11.25 * 3.14159265358979323846 / 180.0;
SHORT_VECTOR_3D Spokes[SPOKE_POINTS];
// Shared by every radar: the active sweep falls from 2 to 0 seconds.
double SweepTimer = 2.0;
// The model the mesh cache shares is scaled by the first radar that draws
// it, and again only when the cache has read it afresh (the next mission of
// the same run): the geometry scaled last and its radius after scaling.
const SINGLE_MESH_GEOMETRY *ScaledGeometry = nullptr;
double ScaledRadius = 0;

constexpr float RANGE_MIN = 50, RANGE_MAX = 400, RANGE_STEP = 50, RANGE_START = 300;
constexpr double DISC_SIZE = 144;
constexpr double PI_ISH = 3.1415922, HALF_PI_ISH = 1.5707961;
constexpr double RADAR_MODEL_SCALE = 60.0;
constexpr int MODEL_MAX_DEPTH = 16;
constexpr double CONTACT_REACH = 70;
constexpr float CONTACT_HALF = 2;
constexpr unsigned PASSIVE_CONTACT_ALPHA = 92, ACTIVE_CONTACT_ALPHA = 255;
constexpr unsigned PING_IDLE_ALPHA = 32;
// The detection warning's frame, from the instrument's right and bottom
// edges, and the least room between its word and its sides.
constexpr double DETECTED_LEFT = 100, DETECTED_RIGHT = 10, DETECTED_TOP = 131, DETECTED_BOTTOM = 113;
constexpr double DETECTED_MARGIN = 3;
// The warning's word: the frame's red lightened. Pure red is too dark a
// colour for thin letters to stand from any ground, the dark panel too.
constexpr uint32_t DETECTED_WORD_RGB = 0x6060FFu;
// The mode and range lines below the disc's centre, their right end where
// the ring leaves room for it, and the bracket after them.
constexpr int MODE_LINE_Y = 55, RANGE_LINE_Y = 71;
constexpr double MODE_LINES_RIGHT = 90, MODE_LINES_GAP = 4;
constexpr double MODE_BRACKET_X = 96, MODE_BRACKET_Y = 44, MODE_BRACKET_LENGTH = 32;
constexpr int PING_SHIFT_STEP = 10, PING_SHIFT_CHOICES = 7;
constexpr double DETECTION_DISTANCE_WEIGHT = 6.25e-6;
constexpr double RADAR_SIGNATURE_SCALE = 0.0001;
constexpr float RADAR_MIN_DISTANCE2 = 0.00001f;
constexpr unsigned RADAR_DISC_RENDER = 36;
constexpr float RADAR_TEXT_SIZE = 0.8f;
constexpr uint32_t JAM_TEXT_COLOR = 0xff0000ffu;
constexpr double RADAR_ECM_CHARGE_FULL = 30, ECM_GAUGE_HEIGHT = 80;
constexpr int COUNTER_ECM_STEP = 100;
constexpr int SELF_JAM_DRAWS = 16;
enum { HUD_DETECTED = 0, HUD_ECM = 1, HUD_JAM_RESISTED = 2, HUD_ACTIVE = 3, HUD_PASSIVE = 4 };
const char ON_SOUND[] = "mishuda1.wav", OFF_SOUND[] = "mishudd1.wav";

C3DNoise *Reserve_Owner_Sound(const char *name, Entity_Class *owner)
{
    C3DNoise *sound = JukeBox ? JukeBox->ReserveSound(name, false) : nullptr;
    if (sound)
        sound->AttachObject(owner, false);
    return sound;
}

void Play_Radar_Sound(C3DNoise *sound)
{
    if (sound && JukeBox)
        JukeBox->PlaySound(sound);
}

}   // namespace

void InitRadar()
{
    // A side shares its radar from the mission's start, as it may open its
    // tactical map: both come with its communications arrays, and the last
    // of them to fall ends both. A mission after one that lost them starts
    // sharing again.
    CRadar::SharingRadar = true;
    const Vector_3D_Class origin(0, 0, 0);
    for (int k = 0; k < SPOKES; ++k) {
        SHORT_VECTOR_3D line[RING_POINTS];
        for (int i = 0; i < RING_POINTS; ++i)
            line[i] = SHORT_VECTOR_3D{0, 0, static_cast<float>(SPOKE_STEP * i)};
        Matrix_3D_Class turn(k * SPOKE_ANGLE, 0, 0, origin);
        turn.Vector_Transform(Spokes + k * RING_POINTS, line, RING_POINTS);
    }
}

SHORT_VECTOR_3D Radar_Spoke_Point(int index)
{
    return index >= 0 && index < SPOKE_POINTS ? Spokes[index] : SHORT_VECTOR_3D{0, 0, 0};
}

CRadar::CRadar() : CInstrument(nullptr, 640, 480, nullptr)
{
    Set_Label("RADAR");
    std::fill(std::begin(ping), std::end(ping), 0u);
    Rebuild_Zoom();
}

CRadar::CRadar(float period_, Entity_Class *owner_, RADAR_TARGET *targets_, RADAR_TARGET_HEAP *friendly,
               RADAR_TARGET_HEAP *enemy, const char *meshName, CFont *font_, bool extended_, unsigned width_,
               unsigned height_, unsigned defective)
    : CInstrument(meshName, width_, height_, font_), friendlyList(friendly), enemyList(enemy), targets(targets_),
      owner(owner_), period(period_), extended(extended_), defectiveSensors(defective)
{
    Set_Label("RADAR");
    std::fill(std::begin(ping), std::end(ping), 0u);
    if (targets)
        targets[0].unit = nullptr;
    SetScreenPos(85, static_cast<short>(static_cast<int>(height_) - 90));
    Camera_Class *camera = World ? World->GetMainCamera() : nullptr;
    const int centreX = camera ? static_cast<int>(camera->Vp_x1 - camera->Vp_x0 + 1) / 2 : 320;
    const int bottom = camera ? static_cast<int>(camera->Vp_y1 - camera->Vp_y0) : 480;
    labelPos[0] = centreX - 120;
    labelPos[1] = bottom - 45;
    SweepTimer = 2.0;
    discMatrix.m[0][0] = discMatrix.m[2][2] = DISC_SIZE;
    Rebuild_Zoom();
    if (owner && owner->IsUserControlled()) {
        onSound = Reserve_Owner_Sound(ON_SOUND, owner);
        offSound = Reserve_Owner_Sound(OFF_SOUND, owner);
    }
}

CRadar::~CRadar()
{
    for (int i = 0; i < sensorCount; ++i)
        sensors[i]->Release();
    AddEcm(nullptr);
    for (C3DNoise *sound : {onSound, offSound})
        if (sound)
            sound->Release();
}

bool CRadar::Owner_Is_Player() const
{
    return owner && owner->IsUserControlled();
}

void CRadar::AddSensor(CSensor *sensor)
{
    if (!sensor || sensorCount >= RADAR_MAX_SENSORS)
        return;
    sensor->Add_Ref();
    sensors[sensorCount++] = sensor;
}

void CRadar::AddEcm(CECM *e)
{
    if (e)
        e->Add_Ref();
    if (ecm)
        ecm->Release();
    ecm = e;
}

void CRadar::Rebuild_Zoom()
{
    zoomMatrix = Matrix_3D_Class();
    zoomMatrix.m[0][0] = zoomMatrix.m[2][2] = 2.0 * range;
}

void CRadar::SetScale(float r)
{
    range = (r > RANGE_MAX || r < RANGE_MIN) ? RANGE_MIN : r;
    Rebuild_Zoom();
    timer = period;
}

void CRadar::SetStealthPos(float v)
{
    if (updated)
        stealthPos = v;
    stealthPos = std::min(stealthPos, 1.0f);
}

void CRadar::SetStealthNeg(float v)
{
    if (updated) {
        updated = false;
        stealthNeg = v;
    }
    stealthNeg = std::max(stealthNeg, 0.0f);
}

void CRadar::Activate()
{
    CInstrument::Activate();
    Play_Radar_Sound(onSound);
}

// A radar switched off neither senses nor keeps contacts: the targeting
// reticle and the unit's AI find nothing in its lists until it is on again.
void CRadar::DeActivate()
{
    CInstrument::DeActivate();
    Play_Radar_Sound(offSound);
    if (friendlyList)
        friendlyList->Flush();
    if (enemyList)
        enemyList->Flush();
}

void CRadar::UpdateControl()
{
    if (!activated || !gamectrlRadarZoom || gamectrlRadarZoom->getValue() == 0)
        return;
    range += RANGE_STEP;
    if (range > RANGE_MAX)
        range = RANGE_MIN;
    Rebuild_Zoom();
    timer = period;
}

void CRadar::Simulate(Matrix_3D_Class &m, double dt)
{
    if (ecm)
        ecm->Simulate(m, dt, targets, range, owner, jammed);
}

// The strongest jamming reaching the owner this frame; a counter-ECM that
// outranks it resists. Defective sensors jam the radar now and then.
void CRadar::Measure_Jamming()
{
    jammed = jamResisted = false;
    jamValue = 0;
    double strongest = 0;
    const Vector_3D_Class at = owner->Transform.Position();
    if (const World_Array_List *list = Global_ECM_List)
        for (int i = 0; list->storage && i < list->count; ++i) {
            int index = list->start + i;
            if (index > list->capacity - 1)
                index = 0;
            const double *e = static_cast<const double *const *>(list->storage)[index];
            if (!e)
                continue;
            const double dx = e[0] - at.x, dy = e[1] - at.y, dz = e[2] - at.z;
            const double d2 = dx * dx + dy * dy + dz * dz;
            if (d2 < e[3] * e[3]) {
                const double d = d2 > RADAR_MIN_DISTANCE2 ? std::sqrt(d2) : d2;
                strongest = std::max(strongest, e[3] - d);
            }
        }
    jammed = strongest > RADAR_MIN_DISTANCE2;
    if (jammed) {
        jamValue = static_cast<int>(strongest);
        if (Counter_ECM_Level(owner) * COUNTER_ECM_STEP > jamValue) {
            jamResisted = true;
            jammed = false;
        }
    }
    if (defectiveSensors > 0 && !jammed) {
        const int r = rand() % SELF_JAM_DRAWS;
        if (r < 2 * static_cast<int>(defectiveSensors))
            jamValue = r;
        if (jamValue > 0)
            jammed = true;
    }
}

void CRadar::PostSimulate(Matrix_3D_Class &m, double dt)
{
    CInstrument::PostSimulate(m, dt);
    if (!activated || damaged || sensorCount <= 0 || !owner || !targets)
        return;
    Measure_Jamming();
    timer += static_cast<float>(dt);
    const bool active = Active_Radar_On(owner);
    if (active && Owner_Is_Player()) {
        SweepTimer = SweepTimer < 0 ? 2.0 : SweepTimer - dt;
        sweep = static_cast<float>(SweepTimer * 0.5);
    } else {
        sweep = 0.1f;
    }
    if (period <= timer) {
        timer = 0;
        updated = true;
        for (int i = 0; i < sensorCount; ++i)
            sensors[i]->PostSimulate(m, dt, targets, range, owner, jammed);
        if (friendlyList)
            friendlyList->Flush();
        if (enemyList)
            enemyList->Flush();
        if (!controlFlag)
            for (RADAR_TARGET *t = targets; t->unit; ++t)
                Compute_Detection_Flags(t, active);
    }
    if (Owner_Is_Player())
        Refresh_Ping();
}

void CRadar::Refresh_Ping()
{
    const bool active = Active_Radar_On(owner);
    // A map without a terrain file has a flat stand-in zone (space too):
    // there is no ground for the active radar to show.
    const bool noTerrain = !Terrain || !Terrain->Get_Zone() || Terrain->IsDefaultMap();
    if (!jammed) {
        if (!active || noTerrain) {
            const uint32_t idle = std::min<uint32_t>(instrumentColor[3], PING_IDLE_ALPHA) << 24 |
                                  static_cast<uint32_t>(instrumentColor[1]) << 8;
            std::fill(std::begin(ping), std::end(ping), idle);
        } else {
            PingTerrain(owner->GetEyePoint());
        }
        return;
    }
    if (active && !noTerrain)
        PingTerrain(owner->GetEyePoint());
    const int n = std::min(rand() % PING_SHIFT_CHOICES, jamValue);
    for (int i = 0; i < SPOKE_POINTS; ++i)
        ping[(PING_SHIFT_STEP * n + i) % SPOKE_POINTS] = ping[i];
}

void CRadar::PingTerrain(const Matrix_3D_Class &eye)
{
    SHORT_VECTOR_3D points[SPOKE_POINTS];
    zoomMatrix.Scale(points, Spokes, SPOKE_POINTS);
    eye.Vector_Transform(points, points, SPOKE_POINTS);
    const uint32_t alpha = static_cast<uint32_t>(static_cast<int>(sweep * 120 + 80));
    for (int i = 0; i < SPOKE_POINTS; ++i) {
        const double h = Terrain->GetElevation(points[i].x, points[i].y, points[i].z);
        const double l = h >= 0 ? 0.01 * h : -0.001 * h;
        // The IEEE remainder takes the nearest quotient, halves to even, in any
        // rounding mode.
        const double level = std::min(l * 255 - std::remainder(l * 255, 1.0), 255.0);
        const uint32_t g = static_cast<uint32_t>(static_cast<int>(level / 255 * 155));
        const uint32_t g2 = static_cast<uint32_t>(static_cast<int>(level / 255 * 155 + 100));
        ping[i] = alpha << 24 | g << 16 | g2 << 8 | g;
    }
}

void CRadar::Compute_Detection_Flags(RADAR_TARGET *t, bool active)
{
    Entity_Class *u = t->unit;
    if (!u || u == owner)
        return;
    const int s = owner->GetSide();
    const double S = u->GetStealthRating();
    const double R = u->GetRadarLevel() * RADAR_SIGNATURE_SCALE;
    const double d2 = t->range2;
    const bool isPlayer = u->IsUserControlled();
    if (!Detected_By(u, s) && Detection_Counter(u, s) != 0) {
        const double d = static_cast<double>(active ? operatingEfficiency : reducedEfficiency) * effectiveEfficiency -
                         d2 * DETECTION_DISTANCE_WEIGHT;
        const double e = S + (1.0 - R);
        // How well the unit is seen feeds its stealth meter only from
        // another side, as the sensors feed it: a squadmate's radar never
        // makes the player's HUD warn that he is detected.
        if (u->GetSide() != s && e <= d && u->GetStealthPos() < d)
            u->SetStealthPos(static_cast<float>(d));
        bool hit = (isPlayer && u->GetStealthPos() >= e) || e < d;
        if (!hit && extended) {
            double m = 0.25 * S + (1.0 - R);
            if (d2 > fogStart2)
                m += (d2 - fogStart2) * fogInvSpan2 * fogFactor;
            hit = (isPlayer && u->GetStealthPos() >= m) || m < d;
        }
        if (hit)
            Set_Detected_By(u, s, true);
    }
    if (u->GetSide() == 0 || !Detected_By(u, s))
        return;
    const bool friendly = u->GetSide() == s || (u->GetBrain() && u->GetBrain()->ai_control_class == 1);
    RADAR_TARGET_HEAP *list = friendly ? friendlyList : enemyList;
    if (list)
        list->Push(t, -1.0);
}

void CRadar::Compute_Effective_Efficiency()
{
    const double far = Sensor_Far_Plane();
    maxRange2 = static_cast<float>(far * far);
    if (fog) {
        fogFactor = static_cast<float>(std::max(0.0, 3 * (far - fog->Fog_Max) / far));
        fogStart2 = fog->Fog_Min * fog->Fog_Min;
        const double span = fog->Fog_Max - fog->Fog_Min;
        fogInvSpan2 = span != 0 ? static_cast<float>(1.0 / (span * span)) : 0.0f;
    } else {
        fogFactor = fogInvSpan2 = 0;
    }
}

// --- Drawing -------------------------------------------------------------------

void CRadar::Submit_Geometry(Matrix_3D_Class &m, Camera_Class &camera)
{
    if (!activated)
        return;
    for (int i = 0; i < sensorCount; ++i)
        sensors[i]->Submit_Geometry(m, camera);
    CInstrument::Submit_Geometry(m, camera);
    if (damaged)
        return;
    Draw_Model(camera);
    Draw_Disc(camera);
    const unsigned char alpha = instrumentColor[3];
    instrumentColor[3] = 255;
    if (!jammed)
        Draw_Contacts(m, camera);
    Draw_Stealth_Meter(camera);
    instrumentColor[3] = alpha;
    Draw_Texts(camera);
    Draw_Mode_Lines(camera, GetInstrumentColor());
}

void CRadar::Draw_Model(Camera_Class &camera)
{
    const SINGLE_MESH_GEOMETRY *g = Get_Geometry();
    const bool scale = g && !(g == ScaledGeometry && g->bSphere.radius == ScaledRadius);
    Matrix_3D_Class frame(0, -HALF_PI_ISH, 0, Vector_3D_Class(screenPos[0], screenPos[1], 0));
    Draw_Part(this, frame, camera, scale, 1);
    if (scale) {
        ScaledGeometry = g;
        ScaledRadius = g->bSphere.radius;
    }
}

// A part, then its children (first child, then each next sibling), each in
// its own frame composed onto its parent's. A model deeper than the walk
// allows is cut there with a log line.
void CRadar::Draw_Part(Hierarchy_Object_Class *part, Matrix_3D_Class frame, Camera_Class &camera, bool scale,
                       int depth)
{
    if (depth >= MODEL_MAX_DEPTH) {
        mt7_log(1, "radar: model deeper than %d levels, cut", MODEL_MAX_DEPTH);
        return;
    }
    if (scale)
        part->Scale_Geometry(RADAR_MODEL_SCALE);
    Submit_2D_Geometry(part, frame, camera);
    for (Hierarchy_Object_Class *child = part->Get_Child(); child; child = child->Get_Sibling())
        Draw_Part(child, child->Transform * frame, camera, scale, depth + 1);
}

void CRadar::Draw_Disc(Camera_Class &camera)
{
    SHORT_VECTOR_3D points[SPOKE_POINTS];
    discMatrix.Scale(points, Spokes, SPOKE_POINTS);
    Matrix_3D_Class place(PI_ISH, -HALF_PI_ISH, 0, Vector_3D_Class(screenPos[0], screenPos[1], 0));
    place.Vector_Transform(points, points, SPOKE_POINTS);
    const float depth = 1.0f + Instrument_Screen_Depth(camera);
    camera.Reserve_Polygon(nullptr, RADAR_DISC_RENDER);
    for (int k = 0; k < SPOKES; ++k) {
        const int next = (k + 1) % SPOKES;
        for (int i = 1; i < RING_POINTS; ++i) {
            const int idx[4] = {k * RING_POINTS + i - 1, k * RING_POINTS + i, next * RING_POINTS + i,
                                next * RING_POINTS + i - 1};
            float xs[4], ys[4];
            uint32_t colors[4];
            for (int c = 0; c < 4; ++c) {
                xs[c] = points[idx[c]].x;
                ys[c] = points[idx[c]].y;
                colors[c] = ping[idx[c]];
            }
            // Corner order round the quad: as a fan (0, 1, 2), (0, 2, 3).
            const float fx[4] = {xs[0], xs[1], xs[3], xs[2]}, fy[4] = {ys[0], ys[1], ys[3], ys[2]};
            const uint32_t fc[4] = {colors[0], colors[1], colors[3], colors[2]};
            Instrument_Emit_Quad(camera, fx, fy, depth, fc, nullptr);
        }
    }
}

void CRadar::Draw_Contacts(Matrix_3D_Class &m, Camera_Class &camera)
{
    if (!targets || !targets[0].unit || !owner)
        return;
    const Matrix_3D_Class inverse = m.Inverse();
    const double k = CONTACT_REACH / range;
    const unsigned cap = Active_Radar_On(owner) ? ACTIVE_CONTACT_ALPHA : PASSIVE_CONTACT_ALPHA;
    const uint32_t alpha = std::min<unsigned>(instrumentColor[3], cap);
    auto square = [&](const Vector_3D_Class &world, uint32_t color) {
        Vector_3D_Class local;
        inverse.Vector_Transform(&local, &world, 1);
        // Placed turned half round about the screen's normal: the unit's
        // first axis, which the cockpit view shows on the left, is drawn
        // left of the disc's centre, and what lies ahead above it.
        const double x = screenPos[0] - local.x * k, y = screenPos[1] + local.z * k;
        BBOX box{x - CONTACT_HALF, y - CONTACT_HALF, 0, x + CONTACT_HALF, y + CONTACT_HALF, 0};
        Display_2D_Box(box, camera, color, nullptr, nullptr);
    };
    for (RADAR_TARGET *t = targets; t->unit; ++t) {
        if (!t->flags)
            continue;
        unsigned char r = 0, g = 0, b = 0;
        owner->TacticalColoring(t->unit, &r, &g, &b);
        square(t->unit->Transform.Position(), alpha << 24 | uint32_t(b) << 16 | uint32_t(g) << 8 | r);
    }
    square(owner->Transform.Position(), GetInstrumentColor());
}

void CRadar::Draw_Stealth_Meter(Camera_Class &camera)
{
    const double W = width, H = height;
    Vector_3D_Class a(W - 100, H - 92, 1), b(W - 10, H - 82, 1);
    Display_2D_EmptyBox(camera, a, b);
    if (jammed || !owner)
        return;
    const double L = std::min<double>(owner->GetStealthRating(), 1.0);
    const uint32_t red = static_cast<uint32_t>(instrumentColor[3]) << 24 | 0xFF;
    BBOX bar{W - 99, H - 91, 0, W - 99 + stealthPos * 87, H - 83, 0};
    Display_2D_Box(bar, camera, red, nullptr, nullptr);
    if (stealthPos > L) {
        Draw_Detected(camera, red);
        owner->Set_Targeted(false);
    }
    const double x = W - 98 + L * 90;
    BBOX marker{x, H - 92, 0, x + 2, H - 82, 0};
    Display_2D_Box(marker, camera, nullptr, nullptr);
}

// The detection warning: its word stands wholly inside its red frame,
// centred, on a dark panel; a word longer than the frame widens the frame
// leftwards.
void CRadar::Draw_Detected(Camera_Class &camera, uint32_t red)
{
    const double W = width, H = height;
    const char *word = Hud_Text(HUD_DETECTED);
    const double wordWidth = font ? font->GetTextSizeX(word, RADAR_TEXT_SIZE) : 0;
    const double wordHeight = font ? font->GetTextSizeY("X", RADAR_TEXT_SIZE) : 0;
    const double right = W - DETECTED_RIGHT, top = H - DETECTED_TOP, bottom = H - DETECTED_BOTTOM;
    const double left = std::min(W - DETECTED_LEFT, right - wordWidth - 2 * DETECTED_MARGIN);
    // The frame stands on the dark panel, drawn first and drawn now, so
    // that its red word reads over grass and a bright sky alike: red
    // letters alone read dark over a green or pale scene.
    BBOX inside{left, top, 0, right, bottom, 0};
    Instrument_Screen_Backing(camera, inside, INSTRUMENT_PANEL_COLOR);
    camera.Flush_Translucent();
    const unsigned char saved[4] = {instrumentColor[0], instrumentColor[1], instrumentColor[2], instrumentColor[3]};
    SetInstrumentColor(255, 0, 0, saved[3]);
    Vector_3D_Class c(left, top, 1), d(right, bottom, 1);
    Display_2D_EmptyBox(camera, c, d);
    // A line of text is drawn upwards from its y.
    if (font)
        font->TextDisplay(camera, static_cast<unsigned>(std::max(0.0, (left + right - wordWidth) / 2)),
                          static_cast<unsigned>(bottom - (bottom - top - wordHeight) / 2),
                          (red & 0xFF000000u) | DETECTED_WORD_RGB, RADAR_TEXT_SIZE, "%s",
                          word);
    SetInstrumentColor(saved[0], saved[1], saved[2], saved[3]);
}

void CRadar::Draw_Texts(Camera_Class &camera)
{
    if (!font)
        return;
    const uint32_t color = GetInstrumentColor();
    auto right = [&](int entryOrNegative, const char *text, double x, double y, uint32_t c) {
        const char *shown = entryOrNegative >= 0 ? Hud_Text(entryOrNegative) : text;
        const double left = x - font->GetTextSizeX(shown, RADAR_TEXT_SIZE);
        font->TextDisplay(camera, static_cast<unsigned>(std::max(0.0, left)), static_cast<unsigned>(std::max(0.0, y)),
                          c, RADAR_TEXT_SIZE, "%s", shown);
    };
    Camera_Class *main = &camera;
    const double W = (main->Vp_x1 - main->Vp_x0) - 129, H = main->Vp_y1 - main->Vp_y0;
    if (ecm) {
        right(HUD_ECM, nullptr, W + 90, H - 245, color);
        Vector_3D_Class a(W + 80, H - 239, 1), b(W + 90, H - 159, 1);
        Display_2D_EmptyBox(camera, a, b);
        BBOX fill{W + 80, H - 159 - (ecm->GetTimeSpent() / RADAR_ECM_CHARGE_FULL) * ECM_GAUGE_HEIGHT, 0, W + 90, H - 159, 0};
        Display_2D_Box(fill, camera, nullptr, nullptr);
    }
    if (jamResisted)
        right(HUD_JAM_RESISTED, nullptr, W + 90, H - 136, JAM_TEXT_COLOR);
}

// The mode and range lines, one above the other, right of the radar's ring
// (never under it, however wide the words), and the bracket after them
// with its arms reaching back toward them.
void CRadar::Draw_Mode_Lines(Camera_Class &camera, uint32_t color)
{
    const char *mode = Hud_Text(Active_Radar_On(owner) ? HUD_ACTIVE : HUD_PASSIVE);
    char rangeText[32];
    snprintf(rangeText, sizeof rangeText, "R %ldm", static_cast<long>(range));
    const double widest =
        font ? std::max(font->GetTextSizeX(mode, RADAR_TEXT_SIZE), font->GetTextSizeX(rangeText, RADAR_TEXT_SIZE)) : 0;
    const double ring = std::max(DISC_SIZE / 2, ScaledRadius);
    const double left = std::max(screenPos[0] + MODE_LINES_RIGHT - widest, screenPos[0] + ring + MODE_LINES_GAP);
    if (font) {
        const unsigned x = static_cast<unsigned>(std::max(0.0, left));
        font->TextDisplay(camera, x, static_cast<unsigned>(std::max(0, screenPos[1] + MODE_LINE_Y)), color,
                          RADAR_TEXT_SIZE, "%s", mode);
        font->TextDisplay(camera, x, static_cast<unsigned>(std::max(0, screenPos[1] + RANGE_LINE_Y)), color,
                          RADAR_TEXT_SIZE, "%s", rangeText);
    }
    const double bracket = std::max<double>(screenPos[0] + MODE_BRACKET_X, left + widest + MODE_LINES_GAP);
    Draw_Zigouigui(camera, Vector_3D_Class(bracket, screenPos[1] + MODE_BRACKET_Y, MODE_BRACKET_LENGTH), true);
}
