#!/usr/bin/env bash
# The tree's lint, run by the test command: shellcheck on every shell
# script, pyflakes on the Python, and the layout .editorconfig describes
# (LF line ends, a final newline, no trailing blanks, no tabs) on every
# source file.  Prints what is wrong and fails; silent when all is clean.
set -euo pipefail
cd "$(dirname "$0")/.."

status=0
mapfile -t shells < <({ git ls-files '*.sh'; echo .ci/run; echo tools/desktop/voreva-pellu.in; } | sort -u)
shellcheck -s bash "${shells[@]}" || status=1

mapfile -t pythons < <(git ls-files '*.py')
if [ ${#pythons[@]} -gt 0 ]; then
    pyflakes3 "${pythons[@]}" || status=1
fi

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
