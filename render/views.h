// Camera views: the controllers that place the camera each frame. The chase
// view orbits a unit under the player's camera controls and keeps above the
// terrain; the on-board view rides on a part of a vehicle; the path views fly
// the camera along key-frame paths for scripted moves. The mission runtime
// owns the views and keeps one current; the camera and object of the last
// update are shared by all views, each holding one reference. A path view
// owns its players and holds its target. Main thread only.
#pragma once

#include "host/ref_class.h"
#include "math3d/iir_filter.h"
#include "math3d/math3d.h"

class ANIMATION_DATA;
class Animation_Class;
class Camera_Class;
class CTerrain;
class Hierarchy_Object_Class;
class Object_Class;

class View_Class : public Ref_Class {
public:
    View_Class();
    ~View_Class() override;

    // Records the camera and object; does not move the camera.
    virtual bool Update_Camera(Camera_Class &camera, Hierarchy_Object_Class &object, Hierarchy_Object_Class &other,
                               CTerrain &terrain);
    virtual void Update_Controls() = 0;
    virtual bool Operation_Complete() { return false; }

    static void Set_Camera(Camera_Class *camera);
    static void Set_Object(Hierarchy_Object_Class *object);
    static Camera_Class *Get_Camera() { return My_Camera; }
    static Hierarchy_Object_Class *Get_Object() { return My_Object; }

    void SetPitch(double pitch) { m_Pitch = pitch; }
    void SetZoom(double zoom) { m_Zoom = zoom; }
    double GetPitch() const { return m_Pitch; }
    double GetZoom() const { return m_Zoom; }
    double GetHeading() const { return m_Heading; }
    void SavePitch() { m_SavedPitch = m_Pitch; }
    void SaveZoom() { m_SavedZoom = m_Zoom; }
    // The restored value takes effect at once: the filter forgets its trail.
    void RestorePitch();
    void RestoreZoom();

    int Get_Completion_State() const { return m_CompletionState; }
    int Get_Abortion_State() const { return m_AbortionState; }
    void Clear_States() { m_CompletionState = m_AbortionState = -1; }

    // Tests the line from the centre to the camera against the floor. When
    // it is blocked, `f` becomes the rotation about `centre` that lifts the
    // camera clear, and the answer is false.
    bool Is_LineofSight_Free(Matrix_3D_Class &f, Matrix_3D_Class &t, Vector_3D_Class &centre,
                             Camera_Class &camera, CTerrain &terrain);

protected:
    static Camera_Class *My_Camera;
    static Hierarchy_Object_Class *My_Object;

    float m_Duration = 0.0f;
    bool m_Timed = false;
    int32_t m_CompletionState = -1;
    int32_t m_AbortionState = -1;
    double m_Heading = 0.0;
    double m_Pitch = 0.0;
    double m_Zoom = 0.0;
    double m_SavedPitch = 0.0, m_SavedZoom = 0.0;
    // y = 0.1 x + 0.9 y_previous
    IIR_2_Filter_Class m_HeadingFilter{0.1, -0.9, 0.0};
    IIR_2_Filter_Class m_PitchFilter{0.1, -0.9, 0.0};
    IIR_2_Filter_Class m_ZoomFilter{0.1, -0.9, 0.0};
};

class Chase_View_Class : public View_Class {
public:
    // Angles in radians, steps per frame, zoom in multiples of the radius.
    // The zoom step is held within 0.05 to 1, the maximum zoom within 2 to 200.
    Chase_View_Class(double minPitch, double maxPitch, double pitchStep, double headingRange,
                     double headingStep, double maxZoom, double zoomStep);

    bool Update_Camera(Camera_Class &camera, Hierarchy_Object_Class &object, Hierarchy_Object_Class &other,
                       CTerrain &terrain) override;
    void Update_Controls() override;
    double GetMaxZoom() const { return m_MaxZoom; }
    double GetZoomStep() const { return m_ZoomStep; }

private:
    double m_PitchStep, m_MinPitch, m_MaxPitch, m_HeadingStep, m_HeadingRange, m_ZoomStep, m_MaxZoom;
};

// The camera sits at a part of a part tree. While attached the view holds
// the part and each of its ancestors up to the root.
class OnBoard_View_Class : public View_Class {
public:
    explicit OnBoard_View_Class(Hierarchy_Object_Class *part);
    ~OnBoard_View_Class() override;

    bool Update_Camera(Camera_Class &camera, Hierarchy_Object_Class &object, Hierarchy_Object_Class &other,
                       CTerrain &terrain) override;
    void Update_Controls() override {}
    void Attach(Hierarchy_Object_Class *part);
    // Gives back what Attach took; a part other than the attached one is
    // ignored.
    void Detach(Hierarchy_Object_Class *part);
    Hierarchy_Object_Class *Get_Part() const { return m_Part; }

private:
    Hierarchy_Object_Class *m_Part = nullptr;
};

// The base of the path views: the camera's player and the player of a
// second path it may look at. The operation runs from Set_Path until the
// duration given there has passed or, without one, until the path ends.
class Follow_Path_Class : public View_Class {
public:
    ~Follow_Path_Class() override;

    void Update_Controls() override {}
    bool Operation_Complete() override;
    // `speed` and `targetSpeed` in world units per second along the ground;
    // the signal numbers are -1 for none; a duration of 0 waits for the path.
    virtual void Set_Path(float speed, ANIMATION_DATA *path, float targetSpeed, ANIMATION_DATA *targetPath,
                          Object_Class *target, int completionState, int abortionState, float duration);

    static bool Path_Completed() { return Path_State_Flag; }
    Animation_Class *Get_Path_Animation() const { return m_PathAnimation; }
    Animation_Class *Get_Target_Animation() const { return m_TargetAnimation; }

protected:
    Follow_Path_Class();

    // Records the camera and object and counts the duration down; returns
    // the frame's time step.
    float Begin_Frame(Camera_Class &camera, Hierarchy_Object_Class &object);
    // Begin_Frame, then the camera path advanced into `pose`; false, with
    // the end flag set, once the path has ended.
    bool Step_Path(Camera_Class &camera, Hierarchy_Object_Class &object, Matrix_3D_Class &pose);
    // A path to play: given, and with at least one frame.
    static bool Has_Frames(const Animation_Class *animation);
    // Within two of this frame's steps of the path's end, or nothing to play.
    static bool Path_Ended(const Animation_Class *animation, float dt);

    Animation_Class *m_PathAnimation = nullptr;
    Animation_Class *m_TargetAnimation = nullptr;

    // Set when a path camera reaches its end; cleared by Set_Path and by
    // every path view's constructor.
    static bool Path_State_Flag;
};

// Moves along the camera path keeping the orientation the path starts with
// (or the target path's first orientation when one is given).
class Follow_Path_Constant_View_Vector_Class : public Follow_Path_Class {
public:
    bool Update_Camera(Camera_Class &camera, Hierarchy_Object_Class &object, Hierarchy_Object_Class &other,
                       CTerrain &terrain) override;
    void Set_Path(float speed, ANIMATION_DATA *path, float targetSpeed, ANIMATION_DATA *targetPath,
                  Object_Class *target, int completionState, int abortionState, float duration) override;

protected:
    Matrix_3D_Class m_ViewMatrix;
    Matrix_3D_Class m_PathMatrix;
};

// Position and orientation both follow the camera path.
class Follow_Path_With_Orientation_Class : public Follow_Path_Constant_View_Vector_Class {
public:
    bool Update_Camera(Camera_Class &camera, Hierarchy_Object_Class &object, Hierarchy_Object_Class &other,
                       CTerrain &terrain) override;
};

// Moves along the camera path looking at a point that follows the target
// path; runs until both paths have ended.
class Follow_Path_Target_Path_Class : public Follow_Path_Constant_View_Vector_Class {
public:
    bool Update_Camera(Camera_Class &camera, Hierarchy_Object_Class &object, Hierarchy_Object_Class &other,
                       CTerrain &terrain) override;
};

// Moves along the camera path looking at the centre of an object, which the
// view holds until its path ends.
class Follow_Path_Target_Object_Class : public Follow_Path_Constant_View_Vector_Class {
public:
    ~Follow_Path_Target_Object_Class() override;

    bool Update_Camera(Camera_Class &camera, Hierarchy_Object_Class &object, Hierarchy_Object_Class &other,
                       CTerrain &terrain) override;
    void Set_Path(float speed, ANIMATION_DATA *path, float targetSpeed, ANIMATION_DATA *targetPath,
                  Object_Class *target, int completionState, int abortionState, float duration) override;
    Object_Class *Get_Target() const { return m_Target; }

private:
    void Release_Target();

    Object_Class *m_Target = nullptr;
};
