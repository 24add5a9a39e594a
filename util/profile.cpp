/*
 * A section is timed by calling Statistics twice: the first call finds or creates its record and
 * stores a start stamp, the second closes it and, once warm-up is over, adds the elapsed time.
 * Records live in Sections until Release, with Current remembering the last one used. Write_Report
 * puts the records in a heap keyed on Total and prints those past their warm-up. The open state is
 * kept per record, so differently named sections may nest or overlap.
 */
#include "util/profile.h"

#include "host/crt_helpers.h"
#include "util/heaps.h"
#include "util/processor.h"
#include "util/timers.h"

#include <climits>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

const int64_t WARM_UP_MEASUREMENTS = 16;
const char *const REPORT_FILE = "mtProf.txt";
const int REPORT_LINE_SIZE = 512;
const int REPORT_FIGURES_COLUMN = 33;
const char *const REPORT_HEADER = "Frequency   Worst    Best Aver/call  Aver/fr";
const int REPORT_WIDTH = 77;
const int64_t STAMPS_PER_REPORT_UNIT = 1000;

uint64_t (*stamp_source)() = Cpu_Time_Stamp;

int64_t stamp()
{
    return static_cast<int64_t>(stamp_source());
}

// The report prints the low 32 bits of each quotient.
int low32(int64_t value)
{
    return static_cast<int32_t>(static_cast<uint32_t>(value));
}

// A blank line with text at column 0 and figures at the figures column.
void write_line(FILE *file, const char *name, const char *figures)
{
    char line[REPORT_LINE_SIZE];
    memset(line, ' ', sizeof line);
    memcpy(line, name, strlen(name));
    // Names hold at most 31 characters, so at least two blanks remain before column 33; figures
    // are cut to 478 characters to leave space for the terminator.
    size_t room = sizeof line - REPORT_FIGURES_COLUMN - 1;
    size_t length = strlen(figures) < room ? strlen(figures) : room;
    memcpy(line + REPORT_FIGURES_COLUMN, figures, length);
    line[REPORT_FIGURES_COLUMN + length] = '\0';
    fprintf(file, "%s\n", line);
}

void write_section(FILE *file, const Profile_Statistics_Class &section, int64_t frames)
{
    // Count must be above 16 and frames nonzero, since both end up as divisors. Total leaves out
    // the warm-up runs, so the average divides by n: Count 20 and Total 50000 give 50000 / 4 /
    // 1000 = 12.
    int64_t n = section.Count - WARM_UP_MEASUREMENTS;
    char figures[REPORT_LINE_SIZE];
    snprintf(figures, sizeof figures, "%7d\t%7d\t%7d\t%7d\t%7d", low32(n),
             low32(section.Worst / STAMPS_PER_REPORT_UNIT), low32(section.Best / STAMPS_PER_REPORT_UNIT),
             low32(section.Total / n / STAMPS_PER_REPORT_UNIT),
             low32(section.Total / frames / STAMPS_PER_REPORT_UNIT));
    write_line(file, section.Name, figures);
}

} // namespace

Profile_Class Profile;

void Profile_Set_Stamp_Source(uint64_t (*source)())
{
    stamp_source = source ? source : Cpu_Time_Stamp;
}

Profile_Statistics_Class::Profile_Statistics_Class(const char *name)
    : In_Section(false), Count(0), Start(0), Best(LLONG_MAX), Worst(0), Total(0)
{
    snprintf(Name, sizeof Name, "%s", name);
    strlwr(Name);
}

Profile_Class::~Profile_Class()
{
    Release();
}

Profile_Statistics_Class *Profile_Class::Find_Section(const char *name)
{
    // Stored names are cut to 31 characters; comparing further would never match a longer name and
    // would add a new section at each call.
    const size_t compared = PROFILE_NAME_SIZE - 1;
    if (Current && strnicmp(Current->Name, name, compared) == 0)
        return Current;
    for (Profile_Statistics_Class *section : Sections) {
        if (strnicmp(section->Name, name, compared) == 0)
            return section;
    }
    Sections.push_back(new Profile_Statistics_Class(name));
    return Sections.back();
}

void Profile_Class::Statistics(const char *name)
{
    // Stamped before the lookup so that closing leaves the search time out; opening stamps again
    // after the lookup for the same reason.
    int64_t now = stamp();
    Profile_Statistics_Class *section = Current = Find_Section(name);
    if (!section->In_Section) {
        section->In_Section = true;
        section->Start = stamp();
        return;
    }
    section->In_Section = false;
    if (++section->Count <= WARM_UP_MEASUREMENTS)
        return;
    int64_t elapsed = now - section->Start;
    section->Total += elapsed;
    if (elapsed > section->Worst)
        section->Worst = elapsed;
    if (elapsed < section->Best)
        section->Best = elapsed;
}

int Profile_Class::Write_Report()
{
    int count = Get_Section_Count();
    if (count == 0)
        return 0;
    Heap_Class<Profile_Statistics_Class *, long long> heap(count, LLONG_MAX);
    for (Profile_Statistics_Class *section : Sections)
        heap.Push(section, section->Total);
    FILE *file = fopen(REPORT_FILE, "wt");
    if (!file)
        return 0;
    char header[REPORT_LINE_SIZE];
    snprintf(header, sizeof header, "%-*s%s", REPORT_FIGURES_COLUMN, "Name", REPORT_HEADER);
    fprintf(file, "%s\n", header);
    fprintf(file, "%s\n", std::string(REPORT_WIDTH, '-').c_str());
    // With no frames counted the divisor becomes 1, avoiding a division by zero.
    int64_t frames = Timer.Get_Frame_Count() > 0 ? Timer.Get_Frame_Count() : 1;
    for (; heap.Get_Count() > 0; heap.Pop()) {
        const Profile_Statistics_Class &section = *heap.Data(0);
        if (section.Count > WARM_UP_MEASUREMENTS)
            write_section(file, section, frames);
    }
    fclose(file);
    return 1;
}

void Profile_Class::Release()
{
    for (Profile_Statistics_Class *section : Sections)
        delete section;
    Sections.clear();
    // Find_Section reads Current first, so it must not keep pointing to a deleted section.
    Current = nullptr;
}
