// The save-file scrambler: a keyed XOR over a whole record, used for the
// save games and the binary gear variant files. morvat_buildkey loads the
// working key from a key string (its first 14 bytes); the next
// morvat_encrypt or morvat_decrypt that has work to do scrambles the buffer
// in place and wipes the key, so every pass needs its own morvat_buildkey.
// Both directions are the same operation. One working key for the module:
// the shell's main thread only.
#pragma once

extern "C" {
void morvat_buildkey(const char *key);
char *morvat_encrypt(char *data, int length);
char *morvat_decrypt(char *data, int length);
}

// The fixed key strings of the three scrambled file kinds. Files written
// with one can only be read back with the same bytes, so they never change.
// Only the first 14 bytes of each take part.
extern const char kCampaignSaveKey[14];
extern const char kInstantActionSaveKey[14];
extern const char kGearVariantKey[15];
