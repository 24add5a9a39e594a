// ovu_Action: the base of every command object that a control runs when it
// has no callback, or that the UI root queues and runs once, then destroys.
// The base does nothing; derived actions do their work in Execute. Main
// thread only.
#pragma once

#include "common/core/ovu_base.h"

class ovu_Control;

class ovu_Action : public ovu_Base {
public:
    ~ovu_Action() override = default;
    virtual void Execute(ovu_Control *control, unsigned long action, unsigned long data)
    {
        (void)control;
        (void)action;
        (void)data;
    }
};
