// The fuzzer's mutations, its registry and its runner. The runner splits
// its time budget evenly over the targets it runs; within a target, cases
// 0 to n-1 are the n seeds themselves (our writers' output must read
// cleanly), the later ones damaged copies, while its share of the time
// lasts. Before each case the line that
// replays it is prepared, and every way a case can end the program (a
// sanitizer report, an abort, an exit, a hang) prints it first.
#include "tests/fuzz/fuzz_driver.h"

#include <dirent.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cinttypes>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "host/mt7_log.h"
#include "tests/support/temp_dir.h"

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/common_interface_defs.h>
#include <sanitizer/lsan_interface.h>
#define MT7_FUZZ_SANITIZED 1
#endif

namespace {

const char USAGE[] =
    "usage: %s [--seconds S] [--seed N] [--target NAME] [--iteration I] [--list]\n"
    "  --seconds S    time budget of the whole run, split evenly over the targets\n"
    "                 (default: MT7_FUZZ_SECONDS, else %.0f)\n"
    "  --seed N       run seed (default: MT7_FUZZ_SEED, else 1)\n"
    "  --target NAME  only the targets whose name contains NAME\n"
    "  --iteration I  replay case I of the run seed alone, then stop\n"
    "  --list         the registered targets\n";

// A case that runs this long is a hang (MT7_FUZZ_CASE_SECONDS overrides).
const unsigned DEFAULT_CASE_SECONDS = 30;
// Cases between two leak checks; a leak found is traced to its case by
// replaying each case of the span alone.
const uint64_t LEAK_CHECK_SPAN = 256;
const int MAX_MUTATIONS = 4;
const size_t MAX_CHUNK = 64;

std::vector<Fuzz_Target> &Registry()
{
    static std::vector<Fuzz_Target> targets;
    return targets;
}

// --- Random numbers ---------------------------------------------------------

struct Rng {
    uint64_t state;
    uint64_t Next()
    {
        uint64_t z = (state += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    // 0 to n-1; 0 for n 0.
    size_t Below(size_t n) { return n ? static_cast<size_t>(Next() % n) : 0; }
};

// --- Mutations --------------------------------------------------------------

const uint8_t BOUNDARY_BYTES[] = {0x00, 0xFF, 0x7F, 0x80, 0x01, 0xFE};
const uint32_t EXTREME_WORDS[] = {0u,          1u,          0xFFFFFFFFu, 0x7FFFFFFFu, 0x80000000u,
                                  0x7FFFFFFEu, 0x40000000u, 0x0000FFFFu, 0x00010000u, 0x3B9ACA00u};
const uint64_t EXTREME_DOUBLES[] = {0x7FF8000000000000ull, 0x7FF0000000000000ull, 0xFFF0000000000000ull,
                                    0x7FEFFFFFFFFFFFFFull, 0x0000000000000001ull};
const char *const EXTREME_NUMBERS[] = {"0",          "-1",         "2147483647",           "-2147483648",
                                       "2000000000", "4294967296", "99999999999999999999", "1e308",
                                       "-99999",     "127"};

void Flip_Bit(Fuzz_Bytes &b, Rng &r)
{
    if (!b.empty())
        b[r.Below(b.size())] ^= static_cast<uint8_t>(1u << r.Below(8));
}

void Set_Byte(Fuzz_Bytes &b, Rng &r)
{
    if (b.empty())
        return;
    const size_t kinds = sizeof BOUNDARY_BYTES + 1;
    const size_t k = r.Below(kinds);
    b[r.Below(b.size())] = k < sizeof BOUNDARY_BYTES ? BOUNDARY_BYTES[k] : static_cast<uint8_t>(r.Next());
}

// Little-endian, at a 4-byte boundary most of the time (where the fields
// of our records lie).
void Set_Word(Fuzz_Bytes &b, Rng &r)
{
    if (b.size() < 4)
        return;
    size_t at = r.Below(b.size() - 3);
    if (r.Below(4) != 0)
        at &= ~size_t(3);
    const uint32_t v = EXTREME_WORDS[r.Below(sizeof EXTREME_WORDS / sizeof EXTREME_WORDS[0])];
    for (int i = 0; i < 4; ++i)
        b[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

void Set_Double(Fuzz_Bytes &b, Rng &r)
{
    if (b.size() < 8)
        return;
    const size_t at = r.Below(b.size() - 7) & ~size_t(3);
    const uint64_t v = EXTREME_DOUBLES[r.Below(sizeof EXTREME_DOUBLES / sizeof EXTREME_DOUBLES[0])];
    for (int i = 0; i < 8; ++i)
        b[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

// A number written in text (a run of digits, with its sign) replaced by an
// extreme one; a digit is put in where the text has none.
void Set_Text_Number(Fuzz_Bytes &b, Rng &r)
{
    if (b.empty())
        return;
    const size_t start = r.Below(b.size());
    size_t at = start;
    while (at < b.size() && !isdigit(b[at]))
        ++at;
    const char *number = EXTREME_NUMBERS[r.Below(sizeof EXTREME_NUMBERS / sizeof EXTREME_NUMBERS[0])];
    if (at == b.size()) {
        b.insert(b.begin() + static_cast<long>(start), number, number + strlen(number));
        return;
    }
    size_t end = at;
    while (end < b.size() && (isdigit(b[end]) || b[end] == '.'))
        ++end;
    if (at > 0 && b[at - 1] == '-')
        --at;
    b.erase(b.begin() + static_cast<long>(at), b.begin() + static_cast<long>(end));
    b.insert(b.begin() + static_cast<long>(at), number, number + strlen(number));
}

void Truncate(Fuzz_Bytes &b, Rng &r) { b.resize(r.Below(b.size() + 1)); }

void Duplicate_Chunk(Fuzz_Bytes &b, Rng &r)
{
    if (b.empty())
        return;
    const size_t from = r.Below(b.size());
    const size_t n = 1 + r.Below(std::min(MAX_CHUNK, b.size() - from));
    const Fuzz_Bytes chunk(b.begin() + static_cast<long>(from), b.begin() + static_cast<long>(from + n));
    b.insert(b.begin() + static_cast<long>(r.Below(b.size() + 1)), chunk.begin(), chunk.end());
}

void Insert_Random(Fuzz_Bytes &b, Rng &r)
{
    const size_t n = 1 + r.Below(16);
    const size_t at = r.Below(b.size() + 1);
    Fuzz_Bytes chunk(n);
    for (uint8_t &c : chunk)
        c = static_cast<uint8_t>(r.Next());
    b.insert(b.begin() + static_cast<long>(at), chunk.begin(), chunk.end());
}

void Erase_Chunk(Fuzz_Bytes &b, Rng &r)
{
    if (b.empty())
        return;
    const size_t from = r.Below(b.size());
    const size_t n = 1 + r.Below(std::min(MAX_CHUNK, b.size() - from));
    b.erase(b.begin() + static_cast<long>(from), b.begin() + static_cast<long>(from + n));
}

typedef void (*Mutation)(Fuzz_Bytes &, Rng &);
// Text numbers twice: most of our files are text, and their numbers are
// where the arithmetic faults hide.
const Mutation MUTATIONS[] = {Flip_Bit,        Set_Byte,       Set_Word,      Set_Double,     Set_Text_Number,
                              Set_Text_Number, Truncate,       Duplicate_Chunk, Insert_Random, Erase_Chunk};

// --- Reporting a case that ends the program ---------------------------------

char Case_Line[512];
volatile sig_atomic_t In_Case = 0;

// How a case run in a child process ended, in memory the parent shares.
enum Case_State { CASE_RUNNING, CASE_DONE, CASE_FATAL, CASE_DIED, CASE_HUNG, CASE_LEAKED };
struct Case_Outcome {
    volatile sig_atomic_t state;
    volatile uint64_t current;   // the case the child runs
    char fatal[256];
};
Case_Outcome *Child_Outcome = nullptr;   // set in a child only

void Child_State(Case_State state)
{
    if (Child_Outcome)
        Child_Outcome->state = state;
}

// In a child, the fatal line the case ends with is kept for the parent.
void Keep_Fatal_Line(int level, const char *line, void *)
{
    if (!Child_Outcome || level < MT7_LOG_FATAL)
        return;
    snprintf(Child_Outcome->fatal, sizeof Child_Outcome->fatal, "%s", line);
    Child_Outcome->state = CASE_FATAL;
}

void Write_Case_Line(const char *why)
{
    if (!In_Case)
        return;
    In_Case = 0;
    ssize_t ignored = write(STDERR_FILENO, why, strlen(why));
    ignored = write(STDERR_FILENO, Case_Line, strlen(Case_Line));
    (void)ignored;
}

void On_Death()
{
    Child_State(CASE_DIED);
    Write_Case_Line("\nfuzz: the case below ended the program\n");
}

void On_Exit()
{
    if (!In_Case)
        return;
    // A child's parent judges the exit by the line it left.
    if (Child_Outcome && Child_Outcome->state == CASE_FATAL)
        _exit(1);
    Write_Case_Line("\nfuzz: the case below called exit\n");
    _exit(1);
}

void On_Alarm(int)
{
    Child_State(CASE_HUNG);
    Write_Case_Line("\nfuzz: the case below hangs (see MT7_FUZZ_CASE_SECONDS)\n");
    _exit(1);
}

void On_Signal(int signal)
{
    On_Death();
    ::signal(signal, SIG_DFL);
    raise(signal);
}

void Install_Reporters()
{
    atexit(On_Exit);
    signal(SIGALRM, On_Alarm);
    signal(SIGABRT, On_Signal);
#ifdef MT7_FUZZ_SANITIZED
    __sanitizer_set_death_callback(On_Death);
#else
    for (int s : {SIGSEGV, SIGBUS, SIGFPE, SIGILL})
        signal(s, On_Signal);
#endif
}

// --- Running ----------------------------------------------------------------

struct Options {
    double seconds = 0;
    uint64_t seed = 1;
    std::string filter;
    bool replay = false;
    uint64_t iteration = 0;
    bool list = false;
    unsigned caseSeconds = DEFAULT_CASE_SECONDS;
};

const char *Program = "fuzz";

void Prepare_Case_Line(const Fuzz_Target &t, const Options &o, uint64_t i)
{
    snprintf(Case_Line, sizeof Case_Line,
             "fuzz: target %s, seed %" PRIu64 ", iteration %" PRIu64 "\n"
             "fuzz: replay with: %s --target %s --seed %" PRIu64 " --iteration %" PRIu64 "\n",
             t.name, o.seed, i, Program, t.name, o.seed, i);
}

Fuzz_Bytes Case_Input(const Fuzz_Target &t, const std::vector<Fuzz_Bytes> &seeds, uint64_t seed, uint64_t i)
{
    if (i < seeds.size())
        return seeds[i];
    return Fuzz_Mutate(seeds, Fuzz_Case_Seed(t.name, seed, i));
}

void Run_Case(const Fuzz_Target &t, const std::vector<Fuzz_Bytes> &seeds, const Options &o, uint64_t i);

// Cases of the running target that ended on its designed line.
uint64_t Designed_Exits = 0;

// Seconds since the running target started.
std::chrono::steady_clock::time_point Target_Start;
double Elapsed() { return std::chrono::duration<double>(std::chrono::steady_clock::now() - Target_Start).count(); }

// True when memory that no one can reach appeared since the last check.
bool Leaked()
{
#ifdef MT7_FUZZ_SANITIZED
    return __lsan_do_recoverable_leak_check() != 0;
#else
    return false;
#endif
}

// For a target whose reader may end the program by design: cases from
// `first` run in a child process until the time is spent; when the child
// ends on the designed line, a new child goes on after that case. False,
// with the case reported, for any other end. `next` is the case after the
// last one run.
bool Run_Isolated_Cases(const Fuzz_Target &t, const std::vector<Fuzz_Bytes> &seeds, const Options &o,
                        uint64_t first, double (*elapsed)(), double seconds, uint64_t &next)
{
    static Case_Outcome *shared = static_cast<Case_Outcome *>(
        mmap(nullptr, sizeof(Case_Outcome), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0));
    if (shared == MAP_FAILED)
        return false;
    next = first;
    while (elapsed() < seconds) {
        shared->state = CASE_RUNNING;
        shared->current = next;
        shared->fatal[0] = '\0';
        fflush(nullptr);
        const pid_t child = fork();
        if (child == 0) {
            Child_Outcome = shared;
            mt7_log_set_sink(Keep_Fatal_Line, nullptr);
            uint64_t checked = next;
            for (uint64_t i = next; elapsed() < seconds; ++i) {
                shared->current = i;
                Run_Case(t, seeds, o, i);
                if (i + 1 - checked >= LEAK_CHECK_SPAN && Leaked()) {
                    shared->state = CASE_LEAKED;
                    _exit(1);
                }
                if (i + 1 - checked >= LEAK_CHECK_SPAN)
                    checked = i + 1;
            }
            shared->state = Leaked() ? CASE_LEAKED : CASE_DONE;
            _exit(0);
        }
        int status = 0;
        if (child < 0 || waitpid(child, &status, 0) != child)
            return false;
        next = shared->current + 1;
        if (shared->state == CASE_DONE && WIFEXITED(status) && WEXITSTATUS(status) == 0)
            return true;
        if (shared->state == CASE_FATAL && t.designedExit && strstr(shared->fatal, t.designedExit)) {
            ++Designed_Exits;
            continue;
        }
        Prepare_Case_Line(t, o, shared->current);
        const char *why = shared->state == CASE_LEAKED ? "leaks (or one of the cases before it since the last check)"
                          : shared->state == CASE_FATAL ? "ended the program with a fatal line"
                          : shared->state == CASE_HUNG  ? "hangs"
                                                        : "ended the program";
        fprintf(stderr, "\nfuzz: the case below %s (in a child process)\n%s", why, Case_Line);
        return false;
    }
    return true;
}

void Run_Case(const Fuzz_Target &t, const std::vector<Fuzz_Bytes> &seeds, const Options &o, uint64_t i)
{
    const Fuzz_Bytes input = Case_Input(t, seeds, o.seed, i);
    Prepare_Case_Line(t, o, i);
    In_Case = 1;
    alarm(o.caseSeconds);
    t.run(input);
    alarm(0);
    In_Case = 0;
}


// Replays cases [from, to) one by one to find the one that leaks.
void Report_Leak(const Fuzz_Target &t, const std::vector<Fuzz_Bytes> &seeds, const Options &o, uint64_t from,
                 uint64_t to)
{
    for (uint64_t i = from; i < to; ++i) {
        Run_Case(t, seeds, o, i);
        if (Leaked()) {
            Prepare_Case_Line(t, o, i);
            fprintf(stderr, "\nfuzz: the case below leaks\n%s", Case_Line);
            return;
        }
    }
    fprintf(stderr, "\nfuzz: target %s leaked between iterations %" PRIu64 " and %" PRIu64
                    " (seed %" PRIu64 "), but no case alone does again\n",
            t.name, from, to - 1, o.seed);
}

// The target's cases until its share of the time is spent; false after a
// leak.
bool Run_Target(const Fuzz_Target &t, const Options &o, double seconds)
{
    const std::vector<Fuzz_Bytes> seeds = t.seeds();
    if (seeds.empty()) {
        fprintf(stderr, "fuzz: target %s has no seeds\n", t.name);
        return false;
    }
    if (o.replay) {
        Run_Case(t, seeds, o, o.iteration);
        if (Leaked()) {
            fprintf(stderr, "\nfuzz: the case leaks\n%s", Case_Line);
            return false;
        }
        return true;
    }
    Target_Start = std::chrono::steady_clock::now();
    Designed_Exits = 0;
    uint64_t i = 0, checked = 0;
    // The seeds, then damaged copies, while time is left (one case at
    // least: a target whose case outlasts its share still runs one). The
    // seeds run here, which also fills the caches a child inherits.
    while (i == 0 || Elapsed() < seconds) {
        if (t.designedExit && i >= seeds.size()) {
            if (!Run_Isolated_Cases(t, seeds, o, i, Elapsed, seconds, i))
                return false;
            break;
        }
        Run_Case(t, seeds, o, i++);
        if (i - checked >= LEAK_CHECK_SPAN || i == seeds.size()) {
            if (Leaked()) {
                Report_Leak(t, seeds, o, checked, i);
                return false;
            }
            checked = i;
        }
    }
    if (Leaked()) {
        Report_Leak(t, seeds, o, checked, i);
        return false;
    }
    printf("fuzz: %-22s %8" PRIu64 " cases in %5.1f s", t.name, i, Elapsed());
    if (Designed_Exits)
        printf(" (%" PRIu64 " ended on \"%s\", as designed)", Designed_Exits, t.designedExit);
    printf("\n");
    fflush(stdout);
    return true;
}

bool Parse_Number(const char *text, double &out)
{
    char *end = nullptr;
    out = strtod(text, &end);
    return text[0] && end && *end == '\0' && out >= 0;
}

bool Parse_Options(int argc, char **argv, double defaultSeconds, Options &o)
{
    double v = 0;
    const char *env = getenv("MT7_FUZZ_SECONDS");
    o.seconds = env && Parse_Number(env, v) ? v : defaultSeconds;
    env = getenv("MT7_FUZZ_SEED");
    if (env && Parse_Number(env, v))
        o.seed = static_cast<uint64_t>(v);
    env = getenv("MT7_FUZZ_CASE_SECONDS");
    if (env && Parse_Number(env, v) && v >= 1)
        o.caseSeconds = static_cast<unsigned>(v);
    for (int a = 1; a < argc; ++a) {
        const std::string arg = argv[a];
        const bool hasValue = a + 1 < argc;
        if (arg == "--list") {
            o.list = true;
        } else if (arg == "--seconds" && hasValue && Parse_Number(argv[a + 1], v)) {
            o.seconds = v;
            ++a;
        } else if (arg == "--seed" && hasValue && Parse_Number(argv[a + 1], v)) {
            o.seed = strtoull(argv[++a], nullptr, 10);
        } else if (arg == "--iteration" && hasValue && Parse_Number(argv[a + 1], v)) {
            o.replay = true;
            o.iteration = strtoull(argv[++a], nullptr, 10);
        } else if (arg == "--target" && hasValue) {
            o.filter = argv[++a];
        } else {
            return false;
        }
    }
    return true;
}

} // namespace

bool Fuzz_Register(const Fuzz_Target &target)
{
    Registry().push_back(target);
    return true;
}

uint64_t Fuzz_Case_Seed(const char *target, uint64_t runSeed, uint64_t iteration)
{
    // FNV-1a of the name, so that targets draw different cases.
    uint64_t h = 0xCBF29CE484222325ull;
    for (const char *c = target; *c; ++c)
        h = (h ^ static_cast<uint8_t>(*c)) * 0x100000001B3ull;
    Rng r{h ^ (runSeed * 0x9E3779B97F4A7C15ull)};
    r.state ^= r.Next() + iteration;
    return r.Next();
}

Fuzz_Bytes Fuzz_Mutate(const std::vector<Fuzz_Bytes> &seeds, uint64_t caseSeed)
{
    Rng r{caseSeed};
    Fuzz_Bytes b = seeds.empty() ? Fuzz_Bytes() : seeds[r.Below(seeds.size())];
    const int count = 1 + static_cast<int>(r.Below(MAX_MUTATIONS));
    for (int m = 0; m < count; ++m)
        MUTATIONS[r.Below(sizeof MUTATIONS / sizeof MUTATIONS[0])](b, r);
    return b;
}

Fuzz_Bytes Fuzz_Read_File(const std::string &path)
{
    Fuzz_Bytes bytes;
    FILE *f = fopen(path.c_str(), "rb");
    if (!f)
        return bytes;
    uint8_t block[65536];
    for (size_t n; (n = fread(block, 1, sizeof block, f)) > 0;)
        bytes.insert(bytes.end(), block, block + n);
    fclose(f);
    return bytes;
}

std::vector<Fuzz_Bytes> Fuzz_Read_Files(const std::vector<std::string> &paths)
{
    std::vector<Fuzz_Bytes> files;
    for (const std::string &path : paths) {
        Fuzz_Bytes bytes = Fuzz_Read_File(path);
        if (!bytes.empty())
            files.push_back(bytes);
    }
    return files;
}

bool Fuzz_Write_File(const std::string &path, const Fuzz_Bytes &bytes)
{
    FILE *f = fopen(path.c_str(), "wb");
    if (!f)
        return false;
    const bool ok = bytes.empty() || fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    return fclose(f) == 0 && ok;
}

std::vector<std::string> Fuzz_List_Files(const std::string &folder, const std::string &suffix)
{
    std::vector<std::string> files;
    DIR *dir = opendir(folder.c_str());
    if (!dir)
        return files;
    for (dirent *e; (e = readdir(dir)) != nullptr;) {
        const std::string name = e->d_name;
        const std::string path = folder + "/" + name;
        struct stat st;
        if (name.size() >= suffix.size() && name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0 &&
            stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode))
            files.push_back(path);
    }
    closedir(dir);
    std::sort(files.begin(), files.end());
    return files;
}

const std::string &Fuzz_Scratch_Dir()
{
    // Left to the process's end: targets write their cases into it. A
    // child process that ends (a designed exit) leaves it to its parent.
    static Temp_Dir *dir = new Temp_Dir;
    static const pid_t owner = getpid();
    static struct Remover {
        ~Remover()
        {
            if (getpid() == owner)
                delete dir;
        }
    } remover;
    return dir->path();
}

int Fuzz_Main(int argc, char **argv, double defaultSeconds)
{
    Program = argv[0];
    Options o;
    if (!Parse_Options(argc, argv, defaultSeconds, o)) {
        fprintf(stderr, USAGE, argv[0], defaultSeconds);
        return 2;
    }
    std::vector<const Fuzz_Target *> chosen;
    for (const Fuzz_Target &t : Registry())
        if (o.filter.empty() || strstr(t.name, o.filter.c_str()))
            chosen.push_back(&t);
    if (o.list) {
        for (const Fuzz_Target *t : chosen)
            printf("%s\n", t->name);
        return 0;
    }
    if (chosen.empty() || (o.replay && chosen.size() != 1)) {
        fprintf(stderr, "fuzz: %s\n", chosen.empty() ? "no target matches" : "--iteration needs one target");
        return 2;
    }
    // The readers' complaints about damaged input are expected by the
    // thousand: only the lines that end the program are shown.
    mt7_log_set_level(MT7_LOG_FATAL);
    Install_Reporters();
    printf("fuzz: seed %" PRIu64 ", %.0f s over %zu targets\n", o.seed, o.seconds, chosen.size());
    fflush(stdout);
    bool ok = true;
    for (const Fuzz_Target *t : chosen)
        ok = Run_Target(*t, o, o.seconds / static_cast<double>(chosen.size())) && ok;
    return ok ? 0 : 1;
}
