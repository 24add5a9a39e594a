/*
 * Holds the name tables that tie numeric ids of the shell's screens to layout names, plus one
 * lookup between them. Windows and controls each have a table in which the position is the id, and
 * a control's path starts with the name of its window. The action table pairs an action name with
 * a control id, and mt7_ControlWindow leads from that control id to the window id by comparing
 * names. The order of rows is therefore part of the interface: a row inserted or removed shifts
 * the ids of all rows after it, and the matching enum must change with it. Unused positions are
 * kept as empty entries for that reason.
 */
#include "shell/screens/mt7_tables.h"

#include <cstring>

// The strings are built in index order when the library is loaded and
// destroyed from the last index down when it is unloaded.
astring g_Window_LDL[EWINDOW_COUNT] = {
    "exit",  // 0
    "back",  // 1
    "back_character_scrn",  // 2
    "escape",  // 3
    "movie",  // 4
    "sm_logo",  // 5
    "splash_single_player",  // 6
    "splash_single_historical",  // 7
    "splash_instant_action",  // 8
    "splash_multi_player",  // 9
    "splash_options",  // 10
    "splash_all_singles",  // 11
    "splash_training",  // 12
    "splash_back",  // 13
    "splash_credit",  // 14
    "credit_box",  // 15
    "credit_back",  // 16
    "character_listbox_title",  // 17
    "character_listbox",  // 18
    "character_stats",  // 19
    "character_register",  // 20
    "character_initchassis_image",  // 21
    "character_initchassis_notes",  // 22
    "character_initchassis_btn",  // 23
    "character_initchassis_popuplist",  // 24
    "gear_image",  // 25
    "gear_threat",  // 26
    "gear_notes_general_title",  // 27
    "gear_notes_general",  // 28
    "gear_notes_chassis",  // 29
    "gear_notes_stats",  // 30
    "gear_notes_maneuverability",  // 31
    "gear_notes_weapon",  // 32
    "gear_notes_capability",  // 33
    "gear_notes_battlearm",  // 34
    "gear_title_chassis",  // 35
    "gear_title_variant",  // 36
    "gear_subtitle_chassis",  // 37
    "gear_subtitle_chassis_btn",  // 38
    "gear_subtitle_variant",  // 39
    "gear_subtitle_variant_btn",  // 40
    "gear_structure_maneuverability",  // 41
    "gear_structure_armor",  // 42
    "gear_structure_movement_title",  // 43
    "gear_structure_movement_1",  // 44
    "gear_structure_movement_2",  // 45
    "gear_structure_sensors",  // 46
    "gear_structure_firecontrol",  // 47
    "gear_structure_sensors_lb",  // 48
    "gear_structure_firecontrol_lb",  // 49
    "gear_popuplist_chassis_group",  // 50
    "gear_popuplist_chassis",  // 51
    "gear_popuplist_variant",  // 52
    "gear_hardpoints",  // 53
    "gear_popuplist_hp",  // 54
    "gear_perkflaws",  // 55
    "gear_wpn_switch",  // 56
    "gear_wpn_projectile_lb",  // 57
    "gear_wpn_energy_lb",  // 58
    "gear_wpn_indirect_lb",  // 59
    "gear_wpn_missile_lb",  // 60
    "gear_wpn_ammo",  // 61
    "gear_pf_switch",  // 62
    "gear_perk_lb",  // 63
    "gear_flaw_lb",  // 64
    "gear_pf_rating",  // 65
    "low_new_pilot",  // 66
    "low_register_pilot",  // 67
    "low_delete_pilot",  // 68
    "low_hist_game",  // 69
    "low_load_game",  // 70
    "low_new_game",  // 71
    "low_continue",  // 72
    "low_launch",  // 73
    "low_dbrf_replay",  // 74
    "low_dbrf_continue",  // 75
    "low_dbrf_resume",  // 76
    "low_dbrf_main",  // 77
    "low_squad",  // 78
    "low_gear",  // 79
    "low_ia_gear",  // 80
    "low_change_pilot",  // 81
    "low_accept_pilot",  // 82
    "low_modify_item",  // 83
    "low_delete_gear",  // 84
    "low_remove_weapon",  // 85
    "low_remove_perkflaw",  // 86
    "low_accept_gear",  // 87
    "low_accept_structure",  // 88
    "low_accept_weapons",  // 89
    "low_accept_perkflaws",  // 90
    "low_accept_sound",  // 91
    "low_accept_graphics",  // 92
    "low_accept_squad",  // 93
    "low_launch_training",  // 94
    "low_launch_past",  // 95
    "low_launch_ia",  // 96
    "low_launch_hist",  // 97
    "low_dbrf_training",  // 98
    "low_dbrf_hist",  // 99
    "low_dbrf_past",  // 100
    "low_dbrf_ia",  // 101
    "low_dbrf_multiplayer",  // 102
    "low_blank_6_1",  // 103
    "low_blank_6_2",  // 104
    "low_blank_6_3",  // 105
    "low_blank_6_4",  // 106
    "low_blank_6_5",  // 107
    "low_blank_6_6",  // 108
    "low_blank_5_1",  // 109
    "low_blank_5_2",  // 110
    "low_blank_5_3",  // 111
    "low_blank_5_4",  // 112
    "low_blank_5_5",  // 113
    "missions_past",  // 114
    "missions_past_time",  // 115
    "missions_training",  // 116
    "missions_historical",  // 117
    "ia_time_of_day",  // 118
    "ia_weather",  // 119
    "ia_view_distance",  // 120
    "ia_fire_teams",  // 121
    "ia_difficulty",  // 122
    "ia_player_squad_header",  // 123
    "ia_pilot_0",  // 124
    "ia_pilot_1",  // 125
    "ia_pilot_2",  // 126
    "ia_pilot_3",  // 127
    "ia_pilot_4",  // 128
    "ia_player_squad_threat",  // 129
    "ia_enemy_fireteams_header",  // 130
    "ia_enemy_1",  // 131
    "ia_enemy_2",  // 132
    "ia_enemy_3",  // 133
    "ia_enemy_4",  // 134
    "ia_enemy_5",  // 135
    "ia_enemy_fireteams_threat",  // 136
    "ia_pilot_s0",  // 137
    "ia_pilot_s1",  // 138
    "ia_pilot_s2",  // 139
    "ia_pilot_s3",  // 140
    "ia_pilot_s4",  // 141
    "ia_enemy_s1",  // 142
    "ia_enemy_s2",  // 143
    "ia_enemy_s3",  // 144
    "ia_enemy_s4",  // 145
    "ia_enemy_s5",  // 146
    "ia_mission",  // 147
    "ia_terrain",  // 148
    "dbrf_title",  // 149
    "dbrf_body",  // 150
    "dbrf_stats",  // 151
    "pilot_popuplist",  // 152
    "ln_brf_video_title",  // 153
    "ln_brf_video",  // 154
    "ln_brf_video_controller",  // 155
    "ln_brf_summary_title",  // 156
    "ln_brf_summary",  // 157
    "pilot_0",  // 158
    "away_squad_title",  // 159
    "pilot_1",  // 160
    "pilot_2",  // 161
    "pilot_3",  // 162
    "pilot_4",  // 163
    "r_pilot_1",  // 164
    "r_pilot_2",  // 165
    "r_pilot_3",  // 166
    "r_pilot_4",  // 167
    "r_pilot_5",  // 168
    "r_pilot_6",  // 169
    "r_pilot_7",  // 170
    "r_pilot_8",  // 171
    "r_pilot_9",  // 172
    "r_pilot_10",  // 173
    "r_pilot_s_1",  // 174
    "r_pilot_s_2",  // 175
    "r_pilot_s_3",  // 176
    "r_pilot_s_4",  // 177
    "r_pilot_s_5",  // 178
    "r_pilot_s_6",  // 179
    "r_pilot_s_7",  // 180
    "r_pilot_s_8",  // 181
    "r_pilot_s_9",  // 182
    "r_pilot_s_10",  // 183
    "pilot_bio",  // 184
    "squad_launch_threat_total",  // 185
    "squad_launch_threat_max",  // 186
    "squad_select_threat_total",  // 187
    "squad_select_threat_max",  // 188
    "sqdl_thrtpgr_max",  // 189
    "sqds_thrtpgr_max",  // 190
    "dlg_delete_pilot",  // 191
    "dlg_delete_gear",  // 192
    "dlg_invalid_wpn",  // 193
    "dlg_invalid_hp",  // 194
    "dlg_character_exists",  // 195
    "dlg_exceed_max_threat",  // 196
    "dlg_exceed_gear_max_threat",  // 197
    "dlg_pf_already_selected",  // 198
    "dlg_reserved_name",  // 199
    "dlg_overwrite_variant",  // 200
    "dlg_overwrite_bindings",  // 201
    "dlg_bindings_error",  // 202
    "dlg_bindings_reset",  // 203
    astring(),  // 204
    "dlg_pfconflict",  // 205
    "dlg_pfalwaysarms",  // 206
    "dlg_nozerog",  // 207
    "dlg_minsquad",  // 208
    "dlg_required_bindings",  // 209
    "dlg_bindings_keys",  // 210
    "bindings_config_window",  // 211
    "load_window",  // 212
    "save_bindings",  // 213
    "escape_sound_window",  // 214
    "escape_graphics_window",  // 215
};

// Rows are dotted paths: window, control, then optional child. Empty rows 496 to 499 keep
// "dlg_pfconflict.pane" at 500. Repeated groups have a fixed stride: "r_pilot_n.sw" sits at 382 +
// 6 * (n - 1), so r_pilot_4 is at 400, while the "ia_pilot_n" rows come in fives from 268 in a
// different child order. The pilot_0 group has no image row and is one shorter than pilot_1. Mind
// the commas: adjacent string literals are joined by the language, so a lost comma merges two
// paths and moves all later ones down without a compile error.
astring g_Control_LDL[ECONTROL_COUNT] = {
    "exit.exit",  // 0
    "back.back",  // 1
    "back_character_scrn.back",  // 2
    "movie.screen",  // 3
    "sm_logo.static",  // 4
    "escape.bkgnd",  // 5
    "escape.bkgnd.splash",  // 6
    "escape.bkgnd.graphics",  // 7
    "escape.bkgnd.sound",  // 8
    "escape.bkgnd.control_config",  // 9
    "escape.bkgnd.exit",  // 10
    "splash_single_player.enter",  // 11
    "splash_single_historical.enter",  // 12
    "splash_instant_action.enter",  // 13
    "splash_multi_player.enter",  // 14
    "splash_options.escape",  // 15
    "splash_all_singles.btn",  // 16
    "splash_training.btn",  // 17
    "splash_back.btn",  // 18
    "splash_credit.btn",  // 19
    "credit_box.cb",  // 20
    "credit_back.btn",  // 21
    "character_listbox_title.static",  // 22
    "character_listbox.lb_name",  // 23
    "character_stats.bg",  // 24
    "character_stats.bg.title",  // 25
    "character_stats.bg.difficulty",  // 26
    "character_stats.bg.diff_val",  // 27
    "character_stats.bg.kills",  // 28
    "character_stats.bg.kills_val",  // 29
    "character_stats.bg.killed",  // 30
    "character_stats.bg.killed_val",  // 31
    "character_stats.bg.accuracy",  // 32
    "character_stats.bg.acc_val",  // 33
    "character_stats.bg.sorties",  // 34
    "character_stats.bg.sorties_val",  // 35
    "character_register.name_input",  // 36
    "character_register.name",  // 37
    "character_initchassis_image.static",  // 38
    "character_initchassis_notes.tb",  // 39
    "character_initchassis_btn.btn",  // 40
    "character_initchassis_popuplist.pl_chassis",  // 41
    "gear_image.image",  // 42
    "gear_threat.total",  // 43
    "gear_threat.total_val",  // 44
    "gear_threat.offensive",  // 45
    "gear_threat.offensive_val",  // 46
    "gear_threat.defensive",  // 47
    "gear_threat.defensive_val",  // 48
    "gear_threat.misc",  // 49
    "gear_threat.misc_val",  // 50
    "gear_notes_general_title.title",  // 51
    "gear_notes_general.textbox",  // 52
    "gear_notes_chassis.title",  // 53
    "gear_notes_chassis.body",  // 54
    "gear_notes_stats.sw",  // 55
    "gear_notes_stats.sw.movement",  // 56
    "gear_notes_stats.sw.movement_walk",  // 57
    "gear_notes_stats.sw.movement_walk_val",  // 58
    "gear_notes_stats.sw.movement_wheel",  // 59
    "gear_notes_stats.sw.movement_wheel_val",  // 60
    "gear_notes_stats.sw.maneuverability",  // 61
    "gear_notes_stats.sw.maneuverability_val",  // 62
    "gear_notes_stats.sw.armor",  // 63
    "gear_notes_stats.sw.armor_val",  // 64
    "gear_notes_stats.sw.sensors",  // 65
    "gear_notes_stats.sw.sensors_val",  // 66
    "gear_notes_stats.sw.firecontrol",  // 67
    "gear_notes_stats.sw.firecontrol_val",  // 68
    "gear_notes_maneuverability.title",  // 69
    "gear_notes_maneuverability.body",  // 70
    "gear_notes_weapon.title",  // 71
    "gear_notes_weapon.name",  // 72
    "gear_notes_weapon.body",  // 73
    "gear_notes_weapon.range",  // 74
    "gear_notes_weapon.damage",  // 75
    "gear_notes_weapon.ammo",  // 76
    "gear_notes_capability.title",  // 77
    "gear_notes_capability.body",  // 78
    "gear_notes_battlearm.title",  // 79
    "gear_notes_battlearm.body",  // 80
    "gear_notes_battlearm.threat",  // 81
    "gear_notes_battlearm.threat_val",  // 82
    "gear_title_chassis.name",  // 83
    "gear_title_variant.name",  // 84
    "gear_title_variant.input",  // 85
    "gear_subtitle_chassis.chassis",  // 86
    "gear_subtitle_chassis_btn.sw",  // 87
    "gear_subtitle_chassis_btn.sw.btn",  // 88
    "gear_subtitle_variant.variant",  // 89
    "gear_subtitle_variant_btn.btn",  // 90
    "gear_structure_maneuverability.ranger",  // 91
    "gear_structure_maneuverability.title",  // 92
    "gear_structure_maneuverability.upper",  // 93
    "gear_structure_maneuverability.lower",  // 94
    "gear_structure_maneuverability.value",  // 95
    "gear_structure_armor.ranger",  // 96
    "gear_structure_armor.title",  // 97
    "gear_structure_armor.upper",  // 98
    "gear_structure_armor.lower",  // 99
    "gear_structure_armor.value",  // 100
    "gear_structure_movement_title.title",  // 101
    "gear_structure_movement_1.walk_ranger",  // 102
    "gear_structure_movement_1.walk_title",  // 103
    "gear_structure_movement_1.walk_upper",  // 104
    "gear_structure_movement_1.walk_lower",  // 105
    "gear_structure_movement_1.walk_value",  // 106
    "gear_structure_movement_2.wheel_ranger",  // 107
    "gear_structure_movement_2.wheel_title",  // 108
    "gear_structure_movement_2.wheel_upper",  // 109
    "gear_structure_movement_2.wheel_lower",  // 110
    "gear_structure_movement_2.wheel_value",  // 111
    "gear_structure_sensors.ranger",  // 112
    "gear_structure_sensors.title",  // 113
    "gear_structure_sensors.upper",  // 114
    "gear_structure_sensors.lower",  // 115
    "gear_structure_sensors.value",  // 116
    "gear_structure_firecontrol.ranger",  // 117
    "gear_structure_firecontrol.title",  // 118
    "gear_structure_firecontrol.upper",  // 119
    "gear_structure_firecontrol.lower",  // 120
    "gear_structure_firecontrol.value",  // 121
    "gear_structure_sensors_lb.lb",  // 122
    "gear_structure_firecontrol_lb.lb",  // 123
    "gear_popuplist_chassis_group.pl_group",  // 124
    "gear_popuplist_chassis.pl_chassis",  // 125
    "gear_popuplist_variant.pl_variant",  // 126
    "gear_hardpoints.header",  // 127
    "gear_hardpoints.name1",  // 128
    "gear_hardpoints.name2",  // 129
    "gear_hardpoints.name3",  // 130
    "gear_hardpoints.name4",  // 131
    "gear_hardpoints.name5",  // 132
    "gear_hardpoints.name6",  // 133
    "gear_hardpoints.entry1",  // 134
    "gear_hardpoints.entry2",  // 135
    "gear_hardpoints.entry3",  // 136
    "gear_hardpoints.entry4",  // 137
    "gear_hardpoints.entry5",  // 138
    "gear_hardpoints.entry6",  // 139
    "gear_popuplist_hp.pl_hp",  // 140
    "gear_perkflaws.header",  // 141
    "gear_perkflaws.p1",  // 142
    "gear_perkflaws.p2",  // 143
    "gear_perkflaws.p3",  // 144
    "gear_perkflaws.p4",  // 145
    "gear_perkflaws.p5",  // 146
    "gear_perkflaws.p6",  // 147
    "gear_perkflaws.p7",  // 148
    "gear_perkflaws.p8",  // 149
    "gear_perkflaws.p9",  // 150
    "gear_perkflaws.p10",  // 151
    "gear_perkflaws.p11",  // 152
    "gear_perkflaws.f1",  // 153
    "gear_perkflaws.f2",  // 154
    "gear_perkflaws.f3",  // 155
    "gear_perkflaws.f4",  // 156
    "gear_perkflaws.f5",  // 157
    "gear_perkflaws.f6",  // 158
    "gear_perkflaws.f7",  // 159
    "gear_perkflaws.f8",  // 160
    "gear_perkflaws.f9",  // 161
    "gear_perkflaws.f10",  // 162
    "gear_perkflaws.f11",  // 163
    "gear_wpn_switch.sw",  // 164
    "gear_wpn_switch.sw.projectile",  // 165
    "gear_wpn_switch.sw.energy",  // 166
    "gear_wpn_switch.sw.indirect",  // 167
    "gear_wpn_switch.sw.missile",  // 168
    "gear_wpn_projectile_lb.lb",  // 169
    "gear_wpn_energy_lb.lb",  // 170
    "gear_wpn_indirect_lb.lb",  // 171
    "gear_wpn_missile_lb.lb",  // 172
    "gear_wpn_ammo.ranger",  // 173
    "gear_wpn_ammo.title",  // 174
    "gear_wpn_ammo.upper",  // 175
    "gear_wpn_ammo.lower",  // 176
    "gear_wpn_ammo.value",  // 177
    "gear_pf_switch.sw",  // 178
    "gear_pf_switch.sw.perk",  // 179
    "gear_pf_switch.sw.flaw",  // 180
    "gear_perk_lb.lb",  // 181
    "gear_flaw_lb.lb",  // 182
    "gear_pf_rating.ranger",  // 183
    "gear_pf_rating.title",  // 184
    "gear_pf_rating.upper",  // 185
    "gear_pf_rating.lower",  // 186
    "gear_pf_rating.value",  // 187
    "low_new_pilot.btn",  // 188
    "low_register_pilot.btn",  // 189
    "low_delete_pilot.btn",  // 190
    "low_hist_game.btn",  // 191
    "low_load_game.btn",  // 192
    "low_new_game.btn",  // 193
    "low_continue.btn",  // 194
    "low_launch.btn",  // 195
    "low_dbrf_replay.btn",  // 196
    "low_dbrf_continue.btn",  // 197
    "low_dbrf_resume.btn",  // 198
    "low_dbrf_main.btn",  // 199
    "low_squad.btn",  // 200
    "low_gear.btn",  // 201
    "low_ia_gear.btn",  // 202
    "low_change_pilot.btn",  // 203
    "low_accept_pilot.btn",  // 204
    "low_modify_item.btn",  // 205
    "low_delete_gear.btn",  // 206
    "low_remove_weapon.btn",  // 207
    "low_remove_perkflaw.btn",  // 208
    "low_accept_gear.btn",  // 209
    "low_accept_structure.btn",  // 210
    "low_accept_weapons.btn",  // 211
    "low_accept_perkflaws.btn",  // 212
    "low_accept_sound.btn",  // 213
    "low_accept_graphics.btn",  // 214
    "low_accept_squad.btn",  // 215
    "low_launch_training.btn",  // 216
    "low_launch_past.btn",  // 217
    "low_launch_ia.btn",  // 218
    "low_launch_hist.btn",  // 219
    "low_dbrf_training.btn",  // 220
    "low_dbrf_hist.btn",  // 221
    "low_dbrf_past.btn",  // 222
    "low_dbrf_ia.btn",  // 223
    "low_dbrf_multiplayer.btn",  // 224
    "low_blank_6_1.static",  // 225
    "low_blank_6_2.static",  // 226
    "low_blank_6_3.static",  // 227
    "low_blank_6_4.static",  // 228
    "low_blank_6_5.static",  // 229
    "low_blank_6_6.static",  // 230
    "low_blank_5_1.static",  // 231
    "low_blank_5_2.static",  // 232
    "low_blank_5_3.static",  // 233
    "low_blank_5_4.static",  // 234
    "low_blank_5_5.static",  // 235
    "missions_past.lb",  // 236
    "missions_past_time.static",  // 237
    "missions_training.lb",  // 238
    "missions_historical.lb",  // 239
    "ia_time_of_day.ranger",  // 240
    "ia_time_of_day.title",  // 241
    "ia_time_of_day.dawn",  // 242
    "ia_time_of_day.day",  // 243
    "ia_time_of_day.dusk",  // 244
    "ia_time_of_day.night",  // 245
    "ia_time_of_day.next_dawn",  // 246
    "ia_weather.ranger",  // 247
    "ia_weather.title",  // 248
    "ia_weather.clear",  // 249
    "ia_weather.moderate",  // 250
    "ia_weather.stormy",  // 251
    "ia_view_distance.ranger",  // 252
    "ia_view_distance.title",  // 253
    "ia_view_distance.very_near",  // 254
    "ia_view_distance.near",  // 255
    "ia_view_distance.far",  // 256
    "ia_view_distance.very_far",  // 257
    "ia_fire_teams.ranger",  // 258
    "ia_fire_teams.title",  // 259
    "ia_fire_teams.lower",  // 260
    "ia_fire_teams.current",  // 261
    "ia_fire_teams.upper",  // 262
    "ia_difficulty.ranger",  // 263
    "ia_difficulty.title",  // 264
    "ia_difficulty.easy",  // 265
    "ia_difficulty.hard",  // 266
    "ia_player_squad_header.line",  // 267
    "ia_pilot_0.sw",  // 268
    "ia_pilot_0.sw.name",  // 269
    "ia_pilot_0.sw.threat",  // 270
    "ia_pilot_0.sw.chassis",  // 271
    "ia_pilot_0.sw.variant",  // 272
    "ia_pilot_1.sw",  // 273
    "ia_pilot_1.sw.name",  // 274
    "ia_pilot_1.sw.threat",  // 275
    "ia_pilot_1.sw.chassis",  // 276
    "ia_pilot_1.sw.variant",  // 277
    "ia_pilot_2.sw",  // 278
    "ia_pilot_2.sw.name",  // 279
    "ia_pilot_2.sw.threat",  // 280
    "ia_pilot_2.sw.chassis",  // 281
    "ia_pilot_2.sw.variant",  // 282
    "ia_pilot_3.sw",  // 283
    "ia_pilot_3.sw.name",  // 284
    "ia_pilot_3.sw.threat",  // 285
    "ia_pilot_3.sw.chassis",  // 286
    "ia_pilot_3.sw.variant",  // 287
    "ia_pilot_4.sw",  // 288
    "ia_pilot_4.sw.name",  // 289
    "ia_pilot_4.sw.threat",  // 290
    "ia_pilot_4.sw.chassis",  // 291
    "ia_pilot_4.sw.variant",  // 292
    "ia_player_squad_threat.line",  // 293
    "ia_enemy_fireteams_header.line",  // 294
    "ia_enemy_1.sw",  // 295
    "ia_enemy_1.sw.name",  // 296
    "ia_enemy_1.sw.threat",  // 297
    "ia_enemy_1.sw.chassis",  // 298
    "ia_enemy_1.sw.variant",  // 299
    "ia_enemy_2.sw",  // 300
    "ia_enemy_2.sw.name",  // 301
    "ia_enemy_2.sw.threat",  // 302
    "ia_enemy_2.sw.chassis",  // 303
    "ia_enemy_2.sw.variant",  // 304
    "ia_enemy_3.sw",  // 305
    "ia_enemy_3.sw.name",  // 306
    "ia_enemy_3.sw.threat",  // 307
    "ia_enemy_3.sw.chassis",  // 308
    "ia_enemy_3.sw.variant",  // 309
    "ia_enemy_4.sw",  // 310
    "ia_enemy_4.sw.name",  // 311
    "ia_enemy_4.sw.threat",  // 312
    "ia_enemy_4.sw.chassis",  // 313
    "ia_enemy_4.sw.variant",  // 314
    "ia_enemy_5.sw",  // 315
    "ia_enemy_5.sw.name",  // 316
    "ia_enemy_5.sw.threat",  // 317
    "ia_enemy_5.sw.chassis",  // 318
    "ia_enemy_5.sw.variant",  // 319
    "ia_enemy_fireteams_threat.line",  // 320
    "ia_pilot_s0.sw",  // 321
    "ia_pilot_s1.sw",  // 322
    "ia_pilot_s2.sw",  // 323
    "ia_pilot_s3.sw",  // 324
    "ia_pilot_s4.sw",  // 325
    "ia_enemy_s1.sw",  // 326
    "ia_enemy_s2.sw",  // 327
    "ia_enemy_s3.sw",  // 328
    "ia_enemy_s4.sw",  // 329
    "ia_enemy_s5.sw",  // 330
    "ia_mission.lb",  // 331
    "ia_terrain.lb",  // 332
    "dbrf_title.title",  // 333
    "dbrf_body.body",  // 334
    "dbrf_stats.bg",  // 335
    "dbrf_stats.bg.title",  // 336
    "dbrf_stats.bg.kills",  // 337
    "dbrf_stats.bg.kills_val",  // 338
    "dbrf_stats.bg.accuracy",  // 339
    "dbrf_stats.bg.acc_val",  // 340
    "dbrf_stats.bg.injuries",  // 341
    "dbrf_stats.bg.inj_val",  // 342
    "dbrf_stats.bg.casualties",  // 343
    "dbrf_stats.bg.cas_val",  // 344
    "pilot_popuplist.pl_pilot",  // 345
    "ln_brf_video_title.static",  // 346
    "ln_brf_video.display",  // 347
    "ln_brf_video_controller.stop",  // 348
    "ln_brf_video_controller.play",  // 349
    "ln_brf_summary_title.static",  // 350
    "ln_brf_summary.display",  // 351
    "pilot_0.sw",  // 352
    "pilot_0.sw.chassis",  // 353
    "pilot_0.sw.variant",  // 354
    "pilot_0.sw.name",  // 355
    "pilot_0.sw.threat",  // 356
    "away_squad_title.static",  // 357
    "pilot_1.sw",  // 358
    "pilot_1.sw.image",  // 359
    "pilot_1.sw.chassis",  // 360
    "pilot_1.sw.variant",  // 361
    "pilot_1.sw.name",  // 362
    "pilot_1.sw.threat",  // 363
    "pilot_2.sw",  // 364
    "pilot_2.sw.image",  // 365
    "pilot_2.sw.chassis",  // 366
    "pilot_2.sw.variant",  // 367
    "pilot_2.sw.name",  // 368
    "pilot_2.sw.threat",  // 369
    "pilot_3.sw",  // 370
    "pilot_3.sw.image",  // 371
    "pilot_3.sw.chassis",  // 372
    "pilot_3.sw.variant",  // 373
    "pilot_3.sw.name",  // 374
    "pilot_3.sw.threat",  // 375
    "pilot_4.sw",  // 376
    "pilot_4.sw.image",  // 377
    "pilot_4.sw.chassis",  // 378
    "pilot_4.sw.variant",  // 379
    "pilot_4.sw.name",  // 380
    "pilot_4.sw.threat",  // 381
    "r_pilot_1.sw",  // 382
    "r_pilot_1.sw.image",  // 383
    "r_pilot_1.sw.chassis",  // 384
    "r_pilot_1.sw.variant",  // 385
    "r_pilot_1.sw.name",  // 386
    "r_pilot_1.sw.threat",  // 387
    "r_pilot_2.sw",  // 388
    "r_pilot_2.sw.image",  // 389
    "r_pilot_2.sw.chassis",  // 390
    "r_pilot_2.sw.variant",  // 391
    "r_pilot_2.sw.name",  // 392
    "r_pilot_2.sw.threat",  // 393
    "r_pilot_3.sw",  // 394
    "r_pilot_3.sw.image",  // 395
    "r_pilot_3.sw.chassis",  // 396
    "r_pilot_3.sw.variant",  // 397
    "r_pilot_3.sw.name",  // 398
    "r_pilot_3.sw.threat",  // 399
    "r_pilot_4.sw",  // 400
    "r_pilot_4.sw.image",  // 401
    "r_pilot_4.sw.chassis",  // 402
    "r_pilot_4.sw.variant",  // 403
    "r_pilot_4.sw.name",  // 404
    "r_pilot_4.sw.threat",  // 405
    "r_pilot_5.sw",  // 406
    "r_pilot_5.sw.image",  // 407
    "r_pilot_5.sw.chassis",  // 408
    "r_pilot_5.sw.variant",  // 409
    "r_pilot_5.sw.name",  // 410
    "r_pilot_5.sw.threat",  // 411
    "r_pilot_6.sw",  // 412
    "r_pilot_6.sw.image",  // 413
    "r_pilot_6.sw.chassis",  // 414
    "r_pilot_6.sw.variant",  // 415
    "r_pilot_6.sw.name",  // 416
    "r_pilot_6.sw.threat",  // 417
    "r_pilot_7.sw",  // 418
    "r_pilot_7.sw.image",  // 419
    "r_pilot_7.sw.chassis",  // 420
    "r_pilot_7.sw.variant",  // 421
    "r_pilot_7.sw.name",  // 422
    "r_pilot_7.sw.threat",  // 423
    "r_pilot_8.sw",  // 424
    "r_pilot_8.sw.image",  // 425
    "r_pilot_8.sw.chassis",  // 426
    "r_pilot_8.sw.variant",  // 427
    "r_pilot_8.sw.name",  // 428
    "r_pilot_8.sw.threat",  // 429
    "r_pilot_9.sw",  // 430
    "r_pilot_9.sw.image",  // 431
    "r_pilot_9.sw.chassis",  // 432
    "r_pilot_9.sw.variant",  // 433
    "r_pilot_9.sw.name",  // 434
    "r_pilot_9.sw.threat",  // 435
    "r_pilot_10.sw",  // 436
    "r_pilot_10.sw.image",  // 437
    "r_pilot_10.sw.chassis",  // 438
    "r_pilot_10.sw.variant",  // 439
    "r_pilot_10.sw.name",  // 440
    "r_pilot_10.sw.threat",  // 441
    "r_pilot_s_1.sw",  // 442
    "r_pilot_s_2.sw",  // 443
    "r_pilot_s_3.sw",  // 444
    "r_pilot_s_4.sw",  // 445
    "r_pilot_s_5.sw",  // 446
    "r_pilot_s_6.sw",  // 447
    "r_pilot_s_7.sw",  // 448
    "r_pilot_s_8.sw",  // 449
    "r_pilot_s_9.sw",  // 450
    "r_pilot_s_10.sw",  // 451
    "pilot_bio.display",  // 452
    "squad_launch_threat_total.body",  // 453
    "squad_launch_threat_max.body",  // 454
    "squad_select_threat_total.body",  // 455
    "squad_select_threat_max.body",  // 456
    "sqdl_thrtpgr_max.body",  // 457
    "sqds_thrtpgr_max.body",  // 458
    "dlg_delete_pilot.pane",  // 459
    "dlg_delete_pilot.pane.msg",  // 460
    "dlg_delete_pilot.pane.yes",  // 461
    "dlg_delete_pilot.pane.no",  // 462
    "dlg_delete_gear.pane",  // 463
    "dlg_delete_gear.pane.msg",  // 464
    "dlg_delete_gear.pane.yes",  // 465
    "dlg_delete_gear.pane.no",  // 466
    "dlg_invalid_wpn.pane",  // 467
    "dlg_invalid_wpn.pane.msg",  // 468
    "dlg_invalid_wpn.pane.ok",  // 469
    "dlg_invalid_hp.pane",  // 470
    "dlg_invalid_hp.pane.msg",  // 471
    "dlg_invalid_hp.pane.ok",  // 472
    "dlg_character_exists.pane",  // 473
    "dlg_character_exists.pane.msg",  // 474
    "dlg_character_exists.pane.ok",  // 475
    "dlg_exceed_max_threat.pane",  // 476
    "dlg_exceed_max_threat.pane.msg",  // 477
    "dlg_exceed_max_threat.pane.ok",  // 478
    "dlg_exceed_gear_max_threat.pane",  // 479
    "dlg_exceed_gear_max_threat.pane.msg",  // 480
    "dlg_exceed_gear_max_threat.pane.ok",  // 481
    "dlg_pf_already_selected.pane",  // 482
    "dlg_pf_already_selected.pane.msg",  // 483
    "dlg_pf_already_selected.pane.ok",  // 484
    "dlg_reserved_name.pane",  // 485
    "dlg_reserved_name.pane.msg",  // 486
    "dlg_reserved_name.pane.ok",  // 487
    "dlg_overwrite_variant.pane",  // 488
    "dlg_overwrite_variant.pane.msg",  // 489
    "dlg_overwrite_variant.pane.yes",  // 490
    "dlg_overwrite_variant.pane.no",  // 491
    "dlg_overwrite_bindings.pane",  // 492
    "dlg_overwrite_bindings.pane.msg",  // 493
    "dlg_overwrite_bindings.pane.yes",  // 494
    "dlg_overwrite_bindings.pane.no",  // 495
    astring(),  // 496
    astring(),  // 497
    astring(),  // 498
    astring(),  // 499
    "dlg_pfconflict.pane",  // 500
    "dlg_pfconflict.pane.msg",  // 501
    "dlg_pfconflict.pane.ok",  // 502
    "dlg_pfalwaysarms.pane",  // 503
    "dlg_pfalwaysarms.pane.msg",  // 504
    "dlg_pfalwaysarms.pane.ok",  // 505
    "dlg_nozerog.pane",  // 506
    "dlg_nozerog.pane.msg",  // 507
    "dlg_nozerog.pane.ok",  // 508
    "dlg_minsquad.pane",  // 509
    "dlg_minsquad.pane.msg",  // 510
    "dlg_minsquad.pane.ok",  // 511
    "dlg_required_bindings.pane",  // 512
    "dlg_required_bindings.pane.msg",  // 513
    "dlg_required_bindings.pane.ok",  // 514
    "dlg_bindings_keys.pane",  // 515
    "dlg_bindings_keys.pane.msg",  // 516
    "dlg_bindings_keys.pane.listbox",  // 517
    "dlg_bindings_keys.pane.ok",  // 518
    "dlg_bindings_keys.pane.cancel",  // 519
    "bindings_config_window.bkgnd",  // 520
    "bindings_config_window.bkgnd.bindingslb",  // 521
    "bindings_config_window.bkgnd.main_menu",  // 522
    "bindings_config_window.bkgnd.accept",  // 523
    "bindings_config_window.bkgnd.undo",  // 524
    "bindings_config_window.bkgnd.clear_conflict",  // 525
    "bindings_config_window.bkgnd.clear_selected",  // 526
    "bindings_config_window.bkgnd.clear_all",  // 527
    "bindings_config_window.bkgnd.reset_default",  // 528
    "bindings_config_window.bkgnd.bindings_keys",  // 529
    "bindings_config_window.bkgnd.load",  // 530
    "bindings_config_window.bkgnd.save",  // 531
    "bindings_config_window.bkgnd.conflict_text",  // 532
    "bindings_config_window.bkgnd.conflict_alert",  // 533
    "bindings_config_window.bkgnd.sensitivity_command_text",  // 534
    "bindings_config_window.bkgnd.sensitivity_ranger",  // 535
    "bindings_config_window.bkgnd.sensitivity_title",  // 536
    "bindings_config_window.bkgnd.sensitivity_value",  // 537
    "bindings_config_window.bkgnd.sensitivity_low",  // 538
    "bindings_config_window.bkgnd.sensitivity_medium",  // 539
    "bindings_config_window.bkgnd.sensitivity_high",  // 540
    "bindings_config_window.bkgnd.bind_switch",  // 541
    "bindings_config_window.bkgnd.bind_switch.bind",  // 542
    "bindings_config_window.bkgnd.invert_mouse_y",  // 543
    "bindings_config_window.bkgnd.invert_switch",  // 544
    "bindings_config_window.bkgnd.invert_switch.invert",  // 545
    "bindings_config_window.bkgnd.movement",  // 546
    "bindings_config_window.bkgnd.targeting_hud",  // 547
    "bindings_config_window.bkgnd.squad_network",  // 548
    "bindings_config_window.bkgnd.misc",  // 549
    "dlg_bindings_error.pane",  // 550
    "dlg_bindings_error.pane.msg",  // 551
    "dlg_bindings_error.pane.ok",  // 552
    "dlg_bindings_reset.pane",  // 553
    "dlg_bindings_reset.pane.msg",  // 554
    "dlg_bindings_reset.pane.ok",  // 555
    "dlg_bindings_reset.pane.cancel",  // 556
    "load_window.bkgnd",  // 557
    "load_window.bkgnd.listbox",  // 558
    "load_window.bkgnd.load",  // 559
    "load_window.bkgnd.cancel",  // 560
    "save_bindings.bkgnd",  // 561
    "save_bindings.bkgnd.name_prompt",  // 562
    "save_bindings.bkgnd.name_input",  // 563
    "save_bindings.bkgnd.listbox",  // 564
    "save_bindings.bkgnd.save",  // 565
    "save_bindings.bkgnd.cancel",  // 566
    "escape_sound_window.bkgnd",  // 567
    "escape_sound_window.bkgnd.music_ranger",  // 568
    "escape_sound_window.bkgnd.dialog_ranger",  // 569
    "escape_sound_window.bkgnd.effects_ranger",  // 570
    "escape_sound_window.bkgnd.shell_volume_ranger",  // 571
    "escape_sound_window.bkgnd.music_title",  // 572
    "escape_sound_window.bkgnd.music_lower",  // 573
    "escape_sound_window.bkgnd.music_middle",  // 574
    "escape_sound_window.bkgnd.music_upper",  // 575
    "escape_sound_window.bkgnd.music_value",  // 576
    "escape_sound_window.bkgnd.dialog_title",  // 577
    "escape_sound_window.bkgnd.dialog_lower",  // 578
    "escape_sound_window.bkgnd.dialog_middle",  // 579
    "escape_sound_window.bkgnd.dialog_upper",  // 580
    "escape_sound_window.bkgnd.dialog_value",  // 581
    "escape_sound_window.bkgnd.effects_title",  // 582
    "escape_sound_window.bkgnd.effects_lower",  // 583
    "escape_sound_window.bkgnd.effects_middle",  // 584
    "escape_sound_window.bkgnd.effects_upper",  // 585
    "escape_sound_window.bkgnd.effects_value",  // 586
    "escape_sound_window.bkgnd.shell_volume_title",  // 587
    "escape_sound_window.bkgnd.shell_volume_low",  // 588
    "escape_sound_window.bkgnd.shell_volume_1",  // 589
    "escape_sound_window.bkgnd.shell_volume_2",  // 590
    "escape_sound_window.bkgnd.shell_volume_3",  // 591
    "escape_sound_window.bkgnd.shell_volume_4",  // 592
    "escape_sound_window.bkgnd.shell_volume_high",  // 593
    "escape_sound_window.bkgnd.accept",  // 594
    "escape_sound_window.bkgnd.cancel",  // 595
    "escape_graphics_window.bkgnd",  // 596
    "escape_graphics_window.bkgnd.particles_ranger",  // 597
    "escape_graphics_window.bkgnd.shadows_ranger",  // 598
    "escape_graphics_window.bkgnd.dynamic_lighting_ranger",  // 599
    "escape_graphics_window.bkgnd.detail_texture_ranger",  // 600
    "escape_graphics_window.bkgnd.trilinear_filtering_ranger",  // 601
    "escape_graphics_window.bkgnd.particles_title",  // 602
    "escape_graphics_window.bkgnd.particles_off",  // 603
    "escape_graphics_window.bkgnd.particles_reduce",  // 604
    "escape_graphics_window.bkgnd.particles_on",  // 605
    "escape_graphics_window.bkgnd.shadows_title",  // 606
    "escape_graphics_window.bkgnd.shadows_off",  // 607
    "escape_graphics_window.bkgnd.shadows_reduce",  // 608
    "escape_graphics_window.bkgnd.shadows_full",  // 609
    "escape_graphics_window.bkgnd.dynamic_lighting_title",  // 610
    "escape_graphics_window.bkgnd.dynamic_lighting_off",  // 611
    "escape_graphics_window.bkgnd.dynamic_lighting_on",  // 612
    "escape_graphics_window.bkgnd.detail_texture_title",  // 613
    "escape_graphics_window.bkgnd.detail_texture_off",  // 614
    "escape_graphics_window.bkgnd.detail_texture_on",  // 615
    "escape_graphics_window.bkgnd.trilinear_filtering_title",  // 616
    "escape_graphics_window.bkgnd.trilinear_filtering_off",  // 617
    "escape_graphics_window.bkgnd.trilinear_filtering_on",  // 618
    "escape_graphics_window.bkgnd.accept",  // 619
    "escape_graphics_window.bkgnd.cancel",  // 620
    "escape_graphics_window.bkgnd.32_bit_color_warning",  // 621
    "escape_graphics_window.bkgnd.run_profiler_text",  // 622
    "escape_graphics_window.bkgnd.run_profiler_dropdown",  // 623
    "escape_graphics_window.bkgnd.run_profiler_dropdown.item",  // 624
    "escape_graphics_window.bkgnd.screen_resolution_text",  // 625
    "escape_graphics_window.bkgnd.screen_resolution_dropdown",  // 626
    "escape_graphics_window.bkgnd.screen_resolution_dropdown.item",  // 627
};

// Single names without a dot. None of them occurs in g_Window_LDL, and mt7_ControlWindow does not
// search here, so these ids are a separate number range that must not be mixed with window or
// control ids. As in the other tables, a short list would still compile and leave default built
// strings at the end, so EMISCLDL_COUNT and the rows have to be kept in step by hand.
astring g_Misc_LDL[EMISCLDL_COUNT] = {
    "character_listbox_text",  // 0
    "gear_listbox_text",  // 1
    "gear_popuplist_hp_entry",  // 2
    "gear_strctr_lb_item",  // 3
    "gear_wpn_lb_item",  // 4
    "gear_pf_lb_item",  // 5
    "msn_lb_item",  // 6
    "ia_strctr_lb_item",  // 7
    "pilot_lb_entry",  // 8
    "bindings_config_listbox_text",  // 9
    "bindings_load",  // 10
    "bindings_keys",  // 11
};

// Pairs an action name with the control it belongs to; the slot number is the action's id. Slot
// numbers and control ids are different counts: slot 4 goes with "escape.bkgnd.splash", which is
// row 6 of the control table. An EC_ name spells the control's path in capitals with dots as
// underscores, which makes a pair easy to check. A name may serve several slots, as
// "mt7_uimActionBack" does in slots 2 and 3, so a name alone does not identify a slot. Unused
// slots such as 0, 20 and 266 hold a null name and control -1, so test for null before comparing
// names.
const mt7_ActionSlot g_Action_Slots[EACTION_COUNT] = {
    {nullptr, -1},  // 0
    {"mt7_uimActionExit", EC_EXIT_EXIT},  // 1
    {"mt7_uimActionBack", EC_BACK_BACK},  // 2
    {"mt7_uimActionBack", EC_BACK_CHARACTER_SCRN_BACK},  // 3
    {"mt7_uimActionRestart", EC_ESCAPE_BKGND_SPLASH},  // 4
    {"mt7_uimActionGraphics", EC_ESCAPE_BKGND_GRAPHICS},  // 5
    {"mt7_uimActionSound", EC_ESCAPE_BKGND_SOUND},  // 6
    {"mt7_uimActionBindingsConfig", EC_ESCAPE_BKGND_CONTROL_CONFIG},  // 7
    {"mt7_uimActionExit", EC_ESCAPE_BKGND_EXIT},  // 8
    {"mt7_uimActionSplashSinglePlayer", EC_SPLASH_SINGLE_PLAYER_ENTER},  // 9
    {"mt7_uimActionSplashSingleHistorical", EC_SPLASH_SINGLE_HISTORICAL_ENTER},  // 10
    {"mt7_uimActionSplashInstantAction", EC_SPLASH_INSTANT_ACTION_ENTER},  // 11
    {"mt7_uimActionSplashMultiPlayer", EC_SPLASH_MULTI_PLAYER_ENTER},  // 12
    {"mt7_uimActionOptionsButton", EC_SPLASH_OPTIONS_ESCAPE},  // 13
    {"mt7_uimActionSplashAllSinglesButton", EC_SPLASH_ALL_SINGLES_BTN},  // 14
    {"mt7_uimActionLowTraining", EC_SPLASH_TRAINING_BTN},  // 15
    {"mt7_uimActionBack", EC_SPLASH_BACK_BTN},  // 16
    {"mt7_uimActionSplashCredit", EC_SPLASH_CREDIT_BTN},  // 17
    {"mt7_uimActionBack", EC_CREDIT_BACK_BTN},  // 18
    {"mt7_chcActionSelect", EC_CHARACTER_LISTBOX_LB_NAME},  // 19
    {nullptr, -1},  // 20
    {nullptr, -1},  // 21
    {"mt7_uimAction_chChassisList", EC_CHARACTER_INITCHASSIS_BTN_BTN},  // 22
    {"mt7_chcActionChassisSelect", EC_CHARACTER_INITCHASSIS_POPUPLIST_PL_CHASSIS},  // 23
    {"mt7_gcActionVariantTextField", EC_GEAR_TITLE_VARIANT_INPUT},  // 24
    {"mt7_gcActionModificationChassisSwitch", EC_GEAR_SUBTITLE_CHASSIS_BTN_SW},  // 25
    {"mt7_uimAction_gcChassisList", EC_GEAR_SUBTITLE_CHASSIS_BTN_SW_BTN},  // 26
    {"mt7_uimAction_gcVariantList", EC_GEAR_SUBTITLE_VARIANT_BTN_BTN},  // 27
    {"mt7_gcActionModificationStatsSwitch", EC_GEAR_NOTES_STATS_SW},  // 28
    {"mt7_gcActionStructureManeuverability", EC_GEAR_STRUCTURE_MANEUVERABILITY_RANGER},  // 29
    {"mt7_gcActionStructureArmor", EC_GEAR_STRUCTURE_ARMOR_RANGER},  // 30
    {"mt7_gcActionStructureMovementWalk", EC_GEAR_STRUCTURE_MOVEMENT_1_WALK_RANGER},  // 31
    {"mt7_gcActionStructureMovementWheel", EC_GEAR_STRUCTURE_MOVEMENT_2_WHEEL_RANGER},  // 32
    {"mt7_gcActionStructureSensors", EC_GEAR_STRUCTURE_SENSORS_RANGER},  // 33
    {"mt7_gcActionStructureFireControl", EC_GEAR_STRUCTURE_FIRECONTROL_RANGER},  // 34
    {"mt7_gcActionDescTableUpdate", EC_GEAR_STRUCTURE_SENSORS_LB_LB},  // 35
    {"mt7_gcActionDescTableUpdate", EC_GEAR_STRUCTURE_FIRECONTROL_LB_LB},  // 36
    {"mt7_gcActionChassisGroupSelect", EC_GEAR_POPUPLIST_CHASSIS_GROUP_PL_GROUP},  // 37
    {"mt7_gcActionChassisSelect", EC_GEAR_POPUPLIST_CHASSIS_PL_CHASSIS},  // 38
    {"mt7_gcActionVariantSelect", EC_GEAR_POPUPLIST_VARIANT_PL_VARIANT},  // 39
    {"mt7_uimAction_triHP", EC_GEAR_HARDPOINTS_NAME1},  // 40
    {"mt7_uimAction_triHP", EC_GEAR_HARDPOINTS_NAME2},  // 41
    {"mt7_uimAction_triHP", EC_GEAR_HARDPOINTS_NAME3},  // 42
    {"mt7_uimAction_triHP", EC_GEAR_HARDPOINTS_NAME4},  // 43
    {"mt7_uimAction_triHP", EC_GEAR_HARDPOINTS_NAME5},  // 44
    {"mt7_uimAction_triHP", EC_GEAR_HARDPOINTS_NAME6},  // 45
    {"mt7_gcActionModificationHPSwitch", EC_GEAR_HARDPOINTS_ENTRY1},  // 46
    {"mt7_gcActionModificationHPSwitch", EC_GEAR_HARDPOINTS_ENTRY2},  // 47
    {"mt7_gcActionModificationHPSwitch", EC_GEAR_HARDPOINTS_ENTRY3},  // 48
    {"mt7_gcActionModificationHPSwitch", EC_GEAR_HARDPOINTS_ENTRY4},  // 49
    {"mt7_gcActionModificationHPSwitch", EC_GEAR_HARDPOINTS_ENTRY5},  // 50
    {"mt7_gcActionModificationHPSwitch", EC_GEAR_HARDPOINTS_ENTRY6},  // 51
    {"mt7_gcActionHardPointSelect", EC_GEAR_POPUPLIST_HP_PL_HP},  // 52
    {"mt7_gcActionModificationPFSwitch", EC_GEAR_PERKFLAWS_P1},  // 53
    {"mt7_gcActionModificationPFSwitch", EC_GEAR_PERKFLAWS_P2},  // 54
    {"mt7_gcActionModificationPFSwitch", EC_GEAR_PERKFLAWS_P3},  // 55
    {"mt7_gcActionModificationPFSwitch", EC_GEAR_PERKFLAWS_P4},  // 56
    {"mt7_gcActionModificationPFSwitch", EC_GEAR_PERKFLAWS_P5},  // 57
    {"mt7_gcActionModificationPFSwitch", EC_GEAR_PERKFLAWS_P6},  // 58
    {"mt7_gcActionModificationPFSwitch", EC_GEAR_PERKFLAWS_P7},  // 59
    {"mt7_gcActionModificationPFSwitch", EC_GEAR_PERKFLAWS_P8},  // 60
    {"mt7_gcActionModificationPFSwitch", EC_GEAR_PERKFLAWS_P9},  // 61
    {"mt7_gcActionModificationPFSwitch", EC_GEAR_PERKFLAWS_P10},  // 62
    {"mt7_gcActionModificationPFSwitch", EC_GEAR_PERKFLAWS_P11},  // 63
    {"mt7_gcActionModificationPFSwitch", EC_GEAR_PERKFLAWS_F1},  // 64
    {"mt7_gcActionModificationPFSwitch", EC_GEAR_PERKFLAWS_F2},  // 65
    {"mt7_gcActionModificationPFSwitch", EC_GEAR_PERKFLAWS_F3},  // 66
    {"mt7_gcActionModificationPFSwitch", EC_GEAR_PERKFLAWS_F4},  // 67
    {"mt7_gcActionModificationPFSwitch", EC_GEAR_PERKFLAWS_F5},  // 68
    {"mt7_gcActionModificationPFSwitch", EC_GEAR_PERKFLAWS_F6},  // 69
    {"mt7_gcActionModificationPFSwitch", EC_GEAR_PERKFLAWS_F7},  // 70
    {"mt7_gcActionModificationPFSwitch", EC_GEAR_PERKFLAWS_F8},  // 71
    {"mt7_gcActionModificationPFSwitch", EC_GEAR_PERKFLAWS_F9},  // 72
    {"mt7_gcActionModificationPFSwitch", EC_GEAR_PERKFLAWS_F10},  // 73
    {"mt7_gcActionModificationPFSwitch", EC_GEAR_PERKFLAWS_F11},  // 74
    {"mt7_switchWeaponAction", EC_GEAR_WPN_SWITCH_SW_PROJECTILE},  // 75
    {"mt7_switchWeaponAction", EC_GEAR_WPN_SWITCH_SW_ENERGY},  // 76
    {"mt7_switchWeaponAction", EC_GEAR_WPN_SWITCH_SW_INDIRECT},  // 77
    {"mt7_switchWeaponAction", EC_GEAR_WPN_SWITCH_SW_MISSILE},  // 78
    {"mt7_gcActionWeaponSelect", EC_GEAR_WPN_PROJECTILE_LB_LB},  // 79
    {"mt7_gcActionWeaponSelect", EC_GEAR_WPN_ENERGY_LB_LB},  // 80
    {"mt7_gcActionWeaponSelect", EC_GEAR_WPN_INDIRECT_LB_LB},  // 81
    {"mt7_gcActionWeaponSelect", EC_GEAR_WPN_MISSILE_LB_LB},  // 82
    {"mt7_gcActionAmmoRanger", EC_GEAR_WPN_AMMO_RANGER},  // 83
    {"mt7_switchPerkFlawAction", EC_GEAR_PF_SWITCH_SW_PERK},  // 84
    {"mt7_switchPerkFlawAction", EC_GEAR_PF_SWITCH_SW_FLAW},  // 85
    {"mt7_gcActionPFSelect", EC_GEAR_PERK_LB_LB},  // 86
    {"mt7_gcActionPFSelect", EC_GEAR_FLAW_LB_LB},  // 87
    {"mt7_gcActionPFRanger", EC_GEAR_PF_RATING_RANGER},  // 88
    {"mt7_uimActionLowNewPilot", EC_LOW_NEW_PILOT_BTN},  // 89
    {"mt7_uimActionLowRegisterPilot", EC_LOW_REGISTER_PILOT_BTN},  // 90
    {"mt7_uimActionLowDeletePilot", EC_LOW_DELETE_PILOT_BTN},  // 91
    {"mt7_uimActionLowHistoricalGame", EC_LOW_HIST_GAME_BTN},  // 92
    {"mt7_uimActionLowLoadGame", EC_LOW_LOAD_GAME_BTN},  // 93
    {"mt7_uimActionLowGameEx", EC_LOW_NEW_GAME_BTN},  // 94
    {"mt7_uimActionLowGameEx", EC_LOW_CONTINUE_BTN},  // 95
    {"mt7_uimActionLaunch", EC_LOW_LAUNCH_BTN},  // 96
    {"mt7_uimActionLowLeaveDebriefReplay", EC_LOW_DBRF_REPLAY_BTN},  // 97
    {"mt7_uimActionLowLeaveDebriefSaveGame", EC_LOW_DBRF_CONTINUE_BTN},  // 98
    {"mt7_uimActionLowLeaveDebriefResume", EC_LOW_DBRF_RESUME_BTN},  // 99
    {"mt7_uimActionRestart", EC_LOW_DBRF_MAIN_BTN},  // 100
    {"mt7_uimActionLowSquadDetail", EC_LOW_SQUAD_BTN},  // 101
    {"mt7_uimActionEnterGearConstruction", EC_LOW_GEAR_BTN},  // 102
    {"mt7_uimActionIAEnterGearConstruction", EC_LOW_IA_GEAR_BTN},  // 103
    {"mt7_uimAction", EC_LOW_CHANGE_PILOT_BTN},  // 104
    {"mt7_uimAction", EC_LOW_ACCEPT_PILOT_BTN},  // 105
    {"mt7_uimActionLow_gcModify", EC_LOW_MODIFY_ITEM_BTN},  // 106
    {"mt7_uimActionLowDeleteGear", EC_LOW_DELETE_GEAR_BTN},  // 107
    {"mt7_gcActionLowRemoveWeapon", EC_LOW_REMOVE_WEAPON_BTN},  // 108
    {"mt7_gcActionLowRemovePF", EC_LOW_REMOVE_PERKFLAW_BTN},  // 109
    {"mt7_uimActionLowAcceptGear", EC_LOW_ACCEPT_GEAR_BTN},  // 110
    {"mt7_uimActionLowAcceptStructureStats", EC_LOW_ACCEPT_STRUCTURE_BTN},  // 111
    {"mt7_uimActionLowAcceptHardPoints", EC_LOW_ACCEPT_WEAPONS_BTN},  // 112
    {"mt7_uimActionLowAcceptStructurePF", EC_LOW_ACCEPT_PERKFLAWS_BTN},  // 113
    {"mt7_uimActionLowAcceptStructurePF", EC_LOW_ACCEPT_SOUND_BTN},  // 114
    {"mt7_uimActionLowAcceptStructurePF", EC_LOW_ACCEPT_GRAPHICS_BTN},  // 115
    {"mt7_uimActionLowAcceptSquad", EC_LOW_ACCEPT_SQUAD_BTN},  // 116
    {"mt7_uimActionLaunchTraining", EC_LOW_LAUNCH_TRAINING_BTN},  // 117
    {"mt7_uimActionLaunchPast", EC_LOW_LAUNCH_PAST_BTN},  // 118
    {"mt7_uimActionLaunchInstantAction", EC_LOW_LAUNCH_IA_BTN},  // 119
    {"mt7_uimActionLaunchHistorical", EC_LOW_LAUNCH_HIST_BTN},  // 120
    {"mt7_uimActionLowLeaveDebriefTraining", EC_LOW_DBRF_TRAINING_BTN},  // 121
    {"mt7_uimActionLowLeaveDebriefHistorical", EC_LOW_DBRF_HIST_BTN},  // 122
    {"mt7_uimActionLowLeaveDebriefPast", EC_LOW_DBRF_PAST_BTN},  // 123
    {"mt7_uimActionLowLeaveDebriefInstantAction", EC_LOW_DBRF_IA_BTN},  // 124
    {"mt7_uimActionLowLeaveDebriefMultiplayer", EC_LOW_DBRF_MULTIPLAYER_BTN},  // 125
    {"mt7_msnSelectMission", EC_MISSIONS_PAST_LB},  // 126
    {"mt7_msnSelectTraining", EC_MISSIONS_TRAINING_LB},  // 127
    {"mt7_msnSelectHistorical", EC_MISSIONS_HISTORICAL_LB},  // 128
    {"ovu_Action", EC_IA_TIME_OF_DAY_RANGER},  // 129
    {"ovu_Action", EC_IA_WEATHER_RANGER},  // 130
    {"ovu_Action", EC_IA_VIEW_DISTANCE_RANGER},  // 131
    {"mt7_iaActionNFireTeamRanger", EC_IA_FIRE_TEAMS_RANGER},  // 132
    {"ovu_Action", EC_IA_DIFFICULTY_RANGER},  // 133
    {"mt7_iaActionPilotSwitch", EC_IA_PILOT_0_SW},  // 134
    {"mt7_uimAction_iaTriGearChassis", EC_IA_PILOT_0_SW_CHASSIS},  // 135
    {"mt7_uimAction_iaTriGearVariant", EC_IA_PILOT_0_SW_VARIANT},  // 136
    {"mt7_iaActionPilotSwitch", EC_IA_PILOT_1_SW},  // 137
    {"mt7_uimAction_iaTriGearChassis", EC_IA_PILOT_1_SW_CHASSIS},  // 138
    {"mt7_uimAction_iaTriGearVariant", EC_IA_PILOT_1_SW_VARIANT},  // 139
    {"mt7_iaActionPilotSwitch", EC_IA_PILOT_2_SW},  // 140
    {"mt7_uimAction_iaTriGearChassis", EC_IA_PILOT_2_SW_CHASSIS},  // 141
    {"mt7_uimAction_iaTriGearVariant", EC_IA_PILOT_2_SW_VARIANT},  // 142
    {"mt7_iaActionPilotSwitch", EC_IA_PILOT_3_SW},  // 143
    {"mt7_uimAction_iaTriGearChassis", EC_IA_PILOT_3_SW_CHASSIS},  // 144
    {"mt7_uimAction_iaTriGearVariant", EC_IA_PILOT_3_SW_VARIANT},  // 145
    {"mt7_iaActionPilotSwitch", EC_IA_PILOT_4_SW},  // 146
    {"mt7_uimAction_iaTriGearChassis", EC_IA_PILOT_4_SW_CHASSIS},  // 147
    {"mt7_uimAction_iaTriGearVariant", EC_IA_PILOT_4_SW_VARIANT},  // 148
    {"mt7_iaActionPilotSwitch", EC_IA_ENEMY_1_SW},  // 149
    {"mt7_uimAction_iaTriGearChassis", EC_IA_ENEMY_1_SW_CHASSIS},  // 150
    {"mt7_uimAction_iaTriGearVariant", EC_IA_ENEMY_1_SW_VARIANT},  // 151
    {"mt7_iaActionPilotSwitch", EC_IA_ENEMY_2_SW},  // 152
    {"mt7_uimAction_iaTriGearChassis", EC_IA_ENEMY_2_SW_CHASSIS},  // 153
    {"mt7_uimAction_iaTriGearVariant", EC_IA_ENEMY_2_SW_VARIANT},  // 154
    {"mt7_iaActionPilotSwitch", EC_IA_ENEMY_3_SW},  // 155
    {"mt7_uimAction_iaTriGearChassis", EC_IA_ENEMY_3_SW_CHASSIS},  // 156
    {"mt7_uimAction_iaTriGearVariant", EC_IA_ENEMY_3_SW_VARIANT},  // 157
    {"mt7_iaActionPilotSwitch", EC_IA_ENEMY_4_SW},  // 158
    {"mt7_uimAction_iaTriGearChassis", EC_IA_ENEMY_4_SW_CHASSIS},  // 159
    {"mt7_uimAction_iaTriGearVariant", EC_IA_ENEMY_4_SW_VARIANT},  // 160
    {"mt7_iaActionPilotSwitch", EC_IA_ENEMY_5_SW},  // 161
    {"mt7_uimAction_iaTriGearChassis", EC_IA_ENEMY_5_SW_CHASSIS},  // 162
    {"mt7_uimAction_iaTriGearVariant", EC_IA_ENEMY_5_SW_VARIANT},  // 163
    {"mt7_iaActionSquadSelect", EC_IA_PILOT_S0_SW},  // 164
    {"mt7_iaActionSquadSelect", EC_IA_PILOT_S1_SW},  // 165
    {"mt7_iaActionSquadSelect", EC_IA_PILOT_S2_SW},  // 166
    {"mt7_iaActionSquadSelect", EC_IA_PILOT_S3_SW},  // 167
    {"mt7_iaActionSquadSelect", EC_IA_PILOT_S4_SW},  // 168
    {"mt7_iaActionSquadSelect", EC_IA_ENEMY_S1_SW},  // 169
    {"mt7_iaActionSquadSelect", EC_IA_ENEMY_S2_SW},  // 170
    {"mt7_iaActionSquadSelect", EC_IA_ENEMY_S3_SW},  // 171
    {"mt7_iaActionSquadSelect", EC_IA_ENEMY_S4_SW},  // 172
    {"mt7_iaActionSquadSelect", EC_IA_ENEMY_S5_SW},  // 173
    {"mt7_iaActionMissionSelect", EC_IA_MISSION_LB},  // 174
    {"mt7_iaActionSelectTerrain", EC_IA_TERRAIN_LB},  // 175
    {"mt7_ActionPilotSelect", EC_PILOT_POPUPLIST_PL_PILOT},  // 176
    {"mt7_btnStopBriefVideo", EC_LN_BRF_VIDEO_CONTROLLER_STOP},  // 177
    {"mt7_btnPlayBriefVideo", EC_LN_BRF_VIDEO_CONTROLLER_PLAY},  // 178
    {"mt7_ActionPilotModificationSwitch", EC_PILOT_0_SW},  // 179
    {"mt7_uimAction_triGearChassis", EC_PILOT_0_SW_CHASSIS},  // 180
    {"mt7_uimAction_triGearVariant", EC_PILOT_0_SW_VARIANT},  // 181
    {"mt7_ActionPilotModificationSwitch", EC_PILOT_1_SW},  // 182
    {"mt7_uimAction_triPilotList", EC_PILOT_1_SW_IMAGE},  // 183
    {"mt7_uimAction_triGearChassis", EC_PILOT_1_SW_CHASSIS},  // 184
    {"mt7_uimAction_triGearVariant", EC_PILOT_1_SW_VARIANT},  // 185
    {"mt7_ActionPilotModificationSwitch", EC_PILOT_2_SW},  // 186
    {"mt7_uimAction_triPilotList", EC_PILOT_2_SW_IMAGE},  // 187
    {"mt7_uimAction_triGearChassis", EC_PILOT_2_SW_CHASSIS},  // 188
    {"mt7_uimAction_triGearVariant", EC_PILOT_2_SW_VARIANT},  // 189
    {"mt7_ActionPilotModificationSwitch", EC_PILOT_3_SW},  // 190
    {"mt7_uimAction_triPilotList", EC_PILOT_3_SW_IMAGE},  // 191
    {"mt7_uimAction_triGearChassis", EC_PILOT_3_SW_CHASSIS},  // 192
    {"mt7_uimAction_triGearVariant", EC_PILOT_3_SW_VARIANT},  // 193
    {"mt7_ActionPilotModificationSwitch", EC_PILOT_4_SW},  // 194
    {"mt7_uimAction_triPilotList", EC_PILOT_4_SW_IMAGE},  // 195
    {"mt7_uimAction_triGearChassis", EC_PILOT_4_SW_CHASSIS},  // 196
    {"mt7_uimAction_triGearVariant", EC_PILOT_4_SW_VARIANT},  // 197
    {"mt7_ActionPilotModificationSwitch", EC_R_PILOT_1_SW},  // 198
    {"mt7_uimAction_triPilotList", EC_R_PILOT_1_SW_IMAGE},  // 199
    {"mt7_uimAction_triGearChassis", EC_R_PILOT_1_SW_CHASSIS},  // 200
    {"mt7_uimAction_triGearVariant", EC_R_PILOT_1_SW_VARIANT},  // 201
    {"mt7_ActionPilotModificationSwitch", EC_R_PILOT_2_SW},  // 202
    {"mt7_uimAction_triPilotList", EC_R_PILOT_2_SW_IMAGE},  // 203
    {"mt7_uimAction_triGearChassis", EC_R_PILOT_2_SW_CHASSIS},  // 204
    {"mt7_uimAction_triGearVariant", EC_R_PILOT_2_SW_VARIANT},  // 205
    {"mt7_ActionPilotModificationSwitch", EC_R_PILOT_3_SW},  // 206
    {"mt7_uimAction_triPilotList", EC_R_PILOT_3_SW_IMAGE},  // 207
    {"mt7_uimAction_triGearChassis", EC_R_PILOT_3_SW_CHASSIS},  // 208
    {"mt7_uimAction_triGearVariant", EC_R_PILOT_3_SW_VARIANT},  // 209
    {"mt7_ActionPilotModificationSwitch", EC_R_PILOT_4_SW},  // 210
    {"mt7_uimAction_triPilotList", EC_R_PILOT_4_SW_IMAGE},  // 211
    {"mt7_uimAction_triGearChassis", EC_R_PILOT_4_SW_CHASSIS},  // 212
    {"mt7_uimAction_triGearVariant", EC_R_PILOT_4_SW_VARIANT},  // 213
    {"mt7_ActionPilotModificationSwitch", EC_R_PILOT_5_SW},  // 214
    {"mt7_uimAction_triPilotList", EC_R_PILOT_5_SW_IMAGE},  // 215
    {"mt7_uimAction_triGearChassis", EC_R_PILOT_5_SW_CHASSIS},  // 216
    {"mt7_uimAction_triGearVariant", EC_R_PILOT_5_SW_VARIANT},  // 217
    {"mt7_ActionPilotModificationSwitch", EC_R_PILOT_6_SW},  // 218
    {"mt7_uimAction_triPilotList", EC_R_PILOT_6_SW_IMAGE},  // 219
    {"mt7_uimAction_triGearChassis", EC_R_PILOT_6_SW_CHASSIS},  // 220
    {"mt7_uimAction_triGearVariant", EC_R_PILOT_6_SW_VARIANT},  // 221
    {"mt7_ActionPilotModificationSwitch", EC_R_PILOT_7_SW},  // 222
    {"mt7_uimAction_triPilotList", EC_R_PILOT_7_SW_IMAGE},  // 223
    {"mt7_uimAction_triGearChassis", EC_R_PILOT_7_SW_CHASSIS},  // 224
    {"mt7_uimAction_triGearVariant", EC_R_PILOT_7_SW_VARIANT},  // 225
    {"mt7_ActionPilotModificationSwitch", EC_R_PILOT_8_SW},  // 226
    {"mt7_uimAction_triPilotList", EC_R_PILOT_8_SW_IMAGE},  // 227
    {"mt7_uimAction_triGearChassis", EC_R_PILOT_8_SW_CHASSIS},  // 228
    {"mt7_uimAction_triGearVariant", EC_R_PILOT_8_SW_VARIANT},  // 229
    {"mt7_ActionPilotModificationSwitch", EC_R_PILOT_9_SW},  // 230
    {"mt7_uimAction_triPilotList", EC_R_PILOT_9_SW_IMAGE},  // 231
    {"mt7_uimAction_triGearChassis", EC_R_PILOT_9_SW_CHASSIS},  // 232
    {"mt7_uimAction_triGearVariant", EC_R_PILOT_9_SW_VARIANT},  // 233
    {"mt7_ActionPilotModificationSwitch", EC_R_PILOT_10_SW},  // 234
    {"mt7_uimAction_triPilotList", EC_R_PILOT_10_SW_IMAGE},  // 235
    {"mt7_uimAction_triGearChassis", EC_R_PILOT_10_SW_CHASSIS},  // 236
    {"mt7_uimAction_triGearVariant", EC_R_PILOT_10_SW_VARIANT},  // 237
    {"mt7_ActionSquadSelect", EC_R_PILOT_S_1_SW},  // 238
    {"mt7_ActionSquadSelect", EC_R_PILOT_S_2_SW},  // 239
    {"mt7_ActionSquadSelect", EC_R_PILOT_S_3_SW},  // 240
    {"mt7_ActionSquadSelect", EC_R_PILOT_S_4_SW},  // 241
    {"mt7_ActionSquadSelect", EC_R_PILOT_S_5_SW},  // 242
    {"mt7_ActionSquadSelect", EC_R_PILOT_S_6_SW},  // 243
    {"mt7_ActionSquadSelect", EC_R_PILOT_S_7_SW},  // 244
    {"mt7_ActionSquadSelect", EC_R_PILOT_S_8_SW},  // 245
    {"mt7_ActionSquadSelect", EC_R_PILOT_S_9_SW},  // 246
    {"mt7_ActionSquadSelect", EC_R_PILOT_S_10_SW},  // 247
    {"mt7_uimActionLowDeletePilotOk", EC_DLG_DELETE_PILOT_PANE_YES},  // 248
    {"mt7_uimActionBack", EC_DLG_DELETE_PILOT_PANE_NO},  // 249
    {"mt7_uimActionLowDeleteGearOk", EC_DLG_DELETE_GEAR_PANE_YES},  // 250
    {"mt7_uimActionBack", EC_DLG_DELETE_GEAR_PANE_NO},  // 251
    {"mt7_uimActionBack", EC_DLG_INVALID_WPN_PANE_OK},  // 252
    {"mt7_uimActionBack", EC_DLG_INVALID_HP_PANE_OK},  // 253
    {"mt7_uimActionBack", EC_DLG_CHARACTER_EXISTS_PANE_OK},  // 254
    {"mt7_uimActionBack", EC_DLG_EXCEED_MAX_THREAT_PANE_OK},  // 255
    {"mt7_uimActionBack", EC_DLG_EXCEED_GEAR_MAX_THREAT_PANE_OK},  // 256
    {"mt7_uimActionBack", EC_DLG_PF_ALREADY_SELECTED_PANE_OK},  // 257
    {"mt7_uimActionBack", EC_DLG_RESERVED_NAME_PANE_OK},  // 258
    {"mt7_uimActionOverwriteVariantOk", EC_DLG_OVERWRITE_VARIANT_PANE_YES},  // 259
    {"mt7_uimActionBack", EC_DLG_OVERWRITE_VARIANT_PANE_NO},  // 260
    {"mt7_uimActionOverwriteBindingsYes", EC_DLG_OVERWRITE_BINDINGS_PANE_YES},  // 261
    {"mt7_uimActionOverwriteBindingsNo", EC_DLG_OVERWRITE_BINDINGS_PANE_NO},  // 262
    {"mt7_uimActionBack", EC_DLG_BINDINGS_ERROR_PANE_OK},  // 263
    {"mt7_uimActionOkBindingsReset", EC_DLG_BINDINGS_RESET_PANE_OK},  // 264
    {"mt7_uimActionCancelBindingsReset", EC_DLG_BINDINGS_RESET_PANE_CANCEL},  // 265
    {nullptr, -1},  // 266
    {nullptr, -1},  // 267
    {"mt7_uimActionBack", EC_DLG_PFCONFLICT_PANE_OK},  // 268
    {"mt7_uimActionBack", EC_DLG_PFALWAYSARMS_PANE_OK},  // 269
    {"mt7_uimActionBack", EC_DLG_NOZEROG_PANE_OK},  // 270
    {"mt7_uimActionBack", EC_DLG_MINSQUAD_PANE_OK},  // 271
    {"mt7_uimActionBack", EC_DLG_REQUIRED_BINDINGS_PANE_OK},  // 272
    {"mt7_uimActionBindingsKeysListBox", EC_DLG_BINDINGS_KEYS_PANE_LISTBOX},  // 273
    {"mt7_uimActionBindingsKeysOk", EC_DLG_BINDINGS_KEYS_PANE_OK},  // 274
    {"mt7_uimActionBindingsKeysCancel", EC_DLG_BINDINGS_KEYS_PANE_CANCEL},  // 275
    {"mt7_uimActionBindingsConfigListBox", EC_BINDINGS_CONFIG_WINDOW_BKGND_BINDINGSLB},  // 276
    {"mt7_uimActionBindingsConfigMainMenu", EC_BINDINGS_CONFIG_WINDOW_BKGND_MAIN_MENU},  // 277
    {"mt7_uimActionBindingsConfigAccept", EC_BINDINGS_CONFIG_WINDOW_BKGND_ACCEPT},  // 278
    {"mt7_uimActionBindingsConfigUndo", EC_BINDINGS_CONFIG_WINDOW_BKGND_UNDO},  // 279
    {"mt7_uimActionBindingsConfigClearConflict", EC_BINDINGS_CONFIG_WINDOW_BKGND_CLEAR_CONFLICT},  // 280
    {"mt7_uimActionBindingsConfigClearSelected", EC_BINDINGS_CONFIG_WINDOW_BKGND_CLEAR_SELECTED},  // 281
    {"mt7_uimActionBindingsConfigClearAll", EC_BINDINGS_CONFIG_WINDOW_BKGND_CLEAR_ALL},  // 282
    {"mt7_uimActionBindingsConfigResetDefault", EC_BINDINGS_CONFIG_WINDOW_BKGND_RESET_DEFAULT},  // 283
    {"mt7_uimActionBindingsConfigBindingsKeys", EC_BINDINGS_CONFIG_WINDOW_BKGND_BINDINGS_KEYS},  // 284
    {"mt7_uimActionBindingsConfigLoad", EC_BINDINGS_CONFIG_WINDOW_BKGND_LOAD},  // 285
    {"mt7_uimActionBindingsConfigSave", EC_BINDINGS_CONFIG_WINDOW_BKGND_SAVE},  // 286
    {nullptr, -1},  // 287
    {nullptr, -1},  // 288
    {"mt7_uimActionBindingsConfigSensitivity", EC_BINDINGS_CONFIG_WINDOW_BKGND_SENSITIVITY_RANGER},  // 289
    {"mt7_uimActionBindingsConfigBindSwitch", EC_BINDINGS_CONFIG_WINDOW_BKGND_BIND_SWITCH_BIND},  // 290
    {"mt7_uimActionBindingsConfigInvertMouseY", EC_BINDINGS_CONFIG_WINDOW_BKGND_INVERT_MOUSE_Y},  // 291
    {"mt7_uimActionBindingsConfigInvertSwitch", EC_BINDINGS_CONFIG_WINDOW_BKGND_INVERT_SWITCH_INVERT},  // 292
    {"mt7_uimActionBindingsConfigMovement", EC_BINDINGS_CONFIG_WINDOW_BKGND_MOVEMENT},  // 293
    {"mt7_uimActionBindingsConfigTargetingHud", EC_BINDINGS_CONFIG_WINDOW_BKGND_TARGETING_HUD},  // 294
    {"mt7_uimActionBindingsConfigSquadNet", EC_BINDINGS_CONFIG_WINDOW_BKGND_SQUAD_NETWORK},  // 295
    {"mt7_uimActionBindingsConfigMisc", EC_BINDINGS_CONFIG_WINDOW_BKGND_MISC},  // 296
    {"mt7_uimActionLoadWindowListBox", EC_LOAD_WINDOW_BKGND_LISTBOX},  // 297
    {"mt7_uimActionLoadWindowLoad", EC_LOAD_WINDOW_BKGND_LOAD},  // 298
    {"mt7_uimActionLoadWindowCancel", EC_LOAD_WINDOW_BKGND_CANCEL},  // 299
    {nullptr, -1},  // 300
    {"mt7_uimActionSaveBindingsListBox", EC_SAVE_BINDINGS_BKGND_LISTBOX},  // 301
    {"mt7_uimActionSaveBindingsSave", EC_SAVE_BINDINGS_BKGND_SAVE},  // 302
    {"mt7_uimActionSaveBindingsCancel", EC_SAVE_BINDINGS_BKGND_CANCEL},  // 303
    {"mt7_uimActionSoundMusic", EC_ESCAPE_SOUND_WINDOW_BKGND_MUSIC_RANGER},  // 304
    {"mt7_uimActionSoundDialog", EC_ESCAPE_SOUND_WINDOW_BKGND_DIALOG_RANGER},  // 305
    {"mt7_uimActionSoundEffects", EC_ESCAPE_SOUND_WINDOW_BKGND_EFFECTS_RANGER},  // 306
    {"mt7_uimActionSoundShellVolume", EC_ESCAPE_SOUND_WINDOW_BKGND_SHELL_VOLUME_RANGER},  // 307
    {"mt7_uimActionSoundAccept", EC_ESCAPE_SOUND_WINDOW_BKGND_ACCEPT},  // 308
    {"mt7_uimActionSoundCancel", EC_ESCAPE_SOUND_WINDOW_BKGND_CANCEL},  // 309
    {"mt7_uimActionGraphicsParticles", EC_ESCAPE_GRAPHICS_WINDOW_BKGND_PARTICLES_RANGER},  // 310
    {"mt7_uimActionGraphicsShadows", EC_ESCAPE_GRAPHICS_WINDOW_BKGND_SHADOWS_RANGER},  // 311
    {"mt7_uimActionGraphicsSpecularLighting", EC_ESCAPE_GRAPHICS_WINDOW_BKGND_DYNAMIC_LIGHTING_RANGER},  // 312
    {"mt7_uimActionGraphicsDetailTexture", EC_ESCAPE_GRAPHICS_WINDOW_BKGND_DETAIL_TEXTURE_RANGER},  // 313
    {"mt7_uimActionGraphicsTrilinearFiltering", EC_ESCAPE_GRAPHICS_WINDOW_BKGND_TRILINEAR_FILTERING_RANGER},  // 314
    {"mt7_uimActionGraphicsAccept", EC_ESCAPE_GRAPHICS_WINDOW_BKGND_ACCEPT},  // 315
    {"mt7_uimActionGraphicsCancel", EC_ESCAPE_GRAPHICS_WINDOW_BKGND_CANCEL},  // 316
    {"mt7_uimActionGraphicsRunProfiler", EC_ESCAPE_GRAPHICS_WINDOW_BKGND_RUN_PROFILER_DROPDOWN},  // 317
    {"mt7_uimActionGraphicsScreenResolution", EC_ESCAPE_GRAPHICS_WINDOW_BKGND_SCREEN_RESOLUTION_DROPDOWN},  // 318
};

// Finds the id of the window that contains a control by comparing the first part of the control's
// path with each window name. Returns -1 when there is no answer. Example: id 6 is
// "escape.bkgnd.splash", its first part is "escape", and the result is 3. Each call scans the
// table from the start and keeps nothing, so a caller that needs the answer often may want to
// store it.
int mt7_ControlWindow(int control)
{
    // The range is tested first so that the table is not indexed outside its bounds. The -1 of an
    // unused action slot ends here, and so do the empty control rows 496 to 499, which have no
    // string.
    if (control < 0 || control >= ECONTROL_COUNT || !g_Control_LDL[control].string())
        return -1;
    // Points into the table's own string, so it must be neither changed nor freed.
    const char *path = g_Control_LDL[control].string();
    // Length of the part before the first dot: 6 for "escape.bkgnd.splash" and 19 for
    // "back_character_scrn.back". For a path without a dot, strcspn gives the whole length, so the
    // path would be compared as a plain window name.
    size_t first = std::strcspn(path, ".");
    // A full scan is needed because the two tables are not in the same order: "movie" is window 4
    // and "escape" window 3, yet the "movie" control comes before the "escape" ones, and the
    // "dlg_bindings_error" controls come after those of "bindings_config_window".
    for (int w = 0; w < EWINDOW_COUNT; ++w) {
        // Window 204 is an empty row without a string, and strlen must not be given a null
        // pointer, hence the test of name before its use.
        const char *name = g_Window_LDL[w].string();
        // Both tests matter. strncmp alone accepts a longer name with the same beginning: for
        // "character_listbox.lb_name" it would stop at "character_listbox_title" in row 17, before
        // the right window in row 18. The length test rules that out, and strncmp is used rather
        // than strcmp because the path goes on after the window part.
        if (name && std::strlen(name) == first && std::strncmp(name, path, first) == 0)
            return w;
    }
    // A path whose first part is no known window gives the same -1 as a bad id, so the caller
    // cannot tell the two apart. A window name changed in g_Window_LDL must be changed in the
    // control paths as well, or its controls end up here.
    return -1;
}
