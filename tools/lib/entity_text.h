// Reader of the text unit definitions our data ships (the form
// Write_Entity_Text writes), for the tools that carry a definition in its
// tokenised form: geometry, levels of detail, animations, script,
// targeting id, detail and damage maps, parts, sounds and damages. Hard
// points, statistics and detection belong to the chassis, whose records
// come from the catalogue.
#pragma once

#include <string>

struct Entity_Definition;

// False (with a message) for a block the reader does not take.
bool Read_Entity_Text(const std::string &text, Entity_Definition *out, std::string *error);
