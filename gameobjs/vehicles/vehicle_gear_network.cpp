// A piloted gear on the network: what it adds to the walker's state packet
// (a clean flags word, its wheel and fall bits in the animation flags, the
// side of the flag it carries) and the replay on a remote copy of the
// animation flags its owner sends.
#include <ctime>

#include "gameobjs/vehicles/gear_animations.h"
#include "gameobjs/vehicles/vehicle_state.h"
#include "gameobjs/vehicles/vehicle_walker.h"
#include "gameobjs/world/capture_flag.h"
#include "host/net_packet.h"
#include "models/anim_manager.h"

namespace {

// A gear counts as standing when none of these four bits is set; no bit says "standing" by itself.
constexpr uint8_t GEAR_FLAG_POSTURES = GEAR_FLAG_CROUCH | GEAR_FLAG_KNEEL | GEAR_FLAG_ON_BACK | GEAR_FLAG_ON_FRONT;
// The byte of the state packet holding the carried flag's side.
constexpr int GEAR_PACKET_FLAG_SIDE = 214;
// A remote copy changes its wheels at most once a second.
constexpr long GEAR_WHEEL_CHANGE_WAIT = 1;
constexpr float GEAR_STANCE_STANDING = 0.15f;
constexpr float GEAR_STANCE_LOW = 0.4f;

}  // namespace

// Runs on the owner's side. The wheel and fall bits are worked out afresh from IsOnWheel and
// fallState and stored back in animationFlags before the walker's version is called, so whatever
// that call reads from the member is current.
void CGear::CreateDataPacket(packet *p, double time, bool b, int *n, float f)
{
    if (!p)
        return;
    Packet_Put_U16(*p, DATA_FLAGS, 0);
    uint8_t flags = animationFlags;
    flags = IsOnWheel() ? (flags | GEAR_FLAG_WHEELS) : (flags & ~GEAR_FLAG_WHEELS);
    // Both fall bits go first and at most one comes back, so a gear that has got up, or rolled
    // from back to front, does not keep the old one.
    flags &= static_cast<uint8_t>(~(GEAR_FLAG_ON_BACK | GEAR_FLAG_ON_FRONT));
    if (fallState == 1)
        flags |= GEAR_FLAG_ON_BACK;
    else if (fallState == 2)
        flags |= GEAR_FLAG_ON_FRONT;
    animationFlags = flags;
    CFlag_Class *carried = GetFlag();
    Packet_Put_U8(*p, GEAR_PACKET_FLAG_SIDE, carried ? static_cast<uint8_t>(carried->GetSide()) : 0);
    Biped_Gear_Class::CreateDataPacket(p, time, b, n, f);
}

void CGear::Network_Process_Animation(unsigned char flags, float)
{
    Process_Animation_Flags(flags, static_cast<long>(std::time(nullptr)));
}

// Acts on differences between the sent flags F and the local flags A. A is a reference to the
// member, so each test sees what the earlier branches changed. A wheel change refused by the timer
// leaves the wheel bit as it was, and a later packet with the same flags tries again.
void CGear::Process_Animation_Flags(uint8_t F, long now)
{
    uint8_t &A = animationFlags;
    if (F == A)
        return;
    // Zero means no change so far. Times are whole seconds and the test is strict: after a change
    // at 100, one at 101 is refused and one at 102 is accepted.
    const bool wheelTimeOk = wheelChangeTime == 0 || now - wheelChangeTime > GEAR_WHEEL_CHANGE_WAIT;
    if ((F & GEAR_FLAG_WHEELS) && !(A & GEAR_FLAG_WHEELS) && wheelTimeOk) {
        NetworkSetEvent(GEAR_CONTROL_SKATE, false);
        WheelMode(true);
        maxSpeed = static_cast<float>(movement2 * MOVEMENT_TO_SPEED);
        wheelChangeTime = now;
    } else if (!(F & GEAR_FLAG_WHEELS) && (A & GEAR_FLAG_WHEELS) && wheelTimeOk) {
        NetworkSetEvent(GEAR_CONTROL_ON_FOOT, false);
        WheelMode(false);
        maxSpeed = static_cast<float>(movement1 * MOVEMENT_TO_SPEED);
        wheelChangeTime = now;
    }
    if ((F & GEAR_FLAG_LIMP) && !(A & GEAR_FLAG_LIMP)) {
        NetworkSetEvent(GEAR_CONTROL_LIMP, true);
        A |= GEAR_FLAG_LIMP;
    }
    // Losing either bit ends the limp and clears both, so the same flags arriving again do not
    // repeat the stop.
    if ((!(F & GEAR_FLAG_LIMP_A) && (A & GEAR_FLAG_LIMP_A)) || (!(F & GEAR_FLAG_LIMP) && (A & GEAR_FLAG_LIMP))) {
        NetworkSetEvent(GEAR_CONTROL_STOP_LIMPING, true);
        A &= static_cast<uint8_t>(~(GEAR_FLAG_LIMP_A | GEAR_FLAG_LIMP));
    }
    // Copies from F the bits in the mask and leaves the others in A alone. With A crouching and F
    // kneeling, the crouch and kneel mask clears the one and sets the other.
    auto take_postures = [&](uint8_t which) { A = static_cast<uint8_t>((A & ~which) | (F & which)); };
    if ((F & GEAR_FLAG_CROUCH) && !(A & GEAR_FLAG_CROUCH)) {
        NetworkSetEvent(GEAR_CONTROL_CROUCH_STILL, true);
        take_postures(GEAR_FLAG_CROUCH | GEAR_FLAG_KNEEL);
    }
    if ((F & GEAR_FLAG_KNEEL) && !(A & GEAR_FLAG_KNEEL)) {
        NetworkSetEvent(GEAR_CONTROL_KNEEL_STILL, true);
        take_postures(GEAR_FLAG_CROUCH | GEAR_FLAG_KNEEL);
    }
    if (!(F & GEAR_FLAG_POSTURES) && (A & GEAR_FLAG_POSTURES)) {
        NetworkSetEvent(GEAR_CONTROL_STAND, true);
        Set_Stance(GEAR_STANCE_STANDING);
        take_postures(GEAR_FLAG_POSTURES);
    }
    if ((F & GEAR_FLAG_ON_FRONT) && !(A & GEAR_FLAG_ON_FRONT)) {
        NetworkSetEvent(GEAR_CONTROL_FALL_FRONT, true);
        Set_Stance(GEAR_STANCE_LOW);
        take_postures(GEAR_FLAG_ON_BACK | GEAR_FLAG_ON_FRONT);
    }
    if ((F & GEAR_FLAG_ON_BACK) && !(A & GEAR_FLAG_ON_BACK)) {
        NetworkSetEvent(GEAR_CONTROL_FALL_BACK, true);
        Set_Stance(GEAR_STANCE_LOW);
        take_postures(GEAR_FLAG_ON_BACK | GEAR_FLAG_ON_FRONT);
    }
}
