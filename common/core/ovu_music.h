// ovu_Music: the UI library's interface for background music. The base
// answers every request without doing anything (Status -1); ovu_Redbook
// plays the audio tracks of a CD. Main thread only.
#pragma once

#include <cstdint>

#include "common/core/ovu_base.h"

class ovu_Music : public ovu_Base {
public:
    ovu_Music() = default;
    ~ovu_Music() override { ResetFields(); }

    virtual OVU_ERRCODE Init() { return OVU_ERRCODE_SUCCESS; }
    virtual OVU_ERRCODE Close() { return OVU_ERRCODE_SUCCESS; }
    virtual OVU_ERRCODE Pause() { return OVU_ERRCODE_SUCCESS; }
    virtual OVU_ERRCODE Resume() { return OVU_ERRCODE_SUCCESS; }
    virtual OVU_ERRCODE Stop() { return OVU_ERRCODE_SUCCESS; }
    virtual OVU_ERRCODE Play() { return OVU_ERRCODE_SUCCESS; }
    virtual OVU_ERRCODE Play(long track)
    {
        (void)track;
        return OVU_ERRCODE_SUCCESS;
    }
    virtual OVU_ERRCODE SetVolume(unsigned char volume)
    {
        m_volume = volume;
        return OVU_ERRCODE_SUCCESS;
    }
    virtual unsigned char GetVolume() { return static_cast<unsigned char>(m_volume); }
    // -1 unknown, 0 no disc, 1 paused, 2 playing, 3 stopped.
    virtual int Status() { return -1; }

    int32_t GetCurrentTrack() const { return m_currentTrack; }
    int32_t GetNumberOfTracks() const { return m_numberOfTracks; }
    int32_t IsPause() const { return m_paused; }

protected:
    static constexpr int32_t kUnknown = -1;
    static constexpr uint32_t kFullVolume = 255;

    void ResetFields()
    {
        m_word1 = m_word2 = kUnknown;
        m_numberOfTracks = m_currentTrack = kUnknown;
        m_volume = kFullVolume;
        m_paused = 0;
    }

    // Two words kept at -1 for the drive's own use; nothing reads them.
    int32_t m_word1 = kUnknown;
    int32_t m_word2 = kUnknown;
    int32_t m_numberOfTracks = kUnknown;
    int32_t m_currentTrack = kUnknown;
    uint32_t m_volume = kFullVolume;
    int32_t m_paused = 0;
};
