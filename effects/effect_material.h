// The materials the scene effects draw with: a FACE_MATERIAL naming one
// texture (in both of its texture-name fields). The caller owns the one
// reference it comes with. Main thread only.
#pragma once

class FACE_MATERIAL;

// The texture sheet of bolts, flashes, splashes, sparks and rings.
extern const char EFFECT_TEXTURE[];

// A new material for `texture` (cut to the name fields' room).
FACE_MATERIAL *Make_Effect_Material(const char *texture);
