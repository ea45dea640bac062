#!/usr/bin/env bash
# Soak: runs server_load and samples the dedicated server's resident memory (VmRSS) at a fixed
# interval, then prints the table and the growth from the first sample after warm-up to the last.
# Usage: bench/server/soak_rss.sh [--every S] [--warm S] [--out FILE] [--] [server_load args...]
#   --every S  seconds between samples (default 30)
#   --warm S   samples taken before S seconds are warm-up and not counted (default 60)
#   --out FILE also write the samples as "seconds rss_kb" lines to FILE
# SERVER_LOAD names the load tool (default build/bin/server_load next to this checkout).
set -euo pipefail
usage() { sed -n '4,8p' "$0" | sed 's/^# \{0,1\}//'; }
# A plain decimal number of seconds, above 0 (from 0 when the third word is "from0"), else a
# message and code 2.
seconds() {
  local zero_ok=${3:-}
  if [[ ! $2 =~ ^[0-9]+([.][0-9]+)?$ ]] || { [ "$zero_ok" != from0 ] && awk "BEGIN{exit !($2 == 0)}"; }; then
    local range="above 0"
    [ "$zero_ok" = from0 ] && range="from 0"
    echo "soak_rss: $1 needs a number of seconds $range, got \"$2\"" >&2
    exit 2
  fi
}
every=30 warm=60 out=""
while [ $# -gt 0 ]; do
  case "$1" in
    -h|--help) usage; exit 0 ;;
    --every|--warm|--out)
      if [ $# -lt 2 ]; then echo "soak_rss: $1 needs a value" >&2; usage >&2; exit 2; fi ;;
  esac
  case "$1" in
    --every) seconds --every "$2"; every=$2; shift 2 ;;
    --warm) seconds --warm "$2" from0; warm=$2; shift 2 ;;
    --out) out=$2; shift 2 ;;
    --) shift; break ;;
    *) break ;;
  esac
done
here=$(cd "$(dirname "$0")/../.." && pwd)
tool=${SERVER_LOAD:-$here/build/bin/server_load}
log=$(mktemp "${TMPDIR:-/tmp}/soak-rss.XXXXXX")
trap 'rm -f "$log"' EXIT

"$tool" "$@" >"$log" 2>&1 &
load_pid=$!

# The server is the load tool's child started with --server.
server=""
for _ in $(seq 1 600); do
  server=$(ps -o pid=,args= --ppid "$load_pid" 2>/dev/null | awk '/ --server /{print $1; exit}' || true)
  [ -n "$server" ] && break
  kill -0 "$load_pid" 2>/dev/null || break
  sleep 0.2
done
if [ -z "$server" ]; then
  echo "soak_rss: the load tool started no server" >&2
  cat "$log" >&2
  exit 1
fi

start=$(date +%s)
samples=()
[ -n "$out" ] && : >"$out"
while kill -0 "$server" 2>/dev/null; do
  rss=$(awk '/^VmRSS:/{print $2}' "/proc/$server/status" 2>/dev/null || true)
  [ -z "$rss" ] && break
  t=$(( $(date +%s) - start ))
  samples+=("$t $rss")
  [ -n "$out" ] && echo "$t $rss" >>"$out"
  # Sleep in short steps so that the last sample is close to the server's end.
  for _ in $(seq 1 $((every * 5))); do
    kill -0 "$server" 2>/dev/null || break
    sleep 0.2
  done
done
wait "$load_pid" || true

cat "$log"
echo
echo "| t (s) | server VmRSS (MB) |"
echo "|---:|---:|"
for s in "${samples[@]}"; do
  set -- $s
  awk -v t="$1" -v kb="$2" 'BEGIN { printf "| %d | %.1f |\n", t, kb / 1024 }'
done
printf '%s\n' "${samples[@]}" | awk -v warm="$warm" '
  $1 >= warm { if (first == "") { first = $2; ft = $1 } last = $2; lt = $1; if ($2 > peak) peak = $2 }
  END {
    if (first == "") { print "soak_rss: no sample after warm-up"; exit 1 }
    printf "growth after warm-up: %.1f MB at %d s -> %.1f MB at %d s (%+.2f %%), peak %.1f MB\n",
           first / 1024, ft, last / 1024, lt, (last - first) * 100 / first, peak / 1024
  }'
