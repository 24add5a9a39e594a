// Scripts of the tests: assembled from our text form, loaded into a
// project of their own (no file, no brain manager), stacks made, linked in
// one pass like the world loader does.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "aisystem/script/script.h"
#include "aisystem/script/script_asm.h"
#include "gameobjs/world/configuration.h"

// A script whose state 0 calls one built-in: accumulator 0 first set to
// the int 77, the arguments pushed as constants (blank-separated, `bytes`
// in all), then popped; state 2 does nothing. `declarations` go before
// the states.
inline std::string Script_Call_Program(const char *name, int variant, const std::string &args, int bytes,
                                       const std::string &declarations = "")
{
    std::string text = "function \"" + std::string(name) + "\" " + std::to_string(variant) + " import\n" +
                       declarations + "state 0 S\nstate 2 T\ncode\nS:\n    add a0 a0+0:int int:77\n";
    for (size_t at = 0; at < args.size();) {
        size_t end = args.find(' ', at);
        if (end == std::string::npos)
            end = args.size();
        text += "    qarg " + args.substr(at, end - at) + "\n";
        at = end + 1;
    }
    return text + "    egosub 0\n    stackop " + std::to_string(-bytes) + "\n    fret 0\nT:\n    fret 0\n";
}

// The simulation's configuration, with `folder` as the scripts' folder
// (where project files lie), as Global_Config while it lives.
class Script_Folder_Config {
public:
    explicit Script_Folder_Config(const std::string &folder) : saved(Global_Config)
    {
        const std::string file = folder + "/mt7.cfg";
        if (FILE *f = fopen(file.c_str(), "w")) {
            fprintf(f, "Path { Script %s }\n", folder.c_str());
            fclose(f);
        }
        config = new CConfiguration(file.c_str());
        EXPECT_TRUE(config->Load());
        Global_Config = config;
    }
    ~Script_Folder_Config()
    {
        Global_Config = saved;
        config->Release();
    }

private:
    CConfiguration *saved;
    CConfiguration *config = nullptr;
};

class Script_Fixture {
public:
    Script_Fixture() : project(new Base_Project_Class()) {}
    ~Script_Fixture()
    {
        for (Script_Class *s : own)
            s->Release();
        project->Release();
    }
    Script_Fixture(const Script_Fixture &) = delete;
    Script_Fixture &operator=(const Script_Fixture &) = delete;

    static std::vector<uint8_t> Assemble(const std::string &text)
    {
        std::vector<uint8_t> bytes;
        std::string error;
        EXPECT_TRUE(Script_Assemble(text, bytes, error)) << error;
        return bytes;
    }

    // Loads the bytes as a master of the project; the script may be refused.
    Script_Class *Load(const char *name, const std::vector<uint8_t> &bytes)
    {
        Script_Class *s = new Script_Class(name, project);
        s->Load_Bytes(bytes.data(), bytes.size());
        project->Add_Master_Reference(s);
        s->Initialize_Stack();
        own.push_back(s);
        return s;
    }
    Script_Class *Add(const char *name, const std::string &text) { return Load(name, Assemble(text)); }
    void Link() { project->Link_User_Scripts(); }

    // Word i of the script's global data.
    static int32_t Global_Int(Script_Class *s, uint32_t at)
    {
        int32_t v;
        memcpy(&v, &s->context->image->data->bytes[at], 4);
        return v;
    }

    Base_Project_Class *project;
    std::vector<Script_Class *> own;
};
