# The demo mission's text sources copied into the data tree
# (${MT7_DATA_DIR}, see cmake/Mt7Data.cmake):
#
#   data/world/mt7.cfg, simcache.ini   the simulation's configuration and
#                                      its item-cache types (data root)
#   data/world/*.wld                   the world files (missions/)
#   data/world/models/<file>.x         the units' models, in the objects
#                                      folder under the name their unit
#                                      definition gives (<file>.bin); the
#                                      mesh loader reads the text form
#   data/world/scenery/<file>.x        the scenery's models, turned into
#                                      binary meshes (<file>.m) in the
#                                      objects folder by meshbin
#   data/world/objects/<name>          the scenery's unit definitions
#                                      (buildings, fences, trees), in the
#                                      objects folder as they are

function(mt7_add_world_data)
  set(data ${MT7_DATA_DIR})
  set(src ${CMAKE_SOURCE_DIR}/data/world)
  file(GLOB worlds CONFIGURE_DEPENDS ${src}/*.wld)
  set(outputs ${data}/mt7.cfg ${data}/simcache.ini)
  set(commands
    COMMAND ${CMAKE_COMMAND} -E make_directory ${data}/missions
    COMMAND ${CMAKE_COMMAND} -E copy ${src}/mt7.cfg ${src}/simcache.ini ${data})
  foreach(world ${worlds})
    get_filename_component(name ${world} NAME)
    list(APPEND outputs ${data}/missions/${name})
  endforeach()
  file(GLOB models CONFIGURE_DEPENDS ${src}/models/*.x)
  list(APPEND commands COMMAND ${CMAKE_COMMAND} -E make_directory ${data}/objects)
  foreach(model ${models})
    get_filename_component(name ${model} NAME_WE)
    list(APPEND outputs ${data}/objects/${name}.bin)
    list(APPEND commands COMMAND ${CMAKE_COMMAND} -E copy ${model} ${data}/objects/${name}.bin)
  endforeach()
  file(GLOB scenery CONFIGURE_DEPENDS ${src}/scenery/*.x)
  foreach(model ${scenery})
    get_filename_component(name ${model} NAME_WE)
    list(APPEND outputs ${data}/objects/${name}.m)
    list(APPEND commands COMMAND meshbin ${model} ${data}/objects/${name}.m)
  endforeach()
  file(GLOB definitions CONFIGURE_DEPENDS ${src}/objects/*)
  foreach(definition ${definitions})
    get_filename_component(name ${definition} NAME)
    list(APPEND outputs ${data}/objects/${name})
    list(APPEND commands COMMAND ${CMAKE_COMMAND} -E copy ${definition} ${data}/objects/${name})
  endforeach()
  add_custom_command(
    OUTPUT ${outputs}
    ${commands}
    COMMAND ${CMAKE_COMMAND} -E copy ${worlds} ${data}/missions
    DEPENDS ${src}/mt7.cfg ${src}/simcache.ini ${worlds} ${models} ${scenery} ${definitions} meshbin
    COMMENT "Copying the demo world into the data tree"
    VERBATIM)
  add_custom_target(world_data ALL DEPENDS ${outputs})
endfunction()
