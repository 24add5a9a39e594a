// The fighting head-up display on the screen at 640 x 480 and 1024 x 768,
// drawn with the data tree's bitmap font: the compass tape's tall tick and
// letter for north mid-tape when facing north, the armour bar's length and
// colour by the armour left, the speed line, the weapon rows ("----" for a
// damaged weapon), the target panel's lines by the fire-control rating and
// the arrow to a target behind; each placed by the screen size. The
// weapon list reads over a bright sky; the squad's command menus, the
// tactical map's controls, the detection warning, the target panel, the
// weapon list (its selected row lit), the speed lines, the goals and the
// message and notify lines read over a bright sky, grass and the night.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstdio>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "cockpit/console.h"
#include "cockpit/displays.h"
#include "cockpit/font.h"
#include "cockpit/input_binding.h"
#include "cockpit/instruments.h"
#include "cockpit/interface.h"
#include "cockpit/reticles.h"
#include "gameobjs/entity/entity.h"
#include "gameobjs/weapons/missile.h"
#include "gameobjs/weapons/weapon.h"
#include "gameobjs/world/world.h"
#include "models/texture.h"
#include "render/opengl_camera.h"
#include "render/opengl_device.h"
#include "terrain/terrain.h"
#include "tests/support/screen_contrast.h"
#include "tests/support/sdl_video_session.h"
#include "tests/support/test_folders.h"
#include "util/fileio.h"

namespace hud_draw_gl_test {

namespace {

typedef OpenGLDevice GL;

struct Rgb {
    int r, g, b;
};

struct Screen_Mode {
    int mode, width, height;
};

struct Region {
    int fromX, toX, fromY, toY;
};

// A weapon showing a name of its own.
class Named_Weapon : public CWeapon {
public:
    explicit Named_Weapon(const char *shown) : CWeapon(Bare())
    {
        snprintf(weaponName, sizeof weaponName, "%s", shown);
        SetAmmo(40);
    }

private:
    static char *Bare()
    {
        static char name[] = "bare";
        return name;
    }
};

// The player's gear: one weapon in its rack, selected.
class Armed_Player : public Entity_Class {
public:
    Armed_Player() : Entity_Class(true)
    {
        weaponRack = new CWeapon *[WEAPON_RACK_SLOTS]();
        weaponRack[0] = gun = new Named_Weapon("MAC");
        weaponAmount = hardPointAmount = activeWeapon = 1;
        SetSide(1);
    }
    // A second weapon on the next hard point, not selected (owned).
    void Arm_Second(const char *shown)
    {
        weaponRack[1] = second = new Named_Weapon(shown);
        weaponAmount = hardPointAmount = 2;
    }
    ~Armed_Player() override
    {
        if (second)
            second->Release();
        gun->Release();
        delete[] weaponRack;
        weaponRack = nullptr;
    }
    Named_Weapon *gun, *second = nullptr;
};

// The HUD texts the instruments show, ours for the test.
struct Hud_Texts {
    static constexpr int ENTRIES[] = {0, 4, 13, 17, 18, 20, 21, 29, 49};
    char *saved[sizeof ENTRIES / sizeof ENTRIES[0]] = {};
    char texts[sizeof ENTRIES / sizeof ENTRIES[0]][16] = {"DETECTED", "PASSIVE", "GROUND", "WARNING", "UNKNOWN",
                                                          "SPEED",    "RANGE",   "ARMOR",  "N"};
    Hud_Texts()
    {
        for (size_t i = 0; i < sizeof ENTRIES / sizeof ENTRIES[0]; ++i) {
            saved[i] = UserHudStrings[ENTRIES[i]];
            UserHudStrings[ENTRIES[i]] = texts[i];
        }
    }
    ~Hud_Texts()
    {
        for (size_t i = 0; i < sizeof ENTRIES / sizeof ENTRIES[0]; ++i)
            UserHudStrings[ENTRIES[i]] = saved[i];
    }
};

class Hud_Draw_Test : public Sdl_Video_Session, public ::testing::WithParamInterface<Screen_Mode> {
protected:
    void SetUp() override
    {
        Sdl_Video_Session::SetUp();
        Device = Create_Video_Device(true, static_cast<VIDEO_RESOLUTION>(GetParam().mode));
        ASSERT_NE(Device, nullptr);
        Camera = Create_Camera(Device->Lock_Buffer(), 0.5f, 500.0f, 1.5707964f, 1.0f, 1.0f, 128, false);
        static_cast<OpenGLCamera *>(Camera)->registerDevice(Device);
        Global_Camera = Camera;
        Texture_Cache = new Texture_Cache_Class;
        Texture_Cache->SetCachePath((std::string(MT7_COCKPIT_DATA_DIR) + "/textures/").c_str());
        char fontName[] = "font.tga";
        Font = new CFont(fontName, 16, 16, 256);
        GlobalFont = Font;
        Player = new Armed_Player;
        Player->SetArmor(100);
        Player->BackupEntityStats();
        Build(3);
    }
    void TearDown() override
    {
        if (Panel)
            Panel->Release();
        if (Control)
            Control->Release();
        if (Target)
            Target->Release();
        if (Player)
            Player->Release();
        GlobalFont = nullptr;
        if (Font)
            Font->Release();
        delete Texture_Cache;
        Texture_Cache = nullptr;
        Global_Camera = nullptr;
        if (Camera)
            Camera->Release();
        if (Device)
            Device->Release();
        Sdl_Video_Session::TearDown();
    }
    void Frame(const Rgb &background = Rgb{0, 0, 0}) { Frame_Of(*Control, background); }
    // One instrument alone over a plain background.
    void Frame_Of(CInstrument &instrument, const Rgb &background = Rgb{0, 0, 0})
    {
        Matrix_3D_Class frame = *Player->Get_Transform();
        Device->BlitFill(background.r, background.g, background.b);
        Camera->Begin_Scene();
        instrument.Submit_Geometry(frame, *Camera);
        Camera->End_Scene();
    }
    // The player's sensors, their radar drawing with the HUD font.
    CSensorControl *Sensors()
    {
        if (!Panel)
            Panel = new CSensorControl(Player, 0, nullptr, nullptr);
        return Panel;
    }
    Rgb Pixel(int x, int y)
    {
        unsigned char rgb[3] = {};
        GL::glPixelStorei(GL_PACK_ALIGNMENT, 1);
        GL::glReadBuffer(Device->Presented_Buffer());
        GL::glReadPixels(x, GetParam().height - 1 - y, 1, 1, GL_RGB, GL_UNSIGNED_BYTE, rgb);
        return Rgb{rgb[0], rgb[1], rgb[2]};
    }
    bool Lit(const Rgb &c) const { return c.r + c.g + c.b > 150; }
    // Pixels of a region that pass a test, and the rows holding any.
    int Count(const Region &r, const std::function<bool(const Rgb &)> &test)
    {
        int n = 0;
        for (int y = r.fromY; y < r.toY; ++y)
            for (int x = r.fromX; x < r.toX; ++x)
                n += test(Pixel(x, y));
        return n;
    }
    int Rows(const Region &r, const std::function<bool(const Rgb &)> &test)
    {
        int rows = 0;
        for (int y = r.fromY; y < r.toY; ++y)
            rows += Count(Region{r.fromX, r.toX, y, y + 1}, test) > 0;
        return rows;
    }
    int Lit_Pixels(const Region &r)
    {
        return Count(r, [this](const Rgb &c) { return Lit(c); });
    }
    // The letters of a text in colour `text` drawn over `behind`, in a
    // band: the pixels at least half covered by the letters (half way from
    // `behind` to `text` on the channel where they differ most), their
    // count, the leftmost (-1 for none) and the contrast of the middle one
    // with `behind`, as the eye reads thin letters.
    struct Letters_Read {
        int count = 0, left = -1;
        double middle = 1;
    };
    Letters_Read Letters(const Region &band, const Rgb &text, const Rgb &behind)
    {
        const int d[3] = {text.r - behind.r, text.g - behind.g, text.b - behind.b};
        int k = 0;
        for (int i = 1; i < 3; ++i)
            k = std::abs(d[i]) > std::abs(d[k]) ? i : k;
        std::vector<double> contrasts;
        Letters_Read read;
        for (int y = band.fromY; y < band.toY; ++y)
            for (int x = band.fromX; x < band.toX; ++x) {
                const Rgb c = Pixel(x, y);
                const int v[3] = {c.r - behind.r, c.g - behind.g, c.b - behind.b};
                if (d[k] == 0 || 2 * v[k] * (d[k] > 0 ? 1 : -1) < std::abs(d[k]))
                    continue;
                contrasts.push_back(Screen_Contrast(c, behind));
                read.left = read.left < 0 || x < read.left ? x : read.left;
            }
        read.count = static_cast<int>(contrasts.size());
        if (!contrasts.empty()) {
            std::nth_element(contrasts.begin(), contrasts.begin() + contrasts.size() / 2, contrasts.end());
            read.middle = contrasts[contrasts.size() / 2];
        }
        return read;
    }
    static bool Bright_Red(const Rgb &c) { return c.r > 150 && c.g < 80 && c.b < 80; }
    // Text strokes at 0.8 of the font's size: brighter than the shaded
    // boxes (a quarter of the colour) they stand on.
    static bool Text(const Rgb &c) { return std::max(c.r, std::max(c.g, c.b)) >= 150; }
    static bool Red_Text(const Rgb &c) { return c.r >= 100 && c.g < 60 && c.b < 60; }
    // The target panel's lighter red letters on their dark panel.
    static bool Light_Red_Text(const Rgb &c) { return c.r >= 100 && c.r > c.g + 60 && c.r > c.b + 60; }
    // A fire control of the rating over the player's gear.
    void Build(int rating)
    {
        if (Control)
            Control->Release();
        Control = new CFireControl(Player, rating, nullptr, nullptr, nullptr, nullptr);
    }
    // An enemy gear the radar knows, 30 m ahead of the player or behind.
    void Aim_At_Enemy(bool ahead)
    {
        if (!Target) {
            Target = new Entity_Class(false);
            Target->SetSide(2);
            Target->SetMobil(true);
            Target->SetArmor(100);
            Target->BackupEntityStats();
            Set_Detected_By(Target, 1, true);
        }
        const double z = ahead ? -30 : 30;
        Target->Get_Transform()->p[2] = z;
        Target->SetWorldSphere(0, 0, static_cast<float>(z), 2);
        Control->GetReticleManager()->GetTargetingReticle()->SetTargetEntity(Target);
    }

    Hud_Texts Texts;
    OpenGLDevice *Device = nullptr;
    Camera_Class *Camera = nullptr;
    CFont *Font = nullptr;
    Armed_Player *Player = nullptr;
    Entity_Class *Target = nullptr;
    CFireControl *Control = nullptr;
    CSensorControl *Panel = nullptr;
};

TEST_P(Hud_Draw_Test, NorthHasItsTallTickMidTape)
{
    Frame();
    const int w = GetParam().width;
    const double perDegree = (w - 20) / 180.0;
    // North is the tape's 91st mark; 350 and 10 degrees get short ticks.
    const int north = static_cast<int>(10 + 90 * perDegree);
    const bool tall = Lit(Pixel(north - 1, 15)) || Lit(Pixel(north, 15));
    EXPECT_TRUE(tall) << "x " << north;
    const int tenDegrees = static_cast<int>(10 + 100 * perDegree);
    EXPECT_FALSE(Lit(Pixel(tenDegrees - 1, 15)) || Lit(Pixel(tenDegrees, 15))) << "a short tick stops lower";
    EXPECT_TRUE(Lit(Pixel(tenDegrees - 1, 11)) || Lit(Pixel(tenDegrees, 11)));
}

TEST_P(Hud_Draw_Test, TheArmourBarShrinksAndTurnsYellowThenRed)
{
    const int x = GetParam().width - 100, y = GetParam().height - 100;
    const int row = y + 43;
    Frame();
    const Rgb full = Pixel(x + 86, row);
    EXPECT_GT(full.r, 200);
    EXPECT_GT(full.g, 200);
    EXPECT_GT(full.b, 200) << "full armour: the instrument's white, 88 pixels";

    Player->SetArmor(40);
    Frame();
    const Rgb yellow = Pixel(x + 30, row);
    EXPECT_GT(yellow.r, 200);
    EXPECT_GT(yellow.g, 200);
    EXPECT_LT(yellow.b, 60);
    const Rgb past = Pixel(x + 40, row);
    EXPECT_FALSE(Lit(past)) << "35.2 pixels long";

    Player->SetArmor(39);
    Frame();
    const Rgb red = Pixel(x + 30, row);
    EXPECT_GT(red.r, 200);
    EXPECT_LT(red.g, 60);
}

// The tape's letter for north under its tall tick when facing north; none
// half-way to east.
TEST_P(Hud_Draw_Test, TheLetterForNorthStandsMidTape)
{
    Frame();
    const int w = GetParam().width;
    const double perDegree = (w - 20) / 180.0;
    const int north = static_cast<int>(10 + 90 * perDegree);
    EXPECT_GT(Lit_Pixels(Region{north - 7, north + 9, 17, 30}), 10) << "x " << north;
    const int northEast = static_cast<int>(10 + 135 * perDegree);
    EXPECT_EQ(Lit_Pixels(Region{northEast - 7, northEast + 9, 17, 30}), 0);
}

// The ground speed line at the speedometer's corner, its figure ending 12
// pixels short of the right edge.
TEST_P(Hud_Draw_Test, TheSpeedLineSitsAtTheLowerRight)
{
    Frame();
    const int w = GetParam().width, h = GetParam().height;
    const int line = h - 100 + 80;
    EXPECT_GT(Count(Region{w - 100, w - 60, line - 13, line + 1}, Text), 20) << "the label";
    EXPECT_GT(Count(Region{w - 50, w - 12, line - 13, line + 1}, Text), 20) << "\"0 kh\"";
    EXPECT_EQ(Count(Region{w - 9, w, line - 13, line + 1}, Text), 0);
    EXPECT_EQ(Count(Region{w - 100, w, line - 30, line - 14}, Text), 0) << "one line";
}

// The selected weapon's row at the upper right with its name and rounds;
// a damaged weapon's name turns into a flat "----".
TEST_P(Hud_Draw_Test, AWeaponRowShowsItsNameOrDashesWhenDamaged)
{
    const int w = GetParam().width;
    const Region name{w - 100, w - 60, 34, 50}, rounds{w - 40, w - 12, 34, 50};
    auto green = [](const Rgb &c) { return c.g > 120 && c.r < 80 && c.b < 80; };
    Frame();
    const int nameRows = Rows(name, green);
    EXPECT_GE(nameRows, 6) << "letters stand a row of text high";
    EXPECT_GT(Count(rounds, green), 10) << "40 rounds";
    Player->gun->Damage();
    Frame();
    const int dashRows = Rows(name, green);
    EXPECT_GT(dashRows, 0);
    EXPECT_LE(dashRows, 3) << "dashes are flat";
    EXPECT_GT(Count(rounds, green), 10);
}

// The weapon list over a bright sky: its green letters stand from what
// lies round them (the space between the name and the rounds) at 3 to 1,
// as large text reads.
TEST_P(Hud_Draw_Test, TheWeaponListReadsOverABrightSky)
{
    const int w = GetParam().width;
    const Region name{w - 100, w - 60, 34, 50};
    auto letter = [](const Rgb &c) { return c.g > std::max(c.r, c.b) + 100; };
    for (const Rgb &sky : {Rgb{170, 200, 240}, Rgb{235, 240, 245}}) {
        Frame(sky);
        const Rgb beside = Pixel(w - 50, 40);
        std::vector<double> contrasts;
        for (int y = name.fromY; y < name.toY; ++y)
            for (int x = name.fromX; x < name.toX; ++x)
                if (letter(Pixel(x, y)))
                    contrasts.push_back(Screen_Contrast(Pixel(x, y), beside));
        ASSERT_GT(contrasts.size(), 20u) << "the name's letters, sky " << sky.r << "," << sky.g << "," << sky.b;
        std::nth_element(contrasts.begin(), contrasts.begin() + contrasts.size() / 2, contrasts.end());
        EXPECT_GE(contrasts[contrasts.size() / 2], 3.0)
            << "the middle letter pixel's contrast, sky " << sky.r << "," << sky.g << "," << sky.b;
    }
}

// The target panel's lines at the upper left by the fire-control rating:
// the name always; the speed from rating 0, the range from -1, the armour
// at 3.
TEST_P(Hud_Draw_Test, TheTargetPanelShowsTheLinesTheRatingAllows)
{
    struct {
        int rating;
        bool speed, range, armour;
    } cases[] = {{3, true, true, true}, {2, true, true, false}, {0, true, true, false},
                 {-1, false, true, false}, {-2, false, false, false}};
    const int y = 48;
    for (const auto &c : cases) {
        Build(c.rating);
        Aim_At_Enemy(true);
        Frame();
        auto line = [&](int ty) { return Count(Region{10, 60, ty - 13, ty + 1}, Light_Red_Text); };
        EXPECT_GT(line(y - 2), 10) << "name, rating " << c.rating;
        EXPECT_EQ(line(y + 16) > 10, c.speed) << "speed, rating " << c.rating;
        EXPECT_EQ(line(y + 32) > 10, c.range) << "range, rating " << c.rating;
        EXPECT_EQ(line(y + 48) > 10, c.armour) << "armour, rating " << c.rating;
    }
}

// The panel's first line names the target from rating 1 (its target id,
// in capitals, as the word "UNKNOWN" would stand there); below that, or
// for a target without an id, it reads "UNKNOWN".
TEST_P(Hud_Draw_Test, TheTargetPanelNamesTheTargetFromRatingOne)
{
    const int y = 48;
    const Region name{8, 110, y - 14, y + 2};
    auto shot = [&](int rating) {
        Build(rating);
        Aim_At_Enemy(true);
        Frame();
        std::vector<Rgb> pixels;
        for (int py = name.fromY; py < name.toY; ++py)
            for (int px = name.fromX; px < name.toX; ++px)
                pixels.push_back(Pixel(px, py));
        return pixels;
    };
    auto same = [](const std::vector<Rgb> &a, const std::vector<Rgb> &b) {
        return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                          [](const Rgb &p, const Rgb &q) { return p.r == q.r && p.g == q.g && p.b == q.b; });
    };
    const std::vector<Rgb> unknown = shot(1);   // no id yet
    Target->Set_Targeting_ID("Warden");
    const std::vector<Rgb> named = shot(1), unrated = shot(0);
    EXPECT_FALSE(same(named, unknown));
    EXPECT_TRUE(same(unrated, unknown)) << "rating 0 does not identify";
    // The word drawn where the name stands is the name.
    char word[] = "WARDEN";
    char *saved = UserHudStrings[18];
    UserHudStrings[18] = word;
    Target->Set_Targeting_ID(nullptr);
    const std::vector<Rgb> drawn = shot(1);
    UserHudStrings[18] = saved;
    EXPECT_TRUE(same(named, drawn));
}

// A target behind the player gets a red arrow by the screen's centre,
// pointing to it; one ahead does not.
TEST_P(Hud_Draw_Test, ATargetBehindGetsAnArrowByTheCentre)
{
    const int cx = GetParam().width / 2, cy = GetParam().height / 2;
    const Region around{cx - 30, cx + 30, cy - 30, cy + 30};
    Aim_At_Enemy(true);
    Frame();
    EXPECT_EQ(Count(around, Bright_Red), 0);
    Aim_At_Enemy(false);
    Frame();
    EXPECT_GT(Count(around, Bright_Red), 15);
}

// The sniper's zoom doubles up to the most and halves down to 1, the mouse
// slowing by a quarter with each step in and quickening back with each out;
// the camera zooms with it.
TEST_P(Hud_Draw_Test, TheSniperZoomStepsStopAtTheirEndsAndScaleTheMouse)
{
    CInputBinding in("Zoom In"), out("Zoom Out");
    gamectrlZoomIn = &in;
    gamectrlZoomOut = &out;
    CSniperReticle *sniper = new CSniperReticle(nullptr, nullptr, nullptr, Camera, 16, GetParam().width, GetParam().height);
    auto press = [&](CInputBinding &b) {
        b.setValue(1);
        sniper->UpdateControl();
        b.setValue(0);
    };
    press(out);
    EXPECT_FLOAT_EQ(sniper->GetZoomLevel(), 1.0f) << "out from 1 keeps 1";
    EXPECT_FLOAT_EQ(sniper->GetMouseScale(), 1.0f);
    for (int i = 0; i < 3; ++i)
        press(in);
    EXPECT_FLOAT_EQ(sniper->GetZoomLevel(), 8.0f);
    press(in);
    EXPECT_FLOAT_EQ(sniper->GetZoomLevel(), 16.0f);
    const float scale = 0.75f * 0.75f * 0.75f * 0.75f;
    EXPECT_FLOAT_EQ(sniper->GetMouseScale(), scale);
    press(in);
    EXPECT_FLOAT_EQ(sniper->GetZoomLevel(), 16.0f) << "16 is the most";
    EXPECT_FLOAT_EQ(sniper->GetMouseScale(), scale);
    EXPECT_FLOAT_EQ(Camera->Get_Zoom(), 16.0f);
    press(out);
    EXPECT_FLOAT_EQ(sniper->GetZoomLevel(), 8.0f);
    EXPECT_FLOAT_EQ(sniper->GetMouseScale(), scale * 1.3333f);
    sniper->Reset();
    EXPECT_FLOAT_EQ(sniper->GetZoomLevel(), 1.0f);
    EXPECT_FLOAT_EQ(sniper->GetMouseScale(), 1.0f);
    EXPECT_FLOAT_EQ(Camera->Get_Zoom(), 1.0f);
    sniper->Release();
    gamectrlZoomIn = gamectrlZoomOut = nullptr;
}

// A damaged sight's label blinks on its own row counted up from the screen's
// bottom row: 99 pixels above it for the sight, 63 for the leading mark and
// for the targeting panel (one row for both), 27 for the sniper's; it looks
// as the font draws its word there.
TEST_P(Hud_Draw_Test, ADamagedSightsLabelStandsOnItsRowAboveTheBottom)
{
    const int w = GetParam().width, h = GetParam().height, bottom = h - 1;
    FIRECONTROL fitted = 0x2F7F;
    struct Case {
        CInstrument *sight;
        int x, above;
    } cases[] = {
        {new CReticle(nullptr, Font, Player, w, h), w / 2 + 60, 99},
        {new CLeadingReticle(nullptr, Font, Player), w / 2 + 180, 63},
        {new CTargetingReticle(nullptr, Font, Player, nullptr, nullptr, &fitted, w, h), w / 2 - 120, 63},
        {new CSniperReticle(nullptr, Font, Player, Camera, 16, w, h), w / 2 - 40, 27},
    };
    for (size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i)
        Font->Add_Ref();   // each sight takes over a reference
    auto picture = [&](const Region &r, const std::function<void()> &draw) {
        Device->BlitFill(0, 0, 0);
        Camera->Begin_Scene();
        draw();
        Camera->End_Scene();
        std::vector<bool> lit;
        for (int y = r.fromY; y < r.toY; ++y)
            for (int x = r.fromX; x < r.toX; ++x)
                lit.push_back(Red_Text(Pixel(x, y)));
        return lit;
    };
    for (const Case &c : cases) {
        const int row = bottom - c.above;
        const Region around{c.x - 4, c.x + 80, row - 20, std::min(row + 6, h)};
        c.sight->Damaged(true);
        Matrix_3D_Class frame = *Player->Get_Transform();
        const std::vector<bool> label = picture(around, [&] { c.sight->CInstrument::Submit_Geometry(frame, *Camera); });
        // Red at the sight's own opacity.
        const unsigned red = static_cast<unsigned>(c.sight->GetInstrumentColorBytes()[3]) << 24 | 0xFFu;
        const std::vector<bool> word = picture(around, [&] {
            Font->TextDisplay(*Camera, static_cast<unsigned>(c.x), static_cast<unsigned>(row), red, 0.8f, "%s",
                              c.sight->GetLabel());
        });
        EXPECT_GT(std::count(word.begin(), word.end(), true), 20) << c.sight->GetLabel();
        EXPECT_TRUE(label == word) << c.sight->GetLabel() << " drawn off row " << row;
        c.sight->Release();
    }
}

// Each panel's bracket stands at its side with its arms reaching toward
// the panel: left of the speed lines and of the weapon list.
TEST_P(Hud_Draw_Test, TheSpeedAndWeaponBracketsReachTowardTheirPanels)
{
    const int w = GetParam().width, h = GetParam().height;
    // The bracket's bar and, in the row of its top arm, the pixels just
    // left and just right of the bar.
    const struct {
        const char *panel;
        int x, y;
    } cases[] = {{"speed", w - 106, h - 110}, {"weapons", w - 106, 48 - 12}};
    Frame();
    for (const auto &c : cases) {
        EXPECT_GT(Lit_Pixels(Region{c.x + 1, c.x + 4, c.y, c.y + 1}), 0) << c.panel << ": the arm reaches right";
        EXPECT_EQ(Lit_Pixels(Region{c.x - 3, c.x, c.y, c.y + 1}), 0) << c.panel << ": nothing left of the bar";
    }
}

// The goals screen: an objective too long for its first line goes on to a
// second, and its first line ends short of its status label on the same
// row, whatever the screen.
TEST_P(Hud_Draw_Test, AnObjectiveEndsShortOfItsStatusLabel)
{
    char pending[] = "PENDING";
    char *saved = UserHudStrings[53];
    UserHudStrings[53] = pending;
    CConsole_Class *console = new CConsole_Class(GetParam().width, GetParam().height, Font);
    console->SetUserObjective(0, "Reach nav points Alpha and Bravo and hold the ridge", 1);
    console->DisplayUserObjectives(true);
    Device->BlitFill(0, 0, 0);
    Camera->Begin_Scene();
    console->Submit_Geometry(Camera);
    Camera->End_Scene();
    const float scale = 0.8f, centre = GetParam().width / 2.0f;
    const int labelLeft = static_cast<int>(centre + 190 * scale - Font->GetTextSizeX(pending, scale));
    const int step = static_cast<int>(Font->GetTextSizeY("X", scale) * 1.5f + 0.5f);
    const int row = static_cast<int>(GetParam().height * 0.35f) - step;
    const Region first{static_cast<int>(centre - 190 * scale), GetParam().width, row - step, row + step / 3};
    auto lit = [](const Rgb &c) { return c.r + c.g + c.b > 150; };
    EXPECT_GT(Count(Region{labelLeft, first.toX, first.fromY, first.toY}, lit), 20) << "the label";
    EXPECT_GT(Count(Region{first.fromX, labelLeft - 40, first.fromY, first.toY}, lit), 20) << "the first line";
    EXPECT_EQ(Count(Region{labelLeft - 6, labelLeft, first.fromY, first.toY}, lit), 0)
        << "no letter of the objective runs up to the label";
    EXPECT_GT(Count(Region{first.fromX, labelLeft, row + step / 3, row + 2 * step}, lit), 20) << "the rest below";
    delete console;
    UserHudStrings[53] = saved;
}

// The radar's "PASSIVE" and range lines stand right of its ring: none of
// their letters lies under the disc or its ring; both are drawn there.
TEST_P(Hud_Draw_Test, TheRadarsModeLinesStandRightOfItsRing)
{
    CRadar *radar = Sensors()->GetRadar();
    Frame_Of(*radar);
    const int cx = radar->GetScreenX(), cy = radar->GetScreenY();
    constexpr int RING = 80;   // the ring's outer edge, and a pixel more
    auto white = [](const Rgb &c) { return c.r > 90 && c.g > 90 && c.b > 90; };
    int under = 0;
    for (int y = cy + 30; y < cy + 76; ++y)
        for (int x = cx; x < cx + RING; ++x)
            under += (x - cx) * (x - cx) + (y - cy) * (y - cy) <= RING * RING && white(Pixel(x, y));
    EXPECT_EQ(under, 0) << "letters under the ring";
    EXPECT_GT(Count(Region{cx + RING - 4, cx + 220, cy + 40, cy + 56}, white), 20) << "the mode line";
    EXPECT_GT(Count(Region{cx + RING - 4, cx + 220, cy + 58, cy + 72}, white), 20) << "the range line";
}

// Seen by the enemy, the radar shows "DETECTED" in a red frame: the word
// wholly inside it, touching none of its sides.
TEST_P(Hud_Draw_Test, TheDetectedWordStandsInsideItsFrame)
{
    CRadar *radar = Sensors()->GetRadar();
    Matrix_3D_Class frame = *Player->Get_Transform();
    radar->PostSimulate(frame, 1.0);   // a sensor update takes the reading
    radar->SetStealthPos(1.0f);
    ASSERT_LT(Player->GetStealthRating(), 1.0f);
    Frame_Of(*radar);
    const int W = 640, H = 480;   // the panel is laid out for the world's camera, 640 x 480 without one
    const Region area{W - 220, W, H - 150, H - 100};
    // The frame: the longest red rows and columns of the area.
    int top = -1, bottom = -1, left = -1, right = -1;
    for (int y = area.fromY; y < area.toY; ++y)
        if (Count(Region{area.fromX, area.toX, y, y + 1}, Bright_Red) >= 80) {
            top = top < 0 ? y : top;
            bottom = y;
        }
    ASSERT_GE(top, 0) << "no frame";
    for (int x = area.fromX; x < area.toX; ++x)
        if (Count(Region{x, x + 1, top, bottom + 1}, Bright_Red) >= bottom - top - 1) {
            left = left < 0 ? x : left;
            right = x;
        }
    ASSERT_GT(right, left);
    const Region inside{left + 1, right, top + 1, bottom};
    EXPECT_GT(Count(inside, Bright_Red), 30) << "the word";
    EXPECT_EQ(Count(Region{inside.fromX, inside.toX, top + 1, top + 2}, Bright_Red), 0) << "touches the top";
    EXPECT_EQ(Count(Region{inside.fromX, inside.toX, bottom - 1, bottom}, Bright_Red), 0) << "touches the bottom";
    EXPECT_EQ(Count(Region{left + 1, left + 2, inside.fromY, inside.toY}, Bright_Red), 0) << "touches the left";
    EXPECT_EQ(Count(Region{right - 1, right, inside.fromY, inside.toY}, Bright_Red), 0) << "touches the right";
    EXPECT_EQ(Count(Region{left, right + 1, top - 8, top}, Bright_Red), 0) << "letters above the frame";
}

// An enemy's guided missile flies at the player from 30 m ahead: the red
// WARNING box stands over the armour gauge while it flies, and goes when
// the missile bursts on him.
TEST_P(Hud_Draw_Test, AGuidedMissileFlyingAtThePlayerShowsTheWarningUntilItBursts)
{
    const int centre = GetParam().width / 2;
    const Region box{centre - 38, centre + 43, 99, 120};
    Aim_At_Enemy(true);
    Frame();
    EXPECT_EQ(Count(box, Red_Text), 0) << "no warning before the launch";

    CGuidedMissile *missile = new CGuidedMissile(nullptr, nullptr, 10, Target, Player, 2.0);
    *missile->Get_Transform() = *Target->Get_Transform();
    missile->Simulate(0.05);
    Frame();
    EXPECT_GT(Count(box, Red_Text), 100) << "the frame and its word while the missile flies";
    EXPECT_GT(Rows(Region{centre - 30, centre + 35, 102, 116}, Red_Text), 5) << "the word inside the frame";

    missile->CollidedWithObject(Player);
    Frame();
    EXPECT_EQ(Count(box, Red_Text), 0) << "the warning goes with the missile";
    missile->Release();
}

// The scenes a HUD text must read over: a pale and a blue sky, grass, and
// the night.
const Rgb SCENES[] = {{235, 240, 245}, {170, 200, 240}, {90, 140, 60}, {10, 12, 20}};
// Thin HUD letters read when their middle pixel stands from what lies
// round them at 3 to 1, as the weapon list's do.
constexpr double READABLE = 3.0;
// Letter pixels that make a line of text seen at all.
constexpr int LINE_PIXELS = 20;
// The texts' colours: the menus' white and their dimmed lines, the map's
// green captions, the detection warning's light red.
constexpr Rgb MENU_TEXT{255, 255, 255}, MENU_DIM{159, 159, 159}, CAPTION{0, 255, 0}, WARNING_WORD{255, 96, 96};

// The HUD command menus with the tactical map's layout of our data.
class Hud_Menu_Test : public Hud_Draw_Test {
protected:
    void SetUp() override
    {
        Hud_Draw_Test::SetUp();
        Set_Path((std::string(MT7_COCKPIT_DATA_DIR) + "/text/").c_str());
        Map = new CTacticalMap(nullptr, nullptr, nullptr, "tactmap.txt", GetParam().width, GetParam().height, nullptr);
        Menus = new CHudTactical(nullptr);
    }
    void TearDown() override
    {
        delete Menus;
        delete Map;
        Set_Path("");
        Hud_Draw_Test::TearDown();
    }
    void Draw(const Rgb &scene, const std::function<void()> &draw)
    {
        Device->BlitFill(scene.r, scene.g, scene.b);
        Camera->Begin_Scene();
        draw();
        Camera->End_Scene();
    }
    // Where the panel starts on row y: the first pixel from the left that
    // is not the scene's colour.
    int Panel_Left(int y, const Rgb &scene)
    {
        for (int x = 0; x < GetParam().width; ++x) {
            const Rgb c = Pixel(x, y);
            if (std::abs(c.r - scene.r) > 2 || std::abs(c.g - scene.g) > 2 || std::abs(c.b - scene.b) > 2)
                return x;
        }
        return GetParam().width;
    }

    // The colour most of a region's pixels have (what the letters stand on).
    Rgb Most_Common(const Region &r)
    {
        std::map<int, int> counts;
        for (int y = r.fromY; y < r.toY; ++y)
            for (int x = r.fromX; x < r.toX; ++x) {
                const Rgb c = Pixel(x, y);
                ++counts[c.r << 16 | c.g << 8 | c.b];
            }
        const auto most = std::max_element(counts.begin(), counts.end(),
                                           [](const auto &a, const auto &b) { return a.second < b.second; });
        return most == counts.end() ? Rgb{0, 0, 0} : Rgb{most->first >> 16, most->first >> 8 & 255, most->first & 255};
    }

    CTacticalMap *Map = nullptr;
    CHudTactical *Menus = nullptr;
};

// The squad menu (every line open to a choice) and the attack menu with no
// target known (every line dimmed) over each scene: every line's letters,
// the first as the last, read on the panel, and stand clear of its left
// edge.
TEST_P(Hud_Menu_Test, TheCommandMenusReadOverAnySky)
{
    const float mx = GetParam().width / 640.0f, my = GetParam().height / 480.0f;
    const int x0 = static_cast<int>(83 * mx), y0 = static_cast<int>(108 * my);
    const float key = Font->GetTextSizeX("8", 0.8f) + 2;
    for (int number : {1, 2}) {
        ASSERT_TRUE(Menus->SetCurrentMenu(number)) << number;
        const hud_tactical_menu_struct &menu = *Menus->Menu(number);
        for (const Rgb &scene : SCENES) {
            Draw(scene, [&] { Menus->DrawMenu(*Camera); });
            const Rgb panel = Pixel(x0 - 3, y0 + 2);
            const std::string where = "menu " + std::to_string(number) + ", scene " + std::to_string(scene.r) + "," +
                                      std::to_string(scene.g) + "," + std::to_string(scene.b);
            // The title, then each item: its letters and where they start.
            struct Line {
                const char *text;
                float left, right, base;
                bool enabled;
            };
            std::vector<Line> lines{{menu.title, x0 + menu.width - menu.titleWidth - 2, x0 + menu.width,
                                     y0 + menu.titleHeight, true}};
            float running = 2 * menu.titleHeight;
            for (const hud_tactical_item_struct *item : menu.items)
                if (item && item->text) {
                    running += item->height;
                    lines.push_back({item->text, x0 + menu.width - item->width - 2, x0 + menu.width - key,
                                     y0 + running, item->enabled});
                }
            ASSERT_GE(lines.size(), 4u) << where;
            for (const Line &line : lines) {
                const int base = static_cast<int>(line.base);
                const Region band{static_cast<int>(line.left) - 4, static_cast<int>(line.right), base - 12, base + 1};
                const Letters_Read letters = Letters(band, line.enabled ? MENU_TEXT : MENU_DIM, panel);
                EXPECT_GE(letters.count, LINE_PIXELS) << where << ": " << line.text;
                EXPECT_GE(letters.middle, READABLE) << where << ": " << line.text;
                if (letters.left >= 0)
                    EXPECT_GE(letters.left - Panel_Left(base - 5, scene), 4)
                        << where << ": " << line.text << " touches the panel's left edge";
            }
        }
    }
}

// The tactical map's orders page over each scene: every caption reads on
// its box.
TEST_P(Hud_Menu_Test, TheTacticalMapsCaptionsReadOnTheirBoxesOverAnyGround)
{
    Map->Label(true);
    Map->Orders(true);
    ASSERT_GT(CTacticalMap::Active_Controls().size(), 3u);
    const float mx = GetParam().width / 640.0f, my = GetParam().height / 480.0f;
    for (const Rgb &scene : SCENES) {
        Draw(scene, [&] { Map->Draw_Controls(*Camera); });
        for (Base_Interface_Class *control : CTacticalMap::Active_Controls()) {
            if (!control->GetText())
                continue;
            const BBOX &d = *control->GetDimensions();
            const Region box{static_cast<int>(d.x0 * mx) + 1, static_cast<int>((d.x0 + d.x1) * mx) - 1,
                             static_cast<int>(d.y0 * my) + 1, static_cast<int>((d.y0 + d.y1) * my) - 1};
            const Rgb fill = Most_Common(box);
            const Letters_Read letters = Letters(box, CAPTION, fill);
            const std::string where =
                std::string(control->GetText()) + ", scene " + std::to_string(scene.r) + "," + std::to_string(scene.g);
            EXPECT_GE(letters.count, LINE_PIXELS) << where;
            EXPECT_GE(letters.middle, READABLE) << where;
        }
    }
}

// Seen by the enemy over each scene, the word in the red frame reads on
// what lies inside the frame.
TEST_P(Hud_Draw_Test, TheDetectedWordReadsOverAnyGround)
{
    CRadar *radar = Sensors()->GetRadar();
    Matrix_3D_Class frame = *Player->Get_Transform();
    radar->PostSimulate(frame, 1.0);
    radar->SetStealthPos(1.0f);
    const int W = 640, H = 480;   // laid out for 640 x 480 without the world's camera
    const Region area{W - 98, W - 12, H - 129, H - 114};   // inside the frame
    for (const Rgb &scene : SCENES) {
        Frame_Of(*radar, scene);
        // Inside the frame, over the word's line: the frame's first row
        // inside, at the right.
        const Rgb inside = Pixel(area.toX - 2, area.fromY + 1);
        const Letters_Read letters = Letters(area, WARNING_WORD, inside);
        EXPECT_GE(letters.count, 2 * LINE_PIXELS) << "scene " << scene.r << "," << scene.g << "," << scene.b;
        EXPECT_GE(letters.middle, READABLE) << "scene " << scene.r << "," << scene.g << "," << scene.b;
    }
}

// HUD texts on their panels over a scene.
class Hud_Panel_Test : public Hud_Draw_Test {
protected:
    // A text drawn on a panel, read where the player reads it: between
    // rows `top` and `bottom` the panel is what differs from the scene from
    // the left (at or after `fromX`) and from the right (before `toX`); the
    // letters are read inside it against the panel's colour at its left
    // margin. No panel: nothing read.
    struct Panel_Read {
        Rgb panel{0, 0, 0};
        int left = -1, right = -1;
        Letters_Read letters;
    };
    Panel_Read Read_On_Panel(int top, int bottom, const Rgb &scene, const Rgb &text, int fromX = 0, int toX = -1)
    {
        toX = toX < 0 ? GetParam().width : toX;
        const int y = (top + bottom) / 2;
        auto differs = [&](const Rgb &c) {
            return std::abs(c.r - scene.r) > 2 || std::abs(c.g - scene.g) > 2 || std::abs(c.b - scene.b) > 2;
        };
        Panel_Read read;
        for (int x = fromX; x < toX && read.left < 0; ++x)
            if (differs(Pixel(x, y)))
                read.left = x;
        for (int x = toX - 1; x >= fromX && read.right < 0; --x)
            if (differs(Pixel(x, y)))
                read.right = x;
        if (read.left < 0 || read.right - read.left < 8)
            return read;
        read.panel = Pixel(read.left + 1, y);
        read.letters = Letters(Region{read.left + 2, read.right - 1, top, bottom}, text, read.panel);
        return read;
    }
    static std::string Scene_Name(const Rgb &scene)
    {
        return "scene " + std::to_string(scene.r) + "," + std::to_string(scene.g) + "," + std::to_string(scene.b);
    }
    // Where a reading was made, for a failure's message.
    static std::string Read_At(const Panel_Read &read)
    {
        return " (panel " + std::to_string(read.left) + " to " + std::to_string(read.right) + ", " +
               std::to_string(read.panel.r) + "," + std::to_string(read.panel.g) + "," + std::to_string(read.panel.b) +
               ")";
    }
};

// The target panel over each scene, for a target of each relation (an
// enemy some side has detected, red; a friend, green; a unit nobody has
// detected, blue): every line's letters read on the panel.
TEST_P(Hud_Panel_Test, TheTargetPanelReadsOverAnyGround)
{
    struct {
        const char *what;
        int side;
        bool detected;
        Rgb letters;
    } relations[] = {{"enemy", 2, true, {255, 112, 112}},
                     {"friend", 1, true, {0, 255, 0}},
                     {"undetected", 2, false, {128, 160, 255}}};
    const int y = 48;
    for (const auto &r : relations) {
        Aim_At_Enemy(true);
        Target->SetSide(r.side);
        Set_Detected_By(Target, 1, r.detected);
        for (const Rgb &scene : SCENES) {
            Frame(scene);
            for (int line : {y - 2, y + 16, y + 32, y + 48}) {
                const Panel_Read read = Read_On_Panel(line - 13, line + 1, scene, r.letters, 0, 110);
                const std::string where =
                    std::string(r.what) + ", " + Scene_Name(scene) + ", line " + std::to_string(line) + Read_At(read);
                EXPECT_GE(read.letters.count, LINE_PIXELS) << where;
                EXPECT_GE(read.letters.middle, READABLE) << where;
            }
        }
    }
}

// The weapon list over each scene: the names and rounds read on the panel,
// and the selected weapon's row is lit, its band standing out from the
// other rows' panel.
TEST_P(Hud_Panel_Test, TheWeaponListReadsOverAnyGroundAndLightsTheSelectedRow)
{
    Player->Arm_Second("GUN");
    const int w = GetParam().width;
    const int other = 48, selected = 48 + 16;   // the rack from its last hard point down
    for (const Rgb &scene : SCENES) {
        Frame(scene);
        // Right of the bracket.
        const Panel_Read otherRow = Read_On_Panel(other - 12, other + 1, scene, CAPTION, w - 104);
        const Panel_Read selectedRow = Read_On_Panel(selected - 12, selected + 1, scene, CAPTION, w - 104);
        for (const Panel_Read *row : {&otherRow, &selectedRow}) {
            const std::string where =
                Scene_Name(scene) + (row == &otherRow ? ", other row" : ", selected row") + Read_At(*row);
            EXPECT_GE(row->letters.count, 2 * LINE_PIXELS) << where;
            EXPECT_GE(row->letters.middle, READABLE) << where;
        }
        EXPECT_GE(Screen_Contrast(selectedRow.panel, otherRow.panel), 1.5) << Scene_Name(scene) << ": the row is lit";
    }
}

// The speed lines at the lower right over each scene: the label, the
// mobility line and the ground speed read on their panels.
TEST_P(Hud_Panel_Test, TheSpeedLinesReadOverAnyGround)
{
    char speed[] = "SPEED", normal[] = "NORMAL";
    char *saved[2] = {UserHudStrings[7], UserHudStrings[12]};
    UserHudStrings[7] = speed;
    UserHudStrings[12] = normal;
    const int w = GetParam().width, x = w - 100, y = GetParam().height - 100;
    for (const Rgb &scene : SCENES) {
        Frame(scene);
        for (int line : {y + 2, y + 64, y + 80}) {
            // Right of the bracket.
            const Panel_Read read = Read_On_Panel(line - 12, line + 1, scene, MENU_TEXT, x - 4);
            const std::string where = Scene_Name(scene) + ", line " + std::to_string(line - y) + Read_At(read);
            EXPECT_GE(read.letters.count, LINE_PIXELS) << where;
            EXPECT_GE(read.letters.middle, READABLE) << where;
        }
    }
    UserHudStrings[7] = saved[0];
    UserHudStrings[12] = saved[1];
}

// The goals (one of each status: yellow, green, red) over each scene: each
// line's text and status label read on their panel.
TEST_P(Hud_Panel_Test, TheGoalsReadOverAnyGround)
{
    char *saved[3];
    char labels[3][16] = {"PENDING", "DONE", "FAILED"};
    for (int i = 0; i < 3; ++i) {
        saved[i] = UserHudStrings[53 + i];
        UserHudStrings[53 + i] = labels[i];
    }
    CConsole_Class *console = new CConsole_Class(GetParam().width, GetParam().height, Font);
    const Rgb colours[3] = {{255, 255, 0}, {0, 255, 0}, {255, 112, 112}};
    console->SetUserObjective(0, "Reach nav point Alpha", 1);
    console->SetUserObjective(1, "Break the scout screen", 2);
    console->SetUserObjective(2, "Keep the Hornet alive", 3);
    console->DisplayUserObjectives(true);
    const int step = static_cast<int>(Font->GetTextSizeY("X", 0.8f) * 1.5f + 0.5f);
    const int first = static_cast<int>(GetParam().height * 0.35f) - 3 * step;
    for (const Rgb &scene : SCENES) {
        Device->BlitFill(scene.r, scene.g, scene.b);
        Camera->Begin_Scene();
        console->Submit_Geometry(Camera);
        Camera->End_Scene();
        for (int i = 0; i < 3; ++i) {
            const int row = first + i * step;
            const Panel_Read read = Read_On_Panel(row - 12, row + 1, scene, colours[i]);
            const std::string where = Scene_Name(scene) + ", goal " + std::to_string(i) + Read_At(read);
            EXPECT_GE(read.letters.count, 2 * LINE_PIXELS) << where;
            EXPECT_GE(read.letters.middle, READABLE) << where;
        }
    }
    delete console;
    for (int i = 0; i < 3; ++i)
        UserHudStrings[53 + i] = saved[i];
}

// The message line and the notify line over each scene: their yellow
// letters read on their panels.
TEST_P(Hud_Panel_Test, TheMessageAndNotifyLinesReadOverAnyGround)
{
    CConsole_Class *console = new CConsole_Class(GetParam().width, GetParam().height, Font);
    console->SetMessageText("The scout screen has broken: go to nav point Bravo");
    console->SetNotifyText("Ada joined the game");
    const Rgb yellow{255, 255, 0};
    // Laid out for the world's camera: 640 x 480 without one.
    const int h = static_cast<int>(Font->GetTextSizeY("X", 0.8f));
    const int message = static_cast<int>(480 * 0.35f - h / 2.0f + h),
              notify = static_cast<int>(3 * Font->GetTextSizeY("X", 1));
    for (const Rgb &scene : SCENES) {
        Device->BlitFill(scene.r, scene.g, scene.b);
        Camera->Begin_Scene();
        console->Submit_Geometry(Camera);
        Camera->End_Scene();
        for (int row : {message, notify}) {
            const Panel_Read read = Read_On_Panel(row - 12, row + 1, scene, yellow);
            const std::string where = Scene_Name(scene) + (row == message ? ", message" : ", notify") + Read_At(read);
            EXPECT_GE(read.letters.count, 4 * LINE_PIXELS) << where;
            EXPECT_GE(read.letters.middle, READABLE) << where;
        }
    }
    delete console;
}

INSTANTIATE_TEST_SUITE_P(Screens, Hud_Panel_Test,
                         ::testing::Values(Screen_Mode{7, 640, 480}, Screen_Mode{9, 1024, 768}));

INSTANTIATE_TEST_SUITE_P(Screens, Hud_Menu_Test,
                         ::testing::Values(Screen_Mode{7, 640, 480}, Screen_Mode{9, 1024, 768}));

// An enemy's guided missile that cannot turn flies past the player and off
// the map's edge, each frame as the world runs it (the player's step, the
// missile's in the collision pass, then the drawing): the WARNING box
// stands while it flies and is gone from the screen once it has left.
TEST_P(Hud_Draw_Test, AGuidedMissileFlownOffTheMapTakesTheWarningWithIt)
{
    CTerrain terrain;
    terrain.DefaultMap(false);
    CTerrain *savedTerrain = Terrain;
    Terrain = &terrain;
    const int centre = GetParam().width / 2;
    const Region box{centre - 38, centre + 43, 99, 120};
    Aim_At_Enemy(true);
    CGuidedMissile *missile = new CGuidedMissile(nullptr, nullptr, 10, Target, Player, 0.0);
    missile->Get_Transform()->p[1] = 5;
    missile->Get_Transform()->p[2] = 12;
    missile->SetOrigin(missile->Get_Transform()->Position());
    auto World_Frame = [&] {
        Player->Simulate(0.1);
        missile->Simulate(0.1);
        missile->PostSimulate(0.1);
        Frame();
    };
    World_Frame();
    EXPECT_GT(Count(box, Red_Text), 100) << "the warning while the missile flies";
    for (int frame = 0; frame < 20 && missile->IsAlive(); ++frame)
        World_Frame();
    ASSERT_FALSE(missile->IsAlive()) << "it never left the map";
    EXPECT_EQ(Count(box, Red_Text), 0) << "the warning outlives the missile";
    World_Frame();   // the collision pass steps a spent missile once more
    EXPECT_EQ(Count(box, Red_Text), 0) << "the warning came back";
    missile->Release();
    Terrain = savedTerrain;
}

INSTANTIATE_TEST_SUITE_P(Screens, Hud_Draw_Test,
                         ::testing::Values(Screen_Mode{7, 640, 480}, Screen_Mode{9, 1024, 768}));

}   // namespace

}   // namespace hud_draw_gl_test
