// The key list of an input device as plain strings, for test assertions.
#pragma once

#include <string>
#include <vector>

#include "common/core/ovu_input.h"

inline std::vector<std::string> KeyNames(const ovu_Input &device)
{
    std::vector<std::string> names;
    for (auto *l = device.GetKeyList()->GetHead(); l; l = l->next)
        names.push_back(l->element.string());
    return names;
}
