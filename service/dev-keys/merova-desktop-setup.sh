#!/bin/sh
# Merova desktop stub installer (development only). It installs nothing: it records that it was
# started, with its arguments, so tests can see the updater launched a verified installer.
log="${MEROVA_STUB_INSTALLER_LOG:-${TMPDIR:-/tmp}/merova-stub-installer.log}"
printf '%s merova-stub-installer started: %s\n' "$(date -u +%Y-%m-%dT%H:%M:%SZ)" "$*" >> "$log"
exit 0
