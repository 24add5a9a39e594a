#include "aisystem/script/script.h"

#include <strings.h>

#include <cstdio>

#include "host/mt7_assert.h"

Script_Class::Script_Class(const char *name) : CMetaClass(name), terminated(false)
{
    snprintf(scriptName, sizeof scriptName, "%s", name ? name : "");
}

int Script_Class::Load()
{
    return 1;
}
void Script_Class::Initialize_Stack() {}
void Script_Class::Link() {}

void Script_Class::TriggerState(int n)
{
    MT7_ASSERT_MSG(n >= 0 && n < SCRIPT_STATE_COUNT, "script", "state < 64");
}

void Script_Class::ClearStaticDataSegment() {}
void Script_Class::LoadStaticDataSegment(char *) {}

Base_Project_Class::Base_Project_Class(const char *name) : CMetaClass(name), linking(false) {}

Base_Project_Class::~Base_Project_Class()
{
    for (Script_Class *s : scripts)
        s->Release();
}

int Base_Project_Class::Load()
{
    return 1;
}

void Base_Project_Class::Add_Master_Reference(Script_Class *script)
{
    if (!script)
        return;
    for (Script_Class *s : scripts)
        if (strcasecmp(s->scriptName, script->scriptName) == 0)
            return;
    script->Add_Ref();
    scripts.push_back(script);
}

void Base_Project_Class::LoadGlobalDataSegments(char *) {}
