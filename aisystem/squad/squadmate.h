// The squadmates' voices. A SquadMate_Dialog_Provider is one squadmate's
// voice: its clips per dialog class, the repeat state of each class, and a
// mouth (the line playing and a queue of lines waiting) so that a squadmate
// never talks over itself. The SquadMate_Dialog_Manager
// (Global_Dialog_Manager, made by the brain manager) makes the voice of a
// squadmate from its name and owns it in that name's slot. The squad raises
// a line with Squawk(dialog class) and gives each voice its turn with
// PlayDialog once a frame; the console hands scripted lines to SubmitDialog
// with mode 0. Every line is heard at the player's position. Main thread only.
#pragma once

#include <cstdint>
#include <deque>

#include "host/ref_class.h"
#include "util/metaclass.h"
#include "util/single_list.h"

class C3DNoise;
class Entity_Class;

// The dialog classes, the numbers Squawk takes.
enum : unsigned int {
    SM_DIALOG_SELECTED = 0,
    SM_DIALOG_AFFIRM_ORDER = 1,
    SM_DIALOG_DECLINE_ORDER = 2,
    SM_DIALOG_ORDER_COMPLETE = 3,
    SM_DIALOG_ENGAGE = 4,
    SM_DIALOG_ATTACKED = 5,
    SM_DIALOG_LAUGH = 6,
    SM_DIALOG_DEATH_SCREAM = 7,
    SM_DIALOG_BORED = 8,
    SM_DIALOG_WOUNDED = 9,
    SM_DIALOG_TAUNT = 10,
    SM_DIALOG_SHOT_BY_USER1 = 11,
    SM_DIALOG_SHOT_BY_USER2 = 12,
    SM_DIALOG_MAX = 13
};

// How a line enters the mouth (SubmitDialog).
enum : int32_t {
    SM_MODE_SCRIPTED = 0,    // cuts everything, nothing but another scripted line cuts it
    SM_MODE_INTERRUPT = 1,   // cuts an ordinary line
    SM_MODE_REPLACE = 2,     // drops the waiting lines, lets the playing one finish
    SM_MODE_NEXT = 3,        // spoken next
    SM_MODE_LAST = 4,        // spoken after every waiting line
    SM_MODE_IDLE = 5         // the mouth's mode while it is silent
};

// One line for a squadmate's mouth: the sound and how to play it.
struct sm_mouth_queue_struct {
    C3DNoise *sound;
    int32_t mode;
};

// One dialog class of a voice: its reserved clips (owned, in registration
// order) and when it last spoke.
struct dialog_class_info_struct {
    Single_List_Class<C3DNoise *> clips;
    C3DNoise *last_clip = nullptr;
    uint16_t count = 0;
    double last_time = -1.0;
};

class SquadMate_Dialog_Provider : public CMetaClass {
public:
    // An empty voice of `owner` (not owned); a personality fills its classes.
    explicit SquadMate_Dialog_Provider(Entity_Class *owner);
    // Empties the queue and releases every clip.
    ~SquadMate_Dialog_Provider() override;

    // Reserves a copy of the named sound from the juke box for the class;
    // a sound the juke box cannot give is left out.
    void AddGeneralDialog(unsigned int dialog_class, const char *sound_name);

    // The squad's entry: speaks a line of the dialog class (SM_DIALOG_*),
    // when the class's repeat rule lets it; other numbers say nothing.
    void Squawk(unsigned int dialog_class);

    void Selected();
    void AffirmOrder();
    void DeclineOrder();
    void OrderComplete();
    void Engage();
    void Attacked(Entity_Class *attacker);
    void Laugh();
    void DeathScream();
    void Bored();
    void Wounded();
    void Taunt();
    void ShotByUser1();
    void ShotByUser2();

    // A random clip of the class, or the one after the last spoken.
    void SubmitRandomDialog(dialog_class_info_struct *info, unsigned short mode);
    void SubmitMarchDialog(dialog_class_info_struct *info, unsigned short mode);
    // Applies one line to the mouth by its mode.
    void SubmitDialog(sm_mouth_queue_struct &line);
    // The mouth's turn of a frame: while silent the clock runs and the next
    // waiting line starts at the player's position.
    void PlayDialog(double time_step);
    // True while the line in the mouth still plays.
    bool IsMouthPlaying();
    // Forgets a line handed over from outside (the console's): out of the
    // queue, and stopped when it is in the mouth. Null does nothing.
    void Withdraw(C3DNoise *sound);
    // The repeat rule: true (and `last` = clock) when at least `period`
    // seconds of silence have passed since `last`, or it never spoke.
    bool CheckPeriod(double &last, double period);

    // For the squad's and the tests' questions.
    Entity_Class *Owner() const { return owner; }
    const dialog_class_info_struct &Class_Info(unsigned int dialog_class) const { return classes[dialog_class]; }
    C3DNoise *Mouth() const { return mouth; }
    int32_t Mouth_Mode() const { return mouth_mode; }
    const std::deque<sm_mouth_queue_struct> &Queue() const { return queue; }
    double Clock() const { return clock; }

protected:
    double clock = 0;
    dialog_class_info_struct classes[SM_DIALOG_MAX];
    C3DNoise *mouth = nullptr;
    int32_t mouth_mode = SM_MODE_IDLE;
    Entity_Class *owner;
    std::deque<sm_mouth_queue_struct> queue;

private:
    // The class speaks when its repeat rule lets it.
    void Speak_If_Quiet(unsigned int dialog_class, double period, int32_t mode);
    void Stop_Mouth();
};

// The index of a random clip among `count` for one draw of the simulation's
// random stream (0 to SIM_RANDOM_MAX); the top draws give `count`, which
// stands for the first clip.
unsigned int SquadMate_Clip_Index(unsigned int count, int32_t draw);

constexpr unsigned int SQUADMATE_VOICES = 11;

class SquadMate_Dialog_Manager : public Ref_Class {
public:
    SquadMate_Dialog_Manager() = default;
    // Releases the voice of every slot.
    ~SquadMate_Dialog_Manager() override;

    // Makes the voice of the slot whose name matches `name` (any case) for
    // `owner`, in place of the slot's old voice; null for an unknown name.
    SquadMate_Dialog_Provider *InitializeDialogProvider(Entity_Class *owner, char *name);
    // The voice of the slot or name, or null.
    SquadMate_Dialog_Provider *LookupDialogProvider(unsigned int index);
    SquadMate_Dialog_Provider *LookupDialogProvider(char *name);
    // The name of the slot; past the last slot, the first name.
    char *SquadMateName(unsigned int index);

    SquadMate_Dialog_Provider *providers[SQUADMATE_VOICES] = {};
};

extern SquadMate_Dialog_Manager *Global_Dialog_Manager;
