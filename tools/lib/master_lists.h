// Writers of the simulation's master lists, "mstrgear.bin" (the tokenised
// definitions of every gear, by chassis index) and "mstrwpns.bin" (the
// weapon definition records, by weapon geometry file), from the game catalogue,
// so that the gear records of the front end name the same chassis and
// weapons. Both files share one envelope: a CRC-32, the content's length
// N, then the content; the CRC covers N and all but the last four content
// bytes.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

struct Catalogue;
struct Cat_Chassis;
struct Cat_Weapon;
struct Entity_Definition;

typedef std::vector<uint8_t> Bytes;

// The envelope around `content`.
Bytes Master_List_Envelope(const Bytes &content);

// Gear list content: the skipped blocks (the simulation passes over them),
// then the gear records, each size-prefixed.
Bytes Gear_Master_List(const std::vector<Bytes> &skipped, const std::vector<Bytes> &gears);

// Weapon list content: the count, the offsets of the records (counted from
// the length field of the file), then the records.
Bytes Weapon_Master_List(const std::vector<Bytes> &weapons);

// The weapon definition records of the catalogue's weapons in weapons.cat
// order, each with its first geometry's model. False (with a message) for a
// weapon of an unknown family or a definition the game would refuse.
bool Catalogue_Weapon_Records(const Catalogue &catalogue, std::vector<Bytes> *out, std::string *error);

// The weapon master list's records: one for each weapon geometry file of
// the catalogue, in the order of its file list, each the record of the
// first weapon drawn with that file. The front end's gear records name a
// weapon by the 1-based index of its geometry file in that list, and the
// simulation takes that entry of the master list. False (with a message)
// as Catalogue_Weapon_Records.
bool Catalogue_Master_Weapon_Records(const Catalogue &catalogue, std::vector<Bytes> *out, std::string *error);

// The text definitions of every weapon geometry file of the catalogue, by
// file name (the file a unit definition names for that weapon).
bool Catalogue_Weapon_Texts(const Catalogue &catalogue, std::vector<std::pair<std::string, std::string>> *out,
                            std::string *error);

// The master-list numbers of the catalogue's weapons: weapon i (from 0, in
// weapons.cat order) is buffer i of the weapon master list.
int Catalogue_Weapon_Number(const Catalogue &catalogue, const std::string &code);

// Renumbers a definition's weapons for the weapon master list (by their
// geometry files) instead of a world's weapon table (by weapon number).
// False (with a message) for a weapon file the catalogue does not list.
bool Number_Weapons_By_Master_List(const Catalogue &catalogue, Entity_Definition *d, std::string *error);

// A chassis's unit definition with its model and its cockpit model
// (Cat_Cockpit_Model) as the second level, its first variant's weapons,
// statistics and detection values, and the variant's ECM and counter-ECM
// ratings in its perks. False (with a message) for a weapon or hard point
// the game does not know, or a rating beyond 7.
bool Chassis_Definition(const Catalogue &catalogue, const Cat_Chassis &chassis, Entity_Definition *out,
                        std::string *error);

// A unit of units.cat: its definition as a chassis's; a legged unit plays
// its kind's animations, fitted to its model by animfit under its own file
// name.
bool Unit_Definition(const Catalogue &catalogue, const Cat_Chassis &unit, Entity_Definition *out,
                     std::string *error);

// The weapons range's gear for a catalogue weapon: the first chassis
// carrying that weapon alone, on the first hard point of its first
// geometry, so that each weapon can be tried on a gear of its own. Written
// as objects/<Range_Gear_File>. False (with a message) for a weapon
// without a geometry.
bool Range_Gear_Definition(const Catalogue &catalogue, const Cat_Weapon &weapon, Entity_Definition *out,
                           std::string *error);
// "r" and the weapon's code in lower case ("rllc" for LLC).
std::string Range_Gear_File(const Cat_Weapon &weapon);

// A walking chassis sealed for space, for the gears of the space worlds:
// its definition with the bit of the second perk word that keeps its pilot
// alive in vacuum (a gear without it is hurt every frame there). Written
// as objects/<Sealed_Gear_File>. False (with a message) for a chassis that
// does not walk or whose definition cannot be made.
bool Sealed_Gear_Definition(const Catalogue &catalogue, const Cat_Chassis &chassis, Entity_Definition *out,
                            std::string *error);
// "v" and the chassis's file ("vwarden").
std::string Sealed_Gear_File(const Cat_Chassis &chassis);

// The target panel names a unit by its definition's "Targeting_ID:", a
// number of objects/targetid.txt. The catalogue's chassis take the numbers
// from CATALOGUE_TARGET_ID_BASE in chassis.cat order and the units of
// units.cat the numbers after them, each named by its catalogue name; a
// copy of a chassis (a range or a sealed gear) keeps its chassis's number.
// -1 for a file no chassis or unit has.
constexpr int CATALOGUE_TARGET_ID_BASE = 1000;
int Catalogue_Target_Id(const Catalogue &catalogue, const std::string &file);

// objects/targetid.txt: the lines of `source` (the head-up display's words
// and the scenery's names) followed by a "N:name" line for each chassis and
// unit of the catalogue. False (with a message) when a line of `source`
// takes a number of the catalogue's, or the catalogue's run past the
// highest number the game reads.
bool Catalogue_Target_Id_Text(const Catalogue &catalogue, const std::string &source, std::string *out,
                              std::string *error);
