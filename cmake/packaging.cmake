# The Debian package of merova-desktop (CPack DEB): the program, its desktop
# entry, hicolor icons rendered from the web UI's app icon, AppStream
# metadata, manual page and licence notices. `cmake --build <dir> --target
# package` or scripts/package.sh.
include(GNUInstallDirs)

set(MEROVA_APP_ID "tech.vantrel.merova.desktop")
set(MEROVA_PACKAGE_MAINTAINER "Vantrel Technologies <desktop@vantrel.tech>" CACHE STRING "Maintainer field of the Debian package")
set(MEROVA_APP_ICON_SVG "${CMAKE_SOURCE_DIR}/web/public/icon.svg" CACHE FILEPATH "App icon the package's icons are rendered from")
set(pkg_src "${CMAKE_SOURCE_DIR}/packaging/linux")
set(pkg_out "${CMAKE_BINARY_DIR}/packaging")

find_program(RSVG_CONVERT rsvg-convert)
find_program(GZIP gzip REQUIRED)
if(NOT RSVG_CONVERT)
  message(FATAL_ERROR "rsvg-convert not found (Debian package librsvg2-bin): it renders the package's icons")
endif()

set(icon_sizes 16 22 24 32 48 64 128 256 512)
set(icon_files)
foreach(size IN LISTS icon_sizes)
  set(png "${pkg_out}/icons/${size}x${size}/${MEROVA_APP_ID}.png")
  add_custom_command(
    OUTPUT "${png}"
    COMMAND ${CMAKE_COMMAND} -E make_directory "${pkg_out}/icons/${size}x${size}"
    COMMAND "${RSVG_CONVERT}" --width=${size} --height=${size} --keep-aspect-ratio --output "${png}" "${MEROVA_APP_ICON_SVG}"
    DEPENDS "${MEROVA_APP_ICON_SVG}"
    VERBATIM)
  list(APPEND icon_files "${png}")
  install(FILES "${png}" DESTINATION "${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps")
endforeach()
install(FILES "${MEROVA_APP_ICON_SVG}" DESTINATION "${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps"
        RENAME "${MEROVA_APP_ID}.svg")

# Debian wants the manual page and the changelog compressed without a time stamp.
set(gz_files)
foreach(pair "merova-desktop.1|merova-desktop.1.gz" "changelog|changelog.gz")
  string(REPLACE "|" ";" pair "${pair}")
  list(GET pair 0 in)
  list(GET pair 1 out)
  add_custom_command(
    OUTPUT "${pkg_out}/${out}"
    COMMAND ${CMAKE_COMMAND} -E make_directory "${pkg_out}"
    COMMAND sh -c "\"$1\" -9nc \"$2\" > \"$3\"" gz "${GZIP}" "${pkg_src}/${in}" "${pkg_out}/${out}"
    DEPENDS "${pkg_src}/${in}"
    VERBATIM)
  list(APPEND gz_files "${pkg_out}/${out}")
endforeach()
add_custom_target(merova_package_files ALL DEPENDS ${icon_files} ${gz_files})

install(TARGETS merova-desktop RUNTIME DESTINATION "${CMAKE_INSTALL_BINDIR}")
install(FILES "${pkg_src}/${MEROVA_APP_ID}.desktop" DESTINATION "${CMAKE_INSTALL_DATADIR}/applications")
install(FILES "${pkg_src}/${MEROVA_APP_ID}.metainfo.xml" DESTINATION "${CMAKE_INSTALL_DATADIR}/metainfo")
install(FILES "${pkg_out}/merova-desktop.1.gz" DESTINATION "${CMAKE_INSTALL_MANDIR}/man1")
install(FILES "${pkg_src}/copyright" "${pkg_out}/changelog.gz" DESTINATION "${CMAKE_INSTALL_DATADIR}/doc/merova-desktop")

set(CPACK_GENERATOR "DEB")
set(CPACK_PACKAGE_NAME "merova-desktop")
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_PACKAGE_VENDOR "${MEROVA_AUTHOR}")
set(CPACK_PACKAGE_CONTACT "${MEROVA_PACKAGE_MAINTAINER}")
set(CPACK_PACKAGING_INSTALL_PREFIX "/usr")
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "desktop client of the Merova ERP business-management service")
# The body under the summary line; CPack indents it.
set(CPACK_PACKAGE_DESCRIPTION "Merova ERP is the desktop client of a cloud business-management service for
small businesses: sales, purchase, inventory, accounts and GST reporting, and
point-of-sale billing. The desktop application adds an encrypted offline copy
of the business's records, an outbox of offline POS sales, raw receipt
printing through CUPS, keyring storage of its keys and signed self-updates.")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION "misc")
set(CPACK_DEBIAN_PACKAGE_PRIORITY "optional")
# Depends from the libraries the program actually links (dpkg-shlibdeps).
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# pkexec shows the privilege prompt when an update is installed.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "pkexec")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS OFF)
include(CPack)
