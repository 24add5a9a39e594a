// The menu controls and their layout files: what a block gives a control
// (blanks after commas, small letters, a block cut off by the end of the
// file, a long caption, a block without its id or box), and the button's
// hit test and colours.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "cockpit/input_system.h"
#include "cockpit/interface.h"
#include "render/video_device.h"
#include "tests/support/box_mesh.h"
#include "tests/support/recording_camera.h"
#include "tests/support/temp_dir.h"

namespace interface_test {

namespace {

class InterfaceTest : public ::testing::Test {
protected:
    void TearDown() override
    {
        for (Base_Interface_Class *c : Controls)
            c->Release();
        Global_Sys_MouseX = Global_Sys_MouseY = 0;
        Global_Sys_MouseL = false;
        ComputeScreenMultipliers(640, 480);
    }
    // Reads every control of a layout text.
    void Read(const std::string &text)
    {
        const std::string path = Dir.write("layout.txt", text);
        FILE *f = fopen(path.c_str(), "rt");
        ASSERT_NE(f, nullptr);
        Read_Interface_Controls(f, [this](Base_Interface_Class *c) { Controls.push_back(c); });
        fclose(f);
    }
    Temp_Dir Dir;
    std::vector<Base_Interface_Class *> Controls;
};

TEST_F(InterfaceTest, LayoutBlocksGiveTheirControls)
{
    struct Case {
        const char *what;
        const char *text;
        size_t count;
        unsigned id;
        double box[4];
        const char *caption;   // null: none
    };
    const std::string longCaption(200, 'a');
    const std::string longBlock = "PushButton { ID 7 Dimensions 0,0,600,20 Text \"" + longCaption + "\" }";
    const Case cases[] = {
        {"plain", "PushButton { ID 3 Dimensions 10,20,80,16 Text \"Resume\" }", 1, 3, {10, 20, 80, 16}, "RESUME"},
        {"blanks after commas", "pushbutton { id 4 dimensions 10, 20, 80, 16 }", 1, 4, {10, 20, 80, 16}, nullptr},
        {"small letters", "TextWindow { ID 5 Dimensions 1,2,3,4 Text \"abort mission\" }", 1, 5, {1, 2, 3, 4},
         "ABORT MISSION"},
        {"texture skipped", "PushButton { Texture x.tga ID 6 Dimensions 5,6,7,8 }", 1, 6, {5, 6, 7, 8}, nullptr},
        {"cut off by the end of the file", "PushButton { ID 8 Dimensions 1,1,2,2 Text \"cut", 1, 8, {1, 1, 2, 2},
         "CUT"},
        {"text ended by the brace", "PushButton { ID 9 Dimensions 1,1,2,2 Text \"half } Cursor { ID 1 }", 2, 9,
         {1, 1, 2, 2}, "HALF "},
        {"long caption", longBlock.c_str(), 1, 7, {0, 0, 600, 20}, nullptr},
        {"no id", "PushButton { Dimensions 1,1,2,2 } TextWindow { ID 2 Dimensions 1,1,2,2 }", 1, 2, {1, 1, 2, 2},
         nullptr},
        {"no box", "TextWindow { ID 2 } PushButton { ID 3 Dimensions 1,1,2,2 }", 1, 3, {1, 1, 2, 2}, nullptr},
        {"words between blocks", "Paused ID 4 PushButton { ID 1 Dimensions 1,1,2,2 }", 1, 1, {1, 1, 2, 2}, nullptr},
    };
    for (const Case &c : cases) {
        for (Base_Interface_Class *control : Controls)
            control->Release();
        Controls.clear();
        Read(c.text);
        ASSERT_EQ(Controls.size(), c.count) << c.what;
        Base_Interface_Class *first = Controls[0];
        EXPECT_EQ(first->CtlID(), c.id) << c.what;
        const BBOX &d = *first->GetDimensions();
        EXPECT_EQ(d.x0, c.box[0]) << c.what;
        EXPECT_EQ(d.y0, c.box[1]) << c.what;
        EXPECT_EQ(d.x1, c.box[2]) << c.what;
        EXPECT_EQ(d.y1, c.box[3]) << c.what;
        if (c.caption)
            EXPECT_STREQ(first->GetText(), c.caption) << c.what;
        else if (c.id == 7)
            EXPECT_EQ(std::string(first->GetText()), std::string(INTERFACE_CAPTION_SIZE - 1, 'A')) << c.what;
        else
            EXPECT_EQ(first->GetText(), nullptr) << c.what;
    }
}

TEST_F(InterfaceTest, ACursorBlockReadsItsIdAndGeometryAndDrawsItself)
{
    Read("Cursor { ID 9 Geometry 12 Dimensions 1,2,3,4 Text \"no\" }");
    ASSERT_EQ(Controls.size(), 1u);
    EXPECT_EQ(Controls[0]->CtlID(), 9u);
    EXPECT_EQ(Controls[0]->GetGeometry(), 12u);
    EXPECT_EQ(Controls[0]->GetText(), nullptr);
    EXPECT_EQ(Controls[0]->GetDimensions()->x1, 0.0);
    EXPECT_TRUE(Controls[0]->DrawMySelf());
    EXPECT_EQ(Controls[0]->GetColor(), CURSOR_LAYOUT_COLOR);
}

// The press needs the button released first; holding the mouse button
// while moving onto the button does not press it.
TEST_F(InterfaceTest, AButtonIsPressedOnlyAfterTheMouseButtonWasUp)
{
    Read("PushButton { ID 3 Dimensions 100,100,80,20 }");
    ASSERT_EQ(Controls.size(), 1u);
    Base_Interface_Class *b = Controls[0];
    b->Activate(true);
    struct Frame {
        int x, y;
        bool down;
        int status;
    };
    const Frame frames[] = {
        {10, 10, true, -1},     // down away from the button
        {120, 110, true, -1},   // moved on, still down
        {120, 110, false, -1},  // released
        {120, 110, true, 3},    // pressed over it
        {120, 110, true, -1},   // held: one frame only
        {120, 110, false, -1},
        {100, 110, true, -1},   // the edge is outside
    };
    for (const Frame &f : frames) {
        Global_Sys_MouseX = f.x;
        Global_Sys_MouseY = f.y;
        Global_Sys_MouseL = f.down;
        b->Simulate(0.02);
        EXPECT_EQ(b->GetStatus(), f.status) << f.x << "," << f.y << " " << f.down;
    }
}

TEST_F(InterfaceTest, TheHitTestScalesWithTheScreenAndTheColoursFollowTheState)
{
    Read("PushButton { ID 3 Dimensions 100,100,80,20 }");
    Base_Interface_Class *b = Controls[0];
    b->Activate(true);
    Global_Sys_MouseX = 250;
    Global_Sys_MouseY = 230;
    b->Simulate(0.02);
    EXPECT_FALSE(b->IsHighlighted()) << "design coordinates at multipliers 1";
    ComputeScreenMultipliers(1280, 960);
    EXPECT_FLOAT_EQ(Global_scr_x_multiplier, 2.0f);
    b->Simulate(0.02);
    EXPECT_TRUE(b->IsHighlighted());
    EXPECT_EQ(b->GetColor(), BUTTON_HIGHLIGHT_COLOR);
    EXPECT_FALSE(b->IsHighlighted()) << "the colour pick clears the highlight";
    EXPECT_EQ(b->GetColor(), BUTTON_NORMAL_COLOR);
    Global_Sys_MouseL = true;
    b->Simulate(0.02);
    EXPECT_EQ(b->GetColor(), BUTTON_PRESSED_COLOR);
    b->Activate(false);
    EXPECT_EQ(b->GetColor(), BUTTON_INACTIVE_COLOR);
    EXPECT_EQ(b->GetStatus(), -1);
}

// A control with a mesh shows the mesh flattened at its box's corner, in
// its colour, scaled once by the box's width: a unit box (1 wide) on a
// button 40 wide at (100, 50) covers 80..120 by 30..70; no rectangle is
// drawn for it. An inactive mesh button shows nothing; a text window with
// a mesh shows it in place of its background.
TEST_F(InterfaceTest, AControlWithAMeshShowsTheMeshFlatAtItsBox)
{
    FACE_MATERIAL *material = model_fixture::Make_Material("panel", 1, 1, 1);
    auto meshed = [&](Base_Interface_Class *c) {
        SINGLE_MESH_GEOMETRY *box = model_fixture::Make_Box("panel", 0.5f, material, false);
        c->Attach_Geometry(box, 1);
        box->Release();
        BBOX at{100, 50, 0, 40, 20, 0};
        c->SetDimensions(&at);
        Controls.push_back(c);
        return c;
    };
    Base_Interface_Class *button = meshed(new Button_Class(static_cast<const char *>(nullptr)));
    Base_Interface_Class *window = meshed(new Text_Window_Class(static_cast<const char *>(nullptr)));
    material->Release();
    Graphic_Buffer_Class *buffer = new Graphic_Buffer_Class(64, 64, 4);
    {
        Recording_Camera camera(buffer);
        Matrix_3D_Class m;
        auto check = [&](Base_Interface_Class *c, uint32_t colour, const char *what) {
            camera.Polygons.clear();
            c->Submit_Geometry(m, camera);
            ASSERT_EQ(camera.Polygons.size(), 6u) << what << ": one polygon per side of the box";
            for (const Recording_Camera::Polygon &p : camera.Polygons) {
                EXPECT_EQ(p.flags, 37u) << what;
                EXPECT_EQ(p.material, static_cast<void *>(material)) << what;
                for (const _D3DTLVERTEX &v : p.vertices) {
                    EXPECT_EQ(v.color, colour) << what;
                    EXPECT_TRUE(v.sx == 80 || v.sx == 120) << what << " x " << v.sx;
                    EXPECT_TRUE(v.sy == 30 || v.sy == 70) << what << " y " << v.sy;
                }
            }
        };
        button->Activate(true);
        check(button, BUTTON_NORMAL_COLOR, "button");
        check(button, BUTTON_NORMAL_COLOR, "button, drawn again (scaled once)");
        window->Activate(true);
        check(window, TEXT_WINDOW_COLOR, "text window");
        button->Activate(false);
        camera.Polygons.clear();
        button->Submit_Geometry(m, camera);
        EXPECT_TRUE(camera.Polygons.empty()) << "an inactive mesh button";
    }
    buffer->Release();
}

}   // namespace

}   // namespace interface_test
