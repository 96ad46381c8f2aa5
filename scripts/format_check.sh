#!/usr/bin/env bash
# Fails when a C++ file of the tree differs from .clang-format, and names it.
# scripts/test.sh runs it; `clang-format -i FILE` mends a file it names.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
cd "$top"
if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  files=$(git ls-files '*.cpp' '*.h')
else
  files=$(find base batch cmd kernel tests bench fuzz -name '*.cpp' -o -name '*.h')
fi
drift=$(printf '%s\n' $files | xargs -P "$(nproc)" -n 20 clang-format --dry-run 2>&1 | sed -n 's/^\([^:]*\):[0-9]*:[0-9]*: warning:.*/\1/p' | sort -u)
if [ -n "$drift" ]; then
  echo "These files differ from .clang-format (clang-format -i FILE):"
  printf '  %s\n' $drift
  exit 1
fi
echo "format: $(printf '%s\n' $files | wc -l) files as .clang-format has them"
