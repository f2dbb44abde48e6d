# vantor_add_maps(<target> SOURCES <set member>... MAPS <save flag>... [OPTIONS <flag>...]
#                 [OUTPUT_DIRECTORY <folder>])
#
# One build step per set: VantorCLI makes the maps the save flags name (-nSave, -aoSave,
# -packSave, ...) with the flags of OPTIONS (-nBend 2, -preset "Godot 4", ...), beside the
# set's files or, with OUTPUT_DIRECTORY (relative to the current binary folder), in that
# folder, so the source tree stays clean. <target> is a custom target, built by default,
# for all of them. The files each step writes are the ones VantorCLI -listOutputs names
# for its line, asked as the project configures: an export preset's names, its packed
# maps and engine resources included.
#
# A set's maps are made again when one of its files changes (the step's dependency
# file), when a member appears or disappears (each member name is watched for, so the
# build system re-checks it on every build), when VantorCLI or a preset file named by
# its path is replaced, and when the maps, options or output folder asked for change.

set(_vantor_save_flags
  -nSave -dSave -ndSave -noSave -aoSave -pSave -iSave -aSave -sSave -packSave)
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
    if(NOT flag IN_LIST _vantor_save_flags)
      string(JOIN " " known ${_vantor_save_flags})
      message(FATAL_ERROR "vantor_add_maps(${target}): ${flag} is not a save flag (${known})")
    endif()
  endforeach()

  get_target_property(cli Vantor::VantorCLI IMPORTED_LOCATION)
  if(NOT cli)
    message(FATAL_ERROR "vantor_add_maps(${target}): Vantor::VantorCLI has no IMPORTED_LOCATION")
  endif()
  # What the files are named after: a new VantorCLI or preset file may name them anew.
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${cli}")
  list(FIND arg_OPTIONS -preset at)
  if(NOT at EQUAL -1)
    math(EXPR at "${at} + 1")
    list(LENGTH arg_OPTIONS count)
    if(at LESS count)
      list(GET arg_OPTIONS ${at} preset)
      get_filename_component(preset "${preset}" ABSOLUTE BASE_DIR "${CMAKE_CURRENT_BINARY_DIR}")
      if(EXISTS "${preset}" AND NOT IS_DIRECTORY "${preset}")
        set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${preset}")
      endif()
    endif()
  endif()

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
    # From the step's own folder, as the step runs, so relative names mean the same.
    execute_process(
      COMMAND "${cli}" -source "${source}" ${arg_OPTIONS} ${arg_MAPS} ${out_flags} -listOutputs
      WORKING_DIRECTORY "${CMAKE_CURRENT_BINARY_DIR}"
      RESULT_VARIABLE status OUTPUT_VARIABLE listed ERROR_VARIABLE why)
    if(NOT status EQUAL 0)
      string(STRIP "${why}" why)
      message(FATAL_ERROR "vantor_add_maps(${target}): ${why}")
    endif()
    if(listed MATCHES ";")
      message(FATAL_ERROR "vantor_add_maps(${target}): a file of ${base} has a ; in its name")
    endif()
    string(REGEX REPLACE "\n$" "" listed "${listed}")
    string(REPLACE "\n" ";" outputs "${listed}")
    if(NOT outputs)
      message(FATAL_ERROR "vantor_add_maps(${target}): the line writes no file for ${source}")
    endif()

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
