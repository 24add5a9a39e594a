// The version text of this build, as the "version" option prints it.
#pragma once

extern const char game_version[];
