# Sourced by the service scripts: free_port BASE DIR prints a loopback TCP port for the service
# of folder DIR. It starts from the port derived from the folder (BASE plus a checksum of the
# path, below BASE + 4000, so that several build trees run their tests at once) and takes the
# next one while a port is in use by anything else.
port_in_use() {
  [ -n "$(ss -Htan "( sport = :$1 )" 2>/dev/null)" ]
}
free_port() {
  local base=$1 dir=$2 offset i p
  offset=$(($(printf %s "$dir" | cksum | cut -d' ' -f1) % 4000))
  for i in $(seq 0 3999); do
    p=$((base + (offset + i) % 4000))
    port_in_use "$p" || { echo "$p"; return 0; }
  done
  echo "no free port in $base-$((base + 3999))" >&2
  return 1
}
