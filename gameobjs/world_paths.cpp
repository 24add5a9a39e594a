// The "Path" and "Team_Config" blocks of the text world file.
#include "gameobjs/world.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "gameobjs/curves.h"
#include "gameobjs/userpath.h"
#include "util/state_keywords.h"

namespace {

// Compared with what Get_Token returns. Load_Team_Config subtracts within the team and mode
// ranges, so these must stay contiguous and in order.
enum {
    TOKEN_NAME = 204,
    TOKEN_ANCHOR = 205,
    TOKEN_CONTROL_POINT = 206,
    TOKEN_REP_FILE = 207,
    TOKEN_LINE = 208,
    TOKEN_BEZIER = 209,
    TOKEN_NO_TEAM = 99,
    TOKEN_TEAM_1 = 100,
    TOKEN_TEAM_8 = 107,
    TOKEN_OFFENSIVE = 224,
    TOKEN_DEFENSIVE = 225,
    TOKEN_REACTIVE = 226,
    TOKEN_AUTO_SQUAD = 227,
};

// Curves keep the continuity of their joints.
const int PATH_JOINT_CONTINUITY = 2;
const int NAME_SIZE = 128;

// A point "x,y,z" as one word; false for anything else, infinities and
// NaNs included (no place on a path).
bool Read_Triple(Lexical_Class<STATE_FILE_TOKEN> &lexer, FILE *file, Vector_3D_Class &v)
{
    char word[NAME_SIZE];
    lexer.Get_String(file, word, sizeof word);
    float x = 0, y = 0, z = 0;
    // The %f conversion also accepts "inf" and "nan", so three conversions alone do not prove a
    // usable point. On failure v keeps its old value.
    if (sscanf(word, "%f,%f,%f", &x, &y, &z) != 3 || !std::isfinite(x) || !std::isfinite(y) || !std::isfinite(z))
        return false;
    v = Vector_3D_Class(x, y, z);
    return true;
}

} // namespace

// Builds a new path and returns it, reading tokens up to the closing brace or the end of the file.
// Points are offsets from the anchor read so far: anchor 100,0,50 and offset 5,0,-10 give
// 105,0,40, so the anchor has to come first.
UserPath *CWorld::Load_Path(FILE *file)
{
    Lexical_Class<STATE_FILE_TOKEN> lexer(Path_State_File_Keywords);
    UserPath *path = new UserPath;
    Vector_3D_Class anchor(0, 0, 0);
    Vector_3D_Class *current = nullptr, *previous = nullptr;
    bool skip = false;
    char name[NAME_SIZE];
    for (int token = lexer.Get_Token(file); token != STATE_FILE_CLOSE_BRACE && token != STATE_FILE_END;
         token = lexer.Get_Token(file)) {
        switch (token) {
        case TOKEN_NAME:
            lexer.Get_String(file, name, sizeof name);
            path->Set_Name(name);
            break;
        case TOKEN_ANCHOR:
            if (Read_Triple(lexer, file, anchor))
                path->SetAnchorPoint(anchor);
            break;
        case TOKEN_CONTROL_POINT: {
            // The point right after a curve or a line belongs to it.
            if (skip) {
                // Drops exactly one point: of P1, P2, curve, P3, P4, the path gets P1, P2, the
                // curve and P4.
                skip = false;
                break;
            }
            Vector_3D_Class offset;
            if (!Read_Triple(lexer, file, offset))
                break;
            previous = current;
            current = new Vector_3D_Class(anchor + offset);
            path->AddControlPoint(current);
            break;
        }
        case TOKEN_REP_FILE:
            // Read to take the name off the stream; it is not kept.
            lexer.Get_String(file, name, sizeof name);
            break;
        case TOKEN_BEZIER:
            if (current && previous) {
                BezierCurve *curve = new BezierCurve("BCurve");
                curve->Load(file);
                path->SetJointContinuity(PATH_JOINT_CONTINUITY);
                // A reference of our own covers the hand-over to the path and is given up right
                // after it, so curve must not be used past Release.
                curve->Add_Ref();
                path->AddCurve(curve);
                curve->Release();
            }
            skip = true;
            break;
        case TOKEN_LINE:
            skip = true;
            break;
        default:
            break;
        }
    }
    path->BuildAlternateLists();
    return path;
}

void CWorld::Load_Team_Config(FILE *file)
{
    Lexical_Class<STATE_FILE_TOKEN> lexer(World_State_File_Keywords);
    ai_team_config_struct config{0, 0, false};
    // The first token is dropped unexamined before the loop starts.
    lexer.Get_Token(file);
    for (int token = lexer.Get_Token(file); token != STATE_FILE_CLOSE_BRACE && token != STATE_FILE_END;
         token = lexer.Get_Token(file)) {
        // Token 100 gives team 1 and 107 team 8, with 0 for no team; 224 to 226 give modes 0 to 2.
        // A repeated setting overwrites the earlier one.
        if (token == TOKEN_NO_TEAM)
            config.team = 0;
        else if (token >= TOKEN_TEAM_1 && token <= TOKEN_TEAM_8)
            config.team = static_cast<uint32_t>(token - TOKEN_TEAM_1 + 1);
        else if (token >= TOKEN_OFFENSIVE && token <= TOKEN_REACTIVE)
            config.mode = static_cast<uint32_t>(token - TOKEN_OFFENSIVE);
        else if (token == TOKEN_AUTO_SQUAD)
            config.autoSquad = true;
    }
    SetTeamConfiguration(&config);
}
