# The manual page, the plugin file and the install rules, shared by a plain
# install and the Debian package (debian/rules):
#
#   cmake --install build [--prefix P]    P is /usr/local by default
#     P/bin/engine-x64, P/bin/engine-x86, P/bin/brenvar (a link to engine-x64)
#     P/share/man/man6/engine-x64.6, engine-x86.6 and brenvar.6 (links to it)
#     P/share/games/plugins/xboard/brenvar.eng (xboard's engine list)
#
# The package is built with -DCMAKE_INSTALL_BINDIR=games and the prefix /usr,
# Debian's place for games: /usr/games/engine-x64 and so on.
include(GNUInstallDirs)

# The name line in the source is the one place the name and version live:
# "Brenvar 0174 QX" is version 0174.QX (debian/changelog must agree; the
# package stage of the tests checks it).
set(BRENVAR_NAME_HEADER ${CMAKE_SOURCE_DIR}/src/frontend/engine_name.h)
set_property(DIRECTORY ${CMAKE_SOURCE_DIR} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${BRENVAR_NAME_HEADER})
file(STRINGS ${BRENVAR_NAME_HEADER} ENGINE_NAME REGEX "^#define ENGINE_NAME \"[^\"]*\"$")
string(REGEX REPLACE "^#define ENGINE_NAME \"([^\"]*)\"$" "\\1" ENGINE_NAME "${ENGINE_NAME}")
if(NOT ENGINE_NAME MATCHES "^([A-Za-z][A-Za-z0-9]*) ([0-9][A-Za-z0-9 ]*)$")
  message(FATAL_ERROR "no name line \"<Name> <version>\" in ${BRENVAR_NAME_HEADER}")
endif()

install(TARGETS engine-x64 engine-x86 RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# "brenvar", the name users type, starts engine-x64.
file(CREATE_LINK engine-x64 ${CMAKE_BINARY_DIR}/brenvar SYMBOLIC)
install(PROGRAMS ${CMAKE_BINARY_DIR}/brenvar DESTINATION ${CMAKE_INSTALL_BINDIR})

# The manual page of both programs; the other names are links to it (the
# package compresses it and its links).
set(man ${CMAKE_BINARY_DIR}/man)
configure_file(${CMAKE_SOURCE_DIR}/man/engine-x64.6.in ${man}/engine-x64.6 @ONLY)
file(CREATE_LINK engine-x64.6 ${man}/engine-x86.6 SYMBOLIC)
file(CREATE_LINK engine-x64.6 ${man}/brenvar.6 SYMBOLIC)
install(FILES ${man}/engine-x64.6 ${man}/engine-x86.6 ${man}/brenvar.6 DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)

# xboard's plugin file, in the layout xboard reads: the header line every
# plugin file opens with (xboard leaves a file with any other first line out
# of its engine list), the command, the variants. xboard adds an engine from
# its plugin file only when the file is newer than the user's saved settings,
# so the build dates its copy at the build, not at the source checkout, and
# the install dates the installed file again (the package's postinst does the
# same at each installation).
set(plugin ${CMAKE_BINARY_DIR}/brenvar.eng)
add_custom_target(plugin ALL
  COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_SOURCE_DIR}/packaging/brenvar.eng ${plugin}
  COMMAND ${CMAKE_COMMAND} -E touch ${plugin}
  VERBATIM)
set(plugin_dir ${CMAKE_INSTALL_DATAROOTDIR}/games/plugins/xboard)
install(FILES ${plugin} DESTINATION ${plugin_dir})
install(CODE "file(TOUCH \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${plugin_dir}/brenvar.eng\")")
