// The player's squad: friendly fire (warning, nothing at 2 s, the squad
// turns at 4 s, dialog 12 once), acknowledged and declined orders, "my
// target" read from the leader's targeting reticle, shots and hits passed
// round the squad, network ids of a selection, and the voices heard only
// outside a network game.
#include <SDL.h>
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "aisystem/brain/brain.h"
#include "aisystem/script/script.h"
#include "aisystem/squad/squad.h"
#include "aisystem/squad/squadmate.h"
#include "aisystem/squad/formation.h"
#include "cockpit/displays.h"
#include "cockpit/input_binding.h"
#include "cockpit/input_system.h"
#include "cockpit/instruments.h"
#include "cockpit/reticles.h"
#include "gameobjs/entity/ghost.h"
#include "gameobjs/weapons/bullet.h"
#include "gameobjs/world/configuration.h"
#include "gameobjs/world/world.h"
#include "tests/aisystem/brain/stub_unit.h"
#include "tests/aisystem/squad/hand_ground.h"

namespace {

// The squad with every line it gives a voice recorded (slot's voice
// pointers stand for the speakers).
class Recording_Squad : public User_Squad_Class {
public:
    using User_Squad_Class::User_Squad_Class;
    // Each line is noted with the voice it was meant for before the base class runs. The base
    // class is then handed no voice, so a test learns the speaker from the recorded pair alone.
    void UnitSquawk(unsigned int dialog, SquadMate_Dialog_Provider *voice) override
    {
        lines.push_back(std::make_pair(dialog, voice));
        User_Squad_Class::UnitSquawk(dialog, nullptr);
    }
    std::vector<std::pair<unsigned int, SquadMate_Dialog_Provider *>> lines;
};

// Builds a squad of three behind the player. Tests lean on the seating: mates[0] is Alpha 0,
// mates[1] is Bravo 0 and mates[2] is Alpha 1, so "the third squadmate" means Alpha's second slot.
struct User_Fixture : testing::Test {
    void SetUp() override
    {
        // The seed is set before the brain manager is built and put back to 0 in TearDown, so each
        // test starts from the same value.
        Global_AI_Seed = 7;
        ai = new CBrain_Manager_Class;
        Global_AI_Manager = ai;
        ai->tactical_manager->Initialize_Terrain_Tactics();
        // The hand-made ground is a member of the fixture, so it outlives everything TearDown
        // destroys.
        PathFinder->SetGround(&ground);
        manager = new Squad_Manager_Class;
        player = new Stub_Unit(1, true);
        units.push_back(player);
        // The player must be the global user entity before the squad is built round it and before
        // orders or hits are judged.
        Global_User_Entity = player;
        squad = new Recording_Squad(player);
        for (int i = 0; i < 3; ++i) {
            mates.push_back(Unit(1));
            squad->Add_To_Squad(mates.back(), nullptr);
        }
        // A voice for each squadmate, whatever the dialog manager made.
        squad_unit_slot *slots[3] = {&squad->Alpha().units[0], &squad->Bravo().units[0], &squad->Alpha().units[1]};
        // The slots are listed in joining order, so voices[i] belongs to mates[i]: voices[1] goes
        // to Bravo 0 and voices[2] to Alpha 1.
        for (int i = 0; i < 3; ++i) {
            voices[i] = new SquadMate_Dialog_Provider(mates[i]);
            // The slot takes hold of the voice while the fixture keeps the reference it got from
            // new, which TearDown gives up separately.
            Squad_Class::Hold_Voice(*slots[i], voices[i]);
        }
    }
    void TearDown() override
    {
        // The squad goes first because its slots refer to the voices and the units. The units go
        // last, after the brain manager, and the globals are cleared in between so that nothing
        // reaches a deleted manager through them.
        squad->Release();
        for (SquadMate_Dialog_Provider *v : voices)
            v->Release();
        manager->Release();
        delete ai;
        Global_AI_Manager = nullptr;
        Global_User_Entity = nullptr;
        for (Stub_Unit *u : units)
            u->Release();
        Global_AI_Seed = 0;
    }
    // Every unit made here is listed for release in TearDown, so a test can create enemies inline
    // and need not free them.
    Stub_Unit *Unit(int side)
    {
        units.push_back(new Stub_Unit(side));
        return units.back();
    }
    // The player's round strikes the squadmate.
    void Shoot(Stub_Unit *mate)
    {
        // The hit is written straight into the brain, with no bullet and no call to
        // SetLastStriking. Nothing is passed round the squad, and CheckKillUser sees just this one
        // mate struck by the player a moment ago.
        CBrainContext *c = mate->GetBrain();
        c->last_striker = player;
        c->hit_signal = 3;
        c->time_since_struck = 0;
    }
    // Counts by dialog alone, whoever spoke; tests that care about the speaker look at the
    // recorded voice as well.
    size_t Count(unsigned int dialog)
    {
        size_t n = 0;
        for (const auto &line : squad->lines)
            n += line.first == dialog;
        return n;
    }
    Hand_Ground ground;
    CBrain_Manager_Class *ai = nullptr;
    Squad_Manager_Class *manager = nullptr;
    Stub_Unit *player = nullptr;
    Recording_Squad *squad = nullptr;
    // mates holds the three squadmates only; units also holds the player and any enemies, and is
    // the list that gets released.
    std::vector<Stub_Unit *> mates, units;
    SquadMate_Dialog_Provider *voices[3] = {};
};

}   // namespace

// CheckKillUser has two forms that work as a pair. The one taking a mate and its brain judges a
// hit and returns true when that hit earns a warning. The one taking seconds moves the warning
// clock on each frame, and returns true in the frame where the squad turns. A hit at 4 s therefore
// only sets turning; the orders and the dialog follow at the next timed call.
TEST_F(User_Fixture, FriendlyFireWarnsThenTurnsTheSquadOnce)
{
    Stub_Unit *mate = mates[0];
    Shoot(mate);
    EXPECT_TRUE(squad->CheckKillUser(mate, mate->GetBrain()));   // the warning, no enemy near
    EXPECT_TRUE(squad->warned);
    // Twenty steps of 0.1 s bring the clock to 2 s; the second loop brings it to 4 s.
    for (int i = 0; i < 20; ++i)
        squad->CheckKillUser(0.1);
    Shoot(mate);
    EXPECT_FALSE(squad->CheckKillUser(mate, mate->GetBrain()));   // at 2 s: nothing
    EXPECT_FALSE(squad->turning);
    for (int i = 0; i < 20; ++i)
        squad->CheckKillUser(0.1);
    Shoot(mate);
    EXPECT_FALSE(squad->CheckKillUser(mate, mate->GetBrain()));   // at 4 s: the squad turns
    EXPECT_TRUE(squad->turning);
    // Still silent here: the judging call has marked the turn but given no order and no line yet.
    EXPECT_EQ(Count(SQUAD_DIALOG_SHOT_BY_USER2), 0u);
    EXPECT_TRUE(squad->CheckKillUser(0.1));   // the next frame
    EXPECT_TRUE(squad->turned);
    // One mate in each fire team is checked, so the attack order is seen to reach Alpha and Bravo
    // alike.
    EXPECT_EQ(squad->Alpha().units[0].active.kind, SQUAD_ORDER_ATTACK);
    EXPECT_EQ(squad->Bravo().units[0].active.kind, SQUAD_ORDER_ATTACK);
    ASSERT_EQ(Count(SQUAD_DIALOG_SHOT_BY_USER2), 1u);
    EXPECT_EQ(squad->lines.back().second, squad->Alpha().units[0].voice);
    // A further hit after the squad has turned must not turn it again: the timed call returns
    // false and the count of dialog 12 stays at one.
    Shoot(mate);
    squad->CheckKillUser(mate, mate->GetBrain());
    EXPECT_FALSE(squad->CheckKillUser(0.1));
    EXPECT_EQ(Count(SQUAD_DIALOG_SHOT_BY_USER2), 1u);
}

TEST_F(User_Fixture, WithEnemiesAboutAHitRestartsTheWarning)
{
    Stub_Unit *mate = mates[0];
    Shoot(mate);
    squad->CheckKillUser(mate, mate->GetBrain());
    // Forty steps of 0.1 s make 4 s, the age at which a hit turns the squad when no enemy is near.
    for (int i = 0; i < 40; ++i)
        squad->CheckKillUser(0.1);
    // The struck mate's own nearest enemy is what changes the outcome: the same late hit now
    // counts as a fresh warning and sets the clock back to 0.
    mate->GetBrain()->nearest_enemy = Unit(2);
    Shoot(mate);
    EXPECT_TRUE(squad->CheckKillUser(mate, mate->GetBrain()));
    EXPECT_EQ(squad->warning_time, 0);
    EXPECT_FALSE(squad->turning);
}

TEST_F(User_Fixture, TheWarningIsSpokenByTheStruckSquadmate)
{
    Stub_Unit *mate = mates[1];   // Bravo 0
    Shoot(mate);
    Matrix_3D_Class frame;
    // Goes through the per-unit frame step instead of calling CheckKillUser directly, since this
    // is where the struck slot's voice is chosen. Using Bravo 0 shows that the speaker is not
    // simply Alpha's first slot.
    squad->Simulate_Unit(&squad->Bravo(), 0, frame, 0.1);
    ASSERT_GE(Count(SQUAD_DIALOG_SHOT_BY_USER1), 1u);
    EXPECT_EQ(squad->lines.back().second, squad->Bravo().units[0].voice);
}

TEST_F(User_Fixture, AttackingAFriendOrDefendingAnEnemyIsDeclined)
{
    Stub_Unit *friendly = Unit(1), *enemy = Unit(2);
    // Selector 4 addresses both fire teams, yet one decline is counted: the squad answers once per
    // order, not once per mate.
    squad->Attack(4, 0, friendly, 0);
    EXPECT_EQ(Count(SQUAD_DIALOG_DECLINE), 1u);
    EXPECT_EQ(squad->Alpha().units[0].active.kind, SQUAD_ORDER_FOLLOW);
    squad->Defend(4, 0, enemy, 0);
    EXPECT_EQ(Count(SQUAD_DIALOG_DECLINE), 2u);
    // The enemy just refused for Defend is accepted for Attack, so it is the pairing of order and
    // side that decides, not the target alone.
    squad->Attack(4, 0, enemy, 0);
    EXPECT_EQ(Count(SQUAD_DIALOG_AFFIRM), 1u);
    EXPECT_EQ(squad->Alpha().units[0].active.kind, SQUAD_ORDER_ATTACK);
}

TEST_F(User_Fixture, MyTargetIsTheOneInTheLeadersTargetingReticle)
{
    EXPECT_EQ(squad->GetLeaderTarget(), nullptr) << "no fire control";
    // The player's brain owns the panel from here.
    CFireControl *panel = new CFireControl(player, 0, nullptr, nullptr, nullptr, nullptr);
    player->GetBrain()->AddFireControl(panel);
    EXPECT_EQ(squad->GetLeaderTarget(), nullptr) << "nothing targeted";
    Stub_Unit *enemy = Unit(2);
    ASSERT_NE(panel->GetReticleManager()->GetTargetingReticle(), nullptr);
    panel->GetReticleManager()->GetTargetingReticle()->SetTargetEntity(enemy);
    EXPECT_EQ(squad->GetLeaderTarget(), enemy);
    // The reticle lets go of the enemy before TearDown starts releasing units.
    panel->GetReticleManager()->GetTargetingReticle()->SetTargetEntity(nullptr);
}

TEST_F(User_Fixture, AShotAtOneIsRememberedByEveryMemberWhoseMemoryOfAnotherHasRunOut)
{
    defcon_status_struct row{};
    // Memory lasts 10 s in this row. The stale brain's timers are set to 11, past that limit,
    // while the fresh brain's are left alone, so only the stale one may take over a new shooter or
    // striker.
    row.memory_time = 10;
    for (Stub_Unit *mate : mates)
        mate->GetBrain()->defcon = &row;
    Stub_Unit *enemy = Unit(2), *earlier = Unit(2);
    CBrainContext *fresh = mates[1]->GetBrain(), *stale = mates[2]->GetBrain();
    fresh->last_shooter = fresh->last_striker = earlier;
    stale->last_shooter = stale->last_striker = earlier;
    stale->time_since_shot = stale->time_since_struck = 11;
    // The second argument is the firer: the enemy is who the brains end up naming as striker and
    // shooter.
    CBullet *bullet = new CBullet(nullptr, enemy);

    // A hit on the first squadmate: the squad learns of it, and the hit gives
    // the striker away.
    const float before = enemy->GetStealthPos();
    mates[0]->GetBrain()->SetLastStriking(bullet, mates[0]);
    EXPECT_EQ(mates[0]->GetBrain()->last_striker, enemy);
    EXPECT_EQ(fresh->last_striker, earlier) << "still remembers its own striker";
    EXPECT_EQ(stale->last_striker, enemy);
    EXPECT_EQ(stale->time_since_struck, 0);
    EXPECT_GT(enemy->GetStealthPos(), before);

    // Shots at the squad are passed on by its leader only.
    mates[0]->GetBrain()->SetLastShooting(bullet, mates[0]);
    // The stale brain's memory of its shooter has run out too, so it would accept the news; it
    // keeps the earlier one because mates[0] is not the leader.
    EXPECT_EQ(stale->last_shooter, earlier);
    CBrainContext *lead = player->GetBrain();
    // Without the leader flag the next call would be passed to nobody, and the checks after it
    // would fail for the wrong reason.
    ASSERT_TRUE(lead->flags & BRAIN_FLAG_SQUAD_LEADER);
    lead->SetLastShooting(bullet, player);
    EXPECT_EQ(fresh->last_shooter, earlier);
    EXPECT_EQ(stale->last_shooter, enemy);
    bullet->Release();
}

TEST_F(User_Fixture, NetworkIdsOfASelectionAreGatheredInANetworkGameOnly)
{
    for (int i = 0; i < 3; ++i)
        mates[i]->SetNetworkId(static_cast<uint16_t>(100 + i));
    // Copies the gathered list into a vector so it can be compared whole, order included. Begin
    // and Next give a pointer to the entry, null at the end.
    auto ids = [this](unsigned int selector, unsigned int slot) {
        Single_List_Class<unsigned short> list;
        squad->GetNetworkSquadList(selector, slot, list);
        std::vector<unsigned short> out;
        for (unsigned short *id = list.Begin(); id; id = list.Next())
            out.push_back(*id);
        return out;
    };
    EXPECT_TRUE(ids(4, 0).empty()) << "not a network game";
    CConfiguration config;
    config.SetMultiPlayer(true);
    // The configuration is a local object, so the global pointer is cleared before the test
    // returns.
    Global_Config = &config;
    // Alpha holds squadmates 0 and 2, Bravo squadmate 1.
    EXPECT_EQ(ids(0, 1), std::vector<unsigned short>({102}));
    EXPECT_EQ(ids(1, 0), std::vector<unsigned short>({101}));
    EXPECT_TRUE(ids(1, 3).empty()) << "an empty slot";
    // Selectors 0 and 1 pick one slot of Alpha or Bravo, 2 and 3 a whole fire team, and 4 both
    // with Alpha first, hence 100, 102, 101. A selector of 5 matches nothing and gives an empty
    // list.
    EXPECT_EQ(ids(2, 0), std::vector<unsigned short>({100, 102}));
    EXPECT_EQ(ids(3, 0), std::vector<unsigned short>({101}));
    EXPECT_EQ(ids(4, 0), std::vector<unsigned short>({100, 102, 101}));
    EXPECT_TRUE(ids(5, 0).empty());
    Global_Config = nullptr;
}

TEST_F(User_Fixture, ThePlayersSquadKeepsCloseAndItsFollowersDefensive)
{
    EXPECT_EQ(squad->Alpha().formation.separation, 16.0f);
    squad_unit_slot &slot = squad->Alpha().units[0];
    EXPECT_TRUE(slot.standing.defensive);
    EXPECT_EQ(slot.standing.combat_tactic, ai->tactical_manager->FindUnitTacticByName("GearCombat1"));
    EXPECT_EQ(mates[0]->GetBrain()->near_miss_alert, 1);
    EXPECT_EQ(mates[0]->injury_chance, 0.8f) << "more often injured than killed";
}

TEST_F(User_Fixture, ADeadSquadmateScreamsAndLeavesInTheSameFrame)
{
    mates[2]->InstantDeath();   // Alpha 1
    squad->Simulate(0.1);
    EXPECT_EQ(Count(SQUAD_DIALOG_DEATH), 1u);
    EXPECT_EQ(squad->GetAlphaSquadMate(1), nullptr);
}

namespace {

// The HUD menus' bare map: its checkpoints, no layout and no device.
class Bare_Map : public CTacticalMap {
public:
    Bare_Map() = default;
};

}   // namespace

TEST_F(User_Fixture, GotoCheckpointGuardsRoundTheFirstCheckpointOrIsDeclined)
{
    // The controls exist only after this call; the assertion below guards the setValue calls in
    // the loop.
    createGameControls();
    ASSERT_NE(gamectrlSquadGotoCheckpoint, nullptr);
    const Vector_3D_Class checkpoint(300, 0, 400);
    struct Case {
        const char *name;
        bool map;
        int slot;   // the checkpoint placed, or -1
        bool guards;
    };
    // The middle case puts a checkpoint in slot 1, which shows that the order looks for number 0
    // and does not settle for another one.
    const Case cases[] = {
        {"no map", false, -1, false},
        {"no checkpoint 0", true, 1, false},
        {"checkpoint 0", true, 0, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Puts everyone back to following, then drops the lines this gave rise to, so the single
        // answer expected below can only come from the checkpoint order.
        squad->Regroup(4, 0);
        squad->lines.clear();
        Bare_Map *map = c.map ? new Bare_Map : nullptr;
        Global_TacticalMap = map;
        if (c.slot >= 0)
            CTacticalMap::AddCheckPoint(checkpoint, static_cast<unsigned>(c.slot), "ALPHA");
        // The control is held for exactly one update and let go at once, so the next case starts
        // with it up.
        gamectrlSquadGotoCheckpoint->setValue(1);
        squad->UpdateControls();
        gamectrlSquadGotoCheckpoint->setValue(0);
        ASSERT_EQ(squad->lines.size(), 1u);
        EXPECT_EQ(squad->lines[0].first, c.guards ? SQUAD_DIALOG_AFFIRM : SQUAD_DIALOG_DECLINE);
        for (squad_type_struct *team : {&squad->Alpha(), &squad->Bravo()}) {
            // Each fire team's formation laid round the checkpoint.
            Matrix_3D_Class there = team->frame;
            // Only the position is replaced; the team's own heading stays, and the formation is
            // laid out along it.
            there.p[0] = checkpoint.x;
            there.p[1] = checkpoint.y;
            there.p[2] = checkpoint.z;
            for (int s = 0; s < SQUAD_TEAM_SLOTS; ++s) {
                // Alpha fills two slots and Bravo one; the empty ones carry no order to check.
                const squad_unit_slot &slot = team->units[s];
                if (!slot.unit)
                    continue;
                if (!c.guards) {
                    EXPECT_EQ(slot.active.kind, SQUAD_ORDER_FOLLOW) << "no order changes";
                    continue;
                }
                // The expected spot is worked out from the slot number and the team's formation,
                // so each mate guards its own place and not the checkpoint itself. Height is left
                // out of the comparison.
                const LONG_VECTOR_3D spot = Global_Formation_Manager->Get_Unit_Position(s, &there, &team->formation);
                EXPECT_EQ(slot.active.kind, SQUAD_ORDER_HOLD);
                ASSERT_TRUE(slot.active.has_point);
                EXPECT_NEAR(slot.active.point.x, spot.x, 1e-6);
                EXPECT_NEAR(slot.active.point.z, spot.z, 1e-6);
                EXPECT_EQ(slot.active.non_combat_tactic, ai->tactical_manager->FindUnitTacticByName("SquadMateGuard"));
            }
        }
        // Deleting the map must also clear the global pointer. In the case without a map this
        // deletes null, which does nothing.
        delete map;
        EXPECT_EQ(Global_TacticalMap, nullptr);
    }
    destroyGameControls();
}

TEST_F(User_Fixture, ASquadmateTakingASpawnPointsScriptIsRegisteredWithTheBrainManager)
{
    // Registration marks the context as running a script and takes the
    // unit's frame for its home frame.
    auto registered = [](Entity_Class *unit) {
        // Both signs are needed: the script flag, and a home frame whose x equals the unit's
        // present x.
        const CBrainContext *c = unit->GetBrain();
        return (c->flags & BRAIN_FLAG_HAS_SCRIPT) != 0 && c->home_frame.p[0] == unit->Get_Transform()->p[0];
    };
    // Alpha 0 (mates[0]) takes the plain point, Alpha 1 (mates[2]) the one
    // with a mission script.
    Single_List_Class<CSpawn_Class *> points;
    CSpawn_Class *plain = new CSpawn_Class(nullptr, nullptr, nullptr);
    CSpawn_Class *scripted = new CSpawn_Class(nullptr, nullptr, nullptr);
    // Different x values tell which mate was moved to which point, and make the home frame
    // comparison meaningful.
    plain->Get_Transform()->p[0] = 20;
    scripted->Get_Transform()->p[0] = 40;
    scripted->Lend_Script(new Script_Class("guard"));
    points.Append(plain);
    points.Append(scripted);
    // Shows that the mate was not registered beforehand, so the later result comes from
    // ForceSpawnPoints.
    ASSERT_FALSE(registered(mates[2]));
    squad->ForceSpawnPoints(&points);
    EXPECT_FALSE(registered(mates[0])) << "no script, nothing to run";
    EXPECT_EQ(mates[0]->Get_Transform()->p[0], 20);
    EXPECT_TRUE(registered(mates[2]));
    EXPECT_EQ(mates[2]->Get_Transform()->p[0], 40);
    plain->Release();
    scripted->Release();
}

// A squadmate falls; the next one to join, unnamed, takes the name of a
// living mate, and the dialog manager makes that name's voice anew. The
// living mate's slot keeps the voice it had, which lives on for it.
TEST(User_Squad_Voices, AVoiceTheManagerReplacesLivesOnInItsSlot)
{
    // Set up by hand, not with the fixture, because the fixture replaces the voices the dialog
    // manager made, and those are what is tested here.
    Global_AI_Seed = 7;
    CBrain_Manager_Class *ai = new CBrain_Manager_Class;
    Global_AI_Manager = ai;
    Hand_Ground ground;
    PathFinder->SetGround(&ground);
    Squad_Manager_Class *manager = new Squad_Manager_Class;
    Stub_Unit *player = new Stub_Unit(1, true);
    Global_User_Entity = player;
    User_Squad_Class *squad = new User_Squad_Class(player);
    std::vector<Stub_Unit *> mates;
    for (int i = 0; i < 3; ++i) {
        mates.push_back(new Stub_Unit(1));
        squad->Add_To_Squad(mates.back(), nullptr);
    }
    squad_unit_slot &third = squad->Alpha().units[1];
    ASSERT_EQ(third.unit, mates[2]);
    SquadMate_Dialog_Provider *voice = third.voice;
    ASSERT_NE(voice, nullptr);
    EXPECT_EQ(voice->Owner(), mates[2]);

    // The death empties Alpha 0 during the next Simulate, and the newcomer then takes that slot,
    // which is why its name is read from units[0] below.
    mates[0]->InstantDeath();
    squad->Simulate(0.1);
    mates.push_back(new Stub_Unit(1));
    squad->Add_To_Squad(mates.back(), nullptr);
    EXPECT_STREQ(squad->Alpha().units[0].name, third.name) << "the newcomer took the living mate's name";
    EXPECT_NE(Global_Dialog_Manager->LookupDialogProvider(third.name), voice) << "a voice made anew";
    // The slot's pointer is unchanged although a lookup by the same name now finds another voice;
    // the old one must still be alive and belong to the living mate.
    EXPECT_EQ(third.voice, voice);
    EXPECT_EQ(third.voice->Owner(), mates[2]);
    squad->Simulate(0.1);   // the living mate's turn to speak reads its own voice
    // Makes the kept voice speak and runs one more frame, which would touch freed memory had the
    // slot not held on to it.
    third.voice->Squawk(SQUAD_DIALOG_TAUNT);
    squad->Simulate(0.1);

    squad->Release();
    manager->Release();
    delete ai;
    Global_AI_Manager = nullptr;
    Global_User_Entity = nullptr;
    // Includes the fallen mate and the newcomer: the test keeps a reference to each of the four,
    // whatever the squad did with them.
    for (Stub_Unit *u : mates)
        u->Release();
    player->Release();
    Global_AI_Seed = 0;
}

// A key of the keyboard counts as pressed while it is down; no control
// never does.
TEST(User_Squad_Keys, CheckKeySamplesTheControl)
{
    CInputControl key("G", CONTROL_KEY, SDLK_g);
    // The key state is written directly, with no SDL event, so the check depends on the sampled
    // state alone. Setting it back to 0 also leaves the shared array as other tests expect it.
    gKeyboardState[SDLK_g] = 1;
    EXPECT_TRUE(User_Squad_Class::CheckKey(&key));
    gKeyboardState[SDLK_g] = 0;
    EXPECT_FALSE(User_Squad_Class::CheckKey(&key));
    EXPECT_FALSE(User_Squad_Class::CheckKey(nullptr));
}
