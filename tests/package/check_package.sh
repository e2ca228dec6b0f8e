#!/usr/bin/env bash
# Builds the Debian package from a finished build and checks it as a user's system would meet
# it: what it installs, its control fields, the desktop entry and software-centre metadata as
# the freedesktop validators see them, the recordings' types as a desktop finds them, the man
# pages as man renders them, the programs, unpacked into a scratch root, telling their version,
# the field station's systemd service as systemd-analyze judges it, and the whole as lintian
# judges it.
# Usage: check_package.sh BUILD_DIR VERSION [CPACK]
# The samples the recordings' types are checked on are beside the sources.
samples=$(cd "$(dirname "$0")/../../resources/samples" && pwd)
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
          usr/share/mime/packages/veltrano.xml
          usr/share/doc/veltrano/copyright usr/share/doc/veltrano/changelog.gz
          "lib/systemd/system/veltrano-station@.service" etc/veltrano/station-example.conf)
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
    libqt6webenginecore6-bin libqt6sql6-sqlite fonts-liberation; do
    grep -qE "(^|, )$package( |,|$)" <<<"$depends" || fail "Depends lacks $package: $depends"
done
# Each once: a package named twice is a mistake lintian does not see.
twice=$(tr ',' '\n' <<<"$depends" | sed 's/^ *//; s/ .*//' | sort | uniq -d)
[ -z "$twice" ] || fail "Depends names $twice more than once: $depends"
# A headless machine running veltrano-cli needs no desktop secret store.
if grep -qE 'keyring|kwallet' <<<"$(field Depends) $(field Recommends)"; then
    fail "a secret store is required or recommended: $(field Recommends)"
fi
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

grep -qE '^MimeType=.*application/x-veltrano-binr2;' "$root/usr/share/applications/$app.desktop" ||
    fail "the desktop entry does not open BINR2 recordings"
# The types as a desktop finds them: the package's MIME database, built as its trigger does, in
# front of the system's, asked through GIO what each file is.
mkdir -p "$work/data/mime/packages"
cp "$root/usr/share/mime/packages/veltrano.xml" "$work/data/mime/packages/"
# It notes on stderr that the scratch folder is not where desktops look; only a failure counts.
if update-mime-database "$work/data/mime" 2>"$work/mime.err"; then
    cp "$samples/demo.b2" "$samples/demo.dat" "$samples/demo_nmea.nme" "$work/"
    printf 'name,value\n1,2\n' >"$work/table.dat"
    head -c 4096 /dev/zero >"$work/zeros.dat"
    printf '\020 not a frame' >"$work/dle.dat"
    while read -r file type; do
        got=$(GIO_USE_VFS=local XDG_DATA_HOME="$work/data" XDG_DATA_DIRS="$work/data:/usr/share" \
            gio info -a standard::content-type "$work/$file" | sed -n 's/.*content-type: //p')
        [ "$got" = "$type" ] || fail "$file is $got to a desktop, not $type"
    done <<'TYPES'
demo.b2 application/x-veltrano-binr2
demo.dat application/x-veltrano-binr
demo_nmea.nme application/x-veltrano-nmea
table.dat text/plain
zeros.dat application/octet-stream
dle.dat application/octet-stream
TYPES
else
    fail "update-mime-database rejects veltrano.xml: $(cat "$work/mime.err")"
fi

# The field station's service as systemd reads it. verify wants the command and the page its
# Documentation= names to exist, so it checks a copy that starts the unpacked program, with the
# unpacked pages on MANPATH; it reports a mistyped key or value on stderr but exits 0 all the
# same, so any output is a failure.
unit="$root/lib/systemd/system/veltrano-station@.service"
mkdir -p "$work/units"
sed "s|^ExecStart=/usr/bin/|ExecStart=$root/usr/bin/|" "$unit" >"$work/units/veltrano-station@.service"
grep -q "^ExecStart=$root/usr/bin/veltrano-cli station " "$work/units/veltrano-station@.service" ||
    fail "the service does not start veltrano-cli station from /usr/bin"
if ! MANPATH="$root/usr/share/man" systemd-analyze verify --man=yes \
    "$work/units/veltrano-station@north.service" >"$work/verify.log" 2>&1 ||
    [ -s "$work/verify.log" ]; then
    fail "systemd-analyze verify: $(cat "$work/verify.log")"
fi
# Its hardening, as systemd scores it (0 best, 10 worst); 2.0 when written.
exposure=$(MANPATH="$root/usr/share/man" systemd-analyze security --offline=yes \
    "$work/units/veltrano-station@north.service" 2>&1 |
    sed -n 's/.*Overall exposure level for [^:]*: \([0-9.]*\).*/\1/p')
if [ -z "$exposure" ] || ! awk -v e="$exposure" 'BEGIN { exit !(e <= 3.0) }'; then
    fail "the service's exposure is '${exposure:-not given}', above 3.0"
fi
# No shell reads the station's options: systemd splits them itself.
grep -qE '^ExecStart=.*(/bin/sh|bash| -c )' "$unit" && fail "the service starts a shell"
for key in User=veltrano SupplementaryGroups=dialout StateDirectory=veltrano/%i \
    Restart=on-failure NoNewPrivileges=yes ProtectSystem=strict ProtectHome=yes PrivateTmp=yes \
    EnvironmentFile=/etc/veltrano/station-%i.conf; do
    grep -qx "$key" "$unit" || fail "the service lacks $key"
done
# The example is a conffile, so an edited one survives an upgrade; the service's user is made
# by the postinst, which therefore needs adduser.
dpkg-deb -e "$deb" "$work/control"
grep -qx /etc/veltrano/station-example.conf "$work/control/conffiles" 2>/dev/null ||
    fail "station-example.conf is not a conffile"
grep -q 'adduser --system' "$work/control/postinst" 2>/dev/null ||
    fail "the postinst does not create the service's user"
grep -qE '(^|, )adduser( |,|$)' <<<"$depends" || fail "Depends lacks adduser: $depends"
for variable in DEVICE OPTIONS; do
    grep -q "^$variable=" "$root/etc/veltrano/station-example.conf" ||
        fail "station-example.conf sets no $variable"
done

for page in veltrano veltrano-cli veltrano-sim; do
    # groff's warnings (-ww) are the page's mistakes; the text must name the program.
    text=$(zcat "$root/usr/share/man/man1/$page.1.gz" | groff -man -Tutf8 -ww 2>"$work/groff.err")
    [ -s "$work/groff.err" ] && fail "$page.1: $(cat "$work/groff.err")"
    grep -q "$page" <<<"$text" || fail "$page.1 renders without its name"
done

# lintian as Debian's archive would run it, information included, with nothing let through: a
# tag that must stay goes in the package as a lintian override, with its reason. One exception:
# a "misspelt" word lintian reads in a binary that our sources never write is a chance run of
# machine-code bytes (it reads "ment" in the simulator's code), not a text of ours.
sources="$(cd "$(dirname "$0")/../.." && pwd)"
lintian --display-info --tag-display-limit 0 "$deb" >"$work/lintian.log" 2>&1 || true
findings=0
while IFS= read -r line; do
    [[ "$line" =~ ^[EWI]:\  ]] || continue
    if [[ "$line" =~ spelling-error-in-binary\ ([A-Za-z]+)\  ]] &&
        ! grep -rqiw -- "${BASH_REMATCH[1]}" "$sources/src" "$sources/tools"; then
        continue
    fi
    echo "$line" >&2
    findings=$((findings + 1))
done <"$work/lintian.log"
if [ "$findings" -ne 0 ] || grep -q "^E: .*lintian" "$work/lintian.log"; then
    fail "lintian"
fi

if [ "$failures" -ne 0 ]; then
    echo "$failures check(s) failed on $(basename "$deb")" >&2
    exit 1
fi
echo "$(basename "$deb"): $(wc -l <<<"$contents") entries, all checks passed"
