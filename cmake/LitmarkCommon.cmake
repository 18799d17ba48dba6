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

if(NOT CMAKE_BUILD_TYPE AND NOT CMAKE_CONFIGURATION_TYPES)
  set(CMAKE_BUILD_TYPE Release CACHE STRING "Build type" FORCE)
endif()
