// The simulation's own menu controls (pause menu, tactical map, HUD command
// menus): push buttons, text windows and the mouse cursor, drawn over the
// 3D view and driven by the mouse. Each is read from a block of a control
// layout file, in a 640 by 480 design space that the screen multipliers
// (render/video_device.h) scale to the screen. The menu that reads a
// control owns it (one reference). Main thread only.
//
// A layout file is a keyword-token text file (Tactical_Map_File_Keywords):
//   PushButton { ID 3 Dimensions 10,20,80,16 Geometry 8 Text "Resume" }
//   TextWindow { ID 0 Dimensions 0,0,640,20 Text "Paused" }
//   Cursor { ID 9 }
// A button or text window needs "ID" and "Dimensions"; a block cut off by
// the end of the file ends there, and a caption keeps at most 127
// characters.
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

// The longest caption a layout file gives, terminator included.
constexpr int INTERFACE_CAPTION_SIZE = 128;

// The control colours.
constexpr uint32_t BUTTON_HIGHLIGHT_COLOR = 0x80008000u;
constexpr uint32_t BUTTON_NORMAL_COLOR = 0x64004000u;
constexpr uint32_t BUTTON_PRESSED_COLOR = 0xC800FF00u;
constexpr uint32_t BUTTON_INACTIVE_COLOR = 0x40404040u;
constexpr uint32_t TEXT_WINDOW_COLOR = 0x64404040u;
constexpr uint32_t CURSOR_COLOR = 0xFFFFFFFFu;
constexpr uint32_t CURSOR_LAYOUT_COLOR = 0xFF40FF40u;

// Flag bits of a control.
enum : unsigned short {
    INTERFACE_NO_BACKGROUND = 0x1,
    INTERFACE_RIGHT_BRACKET = 0x4,
    INTERFACE_LEFT_BRACKET = 0x8,
};

class Base_Interface_Class : public Hierarchy_Object_Class {
public:
    explicit Base_Interface_Class(const char *meshName);
    ~Base_Interface_Class() override;

    using Hierarchy_Object_Class::Load;
    using Hierarchy_Object_Class::Submit_Geometry;
    void Simulate(double dt) override;
    void Submit_Geometry(Matrix_3D_Class &m, Camera_Class &camera) override;

    // Reads the control's block of an open layout file; false (with a log
    // line) when the block lacks what the kind needs.
    virtual bool Load(FILE *file);
    virtual void Activate(bool on);
    virtual bool IsHighlighted();
    // The id of a clicked, active control, else -1.
    virtual int GetStatus();
    // True for a control that draws itself; the others are drawn by their menu.
    virtual bool DrawMySelf();
    virtual unsigned GetColor();

    // The caption in capitals, fitted to the box: it shrinks to the box's
    // width and height and is centred in it.
    void SetText(const char *text);
    // The caption centred on the box's position.
    void SetTextCentered(const char *text, BBOX *box);
    const char *GetText() const { return textInfo.text; }
    unsigned CtlID() const { return controlId; }
    unsigned GetGeometry() const { return geometry; }
    void Preselect(bool on) { preselected = on; }
    bool HasRightBracket() const { return (flags & INTERFACE_RIGHT_BRACKET) != 0; }
    bool HasLeftBracket() const { return (flags & INTERFACE_LEFT_BRACKET) != 0; }
    void SetFlags(unsigned short on) { flags = on; }
    void SetDimensions(BBOX *box)
    {
        if (box)
            dimensions = *box;
    }
    // The caption at the box's bottom left.
    void ReScale();
    bool IsActive() const { return active; }
    // Whether the layout block gave all the control needs.
    bool IsLoaded() const { return loaded; }
    interface_text_info *GetTextInfo() { return &textInfo; }
    // x, y, z in the first corner; width, height, depth in the second.
    BBOX *GetDimensions() { return &dimensions; }

protected:
    // Reads tokens up to the block's "}" (or the end of the file); a cursor
    // takes only the id and geometry.
    bool Read_Block(FILE *file, bool needsBox);
    // The control's mesh flattened on the screen at its box's corner, in
    // its colour: scaled by the box's width the first time (`scaled` then
    // set). False for a control without a mesh.
    bool Draw_Mesh_Flat(Camera_Class &camera, bool &scaled);
    // The caption at its position and scales, in the given colour.
    void Draw_Caption(Camera_Class &camera, unsigned captionColor);

    bool active = false;
    bool preselected = false;
    bool loaded = false;
    uint32_t controlId = 0;
    uint32_t geometry = 0;
    uint32_t color = 0;
    interface_text_info textInfo = {nullptr, 0, 0, 0.8f, 0.8f};
    BBOX dimensions = {0, 0, 0, 0, 0, 0};
    unsigned short flags = 0;
};

class Button_Class : public Base_Interface_Class {
public:
    explicit Button_Class(const char *meshName);
    // From an open layout file positioned after the control's keyword.
    explicit Button_Class(FILE *file);

    using Base_Interface_Class::Submit_Geometry;
    bool Load(FILE *file) override;
    // The hit test: highlighted while the mouse is over the scaled box; a
    // press needs the left button released first, then pressed over it.
    void Simulate(double dt) override;
    void Submit_Geometry(Matrix_3D_Class &m, Camera_Class &camera) override;
    void Activate(bool on) override;
    bool IsHighlighted() override { return highlighted; }
    int GetStatus() override;
    // The colour for the frame; clears the highlight.
    unsigned GetColor() override;

private:
    enum { CLICK_WAIT_RELEASE = 1, CLICK_READY = 2 };
    bool meshScaled = false;
    bool pressed = false;
    bool highlighted = false;
    unsigned clickState = CLICK_WAIT_RELEASE;
};

// A caption, drawn in yellow while active. Made from a colour, it serves
// the console's centred message.
class Text_Window_Class : public Base_Interface_Class {
public:
    explicit Text_Window_Class(const char *meshName);
    explicit Text_Window_Class(FILE *file);
    Text_Window_Class(unsigned long color, unsigned);
    using Base_Interface_Class::Submit_Geometry;
    bool Load(FILE *file) override;
    void Submit_Geometry(Matrix_3D_Class &m, Camera_Class &camera) override;

private:
    bool meshScaled = false;
};

// The mouse pointer: one cell of the HUD font at the mouse position.
class Cursor_Class : public Base_Interface_Class {
public:
    explicit Cursor_Class(const char *meshName);
    explicit Cursor_Class(FILE *file);
    using Base_Interface_Class::Submit_Geometry;
    bool Load(FILE *file) override;
    bool DrawMySelf() override { return true; }
    void Submit_Geometry(Matrix_3D_Class &m, Camera_Class &camera) override;
};

// Sets the screen multipliers for a screen of width by height pixels.
void ComputeScreenMultipliers(float width, float height);

// Where a menu draws a plain control: its box on the screen, and its
// caption's pen and scales. Scaled, box, caption and its size all follow
// the screen multipliers (the box is then where the button is hit-tested);
// unscaled, only the box's corner does and the box keeps its layout size,
// the caption its offset from the corner.
struct Interface_Placement {
    BBOX box;
    double textX, textY;
    float scaleX, scaleY;
};
Interface_Placement Interface_Place(Base_Interface_Class &control, bool scaled);

// Reads the controls of a layout file up to its end: one control for each
// "PushButton", "TextWindow" or "Cursor", handed to `add` (which takes the
// reference); a control whose block lacks its id or box is logged and
// dropped. Other top-level words are skipped.
template <class Add>
void Read_Interface_Controls(FILE *file, Add add);

// The layout reader's next top-level control, or null at the end of the
// file. Sets *dropped for a control read but dropped (logged).
Base_Interface_Class *Read_Interface_Control(FILE *file, bool *dropped);

template <class Add>
void Read_Interface_Controls(FILE *file, Add add)
{
    bool dropped = false;
    for (;;) {
        Base_Interface_Class *control = Read_Interface_Control(file, &dropped);
        if (control)
            add(control);
        else if (!dropped)
            return;
    }
}
