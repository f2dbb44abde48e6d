#!/usr/bin/env bash
# Installs into a temporary prefix, moves the prefix, and runs the installed tools from
# another folder: they must find their resources beside themselves, wherever that is.
#   install_tree_test.sh <build dir> <source dir> <version>
set -euo pipefail
build=$(realpath "$1") source=$(realpath "$2") version=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

cmake --install "$build" --prefix "$work/first/usr" >/dev/null
mv "$work/first" "$work/moved"
prefix=$work/moved/usr

for file in bin/Vantor bin/VantorCLI share/applications/org.vantor.Vantor.desktop \
            share/metainfo/org.vantor.Vantor.metainfo.xml \
            share/man/man1/VantorCLI.1.gz share/man/man1/Vantor.1.gz \
            share/doc/vantor/copyright share/doc/vantor/changelog.gz \
            lib/cmake/Vantor/VantorConfig.cmake lib/cmake/Vantor/VantorConfigVersion.cmake; do
  [[ -f $prefix/$file ]] || fail "$file not installed"
done
(cd "$source/resources" && find . -type f) | while read -r file; do
  [[ -f $prefix/share/vantor/$file ]] || fail "resource $file not installed"
done
for size in 16 22 24 32 48 64 128 256; do
  icon=$prefix/share/icons/hicolor/${size}x${size}/apps/org.vantor.Vantor.png
  [[ -f $icon ]] || fail "no ${size}px icon"
  # Width and height from the PNG header.
  dims=$(od -An --endian=big -tu4 -j16 -N8 "$icon" | tr -s ' ')
  [[ $dims == " $size $size" ]] || fail "${size}px icon is$dims"
done

[[ $("$prefix/bin/VantorCLI" --version) == "VantorCLI $version" ]] || fail "VantorCLI --version"
[[ $("$prefix/bin/Vantor" --version) == "Vantor $version" ]] || fail "Vantor --version"

# The shipped maps are what the installed tool makes from the shipped profiles.
examples=$prefix/share/vantor/Examples
mkdir "$work/shipped" "$work/elsewhere"
for map in Normal Depth AO; do
  mv "$examples/ExampleHead_$map.png" "$work/shipped/"
done
cd "$work/elsewhere"
"$prefix/bin/VantorCLI" -source ../moved/usr/share/vantor/Examples/ExampleHead_Diffuse.png \
  -nSave -dSave -aoSave >/dev/null 2>errors.txt || { cat errors.txt; fail "VantorCLI failed"; }
if grep -q "Couldn't" errors.txt; then cat errors.txt; fail "resources not found"; fi
for map in Normal Depth AO; do
  cmp "$work/shipped/ExampleHead_$map.png" "$examples/ExampleHead_$map.png" ||
    fail "remade $map map differs from the shipped one"
done

# Every option of each program is in its manual page.
for program in VantorCLI Vantor; do
  page=$prefix/share/man/man1/$program.1.gz
  options=$(env -u DISPLAY -u WAYLAND_DISPLAY "$prefix/bin/$program" --help |
    grep -oE '(^| )--?[a-zA-Z]+' | tr -d ' ' | sort -u)
  [[ -n $options ]] || fail "no options read from $program --help"
  for option in $options; do
    zcat "$page" | grep -qF -- "$(sed 's/-/\\-/g' <<<"$option")" ||
      fail "$program's manual page lacks $option"
  done
  if command -v man >/dev/null 2>&1; then
    MANWIDTH=80 man -l "$page" 2>&1 | grep -q -- "--version" || fail "man -l does not show $page"
  else
    echo "man not installed: $program's page not rendered"
  fi
done
echo "installed tree works after a move"
