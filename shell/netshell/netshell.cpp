#include "shell/netshell/netshell.h"

#include "host/mt7_log.h"
#include "shell/mt7_shellbase.h"

NetShell *g_netshell = nullptr;
int NetShell::s_entered = 0;

void NetShell::Initialize() {}

void NetShell::CreateNETFunc() {}

void NetShell::Enter(unsigned long flags, char *file)
{
    ++s_entered;
    if (flags & kFromGear)
        return;
    if ((flags & kWebLaunch) && !file)
        return;
    LeaveMainMenu();
    mt7_log(MT7_LOG_INFO, "shell: the multiplayer lobby is not built yet; back to the main menu");
    Leave(0, 0);
}

void NetShell::Leave(unsigned long flags, int)
{
    if (flags & kFromGear)
        return;
    EnterMainMenu();
}
