#!/usr/bin/env bash
# Installs what is needed, builds everything with sanitizers and runs every
# test layer against real components started privately for this run.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"
scripts/deps.sh
scripts/build.sh build -DCMAKE_BUILD_TYPE=Debug -DMEROVA_SANITIZE=ON -DMEROVA_AUTOMATION=ON
# The session gets a private HOME; built Windows libraries stay cached in
# the real one.
export MEROVA_CACHE="${MEROVA_CACHE:-$HOME/.cache/merova}"
# One private session bus for the whole run: the keyring lives on it.
exec dbus-run-session -- bash scripts/test-session.sh
