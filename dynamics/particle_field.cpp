/*
 * Fills 16 x 16 x 16 flow grids and lets live fields blow particles with them. psFillVelocityGrid
 * runs the generator for a shape, and psUpdate later places and stretches the grid for the current
 * moment of life. It has to set centre, the inverse extents and strength before it walks the
 * particles, since psReturnFieldVelocity reads all three. The flow only adds to a particle's wind
 * velocity, which the particle's own motion step turns into movement.
 */
#include "dynamics/particle_field.h"

#include <cmath>
#include <cstdlib>

#include "models/hierobj.h"
#include "util/sim_random.h"

namespace {

// Below this length a cell's point counts as the field's centre.
const double PSF_FIELD_CORE = 0.05;
const double PSF_NORMALISE_MIN = 0.00001;
const double PSF_RAND_CENTRE = 1073741823.0;
const double PSF_TWO_TO_MINUS_31 = 1.0 / 2147483648.0;
const float PSF_VORTEX_CORE = 0.3f;
const double PSF_TOROID_RADIUS = 0.5;

// Each component uniform in about [-m/2, m/2], drawn x, y, z.
Vector_3D_Class psJitter(double m)
{
    double x = (Effect_Random() - PSF_RAND_CENTRE) * m * PSF_TWO_TO_MINUS_31;
    double y = (Effect_Random() - PSF_RAND_CENTRE) * m * PSF_TWO_TO_MINUS_31;
    double z = (Effect_Random() - PSF_RAND_CENTRE) * m * PSF_TWO_TO_MINUS_31;
    return Vector_3D_Class(x, y, z);
}

Vector_3D_Class psFieldNormalised(Vector_3D_Class v)
{
    if (v.Mag() > PSF_NORMALISE_MIN) {
        v.Scale(NORMALIZE_LENGTH / v.Mag());
        return v;
    }
    return Vector_3D_Class(0, 0, 0);
}

Vector_3D_Class psCellPoint(int index)
{
    // The index is z * 256 + y * 16 + x, which psReturnFieldVelocity must match. Slot 8 on an axis
    // is coordinate 0, so cell 2184 is the centre.
    int x = index & 15, y = (index >> 4) & 15, z = index >> 8;
    return Vector_3D_Class(x / 8.0 - 1, y / 8.0 - 1, z / 8.0 - 1);
}

void psStoreCell(psVELOCITY_GRID &grid, int index, const Vector_3D_Class &v)
{
    grid.cells[index].x = v.x;
    grid.cells[index].y = v.y;
    grid.cells[index].z = v.z;
}

float psHorizontalRadius(const Vector_3D_Class &p)
{
    return std::sqrt(static_cast<float>(p.x * p.x + p.z * p.z));
}

// (d * inverse * 8 rounded toward zero) + 8, modulo 16; the centre's cell
// for an offset that is not a number.
int psCellIndex(double d, double inverse)
{
    // With a scaled extent of 10, an offset of 5 falls in slot 12, -5 in slot 4, and 12 wraps
    // round to slot 1. fmod comes before the cast because a far offset would not fit an int.
    const double cells = std::fmod(std::trunc(d * inverse * 8), 16.0);
    return std::isfinite(cells) ? (static_cast<int>(cells) + 8) & 15 : 8;
}

}   // namespace

void psVelocityField_CalculateSphericalContainmentShell(psVELOCITY_GRID &grid, float a, float b)
{
    for (int i = 0; i < PS_GRID_CELLS; ++i) {
        Vector_3D_Class p = psCellPoint(i);
        // The points are 0.125 apart, so only the centre cell is caught; it has no outward
        // direction and takes no random draws.
        if (p.Mag() < PSF_FIELD_CORE) {
            psStoreCell(grid, i, Vector_3D_Class(0, 0, 0));
            continue;
        }
        psStoreCell(grid, i, a * psFieldNormalised(p) + psJitter(b));
    }
}

void psVelocityField_CalculateVerticalVortex(psVELOCITY_GRID &grid, float a, float b, float h, float d)
{
    for (int i = 0; i < PS_GRID_CELLS; ++i) {
        Vector_3D_Class p = psCellPoint(i);
        if (p.Mag() < PSF_FIELD_CORE) {
            psStoreCell(grid, i, Vector_3D_Class(0, 0, 0));
            continue;
        }
        float r = psHorizontalRadius(p);
        // Inside a radius of 0.3 the flow runs outward and beyond it inward, so it converges on a
        // ring while turn carries it round. On the axis both are zero, leaving only h and the
        // jitter.
        Vector_3D_Class radial = r < PSF_VORTEX_CORE ? psFieldNormalised(Vector_3D_Class(p.x, 0, p.z))
                                                     : psFieldNormalised(Vector_3D_Class(-p.x, 0, -p.z));
        Vector_3D_Class turn = psFieldNormalised(Vector_3D_Class(p.z, 0, -p.x));
        psStoreCell(grid, i, a * radial + b * turn + Vector_3D_Class(0, h, 0) + psJitter(d));
    }
}

void psVelocityField_CalculateToroid(psVELOCITY_GRID &grid, float a, float b, float k, float d, float e, float g)
{
    for (int i = 0; i < PS_GRID_CELLS; ++i) {
        Vector_3D_Class p = psCellPoint(i);
        float r = psHorizontalRadius(p);
        double q = PSF_TOROID_RADIUS - r;
        Vector_3D_Class radial =
            r > PSF_FIELD_CORE ? psFieldNormalised(Vector_3D_Class(p.x, 0, p.z)) : Vector_3D_Class(0, 0, 0);
        // The k and b terms change sign at radius 0.5, and the d term heads outward above the
        // middle plane and inward below it. With the loader's values, the point (0.25, 0.5, 0) has
        // r and q of 0.25, so outward is 1 + 5 = 6 and lift is 4 - 10 = -6.
        float outward = static_cast<float>(k * q + d * p.y - e * r);
        float lift = static_cast<float>(b * q - a * p.y);
        psStoreCell(grid, i, static_cast<double>(outward) * radial + Vector_3D_Class(0, lift, 0) + psJitter(g));
    }
}

void psVelocityField_CalculateTurbulence(psVELOCITY_GRID &grid, float m, Vector_3D_Class centre)
{
    for (int i = 0; i < PS_GRID_CELLS; ++i)
        psStoreCell(grid, i, centre + psJitter(m));
}

void psFillVelocityGrid(psVELOCITY_GRID &grid, int shape)
{
    switch (shape) {
    case PS_FIELD_SHELL: psVelocityField_CalculateSphericalContainmentShell(grid, 10, 10); break;
    case PS_FIELD_VORTEX: psVelocityField_CalculateVerticalVortex(grid, 8, 5, 5, 10); break;
    case PS_FIELD_TOROID: psVelocityField_CalculateToroid(grid, 20, 16, 4, 10, 0, 10); break;
    case PS_FIELD_TURBULENCE: psVelocityField_CalculateTurbulence(grid, 5, Vector_3D_Class(0, 0, 0)); break;
    default: break;
    }
}

void psVELOCITY_FIELD::psSetVelocityFieldData(tagpsVELOCITY_FIELD_DATA *data, float s)
{
    record = data;
    centreOffset = Vector_3D_Class(0, 0, 0);
    strength = 0;
    // The sign is split off so that the scale stays positive: -2 gives a field of scale 2 with its
    // flow reversed.
    sign = s < 0 ? -1.0f : 1.0f;
    scale = s * sign;
}

void psVELOCITY_FIELD::psSetParentObject(Hierarchy_Object_Class *p)
{
    // Add_Ref comes before Release so that setting the same parent again cannot drop its last
    // reference.
    if (p)
        p->Add_Ref();
    if (parent)
        parent->Release();
    parent = p;
}

void psVELOCITY_FIELD::psRemoveParentObject()
{
    if (parent)
        parent->Release();
    parent = nullptr;
}

void psVELOCITY_FIELD::psSetScale(const Vector_3D_Class &extent)
{
    // A zero extent gives an infinite inverse, which psCellIndex turns into the centre's slot.
    inverseExtent[0] = 1.0 / (scale * extent.x);
    inverseExtent[1] = 1.0 / (scale * extent.y);
    inverseExtent[2] = 1.0 / (scale * extent.z);
    reach = static_cast<float>(extent.Mag());
}

bool psVELOCITY_FIELD::psCheckParticleInField(const Vector_3D_Class &p) const
{
    Vector_3D_Class d = p - centre;
    return d.x + d.y + d.z < 2.0 * reach;
}

Vector_3D_Class psVELOCITY_FIELD::psReturnFieldVelocity(const Vector_3D_Class &p) const
{
    psVELOCITY_GRID *grid = owner ? owner->psGrid(record->grid) : nullptr;
    if (!grid)
        return Vector_3D_Class(0, 0, 0);
    Vector_3D_Class d = p - centre;
    const int i = psCellIndex(d.x, inverseExtent[0]);
    const int j = psCellIndex(d.y, inverseExtent[1]);
    const int k = psCellIndex(d.z, inverseExtent[2]);
    const LONG_VECTOR_3D &c = grid->cells[k * 256 + j * 16 + i];
    return static_cast<double>(sign * strength) * Vector_3D_Class(c);
}

int psVELOCITY_FIELD::psUpdate(float step, dbDBASE *particles)
{
    if (psAdvanceAge(step)) {
        if (!(record->flags & PS_FIELD_LOOP))
            return -1;
        centreOffset = Vector_3D_Class(0, 0, 0);
    }
    if (parent) {
        if (!parent->IsAlive())
            return -1;
        position = parent->Get_Transform()->Position();
    }
    const unsigned char i = psTimeIndex();
    centreOffset.y = scale * record->offsetY[i];
    centre = centreOffset + position;
    psSetScale(Vector_3D_Class(record->extentX[i], record->extentY[i], record->extentZ[i]));
    strength = record->strength[i] * scale;
    for (tagdbNODE *node = particles ? particles->dbGotoFirst() : nullptr; node; node = node->next) {
        psPARTICLE *particle = static_cast<psPARTICLE *>(node->data);
        // A field moves only particles whose mask shares a bit with its own; the flows of several
        // such fields add up.
        if ((particle->GetData()->fieldMask & record->mask) && psCheckParticleInField(particle->position))
            particle->psAddToWindVelocity(psReturnFieldVelocity(particle->position));
    }
    return 0;
}
