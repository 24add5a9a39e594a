// Where a unit stands in the player's picture: its bounding sphere seen
// through the world's main camera, as a box of screenshot pixels, and how
// much of that box the unit's own colours fill (neither sky nor grass nor
// water); and how far a gun's frame points off a unit.
#pragma once

#include <algorithm>
#include <cmath>

#include "gameobjs/entity/entity.h"
#include "gameobjs/world/world.h"
#include "render/camera.h"
#include "tests/gameobjs/world/sim_flight.h"

namespace screen_box {

struct Screen_Box {
    bool seen = false;   // ahead of the camera and at least partly on screen
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
};

// The unit's box in the main camera's picture now; read it at the reading
// the screenshot is taken on.
inline Screen_Box Unit_Screen_Box(Entity_Class &unit)
{
    Screen_Box box;
    Camera_Class *camera = World ? World->GetMainCamera() : nullptr;
    if (!camera)
        return box;
    const SPHERE sphere = *unit.GetWorldSphere();
    Vector_3D_Class centre(sphere.x, sphere.y, sphere.z), c;
    camera->Get_Transform().Vector_Transform(&c, &centre, 1);
    if (c.z > -1.0)
        return box;   // behind the camera or at its eye
    float xc, xs, yc, ys, vx0, vy0, vx1, vy1;
    camera->Get_Camera_to_Screen_Constants(xc, xs, yc, ys);
    camera->Get_Viewport(vx0, vy0, vx1, vy1);
    const double w = -1.0 / c.z;
    const double x = vx0 + xc + xs * c.x * w, y = vy0 + yc + ys * c.y * w;
    const double r = std::fabs(xs) * sphere.radius * w;
    const int W = sim_flight::Screenshot::WIDTH, H = sim_flight::Screenshot::HEIGHT;
    box.x0 = std::clamp(static_cast<int>(x - r), 0, W);
    box.x1 = std::clamp(static_cast<int>(x + r), 0, W);
    box.y0 = std::clamp(static_cast<int>(y - r), 0, H);
    box.y1 = std::clamp(static_cast<int>(y + r), 0, H);
    box.seen = box.x1 - box.x0 > 1 && box.y1 - box.y0 > 1;
    return box;
}

// The share (0 to 1) of the box's pixels that are none of the world's
// backgrounds: not the blue of sky or water, not the green of grass.
inline double Unit_Share(const sim_flight::Screenshot &shot, const Screen_Box &box)
{
    if (!box.seen)
        return 0.0;
    int n = 0, all = 0;
    for (int y = box.y0; y < box.y1; ++y)
        for (int x = box.x0; x < box.x1; ++x) {
            const sim_flight::Rgb c = shot.At(x, y);
            const bool sky_or_water = c.b > c.r + 25 && c.b >= c.g;
            const bool grass = c.g > c.r + 10 && c.g > c.b;
            n += !sky_or_water && !grass;
            ++all;
        }
    return all ? static_cast<double>(n) / all : 0.0;
}

// How far (radians) a frame's nose (-z) points off the line to a unit's
// middle.
inline double Off_Line(const Matrix_3D_Class &F, Entity_Class &unit)
{
    const SPHERE &middle = *unit.GetWorldSphere();
    Vector_3D_Class d = Vector_3D_Class(middle.x, middle.y, middle.z) - F.Position();
    d.Normalize();
    const Vector_3D_Class v = F.Unrotate_Vector(d);
    return std::acos(std::clamp(-v.z, -1.0, 1.0));
}

}  // namespace screen_box
