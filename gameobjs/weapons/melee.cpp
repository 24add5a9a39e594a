// The fists and the blades: an attack animation per pull of the trigger, a
// contact object that follows the striking part and is armed by the
// animation's striking frame. Main thread only.
#include "gameobjs/weapons/melee.h"

#include <cstdio>

#include "gameobjs/entity/entity.h"
#include "gameobjs/vehicles/vehicle_walker.h"
#include "gameobjs/weapons/contact.h"
#include "gameobjs/weapons/damage.h"
#include "models/anim_manager.h"
#include "sound/c3dnoise.h"
#include "sound/jukebox.h"
#include "terrain/terrain.h"
#include "util/random.h"

namespace {

const char LEFT_HAND_PART[] = "LAD";
const char RIGHT_HAND_PART[] = "RAD";
const char SERVE_SOUND[] = "gersrvp1.wav";
const char HUM_SOUND[] = "wpnvaxl3.wav";
const char FISTS_NAME[] = "HAND";
constexpr float FISTS_RANGE = 1000.0f;
constexpr double FISTS_REACH = 3.0;
constexpr double SWORD_REACH = 2.0;
constexpr double AXE_REACH = 1.0;
constexpr int MELEE_DRAW_SPAN = 1000;
constexpr int PERK_BYTE_SHIFT = 24;   // the fourth perk byte
constexpr uint32_t CLOSE_COMBAT_PERK_SHIFT = 3, CLOSE_COMBAT_PERK_MASK = 3;
constexpr uint32_t TENTHS_PER_POINT = 10;

// A contact object that waits, ended, for the first sweep.
CHandOnGearsFace *Idle_Contact(Entity_Class *owner, double reach, DAMAGE_TYPE word)
{
    CHandOnGearsFace *hand = new CHandOnGearsFace(nullptr, owner, reach);
    hand->InstantDeath();
    // The contact carries its own damage word, so a weapon must settle its hit points before it
    // calls this.
    hand->SetHitPoints(word);
    return hand;
}

// Revives the contact and hands the terrain's projectile list a reference.
void Arm_Contact(CHandOnGearsFace *contact)
{
    if (!contact)
        return;
    contact->BackToLife();
    // The list's reference is separate from the weapon's, so the contact outlives its stay in the
    // list and can be armed again for the next attack.
    if (Terrain) {
        contact->Add_Ref();
        Terrain->AddToBulletList(contact, true, false);
    }
}

// Puts the contact at the centre of `part`'s world sphere.
void Follow_Part(CHandOnGearsFace *contact, Hierarchy_Object_Class *part)
{
    if (!contact || !part)
        return;
    const SPHERE *s = part->GetWorldSphere();
    contact->Transform.p[0] = s->x;
    contact->Transform.p[1] = s->y;
    contact->Transform.p[2] = s->z;
    // The sphere moves with the part but keeps the contact's own radius, so the reach does not
    // depend on the size of the hand or blade model.
    contact->SetWorldSphere(static_cast<float>(s->x), static_cast<float>(s->y), static_cast<float>(s->z),
                            static_cast<float>(contact->Get_bSphere().radius));
}

bool Overlay_Playing(Entity_Class *owner)
{
    // A missing owner or animation manager counts as nothing playing.
    Animation_Manager_Class *anims = owner ? owner->GetAnimationManager() : nullptr;
    return anims && anims->IsOverlayInProgress();
}

// While an attack plays nothing changes (false). Otherwise the sweep is
// over: the contact ends; true when the trigger asks for the next attack.
bool Ready_To_Attack(Entity_Class *owner, CHandOnGearsFace *contact, bool &sweep, bool triggered)
{
    // Returning before the contact is touched keeps a contact armed by Sweep_Callback alive until
    // the animation ends. After that it is ended on each idle step, whether or not the trigger is
    // held.
    if (Overlay_Playing(owner))
        return false;
    sweep = false;
    if (contact)
        contact->InstantDeath();
    return triggered;
}

// Queues the attack a fresh draw picks; returns its event.
int Queue_Attack(Entity_Class *owner)
{
    // The event is returned even when there is no animation manager to queue it.
    const int event = Melee_Attack_Event(Random());
    if (Animation_Manager_Class *anims = owner ? owner->GetAnimationManager() : nullptr)
        anims->Queue_Event(event, owner, false);
    return event;
}

bool Owner_Is_User(Entity_Class *owner)
{
    return owner && owner->IsUserControlled();
}

} // namespace

int Melee_Attack_Event(int draw)
{
    // The draw is cut to 16 signed bits and the remainder keeps its sign, so r runs from -999 to
    // 999. A draw of 1002 gives 2, the right strike; 40000 becomes -25536, then -536, whose two
    // low bits are clear, the heavy one. Evenly spread draws give about half left, a quarter right
    // and a quarter heavy.
    const int r = static_cast<int16_t>(draw) % MELEE_DRAW_SPAN;
    if (r & 1)
        return MELEE_EVENT_LEFT;
    if (r & 2)
        return MELEE_EVENT_RIGHT;
    return MELEE_EVENT_HEAVY;
}

uint32_t Fists_Amount(int size, uint32_t perkByte)
{
    // Bits 3 and 4 of the perk byte add 0 to 3 points. Size 2 with perk byte 0x10 gives 2 + 2 - 1
    // = 3 points, an amount of 30.
    const int points = size + static_cast<int>((perkByte >> CLOSE_COMBAT_PERK_SHIFT) & CLOSE_COMBAT_PERK_MASK) - 1;
    // Size 1 without the perk comes to 0 points. A negative sum must not reach the cast, where it
    // would become a huge unsigned amount.
    return points > 0 ? static_cast<uint32_t>(points) * TENTHS_PER_POINT : 0;
}

void Sweep_Callback(void *part)
{
    // The callback gets the animated part, so the unit is found at the root of its hierarchy. The
    // cast gives null when that root is not an entity, and the strike is then ignored.
    Entity_Class *unit =
        dynamic_cast<Entity_Class *>(static_cast<Hierarchy_Object_Class *>(Get_Root_Object(part)));
    if (!unit || !unit->GetWeaponRack())
        return;
    // The active weapon is counted from one, the weapons in the rack from zero.
    if (CWeapon *weapon = unit->GetWeapon(unit->GetActiveWeapon() - 1))
        weapon->SetSweep(true);
}

// --- Fists -------------------------------------------------------------------------

CHand2Hand::CHand2Hand(char *name, Entity_Class *owner_, char *, bool)
    : CWeapon(name), leftHand(nullptr), rightHand(nullptr), strikingPart(nullptr), contact(nullptr),
      serveSound(nullptr)
{
    // The base constructor used here takes just the name, so the fields needed from a definition
    // are set by hand; the definition argument is ignored.
    owner = owner_;
    maxRange = FISTS_RANGE;
    burst = 1;
    snprintf(weaponName, sizeof weaponName, "%s", FISTS_NAME);
    kind = WEAPON_KIND_BARE_HANDS;
    definitionValid = true;
    if (owner) {
        leftHand = owner->Find_Object(LEFT_HAND_PART);
        rightHand = owner->Find_Object(RIGHT_HAND_PART);
    }
    // Gives the contact a part to follow before the first attack has chosen one. It may be null,
    // which Follow_Part accepts.
    strikingPart = rightHand;
    // The top byte of the first perk word; without an owner there are no perks and the size counts
    // as 0.
    const uint32_t perkByte = owner ? owner->GetPerks()[0] >> PERK_BYTE_SHIFT : 0;
    const uint32_t amount = Fists_Amount(owner ? owner->GetSize() : 0, perkByte);
    // Must come before Idle_Contact, which copies these hit points into the contact.
    SetHitPoints(Damage_Set_Amount(Damage_From_Word(DAMAGE_FISTS), amount));
    contact = Idle_Contact(owner, FISTS_REACH, GetHitPoints());
    if (JukeBox)
        serveSound = JukeBox->ReserveSound(SERVE_SOUND, Owner_Is_User(owner));
}

CHand2Hand::~CHand2Hand()
{
    // Drops the weapon's own reference; the terrain's list may still hold another.
    if (contact)
        contact->Release();
    if (serveSound)
        serveSound->Release();
}

void CHand2Hand::SetSweep(bool on)
{
    // Reached from the striking frame, while the attack animation plays; PostSimulate ends the
    // sweep again once the animation is over.
    sweep = on;
    Arm_Contact(contact);
}

void CHand2Hand::PostSimulate(double dt)
{
    ResetFastTransform();
    // With neither hand found there is nothing to strike with, and no attack is started.
    if (!leftHand && !rightHand)
        return;
    // Done before the test for a running attack, so that the contact keeps up with the fist
    // throughout the animation.
    Follow_Part(contact, strikingPart);
    if (!Ready_To_Attack(owner, contact, sweep, triggered != 0))
        return;
    // The heavy strike uses the right hand too; the left hand serves the left strike alone.
    strikingPart = Queue_Attack(owner) == MELEE_EVENT_LEFT ? leftHand : rightHand;
    IncrementShotsStat();
    Hierarchy_Object_Class::PostSimulate(dt);
}

// --- Blades --------------------------------------------------------------------------

CBladeWeapon::CBladeWeapon(char *name, Entity_Class *owner_, char *definition, double reach)
    : CWeapon(name, owner_, definition, false), contact(nullptr), serveSound(nullptr), hum(nullptr), humPlaying(false)
{
    kind = WEAPON_KIND_MELEE;
    // Marks the definition's damage as a blade's. It comes before Idle_Contact so that the contact
    // gets the marked word.
    SetHitPoints(Damage_With_Kinds(CWeapon::GetHitPoints(), DAMAGE_BLADE));
    contact = Idle_Contact(owner, reach, CWeapon::GetHitPoints());
    if (!JukeBox)
        return;
    serveSound = JukeBox->ReserveSound(SERVE_SOUND, Owner_Is_User(owner));
    if (serveSound && owner)
        serveSound->AttachObject(owner, false);
    // For other units hum stays null, which is why each later use tests it.
    if (!Owner_Is_User(owner))
        return;
    hum = JukeBox->ReserveSound(HUM_SOUND, true);
    if (hum && owner)
        hum->AttachObject(owner, false);
}

CBladeWeapon::~CBladeWeapon()
{
    if (hum) {
        // Stopped before the reference is dropped, so that the hum does not run on after the blade
        // is gone.
        if (humPlaying && JukeBox)
            JukeBox->Stop(hum);
        hum->Release();
    }
    if (serveSound)
        serveSound->Release();
    if (contact)
        contact->Release();
}

void CBladeWeapon::SetSweep(bool on)
{
    sweep = on;
    Arm_Contact(contact);
}

void CBladeWeapon::Select()
{
    selected = 1;
    Trigger(false);
    // humPlaying keeps a repeated Select from starting the hum a second time.
    if (hum && !humPlaying && JukeBox)
        JukeBox->PlaySound(hum);
    humPlaying = hum != nullptr;
}

void CBladeWeapon::UnSelect()
{
    selected = 0;
    Trigger(false);
    if (hum && humPlaying && JukeBox)
        JukeBox->Stop(hum);
    humPlaying = false;
}

void CBladeWeapon::PostSimulate(double)
{
    ResetFastTransform();
    // The weapon object is itself the blade, so the contact follows the weapon's own world sphere.
    Follow_Part(contact, this);
    if (!Ready_To_Attack(owner, contact, sweep, triggered != 0))
        return;
    // The event is not needed here: the contact sits on the blade whichever strike is drawn.
    Queue_Attack(owner);
    IncrementShotsStat();
}

CStormBringer::CStormBringer(char *name, Entity_Class *owner, char *definition, bool)
    : CBladeWeapon(name, owner, definition, SWORD_REACH)
{}

CBattleAxe::CBattleAxe(char *name, Entity_Class *owner, char *definition, bool)
    : CBladeWeapon(name, owner, definition, AXE_REACH)
{}
