# The image libraries the encyclopedia reads PNG and JPEG textures with:
# libpng and libjpeg-turbo, cross-built as static libraries from Debian's
# source packages (tools/setup fetches them into the build folder). Each is
# built once; later builds find it installed and up to date.
include(ExternalProject)

set(VNQ_IMAGELIBS_SOURCE ${CMAKE_BINARY_DIR}/imagelibs/src)
set(VNQ_IMAGELIBS_PREFIX ${CMAKE_BINARY_DIR}/imagelibs/install)
if(NOT EXISTS ${VNQ_IMAGELIBS_SOURCE}/ready)
  # A build folder configured without tools/setup: the sources come now.
  execute_process(COMMAND ${CMAKE_COMMAND} -E env VNQ_BUILD=${CMAKE_BINARY_DIR} ${CMAKE_SOURCE_DIR}/tools/setup
                  RESULT_VARIABLE setup_result)
  if(NOT setup_result EQUAL 0 OR NOT EXISTS ${VNQ_IMAGELIBS_SOURCE}/ready)
    message(FATAL_ERROR "The sources of libpng and libjpeg-turbo are missing from ${VNQ_IMAGELIBS_SOURCE}: run tools/setup")
  endif()
endif()

find_library(VNQ_MINGW_ZLIB NAMES libz.a z REQUIRED)
find_path(VNQ_MINGW_ZLIB_INCLUDE zlib.h REQUIRED)

set(imagelib_args
    -DCMAKE_TOOLCHAIN_FILE=${CMAKE_TOOLCHAIN_FILE}
    -DCMAKE_BUILD_TYPE=Release
    -DCMAKE_INSTALL_PREFIX=${VNQ_IMAGELIBS_PREFIX}
    -DCMAKE_INSTALL_LIBDIR=lib
    -DCMAKE_C_COMPILER_LAUNCHER=${CMAKE_C_COMPILER_LAUNCHER}
    -DCMAKE_POSITION_INDEPENDENT_CODE=OFF)

ExternalProject_Add(imagelib_jpeg
  SOURCE_DIR ${VNQ_IMAGELIBS_SOURCE}/libjpeg-turbo
  BINARY_DIR ${CMAKE_BINARY_DIR}/imagelibs/build/jpeg
  INSTALL_DIR ${VNQ_IMAGELIBS_PREFIX}
  CMAKE_ARGS ${imagelib_args}
             -DENABLE_SHARED=OFF -DENABLE_STATIC=ON -DWITH_TURBOJPEG=OFF -DWITH_SIMD=OFF -DWITH_JAVA=OFF
             -DREQUIRE_SIMD=OFF
  BUILD_COMMAND ${CMAKE_COMMAND} --build <BINARY_DIR> --target jpeg-static
  INSTALL_COMMAND ${CMAKE_COMMAND} -E make_directory ${VNQ_IMAGELIBS_PREFIX}/lib ${VNQ_IMAGELIBS_PREFIX}/include
          COMMAND ${CMAKE_COMMAND} -E copy <BINARY_DIR>/libjpeg.a ${VNQ_IMAGELIBS_PREFIX}/lib/
          COMMAND ${CMAKE_COMMAND} -E copy <BINARY_DIR>/jconfig.h <SOURCE_DIR>/jpeglib.h <SOURCE_DIR>/jmorecfg.h
                  <SOURCE_DIR>/jerror.h ${VNQ_IMAGELIBS_PREFIX}/include/
  BUILD_BYPRODUCTS ${VNQ_IMAGELIBS_PREFIX}/lib/libjpeg.a
  UPDATE_COMMAND "" PATCH_COMMAND ""
  LOG_CONFIGURE ON LOG_BUILD ON LOG_INSTALL ON LOG_OUTPUT_ON_FAILURE ON)

ExternalProject_Add(imagelib_png
  SOURCE_DIR ${VNQ_IMAGELIBS_SOURCE}/libpng
  BINARY_DIR ${CMAKE_BINARY_DIR}/imagelibs/build/png
  INSTALL_DIR ${VNQ_IMAGELIBS_PREFIX}
  CMAKE_ARGS ${imagelib_args}
             -DPNG_SHARED=OFF -DPNG_STATIC=ON -DPNG_TESTS=OFF -DPNG_EXECUTABLES=OFF -DPNG_HARDWARE_OPTIMIZATIONS=OFF
             -DZLIB_LIBRARY=${VNQ_MINGW_ZLIB} -DZLIB_INCLUDE_DIR=${VNQ_MINGW_ZLIB_INCLUDE} -Dld-version-script=OFF
  BUILD_COMMAND ${CMAKE_COMMAND} --build <BINARY_DIR> --target png_static
  INSTALL_COMMAND ${CMAKE_COMMAND} -E make_directory ${VNQ_IMAGELIBS_PREFIX}/lib ${VNQ_IMAGELIBS_PREFIX}/include
          COMMAND ${CMAKE_COMMAND} -E copy <BINARY_DIR>/libpng16.a ${VNQ_IMAGELIBS_PREFIX}/lib/libpng.a
          COMMAND ${CMAKE_COMMAND} -E copy <BINARY_DIR>/pnglibconf.h <SOURCE_DIR>/png.h <SOURCE_DIR>/pngconf.h
                  ${VNQ_IMAGELIBS_PREFIX}/include/
  BUILD_BYPRODUCTS ${VNQ_IMAGELIBS_PREFIX}/lib/libpng.a
  UPDATE_COMMAND "" PATCH_COMMAND ""
  LOG_CONFIGURE ON LOG_BUILD ON LOG_INSTALL ON LOG_OUTPUT_ON_FAILURE ON)

file(MAKE_DIRECTORY ${VNQ_IMAGELIBS_PREFIX}/include)
add_library(vnq_imagelibs INTERFACE)
add_dependencies(vnq_imagelibs imagelib_png imagelib_jpeg)
target_include_directories(vnq_imagelibs SYSTEM INTERFACE ${VNQ_IMAGELIBS_PREFIX}/include ${VNQ_MINGW_ZLIB_INCLUDE})
target_link_libraries(vnq_imagelibs INTERFACE ${VNQ_IMAGELIBS_PREFIX}/lib/libpng.a ${VNQ_IMAGELIBS_PREFIX}/lib/libjpeg.a
                      ${VNQ_MINGW_ZLIB})
