// The vehicle kinds of a world file's objects and the classes they build.
#pragma once

class Entity_Class;

// Builds the vehicle of a kind token ("Bipeded_Object" 72, "Turret_Object"
// 75, "Jeep_Object" 78 ... "Plane_NoColl" 97), read from the definition
// file `name` (text worlds), or from `definition` and `weapons` (binary
// worlds). Null for a kind that is not a vehicle. In a network game a
// gear or frame carries a gear record named after its definition.
Entity_Class *Build_Vehicle(int kind, char *name, bool player, char *definition = nullptr, char **weapons = nullptr);
// Fits a gear the world built itself (the front end's pilots and enemies)
// as Build_Vehicle fits the gears it builds: AI class and sensors while the
// AI is awake, and the fighting cockpit.
void Fit_Gear(Entity_Class *gear, bool player);
// Whether a kind token names a vehicle.
bool Is_Vehicle_Kind(int kind);
