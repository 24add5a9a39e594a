// The world's start of a network game: the session object on the host's
// connection, which the front end's lobby hands over in the transfer block.
#include "gameobjs/world/world.h"

#include "dynamics/particles.h"
#include "gameobjs/world/configuration.h"
#include "gameobjs/world/shell_transfer.h"
#include "host/mt7_log.h"
#include "host/network_api.h"
#include "simnet/network.h"
#include "util/timers.h"

bool CWorld::Start_Network(Timers_Class *timer, Network_API *api)
{
    if (Network)
        Network->Release();
    Network = new Network_Class(timer, api, this);
    Global_Network = Network;
    return Network != nullptr;
}

void CWorld::Start_Multiplayer()
{
    b_PARTICLES_VISIBLE = false;
    SimData *sim = Transfer_SimData(Transfer);
    Network_API *api = sim ? Resolve_Network_API(sim->netAPI) : nullptr;
    if (!api && !(Config && Config->IsOwnConnection()))
        mt7_log(MT7_LOG_ERROR, "network game without a connection (handle %u)", sim ? sim->netAPI : 0u);
    Start_Network(&Timer, api);
}
