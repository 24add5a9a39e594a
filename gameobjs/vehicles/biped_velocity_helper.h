// Biped_Velocity_Helper_Class: the velocity node of a walking gear, an
// invisible part "Vel_Node" between the gear and its model's root part. The
// walker makes it when it is built and keeps it as its first child. The
// gear's walking animation stores the root's displacement of the frame in
// it, and at two phases of the walking cycle it plays the step sound of the
// ground under the gear (placed at the stepping foot) and asks the gear for
// its dust puff or water splash. Main thread only.
#pragma once

#include "math3d/vector3d.h"
#include "models/hierobj.h"

class Biped_Gear_Class;

class Biped_Velocity_Helper_Class : public Hierarchy_Object_Class {
public:
    // Inserted under `gear` above its model root (when it has one); it
    // carries a copy of the gear's bounding sphere. The gear's child link
    // holds the node's one reference.
    explicit Biped_Velocity_Helper_Class(Hierarchy_Object_Class *gear);

    // The two foot phases (fractions of the walking cycle), smaller first.
    void SetFootStepFrames(float a, float b);
    float GetFirstStepPhase() const { return firstStepPhase; }
    float GetSecondStepPhase() const { return secondStepPhase; }
    // The parent gear's animation state (-1 without a manager).
    int Get_State();
    // Once a frame while the gear walks or jumps: a foot that reached its
    // phase plays its step and raises dust or splashes.
    void Submit_FootStep_Sound(Biped_Gear_Class *gear, float dt);
    // The part tree's walk passes the model by: the gear plays it once a
    // frame through Advance_Model, from its animation displacement, and a
    // second step here would run every animation of the model twice as
    // fast. Whatever hangs beside the node still runs.
    void Simulate(double dt) override;
    // Plays the model root's animations (and its parts') for dt.
    void Advance_Model(double dt);
    // The node draws nothing of its own.
    bool Submit_Display_Geometry(Matrix_3D_Class &, Camera_Class &) override { return true; }

    // The model root's displacement this frame (written by the gear).
    Vector_3D_Class displacement;

private:
    // The walking phase of the model root's animation (0 at the start of the
    // cycle, 1 at its end); false without an animated root.
    bool Walking_Phase(float &phase);

    float firstStepPhase, secondStepPhase;
    bool firstFootDown, secondFootDown;
    bool steppedLastCall;
};
