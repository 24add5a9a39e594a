# The data tree: what the game reads at run time, made from our sources in
# data/ by our tools, under ${MT7_DATA_DIR} (scripts/play.sh points MT7_DATA
# there).
#
# The front end's packed project mt7shell.prj is packed from one folder of
# item files, ${MT7_SHELL_ITEMS}. A data tool writes its items there from a
# custom command and hands the command's output (a stamp file outside the
# folder) to mt7_add_shell_items; mt7_add_data, called last, packs the folder
# whenever any of them changes.

set(MT7_DATA_DIR ${CMAKE_BINARY_DIR}/data)
set(MT7_SHELL_ITEMS ${CMAKE_BINARY_DIR}/shell_items)

function(mt7_add_shell_items stamp)
  set_property(GLOBAL APPEND PROPERTY MT7_SHELL_ITEM_STAMPS ${stamp})
endfunction()

# The game catalogue: inventories, rule tables and stock variants.
function(mt7_add_catalogue)
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/data/catalogue/*.cat)
  set(stamp ${CMAKE_BINARY_DIR}/shell_items.catalogue.stamp)
  add_custom_command(OUTPUT ${stamp}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${MT7_SHELL_ITEMS}
    COMMAND $<TARGET_FILE:catalogue> ${CMAKE_SOURCE_DIR}/data/catalogue ${MT7_SHELL_ITEMS}
    COMMAND ${CMAKE_COMMAND} -E touch ${stamp}
    DEPENDS catalogue ${sources}
    COMMENT "Writing the game catalogue's items"
    VERBATIM)
  mt7_add_shell_items(${stamp})
endfunction()

function(mt7_add_data)
  mt7_add_catalogue()
  get_property(stamps GLOBAL PROPERTY MT7_SHELL_ITEM_STAMPS)
  set(project ${MT7_DATA_DIR}/mt7shell.prj)
  add_custom_command(OUTPUT ${project} ${MT7_DATA_DIR}/mt7shell.map
    COMMAND ${CMAKE_COMMAND} -E make_directory ${MT7_DATA_DIR}
    COMMAND $<TARGET_FILE:prjpack> ${MT7_SHELL_ITEMS} ${project}
    DEPENDS prjpack ${stamps}
    COMMENT "Packing the front end's project"
    VERBATIM)
  add_custom_target(mt7_data ALL DEPENDS ${project})
  # The front end's tests load the data the build made.
  if(TARGET test_shell)
    add_dependencies(test_shell mt7_data)
    target_compile_definitions(test_shell PRIVATE MT7_BUILD_DATA_DIR="${MT7_DATA_DIR}")
  endif()
  # The tools' tests read the catalogue itself.
  if(TARGET test_tools)
    target_compile_definitions(test_tools PRIVATE MT7_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
  endif()
endfunction()
