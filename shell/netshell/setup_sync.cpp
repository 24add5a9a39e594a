// Keeping the lobby's setups, the library and the saved lists in step, and
// the way into the gear lab and back (NetShell's part of it).
#include <cstring>

#include "host/mt7_log.h"
#include "host/net/netfunc.h"
#include "shell/data/mt7_gearconstruction.h"
#include "shell/data/mt7_gearinfo.h"
#include "shell/netshell/file_lists.h"
#include "shell/netshell/lobby_globals.h"
#include "shell/netshell/netshell.h"
#include "shell/screens/mt7_shellbase.h"

namespace {

// The availability of a chassis that can be played in multiplayer.
const int kMultiPlayerChassis = 2;
// The player id the library gives a setup that is no player's.
const uint16_t kNoPlayerId = 64001;
const unsigned long kSetupButtonReleased = 3;
// A saved profile is a network player's when their names agree this far.
const size_t kProfileNameMatch = 23;

}  // namespace

void NetShell::UpdateGearInventory()
{
    ns_GameSpecs::Gears *gears = ns_GameSpecs::gears;
    if (!gears)
        return;
    gears->Free_Items();
    mt7_GearConstruction *construction = g_shellbase ? g_shellbase->GetGearConstruction() : nullptr;
    if (!construction)
        return;
    for (auto *l = construction->gearInventory.m_chassis.GetHead(); l; l = l->next) {
        const mt7_GearInventory::ChassisNode *chassis = l->element;
        if (!chassis || chassis->r != kMultiPlayerChassis)
            continue;
        gears->AddGear(chassis->name.c_str());
        for (auto *v = chassis->variants.GetHead(); v; v = v->next)
            if (!v->element.invisible)
                gears->AddVariant(v->element.name.c_str(), v->element.readOnly);
    }
}

void NetShell::UpdatePlayerSetup(nf_PlayerSetup *setup)
{
    if (!setup)
        return;
    g_playersetup = *setup;
    // The library gives the setup the local player's data; the threat values
    // in the blob are the setup's own.
    const int blobLength = setup->GetBlobLen();
    int32_t blob[2] = {setup->GetBlob()[0], setup->GetBlob()[1]};
    NETFunc::SetPlayerSetupPlayer(setup);
    std::memcpy(setup->GetBlob(), blob, sizeof blob);
    setup->SetBlobLen(blobLength);
    NETFunc::SetPlayerSetupPacket(setup);
    if (NETFunc::GetStatus() != 0 || setup->GetId() == kNoPlayerId || !m_savedPlayers)
        return;
    // The library gave the setup its own record of the player: the login he
    // is known by on the server and his network key. Kept under those, it
    // would be a new profile at every change; it goes to the profile he
    // plays under, whose name and key it takes.
    if (nf_PlayerSetup *profile = OwnProfile()) {
        nf_PlayerSetup kept(*setup);
        kept.SetName(profile->GetName());
        kept.SetKey(profile->GetKey());
        m_savedPlayers->Store(&kept);
        return;
    }
    m_savedPlayers->Store(setup);
}

void NetShell::UpdateGameSetup(nf_GameSetup *setup)
{
    if (!setup)
        return;
    nf_GameSetup library(static_cast<NETFunc::Game *>(setup));
    g_gamesetup = library;
    if (g_netfunc)
        g_netfunc->SetGameSetup(setup);
    if (m_savedGames)
        m_savedGames->Store(setup);
}

nf_PlayerSetup NetShell::PlayerSetupOf(const NETFunc::Player *player)
{
    if (!player)
        return nf_PlayerSetup();
    const bool local = player->IsMe() || (g_netfunc && player == g_netfunc->GetPlayer());
    if (local)
        if (nf_PlayerSetup *profile = OwnProfile())
            return *profile;
    nf_PlayerSetup found;
    bool known = false;
    if (m_savedPlayers)
        for (nf_PlayerSetup *saved : m_savedPlayers->m_items)
            if (std::strncmp(saved->GetName(), player->GetName(), kProfileNameMatch) == 0) {
                found = *saved;
                known = true;
                break;
            }
    if (!known) {
        found = nf_PlayerSetup(player);
        // The player's own key is none of the list's: the list gives a fresh one.
        if (m_savedPlayers)
            m_savedPlayers->Store(&found);
        mt7_log(MT7_LOG_INFO, "lobby: a new profile for %s", found.GetName());
    }
    if (local)
        PlayAs(found.GetName());
    return found;
}

void NetShell::PlayAs(const char *profileName)
{
    m_profileName = profileName ? profileName : "";
}

nf_PlayerSetup *NetShell::OwnProfile() const
{
    if (!m_savedPlayers || m_profileName.empty())
        return nullptr;
    for (nf_PlayerSetup *saved : m_savedPlayers->m_items)
        if (m_profileName == saved->GetName())
            return saved;
    return nullptr;
}

void NetShell::SetSavedLists(ns_PlayerSetupListBox *players, ns_GameSetupListBox *games)
{
    m_savedPlayers = players;
    m_savedGames = games;
}

void NetShell::SetupGear::Execute(ovu_Control *, unsigned long action, unsigned long)
{
    if (action != kSetupButtonReleased)
        return;
    if (!m_shell) {
        ResumeFromGear();   // no gear lab to open: the lobby comes back
        return;
    }
    g_playersetup.SetGearIndex(g_playersetup.GetGearIndex());
    const int gear = static_cast<int>(g_playersetup.GetGearIndex());
    if (ns_GameSpecs::GetVariantIndex(gear, g_playersetup.GetVariantName()) < 0) {
        ns_GameSpecs::Gear *known = ns_GameSpecs::GetGear(gear);
        ns_GameSpecs::Variant *first = known ? known->GetVariant(0) : nullptr;
        if (first)
            g_playersetup.SetVariantName(first->name.text);
    }
    mt7_GearConstruction *construction = m_shell->GetGearConstruction();
    mt7_GearConstruction::ERRCODE err = static_cast<mt7_GearConstruction::ERRCODE>(-1);
    mt7_GearInfo *info = construction ? construction->SelectGearInfo(&err, g_playersetup.GetChassisName(),
                                                                     g_playersetup.GetVariantName())
                                      : nullptr;
    if (!info) {
        mt7_log(MT7_LOG_ERROR, "lobby: no gear record for %s %s; the gear lab stays closed",
                g_playersetup.GetChassisName(), g_playersetup.GetVariantName());
        ResumeFromGear();
        return;
    }
    g_gearinfo = *info;
    SetupGearConstruction(&g_gearinfo);
}
