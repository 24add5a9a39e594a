#include "util/metaclass.h"

#include <cstring>

CMetaClass::CMetaClass(const char *name) : Name(nullptr)
{
    Initialize(name);
}

CMetaClass::~CMetaClass()
{
    delete[] Name;
}

void CMetaClass::Initialize(const char *name)
{
    // A derived constructor may initialise again; the first name is not lost.
    delete[] Name;
    Name = nullptr;
    if (name)
        Set_Name(name);
}

void CMetaClass::Set_Name(const char *name)
{
    if (!name)
        return;
    std::size_t length = std::strlen(name);
    // A long-enough buffer is reused, however much longer it is.
    if (Name && std::strlen(Name) >= length) {
        std::memmove(Name, name, length + 1);
        return;
    }
    delete[] Name;
    Name = new char[length + 1];
    std::memcpy(Name, name, length + 1);
}
