// The surface quality table: the few kinds of ground a map is made of, each
// with a friction factor for the vehicle physics, a damage value, a
// movement cost, flags, a colour, a dust colour and dust index, and a sound.
// Every terrain sample carries a surface index (its attribute bits 8-10);
// the table turns it into the surface's record. The world makes one table,
// "SurfQua", and fills it from the "Surfaces" block of its world file (text
// or binary); physics, AI, particles and sound look surfaces up by position
// through Get_Surface_Info and Get_Surface_Color. Main thread.
#pragma once

#include "math3d/plane.h"
#include "util/metaclass.h"

#include <cstdint>
#include <cstdio>

constexpr int SURFACE_TABLE_SIZE = 32;
constexpr int SURFACE_TABLE_LIMIT = 31;   // addEntry keeps count + 1 at most this
constexpr int SURFACE_NAME_SIZE = 32;
constexpr uint32_t SURFACE_NO_DUST_COLOUR = 0xFFFFFFFFu;

// The tokens of the surface block (keyword table and binary records).
enum Surface_Token {
    SURFACE_END = 1,
    SURFACE_OPEN = 2,
    SURFACE_BLOCK = 210,
    SURFACE_NUM_ENTRIES = 211,
    SURFACE_INDEX = 212,
    SURFACE_COLOR = 213,
    SURFACE_NAME = 214,
    SURFACE_FRICTION = 215,
    SURFACE_DAMAGE = 216,
    SURFACE_FLAGS = 339,
    SURFACE_MOVEMENT_COST = 340,
    SURFACE_WAVE_FILE = 341,
    SURFACE_DUST_COLOR = 342,
    SURFACE_DUST_INDEX = 357,
};

// What the lookups return: the entry's fields from friction on.
struct TSurfaceInfo {
    float friction;
    int32_t damage;
    float movementCost;
    int32_t flags;
    uint8_t dustColor[3];
    CMetaClass *waveSound;     // one reference, owned by the table's entry
    uint32_t dustColorWord;    // first | second << 8 | third << 16; all ones when none was given
    uint8_t dustIndex;
};

struct TSurface {
    int32_t index;
    char name[SURFACE_NAME_SIZE];
    uint8_t color[3];
    TSurfaceInfo info;
};

// The juke box's reservation of a surface's sound by name (a sound object,
// one reference for the caller), set by the sound system when it exists;
// until then surfaces have no sound.
extern CMetaClass *(*Surface_Reserve_Sound)(const char *name);

class TSurfaceQualityTable : public CMetaClass {
public:
    explicit TSurfaceQualityTable(const char *name);
    ~TSurfaceQualityTable() override;

    // The text block after the word "Surfaces"; false for a null file.
    virtual bool Load(FILE *file);
    // The binary block at *cursor (checksum, length, tokens) within `end`;
    // false, cursor unchanged, when the checksum fails or the block does
    // not fit.
    virtual bool Load(const char **cursor, const char *end);
    virtual bool LoadEntry(FILE *file, TSurface *entry);
    virtual bool Save(FILE *file);
    virtual bool SaveEntry(FILE *file, TSurface *entry);
    // The stand-alone text file named after the table ("#SurfaceQuality",
    // "NumEntries=", then index, "RGB=", name and the friction and damage
    // block of each entry). Load answers 0 for another first or second line
    // or an entry that does not read (the entries read before it stay).
    int Save() override;
    int Load() override;

    // Clamped into the entries in use (an empty table answers entry 0).
    TSurface *operator[](int i);
    TSurface *operator[](const char *name);
    int getNumEntries() const { return count; }
    TSurface *getEntries() { return entries; }
    bool addEntry(TSurface *s);
    void DefaultTable();

    static float Compute_Movement_Cost(const TSurfaceInfo *info) { return info->damage * 5.0f - info->friction; }

private:
    int32_t count;
    TSurface entries[SURFACE_TABLE_SIZE];
};

// The world's table; null outside a mission (set by the world).
extern TSurfaceQualityTable *SurfaceQualityTable;

// The record of the surface under (x, z); null without a terrain or table.
TSurfaceInfo *Get_Surface_Info(double x, double z);
// The surface under a point: the default record and an upward plane when
// the point is more than 0.1 above the ground (or there is no terrain or
// table), else the ground's record, `plane` the ground's plane.
TSurfaceInfo Get_Surface_Info(double x, double y, double z, Plane_Class &plane);
void Get_Surface_Color(double x, double y, double z, unsigned char &c0, unsigned char &c1, unsigned char &c2);
