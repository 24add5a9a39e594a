// Fog switches shared by every camera.
#include "render/opengl_camera.h"

bool VertexFog = false;
bool WFog = false;
