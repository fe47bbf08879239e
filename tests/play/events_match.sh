#!/bin/sh
# Plays a runner script and compares the analytics events it sent, by name and in order, with a list.
# usage: events_match.sh GAME DATA_DIR SCRIPT EVENTS [fresh]   (fresh empties the data folder first)
game=$1 data=$2 script=$3 events=$4
[ "$5" = fresh ] && rm -rf "$data"
mkdir -p "$data"
"$game" --headless --size 540x960 --analytics-log --script "$script" --data-dir "$data" 2>"$data.log" || {
    grep -v '^\[info\]' "$data.log"
    exit 1
}
sed -n 's/.*analytics: .*"name":"\([^"]*\)".*/\1/p' "$data.log" | diff "$events" -
