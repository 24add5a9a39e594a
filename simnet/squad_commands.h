// The squad commands a captain gives his teammates in a network game: the
// command byte of the SC packet, which each receiver spells out from the
// squad texts (netsquad.txt, one line per command). The HUD's command menus
// and the tactical map send them, the session reads them: each code is
// named here, once.
#pragma once

enum Squad_Command : int {
    SQUAD_COMMAND_REGROUP = 0,          // "form up on me"
    SQUAD_COMMAND_CHECKPOINT = 1,       // to the check point of the parameter's index
    SQUAD_COMMAND_ATTACK_TARGET = 2,    // the unit of the parameter's object id
    SQUAD_COMMAND_ATTACK = 3,           // the target the captain or the teammate has
    SQUAD_COMMAND_ENGAGE = 4,           // rules of engagement 0 to 2: fire at will, return fire, hold fire
    SQUAD_COMMAND_HOLD = 7,             // hold ground
    SQUAD_COMMAND_DEFEND_TARGET = 8,    // the unit of the parameter's object id
    SQUAD_COMMAND_DEFEND = 9,
    SQUAD_COMMAND_LAST = SQUAD_COMMAND_DEFEND,
};
