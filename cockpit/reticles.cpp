#include "cockpit/reticles.h"

#include "render/camera.h"

namespace {

template <class T> void Hold(T *&slot, T *reticle)
{
    if (reticle)
        reticle->Add_Ref();
    if (slot)
        slot->Release();
    slot = reticle;
}

}   // namespace

CReticle::CReticle(const char *meshName, CFont *font_, Entity_Class *) : CInstrument(meshName, 0, 0, font_) {}
CReticle::CReticle(const char *meshName, CFont *font_, Entity_Class *, unsigned width_, unsigned height_)
    : CInstrument(meshName, width_, height_, font_)
{}
bool CReticle::IsLocked()
{
    return false;
}
Entity_Class *CReticle::GetTargetEntity()
{
    return nullptr;
}
Entity_Class *CReticle::GetLastNetworkTarget()
{
    return nullptr;
}
void CReticle::SetLocked(bool) {}
void CReticle::SetTargetEntity(Entity_Class *) {}
void CReticle::SetLastNetworkTarget(Entity_Class *) {}
void CReticle::SwitchWeapon() {}

CLockingReticle::CLockingReticle(const char *meshName, CFont *font_, Entity_Class *owner, FIRECONTROL *,
                                 unsigned width_, unsigned height_)
    : CReticle(meshName, font_, owner, width_, height_)
{}
CLockingReticle::~CLockingReticle() = default;

CTargetingReticle::CTargetingReticle(const char *meshName, CFont *font_, Entity_Class *, RADAR_TARGET_HEAP *,
                                     RADAR_TARGET_HEAP *, FIRECONTROL *, unsigned width_, unsigned height_)
    : CInstrument(meshName, width_, height_, font_)
{}
Entity_Class *CTargetingReticle::GetTargetEntity()
{
    return nullptr;
}

CReticleManager::CReticleManager(Entity_Class *, const char *meshName, unsigned width_, unsigned height_,
                                 CFont *font_, bool, FIRECONTROL *)
    : CInstrument(meshName, width_, height_, font_)
{}
void CReticleManager::NetworkSendPacket(Entity_Class *) {}
void CReticleManager::NetworkProcessPacket(packet *) {}

CReticleManager::~CReticleManager()
{
    Hold<CTargetingReticle>(targetingReticle, nullptr);
    Hold<CLeadingReticle>(leadingReticle, nullptr);
    Hold<CSniperReticle>(sniperReticle, nullptr);
}
void CReticleManager::SwitchWeapon() {}
void CReticleManager::SetTargetingReticle(CTargetingReticle *reticle)
{
    Hold(targetingReticle, reticle);
}
void CReticleManager::SetLeadingReticle(CLeadingReticle *reticle)
{
    Hold(leadingReticle, reticle);
}
void CReticleManager::SetSniperReticle(CSniperReticle *reticle)
{
    Hold(sniperReticle, reticle);
}

CLeadingReticle::CLeadingReticle(const char *meshName, CFont *font_, Entity_Class *owner_)
    : CInstrument(meshName, 0, 0, font_), owner(owner_)
{
    Set_Label("LEADING");
}

CSniperReticle::CSniperReticle(const char *meshName, CFont *font_, Entity_Class *, Camera_Class *camera_,
                               float maxZoom_, unsigned width_, unsigned height_)
    : CInstrument(meshName, width_, height_, font_), maxZoom(maxZoom_), camera(camera_)
{
    Set_Label("SNIPER");
    if (camera)
        camera->Add_Ref();
}

CSniperReticle::~CSniperReticle()
{
    if (camera)
        camera->Release();
}
