#!/usr/bin/env bash
# Runs the end-to-end cases of the Linux edition inside a whole XFCE session (tests/e2e/linux/xfce/
# case_*.sh): ../run-all.sh with this folder's cases and session (see lib.sh here).
#
#   bash tests/e2e/linux/xfce/run-all.sh            every case
#   bash tests/e2e/linux/xfce/run-all.sh WORD ...   only the cases whose file name contains a word given
#
# Screenshots and logs are kept in out/e2e-linux-xfce/.
QM_E2E_SESSION=xfce exec bash "$(dirname "${BASH_SOURCE[0]}")/../run-all.sh" "$@"
