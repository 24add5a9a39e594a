/*
 * Allocates a material and writes one texture name into both name fields; snprintf cuts a long
 * name and still terminates it.
 */
#include "effects/effect_material.h"

#include <cstdio>

#include "render/face_material.h"

const char EFFECT_TEXTURE[] = "effect2c.tga";

FACE_MATERIAL *Make_Effect_Material(const char *texture)
{
    FACE_MATERIAL *material = new FACE_MATERIAL();
    snprintf(material->Name, sizeof material->Name, "%s", texture);
    snprintf(material->Texture_Name, sizeof material->Texture_Name, "%s", texture);
    return material;
}
