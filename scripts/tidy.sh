#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2004-2026 Korvex Software
# SPDX-License-Identifier: GPL-3.0-or-later
# Runs clang-tidy with the checks of .clang-tidy over the project's tracked .cpp files and the
# project's headers they include, using the compile commands of a build folder; prints each warning
# once and fails when there are any. Not part of scripts/test.sh: it takes several minutes.
#   scripts/tidy.sh [--fix] [build folder]     default build-test/, configured and built if needed
# --fix lets clang-tidy apply its fixes in place (one file at a time, since headers are shared);
# format the changed files afterwards. CLANG_TIDY may name another clang-tidy binary.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
fix=()
if [ "${1:-}" = "--fix" ]; then
    fix=(--fix)
    shift
fi
dir=${1:-build-test}
clang_tidy=${CLANG_TIDY:-clang-tidy}
command -v "$clang_tidy" >/dev/null || { echo "$clang_tidy is missing (Debian: clang-tidy)" >&2; exit 1; }

# The sources include files that the build generates (moc output), so the folder must be built.
if [ ! -f "$dir/compile_commands.json" ]; then
    [ "$dir" = build-test ] || { echo "$dir/compile_commands.json is missing: configure and build $dir" >&2; exit 1; }
    cmake --preset test >/dev/null
    cmake --build --preset test
fi

# The picture taker is built only on demand, but clang-tidy needs its moc output too.
cmake --build "$dir" --target pw_take_pictures_autogen >/dev/null

# Tracked sources that the build folder compiles; the folder's own generated files stay out.
files=()
while IFS= read -r -d '' file; do
    if grep -qF "\"$root/$file\"" "$dir/compile_commands.json"; then
        files+=("$file")
    else
        echo "not in $dir/compile_commands.json, skipped: $file" >&2
    fi
done < <(git ls-files -z -- '*.cpp')

# Warnings in the project's own headers, not in Qt's or in the build folder's.
header_dirs=$(git ls-files -- '*.h' | xargs -n 1 dirname | sort -u | grep -v '^\.$' | paste -sd '|')
header_filter="^$root/(($header_dirs)/)?[^/]+\\.h\$"

# The build compiles with GCC and -Werror; clang's own view of -Wall -Wextra is reported, not fatal.
args=(-p "$dir" --quiet --header-filter="$header_filter" --extra-arg=-Wno-error
      --extra-arg=-Wno-unknown-warning-option "${fix[@]}")
jobs=$(nproc)
[ ${#fix[@]} -eq 0 ] || jobs=1
out=$(mktemp -d "${TMPDIR:-/tmp}/tidy.XXXXXX")
trap 'rm -rf "$out"' EXIT
# One report file per source, so that parallel runs do not mix their lines.
for file in "${files[@]}"; do
    while [ "$(jobs -rp | wc -l)" -ge "$jobs" ]; do
        wait -n || true
    done
    "$clang_tidy" "${args[@]}" "$file" >"$out/${file//\//_}.out" 2>"$out/${file//\//_}.err" &
done
wait || true

# What clang-tidy itself could not do (a file that does not compile, say) goes to stderr.
cat "$out"/*.err | grep -vE '^[0-9]+ warnings? (and [0-9]+ errors? )?generated\.$' >&2 || true
# A header's warning comes once for every file that includes it.
diagnostic='^/[^ ]+:[0-9]+:[0-9]+: (warning|error|fatal error): '
warnings=$(cat "$out"/*.out | { grep -E "$diagnostic" || true; } | sed "s|^$root/||" | sort -u \
    | sort -t: -k1,1 -k2,2n -k3,3n)
count=$(grep -c . <<<"$warnings" || true)
if [ "$count" = 0 ]; then
    echo "clang-tidy: no warnings in ${#files[@]} files and the headers they include"
elif [ ${#fix[@]} -gt 0 ]; then
    echo "$warnings"
    echo "clang-tidy: $count warnings in ${#files[@]} files and the headers they include, fixed where" \
        "clang-tidy knows how; run again without --fix to see what is left" >&2
else
    echo "$warnings"
    echo "clang-tidy: $count warnings in ${#files[@]} files and the headers they include" >&2
    exit 1
fi
