/*
 * Moves a finished game's connection into the lobby's library, then lets the session go; taking
 * back must come first, since releasing clears the handle.
 */
#include "shell/netshell/game_session.h"

#include "host/net/netfunc.h"
#include "host/network_api.h"

bool ns_TakeBackConnection(NETFunc *net, const SimData *sim)
{
    Network_API *api = sim ? Resolve_Network_API(sim->netAPI) : nullptr;
    if (!api)
        return false;
    // From now on the lobby pumps the connection, not the session's thread.
    api->StopKeepAliveThread();
    if (!net)
        return false;
    net->Connect(api->GetDP(), api->GetNSPlayerStats(), false);
    api->Disconnect(false);
    return true;
}

void ns_ReleaseGameSession(SimData *sim)
{
    if (!sim || sim->netAPI == 0)
        return;
    // Resolved before unregistering, since the object is still needed to free it.
    Network_API *api = Resolve_Network_API(sim->netAPI);
    Unregister_Network_API(sim->netAPI);
    sim->netAPI = 0;
    if (api)
        ReleaseNetworkAPI(api);
}
