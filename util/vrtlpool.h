// Spawn_Virtual_Buffer_Class: an address range reserved once and committed
// step by step as it is touched, with the exception filter that commits the
// next step on an access violation inside a range. In this build the ranges
// are not reserved: the constructor only reports that it is a stub, and no
// one installs the filter. Instances form one chain; main thread only.
#pragma once

#include <cstddef>

#include "host/ref_class.h"

class Spawn_Virtual_Buffer_Class : public Ref_Class {
public:
    Spawn_Virtual_Buffer_Class(int reservedSize, int commitStep);
    ~Spawn_Virtual_Buffer_Class() override;
    Spawn_Virtual_Buffer_Class(const Spawn_Virtual_Buffer_Class &) = delete;
    Spawn_Virtual_Buffer_Class &operator=(const Spawn_Virtual_Buffer_Class &) = delete;

    void *Get_Buffer() const { return Base; }
    // The committed bytes of every instance in the chain, as the host's
    // VirtualQuery reports them.
    static std::size_t Total_Virtual_Memory_Used();

    static Spawn_Virtual_Buffer_Class *Root;

private:
    friend int Virtual_Memory_Execption_Handler(void *exceptionPointers);

    std::size_t Reserved_Size;
    std::size_t Commit_Step;
    char *Base;
    Spawn_Virtual_Buffer_Class *Next_Instance;
};

// Exception filter over EXCEPTION_POINTERS: -1 when the next step of a range
// was committed (execution continues), 0 to pass the exception on.
int Virtual_Memory_Execption_Handler(void *exceptionPointers);
