#!/usr/bin/env bash
# The main job on the shipped sample: for now the project round trip (save and reload a
# project with every record kind), until the console runner takes over.
set -euo pipefail
BUILD_DIR=${1:-build}
if [ -x "$BUILD_DIR/core/project_roundtrip" ]; then
  "$BUILD_DIR/core/project_roundtrip" "$BUILD_DIR/sample-project.xml"
else
  echo "Build finished; no sample runner is built yet."
fi
