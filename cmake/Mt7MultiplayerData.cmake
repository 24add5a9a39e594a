# The network games' worlds (data/multiplayer, listed in multiplayer.lst):
#
#   <name>.wld   its world, written by annmake with the list's title, the
#                briefing's file name (--text) and the lobby type flags
#                (--number) as missions/<name>.ann, where the simulation
#                loads it, and copied to mission/<name>.ann, where the
#                lobby's catalogue finds it
#   <briefing>   its briefing text, copied to mission/
#
# and the camouflages a player may choose in the launch window
# (data/camouflage/*.ppm, named by the shell's "cammo.files" table), made
# into textures/<name>.tga by mkimage.
#
# mt7_add_multiplayer_worlds is called by mt7_add_data.

function(mt7_add_multiplayer_worlds)
  set(src ${CMAKE_SOURCE_DIR}/data/multiplayer)
  set(data ${MT7_DATA_DIR})
  set(list ${src}/multiplayer.lst)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${list})
  file(GLOB catalogue CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/data/catalogue/*.cat)
  file(GLOB definitions CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/data/world/objects/*)
  file(STRINGS ${list} lines REGEX "^[a-z0-9_]+\\.wld[ \t]")
  set(outputs)
  foreach(line ${lines})
    if(NOT line MATCHES "^([a-z0-9_]+)\\.wld[ \t]+\"([^\"]+)\"[ \t]+([a-z0-9_]+\\.txt)[ \t]+([0-9]+)[ \t]*$")
      message(FATAL_ERROR "multiplayer.lst: \"${line}\" is not SOURCE.wld \"Title\" BRIEFING.txt FLAGS")
    endif()
    set(name ${CMAKE_MATCH_1})
    set(title ${CMAKE_MATCH_2})
    set(briefing ${CMAKE_MATCH_3})
    set(flags ${CMAKE_MATCH_4})
    string(LENGTH "${name}.ann" length)
    if(length GREATER 12)
      message(FATAL_ERROR "multiplayer.lst: ${name}.ann is longer than the 12 characters a world name has")
    endif()
    add_custom_command(
      OUTPUT ${data}/missions/${name}.ann ${data}/mission/${name}.ann ${data}/mission/${briefing}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${data}/missions ${data}/mission
      COMMAND annmake --title ${title} --text ${briefing} --number ${flags} ${CMAKE_SOURCE_DIR}/data/catalogue
              ${CMAKE_SOURCE_DIR}/data/world/objects ${src}/${name}.wld ${data}/missions/${name}.ann
      COMMAND ${CMAKE_COMMAND} -E copy ${data}/missions/${name}.ann ${data}/mission/${name}.ann
      COMMAND ${CMAKE_COMMAND} -E copy ${src}/${briefing} ${data}/mission/${briefing}
      DEPENDS annmake ${src}/${name}.wld ${src}/${briefing} ${list} ${catalogue} ${definitions}
      COMMENT "Writing the network world ${name}.ann"
      VERBATIM)
    list(APPEND outputs ${data}/missions/${name}.ann ${data}/mission/${name}.ann ${data}/mission/${briefing})
  endforeach()
  file(GLOB cammos CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/data/camouflage/*.ppm)
  foreach(image ${cammos})
    get_filename_component(cammo ${image} NAME_WE)
    string(LENGTH "${cammo}.tga" length)
    if(length GREATER 14)
      message(FATAL_ERROR "data/camouflage: ${cammo}.tga is longer than the 14 characters a gear's camouflage has")
    endif()
    add_custom_command(OUTPUT ${data}/textures/${cammo}.tga
      COMMAND ${CMAKE_COMMAND} -E make_directory ${data}/textures
      COMMAND mkimage ${image} ${data}/textures/${cammo}.tga
      DEPENDS mkimage ${image}
      COMMENT "Making the camouflage ${cammo}.tga"
      VERBATIM)
    list(APPEND outputs ${data}/textures/${cammo}.tga)
  endforeach()
  mt7_add_data_target(multiplayer_data ${outputs})
  # The simulation's world tests load these worlds too.
  mt7_world_tests_need(multiplayer_data)
endfunction()
