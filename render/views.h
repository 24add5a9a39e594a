// Camera views: the controllers that place the camera each frame. The chase
// view orbits a unit under the player's camera controls and keeps above the
// terrain; the on-board view rides on a part of a vehicle. The mission
// runtime owns the views and keeps one current; the camera and object of the
// last update are shared by all views, each holding one reference.
// Main thread only.
#pragma once

#include "host/ref_class.h"
#include "math3d/iir_filter.h"
#include "math3d/math3d.h"

class Camera_Class;
class CTerrain;
class Object_Class;

class View_Class : public Ref_Class {
public:
    View_Class();
    ~View_Class() override;

    // Records the camera and object; does not move the camera.
    virtual bool Update_Camera(Camera_Class &camera, Object_Class &object, Object_Class &other,
                               CTerrain &terrain);
    virtual void Update_Controls() = 0;
    virtual bool Operation_Complete() { return false; }

    static void Set_Camera(Camera_Class *camera);
    static void Set_Object(Object_Class *object);
    static Camera_Class *Get_Camera() { return My_Camera; }
    static Object_Class *Get_Object() { return My_Object; }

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
    static Object_Class *My_Object;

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

    bool Update_Camera(Camera_Class &camera, Object_Class &object, Object_Class &other,
                       CTerrain &terrain) override;
    void Update_Controls() override;
    double GetMaxZoom() const { return m_MaxZoom; }
    double GetZoomStep() const { return m_ZoomStep; }

private:
    double m_PitchStep, m_MinPitch, m_MaxPitch, m_HeadingStep, m_HeadingRange, m_ZoomStep, m_MaxZoom;
};

// The camera sits at a part's transform. The part is a root object until
// part trees exist; then the view also holds each ancestor.
class OnBoard_View_Class : public View_Class {
public:
    explicit OnBoard_View_Class(Object_Class *part);
    ~OnBoard_View_Class() override;

    bool Update_Camera(Camera_Class &camera, Object_Class &object, Object_Class &other,
                       CTerrain &terrain) override;
    void Update_Controls() override {}
    void Attach(Object_Class *part);
    void Detach(Object_Class *part);
    Object_Class *Get_Part() const { return m_Part; }

private:
    Object_Class *m_Part = nullptr;
};
