// mt7_StringRanger: a ranger with a title static centred above it
// ("<block>.titlestatic") and one value static per ranger value spread along
// its length below it ("<block>.valuestatic<i>"). The statics are children it
// owns. UI thread only.
#pragma once

#include "common/widgets/ovu_ranger.h"

class ovu_Static;

class mt7_StringRanger : public ovu_Ranger {
public:
    mt7_StringRanger(OVU_ERRCODE *err, unsigned long id, char *ldlBlock,
                     ovu_ControlCallback callback, void *cookie);
    mt7_StringRanger(OVU_ERRCODE *err, unsigned long id, long x, long y, long width, long height,
                     OVU_RANGER_TYPE type, OVU_RANGER_ORIENTATION orientation,
                     ovu_ControlCallback callback, void *cookie);
    ~mt7_StringRanger() override;

    ovu_Static *GetTitleStatic() const { return m_title; }
    ovu_Static **GetValueStatics() const { return m_values; }
    long ValueCount() const { return m_count; }

private:
    OVU_ERRCODE CreateStatics(char *ldlBlock);
    ovu_Static *MakeStatic(char *ldlBlock, const char *word, int index);
    void PlaceStatics();

    ovu_Static *m_title = nullptr;
    ovu_Static **m_values = nullptr;
    long m_count = 0;
};
