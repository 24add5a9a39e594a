// FACE_MATERIAL: what a face is drawn with: colours, render flags, a
// texture loaded on first use through the texture cache, and a chain of
// extra-pass materials. Faces, readers and objects that keep a material
// hold references to it; a material holds its texture, its next pass and
// its texture-coordinate player. Main thread only.
#pragma once

#include "host/ref_class.h"

class Texture_Class;
struct TEXTURE_RECORD;

// Material flag bits, as the camera turns them into its render state.
enum {
    MATERIAL_ALPHA_TEST = 0x1,
    MATERIAL_WRAP = 0x2,
    MATERIAL_BLEND = 0x4,
    MATERIAL_NO_DEPTH_WRITE = 0x10,
    MATERIAL_NO_FOG = 0x20,
    MATERIAL_OWN_BUFFER = 0x40,
    MATERIAL_TRANSLUCENT = 0x100,
    MATERIAL_NO_DEPTH_TEST = 0x200,
    MATERIAL_ADDITIVE = 0x400,
    MATERIAL_WHITE_PASS = 0x800,
    MATERIAL_DEPTH_BIAS = 0xF000,
};

enum { MATERIAL_NAME_SIZE = 128 };

// A texture-coordinate transform key: time, then the four values.
struct CAnimKeyUV {
    float Time;
    float c1, c2, c3, c4;
};

class FACE_MATERIAL : public Ref_Class {
public:
    FACE_MATERIAL();
    ~FACE_MATERIAL() override;

    // The texture's record, loading the texture named by Texture_Name
    // through Texture_Cache on the first call; null for an untextured
    // material (or while no texture cache exists).
    TEXTURE_RECORD *Get_Texture();
    void Set_Texture(Texture_Class *texture);

    float Opacity;             // vertex alpha of faces drawn translucent
    float Power;               // specular power, as the mesh files give it
    float Specular[3];
    float Diffuse[3];
    int Flags;
    FACE_MATERIAL *Next_Pass;  // one reference held
    TEXTURE_RECORD *Pass_Texture;
    uint32_t Pass_State;       // camera render state of this pass
    int UVIndex;               // texture-coordinate layer of this pass
    int UV_Sequence_Count;
    Ref_Class *UV_Player;      // the CAnimUV texture-coordinate player, one reference held
    CAnimKeyUV UV_Transform;
    Texture_Class *Texture;    // one reference held, null until loaded
    char Name[MATERIAL_NAME_SIZE];
    char Texture_Name[MATERIAL_NAME_SIZE];
};
