// Entity_Class: the light effects at the marked parts of a unit's model, and
// the stopping of its damage smoke.
#include "gameobjs/entity/entity.h"

#include <cstdio>

#include "dynamics/particles.h"

namespace {

// Light parts LT0 to LT39; each ten share one effect, LT0 to LT3.
constexpr int LIGHT_PARTS = 40;
// A new light effect runs ahead so that it shows at once.
constexpr float ENTITY_EFFECTS_LIGHT_WARM_UP = 2.0f;

}   // namespace

void Entity_Class::InitializeParticleEffects(bool create)
{
    if (!create)
        return;
    for (int n = 0; n < LIGHT_PARTS; ++n) {
        char partName[16];
        snprintf(partName, sizeof partName, "LT%d", n);
        Hierarchy_Object_Class *part = FindBodyPart(partName);
        if (!part)
            continue;
        char effectName[16];
        snprintf(effectName, sizeof effectName, "LT%d", n / 10);
        const Vector_3D_Class at = Find_Parent_Transform(part, nullptr).Position();
        const int id = psCreateParticleEffect(effectName, at, 1.0f, nullptr, Matrix_3D_Class(), 1, psPARTICLE_WHITE);
        if (!psMT7_ParticleSystem.IsReady())
            continue;
        psMT7_ParticleSystem.psSimulateEmitters(id, ENTITY_EFFECTS_LIGHT_WARM_UP);
        // One handle stops every light effect of the unit.
        if (particleEffect == 0)
            particleEffect = id;
        else
            psMT7_ParticleSystem.psChangeParticleIdentifier(id, particleEffect);
    }
}

void Entity_Class::KillDamageParticles()
{
    if (damageParticles)
        psStopParticleEffect(damageParticles);
    damageParticles = 0;
}
