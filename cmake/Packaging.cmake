# Release packages, made with CPack by scripts/package.sh:
#   windows preset: urllist-<version>-win64.zip, the two programs with the
#                   README and the licences, and the Public Suffix List
#                   that urlkit.exe reads, with its licence; nothing else
#   native preset:  urllist_<version>_amd64.deb, everything the install
#                   rules give (urlkit, headers, static libraries, the CMake
#                   and pkg-config files, and whatever else they gain)
include(GNUInstallDirs)

set(URLLIST_DEB_MAINTAINER "the urllist authors <urllist@example.org>" CACHE STRING
    "Maintainer field of the Debian package, \"name <address>\"")

# Directories made by an install or a package are 0755 whatever the umask.
set(_dir_mode OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS ${_dir_mode})
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS ${_dir_mode})

# pkg-config: the libraries for builds without CMake. The prefix is written
# relative to the file, so that an unpacked package needs no sysroot.
file(RELATIVE_PATH URLLIST_PC_TO_PREFIX ${CMAKE_INSTALL_FULL_LIBDIR}/pkgconfig ${CMAKE_INSTALL_PREFIX})
string(REGEX REPLACE "/$" "" URLLIST_PC_TO_PREFIX "${URLLIST_PC_TO_PREFIX}")
if(WIN32)
  set(URLLIST_PC_IDNA_LIBS -lnormaliz)
else()
  set(URLLIST_PC_IDNA_LIBS -lidn2)
endif()
configure_file(${CMAKE_CURRENT_LIST_DIR}/urllist.pc.in ${PROJECT_BINARY_DIR}/urllist.pc @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/urllist.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)

set(CPACK_PACKAGE_NAME urllist)
set(CPACK_PACKAGE_VENDOR "the urllist authors")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY ${PROJECT_DESCRIPTION})
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_STRIP_FILES ON)

if(WIN32)
  # The zip is its own install component, left out of a plain install: the
  # programs side by side with their papers, no libraries or headers. The
  # licence gets an extension so that Explorer opens it; THIRD-PARTY.txt
  # holds the notices of the code compiled or linked into the programs.
  set(_zip_programs urllist)
  if(TARGET urlkit)
    list(APPEND _zip_programs urlkit)
  endif()
  install(TARGETS ${_zip_programs} RUNTIME DESTINATION . COMPONENT zip EXCLUDE_FROM_ALL)
  install(FILES ${PROJECT_SOURCE_DIR}/README.md ${PROJECT_SOURCE_DIR}/THIRD-PARTY.txt
          DESTINATION . COMPONENT zip EXCLUDE_FROM_ALL)
  install(FILES ${PROJECT_SOURCE_DIR}/LICENSE DESTINATION . RENAME LICENSE.txt COMPONENT zip EXCLUDE_FROM_ALL)
  if(TARGET urlkit)
    # Beside urlkit.exe, where it looks for the list (cli/CMakeLists.txt).
    install(FILES ${URLLIST_PUBLIC_SUFFIX_LIST_DATA} DESTINATION . RENAME ${URLLIST_PUBLIC_SUFFIX_LIST}
            COMPONENT zip EXCLUDE_FROM_ALL)
    install(FILES ${URLLIST_PUBLIC_SUFFIX_LIST_LICENSE} DESTINATION . RENAME public_suffix_list.MPL-2.0.txt
            COMPONENT zip EXCLUDE_FROM_ALL)
  endif()

  set(CPACK_GENERATOR ZIP)
  set(CPACK_ARCHIVE_COMPONENT_INSTALL ON)
  set(CPACK_COMPONENTS_ALL zip)
  set(CPACK_ARCHIVE_ZIP_FILE_NAME urllist-${PROJECT_VERSION}-win64)
  # Unpacked into a folder of its own, the files lie directly in it.
  set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY OFF)
else()
  # Debian's papers: the licences as a machine-readable copyright file
  # (ours without its title and copyright line, which go into fields of
  # their own) and the changelog a native package carries, compressed
  # without a time stamp so that the package is reproducible.
  file(READ ${PROJECT_SOURCE_DIR}/LICENSE _license)
  string(REGEX REPLACE "^.*\n(Permission is hereby granted)" "\\1" _license "${_license}")
  string(REGEX REPLACE "\n+$" "" _license "${_license}")
  string(REPLACE "\n" ";" _license "${_license}")
  set(URLLIST_DEB_LICENSE "")
  foreach(line IN LISTS _license)
    if(line STREQUAL "")
      string(APPEND URLLIST_DEB_LICENSE " .\n")
    else()
      string(APPEND URLLIST_DEB_LICENSE " ${line}\n")
    endif()
  endforeach()
  set(_deb ${PROJECT_BINARY_DIR}/debian)
  configure_file(${CMAKE_CURRENT_LIST_DIR}/debian/copyright.in ${_deb}/copyright @ONLY)
  configure_file(${CMAKE_CURRENT_LIST_DIR}/debian/changelog.in ${_deb}/changelog @ONLY)
  find_program(URLLIST_GZIP gzip REQUIRED)
  add_custom_command(OUTPUT ${_deb}/changelog.gz
    COMMAND ${URLLIST_GZIP} -9nf -k ${_deb}/changelog
    DEPENDS ${_deb}/changelog VERBATIM)
  add_custom_target(urllist_debian_changelog ALL DEPENDS ${_deb}/changelog.gz)
  install(FILES ${_deb}/copyright ${_deb}/changelog.gz DESTINATION ${CMAKE_INSTALL_DOCDIR})

  set(CPACK_GENERATOR DEB)
  set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
  set(CPACK_DEBIAN_PACKAGE_MAINTAINER ${URLLIST_DEB_MAINTAINER})
  set(CPACK_DEBIAN_PACKAGE_SECTION utils)
  set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
  # urlkit get's {domain} and {tld} read the list from Debian's package.
  set(CPACK_DEBIAN_PACKAGE_RECOMMENDS publicsuffix)
  if(TARGET urllist_python)
    set(CPACK_DEBIAN_PACKAGE_DEPENDS ${URLLIST_PYTHON_DEB_DEPENDS})
  endif()
  set(CPACK_PRE_BUILD_SCRIPTS ${CMAKE_CURRENT_LIST_DIR}/debian/CompressManPages.cmake)
  set(CPACK_PACKAGE_DESCRIPTION "\
urlkit lists every enclosing directory URL of a URL, nearest first, up to
the site root, and parses, edits, normalizes, resolves, composes,
percent-encodes and decodes URLs, for scripts: one input per line, UTF-8,
JSON for the parsed fields.

The package also holds the C++20 URI record library behind it (TIdURI) as
static libraries with their headers, a CMake package (find_package(urllist))
and a pkg-config file (urllist).")
endif()

include(CPack)
