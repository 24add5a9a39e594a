# The front end's menus in the data tree: its layout files, sounds and credits
# (items of the packed project mt7shell.prj, each tool's in a folder of its
# own, see cmake/Mt7Data.cmake), and beside the project the image archives,
# the item cache's type file and the DejaVu fonts. mt7_add_shell_data is
# called by mt7_add_data before the project is packed.

function(mt7_add_shell_data)
  set(items ${MT7_SHELL_ITEM_FOLDERS})

  # Layouts: mt7shell.ldl and its imports, from the shell's tables and our sheet.
  set(sheet ${CMAKE_SOURCE_DIR}/data/shell/mt7shell.sheet)
  set(folder ${items}/layouts)
  set(stamp ${items}/layouts.stamp)
  add_custom_command(OUTPUT ${stamp}
    COMMAND ${CMAKE_COMMAND} -E remove_directory ${folder}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${folder}
    COMMAND $<TARGET_FILE:mt7ldlgen> ${sheet} ${folder}
    COMMAND ${CMAKE_COMMAND} -E touch ${stamp}
    DEPENDS mt7ldlgen ${sheet}
    COMMENT "Writing the front end's layout files"
    VERBATIM)
  mt7_add_shell_items(${folder} ${stamp})

  # The chassis pictures, drawn by the engine from the chassis models on a
  # virtual display of their own (mkpictures), then packed by mt7art.
  set(rendered ${CMAKE_BINARY_DIR}/pictures.d)
  file(GLOB catalogue CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/data/catalogue/*.cat)
  add_custom_command(OUTPUT ${rendered}.stamp
    COMMAND ${CMAKE_COMMAND} -E remove_directory ${rendered}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${rendered}
    # The display's libraries keep a little memory to the end, which a
    # sanitized build's leak check would count against the tool. The tool
    # draws on the virtual display whatever video driver the build's
    # caller asked for (the test script asks for none).
    COMMAND ${CMAKE_COMMAND} -E env ASAN_OPTIONS=detect_leaks=0 SDL_VIDEODRIVER=x11
      ${CMAKE_SOURCE_DIR}/tests/support/own_display.sh $<TARGET_FILE:mkpictures>
      ${CMAKE_SOURCE_DIR}/data/catalogue ${MT7_DATA_DIR} ${rendered}
    COMMAND ${CMAKE_COMMAND} -E touch ${rendered}.stamp
    DEPENDS mkpictures mkmodels ${catalogue}
    COMMENT "Drawing the chassis pictures from their models"
    VERBATIM)
  mt7_add_data_target(chassis_pictures ${rendered}.stamp)
  # The models and their textures come first.
  add_dependencies(chassis_pictures world_data)

  # Pictures go to the image archives beside the project, sounds into it.
  set(archives ${MT7_DATA_DIR}/rim565.zfs ${MT7_DATA_DIR}/rim555.zfs ${MT7_DATA_DIR}/alp.zfs)
  set(folder ${items}/sounds)
  set(stamp ${items}/sounds.stamp)
  add_custom_command(OUTPUT ${archives} ${stamp}
    COMMAND ${CMAKE_COMMAND} -E remove_directory ${folder}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${folder} ${MT7_DATA_DIR}
    COMMAND $<TARGET_FILE:mt7art> ${MT7_DATA_DIR} ${folder} ${rendered}
    COMMAND ${CMAKE_COMMAND} -E touch ${stamp}
    DEPENDS mt7art ${rendered}.stamp
    COMMENT "Painting the front end's pictures and making its sounds"
    VERBATIM)
  mt7_add_shell_items(${folder} ${stamp})

  # The credits text the credit box pages through.
  set(folder ${items}/credits)
  set(stamp ${items}/credits.stamp)
  set(credits ${CMAKE_SOURCE_DIR}/data/shell/credit.txt)
  add_custom_command(OUTPUT ${stamp}
    COMMAND ${CMAKE_COMMAND} -E remove_directory ${folder}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${folder}
    COMMAND ${CMAKE_COMMAND} -E copy ${credits} ${folder}/credit.txt
    COMMAND ${CMAKE_COMMAND} -E touch ${stamp}
    DEPENDS ${credits}
    VERBATIM)
  mt7_add_shell_items(${folder} ${stamp})

  # Fonts the layouts name, from fonts-dejavu-core, in the data directory's
  # "fonts" folder where the UI library looks for them (by lower-case name).
  set(fonts)
  foreach(font DejaVuSans.ttf DejaVuSans-Bold.ttf)
    find_file(MT7_FONT_${font} ${font} PATHS /usr/share/fonts/truetype/dejavu NO_DEFAULT_PATH)
    if(NOT MT7_FONT_${font})
      message(FATAL_ERROR "${font} not found: install fonts-dejavu-core (scripts/deps.sh)")
    endif()
    string(TOLOWER ${font} installed)
    add_custom_command(OUTPUT ${MT7_DATA_DIR}/fonts/${installed}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${MT7_DATA_DIR}/fonts
      COMMAND ${CMAKE_COMMAND} -E copy ${MT7_FONT_${font}} ${MT7_DATA_DIR}/fonts/${installed}
      DEPENDS ${MT7_FONT_${font}}
      VERBATIM)
    list(APPEND fonts ${MT7_DATA_DIR}/fonts/${installed})
  endforeach()

  # The item cache's type file, read beside the project.
  add_custom_command(OUTPUT ${MT7_DATA_DIR}/cache.ini
    COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_SOURCE_DIR}/data/shell/cache.ini ${MT7_DATA_DIR}/cache.ini
    DEPENDS ${CMAKE_SOURCE_DIR}/data/shell/cache.ini
    VERBATIM)

  mt7_add_data_target(mt7_shell_data ${archives} ${fonts} ${MT7_DATA_DIR}/cache.ini)
  add_dependencies(mt7_shell_data chassis_pictures)
  # The shell's tests draw with the archives and fonts, and run the generator
  # and the layout check.
  foreach(t test_shell test_shell_data test_shell_screens test_shell_actions test_shell_gl)
    if(TARGET ${t})
      add_dependencies(${t} mt7_shell_data mt7ldlgen mt7laycheck)
    endif()
  endforeach()
  # The layout check over every screen of the layouts the data tree carries.
  if(MT7_TESTS)
    add_test(NAME shell_layout_check
      COMMAND $<TARGET_FILE:mt7laycheck> ${items}/layouts/mt7shell.ldl ${MT7_DATA_DIR}
        ${CMAKE_SOURCE_DIR}/data/catalogue)
  endif()
endfunction()
