#include "aisystem/brain/brain.h"

#include "aisystem/script/script.h"
#include "cockpit/instruments.h"

CBrain_Manager_Class *Global_AI_Manager = nullptr;
Tactical_Manager_Class Global_Tactical_Manager;
Single_List_Class<Entity_Class *> Global_AI_Radar_List;
unsigned char AICMD_Do_Paths = 0;

CBrainContext::CBrainContext() = default;
CBrainContext::~CBrainContext()
{
    if (sensor_control)
        sensor_control->Release();
}

void CBrainContext::Simulate(Matrix_3D_Class &, double) {}
void CBrainContext::PostSimulate(Matrix_3D_Class &, double) {}
void CBrainContext::Submit_Geometry(Matrix_3D_Class &, Camera_Class &) {}
void CBrainContext::ResetOrigin(Vector_3D_Class &) {}
void CBrainContext::SetLastStriking(CBullet *, Entity_Class *shooter)
{
    last_striker = shooter;
}
void CBrainContext::SetLastShooting(CBullet *, Entity_Class *shooter)
{
    last_shooter = shooter;
}
void CBrainContext::Submit_Defcon_Event(unsigned int, Entity_Class *) {}
float CBrainContext::GetStick()
{
    return 0;
}
void CBrainContext::Respawn() {}
bool CBrainContext::CheckTargetLine(Entity_Class *, CWeapon *)
{
    return false;
}
float CBrainContext::GetFireWaitTime()
{
    return 0;
}
void CBrainContext::SetKilledByFountain(Entity_Class *) {}

void CBrainContext::AddSensorControl(CInstrumentManager *manager)
{
    // Nothing drives instruments yet; the reference handed over is kept
    // until the context goes.
    if (!manager)
        return;
    if (sensor_control)
        sensor_control->Release();
    sensor_control = manager;
}

CBrain_Manager_Class::CBrain_Manager_Class() = default;
CBrain_Manager_Class::~CBrain_Manager_Class()
{
    if (project)
        project->Release();
    if (worldScript)
        worldScript->Release();
}

void CBrain_Manager_Class::Simulate(CTerrain &, double) {}
void CBrain_Manager_Class::Submit_Geometry(Camera_Class *) {}
void CBrain_Manager_Class::Reset() {}
CBrain_Class *CBrain_Manager_Class::New_Brain(int)
{
    return nullptr;
}
CBrain_Class *CBrain_Manager_Class::Find_Brain(int)
{
    return nullptr;
}
void CBrain_Manager_Class::ResetStates(int) {}
void CBrain_Manager_Class::ConfigureAuto(ai_team_config_struct *) {}
void CBrain_Manager_Class::AddEntity(Entity_Class *) {}
void CBrain_Manager_Class::AddNamed(Entity_Class *) {}
Entity_Class *CBrain_Manager_Class::FindNamed(ACCESS_NAME *)
{
    return nullptr;
}
void CBrain_Manager_Class::TriggerState(unsigned long, bool) {}
void CBrain_Manager_Class::InstantActionSettings(Entity_Class *) {}
int CBrain_Manager_Class::PickWeapon(Entity_Class *)
{
    return -1;
}
int CBrain_Manager_Class::PickHand2Hand(Entity_Class *)
{
    return -1;
}

void Tactical_Manager_Class::Initialize_Tactics() {}
