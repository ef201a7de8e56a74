#!/bin/sh
# Soak test of the POS sales outbox: SOAK_SALES sales (default 10000) captured offline through the
# real merova-bridge and store, drained against the demo service with injected faults while the
# bridge is killed SOAK_KILLS times (default 24). Needs build/merova-bridge and
# build/bench/store/store_integrity. Not part of the test command.
set -e
here=$(cd "$(dirname "$0")/../.." && pwd)
cd "$here/web"
exec sh e2e/harness/with-keyring.sh npx vitest run --config vitest.soak.config.ts "$@"
