// The AI's debug tools: the console command handlers that inspect and steer
// the AI, the switches they set, and the unit the debug overlay shows. The
// overlay itself is the brain manager's (CBrain_Manager_Class::Display*).
// Every handler takes the number of argument words typed after its command
// and the rest of the line, and reads its numbers from that text; the four
// the console registers are declared in brain.h. Main thread only.
#pragma once

class Entity_Class;

// Switches (the others are their readers': AICMD_Do_Paths in brain.h,
// AICMD_All_Tactical_Objects and DebugVectors in entity.h,
// ShowFrameDebugging in world.h, ShowOcclusionMap in camera.h).
extern unsigned char AICMD_Allow_Complex_Vision;
extern unsigned char AICMD_Do_Objects, AICMD_Do_Targets, AICMD_Show_Collisions, AICMD_EScan, AICMD_Do_IPaths;
extern unsigned char path_on_hold;
extern unsigned char ping_display;

// The unit the commands and the overlay act on: the one chosen by
// set_user_focus or set_target_focus (held with a reference), else the
// player's. Null clears the choice.
Entity_Class *AI_Debug_Current_Unit();
void AI_Debug_Set_Current_Unit(Entity_Class *unit);

// The overlay's latency page.
constexpr unsigned AI_DEBUG_LATENCY_PAGE = 13;

void set_ai_vision(int argumentCount, char *text);
void set_team_defcon(int argumentCount, char *text);
void set_ai_debug(int argumentCount, char *text);
void set_showvectors(int argumentCount, char *text);
void set_showpath(int argumentCount, char *text);
void set_phold(int argumentCount, char *text);
void set_team_class_focus(int argumentCount, char *text);
void set_user_focus(int argumentCount, char *text);
void set_target_focus(int argumentCount, char *text);
void team_auto_on(int argumentCount, char *text);
void team_auto_off(int argumentCount, char *text);
void show_tactical_objects(int argumentCount, char *text);
void show_wireframe(int argumentCount, char *text);
void show_frame_debug(int argumentCount, char *text);
void ShowOcclusion(int argumentCount, char *text);
// Bound by no command word and without an effect.
void set_team_focus(int argumentCount, char *text);
void set_showipth(int argumentCount, char *text);
void set_pathdebug(int argumentCount, char *text);
void set_showgraph(int argumentCount, char *text);
void dbg_unit(int argumentCount, char *text);
void signal_mission_script(int argumentCount, char *text);
void show_collisions(int argumentCount, char *text);
void show_height_map(int argumentCount, char *text);
void show_objects(int argumentCount, char *text);
void show_targets(int argumentCount, char *text);
void show_boxes(int argumentCount, char *text);
void set_erscan(int argumentCount, char *text);
void set_target_invisible(int argumentCount, char *text);
