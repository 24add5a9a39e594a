// What the animation managers need of the game above them: the entity that
// owns a manager (its part tree, its manager, the players of its parts and
// the flags it keeps from the last event), whether the game is a network
// game, the directory of object files, and the network's switch for
// animation packets. The models never include the game: they call these
// hooks, which the mission's start-up sets (gameobjs/engine_links.cpp).
// Until then, and for any hook left null, the configuration and network
// hooks answer as in single play with no objects directory; an entity hook
// ends the program, since no entity exists without the game. Set on the
// main thread before any entity is made; read there and by the loading
// thread.
#pragma once

class Animation_Class;
class Animation_Manager_Class;
class Entity_Class;
class Hierarchy_Object_Class;

struct Anim_Links {
    // The entity as the part tree it is.
    Hierarchy_Object_Class *(*Entity_Tree)(Entity_Class *entity);
    // The entity's manager; null when its definition names no script.
    Animation_Manager_Class *(*Entity_Manager)(Entity_Class *entity);
    // The player of the entity's first part, depth first, that has one.
    Animation_Class *(*Animation_Head)(Entity_Class *entity);
    // The frame rate of every part's player, overlays excepted.
    void (*Set_Animation_fps)(Entity_Class *entity, float fps);
    // Every player to the phase (0 to 1); with `write` the transforms take
    // the pose at once, overlays included.
    void (*Set_Animation_Frame)(Entity_Class *entity, float phase, bool write);
    // The entity's own selection through its manager.
    void (*Select_Animation)(Entity_Class *entity, int number, bool loop);
    // Told after each draining of the manager's queue with the last event.
    void (*Update_Animation_Flags)(Entity_Class *entity, int last_event);

    // A network game.
    bool (*Is_MultiPlayer)();
    // The directory of object files; null when the configuration gives none.
    const char *(*Objects_Path)();
    // Lets animation packets go out, or not; nothing without a network.
    void (*Enable_Animation_Packets)(bool on);
};

// The hooks in force, each set (a hook the game left null answers as above).
const Anim_Links &Anim_GetLinks();
void Anim_SetLinks(const Anim_Links &links);
// Whether the game has set its entity hooks (the first four at least).
bool Anim_LinksSet();
