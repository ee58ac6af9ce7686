#!/usr/bin/env bash
# The main job on the shipped sample: for now the project round trip (save a project with
# every record kind, load it back, save again, compare), until the console runner takes over.
set -euo pipefail
BUILD_DIR=${1:-build}
out="$BUILD_DIR/sample-project.xml"
"$BUILD_DIR/tools/project_roundtrip" "$out"
