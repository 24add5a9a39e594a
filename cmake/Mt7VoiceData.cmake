# The squadmates' spoken lines: tools/voicegen speaks each voice's text
# table (data/voices/NAME.txt) with espeak-ng and filters it through sox
# into the data tree's WAV files, and writes the voice's sound-list entries
# to a fragment that the sound list takes in after the catalogue's sounds.
# Without espeak-ng or sox the squadmates stay silent: no fragment, no clip.
#
# voicegen links only what it needs (the voices' clip tables, the RIFF
# reader, the tools' WAV and table units), so that a change in the rest of
# the simulation does not make every voice speak again.

find_program(MT7_ESPEAK espeak-ng)
find_program(MT7_SOX sox)

# Sets out_var to the voices' sound-list fragments (empty without the
# speech tools).
function(mt7_add_voices out_var)
  add_executable(voicegen ${CMAKE_SOURCE_DIR}/tools/voicegen/voicegen.cpp
                 ${CMAKE_SOURCE_DIR}/aisystem/squad/squad_voice_tables.cpp
                 ${CMAKE_SOURCE_DIR}/util/riff_wav.cpp ${CMAKE_SOURCE_DIR}/util/byte_cursor.cpp)
  target_link_libraries(voicegen PRIVATE tool_units)
  set(fragments)
  if(NOT MT7_ESPEAK OR NOT MT7_SOX)
    message(STATUS "espeak-ng or sox not found: the squadmates' voices are not made")
    set(${out_var} "" PARENT_SCOPE)
    return()
  endif()
  file(GLOB tables CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/data/voices/*.txt)
  foreach(table ${tables})
    get_filename_component(name ${table} NAME_WE)
    set(fragment ${CMAKE_BINARY_DIR}/voices/${name}.lst)
    add_custom_command(OUTPUT ${fragment}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${MT7_DATA_DIR} ${CMAKE_BINARY_DIR}/voices
      COMMAND voicegen ${MT7_ESPEAK} ${MT7_SOX} ${table} ${MT7_DATA_DIR} ${fragment}
      DEPENDS voicegen ${table}
      COMMENT "Speaking ${name}'s lines"
      VERBATIM)
    list(APPEND fragments ${fragment})
  endforeach()
  set(${out_var} ${fragments} PARENT_SCOPE)
endfunction()
