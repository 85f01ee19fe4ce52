# Private MariaDB server for tests and for the local run. Source this file, then:
#   server_start <datadir>   starts (creating the data folder on first use) and exports TELVAR_DB_*
#   server_stop              stops it
# The driver registration (ODBCSYSINI) is written next to the data folder.

TELVAR_DB_ADMIN_USER=${TELVAR_DB_ADMIN_USER:-telvar_admin}
TELVAR_DB_ADMIN_PASSWORD=${TELVAR_DB_ADMIN_PASSWORD:-telvar}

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

server_start() {
  local datadir=$1
  local base; base=$(dirname "$datadir")
  mkdir -p "$base"
  TELVAR_SERVER_RUNDIR=$(mktemp -d /tmp/telvar-db.XXXXXX)
  local cnf=$TELVAR_SERVER_RUNDIR/my.cnf
  cat > "$cnf" <<CNF
[mysqld]
lower_case_table_names=1
character-set-server=utf8mb4
collation-server=utf8mb4_general_ci
skip-name-resolve
max_connections=500
innodb_buffer_pool_size=256M
innodb_flush_log_at_trx_commit=2
innodb_log_file_size=64M
# Tables in the system tablespace: scratch databases are created and dropped far faster.
innodb_file_per_table=OFF
sync_binlog=0
log_bin_trust_function_creators=1
max_allowed_packet=256M
# A private folder for the server's temporary files: servers of several checkouts share /tmp.
tmpdir=$TELVAR_SERVER_RUNDIR
CNF
  local fresh=0
  if [ ! -d "$datadir/mysql" ]; then
    fresh=1
    rm -rf "$datadir"; mkdir -p "$datadir"
    mariadb-install-db --defaults-file="$cnf" --datadir="$datadir" --user="$(id -un)" \
      --auth-root-authentication-method=normal --skip-test-db >"$base/install-db.log" 2>&1 || {
        cat "$base/install-db.log"; return 1; }
  fi
  TELVAR_DB_PORT=$(_server_free_port)
  TELVAR_DB_SOCKET=$TELVAR_SERVER_RUNDIR/mysqld.sock
  mariadbd --defaults-file="$cnf" --datadir="$datadir" --socket="$TELVAR_DB_SOCKET" \
    --port="$TELVAR_DB_PORT" --bind-address=127.0.0.1 --user="$(id -un)" \
    --pid-file="$TELVAR_SERVER_RUNDIR/mysqld.pid" --log-error="$base/mariadb.err" &
  TELVAR_SERVER_PID=$!
  local i
  for i in $(seq 1 600); do
    if mariadb-admin --socket="$TELVAR_DB_SOCKET" -uroot ping >/dev/null 2>&1; then break; fi
    if ! kill -0 "$TELVAR_SERVER_PID" 2>/dev/null; then
      echo "server: mariadbd exited; log follows"; tail -n 30 "$base/mariadb.err"; return 1
    fi
    sleep 0.1
  done
  if [ "$fresh" = 1 ]; then
    # Anonymous accounts shadow 'name'@'%' from localhost; the admin account is what tests use.
    mariadb --socket="$TELVAR_DB_SOCKET" -uroot <<SQL
DELETE FROM mysql.global_priv WHERE User='';
FLUSH PRIVILEGES;
CREATE USER IF NOT EXISTS '$TELVAR_DB_ADMIN_USER'@'%' IDENTIFIED BY '$TELVAR_DB_ADMIN_PASSWORD';
CREATE USER IF NOT EXISTS '$TELVAR_DB_ADMIN_USER'@'localhost' IDENTIFIED BY '$TELVAR_DB_ADMIN_PASSWORD';
GRANT ALL PRIVILEGES ON *.* TO '$TELVAR_DB_ADMIN_USER'@'%' WITH GRANT OPTION;
GRANT ALL PRIVILEGES ON *.* TO '$TELVAR_DB_ADMIN_USER'@'localhost' WITH GRANT OPTION;
SQL
  fi
  _server_write_odbcinst "$base/odbc"
  export ODBCSYSINI="$base/odbc" ODBCINI="$base/odbc/odbc.ini"
  export TELVAR_DB_HOST=127.0.0.1 TELVAR_DB_PORT TELVAR_DB_SOCKET
  export TELVAR_DB_USER=$TELVAR_DB_ADMIN_USER TELVAR_DB_PASSWORD=$TELVAR_DB_ADMIN_PASSWORD
  export TELVAR_DB_DRIVER="MySQL ODBC 5.1 Driver"
  echo "server: MariaDB on 127.0.0.1:$TELVAR_DB_PORT (socket $TELVAR_DB_SOCKET)"
}

server_stop() {
  if [ -n "${TELVAR_SERVER_PID:-}" ] && kill -0 "$TELVAR_SERVER_PID" 2>/dev/null; then
    mariadb-admin --socket="$TELVAR_DB_SOCKET" -uroot shutdown >/dev/null 2>&1 || kill "$TELVAR_SERVER_PID" 2>/dev/null || true
    wait "$TELVAR_SERVER_PID" 2>/dev/null || true
  fi
  [ -n "${TELVAR_SERVER_RUNDIR:-}" ] && rm -rf "$TELVAR_SERVER_RUNDIR"
  TELVAR_SERVER_PID=""
}
