#include "shell/netshell/connectionselectwindow.h"

#include <new>

#include "common/ovu_control.h"
#include "common/ovu_static.h"
#include "common/ovu_uniqueid.h"
#include "host/net/netfunc.h"
#include "ldl/ovu_ldl.h"
#include "shell/mt7_multicolorbutton.h"
#include "shell/netshell/netshell.h"

namespace {

const char kConnectionBlock[] = "connectionselectwindow";
const unsigned long kConnectionButtonReleased = 3;
enum { kPlayerSelectScreen = 2, kServerSelectScreen = 1 };

}  // namespace

long ConnectionSelectWindow::s_pumps = 0;

void ConnectionSelectWindow::CancelButtonAction::Execute(ovu_Control *, unsigned long action,
                                                         unsigned long)
{
    if (action == kConnectionButtonReleased)
        NetShell::Leave(NetShell::kDestroyShell | NetShell::kDestroyLibrary, 1);
}

ConnectionSelectWindow::ConnectionSelectWindow(OVU_ERRCODE *err)
    : ns_Window(err, ovu_UniqueId(), const_cast<char *>(kConnectionBlock), 0, kLobbyWindowType)
{
    if (*err == OVU_ERRCODE_SUCCESS)
        *err = InitCommon();
    if (*err == OVU_ERRCODE_SUCCESS)
        *err = CreateControls();
}

OVU_ERRCODE ConnectionSelectWindow::InitCommon()
{
    return MakeControlTable(kControlCount);
}

OVU_ERRCODE ConnectionSelectWindow::CreateControls()
{
    struct Part {
        int index;
        const char *block;
        bool button;
    };
    static const Part kParts[] = {
        {kTitle, "connectionselectwindow.titlestatictext", false},
        {kDescriptionTitle, "connectionselectwindow.connectiondescriptionstatictext", false},
        {kOk, "connectionselectwindow.okbutton", true},
        {kBack, "connectionselectwindow.backbutton", true},
    };
    for (const Part &part : kParts) {
        OVU_ERRCODE err = OVU_ERRCODE_SUCCESS;
        char *block = const_cast<char *>(part.block);
        ovu_Control *control;
        if (part.button)
            control = new mt7_MultiColorButton(&err, ovu_UniqueId(), block, nullptr, nullptr);
        else
            control = new ovu_Static(1, &err, ovu_UniqueId(), block);
        m_controls[part.index] = control;
        if (!control)
            return OVU_ERRCODE_NOMEMORY;
        if (err != OVU_ERRCODE_SUCCESS)
            return err;
    }
    ovu_Ldl::SetupHeirarchyFromRoot(const_cast<char *>(kConnectionBlock));
    ovu_Action *cancel = new CancelButtonAction();
    if (!cancel)
        return OVU_ERRCODE_NOMEMORY;
    m_controls[kBack]->SetAction(cancel);
    m_controls[kOk]->Enable(0, 1);
    return OVU_ERRCODE_SUCCESS;
}

OVU_ERRCODE ConnectionSelectWindow::Idle()
{
    if (!g_netfunc || !g_netshell)
        return OVU_ERRCODE_SUCCESS;
    ++s_pumps;
    while (NETFunc::Message *message = g_netfunc->GetMessage()) {
        g_netfunc->HandleMessage(message);
        delete message;
    }
    int status = NETFunc::GetStatus();
    if (status == kStatusReady)
        g_netshell->GotoScreen(kPlayerSelectScreen);
    else if (status == kStatusChooseServer)
        g_netshell->GotoScreen(kServerSelectScreen);
    return OVU_ERRCODE_SUCCESS;
}
