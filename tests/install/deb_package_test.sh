#!/usr/bin/env bash
# cpack -G DEB makes vantor_<version>_<arch>.deb with dependencies found from the
# binaries and the installed tree under /usr.
#   deb_package_test.sh <build dir> <version>
set -euo pipefail
build=$(realpath "$1") version=$2
fail() { echo "FAIL: $*" >&2; exit 1; }
for tool in cpack dpkg-deb dpkg-shlibdeps; do
  if ! command -v $tool >/dev/null 2>&1; then
    echo "skipped: $tool not installed (dpkg-dev)"
    exit 77
  fi
done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

(cd "$work" && cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work" >cpack.log 2>&1) ||
  { cat "$work/cpack.log"; fail "cpack"; }
arch=$(dpkg --print-architecture)
deb=$work/vantor_${version}_${arch}.deb
[[ -f $deb ]] || { ls "$work"; fail "no $(basename "$deb")"; }

field() { dpkg-deb -f "$deb" "$1"; }
[[ $(field Package) == vantor ]] || fail "Package is $(field Package)"
[[ $(field Version) == "$version" ]] || fail "Version is $(field Version)"
[[ $(field Architecture) == "$arch" ]] || fail "Architecture is $(field Architecture)"
maintainer=$(sed -n 's/^VANTOR_MAINTAINER:STRING=//p' "$build/CMakeCache.txt")
[[ -n $maintainer && $(field Maintainer) == "$maintainer" ]] ||
  fail "Maintainer is $(field Maintainer), the build's VANTOR_MAINTAINER $maintainer"
depends=$(field Depends)
for library in libc6 libqt5core5a libqt5gui5 libqt5widgets5; do
  grep -q "\b$library\b" <<<"$depends" || fail "Depends lacks $library: $depends"
done
# Each package named once (libQt5Gui's symbols give libqt5gui5 alone and as an
# alternative to the GLES build).
twice=$(tr ',|' '\n\n' <<<"$depends" | sed 's/^ *//; s/ .*//' | sort | uniq -d)
[[ -z $twice ]] || fail "Depends names $twice more than once: $depends"
# GCC's or LLVM's OpenMP runtime, whichever the build linked.
grep -q -E "\b(libgomp1|libomp5[-0-9]*)\b" <<<"$depends" || fail "Depends lacks an OpenMP runtime: $depends"

dpkg-deb -c "$deb" | awk '{print $NF}' >"$work/files"
for file in ./usr/bin/Vantor ./usr/bin/VantorCLI \
            ./usr/share/vantor/Examples/ExampleHead_Diffuse.png \
            ./usr/share/vantor/Examples/ExampleHead_Normal.png \
            ./usr/share/vantor/Examples/ExampleHead_AO.png \
            ./usr/share/vantor/Shaders/StandardPhong.fsd \
            ./usr/share/vantor/BlankTextures/NormalBlue.png \
            ./usr/share/applications/org.vantor.Vantor.desktop \
            ./usr/share/metainfo/org.vantor.Vantor.metainfo.xml \
            ./usr/share/icons/hicolor/256x256/apps/org.vantor.Vantor.png \
            ./usr/share/icons/hicolor/16x16/apps/org.vantor.Vantor.png \
            ./usr/share/man/man1/VantorCLI.1.gz ./usr/share/man/man1/Vantor.1.gz \
            ./usr/share/doc/vantor/copyright ./usr/share/doc/vantor/changelog.gz \
            ./usr/lib/cmake/Vantor/VantorConfig.cmake; do
  grep -qx -- "$file" "$work/files" || fail "package lacks $file"
done
# Only what the install rules name: no test or benchmark binaries.
if grep -E '^\./usr/bin/.' "$work/files" | grep -vxE '\./usr/bin/(Vantor|VantorCLI)'; then
  fail "unexpected programs in the package"
fi

# Debian's own checks: no error and no warning (informational notes are allowed).
if command -v lintian >/dev/null 2>&1; then
  lintian --pedantic --display-info --fail-on error,warning "$deb" >"$work/lintian.txt" 2>&1 ||
    { cat "$work/lintian.txt"; fail "lintian"; }
  grep -E '^[EW]: ' "$work/lintian.txt" && fail "lintian reported the lines above"
  echo "lintian: $(grep -cE '^[IP]: ' "$work/lintian.txt" || true) informational notes"
else
  echo "lintian not installed: the package's policy checks skipped"
fi
echo "package $(basename "$deb") has its fields and files"
