# The missions' scripts in the data tree (${MT7_DATA_DIR}/scripts):
#
#   data/scripts/<name>.s     a mission's world script in our text form,
#                             assembled by scriptasm into scripts/<name>.o
#   data/scripts/<name>.prj   its project (the compiled files' folder),
#                             copied as it is
#
# The world names both in its "Scripting" block.

function(mt7_add_script_data)
  set(data ${MT7_DATA_DIR})
  set(src ${CMAKE_SOURCE_DIR}/data/scripts)
  file(GLOB sources CONFIGURE_DEPENDS ${src}/*.s)
  file(GLOB projects CONFIGURE_DEPENDS ${src}/*.prj)
  set(outputs)
  foreach(source ${sources})
    get_filename_component(name ${source} NAME_WE)
    add_custom_command(
      OUTPUT ${data}/scripts/${name}.o
      COMMAND ${CMAKE_COMMAND} -E make_directory ${data}/scripts
      COMMAND scriptasm ${source} ${data}/scripts/${name}.o
      DEPENDS scriptasm ${source}
      COMMENT "Assembling the mission script ${name}.o"
      VERBATIM)
    list(APPEND outputs ${data}/scripts/${name}.o)
  endforeach()
  foreach(project ${projects})
    get_filename_component(name ${project} NAME)
    add_custom_command(
      OUTPUT ${data}/scripts/${name}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${data}/scripts
      COMMAND ${CMAKE_COMMAND} -E copy ${project} ${data}/scripts/${name}
      DEPENDS ${project}
      VERBATIM)
    list(APPEND outputs ${data}/scripts/${name})
  endforeach()
  mt7_add_data_target(script_data ${outputs})
  # The worlds that name the scripts come with them.
  add_dependencies(world_data script_data)
endfunction()
