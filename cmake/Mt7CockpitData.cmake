# The cockpit screens' data in the data tree (${MT7_DATA_DIR}):
#
#   data/text/pausemode.txt    the pause menu's controls
#   data/text/tactmap.txt      the tactical map's controls and the HUD
#   data/text/mptactmap.txt    command menus' texts (single play, network
#                              game), copied into text/ as they are
#   textures/sbkloadg.tga      the loading screen's pictures, drawn by
#   textures/sloadng2.tga      loadpics and made textures by mkimage

function(mt7_add_cockpit_data)
  set(data ${MT7_DATA_DIR})
  set(src ${CMAKE_SOURCE_DIR}/data/text)
  set(layouts ${src}/pausemode.txt ${src}/tactmap.txt ${src}/mptactmap.txt)
  set(layout_outputs ${data}/text/pausemode.txt ${data}/text/tactmap.txt ${data}/text/mptactmap.txt)
  add_custom_command(
    OUTPUT ${layout_outputs}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${data}/text
    COMMAND ${CMAKE_COMMAND} -E copy ${layouts} ${data}/text
    DEPENDS ${layouts}
    COMMENT "Copying the cockpit screens' layouts"
    VERBATIM)
  set(pictures ${CMAKE_BINARY_DIR}/loadpics)
  set(texture_outputs ${data}/textures/sbkloadg.tga ${data}/textures/sloadng2.tga)
  add_custom_command(
    OUTPUT ${texture_outputs}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${pictures} ${data}/textures
    COMMAND loadpics ${pictures}
    COMMAND mkimage ${pictures}/sbkloadg.ppm ${data}/textures/sbkloadg.tga
    COMMAND mkimage ${pictures}/sloadng2.ppm ${data}/textures/sloadng2.tga
    DEPENDS loadpics mkimage
    COMMENT "Making the loading screen's pictures"
    VERBATIM)
  mt7_add_data_target(cockpit_data ${layout_outputs} ${texture_outputs})
endfunction()

# The cockpit's tests read the layouts, pictures, sounds and HUD models of
# the data tree.
function(mt7_add_cockpit_data_tests)
  foreach(t test_cockpit test_cockpit_gl)
    if(TARGET ${t})
      add_dependencies(${t} cockpit_data sim_data world_data)
    endif()
  endforeach()
endfunction()
