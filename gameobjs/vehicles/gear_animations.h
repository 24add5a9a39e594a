// The animation numbers of the walking gears: the controls (events) that
// the gear code queues on its animation manager, the script states it reads
// back, and the animation sets whose data carry its callbacks. The numbers
// are positions in the gears' animation script and set file, so the code
// and the data tools (animscript, animset) must agree on them: both take
// them from here. Plain constants, no dependencies; any thread.
#pragma once

// Controls 0 to 40, in the order of the script's control section.
enum Gear_Control : int {
    GEAR_CONTROL_NONE = 0,
    GEAR_CONTROL_IDLE = 1,
    GEAR_CONTROL_WALK = 2,
    GEAR_CONTROL_RUN = 3,
    GEAR_CONTROL_WALK_TO_SKATE = 4,
    GEAR_CONTROL_TURN = 5,
    GEAR_CONTROL_CROUCH = 6,     // one posture down (stand, crouch, kneel)
    GEAR_CONTROL_STAND_UP = 7,   // one posture up, or up from a fall
    GEAR_CONTROL_JUMP = 8,
    GEAR_CONTROL_JET_JUMP = 9,
    GEAR_CONTROL_SKATE_TO_WALK = 10,
    GEAR_CONTROL_PUNCH = 11,
    GEAR_CONTROL_PICK_UP_WEAPON = 12,
    GEAR_CONTROL_CHANGE_WEAPON = 13,
    GEAR_CONTROL_THROW_GRENADE = 14,
    GEAR_CONTROL_LIMP = 15,
    GEAR_CONTROL_SPACE_FLOAT = 16,
    GEAR_CONTROL_FALL_BACK = 17,    // a critical hit on side 0x1
    GEAR_CONTROL_FALL_FRONT = 18,   // a critical hit on side 0x2
    GEAR_CONTROL_KNOCKED_FRONT = 19,
    GEAR_CONTROL_KNOCKED_BACK = 20,
    // The melee weapons' strikes: left, right and heavy, each an attack
    // played over one arm (the weapons queue these numbers).
    GEAR_CONTROL_ATTACK_LEFT = 21,
    GEAR_CONTROL_ATTACK_RIGHT = 22,
    GEAR_CONTROL_ATTACK_HEAVY = 23,
    GEAR_CONTROL_HOLD_ONE_HAND = 24,   // the stance of the first weapon's type 0
    GEAR_CONTROL_HOLD_TWO_HANDS = 25,
    GEAR_CONTROL_HOLD_MELEE = 26,
    GEAR_CONTROL_HOLD_UNARMED = 27,
    GEAR_CONTROL_STOP_LIMPING = 28,
    GEAR_CONTROL_STAND = 29,
    GEAR_CONTROL_ON_FOOT = 30,        // the brain's move on foot at a walk; off the wheels
    GEAR_CONTROL_ON_FOOT_FAST = 31,   // the same while striding faster than a walk: a run
    GEAR_CONTROL_SKATE = 32,
    GEAR_CONTROL_HOVER = 33,
    GEAR_CONTROL_CROUCH_STILL = 34,
    GEAR_CONTROL_KNEEL_STILL = 35,
    GEAR_CONTROL_CROUCH_MOVE = 36,
    GEAR_CONTROL_KNEEL_MOVE = 37,
    GEAR_CONTROL_DIE = 38,
    GEAR_CONTROL_FIRE = 39,
    GEAR_CONTROL_CEASE_FIRE = 40,
    GEAR_CONTROL_COUNT = 41,
};

// The names the walker's own code reads the same numbers by.
enum : int {
    ANIMATION_EVENT_RAISE = GEAR_CONTROL_CROUCH,
    ANIMATION_EVENT_LOWER = GEAR_CONTROL_STAND_UP,
    ANIMATION_EVENT_JUMP = GEAR_CONTROL_LIMP,
    ANIMATION_EVENT_CROUCH = GEAR_CONTROL_FALL_BACK,
    ANIMATION_EVENT_PRONE = GEAR_CONTROL_FALL_FRONT,
    // The stance of the weapon in hand: one-handed, two-handed, melee, other.
    ANIMATION_EVENT_HOLD_FIRST = GEAR_CONTROL_HOLD_ONE_HAND,
    ANIMATION_EVENT_HOLD_LAST = GEAR_CONTROL_HOLD_UNARMED,
    ANIMATION_EVENT_STAND = GEAR_CONTROL_STAND,
    ANIMATION_EVENT_OFF_WHEELS = GEAR_CONTROL_ON_FOOT,
    ANIMATION_EVENT_ON_WHEELS = GEAR_CONTROL_SKATE,
    ANIMATION_EVENT_CROUCH_STILL = GEAR_CONTROL_CROUCH_STILL,
    ANIMATION_EVENT_PRONE_STILL = GEAR_CONTROL_KNEEL_STILL,
};

// Script states: four weapon stances of 37 states each (state n, n + 37,
// n + 74 and n + 111 are the same posture), then the unarmed extras up to
// 159; the idle state of every machine is 32767.
enum : int {
    GEAR_STANCE_STATES = 37,
    GEAR_STANCES = 4,
    GEAR_ANIM_STATE_STAND = 0,
    GEAR_ANIM_STATE_WALK = 1,
    GEAR_ANIM_STATE_RUN = 2,
    GEAR_ANIM_STATE_CROUCH = 3,
    GEAR_ANIM_STATE_KNEEL = 4,
    GEAR_ANIM_STATE_SKATE = 9,
    GEAR_ANIM_STATE_JUMP = 13,
    GEAR_ANIM_STATE_JET_JUMP = 16,
    GEAR_ANIM_STATE_THROW = 22,
    GEAR_ANIM_STATE_LAST = 159,
    // The attacks, overlays on one arm: the machine returns at once to the
    // state it left while the arm plays the strike.
    GEAR_ANIM_STATE_ATTACK_LEFT = 160,
    GEAR_ANIM_STATE_ATTACK_RIGHT = 161,
    GEAR_ANIM_STATE_ATTACK_HEAVY = 162,
    // Floating free in space, one state per stance in stance order; the
    // space float control leads there from every living state.
    GEAR_ANIM_STATE_SPACE_FLOAT = 163,
    GEAR_ANIM_STATE_IDLE = 32767,
};

// The posture of a state, whatever its stance (0 to 36); the idle state and
// numbers outside the stances give -1.
constexpr int Gear_Posture(int state)
{
    return state >= 0 && state < GEAR_STANCES * GEAR_STANCE_STATES ? state % GEAR_STANCE_STATES : -1;
}

// Animation sets that carry the gear's callbacks (the first of each group;
// the others are listed where the callbacks are hung).
enum : int {
    GEAR_ANIMATION_COUNT = 81,
    // The strikes of the attacks (the sets whose arm data carry the melee
    // weapons' striking frame).
    GEAR_ANIMATION_ATTACK_LEFT = 78,
    GEAR_ANIMATION_ATTACK_RIGHT = 79,
    GEAR_ANIMATION_ATTACK_HEAVY = 69,
};

// Bits of the walker's animation-flags byte as a gear uses them: what the
// owner's machine sends so that remote copies take the same postures.
enum : unsigned char {
    GEAR_FLAG_WHEELS = 1u << 0,
    GEAR_FLAG_CROUCH = 1u << 1,
    GEAR_FLAG_KNEEL = 1u << 2,
    GEAR_FLAG_LIMP_A = 1u << 3,
    GEAR_FLAG_LIMP = 1u << 4,
    GEAR_FLAG_ON_BACK = 1u << 5,
    GEAR_FLAG_ON_FRONT = 1u << 6,
};
