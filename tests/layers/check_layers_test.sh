#!/usr/bin/env bash
# The layer check passes on the source tree and names every upward include of a file that has them.
set -u
check="python3 $QV_SOURCE_DIR/tools/check-layers/check_layers.py"
fixture=$QV_SOURCE_DIR/tests/layers/fixture
$check "$QV_SOURCE_DIR" || { echo "FAIL: the source tree has upward includes"; exit 1; }
out=$($check "$fixture" skin/core skin/controls skin/markup) && { echo "FAIL: the fixture's upward includes passed"; exit 1; }
expected="skin/core/upward.cc:2: skin/core may not include <gtk/gtk.h>
skin/core/upward.cc:4: skin/core may not include \"skin/controls/label.h\" (layer skin/controls)
skin/controls/keys.cc:3: skin/controls may not include <gtk/gtk.h>"
[ "$out" = "$expected" ] || { printf 'FAIL: got\n%s\nexpected\n%s\n' "$out" "$expected"; exit 1; }
echo PASS
