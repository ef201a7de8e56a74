# The Windows build (MinGW-w64, cross-built on Debian): its dependencies come
# from the prefix scripts/win-deps.sh builds from Debian's source packages,
# linked statically so the program needs no DLL of theirs.
set(MEROVA_WIN_DEPS "" CACHE PATH "Prefix of the Windows dependencies (scripts/win-deps.sh prints it)")
if(NOT EXISTS "${MEROVA_WIN_DEPS}/include/openssl/evp.h")
  message(FATAL_ERROR "MEROVA_WIN_DEPS must name the prefix scripts/win-deps.sh prints (got '${MEROVA_WIN_DEPS}')")
endif()

function(merova_import_static name file)
  add_library(${name} STATIC IMPORTED GLOBAL)
  set_target_properties(${name} PROPERTIES
    IMPORTED_LOCATION "${MEROVA_WIN_DEPS}/lib/${file}"
    INTERFACE_SYSTEM_INCLUDE_DIRECTORIES "${MEROVA_WIN_DEPS}/include"
    INTERFACE_INCLUDE_DIRECTORIES "${MEROVA_WIN_DEPS}/include")
endfunction()

merova_import_static(OpenSSL::Crypto libcrypto.a)
set_property(TARGET OpenSSL::Crypto PROPERTY INTERFACE_LINK_LIBRARIES ws2_32 crypt32 bcrypt user32 advapi32)
merova_import_static(merova_brotlicommon libbrotlicommon.a)
merova_import_static(merova_brotlidec libbrotlidec.a)
set_property(TARGET merova_brotlidec PROPERTY INTERFACE_LINK_LIBRARIES merova_brotlicommon)
merova_import_static(merova_argon2_static libargon2.a)
merova_import_static(GTest::gtest libgtest.a)
merova_import_static(GTest::gtest_main libgtest_main.a)
set_property(TARGET GTest::gtest_main PROPERTY INTERFACE_LINK_LIBRARIES GTest::gtest)
merova_import_static(GTest::gmock libgmock.a)
set_property(TARGET GTest::gmock PROPERTY INTERFACE_LINK_LIBRARIES GTest::gtest)

add_library(merova_dep_brotli INTERFACE)
target_link_libraries(merova_dep_brotli INTERFACE merova_brotlidec)
add_library(merova_dep_argon2 INTERFACE)
target_link_libraries(merova_dep_argon2 INTERFACE merova_argon2_static)

# nlohmann/json is header-only: its headers alone, not the rest of the
# build machine's include folder.
find_path(MEROVA_NLOHMANN_DIR nlohmann/json.hpp PATHS /usr/include NO_CMAKE_FIND_ROOT_PATH NO_DEFAULT_PATH REQUIRED)
set(staged "${CMAKE_BINARY_DIR}/third_party/include")
file(MAKE_DIRECTORY "${staged}")
file(CREATE_LINK "${MEROVA_NLOHMANN_DIR}/nlohmann" "${staged}/nlohmann" SYMBOLIC)
add_library(nlohmann_json::nlohmann_json INTERFACE IMPORTED GLOBAL)
set_target_properties(nlohmann_json::nlohmann_json PROPERTIES INTERFACE_SYSTEM_INCLUDE_DIRECTORIES "${staged}"
                                                               INTERFACE_INCLUDE_DIRECTORIES "${staged}")

# The asset packer runs at build time, so it is built for the build machine
# with its own compiler and Brotli encoder.
find_program(MEROVA_HOST_CXX NAMES c++ g++ NO_CMAKE_FIND_ROOT_PATH REQUIRED)
set(MEROVA_GEN_ASSETS "${CMAKE_BINARY_DIR}/host-tools/gen_assets")
add_custom_command(
  OUTPUT "${MEROVA_GEN_ASSETS}"
  COMMAND ${CMAKE_COMMAND} -E make_directory "${CMAKE_BINARY_DIR}/host-tools"
  COMMAND "${MEROVA_HOST_CXX}" -std=c++20 -O2 -Wall -Wextra -Werror -I "${CMAKE_SOURCE_DIR}/src"
          "${CMAKE_SOURCE_DIR}/tools/gen_assets.cc" -o "${MEROVA_GEN_ASSETS}" -lbrotlienc
  DEPENDS "${CMAKE_SOURCE_DIR}/tools/gen_assets.cc" "${CMAKE_SOURCE_DIR}/src/lib/perfect_hash.h"
  COMMENT "Building the asset packer for the build machine"
  VERBATIM)
add_custom_target(gen_assets_host DEPENDS "${MEROVA_GEN_ASSETS}")

# No MinGW runtime DLL to ship: everything static. Windows 10 is the oldest
# system we run on.
target_link_options(merova_options INTERFACE -static)
target_compile_definitions(merova_options INTERFACE _WIN32_WINNT=0x0A00 WINVER=0x0A00 UNICODE _UNICODE
                                                    WIN32_LEAN_AND_MEAN NOMINMAX)

# The WebView2 SDK (NuGet package, restored and checked by
# scripts/webview2-sdk.sh): its headers, and WebView2Loader.dll to ship beside
# the program. Nothing of it is committed.
set(MEROVA_WEBVIEW2_SDK "" CACHE PATH "Folder of the Microsoft.Web.WebView2 package (scripts/webview2-sdk.sh prints it)")
if(NOT EXISTS "${MEROVA_WEBVIEW2_SDK}/build/native/include/WebView2.h")
  execute_process(COMMAND bash "${CMAKE_SOURCE_DIR}/scripts/webview2-sdk.sh" "${CMAKE_BINARY_DIR}"
                  OUTPUT_VARIABLE sdk_out OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
  string(REGEX REPLACE ".*\n" "" sdk_out "${sdk_out}")
  set(MEROVA_WEBVIEW2_SDK "${sdk_out}" CACHE PATH "" FORCE)
endif()
# WebView2.h includes "EventToken.h"; MinGW ships it as eventtoken.h.
set(compat "${CMAKE_BINARY_DIR}/webview2-compat")
# Written only when it changes, so a new configure does not rebuild the shell.
file(CONFIGURE OUTPUT "${compat}/EventToken.h" CONTENT "#include <eventtoken.h>\n")
add_library(merova_webview2 INTERFACE)
target_include_directories(merova_webview2 SYSTEM INTERFACE "${compat}" "${MEROVA_WEBVIEW2_SDK}/build/native/include")
set(MEROVA_WEBVIEW2_LOADER "${MEROVA_WEBVIEW2_SDK}/build/native/x64/WebView2Loader.dll")

# The program's icon, rendered from the web UI's app icon.
find_program(RSVG_CONVERT rsvg-convert NO_CMAKE_FIND_ROOT_PATH REQUIRED)
find_program(MEROVA_PYTHON python3 NO_CMAKE_FIND_ROOT_PATH REQUIRED)
set(MEROVA_WINDOWS_ICON "${CMAKE_BINARY_DIR}/icon/merova.ico")
set(icon_pngs)
foreach(size 16 24 32 48 64 256)
  set(png "${CMAKE_BINARY_DIR}/icon/${size}.png")
  add_custom_command(OUTPUT "${png}"
                     COMMAND ${CMAKE_COMMAND} -E make_directory "${CMAKE_BINARY_DIR}/icon"
                     COMMAND "${RSVG_CONVERT}" --width=${size} --height=${size} --keep-aspect-ratio --output "${png}"
                             "${CMAKE_SOURCE_DIR}/web/public/icon.svg"
                     DEPENDS "${CMAKE_SOURCE_DIR}/web/public/icon.svg" VERBATIM)
  list(APPEND icon_pngs "${png}")
endforeach()
add_custom_command(OUTPUT "${MEROVA_WINDOWS_ICON}"
                   COMMAND "${MEROVA_PYTHON}" "${CMAKE_SOURCE_DIR}/tools/make_ico.py" "${MEROVA_WINDOWS_ICON}" ${icon_pngs}
                   DEPENDS ${icon_pngs} "${CMAKE_SOURCE_DIR}/tools/make_ico.py" VERBATIM)
add_custom_target(merova_windows_icon DEPENDS "${MEROVA_WINDOWS_ICON}")
