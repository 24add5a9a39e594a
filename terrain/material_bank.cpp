/*
 * Numbers materials by their place in a list, holding a reference to each until the bank is
 * destroyed.
 */
#include "terrain/material_bank.h"

#include "render/face_material.h"

CMaterialBank::CMaterialBank() : materialCount(0), list(new Single_List_Class<FACE_MATERIAL *>) {}

CMaterialBank::~CMaterialBank()
{
    for (FACE_MATERIAL **m = list->Begin(); m; m = list->Next())
        (*m)->Release();
    delete list;
}

void CMaterialBank::AddMaterial(FACE_MATERIAL *material)
{
    material->Add_Ref();
    list->Append(material);
    ++materialCount;
}

FACE_MATERIAL *CMaterialBank::GetMaterialAtIndex(int i)
{
    if (i < 0 || i >= materialCount)
        return nullptr;
    // Begin and Next move a position kept in the list itself, so do not call this during another
    // walk.
    FACE_MATERIAL **m = list->Begin();
    for (int k = 0; k < i && m; ++k)
        m = list->Next();
    return m ? *m : nullptr;
}
