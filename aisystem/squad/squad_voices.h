// The eleven squadmate voices: each personality class registers its clips,
// dialog class by dialog class, from a table of clip numbers and letters
// held here as data ("0009:A-D; 0010:B,D" names DRX0009A.WAV ... DRX0010D.WAV
// for the prefix DRX). The manager makes a voice by its slot; the voice
// generator and the tests read the same tables for the file names.
// Main thread only (the tables are constant and may be read anywhere).
#pragma once

#include <map>
#include <set>
#include <string>
#include <vector>

#include "aisystem/squad/squadmate.h"

// One voice: its name, its file prefix and a cell of clips per dialog class.
struct SquadMate_Voice {
    const char *name;
    const char *prefix;
    const char *cells[SM_DIALOG_MAX];
};

// The table of a slot (0 to SQUADMATE_VOICES - 1), or null.
const SquadMate_Voice *SquadMate_Voice_Table(unsigned int slot);
// The squadmate name of a slot; null past the last slot.
const char *SquadMate_Voice_Name(unsigned int slot);
// The file names of one cell, in registration order ("DRX0005A.WAV"); a
// cell that does not follow the form gives what it named up to the fault
// and clears `ok`.
std::vector<std::string> SquadMate_Voice_Files(const char *prefix, const char *cell, bool *ok = nullptr);
// Each clip of a voice ("0005A", "0012") with the classes that register it.
std::map<std::string, std::set<unsigned int>> SquadMate_Voice_Clips(const SquadMate_Voice &voice);
// A new voice of the slot's personality for `owner`; null past the last slot.
SquadMate_Dialog_Provider *SquadMate_Make_Voice(unsigned int slot, Entity_Class *owner);

// Registers the clips of the slot's table with `voice`, class by class.
void SquadMate_Register_Voice(SquadMate_Dialog_Provider *voice, unsigned int slot);

// A personality: a voice whose constructor registers the slot's clips.
template <unsigned int Slot>
class SquadMate_Voice_Class : public SquadMate_Dialog_Provider {
public:
    explicit SquadMate_Voice_Class(Entity_Class *owner) : SquadMate_Dialog_Provider(owner)
    {
        SquadMate_Register_Voice(this, Slot);
    }
};

// The personalities, by manager slot.
class SMDrux_Class : public SquadMate_Voice_Class<0> {
public:
    using SquadMate_Voice_Class::SquadMate_Voice_Class;
};
class SMKavu_Class : public SquadMate_Voice_Class<1> {
public:
    using SquadMate_Voice_Class::SquadMate_Voice_Class;
};
class SMTessaroon_Class : public SquadMate_Voice_Class<2> {
public:
    using SquadMate_Voice_Class::SquadMate_Voice_Class;
};
class SMGanz_Class : public SquadMate_Voice_Class<3> {
public:
    using SquadMate_Voice_Class::SquadMate_Voice_Class;
};
class SMRasko_Class : public SquadMate_Voice_Class<4> {
public:
    using SquadMate_Voice_Class::SquadMate_Voice_Class;
};
class SMVelcot_Class : public SquadMate_Voice_Class<5> {
public:
    using SquadMate_Voice_Class::SquadMate_Voice_Class;
};
class SMMarovell_Class : public SquadMate_Voice_Class<6> {
public:
    using SquadMate_Voice_Class::SquadMate_Voice_Class;
};
class SMIddro_Class : public SquadMate_Voice_Class<7> {
public:
    using SquadMate_Voice_Class::SquadMate_Voice_Class;
};
class SMQuorra_Class : public SquadMate_Voice_Class<8> {
public:
    using SquadMate_Voice_Class::SquadMate_Voice_Class;
};
class SMHalvine_Class : public SquadMate_Voice_Class<9> {
public:
    using SquadMate_Voice_Class::SquadMate_Voice_Class;
};
class SMBrenct_Class : public SquadMate_Voice_Class<10> {
public:
    using SquadMate_Voice_Class::SquadMate_Voice_Class;
};
