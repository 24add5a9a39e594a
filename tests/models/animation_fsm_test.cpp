/*
 * Checks how animation scripts, compiled or as text, become event handlers with a transition
 * table, parameter records and loaded animation sets, and how broken scripts are turned down.
 * Compiled cases mostly start from Walker(), often with one field changed, and are serialised into
 * a temporary directory and loaded by name; text cases write their source straight to disk. The
 * fixture makes that directory current and puts a three-set walker.x in it, so a script has to
 * declare three animations unless the test rewrites that file. Results are read back through the
 * handler's fields, Edge() and the captured log, and the test releases what it loads.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>

#include <string>
#include <vector>

#include "models/animation_fsm.h"
#include "models/animation_script_text.h"
#include "tests/support/log_capture.h"
#include "tests/support/temp_dir.h"
#include "util/byte_writer.h"
#include "util/anim_set_xb.h"
#include "util/fileio.h"
#include "util/syscache.h"

namespace {

// Kinds and events used below.
enum { NL = ANIMATION_KIND_NON_LOOP, LP = ANIMATION_KIND_LOOP, ST = ANIMATION_KIND_STOPPED, OV = ANIMATION_KIND_OVERLAY };

// Each set turns one frame, Body, between two identity rotation keys at times 0 and 20. That is
// enough for a set to load and be counted, without any real motion.
std::string Animation_File(int sets)
{
    std::string text = "xof 0302txt 0032\nHeader {\n 1;\n 0;\n 1;\n}\n";
    for (int i = 0; i < sets; ++i) {
        text += "AnimationSet s" + std::to_string(i) + " {\n Animation a {\n  {Body}\n  AnimationKey {\n  0;\n  2;\n"
                "  0;4;1,0,0,0;;,\n  20;4;1,0,0,0;;;\n  }\n }\n}\n";
    }
    return text;
}

// The animation index also sets the first phase: cycles {1, 2} get 0.25 and 0.5, and the second
// phase is 0.5 throughout. Because these are not zero, a test can tell phases that were cleared
// for an overlay from phases that were copied.
ANIMATION_SCRIPT_TRANSITION Transition(int target, int kind, int control, double concatenate, double frame_rate,
                                       float rate, std::vector<int> animations, const char *code = "")
{
    ANIMATION_SCRIPT_TRANSITION t;
    t.Target_State = target;
    t.Target_Kind = kind;
    t.Control = control;
    t.Concatenate = concatenate;
    t.Frame_Rate = frame_rate;
    t.Rate = rate;
    t.Part_Code = code;
    for (int a : animations)
        t.Cycles.push_back({a, 0.25f * a, 0.5f});
    return t;
}

// States: 0 stand (stopped), 1 walk (loop), 2 wave (overlay, on the arm).
ANIMATION_SCRIPT Walker()
{
    // The handler numbers its records in the order the transitions are added here, across both
    // sources: Parameters[0] and [1] come from stand, [2] and [3] from walk. Reordering them
    // shifts the record indexes and internal state numbers that the tests spell out.
    ANIMATION_SCRIPT s;
    // Has to equal the number of sets in walker.x, or the whole script is refused.
    s.Animation_Count = 3;
    s.Animation_File = "walker.x";
    s.Initial_State = 0;
    s.Initial_Animation = 2;
    ANIMATION_SCRIPT_SOURCE stand{0, ST, {}};
    stand.Transitions.push_back(Transition(1, LP, 4, 0, 0, 5, {0}));   // stopped -> loop: invalid
    stand.Transitions.push_back(Transition(2, OV, 5, 1, 1, 1, {1, 2}, "ARM_L"));
    ANIMATION_SCRIPT_SOURCE walk{1, LP, {}};
    walk.Transitions.push_back(Transition(0, ST, 6, 0, 1, 2, {2}));
    // The kind belongs to the transition, not to the state: state 0 is entered as stopped on
    // control 6 and as non-loop on control 7.
    walk.Transitions.push_back(Transition(0, NL, 7, 0, 0, 10, {0, 1, 2}));   // loop -> non-loop, velocity
    s.Sources = {stand, walk};
    return s;
}

class AnimationScript : public ::testing::Test {
protected:
    // The current directory is shared by the whole process, so the old one is kept for TearDown to
    // restore before the dir member is destroyed. The path is set again for each test because one
    // of them points it elsewhere.
    void SetUp() override
    {
        char here[1024];
        ASSERT_TRUE(getcwd(here, sizeof here));
        old_dir = here;
        ASSERT_EQ(chdir(dir.path().c_str()), 0);
        Set_Path("./");
        dir.write("walker.x", Animation_File(3));
    }
    void TearDown() override { ASSERT_EQ(chdir(old_dir.c_str()), 0); }

    // A failed ASSERT in a void helper leaves only the helper: the failure is recorded, but the
    // calling test carries on.
    void Put(const char *name, const std::vector<uint8_t> &bytes) { ASSERT_TRUE(Write_Bytes(dir.file(name).c_str(), bytes)); }
    static Animation_Event_Handler_Class *Load(const char *name)
    {
        // The constructor gets a pointer into this local copy, which is gone when Load returns, so
        // a handler must not hold on to that pointer.
        std::string n = name;
        return new Animation_Event_Handler_Class(&n[0]);
    }

    Temp_Dir dir;
    std::string old_dir;
};

// A transition of the handler's table, as (next state, action slot), or
// (-1, -1) when there is none.
std::pair<int, int> Edge(Animation_Event_Handler_Class *h, int event, int state)
{
    FSM_TRANSITION *t = h->Get_Transition(event, state);
    return t ? std::make_pair(t->Next_State, t->Function) : std::make_pair(-1, -1);
}

} // namespace

TEST_F(AnimationScript, CompiledScriptBuildsRecordsChainsAndSets)
{
    Put("walker.ecy", Build_Compiled_Animation_Script(Walker()));
    Log_Capture log;
    Animation_Event_Handler_Class *h = Load("WALKER.ECY");   // the ending in capitals is compiled too
    EXPECT_EQ(h->Initial_State, 0);
    EXPECT_EQ(h->Initial_Animation, 2);
    // Two sources with two transitions each give four records; the one that cannot be played is
    // counted too.
    ASSERT_EQ(h->Get_Parameters_Count(), 4);
    const ANIMATION_PARAMETERS *p = h->Parameters;
    EXPECT_EQ(p[4].Cycle_List, nullptr);   // the end mark

    // Stopped -> loop is without effect, but keeps its record; the load
    // says so, and says nothing of the transitions it can play.
    EXPECT_EQ(p[0].Target_State, 1);
    EXPECT_TRUE(p[0].Loop);
    EXPECT_EQ(Edge(h, 4, 0), std::make_pair(-1, -1));
    EXPECT_TRUE(log.Has("animation script WALKER.ECY: state 0 has no way to state 1 on control 4"));
    EXPECT_EQ(log.Lines.size(), 1u);

    // Overlay: zero phases, flags ignored, body part cut to four characters.
    EXPECT_EQ(std::string(p[1].Body_Part, 4), "ARM_");
    ASSERT_NE(p[1].Cycle_List, nullptr);
    EXPECT_EQ(p[1].Cycle_List->Animation, 2);   // the last cycle heads the list
    EXPECT_EQ(p[1].Cycle_List->Next->Animation, 1);
    EXPECT_EQ(p[1].Cycle_List->Exit_Phase, 0.0f);
    EXPECT_EQ(p[1].Selected_Cycle, p[1].Cycle_List);
    // Internal states start at 257, and the transition without effect used up none. Control 5
    // enters 257, and the done event leads back to the source state 0, not to the overlay's own
    // state 2.
    EXPECT_EQ(Edge(h, 5, 0), std::make_pair(257, 20));
    EXPECT_EQ(Edge(h, ANIMATION_EVENT_DONE, 257), std::make_pair(0, 0));

    // Loop -> stopped goes straight to the target.
    EXPECT_EQ(Edge(h, 6, 1), std::make_pair(0, 15));
    EXPECT_FLOAT_EQ(p[2].Rate, 2);

    // Loop -> non-loop by speed: two internal states, km/h turned to m/s.
    EXPECT_FLOAT_EQ(p[3].Rate, 10 * 0.278f);
    EXPECT_FALSE(p[3].Loop);
    // Control 7 runs 1 -> 259 -> 260 -> 0: a tick stays in the current internal state, and done
    // moves on. Numbering resumes at 259, not 258, so one number is used up in between even though
    // control 6 goes straight to state 0.
    EXPECT_EQ(Edge(h, 7, 1), std::make_pair(259, 7));
    EXPECT_EQ(Edge(h, ANIMATION_EVENT_TICK, 259), std::make_pair(259, 3));
    EXPECT_EQ(Edge(h, ANIMATION_EVENT_DONE, 259), std::make_pair(260, 11));
    EXPECT_EQ(Edge(h, ANIMATION_EVENT_TICK, 260), std::make_pair(260, 5));
    EXPECT_EQ(Edge(h, ANIMATION_EVENT_DONE, 260), std::make_pair(0, 0));
    EXPECT_EQ(h->Next_Internal_State, 261);

    ASSERT_EQ(h->Animations_Count, 3);
    EXPECT_NE(h->Animation_Sets[2], nullptr);
    // A null entry after the last set ends the array.
    EXPECT_EQ(h->Animation_Sets[3], nullptr);
    EXPECT_STREQ(h->Animation_Sets[1]->List->animation->Name, "Body");

    // Sorting the edges leaves the chains in the order they were read.
    h->Sort_Edges(nullptr);
    EXPECT_EQ(Edge(h, 7, 1), std::make_pair(259, 7));
    EXPECT_EQ(Edge(h, ANIMATION_EVENT_DONE, 259), std::make_pair(260, 11));
    EXPECT_EQ(h->Find_State(259), 0);
    h->Release();
}

TEST_F(AnimationScript, ChangedByteLeavesTheHandlerEmpty)
{
    const std::vector<uint8_t> good = Build_Compiled_Animation_Script(Walker());
    // The body starts at byte 8, so offset 4 hits the header and the other three the body, its
    // last byte included. A single flipped bit has to be caught in each place.
    for (size_t at : {size_t(4), size_t(9), good.size() / 2, good.size() - 1}) {
        std::vector<uint8_t> bad = good;
        bad[at] ^= 0x01;
        Put("bad.ecy", bad);
        Log_Capture log;
        Animation_Event_Handler_Class *h = Load("bad.ecy");
        EXPECT_EQ(h->Parameters, nullptr) << at;
        EXPECT_EQ(h->Animations_Count, 0);
        EXPECT_EQ(h->Animation_Sets, nullptr);
        EXPECT_EQ(h->Get_Transition_Count(), 1);   // the sentinel only
        // A checksum that does not match is passed over without a log line, unlike the damaged
        // bodies in the next test.
        EXPECT_TRUE(log.Lines.empty());
        h->Release();
    }
    // Six bytes are less than the eight-byte header, so the length has to be checked before the
    // header is read.
    Put("cut.ecy", std::vector<uint8_t>(good.begin(), good.begin() + 6));
    Animation_Event_Handler_Class *h = Load("cut.ecy");
    EXPECT_EQ(h->Parameters, nullptr);
    h->Release();
}

TEST_F(AnimationScript, WellSummedButDamagedBodiesAreRefused)
{
    // Each script is altered before it is built, so its checksum fits the bad body and only the
    // checks on the content can refuse it.
    std::vector<std::pair<const char *, ANIMATION_SCRIPT>> cases;
    ANIMATION_SCRIPT s = Walker();
    s.Sources[1].Transitions[0].Cycles.clear();
    cases.push_back({"transition without a cycle", s});
    s = Walker();
    // With three animations the valid indexes are 0 to 2, so 3 is the first one past the end.
    s.Sources[1].Transitions[1].Cycles[1].Animation = 3;
    cases.push_back({"cycle past the animations", s});
    s = Walker();
    s.Sources[0].Transitions[0].Control = 64;
    cases.push_back({"control out of range", s});
    s = Walker();
    // 300 lies above 257, where the handler's own internal states begin.
    s.Sources[0].State = 300;
    cases.push_back({"state out of range", s});
    s = Walker();
    // Eight characters are refused here, whereas the five of ARM_L load and are cut to four.
    s.Sources[0].Transitions[1].Part_Code = "ARM_LEFT";
    cases.push_back({"part code too long", s});
    s = Walker();
    s.Animation_File = std::string(200, 'a');
    cases.push_back({"file name too long", s});
    for (const auto &c : cases) {
        Put("d.ecy", Build_Compiled_Animation_Script(c.second));
        Log_Capture log;
        Animation_Event_Handler_Class *h = Load("d.ecy");
        EXPECT_EQ(h->Parameters, nullptr) << c.first;
        EXPECT_TRUE(log.Has("animation script d.ecy is damaged")) << c.first;
        h->Release();
    }
    // More chains than the machine's table holds: 4000 loop -> non-loop
    // transitions need five table entries each.
    s = Walker();
    // The five entries are the ones checked for control 7 in the first test: the entry edge, then
    // a tick and a done edge for each of two internal states. 4000 transitions would need 20000.
    s.Sources[1].Transitions.assign(4000, Transition(0, NL, 7, 0, 0, 10, {0}));
    Put("big.ecy", Build_Compiled_Animation_Script(s));
    {
        Log_Capture log;
        Animation_Event_Handler_Class *h = Load("big.ecy");
        EXPECT_EQ(h->Parameters, nullptr);
        // Back to the sentinel alone: no entry made before the table ran out may stay behind.
        EXPECT_EQ(h->Get_Transition_Count(), 1);
        EXPECT_TRUE(log.Has("animation script big.ecy has too many transitions"));
        h->Release();
    }
    // Counts larger than the data: the body is cut after the source count.
    const std::vector<uint8_t> whole = Build_Compiled_Animation_Script(Walker());
    // Skips the old header and keeps 29 bytes of the body. Wrapping them again gives a checksum
    // that fits, so the loader gets as far as the counts and has to compare them with the data
    // left.
    std::vector<uint8_t> body(whole.begin() + 8, whole.begin() + 8 + 4 + 9 + 16);
    Put("t.ecy", Wrap_Checksummed(body));
    Animation_Event_Handler_Class *h = Load("t.ecy");
    EXPECT_EQ(h->Parameters, nullptr);
    h->Release();
}

TEST_F(AnimationScript, TextScriptNumbersInFileOrderAndStacksCycles)
{
    // States, animations and controls are numbered from 0 in the order listed: B, A, C become 0,
    // 1, 2. A transition reads target, control, concatenate flag, frame rate flag and rate,
    // followed by its cycles, each with an exit and an entry phase.
    dir.write("walker.txt",
              "State_Section {\n"
              "  B, 0, NULL  / stands\n"
              "  A, 1, ARM\n"
              "  C, 3, HEAD\n"
              "}\n"
              "Animation_Section walker.x { } {\n"
              "  W1, first\n  W2\n  W3\n"
              "}\n"
              "Control_Section {\n  GO, forwards\n  NOD\n}\n"
              "/ the machine\n"
              "Initial_State { B, W2, 0, 0, 0.0 }\n"
              "B {\n"
              "  A, GO, 0, 1, 12.5 {\n    W1, 0.1, 0.2\n    W2, 0.3, 0.4\n    W3, 0.5, 0.6\n  }\n"
              "  C, NOD, 1, 1, 3.0 { W3, 0.7, 0.8 }\n"
              "}\n"
              "A {\n  B, GO, 0, 0, 1.0 { W1, 0.0, 0.0 }\n}\n");
    ANIMATION_SCRIPT script;
    // Parsed on its own first, so the script can be checked before a handler is built from it and
    // compiled further down.
    Read_Text_Animation_Script("walker.txt", script);
    EXPECT_EQ(script.Animation_File, "walker.x");
    EXPECT_EQ(script.Animation_Count, 3);
    EXPECT_EQ(script.Initial_Animation, 1);
    ASSERT_EQ(script.Sources.size(), 2u);
    EXPECT_EQ(script.Sources[0].State, 0);   // B first, although A sorts first
    EXPECT_EQ(script.Sources[1].State, 1);
    EXPECT_EQ(script.Sources[1].Kind, LP);
    // Part code and kind are not written in the transition; they come from the target's line in
    // State_Section, here A's ARM and C's 3.
    EXPECT_EQ(script.Sources[0].Transitions[0].Part_Code, "ARM");
    EXPECT_EQ(script.Sources[0].Transitions[1].Target_Kind, OV);

    Animation_Event_Handler_Class *h = Load("walker.txt");
    ASSERT_EQ(h->Get_Parameters_Count(), 3);
    // Each cycle is put at the head of the list, so W1, W2, W3 come out as 2, 1, 0 and W1's exit
    // phase of 0.1 sits at the tail.
    const ANIMATION_CYCLE *c = h->Parameters[0].Cycle_List;
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->Animation, 2);
    EXPECT_EQ(c->Next->Animation, 1);
    EXPECT_EQ(c->Next->Next->Animation, 0);
    EXPECT_FLOAT_EQ(c->Next->Next->Exit_Phase, 0.1f);
    EXPECT_FLOAT_EQ(h->Parameters[0].Rate, 12.5f);
    EXPECT_EQ(std::string(h->Parameters[0].Body_Part), "ARM");
    EXPECT_EQ(h->Parameters[1].Cycle_List->Exit_Phase, 0.0f);   // overlay
    EXPECT_EQ(Edge(h, 0, 0), std::make_pair(0 + 1, 15));        // non-loop -> loop by frame rate
    h->Release();

    // The same script compiled gives the same handler.
    Put("walker.ecy", Build_Compiled_Animation_Script(script));
    Animation_Event_Handler_Class *compiled = Load("walker.ecy");
    ASSERT_EQ(compiled->Get_Parameters_Count(), 3);
    EXPECT_EQ(compiled->Parameters[0].Cycle_List->Animation, 2);
    // B to A takes 257, B to C 258, and A to B 259 and 260, which leaves 261 as the next free
    // number.
    EXPECT_EQ(compiled->Next_Internal_State, 257 + 4);   // one, one, and two for loop -> non-loop
    compiled->Release();
}

TEST_F(AnimationScript, CacheSharesOneHandlerPerName)
{
    Put("walker.ecy", Build_Compiled_Animation_Script(Walker()));
    Animation_Data_Cache_Class *cache = new Animation_Data_Cache_Class();
    cache->Cache->SetCachePath("./");
    Animation_Event_Handler_Class *a = cache->Cache->Use_Item("walker.ecy");
    Animation_Event_Handler_Class *b = cache->Cache->Use_Item("walker.ecy");
    EXPECT_EQ(a, b);
    // Both names point to one object, but each Use_Item call has its own reference to give back,
    // and the cache goes last.
    a->Release();
    b->Release();
    cache->Release();
}

// A structural error refuses the script, not the program: the handler is
// left empty (no transitions, no animations: its unit goes without), with
// an error line naming the script, the condition and the unit.
class AnimationScriptRefused : public AnimationScript {
protected:
    // A refused load still returns a handler, which has to be released. The capture is set up
    // before the load so that it catches the error line, and the condition must stand directly
    // before the unit name in it.
    void Expect_Refused(const char *name, const std::string &condition)
    {
        SCOPED_TRACE(name);
        Log_Capture log;
        Animation_Event_Handler_Class *h = Load(name);
        ASSERT_NE(h, nullptr);
        EXPECT_EQ(h->Get_Parameters_Count(), 0);
        EXPECT_EQ(h->Animations_Count, 0);
        EXPECT_TRUE(log.Contains(condition + ", unit animation_fsm"));
        h->Release();
    }
};

TEST_F(AnimationScriptRefused, StructuralErrors)
{
    ANIMATION_SCRIPT s = Walker();
    s.Initial_Token = 263;   // a valid checksum over another first token
    Put("token.ecy", Build_Compiled_Animation_Script(s));
    Expect_Refused("token.ecy", "Token == _INITIAL_STATE");
    s = Walker();
    s.Sources[1].Transitions[1].Target_State = 1;   // the second transition: the first is built by then
    Put("self.ecy", Build_Compiled_Animation_Script(s));
    Expect_Refused("self.ecy", "TargetState != SourceState");
    // Four sets against the three that the script declares. The file stays like this until it is
    // rewritten for the text cases below.
    dir.write("walker.x", Animation_File(4));
    Put("count.ecy", Build_Compiled_Animation_Script(Walker()));
    Expect_Refused("count.ecy", "Animations_Count == Count");
    // The compiled and text forms fail on different conditions when the file is missing, so both
    // are tried.
    Expect_Refused("missing.ecy", "buffer");
    Expect_Refused("missing.txt", "File");
    // The transition leads to Z, which State_Section does not list.
    dir.write("bad.txt", "State_Section {\n A, 0, NULL\n}\nAnimation_Section walker.x { } {\n W\n}\n"
                         "Control_Section {\n GO\n}\nInitial_State { A, W, 0, 0, 0 }\nA {\n Z, GO, 0, 0, 1 { W, 0, 0 }\n}\n");
    Expect_Refused("bad.txt", "Target_State");
    // Cut short anywhere, the text form is refused the same way.
    dir.write("walker.x", Animation_File(1));
    const std::string whole = "State_Section {\n A, 0, NULL\n B, 1, NULL\n}\nAnimation_Section walker.x { } {\n W\n}\n"
                              "Control_Section {\n GO\n}\nInitial_State { A, W, 0, 0, 0 }\n"
                              "A {\n B, GO, 0, 0, 1 { W, 0, 0 }\n}\n";
    dir.write("whole.txt", whole);
    // The whole text has to load first, with one animation and one set, so that the cut alone can
    // explain the refusals that follow.
    Animation_Event_Handler_Class *h = Load("whole.txt");
    EXPECT_EQ(h->Get_Parameters_Count(), 1);
    h->Release();
    // The cuts give an empty file, then one that ends inside State_Section, Animation_Section,
    // Control_Section and Initial_State in turn. Changing the text moves these places.
    for (size_t cut : {size_t(0), size_t(20), size_t(60), size_t(100), size_t(130)}) {
        dir.write("cut.txt", whole.substr(0, cut));
        Log_Capture log;
        h = Load("cut.txt");
        EXPECT_EQ(h->Get_Parameters_Count(), 0) << cut;
        EXPECT_TRUE(log.Contains("unit animation_fsm")) << cut;
        h->Release();
    }
}

// A rate or phase that is no number: the text form is refused like any
// unreadable word; the compiled form is damaged data and leaves the handler
// empty too.
TEST_F(AnimationScriptRefused, NonFiniteRatesAndPhases)
{
    // W, X and Y match the three sets in walker.x, so the count of animations cannot be what
    // refuses these scripts.
    const std::string head = "State_Section {\n A, 0, NULL\n B, 1, NULL\n}\nAnimation_Section walker.x { } {\n"
                             " W\n X\n Y\n}\nControl_Section {\n GO\n}\nInitial_State { A, W, 0, 0, 0 }\n";
    // 1e308 is a finite double but far beyond the range of a float, so it has to be refused along
    // with the words that are not finite to begin with.
    for (const char *word : {"inf", "nan", "-inf", "1e308"}) {
        const std::string w = word;
        dir.write("rate.txt", head + "A {\n B, GO, 0, 0, " + w + " { W, 0, 0 }\n}\n");
        Expect_Refused("rate.txt", "Word read");
        dir.write("phase.txt", head + "A {\n B, GO, 0, 0, 1 { W, " + w + ", 0 }\n}\n");
        Expect_Refused("phase.txt", "Word read");
    }
    for (float bad : {INFINITY, -INFINITY, NAN}) {
        // The bad value is stored before the checksum is made, so it has to be found by looking at
        // the number itself.
        ANIMATION_SCRIPT s = Walker();
        s.Sources[0].Transitions[1].Rate = bad;
        Put("rate.ecy", Build_Compiled_Animation_Script(s));
        Log_Capture log;
        Animation_Event_Handler_Class *h = Load("rate.ecy");
        EXPECT_EQ(h->Get_Parameters_Count(), 0) << bad;
        EXPECT_TRUE(log.Has("animation script rate.ecy is damaged")) << bad;
        h->Release();
        s = Walker();
        // This is the last cycle of the last transition, so the rest of the script has been read
        // by then and the handler must still end up empty.
        s.Sources[1].Transitions[1].Cycles[2].Entry_Phase = bad;
        Put("phase.ecy", Build_Compiled_Animation_Script(s));
        h = Load("phase.ecy");
        EXPECT_EQ(h->Get_Parameters_Count(), 0) << bad;
        h->Release();
    }
}

TEST_F(AnimationScript, CompiledScriptAndAnimationsFromTheItemCache)
{
    // Neither file is where the names point: both come from the cache,
    // which finds them in the current directory.
    ASSERT_EQ(FirstCache(nullptr, nullptr), 0);
    Set_Path("elsewhere/");
    ANIMATION_SCRIPT s = Walker();
    // The name goes into the compiled script now, while walker.xb itself is only made below from
    // the sets of walker.x; it has to exist before the handler is loaded.
    s.Animation_File = "walker.xb";
    Put("walker.ecy", Build_Compiled_Animation_Script(s));
    HIERARCHY_ANIMATION_SET *sets[ANIMATION_SET_ARRAY_SIZE] = {};
    std::string text = "walker.x";
    ASSERT_EQ(Load_DirectX_Animation_Array(&text[0], sets), 3);
    Put("walker.xb", Build_Animation_Binary(sets, 3));
    // These sets belong to the test, not to the handler, and may go only once the binary form has
    // been built from them.
    for (int i = 0; i < 3; ++i)
        Delete_DirectX_Animation(sets[i]);
    Animation_Event_Handler_Class *h = Load("walker.ecy");
    EXPECT_EQ(h->Get_Parameters_Count(), 4);
    EXPECT_EQ(h->Animations_Count, 3);
    // The handler is released before the cache is shut down, and the globals are freed last.
    h->Release();
    LastCache();
    FreeCacheGlobals();
}
