// The end of a mission: the game result, the end countdown and the final
// status of the player's squad that the front end's debriefing reads.
#include "gameobjs/world/world.h"

#include <cctype>
#include <cstring>
#include <string>

#include "gameobjs/world/configuration.h"
#include "gameobjs/entity/entity.h"
#include "gameobjs/world/shell_transfer.h"
#include "simnet/network.h"

namespace {

// A name of the transfer block as a lower-case copy; the field need not
// end inside itself.
template <size_t Size> std::string Lower_Name(const char (&field)[Size])
{
    std::string name(field, strnlen(field, Size));
    for (char &c : name)
        c = static_cast<char>(tolower(static_cast<unsigned char>(c)));
    return name;
}

// For text that ends in a null. The pointer must not be null; GetPilotStatus checks its name
// before calling.
std::string Lower_Name(const char *text)
{
    std::string name(text);
    for (char &c : name)
        c = static_cast<char>(tolower(static_cast<unsigned char>(c)));
    return name;
}

// Limits the stored count to 0 through DT_MAX_MATES, so loops over mates stay inside the array; a
// count of -3 gives 0.
int Character_Count(const dt_SinglePlayer &record)
{
    return record.nMates < 0 ? 0 : record.nMates < DT_MAX_MATES ? record.nMates : DT_MAX_MATES;
}

}   // namespace

// Records the result here and in the transfer block, and tells the other machines only in a
// multiplayer game and when local is false.
void CWorld::Terminate(float delay, GAME_RESULT result, bool local)
{
    EndCountdown = delay;
    Ending = true;
    Result = result;
    Transfer_SetGameResult(Transfer, result);
    if (Config && Config->IsMultiPlayer() && !local && Global_Network)
        Global_Network->SendGameOverPacket(delay, result);
}

void CWorld::AddPilotStatus(Entity_Class *gear, dt_SinglePlayer *record, int slot)
{
    if (!gear || !record)
        return;
    // Stays -1 when the slot is out of range or no mate bears the pilot's name. The gear is filed
    // all the same, and the mates' records are then left alone for it.
    int character = -1;
    if (slot >= 0 && slot < DT_MAX_PILOTS) {
        const std::string name = Lower_Name(record->pilots[slot].name.text);
        const int count = Character_Count(*record);
        // The character < 0 test stops at the first match, so of two mates with the same name the
        // earlier is taken.
        for (int i = 0; i < count && character < 0; ++i)
            if (Lower_Name(record->mates[i].name.text) == name)
                character = i;
    }
    // The list holds its own reference, which Release_Shell_Units gives back.
    gear->Add_Ref();
    PilotStatus.push_back({gear, slot, character});
}

// Writes each pilot's state to the slot and, where a mate was matched, to that mate's record. It
// can run repeatedly, as it works from the gears' present state.
void CWorld::ComputeFinalPilotStatus()
{
    if (!Transfer || (Config && (Config->IsMultiPlayer() || Config->IsInstantAction())))
        return;
    dt_SinglePlayer &record = Transfer->simData.mission.singlePlayer;
    const int count = Character_Count(record);
    for (const Pilot_Status &pilot : PilotStatus) {
        if (!pilot.gear)
            continue;
        PILOT_STATUS status = PILOT_STATUS_UNHURT;
        // Death is tested before injury, so a gear that is both counts as killed.
        if (!pilot.gear->IsAlive() || pilot.gear->IsDead())
            status = PILOT_STATUS_KILLED;
        else if (pilot.gear->IsInjured())
            status = PILOT_STATUS_INJURED;
        Transfer_SetPilotStatus(Transfer, pilot.slot, status);
        // The index was found when the pilot was added, so it is checked against the present
        // count.
        if (pilot.character >= 0 && pilot.character < count)
            record.mates[pilot.character].status = status;
    }
}

int CWorld::GetPilotStatus(const char *name)
{
    if (!name || !Transfer || (Config && Config->IsMultiPlayer()))
        return 0;
    // Refreshes the records first, so the answer follows the gears as they are now. In instant
    // action this writes nothing and the stored status is returned.
    ComputeFinalPilotStatus();
    const dt_SinglePlayer &record = Transfer->simData.mission.singlePlayer;
    const int count = Character_Count(record);
    const std::string wanted = Lower_Name(name);
    for (const Pilot_Status &pilot : PilotStatus)
        if (pilot.character >= 0 && pilot.character < count &&
            Lower_Name(record.mates[pilot.character].name.text) == wanted)
            return record.mates[pilot.character].status;
    return 0;
}

// Final statuses must be computed before this, since afterwards the list is empty and
// ComputeFinalPilotStatus has nothing to write.
void CWorld::Release_Shell_Units()
{
    for (Pilot_Status &pilot : PilotStatus)
        if (pilot.gear)
            pilot.gear->Release();
    PilotStatus.clear();
    if (Opponents) {
        // The objects' references are released first, because deleting the list loses the pointers
        // to them.
        for (Object_Class **slot = Opponents->Begin(); slot; slot = Opponents->Next())
            if (*slot)
                (*slot)->Release();
        delete Opponents;
        Opponents = nullptr;
    }
    OpponentLeader = nullptr;
    PlayerSquad = nullptr;
}
