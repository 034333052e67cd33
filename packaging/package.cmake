# The manual page, the install rules of the Debian package, and CPack.
#
#   cmake --install build [--prefix P]    engines in P/bin, manual pages in
#                                         P/share/man/man6 (P is /usr/local
#                                         by default)
#   cmake --build build --target package  build/brenvar_<version>_<arch>.deb,
#                                         laid out as Debian's chess engines:
#     /usr/games/engine-x64, /usr/games/engine-x86
#     /usr/share/man/man6/engine-x64.6.gz, engine-x86.6.gz (a link to it)
#     /usr/share/games/plugins/xboard/brenvar.eng (xboard's engine list)
#
# The package's files form the install component "deb", which a plain
# install leaves out; "cmake --install build --component deb --prefix /usr"
# installs the package's layout without a package.

# The name line in the source is the one place the name and version live:
# "Brenvar 0174 QX" is package brenvar, version 0174.QX.
set(BRENVAR_NAME_HEADER ${CMAKE_SOURCE_DIR}/src/frontend/engine_name.h)
set_property(DIRECTORY ${CMAKE_SOURCE_DIR} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${BRENVAR_NAME_HEADER})
file(STRINGS ${BRENVAR_NAME_HEADER} ENGINE_NAME REGEX "^#define ENGINE_NAME \"[^\"]*\"$")
string(REGEX REPLACE "^#define ENGINE_NAME \"([^\"]*)\"$" "\\1" ENGINE_NAME "${ENGINE_NAME}")
if(NOT ENGINE_NAME MATCHES "^([A-Za-z][A-Za-z0-9]*) ([0-9][A-Za-z0-9 ]*)$")
  message(FATAL_ERROR "no name line \"<Name> <version>\" in ${BRENVAR_NAME_HEADER}")
endif()
string(TOLOWER "${CMAKE_MATCH_1}" BRENVAR_PACKAGE_NAME)
string(REPLACE " " "." BRENVAR_PACKAGE_VERSION "${CMAKE_MATCH_2}")

# The manual page of both programs: engine-x86's page is a link to engine-x64's.
set(man ${CMAKE_BINARY_DIR}/man)
configure_file(${CMAKE_SOURCE_DIR}/man/engine-x64.6.in ${man}/engine-x64.6 @ONLY)
file(CREATE_LINK engine-x64.6 ${man}/engine-x86.6 SYMBOLIC)
file(CREATE_LINK engine-x64.6.gz ${man}/engine-x86.6.gz SYMBOLIC)
add_custom_command(OUTPUT ${man}/engine-x64.6.gz
  COMMAND gzip -9 -n -k -f engine-x64.6
  DEPENDS ${man}/engine-x64.6 WORKING_DIRECTORY ${man} VERBATIM)
add_custom_target(manpages ALL DEPENDS ${man}/engine-x64.6.gz)

install(FILES ${man}/engine-x64.6 ${man}/engine-x86.6 DESTINATION share/man/man6)

install(TARGETS engine-x64 engine-x86 RUNTIME DESTINATION games COMPONENT deb EXCLUDE_FROM_ALL)
install(FILES ${man}/engine-x64.6.gz ${man}/engine-x86.6.gz DESTINATION share/man/man6 COMPONENT deb EXCLUDE_FROM_ALL)
# brenvar.eng is installed as it stands, in the layout xboard reads: the
# header line every xboard plugin file opens with (xboard leaves a file with
# any other first line out of its engine list), the command, the variants.
install(FILES ${CMAKE_SOURCE_DIR}/packaging/brenvar.eng DESTINATION share/games/plugins/xboard
  COMPONENT deb EXCLUDE_FROM_ALL)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME ${BRENVAR_PACKAGE_NAME})
set(CPACK_PACKAGE_VERSION ${BRENVAR_PACKAGE_VERSION})
set(CPACK_PACKAGE_CONTACT "Brenvar developers <dev@brenvar.invalid>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "xboard-protocol chess engine")
string(CONCAT CPACK_DEBIAN_PACKAGE_DESCRIPTION
  "${ENGINE_NAME} is a chess engine that plays for xboard and other\n"
  "front ends of the xboard protocol, or at a terminal. It searches with\n"
  "iterative deepening alpha-beta over magic bitboards and plays its first\n"
  "moves from a Polyglot opening book. engine-x64 is the 64-bit program,\n"
  "engine-x86 the same engine as a 32-bit program.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL deb)
set(CPACK_COMPONENTS_GROUPING ALL_COMPONENTS_IN_ONE)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# The dependencies are what dpkg-shlibdeps finds the two programs linked
# against; the release engines are static, so it finds none.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "xboard, gnuchess-book")
set(CPACK_STRIP_FILES ON)
include(CPack)
