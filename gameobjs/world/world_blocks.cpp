// The world file's scripting block, what the end of a load does with the
// teams and the scripts, and the world's console commands.
#include "gameobjs/world/world.h"

#include <cstdio>
#include <cstring>

#include "aisystem/brain/brain.h"
#include "aisystem/script/script.h"
#include "cockpit/console.h"
#include "gameobjs/entity/entity.h"
#include "host/mt7_log.h"
#include "render/camera.h"
#include "util/lexical.h"
#include "util/state_keywords.h"

namespace {

// Read_Scripting compares these numbers with what the lexer returns, so they must agree with
// World_State_File_Keywords.
enum {
    TOKEN_SCRIPT_PROJECT = 52,
    TOKEN_SCRIPT_LIBRARY = 53,
    WORLD_BLOCKS_TOKEN_SCRIPT_FILE = 161,
};

typedef Lexical_Class<STATE_FILE_TOKEN> World_Lexer;

}   // namespace

// Walks the block one token at a time until a closing brace or the end of the file, so a cut-off
// file still ends the loop.
void CWorld::Read_Scripting(FILE *file)
{
    World_Lexer lexer(World_State_File_Keywords);
    lexer.Get_Token(file);   // "{"
    for (int key = lexer.Get_Token(file); key != STATE_FILE_CLOSE_BRACE && key != STATE_FILE_END;
         key = lexer.Get_Token(file)) {
        if (key != TOKEN_SCRIPT_PROJECT && key != TOKEN_SCRIPT_LIBRARY && key != WORLD_BLOCKS_TOKEN_SCRIPT_FILE)
            continue;
        char name[LEXICAL_STRING_SIZE] = "";
        lexer.Get_Token(file);   // "{"
        lexer.Get_String(file, name, sizeof name);
        lexer.Get_Token(file);   // "}"
        // Tested only after the name and its closing brace are consumed, so a dropped entry still
        // leaves the lexer at the next key.
        if (!Brains || key == TOKEN_SCRIPT_LIBRARY)
            continue;
        if (key == TOKEN_SCRIPT_PROJECT) {
            // A later project line replaces the earlier project, whose reference is given up
            // first.
            if (Brains->project)
                Brains->project->Release();
            Brains->project = new Base_Project_Class(name);
            Brains->project->Load();
            continue;
        }
        if (Brains->worldScript)
            Brains->worldScript->Release();
        Script_Class *script = new Script_Class(name);
        Brains->worldScript = script;
        script->Load();
        // A script file named before any project line joins the default
        // project the brain manager starts with.
        Brains->project->Add_Master_Reference(script);
        script->Initialize_Stack();
    }
}

// Teams are configured before the scripts are linked, and the linking flag is up only around the
// loop over the project's scripts.
void CWorld::Configure_Teams_And_Link_Scripts()
{
    if (!Brains)
        return;
    for (ai_team_config_struct &team : TeamConfig)
        Brains->ConfigureAuto(&team);
    if (Base_Project_Class *project = Brains->project) {
        project->linking = true;
        for (Script_Class *script : project->scripts)
            script->Link();
        project->linking = false;
    }
}

// Gives the unit a script by the name of the user entity's own, then registers it with the project
// before its stack is set up. Returns null, with the unit unchanged, when there is no unit or no
// named script to take.
Script_Class *CWorld::AttachUserScript(Entity_Class *unit)
{
    Script_Class *own = UserEntity ? UserEntity->GetScript() : nullptr;
    if (!unit || !own || !own->Name)
        return nullptr;
    unit->Set_Script(own->Name);
    Script_Class *script = unit->GetScript();
    if (Brains && Brains->project)
        Brains->project->Add_Master_Reference(script);
    script->Initialize_Stack();
    return script;
}

void CWorld::SendToNotify(int, char *text)
{
    // The text goes in as an argument, so a percent sign in it is not read as a format.
    if (Global_Console && text)
        Global_Console->SetNotifyText("%s", text);
}

void CWorld::FogEdit(int argc, char *args)
{
    if (argc <= 0 || !World || !args)
        return;
    int red, green, blue;
    // %i takes decimal, hexadecimal and octal: "255 0x80 010" gives 255, 128 and 8. Fewer than
    // three numbers change nothing.
    if (sscanf(args, "%i %i %i", &red, &green, &blue) != 3)
        return;
    // The cast keeps the low eight bits, so 256 becomes 0 and -1 becomes 255.
    World->Fog.Fog_Red = static_cast<uint8_t>(red);
    World->Fog.Fog_Green = static_cast<uint8_t>(green);
    World->Fog.Fog_Blue = static_cast<uint8_t>(blue);
    if (Global_Camera)
        Global_Camera->SetFog(&World->Fog);
}
