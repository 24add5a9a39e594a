// The particle data files: four kinds of fixed-size records, one file each,
// that say how a particle looks and moves (".ptl"), how an emitter releases
// particles (".emt"), which flow a velocity field carries (".vf") and which
// emitters and fields make up a named effect (".ped"). Records are kept in
// memory in their file layout; the slots that hold references there (a
// particle record's material, a field record's grid, an effect record's
// resolved records) hold 32-bit handles into the engine's psHANDLE_TABLE
// (0 for none). Files are decoded and encoded field by field, little-endian;
// the tool that writes our data uses the same encoders. Main thread only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "math3d/vector3d.h"

enum {
    PS_NAME_SIZE = 256,
    PS_TABLE_SIZE = 256,   // entries of every over-life table
    PS_MAX_FRAMES = 16,
    PS_MAX_EFFECT_EMITTERS = 16,
    PS_MAX_EFFECT_FIELDS = 4,
    PS_TEXTURE_NAME_USED = 127,   // characters of a texture name that count
    PS_GRID_SIDE = 16,
    PS_GRID_CELLS = PS_GRID_SIDE * PS_GRID_SIDE * PS_GRID_SIDE,
};

// Particle record flags.
enum : uint32_t {
    PS_PARTICLE_DRAG = 0x1,
    PS_PARTICLE_GRAVITY = 0x2,
    PS_PARTICLE_ADDITIVE = 0x100,
    PS_MASK_WIND = 0x80000000u,   // in the field mask: the wind update
};

// Render kinds of a particle record.
enum {
    PS_RENDER_SQUARE = 0,
    PS_RENDER_TINTED = 1,
    PS_RENDER_TRAIL = 2,
    PS_RENDER_GROWING = 3,
    PS_RENDER_FLAT = 4,
    PS_RENDER_ON_WATER = 5,
    PS_RENDER_BUBBLE = 6,
    PS_RENDER_ABOVE_WATER = 8,
    PS_RENDER_TINTED_TRAIL = 9,
    PS_RENDER_MUZZLE_FLASH = 10,
    PS_RENDER_ANIMATED = 11,
};

// Emitter record flags (first and second flag bytes).
enum : uint8_t {
    PS_EMITTER_INHERIT = 0x02,
    PS_EMITTER_LOOP = 0x10,
    PS_EMITTER_GRAVITY = 0x20,
    PS_EMITTER_DRAG = 0x80,
    PS_EMITTER_FREE_FLIGHT = 0x01,   // second byte
};
enum { PS_SHAPE_POINT = 0, PS_SHAPE_CONE = 1, PS_SHAPE_HEMISPHERE = 2 };

// Velocity-field record flags and shapes.
enum : uint8_t { PS_FIELD_LOOP = 0x10 };
enum { PS_FIELD_SHELL = 0, PS_FIELD_VORTEX = 1, PS_FIELD_TOROID = 2, PS_FIELD_TURBULENCE = 3 };

struct tagpsUV {
    float u, v;
};

struct tagpsPARTICLE_DATA {
    char name[PS_NAME_SIZE];
    float lifeBase;
    float lifeRandom;
    uint32_t flags;
    uint32_t unused268;
    float drag;
    float gravity;   // times 9.8 once loaded
    char texture[PS_NAME_SIZE];
    uint32_t material;   // handle of the record's FACE_MATERIAL
    tagpsUV frames[PS_MAX_FRAMES];
    float du, dv;
    int32_t frameCount;
    int32_t renderKind;
    union {
        float red[PS_TABLE_SIZE];   // in the file
        uint32_t colour[PS_TABLE_SIZE];   // packed once loaded
    };
    float green[PS_TABLE_SIZE];
    float blue[PS_TABLE_SIZE];
    float alpha[PS_TABLE_SIZE];
    float unused4780[PS_TABLE_SIZE];
    float size[PS_TABLE_SIZE];   // a diameter in the file, a half-width loaded
    uint32_t fieldMask;
    float animationSpeed;
};
static_assert(sizeof(tagpsPARTICLE_DATA) == 6836, "particle record is 6836 bytes");
static_assert(offsetof(tagpsPARTICLE_DATA, lifeBase) == 256, "");
static_assert(offsetof(tagpsPARTICLE_DATA, lifeRandom) == 260, "");
static_assert(offsetof(tagpsPARTICLE_DATA, flags) == 264, "");
static_assert(offsetof(tagpsPARTICLE_DATA, drag) == 272, "");
static_assert(offsetof(tagpsPARTICLE_DATA, gravity) == 276, "");
static_assert(offsetof(tagpsPARTICLE_DATA, texture) == 280, "");
static_assert(offsetof(tagpsPARTICLE_DATA, material) == 536, "");
static_assert(offsetof(tagpsPARTICLE_DATA, frames) == 540, "");
static_assert(offsetof(tagpsPARTICLE_DATA, du) == 668, "");
static_assert(offsetof(tagpsPARTICLE_DATA, dv) == 672, "");
static_assert(offsetof(tagpsPARTICLE_DATA, frameCount) == 676, "");
static_assert(offsetof(tagpsPARTICLE_DATA, renderKind) == 680, "");
static_assert(offsetof(tagpsPARTICLE_DATA, red) == 684, "");
static_assert(offsetof(tagpsPARTICLE_DATA, green) == 1708, "");
static_assert(offsetof(tagpsPARTICLE_DATA, blue) == 2732, "");
static_assert(offsetof(tagpsPARTICLE_DATA, alpha) == 3756, "");
static_assert(offsetof(tagpsPARTICLE_DATA, unused4780) == 4780, "");
static_assert(offsetof(tagpsPARTICLE_DATA, size) == 5804, "");
static_assert(offsetof(tagpsPARTICLE_DATA, fieldMask) == 6828, "");
static_assert(offsetof(tagpsPARTICLE_DATA, animationSpeed) == 6832, "");

struct tagpsEMITTER_DATA {
    char name[PS_NAME_SIZE];
    uint8_t flags;
    uint8_t flags2;
    uint8_t unused258[2];
    int32_t shape;
    float drag;
    float lifeBase;
    float lifeRandom;
    uint32_t maxParticles;
    float speedBase;
    float speedRandom;
    float coneAngle;
    float radius;
    float release[PS_TABLE_SIZE];   // particles per whole life
    float sizeScale[PS_TABLE_SIZE];
};
static_assert(sizeof(tagpsEMITTER_DATA) == 2344, "emitter record is 2344 bytes");
static_assert(offsetof(tagpsEMITTER_DATA, flags) == 256, "");
static_assert(offsetof(tagpsEMITTER_DATA, flags2) == 257, "");
static_assert(offsetof(tagpsEMITTER_DATA, shape) == 260, "");
static_assert(offsetof(tagpsEMITTER_DATA, drag) == 264, "");
static_assert(offsetof(tagpsEMITTER_DATA, lifeBase) == 268, "");
static_assert(offsetof(tagpsEMITTER_DATA, lifeRandom) == 272, "");
static_assert(offsetof(tagpsEMITTER_DATA, maxParticles) == 276, "");
static_assert(offsetof(tagpsEMITTER_DATA, speedBase) == 280, "");
static_assert(offsetof(tagpsEMITTER_DATA, speedRandom) == 284, "");
static_assert(offsetof(tagpsEMITTER_DATA, coneAngle) == 288, "");
static_assert(offsetof(tagpsEMITTER_DATA, radius) == 292, "");
static_assert(offsetof(tagpsEMITTER_DATA, release) == 296, "");
static_assert(offsetof(tagpsEMITTER_DATA, sizeScale) == 1320, "");

struct tagpsVELOCITY_FIELD_DATA {
    char name[PS_NAME_SIZE];
    uint8_t flags;
    uint8_t unused257[3];
    float life;
    int32_t shape;
    uint32_t grid;   // handle of the record's psVELOCITY_GRID
    float extentX[PS_TABLE_SIZE];
    float extentY[PS_TABLE_SIZE];
    float extentZ[PS_TABLE_SIZE];
    float offsetY[PS_TABLE_SIZE];
    float strength[PS_TABLE_SIZE];
    uint32_t mask;
};
static_assert(sizeof(tagpsVELOCITY_FIELD_DATA) == 5396, "velocity-field record is 5396 bytes");
static_assert(offsetof(tagpsVELOCITY_FIELD_DATA, flags) == 256, "");
static_assert(offsetof(tagpsVELOCITY_FIELD_DATA, life) == 260, "");
static_assert(offsetof(tagpsVELOCITY_FIELD_DATA, shape) == 264, "");
static_assert(offsetof(tagpsVELOCITY_FIELD_DATA, grid) == 268, "");
static_assert(offsetof(tagpsVELOCITY_FIELD_DATA, extentX) == 272, "");
static_assert(offsetof(tagpsVELOCITY_FIELD_DATA, extentY) == 1296, "");
static_assert(offsetof(tagpsVELOCITY_FIELD_DATA, extentZ) == 2320, "");
static_assert(offsetof(tagpsVELOCITY_FIELD_DATA, offsetY) == 3344, "");
static_assert(offsetof(tagpsVELOCITY_FIELD_DATA, strength) == 4368, "");
static_assert(offsetof(tagpsVELOCITY_FIELD_DATA, mask) == 5392, "");

struct tagpsPE_EMITTER_ENTRY {
    char emitterName[PS_NAME_SIZE];
    char particleName[PS_NAME_SIZE];
    int32_t attach;
    float scaleBase;
    float scaleRandom;
    float speedBase;
    float speedRandom;
    float coneAngle;
};
static_assert(sizeof(tagpsPE_EMITTER_ENTRY) == 536, "effect emitter entry is 536 bytes");
static_assert(offsetof(tagpsPE_EMITTER_ENTRY, attach) == 512, "");
static_assert(offsetof(tagpsPE_EMITTER_ENTRY, coneAngle) == 532, "");

struct tagpsPE_FIELD_ENTRY {
    char name[PS_NAME_SIZE];
    float scale;
};
static_assert(sizeof(tagpsPE_FIELD_ENTRY) == 260, "effect field entry is 260 bytes");

struct tagpsPE_DATA {
    char name[PS_NAME_SIZE];
    int32_t emitterCount;
    tagpsPE_EMITTER_ENTRY emitters[PS_MAX_EFFECT_EMITTERS];
    int32_t fieldCount;
    tagpsPE_FIELD_ENTRY fields[PS_MAX_EFFECT_FIELDS];
    // Resolved at load, memory only: handles of the named records.
    uint32_t emitterData[PS_MAX_EFFECT_EMITTERS];
    uint32_t particleData[PS_MAX_EFFECT_EMITTERS];
    uint32_t fieldData[PS_MAX_EFFECT_FIELDS];
};
enum { PS_EFFECT_FILE_SIZE = 9880 };
static_assert(sizeof(tagpsPE_DATA) == 10024, "effect record is 10024 bytes in memory");
static_assert(offsetof(tagpsPE_DATA, emitterCount) == 256, "");
static_assert(offsetof(tagpsPE_DATA, emitters) == 260, "");
static_assert(offsetof(tagpsPE_DATA, fieldCount) == 8836, "");
static_assert(offsetof(tagpsPE_DATA, fields) == 8840, "");
static_assert(offsetof(tagpsPE_DATA, emitterData) == PS_EFFECT_FILE_SIZE, "");
static_assert(offsetof(tagpsPE_DATA, particleData) == 9944, "");
static_assert(offsetof(tagpsPE_DATA, fieldData) == 10008, "");

// The flow of a velocity-field record: cell (x, y, z) at z*256 + y*16 + x.
struct psVELOCITY_GRID {
    LONG_VECTOR_3D cells[PS_GRID_CELLS];
};

// Handles for the reference slots of the records: an index + 1 into a table
// the engine owns. A removed entry's slot is not reused before Clear, so a
// stale handle finds null, never another object.
class psHANDLE_TABLE {
public:
    uint32_t Add(void *object);
    void *Get(uint32_t handle) const;
    void Remove(uint32_t handle);
    void Clear() { slots.clear(); }

private:
    std::vector<void *> slots;
};

// Names are char fields: one without its terminating zero ends at the field.
bool psNameEquals(const char *field, const char *name);

// The record decoders (a byte span of at least the record's file size) and
// encoders (exactly the file size). The decoders copy what the file says;
// the load fix-ups (colour packing, halved sizes, gravity) come after.
bool psDecodeParticleData(const uint8_t *bytes, size_t size, tagpsPARTICLE_DATA &out);
bool psDecodeEmitterData(const uint8_t *bytes, size_t size, tagpsEMITTER_DATA &out);
bool psDecodeVelocityFieldData(const uint8_t *bytes, size_t size, tagpsVELOCITY_FIELD_DATA &out);
bool psDecodeEffectData(const uint8_t *bytes, size_t size, tagpsPE_DATA &out);
void psEncodeParticleData(const tagpsPARTICLE_DATA &in, uint8_t out[sizeof(tagpsPARTICLE_DATA)]);
void psEncodeEmitterData(const tagpsEMITTER_DATA &in, uint8_t out[sizeof(tagpsEMITTER_DATA)]);
void psEncodeVelocityFieldData(const tagpsVELOCITY_FIELD_DATA &in, uint8_t out[sizeof(tagpsVELOCITY_FIELD_DATA)]);
void psEncodeEffectData(const tagpsPE_DATA &in, uint8_t out[PS_EFFECT_FILE_SIZE]);

// The load fix-ups of a particle record: colours packed (each channel times
// 255, rounded toward zero), sizes halved, kind 0 with several frames made
// 11, gravity times 9.8, kind 10 for the file "muzzle_flash.ptl" (any case).
void psPrepareParticleData(tagpsPARTICLE_DATA &record, const char *fileName);

// "particle system/low/", "med/" or "hi/" by the particle detail.
const char *_psGetBasePath();
const char *psBasePathForDetail(int detail);

// Reads one record file of folder + file (a short file leaves the rest of
// the record zero); null when it cannot be opened, or when it holds a
// number that is not finite (logged, and *malformed set). Particle and field records get their
// material and grid, registered in `table`.
tagpsPARTICLE_DATA *_LoadParticleDataFromFile(const char *folder, const char *file, psHANDLE_TABLE &table,
                                              bool *malformed = nullptr);
tagpsEMITTER_DATA *_LoadEmitterDataFromFile(const char *folder, const char *file, bool *malformed = nullptr);
tagpsVELOCITY_FIELD_DATA *_LoadVelocityFieldDataFromFile(const char *folder, const char *file, psHANDLE_TABLE &table,
                                                         bool *malformed = nullptr);
tagpsPE_DATA *_LoadParticleEffectDataFromFile(const char *folder, const char *file, bool *malformed = nullptr);
