/*
 * Loads particle, emitter, velocity-field and effect records from disk and runs the live objects
 * built from them out of fixed-size pools. Playing an effect takes fields and emitters from their
 * free lists, puts them on the live lists and stamps them with one shared identifier, by which
 * later calls find them again. A frame then goes through psUpdate, which cuts the elapsed time
 * into steps for fields, particles and emitters, and through psRender, which culls the particles
 * and draws them sorted by depth. Finished objects return to their pools. Creating and updating
 * depend on a successful psInit, which sets ready last, and the free functions at the end forward
 * to one global system.
 */
#include "dynamics/particles.h"

#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <string>

#include "dynamics/particle_emitter.h"
#include "dynamics/particle_field.h"
#include "host/win32_find.h"
#include "models/hierobj.h"
#include "render/camera.h"
#include "render/face_material.h"
#include "terrain/water.h"
#include "util/heaps.h"
#include "util/sim_random.h"

psPARTICLE_SYSTEM psMT7_ParticleSystem;
float psPARTICLE::TRAIL_SCALE = 1.0f;
float psPARTICLE::WATER_LEVEL = -1000.0f;
int PARTICLE_DIST_THRESHOLD = 62500;
unsigned int psPARTICLE_WHITE = 0xFFFFFFFF;
unsigned char b_PARTICLES_VISIBLE = 1;
const double PARTICLE_PHYSICS_GRAVITATIONAL_CONSTANT = 9.8;

// The vector, its magnitude and the turbulence belong together: psSetGlobalWindVariables sets the
// three in one call, and psInit puts them back to the defaults below. Writing the vector alone
// would leave the magnitude stale.
Vector_3D_Class psGlobalWindVector(6, 0, 0);
double psGlobalWindMagnitude = 6;
double psGlobalTurbulenceMagnitude = 1.5;
unsigned char WIND_counter = 0;
int32_t WIND_gustingCurrently = 1;
// The identifier handed out last. It is shared by the effects played and moves on in
// psPlayParticleEffect.
int psParticleEffectIdentifier = 0;
LONG_VECTOR_3D psRandomVectorTable[PS_RANDOM_VECTORS];

namespace {

// Also the limit on particles drawn in one frame: psRender stops pushing when the heap holds this
// many.
const int PSK_DEPTH_HEAP_SIZE = 4000;
const float PSK_GUST_RATE = 64.0f;   // WIND_counter steps per second
const int PSK_GUST_PHASES = 16;
// The age of an object is a 32-bit fraction of its life, so a full life is 2^32 units.
const double PSK_TWO_TO_32 = 4294967296.0;
const double PSK_TWO_TO_MINUS_31 = 1.0 / 2147483648.0;
// Emitters keep running a little beyond the camera's depth, so that their particles are already
// there when the camera comes near.
const double PSK_RANGE_FACTOR = 1.2;
const double PSK_DEGREES_TO_RADIANS = 3.14159265358979323846 / 180.0;
const double PSK_SPEED_MIN = 0.01;
// Compared with a squared length, as is the wind minimum on the next line; the square root is then
// not needed for the test.
const double PSK_DIRECTION_MIN_SQUARED = 0.05;
const double PSK_WIND_MIN_SQUARED = 0.01;
const Vector_3D_Class PSK_DEFAULT_WIND(6, 0, 0);
const float PSK_DEFAULT_TURBULENCE = 1.5f;

// The draw order of one frame: largest depth (farthest) first.
Heap_Class<psPARTICLE *, double> psDepthHeap(PSK_DEPTH_HEAP_SIZE, DBL_MAX);
float psGustTimer = 0;
unsigned char psGustCounter = 0;

// Uniform in about [-1, 1].
double psSignedRandom()
{
    // The doubling is done in double and so cannot overflow an int. A draw of 0 gives -2147483647
    // / 2^31 and a draw of 2147483647 gives the same value with a plus sign, so the range is
    // symmetric and stops just short of 1 at both ends.
    return (2.0 * Effect_Random() - 2147483647.0) * PSK_TWO_TO_MINUS_31;
}

// The cast is unchecked: the caller must name the type that the list really holds.
template <class T>
T *psNodeObject(tagdbNODE *node)
{
    return static_cast<T *>(node->data);
}

}   // namespace

// Fills the table in groups of eight with one direction per octant, so that even a short run of
// neighbouring entries is spread around the sphere. psInit calls it before ready is set, because
// psEmitterStartVelocity reads the table.
void psFillRandomVectorTable()
{
    for (int group = 0; group < PS_RANDOM_VECTORS / 8; ++group) {
        for (int octant = 0; octant < 8; ++octant) {
            // The three bits of the octant number choose the signs. Octant 5 is binary 101, which
            // gives x positive, y negative and z positive.
            const double sx = (octant & 4) ? 1 : -1, sy = (octant & 2) ? 1 : -1, sz = (octant & 1) ? 1 : -1;
            Vector_3D_Class v;
            v.x = sx * Effect_Random() * PSK_TWO_TO_MINUS_31;
            v.y = sy * Effect_Random() * PSK_TWO_TO_MINUS_31;
            v.z = sz * Effect_Random() * PSK_TWO_TO_MINUS_31;
            v.Normalize();
            LONG_VECTOR_3D &out = psRandomVectorTable[group * 8 + octant];
            out.x = v.x;
            out.y = v.y;
            out.z = v.z;
        }
    }
}

// psBASE_CLASS

void psBASE_CLASS::psInit(psPARTICLE_SYSTEM *o, float lifeBase, float lifeRandom)
{
    // Prepares a pooled object for a new life. It clears effectIdentifier, so callers that tag an
    // object with its effect must do so after this call.
    owner = o;
    age = 0;
    const double u = Effect_Random() * PSK_TWO_TO_MINUS_31;
    // Age units per second. A life of 2 seconds gives 2^32 / 2 = 2147483648. A life of zero gives
    // an infinite rate, which psAdvanceAge reports as expired at the first step.
    rate = static_cast<float>(PSK_TWO_TO_32 / (lifeBase + u * lifeRandom));
    handle = o ? o->psGetNextHandle() : 0;
    effectIdentifier = 0;
}

// Returns true when the life is over, which shows as the unsigned age wrapping past 2^32. With a
// life of 2 seconds and steps of 0.5 the age grows by 2^30 a step; the fourth step brings it from
// 3 * 2^30 to 0, which is less than before.
bool psBASE_CLASS::psAdvanceAge(float step)
{
    const double advance = static_cast<double>(step) * rate;
    // Written as a negated comparison so that NaN, which an infinite rate times a zero step gives,
    // also counts as expired. It also keeps the conversion to uint32_t below within range.
    if (!(advance < PSK_TWO_TO_32))   // a life shorter than the step (or none)
        return true;
    const uint32_t before = age;
    // A negative rate, from a negative life, adds nothing, so such an object does not expire by
    // age.
    age += advance > 0 ? static_cast<uint32_t>(advance) : 0;
    return age < before;
}

// Set-up and tear-down

int psPARTICLE_SYSTEM::psInit(char *name, int emitters, int particles, int fields)
{
    // A second call starts over: the old pools and records go first, otherwise the new ones would
    // overwrite their pointers.
    if (particleDataList || particleArray)
        psKill();
    maxEmitters = emitters > 0 ? emitters : 0;
    maxParticles = particles > 0 ? particles : 0;
    maxFields = fields > 0 ? fields : 0;
    liveEmitters = liveParticles = liveFields = 0;
    // Stays 0 until the end, so that the creating methods refuse work while records or pools are
    // incomplete.
    ready = 0;
    // No clean-up is needed here, since psLoad has already called psKill when it fails.
    if (psLoad(name) != 0)
        return -1;
    if (!psMakePools()) {
        psKill();
        return -1;
    }
    // psGetNextHandle steps before it returns, so the first handle given out is 2.
    nextHandle = 1;
    carriedRemainder = 0;
    psFillRandomVectorTable();
    psSetGlobalWindVariables(PSK_DEFAULT_WIND, PSK_DEFAULT_TURBULENCE);
    psPARTICLE::InitUpdateFuncs();
    ready = 1;
    return 0;
}

// Allocates the objects once and puts them on the free lists; from then on creating and destroying
// only moves them between lists. The arrays own the objects and the lists refer to them.
bool psPARTICLE_SYSTEM::psMakePools()
{
    liveEmitterList = new dbDBASE(maxEmitters);
    liveFieldList = new dbDBASE(maxFields);
    liveParticleList = new dbDBASE(maxParticles);
    freeEmitterList = new dbDBASE(maxEmitters);
    emitterArray = new psEMITTER[maxEmitters];
    for (int i = 0; i < maxEmitters; ++i) {
        emitterArray[i].Set_Allocate(true);
        freeEmitterList->dbAppend(&emitterArray[i]);
    }
    freeParticleList = new dbDBASE(maxParticles);
    particleArray = new psPARTICLE[maxParticles];
    for (int i = 0; i < maxParticles; ++i) {
        particleArray[i].Set_Allocate(true);
        freeParticleList->dbAppend(&particleArray[i]);
    }
    freeFieldList = new dbDBASE(maxFields);
    fieldArray = new psVELOCITY_FIELD[maxFields];
    for (int i = 0; i < maxFields; ++i) {
        fieldArray[i].Set_Allocate(true);
        freeFieldList->dbAppend(&fieldArray[i]);
    }
    return true;
}

namespace {
void psReleaseList(dbDBASE *&list)
{
    if (list)
        list->Release();
    list = nullptr;
}
}   // namespace

void psPARTICLE_SYSTEM::psKill()
{
    // Goes first because returning an object needs both its live list and its free list. The free
    // lists are therefore released last.
    psStopAllParticleEffects();
    psReleaseList(liveEmitterList);
    psReleaseList(liveParticleList);
    psReleaseList(liveFieldList);
    _KillData();
    delete[] emitterArray;
    delete[] particleArray;
    delete[] fieldArray;
    emitterArray = nullptr;
    particleArray = nullptr;
    fieldArray = nullptr;
    psReleaseList(freeEmitterList);
    psReleaseList(freeParticleList);
    psReleaseList(freeFieldList);
    liveEmitters = liveParticles = liveFields = 0;
    // The heap holds plain pointers into the particle array that has just been deleted.
    psDepthHeap.Flush();
    ready = 0;
}

// Loading

int psPARTICLE_SYSTEM::psLoad(char *)
{
    // The four kinds must each have at least one matching file, as the first -1 ends the load.
    // psKill then drops what was loaded before it, and the pools too if there are any.
    if (_LoadParticleData() != 0 || _LoadEmitterData() != 0 || _LoadVelocityFieldData() != 0 ||
        _LoadParticleEffectData() != 0) {
        psKill();
        return -1;
    }
    // Needs the four lists complete, because it looks up the names in the effect records among the
    // other three.
    _InitializeParticleEffectData();
    _PreLoadTextures();
    return 0;
}

// Keeps the pools and replaces the records. If loading fails, psLoad calls psKill, so the pools
// are gone as well and the system is no longer ready; psInit is then needed to use it again.
int psPARTICLE_SYSTEM::psReLoad(char *name)
{
    // Live objects point into the records: they go back to their pools first.
    psStopAllParticleEffects();
    _KillData();
    return psLoad(name);
}

namespace {

// Every file of the pattern in the particle folder, in the host's (name)
// order; each record goes to the front of the list, so of two records with
// one name the one found last is found first. A file that yields no record
// leaves the others loaded. -1 when no file is found.
template <class Record, class Loader>
int psLoadKind(dbDBASE *&list, const char *pattern, Loader load)
{
    // Made before the search, so after a failure the list exists but is empty, and the matching
    // kill method releases it.
    list = new dbDBASE();
    const char *folder = _psGetBasePath();
    WIN32_FIND_DATA found;
    // The folder and the pattern are joined as they stand, so the base path must end with its own
    // separator.
    HANDLE find = FindFirstFile((std::string(folder) + pattern).c_str(), &found);
    if (find == INVALID_HANDLE_VALUE)
        return -1;
    do {
        // In a do-while loop, continue jumps to the condition, so FindNextFile still runs and the
        // search moves past the directory.
        if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
            continue;
        Record *record = load(folder, found.cFileName, nullptr);
        if (record) {
            // Inserting with the cursor on the first node puts the record in front. The record is
            // owned by the system from here on and is deleted by the kill method of its kind.
            list->dbGotoFirst();
            list->dbInsert(record);
        }
    } while (FindNextFile(find, &found));
    FindClose(find);
    return 0;
}

}   // namespace

int psPARTICLE_SYSTEM::_LoadParticleData()
{
    return psLoadKind<tagpsPARTICLE_DATA>(particleDataList, "*.ptl", [this](const char *d, const char *f, bool *m) {
        return _LoadParticleDataFromFile(d, f, references, m);
    });
}

int psPARTICLE_SYSTEM::_LoadEmitterData()
{
    return psLoadKind<tagpsEMITTER_DATA>(emitterDataList, "*.emt", [](const char *d, const char *f, bool *m) {
        return _LoadEmitterDataFromFile(d, f, m);
    });
}

int psPARTICLE_SYSTEM::_LoadVelocityFieldData()
{
    return psLoadKind<tagpsVELOCITY_FIELD_DATA>(fieldDataList, "*.vf", [this](const char *d, const char *f, bool *m) {
        return _LoadVelocityFieldDataFromFile(d, f, references, m);
    });
}

int psPARTICLE_SYSTEM::_LoadParticleEffectData()
{
    return psLoadKind<tagpsPE_DATA>(effectDataList, "*.ped", [](const char *d, const char *f, bool *m) {
        return _LoadParticleEffectDataFromFile(d, f, m);
    });
}

// Turns the names in the effect records into reference handles once, so that playing an effect
// needs no search by name. A name that is not found gets 0, and the slot is passed over when the
// effect is played. It fills the whole arrays, whatever counts the record gives.
void psPARTICLE_SYSTEM::_InitializeParticleEffectData()
{
    for (tagdbNODE *node = effectDataList->dbGotoFirst(); node; node = node->next) {
        tagpsPE_DATA *effect = psNodeObject<tagpsPE_DATA>(node);
        for (int i = 0; i < PS_MAX_EFFECT_EMITTERS; ++i) {
            tagpsEMITTER_DATA *emitter = _FindEmitterData(effect->emitters[i].emitterName);
            tagpsPARTICLE_DATA *particle = _FindParticleData(effect->emitters[i].particleName);
            effect->emitterData[i] = emitter ? references.Add(emitter) : 0;
            effect->particleData[i] = particle ? references.Add(particle) : 0;
        }
        for (int i = 0; i < PS_MAX_EFFECT_FIELDS; ++i) {
            tagpsVELOCITY_FIELD_DATA *field = _FindVelocityFieldData(effect->fields[i].name);
            effect->fieldData[i] = field ? references.Add(field) : 0;
        }
    }
}

// Asks for the textures while loading, so that the first request does not fall into a drawn frame.
void psPARTICLE_SYSTEM::_PreLoadTextures()
{
    for (tagdbNODE *node = particleDataList->dbGotoFirst(); node; node = node->next)
        if (FACE_MATERIAL *material = psMaterial(psNodeObject<tagpsPARTICLE_DATA>(node)->material))
            material->Get_Texture();
}

// Frees the material through its handle before the handle is removed; the other order would lose
// the only way to reach it. Deleting the record leaves its node intact, so node->next is still
// valid, and the nodes go with the list afterwards.
void psPARTICLE_SYSTEM::_KillParticleData()
{
    if (!particleDataList)
        return;
    for (tagdbNODE *node = particleDataList->dbGotoFirst(); node; node = node->next) {
        tagpsPARTICLE_DATA *record = psNodeObject<tagpsPARTICLE_DATA>(node);
        if (FACE_MATERIAL *material = psMaterial(record->material))
            material->Release();
        references.Remove(record->material);
        delete record;
    }
    psReleaseList(particleDataList);
}

void psPARTICLE_SYSTEM::_KillEmitterData()
{
    if (!emitterDataList)
        return;
    for (tagdbNODE *node = emitterDataList->dbGotoFirst(); node; node = node->next)
        delete psNodeObject<tagpsEMITTER_DATA>(node);
    psReleaseList(emitterDataList);
}

void psPARTICLE_SYSTEM::_KillVelocityFieldData()
{
    if (!fieldDataList)
        return;
    for (tagdbNODE *node = fieldDataList->dbGotoFirst(); node; node = node->next) {
        tagpsVELOCITY_FIELD_DATA *record = psNodeObject<tagpsVELOCITY_FIELD_DATA>(node);
        // Resolved before the handle is removed, for the same reason as a material. Deleting a
        // null grid does nothing.
        delete psGrid(record->grid);
        references.Remove(record->grid);
        delete record;
    }
    psReleaseList(fieldDataList);
}

void psPARTICLE_SYSTEM::_KillParticleEffectData()
{
    if (!effectDataList)
        return;
    for (tagdbNODE *node = effectDataList->dbGotoFirst(); node; node = node->next)
        delete psNodeObject<tagpsPE_DATA>(node);
    psReleaseList(effectDataList);
}

// The caller must have returned the live objects first. The table is cleared at the end because
// the material and grid handles in the records are resolved through it on the way. The kill
// methods accept a null list, so this also works after a partial load.
void psPARTICLE_SYSTEM::_KillData()
{
    _KillParticleData();
    _KillEmitterData();
    _KillVelocityFieldData();
    _KillParticleEffectData();
    references.Clear();
}

// The table does not record what kind of object a handle stands for. This method and the four
// below just cast, so the handle must come from a field of the matching kind.
FACE_MATERIAL *psPARTICLE_SYSTEM::psMaterial(uint32_t h) const
{
    return static_cast<FACE_MATERIAL *>(references.Get(h));
}

psVELOCITY_GRID *psPARTICLE_SYSTEM::psGrid(uint32_t h) const
{
    return static_cast<psVELOCITY_GRID *>(references.Get(h));
}

tagpsEMITTER_DATA *psPARTICLE_SYSTEM::psEmitterRecord(uint32_t h) const
{
    return static_cast<tagpsEMITTER_DATA *>(references.Get(h));
}

tagpsPARTICLE_DATA *psPARTICLE_SYSTEM::psParticleRecord(uint32_t h) const
{
    return static_cast<tagpsPARTICLE_DATA *>(references.Get(h));
}

tagpsVELOCITY_FIELD_DATA *psPARTICLE_SYSTEM::psFieldRecord(uint32_t h) const
{
    return static_cast<tagpsVELOCITY_FIELD_DATA *>(references.Get(h));
}

namespace {
// A linear search from the front of the list that returns the first match, or null for a missing
// list, name or record.
template <class Record>
Record *psFindRecord(dbDBASE *list, const char *name)
{
    if (!list || !name)
        return nullptr;
    for (tagdbNODE *node = list->dbGotoFirst(); node; node = node->next)
        if (psNameEquals(psNodeObject<Record>(node)->name, name))
            return psNodeObject<Record>(node);
    return nullptr;
}
}   // namespace

tagpsPARTICLE_DATA *psPARTICLE_SYSTEM::_FindParticleData(char *name)
{
    return psFindRecord<tagpsPARTICLE_DATA>(particleDataList, name);
}

tagpsEMITTER_DATA *psPARTICLE_SYSTEM::_FindEmitterData(char *name)
{
    return psFindRecord<tagpsEMITTER_DATA>(emitterDataList, name);
}

tagpsVELOCITY_FIELD_DATA *psPARTICLE_SYSTEM::_FindVelocityFieldData(char *name)
{
    return psFindRecord<tagpsVELOCITY_FIELD_DATA>(fieldDataList, name);
}

tagpsPE_DATA *psPARTICLE_SYSTEM::_FindParticleEffectData(char *name)
{
    return psFindRecord<tagpsPE_DATA>(effectDataList, name);
}

// Handles and pools

int32_t psPARTICLE_SYSTEM::psGetNextHandle()
{
    const int32_t old = nextHandle;
    nextHandle = old == -2 ? 1 : static_cast<int32_t>(static_cast<uint32_t>(old) + 1u);
    return nextHandle;
}

int psPARTICLE_SYSTEM::psFreeParticles() const
{
    return maxParticles - liveParticles;
}

// New particles are inserted at the front, so the last node is the oldest. The list's cursor is
// left on that node, and psCreateParticle relies on this.
psPARTICLE *psPARTICLE_SYSTEM::_GetOldestParticle()
{
    tagdbNODE *last = liveParticleList ? liveParticleList->dbGotoLast() : nullptr;
    return last ? psNodeObject<psPARTICLE>(last) : nullptr;
}

// The common end of both ways to create a particle: it starts the life, attaches the record and
// counts the particle as live. The particle must already be off the free list.
void psPARTICLE_SYSTEM::psInsertParticle(psPARTICLE *particle, tagpsPARTICLE_DATA *data)
{
    particle->psInit(this, data->lifeBase, data->lifeRandom);
    particle->psSetParticleData(data);
    liveParticleList->dbGotoFirst();
    liveParticleList->dbInsert(particle);
    ++liveParticles;
}

// A full pool does not refuse a new particle: the oldest live one is returned and its place used.
// With a limit of 100 and 100 alive, the count drops to 99 and comes back to 100.
psPARTICLE *psPARTICLE_SYSTEM::psCreateParticle(tagpsPARTICLE_DATA *data)
{
    if (!ready || !data)
        return nullptr;
    if (liveParticles >= maxParticles) {
        psPARTICLE *oldest = _GetOldestParticle();
        if (!oldest)
            return nullptr;
        psReturnParticle(oldest, liveParticleList->dbGetCurrent());
    }
    psPARTICLE *particle = static_cast<psPARTICLE *>(freeParticleList->dbPop());
    if (!particle)
        return nullptr;
    psInsertParticle(particle, data);
    return particle;
}

// The second half of psReserveParticles, which takes particles off the free list but does not
// count them as live; that happens here, on insertion.
void psPARTICLE_SYSTEM::psAddParticle(psPARTICLE *particle, tagpsPARTICLE_DATA *data)
{
    if (particle && data && ready)
        psInsertParticle(particle, data);
}

tagdbNODE *psPARTICLE_SYSTEM::psReserveParticles(int n)
{
    if (!ready || n <= 0)
        return nullptr;
    // With a limit of 100 and 95 alive, a request for 20 is cut to 5. Unlike psCreateParticle,
    // this does not recycle old particles.
    const int idle = maxParticles - liveParticles;
    return freeParticleList->dbPop(n < idle ? n : idle);
}

// Moves a live particle back to its pool. Passing its node deletes that node directly; without one
// the list has to find the object. The node is gone afterwards, so a loop must read node->next
// before calling.
void psPARTICLE_SYSTEM::psReturnParticle(psPARTICLE *particle, tagdbNODE *node)
{
    if (node) {
        liveParticleList->dbSetCurrent(node);
        liveParticleList->dbDelete();
    } else {
        liveParticleList->dbRemoveObject(particle);
    }
    // Called before the handle is cleared, so the particle still carries its identity while it
    // reports its death.
    particle->psNotifyDeath();
    --liveParticles;
    particle->spare = 0;
    // A zero handle marks the object as pooled. psDestroyParticle tests it, so a second destroy
    // does nothing instead of putting the object on the free list twice and lowering the count
    // twice.
    particle->handle = 0;
    freeParticleList->dbGotoLast();
    freeParticleList->dbAppend(particle);
}

void psPARTICLE_SYSTEM::psReturnEmitter(psEMITTER *emitter, tagdbNODE *node)
{
    if (node) {
        liveEmitterList->dbSetCurrent(node);
        liveEmitterList->dbDelete();
    } else {
        liveEmitterList->dbRemoveObject(emitter);
    }
    // Stopped and detached from its parent before it is pooled, so that the next user of the
    // object does not inherit either state.
    emitter->psStop();
    emitter->psRemoveParentObject();
    --liveEmitters;
    emitter->spare = 0;
    emitter->handle = 0;
    freeEmitterList->dbGotoLast();
    freeEmitterList->dbAppend(emitter);
}

void psPARTICLE_SYSTEM::psReturnField(psVELOCITY_FIELD *field, tagdbNODE *node)
{
    if (node) {
        liveFieldList->dbSetCurrent(node);
        liveFieldList->dbDelete();
    } else {
        liveFieldList->dbRemoveObject(field);
    }
    field->psRemoveParentObject();
    --liveFields;
    field->spare = 0;
    field->handle = 0;
    freeFieldList->dbGotoLast();
    freeFieldList->dbAppend(field);
}

void psPARTICLE_SYSTEM::psDestroyParticle(psPARTICLE *particle)
{
    if (ready && particle && particle->handle != 0)
        psReturnParticle(particle);
}

void psPARTICLE_SYSTEM::psDestroyEmitter(psEMITTER *emitter)
{
    if (ready && emitter && emitter->handle != 0)
        psReturnEmitter(emitter);
}

void psPARTICLE_SYSTEM::psDestroyVelocityField(psVELOCITY_FIELD *field)
{
    if (ready && field && field->handle != 0)
        psReturnField(field);
}

namespace {
// Calls fn(object, node) for every object of the list whose identifier
// matches; the next node is taken first, so fn may return the object.
template <class T, class Fn>
int psForIdentifier(dbDBASE *list, int identifier, Fn fn)
{
    int n = 0;
    tagdbNODE *node = list ? list->dbGotoFirst() : nullptr;
    while (node) {
        tagdbNODE *next = node->next;
        T *object = psNodeObject<T>(node);
        if (object->effectIdentifier == identifier) {
            ++n;
            // The node may be deleted in this call, so it is not touched afterwards.
            fn(object, node);
        }
        node = next;
    }
    return n;
}
}   // namespace

void psPARTICLE_SYSTEM::psDestroyParticle(int identifier)
{
    if (ready)
        psForIdentifier<psPARTICLE>(liveParticleList, identifier,
                                    [this](psPARTICLE *p, tagdbNODE *node) { psReturnParticle(p, node); });
}

void psPARTICLE_SYSTEM::psDestroyEmitter(int identifier)
{
    if (ready)
        psForIdentifier<psEMITTER>(liveEmitterList, identifier,
                                   [this](psEMITTER *e, tagdbNODE *node) { psReturnEmitter(e, node); });
}

void psPARTICLE_SYSTEM::psDestroyVelocityField(int identifier)
{
    if (ready)
        psForIdentifier<psVELOCITY_FIELD>(liveFieldList, identifier,
                                          [this](psVELOCITY_FIELD *f, tagdbNODE *node) { psReturnField(f, node); });
}

// Tests the list and not ready, because psKill also runs after a failed load, when the pools may
// not exist. The three live lists are made and released together, so testing one is enough.
void psPARTICLE_SYSTEM::psStopAllParticleEffects()
{
    if (!liveEmitterList)
        return;
    // Returning an object deletes its node, so taking the first node again each time empties the
    // list.
    while (tagdbNODE *node = liveEmitterList->dbGotoFirst())
        psReturnEmitter(psNodeObject<psEMITTER>(node), node);
    while (tagdbNODE *node = liveParticleList->dbGotoFirst())
        psReturnParticle(psNodeObject<psPARTICLE>(node), node);
    while (tagdbNODE *node = liveFieldList->dbGotoFirst())
        psReturnField(psNodeObject<psVELOCITY_FIELD>(node), node);
}

psEMITTER *psPARTICLE_SYSTEM::psTakeEmitter()
{
    return static_cast<psEMITTER *>(freeEmitterList->dbPop());
}

// A full emitter pool refuses the request, whereas a full particle pool recycles its oldest
// member. Null records are accepted and give null, which lets the overload below pass on failed
// name lookups.
psEMITTER *psPARTICLE_SYSTEM::psCreateEmitter(tagpsEMITTER_DATA *emitterData, tagpsPARTICLE_DATA *particleData,
                                              Hierarchy_Object_Class *parent, float scale, int identifier)
{
    if (!ready || !emitterData || !particleData || liveEmitters >= maxEmitters)
        return nullptr;
    psEMITTER *emitter = psTakeEmitter();
    if (!emitter)
        return nullptr;
    emitter->psInit(this, emitterData->lifeBase, emitterData->lifeRandom);
    // Set after psInit, since the base version clears it.
    emitter->effectIdentifier = identifier;
    emitter->psSetParticleData(particleData);
    emitter->psSetEmitterData(emitterData, scale);
    emitter->psSetParentObject(parent);
    liveEmitterList->dbGotoFirst();
    liveEmitterList->dbInsert(emitter);
    ++liveEmitters;
    return emitter;
}

psEMITTER *psPARTICLE_SYSTEM::psCreateEmitter(char *emitterName, char *particleName, Hierarchy_Object_Class *parent,
                                              float scale, int identifier)
{
    return psCreateEmitter(_FindEmitterData(emitterName), _FindParticleData(particleName), parent, scale,
                           identifier);
}

psVELOCITY_FIELD *psPARTICLE_SYSTEM::psCreateVelocityField(tagpsVELOCITY_FIELD_DATA *data,
                                                           Hierarchy_Object_Class *parent, float scale,
                                                           int identifier)
{
    if (!ready || !data || liveFields >= maxFields)
        return nullptr;
    psVELOCITY_FIELD *field = static_cast<psVELOCITY_FIELD *>(freeFieldList->dbPop());
    if (!field)
        return nullptr;
    field->psInit(this, data->life, 0);
    field->psSetVelocityFieldData(data, scale);
    field->psSetParentObject(parent);
    field->effectIdentifier = identifier;
    liveFieldList->dbGotoFirst();
    liveFieldList->dbInsert(field);
    ++liveFields;
    return field;
}

psVELOCITY_FIELD *psPARTICLE_SYSTEM::psCreateVelocityField(char *name, Hierarchy_Object_Class *parent, float scale,
                                                           int identifier)
{
    return psCreateVelocityField(_FindVelocityFieldData(name), parent, scale, identifier);
}

// Effects

int psPARTICLE_SYSTEM::psCreateParticleEffect(char *name, const Vector_3D_Class &position, float scale,
                                              Hierarchy_Object_Class *parent, const Matrix_3D_Class &matrix,
                                              int fieldSign, unsigned int colour)
{
    if (!ready || !name)
        return 0;
    tagpsPE_DATA *effect = _FindParticleEffectData(name);
    if (!effect)
        return 0;
    return psPlayParticleEffect(effect, position, scale, parent, matrix, fieldSign, colour);
}

// Starts the fields and then the emitters of an effect under one new identifier. That identifier
// is returned even if the pools had no room or the records were not found, so a nonzero result
// does not prove that something is running.
int psPARTICLE_SYSTEM::psPlayParticleEffect(tagpsPE_DATA *effect, const Vector_3D_Class &position, float scale,
                                            Hierarchy_Object_Class *parent, const Matrix_3D_Class &matrix,
                                            int fieldSign, unsigned int colour)
{
    if (!ready || !effect)
        return 0;
    // After the largest identifier comes 1 again: 0 means "nothing started".
    psParticleEffectIdentifier = psParticleEffectIdentifier == INT32_MAX ? 1 : psParticleEffectIdentifier + 1;
    const int identifier = psParticleEffectIdentifier;
    psPlayFields(effect, identifier, position, scale, parent, matrix, fieldSign);
    // Counts beyond the record's room are cut to it.
    const int emitters = effect->emitterCount < 0 ? 0 : effect->emitterCount;
    for (int i = 0; i < emitters && i < PS_MAX_EFFECT_EMITTERS; ++i)
        psPlayEmitter(effect, i, identifier, position, scale, parent, matrix, colour);
    return identifier;
}

void psPARTICLE_SYSTEM::psPlayFields(tagpsPE_DATA *effect, int identifier, const Vector_3D_Class &position,
                                     float scale, Hierarchy_Object_Class *parent, const Matrix_3D_Class &matrix,
                                     int fieldSign)
{
    const int fields = effect->fieldCount < 0 ? 0 : effect->fieldCount;
    for (int i = 0; i < fields && i < PS_MAX_EFFECT_FIELDS; ++i) {
        tagpsVELOCITY_FIELD_DATA *record = psFieldRecord(effect->fieldData[i]);
        // A missing record or a full pool costs this one entry; the loop goes on with the rest.
        if (!record || liveFields >= maxFields)
            continue;
        psVELOCITY_FIELD *field = static_cast<psVELOCITY_FIELD *>(freeFieldList->dbPop());
        if (!field)
            continue;
        field->psInit(this, record->life, 0);
        // The sign reverses the field: a scale of 2, an entry scale of 0.5 and a sign of -1 give a
        // strength of -1.
        field->psSetVelocityFieldData(record, scale * effect->fields[i].scale * fieldSign);
        field->psSetParentObject(parent);
        field->effectIdentifier = identifier;
        liveFieldList->dbGotoFirst();
        liveFieldList->dbInsert(field);
        ++liveFields;
        field->position = position;
        field->psSetAttitude(matrix);
    }
}

namespace {

// The initial velocity of an effect's emitter in the effect's frame.
Vector_3D_Class psEmitterStartVelocity(const tagpsPE_EMITTER_ENTRY &entry, double scale)
{
    // Also catches NaN, because the comparison is negated. No random numbers are drawn on this
    // path.
    if (!(std::fabs(entry.speedBase) > PSK_SPEED_MIN))
        return Vector_3D_Class(0, 0, 0);
    Vector_3D_Class d(psRandomVectorTable[Effect_Random() & PS_RANDOM_VECTOR_MASK]);
    const double c = std::cos(entry.coneAngle * PSK_DEGREES_TO_RADIANS);
    const double s = std::sin(entry.coneAngle * PSK_DEGREES_TO_RADIANS);
    // Below 90 degrees the direction is narrowed around +y. At 30 degrees the sine is 0.5, so
    // (0.6, -0.8, 0) becomes (0.3, 0.8, 0) and, normalized, about (0.35, 0.94, 0). At 0 degrees x
    // and z vanish and the result is straight up.
    if (c > 0) {
        d.x *= s;
        d.z *= s;
        d.y = std::fabs(d.y);
        // A nearly flat vector in a narrow cone shrinks to almost nothing; its direction would
        // mean little once normalized, so +y is used.
        if (d.Dot_Product(d) > PSK_DIRECTION_MIN_SQUARED)
            d.Normalize();
        else
            d = Vector_3D_Class(0, 1, 0);
    } else if (d.y < 0) {
        // Beyond 90 degrees the upper half stays as drawn and the downward part is shortened. At
        // 120 degrees a downward y is halved, and at 180 degrees it is kept whole, which gives the
        // full sphere. The vector is not normalized again here.
        d.y *= -c;
    }
    const double t = psSignedRandom();
    // A base speed of 10 with a random part of 2 gives between about 8 and 12, times the scale.
    d.Scale(scale * (entry.speedBase + t * entry.speedRandom));
    return d;
}

}   // namespace

void psPARTICLE_SYSTEM::psPlayEmitter(tagpsPE_DATA *effect, int i, int identifier, const Vector_3D_Class &position,
                                      float scale, Hierarchy_Object_Class *effectParent,
                                      const Matrix_3D_Class &matrix, unsigned int colour)
{
    const tagpsPE_EMITTER_ENTRY &entry = effect->emitters[i];
    // Attachment is chosen per entry, so one effect can have emitters that follow the parent and
    // others that stay in the world.
    Hierarchy_Object_Class *parent = entry.attach ? effectParent : nullptr;
    // Drawn anew for this emitter. It multiplies both the emitter's scale and its starting speed
    // below.
    const double g = entry.scaleBase + psSignedRandom() * entry.scaleRandom;
    tagpsEMITTER_DATA *emitterData = psEmitterRecord(effect->emitterData[i]);
    tagpsPARTICLE_DATA *particleData = psParticleRecord(effect->particleData[i]);
    if (!emitterData || !particleData || liveEmitters >= maxEmitters)
        return;
    psEMITTER *emitter = psTakeEmitter();
    if (!emitter)
        return;
    emitter->psInit(this, emitterData->lifeBase, emitterData->lifeRandom);
    emitter->effectIdentifier = identifier;
    emitter->psSetParticleData(particleData);
    emitter->psSetEmitterData(emitterData, static_cast<float>(scale * g));
    emitter->psSetParentObject(parent);
    liveEmitterList->dbGotoFirst();
    liveEmitterList->dbInsert(emitter);
    ++liveEmitters;
    emitter->colour = colour;
    emitter->psSetAttitude(matrix);
    emitter->baseMatrix = matrix;

    Vector_3D_Class at = position;
    if (parent) {
        Matrix_3D_Class p;
        parent->GetParticlesParentMatrix(p);
        // For an attached emitter the position argument is replaced: the translation of the
        // effect's matrix is read as an offset in the parent's frame and transformed by the
        // parent's matrix.
        const Vector_3D_Class local = matrix.Position();
        p.Vector_Transform(&at, &local, 1);
        // An attached muzzle flash is placed in the muzzle's own frame, so it starts at that
        // frame's origin. psRender converts it when it needs the world position.
        if (particleData->renderKind == PS_RENDER_MUZZLE_FLASH)
            at = Vector_3D_Class(0, 0, 0);
    }
    emitter->psSetPosition(at);
    // The start velocity is built around +y of the effect and rotated into the effect's
    // orientation.
    emitter->velocity = matrix.Rotate_Vector(psEmitterStartVelocity(entry, scale * g));
    if (!emitter->psIsEmitting())
        emitter->psStart();
}

// Runs the emitters of one effect ahead by the given time in ten equal steps, so 2 seconds become
// ten of 0.2. The result counts the emitters found, including those that ended on the way.
int psPARTICLE_SYSTEM::psSimulateEmitters(int identifier, float time)
{
    if (!ready)
        return 0;
    const float step = time / 10;
    return psForIdentifier<psEMITTER>(liveEmitterList, identifier, [this, step](psEMITTER *e, tagdbNODE *node) {
        for (int k = 0; k < 10; ++k) {
            if (e->psUpdate(step) != 0) {
                // The emitter is back in its pool now, so the remaining steps must not run on it.
                psReturnEmitter(e, node);
                return;
            }
        }
    });
}

void psPARTICLE_SYSTEM::psSwitchEffect(int identifier, bool on)
{
    if (!ready)
        return;
    psForIdentifier<psEMITTER>(liveEmitterList, identifier, [on](psEMITTER *e, tagdbNODE *) {
        if (on)
            e->psStart();
        else
            e->psStop();
    });
}

// Gives the emitters of an effect a random point in their life. One draw serves them all, so they
// stay in step with each other. Returns whether there were any.
bool psPARTICLE_SYSTEM::psRandomizeEmitterStarts(int identifier)
{
    if (!ready)
        return false;
    const double r = Effect_Random() * PSK_TWO_TO_MINUS_31;
    // Negating the unsigned value makes r the fraction of life still left. With r = 0.25 the age
    // becomes 2^32 - 2^30, so a quarter of the life remains; with r = 0 it is 0, a full life.
    const uint32_t start = 0u - static_cast<uint32_t>(r * PSK_TWO_TO_32);
    return psForIdentifier<psEMITTER>(liveEmitterList, identifier,
                                      [start](psEMITTER *e, tagdbNODE *) { e->age = start; }) > 0;
}

int psPARTICLE_SYSTEM::psChangeParticleIdentifier(int from, int to)
{
    if (!ready)
        return 0;
    return psForIdentifier<psPARTICLE>(liveParticleList, from,
                                       [to](psPARTICLE *p, tagdbNODE *) { p->effectIdentifier = to; });
}

// The frame

int psPARTICLE_SYSTEM::psUpdate(float dt)
{
    if (!ready)
        return -1;
    psPARTICLE::WATER_LEVEL = GetWaterLevel();
    // The carried remainder is negative when time was left over, so subtracting it adds that time.
    // If PS_STEP were 0.25, a = 0.6 would give 2 steps and a remainder of -0.1; a next frame of
    // 0.2 would then have 0.3 to spend and take 1 step.
    const float a = dt - carriedRemainder;
    // No time to simulate (a zero or negative frame): nothing moves.
    if (!(a > 0)) {
        lastStepCount = 0;
        return 0;
    }
    const float whole = a / PS_STEP;
    // The limit is tested before the conversion, since a very long frame could give a value too
    // large for an int.
    int n = whole > PS_MAX_STEPS ? PS_MAX_STEPS + 1 : static_cast<int>(whole);
    float step = PS_STEP;
    if (n > PS_MAX_STEPS) {
        n = PS_MAX_STEPS;
        // A frame too long for the step limit is covered by longer steps, so the simulation keeps
        // up with real time at the cost of precision.
        step = a / PS_MAX_STEPS;
    }
    carriedRemainder = n * step - a;
    lastStep = step;
    lastStepCount = n;
    for (int k = 0; k < n; ++k)
        psUpdateStep(step);
    psUpdateGusts(a);
    return 0;
}

// Fields go first because they act on the live particles, which then move in the same step.
// Emitters go last, so a particle they release now is first aged in the next step. The loops save
// the next node because returning an object deletes the current one.
void psPARTICLE_SYSTEM::psUpdateStep(float step)
{
    for (tagdbNODE *node = liveFieldList->dbGotoFirst(), *next; node; node = next) {
        next = node->next;
        psVELOCITY_FIELD *field = psNodeObject<psVELOCITY_FIELD>(node);
        if (field->psUpdate(step, liveParticleList) != 0)
            psReturnField(field, node);
    }
    for (tagdbNODE *node = liveParticleList->dbGotoFirst(), *next; node; node = next) {
        next = node->next;
        psPARTICLE *particle = psNodeObject<psPARTICLE>(node);
        // Particles are aged here, before their update function runs; fields and emitters report
        // their end through the result of their own psUpdate.
        if (particle->psAdvanceAge(step)) {
            psReturnParticle(particle, node);
            continue;
        }
        MT7_ASSERT_MSG(particle->pUpdateFunc != nullptr, "particles", "pUpdateFunc");
        particle->psRunUpdate(step);
    }
    for (tagdbNODE *node = liveEmitterList->dbGotoFirst(), *next; node; node = next) {
        next = node->next;
        psEMITTER *emitter = psNodeObject<psEMITTER>(node);
        if (emitter->psUpdate(step) != 0)
            psReturnEmitter(emitter, node);
    }
}

void psPARTICLE_SYSTEM::psUpdateGusts(float elapsed)
{
    // Whole counter steps only: 0.05 seconds are 3.2 steps and add 3. The remainder by 256 fits
    // the byte counter, so 5 seconds are 320 steps and add 64. An infinite time gives NaN here and
    // adds nothing.
    const double turn = std::fmod(std::trunc(static_cast<double>(elapsed) * PSK_GUST_RATE), 256.0);
    WIND_counter = static_cast<unsigned char>(WIND_counter + (std::isfinite(turn) ? static_cast<int>(turn) : 0));
    psGustTimer += elapsed;
    // Phase k lasts until the timer passes k seconds, so gusts and lulls take turns and grow from
    // almost nothing to about 15 seconds. The byte counter wraps at 256, a multiple of 16, so the
    // pattern runs on without a break.
    if ((psGustCounter % PSK_GUST_PHASES) < psGustTimer) {
        psGustTimer = 0;
        WIND_gustingCurrently = 1 - WIND_gustingCurrently;
        ++psGustCounter;
    }
}

int psPARTICLE_SYSTEM::psRender(Camera_Class &camera, float frameTime)
{
    if (!ready)
        return -1;
    // The absolute value makes the sign of the camera's depth irrelevant. A maximum depth of 1000
    // gives a range of 1200.
    const double range = std::fabs(camera.Get_Max_Depth() * PSK_RANGE_FACTOR);
    for (tagdbNODE *node = liveEmitterList->dbGotoFirst(); node; node = node->next) {
        psEMITTER *emitter = psNodeObject<psEMITTER>(node);
        // A muzzle flash keeps its position in the muzzle's own frame: its
        // distance is the muzzle's. Measured from the world's origin instead,
        // a flash far from it would be stopped before it released a particle.
        Vector_3D_Class where = emitter->position;
        if (emitter->psGetParticleData()->renderKind == PS_RENDER_MUZZLE_FLASH && emitter->psGetParentObject()) {
            const Vector_3D_Class local = emitter->position;
            emitter->psGET_MUZZLE_HACK_MATRIX().Vector_Transform(&where, &local, 1);
        }
        Vector_3D_Class seen;
        camera.Get_Transform().Vector_Transform(&seen, &where, 1);
        // Emission follows distance: an emitter out of range is stopped and one within range is
        // started again. Squares are compared to avoid a square root.
        if (seen.Dot_Product(seen) > range * range)
            emitter->psStop();
        else if (!emitter->psIsEmitting())
            emitter->psStart();
        emitter->psRender(camera, frameTime);
    }
    for (tagdbNODE *node = liveParticleList->dbGotoFirst(); node; node = node->next) {
        psPARTICLE *particle = psNodeObject<psPARTICLE>(node);
        psEMITTER *emitter = particle->psGetEmitter();
        // An emitter may have been returned and reused since it released this particle. The
        // pointer would still look good, but the handle would differ, so both are checked.
        const bool muzzle = particle->GetData()->renderKind == PS_RENDER_MUZZLE_FLASH && emitter &&
                            emitter->handle == particle->emitterHandle;
        int code;
        float depth;
        if (muzzle) {
            code = emitter->psCOMPUTE_MUZZLE_HACK_STUFF(camera, depth);
            particle->visibility = 1;
        } else {
            code = camera.Sphere_Test2(particle->position, particle->psGetSize(), particle->cameraPosition);
            particle->visibility = code;
            // The camera looks along -z, so the negated z grows with distance and suits the
            // largest-first heap.
            depth = static_cast<float>(-particle->cameraPosition.z);
        }
        // A negative code means the particle is outside the view. Once the heap is full the rest
        // are not drawn in this frame; the list runs from newest to oldest, so the older ones are
        // left out.
        if (code >= 0 && psDepthHeap.Get_Count() < PSK_DEPTH_HEAP_SIZE)
            psDepthHeap.Push(particle, depth);
    }
    psDrawSorted(camera);
    return 0;
}

// Empties the heap from the farthest particle to the nearest, so that near ones are drawn over far
// ones. Particles that share a texture with the one before need no new material.
void psPARTICLE_SYSTEM::psDrawSorted(Camera_Class &camera)
{
    uintptr_t current = 0;
    while (psDepthHeap.Get_Count() > 0) {
        psPARTICLE *particle = psDepthHeap.Data(0);
        psDepthHeap.Pop();
        if (!particle->IsSameTexture(current)) {
            FACE_MATERIAL *material = psMaterial(particle->GetData()->material);
            camera.Reserve_Polygon(material, material ? static_cast<unsigned int>(material->Flags) : 0u);
        }
        particle->psRender(camera);
    }
    psDepthHeap.Flush();
}

// The interface of the other subsystems

int psCreateParticleEffect(char *name, const Vector_3D_Class &position, float scale, Hierarchy_Object_Class *parent,
                           const Matrix_3D_Class &matrix, int fieldSign, unsigned int colour)
{
    return psMT7_ParticleSystem.psCreateParticleEffect(name, position, scale, parent, matrix, fieldSign, colour);
}

int psPlayParticleEffect(tagpsPE_DATA *effect, const Vector_3D_Class &position, float scale,
                         Hierarchy_Object_Class *parent, const Matrix_3D_Class &matrix, int fieldSign,
                         unsigned int colour)
{
    return psMT7_ParticleSystem.psPlayParticleEffect(effect, position, scale, parent, matrix, fieldSign, colour);
}

// Ends the sources and fields of an effect but leaves its released particles to live out their
// time; psStopParticles removes those.
void psStopParticleEffect(int identifier)
{
    psMT7_ParticleSystem.psDestroyEmitter(identifier);
    psMT7_ParticleSystem.psDestroyVelocityField(identifier);
}

void psStopParticles(int identifier)
{
    psMT7_ParticleSystem.psDestroyParticle(identifier);
}

// Tests for readiness here because the method itself tests just for its lists.
void psStopAllParticleEffects()
{
    if (psMT7_ParticleSystem.IsReady())
        psMT7_ParticleSystem.psStopAllParticleEffects();
}

void psRandomizeEmitterStarts(int identifier)
{
    psMT7_ParticleSystem.psRandomizeEmitterStarts(identifier);
}

void psTurnEffectOn(int identifier)
{
    psMT7_ParticleSystem.psSwitchEffect(identifier, true);
}

void psTurnEffectOff(int identifier)
{
    psMT7_ParticleSystem.psSwitchEffect(identifier, false);
}

void psSetGlobalWindVariables(Vector_3D_Class wind, float turbulence)
{
    psGlobalWindVector = wind;
    const double squared = wind.Dot_Product(wind);
    // A wind of (3, 0, 4) has a magnitude of 5. One weaker than 0.1 counts as calm and gets 0,
    // although the vector keeps its small value.
    psGlobalWindMagnitude = squared > PSK_WIND_MIN_SQUARED ? std::sqrt(squared) : 0.0;
    psGlobalTurbulenceMagnitude = turbulence;
}
