# Read by cpack before it packs. The program finds its data directory by the
# prefix it was built for, and a Debian package must not install into
# /usr/local, so a package is made only of a build for /usr.
if(CPACK_GENERATOR STREQUAL "DEB" AND
   NOT CPACK_PACKAGING_INSTALL_PREFIX STREQUAL "/usr")
  message(FATAL_ERROR
    "The Debian package needs a build for /usr, not "
    "'${CPACK_PACKAGING_INSTALL_PREFIX}': configure it with "
    "-DCMAKE_INSTALL_PREFIX=/usr")
endif()
