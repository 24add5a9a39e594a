// ovu_SoundBase: the six sounds of a control, one per control event, named
// by keys of the control's layout block and loaded through the UI root's
// audio manager, which the sound base releases them to. Main thread only.
#pragma once

#include "common/core/ovu_sound.h"

enum OVU_SOUNDBASE_SOUND {
    OVU_SOUNDBASE_ACTIVATE = 0,
    OVU_SOUNDBASE_DEACTIVATE = 1,
    OVU_SOUNDBASE_ENGAGE = 2,
    OVU_SOUNDBASE_DISENGAGE = 3,
    OVU_SOUNDBASE_EXECUTE = 4,
    OVU_SOUNDBASE_TIP = 5,
    OVU_SOUNDBASE_COUNT = 6,
};

class ovu_SoundBase {
public:
    // Reads the six sound keys of a layout block; a name without a block
    // leaves the sounds unset.
    explicit ovu_SoundBase(char *block);
    // Six names by index, or none when no array is given.
    explicit ovu_SoundBase(char **names);
    virtual ~ovu_SoundBase();
    ovu_SoundBase(const ovu_SoundBase &) = delete;
    ovu_SoundBase &operator=(const ovu_SoundBase &) = delete;

    // Loads the named sound into the slot (keeping the old one when the load
    // fails) or, without a name or audio, clears it; returns the old sound.
    ovu_Sound *SetSound(OVU_SOUNDBASE_SOUND which, char *name);
    ovu_Sound *GetSound(OVU_SOUNDBASE_SOUND which) const;
    OVU_ERRCODE PlaySound(OVU_SOUNDBASE_SOUND which);
    // Reads the six sound keys of a layout block again. The block-name
    // constructor does this part of a control's set-up so far: nothing is
    // read here and the answer is 0.
    OVU_ERRCODE InitCommonLdl(char *) { return 0; }

    static const char *const m_soundLdlKeywords[OVU_SOUNDBASE_COUNT];

protected:
    ovu_Sound *m_sounds[OVU_SOUNDBASE_COUNT];
};
