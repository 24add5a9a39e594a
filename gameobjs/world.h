// CWorld: the running mission. So far it holds what the renderer asks of it:
// whether the world is under cinematic control (scripts take the camera and
// the units; the projected shadows then reach farther). Owned by the mission
// runtime; main thread only.
#pragma once

class CWorld {
public:
    CWorld() = default;
    virtual ~CWorld() = default;

    void SetCinematicControl(bool on) { Cinematic = on; }
    bool IsCinematicControl() const { return Cinematic; }

private:
    bool Cinematic = false;
};

// The running mission; null outside one.
extern CWorld *World;
