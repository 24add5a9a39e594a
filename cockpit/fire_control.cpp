/*
 * Builds the cockpit instruments that a rating and the owner's perks call for, then runs them with
 * the owner's weapons. The constructor clamps the rating, lets Build create the instruments and
 * set matching bits in the capabilities word, and saves that word last so that Reset can restore
 * it. Each frame UpdateControl turns pressed controls into weapon, cycle and artillery calls, and
 * PostSimulate keeps the missile warning sound in step with the owner's flag. Damaged and Repair
 * work on the same instruments and capability bits, so a change to what Build fits usually
 * concerns them too.
 */
#include "cockpit/font.h"
#include "cockpit/instruments.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "cockpit/displays.h"
#include "cockpit/input_binding.h"
#include "cockpit/reticles.h"
#include "gameobjs/entity/entity.h"
#include "gameobjs/world/configuration.h"
#include "gameobjs/world/world.h"
#include "render/camera.h"
#include "simnet/network.h"
#include "sound/c3dnoise.h"
#include "sound/jukebox.h"

namespace {

const char FC_CYCLE_SOUND[] = "wpncycl1.wav", FC_WARNING_SOUND[] = "alrwarn1.wav";
const char FC_COMPASS_MESH[] = "hnav0005.m", FC_RETICLES_MESH[] = "hsee0005.m", FC_TARGETING_MESH[] = "hti20005.m";
const char FC_LEADING_MESH[] = "hre40005.m", FC_SNIPER_MESH[] = "hre30005.m";
// A rating below the lowest is raised to it, but one above the highest is kept and makes the
// constructor skip Build.
constexpr int FC_LOWEST_RATING = -5, FC_HIGHEST_RATING = 3;
constexpr unsigned FC_TARGETING_WIDTH = 640, FC_TARGETING_HEIGHT = 480;
constexpr float FC_SNIPER_MAX_ZOOM = 16.0f;
// The artillery point goes to compass slot 16 in red, to the tactical
// map's mark 0 and to the other players.
const char FC_ARTILLERY_NAME[] = "ALPHA";
constexpr unsigned long FC_ARTILLERY_COLOR = 0xFF0000FFul;
constexpr int FC_ARTILLERY_SLOT = 16;
constexpr unsigned short FC_ARTILLERY_PACKET_PLAYER = 0xFA01;
// Damaged draws r = round((rand() mod 11000) / 1000): 0 to 11.
constexpr int FC_DAMAGE_DRAW_RANGE = 11000;
constexpr double FC_DAMAGE_DRAW_SCALE = 0.001;

// Gives null when there is no jukebox, so the code that plays a sound tests the pointer first.
C3DNoise *FC_Reserve(const char *name)
{
    return JukeBox ? JukeBox->ReserveSound(name, false) : nullptr;
}

// Stops the sound before giving up the reference, since the pointer is gone afterwards. The
// reference is dropped even when the jukebox no longer exists, and clearing the caller's pointer
// makes a second call do nothing.
void FC_Release_Sound(C3DNoise *&sound)
{
    if (!sound)
        return;
    if (JukeBox)
        JukeBox->Stop(sound);
    sound->Release();
    sound = nullptr;
}

// Takes the pointer by reference to clear it, so releasing the same slot twice does no harm.
template <class T> void FC_Release_Instrument(T *&instrument)
{
    if (instrument)
        instrument->Release();
    instrument = nullptr;
}

// Tests a bit in one word of the owner's perks. Without an owner the answer is false, so no perk
// instrument is fitted.
bool FC_Perk(Entity_Class *owner, int word, uint32_t bit)
{
    return owner && (owner->GetPerks()[word] & bit);
}

// The manager's list holds one reference, the fire control's pointer another.
template <class T> T *FC_Listed(T *instrument)
{
    instrument->Add_Ref();
    return instrument;
}

}   // namespace

// Needs the viewport size before anything is placed: 1024 by 768 gives the centre 512, 384 and the
// label position 472, 668. The tactical display comes after Build because it is handed the
// targeting reticle that Build creates.
CFireControl::CFireControl(Entity_Class *owner_, int rating_, RADAR_TARGET_HEAP *heapA, RADAR_TARGET_HEAP *heapB,
                           const char *meshName, CFont *font_)
    : CInstrumentManager(meshName, font_), rating(rating_ < FC_LOWEST_RATING ? FC_LOWEST_RATING : rating_), owner(owner_),
      targetHeaps{heapA, heapB}
{
    int w, h;
    Instrument_Viewport_Size(w, h);
    const unsigned W = static_cast<unsigned>(w), H = static_cast<unsigned>(h);
    centerX = static_cast<int>(W / 2);
    centerY = static_cast<int>(H / 2);
    labelPos[0] = centerX - 40;
    labelPos[1] = static_cast<int>(H) - 100;
    Set_Label("FIRECONTROL");
    cycleSound = FC_Reserve(FC_CYCLE_SOUND);
    if (rating <= FC_HIGHEST_RATING)
        Build(W, H, font_);
    // Only a user's own fire control reserves the warning sound. For the others the pointer stays
    // unset and PostSimulate never starts a warning.
    if (owner && owner->IsUserControlled()) {
        AddInstrument(new CHudTactical(targetingReticle));
        warningSound = FC_Reserve(FC_WARNING_SOUND);
    }
    warningPlaying = false;
    // Reset brings back the word as built.
    savedCapabilities = capabilities;
}

// The rating's cases fall through: a rating gets everything of the ratings
// below it. Every instrument takes its own reference to the font.
void CFireControl::Build(unsigned W, unsigned H, CFont *font_)
{
    // Adds one reference per call, so it must be called once for each instrument that receives the
    // font and not stored in a variable for several.
    auto font = [font_]() {
        if (font_)
            font_->Add_Ref();
        return font_;
    };
    // Each test stands alone instead of being an else branch, which makes the ratings add up. A
    // rating of -3 fails the tests down to -2, then gets the weapon display, damage indicator,
    // compass and speedometer, but no locking.
    if (rating >= 3)
        capabilities |= FIRECONTROL_SHOW_DAMAGE;
    if (rating >= 2) {
        capabilities |= FIRECONTROL_LEADING;
        // Created before the reticle manager exists, so it is handed over at the end of Build.
        // Like the targeting and sniper reticles it is not added to the instrument list here but
        // reaches the manager through a setter.
        leadingReticle = new CLeadingReticle(FC_LEADING_MESH, font(), owner);
    }
    if (rating >= 1)
        capabilities |= FIRECONTROL_SHOW_ID;
    if (rating >= 0)
        capabilities |= FIRECONTROL_SHOW_SPEED;
    if (rating >= -1)
        capabilities |= FIRECONTROL_SHOW_DISTANCE;
    if (rating >= -2)
        capabilities |= FIRECONTROL_LOCKING;
    if (rating >= -3) {
        capabilities |= FIRECONTROL_WEAPON_DISPLAY | FIRECONTROL_DAMAGE_INDICATOR;
        weaponDisplay = new CWeaponDisplay(owner, nullptr, font(), W, H);
        damageIndicator = new CDamageIndicator(owner, nullptr, font(), W, H);
        AddInstrument(FC_Listed(weaponDisplay));
        AddInstrument(FC_Listed(damageIndicator));
    }
    if (rating >= -4) {
        capabilities |= FIRECONTROL_COMPASS;
        compass = new CCompass(owner, FC_COMPASS_MESH, font(), W, H);
        AddInstrument(FC_Listed(compass));
        capabilities |= FIRECONTROL_SPEEDOMETER;
        speedometer = new CSpeedometer(owner, nullptr, font(), W, H);
        AddInstrument(FC_Listed(speedometer));
    }
    capabilities |= FIRECONTROL_RETICLE_MANAGER;
    // The "Target_Designator" perk fits the laser designator.
    reticleManager = new CReticleManager(owner, FC_RETICLES_MESH, W, H, font(),
                                         FC_Perk(owner, 1, PERK_TARGET_DESIGNATOR), &capabilities);
    AddInstrument(FC_Listed(reticleManager));
    capabilities |= FIRECONTROL_TARGETING;
    targetingReticle = new CTargetingReticle(FC_TARGETING_MESH, font(), owner, targetHeaps[0], targetHeaps[1],
                                             &capabilities, FC_TARGETING_WIDTH, FC_TARGETING_HEIGHT);
    reticleManager->SetTargetingReticle(targetingReticle);
    if (FC_Perk(owner, 0, PERK_SNIPER_SIGHT))
        Fit_Sniper_Sight(font());
    if (leadingReticle)
        reticleManager->SetLeadingReticle(leadingReticle);
}

// Requires a reticle manager, and a font reference already added by the caller for the new
// reticle. The viewport size is asked again because this can also run after construction, through
// FitPerkInstruments.
void CFireControl::Fit_Sniper_Sight(CFont *font_)
{
    int w, h;
    Instrument_Viewport_Size(w, h);
    capabilities |= FIRECONTROL_SNIPER;
    sniperReticle = new CSniperReticle(FC_SNIPER_MESH, font_, owner, Global_Camera, FC_SNIPER_MAX_ZOOM,
                                       static_cast<unsigned>(w), static_cast<unsigned>(h));
    reticleManager->SetSniperReticle(sniperReticle);
}

// Fits what perks gained after construction allow. Without a reticle manager, as with a rating
// above the highest, there is nothing to attach to.
void CFireControl::FitPerkInstruments()
{
    if (!reticleManager)
        return;
    if (FC_Perk(owner, 1, PERK_TARGET_DESIGNATOR))
        reticleManager->FitDesignator();
    // The test of sniperReticle keeps a repeated call from creating a second one and losing the
    // first pointer.
    if (!sniperReticle && FC_Perk(owner, 0, PERK_SNIPER_SIGHT)) {
        CFont *font_ = GetFont();
        if (font_)
            font_->Add_Ref();
        Fit_Sniper_Sight(font_);
        // The saved word was taken at construction, so it needs the new bit as well. Otherwise the
        // next Reset would switch the sight off while its reticle still exists.
        savedCapabilities |= FIRECONTROL_SNIPER;
    }
}

// Drops the fire control's own references only; those of the instrument list are separate.
CFireControl::~CFireControl()
{
    FC_Release_Instrument(speedometer);
    FC_Release_Instrument(compass);
    FC_Release_Instrument(damageIndicator);
    FC_Release_Instrument(reticleManager);
    FC_Release_Instrument(weaponDisplay);
    FC_Release_Instrument(leadingReticle);
    FC_Release_Instrument(targetingReticle);
    FC_Release_Instrument(sniperReticle);
    FC_Release_Sound(warningSound);
    FC_Release_Sound(cycleSound);
}

void CFireControl::Activate()
{
    CInstrumentManager::Activate();
    activated = true;
}

void CFireControl::DeActivate()
{
    CInstrumentManager::DeActivate();
    activated = false;
}

// Brings back capability bits that Damaged cleared, by restoring the whole saved word instead of
// setting single bits.
void CFireControl::Reset()
{
    BackToLife();
    damaged = false;
    capabilities = savedCapabilities;
}

void CFireControl::ClearReferences()
{
    CInstrumentManager::ClearReferences();
}

void CFireControl::SetWheelMode(bool on)
{
    if (speedometer)
        speedometer->SetWheelMode(on);
}

// --- Per frame -------------------------------------------------------------------

void CFireControl::UpdateControl()
{
    // The instruments get their update even without an owner; everything below needs one,
    // including Fire_Artillery_Strike, which uses the owner without testing it.
    CInstrumentManager::UpdateControl();
    if (!owner)
        return;
    if (Control_Pressed(gamectrlWeaponFire))
        owner->FireWeapon();
    else
        owner->StopWeapon();
    if (Control_Pressed(gamectrlWeaponCycle)) {
        if (reticleManager)
            reticleManager->SwitchWeapon();
        owner->CycleWeapon();
        if (owner->IsUserControlled() && cycleSound && JukeBox)
            JukeBox->PlaySound(cycleSound);
    }
    if (Control_Pressed(gamectrlFireArtilleryStrike))
        Fire_Artillery_Strike();
}

// Uses the laser target at the start of a ring of points, each stored as three doubles. The checks
// reject an absent, empty or out of range list before the storage is read.
void CFireControl::Fire_Artillery_Strike()
{
    World_Array_List *list = Global_LaserTargetList;
    if (!list || !list->storage || list->count <= 0 || list->start < 0 || list->start >= list->capacity)
        return;
    const double *p = static_cast<const double(*)[3]>(list->storage)[list->start];
    // The point is copied out of the ring first, so removing the entry further down cannot change
    // what was sent.
    Vector_3D_Class point(p[0], p[1], p[2]);
    char name[sizeof FC_ARTILLERY_NAME];
    snprintf(name, sizeof name, "%s", FC_ARTILLERY_NAME);
    owner->AddCheckPoint(point, name, FC_ARTILLERY_COLOR, FC_ARTILLERY_SLOT);
    if (Global_TacticalMap)
        Global_TacticalMap->AddCheckPoint(point, 0, FC_ARTILLERY_NAME);
    if (Global_Config && Global_Config->IsMultiPlayer() && Global_Network)
        Global_Network->SendCheckPointPacket(point, 0, name, FC_ARTILLERY_PACKET_PLAYER);
    if (list->start != list->end && list->count > 0) {
        // Steps to the next entry and wraps at the end: with a capacity of 8, start goes from 6 to
        // 7 and then to 0.
        list->start = list->start + 1 >= list->capacity ? 0 : list->start + 1;
        --list->count;
    }
}

void CFireControl::PostSimulate(Matrix_3D_Class &m, double dt)
{
    CInstrumentManager::PostSimulate(m, dt);
    const bool warning = owner && (owner->Game_Flags & UNIT_FLAG_MISSILE_WARNING);
    // Acts on changes of the flag only. warningPlaying remembers that the sound was started, so a
    // warning lasting many frames does not restart it each time.
    if (warning && warningSound && !warningPlaying) {
        if (JukeBox)
            JukeBox->PlaySound(warningSound);
        warningPlaying = true;
    } else if (!warning && warningPlaying) {
        if (JukeBox && warningSound)
            JukeBox->Stop(warningSound);
        warningPlaying = false;
    }
}

// --- Damage and repair -------------------------------------------------------------

CInstrument *CFireControl::Slot(int i)
{
    CInstrument *slots[FIRE_CONTROL_INSTRUMENTS] = {speedometer,    compass,        damageIndicator,
                                                    reticleManager, weaponDisplay,  leadingReticle,
                                                    targetingReticle, sniperReticle};
    return i >= 0 && i < FIRE_CONTROL_INSTRUMENTS ? slots[i] : nullptr;
}

// Writes one word for each fitted instrument and skips empty slots without leaving a gap. The
// caller's array needs room for up to FIRE_CONTROL_INSTRUMENTS words.
int CFireControl::GetStateInArray(int *words)
{
    int n = 0;
    for (int i = 0; i < FIRE_CONTROL_INSTRUMENTS; ++i)
        if (CInstrument *instrument = Slot(i))
            words[n++] = instrument->IsDamaged() ? 1 : 0;
    return n;
}

// Reads the words back by the same packing, so the same instruments must be fitted as when they
// were written. With only compass and reticle manager fitted, word 0 is the compass and word 1 the
// reticle manager. A short array leaves the remaining instruments as they are.
void CFireControl::RestoreStateFromArray(int *words, int count)
{
    int n = 0;
    for (int i = 0; i < FIRE_CONTROL_INSTRUMENTS && n < count; ++i)
        if (CInstrument *instrument = Slot(i))
            instrument->Damaged(words[n++] == 1);
}

// Returns true only if this call did the damage. An absent or already damaged instrument gives
// false, which makes Damaged draw again.
bool CFireControl::Damage(CInstrument *instrument)
{
    if (!instrument || instrument->IsDamaged())
        return false;
    instrument->Damaged(true);
    return true;
}

void CFireControl::Repair(CInstrument *instrument)
{
    if (instrument)
        instrument->Damaged(false);
}

void CFireControl::Damaged(int)
{
    const uint32_t abilities[] = {FIRECONTROL_LOCKING, FIRECONTROL_SHOW_DISTANCE, FIRECONTROL_SHOW_SPEED,
                                  FIRECONTROL_SHOW_ID};
    // Draws until something counts as a hit. Results 0, 10 and 11 end the loop without harm, and
    // the capability cases end it even if their bit was already clear, so the loop cannot get
    // stuck once all instruments are broken.
    for (;;) {
        const int r = static_cast<int>(std::lround((rand() % FC_DAMAGE_DRAW_RANGE) * FC_DAMAGE_DRAW_SCALE));
        bool done = false;
        switch (r) {
        case 1:
            done = Damage(reticleManager);
            if (sniperReticle && !sniperReticle->IsDamaged()) {
                Damage(sniperReticle);
                done = true;
            }
            break;
        case 2:
            done = Damage(compass);
            // The call stands left of the || so that the speedometer is always hit along with the
            // compass. The other way round, a damaged compass would skip it.
            done = Damage(speedometer) || done;
            break;
        case 3:
            done = Damage(weaponDisplay);
            break;
        case 4:
        case 5:
        case 6:
        case 7:
            // Draws 4 to 7 pick entries 0 to 3: a 5 clears FIRECONTROL_SHOW_DISTANCE.
            capabilities &= ~abilities[r - 4];
            done = true;
            break;
        case 8:
            done = Damage(leadingReticle);
            break;
        case 9:
            capabilities &= ~static_cast<uint32_t>(FIRECONTROL_SHOW_DAMAGE);
            done = true;
            break;
        default:
            done = true;
            break;
        }
        if (done)
            break;
    }
    damaged = true;
}

// Restores from the given value downwards, following the steps of Build: 0 brings back speed,
// distance and locking and repairs the weapon display, compass, speedometer and reticles, but not
// the leading reticle. Instruments that were never fitted are passed over by the other Repair.
void CFireControl::Repair(int value)
{
    // The cases fall through from the rating given down: a rating outside
    // the table repairs nothing but the fire control itself.
    if (value > FC_HIGHEST_RATING || value < FC_LOWEST_RATING) {
        damaged = false;
        return;
    }
    if (value >= 3)
        capabilities |= FIRECONTROL_SHOW_DAMAGE;
    if (value >= 2)
        Repair(leadingReticle);
    if (value >= 1)
        capabilities |= FIRECONTROL_SHOW_ID;
    if (value >= 0)
        capabilities |= FIRECONTROL_SHOW_SPEED;
    if (value >= -1)
        capabilities |= FIRECONTROL_SHOW_DISTANCE;
    if (value >= -2)
        capabilities |= FIRECONTROL_LOCKING;
    if (value >= -3)
        Repair(weaponDisplay);
    if (value >= -4) {
        Repair(compass);
        Repair(speedometer);
    }
    if (value >= -5) {
        Repair(reticleManager);
        Repair(sniperReticle);
    }
    damaged = false;
}
