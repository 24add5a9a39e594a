// The units lock and the entity-loading thread. A joining player's unit is
// made by its entry's handler without a model and queued in the loading
// list; the loading thread takes the queued units in arrival order, has
// the main thread build each one's model (the thread has no drawing context
// and no cache record whose blocks would outlive it), then makes the unit
// present: armour, player flag, name, greeting, squad.
#include "simnet/network.h"
#include "simnet/network_local.h"

#include <strings.h>

#include "aisystem/squad/squad.h"
#include "cockpit/console.h"
#include "gameobjs/entity/entity.h"
#include "gameobjs/world/world.h"
#include "host/mt7_log.h"

namespace {

// The unit's network event that says it has entered.
constexpr int EVENT_ENTERED = 1;
// The name that gets a greeting of its own.
constexpr const char *SPECIAL_GUEST = "qorvendu";

}   // namespace

// ---- the units lock ---------------------------------------------------------------------------

void Network_Class::LockUnits()
{
    if (!mutex)
        return;
    SDL_LockMutex(mutex);
    if (unitsDepth++ == 0)
        unitsOwner = SDL_ThreadID();
}

void Network_Class::UnlockUnits()
{
    if (!mutex)
        return;
    if (--unitsDepth == 0)
        unitsOwner = 0;
    SDL_UnlockMutex(mutex);
}

int Network_Class::ReleaseUnitsHeldHere()
{
    if (!mutex || unitsOwner != SDL_ThreadID())
        return 0;
    const int depth = unitsDepth;
    for (int i = 0; i < depth; ++i)
        UnlockUnits();
    return depth;
}

void Network_Class::RetakeUnits(int depth)
{
    for (int i = 0; i < depth; ++i)
        LockUnits();
}

// ---- the loading thread -----------------------------------------------------------------------

void Network_Class::StartLoadThread()
{
    threadRunning = true;
    stopLoadThread = false;
}

void Network_Class::StopLoadThread()
{
    stopLoadThread = true;
    // The thread needs the lock to finish its unit and to end.
    const int held = ReleaseUnitsHeldHere();
    while (threadRunning)
        SDL_Delay(1);
    if (loadThread) {
        SDL_WaitThread(loadThread, nullptr);
        loadThread = nullptr;
    }
    RetakeUnits(held);
}

void Network_Class::StartLoadingIfIdle()
{
    if (threadRunning || loadingList.empty() || stopping)
        return;
    // A thread that has just cleared its flag is about to return.
    if (loadThread)
        SDL_WaitThread(loadThread, nullptr);
    StartLoadThread();
    loadThread = SDL_CreateThread(EntityLoadingThread, this);
    if (!loadThread) {
        mt7_log(MT7_LOG_ERROR, "network: the loading thread could not be started: %s", SDL_GetError());
        LoadThreadDone();
    }
}

void Network_Class::BuildPendingGear()
{
    Entity_Class *unit = gearToBuild.load();
    if (!unit)
        return;
    if (world && unit->GetGearStructure())
        world->LoadShellGear(unit->GetGearStructure(), false, unit, terrain, nullptr);
    gearToBuild = nullptr;
}

bool Network_Class::WaitForGearBuild(Entity_Class *unit)
{
    // Without a world there is no model to build.
    if (!world)
        return true;
    gearToBuild = unit;
    while (gearToBuild.load() && !stopLoadThread)
        SDL_Delay(1);
    // A stop asked meanwhile comes from the main thread itself, which then
    // builds nothing more: the unit is given up.
    Entity_Class *expected = unit;
    return !gearToBuild.compare_exchange_strong(expected, nullptr);
}

void Network_Class::FinishLoadedUnit(Entity_Class *unit)
{
    if (world)
        world->AttachUserScript(unit);
    unit->SetArmor(unit->GetSavedArmor());
    *unit->GetGameFlags() |= OBJ_FLAG_SPECULAR;
    const char *name = unit->GetPlayerName();
    unit->Set_Targeting_ID(name);
    unit->SetInitializing(false);
    if (name && Global_Console) {
        if (strcasecmp(name, SPECIAL_GUEST) == 0)
            Global_Console->SetNotifyText("Look everybody, it's %s!", SPECIAL_GUEST);
        else
            Global_Console->SetNotifyText("%s has joined the game.", name);
    }
    mt7_log(MT7_LOG_INFO, "network: the gear of %s is in the world", name ? name : "a player");
    unit->NetworkSetEvent(EVENT_ENTERED, true);
    if (!world)
        return;
    const int side = unit->GetSide();
    Squad_Class *squad = GetSquad(side);
    if (squad)
        squad->Add_To_Squad(unit, const_cast<char *>(name));
    else if (Squad_Class *made = world->CreateSquad(unit); made && side >= 1 && side <= 3)
        SetSquad(side, made);
}

int EntityLoadingThread(void *data)
{
    Network_Class *net = static_cast<Network_Class *>(data);
    for (;;) {
        net->LockUnits();
        if (net->loadingList.empty() || net->stopLoadThread) {
            net->LoadThreadDone();
            net->UnlockUnits();
            return 0;
        }
        Entity_Class *unit = net->loadingList.front();
        net->loadingList.pop_front();
        net->UnlockUnits();
        const bool built = net->WaitForGearBuild(unit);
        Network_Units_Lock units(net);
        if (built)
            net->FinishLoadedUnit(unit);
        // The list's reference.
        unit->Release();
    }
}
