/*
 * Draws a lock-on reticle and decides, frame by frame, whether the owner's weapon has a lock on
 * the unit chosen in the attached targeting reticle. Both Simulate methods go through Acquire,
 * which checks fire control, radar, target and view cone. The base class then turns a seeker frame
 * onto the target, while the mortar class counts time and hands the weapon a point. The results
 * stay in locked, tracking, timer and seeker, which the tones and the drawing code read. Losing
 * the radar, the target or the cone goes through Lose_Lock, so the next lock starts from nothing.
 */
#include "cockpit/reticles.h"

#include <cmath>
#include <cstdio>

#include "aisystem/brain/ailib.h"
#include "cockpit/font.h"
#include "gameobjs/entity/entity.h"
#include "gameobjs/weapons/aim_beam.h"
#include "gameobjs/weapons/weapon.h"
#include "sound/c3dnoise.h"
#include "sound/jukebox.h"
#include "util/mesh_cache.h"

namespace {

const char LR_ACQUIRE_SOUND[] = "gerlock1.wav", LR_LOCK_SOUND[] = "gerlock2.wav";
constexpr double LR_MIN_DISTANCE = 0.00001;
constexpr double LR_SEEKER_STEP = 0.05;
constexpr float LR_TEXT_SIZE = 0.8f;
constexpr double LR_MODEL_SCALE = 40;
enum { LR_HUD_LOCKED = 22 };
const char LR_SEEKER_MESH[] = "hre80005.m", LR_FRAME_MESH[] = "hret0005.m", LR_MARK_NAME[] = "carrot";
// The reticle and the seeker are drawn a quarter turn round, the frame half.
constexpr double LR_QUARTER_TURN = 1.5707961, LR_HALF_TURN = 3.1415922;
constexpr double LR_MARK_DISTANCE = -5;

// A mark's model from the mesh cache; null when it is missing.
Hierarchy_Object_Class *LR_Mark(const char *meshName)
{
    if (!Mesh_Cache)
        return nullptr;
    // The name is copied into a local writable buffer; snprintf cuts it to 31 characters and a
    // terminating zero.
    char name[32];
    snprintf(name, sizeof name, "%s", meshName);
    SIX_Mesh_Class *item = Mesh_Cache->Use_Item(name);
    if (!item)
        return nullptr;
    Hierarchy_Object_Class *mark = nullptr;
    if (item->Mesh) {
        mark = new Hierarchy_Object_Class(LR_MARK_NAME);
        mark->Add_Object(item->Mesh);
    }
    // Use_Item's reference is given back whether or not the item had a mesh. The caller owns the
    // returned mark and releases it.
    item->Release();
    return mark;
}

// The screen place five metres ahead of a frame, turned about y.
Matrix_3D_Class LR_Place(Camera_Class &camera, const Matrix_3D_Class &frame, double turn)
{
    Matrix_3D_Class ahead;
    // A frame looks down its negative third axis, so -5 lies in front of it. For an unturned frame
    // at the origin the projected point is (0, 0, -5).
    ahead.p[2] = LR_MARK_DISTANCE;
    double sx, sy, w;
    CReticle::Project(camera, (ahead * frame).Position(), sx, sy, w);
    return Matrix_3D_Class(0, turn, 0, Vector_3D_Class(sx, sy, w));
}

// The world sphere's centre: where a lock aims.
Vector_3D_Class LR_Lock_Point(Entity_Class *unit)
{
    const SPHERE *s = unit->GetWorldSphere();
    return Vector_3D_Class(s->x, s->y, s->z);
}

}   // namespace

CLockingReticle::CLockingReticle(const char *meshName, CFont *font_, Entity_Class *owner_, FIRECONTROL *fireControl_,
                                 unsigned width_, unsigned height_)
    : CReticle(meshName, font_, owner_, width_, height_, Own_Scale()), owner(owner_), fireControl(fireControl_)
{
    // The first locking reticle with the shared model scales it.
    static Reticle_Model_Scale scale, seekerScale;
    scale.Apply(this, LR_MODEL_SCALE);
    seekerMark = LR_Mark(LR_SEEKER_MESH);
    frameMark = LR_Mark(LR_FRAME_MESH);
    seekerScale.Apply(seekerMark, LR_MODEL_SCALE);
    // Only a player's reticle reserves sounds. For other owners both pointers stay null and the
    // tone methods leave their flags false.
    if (owner && owner->IsUserControlled() && JukeBox) {
        acquireSound = JukeBox->ReserveSound(LR_ACQUIRE_SOUND, false);
        lockSound = JukeBox->ReserveSound(LR_LOCK_SOUND, false);
    }
}

CLockingReticle::~CLockingReticle()
{
    // Both tones are stopped while their pointers are still held; the references go afterwards.
    Stop_Tone(acquireSound, acquirePlaying);
    Stop_Tone(lockSound, lockPlaying);
    for (C3DNoise *sound : {acquireSound, lockSound})
        if (sound)
            sound->Release();
    if (targeting)
        targeting->Release();
    if (target)
        target->Release();
    for (Hierarchy_Object_Class *mark : {seekerMark, frameMark})
        if (mark)
            mark->Release();
}

void CLockingReticle::AttachTargeting(CTargetingReticle *reticle)
{
    // The new reference is taken before the old one is dropped, so attaching the same reticle
    // again cannot destroy it in between.
    if (reticle)
        reticle->Add_Ref();
    if (targeting)
        targeting->Release();
    targeting = reticle;
}

// Only passes the choice on. The lock's own target follows at the next Acquire, which reads it
// back from the targeting reticle.
void CLockingReticle::SetTargetEntity(Entity_Class *unit)
{
    if (targeting)
        targeting->SetTargetEntity(unit);
}

// Can be called every frame: the caller's flag, passed by reference, keeps a tone already started
// from being started again.
void CLockingReticle::Start_Tone(C3DNoise *sound, bool &playing)
{
    if (sound && !playing && JukeBox)
        JukeBox->PlaySound(sound);
    playing = sound != nullptr;
}

void CLockingReticle::Stop_Tone(C3DNoise *sound, bool &playing)
{
    if (sound && JukeBox)
        JukeBox->Stop(sound);
    playing = false;
}

void CLockingReticle::SwitchWeapon()
{
    Stop_Tone(acquireSound, acquirePlaying);
    Stop_Tone(lockSound, lockPlaying);
}

void CLockingReticle::ClearReferences()
{
    if (target)
        target->Release();
    target = nullptr;
    SwitchWeapon();
}

void CLockingReticle::Lose_Lock()
{
    timer = 0;
    locked = tracking = false;
    // SetActiveTarget also takes a point, so the cast picks the overload for a unit.
    if (CWeapon *weapon = Reticle_Selected_Weapon(owner))
        weapon->SetActiveTarget(static_cast<Network_Object_Class *>(nullptr));
    if (acquirePlaying)
        Stop_Tone(acquireSound, acquirePlaying);
    if (lockPlaying)
        Stop_Tone(lockSound, lockPlaying);
}

void CLockingReticle::Play_Tones()
{
    if (locked) {
        if (acquirePlaying)
            Stop_Tone(acquireSound, acquirePlaying);
        Start_Tone(lockSound, lockPlaying);
    } else {
        Start_Tone(acquireSound, acquirePlaying);
    }
}

// Returns true when there is a target to measure, even one outside the cone, so callers must test
// inCone as well. The eye frame and lock point are filled in only on a true return.
bool CLockingReticle::Acquire(Matrix_3D_Class &eye, Vector_3D_Class &lockPoint, bool &inCone)
{
    if (!fireControl || !(*fireControl & FIRECONTROL_LOCKING)) {
        locked = tracking = false;
        return false;
    }
    if (!targeting)
        return false;
    if (target)
        target->Release();
    // Cleared at once because the returns below would otherwise leave a pointer whose reference
    // has been given up.
    target = nullptr;
    if (!Active_Radar_On(owner)) {
        Lose_Lock();
        return false;
    }
    target = targeting->GetTargetEntity();
    if (!target) {
        Lose_Lock();
        return false;
    }
    target->Add_Ref();
    // Progress belongs to one unit: a new target restarts the timer and takes the old one away
    // from the weapon.
    if (target != previousTarget) {
        timer = 0;
        locked = tracking = false;
        if (CWeapon *weapon = Reticle_Selected_Weapon(owner))
            weapon->SetActiveTarget(static_cast<Network_Object_Class *>(nullptr));
        previousTarget = target;
    }
    eye = owner->GetEyePoint();
    lockPoint = LR_Lock_Point(target);
    // Points from the target back to the eye, to match the eye's third axis, which points
    // backwards. With the eye unturned at the origin and the target at (0, 0, -10), the unit
    // vector is (0, 0, 1) and the dot product below is 1, dead ahead.
    Vector_3D_Class d = eye.Position() - lockPoint;
    if (d.Mag() < LR_MIN_DISTANCE)
        d = Vector_3D_Class(0, 0, 0);
    else
        d.Scale(1.0 / d.Mag());
    inCone = !(eye.Row(2).Dot_Product(d) < CONE_COS);
    if (!inCone)
        Lose_Lock();
    return true;
}

void CLockingReticle::Simulate(Matrix_3D_Class &aim, double dt)
{
    CReticle::Simulate(aim, dt);
    Matrix_3D_Class eye;
    Vector_3D_Class point(0, 0, 0);
    bool inCone = false;
    if (!Acquire(eye, point, inCone) || !inCone)
        return;
    // A new track starts along the line of sight. Later calls keep the seeker's direction and
    // refresh only its position, so the turn builds up from call to call.
    if (!tracking)
        seeker = eye;
    tracking = true;
    seeker.p[0] = eye.p[0];
    seeker.p[1] = eye.p[1];
    seeker.p[2] = eye.p[2];
    // The library's quick reciprocal square root leaves a remainder above
    // the step for some distances even once the seeker points at the
    // target: the seeker within one step of the exact direction is aligned
    // too.
    const double rest = AILIB_turn2target(seeker, point, LR_SEEKER_STEP);
    Vector_3D_Class exact = seeker.Position() - point;
    exact.Normalize();
    // The cosine of 0.05 radians is about 0.99875, so a seeker within roughly 2.9 degrees of the
    // exact direction counts as aligned. Once set, locked is not cleared here if the seeker falls
    // behind again.
    if (rest == 0 || seeker.Row(2).Dot_Product(exact) >= std::cos(LR_SEEKER_STEP))
        locked = true;
    Play_Tones();
    timer += dt;
}

void CMortarLockingReticle::Simulate(Matrix_3D_Class &aim, double dt)
{
    // No beam flies from a mortar's reticle: it stands on the aim where the
    // selected weapon's range ends, the aim frame kept for the mark.
    aimFrame = aim;
    // Done before Acquire, so the reticle follows the aim without a target too. A range of 500
    // gives -500, that far ahead; with no weapon it sits on the aim itself.
    if (beam) {
        Matrix_3D_Class ahead;
        const CWeapon *weapon = Reticle_Selected_Weapon(owner);
        ahead.p[2] = weapon ? -weapon->GetMaxRange() : 0.0;
        *beam->Get_Transform() = ahead * aim;
    }
    Matrix_3D_Class eye;
    Vector_3D_Class point(0, 0, 0);
    bool inCone = false;
    if (!Acquire(eye, point, inCone) || !inCone)
        return;
    timer += dt;
    // Time inside the cone makes this lock, not a seeker. The point is handed over again on each
    // later call, so the weapon keeps up with a moving target.
    if (timer > LOCK_TIME) {
        locked = true;
        if (CWeapon *weapon = Reticle_Selected_Weapon(owner))
            weapon->SetActiveTarget(point);
    }
    Play_Tones();
}

void CLockingReticle::Draw_Marks(Matrix_3D_Class &aim, Camera_Class &camera)
{
    Matrix_3D_Class place = LR_Place(camera, aim, LR_QUARTER_TURN);
    Submit_2D_Geometry(this, place, camera);
    if (frameMark) {
        Matrix_3D_Class framePlace = LR_Place(camera, aim, LR_HALF_TURN);
        Submit_2D_Geometry(frameMark, framePlace, camera);
    }
    // The reticle and its frame are drawn regardless; the lock text and the seeker mark need a
    // working radar and a running track.
    if (!Active_Radar_On(owner) || !tracking)
        return;
    const unsigned char saved[4] = {instrumentColor[0], instrumentColor[1], instrumentColor[2], instrumentColor[3]};
    if (locked) {
        CInstrument::SetInstrumentColor(255, 0, 0, saved[3]);
        if (font) {
            // Alpha sits in the top byte and red in the lowest: an alpha of 255 gives 0xFF0000FF.
            const uint32_t red = static_cast<uint32_t>(saved[3]) << 24 | 0xFFu;
            font->TextDisplay(camera, 8, 112, red, LR_TEXT_SIZE, "%s ", Hud_Text(LR_HUD_LOCKED));
        }
    }
    if (seekerMark) {
        // Projected along the seeker's own axis instead of the aim, so the mark closes on the
        // target as the seeker turns.
        Matrix_3D_Class seekerPlace = LR_Place(camera, seeker, LR_QUARTER_TURN);
        Submit_2D_Geometry(seekerMark, seekerPlace, camera);
    }
    CInstrument::SetInstrumentColor(saved[0], saved[1], saved[2], saved[3]);
}

void CLockingReticle::Submit_Geometry(Matrix_3D_Class &aim, Camera_Class &camera)
{
    CInstrument::Submit_Geometry(aim, camera);
    Draw_Marks(aim, camera);
}

void CMortarLockingReticle::Submit_Geometry(Matrix_3D_Class &aim, Camera_Class &camera)
{
    if (!(timer > LOCK_TIME && Active_Radar_On(owner))) {
        CLockingReticle::Submit_Geometry(aim, camera);
        return;
    }
    const unsigned char saved[4] = {instrumentColor[0], instrumentColor[1], instrumentColor[2], instrumentColor[3]};
    CInstrument::SetInstrumentColor(255, 0, 0, saved[3]);
    // Draw_Marks saves and restores the colour it finds, which is red here, so the original colour
    // has to be put back by this method.
    CLockingReticle::Submit_Geometry(aim, camera);
    CInstrument::SetInstrumentColor(saved[0], saved[1], saved[2], saved[3]);
}
