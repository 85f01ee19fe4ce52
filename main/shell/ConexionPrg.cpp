/*
 * Determines which database the program connects to and keeps the answer in one shared
 * DatosConexion. ElegirConexion has to run first: it sets the path of the INI file, creates the
 * file on a first run and settles on one of its sections CN1, CN2 and so on.
 * LeerConfiguracionConexion then reads that section by the path and name left there, and
 * AplicarReglaAnio turns its year entry into flags. ActualizarSeccionLocal edits a file given by
 * path and leaves the shared data alone.
 */
#include "ConexionPrg.h"

#include "Ask.h"
#include "FicherosINI.h"
#include "FileSystem.h"
#include "GeneralBDDatos.h"
#include "GeneralPRG.h"
#include "ProgramFolder.h"
#include "TsrParametros.h"

#include <QDate>
#include <QFileInfo>

namespace telvar::shell {

using FicherosINI::EscribirINI;
using FicherosINI::LeerINI;

const QString kClaveAnio = QStringLiteral("AÑO");

namespace {

// The MariaDB driver the package depends on, under the name it registers with unixODBC.
const QString kDriverInicial = QStringLiteral("DRIVER={MariaDB Unicode}");

DialogoConexion& dialogo() {
    static DialogoConexion fn;
    return fn;
}

bool existeArchivo(const QString& ruta) { return QFileInfo(ruta).isFile(); }

// Without a parameter dialog every value is asked on its own; a cancel cancels all.
bool pedirUnoAUno(TsrParametros& prms) {
    // Items count from 1. Answers given before a cancel remain in prms, but primeraVez then writes
    // none of them.
    for (int i = 1; i <= prms.Count(); ++i) {
        TsrParametro& p = prms.Item(i);
        bool cancelado = false;
        const QString valor = Ask::inputBox(p.Nombre(), GeneralPRG::TituloPrograma(), p.Valor().toText(), &cancelado);
        if (cancelado) return false;
        p.setValor(valor);
    }
    return true;
}

QString usuarioSistema() {
    QString u = qEnvironmentVariable("USER");
    // The second variable is a fallback; with neither set the name is empty.
    if (u.isEmpty()) u = qEnvironmentVariable("LOGNAME");
    return u;
}

// The first run: seeded from the older file when present, confirmed in the dialog.
bool primeraVez(const QString& ruta) {
    const QString vieja = ProgramFolder::filePath(QStringLiteral("\\vbTelvar.ini"));
    // Without an older file the proposals reach the server of this computer.
    QString base, anio, host = QStringLiteral("127.0.0.1"), puerto = QStringLiteral("3306");
    if (existeArchivo(vieja)) {
        base = LeerINI(vieja, QStringLiteral("CONEXION"), QStringLiteral("BaseDatos"), QString());
        anio = LeerINI(vieja, QStringLiteral("CONEXION"), kClaveAnio, QString());
        host = LeerINI(vieja, QStringLiteral("CONEXION"), QStringLiteral("Host"), QString());
        puerto = QStringLiteral("3306");
    }
    const QString tipo = QStringLiteral("MySQL50");
    const QString fotos = ProgramFolder::path() + QStringLiteral("/Imagenes");

    TsrParametros prms;
    // With conValor false the entry carries the proposal only as its default and starts without a
    // value, as the comment and the photo folder do.
    auto agregar = [&](const QString& nombre, const QString& porDefecto, bool conValor) {
        prms.Add(nombre, QStringLiteral("TEXTO"), QString(), porDefecto, QString(),
                 conValor ? Variant(porDefecto) : Variant());
    };
    agregar(QStringLiteral("Comentario"), base + QStringLiteral(" - ") + host, false);
    agregar(QStringLiteral("Host"), host, true);
    agregar(QStringLiteral("Puerto"), puerto, true);
    agregar(QStringLiteral("BaseDatos"), base, true);
    agregar(kClaveAnio, anio, true);
    agregar(QStringLiteral("RutaFotos"), fotos, false);
    agregar(QStringLiteral("TipoBD"), tipo, true);
    agregar(QStringLiteral("Driver"), kDriverInicial, true);

    const bool ok = dialogo() ? dialogo()(prms) : pedirUnoAUno(prms);
    if (!ok) return false;

    auto valor = [&](const QString& n) { return prms.Item(n).Valor().toText(); };
    // Nothing is written before the values are confirmed, so a cancelled first run creates no file
    // here and the questions return next time.
    EscribirINI(ruta, QStringLiteral("CN1"), QStringLiteral("Comentario"), valor(QStringLiteral("Comentario")));
    EscribirINI(ruta, QStringLiteral("CN1"), QStringLiteral("Host"), valor(QStringLiteral("Host")));
    EscribirINI(ruta, QStringLiteral("CN1"), QStringLiteral("Puerto"), valor(QStringLiteral("Puerto")));
    EscribirINI(ruta, QStringLiteral("CN1"), QStringLiteral("BaseDatos"), valor(QStringLiteral("BaseDatos")).trimmed());
    EscribirINI(ruta, QStringLiteral("CN1"), kClaveAnio, valor(kClaveAnio));
    EscribirINI(ruta, QStringLiteral("CN1"), QStringLiteral("RutaFotos"), valor(QStringLiteral("RutaFotos")));
    // Type and driver go into the common section, because all numbered connections share them.
    EscribirINI(ruta, QStringLiteral("CONEXION"), QStringLiteral("TipoBD"), valor(QStringLiteral("TipoBD")));
    EscribirINI(ruta, QStringLiteral("CONEXION"), QStringLiteral("Driver"), valor(QStringLiteral("Driver")));
    return true;
}

} // namespace

DatosConexion& ConexionPrg() {
    static DatosConexion cn;
    return cn;
}

void InstalarDialogoConexion(DialogoConexion fn) { dialogo() = std::move(fn); }

bool ElegirConexion(bool& HayUserAnt) {
    DatosConexion& cn = ConexionPrg();
    // Set before anything else, since every later read takes the path from the shared object.
    cn.RutaINI = ProgramFolder::filePath(QStringLiteral("\\vbTelvarMnu.ini"));
    const QString& ruta = cn.RutaINI;

    if (!existeArchivo(ruta) && !primeraVez(ruta)) return false;

    QStringList filas;
    // The numbering must have no gaps and each section needs a Comentario: with CN1, CN2 and CN4
    // the search stops at 3 and CN4 is not offered.
    for (int n = 1;; ++n) {
        const QString seccion = QStringLiteral("CN%1").arg(n);
        const QString comentario = LeerINI(ruta, seccion, QStringLiteral("Comentario"), QString());
        if (comentario.isEmpty()) break;
        filas << seccion + QStringLiteral(", ") + comentario;
    }

    QString elegida;
    if (filas.size() == 1) {
        // A single connection is taken without asking; as the numbering starts at 1, it can only
        // be CN1.
        elegida = QStringLiteral("CN1");
    } else {
        const QString porDefecto = LeerINI(ruta, QStringLiteral("Menu"), QStringLiteral("DEFAULT"), QString());
        if (filas.isEmpty()) return false;
        Variant valor;
        QString descripcion, registro;
        long long cuantas = 0;
        // The rows are passed as one text, for example "CN1, Ventas; CN2, Copia", with the section
        // name as the first column. That name is what is read back from valor.
        auto elegir = [&](const QString& inicio) {
            return GeneralBD::BuscarEnLista(QStringLiteral("1000; 4000"), inicio, 1, valor, QString(), descripcion, registro,
                                            cuantas, QStringLiteral("UBOUND"), QStringLiteral("Opcion TEXTO; Descripcion Texto"),
                                            filas.join(QStringLiteral("; ")));
        };
        // The last choice narrows the list by its description column, where a section name
        // never matches: then the whole list is offered instead of ending the program.
        bool elegido = elegir(porDefecto);
        // cuantas separates two failures: zero means the starting text matched nothing, so the
        // full list is offered; any other count is taken as the user declining, which ends the
        // choice.
        if (!elegido && cuantas == 0 && !porDefecto.isEmpty()) elegido = elegir(QString());
        if (!elegido) return false;
        elegida = valor.toText().trimmed();
        if (elegida.isEmpty()) return false;
    }
    // Remembered as the next starting proposal before any connection has been tried.
    EscribirINI(ruta, QStringLiteral("MENU"), QStringLiteral("DEFAULT"), QStringLiteral(" ") + elegida);
    cn.Seccion = elegida;

    cn.Usuario = LeerINI(ruta, QStringLiteral("CONEXION"), QStringLiteral("Usuario"), QString());
    // True only if the file holds a user name that is not blank. Otherwise the name of the system
    // account is proposed and the caller learns that there was no earlier user.
    HayUserAnt = true;
    if (cn.Usuario.trimmed().isEmpty()) {
        HayUserAnt = false;
        cn.Usuario = usuarioSistema();
    }
    return true;
}

void AplicarReglaAnio(const QString& valor, DatosConexion& cn, int anioActual) {
    // Everything is cleared first, so nothing from an earlier section survives. The text 0000
    // leaves it that way, meaning a database name without a year; so does text that fits no case,
    // such as 1899 or abc.
    cn.AnioEnNombre = cn.AnioTecleado = false;
    cn.Anio.clear();
    if (valor == QLatin1String("0000")) {
        return;
    } else if (valor == QLatin1String("2010")) {
        cn.AnioEnNombre = true;
        cn.Anio = QStringLiteral("2010");
    } else if (valor.isEmpty()) {
        cn.AnioEnNombre = true;
        // An empty entry means the current year, padded to four digits.
        cn.Anio = QStringLiteral("%1").arg(anioActual, 4, 10, QLatin1Char('0'));
    } else if (bool numero = false; valor.size() == 4 && valor.toInt(&numero) >= 1900 && numero) {
        // A year typed means what the caption says: the company of that year (the sign-in's
        // date then picks the year, as with "2010"). Files written before kept such a year over a
        // database named without one: the sign-in falls back to that name.
        cn.AnioEnNombre = cn.AnioTecleado = true;
        // With 2015 both flags are set, whereas 2010 and an empty entry leave AnioTecleado off;
        // that flag is how the two kinds are told apart later.
        cn.Anio = valor;
    }
}

bool LeerConfiguracionConexion() {
    DatosConexion& cn = ConexionPrg();
    const QString& ruta = cn.RutaINI;
    // Upper case makes the MySQL50 written on the first run match. A missing entry gives a blank,
    // which ends in the same error message as an unknown type.
    const QString tipo = LeerINI(ruta, QStringLiteral("CONEXION"), QStringLiteral("TipoBD"), QStringLiteral(" ")).toUpper();
    if (tipo == QLatin1String("ACCES")) {
        cn.TipoBD = 1;
    } else if (tipo == QLatin1String("MYSQL35")) {
        cn.TipoBD = 2;
    } else if (tipo == QLatin1String("MYSQL50")) {
        cn.TipoBD = 3;
        // Read for this type only; the other types leave the driver as it was.
        cn.Driver = LeerINI(ruta, QStringLiteral("CONEXION"), QStringLiteral("Driver"), kDriverInicial);
    } else {
        Ask::msgBox(QStringLiteral("Error en la Variable TipoBD"), vbOKOnly, GeneralPRG::TituloPrograma());
        return false;
    }
    // Without a chosen section the values are looked for in the common one.
    const QString seccion = cn.Seccion.isEmpty() ? QStringLiteral("CONEXION") : cn.Seccion;
    cn.BaseDatos = LeerINI(ruta, seccion, QStringLiteral("BaseDatos"), QString()).toLower();
    // The year depends on the computer's clock when the entry is empty.
    AplicarReglaAnio(LeerINI(ruta, seccion, kClaveAnio, QString()).toLower().trimmed(), cn, QDate::currentDate().year());
    cn.Host = LeerINI(ruta, seccion, QStringLiteral("Host"), QString());
    cn.Puerto = LeerINI(ruta, seccion, QStringLiteral("Puerto"), QStringLiteral("3306"));
    cn.RutaFotos = LeerINI(ruta, seccion, QStringLiteral("RutaFotos"), ProgramFolder::path() + QStringLiteral("/Imagenes"));
    return true;
}

// Creates or updates the section whose Comentario equals comentario exactly and returns its name.
// If CN1 is Ventas and CN2 is Copia, the text Copia updates CN2, while a new text takes CN3, the
// first free number.
QString ActualizarSeccionLocal(const QString& rutaINI, const QString& comentario, const QString& host,
                               const QString& puerto, const QString& baseDatos, const QString& anio) {
    int n = 1;
    bool nueva = true;
    for (;; ++n) {
        const QString c = LeerINI(rutaINI, QStringLiteral("CN%1").arg(n), QStringLiteral("Comentario"), QString());
        if (c.isEmpty()) break;
        if (c == comentario) {
            nueva = false;
            break;
        }
    }
    const QString seccion = QStringLiteral("CN%1").arg(n);
    // The old address has to be read before it is overwritten below, because it identifies the
    // other sections on the same server. A new section has none, so nothing follows it.
    const QString hostAnterior = nueva ? QString() : LeerINI(rutaINI, seccion, QStringLiteral("Host"), QString());
    const QString puertoAnterior = nueva ? QString() : LeerINI(rutaINI, seccion, QStringLiteral("Puerto"), QString());
    if (nueva) EscribirINI(rutaINI, seccion, QStringLiteral("Comentario"), comentario);
    EscribirINI(rutaINI, seccion, QStringLiteral("BaseDatos"), baseDatos);
    EscribirINI(rutaINI, seccion, kClaveAnio, anio);
    EscribirINI(rutaINI, seccion, QStringLiteral("Host"), host);
    EscribirINI(rutaINI, seccion, QStringLiteral("Puerto"), puerto);
    // The other connections to the same server (a restored copy, a year's company) follow it to
    // its new address; connections to other servers stay as they are.
    if (!puertoAnterior.isEmpty() && (puertoAnterior != puerto || hostAnterior != host)) {
        // Suppose the section moves from port 3306 to 3307: another section with the same old host
        // and port 3306 moves too, while one on port 3310 stays. Hosts are compared without regard
        // to case, and a section without a port counts as 3306.
        for (int k = 1;; ++k) {
            const QString otra = QStringLiteral("CN%1").arg(k);
            if (LeerINI(rutaINI, otra, QStringLiteral("Comentario"), QString()).isEmpty()) break;
            if (otra == seccion) continue;
            if (LeerINI(rutaINI, otra, QStringLiteral("Host"), QString()).compare(hostAnterior, Qt::CaseInsensitive) != 0 ||
                LeerINI(rutaINI, otra, QStringLiteral("Puerto"), QStringLiteral("3306")) != puertoAnterior)
                continue;
            EscribirINI(rutaINI, otra, QStringLiteral("Host"), host);
            EscribirINI(rutaINI, otra, QStringLiteral("Puerto"), puerto);
        }
    }
    // LeerConfiguracionConexion rejects a file without a type, so a fresh file gets one together
    // with the driver. An existing choice is kept.
    if (LeerINI(rutaINI, QStringLiteral("CONEXION"), QStringLiteral("TipoBD"), QString()).isEmpty()) {
        EscribirINI(rutaINI, QStringLiteral("CONEXION"), QStringLiteral("TipoBD"), QStringLiteral("MYSQL50"));
        EscribirINI(rutaINI, QStringLiteral("CONEXION"), QStringLiteral("Driver"), kDriverInicial);
    }
    return seccion;
}

} // namespace telvar::shell
