# shellcheck shell=bash
# Sourced (bash) by scripts/shares-check and the guest of scripts/kernel-shares-check, after
# scripts/common.sh and scripts/xdrive.sh: the real Dovrel and Sumvik of the Linux build on a
# network share, driven with the mouse and the keyboard (xdotool) on a virtual display. The
# caller sets root, build and work (a folder for logs), keeps program_pids (the programs it must
# stop) and defines fail MESSAGE.
#
#   real_programs_on_share LABEL PUPILS TEACHER
#       PUPILS and TEACHER are one share folder seen through the pupils' mount and through the
#       teacher's. The teacher makes the class folder there as the guide has it (the example
#       class's files and an empty 集計結果.csv); Dovrel sends and sends again through the
#       pupils' mount; Sumvik tallies twice through the teacher's mount, then deletes the answer
#       files. The files must be exactly the expected bytes and no error box may show.

# shellcheck disable=SC2154 # work, root and build are the caller's

# The example class's tally with this computer's row among the others, in the tally's order:
# letter case ignored first (ASCII letters folded to lower case), then the raw bytes.
classroom_tally_lines_with() {
  local row="$1"
  classroom_tally_lines | sed -n 1,2p
  { classroom_tally_lines | sed 1,2d; echo "$row"; } |
    LC_ALL=C awk -F, '{ print tolower($1) "\t" $1 "\t" $0 }' |
    LC_ALL=C sort -t "$(printf '\t')" -k1,1 -k2,2 | cut -f 3-
}

# Starts a program in a folder and waits for its window; an error box instead fails.
start_program() {
  local program="$1" folder="$2" main="$3" box="$4"
  (cd "$folder" && exec "$program" >"$work/$(basename "$program").log" 2>&1) &
  program_pids+=($!)
  local deadline=$((SECONDS + 120))
  until window_shown "$main"; do
    if window_shown "$box"; then fail "$(basename "$program") shows an error box"; fi
    [ "$SECONDS" -lt "$deadline" ] || fail "$(basename "$program") shows no window"
    sleep 0.2
  done
  use_window "$main"
}

# True while the file's modification time is the one given.
modified_at() {
  [ "$(stat -c %y "$1" 2>/dev/null)" = "$2" ]
}

# Waits until the file changes, failing as soon as the program shows an error box.
wait_for_change() {
  local file="$1" before="$2" box="$3"
  local deadline=$((SECONDS + 120))
  while modified_at "$file" "$before" || [ ! -s "$file" ]; do
    if window_shown "$box"; then fail "an error box instead of a new $(basename "$file")"; fi
    [ "$SECONDS" -lt "$deadline" ] || fail "$(basename "$file") was not written"
    sleep 0.2
  done
}

no_temporary_files() {
  local left
  left="$(find "$1" -name '.*.tmp')"
  [ -z "$left" ] || fail "temporary files left on the share: $left"
}

real_programs_on_share() {
  local label="$1" pupils="$2/class" teacher="$3/class"
  mkdir "$teacher"
  cp "$root/examples/classroom/"* "$teacher/"
  : >"$teacher/集計結果.csv"
  # The pupils' computer sees the new folder once its mount has looked again.
  wait_until "the class folder through the pupils' mount" test -f "$pupils/data.txt"
  start_display "$work" -ac
  export QT_QPA_PLATFORM=xcb
  local computer
  computer="$(hostname)"
  use_control_points "$build"

  # Dovrel through the pupils' mount: a send, then the name changed and a second send, which
  # replaces the file.
  start_program "$build/${program_paths[Dovrel]}" "$pupils" "$dovrel_window" "$dovrel_box"
  answer_classroom_example
  press_send
  local answers="$pupils/$computer.ans"
  wait_until "$computer.ans" test -s "$answers"
  classroom_answer_lines "$computer" | cp932_lines >"$work/expected.ans"
  expect_file "$answers" "$work/expected.ans"
  wait_until "the box 送信しました" window_shown "$dovrel_box"
  xdotool key Return # OK in the box, which has the keyboard
  closed() { ! window_shown "$dovrel_box"; }
  wait_until "the box 送信しました to close" closed
  use_window "$dovrel_window"
  local before
  before="$(stat -c %y "$answers")"
  click_control Dovrel Ename
  xdotool key End
  type_text "b"
  press_send
  wait_until "the box after the second send" window_shown "$dovrel_box"
  classroom_answer_lines "$computer" | sed 's/^Sato 12$/Sato 12b/' | cp932_lines >"$work/expected.ans"
  modified_at "$answers" "$before" && fail "the second send did not replace $computer.ans"
  expect_file "$answers" "$work/expected.ans"
  no_temporary_files "$teacher"
  echo "$label: Dovrel sent and sent again through the pupils' mount"
  kill "${program_pids[-1]}"

  # Sumvik through the teacher's mount: two tallies, each replacing 集計結果.csv, then データの消去.
  start_program "$build/${program_paths[Sumvik]}" "$teacher" "$sumvik_window" "$sumvik_box"
  local result="$teacher/集計結果.csv" tally
  classroom_tally_lines_with "$computer,Sato 12b,0,1,0,1,0,1,0,0,tanoshii,0,1," |
    cp932_lines >"$work/expected.csv"
  for tally in first second; do
    before="$(stat -c %y "$result")"
    sleep 1 # a new modification time even where the share keeps whole seconds
    press_tally
    wait_for_change "$result" "$before" "$sumvik_box"
    expect_file "$result" "$work/expected.csv"
    echo "$label: Sumvik's $tally tally wrote 集計結果.csv"
  done
  local main_window="$window"
  press_delete
  wait_for_window '^確認$'
  xdotool key Return # はい, the default button of the box, which has the keyboard
  window="$main_window"
  no_answer_files() { [ -z "$(find "$teacher" -name '*.ans')" ]; }
  wait_until "the answer files to be deleted" no_answer_files
  if window_shown "$sumvik_box"; then fail "Sumvik shows an error box after データの消去"; fi
  [ -s "$result" ] || fail "データの消去 took 集計結果.csv"
  no_temporary_files "$teacher"
  echo "$label: Sumvik deleted the answer files through the teacher's mount"
  kill "${program_pids[-1]}"
  stop_display
}
