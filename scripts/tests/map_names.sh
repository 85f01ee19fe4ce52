#!/usr/bin/env bash
# Every code name the map of the system gives (a name in backticks in docs/architecture.md) is
# in the tree, so the map cannot point a newcomer at something renamed or removed.
# A span with a blank in it is a phrase or a statement, not a name. A path that starts at one of
# the tree's top folders must exist; a bare source file name (`ServerGrants.h`) must be a file
# somewhere in the tree; other paths (`var/home`, `~/.config/...`) are the running program's.
# Any other name (`TsrADO`, `ado::ServerGrants`, `run.step()`, `ScratchDbSuite<T>`,
# `TELVAR_UNITY`) must be a word of the code of some source (comments left out), build or
# script file: a qualified name is checked by its last part, a call by what comes before its
# parenthesis.
# Usage: map_names.sh [markdown files...] (default docs/architecture.md).
set -uo pipefail
export LC_ALL=C
ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
cd "$ROOT" || exit 2
[ $# -gt 0 ] || set -- docs/architecture.md
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

folders=(lib main tests installer bench cmake scripts)
# Words of C and C++ sources count outside their comments, so a name only a comment still
# mentions is no longer there.
find "${folders[@]}" -type f \( -name '*.h' -o -name '*.cpp' -o -name '*.c' \) -print0 >"$work/sources"
find "${folders[@]}" -type f \( -name '*.in' -o -name '*.cmake' -o -name '*.txt' -o -name '*.sh' -o -name '*.sql' \
    -o -name '*.qrc' -o -path 'scripts/*' \) -print0 >"$work/files"
{
    xargs -0 cat <"$work/sources" |
        perl -0777 -pe 's{("(?:\\.|[^"\\\n])*"|\x27(?:\\.|[^\x27\\\n])*\x27)|/\*.*?\*/|//[^\n]*}{defined $1 ? $1 : " "}gse'
    cat CMakeLists.txt
    xargs -0 cat <"$work/files"
} | grep -oE '[A-Za-z_][A-Za-z0-9_]*' | sort -u >"$work/words"
find "${folders[@]}" -type f -printf '%f\n' | sort -u >"$work/basenames"
find . -path ./build -prune -o -path ./.git -prune -o -print | sed 's|^\./||' >"$work/paths"

status=0
for doc in "$@"; do
    # Fenced blocks are pictures, not names.
    awk '/^```/ { fenced = !fenced; next } !fenced' "$doc" | grep -oE '`[^`]+`' | tr -d '`' | grep -v '[[:space:]]' |
        sort -u >"$work/spans"
    dir=$(dirname "$doc")
    awk -v doc="$doc" -v dir="$dir" -v words="$work/words" -v bases="$work/basenames" -v paths="$work/paths" '
        BEGIN {
            while ((getline w < words) > 0) word[w] = 1
            while ((getline b < bases) > 0) base[b] = 1
            while ((getline p < paths) > 0) path[p] = 1
            top = "^(lib|main|tests|installer|bench|cmake|scripts|docs|\\.ci)(/|$)"
            bad = 0
        }
        {
            span = $0; name = span
            sub(/[(<\[].*$/, "", name)
            if (name == "") next
            if (name ~ /\//) {
                sub(/\/$/, "", name)
                if (name ~ /[*?]/) next
                # A folder note names its own files from its folder.
                if (dir != "docs" && (dir "/" name) in path) next
                if (name !~ top) next
                if (!(name in path)) { print doc ": no such path: " span; bad = 1 }
            } else if (name ~ /\.(h|cpp|c|cmake|sh|sql|qrc|md)$/) {
                if (!(name in base) && !(name in path) && !((dir "/" name) in path)) { print doc ": no such file: " span; bad = 1 }
            } else if (name ~ /^~?[A-Za-z_][A-Za-z0-9_]*((::|\.)[A-Za-z_][A-Za-z0-9_]*)*$/) {
                n = split(name, part, /::|\./); last = part[n]; sub(/^~/, "", last)
                if (!(last in word)) { print doc ": no such name in the tree: " span; bad = 1 }
            }
        }
        END { exit bad }' "$work/spans" || status=1
done
exit $status
