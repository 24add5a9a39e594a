#include "render/face_material.h"

#include <cstring>

#include "host/mt7_log.h"
#include "models/texture.h"

namespace {

const float DEFAULT_POWER = 50.0f;
// The texture cache keeps names of up to 126 characters.
const size_t CACHEABLE_NAME_LENGTH = 126;

}  // namespace

FACE_MATERIAL::FACE_MATERIAL()
    : Power(DEFAULT_POWER), Specular{1.0f, 1.0f, 1.0f}, Diffuse{1.0f, 1.0f, 1.0f}, Flags(0), Next_Pass(nullptr),
      Pass_Texture(nullptr), Pass_State(0), UVIndex(0), UV_Sequence_Count(0), UV_Player(nullptr), Texture(nullptr)
{
    memset(Name, 0, sizeof Name);
    memset(Texture_Name, 0, sizeof Texture_Name);
}

FACE_MATERIAL::~FACE_MATERIAL()
{
    if (Texture)
        Texture->Release();
    if (UV_Player)
        UV_Player->Release();
    if (Next_Pass)
        Next_Pass->Release();
}

TEXTURE_RECORD *FACE_MATERIAL::Get_Texture()
{
    if (!Texture && Texture_Name[0] && Texture_Cache) {
        // A name from a file that the cache cannot hold is a bad file, not
        // a broken invariant: the material stays untextured.
        if (strnlen(Texture_Name, sizeof Texture_Name) > CACHEABLE_NAME_LENGTH) {
            mt7_log(MT7_LOG_ERROR, "texture name too long in material %.32s", Name);
            return nullptr;
        }
        Texture = Texture_Cache->Use_Item(Texture_Name);
    }
    return Texture ? Texture->Get_Texture() : nullptr;
}

void FACE_MATERIAL::Set_Texture(Texture_Class *texture)
{
    if (texture)
        texture->Add_Ref();
    if (Texture)
        Texture->Release();
    Texture = texture;
}
