// The credits screen: the credit box and its back button over the main
// menu's background, the credits rolling from the top.
#include "shell/actions/mt7_uimaction.h"
#include "shell/screens/mt7_creditbox.h"
#include "shell/screens/mt7_shellbase.h"

namespace {

const int kCreditScreen[] = {EW_CREDIT_BOX, EW_CREDIT_BACK, -1};

void StartCredits(mt7_ShellBase *shell)
{
    auto *box = dynamic_cast<mt7_CreditBox *>(shell->GetControl(EC_CREDIT_BOX_CB));
    if (!box)
        return;
    box->SetCreditFile(const_cast<char *>("CREDIT"), const_cast<char *>("TXT"));
    box->SetAnimate(1);
}

}  // namespace

void mt7_uimActionSplashCredit::Execute(ovu_Control *, unsigned long action, unsigned long)
{
    if (!Runs(action))
        return;
    ChangeScreen(m_shell, EB_MAIN_MENU, kCreditScreen);
    StartCredits(m_shell);
}

void mt7_ActionRoleCredit::Execute(ovu_Control *, unsigned long, unsigned long)
{
    if (m_shell)
        StartCredits(m_shell);
}
