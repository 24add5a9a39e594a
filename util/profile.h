// The section profiler: Profile.Statistics(name) alternately opens and closes
// a measurement of the named section (time stamps of Cpu_Time_Stamp);
// Write_Report writes "mtProf.txt" in the current directory, sections by
// descending total time. The global Profile owns its sections; nothing in
// the game is instrumented by default. Main thread only.
#pragma once

#include <cstdint>
#include <vector>

enum { PROFILE_NAME_SIZE = 32 };   // a name keeps at most 31 characters

class Profile_Statistics_Class {
public:
    // Copies the name (at most 31 characters) in lower case.
    explicit Profile_Statistics_Class(const char *name);

    char Name[PROFILE_NAME_SIZE];
    bool In_Section;   // a start taken and not yet closed
    int64_t Count;     // closed measurements
    int64_t Start;     // stamp of the open measurement
    int64_t Best;
    int64_t Worst;
    int64_t Total;
};

class Profile_Class {
public:
    Profile_Class() = default;
    ~Profile_Class();
    Profile_Class(const Profile_Class &) = delete;
    Profile_Class &operator=(const Profile_Class &) = delete;

    // Start, end, start, ... of the named section's measurements (names
    // compare over 31 characters ignoring case). The first 16 measurements
    // of a section only count: they warm the caches up.
    void Statistics(const char *name);
    // 0 when there is no section or the file cannot be created, else 1.
    int Write_Report();
    // Deletes every section.
    void Release();

    int Get_Section_Count() const { return static_cast<int>(Sections.size()); }
    const Profile_Statistics_Class *Get_Section(int i) const { return Sections[i]; }

private:
    Profile_Statistics_Class *Find_Section(const char *name);

    Profile_Statistics_Class *Current = nullptr;
    std::vector<Profile_Statistics_Class *> Sections;   // in order of first use
};

extern Profile_Class Profile;

// The stamp source (Cpu_Time_Stamp unless replaced); tests replace it. Null
// restores Cpu_Time_Stamp.
void Profile_Set_Stamp_Source(uint64_t (*stamp)());
