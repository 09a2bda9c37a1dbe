# shellcheck shell=bash
# Sourced (bash) by the scripts that use the real programs as a person would, with the mouse and
# the keyboard (xdotool) on a virtual display of their own (Xvfb): scripts/wine-programs-check,
# scripts/deb-check, scripts/shares-check, scripts/msi-check, scripts/wine-startup and
# scripts/screenshots. The caller defines fail MESSAGE. The click points
# are the fixed places of the windows' controls (the window tests check them), counted from the
# top-left corner of the window's client area.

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
  click 271 83  # Ename
  type_text "Sato 12"
  click 156 188 # question 1 (single choice at 96,144, 385 x 89, three buttons): ときどき
  click 200 304 # question 2 (check list at 96,296, items 15 high): a click on 国語 ticks it ...
  click 200 334 # ... and one on 理科
  click 280 480 # question 3 (memo at 96,440)
  type_text "tanoshii"
  click 156 642 # question 4 (single choice at 96,576, two buttons): 1時間以上
}

press_send() {
  click 888 60 # 入力終了（送信）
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
  click 787 71 # アンケート集計 (695,51, 185 x 41)
}

press_delete() {
  click 944 71 # データの消去 (903,51, 83 x 41)
}

press_single_question_view() {
  click 607 71 # １問ごと拡大表示 (535,51, 145 x 41)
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
