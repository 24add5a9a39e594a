/*
 * Keeps one name per joystick axis, filled from the mapping file or, for an axis still unnamed, by
 * a default built on first request. Loading, lookup and clean-up share the axis_names table.
 */
#include "util/joystick_map.h"

#include "util/fileio.h"

#include <cstdio>
#include <cstring>

namespace {

const int LINE_SIZE = 8192;   // lines of at most 8190 characters
const char *const FIRST_AXIS_NAMES[] = {"X-Axis", "Y-Axis", "Z-Axis"};

// Null means not named yet; other entries are owned here and must suit delete[].
char *axis_names[JOYSTICK_AXES];

bool valid_axis(int axis)
{
    return axis >= 0 && axis < JOYSTICK_AXES;
}

// Frees the old name, so a pointer Joystick_MapAxis gave out earlier for this axis becomes
// invalid.
void set_name(int axis, const char *name)
{
    delete[] axis_names[axis];
    axis_names[axis] = CopyString(name);
}

// One line of the file. A line longer than the limit is passed over whole
// rather than read as several lines.
bool read_line(FILE *file, char *line)
{
    if (!fgets(line, LINE_SIZE, file))
        return false;
    // A last line without a line feed is still accepted, since the end of the file was reached.
    if (!strchr(line, '\n') && !feof(file)) {
        int c;
        while ((c = fgetc(file)) != EOF && c != '\n') {
        }
        // Makes parse_line skip the cut line as a comment.
        line[0] = '#';
    }
    return true;
}

void parse_line(const char *line)
{
    if (line[0] == '\n' || line[0] == '#')
        return;
    static char word[LINE_SIZE];
    static char name[LINE_SIZE];
    int axis;
    // The name ends at the first blank: "axis 3 = Left Stick" stores "Left" for axis 3. A later
    // line for the same axis wins.
    if (sscanf(line, "%8191s %d = %8191s", word, &axis, name) == 3 && valid_axis(axis))
        set_name(axis, name);
}

} // namespace

extern "C" {

int Joystick_InitMapping(const char *file)
{
    FILE *in = file ? fopen(file, "r") : nullptr;
    if (!in)
        return 0;
    static char line[LINE_SIZE];
    while (read_line(in, line))
        parse_line(line);
    fclose(in);
    return 0;
}

const char *Joystick_MapAxis(int axis)
{
    if (!valid_axis(axis))
        return nullptr;
    if (!axis_names[axis]) {
        char name[32];
        if (axis < 3)
            snprintf(name, sizeof name, "%s", FIRST_AXIS_NAMES[axis]);
        else
            snprintf(name, sizeof name, "Axis %d", axis);
        set_name(axis, name);
    }
    return axis_names[axis];
}

void Joystick_QuitMapping(void)
{
    for (char *&name : axis_names) {
        delete[] name;
        // Lets a later lookup build the default again instead of returning freed memory.
        name = nullptr;
    }
}
}
