// animset: turns a text animation set file into its binary form ("xb"),
// checked by reading the result back.
//   animset INPUT.x OUTPUT.xb
#include <cstdio>
#include <string>

#include "util/anim_set.h"
#include "util/anim_set_xb.h"

int main(int argc, char **argv)
{
    if (argc != 3) {
        fprintf(stderr, "usage: animset INPUT.x OUTPUT.xb\n");
        return 2;
    }
    HIERARCHY_ANIMATION_SET *sets[ANIMATION_SET_ARRAY_SIZE] = {};
    const int count = Load_DirectX_Animation_Array(argv[1], sets);
    if (count == 0) {
        fprintf(stderr, "animset: no animation set read from %s\n", argv[1]);
        return 1;
    }
    const bool saved = Save_Animation_Binary(argv[2], sets, count);
    // The sets are finished with once saved; only their count is needed from here on.
    for (int i = 0; i < count; ++i)
        Delete_DirectX_Animation(sets[i]);
    HIERARCHY_ANIMATION_SET *check[ANIMATION_SET_ARRAY_SIZE] = {};
    // A failed save leaves read at 0, and count is not 0 here, so the one comparison below catches
    // both a failed write and a file giving back another number of sets: with 3 saved, 0 or 2 read
    // is an error.
    const int read = saved ? Load_DirectX_Animation_Array(argv[2], check) : 0;
    for (int i = 0; i < read; ++i)
        Delete_DirectX_Animation(check[i]);
    if (read != count) {
        fprintf(stderr, "animset: %s could not be written\n", argv[2]);
        return 1;
    }
    printf("%s: %d animation sets\n", argv[2], count);
    return 0;
}
