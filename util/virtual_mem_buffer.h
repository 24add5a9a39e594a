// Virtual_Mem_Buffer_Class: a reference-counted block of memory of a given
// size, used by the terrain. The block lives as long as the object; whoever
// holds a reference may use Get_Buffer. One thread at a time.
#pragma once

#include "host/ref_class.h"

class Virtual_Mem_Buffer_Class : public Ref_Class {
public:
    // The second argument is taken for the callers' sake and not used.
    Virtual_Mem_Buffer_Class(unsigned int size, unsigned int);
    ~Virtual_Mem_Buffer_Class() override;
    Virtual_Mem_Buffer_Class(const Virtual_Mem_Buffer_Class &) = delete;
    Virtual_Mem_Buffer_Class &operator=(const Virtual_Mem_Buffer_Class &) = delete;

    void *Get_Buffer() const { return Buffer_Start; }

private:
    void *Buffer;
    void *Buffer_Start;
};
