# Large settings files that the program must read, write back and read again, each near the
# 16 MiB that the reader accepts. Sourced by the fault scripts and by bench/settings.
#   make_settings_file SHAPE PATH
#     keys     500,000 keys under "values", just under 16 MiB, written by hand (with spaces)
#     strings  one array of 5,000,000 short strings ("ignoredBundleIDs"), just under 16 MiB
#     empties  as many empty strings there as 16 MiB holds (5.6 million)
#     exact    exactly 16 MiB, in the program's own compact form (so written back unchanged)
#     small    a few values: the everyday file, for the baseline
# Every shape has been through a first run (so no window opens) and has an empty action list.

settings_limit=$((16 * 1024 * 1024))

make_settings_file() {
  local shape=$1 path=$2
  local head='{"version": 1, "values": {"initialized": {"bool": true}, "actions": {"data": "[]"}'
  case "$shape" in
  keys)
    awk -v head="$head" -v limit=$((settings_limit - 4096)) -v count=500000 'BEGIN {
      # Each entry is `, "<key>": {"bool": true}`: 20 bytes around a key that fills the budget.
      keylength = int((limit - length(head) - 2) / count) - 20
      pad = sprintf("%*s", keylength - 8, ""); gsub(/ /, "x", pad)
      printf "%s", head
      for (i = 0; i < count; i++) printf ", \"k%07d%s\": {\"bool\": %s}", i, pad, (i % 2 ? "true" : "false")
      printf "}}"
    }' >"$path"
    ;;
  strings)
    awk -v head="$head" -v limit=$((settings_limit - 4096)) -v count=5000000 'BEGIN {
      open = head ", \"ignoredBundleIDs\": {\"stringArray\": ["
      # "" plus a comma is 3 bytes; what is left of the budget gives the first strings a letter.
      lettered = limit - length(open) - 4 - (3 * count - 1)
      printf "%s", open
      for (i = 0; i < count; i++) {
        if (i) printf ","
        printf (i < lettered ? "\"%c\"" : "\"\""), 97 + i % 26
      }
      printf "]}}}"
    }' >"$path"
    ;;
  empties)
    # The most strings 16 MiB can hold: the worst case for memory, at 32 bytes a string.
    awk -v head="$head" -v limit=$settings_limit 'BEGIN {
      open = head ", \"ignoredBundleIDs\": {\"stringArray\": ["
      count = int((limit - length(open) - 4 + 1) / 3)
      printf "%s\"\"", open
      for (i = 1; i < count; i++) printf ",\"\""
      printf "]}}}"
    }' >"$path"
    ;;
  exact)
    local before='{"values":{"actions":{"data":"[]"},"initialized":{"bool":true},"padding":{"string":"'
    local after=$'"}},"version":1}\n'
    {
      printf '%s' "$before"
      head -c $((settings_limit - ${#before} - ${#after})) /dev/zero | tr '\0' x
      printf '%s' "$after"
    } >"$path"
    ;;
  small)
    printf '%s}}\n' "$head" >"$path"
    ;;
  *)
    echo "make_settings_file: unknown shape $shape" >&2
    return 2
    ;;
  esac
}
