#include "cockpit/reticles.h"

#include <algorithm>
#include <cmath>

#include "aisystem/brain/ailib.h"
#include "cockpit/font.h"
#include "cockpit/input_binding.h"
#include "cockpit/instrument_draw.h"
#include "gameobjs/entity/entity.h"
#include "gameobjs/weapons/aim_beam.h"
#include "gameobjs/weapons/weapon.h"
#include "gameobjs/world/world.h"
#include "render/bounds.h"
#include "render/camera.h"
#include "sound/c3dnoise.h"
#include "sound/jukebox.h"

namespace {

const char TR_FRIEND_SOUND[] = "mistarg1.wav", TR_ENEMY_SOUND[] = "mistarg2.wav";
constexpr double TR_MODEL_SCALE = 80;
constexpr float TR_TEXT_SIZE = 0.8f;
constexpr int TR_PANEL_X = 100, TR_PANEL_Y = 48;
// The panel stands on the HUD's dark backing, from above the name line to
// below the damage line, its left edge a margin short of the letters and
// its right edge past the values (or the end of a longer name): a pale box
// of the relation colour left red letters on pink over a bright sky.
constexpr double TR_PANEL_LEFT = 6, TR_PANEL_TOP = 18, TR_PANEL_BOTTOM = 53, TR_PANEL_RIGHT = 9, TR_PANEL_MARGIN = 4;
constexpr double TR_MARK_RADIUS = 0.2;
constexpr double TR_DEGREES_TO_RADIANS = 0.01745329;
// HUD texts: no identification, speed, distance and damage labels.
enum { TR_HUD_UNKNOWN = 18, TR_HUD_SPEED = 20, TR_HUD_DISTANCE = 21, TR_HUD_DAMAGE = 29 };
constexpr uint32_t TR_GREEN = 0x00FF00u, TR_RED = 0x0000FFu, TR_BLUE = 0xFF0000u;
// The panel's letters in red and blue are drawn lighter: thin letters of
// pure red or blue on the dark backing read at under 3 to 1.
constexpr uint32_t TR_RED_LETTERS = 0x7070FFu, TR_BLUE_LETTERS = 0xFFA080u;
// The off-screen arrow, pointing down from the centre before it is turned.
const Vector_3D_Class TR_ARROW[3] = {Vector_3D_Class(5, 15, 0), Vector_3D_Class(-5, 15, 0),
                                     Vector_3D_Class(0, 23, 0)};

// The panel's model, shared through the mesh cache: scaled by the first
// targeting reticle of each mission.
Reticle_Model_Scale TR_ModelScale;

void TR_Clear_All_Weapon_Targets(Entity_Class *owner)
{
    for (int slot = 0; owner && slot < WEAPON_RACK_SLOTS; ++slot)
        if (CWeapon *weapon = owner->GetWeapon(slot))
            weapon->SetActiveTarget(static_cast<Network_Object_Class *>(nullptr));
}

void TR_Mark(Entity_Class *unit, bool on)
{
    if (unit)
        unit->Game_Flags = on ? unit->Game_Flags | UNIT_FLAG_TARGETED : unit->Game_Flags & ~UNIT_FLAG_TARGETED;
}

bool TR_Detected_By_Any_Side(Entity_Class *unit)
{
    for (int side = 0; side < 3; ++side)
        if (Detected_By(unit, side))
            return true;
    return false;
}

}   // namespace

CTargetingReticle::CTargetingReticle(const char *meshName, CFont *font_, Entity_Class *owner_,
                                     RADAR_TARGET_HEAP *friendly, RADAR_TARGET_HEAP *enemy, FIRECONTROL *fireControl_,
                                     unsigned width_, unsigned height_)
    : CInstrument(meshName, width_, height_, font_), friendlyList(friendly), enemyList(enemy), currentList(enemy),
      owner(owner_), fireControl(fireControl_)
{
    Set_Label("TARGETING");
    SetScreenPos(TR_PANEL_X, TR_PANEL_Y);
    labelPos[0] = static_cast<int>(width_ / 2) - 120;
    // Counted up from the screen's bottom row, as every sight's label is.
    labelPos[1] = static_cast<int>(height_) - 1 - 63;
    TR_ModelScale.Apply(this, TR_MODEL_SCALE);
    if (owner && owner->IsUserControlled() && JukeBox) {
        friendSound = JukeBox->ReserveSound(TR_FRIEND_SOUND, false);
        enemySound = JukeBox->ReserveSound(TR_ENEMY_SOUND, false);
    }
}

CTargetingReticle::~CTargetingReticle()
{
    if (leading)
        leading->Release();
    if (beam)
        beam->Release();
    if (target)
        target->Release();
    for (C3DNoise *sound : {friendSound, enemySound})
        if (sound) {
            if (JukeBox)
                JukeBox->Stop(sound);
            sound->Release();
        }
}

void CTargetingReticle::SetTargetEntity(Entity_Class *unit)
{
    if (unit)
        unit->Add_Ref();
    if (target)
        target->Release();
    target = unit;
}

void CTargetingReticle::AddLeadingReticle(CLeadingReticle *reticle)
{
    if (reticle)
        reticle->Add_Ref();
    if (leading)
        leading->Release();
    leading = reticle;
}

void CTargetingReticle::SetBeam(CAimBeam *b)
{
    if (b)
        b->Add_Ref();
    if (beam)
        beam->Release();
    beam = b;
}

// The unit the aiming beam last hit, when it is one of the world's units,
// becomes the target, detected by the owner's side.
bool CTargetingReticle::Target_At_Reticle()
{
    Object_Class *hit = beam ? beam->GetHitObject() : nullptr;
    Entity_Class *unit = dynamic_cast<Entity_Class *>(hit);
    if (!unit || !Global_Entity_List)
        return false;
    bool listed = false;
    for (Object_Class **o = Global_Entity_List->Begin(); o && !listed; o = Global_Entity_List->Next())
        listed = *o == hit;
    if (!listed)
        return false;
    Drop_Target();
    index = 0;
    SetTargetEntity(unit);
    TR_Mark(unit, true);
    if (owner) {
        Set_Detection_Counter(unit, owner->GetSide(), DETECTION_COUNTER_FULL);
        Set_Detected_By(unit, owner->GetSide(), true);
    }
    if (CWeapon *weapon = Reticle_Selected_Weapon(owner))
        weapon->SetActiveTarget(target);
    return true;
}

void CTargetingReticle::Drop_Target()
{
    if (target) {
        TR_Mark(target, false);
        target->Release();
        target = nullptr;
    }
    TR_Clear_All_Weapon_Targets(owner);
}

void CTargetingReticle::Play_List_Sound(RADAR_TARGET_HEAP *list)
{
    C3DNoise *sound = list == enemyList ? enemySound : list == friendlyList ? friendSound : nullptr;
    if (sound && JukeBox)
        JukeBox->PlaySound(sound);
}

void CTargetingReticle::Select(RADAR_TARGET_HEAP *list, int i)
{
    if (!list || i < 0 || i >= list->Get_Count() || !list->Data(i))
        return;
    index = i;
    SetTargetEntity(list->Data(i)->unit);
    TR_Mark(target, true);
    if (CWeapon *weapon = Reticle_Selected_Weapon(owner))
        weapon->SetActiveTarget(target);
    Play_List_Sound(list);
}

void CTargetingReticle::UpdateControl()
{
    if (owner && owner->IsRadarJammed()) {
        Drop_Target();
        index = -1;
        return;
    }
    const int count = currentList ? currentList->Get_Count() : 0;
    if (Control_Pressed(gamectrlDropMarker) && Target_At_Reticle()) {
        // Taken from the aim; the list keys below may still change it.
    } else if (Control_Pressed(gamectrlPrevTarget)) {
        if (count > 0) {
            Drop_Target();
            const int from = index == -1 ? 0 : index;
            Select(currentList, (from + 1) % count);
        }
    } else if (Control_Pressed(gamectrlTargetCycle)) {
        if (count > 0) {
            Drop_Target();
            int i = (index == -1 ? count : index) - 1;
            if (i < 0)
                i = count - 1;
            Select(currentList, std::min(i, count - 1));
        }
    }
    if (Control_Pressed(gamectrlNearEnemy)) {
        Drop_Target();
        index = -1;
        if (enemyList && enemyList->Get_Count() > 0) {
            currentList = enemyList;
            Select(enemyList, 0);
        }
    } else if (Control_Pressed(gamectrlTargetFriend)) {
        Drop_Target();
        index = -1;
        if (friendlyList && friendlyList->Get_Count() > 0) {
            currentList = friendlyList;
            Select(friendlyList, 0);
        }
    }
}

void CTargetingReticle::Simulate(Matrix_3D_Class &m, double dt)
{
    if (damaged || !target)
        return;
    if (!target->IsAlive() || !TR_Detected_By_Any_Side(target) || target->StillRespawing()) {
        TR_Mark(target, false);
        if (owner)
            Set_Detected_By(target, owner->GetSide(), false);
        target->Release();
        target = nullptr;
        index = -1;
        TR_Clear_All_Weapon_Targets(owner);
        if (currentList && currentList->Get_Count() > 0 && currentList->Data(0)) {
            index = 0;
            SetTargetEntity(currentList->Data(0)->unit);
            TR_Mark(target, true);
            if (owner && target)
                Set_Detection_Counter(target, owner->GetSide(), DETECTION_COUNTER_FULL);
            Play_List_Sound(currentList);
        }
    }
    if (leading && !leading->IsDamaged() && target)
        leading->Simulate(m, dt, target);
}

void CTargetingReticle::Reset()
{
    if (target) {
        Drop_Target();
        index = -1;
    }
    CInstrument::Reset();
}

void CTargetingReticle::ClearReferences()
{
    if (target)
        target->Release();
    target = nullptr;
}

uint32_t CTargetingReticle::Relation_Color(Entity_Class *unit) const
{
    if (owner && unit && unit->GetSide() == owner->GetSide())
        return TR_GREEN;
    if (unit && TR_Detected_By_Any_Side(unit))
        return TR_RED;
    return TR_BLUE;
}

// --- Drawing ---------------------------------------------------------------------

void CTargetingReticle::Submit_Geometry(Matrix_3D_Class &m, Camera_Class &camera)
{
    CInstrument::Submit_Geometry(m, camera);
    if (leading && target)
        leading->Submit_Geometry(m, camera);
    if (damaged || !target)
        return;
    const uint32_t alpha = static_cast<uint32_t>(instrumentColor[3]) << 24;
    const uint32_t relation = Relation_Color(target);
    Draw_Zigouigui(camera, Vector_3D_Class(screenPos[0] + 12, screenPos[1] - 12, 66), alpha | relation, true);
    Draw_Panel(camera, relation);
    Draw_Mark(camera, relation);
}

void CTargetingReticle::Draw_Panel(Camera_Class &camera, uint32_t relation)
{
    const double x = screenPos[0], y = screenPos[1];
    const FIRECONTROL bits = fireControl ? *fireControl : 0;
    // The name needs identification, which comes with a fire control of
    // rating 1 or better (the "Improved" set) and goes when a hit on the
    // fire control takes it (CFireControl::Damaged); without it every target
    // reads as unknown, whatever its label. A gear flown on a rating-0
    // chassis (the Warden, and of the network chassis the Bastion, Goliath
    // and Osprey) shows "UNKNOWN" in every game; the historical Veteran and
    // the Hornet, Ranger, Longstride and Kestrel (rating 1) read the label:
    // a network player's name, a unit's chassis.
    const char *id = target->Get_Targeting_ID();
    const bool identified = (bits & FIRECONTROL_SHOW_ID) && id && *id;
    const char *name = identified ? id : Hud_Text(TR_HUD_UNKNOWN);
    const double nameRight = font ? 10 + font->GetTextSizeX(name, TR_TEXT_SIZE) + TR_PANEL_MARGIN : 0;
    const BBOX panel{
        TR_PANEL_LEFT, y - TR_PANEL_TOP, 0, std::max(x + TR_PANEL_RIGHT, nameRight), y + TR_PANEL_BOTTOM, 0};
    Instrument_Screen_Backing(camera, panel, INSTRUMENT_PANEL_COLOR);
    // What is drawn so far is drawn now, so the letters come over it.
    camera.Flush_Translucent();
    if (!font)
        return;
    // Opaque, so that the backing's contrast is theirs whatever the HUD's
    // transparency.
    const uint32_t color = 0xFF000000u | (relation == TR_BLUE  ? TR_BLUE_LETTERS
                                          : relation == TR_RED ? TR_RED_LETTERS
                                                               : relation);
    auto text = [&](double tx, double ty, const char *s) {
        font->TextDisplay(camera, static_cast<unsigned>(std::max(0.0, tx)), static_cast<unsigned>(std::max(0.0, ty)),
                          color, TR_TEXT_SIZE, "%s", s);
    };
    auto line = [&](int label, double ty, const char *value) {
        char shown[64];
        snprintf(shown, sizeof shown, "%s ", Hud_Text(label));
        text(10, ty, shown);
        text(x + 6 - font->GetTextSizeX(value, TR_TEXT_SIZE), ty, value);
    };
    text(10, y - 2, name);
    char value[32];
    if (target->IsMobil()) {
        if (bits & FIRECONTROL_SHOW_DAMAGE) {
            const int full = target->GetMaxArmor();
            snprintf(value, sizeof value, "%i", full ? target->GetArmor() * 100 / full : 0);
            line(TR_HUD_DAMAGE, y + 48, value);
        }
        if (bits & FIRECONTROL_SHOW_SPEED) {
            snprintf(value, sizeof value, "%i kh", static_cast<int>(std::nearbyint(target->GetGroundSpeed() * 3.6)));
            line(TR_HUD_SPEED, y + 16, value);
        }
    }
    if ((bits & FIRECONTROL_SHOW_DISTANCE) && owner) {
        const Vector_3D_Class d = target->Get_Transform()->Position() - owner->Get_Transform()->Position();
        snprintf(value, sizeof value, "%i", static_cast<int>(std::nearbyint(d.Mag())));
        line(TR_HUD_DISTANCE, y + 32, value);
    }
}

void CTargetingReticle::Draw_Mark(Camera_Class &camera, uint32_t relation)
{
    const SPHERE *world = target->GetWorldSphere();
    SPHERE probe{world->x, world->y, world->z, TR_MARK_RADIUS};
    if (camera.Sphere_Test(probe) >= 0) {
        Vector_3D_Class c(world->x, world->y, world->z), v;
        camera.Get_Transform().Vector_Transform(&v, &c, 1);
        const double w = 1.0 / (v.z + 0.5);
        Matrix_3D_Class place;
        place.p[0] = camera.Xcenter - v.x * camera.Xscale * w;
        place.p[1] = camera.Ycenter - v.y * camera.Yscale * w;
        place.p[2] = w;
        Submit_2D_Geometry(this, place, camera);
        return;
    }
    if (!owner)
        return;
    const double a = AILIB_GetAngleToTarget(owner->GetEyePoint(), target->Get_Transform()->Position()) *
                     TR_DEGREES_TO_RADIANS;
    const double cx = (camera.Vp_x0 + camera.Vp_x1) / 2, cy = (camera.Vp_y0 + camera.Vp_y1) / 2;
    Vector_3D_Class p[3];
    for (int i = 0; i < 3; ++i)
        p[i] = Vector_3D_Class(cx + TR_ARROW[i].x * std::cos(a) - TR_ARROW[i].y * std::sin(a),
                               cy + TR_ARROW[i].x * std::sin(a) + TR_ARROW[i].y * std::cos(a), 0);
    Draw_2D_Triangle(p[0], p[1], p[2], static_cast<int>(0xFF000000u | relation), camera);
}
