#!/usr/bin/env bash
# ESLint (from the npm registry, kept in a cache folder) over both forms of the GNOME Shell extension
# as the build writes them. Prints "N passed, M failed" last (one check per form).
set -uo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
root=$(cd "$here/../.." && pwd)
extensions=${1:-$root/build/linux/backends/linux/helper/gnome/share/gnome-shell/extensions}
cache=${QM_ESLINT_DIR:-${XDG_CACHE_HOME:-$HOME/.cache}/quillmark-eslint}
version=8.57.0
if [ ! -x "$cache/node_modules/.bin/eslint" ]; then
    mkdir -p "$cache"
    (cd "$cache" && npm install --no-audit --no-fund --silent "eslint@$version") >"$cache/install.log" 2>&1 || {
        echo "FAIL: eslint $version installs from the npm registry"; tail -n 20 "$cache/install.log"
        echo "0 passed, 1 failed"; exit 1
    }
fi
passed=0 failed=0
for form in "$extensions"/*/extension.js; do
    # The imports.* form is a script with the global imports; the other an ES module.
    case "$form" in
        */quillmark-legacy@*) kind=(--global imports) ;;
        *) kind=(--parser-options sourceType:module) ;;
    esac
    if out=$("$cache/node_modules/.bin/eslint" --no-eslintrc -c "$here/gnome_extension.eslintrc.json" "${kind[@]}" "$form" 2>&1); then
        passed=$((passed + 1)); echo "PASS: eslint: $(basename "$(dirname "$form")")"
    else
        failed=$((failed + 1)); echo "FAIL: eslint: $(basename "$(dirname "$form")")"; echo "$out" | sed 's/^/      /'
    fi
done
[ $((passed + failed)) -gt 0 ] || { echo "FAIL: no extension found under $extensions"; failed=1; }
echo "$passed passed, $failed failed"
[ "$failed" = 0 ]
