# TV_FUZZ: the build of the fuzz targets (clang): every unit is compiled for libFuzzer's
# coverage and with AddressSanitizer and UndefinedBehaviorSanitizer.
option(TV_FUZZ "Build the libFuzzer targets (needs clang)" OFF)
if(TV_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    message(FATAL_ERROR "TV_FUZZ needs clang: configure with -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++")
  endif()
  add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
endif()
