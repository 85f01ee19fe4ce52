#include "TsrRestore.h"

#include <QCoreApplication>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QFileInfo>
#include <QHash>
#include <QSet>
#include <QStringList>
#include <algorithm>
#include <vector>

#include "AdoError.h"
#include "AdoRunner.h"
#include "Ask.h"
#include "CompanyDatabase.h"
#include "Constrains.h"
#include "CuentasRestauracion.h"
#include "CuentasBaseNueva.h"
#include "DlgPersonal.h"
#include "LargeBlocks.h"
#include "Connection.h"
#include "Recordset.h"
#include "SqlLexer.h"
#include "SqlStatementCheck.h"
#include "SqlText.h"
#include "SchemaFiles.h"
#include "SesionPrg.h"
#include "SqlScript.h"
#include "ServerGrants.h"
#include "TextoArchivo.h"
#include "TsrADO.h"
#include "TsrBackUP.h"
#include "TsrCadenas.h"
#include "TsrDividirSeccion.h"
#include "VbError.h"

namespace telvar::schema {

using dbaccess::TsrADO;
using dbaccess::TsrBackUP;

namespace {

const QString kSep = QStringLiteral("\u00AC");
const QString kCrLf = QStringLiteral("\r\n");
const QString kTablas = QStringLiteral("#  DEFINICION DE TABLAS");
const QStringList kEncabezados = {
    QStringLiteral("#  DEFINICION DE TABLAS"),         QStringLiteral("#  DEFINICION DE TABLAS TEMPORALES"),
    QStringLiteral("#  DEFINICION DE FUNCIONES"),      QStringLiteral("#  DEFINICION DE VISTAS"),
    QStringLiteral("#  DEFINICION DE PROCEDIMIENTOS"), QStringLiteral("#  DEFINICION DE TRIGGERS"),
};

// Where a header line begins (the whole line, so that "TABLAS" is not "TABLAS TEMPORALES").
qsizetype Encabezado(const QString& script, const QString& encabezado) {
    for (qsizetype i = script.indexOf(encabezado); i >= 0; i = script.indexOf(encabezado, i + 1)) {
        const qsizetype fin = i + encabezado.size();
        if (fin >= script.size() || script[fin] == u'\r' || script[fin] == u'\n' || script[fin] == u' ') {
            const QString resto = script.mid(fin, script.indexOf(u'\n', fin) - fin).trimmed();
            if (resto.isEmpty()) return i;
        }
    }
    return -1;
}

// The server ended the statement at the restore's time limit (its error number, or the
// setting's name its message carries in any language).
bool PorLimite(const QString& error) {
    return error.contains(QStringLiteral("(1969)")) || error.contains(QStringLiteral("max_statement_time"), Qt::CaseInsensitive);
}

QString MensajeLimite(int segundos) {
    return QStringLiteral("La restauración se detuvo: el servidor no terminó una de sus sentencias en %1 segundos. Puede que el "
                          "disco del servidor esté lleno (o que otra sesión tenga bloqueadas sus tablas): libere espacio en el "
                          "disco del servidor y restaure de nuevo.")
        .arg(segundos);
}

// The tables block names this row file on a "#FILE = " line of its own.
bool Nombrado(const QString& bloque, const QString& archivo) {
    const QString linea = QStringLiteral("#FILE = ") + archivo;
    for (qsizetype i = bloque.indexOf(linea); i >= 0; i = bloque.indexOf(linea, i + 1)) {
        const qsizetype fin = i + linea.size();
        if ((i == 0 || bloque[i - 1] == u'\n') && (fin == bloque.size() || bloque[fin] == u'\r' || bloque[fin] == u'\n')) return true;
    }
    return false;
}

// The rights a backup's statements need, on the scratch database only.
const QStringList kDerechosAislada = {
    QStringLiteral("SELECT"),       QStringLiteral("INSERT"),       QStringLiteral("UPDATE"),
    QStringLiteral("DELETE"),       QStringLiteral("CREATE"),       QStringLiteral("DROP"),
    QStringLiteral("INDEX"),        QStringLiteral("ALTER"),        QStringLiteral("CREATE TEMPORARY TABLES"),
    QStringLiteral("LOCK TABLES"),  QStringLiteral("CREATE VIEW"),  QStringLiteral("SHOW VIEW"),
    QStringLiteral("CREATE ROUTINE"), QStringLiteral("ALTER ROUTINE"), QStringLiteral("EXECUTE"),
    QStringLiteral("TRIGGER"),      QStringLiteral("REFERENCES")};

QString Texto(const ado::RecordsetPtr& rs, int c) { return rs && !rs->isEOF() ? (*rs)[c].Value().toText() : QString(); }

// The text with a database's name, where it stands before ".", put to another's. Only whole
// back-quoted names are read as names; the rest of the text stays as it is.
QString Recalificar(const QString& texto, const QString& de, const QString& a) {
    if (de.isEmpty() || de.compare(a, Qt::CaseInsensitive) == 0) return texto;
    QString out;
    const QList<ado::SqlToken> t = ado::sqlTokens(texto);
    for (qsizetype k = 0; k < t.size(); ++k) {
        const QStringView pieza = QStringView(texto).mid(t[k].start, t[k].length);
        const bool antesDePunto = k + 1 < t.size() && t[k + 1].region == ado::SqlRegion::Code &&
                                  QStringView(texto).mid(t[k + 1].start, t[k + 1].length).trimmed().startsWith(u'.');
        if (t[k].region == ado::SqlRegion::BackQuoted && antesDePunto &&
            pieza.compare(ado::sqlIdentifier(de), Qt::CaseInsensitive) == 0)
            out += ado::sqlIdentifier(a);
        else
            out += pieza;
    }
    return out;
}

// The text with every "DEFINER = user" clause of its code put to the account that runs it: the
// backup's texts name the account that made the objects, which the restore's may not stand for.
QString SinDefinidor(const QString& texto) {
    const QList<ado::SqlToken> t = ado::sqlTokens(texto);
    QHash<qsizetype, qsizetype> citados;  // where a quoted name or literal starts, and its length
    QList<QPair<qsizetype, qsizetype>> codigo;
    for (const ado::SqlToken& k : t) {
        if (k.region == ado::SqlRegion::Code) codigo.append({k.start, k.start + k.length});
        else if (k.region != ado::SqlRegion::LineComment && k.region != ado::SqlRegion::BlockComment) citados.insert(k.start, k.length);
    }
    const auto palabra = [](QChar c) { return c.isLetterOrNumber() || c == u'_' || c == u'$'; };
    const auto blancos = [&](qsizetype i) {
        while (i < texto.size() && texto[i].isSpace()) ++i;
        return i;
    };
    // Past one name of the account: quoted, or a bare word.
    const auto nombre = [&](qsizetype i) -> qsizetype {
        if (const auto c = citados.constFind(i); c != citados.cend()) return i + c.value();
        qsizetype j = i;
        while (j < texto.size() && (palabra(texto[j]) || texto[j] == u'.' || texto[j] == u'%')) ++j;
        return j;
    };
    QString out;
    qsizetype copiado = 0;
    for (const auto& [desde, hasta] : codigo) {
        for (qsizetype i = std::max(desde, copiado); i + 7 <= hasta; ++i) {
            if ((i > 0 && palabra(texto[i - 1])) || QStringView(texto).mid(i, 7).compare(u"DEFINER", Qt::CaseInsensitive) != 0 ||
                (i + 7 < texto.size() && palabra(texto[i + 7])))
                continue;
            qsizetype j = blancos(i + 7);
            if (j >= texto.size() || texto[j] != u'=') continue;
            j = blancos(j + 1);
            qsizetype fin = nombre(j);
            if (fin == j) continue;
            if (QStringView(texto).mid(j, fin - j).compare(u"CURRENT_USER", Qt::CaseInsensitive) == 0) {
                const qsizetype k = blancos(fin);
                if (k + 1 < texto.size() && texto[k] == u'(' && texto[k + 1] == u')') fin = k + 2;
            } else {
                const qsizetype arroba = blancos(fin);
                if (arroba < texto.size() && texto[arroba] == u'@') {
                    const qsizetype h = blancos(arroba + 1);
                    const qsizetype finHost = nombre(h);
                    if (finHost > h) fin = finHost;
                }
            }
            out += QStringView(texto).mid(copiado, i - copiado);
            out += QStringLiteral("DEFINER=CURRENT_USER");
            copiado = fin;
            i = fin - 1;
            if (fin >= hasta) break;
        }
    }
    out += QStringView(texto).mid(copiado);
    return out;
}

// The account and scratch database a restore runs a folder's statements with.
struct Aislada {
    QString nombre;  // the account's and the database's
    QString host;
    QString clave;
    QString cuenta() const { return TsrADO::Literal(nombre) + u'@' + TsrADO::Literal(host); }
    QString definidor() const { return QStringLiteral("DEFINER=") + ado::sqlIdentifier(nombre) + u'@' + ado::sqlIdentifier(host); }
};

}  // namespace

TsrRestore::TsrRestore(QObject* parent) : QObject(parent) {}

QString TsrRestore::Bloque(const QString& script, const QString& encabezado) {
    const qsizetype inicio = Encabezado(script, encabezado);
    if (inicio < 0) return {};
    qsizetype fin = script.size();
    for (const QString& otro : kEncabezados) {
        const qsizetype j = Encabezado(script, otro);
        if (j > inicio && j < fin) fin = j;
    }
    const qsizetype cierre = script.indexOf(QStringLiteral("SET FOREIGN_KEY_CHECKS=1;"), inicio);
    if (cierre > inicio && cierre < fin) fin = cierre;
    return script.mid(inicio, fin - inicio);
}

QString TsrRestore::StrDT(const QString& datos, const QString& tabla) {
    if (datos.isEmpty()) return {};
    const QString nombre = QString(tabla).replace(u'`', QStringLiteral("``"));
    const qsizetype inicio = datos.indexOf(QStringLiteral("CREATE TABLE `") + nombre + u'`');
    if (inicio < 0) return {};
    // Up to the table's row file line, or to the end of its statement when it has none.
    qsizetype fin = datos.indexOf(QStringLiteral("#FILE = ") + TsrBackUP::ArchivoDeTabla(tabla) + u'.', inicio);
    const qsizetype siguiente = datos.indexOf(QStringLiteral("CREATE TABLE `"), inicio + 1);
    if (fin < 0 || (siguiente >= 0 && siguiente < fin)) {
        const qsizetype pyc = datos.lastIndexOf(u';', siguiente < 0 ? datos.size() - 1 : siguiente);
        if (pyc <= inicio) return {};
        return datos.mid(inicio, pyc + 1 - inicio).trimmed();
    }
    return datos.mid(inicio, fin - inicio).trimmed();
}

void TsrRestore::Restore(const QString& RutaBackUP, bool FormatoXML, QString& NombreBD, bool IncluyeCreateDB, bool IncluyeDatos,
                         bool IncluyeTablas, bool IncluyeVistas, bool IncluyeProcedimientos, bool IncluyeFunciones,
                         bool IncluyeTriggers) {
    auto P = [this](const QString& m) { emit MsgStatusP(m); };
    auto S = [this](const QString& m) { emit MsgStatusS(m); };
    Reporte.clear();
    Restaurado = false;
    P(QStringLiteral("#000") + kSep + QStringLiteral("Preparando datos..."));
    P(QStringLiteral("#001") + kSep + QStringLiteral("9"));
    if (RutaBackUP.isEmpty() || !QFileInfo::exists(RutaBackUP) || !ED) return;
    bool leido = false;
    QString script = dbaccess::TextoArchivo::Leer(RutaBackUP, &leido);
    if (!leido || script.trimmed().isEmpty()) {
        Reporte = (leido ? QStringLiteral("El archivo << ") + RutaBackUP + QStringLiteral(" >> está vacío: no hay nada que restaurar.")
                         : QStringLiteral("No se pudo leer el archivo << ") + RutaBackUP + QStringLiteral(" >>."));
        Ask::msgBox(Reporte, vbExclamation, QStringLiteral("Restaurar Copia de Seguridad"));
        return;
    }
    const QString carpeta = QFileInfo(RutaBackUP).absolutePath();

    const TsrDividirSeccion config(TsrCadenas::MidSeccion(script, QStringLiteral("CONFIG")));
    if (NombreBD.isEmpty()) NombreBD = config.ValorClave(QStringLiteral("NombreBD"), QString());
    if (NombreBD.isEmpty())
        NombreBD = Ask::inputBox(QStringLiteral("Es necesario un nombre para la Base de Datos"), QStringLiteral("NombreDB"));
    if (NombreBD.trimmed().isEmpty()) return;

    const QString seccion = TsrCadenas::MidSeccion(script, QStringLiteral("SCRIPT"));
    QString bloqueTablas = Bloque(seccion, kTablas);
    if (Sesion().modoDepuracion) DlgPersonal::MostrarTexto(bloqueTablas);

    QString indice = carpeta + QStringLiteral("/001IndexTableBackUP") + (FormatoXML ? QStringLiteral(".XML") : QStringLiteral(".DAT"));
    if (!QFileInfo::exists(indice)) indice = carpeta + QStringLiteral("/001IndexTableBackUP") + (FormatoXML ? QStringLiteral(".DAT") : QStringLiteral(".XML"));
    if (!QFileInfo::exists(indice)) return;
    ado::RecordsetPtr lista;
    try {
        lista = ado::Recordset::create();
        lista->Open(indice);
    } catch (const std::exception& e) {
        Ask::msgBox(QStringLiteral("No se pudo leer el indice de tablas del respaldo: ") + QString::fromUtf8(e.what()));
        return;
    }
    P(QStringLiteral("#002") + kSep + QStringLiteral("1") + kSep + QStringLiteral("Preparando datos"));
    if (lista->RecordCount() == 0) return;

    // The tables the backup defines, in the index's order, each under the name the index gives
    // it, with the tables its keys reference.
    struct Definida {
        QString nombre;
        QString def;
        QStringList referidas;
        std::uint8_t nivel = 0;
    };
    std::vector<Definida> modelo;
    QHash<QString, std::size_t> porNombre;  // case-folded name -> place in the model
    S(QStringLiteral("#000") + kSep + QStringLiteral("Preparando TABLAS"));
    S(QStringLiteral("#001") + kSep + QString::number(lista->RecordCount()));
    for (lista->MoveFirst(); !lista->isEOF(); lista->MoveNext()) {
        const QString nombre = (*lista)[0].Value().toText();
        S(QStringLiteral("#002") + kSep + QString::number(lista->AbsolutePosition()) + kSep + nombre);
        const QString def = StrDT(bloqueTablas, nombre);
        if (def.isEmpty() || nombre.isEmpty() || porNombre.contains(nombre.toCaseFolded())) continue;
        scripts::Constrains claves;
        try {
            claves.AddDefs(def);
        } catch (const VbError&) {
            continue;  // two keys of one name: not a definition the server wrote
        }
        Definida d{nombre, def, {}, 0};
        for (const auto& fk : claves) d.referidas << fk->ReferenceTable;
        porNombre.insert(nombre.toCaseFolded(), modelo.size());
        modelo.push_back(std::move(d));
    }

    // Levels: a table is ready when every table it references (within the backup) has one.
    P(QStringLiteral("#002") + kSep + QStringLiteral("2") + kSep + QStringLiteral("Clasificando dependencias"));
    auto listo = [&](std::size_t k) {
        for (const QString& r : modelo[k].referidas) {
            const auto ref = porNombre.constFind(r.toCaseFolded());
            if (ref != porNombre.cend() && *ref != k && modelo[*ref].nivel == 0) return false;
        }
        return true;
    };
    std::vector<std::size_t> pendientes(modelo.size());
    for (std::size_t k = 0; k < modelo.size(); ++k) pendientes[k] = k;
    std::uint8_t nivel = 1;
    for (;; ++nivel) {
        S(QStringLiteral("#000") + kSep + QStringLiteral("Clasificando Nivel ") + QString::number(nivel));
        S(QStringLiteral("#001") + kSep + QString::number(pendientes.size()));
        std::vector<std::size_t> quedan;
        int i = 0;
        for (const std::size_t k : pendientes) {
            Definida& t = modelo[k];
            S(QStringLiteral("#002") + kSep + QString::number(++i) + kSep + QStringLiteral("Nivel: ") + QString::number(nivel) +
              QStringLiteral(" - ") + t.nombre);
            // A table placed in this pass already counts for the ones after it.
            if (nivel == 1 ? t.referidas.isEmpty() : listo(k)) t.nivel = nivel;
            else quedan.push_back(k);
        }
        const bool ninguna = quedan.size() == pendientes.size();
        pendientes = std::move(quedan);
        if (pendientes.empty() && nivel >= 2) break;
        // Tables in a cycle never become ready: they go last, their keys unchecked while loading.
        if (ninguna && nivel >= 2) {
            ++nivel;
            for (const std::size_t k : pendientes) modelo[k].nivel = nivel;
            break;
        }
        if (nivel == 254) break;
    }

    // The restore's own connection: the caller's stays on its database and in its session.
    QString usuario = Sesion().cuentaServidor.isEmpty() ? ED->UsuarioCN() : Sesion().cuentaServidor;
    QString clave = Sesion().claveServidor;
    const QString host = ED->DireccionIP(), puerto = ED->Puerto();
    if (IncluyeCreateDB && !CuentaDestino(host, puerto, usuario, clave, QStringLiteral("Restaurar Copia de Seguridad")))
        return;
    TsrADO propia;
    ado::ConnectionPtr cn;
    if (!propia.AbrirCN(cn, dbaccess::MYSQL50, host, QString(), usuario, clave, puerto)) {
        Ask::msgBox(QStringLiteral("No hay Acceso al Servidor ") + host);
        return;
    }
    // A statement the server does not end (its disk full) would hold the restore without end.
    const int limite = std::max(1, LimiteSentencia);
    try {
        propia.CN()->Execute(QStringLiteral("SET SESSION max_statement_time = %1").arg(limite));
    } catch (const std::exception&) {
        // A server without the setting runs without the limit.
    }
    bool detenida = false;
    // The account that restores makes the restore's account and grants it its rights: without
    // them nothing is made.
    QStringList faltan;
    try {
        faltan = DerechosQueFaltan(*propia.CN(), QStringList{QStringLiteral("CREATE USER")} + kDerechosAislada, true);
    } catch (const std::exception& e) {
        faltan << QString::fromUtf8(e.what());
    }
    if (!faltan.isEmpty()) {
        Reporte = QStringLiteral("La cuenta del servidor << ") + usuario +
                  QStringLiteral(" >> no puede restaurar copias de seguridad: le faltan los derechos ") + faltan.join(QStringLiteral(", ")) +
                  QStringLiteral(".\r\nIngrese con una cuenta de administrador del servidor.");
        Ask::msgBox(Reporte, vbExclamation, QStringLiteral("Restaurar Copia de Seguridad"));
        return;
    }
    LimpiarSobrantes(*propia.CN());

    // First line: what a backup never writes is refused with its reason before anything is made.
    const QString original = config.ValorClave(QStringLiteral("NombreBD"), QString());
    ado::SqlBackupScope alcance{original.isEmpty() ? NombreBD : original, {}};
    for (auto rs = propia.OpenRS(QStringLiteral("SHOW DATABASES")); rs && !rs->isEOF(); rs->MoveNext())
        alcance.otherDatabases << (*rs)[0].Value().toText();
    if (const QString por = TsrBackUP::RechazoCarpeta(script, carpeta, alcance, IncluyeDatos); !por.isEmpty()) {
        Reporte = QStringLiteral("# No se restauró nada: ") + por;
        DlgPersonal::MostrarTexto(Reporte);
        return;
    }
    // Its sections were copied out: the whole text would only sit beside the loaders.
    script = QString();

    if (IncluyeCreateDB && propia.ExisteBD(NombreBD)) {
        if (Ask::msgBox(QStringLiteral("Ya existe una Base de Datos con el nombre ") + NombreBD +
                            QStringLiteral("\r\n¿Desea digitar un Nombre nuevo?"),
                        vbYesNo) != vbYes)
            return;
        const QString nuevo = Ask::inputBox(QStringLiteral("Digite un nombre para la Base de Datos"),
                                            QStringLiteral("Nombre para crear nueva Base de Datos"), NombreBD);
        if (nuevo.trimmed().isEmpty() || nuevo.compare(NombreBD, Qt::CaseInsensitive) == 0) {
            Ask::msgBox(QStringLiteral("El nombre digitado no es válido"));
            return;
        }
        NombreBD = nuevo.trimmed();
    }
    // A name the rights cannot name is refused before anything is made.
    if (const QString rechazo = ado::ServerGrants::nameRefusal(NombreBD); !rechazo.isEmpty()) {
        Reporte = rechazo;
        Ask::msgBox(Reporte, vbExclamation, QStringLiteral("Restaurar Copia de Seguridad"));
        return;
    }

    // The folder's statements run on an account made for this restore, with rights on its
    // scratch database only: whatever their text, nothing else can be read or changed. The
    // program's own statements then move what it made into the database restored.
    Aislada a;
    a.nombre = NombreRestauracion();
    a.clave = QString::number(QRandomGenerator::global()->generate64(), 16) + QString::number(QRandomGenerator::global()->generate64(), 16);
    if (auto h = propia.OpenRS(QStringLiteral("SELECT SUBSTRING_INDEX(USER(), '@', -1)"))) a.host = Texto(h, 0);
    // A new database carries the scratch one's name as its comment until the restore ends: one
    // that did not end is dropped here, or, killed, where its scratch database is.
    bool marcada = false;
    auto borrar = qScopeGuard([&] {
        try {
            if (marcada && MarcaRestauracion(*propia.CN(), NombreBD) == a.nombre)
                propia.CN()->Execute(QStringLiteral("DROP DATABASE ") + ado::sqlIdentifier(NombreBD));
            propia.CN()->Execute(QStringLiteral("DROP DATABASE IF EXISTS ") + ado::sqlIdentifier(a.nombre));
            // Where the move puts the old tables aside: empty when it did not end.
            propia.CN()->Execute(QStringLiteral("DROP DATABASE IF EXISTS ") + ado::sqlIdentifier(a.nombre + u'o'));
            propia.CN()->Execute(QStringLiteral("DROP USER IF EXISTS ") + a.cuenta());
        } catch (const std::exception&) {
            // Left for the next restore or start.
        }
    });
    try {
        // Held while this connection lives: a cleaning elsewhere sees the restore alive.
        propia.CN()->Execute(QStringLiteral("SELECT GET_LOCK(") + TsrADO::Literal(a.nombre) + QStringLiteral(", 0)"));
        if (IncluyeCreateDB) {
            try {
                propia.CN()->Execute(QStringLiteral("CREATE DATABASE ") + ado::sqlIdentifier(NombreBD) + QStringLiteral(" COMMENT ") +
                                     TsrADO::Literal(a.nombre));
            } catch (const std::exception& e) {
                Reporte = QStringLiteral("No fué posible crear la Base de Datos");
                if (PorLimite(QString::fromUtf8(e.what()))) Reporte += QStringLiteral(". ") + MensajeLimite(limite);
                Ask::msgBox(Reporte);
                return;
            }
            marcada = true;
        }
        P(QStringLiteral("#002") + kSep + QStringLiteral("4") + kSep + QStringLiteral("Restaurando tablas"));
        if (!propia.ExisteBD(NombreBD)) {
            Ask::msgBox(QStringLiteral("No existe una Base de Datos llamada [") + NombreBD + u']');
            return;
        }
        propia.CN()->Execute(QStringLiteral("CREATE DATABASE ") + ado::sqlIdentifier(a.nombre));
        // Its sessions, the loaders' included, get the same time limit.
        propia.CN()->Execute(QStringLiteral("CREATE USER ") + a.cuenta() + QStringLiteral(" IDENTIFIED BY ") + TsrADO::Literal(a.clave) +
                             QStringLiteral(" WITH MAX_STATEMENT_TIME %1").arg(limite));
        propia.CN()->Execute(ado::ServerGrants::grantOnDatabase(kDerechosAislada.join(QStringLiteral(", ")), a.nombre, a.cuenta()));
        // In the scratch database from now on, so that a cleaning at another sign-in sees it in
        // use while the restoring account's own connections come and go.
        propia.CN()->Execute(QStringLiteral("USE ") + ado::sqlIdentifier(a.nombre));
    } catch (const std::exception& e) {
        Reporte = QStringLiteral("# No se pudo preparar la cuenta de la restauración: ") + QString::fromUtf8(e.what());
        if (PorLimite(Reporte)) Reporte += kCrLf + QStringLiteral("# ") + MensajeLimite(limite);
        Ask::msgBox(Reporte);
        return;
    }
    TsrADO aislada;
    ado::ConnectionPtr acn;
    if (!aislada.AbrirCN(acn, dbaccess::MYSQL50, host, a.nombre, a.nombre, a.clave, puerto)) {
        Reporte = QStringLiteral("# No se pudo abrir la cuenta de la restauración");
        Ask::msgBox(Reporte);
        return;
    }
    bool completa = true;
    // The backup's own database, where its texts name it, stands for the scratch one.
    const auto local = [&](const QString& texto) { return SinDefinidor(Recalificar(texto, original, a.nombre)); };

    if (IncluyeTablas) {
        TsrBackUP filas;
        filas.ED = &aislada;
        aislada.ExecuteSQL(QStringLiteral("SET FOREIGN_KEY_CHECKS=0"));
        S(QStringLiteral("#000") + kSep + QStringLiteral("Restaurando Tablas"));
        S(QStringLiteral("#001") + kSep + QString::number(modelo.size()));
        // Each table's lines of the report, in the order the tables were created.
        struct Creada {
            QString nombre;
            QString informe;
            QString progreso;  // its level and number
            bool creada = true;
        };
        std::vector<Creada> creadas;
        QStringList definiciones;
        std::vector<int> niveles;
        int k = 1;
        std::uint8_t maximo = 0;
        for (const Definida& t : modelo) maximo = std::max(maximo, t.nivel);
        for (std::uint8_t l = 1; l <= maximo && l != 0; ++l)
            for (const Definida& t : modelo) {
                if (t.nivel != l) continue;
                const QString progreso = QStringLiteral("#002") + kSep + QString::number(k++) + kSep + QStringLiteral("Nivel: ") +
                                         QString::number(l) + QStringLiteral(" - ");
                creadas.push_back({t.nombre, QString(), progreso});
                definiciones << local(t.def);
                niveles.push_back(l);
            }
        // A level's tables are created side by side on the connections that then load the rows.
        std::vector<QString> fallas;
        filas.CrearTablas(a.nombre, definiciones, niveles, fallas, [&](int c) {
            QCoreApplication::processEvents();
            S(creadas[std::size_t(c)].progreso + creadas[std::size_t(c)].nombre);
        });
        QList<QPair<QString, QString>> cargar;  // table and row file
        std::vector<std::size_t> deCarga;       // the created table of each load
        for (std::size_t c = 0; c < creadas.size(); ++c) {
            Creada& t = creadas[c];
            // A statement the server did not end in time is not tried again: the restore stops.
            detenida = detenida || PorLimite(fallas[c]);
            // A refused table is tried once more on this connection, which tells the refusal in
            // the session's words (and asks to reconnect when the connection was lost).
            if (!fallas[c].isEmpty() && (detenida || !aislada.ExecuteSQL(definiciones[qsizetype(c)]))) {
                const QString error = QStringLiteral("Ocurrió un error creando la tabla: ") + t.nombre +
                                      QStringLiteral("\r\n# Sentencia enviada: \r\n") + definiciones[qsizetype(c)] +
                                      QStringLiteral("\r\n# Error devuelto: ") +
                                      (detenida ? fallas[c] : aislada.LastErrorDesc());
                t.informe = kCrLf + QStringLiteral("# ") + error;
                t.creada = false;
                completa = false;
                continue;
            }
            if (!IncluyeDatos || detenida) continue;
            // Only the row file the script names for the table, and only a file of the folder.
            QString archivo;
            for (const char* ext : {".DAT", ".XML"})
                if (const QString f = TsrBackUP::ArchivoDeTabla(t.nombre) + QLatin1String(ext); Nombrado(bloqueTablas, f)) archivo = f;
            if (archivo.isEmpty()) continue;
            if (const QString por = TsrBackUP::ArchivoNoAdmitido(carpeta, archivo); !por.isEmpty()) {
                t.informe += kCrLf + QStringLiteral("# No se cargaron los registros de ") + t.nombre + QStringLiteral(": ") + archivo +
                             u' ' + por;
                completa = false;
                continue;
            }
            cargar.append({t.nombre, carpeta + u'/' + archivo});
            deCarga.push_back(c);
        }
        // The tables are made: their texts would only sit beside the loaders.
        definiciones = QStringList();
        bloqueTablas = QString();
        modelo = {};
        porNombre = {};
        lista.reset();
        // The rows of the created tables side by side on connections of their own.
        std::vector<QString> errores;
        filas.CargarTablas(
            a.nombre, cargar, errores,
            [&](int c) {
                const Creada& t = creadas[deCarga[std::size_t(c)]];
                S(t.progreso + QStringLiteral("Insertando registros en: ") + t.nombre);
            },
            false);
        for (std::size_t c = 0; c < errores.size(); ++c)
            if (!errores[c].isEmpty()) {
                completa = false;
                detenida = detenida || PorLimite(errores[c]);
                creadas[deCarga[c]].informe += kCrLf + QStringLiteral("# No se cargaron los registros de ") +
                                               creadas[deCarga[c]].nombre + QStringLiteral(": ") + errores[c];
            }
        // The tables with a tax regime column, asked once (the server's names in any case).
        QSet<QString> conRegimen;
        if (IncluyeDatos && !detenida) {
            auto rs = aislada.OpenRS(QStringLiteral("SELECT TABLE_NAME FROM information_schema.COLUMNS WHERE TABLE_SCHEMA = "
                                                    "DATABASE() AND BINARY COLUMN_NAME = 'Regimen'"));
            for (; rs && !rs->isEOF(); rs->MoveNext()) conRegimen.insert((*rs)[0].Value().toText().toCaseFolded());
        }
        for (const Creada& t : creadas) {
            Reporte += kCrLf + t.nombre + t.informe;
            if (!IncluyeDatos || detenida || !t.creada || !conRegimen.contains(t.nombre.toCaseFolded())) continue;
            // A tax regime saved with words after "SIN REGIMEN" or with blanks around it.
            aislada.ExecuteSQL(QStringLiteral("UPDATE ") + TsrADO::Nombre(t.nombre) +
                               QStringLiteral(" SET Regimen = IF(Regimen LIKE 'SIN REGIMEN%', 'SIN REGIMEN', TRIM(Regimen)) "
                                              "WHERE Regimen IS NOT NULL"));
        }
        if (!detenida) aislada.ExecuteSQL(QStringLiteral("SET FOREIGN_KEY_CHECKS=1"));
        if (detenida) completa = false;
    }
    // The loaders' heaps kept what their threads and connections freed: the rest runs on this
    // thread alone.
    telvar::releaseFreeBlocks();
    const bool tablasCompletas = completa;

    const struct {
        const char* paso;
        const char* encabezado;
        bool incluir;
    } secciones[] = {
        {"5\u00ACCreando tablas temporales", "#  DEFINICION DE TABLAS TEMPORALES", IncluyeVistas},
        {"6\u00ACRestaurando funciones", "#  DEFINICION DE FUNCIONES", IncluyeFunciones},
        {"7\u00ACRestaurando vistas", "#  DEFINICION DE VISTAS", IncluyeVistas},
        {"8\u00ACRestaurando procedimientos", "#  DEFINICION DE PROCEDIMIENTOS", IncluyeProcedimientos},
        {"9\u00ACRestaurando triggers", "#  DEFINICION DE TRIGGERS", IncluyeTriggers},
    };
    for (const auto& s : secciones) {
        P(QStringLiteral("#002") + kSep + QString::fromUtf8(s.paso));
        if (!s.incluir || detenida) continue;
        const QString texto = Bloque(seccion, QString::fromLatin1(s.encabezado));
        if (texto.isEmpty()) continue;
        QString guion = local(texto);
        QString informe;
        bool terminado = false;
        informe = aislada.ExecuteScript(QString(), guion, terminado, false);
        if (!terminado) {
            completa = false;
            detenida = PorLimite(informe);
            Reporte += kCrLf + QStringLiteral("# ") + QString::fromLatin1(s.encabezado).mid(3) + QStringLiteral(": ") + informe;
            if (Sesion().modoDepuracion) DlgPersonal::MostrarTexto(texto);
        }
    }
    aislada.CerrarCN();
    acn.reset();

    // The program's own statements move the scratch database's objects into the restored one;
    // a database that had tables keeps them whole when the new ones did not all come.
    QString informe;
    bool movida = false;
    if (detenida)
        Reporte = QStringLiteral("# ") + MensajeLimite(limite) + kCrLf + QStringLiteral("# No se restauró nada") +
                  (IncluyeCreateDB ? QStringLiteral(".") : QStringLiteral(": los datos anteriores se conservan.")) + Reporte;
    else if (!IncluyeCreateDB && !tablasCompletas)
        Reporte += kCrLf + QStringLiteral("# No se restauró ninguna tabla: los datos anteriores se conservan.");
    else if (!Trasladar(*propia.CN(), a.nombre, NombreBD, a.definidor(), informe, movida))
        completa = false;
    if (!informe.isEmpty()) Reporte += kCrLf + informe;
    if (!detenida && PorLimite(informe)) Reporte += kCrLf + QStringLiteral("# ") + MensajeLimite(limite);
    // A backup's own list of accepted statements would let its definitions run unasked: the
    // restored company starts with none.
    for (const char* tipo : {"VIEW", "TABLE"}) {
        if (detenida || (!IncluyeCreateDB && !tablasCompletas)) break;
        try {
            propia.CN()->Execute(QStringLiteral("DROP %1 IF EXISTS ").arg(QLatin1String(tipo)) + TsrADO::Nombre(NombreBD) +
                                 QStringLiteral(".`sentencias_aceptadas`"));
        } catch (const std::exception& e) {
            // A table where a view was looked for answers so; any other failure keeps the list.
            if (QLatin1String(tipo) == QLatin1String("TABLE")) {
                completa = false;
                Reporte += kCrLf + QStringLiteral("# No se pudo vaciar la lista de sentencias aceptadas: ") +
                           ado::sqlCommentText(QString::fromUtf8(e.what()));
            }
        }
    }
    // The program's accounts enter the restored company as they entered the one it came from
    // (a database without the program's users is no company of theirs).
    ado::RecordsetPtr usuariosBD;
    if (IncluyeCreateDB && movida)
        usuariosBD = propia.OpenRS(QStringLiteral("SELECT IdUsuario FROM ") + TsrADO::Nombre(NombreBD) + QStringLiteral(".usuarios"));
    if (usuariosBD) {
        QStringList usuarios;
        for (; !usuariosBD->isEOF(); usuariosBD->MoveNext()) usuarios << (*usuariosBD)[0].Value().toText();
        QStringList omitidas;
        if (const QString notas = DerechosCuentas(propia, usuarios, NombreBD, &omitidas); !notas.isEmpty()) {
            completa = false;
            Reporte += kCrLf + QStringLiteral("# ") + QString(notas).replace(kCrLf, kCrLf + QStringLiteral("# "));
        }
        for (const QString& o : omitidas) Reporte += kCrLf + QStringLiteral("# ") + ado::sqlCommentText(o);
    }
    // The new database is whole: it loses its mark. Without the move it goes.
    if (marcada && movida) {
        try {
            propia.CN()->Execute(QStringLiteral("ALTER DATABASE ") + ado::sqlIdentifier(NombreBD) + QStringLiteral(" COMMENT ''"));
            marcada = false;
        } catch (const std::exception& e) {
            completa = false;
            Reporte += kCrLf + QStringLiteral("# La restauración no terminó: ") + QString::fromUtf8(e.what());
        }
    }
    if (marcada) Reporte += kCrLf + QStringLiteral("# No se restauró la Base de Datos << ") + NombreBD + QStringLiteral(" >>: se eliminó.");
    Restaurado = completa;
    // One report of the whole run: each table, and what did not come.
    DlgPersonal::MostrarTexto((completa ? QStringLiteral("# Base de Datos << ") + NombreBD + QStringLiteral(" >> restaurada")
                                        : QStringLiteral("# La Base de Datos << ") + NombreBD +
                                              QStringLiteral(" >> no se restauró completa; vea los errores (#)")) +
                              Reporte);
}

bool TsrRestore::Trasladar(ado::Connection& cn, const QString& temporal, const QString& destino, const QString& definidorTemporal,
                           QString& informe, bool& movida) {
    movida = false;
    const QString qt = ado::sqlIdentifier(temporal), qd = ado::sqlIdentifier(destino);
    const QString enTemporal = TsrADO::Literal(temporal);
    bool ok = true, perdida = false;
    const auto fallo = [&](const QString& que, const std::exception& e) {
        ok = false;
        const auto* a = dynamic_cast<const ado::AdoError*>(&e);
        perdida = perdida || (a && a->connectionLost());
        informe += QStringLiteral("# No se pudo restaurar ") + ado::sqlCommentText(que) + QStringLiteral(": ") +
                   ado::sqlCommentText(a && !a->errors().isEmpty() ? a->errors().first().description : QString::fromUtf8(e.what())) + kCrLf;
    };
    // Objects run as an account of the restored database alone, locked so that no one signs in
    // with it: the company's shared accounts hold rights on every company of the server, so a
    // backup's trigger, view or routine running as one of them would reach the others.
    const QString cuentaObjetos = CuentaObjetos(destino);
    const QString definidor = QStringLiteral("DEFINER=") + ado::sqlIdentifier(cuentaObjetos) + QStringLiteral("@`localhost`");
    QStringList hostsAdmin;
    QString modoAntes;
    struct Objeto {
        QString tipo, nombre, texto, modo;
    };
    QList<Objeto> objetos;  // views, routines and triggers, in the order they are made again
    QStringList tablas;
    // The triggers of the database restored into that the move took away, and whether the
    // tables moved: a move that did not end puts them back on the old tables.
    QList<Objeto> quitados;
    bool renombradas = false;
    const QString vieja = ado::sqlIdentifier(temporal + u'o');
    try {
        modoAntes = Texto(cn.Execute(QStringLiteral("SELECT @@SESSION.sql_mode")), 0);
        const QString propio = Texto(cn.Execute(QStringLiteral("SELECT SUBSTRING_INDEX(USER(), '@', -1)")), 0);
        for (auto rs = cn.Execute(QStringLiteral("SELECT Host FROM mysql.user WHERE User = 'Admin' ORDER BY Host = ") +
                                  TsrADO::Literal(propio) + QStringLiteral(" DESC, Host"));
             rs && !rs->isEOF(); rs->MoveNext())
            hostsAdmin << (*rs)[0].Value().toText();
    } catch (const std::exception&) {
        // Without a view of the accounts the company's account gets no rights here.
    }
    try {
        for (auto rs = cn.Execute(QStringLiteral("SELECT TABLE_NAME FROM information_schema.TABLES WHERE TABLE_SCHEMA = ") + enTemporal +
                                  QStringLiteral(" AND TABLE_TYPE = 'BASE TABLE'"));
             rs && !rs->isEOF(); rs->MoveNext())
            tablas << (*rs)[0].Value().toText();
        QStringList vistas;
        for (auto rs = cn.Execute(QStringLiteral("SELECT TABLE_NAME FROM information_schema.VIEWS WHERE TABLE_SCHEMA = ") + enTemporal);
             rs && !rs->isEOF(); rs->MoveNext())
            vistas << (*rs)[0].Value().toText();
        for (const QString& v : vistas)
            if (auto d = cn.Execute(QStringLiteral("SHOW CREATE VIEW ") + qt + u'.' + ado::sqlIdentifier(v)); d && !d->isEOF())
                objetos.append({QStringLiteral("VIEW"), v, (*d)[1].Value().toText(), QString()});
        for (auto rs = cn.Execute(QStringLiteral("SELECT ROUTINE_TYPE, ROUTINE_NAME FROM information_schema.ROUTINES WHERE ROUTINE_SCHEMA = ") +
                                  enTemporal);
             rs && !rs->isEOF(); rs->MoveNext()) {
            const QString tipo = (*rs)[0].Value().toText(), nombre = (*rs)[1].Value().toText();
            if (auto d = cn.Execute(QStringLiteral("SHOW CREATE ") + tipo + u' ' + qt + u'.' + ado::sqlIdentifier(nombre)); d && !d->isEOF())
                objetos.append({tipo, nombre, (*d)[2].Value().toText(), (*d)[1].Value().toText()});
        }
        QStringList triggers;
        for (auto rs = cn.Execute(QStringLiteral("SELECT TRIGGER_NAME FROM information_schema.TRIGGERS WHERE TRIGGER_SCHEMA = ") +
                                  enTemporal + QStringLiteral(" ORDER BY EVENT_OBJECT_TABLE, ACTION_ORDER"));
             rs && !rs->isEOF(); rs->MoveNext())
            triggers << (*rs)[0].Value().toText();
        for (const QString& t : triggers) {
            if (auto d = cn.Execute(QStringLiteral("SHOW CREATE TRIGGER ") + qt + u'.' + ado::sqlIdentifier(t)); d && !d->isEOF())
                objetos.append({QStringLiteral("TRIGGER"), t, (*d)[2].Value().toText(), (*d)[1].Value().toText()});
            // A table with triggers cannot change database.
            cn.Execute(QStringLiteral("DROP TRIGGER ") + qt + u'.' + ado::sqlIdentifier(t));
        }
        // Tables of the same names in the database restored into give way.
        QStringList cambios, apartar;
        QSet<QString> existentes;
        for (auto rs = cn.Execute(QStringLiteral("SELECT TABLE_NAME FROM information_schema.TABLES WHERE TABLE_SCHEMA = ") +
                                  TsrADO::Literal(destino));
             rs && !rs->isEOF(); rs->MoveNext())
            existentes.insert((*rs)[0].Value().toText().toLower());
        for (const QString& t : tablas)
            if (existentes.contains(t.toLower())) apartar << t;
        // The old ones go aside in the same RENAME, and are dropped once it is done.
        if (!apartar.isEmpty()) {
            cn.Execute(QStringLiteral("CREATE DATABASE ") + vieja);
            QStringList suyos;
            for (auto rs = cn.Execute(QStringLiteral("SELECT TRIGGER_NAME, EVENT_OBJECT_TABLE FROM information_schema.TRIGGERS WHERE "
                                                     "TRIGGER_SCHEMA = ") +
                                      TsrADO::Literal(destino));
                 rs && !rs->isEOF(); rs->MoveNext())
                if (apartar.contains((*rs)[1].Value().toText(), Qt::CaseInsensitive)) suyos << (*rs)[0].Value().toText();
            for (const QString& t : suyos) {
                if (auto d = cn.Execute(QStringLiteral("SHOW CREATE TRIGGER ") + qd + u'.' + ado::sqlIdentifier(t)); d && !d->isEOF())
                    quitados.append({QStringLiteral("TRIGGER"), t, (*d)[2].Value().toText(), (*d)[1].Value().toText()});
                cn.Execute(QStringLiteral("DROP TRIGGER ") + qd + u'.' + ado::sqlIdentifier(t));
            }
            for (const QString& t : apartar) cambios << qd + u'.' + ado::sqlIdentifier(t) + QStringLiteral(" TO ") + vieja + u'.' + ado::sqlIdentifier(t);
        }
        for (const QString& t : tablas)
            cambios << qt + u'.' + ado::sqlIdentifier(t) + QStringLiteral(" TO ") + qd + u'.' + ado::sqlIdentifier(t);
        if (!cambios.isEmpty()) cn.Execute(QStringLiteral("RENAME TABLE ") + cambios.join(QStringLiteral(", ")));
        renombradas = true;
        if (!apartar.isEmpty()) cn.Execute(QStringLiteral("DROP DATABASE ") + vieja);
    } catch (const std::exception& e) {
        fallo(QStringLiteral("las tablas"), e);
        // The old tables stayed: their triggers (the closed months' guards among them) come back.
        if (!renombradas) {
            if (!quitados.isEmpty()) {
                try {
                    // Each as it was made: in its database, under its own sql_mode.
                    const QString actual = Texto(cn.Execute(QStringLiteral("SELECT DATABASE()")), 0);
                    cn.Execute(QStringLiteral("USE ") + qd);
                    for (const Objeto& o : quitados) {
                        try {
                            cn.Execute(QStringLiteral("SET SESSION sql_mode = ") + TsrADO::Literal(o.modo));
                            cn.Execute(o.texto);
                        } catch (const std::exception& e2) {
                            fallo(QStringLiteral("el trigger ") + o.nombre + QStringLiteral(" de la base de datos anterior"), e2);
                        }
                    }
                    cn.Execute(QStringLiteral("SET SESSION sql_mode = ") + TsrADO::Literal(modoAntes));
                    if (!actual.isEmpty()) cn.Execute(QStringLiteral("USE ") + ado::sqlIdentifier(actual));
                } catch (const std::exception& e2) {
                    fallo(QStringLiteral("los triggers de la base de datos anterior"), e2);
                }
            }
            try {
                cn.Execute(QStringLiteral("DROP DATABASE IF EXISTS ") + vieja);
            } catch (const std::exception&) {
                // A leftover of the scratch's name goes at the next restore.
            }
        }
        return false;
    }
    // Made again in the restored database as its objects' account; a view on another view
    // waits for it.
    try {
        // The company's account holds on the restored database what it holds on a company's,
        // as an administrator's sign-in would give it; the objects' account the same, there only.
        ado::AdoRunner runner(cn);
        for (const QString& h : hostsAdmin) ado::ServerGrants::applyAccountRights(runner, QStringLiteral("Admin"), h, destino);
        PrepararCuentaObjetos(cn, destino);
        cn.Execute(QStringLiteral("USE ") + qd);
    } catch (const std::exception& e) {
        fallo(destino, e);
        return false;
    }
    for (int vuelta = 0; vuelta < 8 && !objetos.isEmpty(); ++vuelta) {
        QList<Objeto> pendientes;
        for (const Objeto& o : objetos) {
            QString texto = Recalificar(o.texto, temporal, destino);
            const qsizetype d = texto.indexOf(definidorTemporal);
            if (d < 0) {
                informe += QStringLiteral("# No se restauró ") + ado::sqlCommentText(o.nombre) +
                           QStringLiteral(": no lo creó la cuenta de la restauración") + kCrLf;
                ok = false;
                continue;
            }
            texto.replace(d, definidorTemporal.size(), definidor);
            try {
                if (!o.modo.isEmpty()) cn.Execute(QStringLiteral("SET SESSION sql_mode = ") + TsrADO::Literal(o.modo));
                cn.Execute(QStringLiteral("DROP ") + o.tipo + QStringLiteral(" IF EXISTS ") + ado::sqlIdentifier(o.nombre));
                cn.Execute(texto);
                // An invoker's routine would run with the rights of whoever calls it, the
                // company's accounts among them, which reach every company.
                if (o.tipo == QStringLiteral("PROCEDURE") || o.tipo == QStringLiteral("FUNCTION"))
                    cn.Execute(QStringLiteral("ALTER ") + o.tipo + u' ' + ado::sqlIdentifier(o.nombre) +
                               QStringLiteral(" SQL SECURITY DEFINER"));
            } catch (const std::exception& e) {
                if (o.tipo == QStringLiteral("VIEW") && vuelta < 7) pendientes.append(o);
                else fallo(o.nombre, e);
            }
        }
        objetos = pendientes;
    }
    // The closed-month guards are the program's, whatever the backup carried in their place.
    try {
        cn.Execute(QStringLiteral("SET SESSION sql_mode = ") + TsrADO::Literal(modoAntes));
        // Only on a company's tables: a backup of other tables has no month to guard.
        if (Texto(cn.Execute(QStringLiteral("SELECT COUNT(*) FROM information_schema.TABLES WHERE TABLE_SCHEMA = ") +
                             TsrADO::Literal(destino) +
                             QStringLiteral(" AND TABLE_NAME IN ('meses', 'transacciones', 'diario', 'documentosentrada', "
                                            "'documentossalida', 'itemsentradas', 'itemssalidas', 'documentossal_fp', "
                                            "'saldos', 'existencias', 'contenedores', 'itemsconte', 'productos', "
                                            "'resoluciones', 'comprobantes', 'sucursales')")),
                  0) == QLatin1String("16")) {
            AdoRunner runner(cn);
            CompanyDatabase::runFile(runner, QString::fromLatin1(kClosedMonthsFile));
            // So are the counters' routines, which run with the caller's rights: made again above
            // with the objects' account's, they would raise a number for an account that may not
            // write the counter. Their definer stays the objects' account, as every object's here.
            try {
                for (const SqlStatement& f : splitSqlScript(schemaFileText(QString::fromLatin1(kCountersFile)))) {
                    QString texto = f.text;
                    static const QRegularExpression crear(QStringLiteral("\\bCREATE\\s+(?=(FUNCTION|PROCEDURE)\\b)"),
                                                          QRegularExpression::CaseInsensitiveOption);
                    texto.replace(crear, QStringLiteral("CREATE ") + definidor + u' ');
                    runner.execute(texto);
                }
            } catch (const std::exception& e) {
                fallo(QString::fromLatin1(kCountersFile), e);
            }
        }
    } catch (const std::exception& e) {
        fallo(QString::fromLatin1(kClosedMonthsFile), e);
    }
    try {
        cn.Execute(QStringLiteral("SET SESSION sql_mode = ") + TsrADO::Literal(modoAntes));
    } catch (const std::exception&) {
    }
    // Objects lost with the server did not fail: the move did not end.
    movida = !perdida;
    return ok;
}

}  // namespace telvar::schema
