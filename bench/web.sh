#!/usr/bin/env bash
# The browser build measured in headless Chromium (bench/web.mjs): navigation to an answering
# menu, frame times of autopilot runs at 1280x720, the compressed download. Builds the page first.
set -euo pipefail
cd "$(dirname "$0")/.."
JOBS=${JOBS:-$(nproc)} scripts/web --build-only >/dev/null
npm ci --prefix tests/web --no-audit --no-fund --loglevel=error >/dev/null
node bench/web.mjs
