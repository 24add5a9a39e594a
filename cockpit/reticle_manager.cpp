#include "cockpit/reticles.h"

#include <algorithm>
#include <cmath>

#include "cockpit/font.h"
#include "cockpit/input_binding.h"
#include "effects/effect_material.h"
#include "gameobjs/entity/entity.h"
#include "gameobjs/vehicles/revolute_joint.h"
#include "gameobjs/vehicles/universal_joint.h"
#include "gameobjs/vehicles/vehicle_walker.h"
#include "gameobjs/weapons/aim_beam.h"
#include "gameobjs/weapons/bullet.h"
#include "gameobjs/weapons/weapon.h"
#include "gameobjs/world/world.h"
#include "host/net_packet.h"
#include "math3d/iir_filter.h"
#include "math3d/vibration.h"
#include "render/face_material.h"
#include "simnet/network.h"

namespace {

const char RM_STANDARD_MESH[] = "hret0005.m", RM_LOCKING_MESH[] = "hre70005.m";
const char RM_CENTER_TORSO_MESH[] = "hre90005.m", RM_FIRING_RANGE_MESH[] = "hor10005.m";
constexpr unsigned RM_LOCKING_WIDTH = 640, RM_LOCKING_HEIGHT = 480;
// Smoothing gain by manoeuvrability -4 .. 3.
constexpr double RM_TORSO_FILTER[8] = {0.02, 0.1, 0.2, 0.3, 0.4, 0.5, 0.6, 0.7};
constexpr int RM_LOWEST_MANOEUVRABILITY = -4;
constexpr float RM_YAW_LIMIT = 30, RM_PITCH_LIMIT = 20;
// Binding control types: a relative mouse axis, an absolute joystick axis.
constexpr int RM_CONTROL_MOUSE = 3, RM_CONTROL_JOYSTICK = 5;
constexpr float RM_JOYSTICK_SPAN = 10, RM_JOYSTICK_SCALE = 0.001f;
constexpr double RM_DEGREES_TO_RADIANS = 0.017453292519943295;
constexpr int RM_POINT_DOUBLES = 3;
// The nearest the weapons converge: the aim mark's own distance.
constexpr double RM_NEAREST_CONVERGENCE = 5;
// How far off the targeted unit the sight may lie and still aim at it: a
// sight leading a moving unit lies ahead of it by a few degrees.
constexpr double RM_TARGET_CONE_DEGREES = 5;
// The laser designator: a thin green beam from just below the view point to
// the aimed point, its alpha pulsing about 200 by 32 every 0.2 s; the
// wobble is handed to the beam.
const char RM_DESIGNATOR_TEXTURE[] = "smokmuzc.tga";
constexpr float RM_DESIGNATOR_WIDTH = 0.05f;
constexpr uint8_t RM_DESIGNATOR_GREEN = 128;
const vibration_t RM_DESIGNATOR_PULSE = {32, 0, 0.2, 200, -1};
const vibration_t RM_DESIGNATOR_WOBBLE = {50, 0, 5, 0, -1};
constexpr double RM_DESIGNATOR_DROP = 0.3;

// An oscillator reset and advanced by nothing once, left stopped.
template <class V> CVibration *RM_Oscillator(const vibration_t &params)
{
    CVibration *v = new V(&params);
    v->Reset();
    v->Simulate(0);
    return v;
}

CFont *RM_Font(CFont *font)
{
    if (font)
        font->Add_Ref();
    return font;
}

template <class T> void RM_Hold(T *&slot, T *object)
{
    if (object)
        object->Add_Ref();
    if (slot)
        slot->Release();
    slot = object;
}

Hierarchy_Object_Class *RM_Part(Entity_Class *owner, const char *name)
{
    Hierarchy_Object_Class *part = owner ? owner->FindBodyPart(name) : nullptr;
    if (part)
        part->Add_Ref();
    return part;
}

// The frame of the pov part, or of the owner itself without one.
Matrix_3D_Class RM_View_Frame(Entity_Class *owner, Hierarchy_Object_Class *pov)
{
    if (!owner)
        return Matrix_3D_Class();
    return pov ? owner->Find_Parent_Transform(pov, nullptr) : *owner->Get_Transform();
}

void RM_Turn_Joint(Hierarchy_Object_Class *joint, double degrees)
{
    const float radians = static_cast<float>(degrees * RM_DEGREES_TO_RADIANS);
    if (auto *r = dynamic_cast<Revolute_Joint_Class *>(joint))
        r->Set_Orientation(radians);
    else if (auto *t = dynamic_cast<TRevolute_Joint_Class *>(joint))
        t->Set_Orientation(radians);
}

// Keeps an aim axis within what its joint turns to, the joint's angle
// being `degreesPerAim` times the aim: aim wound up past the joint's limit
// would leave the torso still while the hand came back.
void RM_Keep_In_Reach(Hierarchy_Object_Class *joint, double degreesPerAim, float &aim)
{
    auto *r = dynamic_cast<Revolute_Joint_Class *>(joint);
    if (!r)
        return;
    double a = r->Get_Lower_Limit() / RM_DEGREES_TO_RADIANS / degreesPerAim;
    double b = r->Get_Upper_Limit() / RM_DEGREES_TO_RADIANS / degreesPerAim;
    if (a > b)
        std::swap(a, b);
    aim = static_cast<float>(std::max(std::max(a, -1.0), std::min(std::min(b, 1.0), static_cast<double>(aim))));
}

// The unit a struck part belongs to: the root of its part tree.
const Object_Class *RM_Unit_Of(Object_Class *part)
{
    Hierarchy_Object_Class *p = dynamic_cast<Hierarchy_Object_Class *>(part);
    if (!p)
        return part;
    while (p->Get_Parent())
        p = p->Get_Parent();
    return p;
}

}   // namespace

double CReticleManager::Torso_Filter_Gain(int m)
{
    const int i = std::max(0, std::min(7, m - RM_LOWEST_MANOEUVRABILITY));
    return RM_TORSO_FILTER[i];
}

CReticleManager::CReticleManager(Entity_Class *owner_, const char *meshName, unsigned width_, unsigned height_,
                                 CFont *font_, bool designator_, FIRECONTROL *fireControl_)
    : CInstrument(meshName, width_, height_, font_), owner(owner_), designator(designator_),
      fireControl(fireControl_)
{
    Set_Label("TORSO");
    CInstrument::SetInstrumentColor(255, 255, 255, 255);
    SetScreenPos(85, static_cast<short>(height_ - 90));
    labelPos[0] = static_cast<int>(width_ / 2) - 120;
    labelPos[1] = static_cast<int>(height_) - 82;

    reticles[RETICLE_STANDARD] = new CReticle(RM_STANDARD_MESH, RM_Font(font_), owner);
    reticles[RETICLE_LOBBING] = new CLobbingReticle(nullptr, RM_Font(font_), owner);
    reticles[RETICLE_HAND_HAND] = new CHandHandReticle(nullptr, RM_Font(font_), owner);
    if (fireControl && (*fireControl & FIRECONTROL_LOCKING)) {
        locking = new CLockingReticle(RM_LOCKING_MESH, RM_Font(font_), owner, fireControl, RM_LOCKING_WIDTH,
                                      RM_LOCKING_HEIGHT);
        mortar = new CMortarLockingReticle(RM_LOCKING_MESH, RM_Font(font_), owner, fireControl, RM_LOCKING_WIDTH,
                                           RM_LOCKING_HEIGHT);
        reticles[RETICLE_LOCKING] = locking;
        reticles[RETICLE_MORTAR] = mortar;
        locking->Add_Ref();
        mortar->Add_Ref();
    } else {
        for (int k : {RETICLE_LOCKING, RETICLE_MORTAR}) {
            reticles[k] = reticles[RETICLE_STANDARD];
            reticles[k]->Add_Ref();
        }
    }
    reticles[RETICLE_CENTER_TORSO] = new CCenterTorso(RM_CENTER_TORSO_MESH, RM_Font(font_), owner);
    reticles[RETICLE_FIRING_RANGE] = new CFiringRange(RM_FIRING_RANGE_MESH, RM_Font(font_), owner);

    pov = RM_Part(owner, "pov");
    yawJoint = RM_Part(owner, "try");
    pitchJoint = RM_Part(owner, "trx");
    const double k = Torso_Filter_Gain(owner ? owner->GetManoeuvrability() : 0);
    yawFilter = new IIR_2_Filter_Class(k, k - 1, 0);
    pitchFilter = new IIR_2_Filter_Class(k, k - 1, 0);
    if (designator)
        FitDesignator();
}

void CReticleManager::FitDesignator()
{
    designator = true;
    if (designatorBeam)
        return;
    wobble = RM_Oscillator<CSinVibration>(RM_DESIGNATOR_WOBBLE);
    pulse = RM_Oscillator<CSawVibration>(RM_DESIGNATOR_PULSE);
    designatorMaterial = Make_Effect_Material(RM_DESIGNATOR_TEXTURE);
    designatorLook = new LASERPARAM{RM_DESIGNATOR_WIDTH, designatorMaterial, nullptr, {0, RM_DESIGNATOR_GREEN, 0, 0}};
    designatorBeam = new CLaserWeapon(nullptr, owner, designatorLook, wobble);
    // Shown only where the manager draws it: never flown through the world.
    designatorBeam->SetFakeDeath();
}

CReticleManager::~CReticleManager()
{
    for (CReticle *&r : reticles)
        RM_Hold<CReticle>(r, nullptr);
    RM_Hold<CLockingReticle>(locking, nullptr);
    RM_Hold<CLockingReticle>(mortar, nullptr);
    RM_Hold<CTargetingReticle>(targetingReticle, nullptr);
    RM_Hold<CLeadingReticle>(leadingReticle, nullptr);
    RM_Hold<CSniperReticle>(sniperReticle, nullptr);
    RM_Hold<Hierarchy_Object_Class>(pov, nullptr);
    RM_Hold<Hierarchy_Object_Class>(yawJoint, nullptr);
    RM_Hold<Hierarchy_Object_Class>(pitchJoint, nullptr);
    delete yawFilter;
    delete pitchFilter;
    if (designatorBeam)
        designatorBeam->Release();
    if (designatorMaterial)
        designatorMaterial->Release();
    delete designatorLook;
    delete pulse;
    delete wobble;
}

void CReticleManager::SetTargetingReticle(CTargetingReticle *reticle)
{
    RM_Hold(targetingReticle, reticle);
    if (!reticle)
        return;
    reticle->SetBeam(reticles[RETICLE_STANDARD]->GetBeam());
    if (leadingReticle)
        reticle->AddLeadingReticle(leadingReticle);
    for (CLockingReticle *l : {locking, mortar})
        if (l)
            l->AttachTargeting(reticle);
}

void CReticleManager::SetLeadingReticle(CLeadingReticle *reticle)
{
    RM_Hold(leadingReticle, reticle);
    if (targetingReticle && reticle)
        targetingReticle->AddLeadingReticle(reticle);
}

void CReticleManager::SetSniperReticle(CSniperReticle *reticle)
{
    RM_Hold(sniperReticle, reticle);
}

Entity_Class *CReticleManager::GetTargetEntity()
{
    return targetingReticle ? targetingReticle->GetTargetEntity() : nullptr;
}

double CReticleManager::GetYaw() const
{
    return yawFilter->Value();
}

double CReticleManager::GetPitch() const
{
    return pitchFilter->Value();
}

bool CReticleManager::Owner_Armed() const
{
    return owner && owner->GetWeaponAmount() > 0 && Reticle_Selected_Weapon(owner);
}

void CReticleManager::Follow_Weapon()
{
    CWeapon *weapon = Reticle_Selected_Weapon(owner);
    const unsigned n = weapon ? weapon->GetReticleType() : 0;
    kind = static_cast<unsigned short>(n < RETICLE_KINDS ? n : 0u);
}

void CReticleManager::SwitchWeapon()
{
    Follow_Weapon();
    reticles[kind]->SwitchWeapon();
}

void CReticleManager::TurnMeOnBaby(bool on)
{
    reticles[kind]->SetBeamActive(on);
}

void CReticleManager::Each_Reticle(const std::function<void(CInstrument &)> &visit)
{
    for (int k = 0; k <= RETICLE_CENTER_TORSO; ++k)
        visit(*reticles[k]);
    for (CInstrument *i : {static_cast<CInstrument *>(leadingReticle), static_cast<CInstrument *>(targetingReticle),
                           static_cast<CInstrument *>(sniperReticle)})
        if (i)
            visit(*i);
}

void CReticleManager::SetInstrumentColor(unsigned char r, unsigned char g, unsigned char b, unsigned char a)
{
    Each_Reticle([&](CInstrument &i) { i.SetInstrumentColor(r, g, b, a); });
    CInstrument::SetInstrumentColor(r, g, b, a);
}

void CReticleManager::FadeWithScene(int alpha)
{
    Each_Reticle([alpha](CInstrument &i) { i.FadeWithScene(alpha); });
    CInstrument::FadeWithScene(alpha);
}

void CReticleManager::Reset()
{
    CInstrument::Reset();
    for (int k = 0; k <= RETICLE_LOCKING; ++k)
        reticles[k]->Reset();
    for (CInstrument *i : {static_cast<CInstrument *>(leadingReticle), static_cast<CInstrument *>(targetingReticle),
                           static_cast<CInstrument *>(sniperReticle), static_cast<CInstrument *>(locking),
                           static_cast<CInstrument *>(mortar)})
        if (i)
            i->Reset();
}

// A copy of another player's unit that dies, or whose player leaves, lets
// go of the unit its lock named, as his next packet would: its "targeted"
// mark goes with it.
void CReticleManager::ClearReferences()
{
    for (CReticle *r : reticles)
        r->ClearReferences();
    if (owner->isRemote() && targetingReticle)
        if (Entity_Class *held = targetingReticle->GetTargetEntity()) {
            held->Add_Ref();
            Follow_Network_Target(held, nullptr);
        }
}

// --- Aiming ----------------------------------------------------------------------

void CReticleManager::Read_Axis(CInputBinding *binding, float &aim)
{
    if (!binding)
        return;
    float v = binding->getInvertedValue();
    if (sniperReticle)
        v *= sniperReticle->GetMouseScale();
    switch (binding->getControlType()) {
    case RM_CONTROL_MOUSE:
        aim = std::max(-1.0f, std::min(1.0f, aim + v));
        break;
    case RM_CONTROL_JOYSTICK: {
        const float d = (v - aim) * RM_JOYSTICK_SPAN;
        aim = std::max(-1.0f, std::min(1.0f, aim + binding->getSensitivity() * d * d * d * RM_JOYSTICK_SCALE));
        break;
    }
    default:
        aim = binding->getInvertedValue();
        break;
    }
}

void CReticleManager::UpdateControl()
{
    if (!Owner_Armed() || !owner->IsUserControlled() || owner->isRemote())
        return;
    Follow_Weapon();
    Read_Axis(gamectrlTargetReticleX, aimX);
    Read_Axis(gamectrlTargetReticleY, aimY);
    if (yawJoint)
        RM_Keep_In_Reach(yawJoint, 2 * RM_YAW_LIMIT, aimX);
    if (pitchJoint)
        RM_Keep_In_Reach(pitchJoint, -2 * RM_PITCH_LIMIT, aimY);
    if (Control_Pressed(gamectrlCenterTorso))
        aimX = aimY = 0;
    CReticle *r = reticles[kind];
    r->SetMouse(aimX, aimY);
    const float yaw = std::max(-RM_YAW_LIMIT, std::min(RM_YAW_LIMIT, aimX * RM_YAW_LIMIT));
    const float pitch = std::max(-RM_PITCH_LIMIT, std::min(RM_PITCH_LIMIT, -aimY * RM_PITCH_LIMIT));
    yawFilter->Update(yaw);
    pitchFilter->Update(pitch);
    r->SetOffset(yaw, pitch);
    if (targetingReticle)
        targetingReticle->UpdateControl();
    if (sniperReticle)
        sniperReticle->UpdateControl();
    laserOn = gamectrlLaserTarget && gamectrlLaserTarget->getValue() > 0;
}

void CReticleManager::Simulate(Matrix_3D_Class &aim, double dt)
{
    if (!Owner_Armed() || !(owner->IsUserControlled() || owner->isRemote()))
        return;
    Follow_Weapon();
    CReticle *r = reticles[kind];
    r->SetScreenPos(screenPos[0], screenPos[1]);
    r->SetInstrumentColor(instrumentColor[0], instrumentColor[1], instrumentColor[2], instrumentColor[3]);
    if (owner->isRemote()) {
        // Its packets come a few frames apart: smoothed only on their
        // arrival, its torso would turn several times slower than its
        // owner's and aim far behind his sight while his hand moves.
        yawFilter->Update(networkYaw);
        pitchFilter->Update(networkPitch);
    }
    Matrix_3D_Class view = RM_View_Frame(owner, pov);
    r->Simulate(view, dt);
    // The torso stands at the smoothed aim, as the pitch does: turned at a
    // rate by the aim's offset, it swung to its limit within a frame or two
    // and kept turning until the hand found the exact centre again, so the
    // mouse could bring nothing under the sight and hold it there. The aim
    // reads negative to the right (the mouse axes read the motion negated),
    // and a negative angle turns the yaw joint away from the unit's first
    // axis, which the cockpit view shows on the left: the torso turns to
    // the right on the screen. A positive pitch angle lowers the torso, as
    // the aim below the centre asks. The aim comes on top of the twist the
    // walking gear gives the torso against its legs as they side-step, or
    // the view would swing round with the legs.
    if (yawJoint && !damaged) {
        const auto *walker = dynamic_cast<const Biped_Gear_Class *>(owner);
        const double twist = walker ? walker->GetStrafeTwist() / RM_DEGREES_TO_RADIANS : 0.0;
        RM_Turn_Joint(yawJoint, 2 * yawFilter->Value() + twist);
    }
    if (pitchJoint)
        RM_Turn_Joint(pitchJoint, 2 * pitchFilter->Value());
    if (!targetingReticle)
        return;
    targetingReticle->Simulate(aim, dt);
    CWeapon *weapon = Reticle_Selected_Weapon(owner);
    if (r->IsLocked()) {
        if (!targetingReticle->GetTargetEntity()) {
            r->SetLocked(false);
            weapon->SetActiveTarget(static_cast<Network_Object_Class *>(nullptr));
            Hold_Convergence(weapon);
        } else {
            weapon->SetActiveTarget(targetingReticle->GetTargetEntity());
        }
    } else {
        weapon->SetActiveTarget(static_cast<Network_Object_Class *>(nullptr));
        Hold_Convergence(weapon);
    }
}

// Dropping the weapon's target object turns its aiming joint back to rest;
// the joint turns in the unit's post pass, before this manager aims again,
// so without the point held here the weapon would fire along its mounting,
// beside the aim of a gun mounted off the centre line.
void CReticleManager::Hold_Convergence(CWeapon *weapon)
{
    if (converging)
        weapon->SetActiveTarget(convergence);
}

// How far along the aim axis lies what the sight covers, false when it
// covers nothing: the unit the aiming beam's last flight struck, else the
// targeted unit while the sight lies on it or leads it, else the ground
// where the beam's last flight ended. The beam flies at a finite speed and
// is fired anew only when a flight ends, so a flight that missed may be one
// fired before the sight came onto the target: the target keeps the guns
// crossing at its distance meanwhile. A selected target the sight lies far
// off plays no part, and nothing counts that is not ahead of the view
// point, so the guns never cross behind it.
bool CReticleManager::Covered_Distance(CReticle *reticle, double &along)
{
    const Matrix_3D_Class &from = reticle->GetAimFrame();
    const Vector_3D_Class eye = from.Position();
    const Vector_3D_Class axis = Along_Aim(reticle, 1) - eye;
    CAimBeam *beam = reticle->GetBeam();
    Object_Class *struck = beam ? beam->GetHitObject() : nullptr;
    if (struck && struck->IsAlive() && RM_Unit_Of(struck) != owner) {
        const SPHERE *s = struck->GetWorldSphere();
        along = (Vector_3D_Class(s->x, s->y, s->z) - eye).Dot_Product(axis);
        if (along > 0)
            return true;
    }
    Entity_Class *target = targetingReticle ? targetingReticle->GetTargetEntity() : nullptr;
    if (target && target->IsAlive() && target != owner) {
        const SPHERE *s = target->GetWorldSphere();
        const Vector_3D_Class off = Vector_3D_Class(s->x, s->y, s->z) - eye;
        along = off.Dot_Product(axis);
        const double within = s->radius + along * std::tan(RM_TARGET_CONE_DEGREES * RM_DEGREES_TO_RADIANS);
        if (along > 0 && off.Dot_Product(off) - along * along <= within * within)
            return true;
    }
    if (beam && beam->EndedOnGround()) {
        along = (beam->GetGroundPoint() - eye).Dot_Product(axis);
        return along > 0;
    }
    return false;
}

// The point `distance` metres out along the aim axis (from the reticle's
// aim frame through its mark).
Vector_3D_Class CReticleManager::Along_Aim(CReticle *reticle, double distance)
{
    const Vector_3D_Class eye = reticle->GetAimFrame().Position();
    const Vector_3D_Class mark = reticle->GetAimPoint().Position();
    Vector_3D_Class axis(mark.x - eye.x, mark.y - eye.y, mark.z - eye.z);
    axis.Normalize();
    return Vector_3D_Class(eye.x + distance * axis.x, eye.y + distance * axis.y, eye.z + distance * axis.z);
}

// The hand weapon hangs from a joint of its own: it turns toward the aimed
// point too, and tracks nothing else.
void CReticleManager::Aim_Hand(CWeapon *weapon, const Vector_3D_Class &at)
{
    if (owner->GetWeaponAmount() < 1 || weapon != owner->GetWeapon(0))
        return;
    auto *hand = dynamic_cast<Universal_Joint_Class *>(weapon->mountPart);
    if (hand && hand->Get_Child() == weapon)
        hand->Set_Target(at);
}

// What the aim covers gives the aimed point. The selected weapon converges
// on it (on its reach when the aim covers nothing), so that a weapon beside
// the view point sends its rounds through the aim; the in-range mark, the
// designator and the laser target take the aimed point itself, which with
// nothing covered lies where the aiming beam flies out.
void CReticleManager::PostSimulate(Matrix_3D_Class &, double dt)
{
    if (!Owner_Armed() || !(owner->IsUserControlled() || owner->isRemote()))
        return;
    Follow_Weapon();
    CReticle *reticle = reticles[kind];
    CWeapon *weapon = Reticle_Selected_Weapon(owner);
    double along = 0;
    const bool covers = Covered_Distance(reticle, along);
    const double reach = covers ? along : reticle->GetBeam() ? reticle->GetBeam()->GetReach() : weapon->GetMaxRange();
    Matrix_3D_Class end = reticle->GetAimPoint();
    const Vector_3D_Class aimed = Along_Aim(reticle, std::max(RM_NEAREST_CONVERGENCE, reach));
    end.p[0] = aimed.x;
    end.p[1] = aimed.y;
    end.p[2] = aimed.z;
    const double converge = covers ? along : static_cast<double>(weapon->GetMaxRange());
    const Vector_3D_Class at = Along_Aim(reticle, std::max(RM_NEAREST_CONVERGENCE, converge));
    convergence = end;
    convergence.p[0] = at.x;
    convergence.p[1] = at.y;
    convergence.p[2] = at.z;
    converging = true;
    Aim_Hand(weapon, at);
    weapon->SetActiveTarget(convergence);
    const double range = weapon->GetMaxRange();
    const Vector_3D_Class d = aimed - weapon->GetFiringMatrix().Position();
    inRange = std::nearbyint(range * range - d.Dot_Product(d)) > 0;
    CInstrument::PostSimulate(end, dt);
    if (!designator || !laserOn)
        return;
    Aim_Designator(end, dt);
    Mark_Laser_Target(end);
}

void CReticleManager::Aim_Designator(const Matrix_3D_Class &end, double dt)
{
    if (!designatorBeam)
        return;
    designatorBeam->Set_Transform(end);
    if (!pulse->Started())
        pulse->Start();
    designatorLook->colour[3] = static_cast<uint8_t>(std::trunc(pulse->Output()));
    pulse->Simulate(dt);
}

// The aimed point joins the ring of laser target points the fire control's
// "Fire Artillery Strike" reads; a full ring starts again empty.
void CReticleManager::Mark_Laser_Target(const Matrix_3D_Class &end)
{
    World_Array_List *list = Global_LaserTargetList;
    if (!list || !list->storage || list->capacity <= 0)
        return;
    double *slot = static_cast<double(*)[RM_POINT_DOUBLES]>(list->storage)[list->end];
    slot[0] = end.p[0];
    slot[1] = end.p[1];
    slot[2] = end.p[2];
    ++list->count;
    if (++list->end >= list->capacity)
        list->start = list->end = list->count = 0;
}

void Laser_Target_List_Create(int capacity)
{
    Laser_Target_List_Destroy();
    if (capacity <= 0)
        return;
    Global_LaserTargetList = new World_Array_List{0, 0, capacity, true, 0, new double[capacity][RM_POINT_DOUBLES]()};
}

void Laser_Target_List_Clear()
{
    if (Global_LaserTargetList) {
        Global_LaserTargetList->start = Global_LaserTargetList->end = 0;
        Global_LaserTargetList->count = 0;
    }
}

void Laser_Target_List_Destroy()
{
    if (!Global_LaserTargetList)
        return;
    if (Global_LaserTargetList->ownsStorage)
        delete[] static_cast<double(*)[RM_POINT_DOUBLES]>(Global_LaserTargetList->storage);
    delete Global_LaserTargetList;
    Global_LaserTargetList = nullptr;
}

// Drawn from just below the view point to the aimed point.
void CReticleManager::Draw_Designator(Camera_Class &camera)
{
    Matrix_3D_Class from = RM_View_Frame(owner, pov);
    const Vector_3D_Class up = from.Row(1);
    from.p[0] -= RM_DESIGNATOR_DROP * up.x;
    from.p[1] -= RM_DESIGNATOR_DROP * up.y;
    from.p[2] -= RM_DESIGNATOR_DROP * up.z;
    designatorBeam->Submit_Display_Geometry(from, camera);
}

void CReticleManager::Submit_Geometry(Matrix_3D_Class &aim, Camera_Class &camera)
{
    if (designatorBeam && laserOn)
        Draw_Designator(camera);
    if (!activated)
        return;
    CInstrument::Submit_Geometry(aim, camera);
    if (!Owner_Armed())
        return;
    Matrix_3D_Class view = RM_View_Frame(owner, pov);
    if (targetingReticle)
        targetingReticle->Submit_Geometry(aim, camera);
    if (sniperReticle && sniperReticle->GetZoomLevel() > 1)
        sniperReticle->Submit_Geometry(view, camera);
    else
        reticles[kind]->Submit_Geometry(view, camera);
    if (kind == RETICLE_STANDARD) {
        CReticle *range = reticles[RETICLE_FIRING_RANGE];
        if (inRange)
            range->SetInstrumentColor(0, 255, 0, 255);
        else
            range->SetInstrumentColor(255, 0, 0, 255);
        range->Submit_Geometry(view, camera);
    }
    Matrix_3D_Class body = *owner->Get_Transform();
    body.p[0] = view.p[0];
    body.p[1] = view.p[1];
    body.p[2] = view.p[2];
    reticles[RETICLE_CENTER_TORSO]->Submit_Geometry(body, camera);
}

// --- The network -----------------------------------------------------------------

bool CReticleManager::BuildAimPacket(packet &p)
{
    if (!Owner_Armed())
        return false;
    CReticle *r = reticles[kind];
    float yaw = 0, pitch = 0;
    if (!damaged)
        r->GetOffset(yaw, pitch);
    Entity_Class *target = r->GetTargetEntity();
    p = packet();
    Packet_Put_U16(p, 0, 0);
    Packet_Put_U16(p, la_packet::KIND, la_packet::TYPE);
    // Units are named by object id on the wire: a player's network id is
    // shared by nothing else, but computer units have none of their own.
    Packet_Put_U16(p, la_packet::OBJECT, static_cast<uint16_t>(owner->GetObjectId()));
    Packet_Put_U32(p, la_packet::WEAPON, static_cast<uint32_t>(owner->GetActiveWeapon()));
    Packet_Put_U32(p, la_packet::RETICLE, kind);
    Packet_Put_Float(p, la_packet::YAW, yaw);
    Packet_Put_Float(p, la_packet::PITCH, pitch);
    Packet_Put_U16(p, la_packet::TARGET, target ? static_cast<uint16_t>(target->GetObjectId()) : 0);
    // The rest of the packet is not used: zeros up to its full size.
    p.length = la_packet::SIZE;
    return true;
}

void CReticleManager::NetworkSendPacket(Entity_Class *unit)
{
    if (unit != owner || !Global_Network)
        return;
    packet p;
    if (!BuildAimPacket(p))
        return;
    if (owner->IsUserControlled()) {
        if (packet *aim = Global_Network->GetAimPacketBuffer())
            *aim = p;
        Global_Network->SetTargetLocked(reticles[kind]->IsLocked());
        Global_Network->SetLaserActive(laserOn);
        return;
    }
    Global_Network->SendPacketToAll(&p, false);
}

void CReticleManager::NetworkProcessPacket(packet *p)
{
    const bool locked = Global_Network && Global_Network->GetTargetLocked();
    const bool laser = Global_Network && Global_Network->GetLaserActive();
    NetworkProcessPacket(p, locked, laser);
}

void CReticleManager::NetworkProcessPacket(packet *p, bool locked, bool laser)
{
    uint16_t type = 0, object = 0, targetId = 0;
    uint32_t weaponNumber = 0, newKind = 0;
    float yaw = 0, pitch = 0;
    if (!p || !Packet_Get_U16(*p, la_packet::KIND, type) || type != la_packet::TYPE ||
        !Packet_Get_U16(*p, la_packet::OBJECT, object) || !owner ||
        object != static_cast<uint16_t>(owner->GetObjectId()) ||
        !Packet_Get_U32(*p, la_packet::WEAPON, weaponNumber) || !Packet_Get_U32(*p, la_packet::RETICLE, newKind) ||
        !Packet_Get_Float(*p, la_packet::YAW, yaw) || !Packet_Get_Float(*p, la_packet::PITCH, pitch) ||
        !Packet_Get_U16(*p, la_packet::TARGET, targetId) || owner->GetWeaponAmount() <= 0)
        return;
    if (reticles[kind]->GetLastNetworkTarget() == Global_User_Entity && Global_User_Entity)
        owner->SetUserLocked(false);
    // A kind past the table is the sender's fault: the standard reticle.
    kind = static_cast<unsigned short>(newKind < RETICLE_KINDS ? newKind : 0u);
    if (static_cast<int>(weaponNumber) != owner->GetActiveWeapon())
        owner->Select_Weapon(static_cast<int>(weaponNumber) - 1);
    CReticle *r = reticles[kind];
    if (owner->IsFiringWeapon()) {
        if (!r->GetBeamActive()) {
            if (CWeapon *weapon = Reticle_Selected_Weapon(owner))
                weapon->Trigger(false);
            owner->StopWeapon();
        }
        TurnMeOnBaby(true);
    } else {
        TurnMeOnBaby(false);
    }
    r->SetOffset(yaw, pitch);
    networkYaw = yaw;
    networkPitch = pitch;
    Entity_Class *held = targetingReticle ? targetingReticle->GetTargetEntity() : nullptr;
    if (held)
        held->Add_Ref();
    Entity_Class *named = nullptr;
    r->SetTargetEntity(nullptr);
    if (targetId && networkObjects) {
        for (Network_Object_Class **entry = networkObjects->list.Begin(); entry; entry = networkObjects->list.Next()) {
            Network_Object_Class *o = *entry;
            if (!o || static_cast<uint16_t>(o->GetObjectId()) != targetId)
                continue;
            Entity_Class *unit = dynamic_cast<Entity_Class *>(o);
            if (!unit)
                break;
            // Only a locking reticle hands its target on: with any other
            // the packet names what the sender has merely selected.
            if (r == locking || r == mortar)
                named = unit;
            r->SetTargetEntity(unit);
            // Only a lock on this machine's player warns him.
            owner->SetUserLocked(unit == Global_User_Entity && locked);
            break;
        }
    }
    Follow_Network_Target(held, named);
    r->SetLocked(locked);
    laserOn = laser;
    r->SetLastNetworkTarget(r->GetTargetEntity());
}

// The copy's lead mark marks its target "targeted" on this machine, where
// the radar and the map show such a unit white as this player's own. The
// copy's targeting reticle holds only what a locking reticle of the sender
// names (`named`); a unit he has merely selected with another reticle is
// none of it. The mark goes with the lock that set it: once the sender's
// packet names another unit or none, or comes with a reticle that hands no
// target on (which would leave the last one in the targeting reticle for
// good), the copy lets the unit go and clears the mark, unless this
// machine's player has the unit targeted himself.
void CReticleManager::Follow_Network_Target(Entity_Class *held, Entity_Class *named)
{
    if (targetingReticle && targetingReticle->GetTargetEntity() != named)
        targetingReticle->SetTargetEntity(named);
    if (!held)
        return;
    CFireControl *own = Global_User_Entity ? Global_User_Entity->GetFireControlPanel() : nullptr;
    CTargetingReticle *ownTargeting = own ? own->GetTargetingReticle() : nullptr;
    const bool ownTarget = ownTargeting && ownTargeting->GetTargetEntity() == held;
    if (held != named && !ownTarget)
        held->Game_Flags &= ~UNIT_FLAG_TARGETED;
    held->Release();
}
