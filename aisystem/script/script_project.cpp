// The script project: the project file's reader, the master string table,
// the function and variable registries and the saved global data of all
// masters.
#include <strings.h>

#include <cctype>
#include <cstdio>
#include <cstring>

#include "aisystem/script/script.h"
#include "aisystem/script/builtin_rows.h"
#include "gameobjs/world/configuration.h"
#include "host/mt7_log.h"
#include "util/state_keywords.h"

using mt7script::BUILTIN_COUNT;
using mt7script::BUILTIN_ROWS;
using mt7script::FUNC_RECORD_SIZE;
using mt7script::Get_U32;
using mt7script::Put_U32;

namespace {

// Token numbers the lexer returns for the words of Project_File_Keywords; they must agree with
// that table, since Load compares them directly.
enum {
    PROJECT_SOURCE_FILES = 196,
    PROJECT_INCLUDE_FILES = 197,
    PROJECT_DEFINES = 198,
    PROJECT_SETTINGS = 199,
    PROJECT_SOURCE_PATH = 200,
    PROJECT_TARGET_PATH = 201,
    PROJECT_DEBUG = 202,
};

std::string Project_Lower(std::string s)
{
    for (char &c : s)
        c = static_cast<char>(tolower(static_cast<unsigned char>(c)));
    return s;
}

std::string Project_Upper(std::string s)
{
    for (char &c : s)
        c = static_cast<char>(toupper(static_cast<unsigned char>(c)));
    return s;
}

// A path below a directory: relative and without "..".
bool Project_Relative_Path(const char *path)
{
    // Any ".." is refused, even inside a name such as a..b; an empty path passes and means no
    // target folder.
    return path && path[0] != '/' && !strstr(path, "..");
}

// Reads strings of a block until the empty one the closing brace gives.
template <class F>
void Project_Read_Block(Lexical_Class<STATE_FILE_TOKEN> &lexer, FILE *file, F each)
{
    lexer.Get_Token(file);   // "{"
    for (;;) {
        char text[LEXICAL_STRING_SIZE] = "";
        lexer.Get_String(file, text, sizeof text);
        if (!text[0])
            break;
        each(text);
    }
    lexer.Get_Token(file);   // "}"
}

}  // namespace

// A project without a file starts with debug on; one named after a file starts with it off and
// takes it from the file's settings block.
Base_Project_Class::Base_Project_Class() : CMetaClass("None"), debug(1), fromFile(0)
{
    Register_Builtins();
}

Base_Project_Class::Base_Project_Class(const char *name) : CMetaClass(name), debug(0), fromFile(1)
{
    Register_Builtins();
}

Base_Project_Class::~Base_Project_Class()
{
    for (Script_Class *s : scripts)
        s->Release();
    for (Script_Image *image : images)
        image->Release();
}

// Builds one 16-byte function record per built-in: name index at 0, row number at 4, and at 11 the
// variant that lookup_XFUNC compares. The records lie in the project itself, so the pointers
// handed to Add_XFUNC hold as long as it does.
void Base_Project_Class::Register_Builtins()
{
    for (int row = 0; row < BUILTIN_COUNT; ++row) {
        uint8_t *r = builtinRecords[row];
        memset(r, 0, FUNC_RECORD_SIZE);
        Put_U32(r, Add_String(BUILTIN_ROWS[row].name));
        Put_U32(r + 4, static_cast<uint32_t>(row));
        r[8] = 1;
        r[10] = 1;
        r[11] = static_cast<uint8_t>(BUILTIN_ROWS[row].variant);
        Add_XFUNC(r);
    }
}

// Reads the whole project file first and loads the scripts afterwards. Returns 0 only when the
// file cannot be opened. A name such as World\M01.PRJ opens m01.prj in the script folder.
int Base_Project_Class::Load()
{
    const std::string name = Name ? Name : "";
    const char *dir = Global_Config ? Global_Config->GetScriptPath() : nullptr;
    // Project files lie in the scripts' folder: a world names one by its
    // file name, and any folders it puts before it are dropped.
    const size_t slash = name.find_last_of("/\\");
    const std::string lowered = Project_Lower(slash == std::string::npos ? name : name.substr(slash + 1));
    const std::string path = dir && dir[0] ? std::string(dir) + "/" + lowered : lowered;
    FILE *file = fopen(path.c_str(), "rt");
    if (!file) {
        mt7_log(MT7_LOG_ERROR, "script project %s: cannot open %s", name.c_str(), path.c_str());
        return 0;
    }
    Lexical_Class<STATE_FILE_TOKEN> lexer(Project_File_Keywords);
    for (int token; (token = lexer.Get_Token(file)) != STATE_FILE_END;) {
        if (token == PROJECT_SOURCE_FILES) {
            // Project files name their sources with either separator.
            Project_Read_Block(lexer, file, [this](const char *text) {
                const std::string path = text;
                const size_t slash = path.find_last_of("/\\");
                const std::string file = slash == std::string::npos ? path : path.substr(slash + 1);
                // Cuts the last extension: Src\M01.c gives M01. Without a dot rfind returns npos
                // and the whole name is kept.
                AddSourceFile(file.substr(0, file.rfind('.')).c_str());
            });
        } else if (token == PROJECT_INCLUDE_FILES || token == PROJECT_DEFINES) {
            Project_Read_Block(lexer, file, [](const char *) {});
        } else if (token == PROJECT_SETTINGS) {
            // A settings block turns debug off unless it holds the debug keyword itself.
            debug = 0;
            // The opening brace matches no key and is skipped. The end of the file also ends the
            // loop, so an unclosed block cannot hang it.
            for (int key; (key = lexer.Get_Token(file)) != STATE_FILE_CLOSE_BRACE && key != STATE_FILE_END;) {
                char text[LEXICAL_STRING_SIZE] = "";
                if (key == PROJECT_SOURCE_PATH) {
                    lexer.Get_String(file, text, sizeof text);
                } else if (key == PROJECT_TARGET_PATH) {
                    lexer.Get_String(file, text, sizeof text);
                    if (Project_Relative_Path(text))
                        SetTargetPath(text);
                    else
                        mt7_log(MT7_LOG_ERROR, "script project %s: Target_Path %s is not a relative path "
                                "without \"..\"", name.c_str(), text);
                } else if (key == PROJECT_DEBUG) {
                    debug = 1;
                }
            }
        }
    }
    fclose(file);
    // Waiting until here means a target path is set even if the file gives it after its sources.
    // M01 becomes M01.O; the list takes its own reference, so the one from new is released.
    for (const std::string &source : sourceFiles) {
        const std::string scriptFile = Project_Upper(source + ".o");
        Script_Class *script = new Script_Class(scriptFile.c_str(), this);
        script->Load();
        Add_Master_Reference(script);
        script->Release();
    }
    return 1;
}

void Base_Project_Class::AddSourceFile(const char *baseName)
{
    if (baseName)
        sourceFiles.emplace_back(baseName);
}

Script_Class *Base_Project_Class::Find_Master_Reference(const char *name)
{
    if (!name)
        return nullptr;
    for (Script_Class *s : scripts)
        if (strcasecmp(s->scriptName, name) == 0)
            return s;
    return nullptr;
}

void Base_Project_Class::Add_Master_Reference(Script_Class *script)
{
    // A second master of the same name, compared without case, is left out; the caller's own
    // reference is untouched either way.
    if (!script || Find_Master_Reference(script->scriptName))
        return;
    script->Add_Ref();
    scripts.push_back(script);
}

// Call it after Load, since linking resolves imports against the functions and variables that
// loading registers. The flag is true just while the masters link, in the order they were added.
void Base_Project_Class::Link_User_Scripts()
{
    linking = true;
    for (Script_Class *s : scripts)
        s->Link();
    linking = false;
}

uint16_t Base_Project_Class::Add_String(const char *text)
{
    for (size_t i = 0; i < masterStrings.size(); ++i)
        if (masterStrings[i] == text)
            return static_cast<uint16_t>(i);
    // The cap keeps each index below 0xffff, so the casts to uint16_t lose nothing.
    if (masterStrings.size() >= 0xffff) {
        mt7_log(MT7_LOG_ERROR, "script project %s: more than 65535 strings", Name ? Name : "");
        return 0;
    }
    masterStrings.emplace_back(text);
    return static_cast<uint16_t>(masterStrings.size() - 1);
}

const char *Base_Project_Class::Lookup_String(uint32_t n) const
{
    return n < masterStrings.size() ? masterStrings[n].c_str() : "";
}

// Names are compared with case, unlike master names. The variant must match too, so one name can
// stand for several functions.
uint8_t *Base_Project_Class::lookup_XFUNC(const char *name, uint8_t variant) const
{
    for (uint8_t *r : functions)
        if (r[11] == variant && strcmp(Lookup_String(Get_U32(r)), name) == 0)
            return r;
    return nullptr;
}

uint8_t *Base_Project_Class::lookup_XDEF(const char *name) const
{
    for (uint8_t *r : variables)
        if (strcmp(Lookup_String(Get_U32(r)), name) == 0)
            return r;
    return nullptr;
}

void Base_Project_Class::Keep_Image(Script_Image *image)
{
    image->Add_Ref();
    images.push_back(image);
}

void Base_Project_Class::SetWorkingDirectory(const char *dir)
{
    if (dir)
        workingDirectory = dir;
}

void Base_Project_Class::SetTargetPath(const char *path)
{
    targetPath = path ? path : "";
}

// The result points into fileName and holds until the next call. With working directory /Game,
// target path Scripts and name M01.O it is /Game/scripts/m01.o.
const char *Base_Project_Class::Script_File_Name(const char *name)
{
    // The target path and the name are lower-cased; the working directory,
    // a folder of the installation, is kept as it is.
    const std::string n = Project_Lower(name ? name : "");
    const std::string target = Project_Lower(targetPath);
    if (!workingDirectory.empty() && !target.empty())
        fileName = workingDirectory + "/" + target + "/" + n;
    else if (!workingDirectory.empty())
        fileName = workingDirectory + "/" + n;
    else if (!target.empty())
        fileName = target + "/" + n;
    else
        fileName = n;
    return fileName.c_str();
}

// Writes the master count, then for each master the length of its name with the terminator (6 for
// M01.O), the name and its data block. The caller's buffer must already have room for all of it;
// the result is the number of bytes written.
int Base_Project_Class::SaveGlobalDataSegments(char *out) const
{
    uint8_t *o = reinterpret_cast<uint8_t *>(out);
    Put_U32(o, static_cast<uint32_t>(scripts.size()));
    size_t at = 4;
    for (const Script_Class *s : scripts) {
        const uint32_t n = static_cast<uint32_t>(strlen(s->scriptName) + 1);
        Put_U32(o + at, n);
        memcpy(o + at + 4, s->scriptName, n);
        at += 4 + n;
        at += static_cast<size_t>(s->SaveGlobalDataSegment(out + at));
    }
    return static_cast<int>(at);
}

// Callers that hold no length read no more than the masters' own blocks
// can need.
int Base_Project_Class::LoadGlobalDataSegments(char *block)
{
    if (!block)
        return -1;
    uint32_t need = 4;
    for (const Script_Class *s : scripts) {
        // Each master may need 4 bytes of length, 64 of name and 8 beyond its data, 76 in all. Two
        // masters with 100 and 20 bytes of data give 4 + 176 + 96 = 276.
        need += 4 + 64 + 8;
        if (s->context && s->context->image && s->context->image->data)
            need += s->context->image->data->size;
    }
    return LoadGlobalDataSegments(block, need);
}

// Masters are matched by name, so the saved order need not be that of the list. Returns the bytes
// read or -1; masters loaded before a failure are not rolled back here.
int Base_Project_Class::LoadGlobalDataSegments(const char *in, uint32_t available)
{
    const uint8_t *p = reinterpret_cast<const uint8_t *>(in);
    if (available < 4)
        return -1;
    const uint32_t count = Get_U32(p);
    uint32_t at = 4;
    for (uint32_t i = 0; i < count; ++i) {
        if (available - at < 4)
            return -1;
        const uint32_t n = Get_U32(p + at);
        // n counts the terminator, so 63 characters is the longest name. The test above leaves at
        // least 4 bytes, so the subtraction cannot wrap, and the length is checked before the last
        // byte is read. That byte must be 0, because the name is then used in place as a C string.
        if (n == 0 || n > 64 || available - at - 4 < n || in[at + 4 + n - 1] != 0) {
            mt7_log(MT7_LOG_ERROR, "script project %s: a saved master name is damaged", Name ? Name : "");
            return -1;
        }
        Script_Class *master = Find_Master_Reference(in + at + 4);
        if (!master) {
            mt7_log(MT7_LOG_ERROR, "script project %s: no master %s for saved data", Name ? Name : "", in + at + 4);
            return -1;
        }
        at += 4 + n;
        const int used = master->LoadGlobalDataSegment(in + at, available - at);
        if (used < 0)
            return -1;
        at += static_cast<uint32_t>(used);
    }
    return static_cast<int>(at);
}
