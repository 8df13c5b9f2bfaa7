# uninstall.cmake -- removes every file an install wrote, as listed one a
# line in MANIFEST (build/install_manifest.txt by default), whatever the
# paths hold (spaces included), then the game's own directories (the
# voreva-pellu directories that held them) that are left empty, and fails if a file is still
# there.  The -D options go before -P:
#   cmake [-DMANIFEST=FILE] -P tools/uninstall.cmake   (or: cmake --build build --target uninstall)
#
# A staged install (DESTDIR=S cmake --install ...) lists its files without
# S.  Each install writes the DESTDIR it ran under into
# install_destdir.txt beside build/install_manifest.txt, and the files are
# removed under that DESTDIR; a DESTDIR given to the uninstall that is not
# the install's is refused, so that a staged manifest never removes the
# files of a real install at the same prefix.  A manifest without that
# record (copied elsewhere) is read under the DESTDIR given, if any.
if(NOT MANIFEST)
  set(MANIFEST install_manifest.txt)
endif()
if(NOT EXISTS "${MANIFEST}")
  message(FATAL_ERROR "no install manifest at ${MANIFEST}: nothing was installed from this build")
endif()

set(vp_destdir "$ENV{DESTDIR}")
get_filename_component(vp_manifest_name "${MANIFEST}" NAME)
get_filename_component(vp_manifest_dir "${MANIFEST}" DIRECTORY)
if(vp_manifest_dir STREQUAL "")
  set(vp_manifest_dir .)
endif()
set(vp_record "${vp_manifest_dir}/install_destdir.txt")
if(vp_manifest_name STREQUAL "install_manifest.txt" AND EXISTS "${vp_record}")
  file(READ "${vp_record}" vp_installed_under)
  string(STRIP "${vp_installed_under}" vp_installed_under)
  if(DEFINED ENV{DESTDIR} AND NOT vp_destdir STREQUAL vp_installed_under)
    message(FATAL_ERROR "the last install was made with DESTDIR='${vp_installed_under}', "
                        "not '${vp_destdir}': nothing removed")
  endif()
  set(vp_destdir "${vp_installed_under}")
endif()

file(STRINGS "${MANIFEST}" vp_files)
set(vp_left "")
set(vp_removed 0)
set(vp_dirs "")
foreach(f IN LISTS vp_files)
  set(f "${vp_destdir}${f}")
  if(EXISTS "${f}" OR IS_SYMLINK "${f}")
    file(REMOVE "${f}")
    if(EXISTS "${f}" OR IS_SYMLINK "${f}")
      list(APPEND vp_left "${f}")
    else()
      math(EXPR vp_removed "${vp_removed} + 1")
    endif()
  endif()
  # The game's own directory holding the file (its data, the game).
  get_filename_component(d "${f}" DIRECTORY)
  if(d MATCHES "/voreva-pellu$")
    list(APPEND vp_dirs "${d}")
  endif()
endforeach()
if(vp_left)
  message(FATAL_ERROR "could not remove: ${vp_left}")
endif()
list(REMOVE_DUPLICATES vp_dirs)
foreach(d IN LISTS vp_dirs)
  file(GLOB vp_inside "${d}/*" "${d}/.*")
  if(IS_DIRECTORY "${d}" AND NOT vp_inside)
    file(REMOVE_RECURSE "${d}") # empty: only the directory itself goes
  endif()
endforeach()
list(LENGTH vp_files vp_count)
math(EXPR vp_gone "${vp_count} - ${vp_removed}")
if(vp_destdir)
  set(vp_where " under ${vp_destdir}")
endif()
message(STATUS "removed ${vp_removed} of the ${vp_count} installed files${vp_where}"
               " (${vp_gone} already gone)")
