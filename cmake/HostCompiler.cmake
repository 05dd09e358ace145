# The generators under tools/ (pictures, icon and cursor, start-up data) run
# on the build machine: they are built with the host's own C++ compiler,
# never the cross toolchain. One lookup serves all of them.
find_program(VNQ_HOST_CXX NAMES c++ g++ clang++ NO_CMAKE_FIND_ROOT_PATH
             DOC "The build machine's C++ compiler for the generators under tools/")
if(NOT VNQ_HOST_CXX)
  message(FATAL_ERROR "No C++ compiler for the build machine (c++, g++ or clang++) was found: "
                      "run tools/setup, which installs g++, or pass -DVNQ_HOST_CXX=/path/to/compiler")
endif()
