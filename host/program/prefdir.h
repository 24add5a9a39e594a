// What the preference directory must hold before anything writes to it: its
// sub-folders, and the default key bindings and options copied from the
// data directory when the player has none.
#pragma once

// Returns false when a folder cannot be made; a missing default settings
// file in the data directory is not an error.
bool Prepare_Preference_Directory(const char *prefDir, const char *dataDir);
