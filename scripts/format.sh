#!/usr/bin/env bash
# Formats every C++ file of the project with the committed .clang-format; with
# --check, changes nothing and fails when a file differs from its formatted form.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh clang-format
mapfile -t files < <(git ls-files '*.cpp' '*.h')
if [[ "${1:-}" == "--check" ]]; then
  clang-format --dry-run --Werror "${files[@]}"
else
  clang-format -i "${files[@]}"
fi
