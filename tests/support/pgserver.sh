#!/usr/bin/env bash
# A throwaway PostgreSQL 15 server for the tests that run on a server set (a ctest fixture).
#
#   pgserver.sh start STATE BLANK_SQL   initdb in a new temporary folder (trust authentication,
#                                       Unix socket in that folder, no TCP port, fsync off),
#                                       start the server and make the template database
#                                       hemu_blank from BLANK_SQL; STATE tells the tests where.
#   pgserver.sh stop STATE              stop the server and remove its folder.
#
# As root the server runs as the postgres user. HEMU_PG_BINDIR names another server build. Where it cannot start, `start` writes the reason
# to STATE.skip and succeeds, so the server tests skip (exit 77) and say why; under CI=true that
# is a failure instead.
set -uo pipefail

bindir=${HEMU_PG_BINDIR:-/usr/lib/postgresql/15/bin}
command=${1:-}
state=${2:-}
[ -n "$command" ] && [ -n "$state" ] || { echo "usage: pgserver.sh start|stop STATE [BLANK_SQL]" >&2; exit 2; }

stop_server() {
  [ -f "$state" ] || return 0
  local dir
  dir=$(sed -n 's/^HEMU_PG_DIR=//p' "$state")
  if [ -n "$dir" ] && [ -d "$dir/data" ]; then
    as_owner "$bindir/pg_ctl" -D "$dir/data" -m immediate -w stop >/dev/null 2>&1 || true
  fi
  [ -n "$dir" ] && rm -rf "$dir"
  rm -f "$state"
}

as_owner() {
  if [ "$(id -u)" -eq 0 ]; then
    runuser -u postgres -- "$@"
  else
    "$@"
  fi
}

cannot_start() {
  echo "$1" >"$state.skip"
  echo "pgserver: the server tests cannot run: $1" >&2
  if [ "${CI:-}" = "true" ]; then
    exit 1
  fi
  exit 0
}

case "$command" in
stop)
  stop_server
  rm -f "$state.skip"
  exit 0
  ;;
start)
  blank=${3:-}
  stop_server # a server left by an interrupted run
  rm -f "$state.skip"
  [ -x "$bindir/initdb" ] || cannot_start "PostgreSQL 15 is not installed ($bindir/initdb is missing; scripts/install-deps.sh installs postgresql-15)"
  [ -r "$blank" ] || cannot_start "the server form of the blank set ($blank) has not been built"
  if [ "$(id -u)" -eq 0 ]; then
    id postgres >/dev/null 2>&1 || cannot_start "there is no postgres user to run the server as"
    user=postgres
  else
    user=$(id -un)
  fi
  dir=$(mktemp -d /tmp/hemu-pg.XXXXXX) || cannot_start "no temporary folder"
  chmod 755 "$dir"
  [ "$(id -u)" -eq 0 ] && chown postgres: "$dir"
  printf 'HEMU_PG_DIR=%s\nHEMU_PG_HOST=%s\nHEMU_PG_USER=%s\nHEMU_PG_TEMPLATE=hemu_blank\n' "$dir" "$dir" "$user" >"$state"

  if ! as_owner "$bindir/initdb" -D "$dir/data" -A trust -U "$user" -E UTF8 --locale=C.UTF-8 --no-sync \
      >"$dir/initdb.log" 2>&1; then
    why=$(tail -n 3 "$dir/initdb.log" | tr '\n' ' ')
    stop_server
    cannot_start "initdb failed: $why"
  fi
  if ! as_owner "$bindir/pg_ctl" -D "$dir/data" -l "$dir/server.log" -w -t 30 \
      -o "-c listen_addresses='' -k $dir -c fsync=off -c synchronous_commit=off -c full_page_writes=off" \
      start >/dev/null 2>&1; then
    why=$(tail -n 3 "$dir/server.log" 2>/dev/null | tr '\n' ' ')
    stop_server
    cannot_start "the server did not start: $why"
  fi
  psql=("$bindir/psql" -X -q -v ON_ERROR_STOP=1 -h "$dir" -U "$user")
  if ! as_owner "${psql[@]}" -d postgres \
      -c "CREATE DATABASE hemu_blank ENCODING 'UTF8' LC_COLLATE 'C.UTF-8' LC_CTYPE 'C.UTF-8' TEMPLATE template0" \
      >"$dir/template.log" 2>&1 \
    || ! as_owner "${psql[@]}" -d hemu_blank <"$blank" >>"$dir/template.log" 2>&1; then
    why=$(tail -n 3 "$dir/template.log" | tr '\n' ' ')
    stop_server
    cannot_start "the template database could not be made: $why"
  fi
  echo "pgserver: running in $dir"
  exit 0
  ;;
*)
  echo "usage: pgserver.sh start|stop STATE [BLANK_SQL]" >&2
  exit 2
  ;;
esac
