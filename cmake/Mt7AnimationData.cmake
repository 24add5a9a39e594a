# The walking gears' animations in the data tree (${MT7_DATA_DIR}):
#
#   data/animation/gear.txt   the animation script (states, sets, controls
#                             and transitions), compiled by animscript into
#                             objects/gear.ecy
#   data/animation/gear.x     the animation sets of the gear's parts, each
#                             key a turn and shift from the part's rest
#                             pose, made binary (objects/gear.xb) by animset
#   objects/<file>.xb, .ecy   for each walking chassis, those sets fitted by
#                             animfit to the rest pose of its own model
#                             (objects/<file>.m) and the script playing them:
#                             the chassis's definition names <file>.ecy
#   data/animation/mount.*,   the same for the mounts, foot soldiers and
#     soldier.*, chicken.*    chicken walkers of units.cat, fitted to each
#                             unit's model under its own file name
#
# The numbers of the script's controls and states are those of
# gameobjs/vehicles/gear_animations.h.
#
# A set that walks its unit (a walk, a run, a crawl) carries the model's
# root more than an eighth of a metre a frame once fitted: the pacing
# counts a shorter stride as 8 frames a metre whatever it is, and the unit
# then covered only part of the ground its speed said. The fitting scales
# the keys by the model's rest pose, so the sets' strides are written at
# 0.2 m a frame or more.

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
  file(GLOB catalogue CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/data/catalogue/*.cat)
  file(GLOB sources CONFIGURE_DEPENDS ${src}/*.x ${src}/*.txt)
  set(fitted ${data}/objects/animfit.stamp)
  add_custom_command(
    OUTPUT ${fitted}
    COMMAND animfit ${CMAKE_SOURCE_DIR}/data/catalogue ${data}/objects ${src}
    COMMAND ${CMAKE_COMMAND} -E touch ${fitted}
    DEPENDS animfit mkmodels ${sources} ${catalogue}
    COMMENT "Fitting the animations to each walking chassis's and legged unit's model"
    VERBATIM)
  mt7_add_data_target(animation_data ${data}/objects/gear.ecy ${data}/objects/gear.xb ${fitted})
  # The fitting reads the chassis models.
  add_dependencies(animation_data world_data)
endfunction()

# The vehicles' and the worlds' tests read the compiled scripts and sets from
# the data tree.
function(mt7_add_animation_data_tests)
  foreach(program test_gameobjs_vehicles test_gameobjs_world)
    if(TARGET ${program})
      add_dependencies(${program} animation_data)
    endif()
  endforeach()
endfunction()
