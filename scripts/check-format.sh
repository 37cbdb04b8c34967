#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2004-2026 Korvex Software
# SPDX-License-Identifier: GPL-3.0-or-later
# Checks that every tracked C++ file is formatted as .clang-format says, without changing any file.
# Prints the files that differ and fails when there are any; `clang-format -i <file>` formats one.
#   scripts/check-format.sh [file...]     all tracked *.cpp and *.h files when none are named
# CLANG_FORMAT may name another clang-format binary (the style is checked with version 14).
set -euo pipefail
cd "$(dirname "$0")/.."
clang_format=${CLANG_FORMAT:-clang-format}
command -v "$clang_format" >/dev/null || { echo "$clang_format is missing (Debian: clang-format)" >&2; exit 1; }

if [ $# -gt 0 ]; then
    files=("$@")
else
    files=()
    while IFS= read -r -d '' file; do
        [ -e "$file" ] && files+=("$file") # deleted in the work tree but not yet in the index
    done < <(git ls-files -z -- '*.cpp' '*.h')
fi

unformatted=()
for file in "${files[@]}"; do
    if ! report=$("$clang_format" --dry-run --Werror "$file" 2>&1); then
        # Anything but a formatting difference (a style option this version does not know, a file
        # that cannot be read) is an error of the check itself, not of the file.
        if ! grep -q '^[^ ]*: error: code should be clang-formatted \[-Wclang-format-violations\]$' <<<"$report"; then
            echo "clang-format failed on $file:" >&2
            echo "$report" >&2
            exit 2
        fi
        unformatted+=("$file")
    fi
done

if [ ${#unformatted[@]} -gt 0 ]; then
    echo "${#unformatted[@]} of ${#files[@]} files differ from .clang-format:" >&2
    printf '  %s\n' "${unformatted[@]}" >&2
    echo "Format them with: clang-format -i <file>..." >&2
    exit 1
fi
echo "All ${#files[@]} files are formatted."
