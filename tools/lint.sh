#!/usr/bin/env bash
# The tree's lint, run by the test command: shellcheck on every shell
# script, pyflakes on the Python, the C++ laid out as .clang-format says
# (hand-laid tables sit between "clang-format off" and "on"), and the
# layout .editorconfig describes (LF line ends, a final newline, no
# trailing blanks, no tabs) on every source file, and no copy of a game
# constant as a bare number in the bot and the soak (tools/lint_numbers.py,
# its exceptions in tools/lint_numbers.allow).  Prints what is wrong
# and fails; silent when all is clean.  `clang-format -i FILE` lays a
# file out.
set -euo pipefail
cd "$(dirname "$0")/.."

status=0
mapfile -t shells < <({ git ls-files '*.sh'; echo .ci/run; echo tools/desktop/voreva-pellu.in; } | sort -u)
shellcheck -s bash "${shells[@]}" || status=1

mapfile -t pythons < <(git ls-files '*.py')
if [ ${#pythons[@]} -gt 0 ]; then
    pyflakes3 "${pythons[@]}" || status=1
fi

python3 tools/lint_numbers.py || status=1

mapfile -t cpps < <(git ls-files '*.cpp' '*.h')
for f in "${cpps[@]}"; do
    if ! clang-format --dry-run -Werror "$f" 2>/dev/null; then
        echo "$f:$(clang-format "$f" | diff "$f" - | head -1 | grep -o '^[0-9]*'): not laid out as .clang-format says (clang-format -i $f)"
        status=1
    fi
done

mapfile -t sources < <(git ls-files '*.cpp' '*.h' '*.sh' '*.py' '*.js' '*.html' '*.css' '*.txt' '*.in' \
                       '*.seq.txt' 'CMakeLists.txt' '.ci/run' '.clang-format' '.editorconfig')
for f in "${sources[@]}"; do
    [ -f "$f" ] || continue
    if grep -q $'\r' "$f"; then echo "$f: carriage returns"; status=1; fi
    if [[ $f != *.6.in ]] && grep -q $'\t' "$f"; then echo "$f:$(grep -n $'\t' "$f" | head -1 | cut -d: -f1): a tab"; status=1; fi
    if grep -qn '[[:blank:]]$' "$f"; then echo "$f:$(grep -n '[[:blank:]]$' "$f" | head -1 | cut -d: -f1): trailing blanks"; status=1; fi
    if [ -s "$f" ] && [ "$(tail -c1 "$f" | od -An -c | tr -d ' ')" != '\n' ]; then echo "$f: no final newline"; status=1; fi
done
exit $status
