# vantor_add_maps(<target> SOURCES <set member>... MAPS <save flag>... [OPTIONS <flag>...])
#
# One build step per set: VantorCLI makes the maps the save flags name (-nSave, -aoSave,
# ...) beside the set's files, with the flags of OPTIONS (-nBend 2, ...). Each step
# writes a dependency file, so Make and Ninja remake a set's maps exactly when one of
# its files changed. <target> is a custom target, built by default, for all of them.

# The suffix each save flag writes.
set(_vantor_map_suffixes
  -nSave _Normal -dSave _Depth -ndSave _NormalDepth -noSave _NormalOpacity
  -aoSave _AO -pSave _Palette -iSave _Index -aSave _Aniso)
# Every suffix that names a set's member; what is before it is the set's base name.
set(_vantor_member_suffixes
  _Top _Bottom _Left _Right _Front _Diffuse _Specular _Emissive _Silhouette _Flow
  _Palette _NormalDepth _NormalOpacity _Normal _Depth _AO _Aniso _Index)

function(vantor_add_maps target)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "" "SOURCES;MAPS;OPTIONS")
  if(arg_UNPARSED_ARGUMENTS)
    message(FATAL_ERROR "vantor_add_maps: unknown arguments ${arg_UNPARSED_ARGUMENTS}")
  endif()
  if(NOT arg_SOURCES OR NOT arg_MAPS)
    message(FATAL_ERROR "vantor_add_maps(${target}) needs SOURCES and MAPS")
  endif()

  foreach(flag IN LISTS arg_MAPS)
    list(FIND _vantor_map_suffixes "${flag}" at)
    if(at EQUAL -1 OR NOT flag MATCHES "^-.*Save$")
      message(FATAL_ERROR "vantor_add_maps(${target}): ${flag} is not a save flag")
    endif()
  endforeach()
  # In the order VantorCLI writes them, so the first output is the one its depfile names
  # first, as Ninja wants.
  set(suffixes)
  set(pairs ${_vantor_map_suffixes})
  while(pairs)
    list(POP_FRONT pairs flag suffix)
    if(flag IN_LIST arg_MAPS)
      list(APPEND suffixes ${suffix})
    endif()
  endwhile()

  set(all_outputs)
  set(depfile_dir "${CMAKE_CURRENT_BINARY_DIR}/vantor_maps/${target}")
  foreach(source IN LISTS arg_SOURCES)
    get_filename_component(source "${source}" ABSOLUTE BASE_DIR "${CMAKE_CURRENT_SOURCE_DIR}")
    get_filename_component(folder "${source}" DIRECTORY)
    get_filename_component(name "${source}" NAME_WLE)
    get_filename_component(extension "${source}" LAST_EXT)
    set(base "")
    foreach(member IN LISTS _vantor_member_suffixes)
      if(name MATCHES "^(.+)${member}$")
        set(base "${CMAKE_MATCH_1}")
        break()
      endif()
    endforeach()
    if(base STREQUAL "")
      message(FATAL_ERROR "vantor_add_maps(${target}): ${source} is no member of an image set")
    endif()

    set(outputs)
    foreach(suffix IN LISTS suffixes)
      list(APPEND outputs "${folder}/${base}${suffix}${extension}")
    endforeach()
    string(MD5 tag "${folder}/${base}")
    set(depfile "${depfile_dir}/${base}-${tag}.d")
    add_custom_command(OUTPUT ${outputs}
      COMMAND ${CMAKE_COMMAND} -E make_directory "${depfile_dir}"
      COMMAND Vantor::VantorCLI -source "${source}" ${arg_OPTIONS} ${arg_MAPS}
              -depfile "${depfile}"
      DEPENDS "${source}"
      DEPFILE "${depfile}"
      COMMENT "Making the maps of ${base}"
      VERBATIM)
    list(APPEND all_outputs ${outputs})
  endforeach()
  add_custom_target(${target} ALL DEPENDS ${all_outputs})
endfunction()
