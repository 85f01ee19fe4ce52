#!/usr/bin/env bash
# The local run's server administrator password as scripts/run keeps it: made once, readable by
# its owner only, and the same at the next start after the program has rewritten the file with
# CR LF line ends (as it does when it adds root's password), so that the password a person reads
# in the file opens the server. No account of that server opens without a password: root takes
# the program user root's, kept in the same file.
set -euo pipefail
fail() { echo "FAIL: $*"; exit 1; }
ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
work=$(mktemp -d)
TELVAR_DB_ADMIN_PASSWORD=
# shellcheck source=../lib/server.sh
source "$ROOT/scripts/lib/server.sh"
cleanup() { server_stop; rm -rf "$work"; }
trap cleanup EXIT

ajustes=$work/var/servidor.ini
primera=$(server_admin_password "$ajustes")
[ -n "$primera" ] || fail "no password made"
[ "$(stat -c %a "$ajustes")" = 600 ] || fail "the settings file is readable by others: $(stat -c %a "$ajustes")"
[ "$(server_admin_password "$ajustes")" = "$primera" ] || fail "a second start made another password"

# The program's rewrite: CR LF line ends and root's section after the server's.
printf '[Servidor]\r\nClaveAdministrador=%s\r\n[Cuentas]\r\nroot=otra\r\n' "$primera" > "$ajustes"
segunda=$(server_admin_password "$ajustes")
[ "$segunda" = "$primera" ] || fail "read back as $(printf '%q' "$segunda") instead of $primera"

# root's password is read from its section, without the CR, and made where the file lacks it.
[ "$(server_root_password "$ajustes")" = otra ] || fail "root's password read as $(server_root_password "$ajustes" | od -c)"
printf '[Servidor]\r\nClaveAdministrador=x\r\n[Cuentas]\r\nAdmin=a\r\n[Otra]\r\nk=v\r\n' > "$work/sin_root.ini"
hecha=$(server_root_password "$work/sin_root.ini")
[ ${#hecha} -eq 20 ] && [ "$(server_root_password "$work/sin_root.ini")" = "$hecha" ] || fail "root's password not kept: $hecha"
[ "$(awk '/^\[Cuentas\]/{c=1;next} /^\[/{c=0} c && /^root=/' "$work/sin_root.ini" | wc -l)" = 1 ] ||
  fail "root's key is not in [Cuentas]: $(cat "$work/sin_root.ini")"

# The server started with it takes the password as a person types it from the file.
TELVAR_DB_ADMIN_PASSWORD=$segunda
TELVAR_DB_ROOT_PASSWORD=$(server_root_password "$ajustes")
# The free port may be taken by another test's server before this one binds it.
for try in 1 2 3; do
  if server_start "$work/data" >"$work/start.log" 2>&1; then break; fi
  [ "$try" = 3 ] && fail "the server did not start: $(cat "$work/start.log")"
  rm -rf "$TELVAR_SERVER_RUNDIR"
done
tecleada=$(sed -n 's/^ClaveAdministrador=\([0-9a-f]*\).*/\1/p' "$ajustes")
mariadb --protocol=tcp -h 127.0.0.1 -P "$TELVAR_DB_PORT" -u "$TELVAR_DB_ADMIN_USER" -p"$tecleada" -N -B -e "SELECT 1" >/dev/null ||
  fail "the password typed from the settings file does not open the server"
mariadb --protocol=tcp -h 127.0.0.1 -P "$TELVAR_DB_PORT" -u root -p"$TELVAR_DB_ROOT_PASSWORD" -N -B -e "SELECT 1" >/dev/null ||
  fail "root's password from the settings file does not open the server"
cuentas=$(mariadb --protocol=tcp -h 127.0.0.1 -P "$TELVAR_DB_PORT" -u "$TELVAR_DB_ADMIN_USER" -p"$tecleada" -N -B \
  -e "SELECT DISTINCT User FROM mysql.user UNION SELECT ''")
while IFS= read -r cuenta; do
  for host in 127.0.0.1 localhost; do
    if mariadb --protocol=tcp -h "$host" -P "$TELVAR_DB_PORT" -u "$cuenta" --password= -N -B -e "SELECT 1" >/dev/null 2>&1; then
      fail "the account '$cuenta' opens from $host without a password"
    fi
  done
done <<< "$cuentas"
echo "PASS"
