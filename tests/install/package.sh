#!/usr/bin/env bash
# Builds the Debian package from the build tree into a temporary folder and checks its control
# fields and its contents.
# usage: package.sh <build dir> <Debian architecture>
set -euo pipefail
build=$1
arch=$2
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

cpack -G DEB --config "$build/CPackConfig.cmake" -B "$tmp" >"$tmp/cpack.log" 2>&1 ||
  { cat "$tmp/cpack.log"; exit 1; }
debs=("$tmp"/soundboard_*.deb)
[[ ${#debs[@]} -eq 1 && -f ${debs[0]} ]] || { echo "package: no soundboard_*.deb"; exit 1; }
deb=${debs[0]}

[[ $(dpkg-deb -f "$deb" Package) == soundboard ]] || { echo "package: wrong name"; exit 1; }
[[ $(dpkg-deb -f "$deb" Architecture) == "$arch" && $deb == *_"$arch".deb ]] ||
  { echo "package: not for $arch: $(basename "$deb")"; exit 1; }
depends=$(dpkg-deb -f "$deb" Depends)
echo "package: Depends: $depends"
# Computed from what the program links, so each of these libraries must be there.
for library in libqt6core6 libqt6gui6 libqt6widgets6 libpulse0 libsndfile1 libfftw3-single3; do
  [[ $depends == *"$library "* || $depends == *"$library," || $depends == *"$library" ]] ||
    { echo "package: Depends lacks $library"; exit 1; }
done
# The build's own tools and libraries are not runtime needs.
[[ $depends != *-dev* ]] || { echo "package: Depends names a development package"; exit 1; }

# Names hold spaces: everything after the time column is the name.
contents=$(dpkg-deb -c "$deb" | sed -E 's|^[^ ]+ +[^ ]+ +[0-9]+ +[0-9-]+ +[0-9:]+ +||')
for file in ./usr/bin/soundboard ./usr/share/applications/soundboard.desktop \
  ./usr/lib/systemd/user/soundboard.service \
  ./usr/share/icons/hicolor/scalable/apps/soundboard.svg \
  ./usr/share/icons/hicolor/48x48/apps/soundboard.png \
  ./usr/share/icons/hicolor/256x256/apps/soundboard.png \
  ./usr/share/soundboard/library/Switch_1/ ./usr/share/soundboard/library/Switch_30/; do
  grep -qxF "$file" <<<"$contents" || { echo "package: $file missing"; exit 1; }
done
sounds=$(grep -c '^./usr/share/soundboard/library/Switch_[0-9]*/.*\.wav$' <<<"$contents")
[[ $sounds -ge 30 ]] || { echo "package: only $sounds sounds"; exit 1; }
outside=$(grep -v '^./usr/' <<<"$contents" | grep -v '^./$' || true)
[[ -z $outside ]] || { echo "package: files outside /usr: $outside"; exit 1; }
echo "package: $(basename "$deb"), $(stat -c %s "$deb") bytes, $sounds sounds"
