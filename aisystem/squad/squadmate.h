// The squadmates' voices: a SquadMate_Dialog_Provider is one squadmate's
// voice (its clips, the line it is speaking and the lines waiting), the
// SquadMate_Dialog_Manager (Global_Dialog_Manager, made by the brain
// manager) holds one provider per squadmate name. The squad and the console
// hand them lines. Main thread only.
// Bodies filled by the squads subsystem; until then no squadmate speaks.
#pragma once

#include <cstdint>

#include "host/ref_class.h"
#include "util/metaclass.h"

class C3DNoise;
class Entity_Class;

// One line for a squadmate's mouth: the sound and how to play it.
struct sm_mouth_queue_struct {
    C3DNoise *sound;
    int32_t mode;
};

class SquadMate_Dialog_Provider : public CMetaClass {
public:
    explicit SquadMate_Dialog_Provider(Entity_Class *) {}

    // Speaks a clip of the dialog class.
    void Squawk(unsigned int) {}
    // The mouth's turn of a frame.
    void PlayDialog(double) {}
    void SubmitDialog(sm_mouth_queue_struct &) {}
    // True while the squadmate is still speaking.
    bool IsMouthPlaying() { return false; }
};

constexpr unsigned int SQUADMATE_VOICES = 11;

class SquadMate_Dialog_Manager : public Ref_Class {
public:
    void InitializeDialogProvider(Entity_Class *, char *) {}
    // The provider of the slot or name, or null.
    SquadMate_Dialog_Provider *LookupDialogProvider(unsigned int) { return nullptr; }
    SquadMate_Dialog_Provider *LookupDialogProvider(char *) { return nullptr; }
    // The name of the slot.
    char *SquadMateName(unsigned int) { return nullptr; }

    SquadMate_Dialog_Provider *providers[SQUADMATE_VOICES] = {};
};

extern SquadMate_Dialog_Manager *Global_Dialog_Manager;
