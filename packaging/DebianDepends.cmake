# Read by cpack (CPACK_PROJECT_CONFIG_FILE) with _vantor_binaries set: the package's
# Depends from dpkg-shlibdeps, each package named once. For the OpenGL symbols of
# libQt5Gui that only the desktop build has, dpkg-shlibdeps names libqt5gui5 alone,
# and for the rest "libqt5gui5 | libqt5gui5-gles"; the two conflict, so the package
# needs libqt5gui5 at the higher of the two versions, which lintian wants said once.
if(NOT CPACK_GENERATOR STREQUAL "DEB")
  return()
endif()
cmake_policy(SET CMP0057 NEW) # if(IN_LIST)
find_program(_vantor_shlibdeps dpkg-shlibdeps)
find_program(_vantor_dpkg dpkg)
if(NOT _vantor_shlibdeps OR NOT _vantor_dpkg)
  return() # CPack's own run says it is missing
endif()

set(_work "${CMAKE_CURRENT_BINARY_DIR}/_vantor_shlibdeps")
file(REMOVE_RECURSE "${_work}")
file(WRITE "${_work}/debian/control" "")
# Libraries no package holds are left out, as CPack has it.
execute_process(COMMAND "${_vantor_shlibdeps}" --ignore-missing-info -O ${_vantor_binaries}
  WORKING_DIRECTORY "${_work}" RESULT_VARIABLE _status
  OUTPUT_VARIABLE _found ERROR_VARIABLE _why OUTPUT_STRIP_TRAILING_WHITESPACE)
file(REMOVE_RECURSE "${_work}")
if(NOT _status EQUAL 0)
  message(FATAL_ERROR "dpkg-shlibdeps: ${_why}")
endif()
string(REGEX REPLACE "^.*Depends=" "" _found "${_found}")
string(REPLACE ", " ";" _groups "${_found}")

# "name (>= version)" -> name and version (empty without one).
function(_vantor_split item name_var version_var)
  string(REGEX MATCH "^([^ ]+)( \\(>= ([^)]+)\\))?$" _ "${item}")
  set(${name_var} "${CMAKE_MATCH_1}" PARENT_SCOPE)
  set(${version_var} "${CMAKE_MATCH_3}" PARENT_SCOPE)
endfunction()

# Packages required alone.
set(_alone)
foreach(_group IN LISTS _groups)
  if(NOT _group MATCHES "\\|")
    _vantor_split("${_group}" _name _version)
    list(APPEND _alone "${_name}")
  endif()
endforeach()
# An alternative naming one of them is that package; then one entry per package, at
# its highest version, in the order first named.
set(_keys)
foreach(_group IN LISTS _groups)
  string(REPLACE " | " ";" _choices "${_group}")
  set(_kept "${_group}")
  foreach(_choice IN LISTS _choices)
    _vantor_split("${_choice}" _name _version)
    if(_name IN_LIST _alone)
      set(_kept "${_choice}")
      break()
    endif()
  endforeach()
  if(_kept MATCHES "\\|")
    string(MD5 _key "${_kept}") # alternatives stay as they are
    set(_version "")
  else()
    _vantor_split("${_kept}" _key _version)
  endif()
  if(NOT _key IN_LIST _keys)
    list(APPEND _keys "${_key}")
    set("_entry_${_key}" "${_kept}")
    set("_version_${_key}" "${_version}")
  elseif(NOT _version STREQUAL "")
    set(_old "${_version_${_key}}")
    execute_process(COMMAND "${_vantor_dpkg}" --compare-versions "${_version}" gt "${_old}"
                    RESULT_VARIABLE _newer)
    if(_old STREQUAL "" OR _newer EQUAL 0)
      set("_entry_${_key}" "${_kept}")
      set("_version_${_key}" "${_version}")
    endif()
  endif()
endforeach()
set(_depends)
foreach(_key IN LISTS _keys)
  list(APPEND _depends "${_entry_${_key}}")
endforeach()
list(JOIN _depends ", " CPACK_DEBIAN_PACKAGE_DEPENDS)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS OFF)
