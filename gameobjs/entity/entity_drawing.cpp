// How a unit puts itself on screen: its part tree with its shadow, its
// label on the tactical map, and the fading of its visibility reading.
#include <cmath>

#include "aisystem/brain/brain.h"
#include "cockpit/displays.h"
#include "cockpit/font.h"
#include "cockpit/instruments.h"
#include "gameobjs/entity/entity.h"
#include "gameobjs/world/world.h"
#include "render/camera.h"
#include "render/light.h"
#include "render/shadows.h"
#include "gameobjs/weapons/weapon.h"
#include "terrain/debug_draw.h"
#include "terrain/terrain.h"

bool AICMD_All_Tactical_Objects = false;
bool DebugVectors = false;
uint32_t DebugVectorCode = 0;
bool OutsideView = false;

namespace {

// The player's radar shows how visible the unit is: the first reading at
// most 1, the second at least 0, both taken only after a sensor update.
void Feed_Radar(CRadar &radar, double seen, double hidden)
{
    radar.SetStealthPos(static_cast<float>(seen));
    radar.SetStealthNeg(static_cast<float>(hidden));
}

const float LABEL_SIZE = 0.7f;
// The AI control class of neutral units.
const int AI_CLASS_NEUTRAL = 1;
const int SHADOW_TEXTURE_SIDE = 64;
// DebugVectorCode bits.
const uint32_t DEBUG_EYE = 1, DEBUG_WEAPONS = 2, DEBUG_SLOPES = 4, DEBUG_SLOPE_DEGREES = 8;

// The sides that detect a unit (bit n for side n), as the sensors, the radar
// and the reticle mark them.
int Detecting_Sides(Entity_Class *unit)
{
    int sides = 0;
    for (int s = 0; s < DETECTION_SIDE_COUNT; ++s)
        if (Detected_By(unit, s))
            sides |= 1 << s;
    return sides;
}

Vector_3D_Class Sun_Direction()
{
    if (Camera_Class::Sun_Light)
        return Camera_Class::Sun_Light->Direction;
    return Vector_3D_Class(0, 1, 0);
}

} // namespace

// The slope grid: 8 by 8 samples 4 metres apart around p, each the
// cosine of the ground's slope (or its angle in degrees), red where steeper
// than the threshold, one metre above the 8-metre heights.
static void Draw_Slope_Grid(Camera_Class &camera, const Vector_3D_Class &p, float threshold, bool degrees)
{
    if (!Terrain || !GlobalFont)
        return;
    for (float x = static_cast<float>(p.x - 16); x < p.x + 16; x += 4)
        for (float z = static_cast<float>(p.z - 16); z < p.z + 16; z += 4) {
            Vector_3D_Class n;
            Terrain->FindPlane(x, p.y, z, n);
            double w = std::fabs(n.y);
            double shown = degrees ? std::acos(w) * 57.295789 : w;
            unsigned colour = w < threshold ? 0xFF0000FF : 0xFF00FF00;
            Vector_3D_Class at(x, Terrain->Get8meterValue(x, z) + 1.0, z);
            if (GlobalTacticalView)
                GlobalFont->TextDisplay3D(camera, at, colour, LABEL_SIZE, LABEL_SIZE, "%2.3f", shown);
            else
                GlobalFont->TextDisplay3DZ(camera, at, colour, LABEL_SIZE, LABEL_SIZE, "%2.3f", shown);
        }
}

// On the tactical map a unit shows only to the side that detects it, its
// own side, or everyone when all units are shown; a hidden unit draws
// nothing else this frame.
static bool Shown_On_Tactical_Map(Entity_Class *unit)
{
    int mine = Global_User_Entity ? Global_User_Entity->GetSide() : 0;
    return Detected_By(unit, mine) || unit->GetSide() == mine || AICMD_All_Tactical_Objects;
}

void Entity_Class::Submit_Geometry(Matrix_3D_Class &m, Camera_Class &camera)
{
    if (sleeping)
        return;
    if (DebugVectors) {
        if ((DebugVectorCode & DEBUG_EYE) && (!userControlled || OutsideView)) {
            Matrix_3D_Class frame = GetEyePoint();
            Vector_3D_Class eye = frame.Position();
            Vector_3D_Class along = -1.0 * frame.Row(2), up = frame.Row(1);
            DrawVector(eye, along, up, camera, 0xFFFFFFFF);
        }
        if ((DebugVectorCode & DEBUG_WEAPONS) && weaponRack)
            for (int k = 0; k < hardPointAmount && k < WEAPON_RACK_SLOTS; ++k) {
                CWeapon *w = weaponRack[k];
                if (!w)
                    continue;
                Matrix_3D_Class f = w->GetFiringMatrix();
                Vector_3D_Class from = f.Position(), along = -1.0 * f.Row(2), up = f.Row(1);
                DrawVector(from, along, up, camera, w->selected ? 0xFF0000FF : 0xFFFF0000);
            }
        if ((DebugVectorCode & DEBUG_SLOPES) && userControlled)
            Draw_Slope_Grid(camera, m.Position(), slopeTolerance, (DebugVectorCode & DEBUG_SLOPE_DEGREES) != 0);
    }
    if (GlobalTacticalView) {
        if (!Shown_On_Tactical_Map(this))
            return;
        Submit_Tactical_Geometry(camera);
    }
    Vector_3D_Class position = m.Position();
    if (shadow && IsAlive() && shadow->IsShadowVisible(position, camera)) {
        Vector_3D_Class sun = Sun_Direction();
        shadow->PreRenderIntoTextureMap(this, sun, userControlled);
        Hierarchy_Object_Class::Submit_Geometry(m, camera, shadow);
        shadow->PostRenderIntoTextureMap();
        shadow->Submit_Geometry(camera);
    } else {
        Hierarchy_Object_Class::Submit_Geometry(m, camera, nullptr);
    }
    Draw_Carried_Flag(camera);
    if (userControlled && sensorControlPanel)
        if (CRadar *radar = sensorControlPanel->GetRadar())
            Feed_Radar(*radar, stealthPosFilter.Value(), stealthNegFilter.Value());
    stealthPosFilter.Update(0.75 * stealthPosFilter.Value());
}

void Entity_Class::Submit_Geometry(PREMATRIX *table, int count, Camera_Class &camera)
{
    if (sleeping)
        return;
    Hierarchy_Object_Class::Submit_Geometry(table, count, camera);
    Draw_Carried_Flag(camera);
    if (GlobalTacticalView) {
        if (!Shown_On_Tactical_Map(this))
            return;
        Submit_Tactical_Geometry(camera);
    }
    Vector_3D_Class position = Transform.Position();
    if (!shadow || !IsAlive() || !shadow->IsShadowVisible(position, camera))
        return;
    Vector_3D_Class sun = Sun_Direction();
    shadow->PreRenderIntoTextureMap(this, sun, userControlled);
    if (shadow->IsUpdate()) {
        // The shadow is cast by level 1; the level shown comes back after.
        int level = static_cast<int>((Game_Flags & OBJ_LEVEL_MASK) >> OBJ_LEVEL_SHIFT);
        SetLODPointer(1);
        for (int i = 0; i < count; ++i)
            if (table[i].Object && table[i].Object->Get_Geometry())
                shadow->Draw_Mesh(table[i].Object, table[i].Matrix, *shadow->TransformToTextureMap());
        SetLODPointer(static_cast<unsigned char>(level > 0 ? level : 1));
    }
    shadow->PostRenderIntoTextureMap();
    shadow->Submit_Geometry(camera);
}

void Entity_Class::Submit_Tactical_Geometry(Camera_Class &camera)
{
    if (!targetingId || side == 0 || !GlobalFont || (World && World->GetMainLoopMode() == MAINLOOP_PAUSE))
        return;
    // Neutral units (civilians, scenery of a side) carry no label.
    if (brain && brain->ai_control_class == AI_CLASS_NEUTRAL)
        return;
    int mine = Global_User_Entity ? Global_User_Entity->GetSide() : 0;
    unsigned colour;
    if (injured)
        colour = 0xFF808080;
    else if (side == mine)
        colour = 0xFF00FF00;
    else if (Game_Flags & UNIT_FLAG_TARGETED)
        colour = 0xFFFFFFFF;
    else if (Detecting_Sides(this) == 0)
        colour = 0xFFFF0000;
    else
        colour = 0xFF0000FF;
    GlobalFont->TextDisplay3D(camera, Transform.Position(), colour, LABEL_SIZE, LABEL_SIZE, "%s", targetingId);
}

void Entity_Class::CreateShadow(unsigned distanceClass)
{
    if (shadow)
        return;
    shadow = new Shadow_Geometry_Class_32(static_cast<float>(Get_bSphere().radius), SHADOW_TEXTURE_SIDE, false,
                                          distanceClass, nullptr);
}
