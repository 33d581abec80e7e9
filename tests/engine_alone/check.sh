#!/usr/bin/env bash
# Runs the engine-alone program and reads its symbols: it must play, and carry nothing of the window
# model (the files that make windows, controls, menus, dialogs and drawing).
set -u
program=$1 nm=${2:-nm}
"$program" || { echo "the engine alone did not play"; exit 1; }
window_model='plat::(Window|Control|Application|MenuBar|Menu|DialogPort|Graphics|Timer)::|plat::(app|dialogs)\(\)'
found=$("$nm" -C "$program" | grep -E " [TtWw] " | grep -E "$window_model" | head -n 5)
if [ -n "$found" ]; then
  echo "the engine alone links the window model:"
  echo "$found"
  exit 1
fi
