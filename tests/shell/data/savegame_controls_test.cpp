/*
 * Saves the instant-action screen and loads it back, checking that the widgets and g_SGSaveInstant
 * agree. The fixture builds real widgets, files them in a map under their layout names and hands
 * mt7_SaveGames a callback that searches that map. The test sets controls and record, saves,
 * resets them and loads, then repeats the trip with the callback gone.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "common/widgets/ovu_listbox.h"
#include "common/widgets/ovu_ranger.h"
#include "common/widgets/ovu_switch.h"
#include "shell/data/mt7_savegame.h"
#include "tests/common/widgets_fixture.h"
#include "tests/shell/pref_session.h"

namespace {

// The instant-action screen's controls, found by their layout names.
class InstantControls : public WidgetsFixture {
protected:
    void SetUp() override
    {
        WidgetsFixture::SetUp();
        OVU_ERRCODE err = -99;
        ranger_.reset(new ovu_Ranger(&err, 30, 10, 10, 100, 12, OVU_RANGER_TYPE_SLIDER,
                                     OVU_RANGER_ORIENTATION_HORIZONTAL, nullptr, nullptr));
        ASSERT_EQ(OVU_ERRCODE_SUCCESS, err);
        list_.reset(new ovu_ListBox(&err, 31, 10, 30, 80, 60, nullptr, nullptr));
        ASSERT_EQ(OVU_ERRCODE_SUCCESS, err);
        for (unsigned long i = 0; i < 3; ++i) {
            // The list receives a bare pointer and the fixture keeps ownership, so the items have
            // to outlive the list.
            items_.emplace_back(new ovu_Item(1, &err, 100 + i, 0, 0, 80, 20, nullptr, nullptr));
            ASSERT_EQ(OVU_ERRCODE_SUCCESS, list_->AddItem(items_.back().get()));
        }
        window->AddControl(ranger_.get());
        window->AddControl(list_.get());
        controls_["ia_fire_teams.ranger"] = ranger_.get();
        controls_["ia_terrain.lb"] = list_.get();
        // Pilot slots are numbered from 0 but enemy slots from 1, so ia_enemy_s1 belongs to
        // enemies[0].
        const char *names[] = {"ia_pilot_s0.sw", "ia_pilot_s1.sw", "ia_enemy_s1.sw", "ia_enemy_s2.sw"};
        for (unsigned long i = 0; i < 4; ++i) {
            switches_.emplace_back(new ovu_Switch(&err, 40 + i, 0, 0, 10, 10, nullptr, nullptr, 0, 2));
            controls_[names[i]] = switches_.back().get();
        }
        // The lambda captures nothing and gets the map through the cookie. A name that is not in
        // the map gives null.
        saves_.m_controls.find = [](void *cookie, const char *name) -> ovu_Region * {
            auto &controls = *static_cast<std::map<std::string, ovu_Region *> *>(cookie);
            auto it = controls.find(name);
            return it == controls.end() ? nullptr : it->second;
        };
        saves_.m_controls.cookie = &controls_;
    }
    void TearDown() override
    {
        // Controls leave the window before they are destroyed, and the list goes before the items
        // it points to. The base class takes its own part down last.
        window->RemoveControl(ranger_->Id());
        window->RemoveControl(list_->Id());
        ranger_.reset();
        list_.reset();
        items_.clear();
        switches_.clear();
        WidgetsFixture::TearDown();
    }

    Pref_Session pref_;
    std::unique_ptr<ovu_Ranger> ranger_;
    std::unique_ptr<ovu_ListBox> list_;
    std::vector<std::unique_ptr<ovu_Item>> items_;
    std::vector<std::unique_ptr<ovu_Switch>> switches_;
    std::map<std::string, ovu_Region *> controls_;
    mt7_SaveGames saves_;
};

TEST_F(InstantControls, TheScreenComesBackAsItWasSaved)
{
    memset(&g_SGSaveInstant, 0, sizeof g_SGSaveInstant);
    g_SGSaveInstant.actioneers[1].status = 2;   // switched off
    // Zero means placed, so after the memset the enemy slots have to be marked empty by hand, all
    // but the first.
    for (SGInstantSlot &slot : g_SGSaveInstant.enemies)
        slot.status = -1;
    g_SGSaveInstant.enemies[0].status = 0;
    // The record still holds 0 for both values, so the 4 and the 2 can reach the file only by way
    // of the controls.
    ASSERT_EQ(OVU_ERRCODE_SUCCESS, ranger_->SetValue(4, 0));
    ASSERT_EQ(OVU_ERRCODE_SUCCESS, list_->SelectItem(2L));
    ASSERT_EQ(0, saves_.SaveInstant());

    // Controls and record are both reset, so what the checks find must come from the file.
    ranger_->SetValue(0, 0);
    list_->SelectItem(0L);
    memset(&g_SGSaveInstant, 0, sizeof g_SGSaveInstant);
    ASSERT_EQ(0, saves_.LoadInstant());
    EXPECT_EQ(4, g_SGSaveInstant.fireTeams);
    EXPECT_EQ(2, g_SGSaveInstant.terrain);
    EXPECT_EQ(4, ranger_->GetValueX());
    EXPECT_EQ(2, list_->GetSelectedItemIndex());
    EXPECT_EQ(1, switches_[0]->GetState());   // placed
    EXPECT_EQ(0, switches_[1]->GetState());   // switched off
    EXPECT_EQ(1, switches_[2]->GetState());   // the first enemy
    EXPECT_EQ(0, switches_[3]->GetState());   // an empty slot

    // Without the controls the record is written and read all the same.
    saves_.m_controls = mt7_ShellControls();
    // With no ranger to ask, the number in the record is the one saved, although the widget still
    // stands at 4.
    g_SGSaveInstant.fireTeams = 7;
    ASSERT_EQ(0, saves_.SaveInstant());
    ASSERT_EQ(0, saves_.LoadInstant());
    EXPECT_EQ(7, g_SGSaveInstant.fireTeams);
}

}   // namespace
