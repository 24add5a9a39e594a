#include "models/anim_links.h"

#include "host/mt7_assert.h"

namespace {

const char *const ANIM_LINKS_UNIT = "anim_links";

// Every entity hook before the game sets it: no entity exists without the
// game, so being called is a broken invariant.
template <class Result, class... Arguments>
[[noreturn]] Result No_Entity(Entity_Class *, Arguments...)
{
    // The function is declared never to return and has no Result to give, so this call must not
    // come back.
    mt7_assert_fail("entity links set", ANIM_LINKS_UNIT, __LINE__);
}

bool Single_Play()
{
    return false;
}

const char *No_Objects_Path()
{
    return nullptr;
}

void No_Network(bool) {}

// The entries are matched to the members of Anim_Links by position. Every member has a different
// pointer type, so swapping two of them does not compile.
const Anim_Links NO_ANIM_GAME = {No_Entity<Hierarchy_Object_Class *>,
                                 No_Entity<Animation_Manager_Class *>,
                                 No_Entity<Animation_Class *>,
                                 No_Entity<void, float>,
                                 No_Entity<void, float, bool>,
                                 No_Entity<void, int, bool>,
                                 No_Entity<void, int>,
                                 Single_Play,
                                 No_Objects_Path,
                                 No_Network};

Anim_Links Anim_Game_Links = NO_ANIM_GAME;

template <class F> void Set_Anim_Hook(F &hook, F given, F fallback)
{
    // A null pointer puts the default back and does not keep the earlier hook, so a second call to
    // Anim_SetLinks has to pass every hook that should stay in force.
    hook = given ? given : fallback;
}

}   // namespace

bool Anim_LinksSet()
{
    // The test is against the defaults because a hook in the table is not null even before the
    // game sets it. One of these four left at its default makes the answer false; the other six
    // are not looked at.
    return Anim_Game_Links.Entity_Tree != NO_ANIM_GAME.Entity_Tree &&
           Anim_Game_Links.Entity_Manager != NO_ANIM_GAME.Entity_Manager &&
           Anim_Game_Links.Animation_Head != NO_ANIM_GAME.Animation_Head &&
           Anim_Game_Links.Set_Animation_fps != NO_ANIM_GAME.Set_Animation_fps;
}

const Anim_Links &Anim_GetLinks()
{
    // This refers to the live table, so a reference kept by a caller shows hooks that are set
    // later.
    return Anim_Game_Links;
}

void Anim_SetLinks(const Anim_Links &links)
{
    // The hooks are replaced one after another without a lock, so a thread reading during this
    // call could see old and new ones mixed.
    Set_Anim_Hook(Anim_Game_Links.Entity_Tree, links.Entity_Tree, NO_ANIM_GAME.Entity_Tree);
    Set_Anim_Hook(Anim_Game_Links.Entity_Manager, links.Entity_Manager, NO_ANIM_GAME.Entity_Manager);
    Set_Anim_Hook(Anim_Game_Links.Animation_Head, links.Animation_Head, NO_ANIM_GAME.Animation_Head);
    Set_Anim_Hook(Anim_Game_Links.Set_Animation_fps, links.Set_Animation_fps, NO_ANIM_GAME.Set_Animation_fps);
    Set_Anim_Hook(Anim_Game_Links.Set_Animation_Frame, links.Set_Animation_Frame, NO_ANIM_GAME.Set_Animation_Frame);
    Set_Anim_Hook(Anim_Game_Links.Select_Animation, links.Select_Animation, NO_ANIM_GAME.Select_Animation);
    Set_Anim_Hook(Anim_Game_Links.Update_Animation_Flags, links.Update_Animation_Flags,
                  NO_ANIM_GAME.Update_Animation_Flags);
    Set_Anim_Hook(Anim_Game_Links.Is_MultiPlayer, links.Is_MultiPlayer, NO_ANIM_GAME.Is_MultiPlayer);
    Set_Anim_Hook(Anim_Game_Links.Objects_Path, links.Objects_Path, NO_ANIM_GAME.Objects_Path);
    Set_Anim_Hook(Anim_Game_Links.Enable_Animation_Packets, links.Enable_Animation_Packets,
                  NO_ANIM_GAME.Enable_Animation_Packets);
}
