// ovu_Tab: a radio that owns a pane (a static holding the page's controls)
// shown while the tab is on and hidden while it is off. ovu_TabGroup: a
// switch group of tabs that keeps exactly one tab on and lays the tabs out
// in a row or column along one side of the shared pane area. A tab owns and
// destroys its pane, not the controls put on it. Main thread only.
#pragma once

#include "common/widgets/ovu_switch.h"

class ovu_Static;

enum OVU_TABGROUP_ALIGNMENT : int32_t {
    OVU_TABGROUP_ALIGNMENT_LEFT = 0,
    OVU_TABGROUP_ALIGNMENT_TOP = 1,
    OVU_TABGROUP_ALIGNMENT_RIGHT = 2,
    OVU_TABGROUP_ALIGNMENT_BOTTOM = 3,
};

class ovu_Tab : public ovu_Radio {
public:
    // The radio from the block, the pane from its "pane" sub-block, just
    // below the tab. A pane that cannot be made leaves the tab without one.
    ovu_Tab(OVU_ERRCODE *err, unsigned long id, char *ldlBlock, ovu_ControlCallback callback,
            void *cookie);
    // An empty pane below the tab, at least as wide as the tab.
    ovu_Tab(OVU_ERRCODE *err, unsigned long id, long x, long y, long width, long height,
            long paneWidth, long paneHeight, ovu_ControlCallback callback, void *cookie,
            long state, long numStates);
    ~ovu_Tab() override;

    ovu_Static *GetPane() const { return m_pane; }
    ovu_Control *GetPaneControl(unsigned long id) const;
    OVU_ERRCODE AddPaneControl(ovu_Control *control);
    OVU_ERRCODE RemovePaneControl(unsigned long id);

    long SetState(long state) override;
    OVU_ERRCODE Show() override;
    OVU_ERRCODE MouseLDragOver(ovu_MouseEvent *event) override;
    OVU_ERRCODE MouseLDragAway(ovu_MouseEvent *event) override;
    OVU_ERRCODE MouseLGrabInside(ovu_MouseEvent *event) override;
    OVU_ERRCODE MouseLDropInside(ovu_MouseEvent *event) override;
    OVU_ERRCODE MouseLDropOutside(ovu_MouseEvent *event) override;

private:
    void AttachPane(ovu_Static *pane);
    void SyncPane();

    ovu_Static *m_pane;
};

class ovu_TabGroup : public ovu_SwitchGroup {
public:
    // "alignment" (left, right, bottom; top otherwise) and "autoarrange"
    // (true unless the block holds it false).
    ovu_TabGroup(OVU_ERRCODE *err, unsigned long id, char *ldlBlock);
    ovu_TabGroup(OVU_ERRCODE *err, unsigned long id, long x, long y,
                 OVU_TABGROUP_ALIGNMENT alignment, int autoArrange);

    OVU_ERRCODE AddTab(ovu_Tab *tab) { return AddChild(tab); }
    OVU_ERRCODE RemoveTab(unsigned long id) { return RemoveChild(id); }
    ovu_Tab *GetTab(unsigned long id) const;

    OVU_ERRCODE AddChild(ovu_Region *child) override;
    OVU_ERRCODE RemoveChild(unsigned long id) override;

    OVU_TABGROUP_ALIGNMENT GetTabGroupAlignment() const { return m_alignment; }
    OVU_TABGROUP_ALIGNMENT SetTabGroupAlignment(OVU_TABGROUP_ALIGNMENT alignment);
    int GetAutoArrange() const { return m_autoArrange; }
    virtual OVU_ERRCODE FormatTabs();

private:
    OVU_TABGROUP_ALIGNMENT m_alignment;
    int32_t m_autoArrange;
};
