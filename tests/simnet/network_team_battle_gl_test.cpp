// A team battle of three between three processes (see the match harness):
// Alice hosts on side 1, Bob and Cy join side 2, whose two points stand
// 10 m apart, each machine with its player's gear where its world file put
// it, the second side's first point. Each newcomer starts where the host's
// go-ahead puts him, and the two teammates so start on points of their
// own; nobody fires, and all three live through the first ten seconds, to
// the game's time limit.
#include "tests/simnet/network_match_harness.h"

namespace network_team_battle_gl_test {

using namespace network_match_harness;

const char *const SIDE_1 = "        Object_position: 1440.0; 12.0; 2030.0;\n"
                           "        Object_Rotation: 0.0; 0.0; 0.0;\n";
const char *const SIDE_2_FIRST = "        Object_position: 1435.0; 12.0; 2000.0;\n"
                                 "        Object_Rotation: 180.0; 0.0; 0.0;\n";
const char *const SIDE_2_SECOND = "        Object_position: 1445.0; 12.0; 2000.0;\n"
                                  "        Object_Rotation: 180.0; 0.0; 0.0;\n";

// A side with no building left and no living player loses a team battle:
// each side keeps a house, far off the field.
std::string Team_World(int side)
{
    return Match_World("warden", side, SIDE_1, SIDE_2_FIRST,
                       "Object_Header\n{\n"
                       "    Object_definition_file { Spawn_Team_2 spawn No_Team }\n"
                       "    Object_World_State\n    {\n" +
                           std::string(SIDE_2_SECOND) +
                           "    }\n}\n" + TEAM_HOUSES);
}

// A run on a fixed step reads its clock as its frames times the step, the
// timer's first 256 among them: 12.8 s at the first frame. The limit
// leaves ten seconds of play after that, and the joiners' few frames
// before the host lets them in.
const int TIME_LIMIT_S = 25;

class NetworkTeamBattle : public Match_Harness {
protected:
    void TearDown() override
    {
        if (cy && HasFailure())
            printf("---- cy's log, last lines:\n%s\n", cy->Tail().c_str());
        cy.reset();
        Match_Harness::TearDown();
    }
    // The point the host's go-ahead gave the player, as his log tells it.
    static std::string Start_Point(const Player_Run &run)
    {
        const std::string log = run.Log(), said = "network: the host puts the player at spawn point ";
        const size_t at = log.find(said);
        return at == std::string::npos ? "" : log.substr(at + said.size(), log.find('\n', at) - at - said.size());
    }
    std::unique_ptr<Player_Run> cy;
};

TEST_F(NetworkTeamBattle, TeammatesStartOnPointsOfTheirOwnAndLiveToTheTimeLimit)
{
    dir.write("data/missions/teama.wld", Team_World(1));
    dir.write("data/missions/teamb.wld", Team_World(2));
    const std::string common = "windowed = 1\nnosound = 1\nsoftware = 1\nsimseed = 54\nsimstep = 0.05\n"
                               "simframes = 20000\nsimgametype = 5\n";
    // The host's clock runs from her start: the time limit is the
    // joiners', whose clocks start with theirs, and the first of them to
    // reach it ends the game for all.
    const std::string joiner = "simteam = 2\nsimtimelimit = " + std::to_string(TIME_LIMIT_S) + "\n";
    alice.reset(new Player_Run("alice", dir.path()));
    bob.reset(new Player_Run("bob", dir.path()));
    cy.reset(new Player_Run("cy", dir.path()));
    alice->Settings(common + "simnet = " + Launch_File("alice") + "\nsimnethost = 3\nsimteam = 1\n");
    bob->Settings(common + "simnet = " + Launch_File("bob") + "\n" + joiner);
    cy->Settings(common + "simnet = " + Launch_File("cy") + "\n" + joiner);
    ASSERT_NO_FATAL_FAILURE(alice->Open_Display(data, "teama.wld"));
    ASSERT_NO_FATAL_FAILURE(bob->Open_Display(data, "teamb.wld"));
    ASSERT_NO_FATAL_FAILURE(cy->Open_Display(data, "teamb.wld"));
    ASSERT_NO_FATAL_FAILURE(alice->Go());
    ASSERT_TRUE(Until(START_MS, [&] { return alice->Logged("network: alice made game Arena"); }))
        << "alice made no game";
    ASSERT_NO_FATAL_FAILURE(bob->Go());
    ASSERT_NO_FATAL_FAILURE(cy->Go());

    // The game ends at its time limit on all three, nobody destroyed.
    Player_Run *runs[] = {alice.get(), bob.get(), cy.get()};
    ASSERT_TRUE(Until(MATCH_MS, [&] {
        return std::all_of(std::begin(runs), std::end(runs), [](Player_Run *run) { return run->Ended(); });
    })) << "a run did not end";
    for (Player_Run *run : runs) {
        SCOPED_TRACE(run->name);
        EXPECT_EQ(run->status, 0);
        for (const char *other : {"alice", "bob", "cy"})
            EXPECT_TRUE(run->name == other || run->Logged(std::string("the gear of ") + other + " is in the world"))
                << other;
        EXPECT_TRUE(run->Logged("network: the game ended here with result 3"));
        EXPECT_FALSE(run->Logged(" was destroyed")) << "a gear was destroyed";
        EXPECT_FALSE(run->Logged("network: the local unit is back"));
    }
    // The two teammates were put on the second side's two points.
    const std::string bobs = Start_Point(*bob), cys = Start_Point(*cy);
    printf("bob starts at point %s, cy at point %s\n", bobs.c_str(), cys.c_str());
    EXPECT_NE(bobs, "");
    EXPECT_NE(cys, "");
    EXPECT_NE(bobs, cys) << "the teammates start on one point";
}

}   // namespace network_team_battle_gl_test
