#!/usr/bin/env bash
# Builds the libFuzzer targets (the fuzz preset) and runs them side by side, each
# for SECONDS (default 600) on a seed corpus taken from assets/; the corpora grow
# in build/fuzz/corpus/<target>, crashes land in build/fuzz/artifacts/.
#   fuzz/run.sh [SECONDS [TARGET...]]
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-600}
shift || true
targets=("$@")
[ ${#targets[@]} -gt 0 ] || targets=(fuzz_scene fuzz_json_reader fuzz_remote_settings fuzz_input_script fuzz_picture)

cmake --preset fuzz >/dev/null
cmake --build build/fuzz -j 8 --target "${targets[@]}"

seed() {
    local dir=build/fuzz/corpus/$1
    mkdir -p "$dir"
    case $1 in
        fuzz_scene) cp assets/templates/*.json assets/scenes/Level_Wave01.json assets/scenes/Test_Drive.json "$dir" ;;
        fuzz_json_reader) cp assets/resources/*.json assets/quality.json "$dir" ;;
        fuzz_remote_settings) cp assets/backend/settings.json assets/backend/promo/*.json "$dir" ;;
        fuzz_input_script)
            cp assets/input.json "$dir"
            echo '{"actions": [{"time": 0.5, "tap": "Submit"}, {"time": 1, "axis": "Vertical", "value": 1},
                   {"time": 2, "click": "Canvas/Start"}, {"time": 3, "pause": true}, {"time": 9, "quit": true}]}' \
                >"$dir/script.json" ;;
        fuzz_picture)
            cp assets/backend/pictures/other-one.png assets/backend/pictures/other-banner.png "$dir"
            if command -v convert >/dev/null; then convert assets/backend/pictures/other-one.png -resize 32x32 "$dir/small.jpg"; fi ;;
    esac
}

mkdir -p build/fuzz/artifacts build/fuzz/logs
for t in "${targets[@]}"; do
    seed "$t"
    dict=()
    [ "$t" = fuzz_picture ] || dict=(-dict=fuzz/json.dict)
    build/fuzz/fuzz/"$t" -max_total_time="$seconds" -rss_limit_mb=2048 -timeout=10 -print_final_stats=1 \
        "${dict[@]}" -artifact_prefix=build/fuzz/artifacts/"$t"- build/fuzz/corpus/"$t" \
        >build/fuzz/logs/"$t".log 2>&1 &
done
status=0
wait || status=1
for t in "${targets[@]}"; do
    runs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' build/fuzz/logs/"$t".log | grep -o '[0-9]*$' || echo "?")
    time=$(grep -o 'Done [0-9]* runs in [0-9]* second' build/fuzz/logs/"$t".log | grep -o 'in [0-9]*' | grep -o '[0-9]*' || echo "?")
    crashes=$(find build/fuzz/artifacts -name "$t-*" | wc -l)
    echo "$t: $runs executions in ${time} s, $crashes crash files (log: build/fuzz/logs/$t.log)"
    [ "$crashes" -eq 0 ] || status=1
done
exit $status
