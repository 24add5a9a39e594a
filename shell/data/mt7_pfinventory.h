// The perks and flaws a gear may carry: for each of the 45 keys (perks 0 to
// 29, flaws 30 to 44) whether it is offered, its two display names, the
// width of its value in bits and its notes. Loaded once from the item
// "PFINVTRY" and read-only afterwards. Main thread only.
#pragma once

#include <cstdio>
#include <string>

#include "common/core/tech_array.h"
#include "util/lexical.h"

class mt7_PerksFlawsInventory {
public:
    enum PF_KEY : int { PF_NONE = -1 };
    enum PF_TOKEN : int { PF_END = 0, PF_CLOSE = 1, PF_OPEN = 2, PF_FIRST_KEY = 3, PF_LAST_KEY = 47 };
    enum ERRCODE { OK = 0, NO_DATA = 1, NO_FILE = 2, BAD_TAG = 3 };

    static constexpr int LOWER_PERK = 0;
    static constexpr int UPPER_PERK = 29;
    static constexpr int LOWER_FLAW = 30;
    static constexpr int UPPER_FLAW = 44;
    static constexpr int KEY_COUNT = 45;
    // Never shown in the perk list.
    static constexpr int HIDDEN_KEY = 16;
    // "ZeroG": the gear moves without gravity (a space mission asks for it).
    static constexpr int ZERO_G_KEY = 29;

    struct pfNode {
        int key = -1;
        std::string shortName;
        std::string listName;
        int bits = 0;
        std::string notes;
    };

    mt7_PerksFlawsInventory() : m_nodes(static_cast<uint32_t>(KEY_COUNT)) {}

    ERRCODE Read(char *buf, unsigned int len);
    ERRCODE Write(FILE *file, bool text);
    ERRCODE Parse(char *body, unsigned int len);
    ERRCODE ReadBinary(char *body, unsigned int len);
    ERRCODE WriteInTextFormat(FILE *) { return OK; }
    ERRCODE WriteInBinaryFormat(FILE *file);

    // The entry of an offered key; null otherwise.
    pfNode *GetPF(int key);
    int GetVirtualPFKey(int firstKey, int position);
    int GetVirtualPFOffset(int firstKey, int key);

    static const Lexical_Token_Table<PF_TOKEN> scm_PFTokens[];
    static const char *ASSET_TYPE;
    // The keyword of a key, or null.
    static const char *KeyName(int key);

private:
    bool Visible(int key);
    tech_Array<pfNode> m_nodes;
};
