// The small articulated model of the mesh readers' tests (a body with an
// arm and a collision node) as a SIX text file; the readers' tests and the
// mesh fuzz target share it.
#pragma once

const char MODEL_SIX_TEXT[] = R"(; the small model: a body with an arm and a collision node
long 5 2 3 ; version, materials, objects
long 0 ; flags
float 0 0 0 1 0 0 1 1 1 0 ; red
string ;
long 0
long 0
float 0 0 0 0 0 1 1 1 1 0 ; blue
string ;
long 0
long 0
string body
word 0 FFFF 1
float 1 0 0 0 0 1 0 0 0 0 1 0 0 0 0 1
word 8 8 6 2 0
float -1 -1 -1
float 1 -1 -1
float -1 1 -1
float 1 1 -1
float -1 -1 1
float 1 -1 1
float -1 1 1
float 1 1 1
float -1 0 0
float 1 0 0
float 0 -1 0
float 0 1 0
float 0 0 -1
float 0 0 1
float 0 0 1
float 0 0 1
float 0 0
float 1 0
float 1 1
float 0 0
float 1 1
float 0 1
word 0
word 0 4 6
word 0
word 0 6 2
string arm
word 0 2 FFFF
float 1 0 0 0 0 1 0 0 0 0 1 0 2 0 0 1
word 8 8 6 2 0
float -0.5 -0.5 -0.5
float 0.5 -0.5 -0.5
float -0.5 0.5 -0.5
float 0.5 0.5 -0.5
float -0.5 -0.5 0.5
float 0.5 -0.5 0.5
float -0.5 0.5 0.5
float 0.5 0.5 0.5
float -1 0 0
float 1 0 0
float 0 -1 0
float 0 1 0
float 0 0 -1
float 0 0 1
float 0 0 1
float 0 0 1
float 0 0
float 1 0
float 1 1
float 0 0
float 1 1
float 0 1
word 1
word 1 3 7
word 1
word 1 7 5
string hull_COL
word 0 FFFF FFFF
float 1 0 0 0 0 1 0 0 0 0 1 0 0 1 0 1
word 0 0 0 0 0
)";
