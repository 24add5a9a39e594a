/*
 * Creates velocity fields directly on a running engine and checks the flow they return at chosen
 * points, which points count as inside, how long they live and which particles they push. The
 * fixture writes three extra particle records and two fields before the engine starts. Make builds
 * a field from a record name, and Cell reads the same stored grid, so expected velocities come
 * from the engine's own data, not from fixed numbers.
 */
#include <gtest/gtest.h>

#include "dynamics/particle_field.h"
#include "tests/dynamics/particle_fixture.h"

namespace ptl_test {

namespace {

class ParticleField : public Engine_Test {
protected:
    void MoreData() override
    {
        folder.Put("turb.vf", Field("TURB", PS_FIELD_TURBULENCE, 1.0f));
        tagpsVELOCITY_FIELD_DATA loop = Field("LOOPING", PS_FIELD_SHELL, 1.0f);
        loop.flags = PS_FIELD_LOOP;
        folder.Put("looping.vf", loop);
        tagpsPARTICLE_DATA drag = Particle("FOLLOW", 100, PS_PARTICLE_DRAG);
        drag.drag = 1.0f;
        drag.fieldMask = 1;
        folder.Put("follow.ptl", drag);
        tagpsPARTICLE_DATA other = drag;
        SetName(other.name, "OTHERMASK");
        other.fieldMask = 2;
        folder.Put("othermask.ptl", other);
        tagpsPARTICLE_DATA plain = Particle("NODRAG", 100);
        plain.fieldMask = 1;
        folder.Put("nodrag.ptl", plain);
    }

    psVELOCITY_FIELD *Make(const char *name, float scale)
    {
        std::string n = name;
        psVELOCITY_FIELD *f = engine.psCreateVelocityField(&n[0], nullptr, scale, 3);
        EXPECT_NE(f, nullptr);
        f->psUpdate(0.0f, nullptr);   // places the field at its first time index
        return f;
    }
    // Cells lie in one array with x running fastest, 16 to a row and 256 to a layer: cell (12, 8,
    // 8) is index 2048 + 128 + 12 = 2188.
    const LONG_VECTOR_3D &Cell(psVELOCITY_FIELD *f, int x, int y, int z)
    {
        return engine.psGrid(f->record->grid)->cells[z * 256 + y * 16 + x];
    }
};

TEST_F(ParticleField, TheCentreReadsCellEightWhichIsStillInTheShell)
{
    psVELOCITY_FIELD *f = Make("SHELL", 1);
    Vector_3D_Class v = f->psReturnFieldVelocity(Vector_3D_Class(0, 0, 0));
    EXPECT_EQ(v.x, 0);
    EXPECT_EQ(v.y, 0);
    EXPECT_EQ(v.z, 0);
}

TEST_F(ParticleField, CellsRepeatBeyondTheField)
{
    psVELOCITY_FIELD *f = Make("TURB", 1);
    struct Case {
        double x;
        // With extents of 10 the index is 8 + 8 * x / 10, wrapped at 16: x = 15 gives 20, which
        // wraps to 4, the same cell as x = -5.
        int cell;
    } cases[] = {{5, 12}, {15, 4}, {-5, 4}, {0, 8}};   // extents of 10
    for (const Case &c : cases) {
        Vector_3D_Class v = f->psReturnFieldVelocity(Vector_3D_Class(c.x, 0, 0));
        EXPECT_DOUBLE_EQ(v.x, Cell(f, c.cell, 8, 8).x) << c.x;
        EXPECT_DOUBLE_EQ(v.z, Cell(f, c.cell, 8, 8).z) << c.x;
    }
}

TEST_F(ParticleField, InsideIsASignedSumOfTheOffsets)
{
    psVELOCITY_FIELD *f = Make("SHELL", 1);
    EXPECT_TRUE(f->psCheckParticleInField(Vector_3D_Class(-1000, -1000, -1000)));
    EXPECT_FALSE(f->psCheckParticleInField(Vector_3D_Class(20, 20, 20)));
    // The offsets add up to 10, so x = 30 still counts as inside although it lies far past the
    // extent of 10.
    EXPECT_TRUE(f->psCheckParticleInField(Vector_3D_Class(30, -20, 0)));
}

TEST_F(ParticleField, ANegativeScaleReversesTheFlowAndKeepsTheSizePositive)
{
    psVELOCITY_FIELD *plus = Make("TURB", 2);
    psVELOCITY_FIELD *minus = Make("TURB", -2);
    EXPECT_FLOAT_EQ(minus->scale, 2.0f);
    EXPECT_FLOAT_EQ(minus->sign, -1.0f);
    Vector_3D_Class a = plus->psReturnFieldVelocity(Vector_3D_Class(3, 1, 2));
    Vector_3D_Class b = minus->psReturnFieldVelocity(Vector_3D_Class(3, 1, 2));
    EXPECT_DOUBLE_EQ(a.x, -b.x);
    EXPECT_DOUBLE_EQ(a.y, -b.y);
}

TEST_F(ParticleField, AFieldEndsWithItsLifeUnlessItLoops)
{
    Make("TURB", 1);
    Make("LOOPING", 1);
    EXPECT_EQ(engine.liveFields, 2);
    // Forty steps are about 1.33 s, past the 1-second life of both fields.
    for (int i = 0; i < 40; ++i)
        engine.psUpdate(PS_STEP);
    EXPECT_EQ(engine.liveFields, 1);
    psVELOCITY_FIELD *f = static_cast<psVELOCITY_FIELD *>(engine.psLiveFields()->dbGotoFirst()->data);
    EXPECT_STREQ(f->record->name, "LOOPING");
}

TEST_F(ParticleField, OnlyParticlesWithDragAndASharedMaskBit)
{
    Make("TURB", 1);
    psPARTICLE *follow = engine.psCreateParticle(Record("FOLLOW"));
    psPARTICLE *other = engine.psCreateParticle(Record("OTHERMASK"));
    psPARTICLE *dot = engine.psCreateParticle(Record("NODRAG"));
    for (psPARTICLE *p : {follow, other, dot})
        p->position = Vector_3D_Class(1, 1, 1);
    engine.psUpdate(PS_STEP);
    // An unmoved particle at (1, 1, 1) has a squared distance of exactly 3. OTHERMASK has drag but
    // mask 2, and NODRAG has mask 1 but no drag, so each lacks one of the two conditions.
    EXPECT_NE(follow->position.Dot_Product(follow->position), 3.0);
    EXPECT_EQ(other->position.x, 1);
    EXPECT_EQ(dot->position.x, 1);
}

}   // namespace

}   // namespace ptl_test
