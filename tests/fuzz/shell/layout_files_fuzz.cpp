// The front end's layout files: a damaged root file is read (its imports,
// missing from the case's folder, are reported and skipped), written back
// as the editor writes it, and the written file read again. Seeds are the
// layout files our tools put in the shell's items.
#include <string>
#include <vector>

#include "ldl/ldl.h"
#include "tests/fuzz/fuzz_driver.h"
#include "tests/support/test_folders.h"

namespace {

std::vector<Fuzz_Bytes> Layout_Seeds()
{
    return Fuzz_Read_Files(Fuzz_List_Files(std::string(MT7_SHELL_ITEMS_DIR) + "/layouts", ".ldl"));
}

void Read_Layout(const Fuzz_Bytes &input)
{
    const std::string folder = Fuzz_Scratch_Dir() + "/";
    const std::string path = folder + "case.ldl";
    if (!Fuzz_Write_File(path, input))
        return;
    {
        ldl reader(path.c_str(), (folder + "out").c_str(), 1);
        if (!reader.WriteData(nullptr))
            return;
    }
    ldl again((folder + "out/case.ldl").c_str(), nullptr, 1);
}

}  // namespace

MT7_FUZZ_TARGET(layout_file, Layout_Seeds, Read_Layout);
