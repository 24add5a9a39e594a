/*
 * Adds the light of directional, spherical and spot lights to meshes and to batches of vertices.
 * For a mesh, the light is turned into the mesh's own space and the result goes into one record
 * per normal. The directional light overwrites those records while the others add to them, so it
 * has to run first. For a vertex batch, spherical and spot lights add straight into the packed
 * colours. Per-vertex mesh lighting uses work tables shared by all lights, so two such calls must
 * not run at once.
 */
#include "render/light.h"

#include "render/camera.h"
#include "render/float2int.h"
#include "render/face_material.h"
#include "render/mesh.h"

#include <cmath>

namespace {

constexpr float DEFAULT_UMBRA_COS = 45.0f;
constexpr float DEFAULT_PENUMBRA_COS = 46.0f;
constexpr double HIGHLIGHT_THRESHOLD = 0.95;
constexpr double HIGHLIGHT_POWER = 70.0;
constexpr double HIGHLIGHT_SCALE = 64.0 * 0.25;
constexpr uint32_t OPAQUE = 0xFF000000u;
constexpr double NIGHT_GAIN = 10.0;

// Work tables of per-vertex lighting, shared by all lights.
Vector_3D_Class DirTable[LIGHT_TABLE_SIZE];
// Holds the squared radius minus the squared distance, not a distance: 0 or less means the vertex
// is out of reach.
double DistTable[LIGHT_TABLE_SIZE];
// The factor Cone returned for each vertex.
double Fallof[LIGHT_TABLE_SIZE];

// Only the red part of the specular colour is kept, because the highlight is written as a grey.
struct Material_Colours {
    double diffuse[3];
    double specular_red;
};

// The material of the mesh's first face; white without one.
Material_Colours material_of(const SINGLE_MESH_GEOMETRY *mesh)
{
    const FACE_MATERIAL *m = mesh->Face ? mesh->Face->Material : nullptr;
    if (!m)
        return Material_Colours{{1, 1, 1}, 1};
    return Material_Colours{{m->Diffuse[0], m->Diffuse[1], m->Diffuse[2]}, m->Specular[0]};
}

Vector_3D_Class vec(const SHORT_VECTOR_3D &v)
{
    return Vector_3D_Class(v.x, v.y, v.z);
}

float dotf(const Vector_3D_Class &a, const SHORT_VECTOR_3D &n)
{
    return float(a.x) * n.x + float(a.y) * n.y + float(a.z) * n.z;
}

double length2(const Vector_3D_Class &v)
{
    return v.Dot_Product(v);
}

// A zero vector comes back unchanged instead of dividing by zero; a vertex exactly at the light
// then gets no shade from it.
Vector_3D_Class unit(const Vector_3D_Class &v)
{
    const double len = std::sqrt(length2(v));
    return len > 0 ? (1.0 / len) * v : v;
}

void add(LIGHT_INTENSITY &r, double red, double green, double blue)
{
    r.Red += float(red);
    r.Green += float(green);
    r.Blue += float(blue);
}

// Adds to one colour byte of a packed word, saturating at 255.
void add_byte(uint32_t &colour, int shift, double amount)
{
    // Written as a negation so that a NaN is rejected too.
    if (!(amount > 0))
        return;
    // Large amounts are capped before conversion, because Float_To_Int keeps only the low 32 bits
    // and could wrap. 256 is enough to saturate any byte: 200 plus a whole part of 100 makes 300,
    // which is stored as 255.
    const int whole = amount >= 256.0 ? 256 : Float_To_Int(amount);
    int byte = int((colour >> shift) & 0xFF) + (whole > 0 ? whole : 0);
    if (byte > 255)
        byte = 255;
    colour = (colour & ~(0xFFu << shift)) | (uint32_t(byte) << shift);
}

// Red goes into the lowest byte, then green, then blue; the top byte is left alone.
void add_rgb(uint32_t &colour, double red, double green, double blue)
{
    add_byte(colour, 0, red);
    add_byte(colour, 8, green);
    add_byte(colour, 16, blue);
}

}  // namespace

// CLight_Class

CLight_Class::CLight_Class(const char *name)
    : Object_Class(name, 0), On(1), Red(255), Blue(255), Green(255), Part(nullptr), Params(nullptr),
      Position(0, 0, 0)
{
}

// Gives back the reference that the spherical light's constructor takes on its part.
CLight_Class::~CLight_Class()
{
    if (Part)
        Part->Release();
}

// Asking has a side effect: a light whose part has died ends itself here. A light without a part
// counts as alive.
bool CLight_Class::IsAlive()
{
    if (!Part || Part->IsAlive())
        return true;
    InstantDeath();
    return false;
}

// Changes only the colour bytes. SetAmbiant and SetDiffuse multiply by them at the time of the
// call, so on a directional light both must be called again afterwards. Spherical and spot lights
// read the bytes on each use.
void CLight_Class::Set_Color(uint8_t red, uint8_t green, uint8_t blue)
{
    Red = red;
    Green = green;
    Blue = blue;
}

// CDirectional_Light

CDirectional_Light::CDirectional_Light(const char *name)
    : CLight_Class(name), Ambient_Color{0, 0, 0}, Diffuse_Color{0, 0, 0}, Direction(0, 0, 0), Ambient_Level(0),
      Diffuse_Level(0)
{
    // The reuse-pool flag stays clear: the light is made with plain new, and
    // with the flag its last Release would only destruct it, never free it.
}

// The level scales the colour bytes, so 0.5 with Red at 255 stores 127.5.
void CDirectional_Light::SetAmbiant(double level)
{
    Ambient_Level = level;
    Ambient_Color[0] = float(level * Red);
    Ambient_Color[1] = float(level * Green);
    Ambient_Color[2] = float(level * Blue);
}

void CDirectional_Light::SetDiffuse(double level)
{
    Diffuse_Level = level;
    Diffuse_Color[0] = float(level * Red);
    Diffuse_Color[1] = float(level * Green);
    Diffuse_Color[2] = float(level * Blue);
}

// Turning the direction into mesh space once saves turning each normal. A normal pointing along
// Direction is lit fully and one pointing away gets only the ambient colour. The eye must be in
// mesh space as well, since it is combined with the turned direction.
void CDirectional_Light::Apply_Light(SINGLE_MESH_GEOMETRY *mesh, Matrix_3D_Class &m, SHORT_VECTOR_3D &eye,
                                     LIGHT_INTENSITY *out, SHORT_VECTOR_3D *, bool, bool)
{
    const Vector_3D_Class l = m.Unrotate_Vector(Direction);
    const Material_Colours mat = material_of(mesh);
    double k[3];
    for (int c = 0; c < 3; ++c)
        k[c] = Diffuse_Color[c] * mat.diffuse[c];
    const Vector_3D_Class e = vec(eye);
    const bool night = LightNightVision;
    const bool specular = !night && Specular_Light_Enable && length2(e) > 1.0;
    Vector_3D_Class h(0, 0, 0);
    if (specular) {
        h = (1.0 / std::sqrt(length2(e))) * e + l;
        // When the eye lies almost opposite to the light, the sum is close to zero and stays
        // unscaled, which leaves it too short to pass the highlight threshold.
        if (length2(h) > 0.01)
            h = unit(h);
    }
    for (int i = 0; i < mesh->Normal_Count; ++i) {
        const SHORT_VECTOR_3D &n = mesh->Normal[i];
        double d = dotf(l, n);
        d = d > 0 ? d : 0;
        LIGHT_INTENSITY &r = out[i];
        r.Red = float(d * k[0] + Ambient_Color[0]);
        r.Blue = float(d * k[2] + Ambient_Color[2]);
        if (night) {
            r.Green = float((d * k[1]) * (d * k[1]) + Ambient_Color[1]);
            // The sum lands in the green byte, running from 96 for an unlit normal to 128 at d =
            // 1.
            r.Specular = OPAQUE | uint32_t(96 + int(32 * d)) * 256;
            continue;
        }
        r.Green = float(d * k[1] + Ambient_Color[1]);
        r.Specular = 0;
        if (!specular)
            continue;
        r.Specular = OPAQUE;
        const double s = dotf(h, n);
        // At s = 1 and specular red 1 the level is 16. At s = 0.95 the power is about 0.028 and
        // the level about 0.44, which rounds to 0, so skipping the power below the threshold loses
        // nothing there.
        if (s > HIGHLIGHT_THRESHOLD) {
            const uint32_t level = uint32_t(Float_To_Int(std::pow(s, HIGHLIGHT_POWER) * HIGHLIGHT_SCALE *
                                                                mat.specular_red)) & 0xFF;
            r.Specular = OPAQUE | level * 0x010101u;
        }
    }
}

// CSpherical_Light

CSpherical_Light::CSpherical_Light(const char *name, Object_Class *part, float radius, float)
    : CLight_Class(name), Block{1.0f, 0, DEFAULT_UMBRA_COS, DEFAULT_PENUMBRA_COS, 0, 0, 0, 0, 0, 0},
      Radius(radius)
{
    Part = part;
    // The light holds its own reference, so the part stays valid until the light's destructor.
    if (Part)
        Part->Add_Ref();
    Params = &Block;
}

// Collide measures from this point, while the Apply_Light methods use the Position field, which
// must be current before lighting starts.
Vector_3D_Class CSpherical_Light::Reference_Position()
{
    Object_Class *o = Part ? Part : this;
    return o->Get_Transform()->Position();
}

bool CSpherical_Light::Collide(Vector_3D_Class p, double r)
{
    if (!On)
        return false;
    const double reach = Radius + r;
    return length2(p - Reference_Position()) <= reach * reach;
}

// Dividing by the squared radius here lets callers multiply by radius squared minus distance
// squared and get a factor from 1 at the light to 0 at the radius. With radius 10 and distance 5
// that is 75 / 100 = 0.75. The radius must not be zero.
void CSpherical_Light::Unit_Colour(double k[3])
{
    const double r2 = double(Radius) * Radius;
    k[0] = Params->Intensity * Red / r2;
    k[1] = Params->Intensity * Green / r2;
    k[2] = Params->Intensity * Blue / r2;
}

void CSpherical_Light::Apply_Light(SINGLE_MESH_GEOMETRY *mesh, Matrix_3D_Class &m, SHORT_VECTOR_3D &,
                                   LIGHT_INTENSITY *out, SHORT_VECTOR_3D *, bool perVertex, bool relative)
{
    // Squared lengths are compared to avoid a square root. The mesh's sphere is taken as centred
    // on the matrix position.
    const double reach = Radius + mesh->bSphere.radius;
    if (length2(m.Position() - Position) > reach * reach)
        return;
    // Per-vertex lighting has tables for 2048 vertices; a larger mesh is lit
    // as a whole rather than stopping the program.
    if (perVertex && mesh->Vertex_Count <= LIGHT_TABLE_SIZE)
        Light_Mesh_Per_Vertex(mesh, m, out, relative);
    else
        Light_Mesh_Whole(mesh, m, out, relative);
}

// Uses one direction and one distance, those of the mesh origin, for all normals. A mesh whose
// origin is outside the radius therefore gets nothing, even when part of it is within reach.
void CSpherical_Light::Light_Mesh_Whole(SINGLE_MESH_GEOMETRY *mesh, Matrix_3D_Class &m, LIGHT_INTENSITY *out,
                                        bool relative)
{
    double k[3];
    Unit_Colour(k);
    const Material_Colours mat = material_of(mesh);
    Vector_3D_Class v = m.Unrotate_Vector(relative ? Position - m.Position() : Position);
    const double a = double(Radius) * Radius - length2(v);
    if (a <= 0)
        return;
    v = unit(v);
    const double f = Cone(m.Unrotate_Vector(Axis()).Dot_Product(v));
    // All that is constant over the mesh is multiplied once, leaving only the shade s for the
    // loop.
    double w[3];
    for (int c = 0; c < 3; ++c)
        w[c] = a * f * k[c] * mat.diffuse[c];
    for (int i = 0; i < mesh->Normal_Count; ++i) {
        const double s = dotf(v, mesh->Normal[i]);
        if (s > 0)
            add(out[i], w[0] * s, w[1] * s, w[2] * s);
    }
}

void CSpherical_Light::Light_Mesh_Per_Vertex(SINGLE_MESH_GEOMETRY *mesh, Matrix_3D_Class &m, LIGHT_INTENSITY *out,
                                             bool relative)
{
    double k[3];
    Unit_Colour(k);
    const Material_Colours mat = material_of(mesh);
    for (int c = 0; c < 3; ++c)
        k[c] *= mat.diffuse[c];
    const Vector_3D_Class v = m.Unrotate_Vector(relative ? Position - m.Position() : Position);
    const Vector_3D_Class axis = m.Unrotate_Vector(Axis());
    const double r2 = double(Radius) * Radius;
    // Direction, distance and cone are worked out once per vertex, because several faces may share
    // it.
    for (int i = 0; i < mesh->Vertex_Count; ++i) {
        const Vector_3D_Class to_light = v - vec(mesh->Vertex[i]);
        DirTable[i] = unit(to_light);
        DistTable[i] = r2 - length2(to_light);
        Fallof[i] = Cone(axis.Dot_Product(DirTable[i]));
    }
    // A mesh read without normals (a text mesh may have none) has nothing to
    // shade: its corners all name normal 0, which is not there.
    if (!mesh->Normal)
        return;
    const bool night = LightNightVision;
    for (FACE *face = mesh->Face; face; face = face->Next) {
        for (int c = 0; c < face->Vertex_Count; ++c) {
            // Each corner takes three index entries, the first naming the vertex and the second
            // the normal. Results are kept per normal, so a normal named by several corners
            // gathers the light of each.
            const int i = face->Index[3 * c], j = face->Index[3 * c + 1];
            if (DistTable[i] <= 0)
                continue;
            const double s = dotf(DirTable[i], mesh->Normal[j]);
            const double dist = DistTable[i] * Fallof[i];
            if (!night) {
                if (s > 0)
                    add(out[j], k[0] * dist * s, k[1] * dist * s, k[2] * dist * s);
                continue;
            }
            const double s10 = NIGHT_GAIN * s;
            if (s10 <= 0)
                continue;
            if (Has_Cone())
                add(out[j], s10 * k[0] * dist, s10 * k[1] * dist, s10 * k[2] * dist);
            else
                add(out[j], s10 * (k[0] * dist) * (k[0] * dist), s10 * k[1] * dist,
                    s10 * (k[2] * dist) * (k[2] * dist));
        }
    }
}

// The vertices and bounds must be in the same space as Position, since sx, sy and sz are
// subtracted from it directly. The mask removes bits of each index entry that do not belong to the
// normal's number.
void CSpherical_Light::Apply_Light(_D3DTLVERTEX *vertices, SHORT_VECTOR_3D *normals, unsigned short *index,
                                   unsigned short mask, SPHERE bounds, int count, bool perVertex)
{
    const Vector_3D_Class centre(bounds.x, bounds.y, bounds.z);
    const double reach = Radius + bounds.radius;
    if (length2(centre - Position) > reach * reach)
        return;
    double k[3];
    Unit_Colour(k);
    const double r2 = double(Radius) * Radius;
    const bool night = LightNightVision;
    // Without perVertex, the whole batch is lit from the centre of its bounds, and the batch is
    // skipped when that centre is outside the radius.
    if (!perVertex) {
        Vector_3D_Class v = Position - centre;
        const double a = r2 - length2(v);
        if (a <= 0)
            return;
        v = unit(v);
        const double w[3] = {a * k[0], a * k[1], a * k[2]};
        for (int i = 0; i < count; ++i) {
            const double s = dotf(v, normals[index[i] & mask]);
            if (s <= 0)
                continue;
            if (night) {
                // Only the green channel shows the light in night vision.
                add_byte(vertices[i].color, 8, s * (s * w[1]) * (s * w[1]));
                // This replaces the specular word instead of adding to it; at s = 1 the green byte
                // becomes 64.
                vertices[i].specular = OPAQUE | uint32_t(int(32 * s + 32)) * 256;
            } else {
                add_rgb(vertices[i].color, s * w[0], s * w[1], s * w[2]);
            }
        }
        return;
    }
    for (int i = 0; i < count; ++i) {
        Vector_3D_Class d = Position - Vector_3D_Class(vertices[i].sx, vertices[i].sy, vertices[i].sz);
        const double a = r2 - length2(d);
        if (a <= 0)
            continue;
        d = unit(d);
        const double s = dotf(d, normals[index[i] & mask]);
        if (s <= 0)
            continue;
        if (night) {
            const double s10 = NIGHT_GAIN * s;
            add_rgb(vertices[i].color, s10 * (a * k[0]) * (a * k[0]), s10 * (a * k[1]) * (a * k[1]),
                    s10 * (a * k[2]) * (a * k[2]));
        } else {
            add_rgb(vertices[i].color, s * a * k[0], s * a * k[1], s * a * k[2]);
        }
    }
}

// CSpot_Light

CSpot_Light::CSpot_Light(const char *name, Object_Class *part, float radius, float unused, float umbra,
                         float penumbra)
    : CSpherical_Light(name, part, radius, unused), Umbra(umbra), Penumbra(penumbra), Falloff_Factor(0)
{
    // Falloff_Factor depends on the cone limits, so the constructor and both setters recompute it.
    // Writing Umbra or Penumbra directly would leave it stale.
    ComputeFallofFactor();
}

void CSpot_Light::SetUmbra(float c)
{
    Umbra = c;
    ComputeFallofFactor();
}

void CSpot_Light::SetPenumbra(float c)
{
    Penumbra = c;
    ComputeFallofFactor();
}

// Gives 0 outside the penumbra, 1 inside the umbra and a straight ramp between them. The leading
// minus means Falloff_Factor has to be negative for the ramp to be positive: with a penumbra limit
// of 0.8 and a factor of -10, d = 0.85 gives 0.5.
double CSpot_Light::Cone(double d)
{
    if (d < Params->Penumbra_Cos)
        return 0.0;
    if (d > Params->Umbra_Cos)
        return 1.0;
    return -(d - Params->Penumbra_Cos) * Falloff_Factor;
}

void CSpot_Light::Apply_Light(_D3DTLVERTEX *vertices, SHORT_VECTOR_3D *normals, unsigned short *index,
                              unsigned short mask, SPHERE bounds, int count, bool perVertex)
{
    const Vector_3D_Class centre(bounds.x, bounds.y, bounds.z);
    // This early test allows twice the radius, but the distance tests below still cut the light
    // off at the radius itself.
    const double reach = 2.0 * Radius + bounds.radius;
    if (length2(centre - Position) > reach * reach)
        return;
    double k[3];
    Unit_Colour(k);
    const double r2 = double(Radius) * Radius;
    const Vector_3D_Class axis = Axis();
    // Directions are brought to NORMALIZE_LENGTH instead of 1, so both the cone test and the shade
    // s scale with that constant.
    auto scaled = [](Vector_3D_Class v) {
        const double len = std::sqrt(length2(v));
        return len > 0 ? (NORMALIZE_LENGTH / len) * v : v;
    };
    if (!perVertex) {
        Vector_3D_Class v = Position - centre;
        const double a = r2 - length2(v);
        if (a <= 0)
            return;
        v = scaled(v);
        const double f = Cone(axis.Dot_Product(v));
        // The factor 0.5 makes a batch lit as a whole receive half the strength that the
        // per-vertex path applies in normal vision.
        const double w[3] = {0.5 * f * a * k[0], 0.5 * f * a * k[1], 0.5 * f * a * k[2]};
        for (int i = 0; i < count; ++i) {
            const double s = dotf(v, normals[index[i] & mask]);
            if (s > 0)
                add_rgb(vertices[i].color, s * w[0], s * w[1], s * w[2]);
        }
        return;
    }
    const bool night = LightNightVision;
    for (int i = 0; i < count; ++i) {
        Vector_3D_Class d = Position - Vector_3D_Class(vertices[i].sx, vertices[i].sy, vertices[i].sz);
        const double a = r2 - length2(d);
        if (a <= 0)
            continue;
        d = scaled(d);
        // Cone and distance are folded into one factor. Outside the cone it is 0, and add_byte
        // then leaves the colour unchanged.
        const double n = Cone(axis.Dot_Product(d)) * a;
        const double s = dotf(d, normals[index[i] & mask]);
        if (s <= 0)
            continue;
        if (night) {
            const double s10 = NIGHT_GAIN * s;
            add_rgb(vertices[i].color, s10 * n * k[0], s10 * (n * k[1]) * (n * k[1]), s10 * n * k[2]);
        } else {
            add_rgb(vertices[i].color, s * n * k[0], s * n * k[1], s * n * k[2]);
        }
    }
}
