// mkmodels CATALOGUE_DIR OBJECTS_DIR: the demo's models, made of boxes.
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
//                          head "BDC", thruster mount "TST"), a chicken
//                          walker (body "BDA" on two long legs), a turret
//                          (traverse "-YA" carrying the elevation "-XA")
//                          and a space craft (turret pairs "ya"/"xa" to
//                          "ya3"/"xa3")
//   OBJECTS_DIR/skydome.x  the sky dome, a DirectX text mesh of radius 1
//                          (the world scales it) textured by "sky1.bmp"
// Each model is written as a DirectX text mesh first, read with the game's
// reader, saved in binary form and read back.
#include <cmath>
#include <cstdio>
#include <string>
#include <unistd.h>
#include <vector>

#include "tools/lib/catalogue.h"
#include "util/binary_mesh.h"
#include "util/fileio.h"
#include "util/mesh_cache.h"
#include "util/processor.h"

namespace {

struct Vec {
    double x, y, z;
};

// A box between two corners, in the frame of its part.
struct Box {
    Vec low, high;
    const char *material;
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

std::string Material_Text(const Material &m)
{
    return std::string("Material ") + m.name + " {\n" + Format(" %.3f;%.3f;%.3f;1.000;;\n", m.r, m.g, m.b) +
           " 30.000;\n 1.000;1.000;1.000;;\n 0.000;0.000;0.000;;\n}\n\n";
}

// The six faces of a box with their outward normals, corners numbered by
// bit 0 = x, bit 1 = y, bit 2 = z.
std::string Box_Mesh(const std::string &name, const Box &box)
{
    std::string t = " Mesh " + name + " {\n 8;\n";
    for (int i = 0; i < 8; ++i) {
        const Vec v{i & 1 ? box.high.x : box.low.x, i & 2 ? box.high.y : box.low.y, i & 4 ? box.high.z : box.low.z};
        t += Format(" %.3f;%.3f;%.3f;", v.x, v.y, v.z) + (i < 7 ? ",\n" : ";\n");
    }
    const char *faces = " 6;\n 4;0,4,6,2;,\n 4;1,3,7,5;,\n 4;0,1,5,4;,\n 4;2,6,7,3;,\n 4;0,2,3,1;,\n 4;4,5,7,6;;\n";
    t += faces;
    t += std::string(" MeshMaterialList {\n  1;\n  6;\n  0,0,0,0,0,0;;\n  { ") + box.material + " }\n }\n";
    t += " MeshNormals {\n  6;\n  -1.0;0.0;0.0;,\n  1.0;0.0;0.0;,\n  0.0;-1.0;0.0;,\n  0.0;1.0;0.0;,\n"
         "  0.0;0.0;-1.0;,\n  0.0;0.0;1.0;;\n  6;\n  4;0,0,0,0;,\n  4;1,1,1,1;,\n  4;2,2,2,2;,\n"
         "  4;3,3,3,3;,\n  4;4,4,4,4;,\n  4;5,5,5,5;;\n }\n }\n";
    return t;
}

std::string Frame_Text(const Part &part)
{
    std::string t = "Frame " + part.name +
                    " {\n FrameTransformMatrix {\n  1.0,0.0,0.0,0.0,\n  0.0,1.0,0.0,0.0,\n"
                    "  0.0,0.0,1.0,0.0,\n" +
                    Format("  %.3f,%.3f,%.3f,1.0;;\n }\n", part.at.x, part.at.y, part.at.z);
    // A frame holds one mesh: further boxes are child frames of their own.
    if (!part.boxes.empty())
        t += Box_Mesh(part.name, part.boxes[0]);
    for (size_t i = 1; i < part.boxes.size(); ++i)
        t += Frame_Text(Part{part.name + std::to_string(i), {0, 0, 0}, {part.boxes[i]}, {}});
    for (const Part &child : part.children)
        t += Frame_Text(child);
    return t + "}\n";
}

Box Centred(double cx, double cy, double cz, double w, double h, double d, const char *material)
{
    return Box{{cx - w / 2, cy - h / 2, cz - d / 2}, {cx + w / 2, cy + h / 2, cz + d / 2}, material};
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
    }
    for (Part &child : part.children)
        Face_Forward(child);
}

// A walker's parts: the lower body "LLB" with the legs, and the torso
// "BDB" at the hips, which the torso joints turn with all that hangs on it:
// the hull ("torso") with its cockpit, the head "BDC", the arms "LAD" and
// "RAD", the jump-jet nozzle "GAS", the thruster mount "TST", the pilot's
// eye "pov" and the hard points. Striders stand on long legs under a small
// body, frames are light exoskeletons, gears the usual two-legged machines.
std::vector<Part> Walker_Parts(const Cat_Chassis &c, double s)
{
    const std::string &kind = c.vehicle_class;
    const bool strider = kind == "strider", frame = kind == "frame";
    const double leg = (strider ? 4.0 : frame ? 2.2 : 3.0) * s;
    const double body = (strider ? 2.0 : frame ? 2.2 : 3.0) * s;
    const double width = (strider ? 2.2 : frame ? 1.0 : 2.0) * s;
    const double shoulders = leg + body * 0.85;
    const double front = (strider ? 2.0 : 1.5) * s;
    Part legs{"legs", {0, 0, 0}, {}, {}};
    for (double x : {-0.6, 0.6}) {
        legs.boxes.push_back(Centred(x * width, leg / 2, 0, 0.6 * s, leg, 0.7 * s, "Frame"));
        legs.boxes.push_back(Centred(x * width, 0.15 * s, 0.3 * s, 0.9 * s, 0.3 * s, 1.6 * s, "Frame"));
    }
    Part lower{"LLB", {0, 0, 0}, {}, {legs}};
    // From here on heights are measured from the hips.
    Part torso{"BDB", {0, leg, 0}, {}, {}};
    Part hull{"torso", {0, 0, 0}, {Centred(0, body / 2, 0, 2 * width, body, 2 * front, "Hull")}, {}};
    hull.children.push_back(
        {"cockpit", {0, 0, 0}, {Centred(0, body + 0.4 * s, 0.5 * front, 0.9 * width, 0.8 * s, front, "Canopy")}, {}});
    torso.children.push_back(hull);
    torso.children.push_back({"BDC", {0, body + 0.4 * s, 0.5 * front}, {}, {}});
    torso.children.push_back({"LAD", {-(width + 0.35 * s), body * 0.6, 0}, {Centred(0, 0, 0, 0.5 * s, body * 0.8, 0.6 * s, "Frame")}, {}});
    torso.children.push_back({"RAD", {width + 0.35 * s, body * 0.6, 0}, {Centred(0, 0, 0, 0.5 * s, body * 0.8, 0.6 * s, "Frame")}, {}});
    torso.children.push_back({"GAS", {0, body * 0.3, -front - 0.2 * s}, {Centred(0, 0, 0, 0.8 * s, 0.6 * s, 0.4 * s, "Frame")}, {}});
    torso.children.push_back({"TST", {0, body * 0.7, -front - 0.1 * s}, {}, {}});
    torso.children.push_back({"pov", {0, body * 0.8, front + 0.3}, {}, {}});
    for (const std::string &hp : c.hard_points) {
        Vec at = Hard_Point_Place(hp, width, shoulders, front);
        at.y -= leg;
        torso.children.push_back({hp, at, {Centred(0, 0, 0, 0.5 * s, 0.5 * s, 0.8 * s, "Frame")}, {}});
    }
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
        // A low hull on sprung wheels, each its own part ("fr" front right
        // ... "bl" back left) centred on its axle; a heavy car runs its back
        // pair on tracked runners ("brt", "blt") that slide but never spin.
        // The gun turret yaws on "ya" and pitches on "xa" above it.
        width = 1.5 * s;
        shoulders = 2.4 * s;
        front = 2.5 * s;
        root.children.push_back({"hull", {0, 0, 0}, {Centred(0, 1.4 * s, 0, 3.0 * s, 1.2 * s, 5.0 * s, "Hull")}, {}});
        const bool six = c.stats.size < 8, runners = !six;
        struct Wheel_Place { const char *name; double x, z; bool middle, back; };
        const Wheel_Place places[] = {{"fr", 1, 1.6, false, false},  {"fl", -1, 1.6, false, false},
                                      {"mr", 1, 0, true, false},     {"ml", -1, 0, true, false},
                                      {"br", 1, -1.6, false, true},  {"bl", -1, -1.6, false, true}};
        for (const Wheel_Place &w : places) {
            if (w.middle && !six)
                continue;
            const std::string name = std::string(w.name) + (runners && w.back ? "t" : "");
            root.children.push_back({name, {w.x * 1.6 * s, 0.6 * s, w.z * s}, {Centred(0, 0, 0, 0.5 * s, 1.2 * s, 1.2 * s, "Frame")}, {}});
        }
        Part gun{"xa", {0, 0, 0}, {Centred(0, 0, 0, 1.8 * s, 0.7 * s, 2.0 * s, "Canopy")}, {}};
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
        width = 2.0 * s;
        shoulders = 1.6 * s;
        front = 3.0 * s;
        root.children.push_back({"skirt", {0, 0, 0}, {Centred(0, 0.4 * s, 0, 4.0 * s, 0.8 * s, 6.0 * s, "Frame")}, {}});
        root.children.push_back(
            {"hull", {0, 0, 0}, {Centred(0, 1.2 * s, -0.3 * s, 3.2 * s, 0.8 * s, 4.6 * s, "Hull")}, {}});
        // The turret "ya" turns on the hull with the main gun "HP1" on it;
        // "ht3" is the lift fan under the skirt.
        Part turret{"ya", {0, 1.6 * s, 0.6 * s}, {Centred(0, 0.3 * s, 0, 1.4 * s, 0.6 * s, 1.6 * s, "Canopy")}, {}};
        turret.children.push_back({"HP1", {0, 0.4 * s, 1.0 * s}, {Centred(0, 0, 0, 0.3 * s, 0.3 * s, 1.6 * s, "Frame")}, {}});
        root.children.push_back(turret);
        root.children.push_back({"ht3", {0, 0.1 * s, 0}, {Centred(0, 0, 0, 1.2 * s, 0.2 * s, 1.2 * s, "Frame")}, {}});
        eye = {0, 2.0 * s, 1.5 * s};
    } else if (kind == "vtol") {
        width = 1.0 * s;
        shoulders = 2.0 * s;
        front = 3.0 * s;
        root.children.push_back(
            {"fuselage", {0, 0, 0}, {Centred(0, 2.0 * s, 0, 1.6 * s, 1.4 * s, 6.0 * s, "Hull")}, {}});
        root.children.push_back({"wings",
                                 {0, 0, 0},
                                 {Centred(0, 2.3 * s, -0.5 * s, 7.0 * s, 0.25 * s, 1.4 * s, "Frame"),
                                  Centred(-3.3 * s, 2.3 * s, -0.5 * s, 0.9 * s, 0.9 * s, 1.8 * s, "Hull"),
                                  Centred(3.3 * s, 2.3 * s, -0.5 * s, 0.9 * s, 0.9 * s, 1.8 * s, "Hull")},
                                 {}});
        root.children.push_back(
            {"canopy", {0, 0, 0}, {Centred(0, 2.8 * s, 1.8 * s, 1.0 * s, 0.6 * s, 1.6 * s, "Canopy")}, {}});
        eye = {0, 2.9 * s, 2.7 * s};
        root.children.push_back({"skids",
                                 {0, 0, 0},
                                 {Centred(-0.9 * s, 0.6 * s, 0, 0.2 * s, 1.2 * s, 4.0 * s, "Frame"),
                                  Centred(0.9 * s, 0.6 * s, 0, 0.2 * s, 1.2 * s, 4.0 * s, "Frame")},
                                 {}});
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
        Part legs{"legs", {0, 0, 0}, {}, {}};
        for (double x : {-0.6, 0.6})
            for (double z : {-1.3, 1.3})
                legs.boxes.push_back(Centred(x * s, hip / 2, z * s, 0.4 * s, hip, 0.4 * s, "Frame"));
        root.children = {legs, body};
    } else if (kind == "infantry") {
        // A man-sized walker: legs, the torso "BDB" at the hips with the
        // head "BDC", the rifle's hard point, "TST" on the back and the eye.
        const double leg = 0.9, body = 0.8, width = 0.25;
        Part legs{"legs", {0, 0, 0}, {Centred(-width, leg / 2, 0, 0.2, leg, 0.25, "Frame"), Centred(width, leg / 2, 0, 0.2, leg, 0.25, "Frame")}, {}};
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
        Part hull{"hull", {0, 0, 0}, {Centred(0, 2.0 * s, 0, 3.0 * s, 1.6 * s, 8.0 * s, "Hull"),
                                      Centred(0, 2.0 * s, -3.2 * s, 6.0 * s, 0.3 * s, 1.8 * s, "Frame")}, {}};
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

std::string Model_Text(const Cat_Chassis &c, const Part &model)
{
    return X_HEADER + Material_Text(Hull_Colour(c.vehicle_class)) + Material_Text({"Frame", 0.30, 0.30, 0.32}) +
           Material_Text({"Canopy", 0.15, 0.20, 0.25}) + Frame_Text(model);
}

std::string Chassis_Text(const Cat_Chassis &c) { return Model_Text(c, Chassis_Model(c)); }

// A dome of radius 1 from a little below the horizon to the top; the
// texture runs from the top of the image (zenith) to its foot (horizon and
// below), clamped, so a picture of one column of colours will do.
std::string Sky_Dome_Text()
{
    const int rings = 8, segments = 16;
    const double lowest = -15.0, pi = 3.14159265358979323846;
    std::string vertices, uvs, faces;
    int vertexCount = 0, faceCount = 0;
    for (int r = 0; r <= rings; ++r) {
        const double elevation = (lowest + (90.0 - lowest) * r / rings) * pi / 180.0;
        const double v = 1.0 - static_cast<double>(r) / rings;
        for (int s = 0; s <= segments; ++s) {
            const double azimuth = 2 * pi * s / segments;
            vertices += Format(" %.4f;%.4f;%.4f;,\n", std::cos(elevation) * std::cos(azimuth), std::sin(elevation),
                               std::cos(elevation) * std::sin(azimuth));
            char uv[48];
            snprintf(uv, sizeof uv, " %.4f;%.4f;,\n", static_cast<double>(s) / segments, v);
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

std::string Weapon_Text(const std::string &file)
{
    return X_HEADER + Material_Text({"Gunmetal", 0.25, 0.26, 0.28}) + Frame_Text(Weapon_Model(file));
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

}   // namespace

int main(int argc, char **argv)
{
    if (argc != 3) {
        fprintf(stderr, "usage: mkmodels CATALOGUE_DIR OBJECTS_DIR\n");
        return 2;
    }
    Catalogue catalogue;
    std::string error;
    if (!Load_Catalogue(argv[1], &catalogue, &error)) {
        fprintf(stderr, "mkmodels: %s\n", error.c_str());
        return 1;
    }
    // The game's reader lower-cases the names it opens: work in the folder.
    if (chdir(argv[2]) != 0) {
        fprintf(stderr, "mkmodels: no folder %s\n", argv[2]);
        return 1;
    }
    init_rsqrt_table();
    Set_Path("");
    for (const Cat_Chassis &chassis : catalogue.chassis)
        if (!Make_Binary(chassis.file, Chassis_Text(chassis)))
            return 1;
    for (const Cat_Chassis &unit : catalogue.units)
        if (!Make_Binary(unit.file, Model_Text(unit, Unit_Model(unit))))
            return 1;
    for (const std::string &file : catalogue.geometry_files)
        if (!Make_Binary(file, Weapon_Text(file)))
            return 1;
    HIERARCHY_MESH_GEOMETRY *sky = Write_And_Read("skydome.x", Sky_Dome_Text());
    if (!sky)
        return 1;
    Delete_DirectX_Mesh(sky);
    return 0;
}
