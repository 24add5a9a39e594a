# The historical missions (data/historical, listed in historical.lst):
#
#   <name>.msn   the mission record, written by missiondata as the front
#                end's "MSN" item <NAME> (packed into the project)
#   <name>.wld   its world, written by annmake with the historical flag, the
#                list's title and text as missions/<name>.ann, where the
#                simulation loads it, and copied to mission/<name>.ann, where
#                the front end's historical list finds it
#
# mt7_add_historical_missions is called by mt7_add_data before the project
# is packed.

function(mt7_add_historical_missions)
  set(src ${CMAKE_SOURCE_DIR}/data/historical)
  set(data ${MT7_DATA_DIR})
  set(list ${src}/historical.lst)
  file(GLOB sources CONFIGURE_DEPENDS ${src}/*)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${list})

  set(folder ${MT7_SHELL_ITEM_FOLDERS}/historical)
  set(stamp ${MT7_SHELL_ITEM_FOLDERS}/historical.stamp)
  add_custom_command(OUTPUT ${stamp}
    COMMAND ${CMAKE_COMMAND} -E remove_directory ${folder}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${folder}
    COMMAND $<TARGET_FILE:missiondata> --historical ${src} ${folder}
    COMMAND ${CMAKE_COMMAND} -E touch ${stamp}
    DEPENDS missiondata ${sources}
    COMMENT "Writing the historical missions' items"
    VERBATIM)
  mt7_add_shell_items(${folder} ${stamp})

  file(GLOB catalogue CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/data/catalogue/*.cat)
  file(GLOB definitions CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/data/world/objects/*)
  file(STRINGS ${list} lines REGEX "^[a-z0-9_]+\\.msn[ \t]")
  set(outputs)
  foreach(line ${lines})
    if(NOT line MATCHES "^([a-z0-9_]+)\\.msn[ \t]+\"([^\"]+)\"[ \t]+\"([^\"]*)\"[ \t]*$")
      message(FATAL_ERROR "historical.lst: \"${line}\" is not SOURCE.msn \"Title\" \"Text\"")
    endif()
    set(name ${CMAKE_MATCH_1})
    set(title ${CMAKE_MATCH_2})
    set(text ${CMAKE_MATCH_3})
    add_custom_command(
      OUTPUT ${data}/missions/${name}.ann ${data}/mission/${name}.ann
      COMMAND ${CMAKE_COMMAND} -E make_directory ${data}/missions ${data}/mission
      COMMAND annmake --historical --title ${title} --text ${text} ${CMAKE_SOURCE_DIR}/data/catalogue
              ${CMAKE_SOURCE_DIR}/data/world/objects ${src}/${name}.wld ${data}/missions/${name}.ann
      COMMAND ${CMAKE_COMMAND} -E copy ${data}/missions/${name}.ann ${data}/mission/${name}.ann
      DEPENDS annmake ${src}/${name}.wld ${list} ${catalogue} ${definitions}
      COMMENT "Writing the historical world ${name}.ann"
      VERBATIM)
    list(APPEND outputs ${data}/missions/${name}.ann ${data}/mission/${name}.ann)
  endforeach()
  mt7_add_data_target(historical_data ${outputs})
  mt7_world_tests_need(historical_data test_shell_gl)
endfunction()
