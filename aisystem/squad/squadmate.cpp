#include "aisystem/squad/squadmate.h"

SquadMate_Dialog_Manager *Global_Dialog_Manager = nullptr;
