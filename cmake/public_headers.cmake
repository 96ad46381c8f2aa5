# The installed headers are the two umbrella headers and every file of the
# tree they include, directly or through one another, and nothing else: the
# other headers under base/, kernel/ and batch/ belong to the libraries, so a
# rename among them leaves the installed interface as it was.  Which files
# those are is committed in cmake/public_headers.txt, one path a line: one
# new #include can bring a header into the umbrellas' reach, and publishing
# it must be a decision, not a side effect.  So the install (install.cmake
# runs this file from cmake_install.cmake) walks the #include lines and
# stops, naming the files, when what they reach differs from the list.
#
# Set TQ_HEADER_ROOT (the source tree) and TQ_HEADER_UMBRELLAS (paths under
# it).  With TQ_HEADER_LIST (the committed list) the reached files are
# compared with it; with TQ_HEADER_DEST as well (the include directory,
# absolute or under the install prefix) they are then installed there with
# the paths they have in the tree.  Without TQ_HEADER_LIST the reached
# files are printed, one path a line, which is how the list is remade:
#   cmake -DTQ_HEADER_ROOT=. "-DTQ_HEADER_UMBRELLAS=batch/tvq.h;base/lib/keplib.h" \
#     -P cmake/public_headers.cmake 2>cmake/public_headers.txt

# Run as a script or from cmake_install.cmake, nothing has set the policies
# yet (include() keeps this setting to this file).
cmake_policy(VERSION 3.20)

# tq_reached_headers(ROOT UMBRELLAS OUT): the paths under ROOT of UMBRELLAS
# and of every file they reach through #include "...", sorted.  A name is
# looked for beside the including file first, then from ROOT, as the
# compiler does with -I ROOT; a quoted name found in neither place is not
# one of ours.  An include inside #if counts, since some configuration may
# take it.
function(tq_reached_headers root umbrellas out)
  set(reached)
  set(todo ${umbrellas})
  while(todo)
    list(POP_FRONT todo header)
    if(header IN_LIST reached)
      continue()
    endif()
    if(NOT EXISTS ${root}/${header})
      message(FATAL_ERROR "public_headers: ${header} is not in ${root}")
    endif()
    list(APPEND reached ${header})
    get_filename_component(dir ${header} DIRECTORY)
    file(STRINGS ${root}/${header} lines REGEX "^[ \t]*#[ \t]*include[ \t]*\"")
    foreach(line IN LISTS lines)
      string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"([^\"]+)\".*$" "\\1" name "${line}")
      set(found)
      foreach(base ${root}/${dir} ${root})
        if(NOT found AND EXISTS ${base}/${name} AND NOT IS_DIRECTORY ${base}/${name})
          get_filename_component(path ${base}/${name} ABSOLUTE)
          file(RELATIVE_PATH found ${root} ${path})
        endif()
      endforeach()
      if(found AND NOT found MATCHES "^\\.\\./")
        list(APPEND todo ${found})
      endif()
    endforeach()
  endwhile()
  list(SORT reached)
  set(${out} ${reached} PARENT_SCOPE)
endfunction()

get_filename_component(TQ_HEADER_ROOT "${TQ_HEADER_ROOT}" ABSOLUTE)
tq_reached_headers(${TQ_HEADER_ROOT} "${TQ_HEADER_UMBRELLAS}" tq_public_headers)
if(NOT DEFINED TQ_HEADER_LIST)
  foreach(tq_header IN LISTS tq_public_headers)
    message("${tq_header}")
  endforeach()
  return()
endif()

if(NOT EXISTS "${TQ_HEADER_LIST}")
  message(FATAL_ERROR "public_headers: no list of the installed headers at ${TQ_HEADER_LIST}")
endif()
file(STRINGS "${TQ_HEADER_LIST}" tq_listed_headers)
list(FILTER tq_listed_headers EXCLUDE REGEX "^[ \t]*$")
set(tq_unlisted ${tq_public_headers})
list(REMOVE_ITEM tq_unlisted ${tq_listed_headers})
set(tq_unreached ${tq_listed_headers})
list(REMOVE_ITEM tq_unreached ${tq_public_headers})
set(tq_header_problems)
if(tq_unlisted)
  string(REPLACE ";" " " tq_names "${tq_unlisted}")
  string(APPEND tq_header_problems "\nthe umbrella headers reach files that ${TQ_HEADER_LIST} does not list: "
    "${tq_names} (list them to install them, or include them from a file no umbrella header reaches)")
endif()
if(tq_unreached)
  string(REPLACE ";" " " tq_names "${tq_unreached}")
  string(APPEND tq_header_problems "\n${TQ_HEADER_LIST} lists files the umbrella headers no longer reach: "
    "${tq_names} (take them off the list)")
endif()
if(tq_header_problems)
  message(FATAL_ERROR "public_headers: the installed headers would change:${tq_header_problems}")
endif()

if(DEFINED TQ_HEADER_DEST)
  if(IS_ABSOLUTE "${TQ_HEADER_DEST}")
    set(tq_header_dest "${TQ_HEADER_DEST}")
  else()
    set(tq_header_dest "${CMAKE_INSTALL_PREFIX}/${TQ_HEADER_DEST}")
  endif()
  # What install(FILES) writes into cmake_install.cmake: DESTDIR, the
  # install manifest and the "-- Installing:" lines work as for any file.
  foreach(tq_header IN LISTS tq_public_headers)
    get_filename_component(tq_header_dir ${tq_header} DIRECTORY)
    file(INSTALL DESTINATION "${tq_header_dest}/${tq_header_dir}" TYPE FILE FILES ${TQ_HEADER_ROOT}/${tq_header})
  endforeach()
endif()
