// Waiting in a test for something another thread (or the clock) brings
// about: the condition is polled every millisecond until it holds or the
// deadline passes, so a loaded machine slows the test down instead of
// failing it, and an idle one does not wait longer than it must.
#pragma once

#include <chrono>
#include <thread>

// True when `done()` held before `deadline_ms` milliseconds passed.
template <typename Condition>
bool Wait_Until(Condition done, int deadline_ms = 10000)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(deadline_ms);
    while (!done()) {
        if (std::chrono::steady_clock::now() >= end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}
