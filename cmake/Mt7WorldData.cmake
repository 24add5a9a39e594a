# The missions' worlds in the data tree (${MT7_DATA_DIR}, see cmake/Mt7Data.cmake):
#
#   data/world/mt7.cfg, simcache.ini   the simulation's configuration and
#                                      its item-cache types (data root)
#   data/world/*.wld                   the world files (missions/): the
#                                      demo world and one per mission
#   objects/<chassis file>.m           every chassis's model, the binary
#                                      mesh its unit definition names, with
#   objects/<cockpit model>.m          its cockpit level (no meshes; the
#                                      file cut to 7 characters and "_"),
#                                      the weapons' models with theirs, and
#   objects/skydome.x                  the sky dome, all made by mkmodels
#                                      from data/catalogue
#   data/world/sky1.ppm                the sky's texture (textures/sky1.bmp)
#   data/world/scenery/<file>.x        the scenery's models, made binary
#                                      meshes (objects/<file>.m) by meshbin
#   data/world/objects/<name>          the scenery's unit definitions
#                                      (buildings, fences, trees, flags,
#                                      lifts, spawn points), copied into
#                                      objects/ as they are; their
#                                      target id texts (targetid.txt, the
#                                      HUD's words and the scenery's
#                                      names) mkmaster writes there with
#                                      the catalogue's names after them

function(mt7_add_world_data)
  set(data ${MT7_DATA_DIR})
  set(src ${CMAKE_SOURCE_DIR}/data/world)
  file(GLOB worlds CONFIGURE_DEPENDS ${src}/*.wld)
  set(outputs ${data}/mt7.cfg ${data}/simcache.ini)
  foreach(world ${worlds})
    get_filename_component(name ${world} NAME)
    list(APPEND outputs ${data}/missions/${name})
  endforeach()
  add_custom_command(
    OUTPUT ${outputs}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${data}/missions
    COMMAND ${CMAKE_COMMAND} -E copy ${src}/mt7.cfg ${src}/simcache.ini ${data}
    COMMAND ${CMAKE_COMMAND} -E copy ${worlds} ${data}/missions
    DEPENDS ${src}/mt7.cfg ${src}/simcache.ini ${worlds}
    COMMENT "Copying the worlds into the data tree"
    VERBATIM)

  # One model for each "file" statement of the chassis list.
  set(chassis_list ${CMAKE_SOURCE_DIR}/data/catalogue/chassis.cat)
  file(GLOB catalogue CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/data/catalogue/*.cat)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${chassis_list})
  file(STRINGS ${chassis_list} files REGEX "^[ \t]*file[ \t]+[a-z0-9_]+")
  # The units of units.cat (mounts, soldiers, chicken walkers, turrets).
  set(unit_list ${CMAKE_SOURCE_DIR}/data/catalogue/units.cat)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${unit_list})
  file(STRINGS ${unit_list} unit_files REGEX "^[ \t]*file[ \t]+[a-z0-9_]+")
  list(APPEND files ${unit_files})
  set(model_outputs ${data}/objects/skydome.x)
  # A model's cockpit level, what the pilot sees of it from his seat, is
  # named as mkmodels names it: the model's file cut to 7 characters and "_".
  foreach(line ${files})
    string(REGEX REPLACE "^[ \t]*file[ \t]+([a-z0-9_]+).*" "\\1" name "${line}")
    string(SUBSTRING ${name} 0 7 cockpit)
    list(APPEND model_outputs ${data}/objects/${name}.m ${data}/objects/${cockpit}_.m)
  endforeach()
  # The weapons' models, one for each geometry file of the weapon list.
  set(weapon_list ${CMAKE_SOURCE_DIR}/data/catalogue/weapons.cat)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${weapon_list})
  file(STRINGS ${weapon_list} weapon_geometries REGEX "^[ \t]*geometry[ \t].*\"[a-z0-9_]+\"")
  foreach(line ${weapon_geometries})
    string(REGEX REPLACE "^[^\"]*\"([a-z0-9_]+)\".*" "\\1" name "${line}")
    string(SUBSTRING ${name} 0 7 cockpit)
    list(APPEND model_outputs ${data}/objects/${name}.m ${data}/objects/${cockpit}_.m)
  endforeach()
  # The scenery's pine and house (with its ruin), made by mkmodels too.
  foreach(name pine house ruin)
    list(APPEND model_outputs ${data}/objects/${name}.m)
  endforeach()
  # The models' textures of ours, beside the sky's.
  foreach(name plate bark needl plast tiles stone)
    list(APPEND model_outputs ${data}/textures/mt7${name}.bmp)
  endforeach()
  # A frame plate per camouflage, named by the camouflage's first letter
  # ("forest" -> mt7plafe.bmp); mkmodels refuses two of one letter.
  set(cammo_src ${CMAKE_SOURCE_DIR}/data/camouflage)
  file(GLOB cammos CONFIGURE_DEPENDS ${cammo_src}/*.ppm)
  foreach(image ${cammos})
    get_filename_component(cammo ${image} NAME_WE)
    string(SUBSTRING ${cammo} 0 1 letter)
    list(APPEND model_outputs ${data}/textures/mt7pla${letter}e.bmp)
  endforeach()
  list(REMOVE_DUPLICATES model_outputs)
  add_custom_command(
    OUTPUT ${model_outputs}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${data}/objects
    COMMAND mkmodels ${CMAKE_SOURCE_DIR}/data/catalogue ${data}/objects ${cammo_src}
    DEPENDS mkmodels ${catalogue} ${cammos}
    COMMENT "Making the chassis models and the sky dome"
    VERBATIM)
  add_custom_command(
    OUTPUT ${data}/textures/sky1.bmp
    COMMAND ${CMAKE_COMMAND} -E make_directory ${data}/textures
    COMMAND mkimage ${src}/sky1.ppm ${data}/textures/sky1.bmp
    DEPENDS mkimage ${src}/sky1.ppm
    COMMENT "Making the sky's texture"
    VERBATIM)
  file(GLOB scenery CONFIGURE_DEPENDS ${src}/scenery/*.x)
  file(GLOB definitions CONFIGURE_DEPENDS ${src}/objects/*)
  set(scenery_outputs)
  set(scenery_commands)
  foreach(model ${scenery})
    get_filename_component(name ${model} NAME_WE)
    list(APPEND scenery_outputs ${data}/objects/${name}.m)
    list(APPEND scenery_commands COMMAND meshbin ${model} ${data}/objects/${name}.m)
  endforeach()
  foreach(definition ${definitions})
    get_filename_component(name ${definition} NAME)
    if(name STREQUAL "targetid.txt")
      continue()
    endif()
    list(APPEND scenery_outputs ${data}/objects/${name})
    list(APPEND scenery_commands COMMAND ${CMAKE_COMMAND} -E copy ${definition} ${data}/objects/${name})
  endforeach()
  add_custom_command(
    OUTPUT ${scenery_outputs}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${data}/objects
    ${scenery_commands}
    DEPENDS meshbin ${scenery} ${definitions}
    COMMENT "Making the scenery's models and definitions"
    VERBATIM)
  # Each world's binary form beside it (missions/<name>.ann), carrying the
  # definitions it names.
  set(ann_outputs)
  foreach(world ${worlds})
    get_filename_component(name ${world} NAME_WE)
    add_custom_command(
      OUTPUT ${data}/missions/${name}.ann
      COMMAND ${CMAKE_COMMAND} -E make_directory ${data}/missions
      COMMAND annmake ${CMAKE_SOURCE_DIR}/data/catalogue ${src}/objects ${world} ${data}/missions/${name}.ann
      DEPENDS annmake ${world} ${catalogue} ${definitions}
      COMMENT "Writing the binary world ${name}.ann"
      VERBATIM)
    list(APPEND ann_outputs ${data}/missions/${name}.ann)
  endforeach()
  mt7_add_data_target(world_data ${outputs} ${model_outputs} ${data}/textures/sky1.bmp ${scenery_outputs}
                                          ${ann_outputs})
  # The scene effects' texture sheet (bolts, flashes, splashes, sparks,
  # shockwave rings).
  add_custom_command(
    OUTPUT ${data}/textures/effect2c.tga
    COMMAND ${CMAKE_COMMAND} -E make_directory ${data}/textures
    COMMAND mkimage ${src}/effect2c.ppm ${data}/textures/effect2c.tga
    DEPENDS mkimage ${src}/effect2c.ppm
    COMMENT "Making the effects' texture sheet"
    VERBATIM)
  mt7_add_data_target(effect_textures ${data}/textures/effect2c.tga)
  add_dependencies(world_data effect_textures)
endfunction()

# The simulation's tests fly the worlds from the data tree.
function(mt7_add_world_data_tests)
  get_property(programs GLOBAL PROPERTY MT7_GAMEOBJS_TEST_PROGRAMS)
  foreach(t ${programs})
    if(TARGET ${t})
      add_dependencies(${t} world_data sim_data)
    endif()
  endforeach()
endfunction()
