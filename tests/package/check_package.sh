#!/usr/bin/env bash
# Builds the Debian package from a finished build and checks it as a user's system would meet
# it: what it installs, its control fields, the desktop entry and software-centre metadata as
# the freedesktop validators see them, the man pages as man renders them, and the programs,
# unpacked into a scratch root, telling their version.
# Usage: check_package.sh BUILD_DIR VERSION [CPACK]
set -uo pipefail
build=$1
version=$2
cpack=${3:-cpack}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() {
    echo "FAIL: $*" >&2
    failures=$((failures + 1))
}

if ! "$cpack" --config "$build/CPackConfig.cmake" -B "$work/out" >"$work/cpack.log" 2>&1; then
    cat "$work/cpack.log" >&2
    fail "cpack did not build the package"
    exit 1
fi
debs=("$work"/out/veltrano_"$version"_*.deb)
deb=${debs[0]}
[ -f "$deb" ] || { fail "no veltrano_${version}_*.deb in $(ls "$work/out")"; exit 1; }

app=org.veltrano.Veltrano
contents=$(dpkg-deb -c "$deb") || fail "dpkg-deb -c cannot read the package"
expected=(usr/bin/veltrano usr/bin/veltrano-cli usr/bin/veltrano-sim
          "usr/share/applications/$app.desktop" "usr/share/metainfo/$app.metainfo.xml"
          "usr/share/icons/hicolor/scalable/apps/$app.svg"
          usr/share/man/man1/veltrano.1.gz usr/share/man/man1/veltrano-cli.1.gz
          usr/share/man/man1/veltrano-sim.1.gz
          usr/share/doc/veltrano/copyright usr/share/doc/veltrano/LICENSE)
for size in 16 24 32 48 64 128 256; do
    expected+=("usr/share/icons/hicolor/${size}x${size}/apps/$app.png")
done
for path in "${expected[@]}"; do
    grep -qE "[[:space:]]\./$path\$" <<<"$contents" || fail "the package lacks /$path"
done
# Nothing of the build or the tests leaks in.
if grep -qE 'test|gtest|/include/|\.a$' <<<"$contents"; then
    fail "the package holds build files: $(grep -E 'test|gtest|/include/|\.a$' <<<"$contents")"
fi

field() { dpkg-deb -f "$deb" "$1"; }
[ "$(field Package)" = veltrano ] || fail "Package is '$(field Package)'"
[ "$(field Version)" = "$version" ] || fail "Version is '$(field Version)', not $version"
[ "$(field Section)" = science ] || fail "Section is '$(field Section)'"
[ "$(field Priority)" = optional ] || fail "Priority is '$(field Priority)'"
[ -n "$(field Maintainer)" ] || fail "no Maintainer"
depends=$(field Depends)
# From the libraries the programs link, as dpkg-shlibdeps found them, and the plugins added.
for package in libc6 libqt6core6 libqt6widgets6 libqt6serialport6 libqt6webenginecore6 \
    libqt6sql6-sqlite fonts-liberation; do
    grep -qE "(^|, )$package( |,|$)" <<<"$depends" || fail "Depends lacks $package: $depends"
done
description=$(field Description)
[ "$(wc -l <<<"$description")" -gt 3 ] || fail "the description has no long part"
[ "$(sed -n 2p <<<"$description" | sed 's/^ *//')" != "$(sed -n 1p <<<"$description")" ] ||
    fail "the description repeats its summary"

root="$work/root"
dpkg -x "$deb" "$root" || fail "dpkg -x cannot unpack the package"
for program in veltrano veltrano-cli veltrano-sim; do
    out=$("$root/usr/bin/$program" --version 2>&1)
    [ "$out" = "$program $version" ] || fail "$program --version says '$out'"
done

desktop-file-validate "$root/usr/share/applications/$app.desktop" || fail "desktop-file-validate"
appstreamcli validate --no-net --pedantic "$root/usr/share/metainfo/$app.metainfo.xml" ||
    fail "appstreamcli validate"
exec_name=$(sed -n 's/^Exec=\([^ ]*\).*/\1/p' "$root/usr/share/applications/$app.desktop")
[ -x "$root/usr/bin/$exec_name" ] || fail "the desktop entry starts '$exec_name', not installed"
grep -q "^Icon=$app\$" "$root/usr/share/applications/$app.desktop" ||
    fail "the desktop entry's icon is not $app"

for page in veltrano veltrano-cli veltrano-sim; do
    # groff's warnings (-ww) are the page's mistakes; the text must name the program.
    text=$(zcat "$root/usr/share/man/man1/$page.1.gz" | groff -man -Tutf8 -ww 2>"$work/groff.err")
    [ -s "$work/groff.err" ] && fail "$page.1: $(cat "$work/groff.err")"
    grep -q "$page" <<<"$text" || fail "$page.1 renders without its name"
done

if [ "$failures" -ne 0 ]; then
    echo "$failures check(s) failed on $(basename "$deb")" >&2
    exit 1
fi
echo "$(basename "$deb"): $(wc -l <<<"$contents") entries, all checks passed"
