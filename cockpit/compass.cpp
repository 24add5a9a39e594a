/*
 * Keeps a compass's table of checkpoints, watches for the player reaching them and draws the
 * heading tape with the selected checkpoint on the HUD. The table is created on the first setting
 * or load, so a null checkPoints is a normal state. Each slot owns its name buffer and holds one
 * counted reference to its script. Simulate looks for reached slots, UpdateControl moves the
 * selection, and Submit_Geometry draws from the owner's eye. Saving and loading go through plain
 * records, with scripts kept by name and looked up again.
 */
#include "cockpit/instruments.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "aisystem/brain/ailib.h"
#include "aisystem/brain/brain.h"
#include "aisystem/script/script.h"
#include "aisystem/squad/squad.h"
#include "cockpit/checkpoint_block.h"
#include "cockpit/font.h"
#include "cockpit/input_binding.h"
#include "cockpit/reticles.h"
#include "gameobjs/entity/entity.h"
#include "gameobjs/world/world.h"
#include "host/mt7_log.h"
#include "render/bounds.h"
#include "render/camera.h"

namespace {

constexpr float COMPASS_CHECK_PERIOD = 3.0f;
constexpr float COMPASS_CHECK_DUE = 0.00001f;
constexpr size_t COMPASS_NAME_MAX = 32;
constexpr uint32_t COMPASS_REACHED_COLOR = 0xFFFFA62Fu;
constexpr double COMPASS_MARKER_SCALE = 30;
constexpr int COMPASS_TAPE_DEGREES = 180;
constexpr int COMPASS_TAPE_MARGIN = 10;
constexpr double COMPASS_RADIANS_TO_DEGREES = 57.295789, COMPASS_DEGREES_TO_RADIANS = 0.01745329;
constexpr double COMPASS_PI_ISH = 3.14159265;
constexpr double COMPASS_TAPE_LEFT_OFFSET = 90;   // the tape starts a quarter turn left of the heading
constexpr int COMPASS_TALL_TICK = 6, COMPASS_SHORT_TICK = 2;
constexpr float COMPASS_TAPE_TEXT_SIZE = 0.8f, COMPASS_MARKER_TEXT_SIZE = 0.6f, COMPASS_NAME_TEXT_SIZE = 0.8f;
constexpr double COMPASS_IN_VIEW_DISTANCE = 3;
constexpr int COMPASS_ARROW_RIGHT_MARGIN = 32, COMPASS_ARROW_TOP = 16;
constexpr int COMPASS_TEXT_RIGHT_EDGE = 110;
// HUD texts: the marker's distance format, the name line's, and the
// cardinal letters north, west, south, east.
enum { COMPASS_HUD_MARKER = 5, COMPASS_HUD_DISTANCE = 6, COMPASS_HUD_NORTH = 49, COMPASS_HUD_WEST = 50, COMPASS_HUD_SOUTH = 51, COMPASS_HUD_EAST = 52 };

// The mesh is shared through the cache: scaled by the first compass of
// each mission (the cache reads it afresh for the next).
Reticle_Model_Scale COMPASS_MarkerScale;

// The buffer has a fixed 33 bytes, so a longer name is cut to 32 characters and still terminated.
// Without a name, slot 3 is called Check 3. The caller owns the result and frees it with delete[].
char *COMPASS_Copy_Name(const char *name, unsigned index)
{
    char *copy = new char[COMPASS_NAME_MAX + 1];
    if (name)
        snprintf(copy, COMPASS_NAME_MAX + 1, "%s", name);
    else
        snprintf(copy, COMPASS_NAME_MAX + 1, "Check %u", index);
    return copy;
}

// The name is put in upper case for the lookup. A script found comes back with a reference added
// for the caller, who must release it; an empty name, no project or no match gives null.
Script_Class *COMPASS_Find_Project_Script(const std::string &name)
{
    if (name.empty() || !Global_AI_Manager || !Global_AI_Manager->project)
        return nullptr;
    std::string upper = name;
    for (char &c : upper)
        c = static_cast<char>(toupper(static_cast<unsigned char>(c)));
    Script_Class *script = Global_AI_Manager->project->Find_Master_Reference(upper.c_str());
    if (script)
        script->Add_Ref();
    return script;
}

}   // namespace

CCompass::CCompass(Entity_Class *owner_, const char *meshName, CFont *font_, unsigned width_, unsigned height_)
    : CInstrument(meshName, width_, height_, font_), owner(owner_)
{
    tapeRight = static_cast<short>(width_ - COMPASS_TAPE_MARGIN);
    tapeLeft = COMPASS_TAPE_MARGIN;
    // The half circle is spread over the width less both margins: 640 wide gives (640 - 20) / 180,
    // about 3.44 pixels a degree.
    pixelsPerDegree = (static_cast<float>(width_) - 2 * COMPASS_TAPE_MARGIN) / COMPASS_TAPE_DEGREES;
    Set_Label("COMPASS");
    SetInstrumentColor(255, 255, 255, 128);
    SetScreenPos(static_cast<short>(width_ / 2), COMPASS_TAPE_MARGIN);
    int w, h;
    Instrument_Viewport_Size(w, h);
    labelPos[0] = w / 2 - 120;
    labelPos[1] = h - 100;
    COMPASS_MarkerScale.Apply(this, COMPASS_MARKER_SCALE);
}

// Without an owner there is no eye to take a heading from, so Submit_Geometry stops after the base
// instrument. The label position set by the other constructor is replaced.
CCompass::CCompass(const char *meshName, CFont *font_, unsigned width_, unsigned height_)
    : CCompass(nullptr, meshName, font_, width_, height_)
{
    int w, h;
    Instrument_Viewport_Size(w, h);
    labelPos[0] = w / 2 - 40;
    labelPos[1] = h / 2 + 136;
}

CCompass::~CCompass()
{
    if (checkPoints) {
        for (int i = 0; i < MAX_CHECK_POINTS; ++i) {
            delete[] checkPoints[i].name;
            if (checkPoints[i].script)
                checkPoints[i].script->Release();
        }
        delete[] checkPoints;
    }
}

bool CCompass::Make_Table()
{
    if (!checkPoints)
        checkPoints = new compass_checkpoint_struct[MAX_CHECK_POINTS];
    return true;
}

// Mission scripts pass their indexes on unchecked: a slot past the table is
// refused here, with nothing changed.
bool CCompass::Index_Ok(unsigned int index, const char *what) const
{
    if (index < static_cast<unsigned>(MAX_CHECK_POINTS))
        return true;
    mt7_log(MT7_LOG_ERROR, "compass: %s of checkpoint %u refused, there are %d", what, index, MAX_CHECK_POINTS);
    return false;
}

// The table must exist and index be in range. The old buffer is freed before the copy, so name
// must not point into it.
void CCompass::Name_Slot(unsigned int index, const char *name)
{
    compass_checkpoint_struct &slot = checkPoints[index];
    delete[] slot.name;
    slot.name = COMPASS_Copy_Name(name, index);
}

// Gives null for a missing table or a bad index, without logging. A free slot is returned like any
// other, so the caller looks at used; the pointer holds until the compass is destroyed.
const compass_checkpoint_struct *CCompass::GetCheckPoint(unsigned int index) const
{
    return checkPoints && index < static_cast<unsigned>(MAX_CHECK_POINTS) ? &checkPoints[index] : nullptr;
}

int CCompass::SetCheckPoint(Vector_3D_Class position, const char *name, unsigned long color)
{
    // Only a user-controlled owner gets a table this way; any other compass is refused until one
    // exists.
    if (!checkPoints && !(owner && owner->IsUserControlled()))
        return -1;
    if (checkPointCount >= MAX_CHECK_POINTS)
        return -1;
    Make_Table();
    for (unsigned i = 0; i < static_cast<unsigned>(MAX_CHECK_POINTS); ++i) {
        compass_checkpoint_struct &slot = checkPoints[i];
        if (slot.used)
            continue;
        slot.position = position;
        slot.used = true;
        Name_Slot(i, name);
        // Colour 0 leaves the slot's colour as it is. Radius, state and script are not touched,
        // and the slot is not selected.
        if (color)
            slot.color = static_cast<uint32_t>(color);
        ++checkPointCount;
        return static_cast<int>(i);
    }
    return -1;
}

void CCompass::SetCheckPoint(unsigned int index, Vector_3D_Class position, const char *name, unsigned long color,
                             float radius, Script_Class *script, int state, bool activate)
{
    if (!Index_Ok(index, "setting"))
        return;
    Make_Table();
    compass_checkpoint_struct &slot = checkPoints[index];
    slot.position = position;
    if (!slot.used)
        ++checkPointCount;
    slot.used = true;
    Name_Slot(index, name);
    slot.color = static_cast<uint32_t>(color);
    // The new reference is taken before the old one is dropped: setting the same script again
    // could otherwise free it in between.
    if (script)
        script->Add_Ref();
    if (slot.script)
        slot.script->Release();
    slot.script = script;
    slot.state = state;
    slot.radius = radius;
    // The caller's name is tested, not the slot's: with null, slot 4 becomes Check 4 but is not
    // selected even when activate is set. The first checkpoint counted is selected without being
    // asked for, if it has a name.
    if (name && (activate || checkPointCount == 1))
        ActivateCheckPoint(index);
}

void CCompass::ActivateCheckPoint(unsigned int index)
{
    if (!Index_Ok(index, "selection") || !checkPoints)
        return;
    compass_checkpoint_struct &slot = checkPoints[index];
    if (!slot.used || !slot.name)
        return;
    slot.active = true;
    selected = static_cast<unsigned short>(index);
}

void CCompass::DeActivateCheckPoint(unsigned int index)
{
    if (!Index_Ok(index, "removal") || !checkPoints)
        return;
    // Gives up what the slot owns and frees it for reuse. Position, colour, radius and state stay,
    // and so does selected, which is why drawing tests the slot again.
    compass_checkpoint_struct &slot = checkPoints[index];
    delete[] slot.name;
    slot.name = nullptr;
    if (slot.script)
        slot.script->Release();
    slot.script = nullptr;
    slot.active = false;
    slot.used = false;
}

// Walks the other slots once from the selected one, `step` 1 forwards or
// MAX_CHECK_POINTS - 1 backwards, and selects the first used one. The walk
// is counted, not ended on reaching `selected` again: with every slot free
// (the count is never lowered) it must still end.
void CCompass::Step_Selection(unsigned step)
{
    if (!checkPoints || checkPointCount <= 1)
        return;
    // Adding 25 modulo 26 steps back by one: from 3, (3 + 25) % 26 = 2, and from 0 it wraps to 25.
    const unsigned from = selected % MAX_CHECK_POINTS;
    for (unsigned n = 1, i = (from + step) % MAX_CHECK_POINTS; n < static_cast<unsigned>(MAX_CHECK_POINTS);
         ++n, i = (i + step) % MAX_CHECK_POINTS)
        if (checkPoints[i].used) {
            ActivateCheckPoint(i);
            return;
        }
}

void CCompass::NextCheckPoint()
{
    Step_Selection(1);
}

void CCompass::PrevCheckPoint()
{
    Step_Selection(MAX_CHECK_POINTS - 1);
}

// --- The checkpoint block -------------------------------------------------------

std::vector<uint8_t> CCompass::SaveCheckPoints()
{
    Checkpoint_Block block;
    block.hasTable = checkPoints != nullptr;
    // An index past the table is saved as 0, since the reader refuses the whole block for a bad
    // one.
    block.selected = selected < MAX_CHECK_POINTS ? selected : 0;
    for (int i = 0; block.hasTable && i < MAX_CHECK_POINTS; ++i) {
        const compass_checkpoint_struct &slot = checkPoints[i];
        Checkpoint_Record &r = block.slots[i];
        r.color = slot.color;
        r.active = slot.active;
        r.used = slot.used;
        r.state = slot.state;
        r.radius = slot.radius;
        r.name = slot.name ? slot.name : "";
        r.script = slot.script ? slot.script->scriptName : "";
        r.position[0] = slot.position.x;
        r.position[1] = slot.position.y;
        r.position[2] = slot.position.z;
    }
    std::vector<uint8_t> bytes;
    Write_Checkpoint_Block(block, bytes);
    return bytes;
}

// Call with null for the size, then with a buffer at least that long; the copy has no limit of its
// own.
int CCompass::SaveCheckPoints(char *buffer)
{
    const std::vector<uint8_t> bytes = SaveCheckPoints();
    if (buffer)
        memcpy(buffer, bytes.data(), bytes.size());
    return static_cast<int>(bytes.size());
}

int CCompass::LoadCheckPoints(const char *block, size_t available)
{
    // Read into a separate block, so a refused one leaves the compass unchanged. A block without a
    // table is accepted but clears nothing: existing slots stay.
    Checkpoint_Block read;
    const long used = Read_Checkpoint_Block(reinterpret_cast<const uint8_t *>(block), available, read);
    if (used < 0)
        return -1;
    Make_Table();
    if (read.hasTable)
        Apply_Block(read);
    return static_cast<int>(used);
}

// The block's reader refuses a selection past the table. The count is the
// block's used slots: the one before the load says nothing of them.
void CCompass::Apply_Block(const Checkpoint_Block &block)
{
    selected =
        static_cast<unsigned short>(block.selected < static_cast<uint32_t>(MAX_CHECK_POINTS) ? block.selected : 0);
    checkPointCount = 0;
    for (int i = 0; i < MAX_CHECK_POINTS; ++i) {
        const Checkpoint_Record &r = block.slots[i];
        compass_checkpoint_struct &slot = checkPoints[i];
        slot.color = r.color;
        slot.active = r.active;
        slot.used = r.used;
        checkPointCount = static_cast<unsigned short>(checkPointCount + (r.used ? 1 : 0));
        slot.state = r.state;
        slot.radius = r.radius;
        slot.position = Vector_3D_Class(r.position[0], r.position[1], r.position[2]);
        delete[] slot.name;
        // Sized to the saved name, terminator included, without the 32 character limit of
        // COMPASS_Copy_Name. A slot saved without a name gets an empty string, not null.
        slot.name = new char[r.name.size() + 1];
        memcpy(slot.name, r.name.c_str(), r.name.size() + 1);
        if (slot.script)
            slot.script->Release();
        // The lookup adds the reference that the slot now holds. It needs the project in place by
        // now; otherwise the script is null and reaching the checkpoint triggers nothing.
        slot.script = COMPASS_Find_Project_Script(r.script);
    }
}

// --- Per frame -------------------------------------------------------------------

void CCompass::Simulate(Matrix_3D_Class &, double dt)
{
    if (!checkPoints)
        return;
    checkTimer -= static_cast<float>(dt);
    // While the player is missing or dead the timer is not reset, so the check runs on the first
    // frame with a living player.
    if (checkTimer >= COMPASS_CHECK_DUE || !Global_User_Entity || !Global_User_Entity->IsAlive())
        return;
    checkTimer = COMPASS_CHECK_PERIOD;
    for (unsigned i = 0; i < static_cast<unsigned>(MAX_CHECK_POINTS); ++i)
        DoCheckpointProximityCheck(i);
}

void CCompass::DoCheckpointProximityCheck(unsigned int index)
{
    if (!Index_Ok(index, "proximity check") || !checkPoints || !Global_User_Entity)
        return;
    compass_checkpoint_struct &slot = checkPoints[index];
    if (!slot.used)
        return;
    Vector_3D_Class unit = Global_User_Entity->Get_Transform()->Position();
    const float d = static_cast<float>(AILIB_quick_distance(slot.position, unit));
    bool reached = d < slot.radius;
    // The player's own distance is tested first; failing that, a squad unit inside the radius
    // counts as reaching it too. A distance equal to the radius is outside in both tests.
    if (!reached) {
        CBrainContext *brain = Global_User_Entity->GetBrain();
        Squad_Class *squad = brain ? brain->squad : nullptr;
        reached = squad && squad->Closest_Unit_Distance(slot.position, slot.radius) < slot.radius;
    }
    if (!reached)
        return;
    if (slot.state > 0 && slot.script)
        slot.script->TriggerState(slot.state);
    // Clearing the state after the trigger makes it fire once: the slot stays used and is checked
    // again, but -1 fails the state > 0 test. The new colour marks it as reached.
    slot.state = -1;
    slot.color = COMPASS_REACHED_COLOR;
}

void CCompass::UpdateControl()
{
    if (Control_Pressed(gamectrlNavPointSelect))
        NextCheckPoint();
}

// --- Drawing ---------------------------------------------------------------------

void CCompass::Submit_Geometry(Matrix_3D_Class &m, Camera_Class &camera)
{
    if (!activated)
        return;
    CInstrument::Submit_Geometry(m, camera);
    if (damaged || !owner)
        return;
    Matrix_3D_Class eye = owner->GetEyePoint();
    Vector_3D_Class north(0, 0, 1), forward = eye.Row(2);
    // The bearing grows as the view turns to the right: the eye's first
    // axis, toward which the angle from north grows, is drawn on the left
    // of the screen, so the tape takes the angle turned round and runs
    // with the picture.
    const double heading =
        -(AILIB_facing_angle(north, forward) + COMPASS_PI_ISH) * COMPASS_RADIANS_TO_DEGREES - COMPASS_TAPE_LEFT_OFFSET;
    const compass_checkpoint_struct *slot = nullptr;
    bool inView = false;
    if (checkPoints && selected < MAX_CHECK_POINTS && checkPoints[selected].used) {
        slot = &checkPoints[selected];
        // Tests a point 3 units from the eye toward the checkpoint in place of the checkpoint
        // itself, so that its direction decides, however far away it lies.
        Vector_3D_Class to = slot->position - eye.Position();
        to.Normalize();
        const Vector_3D_Class probe = eye.Position() + COMPASS_IN_VIEW_DISTANCE * to;
        SPHERE sphere{probe.x, probe.y, probe.z, 0};
        inView = camera.Sphere_Test(sphere) >= 0;
    }
    Draw_Tape(camera, heading);
    if (slot && inView)
        Draw_Marker(camera, *slot);
    else if (slot)
        Draw_Edge_Arrow(camera, eye, *slot);
    if (checkPoints && selected < MAX_CHECK_POINTS && checkPoints[selected].name)
        Draw_Selected_Text(camera, eye, checkPoints[selected]);
}

// Works in whole degrees: -90 becomes 270, west with a tall tick; 40 gets a short tick and no
// letter; 45 gets nothing. 359.7 rounds to 360, also a multiple of 90, and falls through to north.
Compass_Tape_Mark Compass_Mark_At(double degrees)
{
    // The tape's left end lies anywhere in (-450, -90]: a whole number of
    // turns brings every mark into [0, 360), so that no bearing short of a
    // full turn rounds to a cardinal multiple below zero.
    double h = std::fmod(degrees, 360.0);
    if (h < 0)
        h += 360;
    const int d = static_cast<int>(std::lround(h));
    if (d % 90 == 0) {
        const int text = d == 270 ? COMPASS_HUD_WEST : d == 180 ? COMPASS_HUD_SOUTH : d == 90 ? COMPASS_HUD_EAST : COMPASS_HUD_NORTH;
        return {text, COMPASS_TALL_TICK};
    }
    return {0, d % 10 == 0 ? COMPASS_SHORT_TICK : 0};
}

// h is the bearing at the left end, and each step adds one degree. For h = -90 the tape starts at
// west, has north at step 90 and ends at 89, one short of east.
void CCompass::Draw_Tape(Camera_Class &camera, double h)
{
    double x = tapeLeft;
    const double y = screenPos[1];
    for (int step = 0; step < COMPASS_TAPE_DEGREES; ++step) {
        const Compass_Tape_Mark mark = Compass_Mark_At(h + step);
        if (mark.text && font)
            font->TextDisplay(camera, static_cast<unsigned>(std::max(0, static_cast<int>(x) - 6)),
                              static_cast<unsigned>(y + 18), GetInstrumentColor(), COMPASS_TAPE_TEXT_SIZE, "%s",
                              Hud_Text(mark.text));
        if (mark.tick) {
            BBOX box{x - 1, y - mark.tick, 0, x, y + mark.tick, 0};
            Display_2D_Box(box, camera, nullptr, nullptr);
        }
        x += pixelsPerDegree;
    }
}

void CCompass::Draw_Marker(Camera_Class &camera, const compass_checkpoint_struct &slot)
{
    Vector_3D_Class v;
    camera.Get_Transform().Vector_Transform(&v, &slot.position, 1);
    // v is the checkpoint in view space, and the projection divides by depth: for v = (2, 0, 9.5),
    // k = 0.1 and sx lies 0.2 * Xscale left of the centre. Submit_Geometry calls this only after
    // its view test, as the result has no meaning for a point behind the eye.
    const double k = 1.0 / (v.z + 0.5);
    const double sx = camera.Xcenter - v.x * camera.Xscale * k;
    const double sy = camera.Ycenter - v.y * camera.Yscale * k + 10;
    Matrix_3D_Class place;
    place.p[0] = sx;
    place.p[1] = sy;
    place.p[2] = k;
    Submit_2D_Geometry(this, place, camera);
    if (!font)
        return;
    const char *format = Hud_Text(COMPASS_HUD_MARKER);
    const int w = static_cast<int>(font->GetTextSizeX(format, 1.0f) * 0.8f);
    const int viewport = static_cast<int>(camera.Vp_x1 - camera.Vp_x0);
    // Centres the text under the marker but keeps it inside the viewport: with 640 wide, w = 40
    // and sx = 630, 610 becomes 600. A text wider than the viewport starts at 0.
    const int x = std::max(0, std::min(static_cast<int>(sx) - w / 2, viewport - w));
    font->TextDisplay(camera, static_cast<unsigned>(x), static_cast<unsigned>(std::max(0.0, sy + 15)), slot.color,
                      COMPASS_MARKER_TEXT_SIZE, "%s", format);
}

void CCompass::Draw_Edge_Arrow(Camera_Class &camera, Matrix_3D_Class &eye, const compass_checkpoint_struct &slot)
{
    int w, h;
    Instrument_Viewport_Size(w, h);
    // Worked at 640 x 480 with the viewport equally high: a = 0 gives (320, 480), the middle of
    // the bottom edge; a quarter turn gives (80, 240); half a turn gives (320, 0), which the clamp
    // below moves to y = 16.
    const double a = AILIB_GetAngleToTarget(eye, slot.position) * COMPASS_DEGREES_TO_RADIANS;
    // (0, H/2) turned by a about z, around the instrument's centre.
    double x = width / 2.0 - std::sin(a) * (h / 2.0);
    double y = height / 2.0 + std::cos(a) * (h / 2.0);
    x = std::max(0.0, std::min(x, static_cast<double>(width) - COMPASS_ARROW_RIGHT_MARGIN));
    y = std::max(static_cast<double>(COMPASS_ARROW_TOP), std::min(y, static_cast<double>(height)));
    if (font)
        font->TextDisplay(camera, static_cast<unsigned>(x + 3), static_cast<unsigned>(y + 10), slot.color,
                          COMPASS_MARKER_TEXT_SIZE, "%s", Hud_Text(COMPASS_HUD_MARKER));
}

void CCompass::Draw_Selected_Text(Camera_Class &camera, Matrix_3D_Class &eye, const compass_checkpoint_struct &slot)
{
    if (!font)
        return;
    const uint32_t color = GetInstrumentColor();
    // Right-aligns on x = 110: a text 60 pixels wide starts at 50, and one wider than 110 starts
    // at 0 and runs past the edge.
    auto right = [&](const char *text, int y) {
        const int x = COMPASS_TEXT_RIGHT_EDGE - static_cast<int>(font->GetTextSizeX(text, COMPASS_NAME_TEXT_SIZE));
        font->TextDisplay(camera, static_cast<unsigned>(std::max(0, x)), static_cast<unsigned>(std::max(0, y)), color,
                          COMPASS_NAME_TEXT_SIZE, "%s", text);
    };
    right(slot.name, static_cast<int>(height) - 212);
    char line[96];
    const Vector_3D_Class to = slot.position - eye.Position();
    // The cast cuts the fraction, so 99.9 shows as 99. The distance is taken from the eye, height
    // included.
    snprintf(line, sizeof line, "%s %i M", Hud_Text(COMPASS_HUD_DISTANCE), static_cast<int>(to.Mag()));
    right(line, static_cast<int>(height) - 196);
    Draw_Zigouigui(camera, Vector_3D_Class(116, static_cast<double>(height) - 222, 32), true);
}
