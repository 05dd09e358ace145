# The generators under tools/ (pictures, icon and cursor, start-up data) run
# on the build machine: they are built with the host's own C++ compiler,
# never the cross toolchain. One lookup serves all of them.
find_program(VNQ_HOST_CXX NAMES c++ g++ clang++ NO_CMAKE_FIND_ROOT_PATH
             DOC "The build machine's C++ compiler for the generators under tools/")
if(NOT VNQ_HOST_CXX)
  message(FATAL_ERROR "No C++ compiler for the build machine (c++, g++ or clang++) was found: "
                      "run tools/setup, which installs g++, or pass -DVNQ_HOST_CXX=/path/to/compiler")
endif()

# A generator of several sources: each is compiled on its own (the build
# runs them side by side) and the objects are linked. Every object follows
# all of the group's headers: the generators are small, and a missed header
# change would leave a stale picture behind.
# LIBS are given to the link alone.
#   vnq_host_program(OUTPUT exe SOURCES a.cpp b.cpp HEADERS a.h FLAGS -O2 LIBS -lz)
function(vnq_host_program)
  cmake_parse_arguments(H "" "OUTPUT" "SOURCES;HEADERS;FLAGS;LIBS" ${ARGN})
  get_filename_component(name ${H_OUTPUT} NAME)
  set(object_dir ${CMAKE_BINARY_DIR}/host/${name}.objects)
  set(objects)
  foreach(source ${H_SOURCES})
    get_filename_component(stem ${source} NAME_WE)
    set(object ${object_dir}/${stem}.o)
    add_custom_command(
      OUTPUT ${object}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${object_dir}
      COMMAND ${VNQ_HOST_CXX} ${H_FLAGS} -c -o ${object} ${source}
      DEPENDS ${source} ${H_HEADERS}
      COMMENT "Building the host ${name}'s ${stem}"
      VERBATIM)
    list(APPEND objects ${object})
  endforeach()
  add_custom_command(
    OUTPUT ${H_OUTPUT}
    COMMAND ${VNQ_HOST_CXX} ${H_FLAGS} -o ${H_OUTPUT} ${objects} ${H_LIBS}
    DEPENDS ${objects}
    COMMENT "Linking the host ${name}"
    VERBATIM)
endfunction()
