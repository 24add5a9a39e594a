// animscript: compiles a text animation script into its compiled form
// (".ecy"), checked by reading the result back.
//   animscript INPUT.txt OUTPUT.ecy
#include <cstdio>

#include "models/animation_script.h"
#include "models/animation_script_text.h"
#include "util/byte_writer.h"

int main(int argc, char **argv)
{
    if (argc != 3) {
        fprintf(stderr, "usage: animscript INPUT OUTPUT.ecy\n");
        return 2;
    }
    ANIMATION_SCRIPT script;
    if (!Read_Text_Animation_Script(argv[1], script))   // the reader has logged why
        return 1;
    const std::vector<uint8_t> bytes = Build_Compiled_Animation_Script(script);
    ANIMATION_SCRIPT check;
    if (!Parse_Compiled_Animation_Script(bytes.data() + 8, bytes.size() - 8, check) || !Write_Bytes(argv[2], bytes)) {
        fprintf(stderr, "animscript: %s could not be written\n", argv[2]);
        return 1;
    }
    size_t transitions = 0;
    for (const ANIMATION_SCRIPT_SOURCE &s : script.Sources)
        transitions += s.Transitions.size();
    printf("%s: %zu transitions, %d animations in %s\n", argv[2], transitions, script.Animation_Count,
           script.Animation_File.c_str());
    return 0;
}
