#include "cockpit/mode_screens.h"

// The console's and the tactical view's globals are defined beside them
// (cockpit/console.cpp, cockpit/displays.cpp).
