// The HUD command menus: nine menus walked with the number keys, titled and
// filled from the tactical map's layout controls, giving the map's orders
// from the cockpit.
#include "cockpit/displays.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "aisystem/brain/brain.h"
#include "aisystem/squad/squad.h"
#include "cockpit/font.h"
#include "cockpit/input_binding.h"
#include "cockpit/input_system.h"
#include "cockpit/instrument_draw.h"
#include "cockpit/interface.h"
#include "gameobjs/entity/entity.h"
#include "gameobjs/world/configuration.h"
#include "gameobjs/world/world.h"
#include "render/camera.h"
#include "render/video_device.h"
#include "simnet/network.h"
#include "simnet/squad_commands.h"
#include "sound/jukebox.h"
#include "sound/c3dnoise.h"

namespace {

constexpr short HUD_X = 83, HUD_Y = 108;
constexpr unsigned char HUD_ALPHA = 128;
// The menus stand on a dark panel (over a bright sky the instrument's pale
// translucent box left their letters unread), which reaches this much
// further round the texts, so that the widest line does not touch its
// edge. A disabled line is drawn at five eighths of the colour: a quarter
// vanished into the panel.
constexpr float PANEL_MARGIN = 4;
constexpr uint32_t DIM_EIGHTHS = 5;
constexpr const char *HUD_MENU_SOUND = "miscoma1.wav";
constexpr float KEY_DOWN = 0.5f;
// The menus.
enum { MENU_COMM, MENU_SQUAD, MENU_ATTACK, MENU_DEFEND, MENU_CHECKPOINTS, MENU_COMBAT, MENU_ENGAGE, MENU_TACTICS,
       MENU_FORMATION, MENU_CLOSE };

char *Upper_Copy(const char *text)
{
    char buffer[INTERFACE_CAPTION_SIZE];
    size_t n = 0;
    for (; text[n] && n < sizeof buffer - 1; ++n)
        buffer[n] = static_cast<char>(toupper(static_cast<unsigned char>(text[n])));
    buffer[n] = 0;
    return strdup(buffer);
}

float Text_Width(const char *text, float scale)
{
    return GlobalFont ? GlobalFont->GetTextSizeX(text, scale) : 0;
}

float Text_Height(const char *text, float scale)
{
    return GlobalFont ? GlobalFont->GetTextSizeY(text, scale) : 0;
}

}   // namespace

CHudTactical::CHudTactical(CTargetingReticle *reticle)
{
    TargetingReticle = reticle;
    squad = nullptr;
    namesSet = false;
    BaseInitialize();
}

CHudTactical::~CHudTactical()
{
    for (int i = 0; i < HUD_MENUS; ++i)
        Free_Menu(i);
    if (openSound)
        openSound->Release();
    if (closeSound)
        closeSound->Release();
    if (open)
        Global_Hud_Tactical_Active = false;
}

void CHudTactical::BaseInitialize()
{
    controlsInitialized = false;
    keyHeld = false;
    instrumentColor[3] = HUD_ALPHA;
    SetScreenPos(HUD_X, HUD_Y);
    Initialize_Controls();
    textScale = 0.8f;
    open = false;
    specialFunction = nullptr;
    squad = nullptr;
    scrollingArmed = false;
    InitializeMenuSystem();
    if (JukeBox) {
        openSound = JukeBox->ReserveSound(HUD_MENU_SOUND, false);
        closeSound = JukeBox->ReserveSound(HUD_MENU_SOUND, false);
    }
    std::fill(std::begin(EnemyTargets), std::end(EnemyTargets), nullptr);
    std::fill(std::begin(FriendlyTargets), std::end(FriendlyTargets), nullptr);
}

bool CHudTactical::Initialize_Controls()
{
    if (controlsInitialized)
        return true;
    commandBinding = gamectrlCommandingGroup;
    if (!gInputSystem)
        return false;
    for (int k = 0; k < HUD_MENU_KEYS; ++k) {
        const char name[2] = {static_cast<char>('0' + k), 0};
        keys[k] = gInputSystem->findControl(name);
        if (!keys[k])
            return false;
    }
    controlsInitialized = true;
    return true;
}

void CHudTactical::Free_Menu(int number)
{
    hud_tactical_menu_struct *&menu = menus[number];
    if (!menu)
        return;
    if (currentMenu == menu)
        currentMenu = nullptr;
    for (hud_tactical_item_struct *&item : menu->items) {
        if (item)
            free(item->text);
        delete item;
        item = nullptr;
    }
    free(menu->title);
    delete menu;
    menu = nullptr;
}

void CHudTactical::CreateMenu(int number, int (CHudTactical::*handler)(int), bool (CHudTactical::*setup)(),
                              unsigned titleId)
{
    if (number < 0 || number >= HUD_MENUS)
        return;
    Free_Menu(number);
    Base_Interface_Class *title = FindControl(titleId);
    if (!title || !title->GetText())
        return;
    hud_tactical_menu_struct *menu = new hud_tactical_menu_struct;
    menu->handler = handler;
    menu->setup = setup;
    menu->title = Upper_Copy(title->GetText());
    menu->titleWidth = Text_Width(menu->title, textScale);
    menu->titleHeight = Text_Height(menu->title, textScale);
    menu->width = menu->titleWidth;
    menu->height = 2 * menu->titleHeight;
    menus[number] = menu;
}

void CHudTactical::AddMenuItem(int number, int key, unsigned controlId)
{
    hud_tactical_menu_struct *menu = number >= 0 && number < HUD_MENUS ? menus[number] : nullptr;
    Base_Interface_Class *control = FindControl(controlId);
    if (!menu || key < 0 || key >= HUD_MENU_KEYS || !control || !control->GetText())
        return;
    hud_tactical_item_struct *&item = menu->items[key];
    if (item) {
        free(item->text);
        delete item;
    }
    item = new hud_tactical_item_struct;
    item->text = Upper_Copy(control->GetText());
    item->height = Text_Height(item->text, textScale) + 4;
    item->width = Text_Width(item->text, textScale) + (2 * Text_Width("8", textScale) + 2);
    menu->width = std::max(menu->width, item->width);
    menu->height += item->height;
}

void CHudTactical::ChangeMenuItemText(int number, int key, const char *text)
{
    hud_tactical_menu_struct *menu = number >= 0 && number < HUD_MENUS ? menus[number] : nullptr;
    if (!menu || key < 0 || key >= HUD_MENU_KEYS || !menu->items[key] || !text)
        return;
    hud_tactical_item_struct *item = menu->items[key];
    free(item->text);
    item->text = Upper_Copy(text);
    item->width = Text_Width(item->text, textScale) + (2 * Text_Width("8", textScale) + 2);
    menu->width = std::max(menu->width, item->width);
}

void CHudTactical::InitializeMenuSystem()
{
    struct Row {
        int number;
        int (CHudTactical::*handler)(int);
        bool (CHudTactical::*setup)();
        unsigned title;
        std::initializer_list<unsigned> items;   // keys 1, 2, ...
    };
    const Row rows[] = {
        {MENU_COMM, &CHudTactical::CommMenu, &CHudTactical::CommMenuSetup, 199, {100, 101, 110, 111, 102, 120, 121}},
        {MENU_SQUAD, &CHudTactical::SquadMenu, nullptr, 399, {300, 305, 402, 306, 302, 404}},
        {MENU_ATTACK, &CHudTactical::AttackMenu, &CHudTactical::AttackMenuSetup, 305, {1100, 1101, 1102, 1103}},
        {MENU_DEFEND, &CHudTactical::DefendMenu, &CHudTactical::DefendMenuSetup, 402, {1100, 1101, 1102}},
        {MENU_CHECKPOINTS, &CHudTactical::CheckpointsMenu, &CHudTactical::CheckpointsMenuSetup, 302,
         {800, 801, 802, 803, 804, 805, 806, 807}},
        {MENU_COMBAT, &CHudTactical::CombatMenu, nullptr, 404, {999, 1099, 403}},
        {MENU_ENGAGE, &CHudTactical::EngageMenu, nullptr, 999, {900, 901, 902}},
        {MENU_TACTICS, &CHudTactical::TacticsMenu, nullptr, 1099, {1000, 1001, 1002, 1003}},
        {MENU_FORMATION, &CHudTactical::FormationMenu, nullptr, 1300, {1301, 1302, 1303}},
    };
    for (const Row &row : rows) {
        CreateMenu(row.number, row.handler, row.setup, row.title);
        int key = 1;
        for (unsigned id : row.items)
            AddMenuItem(row.number, key++, id);
    }
}

int CHudTactical::CurrentMenu() const
{
    for (int i = 0; i < HUD_MENUS; ++i)
        if (currentMenu && menus[i] == currentMenu)
            return i;
    return -1;
}

bool CHudTactical::SetupMenu(int number)
{
    if (number < 0 || number >= HUD_MENUS)
        return false;
    currentMenu = menus[number];
    if (!currentMenu)
        return false;
    return !currentMenu->setup || (this->*currentMenu->setup)();
}

bool CHudTactical::SetCurrentMenu(int number)
{
    const bool ok = SetupMenu(number);
    if (!ok)
        Close();
    return ok;
}

void CHudTactical::Close()
{
    open = false;
    Global_Hud_Tactical_Active = false;
    currentMenu = nullptr;
    // The keys are not read while the menu is closed: a key that closed it
    // would otherwise still count as held and swallow the next menu's first
    // press.
    keyHeld = false;
}

void CHudTactical::Play(C3DNoise *sound)
{
    if (JukeBox && sound)
        JukeBox->PlaySound(sound);
}

Squad_Class *CHudTactical::Commandable_Squad()
{
    Entity_Class *player = Global_User_Entity;
    Squad_Class *s = player && player->GetBrain() ? player->GetBrain()->squad : nullptr;
    if (!s || s->GetNumTotal() < 1 || (Multiplayer() && !Captain()))
        return nullptr;
    return s;
}

// The menu and its flag go together: the flag up is what leaves the squad's
// direct keys and Escape to the menu, so a menu shown under a lowered flag
// would let those keys act behind it. The menu closes when it can no longer
// be used (the HUD switched off, no radar sharing), and when the flag was
// lowered from outside: the gear lowers it while a script's order or the
// network takes the pilot's controls, and with them the menu's keys.
void CHudTactical::Follow_Flag()
{
    if (open && !Global_Hud_Tactical_Active)
        Close();
}

void CHudTactical::UpdateControl()
{
    if (!controlsInitialized || !IsActivated() || (Multiplayer() && !CRadar::SharingRadar)) {
        if (open)
            Close();
        Global_Hud_Tactical_Active = false;
        return;
    }
    Follow_Flag();
    const bool pressed = commandBinding && commandBinding->getValue() > KEY_DOWN;
    if (!open) {
        if (!pressed)
            return;
        if (Squad_Class *s = Commandable_Squad()) {
            squad = s;
            open = true;
            Global_Hud_Tactical_Active = true;
        }
        Play(openSound);
        return;
    }
    RunCurrentMenu();
    if (!open)
        return;
    // Escape closes the menu as a second press does; the world leaves the
    // press to the open menu rather than pausing.
    const bool escape = gamectrlAbort && gamectrlAbort->getValue() > KEY_DOWN;
    if (pressed || escape || !squad || squad->GetNumTotal() < 1 || (Multiplayer() && !Captain())) {
        Close();
        Play(closeSound);
    }
}

void CHudTactical::RunCurrentMenu()
{
    if (!controlsInitialized)
        return;
    if (!currentMenu) {
        if (!SetupMenu(MENU_COMM))
            Close();
        return;
    }
    // The target menus follow the targets while they are shown: a unit the
    // player targets after opening the attack menu is his target for its
    // first line (taken once, the line stayed dark and its key did nothing
    // while he fought), and one he has lost is not ordered.
    if (currentMenu == menus[MENU_ATTACK] || currentMenu == menus[MENU_DEFEND])
        (this->*currentMenu->setup)();
    int key = -1;
    for (int k = 0; k < HUD_MENU_KEYS; ++k) {
        if (keys[k]) {
            keys[k]->update();
            if (keys[k]->getValue() > KEY_DOWN) {
                key = k;
                break;
            }
        }
    }
    if (key < 0) {
        keyHeld = false;
        return;
    }
    if (keyHeld)
        return;
    keyHeld = true;
    hud_tactical_item_struct *item = currentMenu->items[key];
    if (!item || !item->enabled || !currentMenu->handler)
        return;
    Click();
    const int next = (this->*currentMenu->handler)(key);
    if (!SetupMenu(next))
        Close();
}

// --- handlers ------------------------------------------------------------------

bool CHudTactical::CommMenuSetup()
{
    hud_tactical_menu_struct *menu = menus[MENU_COMM];
    if (!menu || !squad)
        return false;
    struct Mate {
        int key;
        bool alpha;
        int slot;
    };
    const Mate mates[4] = {{3, true, 0}, {4, true, 1}, {6, false, 0}, {7, false, 1}};
    bool any = false, alpha = false, bravo = false;
    for (const Mate &m : mates) {
        Entity_Class *unit = m.alpha ? squad->GetAlphaSquadMate(m.slot) : squad->GetBravoSquadMate(m.slot);
        if (hud_tactical_item_struct *item = menu->items[m.key]) {
            item->enabled = unit != nullptr;
            // A squadmate's row takes his name; an empty slot keeps the
            // layout's own label ("Alpha 2"), dimmed as the item is off,
            // which tells the player more than a bare "NA".
            if (!namesSet && unit) {
                const char *name = m.alpha ? squad->GetAlphaSquadMateName(m.slot) : squad->GetBravoSquadMateName(m.slot);
                if (name)
                    ChangeMenuItemText(MENU_COMM, m.key, name);
            }
        }
        any = any || unit;
        (m.alpha ? alpha : bravo) = (m.alpha ? alpha : bravo) || unit;
    }
    if (!any)
        return false;
    namesSet = true;
    if (menu->items[1])
        menu->items[1]->enabled = true;
    if (menu->items[2])
        menu->items[2]->enabled = alpha;
    if (menu->items[5])
        menu->items[5]->enabled = bravo;
    return true;
}

int CHudTactical::CommMenu(int key)
{
    switch (key) {
    case 1: selectionKind = 4; break;
    case 2: selectionKind = 2; break;
    case 3:
    case 4:
        selectionKind = 0;
        selectionIndex = static_cast<unsigned>(key - 3);
        break;
    case 5: selectionKind = 3; break;
    case 6:
    case 7:
        selectionKind = 1;
        selectionIndex = static_cast<unsigned>(key - 6);
        break;
    default: return MENU_COMM;
    }
    return MENU_SQUAD;
}

int CHudTactical::SquadMenu(int key)
{
    switch (key) {
    case 1: Regroup(); return MENU_CLOSE;
    case 2: return MENU_ATTACK;
    case 3: return MENU_DEFEND;
    case 4: HoldGround(); return MENU_CLOSE;
    case 5: return MENU_CHECKPOINTS;
    case 6: return MENU_COMBAT;
    default: return MENU_SQUAD;
    }
}

namespace {

void Enable_By_Table(hud_tactical_menu_struct *menu, Entity_Class *const *table, int keys)
{
    for (int k = 1; k <= keys; ++k)
        if (menu && menu->items[k])
            menu->items[k]->enabled = table[k - 1] != nullptr;
}

}   // namespace

bool CHudTactical::AttackMenuSetup()
{
    GetEnemyTargets();
    Enable_By_Table(menus[MENU_ATTACK], EnemyTargets, 4);
    return true;
}

int CHudTactical::AttackMenu(int key)
{
    static const Target_Menu attack = {EnemyTargets, {3, 3, 1, 2}, 4, false, MENU_ATTACK, SQUAD_COMMAND_ATTACK,
                                       SQUAD_COMMAND_ATTACK_TARGET};
    return Target_Order(attack, key);
}

bool CHudTactical::DefendMenuSetup()
{
    GetFriendlyTargets();
    Enable_By_Table(menus[MENU_DEFEND], FriendlyTargets, 3);
    return true;
}

int CHudTactical::DefendMenu(int key)
{
    static const Target_Menu defend = {FriendlyTargets, {3, 3, 1, 0}, 3, true, MENU_DEFEND, SQUAD_COMMAND_DEFEND,
                                       SQUAD_COMMAND_DEFEND_TARGET};
    return Target_Order(defend, key);
}

// Key k takes entry k-1 of the menu's target table with its mode. In single
// play a missing target keeps the menu; a network game sends the order
// without a target for mode 3, or with the target's object id (computer
// units have no network id of their own).
int CHudTactical::Target_Order(const Target_Menu &menu, int key)
{
    if (key < 1 || key > menu.keys)
        return menu.stay;
    Entity_Class *target = menu.table[key - 1];
    const unsigned mode = menu.modes[key - 1];
    if (!Multiplayer()) {
        if (!target || !squad)
            return menu.stay;
        if (menu.friendly)
            squad->Defend(selectionKind, selectionIndex, target, mode);
        else
            squad->Attack(selectionKind, selectionIndex, target, mode);
        return MENU_CLOSE;
    }
    if (mode == 3)
        Network_Order(menu.commandAll, 0);
    else if (target)
        Network_Order(menu.commandTarget, static_cast<unsigned short>(target->GetObjectId()));
    return MENU_CLOSE;
}

bool CHudTactical::CheckpointsMenuSetup()
{
    hud_tactical_menu_struct *menu = menus[MENU_CHECKPOINTS];
    bool any = false;
    for (int i = 0; i < 8; ++i) {
        Vector_3D_Class p;
        const bool set = GetCheckPoint(i, p);
        if (menu && menu->items[i + 1])
            menu->items[i + 1]->enabled = set;
        any = any || set;
    }
    return any;
}

int CHudTactical::CheckpointsMenu(int key)
{
    Vector_3D_Class p;
    if (key < 1 || key > 8 || !GetCheckPoint(key - 1, p))
        return MENU_CHECKPOINTS;
    if (Multiplayer())
        Network_Order(SQUAD_COMMAND_CHECKPOINT, static_cast<unsigned short>(key - 1));
    else if (squad)
        squad->Guard(selectionKind, selectionIndex, p);
    return MENU_CLOSE;
}

int CHudTactical::CombatMenu(int key)
{
    switch (key) {
    case 1: return MENU_ENGAGE;
    case 2: return MENU_TACTICS;
    case 3: return MENU_FORMATION;
    default: return MENU_COMBAT;
    }
}

int CHudTactical::EngageMenu(int key)
{
    if (key < 1 || key > 3)
        return MENU_ENGAGE;
    if (Multiplayer())
        Network_Order(SQUAD_COMMAND_ENGAGE + key - 1, 0);
    else if (squad)
        squad->SetEngagement(selectionKind, selectionIndex, static_cast<unsigned>(key - 1));
    return MENU_CLOSE;
}

int CHudTactical::TacticsMenu(int key)
{
    if (key < 1 || key > 4)
        return MENU_COMBAT;
    if (squad)
        squad->SetTactic(selectionKind, selectionIndex, static_cast<unsigned>(key - 1));
    return MENU_CLOSE;
}

int CHudTactical::FormationMenu(int key)
{
    if (key < 1 || key > 3)
        return MENU_FORMATION;
    if (squad)
        squad->ChangeSeparation(selectionKind, static_cast<unsigned>(key - 1));
    return MENU_CLOSE;
}

// --- drawing ---------------------------------------------------------------------

void CHudTactical::Submit_Geometry(Matrix_3D_Class &, Camera_Class &camera)
{
    // Drawn while the pilot's controls are taken, when this menu's own
    // step does not run.
    Follow_Flag();
    if (open && IsActivated() && currentMenu)
        DrawMenu(camera);
}

void CHudTactical::DrawMenu(Camera_Class &camera)
{
    hud_tactical_menu_struct *menu = currentMenu;
    if (!menu || !GlobalFont)
        return;
    const float x0 = GetScreenX() * Global_scr_x_multiplier, y0 = GetScreenY() * Global_scr_y_multiplier;
    const float w = menu->width;
    const float keyColumn = Text_Width("8", textScale) + 2;
    const uint32_t base = GetInstrumentColor();
    const uint32_t colour = base | 0xFF000000u;
    const uint32_t dim = Instrument_Dimmed(base, DIM_EIGHTHS);
    const bool anyItem = std::any_of(std::begin(menu->items), std::end(menu->items),
                                     [](const hud_tactical_item_struct *item) { return item && item->text; });
    if (anyItem) {
        // The panel first, and what is drawn so far drawn now: the letters
        // come after it, over it, in every frame.
        BBOX panel = {x0 - 4 - PANEL_MARGIN, y0 - PANEL_MARGIN, 0, x0 + w + 1, y0 + menu->height + 4 + PANEL_MARGIN, 0};
        Instrument_Screen_Backing(camera, panel, INSTRUMENT_PANEL_COLOR);
        camera.Flush_Translucent();
    }
    GlobalFont->TextDisplay(camera, static_cast<unsigned>(x0 + w - menu->titleWidth - 2),
                            static_cast<unsigned>(y0 + menu->titleHeight), colour, textScale, textScale, "%s",
                            menu->title);
    float running = 2 * menu->titleHeight;
    for (int k = 0; k < HUD_MENU_KEYS; ++k) {
        hud_tactical_item_struct *item = menu->items[k];
        if (!item || !item->text)
            continue;
        running += item->height;
        const uint32_t c = item->enabled ? colour : dim;
        GlobalFont->TextDisplay(camera, static_cast<unsigned>(x0 + w - item->width - 2),
                                static_cast<unsigned>(y0 + running), c, textScale, textScale, "%s", item->text);
        GlobalFont->TextDisplay(camera, static_cast<unsigned>(x0 + w - keyColumn),
                                static_cast<unsigned>(y0 + running), c, textScale, textScale, "%d", k);
    }
    if (!anyItem)
        return;
    // On the menu's right, its arms reaching back toward it.
    Draw_Zigouigui(camera, Vector_3D_Class(x0 + w + 2, y0, menu->height + 4), true);
}
