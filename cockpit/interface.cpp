/*
 * Reads menu controls from keyword layout files, tracks the mouse over them and submits their
 * shapes and captions to a camera. Read_Interface_Control finds a control's keyword and builds the
 * matching class, whose constructor passes the rest of the block to the shared Read_Block. From
 * then on the box and caption held in the base class feed both the hit test and the drawing.
 * Button hit tests and Interface_Place use the global screen multipliers, so
 * ComputeScreenMultipliers has to run first. For a button, Simulate sets the highlight and press
 * that GetStatus reports and GetColor turns into a colour.
 */
#include "cockpit/interface.h"

#include "cockpit/font.h"
#include "cockpit/input_system.h"
#include "cockpit/instrument_draw.h"
#include "host/mt7_log.h"
#include "render/camera.h"
#include "render/video_device.h"
#include "util/state_keywords.h"

#include <cctype>
#include <cstdlib>
#include <cstring>

namespace {

constexpr unsigned CAPTION_COLOR = 0xFF00FFFFu;
constexpr unsigned BUTTON_CAPTION_COLOR = 0xFFFFFFFFu;
// The font texture's cell that holds the mouse pointer (our font tool draws
// an arrow there).
constexpr unsigned CURSOR_CELL = 112;
// Render flags of a flat screen rectangle.
constexpr unsigned FLAT_2D_FLAGS = 36;
// Render flags of a control's mesh drawn flat.
constexpr unsigned MESH_2D_FLAGS = 37;

// Token numbers compared with what the lexer returns for words of Tactical_Map_File_Keywords, so
// they must stay in step with that table.
enum : int32_t {
    TOKEN_TEXTURE = 68,
    TOKEN_GEOMETRY = 69,
    TOKEN_PUSH_BUTTON = 310,
    TOKEN_TEXT_WINDOW = 311,
    TOKEN_CURSOR = 312,
    TOKEN_ID = 313,
    TOKEN_DIMENSIONS = 314,
    TOKEN_TEXT = 315,
};

// The lexer of every control block, bound to the layout keywords.
Lexical_Class<STATE_FILE_TOKEN> &Interface_Lexer()
{
    // One instance, built on the first call, serves both the top-level reader and the block
    // reader.
    static Lexical_Class<STATE_FILE_TOKEN> lexer(Tactical_Map_File_Keywords);
    return lexer;
}

// Returns a strdup copy that the caller must release with free, or null if the allocation fails.
char *Capitals(const char *text)
{
    char *copy = strdup(text);
    // The cast to unsigned char matters because toupper is undefined for negative values, which a
    // plain char can hold.
    for (char *c = copy; c && *c; ++c)
        *c = static_cast<char>(toupper(static_cast<unsigned char>(*c)));
    return copy;
}

void Fill_Rect(Camera_Class &camera, float x0, float y0, float x1, float y1, uint32_t color)
{
    camera.Reserve_Polygon(nullptr, FLAT_2D_FLAGS);
    // The corners run top left, bottom left, top right, bottom right, a zigzag rather than a walk
    // round the edge; the y list must keep the same order.
    const float xs[4] = {x0, x0, x1, x1};
    const float ys[4] = {y0, y1, y0, y1};
    const uint32_t colors[4] = {color, color, color, color};
    Instrument_Emit_Quad(camera, xs, ys, Instrument_Screen_Depth(camera), colors, nullptr);
}

}   // namespace

Base_Interface_Class::Base_Interface_Class(const char *meshName) : Hierarchy_Object_Class(meshName) {}

Base_Interface_Class::~Base_Interface_Class()
{
    free(textInfo.text);
}

void Base_Interface_Class::Simulate(double) {}
void Base_Interface_Class::Submit_Geometry(Matrix_3D_Class &, Camera_Class &) {}
bool Base_Interface_Class::Load(FILE *)
{
    return false;
}
void Base_Interface_Class::Activate(bool on)
{
    active = on;
}
bool Base_Interface_Class::IsHighlighted()
{
    return false;
}
int Base_Interface_Class::GetStatus()
{
    return -1;
}
bool Base_Interface_Class::DrawMySelf()
{
    return false;
}
unsigned Base_Interface_Class::GetColor()
{
    return color;
}

// Keys may come in any order, and words not handled here, the opening brace among them, are passed
// over. A number that fails to parse leaves its field as it was, and a repeated key takes the
// later value. With needsBox false, nothing is required, so any open file succeeds.
bool Base_Interface_Class::Read_Block(FILE *file, bool needsBox)
{
    if (!file)
        return false;
    Lexical_Class<STATE_FILE_TOKEN> &lexer = Interface_Lexer();
    char caption[INTERFACE_CAPTION_SIZE] = {};
    bool hasCaption = false, hasId = false, hasBox = false;
    for (;;) {
        const int32_t token = lexer.Get_Token(file);
        if (token == STATE_FILE_END || token == STATE_FILE_CLOSE_BRACE)
            break;
        if (token == TOKEN_ID) {
            unsigned id;
            if (fscanf(file, "%u", &id) == 1) {
                controlId = id;
                hasId = true;
            }
        } else if (token == TOKEN_GEOMETRY) {
            unsigned bits;
            if (fscanf(file, "%u", &bits) == 1)
                geometry = bits;
        } else if (needsBox && token == TOKEN_DIMENSIONS) {
            // Read into locals so that a partial match, such as three numbers out of four, changes
            // nothing. The commas must directly follow the numbers: "10,20,80,16" gives a corner
            // at 10,20 and stores width 80 and height 16 in x1 and y1.
            float x, y, w, h;
            if (fscanf(file, "%f,%f,%f,%f", &x, &y, &w, &h) == 4) {
                dimensions.x0 = x;
                dimensions.y0 = y;
                dimensions.x1 = w;
                dimensions.y1 = h;
                hasBox = true;
            }
        } else if (needsBox && token == TOKEN_TEXT) {
            lexer.Get_String(file, caption, sizeof caption);
            hasCaption = true;
        }
    }
    if (needsBox && (!hasId || !hasBox)) {
        mt7_log(MT7_LOG_ERROR, "interface: a control block without %s is left out", hasId ? "\"Dimensions\"" : "\"ID\"");
        return false;
    }
    // The caption waits until the whole block is read because SetText fits it to the box, and
    // "Text" may stand before "Dimensions".
    if (hasCaption)
        SetText(caption);
    return true;
}

void Base_Interface_Class::SetText(const char *text)
{
    if (!text)
        return;
    free(textInfo.text);
    textInfo.text = Capitals(text);
    const float w = GlobalFont ? GlobalFont->GetTextSizeX(textInfo.text, textInfo.scaleX) : 0;
    const float h = GlobalFont ? GlobalFont->GetTextSizeY(textInfo.text, textInfo.scaleY) : 0;
    if (dimensions.x1 < w && w > 0)
        textInfo.scaleX = static_cast<float>(dimensions.x1 / w);
    if (h > dimensions.y1 && h > 0)
        textInfo.scaleY = static_cast<float>(dimensions.y1 / h);
    textInfo.x = static_cast<int32_t>(dimensions.x0 + (dimensions.x1 - w) * 0.5);
    textInfo.y = static_cast<int32_t>(dimensions.y0 + dimensions.y1 * 0.5 + h * 0.25);
}

// The caption in capitals, its rectangle centred on the box's position and
// the caption's pen at the rectangle's bottom left.
void Base_Interface_Class::SetTextCentered(const char *text, BBOX *box)
{
    // Only the box's first corner is used, as the centre point. With a caption 100 wide and 20
    // high centred on 320,240, the rectangle starts at 268,230 and is 104 by 20, leaving 2 units
    // spare on each side.
    if (!text || !box)
        return;
    free(textInfo.text);
    textInfo.text = Capitals(text);
    const float w = GlobalFont ? GlobalFont->GetTextSizeX(textInfo.text, textInfo.scaleX) : 0;
    const float h = GlobalFont ? GlobalFont->GetTextSizeY(textInfo.text, textInfo.scaleY) : 0;
    dimensions.x0 = box->x0 - w / 2 - 2;
    dimensions.x1 = w + 4;
    dimensions.y0 = box->y0 - h / 2;
    dimensions.y1 = h;
    textInfo.x = static_cast<int32_t>(dimensions.x0);
    textInfo.y = static_cast<int32_t>(dimensions.y0 + h);
}

// Moves only the pen, 2 units in from the left edge; the caption's scales stay as they are.
void Base_Interface_Class::ReScale()
{
    if (!textInfo.text)
        return;
    textInfo.x = static_cast<int32_t>(dimensions.x0 + 2);
    textInfo.y = static_cast<int32_t>(dimensions.y0 + dimensions.y1);
}

bool Base_Interface_Class::Draw_Mesh_Flat(Camera_Class &camera, bool &scaled)
{
    if (!Get_Geometry())
        return false;
    // The mesh is sized once. A later change of the box still moves it, since the position is read
    // on every draw, but no longer resizes it.
    if (!scaled) {
        Scale_Geometry(dimensions.x1);
        scaled = true;
    }
    Matrix_3D_Class at;
    at.p[0] = dimensions.x0;
    at.p[1] = dimensions.y0;
    Instrument_Flat_Mesh(camera, Get_Geometry(), at, color, MESH_2D_FLAGS);
    return true;
}

void Base_Interface_Class::Draw_Caption(Camera_Class &camera, unsigned captionColor)
{
    // The caption goes through "%s" so that a percent sign in it is printed and not taken as a
    // format.
    if (textInfo.text && GlobalFont)
        GlobalFont->TextDisplay(camera, static_cast<unsigned>(textInfo.x), static_cast<unsigned>(textInfo.y), captionColor,
                                textInfo.scaleX, textInfo.scaleY, "%s", textInfo.text);
}

Button_Class::Button_Class(const char *meshName) : Base_Interface_Class(meshName)
{
    color = BUTTON_NORMAL_COLOR;
}

// The cast picks the mesh name constructor, as a bare nullptr would fit the FILE pointer one
// equally well. Load's result is kept in `loaded` because a constructor cannot return it.
Button_Class::Button_Class(FILE *file) : Button_Class(static_cast<const char *>(nullptr))
{
    loaded = Load(file);
}

bool Button_Class::Load(FILE *file)
{
    return Read_Block(file, true);
}

// Switching either way resets the click. Starting in the wait for release keeps a mouse button
// that is already held, perhaps from opening the menu, from clicking the control at once.
void Button_Class::Activate(bool on)
{
    Base_Interface_Class::Activate(on);
    pressed = false;
    highlighted = false;
    clickState = CLICK_WAIT_RELEASE;
    color = BUTTON_NORMAL_COLOR;
}

void Button_Class::Simulate(double)
{
    if (!active)
        return;
    const float mx = Global_scr_x_multiplier, my = Global_scr_y_multiplier;
    const int left = static_cast<int>(dimensions.x0 * mx);
    const int right = static_cast<int>(dimensions.x0 * mx + dimensions.x1 * mx);
    const int top = static_cast<int>(dimensions.y0 * my);
    const int bottom = static_cast<int>(dimensions.y0 * my + dimensions.y1 * my);
    // The edges themselves do not count. With both multipliers at 2, a box of 10,20,80,16 spans 20
    // to 180 and 40 to 72, so the mouse hits from 21 to 179 across and 41 to 71 down.
    highlighted = Global_Sys_MouseX > left && Global_Sys_MouseX < right && Global_Sys_MouseY > top &&
                  Global_Sys_MouseY < bottom;
    // A press lasts for one Simulate call: the next call finds the wait state and clears it, even
    // if the mouse button is still down. The menu must therefore ask GetStatus after each
    // Simulate.
    if ((clickState & 0xF) == CLICK_WAIT_RELEASE) {
        pressed = false;
        if (!Global_Sys_MouseL)
            clickState = CLICK_READY;
    } else if ((clickState & 0xF) == CLICK_READY && Global_Sys_MouseL && highlighted) {
        pressed = true;
        clickState = CLICK_WAIT_RELEASE;
    }
}

int Button_Class::GetStatus()
{
    // Zero is a valid id, so callers must compare with -1 and not test for zero.
    return active && pressed ? static_cast<int>(controlId) : -1;
}

unsigned Button_Class::GetColor()
{
    color = highlighted ? (pressed ? BUTTON_PRESSED_COLOR : BUTTON_HIGHLIGHT_COLOR) : BUTTON_NORMAL_COLOR;
    if (!active)
        color = BUTTON_INACTIVE_COLOR;
    // The highlight lasts only until the colour is fetched. A second call before the next Simulate
    // returns the normal colour, and IsHighlighted is false by then too.
    highlighted = false;
    return color;
}

void Button_Class::Submit_Geometry(Matrix_3D_Class &, Camera_Class &camera)
{
    // Called before the mesh test because it also stores the colour that Draw_Mesh_Flat uses. An
    // inactive button without a mesh is still drawn, in the inactive colour.
    const uint32_t fill = GetColor();
    if (Get_Geometry()) {
        // A mesh button shows only while it takes part.
        if (!active)
            return;
        Draw_Mesh_Flat(camera, meshScaled);
    } else {
        const float mx = Global_scr_x_multiplier, my = Global_scr_y_multiplier;
        Fill_Rect(camera, static_cast<float>(dimensions.x0 * mx), static_cast<float>(dimensions.y0 * my),
                  static_cast<float>((dimensions.x0 + dimensions.x1) * mx),
                  static_cast<float>((dimensions.y0 + dimensions.y1) * my), fill);
    }
    Draw_Caption(camera, BUTTON_CAPTION_COLOR);
}

Text_Window_Class::Text_Window_Class(const char *meshName) : Base_Interface_Class(meshName)
{
    color = TEXT_WINDOW_COLOR;
}

Text_Window_Class::Text_Window_Class(FILE *file) : Text_Window_Class(static_cast<const char *>(nullptr))
{
    loaded = Load(file);
}

// Nothing is read from a file here, so IsLoaded stays false for a window made this way.
Text_Window_Class::Text_Window_Class(unsigned long color_, unsigned) : Base_Interface_Class(nullptr)
{
    color = static_cast<uint32_t>(color_);
}

bool Text_Window_Class::Load(FILE *file)
{
    return Read_Block(file, true);
}

void Text_Window_Class::Submit_Geometry(Matrix_3D_Class &, Camera_Class &camera)
{
    if (!active)
        return;
    // The first operand does the drawing: the rectangle is only a fallback for a window without a
    // mesh. The no-background flag and an empty box suppress the rectangle, not the mesh or the
    // caption.
    if (!Draw_Mesh_Flat(camera, meshScaled) && !(flags & INTERFACE_NO_BACKGROUND) && dimensions.x1 > 0 &&
        dimensions.y1 > 0)
        Fill_Rect(camera, static_cast<float>(dimensions.x0), static_cast<float>(dimensions.y0),
                  static_cast<float>(dimensions.x0 + dimensions.x1), static_cast<float>(dimensions.y0 + dimensions.y1),
                  color);
    if (!textInfo.text || !GlobalFont)
        return;
    GlobalFont->DrawString(camera, static_cast<unsigned>(textInfo.x), static_cast<unsigned>(textInfo.y), CAPTION_COLOR,
                           textInfo.scaleX, textInfo.scaleY, textInfo.text);
}

Cursor_Class::Cursor_Class(const char *meshName) : Base_Interface_Class(meshName)
{
    color = CURSOR_COLOR;
}

// Does not delegate to the mesh name constructor, since a cursor from a layout file has its own
// colour.
Cursor_Class::Cursor_Class(FILE *file) : Base_Interface_Class(nullptr)
{
    color = CURSOR_LAYOUT_COLOR;
    loaded = Load(file);
}

bool Cursor_Class::Load(FILE *file)
{
    return Read_Block(file, false);
}

// The pointer follows the mouse position directly, without the screen multipliers, and is drawn
// whether or not the control is active.
void Cursor_Class::Submit_Geometry(Matrix_3D_Class &, Camera_Class &camera)
{
    if (GlobalFont)
        GlobalFont->RenderBlock(camera, static_cast<float>(Global_Sys_MouseX), static_cast<float>(Global_Sys_MouseY),
                                color, 1.0f, 1.0f, CURSOR_CELL, 1, 1);
}

// The axes scale independently: 1920 by 1080 gives 3 and 2.25, so shapes stretch on screens that
// are not 4:3.
void ComputeScreenMultipliers(float width, float height)
{
    Global_scr_x_multiplier = width / 640.0f;
    Global_scr_y_multiplier = height / 480.0f;
}

Interface_Placement Interface_Place(Base_Interface_Class &control, bool scaled)
{
    const float mx = Global_scr_x_multiplier, my = Global_scr_y_multiplier;
    const BBOX &d = *control.GetDimensions();
    const interface_text_info &t = *control.GetTextInfo();
    // The result's second corner is a true screen corner, unlike the width and height kept in the
    // control's dimensions.
    Interface_Placement at{
        {d.x0 * mx, d.y0 * my, 0, (d.x0 + d.x1) * mx, (d.y0 + d.y1) * my, 0}, 0, 0, t.scaleX, t.scaleY};
    if (scaled) {
        at.textX = t.x * mx;
        at.textY = t.y * my;
        at.scaleX *= mx;
        at.scaleY *= my;
    } else {
        // With multipliers of 2 and a box of 10,20,80,16, the unscaled box runs from 20,40 to
        // 100,56, against 180,72 when scaled. A caption pen at x 30 lands at 20 + (30 - 10) = 40
        // instead of 60.
        at.box.x1 = at.box.x0 + d.x1;
        at.box.y1 = at.box.y0 + d.y1;
        at.textX = at.box.x0 + (t.x - d.x0);
        at.textY = at.box.y0 + (t.y - d.y0);
    }
    return at;
}

// Null means either the end of the file or a dropped control, and only *dropped tells them apart.
// A caller that wants the remaining controls must go on after a drop, as Read_Interface_Controls
// does.
Base_Interface_Class *Read_Interface_Control(FILE *file, bool *dropped)
{
    if (dropped)
        *dropped = false;
    if (!file)
        return nullptr;
    Lexical_Class<STATE_FILE_TOKEN> &lexer = Interface_Lexer();
    for (;;) {
        Base_Interface_Class *control = nullptr;
        switch (static_cast<int32_t>(lexer.Get_Token(file))) {
        case STATE_FILE_END:
            return nullptr;
        case TOKEN_PUSH_BUTTON:
            control = new Button_Class(file);
            break;
        case TOKEN_TEXT_WINDOW:
            control = new Text_Window_Class(file);
            break;
        case TOKEN_CURSOR:
            control = new Cursor_Class(file);
            break;
        default:
            // Continues the outer loop, skipping one word at a time. Braces get no special
            // treatment, so a control keyword inside an unknown block is still read as a control.
            continue;
        }
        if (control->IsLoaded())
            return control;
        control->Release();
        if (dropped)
            *dropped = true;
        return nullptr;
    }
}
