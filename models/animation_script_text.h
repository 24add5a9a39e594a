// The text form of animation scripts: the keyword file with its state,
// animation and control sections, the initial state and the transitions of
// each source state, read into the script records (names resolved to
// numbers). A structural error refuses the script: false, with the log line
// of Animation_Script_Refuse naming the failed condition, and the script
// left empty. One thread at a time (the reader's lexer is its own).
#pragma once

#include "models/animation_script.h"

bool Read_Text_Animation_Script(const char *path, ANIMATION_SCRIPT &script);
