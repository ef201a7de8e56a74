# Cross build for 64-bit Windows with Debian's MinGW-w64 (POSIX threads flavour, so
# std::thread and friends work). Tests run through Wine: ctest prefixes each test
# command with CMAKE_CROSSCOMPILING_EMULATOR.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(MEROVA_MINGW_TRIPLET x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${MEROVA_MINGW_TRIPLET}-gcc-posix)
set(CMAKE_CXX_COMPILER ${MEROVA_MINGW_TRIPLET}-g++-posix)
set(CMAKE_RC_COMPILER ${MEROVA_MINGW_TRIPLET}-windres)
set(CMAKE_AR ${MEROVA_MINGW_TRIPLET}-ar CACHE FILEPATH "")
set(CMAKE_RANLIB ${MEROVA_MINGW_TRIPLET}-ranlib CACHE FILEPATH "")

# Headers, libraries and CMake packages come only from the target's trees: the MinGW
# sysroot and the prefix that scripts/win-deps.sh prints (MEROVA_WIN_DEPS, searched as
# a root, so its lib/, include/ and lib/cmake/ are found). Programs come from the
# build machine.
set(MEROVA_WIN_DEPS "" CACHE PATH "Prefix printed by scripts/win-deps.sh")
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES MEROVA_WIN_DEPS)
list(APPEND CMAKE_FIND_ROOT_PATH /usr/${MEROVA_MINGW_TRIPLET} ${MEROVA_WIN_DEPS})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

find_program(MEROVA_WINE wine)
if(MEROVA_WINE)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${MEROVA_WINE})
endif()
