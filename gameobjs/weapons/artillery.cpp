// The artillery strike's timing and shells. Main thread only.
#include "gameobjs/weapons/artillery.h"

#include "dynamics/particles.h"
#include "gameobjs/weapons/damage.h"
#include "gameobjs/weapons/mortar.h"
#include "gameobjs/world/configuration.h"
#include "gameobjs/world/world.h"
#include "simnet/network.h"
#include "terrain/terrain.h"
#include "util/memreuse.h"
#include "util/sim_random.h"

namespace {

// Longer than the step FireStrike adds to the delay, so after the first shell this interval alone
// sets the pace.
constexpr float ARTILLERY_INTERVAL = 0.5f;
constexpr float ARTILLERY_DELAY_STEP = 0.2f;
constexpr int ARTILLERY_OFFSET_SPAN = 30000;
constexpr float ARTILLERY_OFFSET_SCALE = 0.001f;

double Artillery_Offset()
{
    // For a draw of zero or more the offset runs from 0 to 29.999; a draw of 45000 gives 15.0,
    // which FireStrike's shift by the half width turns into no offset at all.
    return static_cast<float>(Sim_Random() % ARTILLERY_OFFSET_SPAN) * ARTILLERY_OFFSET_SCALE;
}

} // namespace

CArtilleryStrike::CArtilleryStrike(char *name, Vector_3D_Class target, float delay_, int shells_, bool fromNetwork)
    : Object_Class(name, 0), delay(delay_), elapsed(0), fired(0), shells(shells_), interval(ARTILLERY_INTERVAL),
      countdown(ARTILLERY_INTERVAL)
{
    // A strike that came in from the network must not be sent on, or the players would echo it to
    // each other.
    if (Global_Config && Global_Config->IsMultiPlayer() && !fromNetwork && Global_Network)
        Global_Network->SendArtilleryStrikePacket(target, delay_);
    Transform.p[0] = target.x;
    Transform.p[1] = target.y;
    Transform.p[2] = target.z;
}

CArtilleryStrike::~CArtilleryStrike() = default;

void CArtilleryStrike::Simulate(double dt)
{
    elapsed += static_cast<float>(dt);
}

// The countdown starts at a full interval and runs once the delay is over. With passes of 0.125 s
// it drops below zero in the fifth, the sixth fires, and later shells follow five passes apart, as
// the firing pass already takes its own step off the new interval.
void CArtilleryStrike::PostSimulate(double dt)
{
    if (fired >= shells)
        InstantDeath();
    if (delay < elapsed) {
        if (countdown < 0) {
            FireStrike();
            countdown = interval;
            ++fired;
        }
        countdown -= static_cast<float>(dt);
    }
}

CMortarMissile *CArtilleryStrike::FireStrike()
{
    delay += ARTILLERY_DELAY_STEP;
    // Two declarators fix the order of the draws, x before z; as arguments of one call their order
    // would be unspecified.
    const double ox = Artillery_Offset(), oz = Artillery_Offset();
    CMortarMissile *shell = UsedMemoryManager
                                ? new (UsedMemoryManager) CMortarMissile(nullptr, nullptr, ARTILLERY_BLAST_RADIUS, nullptr, 0)
                                : new CMortarMissile(nullptr, nullptr, ARTILLERY_BLAST_RADIUS, nullptr, 0);
    shell->SetHitPoints(Damage_From_Word(ARTILLERY_SHELL_DAMAGE));
    Vector_3D_Class still(0, 0, 0);
    shell->SetVelocity(still);
    const Vector_3D_Class start(Transform.p[0] - ARTILLERY_HALF_WIDTH + ox, Transform.p[1] + ARTILLERY_SHELL_HEIGHT,
                                Transform.p[2] - ARTILLERY_HALF_WIDTH + oz);
    shell->Transform = Matrix_3D_Class();
    shell->Transform.p[0] = start.x;
    shell->Transform.p[1] = start.y;
    shell->Transform.p[2] = start.z;
    shell->SetOrigin(start);
    unsigned int colour = 0;
    tagpsPE_DATA *trail = GetTrailEffect(ARTILLERY_TRAIL_CODE, colour);
    shell->SetExplosion(ARTILLERY_TRAIL_CODE);
    if (trail && psMT7_ParticleSystem.IsReady())
        psPlayParticleEffect(trail, Vector_3D_Class(0, 0, 0), 1, shell, Matrix_3D_Class(), 1, psPARTICLE_WHITE);
    if (Global_Display_List) {
        shell->Add_Ref();
        Global_Display_List->Append(shell);
    }
    if (Terrain) {
        shell->Add_Ref();
        Terrain->AddToBulletList(shell, true, false);
    }
    // The count is read before the release, since the release can destroy the shell; null then
    // tells the caller that nothing is left to use.
    const bool held = shell->Get_Ref_Count() > 1;
    shell->Release();
    return held ? shell : nullptr;
}
