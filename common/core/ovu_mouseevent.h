// One mouse state of the front end: queued by the mouse thread, handed by the
// UI root to the windows, and kept by every region as the last state it saw.
// A plain record; whoever holds one owns it.
#pragma once

#include <cstdint>

struct ovu_MouseEvent {
    int32_t x;            // screen pixels; regions get it in their parent's coordinates
    int32_t y;
    uint32_t lbutton;     // non-zero while held
    uint32_t rbutton;
    uint32_t time;        // tick count in ms when the state was read
    uint32_t movecount;   // following events of the batch with the same buttons
    uint32_t framecount;  // events following this one in the batch
    // The middle button while held, and a turn of the wheel up or down in
    // the state that saw it (a turn is a press and a release at once). A
    // binding can name them, and a list under the pointer scrolls a row
    // for each notch, in the state where the wheel's flag comes on.
    uint32_t mbutton = 0;
    uint32_t wheelUp = 0;
    uint32_t wheelDown = 0;
    // How many input events the mouse thread had taken from SDL's queue
    // when it read the state: the keys, which the main thread takes from the
    // same queue, are put in their place among the states by it.
    uint32_t inputs = 0;
};
