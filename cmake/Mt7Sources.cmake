# Which folder's sources go where.
#
#   util/, math3d/   the foundation library, built twice: once into sim and
#                    once (with MT7_SHELL_BUILD) into shell, so each
#                    deliverable has its own copy and its own state.
#   render/ ... simnet/            the simulation's own subsystems.
#   common/ ldl/ installer/ shell/ the front end's own subsystems.
#
# A file in util/ or math3d/ that belongs to the simulation only (the mesh
# and animation readers, the key-frame data) is listed in
# MT7_SIM_ONLY_FOUNDATION_FILES; it is then built with the simulation's code.
#
# Each deliverable links its own copy of every foundation object, so each has
# its own state; but only the units whose code differs between the two (those
# that test MT7_SHELL_BUILD or MT7_SIM_BUILD, themselves or through a
# foundation header) are compiled twice. The others are compiled once, and
# the static twins, tools and tests link those same objects.

# gameobjs/ and aisystem/ hold several subsystems, each in a sub-folder of
# its own; so do common/ (the UI library core and its widgets and text) and
# shell/ (game data, shell core and screens, menu actions).
set(MT7_SIM_DIRS render models terrain
  gameobjs gameobjs/world gameobjs/entity gameobjs/vehicles gameobjs/weapons
  dynamics effects aisystem aisystem/brain aisystem/squad aisystem/script cockpit sound simnet)
set(MT7_SHELL_DIRS common/core common/widgets ldl installer
  shell shell/data shell/screens shell/actions shell/netshell)

# Files of util/ and math3d/ that only the simulation carries (paths from the
# source root).
set(MT7_SIM_ONLY_FOUNDATION_FILES
  math3d/animatn.cpp
  util/anim_set.cpp
  util/anim_set_xb.cpp
  util/x_lexer.cpp
  util/mesh_cache.cpp
  util/binary_mesh.cpp
  util/binary_mesh_writer.cpp
  util/x_mesh.cpp
  util/six_mesh.cpp
  util/sim_random.cpp
)

# The game's own libraries are unity builds: most of a unit's compile time
# goes to the headers it shares with its neighbours, and a two-core CI
# machine builds everything twice. Files of one library therefore share a
# unit with their neighbours, and so their file-scope names: a file's
# constants and helpers (static or in its anonymous namespace) carry names
# of their own, and scripts/check_unity.py, which scripts/test.sh runs
# first, fails on an internal function name that two files of one library
# define (in one unit a call could pick the other file's overload).
# (0 puts each library in one unit: a build that way shows every clash of
# its files at once.)
set(MT7_UNITY_BATCH_SIZE 32 CACHE STRING "Source files in one unit of a unity-built library")

# Makes target a unity build. A file that #defines a macro and never
# #undefs it is compiled alone: in a unit the macro would reach the files
# after it and could change their code without a word. So is a file that
# #defines a macro before an #include: the header, included once a unit,
# would keep what the macro made of it for the files after. So is a file
# that includes Xlib, whose macros have everyday names (None, Bool, Status,
# CurrentTime).
function(mt7_unity_build target)
  get_target_property(sources ${target} SOURCES)
  get_target_property(source_dir ${target} SOURCE_DIR)
  set(directive_regex "^[ \t]*#[ \t]*(define|include)[ \t]*([A-Za-z_][A-Za-z0-9_]*)?")
  set(alone)
  foreach(src ${sources})
    if(NOT IS_ABSOLUTE ${src})
      set(src ${source_dir}/${src})
    endif()
    if(NOT src MATCHES "\\.(cpp|c)$")
      continue()
    endif()
    file(STRINGS ${src} directives REGEX "${directive_regex}")
    set(defined FALSE)
    foreach(line ${directives})
      # (A line with a semicolon comes as two list items: skip the tail.)
      if(NOT line MATCHES "${directive_regex}")
        continue()
      endif()
      if(CMAKE_MATCH_1 STREQUAL "include")
        if(defined OR line MATCHES "<(X11/|GL/glx\\.h)")
          list(APPEND alone ${src})
          break()
        endif()
        continue()
      endif()
      # A default under "#ifndef NAME" (one the build normally gives) is no
      # leak.
      set(name ${CMAKE_MATCH_2})
      file(STRINGS ${src} guards REGEX "^[ \t]*#[ \t]*ifndef[ \t]+${name}([ \t]|$)")
      if(guards)
        continue()
      endif()
      set(defined TRUE)
      file(STRINGS ${src} undefs REGEX "^[ \t]*#[ \t]*undef[ \t]+${name}([ \t]|$)")
      if(NOT undefs)
        list(APPEND alone ${src})
        break()
      endif()
    endforeach()
    # A macro added to a file moves it out of its unit at once.
    set_property(DIRECTORY ${CMAKE_SOURCE_DIR} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${src})
  endforeach()
  if(alone)
    set_source_files_properties(${alone} TARGET_DIRECTORY ${target} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
  endif()
  set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${MT7_UNITY_BATCH_SIZE})
endfunction()

function(mt7_glob_dirs out)
  set(files)
  foreach(dir ${ARGN})
    file(GLOB found CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${dir}/*.cpp ${CMAKE_SOURCE_DIR}/${dir}/*.c)
    list(APPEND files ${found})
  endforeach()
  set(${out} ${files} PARENT_SCOPE)
endfunction()

# Splits foundation sources into those whose code depends on which
# deliverable they are built for (out_twice) and the rest (out_once): a unit
# depends on it when it, or a foundation header it includes (at any depth),
# names MT7_SHELL_BUILD or MT7_SIM_BUILD.
function(mt7_split_foundation out_once out_twice)
  set(macro_regex "MT7_(SHELL|SIM)_BUILD")
  set(include_regex "^[ \t]*#[ \t]*include[ \t]*\"((util|math3d)/[^\"]+)\"")
  file(GLOB headers CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/util/*.h ${CMAKE_SOURCE_DIR}/math3d/*.h)
  # Headers that depend on the build, grown until nothing changes.
  set(marked)
  foreach(h ${headers})
    file(STRINGS ${h} hits REGEX "${macro_regex}")
    if(hits)
      file(RELATIVE_PATH rel ${CMAKE_SOURCE_DIR} ${h})
      list(APPEND marked ${rel})
    endif()
  endforeach()
  set(changed TRUE)
  while(changed)
    set(changed FALSE)
    foreach(h ${headers})
      file(RELATIVE_PATH rel ${CMAKE_SOURCE_DIR} ${h})
      if(rel IN_LIST marked)
        continue()
      endif()
      file(STRINGS ${h} includes REGEX "${include_regex}")
      foreach(line ${includes})
        string(REGEX REPLACE "${include_regex}.*" "\\1" inc "${line}")
        if(inc IN_LIST marked)
          list(APPEND marked ${rel})
          set(changed TRUE)
          break()
        endif()
      endforeach()
    endforeach()
  endwhile()
  set(once)
  set(twice)
  foreach(src ${ARGN})
    file(STRINGS ${src} hits REGEX "${macro_regex}")
    if(NOT hits)
      file(STRINGS ${src} includes REGEX "${include_regex}")
      foreach(line ${includes})
        string(REGEX REPLACE "${include_regex}.*" "\\1" inc "${line}")
        if(inc IN_LIST marked)
          set(hits TRUE)
          break()
        endif()
      endforeach()
    endif()
    if(hits)
      list(APPEND twice ${src})
    else()
      list(APPEND once ${src})
    endif()
  endforeach()
  # The split is read from the files' text: an edit to any of them runs
  # this again, so a unit that starts testing a macro moves at once.
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${headers} ${ARGN})
  set(${out_once} ${once} PARENT_SCOPE)
  set(${out_twice} ${twice} PARENT_SCOPE)
endfunction()

function(mt7_add_deliverables)
  mt7_glob_dirs(foundation_src util math3d)
  set(sim_only)
  foreach(f ${MT7_SIM_ONLY_FOUNDATION_FILES})
    list(APPEND sim_only ${CMAKE_SOURCE_DIR}/${f})
  endforeach()
  if(sim_only)
    list(REMOVE_ITEM foundation_src ${sim_only})
  endif()
  mt7_split_foundation(foundation_once foundation_twice ${foundation_src})
  mt7_glob_dirs(sim_src ${MT7_SIM_DIRS})
  mt7_glob_dirs(shell_src ${MT7_SHELL_DIRS})

  # Built for neither deliverable in particular: it must not see either macro.
  add_library(foundation_common OBJECT ${foundation_once})
  target_link_libraries(foundation_common PUBLIC mt7host ${MT7_COMMON_LIBS})

  add_library(foundation_sim OBJECT ${foundation_twice})
  target_link_libraries(foundation_sim PUBLIC mt7host ${MT7_SIM_LIBS})
  target_compile_definitions(foundation_sim PUBLIC MT7_SIM_BUILD=1)

  add_library(foundation_shell OBJECT ${foundation_twice})
  target_link_libraries(foundation_shell PUBLIC mt7host ${MT7_SHELL_LIBS})
  target_compile_definitions(foundation_shell PUBLIC MT7_SHELL_BUILD=1)

  add_library(simcore OBJECT ${sim_src} ${sim_only})
  target_link_libraries(simcore PUBLIC foundation_sim)
  add_library(shellcore OBJECT ${shell_src})
  target_link_libraries(shellcore PUBLIC foundation_shell)
  foreach(lib foundation_common foundation_sim foundation_shell simcore shellcore)
    mt7_unity_build(${lib})
  endforeach()

  # ${kind}_units: the same units for our tools, tests, benchmarks and fuzzers
  # to link. A static archive, except in the sanitizer build: there each of
  # some eighty programs took in the whole instrumented game (70 MB apiece;
  # the build folder held 7.4 GB, more than a CI machine's disk had room
  # for), so they share one library there (2.3 GB).
  set(units_type STATIC)
  if(MT7_SANITIZE)
    set(units_type SHARED)
  endif()
  # The deliverables: every undefined symbol must be resolved at link time so
  # that the host's dlopen(RTLD_NOW) never fails on a missing one; -Bsymbolic
  # keeps each deliverable on its own copy of the foundation library.
  foreach(kind sim shell)
    set(objects $<TARGET_OBJECTS:foundation_common> $<TARGET_OBJECTS:foundation_${kind}>
        $<TARGET_OBJECTS:${kind}core>)
    add_library(${kind} SHARED ${objects})
    target_link_libraries(${kind} PRIVATE ${kind}core)
    target_link_options(${kind} PRIVATE -Wl,-Bsymbolic -Wl,--no-undefined)
    add_library(${kind}_units ${units_type} ${objects})
    target_link_libraries(${kind}_units PUBLIC ${kind}core)
  endforeach()
  if(MT7_SANITIZE)
    # The sanitizer runtime lives in the executable that loads the deliverable.
    foreach(kind sim shell)
      target_link_options(${kind} PRIVATE -Wl,--allow-shlib-undefined)
    endforeach()
  endif()
  add_dependencies(mt7 sim shell)
endfunction()

# tools/lib/*.cpp: units the tools share with the tests (fixture writers
# that the game itself never needs); they use nothing of the game.
# tools/shell/lib/*.cpp: the same over the front end's build (the layout
# generator and check, which the layout tests call in-process).
# tools/*.cpp: one program each, over the simulation's build of the
# foundation; tools/shell/*.cpp: the same over the front end's build.
function(mt7_add_tools)
  file(GLOB tool_units CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tools/lib/*.cpp)
  add_library(tool_units STATIC ${tool_units})
  # The font tool renders TrueType fonts into the bitmap font's atlas.
  target_link_libraries(tool_units PUBLIC PkgConfig::MT7_FREETYPE)
  file(GLOB shell_tool_units CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tools/shell/lib/*.cpp)
  add_library(shell_tool_units STATIC ${shell_tool_units})
  target_link_libraries(shell_tool_units PUBLIC tool_units shell_units)
  foreach(kind_dir "sim;tools" "shell;tools/shell")
    list(GET kind_dir 0 kind)
    list(GET kind_dir 1 dir)
    file(GLOB tools CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${dir}/*.cpp)
    foreach(src ${tools})
      get_filename_component(name ${src} NAME_WE)
      add_executable(${name} ${src})
      # The shared units first: they use the foundation that the build links after them.
      if(kind STREQUAL "shell")
        target_link_libraries(${name} PRIVATE shell_tool_units)
      endif()
      target_link_libraries(${name} PRIVATE tool_units ${kind}_units)
      # A build that reads another build's data tree runs only the tools its
      # tests start (the programs that depend on them name them; see
      # Mt7Data.cmake and Mt7ShellData.cmake): the others would be compiled
      # and linked there for nothing, some 24 programs over the whole game
      # in the optimised pass of scripts/test.sh. `--target NAME` still
      # builds any of them.
      if(MT7_DATA_FROM)
        set_target_properties(${name} PROPERTIES EXCLUDE_FROM_ALL ON)
      endif()
    endforeach()
  endforeach()
endfunction()

# A program of drawing tests runs as up to MT7_GL_SHARDS CTest entries, each
# a share of its tests (GoogleTest's sharding) on a virtual display of its
# own. Drawing tests spend much of their time waiting on the frame loop and
# the mouse thread, and one program holds most of them: shares running side
# by side keep two cores busy.
# But each share also starts a virtual display and the program (some 2 s of
# CPU under the sanitizers, 1.5 s without): a program takes one share for
# every MT7_GL_TESTS_PER_SHARD tests it holds. A program whose every test
# runs the whole game in processes of its own (per_test set: the
# play-throughs, the network matches) takes one share per test, and with
# per_test EACH (the missions fought to their ends, a few minutes each) one
# share per test however many it holds.
set(MT7_GL_SHARDS 4 CACHE STRING "Most CTest entries one drawing test program is split into")
set(MT7_GL_TESTS_PER_SHARD 10 CACHE STRING "Drawing tests a share of a program holds before it is split again")

function(mt7_add_gl_test_shards name program per_test)
  set(tests 0)
  foreach(f ${ARGN})
    file(STRINGS ${f} lines REGEX "^TEST(_F|_P)?\\(")
    list(LENGTH lines n)
    math(EXPR tests "${tests} + ${n}")
  endforeach()
  set(shards ${tests})
  if(NOT per_test)
    math(EXPR shards "(${tests} + ${MT7_GL_TESTS_PER_SHARD} - 1) / ${MT7_GL_TESTS_PER_SHARD}")
  endif()
  if(shards GREATER MT7_GL_SHARDS AND NOT per_test STREQUAL "EACH")
    set(shards ${MT7_GL_SHARDS})
  endif()
  mt7_add_test_shares(${name} ${shards} gl ${CMAKE_SOURCE_DIR}/tests/support/own_display.sh $<TARGET_FILE:${program}>)
endfunction()

# Adds a test program as `shares` CTest entries (name_1ofN ... name_NofN),
# each running a share of its tests through GoogleTest's sharding (test i
# of the program runs in share i mod N); one share is one entry named
# `name`. The command follows; `labels` may be empty ("").
function(mt7_add_test_shares name shares labels)
  set(properties TIMEOUT 900)
  if(labels)
    list(APPEND properties LABELS ${labels})
  endif()
  if(shares LESS 2)
    add_test(NAME ${name} COMMAND ${ARGN} --gtest_brief=1)
    set_tests_properties(${name} PROPERTIES ${properties})
    return()
  endif()
  math(EXPR last "${shares} - 1")
  foreach(i RANGE ${last})
    math(EXPR n "${i} + 1")
    add_test(NAME ${name}_${n}of${shares} COMMAND ${ARGN} --gtest_brief=1)
    set_tests_properties(${name}_${n}of${shares} PROPERTIES ${properties}
      ENVIRONMENT "GTEST_TOTAL_SHARDS=${shares};GTEST_SHARD_INDEX=${i}")
  endforeach()
endfunction()

# Test programs without drawing that run long enough to set the wall time
# of a test run on their own (minutes under the sanitizers) run in shares
# too, side by side: folder name, then shares. Each share starts the
# program again (under half a second, two under the sanitizers).
set(MT7_TEST_SHARES
  gameobjs_vehicles 2
  gameobjs_world 2
  shell_data 2)

# tests/<folder>/*_test.cpp: one test program per folder, and one CTest entry
# per program, or a few shares of it for the longest (a process per test
# would spend most of the run starting sanitized programs). The programs
# print only failing tests, so --output-on-failure stays short. Files
# ending in _gl_test.cpp need OpenGL and a display: they go to a second
# program labelled "gl" whose main does not force SDL's dummy video driver,
# run in shares on displays of their own (mt7_add_gl_test_shards).
#
# Every test unit includes GoogleTest; it is compiled once for each build of
# the foundation, as a precompiled header that the programs over that build
# share (a precompiled header only serves units with the same macros).
#
# Test programs are unity builds too (32 files a unit): most of a test
# file's compile time is spent on the headers it shares with its
# neighbours, and a two-core CI machine compiles the suite twice. Files of
# one folder therefore share one scope: a helper in a file's anonymous
# namespace can clash with another file's. A file whose helpers clash is
# wrapped whole, after its includes, in a namespace named for the file.
function(mt7_add_tests)
  find_package(GTest REQUIRED)
  file(GLOB support CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/support/*.cpp)
  list(FILTER support EXCLUDE REGEX "/main_[a-z]+\\.cpp$")
  add_library(test_support STATIC ${support})
  # The folders the tests read, listed beside the test programs
  # (tests/support/test_folders.h) rather than compiled into them: the test
  # objects then hold no path of this clone or build, and a fresh clone in
  # another folder takes them from the compiler cache. Written only when a
  # folder changes.
  file(CONFIGURE OUTPUT ${CMAKE_RUNTIME_OUTPUT_DIRECTORY}/test_folders.txt @ONLY CONTENT
"MT7_BUILD_DATA_DIR=${MT7_DATA_DIR}
MT7_SOURCE_DIR=${CMAKE_SOURCE_DIR}
MT7_BIN_DIR=${CMAKE_RUNTIME_OUTPUT_DIRECTORY}
MT7_SHELL_ITEMS=${MT7_SHELL_ITEMS}
MT7_SHELL_ITEMS_DIR=${MT7_SHELL_ITEM_FOLDERS}
MT7_SHELL_LAYOUTS=${MT7_SHELL_ITEM_FOLDERS}/layouts
MT7_SHELL_SHEET=${CMAKE_SOURCE_DIR}/data/shell/mt7shell.sheet
MT7_CATALOGUE_DIR=${CMAKE_SOURCE_DIR}/data/catalogue
MT7_MISSION_SOURCES=${CMAKE_SOURCE_DIR}/data/missions
MT7_PARTICLE_SOURCES=${CMAKE_SOURCE_DIR}/data/particles
MT7_PLAY_DIR=${CMAKE_SOURCE_DIR}/tests/play
")
  target_link_libraries(test_support PUBLIC mt7host tool_units GTest::gtest GTest::gmock)
  # CMake's unity units include each test file by its absolute path, and
  # GoogleTest's assertions name their file through __FILE__: without the
  # map every test object held this clone's folder, and a fresh clone in
  # another folder missed the compiler cache on all of them. Every program
  # over the test support (the test, thread and fuzz programs) names its
  # files from the clone's top; no test reads a file through __FILE__.
  target_compile_options(test_support PUBLIC -fmacro-prefix-map=${CMAKE_SOURCE_DIR}/=)
  # The tests' own code goes without AddressSanitizer's use-after-scope
  # checks: poisoning and unpoisoning the temporaries of every EXPECT
  # doubled the compile time of a test unit, and the sanitizer build's
  # test code is most of what a two-core CI machine compiles. The game's
  # code keeps every check.
  if(MT7_SANITIZE)
    target_compile_options(test_support PUBLIC -fno-sanitize-address-use-after-scope)
  endif()

  file(GLOB_RECURSE test_files CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/*_test.cpp)
  set(dirs)
  foreach(f ${test_files})
    get_filename_component(d ${f} DIRECTORY)
    list(APPEND dirs ${d})
  endforeach()
  list(REMOVE_DUPLICATES dirs)
  foreach(d ${dirs})
    file(RELATIVE_PATH rel ${CMAKE_SOURCE_DIR}/tests ${d})
    string(REPLACE "/" "_" name ${rel})
    # Every mission of our data fought to its ends runs in the optimised
    # build only: under the sanitizers each run takes several times as long,
    # and the first campaign mission's runs (tests/play) already fight one
    # through the sanitized game.
    if(rel STREQUAL "play/missions" AND MT7_SANITIZE)
      continue()
    endif()
    # Which build of the foundation the folder's code lives in.
    set(lib sim_units)
    foreach(sd ${MT7_SHELL_DIRS})
      if(rel STREQUAL sd)
        set(lib shell_units)
      endif()
    endforeach()
    if(rel MATCHES "^host(/|$)")
      set(lib mt7host)
    endif()
    # The network tests run our server in-process; the relay's tests too.
    if(rel STREQUAL "host/net")
      set(lib mt7netd_core)
    endif()
    set(extra)
    if(rel STREQUAL "tools/netchaos")
      set(lib netchaos_core)
      set(extra mt7netd_core)
    endif()
    # The layout tests run the layout generator and check in-process.
    if(rel STREQUAL "shell/screens")
      set(extra shell_tool_units)
    endif()
    # The lobby's record tests pass records between clients through our server.
    if(rel STREQUAL "shell/netshell")
      set(extra mt7netd_core)
    endif()
    # The game session's tests play between two sessions through our server,
    # and through the relay in front of it.
    if(rel STREQUAL "simnet")
      set(extra mt7netd_core netchaos_core)
    endif()
    # The play-through reads the front end's layouts to find its buttons,
    # and grabs the game's window through the X server's shared memory
    # (libXext, which SDL's development package brings).
    if(rel MATCHES "^play(/missions)?$")
      set(lib shell_units)
      set(extra X11::Xext)
    endif()
    file(GLOB all CONFIGURE_DEPENDS ${d}/*_test.cpp)
    set(gl ${all})
    list(FILTER gl INCLUDE REGEX "_gl_test\\.cpp$")
    set(plain ${all})
    list(FILTER plain EXCLUDE REGEX "_gl_test\\.cpp$")
    set(programs)
    if(plain)
      add_executable(test_${name} ${plain} ${CMAKE_SOURCE_DIR}/tests/support/main_headless.cpp)
      set(shares 1)
      list(FIND MT7_TEST_SHARES ${name} at)
      if(at GREATER -1)
        math(EXPR at "${at} + 1")
        list(GET MT7_TEST_SHARES ${at} shares)
      endif()
      mt7_add_test_shares(${name} ${shares} "" $<TARGET_FILE:test_${name}>)
      list(APPEND programs test_${name})
      if(rel STREQUAL "host")
        # The host tests run the built program and load the deliverables.
        add_dependencies(test_${name} mt7 sim shell)
      endif()
      if(rel STREQUAL "host/net")
        # The server's tests also run the built server program and our relay.
        add_dependencies(test_${name} mt7netd netchaos)
      endif()
    endif()
    if(gl)
      add_executable(test_${name}_gl ${gl} ${CMAKE_SOURCE_DIR}/tests/support/main_gl.cpp)
      set(per_test OFF)
      if(rel STREQUAL "play" OR rel STREQUAL "simnet")
        set(per_test ON)
      endif()
      if(rel STREQUAL "play/missions")
        set(per_test EACH)
      endif()
      mt7_add_gl_test_shards(${name}_gl test_${name}_gl ${per_test} ${gl})
      list(APPEND programs test_${name}_gl)
    endif()
    # The lobby's road test logs in on our server program.
    if(rel STREQUAL "shell" AND TARGET test_shell_gl)
      add_dependencies(test_shell_gl mt7netd)
    endif()
    # The lobby's catalogue test reads the network worlds the build writes.
    if(rel STREQUAL "shell/netshell")
      foreach(program ${programs})
        add_dependencies(${program} multiplayer_data)
      endforeach()
    endif()
    # The simulation's object tests (gameobjs/ and its sub-folders) read the
    # data tree the build makes.
    if(rel MATCHES "^gameobjs(/|$)")
      set_property(GLOBAL APPEND PROPERTY MT7_GAMEOBJS_TEST_PROGRAMS ${programs})
    endif()
    foreach(program ${programs})
      target_link_libraries(${program} PRIVATE ${lib} ${extra} test_support)
      mt7_unity_build(${program})
      # A fixture in a file's anonymous namespace is not a fault in a unit
      # that includes several files.
      target_compile_options(${program} PRIVATE -Wno-subobject-linkage)
      # A program that reuses another's header is built after it: the
      # thread build, which builds a few programs only, gives each its own.
      if(NOT pch_owner_${lib} OR MT7_TSAN)
        set(pch_owner_${lib} ${program})
        target_precompile_headers(${program} PRIVATE <gtest/gtest.h> <gmock/gmock.h>)
      else()
        target_precompile_headers(${program} REUSE_FROM ${pch_owner_${lib}})
      endif()
    endforeach()
  endforeach()

  # The threaded parts' tests also run in a build of their own under
  # ThreadSanitizer (scripts/test.sh), labelled "threads"; the target
  # thread_tests builds only them. The network library with the lobby server
  # and the relay run their whole programs. The front end's and the
  # simulation's threads (the mouse thread, the load screen's animation, the
  # game session's keep-alive and entity-loading threads) run in programs of
  # their own there, of only the files that start those threads: their
  # libraries are built a third time, but none of their other tests are.
  set(thread_tests host_net tools_netchaos)
  set_tests_properties(${thread_tests} PROPERTIES LABELS threads)
  list(TRANSFORM thread_tests PREPEND test_)
  if(MT7_TSAN)
    foreach(spec
        "common_core shell_units common/core/ovu_mouse_test.cpp"
        "shell_screens shell_units shell/screens/load_screen_thread_test.cpp"
        "simnet sim_units simnet/network_session_test.cpp simnet/network_two_machines_test.cpp")
      separate_arguments(spec)
      list(POP_FRONT spec name lib)
      list(TRANSFORM spec PREPEND ${CMAKE_SOURCE_DIR}/tests/)
      set(program test_${name}_threads)
      add_executable(${program} ${spec} ${CMAKE_SOURCE_DIR}/tests/support/main_headless.cpp)
      target_link_libraries(${program} PRIVATE ${lib} test_support)
      target_compile_options(${program} PRIVATE -Wno-subobject-linkage)
      # The squad commands are typed on the HUD's keys, which reach a test
      # only through the input set-up of the full test programs: they run
      # there, not in this headless one.
      set(filter)
      if(name STREQUAL "simnet")
        set(filter --gtest_filter=-NetworkSquadCommands.*)
      endif()
      add_test(NAME ${name}_threads COMMAND ${program} --gtest_brief=1 ${filter})
      set_tests_properties(${name}_threads PROPERTIES TIMEOUT 300 LABELS threads)
      list(APPEND thread_tests ${program})
    endforeach()
    # The game sessions play through our server in-process.
    target_link_libraries(test_simnet_threads PRIVATE mt7netd_core)
  endif()
  add_custom_target(thread_tests DEPENDS ${thread_tests})
endfunction()

# bench/*.cpp over the simulation's build, bench/shell/*.cpp over the shell's.
function(mt7_add_benchmarks)
  find_package(benchmark REQUIRED)
  foreach(kind_dir "sim;bench" "shell;bench/shell")
    list(GET kind_dir 0 kind)
    list(GET kind_dir 1 dir)
    file(GLOB benches CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${dir}/*.cpp)
    foreach(src ${benches})
      get_filename_component(name ${src} NAME_WE)
      add_executable(bench_${name} ${src})
      target_link_libraries(bench_${name} PRIVATE ${kind}_units benchmark::benchmark_main)
      # The network benchmarks run our server in-process.
      if(name STREQUAL "net_relay" OR name STREQUAL "net_frame" OR name STREQUAL "net_crowd")
        target_link_libraries(bench_${name} PRIVATE mt7netd_core)
      endif()
      # The crowd runs the server program, built beside it.
      if(name STREQUAL "net_crowd")
        add_dependencies(bench_${name} mt7netd)
      endif()
    endforeach()
  endforeach()
endfunction()
