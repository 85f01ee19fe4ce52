# Private MariaDB server for tests and for the local run. Source this file, then:
#   server_start <datadir> [address [port]]
#                            starts (creating the data folder on first use) and exports TELVAR_DB_*;
#                            address defaults to 127.0.0.1, port to a free one
#   server_stop              stops it
#   server_admin_password <settings file>
#                            the local run's server administrator password, kept in that file
#                            (made on first use, readable by its owner only)
#   server_root_password <settings file>
#                            the password of the program user root, kept in that file under
#                            [Cuentas] (made on first use): scripts/run gives it to the server's
#                            root too, as TELVAR_DB_ROOT_PASSWORD
#   server_exec <datadir> <address> <port> <rundir>
#                            prepares the folder, then becomes the server in the foreground: for a
#                            caller that owns the process (the tests' node and configuration servers)
#   server_private <folder> <program> [args...]
#                            runs the program against a server of its own, made in the folder and
#                            thrown away after: for test programs that change server-wide state
#                            (the shared accounts), which then need not wait for each other
# The driver registration (ODBCSYSINI) is written next to the data folder.
# TELVAR_DB_BUFFER_POOL sets InnoDB's buffer pool (256M unless set: enough for the tests'
# companies; scripts/run sizes it for a year of work with server_buffer_pool).
# No account of the server signs in without a password: root takes TELVAR_DB_ROOT_PASSWORD at
# every start, or a password made for that start alone when it is not set (the tests' servers,
# whose harness signs in as the administrator account).

TELVAR_DB_ADMIN_USER=${TELVAR_DB_ADMIN_USER:-telvar_admin}
TELVAR_DB_ADMIN_PASSWORD=${TELVAR_DB_ADMIN_PASSWORD:-telvar}

server_admin_password() {
  local settings=$1 clave=""
  # The program rewrites the file with CR LF line ends; the CR is no part of the password.
  [ -f "$settings" ] && clave=$(sed -n 's/^ClaveAdministrador=//p' "$settings" | tr -d '\r' | head -n 1)
  if [ -z "$clave" ]; then
    clave=$(od -An -tx1 -N12 /dev/urandom | tr -d ' \n')
    (umask 077; mkdir -p "$(dirname "$settings")"
     printf '[Servidor]\nClaveAdministrador=%s\n' "$clave" >> "$settings")
  fi
  printf '%s\n' "$clave"
}

# A new password of letters and digits, as the company tool makes them.
_server_new_password() {
  local p=""
  while [ ${#p} -lt 20 ]; do p=$p$(head -c 64 /dev/urandom | tr -dc 'A-HJ-NP-Za-km-z2-9'); done
  printf '%s\n' "${p:0:20}"
}

server_root_password() {
  local settings=$1 clave=""
  [ -f "$settings" ] && clave=$(awk -F= '
    { sub(/\r$/, "") }
    /^\[/ { seccion = tolower($0); next }
    seccion == "[cuentas]" && tolower($1) == "root" { sub(/^[^=]*=/, ""); print; exit }' "$settings")
  if [ -z "$clave" ]; then
    clave=$(_server_new_password)
    (umask 077; mkdir -p "$(dirname "$settings")"; touch "$settings"
     awk -v clave="$clave" '
       { linea = $0; sub(/\r$/, "", linea) }
       /^\[/ && puesta == 0 && seccion == "[cuentas]" { print "root=" clave; puesta = 1 }
       /^\[/ { seccion = tolower(linea) }
       { print }
       END { if (!puesta) { if (seccion != "[cuentas]") print "[Cuentas]"; print "root=" clave } }' \
       "$settings" > "$settings.nuevo" && mv "$settings.nuevo" "$settings")
    chmod 600 "$settings"
  fi
  printf '%s\n' "$clave"
}

# Text as an SQL string literal.
_server_sql_text() { printf "'%s'" "$(printf '%s' "$1" | sed -e 's/\\/\\\\/g' -e "s/'/''/g")"; }

_server_free_port() {
  local p
  for _ in $(seq 1 200); do
    p=$(( 20000 + RANDOM % 30000 ))
    if ! (exec 3<>/dev/tcp/127.0.0.1/$p) 2>/dev/null; then
      echo "$p"; return 0
    fi
  done
  return 1
}

_server_write_odbcinst() {
  local dir=$1 drv=/usr/lib/x86_64-linux-gnu/odbc/libmaodbc.so
  [ -f "$drv" ] || drv=$(find /usr/lib -name libmaodbc.so 2>/dev/null | head -n 1)
  local mdb=/usr/lib/x86_64-linux-gnu/odbc/libmdbodbc.so
  mkdir -p "$dir"
  {
    for name in "MySQL ODBC 3.51 Driver" "MySQL ODBC 5.1 Driver" "MySQL Connector/ODBC v5" "MariaDB Unicode" "MariaDB"; do
      printf '[%s]\nDescription=MariaDB Connector/ODBC\nDriver=%s\nThreading=0\n\n' "$name" "$drv"
    done
    if [ -f "$mdb" ]; then
      printf '[MDBTools]\nDescription=MDB Tools (read only)\nDriver=%s\n\n' "$mdb"
      printf '[Microsoft Access Driver (*.mdb)]\nDescription=MDB Tools (read only)\nDriver=%s\n\n' "$mdb"
    fi
  } > "$dir/odbcinst.ini"
  : > "$dir/odbc.ini"
}

# The defaults file and, on first use, the data folder. Accounts come from an init file the
# server runs at each start, so that a server started in the foreground needs no second client.
_server_prepare() {
  local datadir=$1 rundir=$2
  local base; base=$(dirname "$datadir")
  mkdir -p "$base" "$rundir"
  cat > "$rundir/my.cnf" <<CNF
[mysqld]
lower_case_table_names=1
character-set-server=utf8mb4
collation-server=utf8mb4_general_ci
skip-name-resolve
max_connections=500
innodb_buffer_pool_size=${TELVAR_DB_BUFFER_POOL:-256M}
innodb_flush_log_at_trx_commit=2
innodb_log_file_size=64M
# Tables in the system tablespace: scratch databases are created and dropped far faster.
innodb_file_per_table=OFF
sync_binlog=0
log_bin_trust_function_creators=1
max_allowed_packet=256M
# A private folder for the server's temporary files: servers of several checkouts share /tmp.
tmpdir=$rundir
CNF
  # Anonymous accounts shadow 'name'@'%' from localhost; the admin account is what tests use.
  # Its password follows TELVAR_DB_ADMIN_PASSWORD at every start.
  (umask 077; : > "$rundir/init.sql")
  cat > "$rundir/init.sql" <<SQL
DELETE FROM mysql.global_priv WHERE User='';
-- root at the machine's name: a name the server never matches here (skip-name-resolve), which
-- no statement on accounts can reach, and with no password.
DELETE FROM mysql.global_priv WHERE User='root' AND Host=$(_server_sql_text "$(hostname)") AND Host NOT IN ('localhost', '127.0.0.1', '::1');
FLUSH PRIVILEGES;
CREATE USER IF NOT EXISTS '$TELVAR_DB_ADMIN_USER'@'%' IDENTIFIED BY '$TELVAR_DB_ADMIN_PASSWORD';
CREATE USER IF NOT EXISTS '$TELVAR_DB_ADMIN_USER'@'localhost' IDENTIFIED BY '$TELVAR_DB_ADMIN_PASSWORD';
GRANT ALL PRIVILEGES ON *.* TO '$TELVAR_DB_ADMIN_USER'@'%' WITH GRANT OPTION;
GRANT ALL PRIVILEGES ON *.* TO '$TELVAR_DB_ADMIN_USER'@'localhost' WITH GRANT OPTION;
ALTER USER '$TELVAR_DB_ADMIN_USER'@'%' IDENTIFIED BY '$TELVAR_DB_ADMIN_PASSWORD';
ALTER USER '$TELVAR_DB_ADMIN_USER'@'localhost' IDENTIFIED BY '$TELVAR_DB_ADMIN_PASSWORD';
SET @clave_root = $(_server_sql_text "${TELVAR_DB_ROOT_PASSWORD:-$(_server_new_password)}");
SET @s = (SELECT CONCAT('ALTER USER ', GROUP_CONCAT(CONCAT(QUOTE(User), '@', QUOTE(Host), ' IDENTIFIED BY ', QUOTE(@clave_root))
            SEPARATOR ', ')) FROM mysql.user WHERE User = 'root');
EXECUTE IMMEDIATE IFNULL(@s, 'DO 0');
SET @s = NULL, @clave_root = NULL;
SQL
  # The scripts' own client signs in as the administrator account.
  (umask 077; printf '[client]\nuser=%s\npassword=%s\n' "$TELVAR_DB_ADMIN_USER" "$TELVAR_DB_ADMIN_PASSWORD" \
    > "$rundir/cliente.cnf")
  if [ ! -d "$datadir/mysql" ]; then
    rm -rf "$datadir"; mkdir -p "$datadir"
    mariadb-install-db --defaults-file="$rundir/my.cnf" --datadir="$datadir" --user="$(id -un)" \
      --auth-root-authentication-method=normal --skip-test-db >"$base/install-db.log" 2>&1 || {
        cat "$base/install-db.log" >&2; return 1; }
  fi
}

# The buffer pool for a year of a company's work: half the machine's memory, at least 256 MB and
# at most 2 GB. A year's month close reads its documents, lines and stock rows again and again;
# below the year's working set (some 2 GB at 128,000 documents) its review and approval slow down
# faster than the year grows, and more than that holds nothing the year needs.
server_buffer_pool() {
  local kb mb
  kb=$(awk '/^MemTotal:/ {print $2}' /proc/meminfo 2>/dev/null || true)
  mb=$(( ${kb:-0} / 2048 ))
  [ "$mb" -ge 256 ] || mb=256
  [ "$mb" -le 2048 ] || mb=2048
  echo "${mb}M"
}

_server_args() {
  local datadir=$1 address=$2 port=$3 rundir=$4
  printf '%s\n' --defaults-file="$rundir/my.cnf" --datadir="$datadir" --socket="$rundir/mysqld.sock" \
    --port="$port" --bind-address="$address" --user="$(id -un)" --pid-file="$rundir/mysqld.pid" \
    --init-file="$rundir/init.sql"
}

server_exec() {
  local datadir=$1 address=$2 port=$3 rundir=$4
  _server_prepare "$datadir" "$rundir" || return 1
  local args; mapfile -t args < <(_server_args "$datadir" "$address" "$port" "$rundir")
  # The log goes to standard error, where the caller sees the server become ready.
  exec mariadbd "${args[@]}"
}

server_start() {
  local datadir=$1 address=${2:-127.0.0.1} port=${3:-}
  local base; base=$(dirname "$datadir")
  TELVAR_SERVER_RUNDIR=$(mktemp -d /tmp/telvar-db.XXXXXX)
  _server_prepare "$datadir" "$TELVAR_SERVER_RUNDIR" || return 1
  TELVAR_DB_PORT=${port:-$(_server_free_port)}
  TELVAR_DB_SOCKET=$TELVAR_SERVER_RUNDIR/mysqld.sock
  local args; mapfile -t args < <(_server_args "$datadir" "$address" "$TELVAR_DB_PORT" "$TELVAR_SERVER_RUNDIR")
  mariadbd "${args[@]}" --log-error="$base/mariadb.err" &
  TELVAR_SERVER_PID=$!
  local i
  for i in $(seq 1 600); do
    if mariadb-admin --defaults-file="$TELVAR_SERVER_RUNDIR/cliente.cnf" --socket="$TELVAR_DB_SOCKET" ping >/dev/null 2>&1; then break; fi
    if ! kill -0 "$TELVAR_SERVER_PID" 2>/dev/null; then
      echo "server: mariadbd exited; log follows"; tail -n 30 "$base/mariadb.err"; return 1
    fi
    sleep 0.1
  done
  _server_write_odbcinst "$base/odbc"
  export ODBCSYSINI="$base/odbc" ODBCINI="$base/odbc/odbc.ini"
  export TELVAR_DB_HOST=$address TELVAR_DB_PORT TELVAR_DB_SOCKET
  export TELVAR_DB_USER=$TELVAR_DB_ADMIN_USER TELVAR_DB_PASSWORD=$TELVAR_DB_ADMIN_PASSWORD
  export TELVAR_DB_DRIVER="MySQL ODBC 5.1 Driver"
  # Where the tests find this file to start the servers of their own.
  TELVAR_SERVER_SCRIPT=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)/$(basename "${BASH_SOURCE[0]}")
  export TELVAR_SERVER_SCRIPT
  echo "server: MariaDB on $address:$TELVAR_DB_PORT (socket $TELVAR_DB_SOCKET)"
}

server_stop() {
  if [ -n "${TELVAR_SERVER_PID:-}" ] && kill -0 "$TELVAR_SERVER_PID" 2>/dev/null; then
    mariadb-admin --defaults-file="$TELVAR_SERVER_RUNDIR/cliente.cnf" --socket="$TELVAR_DB_SOCKET" shutdown >/dev/null 2>&1 ||
      kill "$TELVAR_SERVER_PID" 2>/dev/null || true
    wait "$TELVAR_SERVER_PID" 2>/dev/null || true
  fi
  [ -n "${TELVAR_SERVER_RUNDIR:-}" ] && rm -rf "$TELVAR_SERVER_RUNDIR"
  TELVAR_SERVER_PID=""
}

server_private() {
  local folder=$1; shift
  # Without a configured server the program skips its database tests as it would anywhere.
  if [ -z "${TELVAR_DB_HOST:-}" ]; then "$@"; return; fi
  rm -rf "$folder"; mkdir -p "$(dirname "$folder")"
  local try
  # The free port may be taken by another program's server before this one binds it.
  for try in 1 2 3; do
    if server_start "$folder/data" >"$folder.start.log" 2>&1; then break; fi
    [ -n "${TELVAR_SERVER_RUNDIR:-}" ] && rm -rf "$TELVAR_SERVER_RUNDIR"
    if [ "$try" = 3 ]; then cat "$folder.start.log" >&2; rm -f "$folder.start.log"; return 1; fi
  done
  rm -f "$folder.start.log"
  # Its data is thrown away: a kill is all the stop it needs.
  trap "kill -KILL $TELVAR_SERVER_PID 2>/dev/null; wait $TELVAR_SERVER_PID 2>/dev/null; rm -rf $(printf '%q %q' "$TELVAR_SERVER_RUNDIR" "$folder")" EXIT
  trap 'exit 143' TERM INT
  "$@"
}
