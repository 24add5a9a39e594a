/*
 * Moves a group of windows on and off the UI root g_ui by way of two lists of borrowed pointers,
 * lasting and temporary. AddWindow() looks an id up in both lists, so it is held once across the
 * two. While m_showing is set, a window added goes onto the root at once; otherwise Show() does
 * this for the lasting list. Uses of g_ui are guarded, so the lists also work with no root.
 */
#include "common/core/ovu_screen.h"

#include <initializer_list>
#include <new>

#include "common/core/ovu_ui.h"
#include "common/core/ovu_window.h"

ovu_Screen::ovu_Screen(OVU_ERRCODE *err, unsigned long screenId)
    : m_screenId(static_cast<uint32_t>(screenId)), m_showing(0),
      m_windowList(new (std::nothrow) WindowList(kBlockSize)),
      m_tempWindowList(new (std::nothrow) WindowList(kBlockSize))
{
    if (err)
        *err = m_windowList && m_tempWindowList ? OVU_ERRCODE_SUCCESS : OVU_ERRCODE_NOMEMORY;
}

ovu_Screen::~ovu_Screen()
{
    // Hide() walks both lists, so it must not run when the constructor failed to get one of them.
    if (m_windowList && m_tempWindowList)
        Hide();
    delete m_windowList;
    delete m_tempWindowList;
}

ovu_Screen::WindowList::Link *ovu_Screen::Find(const WindowList *list, unsigned long id)
{
    for (WindowList::Link *l = list->GetHead(); l; l = l->next)
        if (l->element->Id() == id)
            return l;
    return nullptr;
}

bool ovu_Screen::IsOnRoot(ovu_Window *window)
{
    // The pointer is compared as well, so a different window on the root with the same id does not
    // count.
    return g_ui && g_ui->GetChild(window->Id()) == window;
}

OVU_ERRCODE ovu_Screen::AddWindow(ovu_Window *window, int temporary)
{
    if (!window)
        return OVU_ERRCODE_BADARGUMENT;
    if (!Find(m_windowList, window->Id()) && !Find(m_tempWindowList, window->Id()))
        (temporary ? m_tempWindowList : m_windowList)->AddTail(window);
    if (m_showing && g_ui && !IsOnRoot(window))
        g_ui->AddChild(window);
    return OVU_ERRCODE_SUCCESS;
}

OVU_ERRCODE ovu_Screen::RemoveWindow(unsigned long id)
{
    for (WindowList *list : {m_windowList, m_tempWindowList}) {
        if (WindowList::Link *l = Find(list, id)) {
            // The link is gone after this, so the root is told by id.
            list->DeleteAt(l);
            if (g_ui)
                g_ui->RemoveChild(id);
        }
    }
    return OVU_ERRCODE_SUCCESS;
}

ovu_Window *ovu_Screen::GetWindow(unsigned long id) const
{
    if (WindowList::Link *l = Find(m_windowList, id))
        return l->element;
    WindowList::Link *l = Find(m_tempWindowList, id);
    return l ? l->element : nullptr;
}

OVU_ERRCODE ovu_Screen::Show()
{
    for (WindowList::Link *l = m_windowList->GetHead(); l; l = l->next)
        if (g_ui && !IsOnRoot(l->element))
            g_ui->AddChild(l->element);
    m_showing = 1;
    return OVU_ERRCODE_SUCCESS;
}

OVU_ERRCODE ovu_Screen::Hide()
{
    for (WindowList::Link *l = m_windowList->GetHead(); l; l = l->next)
        if (g_ui)
            g_ui->RemoveChild(l->element->Id());
    // RemoveHead() shortens the list each turn, so the loop ends with it empty.
    while (m_tempWindowList->GetCount() > 0) {
        ovu_Window *window = m_tempWindowList->RemoveHead();
        if (g_ui)
            g_ui->RemoveChild(window->Id());
    }
    m_showing = 0;
    return OVU_ERRCODE_SUCCESS;
}
