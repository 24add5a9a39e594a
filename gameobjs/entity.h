// Entity_Class: the world unit, a part tree with a definition file. So far
// it carries what the animation state machines drive: the entity's
// animation manager (owned, one reference; null when its definition names
// no animation script) and the passes that move the players of all its
// parts together. Main thread, or the loading thread while it builds units.
#pragma once

#include "models/hierobj.h"

class Animation_Class;
class Animation_Manager_Class;

class Entity_Class : public Hierarchy_Object_Class {
public:
    explicit Entity_Class(const char *name);
    ~Entity_Class() override;

    // The definition reader's step for an animation script: the entity's
    // manager for the script, made once its part tree exists (replacing
    // any earlier one).
    void Create_Animation_Manager(char *script);
    Animation_Manager_Class *GetAnimationManager() { return animationManager; }

    // The player of the first part, depth first from the entity, that has
    // one; null when none has.
    Animation_Class *Get_Animation_Head();
    // The frame rate of every part's player, overlays excepted.
    void Set_Animation_fps(float fps);
    // Every player to the phase (0 to 1). With `write` each part's
    // transform takes the pose at once, overlays included; without, the
    // overlays are left alone and no transform is written.
    void Set_Animation_Frame(float phase, bool write);
    // Through the manager, at frame rate 0; nothing without a manager.
    void Select_Animation(int number, bool loop);
    // Called by the manager after each draining of its queue with the last
    // event taken; the walking gears keep their movement flags from it.
    virtual void UpdateAnimationFlags(int) {}
    // The manager's last active signal, or -1 without a manager.
    int Get_Animation_Last_Active_Control();

protected:
    Animation_Manager_Class *animationManager;
};
