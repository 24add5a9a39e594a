// The local player while his unit is dead, frame by frame on a fixed
// clock: his own waves in Deathmatch until his last life, and the rounds
// of a duel without a kill limit. (The host's queue and a client's request
// are played over our server in network_session_test.cpp.)
#include "simnet/network.h"

#include <gtest/gtest.h>

#include <array>

#include "cockpit/console.h"
#include "gameobjs/entity/entity.h"
#include "gameobjs/world/configuration.h"
#include "tests/simnet/network_session_fixture.h"
#include "util/timers.h"

namespace network_respawn_test {

using network_session_test::NetworkSession;

class NetworkRespawn : public NetworkSession {
protected:
    // Half-second frames: the session's clock is frames × 0.5 s.
    void Begin(int type, int lives) { Begin(type, 1, {lives, lives, lives}); }
    // The player on team `team` (his unit on that side), with a counter of
    // lives for each team.
    void Begin(int type, int team, std::array<int, 3> counters)
    {
        config.SetMpGameType(type);
        config.SetTeamNumber(static_cast<uint16_t>(team));
        for (int i = 0; i < 3; ++i)
            config.SetLives(i, counters[i]);
        local = Local();
        local->SetSide(team);
        local->SetPlayerName("alice");
        timer.Set_Time_Mode(0.5);
        net.reset(new Network_Class(&timer, nullptr, nullptr));
        for (int frame = 0; frame < 11; ++frame)
            Frame();
        ASSERT_TRUE(net->IsStarted());
    }
    void Frame()
    {
        timer.Update_Timer_Uncapped();
        net->Update(terrain, 0.5);
    }
    // Frames until `done` or a minute of the session's clock.
    template <typename Done>
    bool Frames_Until(Done done)
    {
        for (int frame = 0; frame < 120; ++frame) {
            if (done())
                return true;
            Frame();
        }
        return done();
    }
    std::string Message() const { return console.GetMessageText() ? console.GetMessageText() : ""; }

    Timers_Class timer;
    Entity_Class *local = nullptr;
};

TEST_F(NetworkRespawn, ADeathmatchPlayerComesBackOnHisOwnClockUntilHisLastLife)
{
    // Team 1's counter: two lives, the present one included.
    ASSERT_NO_FATAL_FAILURE(Begin(MP_DEATHMATCH, 2));
    Frame();
    EXPECT_FALSE(local->isWaitingForRespawn()) << "alive: nothing";
    local->InstantDeath();
    Frame();
    EXPECT_TRUE(local->isWaitingForRespawn());
    const double died = timer.Total_Time();
    Frame();
    EXPECT_EQ(Message(), "text 1");
    // The side's interval (4 s) later his respawn runs and takes a life.
    ASSERT_TRUE(Frames_Until([&] { return net->GetLives(1) == 1; }));
    EXPECT_GE(timer.Total_Time(), died + 4.0);
    EXPECT_FALSE(net->IsOutOfLives());
    // (No world here brings the unit back.) With one life left he is out.
    Frame();
    EXPECT_TRUE(net->IsOutOfLives());
    Frame();
    EXPECT_EQ(Message(), "text 2");
}

// Each team's player spends his own team's lives, in every game where he
// counts them on his own clock: team 3's as much as the others'.
TEST_F(NetworkRespawn, APlayerOnHisOwnClockSpendsTheLivesOfHisOwnTeam)
{
    const std::array<int, 3> counters = {2, 3, 4};
    for (int type : {MP_DEATHMATCH, MP_STEAL_THE_BEACON, MP_CAPTURE_THE_FLAG})
        for (int team = 1; team <= 3; ++team) {
            SCOPED_TRACE("game type " + std::to_string(type) + ", team " + std::to_string(team));
            ASSERT_NO_FATAL_FAILURE(Begin(type, team, counters));
            local->InstantDeath();
            EXPECT_TRUE(Frames_Until([&] { return net->GetLives(team) == counters[team - 1] - 1; }));
            for (int other = 1; other <= 3; ++other) {
                if (other != team) {
                    EXPECT_EQ(net->GetLives(other), counters[other - 1]) << "team " << other << "'s counter";
                }
            }
            net.reset();
        }
}

TEST_F(NetworkRespawn, WithoutLivesCountedADeathmatchPlayerComesBackForever)
{
    ASSERT_NO_FATAL_FAILURE(Begin(MP_DEATHMATCH, 0));
    local->InstantDeath();
    for (int i = 0; i < 100; ++i)
        Frame();
    EXPECT_FALSE(net->IsOutOfLives());
    EXPECT_EQ(net->GetLives(2), 0);
}

TEST_F(NetworkRespawn, ADuelRoundWithoutKillLimitBringsBothDuellistsBackTogether)
{
    ASSERT_NO_FATAL_FAILURE(Begin(MP_DUELIST, 0));
    Entity_Class *bob = Unit(0x8002, 2, 2);
    bob->SetHuman(true);
    bob->SetRemote();
    bob->SetInitializing(false);
    bob->SetPlayerName("bob");
    net->AddPlayer(local, true);
    net->AddPlayer(bob, true);

    // With a kill limit a death ends no round.
    config.SetMaxKills(3);
    net->DuelistEndRound(bob);
    EXPECT_FALSE(local->IsDuelistWinner());
    config.SetMaxKills(0);

    net->DuelistEndRound(bob);
    EXPECT_TRUE(local->IsDuelistWinner());
    EXPECT_FALSE(bob->IsDuelistWinner());
    Frame();
    EXPECT_EQ(Message(), "text 21");
    const double ended = timer.Total_Time();
    ASSERT_TRUE(Frames_Until([&] { return !local->IsDuelistWinner(); }));
    EXPECT_GE(timer.Total_Time(), ended + 4.0 - 0.5);
    EXPECT_FALSE(bob->IsDuelistWinner());
    // The next round runs: no winner any more, nothing more happens.
    Frame();
    EXPECT_FALSE(local->IsDuelistWinner());
}

}   // namespace network_respawn_test
