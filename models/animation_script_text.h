// The text form of animation scripts: the keyword file with its state,
// animation and control sections, the initial state and the transitions of
// each source state, read into the script records (names resolved to
// numbers). A structural error ends the program with a message naming the
// failed condition, as every script error does. One thread at a time (the
// reader's lexer is its own).
#pragma once

#include "models/animation_script.h"

void Read_Text_Animation_Script(const char *path, ANIMATION_SCRIPT &script);
