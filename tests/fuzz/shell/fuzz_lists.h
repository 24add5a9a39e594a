// A lobby list for the fuzz targets: it mirrors one of the library's lists
// as the lobby's list boxes do, and touches each item it is told of.
#pragma once

#include <string>

#include "shell/netfunc/netfunc.h"

template <class T>
struct Fuzz_List : NETFunc::ListHandler<T> {
    void Insert(T *item) override { Touch(item); }
    void Delete(T *item) override { Touch(item); }
    void Change(T *item) override { Touch(item); }
    void Destroy() override {}
    void Touch(T *item) { Names = item->GetName(); }
    std::string Names;
};
