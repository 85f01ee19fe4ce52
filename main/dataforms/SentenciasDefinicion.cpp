#include "SentenciasDefinicion.h"

#include <QCryptographicHash>
#include <QDir>
#include <QHash>
#include <QSet>

#include "Ask.h"
#include "GeneralPRG.h"
#include "SesionPrg.h"
#include "SqlLexer.h"
#include "SqlStatementCheck.h"
#include "TsrADO.h"
#include "TsrSistemaArchivos.h"

namespace telvar::dataforms {

namespace {

using dbaccess::TsrADO;

// A statement as the definitions write it, in any case of its code and any spacing.
QString formaNormal(const QString& s) { return ado::sqlLowerCode(s).simplified(); }

// The statements of the program's own views (preparatory ones and the query), from the texts
// it carries.
const QSet<QString>& delPrograma() {
    static const QSet<QString> todas = [] {
        QSet<QString> out;
        const QDir carpeta(QStringLiteral(":/recursos/VISTAS"));
        // Each section ends at the end mark or, in the older layout, at the section after it.
        const std::pair<const char*, const char*> secciones[] = {{"[BeforeOpen]", "[StrSQL]"}, {"[StrSQL]", "[Comentarios]"}};
        for (const QString& f : carpeta.entryList(QDir::Files)) {
            const QString texto = TsrSistemaArchivos::LeerTextoCompleto(carpeta.filePath(f));
            for (const auto& [cabecera, siguiente] : secciones) {
                const qsizetype i = texto.indexOf(QLatin1String(cabecera), 0, Qt::CaseInsensitive);
                if (i < 0) continue;
                const qsizetype desde = i + qsizetype(qstrlen(cabecera));
                for (const char* fin : {siguiente, "[FINSECCION]"}) {
                    qsizetype hasta = texto.indexOf(QLatin1String(fin), desde, Qt::CaseInsensitive);
                    if (hasta < 0) hasta = texto.size();
                    for (const QString& s : ado::splitSqlStatements(QStringView(texto).mid(desde, hasta - desde)))
                        out.insert(formaNormal(s));
                }
            }
        }
        return out;
    }();
    return todas;
}

bool EsAdministradorSesion() {
    const QString u = Sesion().usuario;
    return u == QLatin1String("root") || u == QLatin1String("Admin");
}

// The session's note of a statement found not accepted whose read ran in the read-only form.
QString NoAceptada(const QString& huella) { return QStringLiteral("sentencias_aceptadas:no:") + huella; }

bool Aceptada(TsrADO& ed, const QString& huella) {
    // Kept prepared on the session: one round trip.
    auto rs = ed.AbrirPreparada(QStringLiteral("SELECT COUNT(*) FROM ") + QString::fromLatin1(SentenciasDefinicion::kTabla) +
                                    QStringLiteral(" WHERE Huella = ?"),
                                {ado::ParamValue::of(Variant(huella))}, false);
    return rs && !rs->isEOF() && rs->Fields()[0].Value().cLng() > 0;
}

}  // namespace

const char* const SentenciasDefinicion::kTabla = "sentencias_aceptadas";

QString SentenciasDefinicion::DefinicionTabla() {
    return QStringLiteral("CREATE TABLE IF NOT EXISTS `sentencias_aceptadas` (\n"
                          "  `Huella` char(64) NOT NULL,\n"
                          "  `Sentencia` longtext,\n"
                          "  `Usuario` varchar(15) DEFAULT NULL,\n"
                          "  `Fecha` datetime DEFAULT NULL,\n"
                          "  PRIMARY KEY (`Huella`)\n"
                          ") ENGINE=InnoDB");
}

bool SentenciasDefinicion::DelPrograma(const QString& plantilla) {
    // A lookup asks this of the same few texts at every scan, and lowering a text's code was
    // most of the answer: it is kept for each text.
    thread_local QHash<QString, bool> vistas;
    if (const auto it = vistas.constFind(plantilla); it != vistas.constEnd()) return *it;
    if (vistas.size() >= 256) vistas.clear();
    const bool propia = delPrograma().contains(formaNormal(plantilla));
    vistas.insert(plantilla, propia);
    return propia;
}

QString SentenciasDefinicion::Huella(const QString& plantilla) {
    return QString::fromLatin1(QCryptographicHash::hash(formaNormal(plantilla).toUtf8(), QCryptographicHash::Sha256).toHex().toUpper());
}

bool SentenciasDefinicion::Aceptar(TsrADO& ed, const QString& plantilla, const QString& usuario) {
    if (!ed.CN()) return false;
    try {
        ed.CN()->Execute(DefinicionTabla());
        ed.CN()->Execute(QStringLiteral("REPLACE INTO ") + QString::fromLatin1(kTabla) +
                         QStringLiteral(" (Huella, Sentencia, Usuario, Fecha) VALUES (") + TsrADO::Literal(Huella(plantilla)) +
                         u',' + TsrADO::Literal(plantilla) + u',' + TsrADO::Literal(usuario.left(15)) + QStringLiteral(", NOW())"));
    } catch (const std::exception&) {
        return false;
    }
    ed.CN()->forgetForSession(NoAceptada(Huella(plantilla)));
    return true;
}

QString SentenciasDefinicion::EnLectura(const QString& lectura) { return ado::sqlReadOnlyRead(lectura); }

QString SentenciasDefinicion::SinLectura(const QString& sentencia, bool* enLectura) {
    // Lower-cased code (a definition that asks so) keeps the form, in lower case.
    const std::optional<QString> lectura = ado::sqlReadOnlyInner(sentencia);
    if (enLectura) *enLectura = lectura.has_value();
    return lectura.value_or(sentencia);
}

QString SentenciasDefinicion::Envolver(const QString& antes, const QString& sentencia, const QString& despues) {
    bool enLectura = false;
    const QString todo = antes + SinLectura(sentencia, &enLectura) + despues;
    return enLectura ? EnLectura(todo) : todo;
}

QString SentenciasDefinicion::Admitir(TsrADO& ed, const QString& origen, const QString& plantilla0, const QString& sentencia) {
    // Nothing to run (a definition without its statement fails on its own).
    if (QString(sentencia).remove(u';').trimmed().isEmpty()) return sentencia;
    const QString& plantilla = plantilla0.trimmed().isEmpty() ? sentencia : plantilla0;
    if (DelPrograma(plantilla)) return sentencia;
    const QString huella = Huella(plantilla);
    const bool lectura = ado::sqlPlainRead(sentencia);
    // A read found not accepted runs in the read-only form for the rest of the session without
    // asking again: an acceptance made meanwhile counts from the next sign-in.
    const ado::ConnectionPtr cn = ed.CN();
    if (lectura && cn && cn->sessionNoted(NoAceptada(huella))) return EnLectura(sentencia);
    if (Aceptada(ed, huella)) return sentencia;
    // A read runs in the server's read-only mode, which refuses what a function it calls would
    // write (in a transaction, where that mode does not hold, what it wrote is taken back).
    if (lectura) {
        if (cn) cn->noteForSession(NoAceptada(huella));
        return EnLectura(sentencia);
    }
    const bool transaccion = ed.CN() && ed.CN()->inTransaction();
    const QString que = QStringLiteral("La ") + origen + QStringLiteral(" trae una sentencia que el programa no incluye y que un "
                                                                         "administrador no ha aceptado en esta empresa:\r\n\r\n") +
                        plantilla.left(2000) + QStringLiteral("\r\n\r\n");
    if (EsAdministradorSesion() && !transaccion) {
        const int r = Ask::msgBox(que + QStringLiteral("Se ejecutará con los derechos de su sesión, que alcanzan otras empresas del "
                                                       "Servidor. ¿Acepta esta sentencia para esta empresa?"),
                                  vbYesNo | vbExclamation | vbDefaultButton2, GeneralPRG::TituloPrograma());
        if (r == vbYes) {
            if (Aceptar(ed, plantilla, Sesion().usuario)) return sentencia;
            Ask::msgBox(QStringLiteral("No se pudo guardar la aceptación de la sentencia: ") + ed.LastErrorDesc(), vbExclamation,
                        GeneralPRG::TituloPrograma());
        }
        return QString();
    }
    Ask::msgBox(que + QStringLiteral("No se ejecutó. Pida a un administrador (root o Admin) que abra la ") + origen +
                    QStringLiteral(" y la acepte."),
                vbExclamation, GeneralPRG::TituloPrograma());
    return QString();
}

}  // namespace telvar::dataforms
