# The walking gears' animations in the data tree (${MT7_DATA_DIR}):
#
#   data/animation/gear.txt   the animation script (states, sets, controls
#                             and transitions), compiled by animscript into
#                             objects/gear.ecy
#   data/animation/gear.x     the animation sets of the gear's parts, made
#                             binary (objects/gear.xb) by animset
#
# The numbers of the script's controls and states are those of
# gameobjs/vehicles/gear_animations.h.

function(mt7_add_animation_data)
  set(data ${MT7_DATA_DIR})
  set(src ${CMAKE_SOURCE_DIR}/data/animation)
  add_custom_command(
    OUTPUT ${data}/objects/gear.ecy ${data}/objects/gear.xb
    COMMAND ${CMAKE_COMMAND} -E make_directory ${data}/objects
    COMMAND animscript ${src}/gear.txt ${data}/objects/gear.ecy
    COMMAND animset ${src}/gear.x ${data}/objects/gear.xb
    DEPENDS animscript animset ${src}/gear.txt ${src}/gear.x
    COMMENT "Compiling the gears' animation script and sets"
    VERBATIM)
  add_custom_target(animation_data ALL DEPENDS ${data}/objects/gear.ecy ${data}/objects/gear.xb)
endfunction()

# The vehicles' tests read the compiled script from the data tree.
function(mt7_add_animation_data_tests)
  if(TARGET test_gameobjs_vehicles)
    add_dependencies(test_gameobjs_vehicles animation_data)
  endif()
endfunction()
