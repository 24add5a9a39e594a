// mkmodels CATALOGUE_DIR OBJECTS_DIR CAMOUFLAGE_DIR: the demo's models, made
// of boxes, some tapered or leaning.
//   OBJECTS_DIR/<file>.m   every chassis of the catalogue, as the binary mesh
//                          that its unit definition names: a shape for its
//                          vehicle class, sized by its size, with a part for
//                          each of its hard points ("HP1" .. "HP8", "GRE")
//                          where its weapons hang
//   OBJECTS_DIR/<file>.m   every weapon geometry file of the catalogue: a
//                          breech and a barrel with the firing node "POF"
//                          at the muzzle
//   OBJECTS_DIR/<file>.m   every unit of units.cat: a four-legged mount
//                          (body "BDA", eye "pov"), a soldier (torso "BDB",
//                          head "BDC", thruster mount "TST"), the legs of
//                          both of thigh, shin and foot parts under "legs"
//                          ("thigh_fl" .. "foot_hr", "thigh_l" .. "foot_r"),
//                          a chicken
//                          walker (body "BDA" on two long legs), a turret
//                          (traverse "-YA" carrying the elevation "-XA")
//                          and a space craft (turret pairs "ya"/"xa" to
//                          "ya3"/"xa3")
//   OBJECTS_DIR/<cockpit model>.m
//                          beside each of these chassis, weapon and unit
//                          models its cockpit level: the same frames
//                          without meshes, named by Cat_Cockpit_Model
//   OBJECTS_DIR/round.m    the rounds of guns and cannons: a glowing tracer
//                          whose mesh is what a round hits with
//   OBJECTS_DIR/pine.m, house.m, ruin.m
//                          the scenery's pine (trunk and crown) and house
//                          (walls with door and windows, pitched roof) with
//                          its ruin
//   OBJECTS_DIR/../textures/mt7*.bmp
//                          the textures of the frames, bark, needles, walls,
//                          roof tiles and rubble: our patterns and noise in
//                          grey, which the material's colour tints
//   OBJECTS_DIR/../textures/mt7pla<letter>e.bmp
//                          a frame plate for each camouflage of
//                          CAMOUFLAGE_DIR (<name>.ppm): the plates in the
//                          camouflage's colours, named by its first letter
//   OBJECTS_DIR/skydome.x  the sky dome, a DirectX text mesh of radius 1
//                          (the world scales it) textured by "sky1.bmp"
// Each model is written as a DirectX text mesh first, read with the game's
// reader, saved in binary form and read back.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <dirent.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "models/image_files.h"
#include "models/image_write.h"
#include "tools/lib/catalogue.h"
#include "util/byte_writer.h"
#include "util/binary_mesh.h"
#include "util/fileio.h"
#include "util/mesh_cache.h"
#include "util/processor.h"

namespace {

struct Vec {
    double x, y, z;
};

// A box between two corners, in the frame of its part. Its top face (the
// high y) may be narrowed or widened about the box's centre (top_x, top_z)
// and slid along z (lean_z): a tapered block, a wedge, a leaning limb.
struct Box {
    Vec low, high;
    const char *material;
    double top_x = 1, top_z = 1, lean_z = 0;
};

// One part of the tree: a name, where it sits in its parent, its boxes.
struct Part {
    std::string name;
    Vec at{0, 0, 0};
    std::vector<Box> boxes;
    std::vector<Part> children;
};

const char X_HEADER[] = "xof 0302txt 0032\n\nHeader {\n 1;\n 0;\n 1;\n}\n\n";

struct Material {
    const char *name;
    double r, g, b;
};

std::string Format(const char *format, double a, double b, double c)
{
    char text[96];
    snprintf(text, sizeof text, format, a, b, c);
    return text;
}

// The materials drawn with a texture of ours (its colour times the
// material's), and the patterns of those textures: riveted plates for the
// machines' frames, bark, needles, plastered walls, tiles and broken stone.
// (Each camouflage's plates are made from its own picture, below.)
enum class Pattern {
    PLATES,
    BARK,
    NEEDLES,
    PLASTER,
    TILES,
    STONE
};

struct Material_Texture {
    const char *material, *texture;
    Pattern pattern;
};

// A network game's gear wears its team's camouflage: the first letter of the
// camouflage's name takes the seventh place of the frame texture's name
// ("forest" -> "mt7plafe.bmp"). Those plates are asked for only by that
// name; no material of ours names one.
const char FRAME_TEXTURE[] = "mt7plate.bmp";
const size_t CAMOUFLAGE_LETTER_AT = 6;

const Material_Texture TEXTURES[] = {
    {"Frame", FRAME_TEXTURE, Pattern::PLATES},
    {"Bark", "mt7bark.bmp", Pattern::BARK},
    {"Needles", "mt7needl.bmp", Pattern::NEEDLES},
    {"Wall", "mt7plast.bmp", Pattern::PLASTER},
    {"Roof", "mt7tiles.bmp", Pattern::TILES},
    {"Rubble", "mt7stone.bmp", Pattern::STONE},
};

const Material_Texture *Texture_Of(const std::string &material)
{
    for (const Material_Texture &t : TEXTURES)
        if (material == t.material)
            return &t;
    return nullptr;
}

std::string Material_Text(const Material &m)
{
    const Material_Texture *texture = Texture_Of(m.name);
    return std::string("Material ") + m.name + " {\n" + Format(" %.3f;%.3f;%.3f;1.000;;\n", m.r, m.g, m.b) +
           " 30.000;\n 1.000;1.000;1.000;;\n 0.000;0.000;0.000;;\n" +
           (texture ? std::string(" TextureFilename {\n  \"") + texture->texture + "\";\n }\n" : "") + "}\n\n";
}

// Corner i of a box, numbered by bit 0 = x, bit 1 = y, bit 2 = z.
Vec Corner(const Box &box, int i)
{
    Vec v{i & 1 ? box.high.x : box.low.x, i & 2 ? box.high.y : box.low.y, i & 4 ? box.high.z : box.low.z};
    if (i & 2) {
        const double cx = (box.low.x + box.high.x) / 2, cz = (box.low.z + box.high.z) / 2;
        v.x = cx + (v.x - cx) * box.top_x;
        v.z = cz + (v.z - cz) * box.top_z + box.lean_z;
    }
    return v;
}

// The six faces by their corners, each wound so that its outward normal is
// (b - a) x (c - a).
const int BOX_FACES[6][4] = {{0, 4, 6, 2}, {1, 3, 7, 5}, {0, 1, 5, 4}, {2, 6, 7, 3}, {0, 2, 3, 1}, {4, 5, 7, 6}};

Vec Face_Normal(const Vec &a, const Vec &b, const Vec &c)
{
    const Vec u{b.x - a.x, b.y - a.y, b.z - a.z}, w{c.x - a.x, c.y - a.y, c.z - a.z};
    Vec n{u.y * w.z - u.z * w.y, u.z * w.x - u.x * w.z, u.x * w.y - u.y * w.x};
    const double length = std::sqrt(n.x * n.x + n.y * n.y + n.z * n.z);
    if (length > 0)
        n = {n.x / length, n.y / length, n.z / length};
    return n;
}

// One mesh of the given boxes (all of one material): four corners of its
// own for each face, so that each face carries its flat normal.
std::string Boxes_Mesh(const std::string &name, const std::vector<const Box *> &boxes)
{
    std::string vertices, faces, normals, normalFaces, uvs;
    // Each face shows its texture once, corner to corner (the renderer
    // clamps texture coordinates to the picture).
    int v = 0;
    for (const Box *box : boxes)
        for (const auto &face : BOX_FACES) {
            Vec corners[4];
            for (int k = 0; k < 4; ++k) {
                corners[k] = Corner(*box, face[k]);
                vertices += Format(" %.3f;%.3f;%.3f;,\n", corners[k].x, corners[k].y, corners[k].z);
            }
            // A face squeezed to an edge (a roof's ridge) takes its normal
            // from the corners that still span it.
            Vec n = Face_Normal(corners[0], corners[1], corners[2]);
            if (n.x == 0 && n.y == 0 && n.z == 0)
                n = Face_Normal(corners[0], corners[2], corners[3]);
            normals += Format("  %.4f;%.4f;%.4f;,\n", n.x, n.y, n.z);
            for (const char *uv : {" 0.0;0.0;,\n", " 1.0;0.0;,\n", " 1.0;1.0;,\n", " 0.0;1.0;,\n"})
                uvs += uv;
            const int f = v / 4;
            faces += " 4;" + std::to_string(v) + "," + std::to_string(v + 1) + "," + std::to_string(v + 2) + "," +
                     std::to_string(v + 3) + ";,\n";
            normalFaces += "  4;" + std::to_string(f) + "," + std::to_string(f) + "," + std::to_string(f) + "," +
                           std::to_string(f) + ";,\n";
            v += 4;
        }
    // The last entry of each list ends in ";;".
    for (std::string *list : {&vertices, &faces, &normals, &normalFaces, &uvs})
        list->replace(list->size() - 2, 2, ";\n");
    const std::string textureCoords = Texture_Of(boxes[0]->material)
                                          ? " MeshTextureCoords {\n  " + std::to_string(v) + ";\n" + uvs + " }\n"
                                          : "";
    const int faceCount = v / 4;
    std::string materials = "0";
    for (int i = 1; i < faceCount; ++i)
        materials += ",0";
    return " Mesh " + name + " {\n " + std::to_string(v) + ";\n" + vertices + " " + std::to_string(faceCount) + ";\n" +
           faces + " MeshMaterialList {\n  1;\n  " + std::to_string(faceCount) + ";\n  " + materials + ";;\n  { " +
           boxes[0]->material + " }\n }\n MeshNormals {\n  " + std::to_string(faceCount) + ";\n" + normals + "  " +
           std::to_string(faceCount) + ";\n" + normalFaces + " }\n" + textureCoords + " }\n";
}

// `bare`: the same frames with no meshes, for the level a pilot sees of his
// own machine from its seat.
std::string Frame_Text(const Part &part, bool bare = false)
{
    std::string t = "Frame " + part.name +
                    " {\n FrameTransformMatrix {\n  1.0,0.0,0.0,0.0,\n  0.0,1.0,0.0,0.0,\n"
                    "  0.0,0.0,1.0,0.0,\n" +
                    Format("  %.3f,%.3f,%.3f,1.0;;\n }\n", part.at.x, part.at.y, part.at.z);
    // A mesh is drawn in one material: the boxes of the part's first
    // material make its mesh, those of each further material a child frame
    // of their own.
    std::vector<std::string> materials;
    for (const Box &box : part.boxes) {
        bool known = false;
        for (const std::string &m : materials)
            known = known || m == box.material;
        if (!known)
            materials.push_back(box.material);
    }
    for (size_t i = 0; i < materials.size(); ++i) {
        std::vector<const Box *> boxes;
        for (const Box &box : part.boxes)
            if (materials[i] == box.material)
                boxes.push_back(&box);
        if (i == 0) {
            if (!bare)
                t += Boxes_Mesh(part.name, boxes);
            continue;
        }
        Part extra{part.name + std::to_string(i), {0, 0, 0}, {}, {}};
        for (const Box *box : boxes)
            extra.boxes.push_back(*box);
        t += Frame_Text(extra, bare);
    }
    for (const Part &child : part.children)
        t += Frame_Text(child, bare);
    return t + "}\n";
}

Box Centred(double cx, double cy, double cz, double w, double h, double d, const char *material)
{
    return Box{{cx - w / 2, cy - h / 2, cz - d / 2}, {cx + w / 2, cy + h / 2, cz + d / 2}, material};
}

// A box whose top face is scaled by (top_x, top_z) and slid by lean_z.
Box Shaped(Box box, double top_x, double top_z, double lean_z = 0)
{
    box.top_x = top_x;
    box.top_z = top_z;
    box.lean_z = lean_z;
    return box;
}

// A box between the heights y0 and y1, centred on (cx, cz) at its foot.
Box Upright(double cx, double cz, double y0, double y1, double w, double d, const char *material)
{
    return Box{{cx - w / 2, y0, cz - d / 2}, {cx + w / 2, y1, cz + d / 2}, material};
}

// Where each hard point sits on a body of half-width w, at the height of
// the shoulders y, the body's front at z: hands first, then shoulders, back
// and flanks; the grenade launcher on the left flank.
Vec Hard_Point_Place(const std::string &hp, double w, double y, double z)
{
    if (hp == "GRE")
        return {-w, y * 0.8, 0};
    const int n = hp[2] - '1';
    static const Vec places[8] = {{1.25, -0.35, 0.6}, {-1.25, -0.35, 0.6}, {0.7, 0.2, 0},     {-0.7, 0.2, 0},
                                  {0.35, 0.25, -0.8}, {-0.35, 0.25, -0.8}, {1.0, -0.1, -0.4}, {-1.0, -0.1, -0.4}};
    const Vec p = places[n];
    return {p.x * w, y + p.y * y * 0.3, p.z * z};
}

// Turns a part drawn facing +z to face -z, where units move and the
// cockpit view looks.
void Face_Forward(Part &part)
{
    part.at.z = -part.at.z;
    for (Box &box : part.boxes) {
        const double low = box.low.z;
        box.low.z = -box.high.z;
        box.high.z = -low;
        box.lean_z = -box.lean_z;
    }
    for (Part &child : part.children)
        Face_Forward(child);
}

// The figures of a walker's build, in units of its scale: hip height,
// torso height, half width and half depth of the torso, thickness of the
// limbs, how far out the legs stand (a share of the half width) and where
// the knee sits ahead of the hip (behind it for a bird-legged strider).
struct Walker_Build {
    double leg, body, width, front, limb, stance, knee;
};

Walker_Build Walker_Build_Of(const std::string &kind)
{
    if (kind == "strider")
        return {4.4, 1.6, 1.9, 1.9, 0.6, 0.7, -0.8};
    if (kind == "frame")
        return {2.6, 2.0, 0.9, 0.8, 0.42, 0.75, 0.3};
    if (kind == "largegear")
        return {2.8, 3.1, 2.0, 1.5, 1.0, 0.62, 0.4};
    if (kind == "smallgear")
        return {2.5, 2.1, 1.25, 1.1, 0.6, 0.7, 0.35};
    return {3.0, 2.6, 1.5, 1.2, 0.7, 0.66, 0.35};
}

// A number from the chassis's file name, so that chassis of one class
// still differ in head, pack and antenna.
unsigned Name_Hash(const std::string &name)
{
    unsigned h = 2166136261u;
    for (unsigned char c : name)
        h = (h ^ c) * 16777619u;
    return h;
}

// Two legs of two segments each (thigh and shin, armoured in the hull's
// colour) on knee and ankle joints, with broad feet; everything at x = 0 is
// clear below the hips, so that the gear shows its stride.
Part Walker_Legs(const Walker_Build &b, double s)
{
    Part legs{"legs", {0, 0, 0}, {}, {}};
    const double hip = b.leg * s, limb = b.limb * s, knee = 0.52 * hip, ankle = 0.13 * hip;
    const double kneeZ = b.knee * s, ankleZ = 0.0;
    for (double side : {-1.0, 1.0}) {
        const double x = side * b.stance * b.width * s;
        legs.boxes.push_back(Shaped(Upright(x, kneeZ, knee, hip, limb, 1.2 * limb, "Hull"), 1.15, 1.1, -kneeZ));
        legs.boxes.push_back(Shaped(Upright(x, ankleZ, ankle, knee, 0.9 * limb, 1.1 * limb, "Hull"), 1.2, 1.15, kneeZ));
        legs.boxes.push_back(Centred(x, hip, 0, 1.15 * limb, 0.8 * limb, 1.1 * limb, "Frame"));
        legs.boxes.push_back(Centred(x, knee, kneeZ, 1.05 * limb, 0.75 * limb, 1.25 * limb, "Frame"));
        legs.boxes.push_back(Centred(x, ankle, ankleZ, 0.8 * limb, 0.5 * limb, 0.8 * limb, "Frame"));
        legs.boxes.push_back(Shaped(Upright(x, 0.35 * limb, 0, ankle * 0.8, 1.35 * limb, 2.6 * limb, "Frame"), 0.8, 0.6, -0.2 * limb));
    }
    return legs;
}

// An arm hung at the shoulder: a pad in the hull's colour, the upper arm,
// and the forearm reaching forward to the hand, where the hand's hard point
// carries its weapon.
Part Walker_Arm(const char *name, double side, const Walker_Build &b, double s, bool light, const std::string *hand)
{
    const double limb = b.limb * s, body = b.body * s, reach = (light ? 1.0 : 1.5) * s;
    const double elbow = -0.5 * body;
    Part arm{name, {side * (b.width * s + 0.45 * limb), 0.82 * body, 0}, {}, {}};
    arm.boxes.push_back(Shaped(Centred(0, 0.15 * limb, 0, 1.3 * limb, 1.0 * limb, 1.6 * limb, "Hull"), 0.8, 0.8));
    arm.boxes.push_back(Upright(0, 0, elbow, 0, 0.6 * limb, 0.6 * limb, "Frame"));
    arm.boxes.push_back(Centred(0, elbow, 0.45 * reach, 0.85 * limb, 0.85 * limb, reach + 0.6 * limb, "Hull"));
    if (hand)
        arm.children.push_back({*hand, {0, elbow, reach}, {Centred(0, 0, 0, 0.5 * s, 0.5 * s, 0.8 * s, "Frame")}, {}});
    return arm;
}

// A walker's parts: the lower body "LLB" with the legs, and the torso
// "BDB" at the hips, which the torso joints turn with all that hangs on it:
// the hull ("torso") with its cockpit, the head "BDC", the arms "LAD" and
// "RAD" (the hands' hard points "HP1" right, "HP2" left, on them), the
// jump-jet nozzle "GAS", the thruster mount "TST", the pilot's eye "pov",
// the other hard points and, last, the carried flag's mount "FLG".
// Striders stand on long bird legs under a flat body, frames are light
// exoskeletons with a caged seat, gears the usual two-legged machines,
// large ones broad and heavy.
std::vector<Part> Walker_Parts(const Cat_Chassis &c, double s)
{
    const std::string &kind = c.vehicle_class;
    const bool strider = kind == "strider", frame = kind == "frame", large = kind == "largegear";
    const Walker_Build b = Walker_Build_Of(kind);
    const unsigned look = Name_Hash(c.file);
    const double leg = b.leg * s, body = b.body * s, width = b.width * s, front = b.front * s;
    const double shoulders = leg + body * 0.85;
    Part lower{"LLB", {0, 0, 0}, {}, {Walker_Legs(b, s)}};
    // From here on heights are measured from the hips.
    Part torso{"BDB", {0, leg, 0}, {}, {}};
    Part hull{"torso", {0, 0, 0}, {}, {}};
    if (frame) {
        // A small armoured seat box in an open cage of bars.
        hull.boxes.push_back(Shaped(Upright(0, 0, 0.15 * body, 0.65 * body, 2 * width, 2 * front, "Hull"), 1.1, 1.0));
        for (double x : {-1.0, 1.0}) {
            hull.boxes.push_back(Upright(x * 0.9 * width, -0.6 * front, 0.6 * body, body, 0.18 * s, 0.18 * s, "Frame"));
            hull.boxes.push_back(Upright(x * 0.9 * width, 0.6 * front, 0.6 * body, body, 0.18 * s, 0.18 * s, "Frame"));
        }
        hull.boxes.push_back(Upright(0, 0, body, body + 0.15 * s, 2 * width, 1.4 * front, "Frame"));
    } else if (strider) {
        // A flat, wide body whose nose runs forward over the legs.
        hull.boxes.push_back(Shaped(Upright(0, 0.2 * front, 0, body, 2 * width, 2 * front, "Hull"), 0.75, 0.8, 0.1 * front));
        hull.boxes.push_back(Shaped(Upright(0, 1.3 * front, 0.15 * body, 0.75 * body, 1.1 * width, 0.9 * front, "Hull"), 0.7, 0.6, 0.2 * front));
    } else {
        // Waist, then a chest broader at the shoulders than at the waist.
        hull.boxes.push_back(Shaped(Upright(0, 0, 0.22 * body, body, 1.7 * width, 2 * front, "Hull"), large ? 1.25 : 1.15, 0.9));
        hull.boxes.push_back(Upright(0, 0, -0.1 * body, 0.26 * body, 1.1 * width, 1.4 * front, "Frame"));
        // A head on top, or a low-set cockpit with a raised collar.
        if (look & 1)
            hull.boxes.push_back(Shaped(Upright(0, 0.1 * front, body, body + 0.45 * s, 0.55 * width, 1.0 * front, "Hull"), 0.85, 0.85));
        else
            hull.boxes.push_back(Shaped(Upright(0, -0.35 * front, body, body + 0.3 * s, 1.3 * width, 0.9 * front, "Hull"), 0.7, 0.8));
        // A pack on the back.
        if (look & 2 || large)
            hull.boxes.push_back(Shaped(Upright(0, -front - 0.35 * s, 0.35 * body, 0.95 * body, 1.2 * width, 0.8 * s, "Hull"), 0.9, 0.8));
    }
    // An antenna on the left shoulder.
    if (look & 4)
        hull.boxes.push_back(Upright(-0.7 * width, -0.5 * front, strider ? body : body * 0.9, (strider ? body : body * 0.9) + 1.4 * s,
                                     0.08 * s, 0.08 * s, "Frame"));
    Part cockpit{"cockpit", {0, 0, 0}, {}, {}};
    if (strider)
        cockpit.boxes.push_back(Shaped(Upright(0, 1.85 * front, 0.3 * body, 0.7 * body, 0.9 * width, 0.3 * front, "Canopy"), 0.8, 0.5));
    else if (frame)
        cockpit.boxes.push_back(Upright(0, front, 0.45 * body, 0.85 * body, 1.2 * width, 0.1 * s, "Canopy"));
    else if (look & 1)
        cockpit.boxes.push_back(Upright(0, 0.1 * front + 0.5 * front, body + 0.12 * s, body + 0.32 * s, 0.45 * width, 0.1 * s, "Canopy"));
    else
        cockpit.boxes.push_back(Upright(0, front * 0.95, 0.62 * body, 0.85 * body, 0.9 * width, 0.15 * s, "Canopy"));
    hull.children.push_back(cockpit);
    torso.children.push_back(hull);
    torso.children.push_back({"BDC", {0, body + 0.4 * s, 0.5 * front}, {}, {}});
    const std::string *right = nullptr, *left = nullptr;
    for (const std::string &hp : c.hard_points) {
        right = hp == "HP1" ? &hp : right;
        left = hp == "HP2" ? &hp : left;
    }
    torso.children.push_back(Walker_Arm("LAD", -1, b, s, strider || frame, left));
    torso.children.push_back(Walker_Arm("RAD", 1, b, s, strider || frame, right));
    torso.children.push_back({"GAS", {0, body * 0.3, -front - 0.2 * s}, {Centred(0, 0, 0, 0.8 * s, 0.6 * s, 0.4 * s, "Frame")}, {}});
    torso.children.push_back({"TST", {0, body * 0.7, -front - 0.1 * s}, {}, {}});
    torso.children.push_back({"pov", {0, body * 0.8, front + 0.3}, {}, {}});
    // The other hard points on shoulders, back and flanks; a large gear's
    // shoulder weapons sit in racks.
    for (const std::string &hp : c.hard_points) {
        if (&hp == right || &hp == left)
            continue;
        Vec at = Hard_Point_Place(hp, width, shoulders, front);
        at.y -= leg;
        const bool rack = large && (hp == "HP3" || hp == "HP4");
        const double m = rack ? 1.0 * s : 0.5 * s;
        torso.children.push_back({hp, at, {Centred(0, 0, 0, m, m, (rack ? 1.4 : 0.8) * s, "Frame")}, {}});
    }
    // Where a carried flag rides: on the back, above the pack.
    torso.children.push_back({"FLG", {0, body * 0.9, -front - 0.5 * s}, {}, {}});
    return {lower, torso};
}

// The chassis's shape: y up, drawn with +z forward (turned round at the
// end), feet (or wheels, skirt) at 0.
Part Chassis_Model(const Cat_Chassis &c)
{
    const double s = 0.55 + 0.1 * c.stats.size;   // 1 for a size 4.5
    Part root{c.file, {0, 0, 0}, {}, {}};
    double width = 1.6 * s, shoulders = 4.5 * s, front = 1.2 * s;
    Vec eye{0, 0, 0};   // the pilot's eye, where the cockpit view looks from
    const std::string &kind = c.vehicle_class;
    if (kind == "wheel") {
        // A low armoured car on sprung wheels, each its own part ("fr"
        // front right ... "bl" back left) centred on its axle and rounded
        // off like a tyre; a heavy car runs its back pair on tracked
        // runners ("brt", "blt") that slide but never spin. The body: a
        // hull over the axles with a sloped bonnet, the cab's windscreen
        // behind it and the gun's ring on the rear deck; the gun turret
        // yaws on "ya" and pitches on "xa" above it.
        width = 1.5 * s;
        shoulders = 2.4 * s;
        front = 2.5 * s;
        Part hull{"hull", {0, 0, 0}, {}, {}};
        hull.boxes.push_back(Shaped(Upright(0, 0, 0.8 * s, 1.7 * s, 3.0 * s, 5.0 * s, "Hull"), 0.95, 0.97));
        hull.boxes.push_back(Shaped(Upright(0, 1.75 * s, 1.7 * s, 2.05 * s, 2.6 * s, 1.5 * s, "Hull"), 0.9, 0.5, -0.3 * s));
        hull.boxes.push_back(Shaped(Upright(0, 0.6 * s, 1.7 * s, 2.4 * s, 2.5 * s, 1.0 * s, "Canopy"), 0.85, 0.6, -0.15 * s));
        hull.boxes.push_back(Upright(0, -0.3 * s, 1.7 * s, 2.0 * s, 1.9 * s, 1.9 * s, "Frame"));
        for (double x : {-1.0, 1.0})
            hull.boxes.push_back(Upright(x * 1.6 * s, 0, 1.45 * s, 1.6 * s, 0.5 * s, 4.6 * s, "Frame"));
        root.children.push_back(hull);
        const bool six = c.stats.size < 8, runners = !six;
        struct Wheel_Place { const char *name; double x, z; bool middle, back; };
        const Wheel_Place places[] = {{"fr", 1, 1.6, false, false},  {"fl", -1, 1.6, false, false},
                                      {"mr", 1, 0, true, false},     {"ml", -1, 0, true, false},
                                      {"br", 1, -1.6, false, true},  {"bl", -1, -1.6, false, true}};
        for (const Wheel_Place &w : places) {
            if (w.middle && !six)
                continue;
            const bool runner = runners && w.back;
            const std::string name = std::string(w.name) + (runner ? "t" : "");
            // A tyre's eight sides (a runner's block of track), 1.2 high
            // and long as before: the wheel's radius comes from its box.
            std::vector<Box> tyre;
            if (runner) {
                tyre.push_back(Centred(0, 0, 0, 0.5 * s, 1.2 * s, 1.2 * s, "Frame"));
            } else {
                tyre.push_back(Shaped(Upright(0, 0, -0.6 * s, -0.25 * s, 0.5 * s, 0.5 * s, "Frame"), 1.0, 2.4));
                tyre.push_back(Upright(0, 0, -0.25 * s, 0.25 * s, 0.5 * s, 1.2 * s, "Frame"));
                tyre.push_back(Shaped(Upright(0, 0, 0.25 * s, 0.6 * s, 0.5 * s, 1.2 * s, "Frame"), 1.0, 0.42));
                tyre.push_back(Centred(w.x * 0.05 * s, 0, 0, 0.45 * s, 0.4 * s, 0.4 * s, "Hull"));
            }
            root.children.push_back({name, {w.x * 1.6 * s, 0.6 * s, w.z * s}, tyre, {}});
        }
        Part gun{"xa", {0, 0, 0}, {Shaped(Centred(0, 0, 0, 1.5 * s, 0.6 * s, 1.8 * s, "Canopy"), 0.8, 0.75),
                                   Centred(0, 0.05 * s, 1.5 * s, 0.22 * s, 0.22 * s, 1.6 * s, "Frame")}, {}};
        root.children.push_back({"ya", {0, 2.3 * s, -0.3 * s}, {}, {gun}});
        eye = {0, 2.4 * s, 2.6 * s};
    } else if (kind == "mount") {
        // A low hull on four wheels with a turret.
        width = 1.5 * s;
        shoulders = 2.4 * s;
        front = 2.5 * s;
        root.children.push_back({"hull", {0, 0, 0}, {Centred(0, 1.4 * s, 0, 3.0 * s, 1.2 * s, 5.0 * s, "Hull")}, {}});
        Part wheels{"wheels", {0, 0, 0}, {}, {}};
        for (double x : {-1.0, 1.0})
            for (double z : {-1.0, 1.0})
                wheels.boxes.push_back(Centred(x * 1.6 * s, 0.6 * s, z * 1.6 * s, 0.5 * s, 1.2 * s, 1.2 * s, "Frame"));
        root.children.push_back(wheels);
        root.children.push_back(
            {"turret", {0, 0, 0}, {Centred(0, 2.3 * s, -0.3 * s, 1.8 * s, 0.7 * s, 2.0 * s, "Canopy")}, {}});
        eye = {0, 2.4 * s, 2.6 * s};
    } else if (kind == "hover") {
        // A flat hull on a skirt, its nose sloped like a boat's
        // bow, two fan housings at the stern; the turret "ya" turns on the
        // hull with the main gun "HP1" on it; "ht3" is the lift fan under
        // the skirt.
        width = 2.0 * s;
        shoulders = 1.6 * s;
        front = 3.0 * s;
        root.children.push_back({"skirt", {0, 0, 0}, {Shaped(Upright(0, 0, 0, 0.8 * s, 4.0 * s, 6.0 * s, "Frame"), 0.95, 0.95)}, {}});
        Part hull{"hull", {0, 0, 0}, {}, {}};
        hull.boxes.push_back(Shaped(Upright(0, -0.5 * s, 0.8 * s, 1.6 * s, 3.4 * s, 4.4 * s, "Hull"), 0.85, 0.9));
        hull.boxes.push_back(Shaped(Upright(0, 2.3 * s, 0.8 * s, 1.4 * s, 3.2 * s, 1.4 * s, "Hull"), 0.8, 0.3, -0.45 * s));
        for (double x : {-0.9, 0.9})
            hull.boxes.push_back(Shaped(Upright(x * s, -2.3 * s, 0.8 * s, 2.0 * s, 1.2 * s, 0.9 * s, "Frame"), 0.8, 0.8));
        root.children.push_back(hull);
        Part turret{"ya", {0, 1.6 * s, 0.6 * s}, {Shaped(Upright(0, 0, 0, 0.6 * s, 1.6 * s, 1.8 * s, "Canopy"), 0.7, 0.7)}, {}};
        turret.children.push_back({"HP1", {0, 0.35 * s, 1.0 * s}, {Centred(0, 0, 0.3 * s, 0.3 * s, 0.3 * s, 2.0 * s, "Frame")}, {}});
        root.children.push_back(turret);
        root.children.push_back({"ht3", {0, 0.1 * s, 0}, {Centred(0, 0, 0, 1.2 * s, 0.2 * s, 1.2 * s, "Frame")}, {}});
        eye = {0, 2.0 * s, 1.5 * s};
    } else if (kind == "vtol") {
        // A tilt-rotor: a tapered fuselage with a pointed nose and a glazed
        // canopy, a tail boom with its fin and tailplane, straight wings
        // with an engine pod and a rotor blade at each tip, skids below; "ht3"
        // is the lift fan in the belly.
        width = 1.0 * s;
        shoulders = 2.0 * s;
        front = 3.0 * s;
        root.children.push_back({"fuselage",
                                 {0, 0, 0},
                                 {Shaped(Upright(0, 0.3 * s, 1.3 * s, 2.7 * s, 1.6 * s, 3.8 * s, "Hull"), 0.75, 0.9),
                                  Shaped(Upright(0, 2.6 * s, 1.5 * s, 2.5 * s, 1.2 * s, 0.8 * s, "Hull"), 0.45, 0.3, -0.2 * s),
                                  Shaped(Upright(0, -2.3 * s, 1.9 * s, 2.5 * s, 0.6 * s, 1.4 * s, "Hull"), 0.8, 0.9),
                                  Shaped(Upright(0, -2.5 * s, 2.5 * s, 3.1 * s, 0.15 * s, 1.0 * s, "Frame"), 1.0, 0.6, -0.2 * s),
                                  Centred(0, 2.55 * s, -2.6 * s, 2.6 * s, 0.1 * s, 0.6 * s, "Frame")},
                                 {}});
        root.children.push_back({"wings",
                                 {0, 0, 0},
                                 {Centred(0, 2.3 * s, -0.5 * s, 7.0 * s, 0.25 * s, 1.4 * s, "Frame"),
                                  Centred(-3.3 * s, 2.3 * s, -0.5 * s, 0.9 * s, 0.9 * s, 1.8 * s, "Hull"),
                                  Centred(3.3 * s, 2.3 * s, -0.5 * s, 0.9 * s, 0.9 * s, 1.8 * s, "Hull"),
                                  Centred(-3.3 * s, 2.8 * s, -0.5 * s, 0.3 * s, 0.05 * s, 2.8 * s, "Frame"),
                                  Centred(3.3 * s, 2.8 * s, -0.5 * s, 0.3 * s, 0.05 * s, 2.8 * s, "Frame")},
                                 {}});
        root.children.push_back({"canopy",
                                 {0, 0, 0},
                                 {Shaped(Upright(0, 1.6 * s, 2.5 * s, 3.1 * s, 1.0 * s, 1.6 * s, "Canopy"), 0.7, 0.6, -0.2 * s)},
                                 {}});
        eye = {0, 2.9 * s, 2.7 * s};
        root.children.push_back({"skids",
                                 {0, 0, 0},
                                 {Centred(-0.9 * s, 0.6 * s, 0, 0.2 * s, 1.2 * s, 4.0 * s, "Frame"),
                                  Centred(0.9 * s, 0.6 * s, 0, 0.2 * s, 1.2 * s, 4.0 * s, "Frame")},
                                 {}});
        root.children.push_back({"ht3", {0, 1.25 * s, 0}, {Centred(0, 0, 0, 1.0 * s, 0.1 * s, 1.0 * s, "Frame")}, {}});
    } else {
        root.children = Walker_Parts(c, s);
        Face_Forward(root);
        return root;
    }
    root.children.push_back({"POV", eye, {}, {}});
    // The weapons' places, each with a small mount of its own.
    for (const std::string &hp : c.hard_points) {
        if (kind == "hover" && hp == "HP1")
            continue;   // on the turret
        const Vec at = Hard_Point_Place(hp, width, shoulders, front);
        root.children.push_back({hp, at, {Centred(0, 0, 0, 0.5 * s, 0.5 * s, 0.8 * s, "Frame")}, {}});
    }
    Face_Forward(root);
    return root;
}

// A leg of separate parts hung from the hip at `hip` (its height over the
// ground): the thigh turns at the hip, the shin at the knee and the foot at
// the ankle, each part's origin at its joint, so that an animation swings
// every segment of a gait on its own. Names: "thigh_<side>", "shin_<side>",
// "foot_<side>". The segments share the height as 0.5, 0.42 and 0.08.
Part Jointed_Leg(const std::string &side, Vec hip, double height, double width, double foot_length)
{
    const double thigh = 0.5 * height, shin = 0.42 * height, foot = height - thigh - shin;
    Part foot_part{"foot_" + side, {0, -shin, 0}, {Centred(0, -foot / 2, 0.25 * foot_length, 1.2 * width, foot, foot_length, "Frame")}, {}};
    Part shin_part{"shin_" + side, {0, -thigh, 0}, {Upright(0, 0, -shin, 0, 0.9 * width, 0.9 * width, "Frame")}, {foot_part}};
    return Part{"thigh_" + side, hip, {Upright(0, 0, -thigh, 0, width, width, "Frame")}, {shin_part}};
}

// A unit of units.cat, drawn with +z forward (turned round at the end),
// feet or base at 0; its hard points where its kind carries its weapons.
Part Unit_Model(const Cat_Chassis &c)
{
    const double s = 0.55 + 0.1 * c.stats.size;
    Part root{c.file, {0, 0, 0}, {}, {}};
    const std::string &kind = c.vehicle_class;
    auto gun = [&](const std::string &hp, Vec at) {
        return Part{hp, at, {Centred(0, 0, 0, 0.4 * s, 0.4 * s, 0.8 * s, "Frame")}, {}};
    };
    if (kind == "mount") {
        // A beast's body on four legs, a rider's gun on its back.
        const double hip = 2.0 * s;
        Part body{"BDA", {0, hip, 0}, {Centred(0, 0.5 * s, 0, 1.6 * s, 1.0 * s, 3.6 * s, "Hull")}, {}};
        body.children.push_back({"neck", {0, 0.8 * s, 1.9 * s}, {Centred(0, 0.3 * s, 0.3 * s, 0.6 * s, 0.9 * s, 0.9 * s, "Hull")}, {}});
        body.children.push_back({"pov", {0, 1.6 * s, 0.6 * s}, {}, {}});
        for (size_t i = 0; i < c.hard_points.size(); ++i)
            body.children.push_back(gun(c.hard_points[i], {0.4 * (i % 2 ? -1.0 : 1.0) * s, 1.2 * s, 0.4 * s}));
        // Four legs of their own parts under "legs": front and hind, left
        // and right ("fl", "fr", "hl", "hr").
        Part legs{"legs", {0, 0, 0}, {}, {}};
        for (const char *front : {"f", "h"})
            for (const char *left : {"l", "r"}) {
                const Vec at{(*left == 'l' ? -0.6 : 0.6) * s, hip, (*front == 'f' ? 1.3 : -1.3) * s};
                legs.children.push_back(Jointed_Leg(std::string(front) + left, at, hip, 0.4 * s, 0.6 * s));
            }
        root.children = {legs, body};
    } else if (kind == "infantry") {
        // A man-sized walker: legs, the torso "BDB" at the hips with the
        // head "BDC", the rifle's hard point, "TST" on the back and the eye.
        const double leg = 0.9, body = 0.8, width = 0.25;
        // Two legs of their own parts, left and right ("l", "r"), under "legs".
        Part legs{"legs", {0, 0, 0}, {}, {Jointed_Leg("l", {-width, leg, 0}, leg, 0.2, 0.3), Jointed_Leg("r", {width, leg, 0}, leg, 0.2, 0.3)}};
        Part lower{"LLB", {0, 0, 0}, {}, {legs}};
        Part torso{"BDB", {0, leg, 0}, {Centred(0, body / 2, 0, 2 * width + 0.2, body, 0.35, "Hull")}, {}};
        torso.children.push_back({"BDC", {0, body + 0.15, 0}, {Centred(0, 0, 0, 0.25, 0.3, 0.25, "Canopy")}, {}});
        torso.children.push_back({"TST", {0, body * 0.6, -0.25}, {}, {}});
        torso.children.push_back({"pov", {0, body + 0.2, 0.15}, {}, {}});
        for (const std::string &hp : c.hard_points)
            torso.children.push_back({hp, {width + 0.15, body * 0.6, 0.3}, {Centred(0, 0, 0, 0.1, 0.1, 0.7, "Frame")}, {}});
        root.children = {lower, torso};
    } else if (kind == "chicken") {
        // A body "BDA" on two long legs bent backward, guns under its chin.
        const double hip = 3.5 * s;
        Part legs{"LLB", {0, 0, 0}, {}, {}};
        for (double x : {-0.7, 0.7}) {
            legs.boxes.push_back(Centred(x * s, hip * 0.75, -0.4 * s, 0.4 * s, hip * 0.5, 0.4 * s, "Frame"));
            legs.boxes.push_back(Centred(x * s, hip * 0.25, 0.0, 0.4 * s, hip * 0.5, 0.4 * s, "Frame"));
            legs.boxes.push_back(Centred(x * s, 0.1 * s, 0.3 * s, 0.6 * s, 0.2 * s, 1.2 * s, "Frame"));
        }
        Part body{"BDA", {0, hip, 0}, {Centred(0, 0.6 * s, 0.3 * s, 2.0 * s, 1.2 * s, 2.6 * s, "Hull")}, {}};
        body.children.push_back({"pov", {0, 1.0 * s, 1.6 * s}, {}, {}});
        for (size_t i = 0; i < c.hard_points.size(); ++i)
            body.children.push_back(gun(c.hard_points[i], {(i % 2 ? -0.8 : 0.8) * s, 0.1 * s, 1.5 * s}));
        root.children = {legs, body};
    } else if (kind == "spacecraft") {
        // A long hull with three turret pairs, each an azimuth part "ya",
        // "ya2", "ya3" carrying its elevation part "xa", "xa2", "xa3", and
        // a weapon on each elevation part: one on the back, one under the
        // belly (turned over), one on the tail.
        // The hull tapers to a pointed nose with the bridge's glazing on
        // it, swept wings and two engine blocks at the stern.
        Part hull{"hull", {0, 0, 0}, {Shaped(Upright(0, -0.5 * s, 1.2 * s, 2.8 * s, 3.0 * s, 7.0 * s, "Hull"), 0.8, 0.9),
                                      Shaped(Upright(0, 3.5 * s, 1.4 * s, 2.6 * s, 2.2 * s, 1.0 * s, "Hull"), 0.5, 0.3, -0.2 * s),
                                      Shaped(Upright(0, 2.6 * s, 2.6 * s, 3.0 * s, 1.2 * s, 1.2 * s, "Canopy"), 0.7, 0.6),
                                      Shaped(Centred(0, 2.0 * s, -3.2 * s, 6.0 * s, 0.3 * s, 1.8 * s, "Frame"), 1.0, 0.6, 0.3 * s),
                                      Centred(-0.8 * s, 2.0 * s, -3.8 * s, 0.9 * s, 0.9 * s, 0.6 * s, "Frame"),
                                      Centred(0.8 * s, 2.0 * s, -3.8 * s, 0.9 * s, 0.9 * s, 0.6 * s, "Frame")}, {}};
        hull.children.push_back({"pov", {0, 2.6 * s, 3.6 * s}, {}, {}});
        const struct { double y, z; bool under; } mounts[] = {{2.8, 1.5, false}, {1.2, 0.0, true}, {2.8, -2.5, false}};
        for (size_t k = 0; k < 3; ++k) {
            const std::string suffix = k ? std::to_string(k + 1) : "";
            const double up = mounts[k].under ? -1.0 : 1.0;
            Part elevation{"xa" + suffix, {0, 0.3 * up * s, 0}, {Centred(0, 0, 0.5 * s, 0.4 * s, 0.4 * s, 1.4 * s, "Canopy")}, {}};
            if (k < c.hard_points.size())
                elevation.children.push_back(gun(c.hard_points[k], {0, 0, 1.2 * s}));
            hull.children.push_back({"ya" + suffix, {0, mounts[k].y * s, mounts[k].z * s},
                                     {Centred(0, 0.1 * up * s, 0, 1.0 * s, 0.3 * s, 1.0 * s, "Frame")}, {elevation}});
        }
        root.children = {hull};
    } else {
        // A fixed base; the head "-YA" traverses on it and the gun "-XA"
        // elevates in the head, with the hard points on the gun.
        Part base{"base", {0, 0, 0}, {Centred(0, 0.6 * s, 0, 2.4 * s, 1.2 * s, 2.4 * s, "Frame")}, {}};
        Part elevation{"-XA", {0, 0.4 * s, 0.3 * s}, {Centred(0, 0, 0.6 * s, 0.5 * s, 0.5 * s, 1.6 * s, "Canopy")}, {}};
        for (const std::string &hp : c.hard_points)
            elevation.children.push_back(gun(hp, {0, 0, 1.2 * s}));
        Part head{"-YA", {0, 1.2 * s, 0}, {Centred(0, 0.4 * s, 0, 1.6 * s, 0.8 * s, 1.6 * s, "Hull")}, {elevation}};
        head.children.push_back({"pov", {0, 0.9 * s, 0.5 * s}, {}, {}});
        root.children = {base, head};
    }
    Face_Forward(root);
    return root;
}

// Hull colours by vehicle class, so that kinds tell apart at a glance.
Material Hull_Colour(const std::string &kind)
{
    static const struct {
        const char *kind;
        double r, g, b;
    } colours[] = {{"gear", 0.85, 0.45, 0.10},    {"smallgear", 0.80, 0.70, 0.20}, {"largegear", 0.60, 0.25, 0.15},
                   {"strider", 0.55, 0.55, 0.30}, {"frame", 0.45, 0.55, 0.25},     {"mount", 0.50, 0.40, 0.30},
                   {"wheel", 0.40, 0.45, 0.35},   {"hover", 0.30, 0.50, 0.60},     {"vtol", 0.50, 0.50, 0.55},
                   {"infantry", 0.35, 0.40, 0.25}, {"chicken", 0.55, 0.35, 0.40}, {"turret", 0.45, 0.45, 0.50},
                   {"spacecraft", 0.40, 0.42, 0.55}};
    for (const auto &c : colours)
        if (kind == c.kind)
            return {"Hull", c.r, c.g, c.b};
    return {"Hull", 0.7, 0.7, 0.7};
}

std::string Model_Text(const Cat_Chassis &c, const Part &model, bool bare = false)
{
    return X_HEADER + Material_Text(Hull_Colour(c.vehicle_class)) + Material_Text({"Frame", 0.30, 0.30, 0.32}) +
           Material_Text({"Canopy", 0.15, 0.20, 0.25}) + Frame_Text(model, bare);
}

// A dome of radius 1 from a little below the horizon to the top; the
// texture runs from the top of the image (zenith) to its foot (horizon and
// below), so a picture of one column of colours will do. The renderer
// clamps a texture that does not wrap with a black border, which linear
// filtering blends into the outer half texel: a dome whose u ran from 0 to 1
// around the horizon showed a dark band where it closed (an eighth of the
// 4-pixel picture each side), so every corner samples the picture's middle
// column, and its v the middles of its top and bottom rows.
std::string Sky_Dome_Text()
{
    const int rings = 8, segments = 16;
    const int pictureRows = 32;   // data/world/sky1.ppm
    const double top = 0.5 / pictureRows, foot = 1.0 - top;
    const double lowest = -15.0, pi = 3.14159265358979323846;
    std::string vertices, uvs, faces;
    int vertexCount = 0, faceCount = 0;
    for (int r = 0; r <= rings; ++r) {
        const double elevation = (lowest + (90.0 - lowest) * r / rings) * pi / 180.0;
        const double v = foot - (foot - top) * r / rings;
        for (int s = 0; s <= segments; ++s) {
            const double azimuth = 2 * pi * s / segments;
            vertices += Format(" %.4f;%.4f;%.4f;,\n", std::cos(elevation) * std::cos(azimuth), std::sin(elevation),
                               std::cos(elevation) * std::sin(azimuth));
            char uv[48];
            snprintf(uv, sizeof uv, " %.4f;%.4f;,\n", 0.5, v);   // one column: the same all round
            uvs += uv;
            ++vertexCount;
        }
    }
    for (int r = 0; r < rings; ++r)
        for (int s = 0; s < segments; ++s) {
            const int a = r * (segments + 1) + s, b = a + segments + 1;
            faces += " 4;" + std::to_string(a) + "," + std::to_string(b) + "," + std::to_string(b + 1) + "," +
                     std::to_string(a + 1) + ";,\n";
            ++faceCount;
        }
    // The last entry of each list ends in ";;".
    vertices.replace(vertices.size() - 2, 2, ";\n");
    uvs.replace(uvs.size() - 2, 2, ";\n");
    faces.replace(faces.size() - 2, 2, ";\n");
    std::string materials = "0";   // every face the one material
    for (int i = 1; i < faceCount; ++i)
        materials += ",0";
    return std::string(X_HEADER) +
           "Material Sky {\n 1.000;1.000;1.000;1.000;;\n 0.000;\n 0.000;0.000;0.000;;\n 0.000;0.000;0.000;;\n"
           " TextureFilename {\n  \"sky1.bmp\";\n }\n}\n\n"
           "Frame sky {\n FrameTransformMatrix {\n  1.0,0.0,0.0,0.0,\n  0.0,1.0,0.0,0.0,\n  0.0,0.0,1.0,0.0,\n"
           "  0.0,0.0,0.0,1.0;;\n }\n Mesh dome {\n " +
           std::to_string(vertexCount) + ";\n" + vertices + " " + std::to_string(faceCount) + ";\n" + faces +
           " MeshMaterialList {\n  1;\n  " + std::to_string(faceCount) + ";\n  " + materials +
           ";;\n  { Sky }\n }\n MeshTextureCoords {\n  " + std::to_string(vertexCount) + ";\n" + uvs + " }\n }\n}\n";
}

bool Write_Text(const std::string &path, const std::string &text)
{
    FILE *file = fopen(path.c_str(), "wb");
    if (!file)
        return false;
    bool ok = fwrite(text.data(), 1, text.size(), file) == text.size();
    return fclose(file) == 0 && ok;
}

// Writes the text form to path and reads it with the game's reader; the
// tree, or null.
HIERARCHY_MESH_GEOMETRY *Write_And_Read(const std::string &path, const std::string &text)
{
    if (!Write_Text(path, text)) {
        fprintf(stderr, "mkmodels: cannot write %s\n", path.c_str());
        return nullptr;
    }
    std::string name = path;
    HIERARCHY_MESH_GEOMETRY *root = Load_DirectX_Mesh(&name[0]);
    if (!root)
        fprintf(stderr, "mkmodels: %s cannot be read back\n", path.c_str());
    return root;
}

// --- Weapons ---------------------------------------------------------------

// A weapon's shape: a breech block and a barrel along +z (turned round at
// the end), with the firing node "POF" at the muzzle, so that rounds leave
// from the barrel's end along -z.
Part Weapon_Model(const std::string &file)
{
    const double barrel = 1.2, bore = 0.12;
    // The heavy machine gun's barrel spins and the gun fires only once it
    // turns at full speed: the gun finds it by the part name "zrt".
    bool spinning = file.compare(0, 4, "whmg") == 0;
    // So does the gatling laser's.
    spinning = spinning || file.compare(0, 4, "wglc") == 0;
    Part root{file, {0, 0, 0}, {Centred(0, 0, 0.1, 0.3, 0.3, 0.5, "Gunmetal")}, {}};
    root.children.push_back({spinning ? "zrt" : "barrel", {0, 0, 0.35},
                             {Centred(0, 0, barrel / 2, bore, bore, barrel, "Gunmetal")}, {}});
    root.children.push_back({"POF", {0, 0, 0.35 + barrel}, {}, {}});
    Face_Forward(root);
    return root;
}

std::string Weapon_Text(const std::string &file, bool bare = false)
{
    return X_HEADER + Material_Text({"Gunmetal", 0.25, 0.26, 0.28}) + Frame_Text(Weapon_Model(file), bare);
}

// A round in flight: a short tracer along z that glows of its own light
// (its emissive colour), so it shows at night and against the sky. The
// collision test of a round is its mesh's: a round without one strikes
// nothing.
std::string Round_Text()
{
    const std::string tracer = "Material Tracer {\n 1.000;0.850;0.350;1.000;;\n 30.000;\n 1.000;1.000;1.000;;\n"
                               " 1.000;0.750;0.250;;\n}\n\n";
    Part round{"round", {0, 0, 0}, {Centred(0, 0, 0, 0.12, 0.12, 0.9, "Tracer")}, {}};
    return X_HEADER + tracer + Frame_Text(round);
}

// --- Scenery ---------------------------------------------------------------

// A pine: a tapering trunk "trunk" and a crown "crown" of three stacked
// tiers narrowing to the tip, 7 m tall and 3.6 m across at its foot.
std::string Pine_Text()
{
    Part pine{"pine", {0, 0, 0}, {}, {}};
    pine.children.push_back({"trunk", {0, 0, 0}, {Shaped(Upright(0, 0, 0, 3.0, 0.6, 0.6, "Bark"), 0.6, 0.6)}, {}});
    pine.children.push_back({"crown", {0, 0, 0},
                             {Shaped(Upright(0, 0, 2.2, 4.5, 3.6, 3.6, "Needles"), 0.3, 0.3),
                              Shaped(Upright(0, 0, 3.7, 5.8, 2.8, 2.8, "Needles"), 0.25, 0.25),
                              Shaped(Upright(0, 0, 5.0, 7.0, 1.9, 1.9, "Needles"), 0.05, 0.05)},
                             {}});
    return X_HEADER + Material_Text({"Bark", 0.35, 0.22, 0.12}) + Material_Text({"Needles", 0.10, 0.40, 0.12}) +
           Frame_Text(pine);
}

// A house of 10 m by 8 m: "walls" with their gables and chimney, a door and
// windows in a darker trim, and a pitched "roof" on top. Its ruin has the
// same parts (a building swaps each part's shape for the ruin's): broken
// walls, the charred door frame, and the roof's beams fallen in.
std::string House_Text(bool ruin)
{
    const double w = 10, d = 8, h = 6;
    Part house{"house", {0, 0, 0}, {}, {}};
    Part walls{"walls", {0, 0, 0}, {}, {}};
    Part roof{"roof", {0, 0, 0}, {}, {}};
    const char *wall = ruin ? "Rubble" : "Wall", *trim = ruin ? "Beams" : "Trim";
    if (!ruin) {
        walls.boxes.push_back(Upright(0, 0, 0, h, w, d, wall));
        walls.boxes.push_back(Shaped(Upright(0, 0, h, h + 2.2, w, d, wall), 0.02, 1.0));   // the gables
        walls.boxes.push_back(Upright(2.5, -1.5, h, h + 3.2, 0.8, 0.8, wall));            // the chimney
        // The door and two windows on each long side, proud of the wall.
        walls.boxes.push_back(Upright(0, d / 2, 0, 2.6, 1.4, 0.12, trim));
        for (double z : {-1.0, 1.0})
            for (double x : {-3.0, 3.0})
                walls.boxes.push_back(Upright(x, z * d / 2, 2.4, 3.8, 1.4, 0.12, trim));
        roof.boxes.push_back(Shaped(Upright(0, 0, h - 0.1, h + 2.4, w + 1.0, d + 1.0, "Roof"), 0.02, 1.0));
    } else {
        // Walls broken off at uneven heights, with gaps.
        walls.boxes.push_back(Upright(-3.0, d / 2 - 0.3, 0, 3.2, 4.0, 0.6, wall));
        walls.boxes.push_back(Upright(3.5, d / 2 - 0.3, 0, 1.6, 3.0, 0.6, wall));
        walls.boxes.push_back(Upright(-1.0, -d / 2 + 0.3, 0, 4.6, 8.0, 0.6, wall));
        walls.boxes.push_back(Upright(-w / 2 + 0.3, 0, 0, 2.6, 0.6, d, wall));
        walls.boxes.push_back(Upright(w / 2 - 0.3, -1.0, 0, 3.8, 0.6, 6.0, wall));
        walls.boxes.push_back(Upright(0, 0, 0, 0.8, w - 1.0, d - 1.0, wall));   // the rubble heap
        walls.boxes.push_back(Upright(0, d / 2, 0, 2.4, 0.3, 0.3, trim));        // the door post
        roof.boxes.push_back(Shaped(Upright(-1.0, 0, 0.8, 1.1, 7.0, 0.35, "Beams"), 1.0, 1.0, 0.0));
        roof.boxes.push_back(Shaped(Upright(1.5, 0.5, 0.5, 2.8, 0.35, 0.35, "Beams"), 1.0, 1.0, 1.8));
        roof.boxes.push_back(Upright(1.0, -2.0, 0.8, 1.1, 0.35, 6.0, "Beams"));
    }
    house.children = {walls, roof};
    const std::string materials =
        ruin ? Material_Text({"Rubble", 0.45, 0.42, 0.38}) + Material_Text({"Beams", 0.15, 0.12, 0.10})
             : Material_Text({"Wall", 0.75, 0.70, 0.60}) + Material_Text({"Trim", 0.30, 0.20, 0.12}) +
                   Material_Text({"Roof", 0.55, 0.20, 0.15});
    return X_HEADER + materials + Frame_Text(house);
}

// --- Textures --------------------------------------------------------------

const int TEXTURE_SIDE = 64;

// A repeatable noise in [0, 1): a hash of the cell, smoothed between the
// corners of cells of `cell` pixels, wrapping at the texture's side.
double Hash01(int x, int y, unsigned seed)
{
    unsigned h = static_cast<unsigned>(x) * 374761393u + static_cast<unsigned>(y) * 668265263u + seed * 2246822519u;
    h = (h ^ (h >> 13)) * 1274126177u;
    return ((h ^ (h >> 16)) & 0xffff) / 65536.0;
}

double Noise(int x, int y, int cell, unsigned seed)
{
    const int cells = TEXTURE_SIDE / cell;
    const int cx = x / cell, cy = y / cell;
    const double fx = double(x % cell) / cell, fy = double(y % cell) / cell;
    const double a = Hash01(cx % cells, cy % cells, seed), b = Hash01((cx + 1) % cells, cy % cells, seed);
    const double c = Hash01(cx % cells, (cy + 1) % cells, seed), d = Hash01((cx + 1) % cells, (cy + 1) % cells, seed);
    const double top = a + (b - a) * fx, bottom = c + (d - c) * fx;
    return top + (bottom - top) * fy;
}

// Brightness of the pattern at (x, y), about 1 (the material's own colour)
// with darker seams and lighter flecks.
double Pattern_Value(Pattern pattern, int x, int y)
{
    const double fine = Noise(x, y, 2, 1), coarse = Noise(x, y, 16, 2);
    switch (pattern) {
    case Pattern::PLATES: {
        // Four plates a side, dark seams, a rivet at each plate's corners.
        const int px = x % 16, py = y % 16;
        if (px == 0 || py == 0)
            return 0.45;
        if ((px == 2 || px == 14) && (py == 2 || py == 14))
            return 1.25;
        return 0.85 + 0.2 * coarse + 0.08 * fine;
    }
    case Pattern::BARK:
        // Ridges running up the trunk.
        return 0.6 + 0.35 * Noise(x, y / 8, 2, 3) + 0.15 * fine;
    case Pattern::NEEDLES:
        return 0.7 + 0.45 * fine * Noise(x, y, 4, 4) + 0.2 * coarse;
    case Pattern::PLASTER:
        return 0.88 + 0.12 * coarse + 0.06 * fine;
    case Pattern::TILES: {
        // Rows of tiles, each row half a tile along from the last.
        const int row = y / 8, px = (x + (row % 2) * 4) % 8, py = y % 8;
        if (py == 7 || px == 0)
            return 0.5;
        return 0.8 + 0.25 * Hash01((x + (row % 2) * 4) / 8, row, 5) + 0.05 * fine - 0.02 * py;
    }
    case Pattern::STONE:
        return 0.55 + 0.5 * coarse * Noise(x, y, 4, 6) + 0.15 * fine;
    }
    return 1.0;
}

// `pixels` (TEXTURE_SIDE squared, RGB) written as a 24-bit bitmap and read
// back.
bool Write_Texture(const std::string &path, const std::vector<uint8_t> &pixels)
{
    const std::vector<uint8_t> bytes = Build_BMP_Image(TEXTURE_SIDE, TEXTURE_SIDE, pixels.data());
    std::vector<uint8_t> back(pixels.size());
    std::string name = path;
    if (!Write_Bytes(path.c_str(), bytes) ||
        !Load_BMP_File(&name[0], back.data(), TEXTURE_SIDE, TEXTURE_SIDE, TEXTURE_SIDE, nullptr) || back != pixels) {
        fprintf(stderr, "mkmodels: %s could not be written\n", path.c_str());
        return false;
    }
    return true;
}

uint8_t Channel(double value) { return uint8_t(std::min(255, std::max(0, int(value)))); }

// Every texture of the table into `folder`.
bool Write_Textures(const std::string &folder)
{
    for (const Material_Texture &t : TEXTURES) {
        std::vector<uint8_t> pixels;
        for (int y = 0; y < TEXTURE_SIDE; ++y)
            for (int x = 0; x < TEXTURE_SIDE; ++x) {
                const uint8_t grey = Channel(200 * Pattern_Value(t.pattern, x, y));
                pixels.insert(pixels.end(), {grey, grey, grey});
            }
        if (!Write_Texture(folder + "/" + t.texture, pixels))
            return false;
    }
    return true;
}

// The frame texture that a camouflage named `name` makes the gear wear; empty
// when its first letter cannot name one of its own (not a lower-case letter,
// or the plain frame's own "t").
std::string Camouflage_Texture(const std::string &name)
{
    const char letter = name.empty() ? 0 : name[0];
    if (letter < 'a' || letter > 'z' || letter == FRAME_TEXTURE[CAMOUFLAGE_LETTER_AT])
        return "";
    std::string texture = FRAME_TEXTURE;
    texture[CAMOUFLAGE_LETTER_AT] = letter;
    return texture;
}

// A frame plate for each camouflage picture (<name>.ppm) of `camouflages`:
// the plates' seams and rivets over the camouflage's colours, the picture
// stretched over the texture. Two camouflages of one first letter would wear
// one plate: refused.
bool Write_Camouflage_Textures(const std::string &camouflages, const std::string &folder)
{
    std::vector<std::string> names;
    if (DIR *dir = opendir(camouflages.c_str())) {
        while (const dirent *entry = readdir(dir)) {
            const std::string file = entry->d_name;
            if (file.size() > 4 && file.compare(file.size() - 4, 4, ".ppm") == 0)
                names.push_back(file.substr(0, file.size() - 4));
        }
        closedir(dir);
    } else {
        fprintf(stderr, "mkmodels: no folder %s\n", camouflages.c_str());
        return false;
    }
    std::sort(names.begin(), names.end());
    std::vector<std::string> made;
    for (const std::string &name : names) {
        const std::string texture = Camouflage_Texture(name);
        if (texture.empty()) {
            fprintf(stderr, "mkmodels: camouflage %s: its first letter names no frame texture of its own\n",
                    name.c_str());
            return false;
        }
        if (std::find(made.begin(), made.end(), texture) != made.end()) {
            fprintf(stderr, "mkmodels: camouflage %s: another camouflage begins with its letter\n", name.c_str());
            return false;
        }
        made.push_back(texture);
        const std::string path = camouflages + "/" + name + ".ppm";
        std::string text;
        if (FILE *file = fopen(path.c_str(), "rb")) {
            char block[4096];
            for (size_t got; (got = fread(block, 1, sizeof block, file)) > 0;)
                text.append(block, got);
            fclose(file);
        }
        int width = 0, height = 0;
        std::vector<uint8_t> picture;
        if (!Parse_Text_Pixmap(text, width, height, picture) || width <= 0 || height <= 0) {
            fprintf(stderr, "mkmodels: %s is not a plain-text pixmap\n", path.c_str());
            return false;
        }
        std::vector<uint8_t> pixels;
        for (int y = 0; y < TEXTURE_SIDE; ++y)
            for (int x = 0; x < TEXTURE_SIDE; ++x) {
                const double plate = Pattern_Value(Pattern::PLATES, x, y);
                const size_t at = size_t(y * height / TEXTURE_SIDE) * width + size_t(x * width / TEXTURE_SIDE);
                const uint8_t *colour = &picture[3 * at];
                for (int c = 0; c < 3; ++c)
                    pixels.push_back(Channel(colour[c] * plate));
            }
        if (!Write_Texture(folder + "/" + texture, pixels))
            return false;
    }
    return true;
}

// Writes `stem`.x from `text`, reads it, saves `stem`.m and reads that back.
bool Make_Binary(const std::string &stem, const std::string &model)
{
    const std::string text = stem + ".x", binary = stem + ".m";
    HIERARCHY_MESH_GEOMETRY *root = Write_And_Read(text, model);
    remove(text.c_str());
    if (!root)
        return false;
    const bool saved = Save_Binary_Mesh(binary.c_str(), root);
    Delete_DirectX_Mesh(root);
    std::vector<uint8_t> written;
    if (FILE *file = saved ? fopen(binary.c_str(), "rb") : nullptr) {
        uint8_t block[65536];
        for (size_t got; (got = fread(block, 1, sizeof block, file)) > 0;)
            written.insert(written.end(), block, block + got);
        fclose(file);
    }
    HIERARCHY_MESH_GEOMETRY *check = Read_Binary_Mesh_Image(written.data(), written.size());
    if (!check) {
        fprintf(stderr, "mkmodels: %s could not be written\n", binary.c_str());
        return false;
    }
    Delete_DirectX_Mesh(check);
    return true;
}

// A unit's model and its cockpit level: the pilot's eye sits inside the
// hull, whose faces turn away from it, so the full model showed him his own
// arms and guns as blocks at the foot of the screen. The cockpit level keeps
// every frame, so that it pairs part for part with the full model (collision
// and shadows keep using the full one), and draws nothing.
bool Make_Unit_Models(const Cat_Chassis &c, const Part &model)
{
    return Make_Binary(c.file, Model_Text(c, model)) &&
           Make_Binary(Cat_Cockpit_Model(c.file), Model_Text(c, model, true));
}

// A weapon's model and its cockpit level, for the guns the unit carries:
// the same frames, its firing node among them, without meshes.
bool Make_Weapon_Models(const std::string &file)
{
    return Make_Binary(file, Weapon_Text(file)) && Make_Binary(Cat_Cockpit_Model(file), Weapon_Text(file, true));
}

}   // namespace

int main(int argc, char **argv)
{
    if (argc != 4) {
        fprintf(stderr, "usage: mkmodels CATALOGUE_DIR OBJECTS_DIR CAMOUFLAGE_DIR\n");
        return 2;
    }
    Catalogue catalogue;
    std::string error;
    if (!Load_Catalogue(argv[1], &catalogue, &error)) {
        fprintf(stderr, "mkmodels: %s\n", error.c_str());
        return 1;
    }
    // The textures go beside the models, in the data tree's textures folder.
    const std::string textures = std::string(argv[2]) + "/../textures";
    mkdir(textures.c_str(), 0755);
    if (!Write_Textures(textures) || !Write_Camouflage_Textures(argv[3], textures))
        return 1;
    // The game's reader lower-cases the names it opens: work in the folder.
    if (chdir(argv[2]) != 0) {
        fprintf(stderr, "mkmodels: no folder %s\n", argv[2]);
        return 1;
    }
    init_rsqrt_table();
    Set_Path("");
    for (const Cat_Chassis &chassis : catalogue.chassis)
        if (!Make_Unit_Models(chassis, Chassis_Model(chassis)))
            return 1;
    for (const Cat_Chassis &unit : catalogue.units)
        if (!Make_Unit_Models(unit, Unit_Model(unit)))
            return 1;
    for (const std::string &file : catalogue.geometry_files)
        if (!Make_Weapon_Models(file))
            return 1;
    if (!Make_Binary("round", Round_Text()))
        return 1;
    if (!Make_Binary("pine", Pine_Text()) || !Make_Binary("house", House_Text(false)) ||
        !Make_Binary("ruin", House_Text(true)))
        return 1;
    HIERARCHY_MESH_GEOMETRY *sky = Write_And_Read("skydome.x", Sky_Dome_Text());
    if (!sky)
        return 1;
    Delete_DirectX_Mesh(sky);
    return 0;
}
