#!/usr/bin/env bash
# The example project makes its sets' maps through find_package(Vantor), with Ninja and
# with Make, into its build folder and beside the art. A set's maps are made again when
# one of its files changes, when a member is added, removed or put back (with its old
# time), when VantorCLI is replaced and when the options change; otherwise nothing runs.
# The same holds under export presets, whose files (packed maps and Godot's resource
# too) are named differently, and when a preset file gives its maps new names.
#   maps_project_test.sh <build dir> <source dir>
set -euo pipefail
build=$(realpath "$1") source=$(realpath "$2")
fail() { echo "FAIL [$case]: $*" >&2; exit 1; }
case=setup
generators=("Unix Makefiles")
if command -v ninja >/dev/null 2>&1; then
  generators+=(Ninja)
else
  echo "ninja not installed (ninja-build): Make only"
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cmake --install "$build" --prefix "$work/prefix" >/dev/null
cli=$work/prefix/bin/VantorCLI

run=0
# Builds and names the sets whose maps were made.
build_once() {
  run=$((run + 1))
  cmake --build b >"build$run.log" 2>&1 || { cat "build$run.log"; fail "build $run"; }
  made=$(sed -n 's/.*Making the maps of \([A-Za-z]*\).*/\1/p' "build$run.log" | sort | tr '\n' ' ')
}
expect_made() {
  build_once
  [[ $made == "$1" ]] || { cat "build$run.log"; fail "$2: made '$made', expected '$1'"; }
}
# A fresh run of the tool on the set as it is now, for comparison.
same_as_fresh() {
  local set=$1 fresh=$work/fresh
  rm -rf "$fresh" && mkdir -p "$fresh"
  cp -p art/"$set"_* "$fresh"/
  rm -f "$fresh/${set}_Normal.png" "$fresh/${set}_Depth.png" "$fresh/${set}_AO.png"
  "$cli" -source "$fresh/${set}_Diffuse.png" -nBend 1.5 -nSave -dSave -aoSave 2>/dev/null
  cmp -s "$fresh/${set}_Normal.png" "$maps/${set}_Normal.png" ||
    fail "$2: ${set}'s normal map differs from a fresh run's"
}

for generator in "${generators[@]}"; do
  for layout in folder beside; do
    case="$generator, $layout"
    project=$work/project-${generator// /}-$layout
    cp -r "$source/examples/sprite-maps" "$project"
    cd "$project"
    if [[ $layout == beside ]]; then
      sed -i '/OUTPUT_DIRECTORY/d; s/OPTIONS -nBend 1.5/OPTIONS -nBend 1.5)/' CMakeLists.txt
      maps=$project/art
    else
      maps=$project/b/maps
    fi
    # Guard starts without its front profile.
    mv art/Guard_Front.png front.png
    touch -d '2001-01-01' front.png
    cmake -S . -B b -G "$generator" -DCMAKE_PREFIX_PATH="$work/prefix" >configure.log 2>&1 ||
      { cat configure.log; fail "configure"; }
    expect_made "Guard Hero " "first build"
    for set in Hero Guard; do
      for map in Normal Depth AO; do
        [[ -f $maps/${set}_$map.png ]] || fail "${set}_$map.png not made in $maps"
      done
    done
    if [[ $layout == folder ]]; then
      [[ $(ls art | wc -l) -eq 11 ]] || fail "the art folder gained files: $(ls art)"
    fi
    expect_made "" "an unchanged build"

    touch art/Guard_Left.png
    expect_made "Guard " "a changed profile"

    cp -p front.png art/Guard_Front.png
    expect_made "Guard " "a member added with an old time"
    same_as_fresh Guard "a member added"
    expect_made "" "the build after an added member"

    mv art/Guard_Front.png front.png
    expect_made "Guard " "a member removed"
    same_as_fresh Guard "a member removed"
    cp -p front.png art/Guard_Front.png
    expect_made "Guard " "a member put back"

    # A new VantorCLI: the same program, installed again.
    cp "$cli" "$cli.new" && mv "$cli.new" "$cli"
    expect_made "Guard Hero " "a new VantorCLI"

    sed -i 's/-nBend 1.5/-nBend 2/' CMakeLists.txt
    expect_made "Guard Hero " "changed options"
    expect_made "" "the build after changed options"
    cd "$work"
  done
done
for generator in "${generators[@]}"; do
  case="$generator, presets"
  project=$work/project-${generator// /}-presets
  cp -r "$source/examples/sprite-maps" "$project"
  cd "$project"
  printf 'name: Studio\nnormal: _nrm\npacked: _mask r=ao g=depth b=1 a=1\n' >studio.txt
  cat >CMakeLists.txt <<'EOF'
cmake_minimum_required(VERSION 3.20)
project(EngineMaps NONE)
find_package(Vantor 0.1 REQUIRED)
vantor_add_maps(godot_maps SOURCES art/Hero_Diffuse.png MAPS -nSave -sSave -packSave
  OPTIONS -preset "Godot 4" OUTPUT_DIRECTORY godot)
vantor_add_maps(studio_maps SOURCES art/Guard_Diffuse.png MAPS -nSave -packSave
  OPTIONS -preset ${CMAKE_CURRENT_SOURCE_DIR}/studio.txt)
EOF
  cmake -S . -B b -G "$generator" -DCMAKE_PREFIX_PATH="$work/prefix" >configure.log 2>&1 ||
    { cat configure.log; fail "configure"; }
  expect_made "Guard Hero " "first build"
  for file in b/godot/Hero_n.png b/godot/Hero_Specular.png b/godot/Hero_s.png b/godot/Hero.tres \
              art/Guard_nrm.png art/Guard_mask.png; do
    [[ -f $file ]] || fail "$file not made"
  done
  expect_made "" "an unchanged build"
  touch art/Hero_Left.png
  expect_made "Hero " "a changed profile under Godot's preset"
  touch art/Guard_Top.png
  expect_made "Guard " "a changed profile under a packing preset"
  expect_made "" "the build after changed profiles"
  sed -i 's/normal: _nrm/normal: _normals/' studio.txt
  expect_made "Guard " "a preset file naming the normal map anew"
  [[ -f art/Guard_normals.png ]] || fail "art/Guard_normals.png not made"
  expect_made "" "the build after a renaming preset"
  cd "$work"
done
echo "maps remade exactly when their inputs changed, with ${generators[*]}"
