#!/usr/bin/env bash
# The example project builds its sets' maps through find_package(Vantor) with Ninja,
# and after one profile changes only that set's maps are made again.
#   maps_project_test.sh <build dir> <source dir>
set -euo pipefail
build=$(realpath "$1") source=$(realpath "$2")
fail() { echo "FAIL: $*" >&2; exit 1; }
if ! command -v ninja >/dev/null 2>&1; then
  echo "skipped: ninja not installed (ninja-build)"
  exit 77
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

cmake --install "$build" --prefix "$work/prefix" >/dev/null
cp -r "$source/examples/sprite-maps" "$work/project"
cd "$work/project"
cmake -S . -B b -G Ninja -DCMAKE_PREFIX_PATH="$work/prefix" >configure.log 2>&1 ||
  { cat configure.log; fail "configure"; }
cmake --build b >first.log 2>&1 || { cat first.log; fail "first build"; }
for set in Hero Guard; do
  for map in Normal Depth AO; do
    [[ -f art/${set}_$map.png ]] || fail "${set}_$map.png not made"
  done
done
grep -q '^ '"$PWD"'/art/Guard_Left.png' b/vantor_maps/sprite_maps/Guard-*.d ||
  fail "the Guard depfile does not name its profile"

cmake --build b >second.log 2>&1
grep -q "no work to do" second.log || { cat second.log; fail "an unchanged build did work"; }

hero_before=$(stat -c %Y.%y art/Hero_Normal.png art/Hero_Depth.png art/Hero_AO.png)
touch art/Guard_Left.png
[[ art/Guard_Left.png -nt art/Guard_AO.png ]] || fail "touch did not make the profile newer"
cmake --build b >third.log 2>&1 || { cat third.log; fail "rebuild"; }
grep -q "Making the maps of Guard" third.log || { cat third.log; fail "Guard not remade"; }
if grep -q "Making the maps of Hero" third.log; then fail "Hero remade too"; fi
[[ $(stat -c %Y.%y art/Hero_Normal.png art/Hero_Depth.png art/Hero_AO.png) == "$hero_before" ]] ||
  fail "Hero's maps were rewritten"
for map in Normal Depth AO; do
  [[ ! art/Guard_$map.png -ot art/Guard_Left.png ]] || fail "Guard_$map.png is older than its profile"
done
cmake --build b >fourth.log 2>&1
grep -q "no work to do" fourth.log || { cat fourth.log; fail "rebuilt twice"; }
echo "only the changed set was remade"
