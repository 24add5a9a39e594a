// The beam segments: their probes for the projectile collision and their
// camera-facing quads. Main thread only.
#include "gameobjs/entity/entity.h"
#include "gameobjs/weapons/bullet.h"

#include <cmath>

#include "gameobjs/world/world.h"
#include "math3d/d3dtlvertex.h"
#include "math3d/vibration.h"
#include "render/camera.h"

namespace {

constexpr float LASER_BOUNDING_RADIUS = 0.1f;
constexpr uint8_t LASER_ALPHA_STEP = 32;   // every other quad of a chain is brighter
constexpr uint8_t LASER_BEAM_ALPHA = 0xBE;
constexpr uint32_t LASER_SPECULAR = 0xFF000000u;
constexpr double LASER_SPIN_RATE = 360.0;   // degrees per second
constexpr double LASER_CHAIN_CROSS_SCALE = 100000.0;
constexpr double LASER_BEAM_CROSS_SCALE = 1000.0;
constexpr float LASER_MIN_PIXELS = 1.0f;
const float LASER_PLAIN_UV[8] = {0, 0, 1, 0, 1, 1, 0, 1};

// The camera's eye in the world.
Vector_3D_Class Eye_Of(Camera_Class &camera)
{
    return camera.Get_Transform().Inverse().Position();
}

// A unit vector across `direction`, facing `toEye`; both scaled first so
// that short vectors keep their precision.
Vector_3D_Class Cross_Axis(const Vector_3D_Class &direction, const Vector_3D_Class &toEye, double scale)
{
    Vector_3D_Class c = (scale * direction) * (scale * toEye);
    c.Normalize();
    return c;
}

// Draws four camera-space corners as one quad.
void Draw_Quad(Camera_Class &camera, FACE_MATERIAL *material, unsigned int flags, const Vector_3D_Class *corners,
               uint32_t colour, const float *uv)
{
    camera.Reserve_Polygon(material, flags);
    _D3DTLVERTEX *v = static_cast<_D3DTLVERTEX *>(camera.Reserve_Polygon());
    if (!v)
        return;
    for (int i = 0; i < 4; ++i) {
        v[i].sx = static_cast<float>(corners[i].x);
        v[i].sy = static_cast<float>(corners[i].y);
        v[i].sz = static_cast<float>(corners[i].z);
        v[i].color = colour;
        v[i].specular = LASER_SPECULAR;
        v[i].tu = uv[2 * i];
        v[i].tv = uv[2 * i + 1];
        v[i].tw = 0;
        v[i].rhw = 1;
    }
    camera.Check_In_Polygon(4, 0, 1);
}

// The depth at which a camera-space point lies ahead of the eye.
double Depth(const Vector_3D_Class &p)
{
    return -p.z;
}

} // namespace

uint32_t Laser_Colour(const uint8_t colour[4], uint8_t alpha)
{
    return static_cast<uint32_t>(colour[0]) | static_cast<uint32_t>(colour[1]) << 8 |
           static_cast<uint32_t>(colour[2]) << 16 | static_cast<uint32_t>(alpha) << 24;
}

float CalcLaserScreenSpace(float projectionScale, float distance, float width, float minPixels)
{
    const float k = projectionScale / distance;
    if (std::fabs(k * width) < minPixels)
        return std::fabs(minPixels / k);
    return width;
}

float CalcLaserScreenSpace(Camera_Class &camera, float distance, float width, float minPixels)
{
    return CalcLaserScreenSpace(camera.Xscale, distance, width, minPixels);
}

// --- Plain segment ---------------------------------------------------------------

CLaser::CLaser(char *mesh_name, Entity_Class *owner_, LASERPARAM *parameters_)
    : CBullet(mesh_name, owner_), stopped(false), parameters(parameters_), on(false), lastCollided(nullptr)
{
    bSphere.radius = LASER_BOUNDING_RADIUS;
}

CLaser::~CLaser() = default;

void CLaser::Simulate(double)
{
    Movement.p[2] = -LASER_PROBE_LENGTH;
    if (Collided_Flag) {
        stopped = true;
        Collided_Flag = 0;
    }
}

void CLaser::Collided(Object_Class *o)
{
    InstantDeath();
    stopped = true;
    lastCollided = o;
}

void CLaser::Reset()
{
    Movement = Matrix_3D_Class();
    stopped = false;
    lastCollided = nullptr;
    // The flag of the contact that ended the segment is still set: read by
    // the next post step, it would stop the revived segment, which would
    // then probe nothing for the rest of the burst.
    Collided_Flag = 0;
}

int CLaser::Quad_Count() const
{
    return static_cast<int>(Movement.Position().Mag());
}

bool CLaser::Submit_Display_Geometry(Matrix_3D_Class &m, Camera_Class &camera)
{
    const int n = Quad_Count();
    if (n == 0)
        return true;
    Vector_3D_Class u = Movement.Position();
    u.Normalize();
    const float width = parameters ? parameters->width : LASER_PLAIN_WIDTH;
    FACE_MATERIAL *material = parameters ? parameters->material : nullptr;
    const unsigned int flags = parameters ? LASER_RENDER_FLAGS : LASER_PLAIN_RENDER_FLAGS;
    const float *uv = parameters && parameters->uv ? parameters->uv : LASER_PLAIN_UV;
    const Matrix_3D_Class drawing = Transform * m;
    const Vector_3D_Class eye = Eye_Of(camera);
    const Matrix_3D_Class &view = camera.Get_Transform();
    for (int i = 0; i < n; ++i) {
        uint32_t colour = LASER_PLAIN_COLOUR;
        if (parameters) {
            const uint8_t alpha = parameters->colour[3];
            colour = Laser_Colour(parameters->colour,
                                  i % 2 ? alpha : static_cast<uint8_t>(alpha + LASER_ALPHA_STEP));
        }
        Vector_3D_Class ends[2] = {static_cast<double>(i) * u, static_cast<double>(i + 1) * u};
        drawing.Vector_Transform(ends, ends, 2);
        const Vector_3D_Class across =
            width * Cross_Axis(ends[1] - ends[0], eye - ends[0], LASER_CHAIN_CROSS_SCALE);
        Vector_3D_Class corners[4] = {ends[0] - across, ends[0] + across, ends[1] + across, ends[1] - across};
        view.Vector_Transform(corners, corners, 4);
        Draw_Quad(camera, material, flags, corners, colour, uv);
    }
    return true;
}

// --- The laser cannons' beam -------------------------------------------------------

CLaserWeapon::CLaserWeapon(char *mesh_name, Entity_Class *owner_, LASERPARAM *parameters_, CVibration *vibration_)
    : CLaser(mesh_name, owner_, parameters_), vibration(vibration_), spin(0)
{}

CLaserWeapon::~CLaserWeapon() = default;

void CLaserWeapon::Simulate(double dt)
{
    spin -= LASER_SPIN_RATE * dt;
    if (stopped) {
        Movement = Matrix_3D_Class();
    } else {
        Movement.p[0] = velocity.x;
        Movement.p[1] = velocity.y;
        Movement.p[2] = velocity.z;
    }
    if (Movement.p[2] > 0)
        Movement.p[2] = 0;
    if (Movement.p[2] < -LASER_PROBE_LENGTH)
        Movement.p[2] = -LASER_PROBE_LENGTH;
}

void CLaserWeapon::PostSimulate(double)
{
    if (Collided_Flag) {
        stopped = true;
        Collided_Flag = 0;
    }
}

void CLaserWeapon::Collided(Object_Class *o)
{
    CLaser::Collided(o);
}

void CLaserWeapon::Reset()
{
    CLaser::Reset();
}

bool CLaserWeapon::Submit_Display_Geometry(Matrix_3D_Class &m, Camera_Class &camera)
{
    on = true;
    if (!parameters)
        return true;
    const Matrix_3D_Class &view = camera.Get_Transform();
    const Vector_3D_Class worldStart = m.Position();
    const Vector_3D_Class worldEnd = stopped ? Transform.Position() : worldStart + m.Rotate_Vector(Movement.Position());
    Vector_3D_Class ends[2] = {worldStart, worldEnd};
    view.Vector_Transform(ends, ends, 2);
    // The player's own beam seen from the cockpit is drawn as it is; any
    // other, or the player's seen from outside, is cut and widened.
    const bool own = owner && owner == static_cast<Entity_Class *>(Global_User_Entity) && !OutsideView;
    if (!own && (Depth(ends[0]) > 0) != (Depth(ends[1]) > 0)) {
        // Cut the beam where it passes the eye's plane.
        const double t = ends[0].z / (ends[0].z - ends[1].z);
        Vector_3D_Class &behind = Depth(ends[0]) > 0 ? ends[1] : ends[0];
        behind = ends[0] + t * (ends[1] - ends[0]);
    }
    float widths[2] = {parameters->width, parameters->width};
    if (!own) {
        for (int i = 0; i < 2; ++i) {
            const float depth = static_cast<float>(std::fabs(Depth(ends[i])));
            if (depth > 0)
                widths[i] = CalcLaserScreenSpace(camera, depth, parameters->width, LASER_MIN_PIXELS);
        }
    }
    // In camera space the eye is the origin.
    const Vector_3D_Class across = Cross_Axis(ends[1] - ends[0], Vector_3D_Class(0, 0, 0) - ends[0],
                                              LASER_BEAM_CROSS_SCALE);
    const Vector_3D_Class corners[4] = {ends[0] - widths[0] * across, ends[0] + widths[0] * across,
                                        ends[1] + widths[1] * across, ends[1] - widths[1] * across};
    Draw_Quad(camera, parameters->material, LASER_RENDER_FLAGS, corners, Laser_Colour(parameters->colour, LASER_BEAM_ALPHA),
              parameters->uv ? parameters->uv : LASER_PLAIN_UV);
    return true;
}
