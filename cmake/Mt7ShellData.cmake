# The front end's data tree (build/<config>/data): its layout files, pictures,
# sounds and fonts, and the packed project "mt7shell.prj" that holds the items
# the shell fetches by name.
#
# Items of the packed project are files in MT7_SHELL_PRJ_DIR ("name.type");
# a rule that makes more of them lists its outputs with
# mt7_shell_prj_add_items(file...) and they are packed with the rest. The
# project itself is made once every such rule is known (at the end of the
# top-level CMakeLists).

set(MT7_DATA_DIR ${CMAKE_BINARY_DIR}/data)
set(MT7_SHELL_PRJ_DIR ${CMAKE_BINARY_DIR}/shellprj)
file(MAKE_DIRECTORY ${MT7_DATA_DIR} ${MT7_DATA_DIR}/fonts ${MT7_SHELL_PRJ_DIR})

function(mt7_shell_prj_add_items)
  set_property(GLOBAL APPEND PROPERTY MT7_SHELL_PRJ_ITEMS ${ARGN})
endfunction()

# Layouts: mt7shell.ldl and its imports, from the tables and our sheet.
set(mt7_sheet ${CMAKE_SOURCE_DIR}/data/shell/mt7shell.sheet)
set(mt7_layouts ${MT7_SHELL_PRJ_DIR}/mt7shell.ldl ${MT7_SHELL_PRJ_DIR}/mt7strs.ldl ${MT7_SHELL_PRJ_DIR}/mt7menus.ldl)
add_custom_command(OUTPUT ${mt7_layouts}
  COMMAND mt7ldlgen ${mt7_sheet} ${MT7_SHELL_PRJ_DIR}
  DEPENDS mt7ldlgen ${mt7_sheet}
  COMMENT "Writing the front end's layout files")
mt7_shell_prj_add_items(${mt7_layouts})

# Pictures go to the image archives beside the project; sounds into it.
set(mt7_archives ${MT7_DATA_DIR}/rim565.zfs ${MT7_DATA_DIR}/rim555.zfs ${MT7_DATA_DIR}/alp.zfs)
set(mt7_sounds ${MT7_SHELL_PRJ_DIR}/accept.wav ${MT7_SHELL_PRJ_DIR}/menuloop.wav ${MT7_SHELL_PRJ_DIR}/brfloop.wav)
add_custom_command(OUTPUT ${mt7_archives} ${mt7_sounds}
  COMMAND mt7art ${MT7_DATA_DIR} ${MT7_SHELL_PRJ_DIR}
  DEPENDS mt7art
  COMMENT "Painting the front end's pictures and making its sounds")
mt7_shell_prj_add_items(${mt7_sounds})

# Fonts the layouts name, from fonts-dejavu-core, in the data directory's
# "fonts" folder where the UI library looks for them (by lower-case name).
set(mt7_fonts)
foreach(font DejaVuSans.ttf DejaVuSans-Bold.ttf)
  find_file(MT7_FONT_${font} ${font} PATHS /usr/share/fonts/truetype/dejavu NO_DEFAULT_PATH)
  if(NOT MT7_FONT_${font})
    message(FATAL_ERROR "${font} not found: install fonts-dejavu-core (scripts/deps.sh)")
  endif()
  string(TOLOWER ${font} installed)
  add_custom_command(OUTPUT ${MT7_DATA_DIR}/fonts/${installed}
    COMMAND ${CMAKE_COMMAND} -E copy ${MT7_FONT_${font}} ${MT7_DATA_DIR}/fonts/${installed}
    DEPENDS ${MT7_FONT_${font}})
  list(APPEND mt7_fonts ${MT7_DATA_DIR}/fonts/${installed})
endforeach()

add_custom_command(OUTPUT ${MT7_DATA_DIR}/cache.ini
  COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_SOURCE_DIR}/data/shell/cache.ini ${MT7_DATA_DIR}/cache.ini
  DEPENDS ${CMAKE_SOURCE_DIR}/data/shell/cache.ini)

function(mt7_add_shell_prj)
  get_property(items GLOBAL PROPERTY MT7_SHELL_PRJ_ITEMS)
  add_custom_command(OUTPUT ${MT7_DATA_DIR}/mt7shell.prj ${MT7_DATA_DIR}/mt7shell.map
    COMMAND prjpack ${MT7_SHELL_PRJ_DIR} ${MT7_DATA_DIR}/mt7shell.prj
    DEPENDS prjpack ${items}
    COMMENT "Packing the front end's project")
  add_custom_target(mt7_shell_data ALL DEPENDS
    ${MT7_DATA_DIR}/mt7shell.prj ${mt7_archives} ${mt7_fonts} ${MT7_DATA_DIR}/cache.ini)
  # The shell's tests read the data tree and run the generator.
  foreach(t test_shell test_shell_gl)
    if(TARGET ${t})
      add_dependencies(${t} mt7_shell_data mt7ldlgen)
      target_compile_definitions(${t} PRIVATE MT7_BIN_DIR="${CMAKE_BINARY_DIR}/bin"
        MT7_DATA_DIR="${MT7_DATA_DIR}" MT7_SHELL_SHEET="${mt7_sheet}")
    endif()
  endforeach()
endfunction()
cmake_language(DEFER DIRECTORY ${CMAKE_SOURCE_DIR} CALL mt7_add_shell_prj)
