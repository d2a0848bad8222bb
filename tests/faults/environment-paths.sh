#!/usr/bin/env bash
# Paths from the environment follow the XDG rules, all alike: with a relative XDG_CONFIG_HOME
# (ignored, as the rules say) the settings file and the autostart entry of the first start both
# go under ~/.config, and nothing is made in the current folder.
#   environment-paths.sh KVIP_AI   (inside the desktop fixture)
set -uo pipefail
kvip=$(realpath "$1")
source "$(dirname "$0")/faults-lib.sh"

config=$HOME/.config
rm -rf "$config/kvip-ai" "$config/autostart"
mkdir -p "$work/current"
cd "$work/current" || exit 1
export XDG_CONFIG_HOME=relative-config

start_kvip "$work/kvip.log"
wait_ready
# The first start writes its settings and switches "Start ved login" on.
wait_until 20 test -f "$config/kvip-ai/settings.json" || fail "no settings file in $config/kvip-ai"
wait_until 20 test -f "$config/autostart/dk.kvip.KvipAI.desktop" ||
  fail "no autostart entry in $config/autostart"
stop_kvip
made=$(ls -A "$work/current")
[ -z "$made" ] || fail "made in the current folder: $made"
echo "settings and autostart entry both under $config"
