# The Debian packages the game is built on, as imported targets or variables.
find_package(PkgConfig REQUIRED)
find_package(Threads REQUIRED)

set(SDL_BUILDING_LIBRARY ON)   # we have our own main(); do not pull in SDLmain
find_package(SDL REQUIRED)
find_package(SDL_mixer REQUIRED)
find_package(ZLIB REQUIRED)
find_package(OpenGL REQUIRED)
find_package(X11 REQUIRED)

pkg_check_modules(GLIB REQUIRED IMPORTED_TARGET glib-2.0 gthread-2.0)
pkg_check_modules(OPENAL REQUIRED IMPORTED_TARGET openal freealut)
# Our own prefix: find_package(X11) runs CMake's FreeType finder, whose
# FREETYPE_ cache variables would otherwise change this module's flags on
# the next configure (and rebuild the front end for nothing).
pkg_check_modules(MT7_FREETYPE REQUIRED IMPORTED_TARGET freetype2)
pkg_check_modules(ENET REQUIRED IMPORTED_TARGET libenet)
pkg_check_modules(LIBDEFLATE REQUIRED IMPORTED_TARGET libdeflate)

# smpeg ships smpeg-config rather than a pkg-config file.
find_program(SMPEG_CONFIG smpeg-config REQUIRED)
execute_process(COMMAND ${SMPEG_CONFIG} --cflags OUTPUT_VARIABLE SMPEG_CFLAGS OUTPUT_STRIP_TRAILING_WHITESPACE)
execute_process(COMMAND ${SMPEG_CONFIG} --libs OUTPUT_VARIABLE SMPEG_LIBS OUTPUT_STRIP_TRAILING_WHITESPACE)
separate_arguments(SMPEG_CFLAGS UNIX_COMMAND "${SMPEG_CFLAGS}")
separate_arguments(SMPEG_LIBS UNIX_COMMAND "${SMPEG_LIBS}")
add_library(mt7_smpeg INTERFACE)
target_compile_options(mt7_smpeg INTERFACE ${SMPEG_CFLAGS})
target_link_libraries(mt7_smpeg INTERFACE ${SMPEG_LIBS})

add_library(mt7_sdl INTERFACE)
target_include_directories(mt7_sdl INTERFACE ${SDL_INCLUDE_DIR})
target_link_libraries(mt7_sdl INTERFACE ${SDL_LIBRARY})

add_library(mt7_sdl_mixer INTERFACE)
target_include_directories(mt7_sdl_mixer INTERFACE ${SDL_MIXER_INCLUDE_DIRS})
target_link_libraries(mt7_sdl_mixer INTERFACE ${SDL_MIXER_LIBRARIES} mt7_sdl)

# What every deliverable links: the simulation's and the shell's own lists.
set(MT7_COMMON_LIBS mt7_sdl ZLIB::ZLIB PkgConfig::LIBDEFLATE X11::X11 PkgConfig::GLIB Threads::Threads ${CMAKE_DL_LIBS})
set(MT7_SIM_LIBS ${MT7_COMMON_LIBS} OpenGL::GL OpenGL::GLU PkgConfig::OPENAL)
set(MT7_SHELL_LIBS ${MT7_COMMON_LIBS} mt7_sdl_mixer mt7_smpeg PkgConfig::MT7_FREETYPE)
