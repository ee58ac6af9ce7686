#!/usr/bin/env bash
# Private OpenSSH server for tests: sshd.sh start|stop DIR [PORT]
# Listens on 127.0.0.1 only with its own host key. Key login for the current user
# (DIR/client_key); as root also a password user (TV_SSHD_PW_USER) for password login.
set -euo pipefail
cmd=${1:?start|stop}; dir=${2:?folder}
mkdir -p "$dir"; dir=$(cd "$dir" && pwd)
# A port of its own per folder (../port.sh): the one given, or a free one derived from the folder.
source "$(dirname "${BASH_SOURCE[0]}")/../port.sh"
given_port=${3:-${TV_SSHD_PORT:-}}
pwuser=tarvosk-ssh; pwpass=${TV_SSHD_PASSWORD:-tarvosk-ssh-pw}
case "$cmd" in
start)
  if [ -f "$dir/sshd.pid" ] && kill -0 "$(cat "$dir/sshd.pid")" 2>/dev/null; then
    echo "sshd already running"; exit 0
  fi
  rm -f "$dir/sshd.env"
  if [ -n "$given_port" ]; then
    port=$given_port
    if port_in_use "$port"; then echo "port $port is in use by another program" >&2; exit 1; fi
  else
    port=$(free_port 36000 "$dir")
  fi
  [ -f "$dir/host_key" ] || ssh-keygen -q -t ed25519 -N '' -f "$dir/host_key"
  [ -f "$dir/client_key" ] || ssh-keygen -q -t ed25519 -N '' -f "$dir/client_key"
  cp "$dir/client_key.pub" "$dir/authorized_keys"; chmod 600 "$dir/authorized_keys"
  me=$(id -un)
  users="$me"
  if [ "$(id -u)" = 0 ]; then
    id "$pwuser" >/dev/null 2>&1 || useradd -M -d /nonexistent -s /bin/sh "$pwuser"
    echo "$pwuser:$pwpass" | chpasswd
    users="$me $pwuser"
    mkdir -p /run/sshd; chmod 755 /run/sshd
  fi
  cat >"$dir/sshd_config" <<CFG
ListenAddress 127.0.0.1:$port
HostKey $dir/host_key
PidFile $dir/sshd.pid
AuthorizedKeysFile $dir/authorized_keys
StrictModes no
PasswordAuthentication yes
KbdInteractiveAuthentication no
PubkeyAuthentication yes
PermitRootLogin yes
UsePAM yes
AllowUsers $users
AllowTcpForwarding yes
X11Forwarding no
PrintMotd no
LogLevel VERBOSE
CFG
  /usr/sbin/sshd -f "$dir/sshd_config" -E "$dir/sshd.log"
  for _ in $(seq 1 40); do [ -f "$dir/sshd.pid" ] && break; sleep 0.25; done
  [ -f "$dir/sshd.pid" ] || { cat "$dir/sshd.log"; exit 1; }
  umask 077
  {
    echo "TV_SSHD_HOST=127.0.0.1"
    echo "TV_SSHD_PORT=$port"
    echo "TV_SSHD_KEY_USER=$me"
    echo "TV_SSHD_CLIENT_KEY=$dir/client_key"
    echo "TV_SSHD_HOST_KEY_PUB=$dir/host_key.pub"
    if [ "$(id -u)" = 0 ]; then echo "TV_SSHD_PW_USER=$pwuser"; echo "TV_SSHD_PASSWORD=$pwpass"; fi
  } >"$dir/sshd.env"
  echo "sshd started on 127.0.0.1:$port"
  ;;
stop)
  if [ -f "$dir/sshd.pid" ]; then kill "$(cat "$dir/sshd.pid")" 2>/dev/null || true; rm -f "$dir/sshd.pid"; fi
  rm -f "$dir/sshd.env"
  echo "sshd stopped"
  ;;
*) echo "usage: $0 start|stop DIR [PORT]" >&2; exit 2 ;;
esac
