// The personality classes: each registers the clips its slot's table names.
#include "aisystem/squad/squad_voices.h"

// Links a voice slot to its clips and its class. SquadMate_Make_Voice creates the slot's class,
// whose base constructor calls SquadMate_Register_Voice, which adds every file of every table cell
// under that cell's dialog class.
void SquadMate_Register_Voice(SquadMate_Dialog_Provider *voice, unsigned int slot)
{
    const SquadMate_Voice *table = SquadMate_Voice_Table(slot);
    if (!voice || !table)
        return;
    for (unsigned int c = 0; c < SM_DIALOG_MAX; ++c)
        for (const std::string &file : SquadMate_Voice_Files(table->prefix, table->cells[c]))
            voice->AddGeneralDialog(c, file.c_str());
}

SquadMate_Dialog_Provider *SquadMate_Make_Voice(unsigned int slot, Entity_Class *owner)
{
    // Each case must match the Slot argument in the class's base, which picks the clip table. The
    // caller receives the new object.
    switch (slot) {
    case 0: return new SMDrux_Class(owner);
    case 1: return new SMKavu_Class(owner);
    case 2: return new SMTessaroon_Class(owner);
    case 3: return new SMGanz_Class(owner);
    case 4: return new SMRasko_Class(owner);
    case 5: return new SMVelcot_Class(owner);
    case 6: return new SMMarovell_Class(owner);
    case 7: return new SMIddro_Class(owner);
    case 8: return new SMQuorra_Class(owner);
    case 9: return new SMHalvine_Class(owner);
    case 10: return new SMBrenct_Class(owner);
    default: return nullptr;
    }
}
