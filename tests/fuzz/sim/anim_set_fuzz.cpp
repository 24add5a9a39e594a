// The animation set readers over damaged sets: the binary sets our tools
// put in the data tree's objects, with their checksum made to match the
// damage (else nearly every case would stop at the checksum), and the text
// form our writer makes of them. Whatever a reader accepts is played
// through once and freed.
#include <string>
#include <vector>

#include "math3d/animatn.h"
#include "tests/fuzz/fuzz_driver.h"
#include "tests/fuzz/sim/sim_workspace.h"
#include "util/anim_set.h"
#include "util/byte_cursor.h"
#include "util/dp_crc32.h"

namespace {

std::vector<Fuzz_Bytes> Binary_Set_Seeds()
{
    return Sim_Data_Files({"objects/stalker.xb", "objects/pacer.xb"});
}

// Every key of every animation read, as a player of the data reads them.
void Walk_Sets(HIERARCHY_ANIMATION_SET **sets, int count)
{
    double sum = 0;
    for (int i = 0; i < count; ++i)
        for (HIERARCHY_ANIMATION_SET *node = sets[i]; node; node = node->next)
            if (const ANIMATION_DATA *a = node->animation) {
                for (int k = 0; k < a->Rotations_Count; ++k)
                    sum += a->Rotations_Key_Frames[k].Q.w;
                for (int k = 0; k < a->Translations_Count; ++k)
                    sum += a->Translations_Key_Frames[k].Translation.x;
            }
    (void)sum;
    for (int i = 0; i < count; ++i)
        Delete_DirectX_Animation(sets[i]);
}

void Load_Sets(const Fuzz_Bytes &input, const char *name)
{
    if (!Sim_Write_Case(input, name))
        return;
    std::string path = name;
    HIERARCHY_ANIMATION_SET *sets[ANIMATION_SET_ARRAY_SIZE] = {};
    Walk_Sets(sets, Load_DirectX_Animation_Array(&path[0], sets));
}

void Read_Binary_Sets(const Fuzz_Bytes &input)
{
    Fuzz_Bytes bytes = input;
    Byte_Cursor head(bytes.data(), bytes.size());
    uint32_t checksum = 0, size = 0;
    if (head.Read_U32(checksum) && head.Read_U32(size) && size >= 4 && size <= bytes.size() - 4) {
        const uint32_t crc = dp_crc32(bytes.data() + 4, static_cast<int>(size));
        for (int i = 0; i < 4; ++i)
            bytes[i] = static_cast<uint8_t>(crc >> (8 * i));
    }
    Load_Sets(bytes, "case.xb");
}

// The text our writer makes of each binary seed.
std::vector<Fuzz_Bytes> Text_Set_Seeds()
{
    std::vector<Fuzz_Bytes> seeds;
    for (const Fuzz_Bytes &binary : Binary_Set_Seeds()) {
        const std::string binary_name = "seed.xb", text_name = "seed.x";
        if (!Sim_Write_Case(binary, binary_name))
            continue;
        std::string path = binary_name;
        HIERARCHY_ANIMATION_SET *sets[ANIMATION_SET_ARRAY_SIZE] = {};
        const int count = Load_DirectX_Animation_Array(&path[0], sets);
        std::string out = text_name;
        if (count > 0 && Save_DirectX_Animation(&out[0], sets[0], true))
            seeds.push_back(Fuzz_Read_File(Sim_Workspace() + "/" + text_name));
        for (int i = 0; i < count; ++i)
            Delete_DirectX_Animation(sets[i]);
    }
    return seeds;
}

void Read_Text_Sets(const Fuzz_Bytes &input)
{
    Load_Sets(input, "case.x");
}

}  // namespace

MT7_FUZZ_TARGET(animation_set_binary, Binary_Set_Seeds, Read_Binary_Sets);
MT7_FUZZ_TARGET(animation_set_text, Text_Set_Seeds, Read_Text_Sets);
