// One frame of the game bindings: the 87 bindings, each on a key, a mouse
// axis or a mouse button among the input system's 200-odd controls, updated
// as the input system does every frame (goal: 0.05 ms of the 16.7 ms frame).
// The device reads are SDL's and left out: the keyboard buffer is toggled
// by hand.
#include "cockpit/input_system.h"
#include "util/game_controls.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace {

// The i-th control name: letters, digits, function keys, mouse controls.
std::string Control_Name(int i)
{
    static const char *const MOUSE[] = {"Mouse X-Axis", "Mouse Y-Axis", "Mouse Button 0", "Mouse Button 1"};
    if (i % 4 == 3)
        return MOUSE[(i / 4) % 4];
    if (i < 26)
        return std::string(1, static_cast<char>('A' + i));
    if (i < 36)
        return std::string(1, static_cast<char>('0' + i - 26));
    return "F" + std::to_string(1 + i % 12);
}

void BM_UpdateGameBindings(benchmark::State &state)
{
    createGameControls();
    std::string text;
    for (int i = 0; i < GAME_CONTROL_COUNT; ++i)
        text += "BINDINGS \"" + std::string(GAME_CONTROLS[i].name) + "\" CONTROL \"" + Control_Name(i) + "\"\n";
    gInputSystem->loadBindingsText(text.data(), text.size());
    std::vector<CInputBinding *> bindings;
    for (int i = 0; i < GAME_CONTROL_COUNT; ++i)
        bindings.push_back(gInputSystem->findBinding(GAME_CONTROLS[i].name));
    for (auto _ : state) {
        gKeyboardState['a'] ^= 1;
        for (CInputBinding *b : bindings)
            b->update();
        benchmark::DoNotOptimize(gamectrlForward->getValue());
    }
    state.counters["controls"] = gInputSystem->getControlCount();
    destroyGameControls();
}
BENCHMARK(BM_UpdateGameBindings)->Unit(benchmark::kMicrosecond);

}   // namespace
