# Install layout: the programs in bin/, the two libraries in lib/, their
# public headers under include/ with the paths they have in the tree (a header
# includes its neighbours as "base/lib/keplib.h", "batch/tvq.proto/..."),
# pkg-config files, a CMake package (find_package(tavq): tavq::tq and
# tavq::tvq) and a Debian package through CPack.  The .pc files and the
# package's dependency look-ups are made from the targets' own link lists.

set_target_properties(tq tvq PROPERTIES VERSION ${PROJECT_VERSION} SOVERSION ${PROJECT_VERSION_MAJOR})
if(BUILD_SHARED_LIBS)
  set_target_properties(jsend jlist PROPERTIES INSTALL_RPATH "$ORIGIN/../${CMAKE_INSTALL_LIBDIR}")
endif()

install(TARGETS jsend jlist RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(TARGETS tq tvq EXPORT tavqTargets
  ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR}
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}
  RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# The headers: batch/tvq.h and base/lib/keplib.h and what they include,
# found from the #include lines at install time and checked against the
# committed list, public_headers.txt (public_headers.cmake); the rest are
# the libraries' own.
install(CODE "set(TQ_HEADER_ROOT \"${CMAKE_SOURCE_DIR}\")
set(TQ_HEADER_UMBRELLAS \"batch/tvq.h;base/lib/keplib.h\")
set(TQ_HEADER_LIST \"${CMAKE_CURRENT_LIST_DIR}/public_headers.txt\")
set(TQ_HEADER_DEST \"${CMAKE_INSTALL_INCLUDEDIR}\")
include(\"${CMAKE_CURRENT_LIST_DIR}/public_headers.cmake\")")

# tq_pc_deps(TARGET REQUIRES LIBS): the pkg-config modules and the plain
# linker words of TARGET's link interface.
function(tq_pc_deps target out_public out_requires out_libs)
  set(public)
  set(requires)
  set(libs)
  get_target_property(deps ${target} INTERFACE_LINK_LIBRARIES)
  foreach(dep ${deps})
    set(module)
    if(dep MATCHES "^PkgConfig::(.*)$")
      set(prefix ${CMAKE_MATCH_1})
      foreach(entry ${TQ_PKG_MODULES})
        if(entry MATCHES "^${prefix}=(.*)$")
          set(module ${CMAKE_MATCH_1})
        endif()
      endforeach()
    elseif(dep STREQUAL "ZLIB::ZLIB")
      set(module zlib)
    elseif(dep STREQUAL "tq")
      # Its headers are ours too: every consumer of libtvq uses libtq.
      list(APPEND public libtq)
      continue()
    elseif(dep STREQUAL "Threads::Threads")
      list(APPEND libs "-pthread")
      continue()
    elseif(dep MATCHES "^\\$<")
      continue()
    elseif(NOT dep MATCHES "::")
      list(APPEND libs "-l${dep}")
      continue()
    endif()
    if(NOT module)
      message(FATAL_ERROR "no pkg-config module is known for ${dep}, a link dependency of ${target}")
    endif()
    list(APPEND requires ${module})
  endforeach()
  list(REMOVE_DUPLICATES requires)
  string(REPLACE ";" " " requires "${requires}")
  string(REPLACE ";" " " libs "${libs}")
  string(REPLACE ";" " " public "${public}")
  set(${out_public} "${public}" PARENT_SCOPE)
  set(${out_requires} "${requires}" PARENT_SCOPE)
  set(${out_libs} "${libs}" PARENT_SCOPE)
endfunction()

# A static library's dependencies are every consumer's: they go in Requires
# so that a plain `pkg-config --libs` links; a shared one keeps them private.
# The .pc files find the prefix from their own place, so that an install
# with `cmake --install --prefix` or into a package root stays right.
file(RELATIVE_PATH TQ_PC_UP /p/${CMAKE_INSTALL_LIBDIR}/pkgconfig /p)
string(REGEX REPLACE "/$" "" TQ_PC_UP "${TQ_PC_UP}")
foreach(lib tq tvq)
  tq_pc_deps(${lib} TQ_PC_PUBLIC TQ_PC_REQUIRES TQ_PC_LIBS)
  # libtirpc gives the XDR types of the headers and nothing to link: a
  # private requirement, whose flags pkg-config still hands to compilers.
  set(TQ_PC_HEADERS_ONLY)
  if(lib STREQUAL "tq")
    set(TQ_PC_HEADERS_ONLY libtirpc)
  endif()
  if(BUILD_SHARED_LIBS)
    set(TQ_PC_REQUIRES_LINES "Requires: ${TQ_PC_PUBLIC}\nRequires.private: ${TQ_PC_REQUIRES} ${TQ_PC_HEADERS_ONLY}")
  else()
    set(TQ_PC_REQUIRES_LINES "Requires: ${TQ_PC_PUBLIC} ${TQ_PC_REQUIRES}\nRequires.private: ${TQ_PC_HEADERS_ONLY}")
  endif()
  set(TQ_PC_NAME lib${lib})
  set(TQ_PC_LIB ${lib})
  if(lib STREQUAL "tq")
    set(TQ_PC_DESCRIPTION "base library of the tavq batch client")
    # The program-wide clock lives in an object nothing else pulls in.
    set(TQ_PC_LIBS "-Wl,--undefined=tqClockLinked_ ${TQ_PC_LIBS}")
  else()
    set(TQ_PC_DESCRIPTION "batch library of the tavq batch client")
  endif()
  configure_file(${CMAKE_CURRENT_LIST_DIR}/tavq.pc.in ${CMAKE_BINARY_DIR}/lib${lib}.pc @ONLY)
  install(FILES ${CMAKE_BINARY_DIR}/lib${lib}.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
endforeach()

include(CMakePackageConfigHelpers)
set(TQ_CONFIG_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/tavq)
install(EXPORT tavqTargets NAMESPACE tavq:: DESTINATION ${TQ_CONFIG_DIR})
configure_package_config_file(${CMAKE_CURRENT_LIST_DIR}/tavqConfig.cmake.in
  ${CMAKE_BINARY_DIR}/tavqConfig.cmake INSTALL_DESTINATION ${TQ_CONFIG_DIR})
write_basic_package_version_file(${CMAKE_BINARY_DIR}/tavqConfigVersion.cmake COMPATIBILITY SameMajorVersion)
install(FILES ${CMAKE_BINARY_DIR}/tavqConfig.cmake ${CMAKE_BINARY_DIR}/tavqConfigVersion.cmake
  DESTINATION ${TQ_CONFIG_DIR})

# Debian package: the run-time packages of the shared libraries the
# programs link come from dpkg-shlibdeps; the Kerberos libraries and the
# ones the programs open on first use (the HTTP client, the XML parser,
# the JSON and YAML libraries) are loaded at run time by name, which
# dpkg-shlibdeps cannot see, so their packages are named here.  The
# configuration directory stays the compiled-in one (/etc by default).
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME tavq)
set(CPACK_PACKAGE_VENDOR "tavq")
set(CPACK_PACKAGE_CONTACT "tavq developers <tavq@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "client side of a cluster batch scheduler: jsend, jlist and their libraries")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION admin)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libkrb5-3, libcurl4, libxml2, libcjson1, libjson-c5, libyaml-0-2")
include(CPack)
