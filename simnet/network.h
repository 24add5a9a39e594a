// Network_Class: the simulation's side of a network game. The one instance
// is Global_Network, null in single play. So far it holds the switch that
// lets animation packets go out, which the animation managers turn off
// while they re-queue their own signals. Main thread.
#pragma once

#include "host/ref_class.h"

class Network_Class : public Ref_Class {
public:
    Network_Class() : animationPackets(true) {}

    // False: no animation packet is sent.
    void EnableAnimationPackets(bool on) { animationPackets = on; }
    bool AnimationPacketsEnabled() const { return animationPackets; }

private:
    bool animationPackets;
};

extern Network_Class *Global_Network;
