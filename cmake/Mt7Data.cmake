# The data tree: what the game reads at run time, made from our sources in
# data/ by our tools, under ${MT7_DATA_DIR} (scripts/play.sh points MT7_DATA
# there).
#
# The front end's packed project mt7shell.prj holds the items of several
# tools. Each tool writes its items ("name.typ" files) into a folder of its
# own, emptied before each run, from a custom command whose output is a
# stamp file outside that folder, and registers both with
# mt7_add_shell_items(FOLDER STAMP). mt7_add_data, called last, gathers the
# folders into ${MT7_SHELL_ITEMS} afresh (so an item a source no longer
# makes does not linger) and packs it whenever any of them changes.
#
# A build may read the data tree of another build of the same sources
# instead of making its own: MT7_DATA_FROM names that build's directory
# (scripts/test.sh points the optimised build at the sanitizer build's,
# whose data the tools write alike; no test writes into the tree). Such a
# build makes no data: its data targets are empty, so the commands that
# write the tree are in no target and never run there.

set(MT7_DATA_FROM "" CACHE PATH "Build directory whose data tree this build reads instead of making its own")
if(MT7_DATA_FROM)
  set(MT7_DATA_BUILD ${MT7_DATA_FROM})
else()
  set(MT7_DATA_BUILD ${CMAKE_BINARY_DIR})
endif()
set(MT7_DATA_DIR ${MT7_DATA_BUILD}/data)
set(MT7_SHELL_ITEMS ${MT7_DATA_BUILD}/shell_items)
# Each tool's folder of the front end's items.
set(MT7_SHELL_ITEM_FOLDERS ${MT7_DATA_BUILD}/shell_items.d)

# The target NAME that makes the given files of the data tree; in a build
# that reads another's tree, an empty target of that name (the tests and
# the other data targets still name it).
function(mt7_add_data_target name)
  if(MT7_DATA_FROM)
    add_custom_target(${name})
  else()
    add_custom_target(${name} ALL DEPENDS ${ARGN})
  endif()
endfunction()

# The simulation's world tests (and any EXTRA targets named) are built after
# the data target they read: mt7_world_tests_need(TARGET [EXTRA...]).
function(mt7_world_tests_need data)
  get_property(programs GLOBAL PROPERTY MT7_GAMEOBJS_TEST_PROGRAMS)
  foreach(t ${ARGN} ${programs})
    if(TARGET ${t})
      add_dependencies(${t} ${data})
    endif()
  endforeach()
endfunction()

function(mt7_add_shell_items folder stamp)
  set_property(GLOBAL APPEND PROPERTY MT7_SHELL_ITEM_DIRS ${folder})
  set_property(GLOBAL APPEND PROPERTY MT7_SHELL_ITEM_STAMPS ${stamp})
endfunction()

# The game catalogue: inventories, rule tables and stock variants.
function(mt7_add_catalogue)
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/data/catalogue/*.cat)
  set(folder ${MT7_SHELL_ITEM_FOLDERS}/catalogue)
  set(stamp ${MT7_SHELL_ITEM_FOLDERS}/catalogue.stamp)
  add_custom_command(OUTPUT ${stamp}
    COMMAND ${CMAKE_COMMAND} -E remove_directory ${folder}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${folder}
    COMMAND $<TARGET_FILE:catalogue> ${CMAKE_SOURCE_DIR}/data/catalogue ${folder}
    COMMAND ${CMAKE_COMMAND} -E touch ${stamp}
    DEPENDS catalogue ${sources}
    COMMENT "Writing the game catalogue's items"
    VERBATIM)
  mt7_add_shell_items(${folder} ${stamp})
endfunction()

# The settings a first start begins with: default key bindings, their
# translation file and the options file, written into the data tree; the
# host copies bindings.def and options.cfg into a new preference directory.
function(mt7_add_settings)
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/data/settings/*)
  set(outputs ${MT7_DATA_DIR}/bindings.def ${MT7_DATA_DIR}/defaults.dft
              ${MT7_DATA_DIR}/bindings.tra ${MT7_DATA_DIR}/options.cfg)
  add_custom_command(OUTPUT ${outputs}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${MT7_DATA_DIR}
    COMMAND $<TARGET_FILE:settingsdata> ${CMAKE_SOURCE_DIR}/data/settings ${MT7_DATA_DIR}
    DEPENDS settingsdata ${sources}
    COMMENT "Writing the default settings"
    VERBATIM)
  mt7_add_data_target(mt7_settings ${outputs})
endfunction()

# The single-player missions and the squad mates they offer.
function(mt7_add_missions)
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/data/missions/*)
  set(folder ${MT7_SHELL_ITEM_FOLDERS}/missions)
  set(stamp ${MT7_SHELL_ITEM_FOLDERS}/missions.stamp)
  add_custom_command(OUTPUT ${stamp}
    COMMAND ${CMAKE_COMMAND} -E remove_directory ${folder}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${folder}
    COMMAND $<TARGET_FILE:missiondata> ${CMAKE_SOURCE_DIR}/data/missions ${folder}
    COMMAND ${CMAKE_COMMAND} -E touch ${stamp}
    DEPENDS missiondata ${sources}
    COMMENT "Writing the missions' items"
    VERBATIM)
  mt7_add_shell_items(${folder} ${stamp})
endfunction()

# How the campaign's saves show in the load screen.
function(mt7_add_about_missions)
  set(source ${CMAKE_SOURCE_DIR}/data/saves/aboutmsn.lst)
  file(GLOB summaries CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/data/saves/about/*)
  set(folder ${MT7_SHELL_ITEM_FOLDERS}/saves)
  set(stamp ${MT7_SHELL_ITEM_FOLDERS}/saves.stamp)
  add_custom_command(OUTPUT ${stamp}
    COMMAND ${CMAKE_COMMAND} -E remove_directory ${folder}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${folder}
    COMMAND $<TARGET_FILE:aboutdata> ${source} ${folder}
    COMMAND ${CMAKE_COMMAND} -E touch ${stamp}
    DEPENDS aboutdata ${source} ${summaries}
    COMMENT "Writing the load screen's about-mission entries"
    VERBATIM)
  mt7_add_shell_items(${folder} ${stamp})
endfunction()

# The front end's movies: the title movie the first start plays, the brief
# video of the first campaign mission and the campaign's outro, flights over
# our missions' worlds that the simulation draws on a virtual display of the
# tool's own (mkpictures --movies, the flights in data/shell/movies.txt).
function(mt7_add_movies)
  set(dir ${MT7_DATA_DIR}/shell/movies)
  set(flights ${CMAKE_SOURCE_DIR}/data/shell/movies.txt)
  set(outputs ${dir}/title.mpg ${dir}/ridge.mpg ${dir}/bastion.mpg)
  add_custom_command(OUTPUT ${outputs}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${dir}
    # As for the chassis pictures (Mt7ShellData.cmake): no leak check of the
    # display's libraries, the virtual display whatever driver was asked for.
    COMMAND ${CMAKE_COMMAND} -E env ASAN_OPTIONS=detect_leaks=0 SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=dummy
      ${CMAKE_SOURCE_DIR}/tests/support/own_display.sh $<TARGET_FILE:mkpictures> --movies ${MT7_DATA_DIR}
      ${flights} ${dir}
    DEPENDS mkpictures mkmodels ${flights} ${CMAKE_SOURCE_DIR}/data/world/lakeside.wld
      ${CMAKE_SOURCE_DIR}/data/world/c1ridge.wld ${CMAKE_SOURCE_DIR}/data/world/c4bastn.wld
    COMMENT "Drawing the front end's movies"
    VERBATIM)
  mt7_add_data_target(mt7_movies ${outputs})
  # The worlds, their models, scripts, effects, the simulation's own data and
  # the default key bindings come first.
  add_dependencies(mt7_movies sim_data world_data animation_data cockpit_data particle_data mt7_settings)
endfunction()

include(${CMAKE_CURRENT_LIST_DIR}/Mt7ShellData.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/Mt7HistoricalData.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/Mt7MultiplayerData.cmake)

function(mt7_add_data)
  mt7_add_catalogue()
  mt7_add_missions()
  mt7_add_historical_missions()
  mt7_add_multiplayer_worlds()
  mt7_add_about_missions()
  mt7_add_settings()
  mt7_add_movies()
  mt7_add_shell_data()
  get_property(folders GLOBAL PROPERTY MT7_SHELL_ITEM_DIRS)
  get_property(stamps GLOBAL PROPERTY MT7_SHELL_ITEM_STAMPS)
  set(gather)
  foreach(folder ${folders})
    list(APPEND gather COMMAND ${CMAKE_COMMAND} -E copy_directory ${folder} ${MT7_SHELL_ITEMS})
  endforeach()
  set(project ${MT7_DATA_DIR}/mt7shell.prj)
  add_custom_command(OUTPUT ${project} ${MT7_DATA_DIR}/mt7shell.map
    COMMAND ${CMAKE_COMMAND} -E remove_directory ${MT7_SHELL_ITEMS}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${MT7_SHELL_ITEMS} ${MT7_DATA_DIR}
    ${gather}
    COMMAND $<TARGET_FILE:prjpack> ${MT7_SHELL_ITEMS} ${project}
    DEPENDS prjpack ${stamps}
    COMMENT "Packing the front end's project"
    VERBATIM)
  mt7_add_data_target(mt7_data ${project})
  # The pictures' command makes the archives (mt7_shell_data's) and the
  # sounds' stamp (packed here): two targets sharing one command's outputs
  # would each run it, in parallel, and the packer could take a half-written
  # folder. Ordering the targets makes the second find it done.
  add_dependencies(mt7_data mt7_settings mt7_shell_data mt7_movies)
  # The front end's tests load the data the build made.
  foreach(t test_shell test_shell_data test_shell_screens test_shell_actions test_shell_gl)
    if(TARGET ${t})
      add_dependencies(${t} mt7_data)
    endif()
  endforeach()
  # The sound tests read the sounds our tool made.
  if(TARGET test_sound)
    add_dependencies(test_sound sim_data world_data)
    # The squadmates' voices are in the data tree when the speech tools are.
    if(MT7_ESPEAK AND MT7_SOX)
      target_compile_definitions(test_sound PRIVATE MT7_VOICES=1)
    endif()
  endif()
  # The play-through runs the built program on the whole data tree; its two
  # players meet on our server program, each through a relay of his own.
  # The missions fought to their ends (tests/play/missions) run the same way,
  # on the scripts of their own folder.
  foreach(kind play play_missions)
    if(TARGET test_${kind}_gl)
      add_dependencies(test_${kind}_gl mt7 sim shell mt7_data mt7_shell_data sim_data world_data scriptasm
        cockpit_data multiplayer_data mt7netd netchaos)
    endif()
  endforeach()
  if(TARGET test_play_missions_gl)
    target_compile_definitions(test_play_missions_gl PRIVATE MT7_PLAY_SUBDIR="missions")
  endif()
  # The network match runs the built game twice with our server and relay.
  if(TARGET test_simnet_gl)
    add_dependencies(test_simnet_gl mt7 sim shell mt7netd netchaos scriptasm mt7_data sim_data world_data cockpit_data)
    # It reads the games' pictures through the display's shared memory.
    target_link_libraries(test_simnet_gl PRIVATE X11::Xext)
  endif()
  # The check of our data's names reads the catalogue, the front end's items
  # and the whole data tree.
  if(TARGET test_play)
    add_dependencies(test_play mt7_data mt7_shell_data sim_data world_data)
  endif()
  # The simulation's tests load the unit definitions and master lists that
  # our tools made from the catalogue, and compare them with it.
  get_property(programs GLOBAL PROPERTY MT7_GAMEOBJS_TEST_PROGRAMS)
  foreach(t ${programs})
    add_dependencies(${t} sim_data)
  endforeach()
endfunction()
