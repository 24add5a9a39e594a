#include "cockpit/input_binding.h"

CInputBinding *gamectrlCameraLeft = nullptr;
CInputBinding *gamectrlCameraRight = nullptr;
CInputBinding *gamectrlCameraUp = nullptr;
CInputBinding *gamectrlCameraDown = nullptr;
CInputBinding *gamectrlZoomIn = nullptr;
CInputBinding *gamectrlZoomOut = nullptr;
