#include "cockpit/instruments.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "cockpit/font.h"
#include "cockpit/instrument_draw.h"
#include "gameobjs/entity/entity.h"
#include "gameobjs/weapons/weapon.h"
#include "render/bounds.h"
#include "render/camera.h"

namespace {

constexpr float GA_TEXT_SIZE = 0.8f;
constexpr double GA_KMH = 3.6;
constexpr int GA_RIGHT_MARGIN = 12;
constexpr int GA_ROW = 16, GA_GAP = 8;
constexpr uint32_t GA_SHADE_ALPHA = 64;
// The weapon list stands on the HUD's opaque dark backing and its letters
// are drawn opaque: at the instrument's own transparency the backing let a
// bright sky through and the letters turned dark green on navy. The active
// weapon's row (and the active grenade's) is lit, its band the instrument
// colour at three eighths, inside its frame: a thin frame alone was hard
// to find.
constexpr uint32_t GA_ACTIVE_EIGHTHS = 3;
// The speed lines' red (a crippled or slowed gear): thin letters of pure
// red read at under 3 to 1 on the dark panel.
constexpr uint32_t GA_LIGHT_RED = 0x7070FFu;
// The backing's reach round the rows: its left edge under the active
// frame's, its right edge short of the screen's, the top of a row's
// letters and the foot of its frame below the row's base line.
constexpr double GA_BACKING_LEFT = 2, GA_BACKING_RIGHT = 10, GA_ROW_TOP = 12, GA_ROW_FOOT = 4;
constexpr uint32_t GA_JUMP_JET_PERKS = 3u << 24;
constexpr double GA_GAUGE_HEIGHT = 80;
constexpr float GA_STEALTH_QUIET = 0.4f, GA_STEALTH_SILENT = 0.25f;
// HUD texts of the speedometer.
enum {
    GA_HUD_SPEED = 7,
    GA_HUD_CRIPPLED = 8,
    GA_HUD_WHEELS = 9,
    GA_HUD_QUIET = 10,
    GA_HUD_SILENT = 11,
    GA_HUD_NORMAL = 12,
    GA_HUD_GROUND = 13,
    GA_HUD_JETS = 14
};

uint32_t GA_With_Alpha(uint32_t rgb, uint32_t color)
{
    return (color & 0xFF000000u) | rgb;
}

uint32_t GA_Opaque(uint32_t color)
{
    return 0xFF000000u | color;
}

}   // namespace

CSpeedometer::CSpeedometer(Entity_Class *owner_, const char *name, CFont *font_, unsigned width_, unsigned height_)
    : CInstrument(name, width_, height_, font_), owner(owner_)
{
    Set_Label("SPEEDOMETER");
    SetScreenPos(static_cast<short>(width_ - 100), static_cast<short>(height_ - 100));
    SetInstrumentColor(255, 255, 255, 255);
    int w, h;
    Instrument_Viewport_Size(w, h);
    labelPos[0] = w / 2 + 60;
    labelPos[1] = h - 1 - 81;
}

int CSpeedometer::Shown_Speed() const
{
    if (!owner)
        return 0;
    int speed = static_cast<int>(std::lround(owner->GetGroundSpeed() * GA_KMH));
    if (speed == 0)
        speed = static_cast<int>(std::lround(owner->Get_Instant_Velocity().Mag() * GA_KMH));
    return speed;
}

void CSpeedometer::Submit_Geometry(Matrix_3D_Class &m, Camera_Class &camera)
{
    if (!activated)
        return;
    CInstrument::Submit_Geometry(m, camera);
    if (damaged || !owner || !font)
        return;
    const double x = screenPos[0], y = screenPos[1];
    // The lines stand on the HUD's dark panel, their letters opaque (red
    // drawn lighter): white letters on a pale box of their own colour were
    // lost over a bright sky.
    const BBOX label{x - 2, y + 2 - GA_ROW_TOP - 2, 0, x + 91, y + 2 + GA_ROW_FOOT, 0};
    const BBOX lines{x - 2, y + 52, 0, x + 91, y + 85, 0};
    Instrument_Screen_Backing(camera, label, INSTRUMENT_PANEL_COLOR);
    Instrument_Screen_Backing(camera, lines, INSTRUMENT_PANEL_COLOR);
    camera.Flush_Translucent();
    const uint32_t color = GA_Opaque(GetInstrumentColor());
    auto text = [&](double tx, double ty, uint32_t c, const char *s) {
        font->TextDisplay(camera, static_cast<unsigned>(std::max(0.0, tx)), static_cast<unsigned>(std::max(0.0, ty)),
                          c, GA_TEXT_SIZE, "%s", s);
    };
    text(x, y + 2, color, Hud_Text(GA_HUD_SPEED));
    const int m0 = owner->GetMaxMovement1Speed(), mv = owner->GetMovement1Speed();
    uint32_t mobility = color;
    if (2 * mv < m0)
        mobility = GA_With_Alpha(GA_LIGHT_RED, color);
    else if (mv < m0)
        mobility = GA_With_Alpha(0xFFFF00u, color);
    if (owner->IsLimping()) {
        text(x, y + 64, GA_With_Alpha(GA_LIGHT_RED, color), Hud_Text(GA_HUD_CRIPPLED));
    } else {
        const float stealth = owner->GetStealthRating();
        const int line = wheelMode ? GA_HUD_WHEELS
                         : stealth == GA_STEALTH_QUIET  ? GA_HUD_QUIET
                         : stealth == GA_STEALTH_SILENT ? GA_HUD_SILENT
                                                        : GA_HUD_NORMAL;
        text(x, y + 64, mobility, Hud_Text(line));
    }
    text(x, y + 80, color, Hud_Text(GA_HUD_GROUND));
    char speed[32];
    snprintf(speed, sizeof speed, "%i kh", Shown_Speed());
    text(width - GA_RIGHT_MARGIN - font->GetTextSizeX(speed, GA_TEXT_SIZE), y + 80, color, speed);
    // On the panel's left, its arms reaching in toward it.
    Draw_Zigouigui(camera, Vector_3D_Class(x - 6, y - 10, 96), false);
    if (!(owner->GetPerks()[0] & GA_JUMP_JET_PERKS))
        return;
    const char *jets = Hud_Text(GA_HUD_JETS);
    text(x + 90 - font->GetTextSizeX(jets, GA_TEXT_SIZE), y - 146, color, jets);
    Vector_3D_Class a(x + 80, y - 140, 1), b(x + 90, y - 60, 1);
    Display_2D_EmptyBox(camera, a, b);
    const double recharge = owner->GetJumpJetRechargeTime();
    const double f = recharge != 0 ? owner->GetJumpJetCharge() / recharge : 0;
    BBOX bar{x + 80, y - 60 - GA_GAUGE_HEIGHT * f, 0, x + 90, y - 60, 0};
    Display_2D_Box(bar, camera, nullptr, nullptr);
}

CWeaponDisplay::CWeaponDisplay(Entity_Class *owner_, const char *meshName, CFont *font_, unsigned width_,
                               unsigned height_)
    : CInstrument(meshName, width_, height_, font_), owner(owner_)
{
    Set_Label("WEAPON");
    SetInstrumentColor(0, 255, 0, 192);
    SetScreenPos(static_cast<short>(width_ - 100), 48);
    int w, h;
    Instrument_Viewport_Size(w, h);
    labelPos[0] = w / 2 - 40;
    labelPos[1] = h - 1 - 64;
}

void CWeaponDisplay::Row(Camera_Class &camera, int slot, double r, bool framed)
{
    CWeapon *weapon = owner->GetWeapon(slot);
    if (!weapon)
        return;
    const double x = screenPos[0], y = screenPos[1];
    const uint32_t color = GA_Opaque(GetInstrumentColor());
    const char *name = weapon->IsDamaged() ? "----" : weapon->GetDisplayName();
    font->TextDisplay(camera, static_cast<unsigned>(x), static_cast<unsigned>(std::max(0.0, y + r)), color,
                      GA_TEXT_SIZE, "%s", name ? name : "");
    char ammo[16];
    snprintf(ammo, sizeof ammo, "%i", weapon->GetAmmoLeft());
    const double ax = width - GA_RIGHT_MARGIN - font->GetTextSizeX(ammo, GA_TEXT_SIZE);
    font->TextDisplay(camera, static_cast<unsigned>(std::max(0.0, ax)), static_cast<unsigned>(std::max(0.0, y + r)),
                      color, GA_TEXT_SIZE, "%s", ammo);
    if (framed) {
        Vector_3D_Class a(x - 2, y + r - 12, 1), b(x + 90, y + r + 4, 1);
        Display_2D_EmptyBox(camera, a, b);
    }
}

std::vector<CWeaponDisplay::Weapon_Row> CWeaponDisplay::Lay_Out_Rows() const
{
    std::vector<Weapon_Row> rows;
    double r = 0;
    const int n = owner->GetHardPointAmount(), active = owner->GetActiveWeapon() - 1;
    for (int i = n - 1; i >= 0; --i, r += GA_ROW)
        rows.push_back({i, r, i == active, false});
    const int g = n + owner->GetGrenadeAmount(), t = g + owner->GetBackPackAmount();
    if (t > g) {
        r += GA_GAP;
        for (int i = g; i < t; ++i, r += GA_ROW)
            rows.push_back({i, r, false, true});
    }
    if (g > n) {
        r += GA_GAP;
        const int grenade = n + owner->GetActiveGrenade() - 1;
        for (int i = n; i < g; ++i, r += GA_ROW)
            rows.push_back({i, r, i == grenade, false});
    }
    return rows;
}

void CWeaponDisplay::Draw_Backing(Camera_Class &camera, const std::vector<Weapon_Row> &rows)
{
    const double x = screenPos[0], y = screenPos[1], right = static_cast<double>(width) - GA_BACKING_RIGHT;
    BBOX backing{x - GA_BACKING_LEFT, y + rows.front().r - GA_ROW_TOP, 0, right, y + rows.back().r + GA_ROW_FOOT, 0};
    Instrument_Screen_Backing(camera, backing, INSTRUMENT_PANEL_COLOR);
    for (const Weapon_Row &row : rows)
        if (row.framed) {
            BBOX band{x - GA_BACKING_LEFT, y + row.r - GA_ROW_TOP, 0, x + 90, y + row.r + GA_ROW_FOOT, 0};
            Instrument_Screen_Backing(camera, band, Instrument_Dimmed(GetInstrumentColor(), GA_ACTIVE_EIGHTHS));
        }
    const auto first = std::find_if(rows.begin(), rows.end(), [](const Weapon_Row &row) { return row.backPack; });
    if (first == rows.end())
        return;
    const auto count = std::count_if(rows.begin(), rows.end(), [](const Weapon_Row &row) { return row.backPack; });
    const double top = y + first->r - GA_ROW_TOP;
    BBOX shade{x - GA_BACKING_LEFT, top, 0, right, top + GA_ROW * static_cast<double>(count) + 1, 0};
    Display_2D_Box(shade, camera, (GetInstrumentColor() & 0xFFFFFFu) | GA_SHADE_ALPHA << 24, nullptr, nullptr);
}

void CWeaponDisplay::Submit_Geometry(Matrix_3D_Class &m, Camera_Class &camera)
{
    if (!activated)
        return;
    CInstrument::Submit_Geometry(m, camera);
    if (damaged || !owner || !font)
        return;
    const std::vector<Weapon_Row> rows = Lay_Out_Rows();
    const double x = screenPos[0], y = screenPos[1];
    double r = 0;
    if (!rows.empty()) {
        Draw_Backing(camera, rows);
        // What is drawn so far is drawn now, so the rows' letters come
        // after their backing, over it.
        camera.Flush_Translucent();
        for (const Weapon_Row &row : rows)
            Row(camera, row.slot, row.r, row.framed);
        r = rows.back().r + GA_ROW;
    }
    // On the list's left, its arms reaching in toward it.
    Draw_Zigouigui(camera, Vector_3D_Class(x - 6, y - 12, r), false);
}
