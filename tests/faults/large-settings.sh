#!/usr/bin/env bash
# Settings files near the 16 MiB that the reader accepts (500,000 keys; one array of 5 million
# short strings; exactly 16 MiB): each is read at start, written back by that start within what
# the reader accepts, and read again by the next start, with every value still there and nothing
# moved aside.
#   large-settings.sh KVIP_AI   (inside the desktop fixture)
set -uo pipefail
kvip=$1
source "$(dirname "$0")/faults-lib.sh"
source "$(dirname "$0")/settings-files.sh"

# What the user had, in a form to compare: the values' keys and the ignore list's length.
summary() {
  jq -c '[(.values | keys | length), (.values.ignoredBundleIDs.stringArray // [] | length)]' "$1"
}

for shape in keys strings exact; do
  echo "== $shape"
  rm -rf "$settings_dir"
  mkdir -p "$settings_dir"
  make_settings_file "$shape" "$settings"
  cp "$settings" "$work/original"
  inode=$(stat -c %i "$settings")

  start_kvip "$work/$shape.log"
  wait_ready 240
  # Every start writes its settings back: the file is replaced, a new one in its place.
  wait_until 240 sh -c "[ \"\$(stat -c %i '$settings')\" != '$inode' ]" ||
    fail "$shape: the start did not write the settings back"
  stop_kvip
  size=$(stat -c %s "$settings")
  [ "$size" -le "$settings_limit" ] || fail "$shape: written as $size bytes, more than is read"
  [ "$(log_lines "kunne ikke gemme")" -eq 0 ] || fail "$shape: the save failed"
  [ "$(summary "$settings")" = "$(summary "$work/original")" ] ||
    fail "$shape: written with other values: $(summary "$settings"), not $(summary "$work/original")"
  if [ "$shape" = exact ]; then
    cmp -s "$settings" "$work/original" || fail "$shape: the program's own form was not kept"
  fi

  start_kvip "$work/$shape-again.log"
  wait_ready 240
  stop_kvip
  asides=("$settings".corrupt-*)
  [ ! -e "${asides[0]}" ] || fail "$shape: moved aside: ${asides[*]}"
  [ "$(log_lines "indstillingsfilen")" -eq 0 ] || fail "$shape: the second start complained"
  [ "$(summary "$settings")" = "$(summary "$work/original")" ] || fail "$shape: values lost"
done
echo "every large file read, written back and read again"
