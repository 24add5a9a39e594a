// Sky_Class: the sky dome (or star field), a mesh drawn around the camera
// so that it turns with the view but never moves with it. The world loaders
// make it from the world file's sky entry and put it on the display list;
// it has no behaviour beyond drawing and scaling. Its second material is
// held (one reference) until destruction but takes no part in drawing.
// Main thread only.
#pragma once

#include "models/hierobj.h"

class FACE_MATERIAL;

// Render flags of the sky's faces: no depth write, no fog.
constexpr unsigned SKY_RENDER_FLAGS = 48;
// Part trees deeper than this are outside what the sky draws.
constexpr int SKY_MAX_DEPTH = 16;

class Sky_Class : public Hierarchy_Object_Class {
public:
    // The mesh from Mesh_Cache, scaled by `scale`; a second name starting
    // with "none" makes no second material.
    Sky_Class(char *mesh, char *secondName, double scale);
    ~Sky_Class() override;

    // The sky and every part of its tree.
    void Scale_Geometry(double s) override;
    void Simulate(double) override {}
    void Submit_Geometry(Matrix_3D_Class &m, Camera_Class &camera) override;
    using Hierarchy_Object_Class::Submit_Display_Geometry;
    // One part's faces with the view's rotation only (true always).
    bool Submit_Display_Geometry(Hierarchy_Object_Class *part, Matrix_3D_Class &m, Camera_Class &camera,
                                 int renderFlags);
    void Unscale() { Scale_Geometry(1.0 / Scale); }

    double Get_Scale() const { return Scale; }
    FACE_MATERIAL *Get_Second_Material() { return SecondMaterial; }

private:
    double Scale;
    FACE_MATERIAL *SecondMaterial;
};
