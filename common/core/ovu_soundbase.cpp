/*
 * Fills a control's sound slots and keeps the audio manager's use counts in step with them. Both
 * constructors go through SetSound, which loads the new sound before it lets the old one go, and
 * the destructor unloads what is left. The manager is looked up through the UI root on each call,
 * so sounds are only given back while that root and its manager exist.
 */
#include "common/core/ovu_soundbase.h"

#include "common/core/ovu_audiomanager.h"
#include "common/core/ovu_ui.h"
#include "ldl/ldl.h"
#include "ldl/ovu_ldl.h"

// The order must match OVU_SOUNDBASE_SOUND, since the slot number picks the key.
const char *const ovu_SoundBase::m_soundLdlKeywords[OVU_SOUNDBASE_COUNT] = {
    "activatesound", "deactivatesound", "engagesound", "disengagesound", "executesound", "tipsound",
};

namespace {

ovu_AudioManager *SoundManager()
{
    return g_ui ? g_ui->TheAudioManager() : nullptr;
}

bool IsValidSlot(int which)
{
    return which >= 0 && which < OVU_SOUNDBASE_COUNT;
}

}  // namespace

ovu_SoundBase::ovu_SoundBase(char *block) : m_sounds()
{
    if (!ovu_Ldl::IsValid(block))
        return;
    ldl_datablock *data = ovu_Ldl::GetLdl()->FindDataBlock(block, nullptr);
    for (int i = 0; i < OVU_SOUNDBASE_COUNT; ++i)
        SetSound(static_cast<OVU_SOUNDBASE_SOUND>(i), data->GetString(m_soundLdlKeywords[i]));
}

ovu_SoundBase::ovu_SoundBase(char **names) : m_sounds()
{
    // A given array must hold OVU_SOUNDBASE_COUNT entries; a null entry leaves its slot empty.
    for (int i = 0; i < OVU_SOUNDBASE_COUNT; ++i)
        SetSound(static_cast<OVU_SOUNDBASE_SOUND>(i), names ? names[i] : nullptr);
}

ovu_SoundBase::~ovu_SoundBase()
{
    ovu_AudioManager *manager = SoundManager();
    for (ovu_Sound *&sound : m_sounds) {
        if (sound && manager)
            manager->Unload(sound);
        sound = nullptr;
    }
}

ovu_Sound *ovu_SoundBase::SetSound(OVU_SOUNDBASE_SOUND which, char *name)
{
    if (!IsValidSlot(which))
        return nullptr;
    ovu_AudioManager *manager = SoundManager();
    ovu_Sound *old = m_sounds[which];
    ovu_Sound *fresh = nullptr;
    if (name && manager && manager->UsingAudio()) {
        fresh = manager->Load(name);
        // Null is also the answer when the slot was empty before, so a caller cannot tell a failed
        // load by the result alone.
        if (!fresh)
            return nullptr;
    }
    if (fresh == old) {
        // The cache counted one more user for a sound this slot already holds.
        if (fresh)
            manager->Unload(fresh);
        return old;
    }
    // The slot is changed before the old sound is unloaded, so it never points at a sound already
    // given back.
    m_sounds[which] = fresh;
    if (old && manager)
        manager->Unload(old);
    return old;
}

ovu_Sound *ovu_SoundBase::GetSound(OVU_SOUNDBASE_SOUND which) const
{
    return IsValidSlot(which) ? m_sounds[which] : nullptr;
}

OVU_ERRCODE ovu_SoundBase::PlaySound(OVU_SOUNDBASE_SOUND which)
{
    // An empty slot or an index out of range plays nothing and still counts as success.
    if (IsValidSlot(which) && m_sounds[which])
        m_sounds[which]->Play();
    return OVU_ERRCODE_SUCCESS;
}
