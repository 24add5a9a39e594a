// The squadmates' voices: the mouth of one voice and the manager of the
// eleven. The personalities that fill the classes are in squad_voices.cpp.
#include "aisystem/squad/squadmate.h"

#include <strings.h>

#include "aisystem/squad/squad_voices.h"
#include "gameobjs/entity/entity.h"
#include "gameobjs/world/world.h"
#include "host/mt7_assert.h"
#include "sound/c3dnoise.h"
#include "sound/jukebox.h"
#include "util/sim_random.h"

// Lets each squadmate's voice speak one line at a time. A request from Squawk must pass its
// class's repeat rule, then a clip is picked and joins the queue by its mode, but no sound starts
// there. PlayDialog later moves the front line into the mouth once the last has ended, and it
// alone advances the clock that the repeat rule measures. The queue and the mouth borrow their
// clip pointers, while the class lists hold the references to reserved clips. The manager keeps
// one voice for each name slot.
SquadMate_Dialog_Manager *Global_Dialog_Manager = nullptr;

namespace {

const char SQUADMATE_UNIT[] = "squadmate.cpp";
// A class whose last_time is below this has never spoken.
const double SM_NEVER_SPOKEN = 0.00001;
// rand() / 2147483647, as a float: the top draws round up to 1.
const double SM_DRAW_SCALE = 4.656612875245797e-10;

// Minimum seconds of silence between two lines of a class.
const double SM_SILENCE_SELECTED = 0.5;
// With a period of zero CheckPeriod cannot refuse, so an affirmation is allowed however soon it
// follows another.
const double SM_SILENCE_AFFIRM = 0.0;
const double SM_SILENCE_DECLINE = 0.5;
const double SM_SILENCE_COMBAT = 5.0;   // engage, attacked, death scream, taunt, second shot by the player
const double SM_SILENCE_SHOT_BY_USER1 = 2.0;

}  // namespace

unsigned int SquadMate_Clip_Index(unsigned int count, int32_t draw)
{
    // The value is narrowed to float and the last cast drops the fraction. With count 4, a draw of
    // 1610612736 gives 0.75 and index 3, but 2147483647 gives 1 and index 4, one past the last
    // clip, so the caller must check the result.
    const float r = static_cast<float>(static_cast<double>(draw) * SM_DRAW_SCALE);
    return static_cast<unsigned int>(static_cast<double>(count) * static_cast<double>(r));
}

// ---------------------------------------------------------------------------
// Provider

SquadMate_Dialog_Provider::SquadMate_Dialog_Provider(Entity_Class *unit) : CMetaClass(nullptr), owner(unit) {}

SquadMate_Dialog_Provider::~SquadMate_Dialog_Provider()
{
    queue.clear();
    for (dialog_class_info_struct &info : classes) {
        for (C3DNoise **clip = info.clips.Begin(); clip; clip = info.clips.Next())
            (*clip)->Release();
    }
}

void SquadMate_Dialog_Provider::AddGeneralDialog(unsigned int dialog_class, const char *sound_name)
{
    MT7_ASSERT(dialog_class < SM_DIALOG_MAX, SQUADMATE_UNIT);
    C3DNoise *clip = JukeBox ? JukeBox->ReserveSound(sound_name, false) : nullptr;
    if (!clip)
        return;
    // The count must rise with each append: the random draw scales by it, and both pickers take a
    // non-zero count to mean that the list has a first clip.
    classes[dialog_class].clips.Append(clip);
    ++classes[dialog_class].count;
}

void SquadMate_Dialog_Provider::Squawk(unsigned int dialog_class)
{
    switch (dialog_class) {
    case SM_DIALOG_SELECTED: Selected(); break;
    case SM_DIALOG_AFFIRM_ORDER: AffirmOrder(); break;
    case SM_DIALOG_DECLINE_ORDER: DeclineOrder(); break;
    case SM_DIALOG_ORDER_COMPLETE: OrderComplete(); break;
    case SM_DIALOG_ENGAGE: Engage(); break;
    case SM_DIALOG_ATTACKED: Attacked(nullptr); break;
    case SM_DIALOG_LAUGH: Laugh(); break;
    case SM_DIALOG_DEATH_SCREAM: DeathScream(); break;
    case SM_DIALOG_BORED: Bored(); break;
    case SM_DIALOG_WOUNDED: Wounded(); break;
    case SM_DIALOG_TAUNT: Taunt(); break;
    case SM_DIALOG_SHOT_BY_USER1: ShotByUser1(); break;
    case SM_DIALOG_SHOT_BY_USER2: ShotByUser2(); break;
    default: break;
    }
}

void SquadMate_Dialog_Provider::Speak_If_Quiet(unsigned int dialog_class, double period, int32_t mode)
{
    dialog_class_info_struct &info = classes[dialog_class];
    // CheckPeriod stamps last_time as it grants the request, before a clip is picked, so a class
    // without clips is stamped too.
    if (!CheckPeriod(info.last_time, period))
        return;
    SubmitRandomDialog(&info, static_cast<unsigned short>(mode));
}

void SquadMate_Dialog_Provider::Selected() { Speak_If_Quiet(SM_DIALOG_SELECTED, SM_SILENCE_SELECTED, SM_MODE_NEXT); }
void SquadMate_Dialog_Provider::AffirmOrder() { Speak_If_Quiet(SM_DIALOG_AFFIRM_ORDER, SM_SILENCE_AFFIRM, SM_MODE_NEXT); }
void SquadMate_Dialog_Provider::DeclineOrder() { Speak_If_Quiet(SM_DIALOG_DECLINE_ORDER, SM_SILENCE_DECLINE, SM_MODE_NEXT); }
void SquadMate_Dialog_Provider::Engage() { Speak_If_Quiet(SM_DIALOG_ENGAGE, SM_SILENCE_COMBAT, SM_MODE_NEXT); }
void SquadMate_Dialog_Provider::Attacked(Entity_Class *) { Speak_If_Quiet(SM_DIALOG_ATTACKED, SM_SILENCE_COMBAT, SM_MODE_REPLACE); }
void SquadMate_Dialog_Provider::DeathScream() { Speak_If_Quiet(SM_DIALOG_DEATH_SCREAM, SM_SILENCE_COMBAT, SM_MODE_INTERRUPT); }
void SquadMate_Dialog_Provider::Taunt() { Speak_If_Quiet(SM_DIALOG_TAUNT, SM_SILENCE_COMBAT, SM_MODE_NEXT); }
void SquadMate_Dialog_Provider::ShotByUser1() { Speak_If_Quiet(SM_DIALOG_SHOT_BY_USER1, SM_SILENCE_SHOT_BY_USER1, SM_MODE_NEXT); }
void SquadMate_Dialog_Provider::ShotByUser2() { Speak_If_Quiet(SM_DIALOG_SHOT_BY_USER2, SM_SILENCE_COMBAT, SM_MODE_NEXT); }

// These classes hold clips that no request plays.
void SquadMate_Dialog_Provider::OrderComplete() {}
void SquadMate_Dialog_Provider::Laugh() {}
void SquadMate_Dialog_Provider::Bored() {}
void SquadMate_Dialog_Provider::Wounded() {}

bool SquadMate_Dialog_Provider::CheckPeriod(double &last, double period)
{
    // The clock stands still while a line plays, so the period counts silence only. A combat line
    // granted at clock 10 blocks its class until clock 15, however long it lasts.
    double since = clock - last;
    if (since < 0)
        since = -since;
    // last_time starts at -1, so at clock 2 the gap is 3 and a class with a 5 second period would
    // be refused its first line without the second test. A refusal leaves the stamp alone, so
    // repeated requests do not prolong the wait.
    if (since < period && last >= SM_NEVER_SPOKEN)
        return false;
    last = clock;
    return true;
}

void SquadMate_Dialog_Provider::SubmitRandomDialog(dialog_class_info_struct *info, unsigned short mode)
{
    if (!info || info->count == 0)
        return;
    unsigned int n = SquadMate_Clip_Index(info->count, Sim_Random());
    if (n >= info->count)
        n = 0;
    C3DNoise **clip = info->clips.Begin();
    for (unsigned int i = 0; clip && i < n; ++i)
        clip = info->clips.Next();
    if (!clip)
        return;
    // SubmitMarchDialog carries on from this clip. The random pick does not consult it, so the
    // same clip can come twice running.
    info->last_clip = *clip;
    sm_mouth_queue_struct line{*clip, mode};
    SubmitDialog(line);
}

void SquadMate_Dialog_Provider::SubmitMarchDialog(dialog_class_info_struct *info, unsigned short mode)
{
    if (!info || info->count == 0)
        return;
    // The clip after the last one, back to the first after the end.
    C3DNoise **clip = info->clips.Begin();
    // With clips A, B and C, a last clip of A gives B, and C wraps to A. A last clip that is not
    // in the list also falls back to the first.
    if (info->last_clip) {
        while (clip && *clip != info->last_clip)
            clip = info->clips.Next();
        clip = clip ? info->clips.Next() : nullptr;
        if (!clip)
            clip = info->clips.Begin();
    }
    info->last_clip = *clip;
    sm_mouth_queue_struct line{*clip, mode};
    SubmitDialog(line);
}

void SquadMate_Dialog_Provider::Stop_Mouth()
{
    if (mouth && JukeBox)
        JukeBox->Stop(mouth);
    mouth = nullptr;
    mouth_mode = SM_MODE_IDLE;
}

void SquadMate_Dialog_Provider::SubmitDialog(sm_mouth_queue_struct &line)
{
    // Read before the switch because Stop_Mouth sets the mode to idle. It stays true after a
    // scripted clip has ended, until PlayDialog resets the mode.
    const bool scripted_playing = mouth_mode == SM_MODE_SCRIPTED;
    switch (line.mode) {
    case SM_MODE_SCRIPTED:
        Stop_Mouth();
        queue.clear();
        queue.push_back(line);
        break;
    case SM_MODE_INTERRUPT:
        // During a scripted line the queue is kept and this line waits behind it; otherwise the
        // emptied queue makes it the next one spoken.
        if (!scripted_playing) {
            Stop_Mouth();
            queue.clear();
        }
        queue.push_back(line);
        break;
    case SM_MODE_REPLACE:
        if (!scripted_playing)
            queue.clear();
        queue.push_back(line);
        break;
    // The latest request goes first: Selected and then Engage within one frame are spoken with
    // Engage ahead. It also passes a scripted line that is still waiting.
    case SM_MODE_NEXT: queue.push_front(line); break;
    case SM_MODE_LAST: queue.push_back(line); break;
    default: break;
    }
}

void SquadMate_Dialog_Provider::Withdraw(C3DNoise *sound)
{
    if (!sound)
        return;
    // The same sound may wait more than once, so the search covers the whole queue. erase
    // invalidates the deque's iterators, so the loop goes on from the one it returns.
    for (auto it = queue.begin(); it != queue.end();)
        it = it->sound == sound ? queue.erase(it) : it + 1;
    if (mouth == sound)
        Stop_Mouth();
}

bool SquadMate_Dialog_Provider::IsMouthPlaying()
{
    return mouth && mouth->IsItPlaying();
}

void SquadMate_Dialog_Provider::PlayDialog(double time_step)
{
    if (IsMouthPlaying())
        return;
    clock += time_step;
    if (clock < 0)
        clock = 0;
    // An ended line leaves the mouth even when nothing waits. A scripted mode left behind would go
    // on shielding the queue from interrupting lines.
    mouth = nullptr;
    mouth_mode = SM_MODE_IDLE;
    if (queue.empty())
        return;
    const sm_mouth_queue_struct line = queue.front();
    queue.pop_front();
    mouth = line.sound;
    mouth_mode = line.mode;
    if (!mouth)
        return;
    // Every squadmate is heard where the player is, as over a radio.
    if (Global_User_Entity)
        mouth->SetPosition(Global_User_Entity->Get_Transform()->Position());
    mouth->AttachObject(nullptr, true);
    if (JukeBox)
        JukeBox->PlaySound(mouth);
}

// ---------------------------------------------------------------------------
// Manager

SquadMate_Dialog_Manager::~SquadMate_Dialog_Manager()
{
    for (SquadMate_Dialog_Provider *&voice : providers) {
        if (voice)
            voice->Release();
        voice = nullptr;
    }
}

SquadMate_Dialog_Provider *SquadMate_Dialog_Manager::InitializeDialogProvider(Entity_Class *owner, char *name)
{
    MT7_ASSERT_MSG(owner != nullptr, SQUADMATE_UNIT, "Owner!=__null");
    MT7_ASSERT_MSG(name != nullptr, SQUADMATE_UNIT, "Name!=__null");
    for (unsigned int slot = 0; slot < SQUADMATE_VOICES; ++slot) {
        if (strcasecmp(name, SquadMate_Voice_Name(slot)) != 0)
            continue;
        // The slot gives up its old voice for the new one, so a second squadmate with the same
        // name takes the slot over. No reference is added for the caller.
        SquadMate_Dialog_Provider *voice = SquadMate_Make_Voice(slot, owner);
        if (providers[slot])
            providers[slot]->Release();
        providers[slot] = voice;
        return voice;
    }
    return nullptr;
}

SquadMate_Dialog_Provider *SquadMate_Dialog_Manager::LookupDialogProvider(unsigned int index)
{
    return index < SQUADMATE_VOICES ? providers[index] : nullptr;
}

SquadMate_Dialog_Provider *SquadMate_Dialog_Manager::LookupDialogProvider(char *name)
{
    if (!name)
        return nullptr;
    for (unsigned int slot = 0; slot < SQUADMATE_VOICES; ++slot)
        if (strcasecmp(name, SquadMate_Voice_Name(slot)) == 0)
            return providers[slot];
    return nullptr;
}

char *SquadMate_Dialog_Manager::SquadMateName(unsigned int index)
{
    // The cast only drops const to fit the return type, so callers should treat the name as
    // read-only.
    return const_cast<char *>(SquadMate_Voice_Name(index < SQUADMATE_VOICES ? index : 0));
}
