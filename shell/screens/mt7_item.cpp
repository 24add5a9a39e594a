/*
 * Builds a list row either from a layout block or from explicit geometry, starts it unselected,
 * and asks for a redraw when its selection is set.
 */
#include "shell/screens/mt7_item.h"

mt7_Item::mt7_Item(OVU_ERRCODE *err, unsigned long id, char *ldlBlock)
    : ovu_ImageBase(ldlBlock), ovu_TextBase(ldlBlock, nullptr),
      ovu_Item(1, err, id, ldlBlock, nullptr, nullptr)
{
}

mt7_Item::mt7_Item(OVU_ERRCODE *err, unsigned long id, long x, long y, long width, long height)
    : ovu_ImageBase(2, OVU_IMAGEBASE_BLTTYPE_COPY, OVU_IMAGEBASE_BLTFLAG_COPY,
                    OVU_IMAGEBASE_BLTFLAG_COPY),
      ovu_TextBase("", 0), ovu_Item(1, err, id, x, y, width, height, nullptr, nullptr)
{
}

int mt7_Item::SetSelected(int selected)
{
    int previous = m_selected;
    m_selected = selected;
    // The redraw is requested even when the value is unchanged.
    ShouldDraw(OVU_DRAW_UPDATE);
    return previous;
}
