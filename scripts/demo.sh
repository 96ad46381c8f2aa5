#!/usr/bin/env bash
# Set up the machine, build, and show what the commands do so far against a
# scratch configuration environment (nothing outside the scratch directory is
# read or written).
set -euo pipefail
. "$(dirname "$0")/setup.sh"
tq_install_packages
tq_build build -DTQ_SANITIZE=OFF

demo=$(mktemp -d)
trap 'rm -rf "$demo"' EXIT
mkdir -p "$demo/conf" "$demo/serverdir" "$demo/share" "$demo/tmp"
cat > "$demo/tav.conf" <<CONF
TAV_CONFDIR=$demo/conf
TAV_SERVERDIR=$demo/serverdir
TVQ_SHAREDIR=$demo/share
TAV_TMPDIR=$demo/tmp
TAV_ENABLE_KEP=n
CONF
export TAV_ENVDIR=$demo

echo
echo "Built: $TQ_TOP/build/jsend and $TQ_TOP/build/jlist"
echo "Configuration environment: $demo/tav.conf"
for prog in jsend jlist; do
  echo "\$ $prog"
  "$TQ_TOP/build/$prog" || echo "(exit status $?)"
done
