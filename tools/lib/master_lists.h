// Writers of the simulation's master lists, "mstrgear.bin" (the tokenised
// definitions of every gear, by chassis index) and "mstrwpns.bin" (the
// weapon definition records, by weapon number), from the game catalogue,
// so that the gear records of the front end name the same chassis and
// weapons. Both files share one envelope: a CRC-32, the content's length
// N, then the content; the CRC covers N and all but the last four content
// bytes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct Catalogue;
struct Cat_Chassis;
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

// A weapon definition record: its weapon-type token, its geometry file,
// then its full load, range and damage as 32-bit words.
Bytes Weapon_Record(int type, const std::string &geometry, int rounds, int range, int damage);

// The master-list numbers of the catalogue's weapons: weapon i (from 0, in
// catalogue order) is buffer i of the weapon master list.
int Catalogue_Weapon_Number(const Catalogue &catalogue, const std::string &code);

// A chassis's unit definition with its first variant's weapons, statistics
// and detection values. False (with a message) for a weapon or hard point
// the game does not know.
bool Chassis_Definition(const Catalogue &catalogue, const Cat_Chassis &chassis, Entity_Definition *out,
                        std::string *error);
