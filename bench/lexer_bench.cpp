// Tokens per second of the keyword lexer over a large generated world state
// file, and of Get_String over its values.
#include "util/state_keywords.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

namespace {

// A world file of about 4 MB: object blocks with keywords, names, numbers
// and quoted values, as the world reader meets them.
FILE *make_world_file()
{
    FILE *file = tmpfile();
    for (int i = 0; i < 40000; ++i) {
        fprintf(file,
                "Object_World_State\n{\n\tObject_Name: \"Unit %d\"\n\tObjectType: Building_Object\n"
                "\tObject_position: %d.5 12.25 -%d.75\n\tObject_Quaternion: 0 0.7071 0 0.7071\n"
                "\tObject_definition_file bldg%04d.def\n\tTeamID: Team_2\n}\n",
                i, i, i, i % 1000);
    }
    rewind(file);
    return file;
}

void BM_GetToken(benchmark::State &state)
{
    FILE *file = make_world_file();
    Lexical_Class<STATE_FILE_TOKEN> lexer(World_State_File_Keywords);
    int64_t tokens = 0;
    for (auto _ : state) {
        rewind(file);
        while (lexer.Get_Token(file) != 0)
            ++tokens;
    }
    state.counters["tokens/s"] = benchmark::Counter(double(tokens), benchmark::Counter::kIsRate);
    fseek(file, 0, SEEK_END);
    state.SetBytesProcessed(int64_t(state.iterations()) * ftell(file));
    fclose(file);
}
BENCHMARK(BM_GetToken)->Unit(benchmark::kMillisecond);

void BM_GetTokenAndString(benchmark::State &state)
{
    FILE *file = make_world_file();
    Lexical_Class<STATE_FILE_TOKEN> lexer(World_State_File_Keywords);
    char value[LEXICAL_STRING_SIZE];
    int64_t reads = 0;
    for (auto _ : state) {
        rewind(file);
        STATE_FILE_TOKEN token;
        while ((token = lexer.Get_Token(file)) != 0) {
            ++reads;
            if (token == 62 || token == 60) {   // name and definition file values
                lexer.Get_String(file, value);
                ++reads;
            }
        }
    }
    state.counters["reads/s"] = benchmark::Counter(double(reads), benchmark::Counter::kIsRate);
    fclose(file);
}
BENCHMARK(BM_GetTokenAndString)->Unit(benchmark::kMillisecond);

} // namespace
