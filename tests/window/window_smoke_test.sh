#!/usr/bin/env bash
# Smoke test of the desktop program: refuses to start without a display (status 101,
# nothing created), starts under Xvfb, the page reaches the native side through the
# bridge, a screenshot shows the window, the menu accelerators reach the page, and
# SIGTERM quits it cleanly.
#   window_smoke_test.sh <pellacor-tarnel binary> <screenshot folder>
set -uo pipefail
bin=$1
shots=$2
work=$(mktemp -d /tmp/pellacor-window-XXXXXX)
cleanup() {
  # WebKit's helper processes may still be writing their caches for a moment.
  for _ in 1 2 3 4 5; do rm -rf "$work" 2>/dev/null && break; sleep 1; done
}
trap cleanup EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

export HOME=$work/home XDG_DATA_HOME=$work/home/.local/share XDG_CONFIG_HOME=$work/home/.config \
  XDG_CACHE_HOME=$work/home/.cache XDG_STATE_HOME=$work/home/.local/state TZ=UTC
mkdir -p "$HOME"

# 1. No display.
env -u DISPLAY -u WAYLAND_DISPLAY "$bin" >"$work/nodisplay.out" 2>"$work/nodisplay.err"
status=$?
[ "$status" -eq 101 ] || fail "without a display the status is $status, not 101"
grep -q "error while running application" "$work/nodisplay.err" || fail "no message: $(cat "$work/nodisplay.err")"
created=$(find "$HOME" -mindepth 1 | head -5)
[ -z "$created" ] || fail "start-up without a display created: $created"

# 2. Under Xvfb.
if ! command -v xvfb-run >/dev/null; then
  echo "xvfb-run is missing"
  exit 1
fi
cat >"$work/in-x.sh" <<'INNER'
#!/usr/bin/env bash
set -uo pipefail
bin=$1 work=$2 shots=$3
logs="$HOME/Library/Application Support/com.varlo.pellacor/logs"
"$bin" >"$work/window.out" 2>"$work/window.err" &
pid=$!
echo "$pid" >"$work/pid"
# Wait for the page's first line through the bridge (up to two minutes on a busy machine).
for _ in $(seq 1 240); do
  grep -qs " frontend " "$logs"/*.txt && break
  kill -0 "$pid" 2>/dev/null || break
  sleep 0.5
done
result=0
if ! grep -qs " frontend " "$logs"/*.txt; then
  echo "FAIL: the page wrote no line through the bridge"
  result=1
fi
window=$(xwininfo -root -tree | grep '"Pellacor Tarnel"' | head -1)
echo "window: $window"
case "$window" in
  *1220x820*) ;;
  *) echo "FAIL: no 1220x820 window titled Pellacor Tarnel"; result=1 ;;
esac
mkdir -p "$shots"
if command -v import >/dev/null; then
  # The page paints after its first bridge call: wait until the view below the menu
  # holds more than a plain background, then take the whole screen.
  id=$(echo "$window" | awk '{print $1}')
  for _ in $(seq 1 60); do
    import -window "$id" -crop 1220x700+0+110 +repage "$work/view.png" 2>/dev/null || break
    [ "$(identify -format %k "$work/view.png" 2>/dev/null || echo 0)" -gt 16 ] && break
    sleep 0.5
  done
  import -window root "$shots/window.png" || echo "screenshot failed"
else
  sleep 2
  xwd -root -silent -out "$shots/window.xwd" || echo "screenshot failed"
fi
# The fallback page logs every event it receives: check the accelerators with it.
if grep -qs "Fallback page started" "$logs"/*.txt && command -v xdotool >/dev/null; then
  id=$(xdotool search --name '^Pellacor Tarnel$' | head -1)
  xdotool windowactivate --sync "$id" 2>/dev/null || xdotool windowfocus --sync "$id"
  for key in ctrl+comma ctrl+n ctrl+d; do xdotool key --window "$id" "$key"; done
  for _ in $(seq 1 60); do
    [ "$(grep -c 'Event menu:' "$logs"/*.txt)" -ge 3 ] && break
    sleep 0.5
  done
  for name in menu:settings menu:new-scan menu:dashboard; do
    grep -q "Event $name\$" "$logs"/*.txt || { echo "FAIL: $name did not reach the page"; result=1; }
  done
fi
kill -TERM "$pid"
wait "$pid"
status=$?
[ "$status" -eq 0 ] || { echo "FAIL: SIGTERM ended the window with status $status"; result=1; }
exit $result
INNER
chmod +x "$work/in-x.sh"
xvfb-run -a -s "-screen 0 1400x1000x24" "$work/in-x.sh" "$bin" "$work" "$shots" || failures=$((failures + 1))
echo "--- window stdout"; cat "$work/window.out" 2>/dev/null
echo "--- window stderr"; tail -20 "$work/window.err" 2>/dev/null
[ "$failures" -eq 0 ] && echo "window smoke test passed"
exit "$failures"
