#!/usr/bin/env bash
# The browser bundle's size: each file the page downloads (the module, its script,
# the data package and the page itself), raw, gzip -9 and brotli -q 11 (what a
# server sends with compressed transfer; brotli only where the `brotli` package
# is installed), and the total.
#   scripts/web-size.sh [APP_DIR]     (default build/web/app, the web preset's page)
set -euo pipefail
cd "$(dirname "$0")/.."
app=${1:-build/web/app}
files=(deadaxle.wasm deadaxle.js deadaxle.data index.html deadaxle-page.js)
for f in "${files[@]}"; do
  [ -f "$app/$f" ] || { echo "No $app/$f: build the page first (cmake --workflow --preset web)" >&2; exit 1; }
done
have_brotli=0
command -v brotli >/dev/null && have_brotli=1
mb() { awk -v b="$1" 'BEGIN { printf "%9.3f MB", b / 1e6 }'; }
printf '%-18s %12s %12s %12s\n' file raw gzip-9 "brotli-11"
total=(0 0 0)
for f in "${files[@]}"; do
  raw=$(stat -c %s "$app/$f")
  gz=$(gzip -9 -c "$app/$f" | wc -c)
  if [ $have_brotli = 1 ]; then br=$(brotli -q 11 -c "$app/$f" | wc -c); else br=0; fi
  total=($((total[0] + raw)) $((total[1] + gz)) $((total[2] + br)))
  printf '%-18s %12s %12s %12s\n' "$f" "$(mb "$raw")" "$(mb "$gz")" "$([ $have_brotli = 1 ] && mb "$br" || echo -)"
done
printf '%-18s %12s %12s %12s\n' total "$(mb "${total[0]}")" "$(mb "${total[1]}")" \
  "$([ $have_brotli = 1 ] && mb "${total[2]}" || echo "- (apt-get install brotli)")"
