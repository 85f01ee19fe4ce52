#!/usr/bin/env bash
# The Debian package unpacked into a scratch root (dpkg -x) and its program started as a user
# would on a plain system: the system's unixODBC registration of the MariaDB driver, no
# TELVAR_HOME, a virtual X display. It signs in as Admin on a starter company of the private
# server, named as README says (the company's name and the year typed in "AÑO"), and opens the
# tip of the day from the Sistema menu; the package's folder is left as it
# was unpacked and the connection file is the user's, in UTF-8.
# Usage: instalado.sh BUILD_DIR NEWCOMPANY
set -euo pipefail
build=$1
newcompany=$2
fail() { echo "FAIL: $*"; exit 1; }
skip() { echo "SKIP: $*"; [ "${CI:-}" = true ] && exit 1; exit 77; }

[ -n "${TELVAR_DB_PORT:-}" ] || skip "no private server (TELVAR_DB_PORT)"
command -v Xvfb >/dev/null && command -v xdotool >/dev/null || skip "Xvfb and xdotool are needed"

work=$(mktemp -d)
# The company of this year: its name, then the year the sign-in's date falls in.
anio=$(date +%Y)
base=telvar_instalado_$$_
db=$base$anio
xvfb=""
programa=""
cleanup() {
  [ -n "$programa" ] && kill "$programa" 2>/dev/null || true
  [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null || true
  sql "DROP DATABASE IF EXISTS \`$db\`" 2>/dev/null || true
  cuentas 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
sql() {
  mariadb --protocol=tcp -h "$TELVAR_DB_HOST" -P "$TELVAR_DB_PORT" -u "$TELVAR_DB_USER" -p"$TELVAR_DB_PASSWORD" -N -B -e "$1"
}
# Waits up to a minute for a command to succeed.
esperar() {
  local i
  for i in $(seq 1 600); do "$@" >/dev/null 2>&1 && return 0; sleep 0.1; done
  return 1
}

cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work/out" >"$work/cpack.log" 2>&1 || { cat "$work/cpack.log"; fail "cpack"; }
dpkg-deb -x "$work"/out/*.deb "$work/raiz"
carpeta=$work/raiz/opt/telvarsql
(cd "$carpeta" && find . | sort) >"$work/antes"

# The starter company and its installation settings, made with the build's tool.
# The shared accounts as on a new server (kept accounts keep their passwords); Admin's password is
# one the keyboard of the virtual display types as it stands.
cuentas() {
  local c h
  for c in Invitado Nivel0 Nivel1 Nivel2 Nivel3 Admin; do
    for h in localhost 127.0.0.1; do sql "DROP USER IF EXISTS '$c'@'$h'"; done
  done
}
cuentas
export TELVAR_INSTALL_SETTINGS=$work/instalacion.ini
clave=Clave$$
TELVAR_PW_ADMIN=$clave TELVAR_HOME=$work/herramienta "$newcompany" --database "$db" >"$work/empresa.log" 2>&1 ||
  { cat "$work/empresa.log"; fail "starter company"; }

# From here on the user's own environment: the system's driver registration, the home folder.
unset ODBCSYSINI ODBCINI TELVAR_HOME XDG_DATA_HOME XDG_CONFIG_HOME
export HOME=$work/usuario
mkdir -p "$HOME"
datos=$HOME/.local/share/TelvarSQL
"$carpeta/TelvarSQL" --conexion-local "$base" >"$work/conexion.log" 2>&1 || { cat "$work/conexion.log"; fail "connection file"; }
[ -f "$datos/vbTelvarMnu.ini" ] || fail "the connection file is not in the user's folder"
grep -q '^Driver=DRIVER={MariaDB Unicode}' "$datos/vbTelvarMnu.ini" || { cat "$datos/vbTelvarMnu.ini"; fail "driver offered"; }
grep -q "$(printf 'A\xc3\x91O=')" "$datos/vbTelvarMnu.ini" || fail "the connection file is not UTF-8"
# The last user's name, as a former sign-in leaves it: the password box takes the keys.
sed -i 's/^\[CONEXION\]\r\?$/&\r\nUsuario=Admin/' "$datos/vbTelvarMnu.ini"
# The year typed in the form's "AÑO".
sed -i "s/^$(printf 'A\xc3\x91O')=0000/$(printf 'A\xc3\x91O')=$anio/" "$datos/vbTelvarMnu.ini"
grep -q "$(printf 'A\xc3\x91O')=$anio" "$datos/vbTelvarMnu.ini" || { cat "$datos/vbTelvarMnu.ini"; fail "the year is not in the connection"; }

pantalla=:$((50 + $$ % 200))
Xvfb "$pantalla" -screen 0 1280x900x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
xvfb=$!
export DISPLAY=$pantalla QT_QPA_PLATFORM=xcb
esperar xdotool getmouselocation || fail "no X display"
"$carpeta/TelvarSQL" >"$work/programa.log" 2>&1 &
programa=$!

ventana=""
buscar() { ventana=$(xdotool search --onlyvisible --name '^TelvarSQL' | head -n 1); [ -n "$ventana" ]; }
esperar buscar || { cat "$work/programa.log"; fail "the main window did not show"; }
# The tip of the day comes first, as on every start: its default button closes it.
sugerencia() { xdotool search --onlyvisible --name 'Sugerencia' | grep -q .; }
sin_sugerencia() { ! sugerencia; }
if esperar sugerencia; then
  xdotool windowfocus --sync "$(xdotool search --onlyvisible --name 'Sugerencia' | head -n 1)"
  xdotool key Return
  esperar sin_sugerencia || fail "the tip of the day did not close"
fi
xdotool windowfocus --sync "$ventana"
xdotool type --delay 30 "$clave"
xdotool key Return
dentro() { [ "$(sql "SELECT COUNT(*) FROM \`$db\`.sesiones WHERE Usuario = 'Admin'")" -gt 0 ]; }
esperar dentro || { cat "$work/programa.log"; fail "Admin did not sign in"; }

# Sistema > "Sugerencia del dia" by its keys.
xdotool windowfocus --sync "$ventana"
xdotool key alt+s Return
esperar sugerencia || fail "the tip of the day did not open"

kill "$programa"
wait "$programa" 2>/dev/null || true
programa=""
(cd "$carpeta" && find . | sort) >"$work/despues"
diff "$work/antes" "$work/despues" || fail "the program wrote into the package's folder"
echo "installed: signed in as Admin to the year typed, the tip of the day opened, the package's folder untouched"
