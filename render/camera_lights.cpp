// The camera's lights, fog and shake.
#include "render/camera.h"

#include "render/float2int.h"
#include "render/light.h"
#include "render/face_material.h"
#include "render/mesh.h"

#include <cmath>
#include <cstring>

// Turns a camera's registered lights, plus a sun or night-vision light shared between cameras,
// into packed colours for a mesh, and also looks up fog and works shake into the view.
// Make_Shared_Lights must have run before the sun is set, read or used for lighting. Apply_Lights
// lets the lights accumulate in float records in the vertex pool, then packs them in place. Fog
// lookups read the table that SetFog fills, and shake offsets wait in the camera until
// ApplyCameraVibration uses them.
int Specular_Light_Enable = 1;
bool LightNightVision = true;

namespace {

constexpr double DIFFUSE_MIN = 0.1, DIFFUSE_MAX = 1.0;
constexpr double AMBIENT_MIN = 0.0, AMBIENT_MAX = 0.5;
// Has to match the transformed vertex size in the pool, or the light records would overlap the
// vertices.
constexpr int TRANSFORMED_VERTEX_SIZE = 12;

// The shake envelopes: amplitude 0.06 for half a second.
const ADSR_ENVELOP_t SHAKE_ENVELOPE = {0.5, 0.0, 0.0, 1.0, 0.5, 1.0};
constexpr double SHAKE_AMPLITUDE = 0.06;
constexpr double SHAKE_DURATION = 0.5;

CEnvVibration *make_shake(double phase, double period, double *target)
{
    vibration_t v = {SHAKE_AMPLITUDE, phase, period, 0.0, SHAKE_DURATION};
    return new CEnvVibration(&SHAKE_ENVELOPE, new CSinVibration(&v), target);
}

double clampd(double v, double lo, double hi)
{
    return v < lo ? lo : v > hi ? hi : v;
}

// The fog table index for a distance; distances past the table's end (or
// not numbers) read its last entry.
int fog_index(double distance)
{
    if (!(distance < FOG_TABLE_SIZE))
        return FOG_TABLE_SIZE - 1;
    // Rounds to nearest, then moves one entry further: 10.3 gives 11. A distance just under the
    // table size can therefore land past the end, which the clamp below catches.
    int i = Float_To_Int(std::fabs(distance)) + 1;
    return i < 0 ? 0 : i >= FOG_TABLE_SIZE ? FOG_TABLE_SIZE - 1 : i;
}

uint32_t colour_byte(float v)
{
    // Written as a negated test so that a NaN also gives 0. Both range tests come before the
    // conversion, which keeps only the low 32 bits of large values.
    if (!(v > 0.0f))
        return 0;
    if (v >= 255.0f)
        return 255;
    int i = Float_To_Int(v);
    return static_cast<uint32_t>(i < 0 ? 0 : i > 255 ? 255 : i);
}

}  // namespace

void Camera_Class::Make_Shared_Lights()
{
    if (Sun_Light) {
        Sun_Light->Add_Ref();
    } else {
        Sun_Light = new CDirectional_Light("Sun");
        Sun_Light->Set_Color(255, 255, 255);
        // The camera's own setting is applied once the sun exists.
        Sun_Light->SetAmbiant(0.3);
        Sun_Light->SetDiffuse(1.0);
        Sun_Light->Direction = Vector_3D_Class(-1, 1, 1);
        Sun_Light->Direction.Normalize();
    }
    if (Starlight_Scope) {
        Starlight_Scope->Add_Ref();
    } else {
        // Copies the sun's direction, so the sun has to exist by this point.
        Starlight_Scope = new CDirectional_Light("NightVision");
        Starlight_Scope->Set_Color(0, 255, 0);
        Starlight_Scope->SetAmbiant(0.5);
        Starlight_Scope->SetDiffuse(0.2);
        Starlight_Scope->Direction = Sun_Light->Direction;
    }
}

void Camera_Class::Add_Light(CLight_Class *light)
{
    if (Light_Count >= Max_Lights)
        return;
    // Fills the first hole left by Remove_Light, so the other lights keep their indices. No
    // reference is added here: the caller's passes to the camera, and Remove_Light releases it.
    for (int i = 0; i < Light_Count; ++i)
        if (!Lights[i]) {
            Lights[i] = light;
            return;
        }
    Lights[Light_Count++] = light;
}

void Camera_Class::Remove_Light(CLight_Class *light)
{
    for (int i = 0; i < Light_Count; ++i) {
        if (Lights[i] != light)
            continue;
        Lights[i] = nullptr;
        // Light_Count marks the end of the used slots, not the number of lights. With three
        // lights, removing the middle one leaves it at 3 with a null slot, so loops over Lights
        // must test for null.
        if (i == Light_Count - 1)
            Light_Count = i;
        light->Release();
        return;
    }
}

void Camera_Class::Switch_Light(const char *name, bool on)
{
    if (!name)
        return;
    for (int i = 0; i < Light_Count; ++i)
        if (Lights[i] && Lights[i]->Name && strcmp(Lights[i]->Name, name) == 0)
            Lights[i]->On = on;
}

void Camera_Class::Set_Directional_Light(double ambient, double diffuse, double dx, double dy, double dz,
                                         unsigned char red, unsigned char green, unsigned char blue)
{
    diffuse = clampd(diffuse, DIFFUSE_MIN, DIFFUSE_MAX);
    ambient = clampd(ambient, AMBIENT_MIN, AMBIENT_MAX);
    Sun_Light->Set_Color(red, green, blue);
    Sun_Light->SetAmbiant(ambient);
    Sun_Light->SetDiffuse(diffuse);
    Sun_Light->Direction = Vector_3D_Class(dx, dy, dz);
    Sun_Light->Direction.Normalize();
    if (Starlight_Scope)
        Starlight_Scope->Direction = Sun_Light->Direction;
}

// Gives back the stored values, after clamping and normalising: a diffuse set as 0 reads back as
// 0.1.
void Camera_Class::Get_Directional_Light(double &ambient, double &diffuse, double &dx, double &dy, double &dz,
                                         unsigned char &red, unsigned char &green, unsigned char &blue)
{
    ambient = Sun_Light->GetAmbiant();
    diffuse = Sun_Light->GetDiffuse();
    dx = Sun_Light->Direction.x;
    dy = Sun_Light->Direction.y;
    dz = Sun_Light->Direction.z;
    red = Sun_Light->Red;
    green = Sun_Light->Green;
    blue = Sun_Light->Blue;
}

void *Camera_Class::Apply_Lights(SINGLE_MESH_GEOMETRY *mesh, Matrix_3D_Class &transform, SHORT_VECTOR_3D &point,
                                 bool flag)
{
    unsigned char *pool = static_cast<unsigned char *>(Get_Vertex_Pool());
    // The records follow the vertices: for 100 vertices they start at byte 384 + 1200 = 1584. The
    // camera must supply a real pool, as the base class returns null.
    LIGHT_INTENSITY *records = reinterpret_cast<LIGHT_INTENSITY *>(
        pool + CAMERA_LIGHT_RECORDS_GAP + TRANSFORMED_VERTEX_SIZE * mesh->Vertex_Count);
    LightNightVision = Night_Vision;
    CDirectional_Light *first = Night_Vision ? Starlight_Scope : Sun_Light;
    first->Apply_Light(mesh, transform, point, records, nullptr, Light_Option, true);
    for (int i = 0; i < Active_Light_Count; ++i)
        Active_Lights[i]->Apply_Light(mesh, transform, point, records, nullptr, Light_Option, flag);
    for (int i = 0; i < mesh->Normal_Count; ++i) {
        LIGHT_INTENSITY &r = records[i];
        const uint32_t red = colour_byte(r.Red), green = colour_byte(r.Green), blue = colour_byte(r.Blue);
        // Red goes in the low byte and alpha is full: red 255, green 128, blue 0 packs to
        // 0xFF0080FF. The word overwrites the Red float, so all three colours are read first.
        const uint32_t packed = 0xFF000000u + (blue << 16) + (green << 8) + red;
        memcpy(&r.Red, &packed, sizeof packed);
    }
    return records;
}

void Camera_Class::Set_Specular_Light(int on)
{
    // Withdrawing the authorisation later does not clear the switch; that takes another call here.
    Specular_Light_Enable = AutorizeSpecular ? on : 0;
}

int Camera_Class::Specular_Enable()
{
    return Specular_Light_Enable;
}

// Fog.

uint32_t Camera_Class::ComputeFog(float distance)
{
    return FogTable[fog_index(std::fabs(distance))];
}

uint32_t Camera_Class::ComputeZFog(float w)
{
    // Takes a reciprocal depth: 0.02 means distance 50 and reads entry 51. Zero gives infinity,
    // which reads the last entry.
    return FogTable[fog_index(std::fabs(1.0 / w))];
}

// Shake.

void Camera_Class::InitVibrations()
{
    Yaw_Offset = Pitch_Offset = Roll_Offset = 0.0;
    // The position shakes point straight into the view matrix, while the angles go to separate
    // offsets because they must first be made into a rotation. The envelopes hold addresses inside
    // this camera, so they must not outlive it.
    Shake_X = make_shake(180, 0.15, &View.p[0]);
    Shake_Y = make_shake(180, 0.1, &View.p[1]);
    Shake_Z = make_shake(180, 0.3334, &View.p[2]);
    Shake_Yaw = make_shake(90, 0.25, &Yaw_Offset);
    Shake_Pitch = make_shake(180, 0.1, &Pitch_Offset);
    Shake_Roll = make_shake(90, 0.45, &Roll_Offset);
}

void Camera_Class::ApplyCameraVibration()
{
    View = View * Matrix_3D_Class(Yaw_Offset, Pitch_Offset, Roll_Offset, Vector_3D_Class(0, 0, 0));
    // Cleared so that a second call does not turn the view again by the same offsets.
    Yaw_Offset = Pitch_Offset = Roll_Offset = 0.0;
}
