#!/usr/bin/env bash
# A player's walk by mouse on a virtual X screen of 1920x1080: the built
# program is started with an empty save folder and driven only by X input
# events (xdotool), step by step as a steps file (walks/*.steps) lists them.
# After each step the screen must change within 10 s and come to match the
# step's golden picture; a step that fails is named, and its picture and a map
# of the differing pixels stay in the work folder. OSTREVAN_UPDATE_GOLDEN=1
# writes the goldens instead. The program runs with OSTREVAN_SEED=1: its random
# numbers come from that seed instead of the clock, so a battle played by the
# same clicks goes the same way every run.
#
#   walk.sh <ostrevan> <screen_shot> <steps file> <golden folder> <work folder>
set -uo pipefail
game=$1 shot=$2 steps_file=$3 golden=$4 work=$5

# The steps come from a file, one step a line (blank lines and lines starting
# with "#" are skipped):   name | actions (";" between them) | golden picture
# The picture may be "-" for a screen that never holds still (the move range's
# stripes run): it must change within 5 s and is then taken as it is after at
# most 30 s; the next step's golden picture checks where it led. A later step
# may name an earlier step's picture again (the same screen met twice).
#   start          starts the program (again, after `ended`)
#   ended          waits at most 10 s for the program to end by itself (the
#                  step fails when it does not, or when its exit code is not
#                  0); `start` may follow
#   click X Y      moves the pointer to (X, Y), waits 0.3 s and clicks
#   rclick X Y     the same with the right button
#   wheel up|down  turns the mouse wheel one notch where the pointer is
#   type TEXT      types TEXT (the pointer stays where it is: without a window
#                  manager the keys go to the window under it)
#   key NAME       presses one key (xdotool's names)
#   close          closes the game's window as a window manager's close button
#                  does (Xvfb has none): a WM_DELETE_WINDOW message to it
#   sleep S        waits S seconds
steps=()
while IFS= read -r line; do
  case $line in ''|'#'*) continue ;; esac
  steps+=("$line")
done <"$steps_file"

timeout_s=10
update=${OSTREVAN_UPDATE_GOLDEN:-0}
rm -rf "$work"
mkdir -p "$work/save"
log=$work/game.log

xvfb_pid='' game_pid=''
cleanup() {
  [ -n "$game_pid" ] && kill "$game_pid" 2>/dev/null && wait "$game_pid" 2>/dev/null
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null && wait "$xvfb_pid" 2>/dev/null
}
trap cleanup EXIT

# A display number nobody uses: the server picks it and writes it to us.
Xvfb -displayfd 3 -screen 0 1920x1080x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
xvfb_pid=$!
for _ in $(seq 100); do
  [ -s "$work/display" ] && break
  sleep 0.1
done
if [ ! -s "$work/display" ]; then
  echo "desktop walk: Xvfb did not start"; cat "$work/xvfb.log"; exit 1
fi
export DISPLAY=":$(head -n1 "$work/display")"
unset SDL_VIDEODRIVER OSTREVAN_DIALOG_DEFAULTS
# The instance lock lies in the runtime folder: one of the walk's own, so that
# a game started elsewhere on the machine does not stop this one.
mkdir -p -m 700 "$work/run"
export SDL_AUDIODRIVER=dummy OSTREVAN_SAVE_DIR="$work/save/" XDG_RUNTIME_DIR="$work/run" OSTREVAN_SEED=1

"$shot" grab "$work/00_empty.png" || { echo "desktop walk: cannot grab $DISPLAY"; exit 1; }
before=$work/00_empty.png

act() {
  local verb rest
  read -r verb rest <<<"$1"
  case $verb in
    start) (cd "$(dirname "$game")" && exec "$game") >>"$log" 2>&1 &
           game_pid=$! ;;
    click) xdotool mousemove ${rest}; sleep 0.3; xdotool click 1 ;;
    rclick) xdotool mousemove ${rest}; sleep 0.3; xdotool click 3 ;;
    wheel) case $rest in
             up) xdotool click 4 ;;
             down) xdotool click 5 ;;
             *) echo "desktop walk: step $n ($name): wheel up or down, not '$rest'"; exit 1 ;;
           esac ;;
    ended) local waited=0
           while [ -n "$game_pid" ] && kill -0 "$game_pid" 2>/dev/null; do
             if [ "$waited" -ge 100 ]; then
               echo "desktop walk: step $n ($name): the program did not end within 10 s"
               tail -n 20 "$log"; exit 1
             fi
             sleep 0.1; waited=$((waited + 1))
           done
           if [ -n "$game_pid" ]; then
             wait "$game_pid"; local code=$?
             game_pid=''
             if [ "$code" != 0 ]; then
               echo "desktop walk: step $n ($name): the program ended with code $code"
               tail -n 20 "$log"; exit 1
             fi
           fi ;;
    sleep) sleep "$rest" ;;
    type)  xdotool type --delay 60 "$rest" ;;
    key)   xdotool key "$rest" ;;
    close) "$shot" close || { echo "desktop walk: step $n ($name): no window to close"; exit 1; } ;;
    *)     echo "desktop walk: unknown action '$verb'"; exit 1 ;;
  esac
}

trim() { local s=$1; s=${s#"${s%%[![:space:]]*}"}; echo "${s%"${s##*[![:space:]]}"}"; }

n=0
for row in "${steps[@]}"; do
  IFS='|' read -r name actions picture <<<"$row"
  name=$(trim "$name") actions=$(trim "$actions") picture=$(trim "$picture")
  n=$((n + 1))
  IFS=';' read -ra list <<<"$actions"
  for a in "${list[@]}"; do act "$(trim "$a")"; done
  out=$work/$picture
  rewrite=0
  if [ "$picture" = - ]; then
    out=$work/step_$n.png
    "$shot" wait "$before" "$out" 5; rc=$?
  elif [ "$update" = 1 ] && [ ! -f "$golden/$picture" ]; then
    "$shot" wait "$before" "$out" "$timeout_s"; rc=$?
    rewrite=1
  elif [ "$update" = 1 ]; then
    # A step whose golden still matches keeps it; only a screen that no longer
    # matches (and has settled by the time-out) is written anew.
    "$shot" wait "$before" "$out" "$timeout_s" "$golden/$picture"; rc=$?
    [ $rc = 1 ] && rc=0 rewrite=1
  else
    if [ ! -f "$golden/$picture" ]; then
      echo "desktop walk: step $n ($name): no golden $golden/$picture (OSTREVAN_UPDATE_GOLDEN=1 makes it)"
      exit 1
    fi
    "$shot" wait "$before" "$out" "$timeout_s" "$golden/$picture"; rc=$?
  fi
  case $rc in
    0) echo "desktop walk: step $n ($name) ok" ;;
    3) echo "desktop walk: step $n ($name): the screen did not change within ${timeout_s} s (picture: $out)"
       tail -n 20 "$log"; exit 1 ;;
    1) "$shot" compare "$out" "$golden/$picture" "$work/diff_$picture"
       echo "desktop walk: step $n ($name): the screen does not match $picture (picture: $out, differences: $work/diff_$picture)"
       tail -n 20 "$log"; exit 1 ;;
    *) echo "desktop walk: step $n ($name): screen_shot failed ($rc)"; exit 1 ;;
  esac
  if [ "$rewrite" = 1 ]; then
    cp "$out" "$golden/$picture"
    echo "desktop walk: wrote $golden/$picture"
  fi
  if [ -n "$game_pid" ] && ! kill -0 "$game_pid" 2>/dev/null; then
    echo "desktop walk: step $n ($name): the program ended"; tail -n 20 "$log"; exit 1
  fi
  before=$out
done
echo "desktop walk: all ${#steps[@]} steps passed"
