# shellcheck shell=bash
# Sourced (bash) by scripts/shares-check and scripts/bench: the working folder on real network
# shares, as a school's lab has it. A Samba server (smbd) and an SSH server (sshd) run on
# 127.0.0.1 only, on ports of their own (SHARES_SMB_PORT, default 4450; SHARES_SSH_PORT, default
# 4422), with configurations, keys, passwords and state of their own in one folder; nothing of
# the system's (/etc/samba, /etc/ssh, port 445 or 22) is used or changed. Each share is mounted
# twice through FUSE, as two computers would have it: the pupils' mount and the teacher's, each
# its own process with its own configuration (Samba through smbnetfs with its default options,
# SSH through sshfs with the options the guide gives, SHARES_SSHFS_OPTIONS; "" for sshfs's
# defaults). The caller defines fail MESSAGE; whatever cannot start fails with the reason.
#
#   shares_start FOLDER   starts and mounts both; sets pupils_view[samba|sshfs] and
#                         teacher_view[samba|sshfs], the same share folder seen through each mount
#   shares_stop           unmounts and stops all that shares_start started (safe to call twice)

# shellcheck disable=SC2034
shares=(samba sshfs)
# shellcheck disable=SC2034
declare -gA pupils_view=() teacher_view=()
shares_folder=
shares_smb_port="${SHARES_SMB_PORT:-4450}"
# With its defaults sshfs keeps a file's attributes for a while (its own cache for 20 s, the
# kernel's for 1 s): a file another computer has replaced by a longer one is read only up to the
# old length, so a tally reads a torn answer file. Nothing kept: every read sees the whole file.
shares_sshfs_options="${SHARES_SSHFS_OPTIONS-cache=no,attr_timeout=0,entry_timeout=0}"
shares_ssh_port="${SHARES_SSH_PORT:-4422}"

# Fails when something listens on the port already, on any address.
shares_port_free() {
  if shares_listening "$1"; then
    fail "port $1 is in use already ($(ss -Htlnp "sport = :$1" | head -n 1)); set $2 to a free one"
  fi
}

shares_listening() {
  ss -Htln "sport = :$1" | grep -q .
}

# Waits, up to a bound, until the command succeeds; then fails with the log's end.
shares_wait() {
  local what="$1" log="$2"
  shift 2
  local deadline=$((SECONDS + 30))
  until "$@"; do
    [ "$SECONDS" -lt "$deadline" ] || fail "$what: $(tail -n 20 "$log" 2>/dev/null)"
    sleep 0.2
  done
}

# The Samba server: one share, "answers", for an account of its own in its own password file.
# The account is root's: the teacher's computer runs as root in CI, and Samba maps each account
# to a system user.
shares_start_samba() {
  local dir="$shares_folder/samba"
  mkdir -p "$dir"/{share,private,lock,state,cache,pid,ncalrpc,log}
  shares_port_free "$shares_smb_port" SHARES_SMB_PORT
  cat >"$dir/smb.conf" <<EOF
[global]
  server role = standalone server
  workgroup = QTEST
  netbios name = QSERVER
  interfaces = 127.0.0.1
  bind interfaces only = yes
  smb ports = $shares_smb_port
  disable netbios = yes
  private dir = $dir/private
  lock directory = $dir/lock
  state directory = $dir/state
  cache directory = $dir/cache
  pid directory = $dir/pid
  ncalrpc dir = $dir/ncalrpc
  log file = $dir/log/smbd.log
  passdb backend = tdbsam:$dir/private/passdb.tdb
  load printers = no
  printing = bsd
  printcap name = /dev/null
  disable spoolss = yes
  map to guest = never
[answers]
  path = $dir/share
  read only = no
EOF
  local password
  password="$(head -c 18 /dev/urandom | base64 | tr -d '/+=')"
  printf '%s\n%s\n' "$password" "$password" |
    smbpasswd -c "$dir/smb.conf" -s -a root >"$dir/log/smbpasswd.log" 2>&1 ||
    fail "smbpasswd could not make the test account: $(cat "$dir/log/smbpasswd.log")"
  smbd -s "$dir/smb.conf" -D >"$dir/log/start.log" 2>&1 ||
    fail "smbd did not start: $(cat "$dir/log/start.log" "$dir/log/smbd.log")"
  shares_wait "smbd does not listen on 127.0.0.1:$shares_smb_port" "$dir/log/smbd.log" \
    shares_listening "$shares_smb_port"
  # smbnetfs speaks to port 445 unless the path names another: host:port.
  local who
  for who in pupils teacher; do
    local home="$shares_folder/smbnetfs-$who" mount="$shares_folder/mnt/samba-$who"
    mkdir -p "$home/.smb" "$mount"
    printf '[global]\n  disable netbios = yes\n  workgroup = QTEST\n' >"$home/.smb/smb.conf"
    (
      umask 077
      printf 'auth "root" "%s"\nsmb_query_browsers false\n' "$password" \
        >"$home/.smb/smbnetfs.conf"
    )
    HOME="$home" smbnetfs "$mount" -o "log_file=$home/smbnetfs.log" >"$home/start.log" 2>&1 ||
      fail "smbnetfs did not mount $mount: $(cat "$home/start.log")"
    local view="$mount/127.0.0.1:$shares_smb_port/answers"
    shares_wait "smbnetfs at $mount does not reach the share" "$home/smbnetfs.log" \
      test -d "$view"
    if [ "$who" = pupils ]; then pupils_view[samba]="$view"; else teacher_view[samba]="$view"; fi
  done
}

# The SSH server: a host key, a client key and authorized_keys of its own, key login only, SFTP
# served in process; mounted with sshfs through an ssh_config that knows only that host key.
shares_start_sshfs() {
  local dir="$shares_folder/sshfs"
  mkdir -p "$dir/share"
  shares_port_free "$shares_ssh_port" SHARES_SSH_PORT
  ssh-keygen -q -t ed25519 -N '' -C questionnaire-test-host -f "$dir/host_key"
  ssh-keygen -q -t ed25519 -N '' -C questionnaire-test-client -f "$dir/client_key"
  cp "$dir/client_key.pub" "$dir/authorized_keys"
  cat >"$dir/sshd_config" <<EOF
ListenAddress 127.0.0.1
Port $shares_ssh_port
HostKey $dir/host_key
PidFile $dir/sshd.pid
AuthorizedKeysFile $dir/authorized_keys
PermitRootLogin prohibit-password
PasswordAuthentication no
KbdInteractiveAuthentication no
UsePAM no
StrictModes no
Subsystem sftp internal-sftp
EOF
  echo "[127.0.0.1]:$shares_ssh_port $(cat "$dir/host_key.pub")" >"$dir/known_hosts"
  cat >"$dir/ssh_config" <<EOF
Host 127.0.0.1
  Port $shares_ssh_port
  User root
  IdentityFile $dir/client_key
  IdentitiesOnly yes
  UserKnownHostsFile $dir/known_hosts
  StrictHostKeyChecking yes
  BatchMode yes
EOF
  # sshd wants its privilege separation folder and an absolute path to itself.
  mkdir -p /run/sshd
  /usr/sbin/sshd -f "$dir/sshd_config" -E "$dir/sshd.log" ||
    fail "sshd did not start: $(cat "$dir/sshd.log")"
  shares_wait "sshd does not listen on 127.0.0.1:$shares_ssh_port" "$dir/sshd.log" \
    shares_listening "$shares_ssh_port"
  local who
  for who in pupils teacher; do
    local mount="$shares_folder/mnt/sshfs-$who"
    mkdir -p "$mount"
    sshfs -F "$dir/ssh_config" ${shares_sshfs_options:+-o "$shares_sshfs_options"} \
      "127.0.0.1:$dir/share" "$mount" >"$dir/sshfs-$who.log" 2>&1 ||
      fail "sshfs did not mount $mount: $(cat "$dir/sshfs-$who.log" "$dir/sshd.log")"
    if [ "$who" = pupils ]; then pupils_view[sshfs]="$mount"; else teacher_view[sshfs]="$mount"; fi
  done
}

shares_start() {
  shares_folder="$1"
  mkdir -p "$shares_folder/mnt"
  shares_start_samba
  shares_start_sshfs
}

shares_stop() {
  [ -n "$shares_folder" ] || return 0
  local mount
  for mount in "$shares_folder"/mnt/*; do
    if mountpoint -q "$mount"; then
      fusermount3 -u "$mount" 2>/dev/null || fusermount3 -uz "$mount" || true
    fi
  done
  local pidfile
  for pidfile in "$shares_folder/samba/pid/smbd.pid" "$shares_folder/sshfs/sshd.pid"; do
    if [ -s "$pidfile" ]; then kill "$(cat "$pidfile")" 2>/dev/null || true; fi
  done
  # smbnetfs ends with its mount; its helper processes follow within a moment.
  shares_folder=
}
