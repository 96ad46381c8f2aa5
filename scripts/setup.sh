#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need (only the missing
# ones), through sudo when not root, and configures and builds a tree.
# Sourced by demo.sh, test.sh, fuzz.sh and install_test.sh.
set -euo pipefail

TQ_PACKAGES=(
  g++ cmake ninja-build pkg-config clang clang-format libclang-rt-14-dev
  libtirpc-dev nettle-dev libcjson-dev libjson-c-dev libyaml-dev libxml2-dev
  libcurl4-openssl-dev zlib1g-dev libkrb5-3 libkrb5-dev
  libssl-dev # the tests' HTTPS stand-in, and the reference of the cipher tests
  googletest libgtest-dev libgmock-dev libbenchmark-dev python3
  dpkg-dev file krb5-kdc krb5-admin-server krb5-user
  valgrind # the shared test main is tried under it
)

tq_install_packages() {
  local missing=()
  for p in "${TQ_PACKAGES[@]}"; do
    dpkg -s "$p" >/dev/null 2>&1 || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  local sudo=""
  [ "$(id -u)" -ne 0 ] && sudo="sudo"
  echo "installing: ${missing[*]}"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
}

# tq_configure DIR [cmake options...]: configures DIR, warnings as errors.
tq_configure() {
  local dir=$1
  shift
  cmake -S "$TQ_TOP" -B "$TQ_TOP/$dir" -G Ninja -DTQ_WERROR=ON "$@" >/dev/null
}

# tq_build DIR [cmake options...]: configures and builds everything into DIR.
tq_build() {
  tq_configure "$@"
  cmake --build "$TQ_TOP/$1" -j "$(nproc)"
}

TQ_TOP=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
