# shellcheck shell=bash
# Sourced (bash) by the scripts that use the real programs as a person would, with the mouse and
# the keyboard (xdotool) on a virtual display of their own (Xvfb): scripts/wine-programs-check,
# scripts/deb-check, scripts/shares-check, scripts/msi-check, scripts/wine-startup and
# scripts/screenshots. The caller defines fail MESSAGE. The scripts click controls by name
# (click_control), at the points the build's control_points reads from the windows as laid out
# (use_control_points), so that a control moved in the layout moves its click.

# Waits, up to a generous bound, until the command succeeds.
wait_until() {
  local what="$1"
  shift
  local deadline=$((SECONDS + 120))
  until "$@"; do
    [ "$SECONDS" -lt "$deadline" ] || fail "gave up waiting for $what"
    sleep 0.2
  done
}

# Starts Xvfb on a display of its own (it tells the number once it accepts clients) and sets
# DISPLAY and xvfb_pid. $1 is a folder for its pipe and log, and for the pictures of the screen
# (screen_settled); further arguments go to Xvfb. The screen is screen_width x screen_height
# (default 1280 x 1024). stop_display ends it.
xvfb_pid=
display_folder=
start_display() {
  local folder="$1"
  shift
  display_folder="$folder"
  mkfifo "$folder/display"
  Xvfb -displayfd 3 -screen 0 "${screen_width:-1280}x${screen_height:-1024}x24" -nolisten tcp \
    "$@" 3>"$folder/display" \
    2>"$folder/xvfb.log" &
  xvfb_pid=$!
  local number
  read -r -t 60 number <"$folder/display" || fail "Xvfb did not start: $(cat "$folder/xvfb.log")"
  export DISPLAY=":$number"
}

# Ends the display of start_display, if one was started: for the caller's clean-up.
stop_display() {
  if [ -n "$xvfb_pid" ]; then kill "$xvfb_pid" 2>/dev/null || true; fi
}

# True once two pictures of the screen in a row are the same: painting has finished. The last
# picture is $display_folder/screen.ppm.
screen_settled() {
  import -window root "$display_folder/screen.ppm"
  if cmp -s "$display_folder/screen.ppm" "$display_folder/previous.ppm"; then return 0; fi
  mv "$display_folder/screen.ppm" "$display_folder/previous.ppm"
  return 1
}

# Waits until the screen has settled (screen_settled), from now on.
wait_for_settled_screen() {
  rm -f "$display_folder/previous.ppm"
  wait_until "the screen to settle" screen_settled
}

# The first visible window whose title matches the pattern; nothing if there is none. A window
# that closes while xdotool walks the window tree makes it stop with an X error (BadWindow), as
# wine's hidden windows come and go while a program starts; the next look does not meet it.
visible_window() {
  { xdotool search --onlyvisible --name "$1" 2>/dev/null || true; } | sed -n 1p
}

# True once a visible window's title matches the pattern; sets window to it.
window_found() {
  window="$(visible_window "$1")"
  [ -n "$window" ]
}

# Waits for a visible window whose title matches the pattern and sets window to it.
wait_for_window() {
  wait_until "a window \"$1\"" window_found "$1"
}

# Waits for a visible window whose title matches the pattern and makes it the window that
# click and type_text work in: sets window, window_left and window_top.
window=
window_left=0
window_top=0
use_window() {
  wait_for_window "$1"
  local X Y WIDTH HEIGHT SCREEN WINDOW
  eval "$(xdotool getwindowgeometry --shell "$window")"
  window_left="$X"
  window_top="$Y"
}

# True while a visible window's title matches the pattern.
window_shown() {
  [ -n "$(visible_window "$1")" ]
}

# A left click at a point of the window's client area (xdotool finds where it lies on the
# screen, below a window manager's title bar too).
click() {
  xdotool mousemove --window "$window" --sync "$1" "$2" click 1
}

# The click points, by "PROGRAM NAME": "X Y" in the window's client area. Each line of a points
# file is "PROGRAM X Y NAME", as tests/support/control_points.cpp prints them: NAME is a
# control's objectName (Ename, Button1), a radio button as GROUP.TEXT (RadioGroup1.ときどき) or
# a list's row as LIST.ROW, counted from 1 (CheckListBox2.1).
declare -gA control_points=()

# write_control_points BUILD FILE [WIDTHxHEIGHT@PERCENT]: writes the points of both programs'
# windows into FILE: the build's control_points (under wine, in the build's prefix, for a
# Windows build) opens each window on a copy of examples/classroom, on a screen of that size
# and display scaling (default 1920x1080@100); the points are in the screen's own pixels.
write_control_points() {
  local build="$1" file="$2" screen="${3:-1920x1080@100}"
  local examples folder program
  examples="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)/examples/classroom"
  folder="$(mktemp -d)"
  cp "$examples"/* "$folder/"
  : >"$file"
  for program in Dovrel Sumvik; do
    local run=("$build/tests/control_points" "$program" "$screen")
    if [ -f "$build/tests/control_points.exe" ]; then
      # Offscreen Qt on Windows reads its fonts from one folder: the Gothic faces of the host.
      run=(env -u DISPLAY WINEPREFIX="$build/wine-prefix" WINEDEBUG=-all WINEARCH=win64
        WINEDLLOVERRIDES="mscoree,mshtml=" QT_QPA_FONTDIR=Z:/usr/share/fonts/opentype/ipafont-gothic
        wine "$build/tests/control_points.exe" "$program" "$screen")
    fi
    # A window that cannot open shows an error box instead, which nobody closes offscreen.
    if ! (cd "$folder" && timeout 300 "${run[@]}") >"$folder/points" 2>"$folder/log" ||
      ! grep -q "^$program " "$folder/points"; then
      fail "control_points $program of $build printed no points: $(tail -n 20 "$folder/log")"
    fi
    tr -d '\r' <"$folder/points" >>"$file"
  done
  rm -rf "$folder"
}

# load_control_points FILE: the points that click_control clicks from now on.
load_control_points() {
  local program x y name
  control_points=()
  while read -r program x y name; do
    control_points["$program $name"]="$x $y"
  done <"$1"
}

# use_control_points BUILD [WIDTHxHEIGHT@PERCENT]: writes and loads the build's points.
use_control_points() {
  local file
  file="$(mktemp)"
  write_control_points "$1" "$file" "${2:-}"
  load_control_points "$file"
  rm -f "$file"
}

# click_control PROGRAM NAME: a click on that control of the program's window (use_window).
click_control() {
  local point="${control_points["$1 $2"]:-}"
  [ -n "$point" ] || fail "no click point for $1 $2 (use_control_points loads them)"
  click "${point% *}" "${point#* }"
}

type_text() {
  xdotool type --delay 30 "$1"
}

# Writes UTF-8 lines as code page 932 with CR LF line ends.
cp932_lines() {
  sed 's/$/\r/' | iconv -f UTF-8 -t CP932
}

expect_file() {
  local actual="$1" expected="$2"
  if ! cmp -s "$actual" "$expected"; then
    echo "--- expected $(basename "$actual")" >&2
    iconv -f CP932 -t UTF-8 "$expected" | cat -A >&2
    echo "--- written" >&2
    iconv -f CP932 -t UTF-8 "$actual" | cat -A >&2
    fail "$(basename "$actual") differs from what was expected"
  fi
}

# Title patterns: the main windows', and the boxes' (the application's title alone).
dovrel_window="校内アンケート　回答用紙"
dovrel_box="^回答用紙$"
sumvik_window="校内アンケート　Sumvik"
sumvik_box="^Sumvik$"

# In Dovrel's window with examples/classroom/data.txt: answers as a pupil would.
answer_classroom_example() {
  click_control Dovrel Ename
  type_text "Sato 12"
  click_control Dovrel RadioGroup1.ときどき  # question 1
  click_control Dovrel CheckListBox2.1       # question 2: 国語 ticked ...
  click_control Dovrel CheckListBox2.3       # ... and 理科
  click_control Dovrel Memo3                 # question 3
  type_text "tanoshii"
  click_control Dovrel RadioGroup4.1時間以上 # question 4
}

press_send() {
  click_control Dovrel Button1 # 入力終了（送信）
}

# The answer file those answers make on the computer named $1 (UTF-8 lines).
classroom_answer_lines() {
  cat <<EOT
$1
Sato 12
[Q1R]
0
1
0
[Q2C]
1
0
1
0
0
[Q3T]
tanoshii
[Q4R]
0
1
[END]
EOT
}

# In Sumvik's window.
press_tally() {
  click_control Sumvik Button1 # アンケート集計
}

press_delete() {
  click_control Sumvik Button2 # データの消去
}

press_single_question_view() {
  click_control Sumvik Button3 # １問ごと拡大表示
}

# 集計結果.csv of the five answer files of examples/classroom (UTF-8 lines).
classroom_tally_lines() {
  cat <<'EOT'
質問,,朝ごはんを毎日食べていますか。,,,好きな教科はどれですか。（いくつでも）,,,,,学級への意見を書いてください。,家で勉強する時間は？,,
コンピュータ名,氏名等,はい,ときどき,いいえ,国語,算数,理科,社会,体育,,1時間より少ない,1時間以上,
PC-01,1番 青木,1,0,0,1,0,1,0,1,席がえをしたいです。,0,1,
PC-02,2番 石田,0,1,0,0,1,1,0,0,,1,0,
PC-03,3番 上野,1,0,0,0,0,0,0,1,朝の会で歌を歌いたい。,1,0,
PC-04,4番 江藤,1,0,0,1,1,0,1,1,そうじの分担を決めてほしいです。,0,1,
PC-05,5番 小川,0,0,1,0,0,1,1,1,特にありません,0,1,
EOT
}
