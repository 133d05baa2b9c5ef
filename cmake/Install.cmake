# What `cmake --install` puts where (GNU directories), and the Debian package
# that `cpack -G DEB` makes of it:
#   bin/brisquel
#   libexec/brisquel/brisquel-display the editor and the runs on a display
#   share/brisquel/                   the data directory (SYSDIRECTORY): the manual
#   share/applications/brisquel.desktop
#   share/mime/packages/brisquel.xml  text/x-brisquel, *.bsq in any case
#   share/icons/hicolor/...           the SVG, and PNGs drawn from it here
#   share/man/man1/brisquel.1.gz      and every page given to brisquel_man_page()
#   share/bash-completion/completions/brisquel
#   share/doc/brisquel/               README and the examples
#
# Included once from the top-level CMakeLists.txt, after the targets.

include(GNUInstallDirs)

set(BRISQUEL_INSTALL_DATADIR ${CMAKE_INSTALL_DATADIR}/brisquel)
set(BRISQUEL_PACKAGING_DIR ${CMAKE_SOURCE_DIR}/packaging)

install(TARGETS brisquel RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# The editor and the runs on a display; brisquel starts it for them.
install(TARGETS brisquel-display
        RUNTIME DESTINATION ${CMAKE_INSTALL_LIBEXECDIR}/brisquel)
# The manual, generated from the language reference (CMakeLists.txt).
install(FILES ${BRISQUEL_MANUAL} DESTINATION ${BRISQUEL_INSTALL_DATADIR})

# Desktop integration. The databases built from these files are refreshed by
# whoever installs them (the package: dpkg triggers of desktop-file-utils,
# shared-mime-info and hicolor-icon-theme).
install(FILES ${BRISQUEL_PACKAGING_DIR}/brisquel.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${BRISQUEL_PACKAGING_DIR}/brisquel-mime.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/mime/packages
        RENAME brisquel.xml)
install(FILES ${BRISQUEL_PACKAGING_DIR}/brisquel.bash-completion
        DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions
        RENAME brisquel)
install(FILES ${CMAKE_SOURCE_DIR}/README.md
        DESTINATION ${CMAKE_INSTALL_DOCDIR})
install(DIRECTORY ${CMAKE_SOURCE_DIR}/examples/
        DESTINATION ${CMAKE_INSTALL_DOCDIR}/examples)

# Icons: the SVG as it is, and PNGs at the sizes menus and panels ask for,
# drawn from it at build time.
set(BRISQUEL_ICON_SVG ${CMAKE_SOURCE_DIR}/resources/brisquel.svg)
set(BRISQUEL_ICON_SIZES 16 22 24 32 48 64 128 256)
set(BRISQUEL_ICON_DIR ${CMAKE_BINARY_DIR}/icons/hicolor)
install(FILES ${BRISQUEL_ICON_SVG}
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
find_program(RSVG_CONVERT rsvg-convert)
if(RSVG_CONVERT)
  set(icon_pngs)
  foreach(size ${BRISQUEL_ICON_SIZES})
    set(png ${BRISQUEL_ICON_DIR}/${size}x${size}/apps/brisquel.png)
    add_custom_command(
      OUTPUT ${png}
      COMMAND ${CMAKE_COMMAND} -E make_directory
              ${BRISQUEL_ICON_DIR}/${size}x${size}/apps
      COMMAND ${RSVG_CONVERT} --width=${size} --height=${size}
              --output=${png} ${BRISQUEL_ICON_SVG}
      DEPENDS ${BRISQUEL_ICON_SVG}
      COMMENT "Drawing the ${size}x${size} icon"
      VERBATIM)
    list(APPEND icon_pngs ${png})
    install(FILES ${png}
            DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
  endforeach()
  add_custom_target(brisquel_icons ALL DEPENDS ${icon_pngs})
else()
  message(WARNING "rsvg-convert not found (Debian: librsvg2-bin): only the "
                  "scalable icon is installed")
  add_custom_target(brisquel_icons)
endif()

# Man pages, compressed as Debian wants them. brisquel_man_page(PAGE) installs
# the roff file PAGE (name.N, in the source or the build tree) in manN; a page
# written by a generator passes the generator's output file, made by an
# add_custom_command of the same directory.
set(BRISQUEL_MAN_DIR ${CMAKE_BINARY_DIR}/man)
find_program(GZIP_PROGRAM gzip REQUIRED)
add_custom_target(brisquel_man_pages ALL)
function(brisquel_man_page page)
  get_filename_component(name ${page} NAME)
  string(REGEX MATCH "[1-9]$" section ${name})
  if(NOT section)
    message(FATAL_ERROR "man page ${page}: the name must end in its section")
  endif()
  set(compressed ${BRISQUEL_MAN_DIR}/man${section}/${name}.gz)
  # -n: no name or time stamp inside, so equal pages give equal files.
  add_custom_command(
    OUTPUT ${compressed}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${BRISQUEL_MAN_DIR}/man${section}
    COMMAND ${GZIP_PROGRAM} -9 -n -c ${page} > ${compressed}
    DEPENDS ${page}
    COMMENT "Compressing the man page ${name}")
  add_custom_target(man_${name} DEPENDS ${compressed})
  add_dependencies(brisquel_man_pages man_${name})
  install(FILES ${compressed} DESTINATION ${CMAKE_INSTALL_MANDIR}/man${section})
endfunction()

set(BRISQUEL_DATA_DIR ${CMAKE_INSTALL_FULL_DATADIR}/brisquel)
set(BRISQUEL_DOC_DIR ${CMAKE_INSTALL_FULL_DOCDIR})
configure_file(${BRISQUEL_PACKAGING_DIR}/brisquel.1.in
               ${CMAKE_BINARY_DIR}/brisquel.1 @ONLY)
brisquel_man_page(${CMAKE_BINARY_DIR}/brisquel.1)
# The language reference as a man page, generated with the manual.
brisquel_man_page(${BRISQUEL_LANGUAGE_MAN})

# The Debian package. Library dependencies come from dpkg-shlibdeps; what the
# program loads or talks to at run time is named here.
set(CPACK_PACKAGE_NAME brisquel)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "Brisquel maintainers <maintainers@brisquel.invalid>"
    CACHE STRING "The Maintainer field of the package")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "batch scripts that drive the desktop: interpreter and editor")
set(CPACK_PACKAGE_DESCRIPTION
    "Brisquel runs scripts in a small line-oriented language that drive the
desktop: they start programs, find windows by their titles and move, size or
close them, type keys and click the mouse into them, ask questions through
message boxes and dialogs, work with files, INI profiles and the clipboard,
talk to other programs over D-Bus, connect network shares and play sounds.
Scripts run on the X11 desktop or, without a display, on a built-in
simulated desktop with dialogs on the terminal. The editor writes, loads,
saves and runs scripts.")
set(CPACK_PACKAGING_INSTALL_PREFIX ${CMAKE_INSTALL_PREFIX})
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
if(Qt6_FOUND)
  # Qt finds its X11 platform plugin at run time; without it the editor and
  # the dialogs on a display cannot start.
  set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins")
endif()
# Sound (loaded when first needed), the session bus for DDE and the
# accessibility bus for other programs' menus and controls, and the icon
# theme the icons go into.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS
    "libcanberra0, libcanberra-pulse, dbus, at-spi2-core, hicolor-icon-theme")
# Network drives (NETCONNECT) as GVfs mounts seen through FUSE.
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "gvfs-backends, gvfs-fuse")
# A package for /usr/local would clash with what the system manages.
set(CPACK_PROJECT_CONFIG_FILE ${CMAKE_SOURCE_DIR}/cmake/CPackConfigCheck.cmake)
include(CPack)

# The installed tree as the desktop's tools see it, staged in a temporary
# directory (tools/check-package.sh checks the real package the same way).
add_test(NAME install_tree
         COMMAND ${CMAKE_SOURCE_DIR}/tools/check-install-tree.sh
                 --stage ${CMAKE_BINARY_DIR} ${CMAKE_INSTALL_PREFIX}
                 ${PROJECT_VERSION})
set_tests_properties(install_tree PROPERTIES TIMEOUT 120 SKIP_RETURN_CODE 77)
