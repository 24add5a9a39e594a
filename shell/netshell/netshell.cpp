#include "shell/netshell/netshell.h"

#include "host/mt7_log.h"
#include "shell/mt7_shellbase.h"
#include "shell/mt7_uimaction.h"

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

void LeaveMainMenu()
{
    if (g_shellbase)
        g_shellbase->SetIntAtt(MT7_ATT_LOBBY, 1);
}

void EnterMainMenu()
{
    if (!g_shellbase)
        return;
    mt7_uimActionNetShellReturn back(g_shellbase);
    back.Execute(nullptr, 3, 0);
    g_shellbase->SetIntAtt(MT7_ATT_LOBBY, 0);
}

void LaunchGame()
{
    if (!g_shellbase)
        return;
    g_shellbase->SetStringAtt(0, "");
    g_shellbase->LaunchSim();
}
