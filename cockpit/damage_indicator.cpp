/*
 * Shows the owner's armour as a coloured bar on the cockpit display, with one box and sound for a
 * timed alarm and another for a missile warning. The constructor places the instrument and
 * reserves the sounds. PostSimulate counts the alarm time down and starts or stops its sound,
 * while Submit_Geometry draws and also switches the warning sound from the owner's flags. Both
 * sounds go through DI_Start and DI_Stop, whose playing flags let them be called on each frame.
 */
#include "cockpit/instruments.h"

#include "cockpit/font.h"
#include "gameobjs/entity/entity.h"
#include "render/bounds.h"
#include "sound/c3dnoise.h"
#include "sound/jukebox.h"

namespace {

const char DI_ALARM_SOUND[] = "alrelck1.wav", DI_WARNING_SOUND[] = "geralrm1.wav";
constexpr double DI_ALARM_SECONDS = 2.0;
// The frame is 90 wide and the fill starts one pixel inside it, so a full bar runs from x + 1 to x
// + 89.
constexpr int DI_BAR_LENGTH = 88;
// Red below 4/10 of the full armour, yellow below 3/4.
constexpr long long DI_RED_PARTS = 4, DI_RED_OF = 10, DI_YELLOW_PARTS = 3, DI_YELLOW_OF = 4;
constexpr float DI_TEXT_SIZE = 0.8f;
constexpr int DI_WARNING_TOP = 100, DI_WARNING_BOTTOM = 118;
// HUD texts: the caption, the alarm box's and the warning box's.
enum { DI_HUD_ARMOR = 15, DI_HUD_ALARM = 16, DI_HUD_WARNING = 17 };
// The alarm's playback: a preset place round the listener, looping.
constexpr int32_t DI_ALARM_MODE = 1, DI_ALARM_DIRECTION = 4;

// The flag keeps a sound from being restarted on each call. It is raised only once the jukebox has
// been asked to play, so a call made without a jukebox leaves the start to a later one.
void DI_Start(C3DNoise *sound, bool &playing)
{
    if (sound && !playing && JukeBox) {
        JukeBox->PlaySound(sound);
        playing = true;
    }
}

// The flag is lowered even when there is no sound or jukebox, so a later DI_Start may play again.
void DI_Stop(C3DNoise *sound, bool &playing)
{
    if (sound && playing && JukeBox)
        JukeBox->Stop(sound);
    playing = false;
}

}   // namespace

CDamageIndicator::CDamageIndicator(Entity_Class *owner_, const char *meshName, CFont *font_, unsigned width_,
                                   unsigned height_)
    : CInstrument(meshName, width_, height_, font_), owner(owner_), alarmX(width_ / 2), alarmY(height_ - 130)
{
    SetInstrumentColor(255, 255, 255, 255);
    SetScreenPos(static_cast<short>(width_ - 100), static_cast<short>(height_ - 100));
    // An owner the user does not control gets no sounds; DI_Start and DI_Stop accept a null sound.
    if (!owner || !owner->IsUserControlled() || !JukeBox)
        return;
    alarmSound = JukeBox->ReserveSound(DI_ALARM_SOUND, false);
    if (!alarmSound)
        return;
    warningSound = JukeBox->ReserveSound(DI_WARNING_SOUND, false);
    ALObject &state = alarmSound->GetALObject();
    state.mode = DI_ALARM_MODE;
    state.direction = DI_ALARM_DIRECTION;
    state.loop = 1;
}

CDamageIndicator::~CDamageIndicator()
{
    // The loop goes over the members' addresses so that it can null them. Each sound is stopped
    // before its reference is given up.
    for (C3DNoise **sound : {&alarmSound, &warningSound})
        if (*sound) {
            if (JukeBox)
                JukeBox->Stop(*sound);
            (*sound)->Release();
            *sound = nullptr;
        }
}

// Nothing calls it: no rule of the game says when the alarm sounds, and the
// player has the armour bar, the hit sounds and the lock's WARNING box. So
// the "HIT" box is never shown; the alarm is kept for the instrument's
// whole interface.
void CDamageIndicator::TriggerAlarm()
{
    alarmTime = DI_ALARM_SECONDS;
}

void CDamageIndicator::StopAlarm()
{
    alarmTime = 0;
}

void CDamageIndicator::ClearReferences()
{
    DI_Stop(alarmSound, alarmPlaying);
}

void CDamageIndicator::PostSimulate(Matrix_3D_Class &m, double dt)
{
    // With 2 seconds set and steps of 0.5, the sound is kept on for four steps and stopped on the
    // fifth.
    if (alarmTime > 0) {
        DI_Start(alarmSound, alarmPlaying);
        alarmTime -= dt;
    } else {
        DI_Stop(alarmSound, alarmPlaying);
        alarmTime = 0;
    }
    CInstrument::PostSimulate(m, dt);
}

void CDamageIndicator::Submit_Geometry(Matrix_3D_Class &, Camera_Class &camera)
{
    if (!activated)
        return;
    const double x = screenPos[0], y = screenPos[1];
    const uint32_t color = GetInstrumentColor();
    if (font)
        font->TextDisplay(camera, static_cast<unsigned>(x), static_cast<unsigned>(y + 32), color, DI_TEXT_SIZE, "%s",
                          Hud_Text(DI_HUD_ARMOR));
    Vector_3D_Class a(x, y + 38, 1), b(x + 90, y + 48, 1);
    Display_2D_EmptyBox(camera, a, b);

    // The thresholds are compared on the whole numbers: the quotient may
    // round below 0.4 at exactly 40 %.
    int armor = 0, full = 0;
    if (owner) {
        armor = owner->GetArmor();
        // Without backup stats the present armour counts as the full value, so any armour above
        // zero fills the bar.
        full = owner->GetStatsBackup() ? owner->GetMaxArmor() : armor;
    }
    const double f = full != 0 ? static_cast<double>(armor) / full : 0;
    const long long left = armor, whole = full;
    uint32_t bar = color;
    // Armour 40 of 100 gives 400 < 400, which is false, so it is yellow and not red; 75 of 100
    // keeps the instrument's colour. The mask keeps the alpha byte.
    if (left * DI_RED_OF < whole * DI_RED_PARTS)
        bar = (color & 0xFF000000u) | 0x0000FFu;
    else if (left * DI_YELLOW_OF < whole * DI_YELLOW_PARTS)
        bar = (color & 0xFF000000u) | 0x00FFFFu;
    BBOX fill{x + 1, y + 39, 0, x + 1 + DI_BAR_LENGTH * f, y + 47, 0};
    Display_2D_Box(fill, camera, bar, nullptr, nullptr);

    // Display_2D_EmptyBox takes no colour, so the instrument's own is turned red round each box
    // and then put back.
    const unsigned char saved[4] = {instrumentColor[0], instrumentColor[1], instrumentColor[2], instrumentColor[3]};
    const uint32_t red = 0xFF0000FFu;
    if (alarmTime > 0) {
        SetInstrumentColor(255, 0, 0, 255);
        Vector_3D_Class a1(alarmX - 41.0, alarmY - 18.0, 1), b1(alarmX + 41.0, alarmY, 1);
        Display_2D_EmptyBox(camera, a1, b1);
        if (font)
            font->TextDisplay(camera, alarmX - 34, alarmY - 6, red, DI_TEXT_SIZE, "%s", Hud_Text(DI_HUD_ALARM));
        SetInstrumentColor(saved[0], saved[1], saved[2], saved[3]);
    }
    if (owner && (owner->Game_Flags & UNIT_FLAG_MISSILE_WARNING)) {
        SetInstrumentColor(255, 0, 0, 255);
        Vector_3D_Class a2(alarmX - 37.0, DI_WARNING_TOP, 1), b2(alarmX + 41.0, DI_WARNING_BOTTOM, 1);
        Display_2D_EmptyBox(camera, a2, b2);
        if (font)
            font->TextDisplay(camera, alarmX - 32, DI_WARNING_BOTTOM - 6, red, DI_TEXT_SIZE, "%s", Hud_Text(DI_HUD_WARNING));
        SetInstrumentColor(saved[0], saved[1], saved[2], saved[3]);
        DI_Start(warningSound, warningPlaying);
    } else {
        DI_Stop(warningSound, warningPlaying);
    }
}
