// The object flag word of every scene object: Game_Flags holds its bits 0
// to 31 and Render_Flags its bits 32 to 63. Every bit that a part of the
// game writes or reads is named here, once, so that a writer and a reader
// cannot pick different bits.
#pragma once

#include <cstdint>

// Game_Flags bits (bits 0 to 31 of the word).
constexpr uint32_t OBJ_FLAG_LIT = 1u << 0;
// The object may show specular highlights (a player's unit has it).
constexpr uint32_t OBJ_FLAG_SPECULAR = 1u << 1;
constexpr int OBJ_COEF_SHIFT = 2;
constexpr uint32_t OBJ_COEF_MASK = 7u << OBJ_COEF_SHIFT;
constexpr int OBJ_DAMAGE_SHIFT = 5;
constexpr uint32_t OBJ_DAMAGE_MASK = 0x3Fu << OBJ_DAMAGE_SHIFT;
constexpr int OBJ_LEVELS_SHIFT = 11;
constexpr uint32_t OBJ_LEVELS_MASK = 3u << OBJ_LEVELS_SHIFT;
constexpr int OBJ_LEVEL_SHIFT = 13;
constexpr uint32_t OBJ_LEVEL_MASK = 3u << OBJ_LEVEL_SHIFT;
// Hits do no damage: downed gears, a big object's pieces, an invincible unit.
constexpr uint32_t OBJ_FLAG_NO_DAMAGE = 1u << 15;
// Counts in the obstacle queries.
constexpr uint32_t OBJ_FLAG_OBSTACLE = 1u << 16;
constexpr uint32_t OBJ_FLAG_NETWORK = 1u << 17;
// The player's target: shown white on the tactical colouring.
constexpr uint32_t UNIT_FLAG_TARGETED = 1u << 18;
// The unit's lock warning: an enemy player holds a lock on it, or a guided
// missile locked on it flies; cleared while the unit waits to respawn.
constexpr uint32_t UNIT_FLAG_MISSILE_WARNING = 1u << 19;
// The unit's radar is active (which halves its stealth).
constexpr uint32_t UNIT_FLAG_ACTIVE_RADAR = 1u << 20;
// The sky, and the buildings, bridges and objects of the world file.
constexpr uint32_t SKY_OBJECT_FLAG = 1u << 28;

// Render_Flags bits (bit 32 + n of the word).
// Each side's 4-bit detection counter (bits 32 to 43): side s's from bit
// DETECTION_COUNTER_BITS x s.
constexpr int DETECTION_COUNTER_BITS = 4;
constexpr uint32_t DETECTION_COUNTER_MASK = 0xFu;
constexpr uint32_t DETECTION_COUNTERS_MASK = 0xFFFu;
// Each side's detected mark (bits 44 to 46): side s's at bit
// DETECTION_MARK_SHIFT + s.
constexpr int DETECTION_MARK_SHIFT = 12;
constexpr uint32_t RENDER_FLAGS_MARKED = 7u << DETECTION_MARK_SHIFT;
// The unit's ECM is on (bit 47).
constexpr uint32_t DETECTION_ECM_ON = 1u << 15;
// The object moved outside its physics or moves its parts: the collision
// code tests its parts anew (bit 48).
constexpr uint32_t RENDER_FLAG_MOVED = 1u << 16;
// A part of the object was hit (bit 49).
constexpr uint32_t RENDER_FLAG_PART_HIT = 1u << 17;
// Puts the object on the terrain's collision list when it enters the world
// (set for every object; cleared for kinds that do not collide); objects off
// that list are drawn from the display list instead (bit 50).
constexpr uint32_t OBJ_COLLISION_BIT = 1u << 18;
constexpr uint32_t RENDER_FLAG_DETAIL = 1u << 19;
constexpr uint32_t RENDER_FLAG_WINDOW = 1u << 21;
constexpr int RENDER_OWN_LAYER_SHIFT = 22;
constexpr uint32_t RENDER_OWN_LAYER_MASK = 3u << RENDER_OWN_LAYER_SHIFT;
constexpr int RENDER_PASSES_SHIFT = 24;
constexpr uint32_t RENDER_PASSES_MASK = 7u << RENDER_PASSES_SHIFT;
// The unit sleeps (bit 59).
constexpr uint32_t RENDER_FLAG_ASLEEP = 1u << 27;
// The object has spinning parts (bit 60).
constexpr uint32_t RENDER_FLAG_SPINNING = 1u << 28;
