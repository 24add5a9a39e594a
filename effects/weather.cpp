/*
 * Simulates and draws rain or snow through one CWeatherEffect, held in MotherOfAllStorms.
 * SetWeatherType picks the kind and InitializeWeather rebuilds the effect, while SetWeather turns
 * a level number into speed, particle count, sound and charge rate. Each Simulate step clears the
 * per-frame count, replaces dead particles and moves the field; for rain it also runs the charge
 * that decides when CreateLightning is tried. Render draws the one field at whatever origin it is
 * given, so several clusters can show the same particles. Fall velocity, colours and sizes are
 * class-wide values of CWeatherParticle.
 */
#include "effects/weather.h"

#include "effects/effects.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "effects/effect_material.h"
#include "effects/effect_util.h"
#include "effects/lightning.h"
#include "gameobjs/world/configuration.h"
#include "gameobjs/world/world.h"
#include "host/mt7_log.h"
#include "math3d/d3dtlvertex.h"
#include "render/camera.h"
#include "render/face_material.h"
#include "render/light.h"
#include "sound/c3dnoise.h"
#include "sound/jukebox.h"
#include "terrain/terrain.h"
#include "util/memreuse.h"
#include "util/sim_random.h"

CWeatherEffect *MotherOfAllStorms = nullptr;
FACE_MATERIAL *WEATHER_MATERIAL = nullptr;
uint32_t SNOW_COLOR = 0;

// Shared by the whole field: changing the speed here alters particles already falling, not just
// new ones.
float CWeatherParticle::m_velocityMagnitude = 30.0f;
Vector_3D_Class CWeatherParticle::m_velocityVector(0, -1, 0);
double CWeatherParticle::RAIN_LENGTH = 5.0;
double CWeatherParticle::m_wiggleMagnitude = 0.2;
uint8_t CWeatherParticle::m_rainopacity = 20;
uint32_t CWeatherParticle::m_specular = 0xff000000;
// The values from here on are placeholders until SetupRenderParametersOfWeatherParticles fills
// them, which it does before a cluster's particles are drawn.
double CWeatherParticle::m_RenderRadius = 0;
double CWeatherParticle::m_SplashRadius = 0;
uint32_t CWeatherParticle::m_raincolor = 0;
uint32_t CWeatherParticle::m_snowcolor = 0;
uint32_t CWeatherParticle::m_splashcolor = 0;
Vector_3D_Class CWeatherParticle::m_camspaceVelocity(0, 0, 0);
Vector_3D_Class CWeatherParticle::m_radoffset(0, 0, 0);

namespace {

const char WEATHER_UNIT[] = "weathereffect";
constexpr int WEATHER_LEVEL_GROUPS = 4;   // lightning groups 0, 5, 10, 15
constexpr int WEATHER_INTENSITIES = 5;
constexpr unsigned WEATHER_MAX_DIMENSION = 20;
constexpr unsigned WEATHER_START_DIMENSION = 7;
constexpr unsigned WEATHER_PLAIN_FLAGS = 21;
constexpr int WEATHER_MATERIAL_FLAGS = 21;
constexpr double WEATHER_CLUSTER_SIZE = 32.0;
constexpr double WEATHER_GRID_JITTER = 16.0;
constexpr double WEATHER_TOP = 50.0;
// Above this the charge may strike.
constexpr uint32_t WEATHER_STRIKE_CHARGE = 536870910u;
constexpr int WEATHER_STRIKE_TRIES = 32;
constexpr double WEATHER_TWO_PI = 6.283185307179586;
// Ten times pi, so a flake swings through five full cosine cycles in its life.
constexpr double WEATHER_WIGGLE_TURNS = 31.4159265;
constexpr double WEATHER_WIGGLE_SCALE = 1073741823.0;
constexpr double WEATHER_SPLASH_ABOVE_WATER = 0.08;
constexpr double WEATHER_SNOW_DEPTH_BIAS = 10.0;
constexpr double WEATHER_MIN_DIRECTION = 0.001;
constexpr uint32_t WEATHER_SPLASH_COLOUR = 0xd2ffe6dc;
constexpr int SNOW_BRIGHTER = 10;
constexpr uint32_t SNOW_ALPHA = 100;

// The weather kind when there is no configuration (tools and tests).
int Unconfigured_Kind = WEATHER_NONE;

// One row of the intensity table.
struct Weather_Level {
    bool on;
    int rainSpeed, snowSpeed, dimension, perFrame, rainSound;
};
constexpr int NO_RAIN_SOUND = -1;
// Rows are intensities 0 to 4. The dimension is squared to get the particle count, so the last row
// uses 15 * 15 = 225; no dimension may exceed WEATHER_MAX_DIMENSION, the side of the allocated
// array.
constexpr Weather_Level WEATHER_INTENSITY[WEATHER_INTENSITIES] = {
    {false, 0, 0, 0, 0, NO_RAIN_SOUND}, {true, 60, 4, 5, 500, 0},    {true, 80, 7, 7, 750, 0},
    {true, 90, 9, 11, 1000, 1},         {true, 100, 12, 15, 1500, 1},
};
// Charge gained per second in each lightning group; groups with 0 gain none.
constexpr int WEATHER_GROUP_INCREMENT[WEATHER_LEVEL_GROUPS] = {0, 100, 600, 0};
// Levels outside 0 to 19: a drizzle.
constexpr Weather_Level WEATHER_DRIZZLE = {true, 30, 3, 7, 500, NO_RAIN_SOUND};

// A configuration takes precedence; Unconfigured_Kind counts only without one.
int Configured_Kind()
{
    return Global_Config ? Global_Config->GetWeatherState() : Unconfigured_Kind;
}

int Particle_Detail()
{
    // The default of 1 makes ParticleDetailState leave levels as they are.
    return Global_Config ? Global_Config->GetParticleDetail() : 1;
}

// Packs the sun's diffuse colour, each channel raised by 10 and capped at 255, under a fixed alpha
// of 100. Channels 200, 250 and 100 become 210, 255 and 110, which gives 0x646EFFD2. With no sun
// each channel is 10.
uint32_t Snow_Colour()
{
    CDirectional_Light *sun = Camera_Class::Sun_Light;
    uint32_t colour = SNOW_ALPHA << 24;
    for (int c = 0; c < 3; ++c) {
        const int level = sun ? static_cast<int>(sun->Diffuse_Color[c]) : 0;
        const uint32_t brighter = std::min<uint32_t>(static_cast<uint32_t>(level + SNOW_BRIGHTER), 255u);
        colour |= brighter << (8 * c);
    }
    return colour;
}

// Vectors no longer than WEATHER_MIN_DIRECTION have no usable direction, so the fallback replaces
// them and Normalize is not asked to divide by almost nothing.
Vector_3D_Class Unit_Or(const Vector_3D_Class &v, const Vector_3D_Class &fallback)
{
    if (v.Mag() <= WEATHER_MIN_DIRECTION)
        return fallback;
    Vector_3D_Class n = v;
    n.Normalize();
    return n;
}

}   // namespace

// Interpolates between the limits: for 50 to 180, a random 0.5 gives 115. The result is also kept
// in last.
float WEATHER_RANGE::Draw()
{
    last = lower + Effect_Random_Unit() * (upper - lower);
    return last;
}

// ---------------------------------------------------------------------------
// CWeatherParticle

CWeatherParticle::CWeatherParticle()
    : totalLife(-1.0f), remainingLife(-1.0f), index(-1), position(0, 0, 0), wiggle(0, 0, 0), snow(0)
{}

CWeatherParticle::CWeatherParticle(Vector_3D_Class &at, float life, unsigned int slot, bool isSnow)
    : totalLife(life), remainingLife(life), index(static_cast<int32_t>(slot)), position(at), wiggle(0, 0, 0),
      snow(0)
{
    if (isSnow)
        SetSnow();
}

void CWeatherParticle::SetSnow()
{
    snow = 1;
    // A draw of 0 gives -1 and one of 1073741823 gives 0. The sway is horizontal only, so it
    // doesn't change how fast the flake falls.
    wiggle.x = Effect_Random() / WEATHER_WIGGLE_SCALE - 1;
    wiggle.y = 0;
    wiggle.z = Effect_Random() / WEATHER_WIGGLE_SCALE - 1;
}

void CWeatherParticle::DoWhatYouDoBest(Vector_3D_Class &step, float dt)
{
    if (snow) {
        // Needs a totalLife other than 0. The cosine is 1 at birth and the phase runs down with
        // the remaining life, so flakes of different ages sway out of step.
        const double w = std::cos(remainingLife / totalLife * WEATHER_WIGGLE_TURNS) * m_wiggleMagnitude;
        position += w * wiggle + step;
    } else {
        position += step;
    }
    remainingLife -= dt;
}

int CWeatherParticle::Render(Vector_3D_Class &origin, Camera_Class &camera)
{
    Vector_3D_Class p = origin + position, k;
    // RAIN_LENGTH is the radius of the visibility test for flakes as well as drops. k receives the
    // centre used for all the drawing below; a negative result skips the particle.
    const int clip = camera.Sphere_Test2(p, RAIN_LENGTH, k);
    if (clip < 0)
        return 0;
    float xc, xs, yc, ys;
    camera.Get_Camera_to_Screen_Constants(xc, xs, yc, ys);
    Vector_3D_Class w, q;
    uint32_t colour;
    // The half-width w grows with depth, which cancels the shrinking of perspective and keeps a
    // drop equally wide on screen. With radius 1 and xs 400 it is 0.25 at z = -100 and 0.5 at z =
    // -200. Snow adds 10 to the depth, so near flakes stay visibly wide.
    if (snow) {
        w = (m_RenderRadius * (WEATHER_SNOW_DEPTH_BIAS - k.z) / xs) * m_radoffset;
        // A flake's height comes from w, not from its speed: w = (0.1, 0, 0) puts q 0.2 above k.
        q = k + 2.0 * Vector_3D_Class(w.y, w.x, w.z);
        colour = m_snowcolor;
    } else {
        w = (m_RenderRadius * -k.z / xs) * m_radoffset;
        q = k + RAIN_LENGTH * m_camspaceVelocity;
        colour = m_raincolor;
    }
    _D3DTLVERTEX *v = static_cast<_D3DTLVERTEX *>(camera.Reserve_Polygon());
    if (!v)
        return 0;
    // One corner at k and two at q make a triangle; for rain it widens along the direction of
    // fall.
    Fill_Effect_Vertex(v[0], k.x - w.x, k.y - w.y, k.z, colour, m_specular, 0, 0);
    Fill_Effect_Vertex(v[1], q.x - w.x, q.y - w.y, q.z, colour, m_specular, 0, 0);
    Fill_Effect_Vertex(v[2], q.x + w.x, q.y + w.y, q.z, colour, m_specular, 0, 0);
    // A clip of 0 becomes -1 & 2 = 2, while 1 and 2 both become 0.
    camera.Check_In_Polygon(3, (clip - 1) & 2, 1);
    return 1;
}

int CWeatherParticle::RenderSplash(Vector_3D_Class &origin, Camera_Class &camera, float surfaceHeight)
{
    if (snow)
        return 0;
    const Vector_3D_Class p = origin + position;
    // Follows the fall back to where the drop met the surface. For a drop at height -2, a surface
    // of 0.08 and a vertical part of -0.95, t is about -2.19, so the splash lies upwind of the
    // drop. The velocity vector must have a vertical part, or this divides by zero.
    const double t = (surfaceHeight - p.y) / m_velocityVector.y;
    Vector_3D_Class centre = p + t * m_velocityVector, unused;
    centre.y = surfaceHeight;
    if (camera.Sphere_Test2(centre, 1.0, unused) < 0)
        return 0;
    // The splash widens with the drop's age. With a splash radius of 0.9, half the life gives r =
    // 0.45 and a half side of about 0.2; at the end of life the half side is 0.81.
    const double r = m_SplashRadius * (1.0 - remainingLife / totalLife);
    const double half = r * r;
    const double dx[4] = {half, half, -half, -half}, dz[4] = {half, -half, -half, half};
    const float u[4] = {0.5f, 0.75f, 0.75f, 0.5f}, tv[4] = {0.0f, 0.0f, 0.25f, 0.25f};
    _D3DTLVERTEX *v = static_cast<_D3DTLVERTEX *>(camera.Reserve_Polygon());
    if (!v)
        return 0;
    for (int i = 0; i < 4; ++i) {
        const Vector_3D_Class corner =
            Transformed_Point(camera.Get_Transform(), Vector_3D_Class(centre.x + dx[i], surfaceHeight, centre.z + dz[i]));
        Fill_Effect_Vertex(v[i], corner.x, corner.y, corner.z, m_splashcolor, m_specular, u[i], tv[i]);
    }
    camera.Check_In_Polygon(4, 0, 1);
    return 1;
}

// ---------------------------------------------------------------------------
// CWeatherEffect

CWeatherEffect::CWeatherEffect(bool isSnow)
    : Entity_Class(false), m_numParticlesUsed(0), zoneOffset(0, 0, 0), lifeRange{1.0f, 3.0f, 0},
      maxDimension(WEATHER_MAX_DIMENSION), currentDimension(0), snow(isSnow ? 1 : 0), m_particle(nullptr),
      renderRadius(1.0), splashRadius(0.9), particlesThisFrame(0), maxParticlesPerFrame(500),
      lightningDistance{50.0f, 180.0f, 0}, lightningDuration{0.2f, 0.6f, 0}, discharge{1000.0f, 60000.0f, 0},
      charge(0), electricRandomIncrement(100), thunderSound(nullptr), rainSound{nullptr, nullptr}, weatherOn(1)
{
    // Reserves 20 * 20 = 400 slots once, so later changes of dimension need no new array. The call
    // that follows has to come second, because this one sets currentDimension to half the maximum.
    GenerateParticleArray(WEATHER_MAX_DIMENSION);
    SetCurrentDimension(WEATHER_START_DIMENSION);
    SimulateWeatherState(0);
    Vector_3D_Class fall(1, -3, 0);
    fall.Normalize();
    CWeatherParticle::m_velocityVector = fall;
    // Snow falls slower, lives longer and gathers no charge. It reserves no sounds either, so its
    // sound pointers stay null.
    if (snow) {
        electricRandomIncrement = 0;
        CWeatherParticle::m_velocityMagnitude = 3.0f;
        renderRadius = 1.25;
        CWeatherParticle::RAIN_LENGTH = 1.5;
        lifeRange = WEATHER_RANGE{3.0f, 5.0f, 0};
    } else if (JukeBox) {
        thunderSound = JukeBox->ReserveSound("envthnd1.wav", false);
        rainSound[0] = JukeBox->ReserveSound("Envrain2.wav", false);
        rainSound[1] = JukeBox->ReserveSound("Envrain1.wav", false);
    }
}

CWeatherEffect::~CWeatherEffect()
{
    // SetWeatherState may have left one of these playing, so each is stopped before its reference
    // is given up.
    for (C3DNoise *sound : rainSound)
        if (sound) {
            if (JukeBox)
                JukeBox->Stop(sound);
            sound->Release();
        }
    if (thunderSound)
        thunderSound->Release();
    delete[] m_particle;
}

void CWeatherEffect::GenerateParticleArray(unsigned int dimension)
{
    // A dimension of 0 keeps the existing array and its sizes.
    if (dimension == 0)
        return;
    delete[] m_particle;
    maxDimension = dimension;
    currentDimension = dimension / 2;
    m_particle = new CWeatherParticle[dimension * dimension];
}

// The square of the dimension is the number of slots simulated and drawn, so going over
// maxDimension would run past the array. A dimension of 0 means no particles.
void CWeatherEffect::SetCurrentDimension(unsigned int dimension)
{
    MT7_ASSERT_MSG(dimension <= maxDimension, WEATHER_UNIT, "dimension <= maxDimension");
    currentDimension = dimension;
    m_numParticlesUsed = dimension * dimension;
}

void CWeatherEffect::SetElectricRandomIncrement(unsigned int increment)
{
    electricRandomIncrement = increment;
    // Turning the increment off also drops what has built up, so no strike follows from old
    // charge.
    if (increment == 0)
        charge = 0;
}

void CWeatherEffect::SetWeatherState(bool on, int rainSpeed, int snowSpeed, int newCharge, int increment,
                                     int dimension, int maxPerFrame, int rainSoundIndex)
{
    weatherOn = on ? 1 : 0;
    if (!snow && JukeBox) {
        // Both sounds are stopped before one is started, so at most one rain sound plays. An index
        // other than 0 or 1, or weather that is off, leaves silence.
        for (C3DNoise *sound : rainSound)
            if (sound)
                JukeBox->Stop(sound);
        if (on && (rainSoundIndex == 0 || rainSoundIndex == 1) && rainSound[rainSoundIndex])
            JukeBox->PlaySound(rainSound[rainSoundIndex]);
    }
    // One speed field serves both kinds, so the caller passes both speeds and the effect's own
    // kind decides.
    CWeatherParticle::m_velocityMagnitude = static_cast<float>(snow ? snowSpeed : rainSpeed);
    charge = newCharge;
    electricRandomIncrement = static_cast<unsigned int>(increment);
    SetCurrentDimension(static_cast<unsigned int>(dimension));
    SetMaxParticlesPerFrame(static_cast<unsigned int>(maxPerFrame));
}

void CWeatherEffect::Simulate(double dt)
{
    // Has to come first: it sets the particle count that the next call loops over.
    SimulateWeatherState(dt);
    SimulateWeatherParticles(dt);
    if (!snow)
        SimulateElectricalEffects(dt);
    SimulateCloudEffects(dt);
}

void CWeatherEffect::SimulateWeatherState(double)
{
    m_numParticlesUsed = currentDimension * currentDimension;
    // Gives the frame a fresh drawing budget, which RenderWeatherParticles checks and adds to.
    particlesThisFrame = 0;
}

void CWeatherEffect::SimulateWeatherParticles(double dt)
{
    Vector_3D_Class step = dt * CWeatherParticle::Velocity();
    MT7_ASSERT_MSG(m_particle && m_numParticlesUsed <= WeatherParticleArrayCurr(), WEATHER_UNIT,
                   "m_particle && m_numParticlesUsed <= WeatherParticleArrayCurr()");
    for (unsigned int i = 0; i < m_numParticlesUsed; ++i) {
        CWeatherParticle &p = m_particle[i];
        if (p.IsDead()) {
            // Position and life are drawn in separate statements, which fixes the order of the
            // random draws; as constructor arguments their order would be open. The new particle
            // also moves in this same step.
            Vector_3D_Class at = CreateRandomVector(i);
            const float life = lifeRange.Draw();
            p = CWeatherParticle(at, life, i, snow != 0);
        }
        p.DoWhatYouDoBest(step, static_cast<float>(dt));
    }
}

Vector_3D_Class CWeatherEffect::CreateRandomVector(unsigned int index)
{
    // Avoids dividing by zero when the dimension is 0. The index then splits into grid places: 9
    // in a dimension of 7 is column 2, row 1.
    const unsigned int d = currentDimension ? currentDimension : 1;
    const double column = index % d, row = index / d;
    const double h = WEATHER_GRID_JITTER / d;
    // How far a particle travels in the shortest life: snow at speed 4 with 3 seconds gives 12, so
    // y lies between 12 and 50. When s is above WEATHER_TOP the range simply turns round: 60 gives
    // heights from 50 to 60.
    const double s = CWeatherParticle::m_velocityMagnitude * lifeRange.lower;
    const double x = (column * WEATHER_CLUSTER_SIZE / d) * (-h + Effect_Random_Unit() * 2 * h);
    const double y = s + Effect_Random_Unit() * (WEATHER_TOP - s);
    const double z = (-h + Effect_Random_Unit() * 2 * h) * (row * WEATHER_CLUSTER_SIZE / d) * -1;
    return Vector_3D_Class(x, y, z);
}

void CWeatherEffect::SimulateElectricalEffects(double dt)
{
    // Charge grows only in steps without a strike. If a strike is due but no bolt could be made,
    // the charge is left alone and the next step can try again.
    if (!AttemptLightningDischarge())
        IncreaseCharge(dt);
    else if (CreateLightning())
        ComputeDischarge();
}

// Below the threshold no strike is possible; above it, the larger the charge, the more random
// values fall under it. The addition is unsigned, so it can't overflow a signed value. The charge
// must not be negative, as the cast would turn it into a huge one.
bool CWeatherEffect::AttemptLightningDischarge()
{
    if (static_cast<uint32_t>(charge) <= WEATHER_STRIKE_CHARGE)
        return false;
    return static_cast<uint32_t>(Effect_Random()) + 1u < static_cast<uint32_t>(charge);
}

void CWeatherEffect::IncreaseCharge(double dt)
{
    if (electricRandomIncrement != 0) {
        // At least 1 is added however short the step: 100 * 0.005 is cut to 0 and raised to 1. The
        // sum is made in 64 bits and capped, so the charge can't wrap to a negative value.
        const int64_t add = std::max<int64_t>(1, static_cast<int64_t>(electricRandomIncrement * dt));
        charge = static_cast<int32_t>(std::min<int64_t>(INT32_MAX, static_cast<int64_t>(charge) + add));
    }
    if (charge < 0)
        charge = 0;
}

void CWeatherEffect::ComputeDischarge()
{
    charge -= static_cast<int32_t>(discharge.Draw());
    if (charge < 0)
        charge = 0;
}

bool CWeatherEffect::CreateLightning()
{
    if (!Global_Camera)
        return false;
    const Vector_3D_Class eye = Global_Camera->Get_Eyepoint();
    const Vector_3D_Class forward = Global_Camera->Get_Transform().Row(2);
    Vector_3D_Class strike;
    bool found = false;
    // Draws points at eye height, 50 to 180 units away, until one passes the test against row 2 of
    // the camera's transform. The limit on tries keeps a run of rejected points from stalling the
    // frame.
    for (int tries = 0; tries < WEATHER_STRIKE_TRIES && !found; ++tries) {
        const double distance = lightningDistance.Draw();
        const double angle = WEATHER_TWO_PI * Effect_Random_Unit();
        const Vector_3D_Class offset(std::cos(angle) * distance, 0, std::sin(angle) * distance);
        if (offset.Dot_Product(forward) <= 0) {
            strike = eye + offset;
            found = true;
        }
    }
    if (!found)
        return false;
    const double duration = lightningDuration.Draw();
    // A strike the memory cannot hold is skipped; the charge stays for the
    // next one.
    LightningBolt *bolt = nullptr;
    try {
        bolt = UsedMemoryManager ? new (UsedMemoryManager) LightningBolt(strike, Vector_3D_Class(0, 1, 0), duration)
                                 : new LightningBolt(strike, Vector_3D_Class(0, 1, 0), duration);
    } catch (const std::bad_alloc &) {
        return false;
    }
    // Each list gets a reference of its own. Releasing the creator's reference afterwards leaves
    // the bolt to the lists, so it goes away when they let go of it.
    for (Object_List *list : {Global_Dynamic_List, Global_Display_List})
        if (list) {
            bolt->Add_Ref();
            list->Append(bolt);
        }
    bolt->Release();
    if (thunderSound && JukeBox) {
        thunderSound->SetPosition(strike);
        thunderSound->AttachObject(nullptr, true);
        JukeBox->PlaySound(thunderSound);
    }
    return true;
}

void CWeatherEffect::Render(CCluster *cluster, Vector_3D_Class &origin, Camera_Class &camera, bool clusterHasWater)
{
    // Particle positions are relative to this origin, so it has to be set before the drawing
    // calls.
    zoneOffset = origin;
    RenderWeatherParticles(cluster, camera, clusterHasWater);
    RenderElectricalEffects(camera);
    RenderCloudEffects(camera);
}

void CWeatherEffect::SetupRenderParametersOfWeatherParticles(Camera_Class &camera, bool)
{
    const Vector_3D_Class v = Unit_Or(camera.Get_Transform().Rotate_Vector(CWeatherParticle::Velocity()),
                                      Vector_3D_Class(0, 1, 0));
    CWeatherParticle::m_camspaceVelocity = v;
    // A quarter turn of the velocity in the screen plane gives the direction of a streak's width;
    // a straight fall (0, -1, 0) gives (1, 0, 0). The factor 10000 lifts small sideways parts over
    // the limit in Unit_Or, so the fallback is left for rain coming almost straight at the eye.
    CWeatherParticle::m_radoffset = Unit_Or(Vector_3D_Class(-v.y * 10000, v.x * 10000, 0), Vector_3D_Class(1, 0, 0));
    CWeatherParticle::m_RenderRadius = renderRadius;
    CWeatherParticle::m_SplashRadius = splashRadius;
    // An opacity of 20 gives 0x14FFFFFF, white with a low alpha.
    CWeatherParticle::m_raincolor = (static_cast<uint32_t>(CWeatherParticle::m_rainopacity) << 24) + 0xffffff;
    CWeatherParticle::m_snowcolor = SNOW_COLOR;
    CWeatherParticle::m_splashcolor = WEATHER_SPLASH_COLOUR;
    camera.Reserve_Polygon(nullptr, WEATHER_PLAIN_FLAGS);
}

void CWeatherEffect::RenderWeatherParticles(CCluster *, Camera_Class &camera, bool clusterHasWater)
{
    // The budget is tested once per call, so a call that gets past it goes through its whole field
    // even if that ends above the limit.
    if (ParticleCountExceeded() || !m_particle)
        return;
    SetupRenderParametersOfWeatherParticles(camera, clusterHasWater);
    // The small lift keeps splashes out of the water's own plane.
    const double surface = (Terrain ? Terrain->GetWaterLevel() : 0.0) + WEATHER_SPLASH_ABOVE_WATER;
    const unsigned int used = std::min(m_numParticlesUsed, WeatherParticleArrayMax());
    bool splashing = false;
    unsigned int drawn = 0;
    for (unsigned int i = 0; i < used; ++i) {
        CWeatherParticle &p = m_particle[i];
        if (clusterHasWater && p.position.y < surface) {
            // Material and flags are set again only where the run of particles changes between
            // drops and splashes. Setup has already chosen the plain state, which matches
            // splashing being false at the start.
            if (!splashing && WEATHER_MATERIAL)
                camera.Reserve_Polygon(WEATHER_MATERIAL, static_cast<unsigned>(WEATHER_MATERIAL->Flags));
            splashing = true;
            drawn += p.RenderSplash(zoneOffset, camera, static_cast<float>(surface));
        } else {
            if (splashing)
                camera.Reserve_Polygon(nullptr, WEATHER_PLAIN_FLAGS);
            splashing = false;
            drawn += p.Render(zoneOffset, camera);
        }
    }
    CountParticles(drawn);
}

// ---------------------------------------------------------------------------
// The scripts' and the game frame's interface

void KillWeather()
{
    if (MotherOfAllStorms)
        MotherOfAllStorms->Release();
    // Clearing the pointers lets this run again, as InitializeWeather does, without releasing
    // anything twice.
    MotherOfAllStorms = nullptr;
    if (WEATHER_MATERIAL)
        WEATHER_MATERIAL->Release();
    WEATHER_MATERIAL = nullptr;
}

void InitializeWeather()
{
    KillWeather();
    const int kind = Configured_Kind();
    if (kind == WEATHER_RAIN || kind == WEATHER_SNOW)
        MotherOfAllStorms = new CWeatherEffect(kind == WEATHER_SNOW);
    else if (kind != WEATHER_NONE)
        mt7_log(MT7_LOG_ERROR, "weathereffect: unknown weather kind %d, no weather", kind);
    WEATHER_MATERIAL = Make_Effect_Material(EFFECT_TEXTURE);
    WEATHER_MATERIAL->Flags = WEATHER_MATERIAL_FLAGS;
    // Level 0 is the table's off row, so a new effect shows no particles until a later SetWeather
    // call, whatever dimension its constructor chose.
    SetWeather(0);
    // The sun's colour is read once here; later changes to the light don't reach the snow.
    SNOW_COLOR = Snow_Colour();
}

void SetWeatherType(int type)
{
    const int kind = type == 1 ? WEATHER_RAIN : type == 2 ? WEATHER_SNOW : WEATHER_NONE;
    if (Global_Config)
        Global_Config->SetWeatherState(kind);
    // Both places are written before InitializeWeather, which reads the kind back through
    // Configured_Kind.
    Unconfigured_Kind = kind;
    InitializeWeather();
}

int ParticleDetailState(int level)
{
    if (level < 0 || level >= WEATHER_LEVEL_GROUPS * WEATHER_INTENSITIES)
        return level;
    // Lowers the intensity but keeps the lightning group. Level 13 is group 2, intensity 3: detail
    // 0 turns it into 10 and detail 2 into 12. Levels outside the table pass through unchanged.
    const int intensity = level % WEATHER_INTENSITIES;
    switch (Particle_Detail()) {
    case 0:
        return level - intensity;
    case 2:
        return intensity > 2 ? level - intensity + 2 : level;
    default:
        return level;
    }
}

void SetWeather(int level)
{
    if (!MotherOfAllStorms)
        return;
    level = ParticleDetailState(level);
    Weather_Level row = WEATHER_DRIZZLE;
    int increment = 0;
    if (level >= 0 && level < WEATHER_LEVEL_GROUPS * WEATHER_INTENSITIES) {
        // Level 7 takes row 2 (rain speed 80, dimension 7) and group 1, an increment of 100. The
        // charge passed below is 0, so a change of level starts it afresh.
        row = WEATHER_INTENSITY[level % WEATHER_INTENSITIES];
        increment = WEATHER_GROUP_INCREMENT[level / WEATHER_INTENSITIES];
    }
    MotherOfAllStorms->SetWeatherState(row.on, row.rainSpeed, row.snowSpeed, 0, increment, row.dimension,
                                       row.perFrame, row.rainSound);
}

void SimulateWeather(double dt)
{
    // Without this call the per-frame count is not cleared, and Render stops drawing once the
    // budget is used up.
    if (MotherOfAllStorms)
        MotherOfAllStorms->Simulate(dt);
}
