# vantor_add_maps(<target> SOURCES <set member>... MAPS <save flag>... [OPTIONS <flag>...]
#                 [OUTPUT_DIRECTORY <folder>])
#
# One build step per set: VantorCLI makes the maps the save flags name (-nSave, -aoSave,
# ...) with the flags of OPTIONS (-nBend 2, ...), beside the set's files or, with
# OUTPUT_DIRECTORY (relative to the current binary folder), in that folder, so the source
# tree stays clean. <target> is a custom target, built by default, for all of them.
#
# A set's maps are made again when one of its files changes (the step's dependency
# file), when a member appears or disappears (each member name is watched for, so the
# build system re-checks it on every build), when VantorCLI is replaced, and when the
# maps, options or output folder asked for change.

# The suffix each save flag writes.
set(_vantor_map_suffixes
  -nSave _Normal -dSave _Depth -ndSave _NormalDepth -noSave _NormalOpacity
  -aoSave _AO -pSave _Palette -iSave _Index -aSave _Aniso)
# Every suffix that names a set's member; what is before it is the set's base name.
set(_vantor_member_suffixes
  _Top _Bottom _Left _Right _Front _Diffuse _Specular _Emissive _Silhouette _Flow
  _Palette _NormalDepth _NormalOpacity _Normal _Depth _AO _Aniso _Index)

# Writes `content` to `file` only when it differs, so an unchanged configuration leaves
# the file's time, and with it the maps depending on it, alone.
function(_vantor_write_if_changed file content)
  if(EXISTS "${file}")
    file(READ "${file}" old)
    if(old STREQUAL content)
      return()
    endif()
  endif()
  file(WRITE "${file}" "${content}")
endfunction()

function(vantor_add_maps target)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "OUTPUT_DIRECTORY" "SOURCES;MAPS;OPTIONS")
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

  set(out_dir "")
  set(out_flags)
  if(DEFINED arg_OUTPUT_DIRECTORY)
    get_filename_component(out_dir "${arg_OUTPUT_DIRECTORY}" ABSOLUTE
                           BASE_DIR "${CMAKE_CURRENT_BINARY_DIR}")
    set(out_flags -outDir "${out_dir}")
  endif()

  set(all_outputs)
  set(step_dir "${CMAKE_CURRENT_BINARY_DIR}/vantor_maps/${target}")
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

    set(target_folder "${folder}")
    if(out_dir)
      set(target_folder "${out_dir}")
    endif()
    set(outputs)
    foreach(suffix IN LISTS suffixes)
      list(APPEND outputs "${target_folder}/${base}${suffix}${extension}")
    endforeach()

    # The members there are now. Each name is a glob of its own, re-checked by every
    # build, so a member added or taken away configures again; the step's own outputs
    # are no members.
    set(members)
    foreach(member IN LISTS _vantor_member_suffixes)
      set(candidate "${folder}/${base}${member}${extension}")
      if(candidate IN_LIST outputs)
        continue()
      endif()
      file(GLOB found CONFIGURE_DEPENDS "${candidate}")
      list(APPEND members ${found})
    endforeach()

    string(MD5 tag "${folder}/${base}")
    set(depfile "${step_dir}/${base}-${tag}.d")
    # What the maps are made from besides the files' contents: a change rewrites it.
    set(inputs "${step_dir}/${base}-${tag}.inputs")
    string(JOIN "\n" recipe "maps: ${arg_MAPS}" "options: ${arg_OPTIONS}"
           "output folder: ${target_folder}" "members: ${members}" "")
    _vantor_write_if_changed("${inputs}" "${recipe}")

    add_custom_command(OUTPUT ${outputs}
      COMMAND ${CMAKE_COMMAND} -E make_directory "${step_dir}"
      COMMAND Vantor::VantorCLI -source "${source}" ${arg_OPTIONS} ${arg_MAPS} ${out_flags}
              -depfile "${depfile}"
      DEPENDS "${source}" "${inputs}" "$<TARGET_FILE:Vantor::VantorCLI>"
      DEPFILE "${depfile}"
      COMMENT "Making the maps of ${base}"
      VERBATIM)
    list(APPEND all_outputs ${outputs})
  endforeach()
  add_custom_target(${target} ALL DEPENDS ${all_outputs})
endfunction()
