#!/usr/bin/env bash
# Builds the release a Windows user downloads, into dist/ (emptied first, so it is safe to run again):
#   <Project>-<version>-win64.zip, <Project>-<version>-win32.zip   the program, read-me and licence in
#                                                                 a folder of the project's name
#   <Project>-<version>-setup-x64.exe                             the installer (NSIS, amd64-unicode)
#   quillmark_<version>_amd64.deb                                 the Linux edition (CPack), lintian clean
#   SHA256SUMS                                                    for every other file of dist/
# Name, version and publisher come from the CMake project (the build's generated product.nsh).
# Two runs on the same commit write the same bytes: every time stamp is SOURCE_DATE_EPOCH, the time of
# the last commit (git log -1 --format=%ct) unless the caller sets it (scripts/source-date-epoch.sh).
# Build logs: out/logs/release-*.log.
#
#   bash scripts/release.sh       the whole release
#   bash scripts/release.sh deb   only the Debian package, put into dist/ beside what is there (SHA256SUMS
#                                 then covers whatever dist/ holds)
set -euo pipefail
exec </dev/null

part=${1:-all}
case "$part" in
    all | deb) ;;
    *) echo "release: unknown part '$part' (deb, or nothing for all)" >&2; exit 2 ;;
esac

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$root"

# The same commit gives the same bytes, wherever and whenever it is built: every time stamp written
# (the PE headers by the linker and strip, the archives, the installer's files, the package) is the
# commit's, SOURCE_DATE_EPOCH, and every file and folder is made with the same modes.
umask 022
SOURCE_DATE_EPOCH=$(bash scripts/source-date-epoch.sh) || { echo "release: no SOURCE_DATE_EPOCH" >&2; exit 2; }
export SOURCE_DATE_EPOCH

# A failed build must not leave an older release behind looking current.
dist=$root/dist
if [ "$part" = all ]; then rm -rf "$dist"; else rm -f "$dist"/quillmark_*_amd64.deb; fi

bash scripts/setup-debian.sh

logs=$root/out/logs
mkdir -p "$logs"

# quiet LOG COMMAND... : output to out/logs/LOG; on failure its last lines are shown.
quiet() {
    local log=$logs/$1
    shift
    "$@" >"$log" 2>&1 && return 0
    tail -n 40 "$log" >&2
    echo "release: failed, see $log" >&2
    return 1
}

# release_deb : the Linux edition, built in Release, packed by CPack, then checked by lintian.
release_deb() {
    echo "release: building the Linux edition"
    quiet release-configure-linux.log cmake --preset linux
    # What the package installs: the program, its documents and the GNOME Shell extension (made at build
    # time; the KWin script is written when CMake configures).
    quiet release-build-linux.log cmake --build --preset linux -j2 --target quillmark quillmark_docs \
        quillmark_gnome_extension
    local work
    work=$(mktemp -d)
    quiet release-cpack.log cpack --config build/linux/CPackConfig.cmake -B "$work" || { rm -rf "$work"; return 1; }
    mkdir -p "$dist"
    mv "$work"/*.deb "$dist/"
    rm -rf "$work"
    local deb
    deb=$(ls "$dist"/quillmark_*_amd64.deb)
    # lintian's own status counts (an error, or lintian unable to run), and so does every line it prints
    # but the one saying that it runs as root
    local log=$logs/release-lintian.log status=0
    lintian "$deb" >"$log.all" 2>&1 || status=$?
    grep -v 'running with root privileges' "$log.all" >"$log" || true
    rm -f "$log.all"
    if [ "$status" -ne 0 ] || [ -s "$log" ]; then
        echo "release: lintian findings on $deb (lintian exit status $status):" >&2
        cat "$log" >&2
        return 1
    fi
    echo "release: $deb ($(stat -c %s "$deb") bytes, lintian clean)"
}

# write_checksums : SHA256SUMS over every other file that dist/ holds now.
write_checksums() {
    (cd "$dist" && find . -maxdepth 1 -type f ! -name SHA256SUMS ! -name SHA256SUMS.new -printf '%f\0' | LC_ALL=C sort -z |
        xargs -0 -r sha256sum -- >SHA256SUMS.new && mv SHA256SUMS.new SHA256SUMS)
}

if [ "$part" = deb ]; then
    release_deb
    write_checksums
    exit
fi

for preset in win64 win32; do
    echo "release: building $preset"
    quiet "release-configure-$preset.log" cmake --preset "$preset"
    quiet "release-build-$preset.log" cmake --build --preset "$preset" --target quillmark
done

product_nsh=$root/build/win64/generated/product.nsh
# product_value NAME : the value of one !define of product.nsh.
product_value() {
    sed -n "s/^!define $1 \"\{0,1\}\([^\"]*\)\"\{0,1\}\$/\1/p" "$product_nsh"
}
project=$(product_value QM_PROJECT_NAME)
version=$(product_value QM_VERSION)
exe_name=$(product_value QM_EXE_NAME)
[ -n "$project" ] && [ -n "$version" ] && [ -n "$exe_name" ] || {
    echo "release: $product_nsh lacks the project's name, version or executable" >&2
    exit 1
}

readme_name='はじめにお読みください.txt'
readme_en_name='ReadMe.txt'
# windows_text SOURCE TARGET : UTF-8 with a byte-order mark (Notepad reads it on any locale) and CR LF.
windows_text() {
    { printf '\xef\xbb\xbf'; sed -e "s/@VERSION@/$version/g" -e 's/\r$//' -e 's/$/\r/' "$1"; } >"$2"
}

stage=$root/build/release
rm -rf "$stage"
declare -A triplet=([win64]=x86_64-w64-mingw32 [win32]=i686-w64-mingw32)
for preset in win64 win32; do
    mkdir -p "$stage/$preset"
    cp "build/$preset/backends/win32/$exe_name" "$stage/$preset/$exe_name"
    # strip writes the PE header afresh, with SOURCE_DATE_EPOCH as its time stamp
    "${triplet[$preset]}-strip" --strip-all "$stage/$preset/$exe_name"
    windows_text "release/$readme_name" "$stage/$preset/$readme_name"
    windows_text "release/$readme_en_name" "$stage/$preset/$readme_en_name"
    windows_text LICENSE "$stage/$preset/LICENSE.txt"
done

# Whatever is staged carries the commit's time: the installer stores each file's time.
find "$stage" -exec touch -h -d "@$SOURCE_DATE_EPOCH" {} +

mkdir -p "$dist"
for preset in win64 win32; do
    python3 release/make_zip.py "$dist/$project-$version-$preset.zip" "$project" "$SOURCE_DATE_EPOCH" \
        "$stage/$preset/$exe_name" "$stage/$preset/$readme_name" "$stage/$preset/$readme_en_name" \
        "$stage/$preset/LICENSE.txt"
done

echo "release: building the installer"
quiet release-makensis.log makensis -V3 -INPUTCHARSET UTF8 \
    "-DQM_PRODUCT_NSH=$product_nsh" "-DQM_STAGE=$stage/win64" \
    "-DQM_OUTFILE=$dist/$project-$version-setup-x64.exe" release/quillmark.nsi

release_deb

write_checksums

echo "release: $dist"
(cd "$dist" && for f in *; do printf '  %10d  %s\n' "$(stat -c %s "$f")" "$f"; done)
