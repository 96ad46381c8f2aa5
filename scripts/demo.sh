#!/usr/bin/env bash
# Set up the machine, build, and show what the commands do so far.
set -euo pipefail
. "$(dirname "$0")/setup.sh"
tq_install_packages
tq_build build -DTQ_SANITIZE=OFF
echo
echo "Built: $TQ_TOP/build/jsend and $TQ_TOP/build/jlist"
for prog in jsend jlist; do
  echo "\$ $prog"
  "$TQ_TOP/build/$prog" || echo "(exit status $?)"
done
