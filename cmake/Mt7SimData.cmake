# The simulation's demo data that our tools build into the data tree
# (${MT7_DATA_DIR}, see cmake/Mt7Data.cmake).
#
#   data/terrains/demo.lzm, demo.gz   the demo terrain, plain and gzip
#   data/textures/*.bmp               its textures and the water's
#   data/textures/font.tga, font.met  the bitmap font, from DejaVu Sans
#   data/mstrgear.bin, mstrwpns.bin   the master lists of gears and weapons
#   data/objects/<chassis file>       each chassis's unit definition
#                                     (all three from data/catalogue)
#   data/objects/targetid.txt         the target id texts: the HUD's words
#                                     and the scenery's names (from
#                                     data/world/objects/targetid.txt),
#                                     then the catalogue's names
#   data/sounds.lst, data/*.wav       the sound list and its samples
#                                     (from data/catalogue/sounds.cat, and
#                                     the squadmates' lines from data/voices)

function(mt7_add_sim_data)
  set(data ${MT7_DATA_DIR})
  set(terrain_outputs ${data}/terrains/demo.lzm ${data}/terrains/demo.gz
      ${data}/textures/grass1.bmp ${data}/textures/rock1.bmp ${data}/textures/sand1.bmp
      ${data}/textures/mud1.bmp ${data}/textures/mt44sa1.bmp)
  add_custom_command(
    OUTPUT ${terrain_outputs}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${data}/terrains ${data}/textures
    COMMAND mkterrain ${data}/terrains ${data}/textures demo
    DEPENDS mkterrain
    COMMENT "Building the demo terrain"
    VERBATIM)
  set(ttf /usr/share/fonts/truetype/dejavu/DejaVuSans.ttf)
  set(font_outputs ${data}/textures/font.tga ${data}/textures/font.met)
  add_custom_command(
    OUTPUT ${font_outputs}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${data}/textures
    COMMAND fontmet ${ttf} ${data}/textures
    DEPENDS fontmet ${ttf}
    COMMENT "Rendering the bitmap font"
    VERBATIM)
  file(GLOB catalogue CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/data/catalogue/*.cat)
  set(master_outputs ${data}/mstrgear.bin ${data}/mstrwpns.bin ${data}/objects/targetid.txt)
  set(target_ids ${CMAKE_SOURCE_DIR}/data/world/objects/targetid.txt)
  add_custom_command(
    OUTPUT ${master_outputs}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${data}/objects
    COMMAND mkmaster ${CMAKE_SOURCE_DIR}/data/catalogue ${data} ${target_ids}
    DEPENDS mkmaster ${catalogue} ${target_ids}
    COMMENT "Writing the master lists and unit definitions"
    VERBATIM)
  # The samples lie beside the list, where the item cache finds "wav" items.
  set(sound_outputs ${data}/sounds.lst)
  # The squadmates' voices add their entries after the catalogue's.
  mt7_add_voices(voice_lists)
  string(REPLACE ";" "|" voice_parts "${voice_lists}")
  add_custom_command(
    OUTPUT ${sound_outputs}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${data}
    COMMAND sndmake ${CMAKE_SOURCE_DIR}/data/catalogue ${data}
    COMMAND ${CMAKE_COMMAND} -DTARGET=${data}/sounds.lst -DPARTS=${voice_parts}
            -P ${CMAKE_SOURCE_DIR}/cmake/Mt7AppendFiles.cmake
    DEPENDS sndmake ${CMAKE_SOURCE_DIR}/data/catalogue/sounds.cat ${voice_lists}
    COMMENT "Making the simulation's sounds"
    VERBATIM)
  mt7_add_data_target(sim_data ${terrain_outputs} ${font_outputs} ${master_outputs} ${sound_outputs})
endfunction()
