# Our mutation fuzzers (tests/fuzz/): one program for each build of the
# foundation, tests/fuzz/sim/*.cpp over the simulation's and
# tests/fuzz/shell/*.cpp over the front end's; each *_fuzz.cpp file
# registers its targets. A new target is a new file (or a few lines in
# one): the folders are globbed.
#
# In the sanitizer build each program is a CTest entry (label "fuzz") with
# a budget of MT7_FUZZ_SECONDS seconds of its own, split over its targets;
# MT7_FUZZ_SECONDS in the environment overrides it for a longer run by hand.
set(MT7_FUZZ_SECONDS 22 CACHE STRING "Seconds each fuzz program runs by default (CI)")

function(mt7_add_fuzz)
  set(driver ${CMAKE_SOURCE_DIR}/tests/fuzz/fuzz_driver.cpp ${CMAKE_SOURCE_DIR}/tests/fuzz/fuzz_main.cpp)
  foreach(kind sim shell)
    file(GLOB targets CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/fuzz/${kind}/*.cpp)
    if(NOT targets)
      continue()
    endif()
    add_executable(fuzz_${kind} ${targets} ${driver})
    target_link_libraries(fuzz_${kind} PRIVATE ${kind}_units test_support)
    if(kind STREQUAL "shell")
      # The lobby server's handlers run in the program, on 127.0.0.1.
      target_link_libraries(fuzz_shell PRIVATE mt7netd_core)
    endif()
    target_compile_definitions(fuzz_${kind} PRIVATE MT7_FUZZ_DEFAULT_SECONDS=${MT7_FUZZ_SECONDS})
    # Seeded from the data tree and the items our tools write.
    add_dependencies(fuzz_${kind} mt7_data sim_data world_data particle_data)
    if(MT7_SANITIZE)
      add_test(NAME fuzz_${kind} COMMAND fuzz_${kind})
      set_tests_properties(fuzz_${kind} PROPERTIES TIMEOUT 600 LABELS fuzz)
    else()
      # Without the sanitizers a damaged case that corrupts memory passes
      # unseen: such a build runs no fuzzer, and makes one only when asked
      # (--target fuzz_sim), not in every build of the tests.
      set_target_properties(fuzz_${kind} PROPERTIES EXCLUDE_FROM_ALL ON)
    endif()
  endforeach()
endfunction()
