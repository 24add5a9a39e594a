// ovu_Header: the row of column headings above a list box, a switch group
// whose switches are the headings in column order. Pressing a heading asks
// the list box above it to sort by that column through the heading's
// ovu_HeaderSwitchAction. The header owns the switches it built from its
// layout block and their actions; it draws nothing of its own. Main thread
// only.
#pragma once

#include "common/core/ovu_action.h"
#include "common/widgets/ovu_switch.h"

// What a heading's action needs of the list box that holds the header.
class ovu_ColumnSorter {
public:
    virtual ~ovu_ColumnSorter() = default;
    virtual OVU_ERRCODE SortByColumn(long column, int ascending) = 0;
};

class ovu_HeaderSwitchAction : public ovu_Action {
public:
    explicit ovu_HeaderSwitchAction(long column) : m_column(column) {}
    // On a heading turned on: sort ascending, or descending for state 2.
    void Execute(ovu_Control *control, unsigned long action, unsigned long data) override;
    long Column() const { return m_column; }

private:
    long m_column;
};

class ovu_Header : public ovu_SwitchGroup {
public:
    // Switches from the sub-blocks "<block>.switch0", "switch1" ... up to
    // the first missing index.
    ovu_Header(OVU_ERRCODE *err, unsigned long id, char *ldlBlock);
    ovu_Header(OVU_ERRCODE *err, unsigned long id, long x, long y, long width, long height);
    ~ovu_Header() override;

protected:
    // From the layout block, with its switches only when buildSwitches is 1
    // (a derived header that makes switches of its own passes 0).
    ovu_Header(OVU_ERRCODE *err, unsigned long id, char *ldlBlock, int buildSwitches);

public:
    OVU_ERRCODE InitCommon() { return OVU_ERRCODE_SUCCESS; }
    OVU_ERRCODE InitCommonLdl(char *) { return InitCommon(); }
    // 3 when a switch or its action cannot be built (those before stay).
    OVU_ERRCODE CreateSwitches(char *ldlBlock);

    OVU_ERRCODE AddChild(ovu_Region *child) override;
    OVU_ERRCODE RemoveChild(unsigned long id) override;
    // Width 0, height of the highest switch.
    void CalculateDimensions();
    // Left to right from x 0, bottom-aligned.
    void RepositionSwitches();

    // Renews the background behind a see-through header; otherwise nothing.
    OVU_ERRCODE DrawThis(ovu_Surface *surface, long x, long y, tagRECT *rect) override;
    OVU_ERRCODE DrawThisNotText(ovu_Surface *surface, long x, long y, tagRECT *rect) override;

private:
    // The switches and actions this header built itself.
    tech_WLList<ovu_Switch *> *m_ownSwitches;
};
