// A game control the player binds to a key, button or axis, and the global
// controls the camera views read. The binding configuration owns the
// objects; until it creates them the pointers are null and count as idle.
// Main thread only.
#pragma once

class CInputBinding {
public:
    explicit CInputBinding(const char *name) : Name(name), Value(0) {}

    const char *getName() const { return Name; }
    // 0 while the control is idle, non-zero while it is pressed.
    int getValue() const { return Value; }
    // The input layer writes the control's state here each frame.
    void setValue(int value) { Value = value; }

private:
    const char *Name;
    int Value;
};

// "Camera Left", "Camera Right", "Camera Up", "Camera Down", "Zoom In",
// "Zoom Out".
extern CInputBinding *gamectrlCameraLeft;
extern CInputBinding *gamectrlCameraRight;
extern CInputBinding *gamectrlCameraUp;
extern CInputBinding *gamectrlCameraDown;
extern CInputBinding *gamectrlZoomIn;
extern CInputBinding *gamectrlZoomOut;

// True when the control exists and is pressed.
inline bool Control_Pressed(const CInputBinding *control)
{
    return control != nullptr && control->getValue() != 0;
}
