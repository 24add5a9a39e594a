# The particle data in the data tree (${MT7_DATA_DIR}):
#
#   data/particles/*.ptx    the records' text, written by ptlmake into
#                           "particle system/low/", "med/" and "hi/"
#   data/particles/*.ppm    the particles' textures (textures/*.tga by mkimage,
#                           drawn on black: their alpha is their brightness)
#   data/particles/effects.list   every effect the game starts by name; the
#                           tests find each in the three folders

function(mt7_add_particle_data)
  set(data ${MT7_DATA_DIR})
  set(src ${CMAKE_SOURCE_DIR}/data/particles)
  file(GLOB sources CONFIGURE_DEPENDS ${src}/*.ptx)
  file(GLOB images CONFIGURE_DEPENDS ${src}/*.ppm)
  set(stamp ${CMAKE_BINARY_DIR}/particle_data.stamp)
  add_custom_command(OUTPUT ${stamp}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${data}
    COMMAND ptlmake ${src} ${data}
    COMMAND ${CMAKE_COMMAND} -E touch ${stamp}
    DEPENDS ptlmake ${sources}
    COMMENT "Writing the particle data"
    VERBATIM)
  set(textures)
  foreach(image ${images})
    get_filename_component(name ${image} NAME_WE)
    add_custom_command(OUTPUT ${data}/textures/${name}.tga
      COMMAND ${CMAKE_COMMAND} -E make_directory ${data}/textures
      COMMAND mkimage ${image} ${data}/textures/${name}.tga alpha
      DEPENDS mkimage ${image}
      COMMENT "Making the particle texture ${name}.tga"
      VERBATIM)
    list(APPEND textures ${data}/textures/${name}.tga)
  endforeach()
  mt7_add_data_target(particle_data ${stamp} ${textures})
endfunction()

# The engine's tests load the data tree's particle data.
function(mt7_add_particle_data_tests)
  foreach(t test_dynamics test_dynamics_gl)
    if(TARGET ${t})
      # The drawing tests fly the demo world of the data tree.
      add_dependencies(${t} particle_data world_data sim_data)
    endif()
  endforeach()
  # The worlds the simulation's tests fly carry the particle data too.
  mt7_world_tests_need(particle_data)
endfunction()
