// The gear construction screen's shared editing state and the switch
// actions' copies, without a screen: what the record setter keeps and
// clears, what the modification list answers for an id it does not hold,
// the perks-and-flaws slot keys surviving a second action, and a switch
// action's copy outliving the action that made it.
#include <gtest/gtest.h>

#include "shell/actions/mt7_gearcons.h"
#include "shell/actions/mt7_uimaction.h"

namespace gear_edit_state_test {

namespace {

// Puts the screen's static state back as the test found it.
class GearEditState : public ::testing::Test {
protected:
    void SetUp() override
    {
        savedTarget = mt7_gcInfoScratch::m_gear_info;
        savedScratch = mt7_gcInfoScratch::m_scratch_gear_info;
        savedModified = mt7_gcInfoScratch::m_bScratchModified;
    }
    void TearDown() override
    {
        mt7_gcInfoScratch::m_gear_info = savedTarget;
        mt7_gcInfoScratch::m_scratch_gear_info = savedScratch;
        mt7_gcInfoScratch::m_bScratchModified = savedModified;
    }
    mt7_GearInfo *savedTarget = nullptr;
    mt7_GearInfo savedScratch;
    int32_t savedModified = 0;
};

TEST_F(GearEditState, TheRecordSetterKeepsOrClearsItsTargetAndAlwaysTheModifiedFlag)
{
    mt7_GearInfo first, second;
    first.variant = "First";
    second.variant = "Second";
    struct Step {
        mt7_GearInfo *info;
        int keepTarget;
        mt7_GearInfo *previous, *target;
        const char *scratch;
    } steps[] = {
        {&first, 0, nullptr, &first, "First"},
        // Keeping the target copies the record but edits the same one.
        {&second, 1, &first, &first, "Second"},
        // No record: no target, the copy stays as it was.
        {nullptr, 0, &first, nullptr, "Second"},
    };
    mt7_gcInfoScratch::m_gear_info = nullptr;
    for (const Step &s : steps) {
        SCOPED_TRACE(s.scratch);
        mt7_gcInfoScratch::m_bScratchModified = 1;
        EXPECT_EQ(mt7_gcInfoScratch::SetGearInfo(s.info, s.keepTarget), s.previous);
        EXPECT_EQ(mt7_gcInfoScratch::m_gear_info, s.target);
        EXPECT_STREQ(mt7_gcInfoScratch::m_scratch_gear_info.variant.string(), s.scratch);
        EXPECT_EQ(mt7_gcInfoScratch::m_bScratchModified, 0);
    }
}

TEST_F(GearEditState, AnIdNoModificationSwitchHasIsNoControlAndTheChassisType)
{
    const unsigned long unknown = 0xFFFFFF01ul;
    ASSERT_EQ(mt7_gcModification::m_modification_list.FindByID(unknown), nullptr);
    EXPECT_EQ(mt7_gcModification::GetControlEnum(unknown), -1);
    EXPECT_EQ(mt7_gcModification::GetModificationType(unknown), mt7_gcModification::TYPE_CHASSIS);
    mt7_gcModification::ModificationNode *active = mt7_gcModification::m_active_item;
    mt7_gcModification::SetActive(unknown);
    EXPECT_EQ(mt7_gcModification::m_active_item, active);
}

TEST_F(GearEditState, ASecondPerksAndFlawsActionKeepsTheSlotKeysChosenBefore)
{
    {
        mt7_gcPerksFlawsModification first;
    }
    ASSERT_NE(mt7_gcPerksFlawsModification::m_scratch_pf_array, nullptr);
    int32_t *keys = mt7_gcPerksFlawsModification::m_scratch_pf_array;
    const int32_t before = keys[3];
    keys[3] = 7;
    mt7_gcPerksFlawsModification second;
    EXPECT_EQ(mt7_gcPerksFlawsModification::m_scratch_pf_array, keys);
    EXPECT_EQ(keys[3], 7);
    keys[3] = before;
}

// Every radio of a switch group gets its own copy of the group's action.
TEST(SwitchActions, ACopyHasTheShellAndItsControlAndOutlivesItsMaker)
{
    auto *shell = reinterpret_cast<mt7_ShellBase *>(0x1000);
    auto *maker = new mt7_switchSoundQualityAction(shell, 3);
    mt7_switchAction *copy = maker->Spawn(5);
    delete maker;
    ASSERT_NE(dynamic_cast<mt7_switchSoundQualityAction *>(copy), nullptr);
    EXPECT_EQ(copy->Shell(), shell);
    EXPECT_EQ(copy->Control(), 5);
    copy->Execute(nullptr, 3, 0);   // a choice does nothing
    delete copy;
}

}  // namespace

}  // namespace gear_edit_state_test
