/*
 * Finds stored scripts in the built-in resources or in a file, turns their parameter list into
 * typed parameters and produces the final SQL text. IdScr is the way in: CargarScr reads the
 * sections of the text and Analizar builds the parameters, while a script found in the cache goes
 * through Refrescar instead. GenerarSQL comes after that; it asks for the values still missing and
 * lets the script replace its markers. The session supplies dates, branch and period through the
 * two keyword functions, and its debug mode decides whether a failing step is passed over.
 */
#include "Scripts.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QFileInfo>

#include "Ask.h"
#include "Cp1252.h"
#include "DlgPersonal.h"
#include "GeneralPRG.h"
#include "SesionPrg.h"
#include "StepRunner.h"
#include "TsrCadenas.h"
#include "TsrDividirSeccion.h"
#include "TsrSistemaArchivos.h"
#include "VbDate.h"
#include "VbError.h"

// Q_INIT_RESOURCE declares a function of the global namespace, so the macro has to be used outside
// telvar::scripts; hence this wrapper before it.
static void iniciarRecursosScripts() { Q_INIT_RESOURCE(scripts); }

namespace telvar::scripts {

namespace {

const QString kCarpetaRecursos = QStringLiteral(":/recursos/SCRIPTS");

QDate fechaSesion() { return VbDate::toQDate(FechaSesion()); }

Variant fecha(const QDate& d) { return Variant::fromDate(VbDate::fromQDate(d)); }

// One step of a user operation: outside debug mode a failing step is passed over.
bool paso(const std::function<void()>& f) { return StepRunner::skipOnError(Sesion().modoDepuracion, f); }

}  // namespace

// Letter case and blanks around the word do not matter. With a session date of 15 February 2024,
// PDA gives 1 January, UDA 31 December, PDM 1 February and UDM 29 February 2024. ANTERIOR has no
// date of its own: "*" is its default until Refrescar puts the parameter's own value there.
std::optional<Variant> ValorDefaultClave(const QString& palabra) {
    const QString p = palabra.trimmed().toUpper();
    const QDate d = fechaSesion();
    if (p == u"ANTERIOR") return Variant(QStringLiteral("*"));
    if (p == u"PDA") return fecha(QDate(d.year(), 1, 1));
    if (p == u"UDA") return fecha(QDate(d.year(), 12, 31));
    if (p == u"PDM") return fecha(QDate(d.year(), d.month(), 1));
    if (p == u"UDM") return fecha(QDate(d.year(), d.month(), d.daysInMonth()));
    if (p == u"FECHAPROG" || p == u"HOY") return fecha(d);
    return std::nullopt;
}

// There are three outcomes, so callers test the result and conValor together: a value, a keyword
// without one (an empty Variant and conValor false), and nullopt for an ordinary name, where
// conValor is still true.
std::optional<Variant> ValorPalabraClave(const QString& nombre, bool* conValor) {
    const QString n = nombre.trimmed().toUpper();
    if (conValor) *conValor = true;
    const double f = FechaSesion();
    if (n == u"FECHADIA" || n == u"FECHAPROG") return Variant(GeneralPRG::FechaSQL(f));
    if (n == u"PERIODO") return Variant(Sesion().periodo);
    if (n == u"SUCURSAL") return Variant(Sesion().sucursal > 0 ? Sesion().sucursal : 1);
    if (n == u"MESINI") return Variant(Sesion().mesINI);
    if (n == u"MESINICIAL") return Variant(MesCodigo(f).left(2) + QStringLiteral("00"));
    if (n == u"MESACT") return Variant(MesCodigo(f));
    // addMonths crosses the year and shortens the day where needed: 10 January 2024 gives "2312",
    // and 31 March 2024 becomes 29 February and gives "2402".
    if (n == u"MESANT") return Variant(VbDate::toQDate(f).addMonths(-1).toString(QStringLiteral("yyMM")));
    if (n == u"ANOACT" || n == QString::fromUtf8("AÑOACT")) return Variant(QString::number(VbDate::toQDate(f).year()));
    if (n == u"PTOACT") return Variant(Sesion().puesto);
    if (n == u"REGIMEN") return Variant(Sesion().regimen.toUpper());
    if (n == u"CENCOS") return Variant(GeneralPRG::CentroCostos(QStringLiteral("01")));
    if (n == u"CALCULARUTILIDADSOBRE") return Variant(Sesion().calcularUtilidadSobre);
    if (n == u"IDRS1") {
        if (conValor) *conValor = false;
        return Variant();
    }
    return std::nullopt;
}

Scripts& Scripts::Global() {
    static Scripts s;
    return s;
}

// The new script is empty and its Ok is still false, so GenerarSQL refuses it until CargarScr has
// filled it. Key becomes the script's identifier, while sKey is what the cache files it under.
ScriptPtr Scripts::Add(const QString& Key, const QString& sKey) {
    auto s = std::make_shared<Script>();
    s->setID(Key);
    cache_.add(s, sKey);
    return s;
}

ScriptPtr Scripts::ObtenerScript(const QString& ID) const {
    // The exists test comes first so that an unknown key ends in nullptr and does not reach
    // item().
    if (ID.isEmpty() || !cache_.exists(ID)) return nullptr;
    return cache_.item(ID);
}

namespace {

// The raw text of a script resource, by file name or base name in any case.
QString LeerRecurso(const QString& nombre) {
    if (nombre.trimmed().isEmpty()) return QString();
    const QDir dir(kCarpetaRecursos);
    const QStringList archivos = dir.entryList(QDir::Files, QDir::Name);
    QString ruta;
    // The names are compared one by one to ignore case. completeBaseName drops just the last
    // suffix, so "ventas" finds "Ventas.sql" and "a.b" finds "a.b.txt". With several matches the
    // first in name order wins.
    for (const QString& a : archivos)
        if (a.compare(nombre, Qt::CaseInsensitive) == 0 ||
            QFileInfo(a).completeBaseName().compare(nombre, Qt::CaseInsensitive) == 0) {
            ruta = dir.filePath(a);
            break;
        }
    if (ruta.isEmpty()) return QString();
    QFile f(ruta);
    if (!f.open(QIODevice::ReadOnly)) return QString();
    return Cp1252::decodeText(f.readAll());
}

}  // namespace

QString Scripts::TextoRecurso(const QString& nombre) {
    // The static initialiser registers the resources once, before the first directory listing;
    // without it the listing could come back empty.
    static const bool iniciado = (iniciarRecursosScripts(), true);
    (void)iniciado;
    const QString texto = LeerRecurso(nombre);
    // A line "#INCLUIR <resource>" stands for that resource's text (the chart views are one text
    // shared with the schema); an included text includes nothing further.
    static const QRegularExpression incluir(QStringLiteral("^#INCLUIR[ \\t]+(\\S+)[ \\t]*(\\r?\\n)?"),
                                            QRegularExpression::MultilineOption | QRegularExpression::CaseInsensitiveOption);
    QString salida;
    // desde marks the end of the part of texto already copied. The search runs over texto and not
    // over salida, which is why directives inside an included text are left as they are.
    qsizetype desde = 0;
    for (auto it = incluir.globalMatch(texto); it.hasNext();) {
        const auto m = it.next();
        QString incluido = LeerRecurso(m.captured(1));
        // The included lines end as the including text's lines do (the engine splits at CR LF).
        incluido.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        // Folding to LF first matters: putting CR LF in place of each LF of a text that already
        // has CR LF would give CR CR LF.
        if (texto.contains(QStringLiteral("\r\n"))) incluido.replace(QStringLiteral("\n"), QStringLiteral("\r\n"));
        salida += texto.mid(desde, m.capturedStart() - desde) + incluido;
        // The match takes in the directive's own line break, so the included text's last line
        // break is what separates it from the following line.
        desde = m.capturedEnd();
    }
    return salida + texto.mid(desde);
}

// FileName wins over IdScript when both are given. The script is written to only after the
// configuration was found, and Ok is set last, so a load that fails on a new Script leaves Ok
// false.
bool Scripts::CargarScr(Script& scr, const QString& IdScript, const QString& FileName) {
    QString texto;
    if (!FileName.isEmpty()) {
        texto = TsrSistemaArchivos::LeerTextoCompleto(FileName);
    } else {
        texto = TextoRecurso(IdScript);
        if (Sesion().modoDepuracion && !texto.isEmpty()) DlgPersonal::MostrarTexto(texto);
    }
    const QString config = TsrCadenas::MidSeccion(texto, QStringLiteral("Config"));
    if (Sesion().modoDepuracion && !texto.isEmpty()) DlgPersonal::MostrarTexto(texto + QStringLiteral("\r\n") + config);
    const TsrDividirSeccion seccion(config);
    if (seccion.Count() == 0) return false;
    // setID keeps its first assignment, so the identifier set here is not replaced by a later
    // setID call.
    scr.setID(seccion.ValorClave(QStringLiteral("IdScript")));
    scr.ModoExecute = seccion.ValorClave(QStringLiteral("ModoExecute"));
    scr.ParametrosStr = seccion.ValorClave(QStringLiteral("Parametros"));
    bool okNum = false;
    const double paso = seccion.ValorClave(QStringLiteral("PasoApaso"), QStringLiteral("0")).toDouble(&okNum);
    // A number other than 0 turns stepping on; "0" and a text that is no number, such as "Si",
    // leave it off.
    scr.pasoApaso = okNum && paso != 0;
    scr.StrSqlBrt = TsrCadenas::MidSeccion(texto, QStringLiteral("SCRIPT"));
    // StrSqlBrt keeps the markers and StrSQL is rebuilt from it, so the same script can be
    // generated again with other values.
    scr.StrSQL = scr.StrSqlBrt;
    scr.Ok = true;
    return true;
}

// The parameter list: entries by ",", then "|" and the marker character.
void Scripts::Analizar(Script& scr) {
    // An entry is "name type default origin". For "Desde TEXTO PDM,SUCURSAL|{" the marker is "{",
    // Desde is a text whose default is the first day of the session's month and which still waits
    // for its value, and SUCURSAL becomes TEXTO with the session's branch as its value.
    const QString lista = scr.ParametrosStr;
    if (lista.size() < 3) return;
    const QStringList partes = lista.split(u'|');
    scr.setSepVariable(partes.size() > 1 ? partes[1].trimmed() : QString());
    TsrParametros nuevos;
    const QStringList entradas = partes[0].split(u',');
    int n = 0;
    for (const QString& e0 : entradas) {
        const QString e = e0.trimmed();
        if (e.isEmpty()) continue;
        if (++n > 256) break;
        // Empty words are kept, so a doubled blank skips a place: "Desde  PDM" gives an empty
        // type, read as TEXTO, and the default PDM.
        const QStringList palabras = e.split(u' ');
        const QString nombre = palabras.value(0);
        QString tipo = palabras.value(1).toUpper();
        if (tipo.isEmpty()) tipo = QStringLiteral("TEXTO");
        const QString def = palabras.value(2).toUpper();
        const QString origen = palabras.value(3).toLower();

        Variant pred(def);
        QString varDefault;
        if (const auto d = ValorDefaultClave(def)) {
            pred = *d;
            // The keyword is kept beside its computed value so that Refrescar can work the default
            // out again when the session date has moved.
            varDefault = def;
        }
        bool conValor = true;
        const auto clave = ValorPalabraClave(nombre, &conValor);
        const Variant valor = clave && conValor ? *clave : Variant();
        // Running each entry as its own step means that, outside debug mode, one that fails is
        // left out and the others are still added.
        paso([&] {
            TsrParametro& p = nuevos.Add(nombre, tipo, QString(), pred, origen, valor, clave.has_value());
            p.setVarDefault(varDefault);
            // A keyword with a value is given; everything else waits for the caller or the dialog.
            if (!(clave && conValor)) p.setOk(false);
        });
    }
    scr.Parametros = std::move(nuevos);
}

// Prepares a cached script for another use: keyword parameters take the session's present values,
// and the others lose their Ok so that they are given or asked again. A script without parameters
// keeps its StrSQL, which has nothing to replace.
void Scripts::Refrescar(Script& scr) {
    if (scr.Parametros.Count() == 0) return;
    scr.StrSQL.clear();
    for (int i = 1; i <= scr.Parametros.Count(); ++i) {
        TsrParametro& p = scr.Parametros.Item(i);
        bool conValor = true;
        if (const auto clave = ValorPalabraClave(p.Nombre(), &conValor)) {
            p.setValor(conValor ? *clave : Variant(QString()));
            p.setOk(true);
        } else {
            p.setOk(false);
        }
        const QString vd = p.VarDefault().toUpper();
        // ANTERIOR is handled before ValorDefaultClave, which would answer "*" and hide the value
        // the parameter holds from its last use.
        if (vd == u"ANTERIOR") p.setDefault(p.Valor());
        else if (const auto d = ValorDefaultClave(vd); d && vd != u"ANTERIOR") p.setDefault(*d);
    }
}

// Any Tipo other than exactly "FILE" means cache or resources. A script is returned even when its
// load failed outside debug mode, so the caller looks at Ok or at GenerarSQL's result; nullptr
// comes back for a blank file name.
ScriptPtr Scripts::IdScr(const QString& IdScript, const QString& Tipo, const QString& FileName) {
    if (Tipo == u"FILE") {
        if (FileName.trimmed().isEmpty()) {
            Ask::msgBox(QStringLiteral("No se ha especificado un Nombre de Archivo"));
            return nullptr;
        }
        auto scr = std::make_shared<Script>();
        paso([&] { CargarScr(*scr, QString(), FileName); });
        paso([&] { Analizar(*scr); });
        return scr;
    }
    ScriptPtr scr;
    paso([&] { scr = ObtenerScript(IdScript); });
    // The cached object itself is handed out, so callers that ask for the same ID share its
    // parameter values and StrSQL.
    if (scr) {
        paso([&] { Refrescar(*scr); });
        return scr;
    }
    scr = std::make_shared<Script>();
    paso([&] { CargarScr(*scr, IdScript, QString()); });
    // This must follow CargarScr: made earlier, it would take the place of the configuration's
    // identifier, as the first assignment stays.
    scr->setID(IdScript);
    if (Sesion().modoDepuracion) cache_.clear();
    // Keyed by the configuration's identifier; a second script of the same identifier
    // stays uncached.
    paso([&] { cache_.add(scr, scr->ID()); });
    paso([&] { Analizar(*scr); });
    return scr;
}

bool Scripts::GenerarSQL(Script& scr) {
    try {
        if (!scr.Ok) {
            scr.StrSQL.clear();
            if (Sesion().modoDepuracion)
                Ask::msgBox(QStringLiteral("La vista ") + scr.ID() + QStringLiteral(" No genero Sentencia SQL"));
            return false;
        }
        // The dialog works on copies of the parameters that lack a value, so cancelling leaves the
        // script's own values as they were.
        TsrParametros dialogo;
        for (int i = 1; i <= scr.Parametros.Count(); ++i) {
            TsrParametro& p = scr.Parametros.Item(i);
            if (p.Ok()) {
                p.setLocked(true);
                continue;
            }
            TsrParametro& c = dialogo.Add(p.Nombre(), p.Tipo(), p.Formato(), p.ValorPred(), p.Origen(), p.Valor(),
                                          false, p.TAG());
            c.setVarDefault(p.VarDefault());
            c.setOk(false);
        }
        if (dialogo.Count() > 0) {
            if (!DialogoParametros(dialogo)) {
                // Cancelado tells a cancelled dialog from the other causes of false. It is not
                // lowered again here, so a caller that tests it clears it beforehand.
                Cancelado = true;
                return false;
            }
            for (int i = 1; i <= dialogo.Count(); ++i) {
                const TsrParametro& c = dialogo.Item(i);
                // Answers go back by name, because positions differ: if the second of three
                // parameters is the one missing, it is number 1 in the dialog.
                if (TsrParametro* p = scr.Parametros.Buscar(c.Nombre())) p->setValor(c.Valor());
            }
        }
        if (!scr.ReemplazarParametros()) return false;
        if (Sesion().modoDepuracion) {
            const QString id = scr.ID();
            RegistrarLog(QStringLiteral("#"));
            RegistrarLog(QStringLiteral("# LLAMADA AL SCRIPT: [") + id + u']');
            RegistrarLog(QStringLiteral("#SENTENCIA: "));
            RegistrarLog(QStringLiteral("#"));
            RegistrarLog(scr.StrSQL);
            RegistrarLog(QStringLiteral("#"));
            RegistrarLog(QStringLiteral("# FIN DE LLAMADA AL SCRIPT: [") + id + u']');
            RegistrarLog(QStringLiteral("#"));
        }
        return true;
    } catch (const VbError&) {
        // In debug mode the error goes on to the caller; otherwise it becomes a plain false.
        if (Sesion().modoDepuracion) throw;
        return false;
    }
}

}  // namespace telvar::scripts
