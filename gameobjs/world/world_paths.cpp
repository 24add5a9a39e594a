// The "Path" and "Team_Config" blocks of the text world file.
#include "gameobjs/world/world.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "gameobjs/world/configuration.h"
#include "gameobjs/curves.h"
#include "gameobjs/world/userpath.h"
#include "host/mt7_log.h"
#include "models/hierobj.h"
#include "models/walkable.h"
#include "util/byte_cursor.h"
#include "util/fileio.h"
#include "util/lexical.h"
#include "util/mesh_cache.h"
#include "util/state_keywords.h"

namespace {

// The text loader gets these numbers from its lexer, and the binary loader reads them straight
// from the data as tags, so both share one numbering. Load_Team_Config does arithmetic on the team
// and mode ranges: 100 to 107 and 224 to 226 must stay consecutive and in this order.
enum {
    TOKEN_NAME = 204,
    TOKEN_ANCHOR = 205,
    TOKEN_CONTROL_POINT = 206,
    TOKEN_REP_FILE = 207,
    TOKEN_LINE = 208,
    TOKEN_BEZIER = 209,
    WORLD_PATHS_TOKEN_NO_TEAM = 99,
    WORLD_PATHS_TOKEN_TEAM_1 = 100,
    WORLD_PATHS_TOKEN_TEAM_8 = 107,
    TOKEN_OFFENSIVE = 224,
    TOKEN_DEFENSIVE = 225,
    TOKEN_REACTIVE = 226,
    TOKEN_AUTO_SQUAD = 227,
};

// Curves keep the continuity of their joints.
const int PATH_JOINT_CONTINUITY = 2;
const int WORLD_PATHS_NAME_SIZE = 128;

// A point "x,y,z" as one word; false for anything else, infinities and
// NaNs included (no place on a path).
bool Read_Triple(Lexical_Class<STATE_FILE_TOKEN> &lexer, FILE *file, Vector_3D_Class &v)
{
    char word[WORLD_PATHS_NAME_SIZE];
    // The word is taken from the file whether or not it parses, so after a bad point the caller
    // goes on with the next token.
    lexer.Get_String(file, word, sizeof word);
    float x = 0, y = 0, z = 0;
    if (sscanf(word, "%f,%f,%f", &x, &y, &z) != 3 || !std::isfinite(x) || !std::isfinite(y) || !std::isfinite(z))
        return false;
    // Written only once all three numbers have passed, so a bad "Anchor" leaves the caller's
    // earlier anchor in force.
    v = Vector_3D_Class(x, y, z);
    return true;
}

} // namespace

// Reads tokens up to the closing brace or the end of the file and hands the caller a new path,
// never null; a block without points gives an empty one.
UserPath *CWorld::Load_Path(FILE *file)
{
    Lexical_Class<STATE_FILE_TOKEN> lexer(Path_State_File_Keywords);
    UserPath *path = new UserPath;
    Vector_3D_Class anchor(0, 0, 0);
    // These two only tell whether two points have gone before a curve; the points themselves are
    // handed to the path and are not freed here.
    Vector_3D_Class *current = nullptr, *previous = nullptr;
    bool skip = false;
    char name[WORLD_PATHS_NAME_SIZE];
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
                skip = false;
                break;
            }
            Vector_3D_Class offset;
            if (!Read_Triple(lexer, file, offset))
                break;
            previous = current;
            // Points are stored as offsets from the anchor in force when they are read: anchor
            // 100,0,50 and point 10,0,-5 give 110,0,45. A later anchor does not move points
            // already added, and before the first one offsets count from the origin.
            current = new Vector_3D_Class(anchor + offset);
            path->AddControlPoint(current);
            break;
        }
        case TOKEN_REP_FILE:
            // The file name is read only to get past it; nothing here uses it.
            lexer.Get_String(file, name, sizeof name);
            break;
        case TOKEN_BEZIER:
            if (current && previous) {
                BezierCurve *curve = new BezierCurve("BCurve");
                curve->Load(file);
                path->SetJointContinuity(PATH_JOINT_CONTINUITY);
                // The added reference is the one the path keeps; the Release below gives up the
                // one this function got from new.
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

// The binary twin of Load_Path. On success *cursor moves past the record, its closing tag
// included. A damaged record returns null and moves *cursor to end, so the caller reads nothing
// more from this range; bad arguments return null and leave *cursor alone.
UserPath *CWorld::LoadPath(char **cursor, const char *end)
{
    if (!cursor || !*cursor || !end || end < *cursor)
        return nullptr;
    Byte_Cursor in(reinterpret_cast<const uint8_t *>(*cursor), static_cast<size_t>(end - *cursor));
    UserPath *path = new UserPath;
    Vector_3D_Class anchor(0, 0, 0);
    Vector_3D_Class *current = nullptr, *previous = nullptr;
    bool skip = false;
    char name[WORLD_PATHS_NAME_SIZE];
    uint32_t tag = 0;
    // A failed read ends the loop just as a closing tag does; in.Failed() below tells the two
    // apart.
    while (in.Read_U32(tag) && tag != STATE_FILE_END && tag != STATE_FILE_CLOSE_BRACE) {
        switch (tag) {
        case TOKEN_NAME:
            if (in.Read_String(name, sizeof name - 1))
                path->Set_Name(name);
            break;
        case TOKEN_REP_FILE: in.Read_String(name, sizeof name - 1); break;
        case TOKEN_ANCHOR:
        case TOKEN_CONTROL_POINT: {
            float x, y, z;
            if (!in.Read_F32(x) || !in.Read_F32(y) || !in.Read_F32(z))
                break;
            // The coordinates are read before skip is looked at, so the twelve bytes of a skipped
            // point are consumed too and the next read starts on a tag.
            const Vector_3D_Class v(x, y, z);
            if (tag == TOKEN_ANCHOR) {
                anchor = v;
                path->SetAnchorPoint(anchor);
            } else if (skip) {
                skip = false;   // the point right after a curve or a line belongs to it
            } else {
                previous = current;
                current = new Vector_3D_Class(anchor + v);
                path->AddControlPoint(current);
            }
            break;
        }
        case TOKEN_BEZIER: {
            // The curve's record is passed over even when it has no two
            // points to join, so that its bytes are never taken for tags.
            BezierCurve *curve = new BezierCurve("BCurve");
            // Load works on the raw bytes and does not move the cursor, so the count it returns
            // has to be skipped by hand: with 200 bytes left and 60 used, the next tag is read 60
            // bytes on.
            const int used = curve->Load(reinterpret_cast<const char *>(in.Here()), static_cast<int>(in.Left()));
            if (used <= 0 || !in.Skip(static_cast<size_t>(used))) {
                curve->Release();
                in.Seek(in.Size() + 1);   // a curve that does not read breaks the record
                break;
            }
            if (current && previous) {
                path->SetJointContinuity(PATH_JOINT_CONTINUITY);
                curve->Add_Ref();
                path->AddCurve(curve);
            }
            // Runs for both cases: a curve the path took lives on by the reference added above,
            // and one that was not added goes away here.
            curve->Release();
            skip = true;
            break;
        }
        case TOKEN_LINE: skip = true; break;
        default: break;
        }
    }
    if (in.Failed()) {
        mt7_log(MT7_LOG_ERROR, "a path record of the world file is damaged; skipped");
        path->Release();
        *cursor = const_cast<char *>(end);
        return nullptr;
    }
    path->BuildAlternateLists();
    *cursor += in.Position();
    return path;
}

// Settings may come in any order, and a repeated one overrides the earlier. What the block leaves
// out stays at team 0, mode 0 and no auto squad, and the result is applied even when the block is
// empty.
void CWorld::Load_Team_Config(FILE *file)
{
    Lexical_Class<STATE_FILE_TOKEN> lexer(World_State_File_Keywords);
    ai_team_config_struct config{0, 0, false};
    // The block's first token is dropped, so it is never matched against the settings.
    lexer.Get_Token(file);
    for (int token = lexer.Get_Token(file); token != STATE_FILE_CLOSE_BRACE && token != STATE_FILE_END;
         token = lexer.Get_Token(file)) {
        // Token 99 gives team 0, 100 gives team 1 and 107 gives team 8; in the same way 224, 225
        // and 226 become modes 0, 1 and 2.
        if (token == WORLD_PATHS_TOKEN_NO_TEAM)
            config.team = 0;
        else if (token >= WORLD_PATHS_TOKEN_TEAM_1 && token <= WORLD_PATHS_TOKEN_TEAM_8)
            config.team = static_cast<uint32_t>(token - WORLD_PATHS_TOKEN_TEAM_1 + 1);
        else if (token >= TOKEN_OFFENSIVE && token <= TOKEN_REACTIVE)
            config.mode = static_cast<uint32_t>(token - TOKEN_OFFENSIVE);
        else if (token == TOKEN_AUTO_SQUAD)
            config.autoSquad = true;
    }
    // The structure is a local, so its address must not be kept beyond this call.
    SetTeamConfiguration(&config);
}

namespace {

enum {
    // These numbers belong to Walkable_File_Keywords alone: 205 is a vertex here but an anchor in
    // the path tables above.
    WALKABLE_GEOMETRY_FILE = 110,
    WALKABLE_VERTEX = 205,
    WALKABLE_MAX_LINKS = 512,   // the indices one "Vertex" entry may list
};

}   // namespace

// The geometry entry must come before the first vertex, since it creates the object and the nodes
// that the links go to. On false the graph may already be partly filled. graph.Object must be null
// or a valid object on entry, because a new geometry entry releases it.
bool CWorld::LoadWalkableGraph(char *name, walkable_graph_struct &graph)
{
    if (!name)
        return false;
    if (Config && Config->GetObjectsPath())
        Set_Path(Config->GetObjectsPath());
    FILE *file = fopen(Make_File_Name(name), "rt");
    if (!file)
        return false;
    Lexical_Class<STATE_FILE_TOKEN> lexer(Walkable_File_Keywords);
    bool ok = true;
    for (int token = lexer.Get_Token(file); ok && token != STATE_FILE_END; token = lexer.Get_Token(file)) {
        if (token == WALKABLE_GEOMETRY_FILE) {
            char mesh_name[LEXICAL_STRING_SIZE] = "";
            lexer.Get_String(file, mesh_name, sizeof mesh_name);
            // An empty name or a missing cache counts as a mesh that did not load. A mesh that was
            // obtained is released on both ways out of this branch.
            SIX_Mesh_Class *mesh = Mesh_Cache && mesh_name[0] ? Mesh_Cache->Use_Item(mesh_name) : nullptr;
            if (!mesh || !mesh->Mesh) {
                if (mesh)
                    mesh->Release();
                ok = false;
                break;
            }
            if (graph.Object)
                graph.Object->Release();
            graph.Object = new Hierarchy_Object_Class(nullptr, nullptr);
            graph.Object->Add_Object(mesh->Mesh);
            Hierarchy_Object_Class::InitWalkableGraph(graph);
            mesh->Release();
        } else if (token == WALKABLE_VERTEX) {
            if (!graph.Object) {
                ok = false;
                break;
            }
            // An unreadable number becomes -1 and the entry is still read to its end, so its
            // indices are not taken for tokens of the file.
            int node = -1;
            if (fscanf(file, "%d", &node) != 1)
                node = -1;
            lexer.Get_Token(file);   // "{"
            uint16_t links[WALKABLE_MAX_LINKS];
            uint16_t count = 0;
            // The word list ends with the empty word the "}" gives; indices
            // past the room for them are read and dropped.
            for (;;) {
                char word[LEXICAL_STRING_SIZE] = "";
                lexer.Get_String(file, word, sizeof word);
                if (!word[0])
                    break;
                // Of 600 listed indices the first 512 are kept and the other 88 only read.
                if (count < WALKABLE_MAX_LINKS)
                    links[count++] = static_cast<uint16_t>(strtol(word, nullptr, 10));
            }
            // The unsigned comparison turns -1 into 4294967295, so this one test refuses negative
            // and too large node numbers alike. An empty list leaves the node's links as they
            // were.
            if (count > 0 && static_cast<unsigned>(node) < static_cast<unsigned>(graph.Node_Count))
                graph.Nodes[node].Set_Links(links, count);
        }
    }
    // The error cases above leave the loop by break rather than return, so the file is closed on
    // them too.
    fclose(file);
    return ok;
}
