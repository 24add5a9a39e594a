#include "models/texture.h"

#include "host/mt7_log.h"

Texture_Cache_Class *Texture_Cache = nullptr;

Texture_Class::Texture_Class(char *name, bool, unsigned int, int mip_levels, bool free_after_upload)
    : Texture_Record{0, 0, 0, nullptr, 0}, Mip_Levels(mip_levels), Properties(0), Free_After_Upload(free_after_upload)
{
    mt7_log(MT7_LOG_ERROR, "file not found %s", name ? name : "");
}
