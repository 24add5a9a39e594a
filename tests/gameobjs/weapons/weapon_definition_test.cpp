// The weapon definition in its two forms, as our writer makes them and the
// weapon reads them: the same weapon from either; the reader's edge cases;
// definitions in error and damaged records refused with a log line; the
// firing node wrapped in its aiming joint with the reader's steps and
// limits.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "gameobjs/entity/entity.h"
#include "gameobjs/vehicles/universal_joint.h"
#include "gameobjs/weapons/damage.h"
#include "gameobjs/weapons/launcher.h"
#include "gameobjs/weapons/weapon.h"
#include "render/face_material.h"
#include "tests/support/log_capture.h"
#include "tests/support/weapon_models.h"
#include "tools/lib/weapon_definition.h"

namespace weapon_definition_test {

namespace {

// The joint test compares these with EXPECT_EQ, so every digit counts. FULL_LIMIT lies just under
// pi, and the nearest float to pi (3.1415927) would not match it. AI_LIMIT is exactly a quarter of
// FULL_LIMIT.
const float FULL_LIMIT = 3.141592264175415f;
const float AI_LIMIT = 0.7853980660438538f;

// Most tests edit a Sample() definition, let the writer turn it into text or a record, build a
// CWeapon from that and ask its getters what was read. The helpers put each weapon they build into
// `made`. A test that calls `new` itself must do the same, once per weapon, or the weapon is
// leaked or released twice.
class Weapon_Definition_Test : public ::testing::Test {
protected:
    void SetUp() override { folder.reset(new Weapon_Model_Folder); }

    void TearDown() override
    {
        // Drops the reference that came from `new`. This runs before the folder goes, so no weapon
        // outlives the files it was built from.
        for (CWeapon *w : made)
            w->Release();
        folder.reset();
    }

    // Where AFileThatDoesNotOpenKeepsTheDefaults shows a default, the value here differs from it
    // (ammunition 120 against 999, auto burst 6 against 3, mortar angle -20 against -15). A field
    // the reader skipped therefore shows up as a mismatch. Keep that so when changing a value.
    static Weapon_Definition Sample()
    {
        Weapon_Definition d;
        d.geometry = "gun.m";
        d.pof = "POF";
        d.weapon_name = "LMG";
        d.next_round_time = 0.5f;
        d.bullet_velocity = -600.25f;
        d.min_range = 12.5f;
        d.max_range = 420.0f;
        d.burst = 4;
        d.next_burst = 0.75f;
        d.ammunition = 120;
        d.reticle = 3;
        // Chosen so that truncating and rounding differ: 25.7 tenths must read back as 25, where
        // rounding would give 26.
        d.damages = 2.57f;
        // A radius above zero also adds DAMAGE_COLLATERAL to the damage word, so tests that expect
        // no damage kind set it back to 0.
        d.collateral_radius = 5;
        d.mortar_angle = -20;
        d.trail_effect = 21;
        d.flash_effect = 9;
        d.auto_burst = 6;
        return d;
    }

    // Each call overwrites the same case.wpn. That works because the constructor does its reading
    // before it returns, so an earlier weapon keeps what it read from the earlier text.
    CWeapon *From_Text(const std::string &text, Entity_Class *owner = nullptr)
    {
        const std::string path = folder->Dir.write("case.wpn", text);
        CWeapon *w = new CWeapon(const_cast<char *>(path.c_str()), owner, nullptr, false);
        made.push_back(w);
        return w;
    }

    // Builds a weapon from bytes in memory. The bytes may be damaged on purpose, so nothing is
    // checked here and the caller asks IsDefinitionValid().
    CWeapon *From_Record(const Bytes &record)
    {
        // The copy is exactly as long as the record, so a truncated record really ends where its
        // announced buffer ends. It stays in `records` until the fixture is destroyed, after
        // TearDown has released the weapons. When the outer vector grows it moves the inner ones,
        // which leaves their bytes at the same address.
        records.push_back(std::vector<char>(record.begin(), record.end()));
        std::vector<char> &r = records.back();
        // The reader accepts a record only inside an announced buffer, so the announcement has to
        // come before the constructor. It is withdrawn straight after with the same pointer and
        // size, so one case's buffer is not still announced in the next.
        Weapon_Records_Add(r.data(), r.size());
        CWeapon *w = new CWeapon(const_cast<char *>("record"), nullptr, r.data(), false);
        Weapon_Records_Remove(r.data(), r.size());
        made.push_back(w);
        return w;
    }

    CWeapon *From_Definition(const Weapon_Definition &d, bool text)
    {
        if (text)
            return From_Text(Write_Weapon_Text(d));
        Bytes record;
        std::string error;
        // ASSERT_TRUE cannot be used in a function that returns a value. If the writer fails, the
        // test is marked failed and still goes on with whatever the record holds.
        EXPECT_TRUE(Write_Weapon_Record(d, &record, &error)) << error;
        return From_Record(record);
    }

    std::unique_ptr<Weapon_Model_Folder> folder;
    std::vector<CWeapon *> made;
    std::vector<std::vector<char>> records;
};

} // namespace

TEST_F(Weapon_Definition_Test, BothFormsReadBackTheSameWeapon)
{
    const Weapon_Definition d = Sample();
    CWeapon *text = From_Definition(d, true);
    CWeapon *record = From_Definition(d, false);
    for (CWeapon *w : {text, record}) {
        ASSERT_TRUE(w->IsDefinitionValid());
        EXPECT_STREQ(w->GetDisplayName(), "LMG");
        EXPECT_STREQ(w->GetPofName(), "POF");
        EXPECT_FLOAT_EQ(w->GetNextRoundTime(), 0.5f);
        EXPECT_FLOAT_EQ(w->GetBulletVelocity(), -600.25f);
        EXPECT_FLOAT_EQ(w->GetMinRange(), 12.5f);
        EXPECT_FLOAT_EQ(w->GetMaxRange(), 420.0f);
        EXPECT_EQ(w->GetBurst(), 4);
        EXPECT_FLOAT_EQ(w->GetNextBurstTime(), 0.75f);
        // The one ammunition figure fills both the rounds left and the maximum.
        EXPECT_EQ(w->GetAmmoLeft(), 120);
        EXPECT_EQ(w->GetMaxAmmo(), 120);
        EXPECT_EQ(w->GetReticleType(), 3);
        EXPECT_EQ(Damage_Amount(w->GetBulletDamage()), 25u) << "2.57 in tenths, truncated";
        EXPECT_EQ(Damage_Kinds(w->GetBulletDamage()), DAMAGE_COLLATERAL);
        EXPECT_FLOAT_EQ(w->GetCollateralRadius(), 5.0f);
        EXPECT_FLOAT_EQ(w->GetMortarAngle(), -20.0f);
        EXPECT_EQ(w->GetTrailIndex(), 21);
        EXPECT_EQ(w->GetFlashIndex(), 9);
        EXPECT_EQ(w->GetAutoBurst(), 6);
        ASSERT_NE(w->GetPOF(), nullptr) << "the model's firing node";
        ASSERT_NE(w->GetJoint(), nullptr);
        EXPECT_EQ(w->GetPOF()->Get_Parent(), w->GetJoint()) << "the joint stands above the node";
    }
    // Only the round timer differs: a record's weapon is ready at once.
    EXPECT_FALSE(text->IsRoundAvailable(0.25));
    // These calls change the timer, so their order matters. The two quarter seconds add up to the
    // full 0.5 s, yet this second call still answers no. Only the next one, which adds nothing,
    // answers yes: the time a call passes in counts from the following call on.
    EXPECT_FALSE(text->IsRoundAvailable(0.25));
    EXPECT_TRUE(text->IsRoundAvailable(0.0)) << "after 0.5 s of frames";
    EXPECT_TRUE(record->IsRoundAvailable(0.0));
}

TEST_F(Weapon_Definition_Test, TheJointTakesTheNodesPlaceWithTheReadersStepsAndLimits)
{
    Entity_Class *user = new Entity_Class(true), *ai = new Entity_Class(false);
    const std::string text = Write_Weapon_Text(Sample());
    // The step goes with the form: 1 for the record, 10 for both texts. The limit is the full one
    // for the record without an owner and for the user's weapon, and a quarter of that for the
    // AI's.
    struct Case {
        const char *what;
        CWeapon *weapon;
        float step, limit;
    } cases[] = {{"record", From_Definition(Sample(), false), 1.0f, FULL_LIMIT},
                 {"text, user", From_Text(text, user), 10.0f, FULL_LIMIT},
                 {"text, AI", From_Text(text, ai), 10.0f, AI_LIMIT}};
    for (const Case &c : cases) {
        Universal_Joint_Class *joint = c.weapon->GetJoint();
        ASSERT_NE(joint, nullptr) << c.what;
        EXPECT_STREQ(joint->Name, "join");
        float pitchStep = 0, yawStep = 0, limits[4] = {};
        joint->Get_Rate(pitchStep, yawStep);
        EXPECT_EQ(pitchStep, c.step) << c.what;
        EXPECT_EQ(yawStep, c.step) << c.what;
        // The limits come as two pairs, the lower bound before the upper one, and both pairs are
        // symmetric about zero.
        joint->Get_Constraints(limits[0], limits[1], limits[2], limits[3]);
        EXPECT_EQ(limits[0], -c.limit) << c.what;
        EXPECT_EQ(limits[1], c.limit) << c.what;
        EXPECT_EQ(limits[2], -c.limit) << c.what;
        EXPECT_EQ(limits[3], c.limit) << c.what;
        Matrix_3D_Class identity;
        // The joint has taken over the node's place, so the node's own transform must be the
        // identity or the offset would be applied twice. The comparison is by bytes, so even a
        // -0.0 in place of 0.0 fails.
        EXPECT_EQ(memcmp(&c.weapon->GetPOF()->Transform, &identity, sizeof identity), 0) << c.what;
    }
    user->Release();
    ai->Release();
}

// The reader's edge cases, each in both forms.
// The damage figure in tenths, truncated: a negative one deals nothing
// rather than wrapping to a huge amount, and one past the word's 18 bits
// deals the most the word holds. Both forms read it alike.
TEST_F(Weapon_Definition_Test, TheDamageFigureBecomesAnAmountInTenths)
{
    // The last case is the clamp: 30000 is 300000 tenths, more than the 262143 (2^18 - 1) that 18
    // bits hold. 0.05 is half a tenth and truncates to 0.
    struct {
        float damages;
        uint32_t amount;
    } cases[] = {{2.55f, 25}, {0.05f, 0}, {-2.5f, 0}, {-0.01f, 0}, {30000.0f, 262143}};
    for (bool text : {true, false})
        for (auto c : cases) {
            Weapon_Definition d = Sample();
            d.damages = c.damages;
            // Sample's radius of 5 would set the collateral kind, and the check for no kinds below
            // would fail.
            d.collateral_radius = 0;
            CWeapon *w = From_Definition(d, text);
            EXPECT_EQ(Damage_Amount(w->GetHitPoints()), c.amount) << c.damages << (text ? " text" : " record");
            EXPECT_EQ(Damage_Kinds(w->GetHitPoints()), 0u) << c.damages;
        }
}

TEST_F(Weapon_Definition_Test, HeaderEdgeCases)
{
    // `edit` changes the sample before it is written and `check` looks at the weapon read back.
    // Both are plain function pointers, so the lambdas cannot capture anything. A flash or trail
    // index outside the accepted range must read back as -1, not as the sample's 9 or 21.
    struct Case {
        const char *what;
        void (*edit)(Weapon_Definition &);
        void (*check)(CWeapon *);
    } cases[] = {
        {"collateral, then damages",
         [](Weapon_Definition &d) {
             d.collateral_radius = 0;
             d.damages = 20;
         },
         [](CWeapon *w) {
             EXPECT_EQ(Damage_Amount(w->GetBulletDamage()), 200u);
             EXPECT_EQ(Damage_Kinds(w->GetBulletDamage()), 0u);
         }},
        {"damages, then collateral",
         [](Weapon_Definition &d) {
             d.damages = 20;
             d.collateral_radius = 5;
         },
         [](CWeapon *w) {
             EXPECT_EQ(Damage_Amount(w->GetBulletDamage()), 200u);
             EXPECT_EQ(Damage_Kinds(w->GetBulletDamage()), DAMAGE_COLLATERAL);
             EXPECT_FLOAT_EQ(w->GetCollateralRadius(), 5.0f);
         }},
        {"flash 12", [](Weapon_Definition &d) { d.flash_effect = 12; },
         [](CWeapon *w) { EXPECT_EQ(w->GetFlashIndex(), -1); }},
        {"flash -3", [](Weapon_Definition &d) { d.flash_effect = -3; },
         [](CWeapon *w) { EXPECT_EQ(w->GetFlashIndex(), -1); }},
        {"bad trail", [](Weapon_Definition &d) { d.trail_effect = 83; },
         [](CWeapon *w) { EXPECT_EQ(w->GetTrailIndex(), -1); }},
        {"negative trail", [](Weapon_Definition &d) { d.trail_effect = -7; },
         [](CWeapon *w) { EXPECT_EQ(w->GetTrailIndex(), -1); }},
        {"smoke grenade", [](Weapon_Definition &d) { d.type_keyword = "Smoke_Grenade_Weapon"; },
         [](CWeapon *w) { EXPECT_EQ(w->GetWeaponType(), WEAPON_KIND_RANGED); }},
        {"negative figures kept",
         [](Weapon_Definition &d) {
             // Unlike the damage figure, these are not clamped at zero: the weapon reports the
             // negative numbers just as written.
             d.burst = -2;
             d.ammunition = -5;
             d.min_range = -1;
         },
         [](CWeapon *w) {
             EXPECT_EQ(w->GetBurst(), -2);
             EXPECT_EQ(w->GetAmmoLeft(), -5);
             EXPECT_FLOAT_EQ(w->GetMinRange(), -1.0f);
         }},
        {"melee: no joint on its POF", [](Weapon_Definition &d) { d.type_keyword = "Melee_Weapon"; },
         [](CWeapon *w) {
             // The sample still names its model and firing node here, but a melee weapon ends up
             // with neither a joint nor a node.
             EXPECT_EQ(w->GetWeaponType(), WEAPON_KIND_MELEE);
             EXPECT_EQ(w->GetJoint(), nullptr);
             EXPECT_EQ(w->GetPOF(), nullptr);
         }},
        {"grenade: no joint", [](Weapon_Definition &d) { d.type_keyword = "Grenade_Weapon"; },
         [](CWeapon *w) { EXPECT_EQ(w->GetJoint(), nullptr); }},
    };
    for (const Case &c : cases)
        for (bool text : {true, false}) {
            // The checks run inside lambdas that know neither the case nor the form, so the trace
            // adds both to a failure message.
            SCOPED_TRACE(std::string(c.what) + (text ? " (text)" : " (record)"));
            Weapon_Definition d = Sample();
            // Cleared before the edit, so that the edit has the last word. A case that wants
            // collateral damage sets the radius itself.
            d.collateral_radius = 0;
            c.edit(d);
            CWeapon *w = From_Definition(d, text);
            ASSERT_TRUE(w->IsDefinitionValid());
            c.check(w);
        }
}

TEST_F(Weapon_Definition_Test, TopLevelRangeCountsInTextOnly)
{
    // The extra line comes after everything the writer put out, outside any braces, and its 777
    // must replace the sample's 420.
    CWeapon *w = From_Text(Write_Weapon_Text(Sample()) + "Max_Range 777\n");
    EXPECT_FLOAT_EQ(w->GetMaxRange(), 777.0f);
}

// Definitions in error: logged, refused, in both forms where both can say it.
TEST_F(Weapon_Definition_Test, DefinitionErrorsAreRefused)
{
    // These texts are written by hand, without the writer. `log` is a fragment the log must
    // contain. The overlong node name and the missing node share the fragment "firing node", so it
    // does not tell those two apart.
    struct Case {
        const char *what;
        std::string text;
        const char *log;
    } cases[] = {
        {"reticle 7", "Header { Reticle 7 POF POF }\nGeometry_File { \"gun.m\" }\n", "reticle"},
        {"name of 8", "Header { Weapon_Name ABCDEFGH }\nGeometry_File { \"gun.m\" }\n", "weapon name"},
        {"long firing node", "Header { POF " + std::string(32, 'p') + " }\nGeometry_File { \"gun.m\" }\n",
         "firing node"},
        {"long sound", "Header { Firing_Sound " + std::string(128, 's') + " }\nGeometry_File { \"gun.m\" }\n",
         "sound"},
        {"two geometries", "Geometry_File { \"gun.m\" }\nAlternate_Geometry { Alg gun.m }\n", "second geometry"},
        {"five Alg", "Alternate_Geometry { Alg gun.m Alg a Alg b Alg c Alg d }\n", "Alg"},
        {"no firing node", "Header { Weapon_Name X }\nGeometry_File { \"hull.m\" }\n", "firing node"},
        {"open header", "Geometry_File { \"gun.m\" }\nHeader { Burst 3\n", "left open"},
        {"open alternates", "Alternate_Geometry { Alg gun.m\n", "left open"},
    };
    for (const Case &c : cases) {
        // A new capture for each case, opened before the weapon is read, so that a line logged by
        // an earlier case cannot satisfy this one.
        Log_Capture log;
        CWeapon *w = From_Text(c.text);
        EXPECT_FALSE(w->IsDefinitionValid()) << c.what;
        EXPECT_TRUE(log.Contains(c.log)) << c.what;
    }
}

// A swarm rocket's path is timed by the round's travel, which holds only
// below 6000 u/s: a swarm launcher whose rounds fly faster, or at a speed
// that is not a number, is refused when it loads, with a log line.
TEST_F(Weapon_Definition_Test, ASwarmLauncherAtSixThousandOrMoreOrNotANumberIsRefused)
{
    // The limit applies to the speed whichever its sign, and 6000 itself is already refused. NaN
    // needs its own case because every ordered comparison with it is false: a check for "6000 or
    // more" would let it through, while "not below 6000" catches it.
    const struct {
        float velocity;
        bool valid;
    } cases[] = {{-5999.0f, true}, {-6000.0f, false}, {-9000.0f, false}, {6000.0f, false}, {NAN, false}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.velocity);
        Weapon_Definition d = Sample();
        d.bullet_velocity = c.velocity;
        // From_Text builds a plain CWeapon, and this limit belongs to the swarm launcher, so the
        // file and the weapon are made here.
        const std::string path = folder->Dir.write("swarm.wpn", Write_Weapon_Text(d));
        Log_Capture log;
        CWeapon *w = new CSwarmingRocketLauncher(const_cast<char *>(path.c_str()), nullptr, nullptr);
        made.push_back(w);
        EXPECT_EQ(w->IsDefinitionValid(), c.valid);
        // Checked in both directions: a refused launcher logs the line, and an accepted one must
        // not.
        EXPECT_EQ(log.Contains("swarm launcher's bullet velocity must stay below"), !c.valid);
    }
}

TEST_F(Weapon_Definition_Test, AFileThatDoesNotOpenKeepsTheDefaults)
{
    Log_Capture log;
    CWeapon *w = new CWeapon(const_cast<char *>("nowhere.wpn"), nullptr, nullptr, false);
    made.push_back(w);
    EXPECT_TRUE(log.Contains("nowhere.wpn Not found"));
    EXPECT_STREQ(w->GetDisplayName(), "WPN");
    EXPECT_EQ(w->GetAmmoLeft(), 999);
    EXPECT_FLOAT_EQ(w->GetMaxRange(), 1000.0f);
    EXPECT_EQ(w->GetAutoBurst(), 3);
    EXPECT_EQ(w->GetBurst(), 1);
    EXPECT_FLOAT_EQ(w->GetMortarAngle(), -15.0f);
    EXPECT_EQ(w->GetFlashIndex(), -1);
    EXPECT_EQ(w->GetPOF(), nullptr);
    // The muzzle flash has usable defaults too, including a material, even though no definition
    // was read.
    const MUZZLE &m = w->GetMuzzleFlash();
    EXPECT_EQ(m.shapes, MUZZLE_ALL_SHAPES);
    EXPECT_FLOAT_EQ(m.length, 1.5f);
    EXPECT_STREQ(m.material->Texture_Name, "smokmuzc.tga");
}

// Damaged records: each fails with a log line and builds no weapon.
TEST_F(Weapon_Definition_Test, DamagedRecordsFailCleanly)
{
    Bytes good;
    std::string error;
    // Every damaged record below is made from this one, so the test stops here if it could not be
    // written.
    ASSERT_TRUE(Write_Weapon_Record(Sample(), &good, &error)) << error;
    struct Case {
        const char *what;
        Bytes record;
    };
    std::vector<Case> cases;
    // The cuts fall at different depths: 2 ends before the checksum at byte 4, 9 ends inside the
    // length that starts at byte 8, the half ends further on, and the last takes one byte off the
    // four-byte end mark.
    for (size_t cut : {size_t(2), size_t(9), good.size() / 2, good.size() - 1})
        cases.push_back({"truncated", Bytes(good.begin(), good.begin() + static_cast<long>(cut))});
    Bytes crc = good;
    crc[4] ^= 0x01;   // the header block's checksum
    cases.push_back({"bad checksum", crc});
    Bytes body = good;
    // Flipping a bit is certain to change the byte, whatever it held. Assigning a fixed value
    // might not.
    body[20] ^= 0x40;   // a byte the checksum covers
    cases.push_back({"changed body", body});
    Bytes unterminated = good;
    unterminated.resize(unterminated.size() - 4);   // no end mark
    cases.push_back({"no end mark", unterminated});
    Bytes longLength = good;
    longLength[8] = 0xFF;   // a length past the record
    longLength[9] = 0xFF;
    cases.push_back({"long length", longLength});
    for (const Case &c : cases) {
        Log_Capture log;
        CWeapon *w = From_Record(c.record);
        EXPECT_FALSE(w->IsDefinitionValid()) << c.what;
        EXPECT_FALSE(log.Lines.empty()) << c.what;
    }
    // A record in no announced buffer is not read at all.
    Log_Capture log;
    // The same good bytes as before, so only the missing announcement can be the reason for the
    // refusal.
    std::vector<char> loose(good.begin(), good.end());
    CWeapon *w = new CWeapon(const_cast<char *>("loose"), nullptr, loose.data(), false);
    made.push_back(w);
    EXPECT_FALSE(w->IsDefinitionValid());
    EXPECT_TRUE(log.Contains("no known buffer"));
}

TEST_F(Weapon_Definition_Test, AccessorsAndTargets)
{
    CWeapon *w = From_Definition(Sample(), false);
    // SetAmmo sets the rounds left and the maximum together. SetSavedAmmo below changes only the
    // rounds left, so 3 of 9 remain.
    w->SetAmmo(5);
    EXPECT_EQ(w->GetAmmoLeft(), 5);
    EXPECT_EQ(w->GetMaxAmmo(), 5);
    w->SetMaxAmmo(9);
    w->SetSavedAmmo(3);
    EXPECT_EQ(w->GetAmmoLeft(), 3);
    EXPECT_EQ(w->GetMaxAmmo(), 9);
    EXPECT_FALSE(w->Repair()) << "on an undamaged weapon";
    EXPECT_FALSE(w->IsDamaged());
    w->Damage();
    EXPECT_TRUE(w->IsDamaged());
    // Repair answers false whether or not there was damage to mend, so its result says nothing
    // about that. IsDamaged does.
    EXPECT_FALSE(w->Repair());
    EXPECT_FALSE(w->IsDamaged());

    Entity_Class *a = new Entity_Class(false), *b = new Entity_Class(false);
    w->SetActiveTarget(a);
    a->Release();   // the caller's reference passed to the weapon
    w->UpdateTrackingTime(2.0f);
    w->SetActiveTarget(w->GetActiveTarget());
    EXPECT_FLOAT_EQ(w->GetTrackingTime(), 2.0f) << "the same target keeps the tracking time";
    EXPECT_EQ(w->GetJoint()->Get_Target(), a);
    w->SetActiveTarget(b);
    b->Release();
    EXPECT_FLOAT_EQ(w->GetTrackingTime(), 0.0f) << "another target resets it";
    // Puts time back on the clock first, so that the zero after clearing the target is a real
    // reset and not the one left over from the change to `b`.
    w->UpdateTrackingTime(1.0f);
    // The cast picks the object overload, since SetActiveTarget also takes a point.
    w->SetActiveTarget(static_cast<Network_Object_Class *>(nullptr));
    EXPECT_FLOAT_EQ(w->GetTrackingTime(), 0.0f);
    EXPECT_TRUE(w->GetJoint()->Get_Mode() & JOINT_DIRECTION_TRACKING);

    // Aiming at a point switches the joint to point tracking. That has to come before UnSelect, or
    // the return to direction tracking would prove nothing.
    w->SetActiveTarget(Vector_3D_Class(1, 2, 3));
    EXPECT_EQ(w->GetTargetVector().y, 2);
    EXPECT_TRUE(w->GetJoint()->Get_Mode() & JOINT_POINT_TRACKING);
    w->UnSelect();
    EXPECT_TRUE(w->GetJoint()->Get_Mode() & JOINT_DIRECTION_TRACKING) << "unselected, it swings back";
    w->Select();
    EXPECT_TRUE(w->IsWeaponSelected());
    EXPECT_FALSE(w->IsTriggered());

    w->SetScriptName("left gun");
    EXPECT_STREQ(w->GetScriptName(), "left gun");
    // A null name clears the stored one, and the getter then returns null, not an empty string.
    w->SetScriptName(nullptr);
    EXPECT_EQ(w->GetScriptName(), nullptr);
    EXPECT_EQ(w->GetTargetFlags() & 0xFF, 1);
}

} // namespace weapon_definition_test
