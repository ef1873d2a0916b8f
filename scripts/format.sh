#!/bin/sh
# Formats every C++ source of the tree with the house style in .clang-format.
set -eu
cd "$(dirname "$0")/.."
git ls-files -z -- '*.cpp' '*.h' | xargs -0 clang-format -i
