// Fog shared by every camera: the switches, the per-vertex fog table and
// the camera's own fog setting.
#include "render/opengl_camera.h"

bool VertexFog = false;
bool WFog = false;
uint32_t FogTable[FOG_TABLE_SIZE];

namespace {

const uint32_t NO_FOG = 0xFF000000;
const float FULL_FACTOR = 255.0f;

}  // namespace

void Camera_Class::SetFog(FOG *fog)
{
    Fog = *fog;
    Fog.Fog_Slope = Fog.Fog_Intensity / (Fog.Fog_Max - Fog.Fog_Min);
    for (int d = 0; d < FOG_TABLE_FILLED; ++d) {
        float distance = static_cast<float>(d);
        if (distance > Fog.Fog_Max) {
            FogTable[d] = 0;
        } else if (distance > Fog.Fog_Min) {
            int factor = static_cast<int>(FULL_FACTOR * (1.0f - (distance - Fog.Fog_Min) * Fog.Fog_Slope));
            FogTable[d] = (static_cast<uint32_t>(factor) & 0xFF) << 24;
        } else {
            FogTable[d] = NO_FOG;
        }
    }
}
