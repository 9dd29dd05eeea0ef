# The Debian package: `cpack -G DEB` in the build folder (make package), installing under /usr.
# Its run-time dependencies are computed by dpkg-shlibdeps from the binaries it holds.
set(CPACK_PACKAGE_NAME hartdd)
set(CPACK_PACKAGE_VENDOR "Brixmoor")
set(CPACK_PACKAGE_CONTACT "hartdd maintainers <hartdd@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
  "host of the KTR520 HART temperature transmitter's device description, with its SDK")
set(CPACK_PACKAGE_DESCRIPTION
  "hartdd loads the device-description component of the Brixmoor Kelvra KTR520 and works with \
it: device information, item descriptions, menu trees, offline data sets, upload and download \
over HART-IP, methods, a simulated transmitter and a configuration page. The package also holds \
the host SDK: the host interfaces, the reference engine libhartdd-engine.so.1 with its headers, \
a CMake package (find_package(hartdd)) and a pkg-config file.")
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_RELEASE 1)
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS ON)
# `man hartdd` and the completion need these; a minimal Debian has neither.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "bash-completion, man-db")
# The headers and the CMake package need these to build a host; hartdd itself does not.
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "nlohmann-json3-dev, pkg-config, g++")
include(CPack)
