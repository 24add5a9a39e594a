/*
 * Turns the fixed-size particle records of the disk files into heap records the engine can use,
 * and writes such records back as bytes. The four loaders share psReadRecord, which reads a file,
 * pads it, and runs the decoder passed to it. The particle and field loaders then build a material
 * or a grid, register it in the caller's psHANDLE_TABLE and store the handle in the record. Each
 * encoder writes its fields in the order its decoder reads them, so a change to one must be made
 * in the other. Particle fix-ups come last and belong to loaded records only.
 */
#include "dynamics/particle_data.h"

#include <cstdio>
#include <cstring>
#include <strings.h>
#include <vector>

#include "dynamics/particle_field.h"
#include "gameobjs/world/configuration.h"
#include "host/mt7_log.h"
#include "render/face_material.h"
#include "util/byte_cursor.h"
#include "util/byte_writer.h"

namespace {

const char PSD_MUZZLE_FLASH_FILE[] = "muzzle_flash.ptl";
const double PSD_COLOUR_SCALE = 255.0;
const float PSD_GRAVITY = 9.8f;
const int PSD_MATERIAL_FLAGS = 0x15;            // alpha test, blend, no depth write
const int PSD_MATERIAL_ADDITIVE_FLAGS = 0x415;  // the same, added to the frame
const float PSD_MATERIAL_COLOUR = 255.0f;

// Field-by-field helpers over the cursor and the writer.
void psReadName(Byte_Cursor &in, char (&name)[PS_NAME_SIZE])
{
    // All 256 bytes are copied and no terminator is added, so a name that fills its field must be
    // read with a length limit.
    in.Read_Bytes(name, PS_NAME_SIZE);
}

void psReadTable(Byte_Cursor &in, float (&table)[PS_TABLE_SIZE])
{
    for (float &v : table)
        in.Read_F32(v);
}

void psWriteTable(Byte_Writer &out, const float (&table)[PS_TABLE_SIZE])
{
    for (float v : table)
        out.F32(v);
}

// Copies at most size bytes. If the writer holds fewer, the tail of out keeps what it had, so an
// encoder has to write every field of its record.
void psCopyOut(const Byte_Writer &w, uint8_t *out, size_t size)
{
    memcpy(out, w.Bytes.data(), w.Bytes.size() < size ? w.Bytes.size() : size);
}

// Scales one channel and moves it to its byte: 0.5 gives 127.5, cut to 127, and with shift 24 that
// is 0x7F000000. Values from 0 to 1 stay within their own byte.
uint32_t psPackChannel(float value, int shift)
{
    // Rounded toward zero and not clamped, as the colour word always was.
    return static_cast<uint32_t>(static_cast<int32_t>(value * PSD_COLOUR_SCALE)) << shift;
}

// Reads the whole file; false when it cannot be opened.
bool psReadFile(const char *folder, const char *file, std::vector<uint8_t> &bytes)
{
    std::string path = std::string(folder) + file;
    FILE *f = fopen(path.c_str(), "rb");
    if (!f)
        return false;
    uint8_t buffer[4096];
    size_t n;
    // The bytes are appended, so the caller passes an empty vector. An empty file still answers
    // true, with nothing added.
    while ((n = fread(buffer, 1, sizeof buffer, f)) > 0)
        bytes.insert(bytes.end(), buffer, buffer + n);
    fclose(f);
    return true;
}

}   // namespace

// The size after the push is the new index plus one, so the first object gets handle 1 and 0 stays
// free to mean none.
uint32_t psHANDLE_TABLE::Add(void *object)
{
    slots.push_back(object);
    return static_cast<uint32_t>(slots.size());
}

void *psHANDLE_TABLE::Get(uint32_t handle) const
{
    if (handle == 0 || handle > slots.size())
        return nullptr;
    return slots[handle - 1];
}

// Only the slot is set to null; the object is not deleted here. Keeping the slot leaves the later
// handles pointing at their own objects.
void psHANDLE_TABLE::Remove(uint32_t handle)
{
    if (handle != 0 && handle <= slots.size())
        slots[handle - 1] = nullptr;
}

// Neither string is read past 256 characters, so an unterminated field can be compared. The match
// is exact, including case, and a null on either side never matches.
bool psNameEquals(const char *field, const char *name)
{
    if (!field || !name)
        return false;
    size_t n = strnlen(field, PS_NAME_SIZE);
    return strnlen(name, PS_NAME_SIZE) == n && memcmp(field, name, n) == 0;
}

// The reads are not checked one by one; Failed() answers for them at the end. On false, out may be
// partly filled and should be thrown away.
bool psDecodeParticleData(const uint8_t *bytes, size_t size, tagpsPARTICLE_DATA &out)
{
    Byte_Cursor in(bytes, size);
    psReadName(in, out.name);
    in.Read_F32(out.lifeBase);
    in.Read_F32(out.lifeRandom);
    in.Read_U32(out.flags);
    in.Read_U32(out.unused268);
    in.Read_F32(out.drag);
    in.Read_F32(out.gravity);
    psReadName(in, out.texture);
    in.Read_U32(out.material);
    for (tagpsUV &f : out.frames) {
        in.Read_F32(f.u);
        in.Read_F32(f.v);
    }
    in.Read_F32(out.du);
    in.Read_F32(out.dv);
    in.Read_I32(out.frameCount);
    in.Read_I32(out.renderKind);
    psReadTable(in, out.red);
    psReadTable(in, out.green);
    psReadTable(in, out.blue);
    psReadTable(in, out.alpha);
    // These entries go through as plain 32-bit words, so a bit pattern that is not a finite number
    // cannot make the whole record fail.
    for (float &v : out.unused4780) {
        uint32_t raw = 0;   // never read as a number
        in.Read_U32(raw);
        memcpy(&v, &raw, sizeof v);
    }
    psReadTable(in, out.size);
    in.Read_U32(out.fieldMask);
    in.Read_F32(out.animationSpeed);
    out.material = 0;   // a handle of this run only
    return !in.Failed();
}

// Expects a record still in file form. Once psPrepareParticleData has run, red shares its storage
// with the packed colours and the sizes are halved, so the output would no longer match the file
// format.
void psEncodeParticleData(const tagpsPARTICLE_DATA &in, uint8_t out[sizeof(tagpsPARTICLE_DATA)])
{
    Byte_Writer w;
    w.Raw(in.name, PS_NAME_SIZE);
    w.F32(in.lifeBase);
    w.F32(in.lifeRandom);
    w.U32(in.flags);
    w.U32(in.unused268);
    w.F32(in.drag);
    w.F32(in.gravity);
    w.Raw(in.texture, PS_NAME_SIZE);
    // Keeps the material slot's four bytes in the layout, but writes no handle, since a handle
    // means nothing outside this run.
    w.U32(0);
    for (const tagpsUV &f : in.frames) {
        w.F32(f.u);
        w.F32(f.v);
    }
    w.F32(in.du);
    w.F32(in.dv);
    w.I32(in.frameCount);
    w.I32(in.renderKind);
    psWriteTable(w, in.red);
    psWriteTable(w, in.green);
    psWriteTable(w, in.blue);
    psWriteTable(w, in.alpha);
    w.Raw(in.unused4780, sizeof in.unused4780);
    psWriteTable(w, in.size);
    w.U32(in.fieldMask);
    w.F32(in.animationSpeed);
    psCopyOut(w, out, sizeof(tagpsPARTICLE_DATA));
}

bool psDecodeEmitterData(const uint8_t *bytes, size_t size, tagpsEMITTER_DATA &out)
{
    Byte_Cursor in(bytes, size);
    psReadName(in, out.name);
    in.Read_U8(out.flags);
    in.Read_U8(out.flags2);
    // The two spare bytes are carried along so that shape lands on offset 260 and a re-encoded
    // record keeps them.
    in.Read_Bytes(out.unused258, sizeof out.unused258);
    in.Read_I32(out.shape);
    in.Read_F32(out.drag);
    in.Read_F32(out.lifeBase);
    in.Read_F32(out.lifeRandom);
    in.Read_U32(out.maxParticles);
    in.Read_F32(out.speedBase);
    in.Read_F32(out.speedRandom);
    in.Read_F32(out.coneAngle);
    in.Read_F32(out.radius);
    psReadTable(in, out.release);
    psReadTable(in, out.sizeScale);
    return !in.Failed();
}

void psEncodeEmitterData(const tagpsEMITTER_DATA &in, uint8_t out[sizeof(tagpsEMITTER_DATA)])
{
    Byte_Writer w;
    w.Raw(in.name, PS_NAME_SIZE);
    w.U8(in.flags);
    w.U8(in.flags2);
    w.Raw(in.unused258, sizeof in.unused258);
    w.I32(in.shape);
    w.F32(in.drag);
    w.F32(in.lifeBase);
    w.F32(in.lifeRandom);
    w.U32(in.maxParticles);
    w.F32(in.speedBase);
    w.F32(in.speedRandom);
    w.F32(in.coneAngle);
    w.F32(in.radius);
    psWriteTable(w, in.release);
    psWriteTable(w, in.sizeScale);
    psCopyOut(w, out, sizeof(tagpsEMITTER_DATA));
}

bool psDecodeVelocityFieldData(const uint8_t *bytes, size_t size, tagpsVELOCITY_FIELD_DATA &out)
{
    Byte_Cursor in(bytes, size);
    psReadName(in, out.name);
    in.Read_U8(out.flags);
    in.Read_Bytes(out.unused257, sizeof out.unused257);
    in.Read_F32(out.life);
    in.Read_I32(out.shape);
    in.Read_U32(out.grid);
    psReadTable(in, out.extentX);
    psReadTable(in, out.extentY);
    psReadTable(in, out.extentZ);
    psReadTable(in, out.offsetY);
    psReadTable(in, out.strength);
    in.Read_U32(out.mask);
    // The slot was read only to move the cursor past it. _LoadVelocityFieldDataFromFile puts the
    // real handle here afterwards.
    out.grid = 0;
    return !in.Failed();
}

void psEncodeVelocityFieldData(const tagpsVELOCITY_FIELD_DATA &in, uint8_t out[sizeof(tagpsVELOCITY_FIELD_DATA)])
{
    Byte_Writer w;
    w.Raw(in.name, PS_NAME_SIZE);
    w.U8(in.flags);
    w.Raw(in.unused257, sizeof in.unused257);
    w.F32(in.life);
    w.I32(in.shape);
    w.U32(0);
    psWriteTable(w, in.extentX);
    psWriteTable(w, in.extentY);
    psWriteTable(w, in.extentZ);
    psWriteTable(w, in.offsetY);
    psWriteTable(w, in.strength);
    w.U32(in.mask);
    psCopyOut(w, out, sizeof(tagpsVELOCITY_FIELD_DATA));
}

bool psDecodeEffectData(const uint8_t *bytes, size_t size, tagpsPE_DATA &out)
{
    Byte_Cursor in(bytes, size);
    psReadName(in, out.name);
    in.Read_I32(out.emitterCount);
    // All 16 emitter entries are read whatever emitterCount says, because the field part sits at a
    // fixed offset behind them. The 4 field entries are treated the same way.
    for (tagpsPE_EMITTER_ENTRY &e : out.emitters) {
        psReadName(in, e.emitterName);
        psReadName(in, e.particleName);
        in.Read_I32(e.attach);
        in.Read_F32(e.scaleBase);
        in.Read_F32(e.scaleRandom);
        in.Read_F32(e.speedBase);
        in.Read_F32(e.speedRandom);
        in.Read_F32(e.coneAngle);
    }
    in.Read_I32(out.fieldCount);
    for (tagpsPE_FIELD_ENTRY &f : out.fields) {
        psReadName(in, f.name);
        in.Read_F32(f.scale);
    }
    // These three arrays are not in the file: they are the 144 bytes between 9880 and the 10024 of
    // the memory record. Zero marks each handle as not resolved yet.
    memset(out.emitterData, 0, sizeof out.emitterData);
    memset(out.particleData, 0, sizeof out.particleData);
    memset(out.fieldData, 0, sizeof out.fieldData);
    return !in.Failed();
}

// Writes 256 + 4 + 16 * 536 + 4 + 4 * 260 = 9880 bytes, which is PS_EFFECT_FILE_SIZE. The resolved
// handles are left out.
void psEncodeEffectData(const tagpsPE_DATA &in, uint8_t out[PS_EFFECT_FILE_SIZE])
{
    Byte_Writer w;
    w.Raw(in.name, PS_NAME_SIZE);
    w.I32(in.emitterCount);
    for (const tagpsPE_EMITTER_ENTRY &e : in.emitters) {
        w.Raw(e.emitterName, PS_NAME_SIZE);
        w.Raw(e.particleName, PS_NAME_SIZE);
        w.I32(e.attach);
        w.F32(e.scaleBase);
        w.F32(e.scaleRandom);
        w.F32(e.speedBase);
        w.F32(e.speedRandom);
        w.F32(e.coneAngle);
    }
    w.I32(in.fieldCount);
    for (const tagpsPE_FIELD_ENTRY &f : in.fields) {
        w.Raw(f.name, PS_NAME_SIZE);
        w.F32(f.scale);
    }
    psCopyOut(w, out, PS_EFFECT_FILE_SIZE);
}

// Must run exactly once per record. A second run would read packed colours as red values, halve
// the sizes again and multiply gravity again.
void psPrepareParticleData(tagpsPARTICLE_DATA &record, const char *fileName)
{
    for (int i = 0; i < PS_TABLE_SIZE; ++i) {
        // Alpha is the top byte and red the lowest: alpha 1, blue 0, green 0.5, red 1 pack to
        // 0xFF007FFF. The word is finished before it is stored, because colour[i] overwrites
        // red[i] in the union.
        uint32_t packed = psPackChannel(record.alpha[i], 24) | psPackChannel(record.blue[i], 16) |
                          psPackChannel(record.green[i], 8) | psPackChannel(record.red[i], 0);
        record.colour[i] = packed;
        record.size[i] *= 0.5f;
    }
    // Only plain squares change kind; a trail or any other kind with several frames keeps its own.
    if (record.renderKind == PS_RENDER_SQUARE && record.frameCount > 1)
        record.renderKind = PS_RENDER_ANIMATED;
    record.gravity = static_cast<float>(record.gravity * PSD_GRAVITY);
    // Comes after the animated test so that the muzzle flash file wins whatever kind and frame
    // count it holds. The name is compared without its folder, and a null name skips the test.
    if (fileName && strcasecmp(fileName, PSD_MUZZLE_FLASH_FILE) == 0)
        record.renderKind = PS_RENDER_MUZZLE_FLASH;
}

// The numbers do not rise with quality: 2 is the middle set, while 1 and every value other than 0
// and 2 give the high one.
const char *psBasePathForDetail(int detail)
{
    if (detail == 0)
        return "particle system/low/";
    if (detail == 2)
        return "particle system/med/";
    return "particle system/hi/";
}

const char *_psGetBasePath()
{
    // Without a configuration the detail counts as 1, which selects the high set.
    return psBasePathForDetail(Global_Config ? Global_Config->GetParticleDetail() : 1);
}

namespace {

// Reads the file into a zero-filled record: a file shorter than its record
// leaves the rest zero. A missing file is quiet; one whose values cannot be
// used (not finite) is logged and yields no record.
template <class Record>
Record *psReadRecord(const char *folder, const char *file, size_t fileSize,
                     bool (*decode)(const uint8_t *, size_t, Record &), bool *malformed)
{
    std::vector<uint8_t> bytes;
    if (!psReadFile(folder, file, bytes))
        return nullptr;
    // Padding up to fileSize lets the decoder read its full span. A longer file is accepted too,
    // but only its first fileSize bytes are decoded.
    if (bytes.size() < fileSize) {
        mt7_log(MT7_LOG_INFO, "particle data %s%s: %zu bytes of %zu, the rest taken as zero", folder, file,
                bytes.size(), fileSize);
        bytes.resize(fileSize, 0);
    }
    Record *record = new Record;
    memset(static_cast<void *>(record), 0, sizeof(Record));
    if (!decode(bytes.data(), fileSize, *record)) {
        mt7_log(MT7_LOG_ERROR, "particle data %s%s: not a usable record", folder, file);
        delete record;
        // The flag is only ever set, never cleared, so a caller must start it at false to tell a
        // bad record from a missing file. Both return null.
        if (malformed)
            *malformed = true;
        return nullptr;
    }
    // The record comes from new and passes to the caller.
    return record;
}

}   // namespace

tagpsPARTICLE_DATA *_LoadParticleDataFromFile(const char *folder, const char *file, psHANDLE_TABLE &table,
                                              bool *malformed)
{
    tagpsPARTICLE_DATA *record = psReadRecord<tagpsPARTICLE_DATA>(folder, file, sizeof(tagpsPARTICLE_DATA),
                                                                  psDecodeParticleData, malformed);
    if (!record)
        return nullptr;
    FACE_MATERIAL *material = new FACE_MATERIAL;
    char texture[PS_TEXTURE_NAME_USED + 1];
    // The precision stops the read after 127 characters, which matters because the texture field
    // may have no terminator. The buffer has one byte more for the zero.
    snprintf(texture, sizeof texture, "%.*s", PS_TEXTURE_NAME_USED, record->texture);
    snprintf(material->Name, sizeof material->Name, "%s", texture);
    snprintf(material->Texture_Name, sizeof material->Texture_Name, "%s", texture);
    material->Opacity = material->Power = PSD_MATERIAL_COLOUR;
    for (int i = 0; i < 3; ++i)
        material->Specular[i] = material->Diffuse[i] = PSD_MATERIAL_COLOUR;
    material->Flags = (record->flags & PS_PARTICLE_ADDITIVE) ? PSD_MATERIAL_ADDITIVE_FLAGS : PSD_MATERIAL_FLAGS;
    material->UV_Sequence_Count = 1;
    // Takes no arguments, so the names and flags are filled in before this call.
    material->Get_Texture();
    // Replaces the 0 left by the decoder. The record holds just this number, so the material is
    // reached through the same table.
    record->material = table.Add(material);
    psPrepareParticleData(*record, file);
    return record;
}

tagpsEMITTER_DATA *_LoadEmitterDataFromFile(const char *folder, const char *file, bool *malformed)
{
    return psReadRecord<tagpsEMITTER_DATA>(folder, file, sizeof(tagpsEMITTER_DATA), psDecodeEmitterData, malformed);
}

// The grid is made only once the record has decoded, so a failed load adds nothing to the table.
tagpsVELOCITY_FIELD_DATA *_LoadVelocityFieldDataFromFile(const char *folder, const char *file, psHANDLE_TABLE &table,
                                                         bool *malformed)
{
    tagpsVELOCITY_FIELD_DATA *record = psReadRecord<tagpsVELOCITY_FIELD_DATA>(
        folder, file, sizeof(tagpsVELOCITY_FIELD_DATA), psDecodeVelocityFieldData, malformed);
    if (!record)
        return nullptr;
    psVELOCITY_GRID *grid = new psVELOCITY_GRID;
    memset(grid, 0, sizeof *grid);   // a shape outside 0..3 keeps a still grid
    psFillVelocityGrid(*grid, record->shape);
    record->grid = table.Add(grid);
    return record;
}

tagpsPE_DATA *_LoadParticleEffectDataFromFile(const char *folder, const char *file, bool *malformed)
{
    // Passes the file size instead of sizeof, since the memory record is longer than the file. The
    // names in it are not looked up here, so the handle arrays are still zero on return.
    return psReadRecord<tagpsPE_DATA>(folder, file, PS_EFFECT_FILE_SIZE, psDecodeEffectData, malformed);
}
