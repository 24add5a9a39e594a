// The simulation's own menu controls (pause menu, tactical map, HUD command
// menus): push buttons, text windows and the mouse cursor, drawn over the
// 3D view and driven by the mouse. Each is read from a block of a control
// layout file, in a 640 by 480 design space that the screen multipliers
// (render/video_device.h) scale to the screen. The menu that reads a
// control owns it (one reference). Main thread only.
// Bodies filled by the cockpit subsystem; until then a control reads nothing, draws nothing and is never clicked.
#pragma once

#include <cstdint>
#include <cstdio>

#include "models/hierobj.h"
#include "render/bounds.h"

// A control's caption and where and how large it is drawn.
struct interface_text_info {
    char *text;   // owned, in capitals; null when none
    int32_t x, y;
    float scaleX, scaleY;
};

class Base_Interface_Class : public Hierarchy_Object_Class {
public:
    explicit Base_Interface_Class(const char *meshName);
    ~Base_Interface_Class() override;

    using Hierarchy_Object_Class::Load;
    using Hierarchy_Object_Class::Submit_Geometry;
    void Simulate(double dt) override;
    void Submit_Geometry(Matrix_3D_Class &m, Camera_Class &camera) override;

    // Reads the control's block of an open layout file.
    virtual bool Load(FILE *file);
    virtual void Activate(bool on);
    virtual bool IsHighlighted();
    // The id of a clicked, active control, else -1.
    virtual int GetStatus();
    // True for a control that draws itself; the others are drawn by their menu.
    virtual bool DrawMySelf();
    virtual unsigned GetColor();

    void SetText(const char *text);
    // The caption centred on the box's position.
    void SetTextCentered(const char *text, BBOX *box);
    // Bit 0: a text window draws no background.
    void SetFlags(unsigned short on) { flags = on; }
    bool IsActive() const { return active; }
    interface_text_info *GetTextInfo() { return &textInfo; }
    // x, y, z in the first corner; width, height, depth in the second.
    BBOX *GetDimensions() { return &dimensions; }

protected:
    uint32_t controlId = 0;
    uint32_t geometry = 0;
    uint32_t color = 0;
    interface_text_info textInfo = {nullptr, 0, 0, 0.8f, 0.8f};
    BBOX dimensions = {0, 0, 0, 0, 0, 0};
    bool active = false;
    unsigned short flags = 0;
};

class Button_Class : public Base_Interface_Class {
public:
    // From an open layout file positioned after the control's keyword.
    explicit Button_Class(FILE *file);
};

// A caption, drawn in yellow while active. Made from a colour, it serves
// the console's centred message; the layout-file form reads nothing yet.
class Text_Window_Class : public Base_Interface_Class {
public:
    explicit Text_Window_Class(FILE *file);
    Text_Window_Class(unsigned long color, unsigned);
    using Base_Interface_Class::Submit_Geometry;
    void Submit_Geometry(Matrix_3D_Class &m, Camera_Class &camera) override;
};

class Cursor_Class : public Base_Interface_Class {
public:
    explicit Cursor_Class(FILE *file);
};

// Sets the screen multipliers for a screen of width by height pixels.
void ComputeScreenMultipliers(float width, float height);
