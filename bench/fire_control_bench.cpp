// The player's full fire control in one frame: every instrument a rating-3
// fire control builds (weapon rows, damage indicator, compass, speedometer,
// reticle manager with the locking reticle in use, targeting and leading
// reticles) over 64 radar contacts, the target cycled every frame, then
// simulated and drawn into the OpenGL camera at 640 x 480. Goal: 0.5 ms
// (0.03 of a 16.7 ms frame). Needs a display: run under xvfb-run; the HUD
// font is read from $MT7_DATA/textures when given (texts are skipped
// without it).
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "cockpit/font.h"
#include "cockpit/input_binding.h"
#include "cockpit/instruments.h"
#include "cockpit/reticles.h"
#include "gameobjs/entity/entity.h"
#include "gameobjs/weapons/weapon.h"
#include "gameobjs/world/world.h"
#include "models/texture.h"
#include "render/opengl_camera.h"
#include "render/opengl_device.h"
#include "util/processor.h"
#include "util/vesk_config.h"

namespace {

constexpr int CONTACTS = 64;   // half enemies, half friends
constexpr double FRAME = 1.0 / 60.0;
constexpr int PLAYER_SIDE = 1, ENEMY_SIDE = 2;

char *Bench_Text(const char *text)
{
    static char buffer[32];
    snprintf(buffer, sizeof buffer, "%s", text);
    return buffer;
}

// The player's gear with a guided missile selected.
class Pilot : public Entity_Class {
public:
    Pilot() : Entity_Class(true)
    {
        weaponRack = new CWeapon *[WEAPON_RACK_SLOTS]();
        missile = new CWeapon(Bench_Text("bench.wpn"));
        missile->reticleType = RETICLE_LOCKING;
        missile->maxRange = 800;
        weaponRack[0] = missile;
        weaponAmount = hardPointAmount = activeWeapon = 1;
        SetSide(PLAYER_SIDE);
        SetArmor(100);
        BackupEntityStats();
    }
    ~Pilot() override
    {
        missile->Release();
        delete[] weaponRack;
        weaponRack = nullptr;
    }
    CWeapon *missile;
};

// Contacts spread ahead of the pilot, all known to its side.
struct Contacts {
    RADAR_TARGET_HEAP friends{CONTACTS, 1e30}, enemies{CONTACTS, 1e30};
    std::vector<Entity_Class *> units;
    std::vector<RADAR_TARGET> records;
    Contacts()
    {
        records.resize(CONTACTS);
        for (int i = 0; i < CONTACTS; ++i) {
            const bool enemy = i % 2 == 0;
            Entity_Class *u = new Entity_Class(false);
            u->SetSide(enemy ? ENEMY_SIDE : PLAYER_SIDE);
            u->SetMobil(true);
            const double x = (i % 8 - 4) * 6.0, z = -40.0 - 5.0 * i;
            u->Get_Transform()->p[0] = x;
            u->Get_Transform()->p[2] = z;
            u->SetWorldSphere(static_cast<float>(x), 0, static_cast<float>(z), 2);
            Set_Detected_By(u, PLAYER_SIDE, true);
            units.push_back(u);
            records[static_cast<size_t>(i)] = RADAR_TARGET{u, 0, 0};
            (enemy ? enemies : friends).Push(&records[static_cast<size_t>(i)], -z);
        }
    }
    ~Contacts()
    {
        for (Entity_Class *u : units)
            u->Release();
    }
};

void BM_FullFireControlFrame(benchmark::State &state)
{
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    vesk_insertconfig("nograb", "1");
    vesk_insertconfig("windowed", "1");
    init_rsqrt_table();
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        state.SkipWithError("no display");
        return;
    }
    OpenGLDevice *device = Create_Video_Device(true, 7);
    if (!device) {
        state.SkipWithError("no OpenGL device");
        return;
    }
    OpenGLCamera *camera = static_cast<OpenGLCamera *>(
        Create_Camera(device->Lock_Buffer(), 0.5f, 500.0f, 1.5707964f, 1.0f, 1.0f, 128, false));
    camera->registerDevice(device);
    Global_Camera = camera;
    CFont *font = nullptr;
    if (const char *data = getenv("MT7_DATA")) {
        Texture_Cache = new Texture_Cache_Class;
        Texture_Cache->SetCachePath((std::string(data) + "/textures/").c_str());
        font = new CFont(Bench_Text("font.tga"), 16, 16, 256);
        GlobalFont = font;
    }
    state.SetLabel(font ? "with texts" : "no font: texts skipped");
    CInputBinding cycle("Target Cycle");
    gamectrlTargetCycle = &cycle;
    cycle.setValue(1);
    {
        Contacts contacts;
        Pilot *pilot = new Pilot;
        Set_Active_Radar(pilot, true);
        CFireControl *control = new CFireControl(pilot, 3, &contacts.friends, &contacts.enemies, nullptr, nullptr);
        control->GetReticleManager()->SwitchWeapon();
        Matrix_3D_Class frame = *pilot->Get_Transform();
        for (auto _ : state) {
            control->UpdateControl();
            control->Simulate(frame, FRAME);
            control->PostSimulate(frame, FRAME);
            camera->Begin_Scene();
            control->Submit_Geometry(frame, *camera);
            camera->Flush_Translucent();
            benchmark::DoNotOptimize(control->GetReticleManager()->GetTargetEntity());
        }
        control->Release();
        pilot->Release();
    }
    gamectrlTargetCycle = nullptr;
    GlobalFont = nullptr;
    if (font)
        font->Release();
    delete Texture_Cache;
    Texture_Cache = nullptr;
    Global_Camera = nullptr;
    camera->Release();
    device->Release();
    SDL_Quit();
}

}   // namespace

BENCHMARK(BM_FullFireControlFrame)->Unit(benchmark::kMicrosecond);
