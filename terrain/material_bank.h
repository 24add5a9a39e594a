// CMaterialBank: the terrain's textures in the order the terrain file names
// them, so that a quadrant's material number can be turned back into its
// material. The bank holds one reference to each material it was given
// (the same material given twice takes two numbers and two references).
// Owned by the terrain; main thread.
#pragma once

#include "host/ref_class.h"
#include "util/single_list.h"

class FACE_MATERIAL;

class CMaterialBank : public Ref_Class {
public:
    CMaterialBank();
    ~CMaterialBank() override;
    CMaterialBank(const CMaterialBank &) = delete;
    CMaterialBank &operator=(const CMaterialBank &) = delete;

    // Takes a reference and appends the material.
    void AddMaterial(FACE_MATERIAL *material);
    // The material added i-th (from 0), or null when i is out of range; no
    // reference is added for the caller.
    FACE_MATERIAL *GetMaterialAtIndex(int i);
    int GetMaterialCount() const { return materialCount; }

private:
    int materialCount;
    Single_List_Class<FACE_MATERIAL *> *list;
};
