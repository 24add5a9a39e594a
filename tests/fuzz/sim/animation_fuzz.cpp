// The animation scripts a unit's definition names, read into a handler:
// the text form (seeded with our sources) and the compiled form (seeded
// with what animfit wrote into the data tree's objects). A damaged script
// is refused with a log line and leaves the handler empty; nothing may end
// the program, crash or read outside its storage.
#include <string>
#include <vector>

#include "models/animation_fsm.h"
#include "tests/fuzz/fuzz_driver.h"
#include "tests/fuzz/sim/sim_workspace.h"
#include "tests/support/test_folders.h"
#include "util/fileio.h"

namespace {

std::vector<Fuzz_Bytes> Read_All(const std::vector<std::string> &paths)
{
    std::vector<Fuzz_Bytes> seeds;
    for (const std::string &path : paths)
        seeds.push_back(Fuzz_Read_File(path));
    return seeds;
}

std::vector<Fuzz_Bytes> Text_Script_Seeds()
{
    Sim_Workspace();
    return Read_All(Fuzz_List_Files(std::string(MT7_SOURCE_DIR) + "/data/animation", ".txt"));
}

std::vector<Fuzz_Bytes> Compiled_Script_Seeds()
{
    Sim_Workspace();
    return Read_All(Fuzz_List_Files(Sim_Workspace() + "/objects", ".ecy"));
}

// The handler reads the script and its animation sets through the base
// path, as the units' animation cache does: the objects folder.
void Read_Script(const Fuzz_Bytes &input, const char *name)
{
    const std::string path = Sim_Workspace() + "/" + name;
    if (!Fuzz_Write_File(path, input))
        return;
    Set_Path((Sim_Workspace() + "/objects/").c_str());
    std::string script = "../" + std::string(name);
    Animation_Event_Handler_Class *handler = new Animation_Event_Handler_Class(&script[0]);
    handler->Release();
    Set_Path("");
}

void Read_Text_Script(const Fuzz_Bytes &input) { Read_Script(input, "case_script.txt"); }
void Read_Compiled_Script(const Fuzz_Bytes &input) { Read_Script(input, "case_script.ecy"); }

MT7_FUZZ_TARGET(animation_text, Text_Script_Seeds, Read_Text_Script);
MT7_FUZZ_TARGET(animation_compiled, Compiled_Script_Seeds, Read_Compiled_Script);

}   // namespace
