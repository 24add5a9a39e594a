// A fixture for the lobby's windows: a preference directory of the test's
// own, the lobby shell torn down after each test with its library object,
// the setups it shares and the close requests it posted, and the moves of a player (press a button, type
// into a field, read a field, the current screen, whether a window shows).
#pragma once

#include <string>
#include <vector>

#include "common/core/ovu_screen.h"
#include "common/core/ovu_ui.h"
#include "host/win32_winproc.h"
#include "shell/netshell/lobby_globals.h"
#include "shell/netshell/netshell.h"
#include "shell/screens/mt7_textfield.h"
#include "tests/shell/pref_session.h"
#include "tests/shell/widget_fixture.h"

// The texts of a lobby list's row, column by column, as its cells show them
// (empty for a row that is not there).
template <class List>
std::vector<std::string> Row_Cells(List *list, long row)
{
    std::vector<std::string> cells;
    ovu_Control *first = list ? list->RowAt(row) : nullptr;
    if (!first)
        return cells;
    cells.push_back(first->GetText() ? first->GetText() : "");
    for (auto *l = first->ChildList()->GetHead(); l; l = l->next) {
        auto *cell = static_cast<ovu_Control *>(l->element);
        cells.push_back(cell->GetText() ? cell->GetText() : "");
    }
    return cells;
}

class LobbyFixture : public ShellWidgetFixture {
protected:
    void TearDown() override
    {
        delete g_netshell;
        g_netshell = nullptr;
        NetShell::DestroyNETFunc();
        g_create_netshell = false;
        g_playersetup = nf_PlayerSetup();
        g_gamesetup = nf_GameSetup();
        g_rplayersetup = nf_PlayerSetup();
        while (TakePostedMessage(nullptr)) {
        }
        ShellWidgetFixture::TearDown();
    }
    unsigned long Screen() const
    {
        ovu_Screen *s = g_netshell ? g_netshell->GetCurrentScreen() : nullptr;
        return s ? s->ScreenId() : 1000;
    }
    bool Showing(ns_Window *w) { return w && ui->GetChild(w->Id()) == w; }
    void Press(ns_Window *w, unsigned long index)
    {
        ovu_Control *c = w->FindControl(index);
        ASSERT_NE(c, nullptr);
        ASSERT_NE(c->GetAction(), nullptr);
        c->GetAction()->Execute(c, 3, 0);
    }
    void Type(ns_Window *w, unsigned long index, const char *text)
    {
        auto *field = dynamic_cast<mt7_TextField *>(w->FindControl(index));
        ASSERT_NE(field, nullptr);
        field->SetText(text, static_cast<unsigned long>(-1));
    }
    std::string Text(ns_Window *w, unsigned long index)
    {
        auto *field = dynamic_cast<mt7_TextField *>(w->FindControl(index));
        return field && field->GetRealText() ? field->GetRealText() : "";
    }

    Pref_Session prefs;
};
