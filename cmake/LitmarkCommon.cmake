# Language standard, warnings and shared definitions for every Litmark target.
add_library(litmark_common_cfg INTERFACE)
target_compile_features(litmark_common_cfg INTERFACE cxx_std_20)
set(CMAKE_CXX_EXTENSIONS OFF)
target_compile_options(litmark_common_cfg INTERFACE
  -Wall -Wextra -Wpedantic -Woverloaded-virtual -Wnon-virtual-dtor)
# GCC 12 reports false -Wrestrict positives inside libstdc++'s string
# concatenation at -O3.
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  target_compile_options(litmark_common_cfg INTERFACE -Wno-restrict)
endif()
if(LITMARK_WERROR)
  target_compile_options(litmark_common_cfg INTERFACE -Werror)
endif()
target_include_directories(litmark_common_cfg INTERFACE ${PROJECT_SOURCE_DIR})

# -DLITMARK_SANITIZE=address,undefined or =thread builds everything with
# those sanitizers (clang or gcc). Any finding ends the program with an error,
# so that a test that meets one fails.
set(LITMARK_SANITIZE "" CACHE STRING
  "Sanitizers to build with: a list for -fsanitize=, such as address,undefined or thread")
if(LITMARK_SANITIZE)
  if(LITMARK_SANITIZE MATCHES "thread" AND LITMARK_SANITIZE MATCHES "address")
    message(FATAL_ERROR "LITMARK_SANITIZE: thread cannot be combined with address")
  endif()
  set(litmark_sanitize_flags -fsanitize=${LITMARK_SANITIZE} -fno-omit-frame-pointer)
  if(LITMARK_SANITIZE MATCHES "undefined")
    list(APPEND litmark_sanitize_flags -fno-sanitize-recover=undefined)
  endif()
  add_compile_options(${litmark_sanitize_flags})
  add_link_options(${litmark_sanitize_flags})
  # The leak checker would report what a program leaves to the system at
  # exit on purpose.
  if(LITMARK_SANITIZE MATCHES "address|leak")
    add_compile_definitions(LITMARK_LEAK_CHECKED)
  endif()
endif()

# The fuzz targets find their way by the coverage of everything they run.
if(LITMARK_BUILD_FUZZERS AND CMAKE_CXX_COMPILER_ID MATCHES "Clang")
  add_compile_options(-fsanitize=fuzzer-no-link)
endif()

if(NOT CMAKE_BUILD_TYPE AND NOT CMAKE_CONFIGURATION_TYPES)
  set(CMAKE_BUILD_TYPE Release CACHE STRING "Build type" FORCE)
endif()
