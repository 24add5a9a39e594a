// Fences: a scenery unit with posts (model parts hp1, hp2 and hp3) between
// which electric bolts run in four horizontal rows. A cycle of 8 seconds is
// cut into 16 time slots, each naming the rows that fire when the cycle
// passes it. CFence keeps the posts and the rhythm; ElectricFence makes the
// bolts. The world-file commands below tune every fence made after them.
// Main thread.
#pragma once

#include <cstdint>

#include "effects/bolt.h"
#include "gameobjs/entity/entity.h"

constexpr int FENCE_TIME_SLOTS = 16;
constexpr int ELECFENCE_ROWS = 4;

// One time slot's row mask.
class CTimeSlot {
public:
    explicit CTimeSlot(uint32_t mask = 0) : mask(mask) {}
    uint32_t GetMask() const { return mask; }

private:
    uint32_t mask;
};

class CFence : public Entity_Class {
public:
    CFence(char *name, bool userControlled, char *buffer, char **buffers);
    CFence();
    ~CFence() override;

    // Fires the rows of the slots the cycle passed this frame.
    void PostSimulate(double dt) override;
    virtual void InitializeRow(int row) = 0;

    // `dir` := the unit direction from post A to post B; the distance
    // between them (dir zero for 0.01 or less).
    float FenceVector(Vector_3D_Class &dir);

    const Vector_3D_Class &GetPostA() const { return postA; }
    const Vector_3D_Class &GetPostB() const { return postB; }
    float GetFenceHeight() const { return fenceHeight; }
    float GetTimeCycle() const { return m_TimeCycle; }
    float GetCurrentCycle() const { return m_CurrentCycle; }
    uint32_t GetSlotMask(int slot) const { return slot >= 0 && slot < FENCE_TIME_SLOTS ? slotMasks[slot] : 0; }

protected:
    // Mobile (drawn from the display list) and run every frame.
    void Mark_Running();

    Vector_3D_Class postA;
    Vector_3D_Class postB;
    float fenceHeight;
    float rowCount;
    uint32_t slotMasks[FENCE_TIME_SLOTS];
    uint32_t lastMask;
    float m_TimeCycle;
    float m_CurrentCycle;
};

class ElectricFence : public CFence {
public:
    ElectricFence(char *name, bool userControlled, char *buffer, char **buffers);
    ElectricFence();
    ~ElectricFence() override;

    void Simulate(double dt) override;
    void Submit_Geometry(Matrix_3D_Class &m, Camera_Class &camera) override;
    using CFence::Submit_Geometry;
    bool Submit_Display_Geometry(Matrix_3D_Class &m, Camera_Class &camera) override;
    void InitializeRow(int row) override;

    void ElectricInitialize();
    const BOLT &GetBolt(int row) const { return bolts[row]; }

private:
    void Make_Material();
    void Submit_Bolts(Camera_Class &camera);

    float boltOffsets[BOLT_OFFSET_TABLE_SIZE];   // the rows' shared jitter, set up once
    FACE_MATERIAL *boltMaterial;
    BOLT bolts[ELECFENCE_ROWS];
    bool boltsSubmitted;   // this draw's bolts went out with the fence's own part
};

// The slot masks new electric fences copy.
extern uint32_t globaltimeslot[FENCE_TIME_SLOTS];

// Tunables of the electric fences made after they change.
extern float ELECFENCE_MAX_AXIS_DEVIATION;
extern float ELECFENCE_SPACING;
extern float ELECFENCE_RENDER_RADIUS;
extern float ELECFENCE_SUB_VARIATION;
extern int32_t ELECFENCE_SUBDIVISIONS;
extern float ELECFENCE_LIFETIME;
extern float ELECFENCE_LIFEVARIATION;
extern float ELECFENCE_JAGGIES;
extern float ELECFENCE_HEIGHT;
extern float ELECFENCE_TIME_CYCLE;

// Their setters: one number read from `text` (" %f"), plus 0.000001.
void ElecFenc_MAX_AXIS_DEVIATION(int, char *text);
void ElecFenc_SPACING(int, char *text);
void ElecFenc_RENDER_RADIUS(int, char *text);
void ElecFenc_SUB_VARIATION(int, char *text);
void ElecFenc_SUBDIVISIONS(int, char *text);
void ElecFenc_LIFETIME(int, char *text);
void ElecFenc_LIFEVARIATION(int, char *text);
void ElecFenc_JAGGIES(int, char *text);
void ElecFenc_HEIGHT(int, char *text);
void ElecFenc_TIME_CYCLE(int, char *text);
// "slot mask": stores the mask of slot 0 .. 15 in globaltimeslot.
void ElecFence_TimeSlot(int, char *text);
