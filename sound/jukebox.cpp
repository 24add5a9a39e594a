#include "sound/jukebox.h"

#include "sound/c3dnoise.h"

EarJukeBox *JukeBox = nullptr;

EarJukeBox::EarJukeBox(const char *, const char *, Cache_Class<C3DNoise, 128> *, int, int, int, int, int, int,
                       int soundLevel, bool)
    : startupHold(1), SoundLevel(soundLevel)
{}

EarJukeBox::~EarJukeBox() = default;

void EarJukeBox::Simulate(Matrix_3D_Class &) {}
C3DNoise *EarJukeBox::ReserveSound(const char *, bool)
{
    return nullptr;
}
void EarJukeBox::PlaySound(C3DNoise *) {}
void EarJukeBox::Stop(C3DNoise *) {}
void EarJukeBox::ClearChannel(int) {}
void EarJukeBox::ClearChannels() {}
void EarJukeBox::Mute() {}
void EarJukeBox::UnMute() {}
void EarJukeBox::Mute3D() {}
void EarJukeBox::UnMute3D() {}
void EarJukeBox::MuteUser() {}
void EarJukeBox::UnMuteUser() {}
void EarJukeBox::TurnOff() {}
