# find_package(Vantor): the batch tool as Vantor::VantorCLI and vantor_add_maps().
# Everything is found relative to this file, so a moved install keeps working.
get_filename_component(_vantor_prefix "${CMAKE_CURRENT_LIST_DIR}/../../.." ABSOLUTE)

if(NOT EXISTS "${_vantor_prefix}/bin/VantorCLI")
  set(Vantor_FOUND FALSE)
  set(Vantor_NOT_FOUND_MESSAGE "no VantorCLI in ${_vantor_prefix}/bin")
  return()
endif()
if(NOT TARGET Vantor::VantorCLI)
  add_executable(Vantor::VantorCLI IMPORTED)
  set_target_properties(Vantor::VantorCLI PROPERTIES
    IMPORTED_LOCATION "${_vantor_prefix}/bin/VantorCLI")
endif()
unset(_vantor_prefix)

include("${CMAKE_CURRENT_LIST_DIR}/VantorMaps.cmake")
