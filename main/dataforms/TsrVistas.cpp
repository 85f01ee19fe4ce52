/*
 * Resolves a view id to its definition, caches it and carries it through to an open recordset.
 * IdSql tries the cache and then the stored sources; GenerarSQL collects open parameter values,
 * substitutes them, runs the preparatory statements and leaves the query in StrSQL; ABRIR
 * generates only if StrSQL is blank, then opens it. Between these calls the state lives in the
 * shared view object and in cargaOk_, which IdSql sets and GenerarSQL requires. setEntornoDatos
 * has to come before anything that reads or runs against the database.
 */
#include "TsrVistas.h"

#include "Connection.h"

#include "SqlLexer.h"

#include <QDir>
#include <QFile>

#include "Ask.h"
#include "CamposTexto.h"
#include "Cp1252.h"
#include "DlgPersonal.h"
#include "GeneralPRG.h"
#include "MarcadoresVista.h"
#include "ParametrosVista.h"
#include "ProgramFolder.h"
#include "Provisional.h"
#include "SentenciasDefinicion.h"
#include "SesionPrg.h"
#include "StepRunner.h"
#include "TsrADO.h"
#include "TsrAdoBL.h"
#include "TsrDividirSeccion.h"
#include "TsrSistemaArchivos.h"
#include "VbError.h"
#include "cCampos.h"

// Qt does not allow Q_INIT_RESOURCE inside a namespace, so this helper stands at global scope and
// the constructor calls it.
static void iniciarRecursosVistas() { Q_INIT_RESOURCE(views); }

namespace telvar::dataforms {

namespace {

using dbaccess::TsrADO;

const QString kFinSeccion = QStringLiteral("[FINSECCION]");

// Body of "[name]" up to `hasta` (any case), or to the end; empty when there is no section.
QString seccion(const QString& texto, const QString& nombre, const QString& hasta = kFinSeccion) {
    const QString cabecera = u'[' + nombre + u']';
    const qsizetype i = texto.indexOf(cabecera, 0, Qt::CaseInsensitive);
    if (i < 0) return QString();
    // In "[StrSQL] select 1 [FINSECCION]" the header takes 8 characters, so the body is positions
    // 8 to 17: " select 1 " with its blanks. Callers trim where that matters.
    const qsizetype desde = i + cabecera.size();
    qsizetype fin = texto.indexOf(hasta, desde, Qt::CaseInsensitive);
    if (fin < 0) fin = texto.size();
    return texto.mid(desde, fin - desde);
}

// One step of a user operation: outside debug mode a failing step is passed over.
bool paso(const std::function<void()>& f) { return StepRunner::skipOnError(Sesion().modoDepuracion, f); }

// "1" and "-1" give true; "0", an empty text and words such as "True", which do not parse as a
// number, give false.
bool leerLogicoNumero(const QString& texto) {
    bool ok = false;
    const double n = texto.trimmed().toDouble(&ok);
    return ok && n != 0;
}

QString quitarSaltos(QString t) {
    // Breaks and tabs are removed, not turned into blanks: "a", a line break and "b" become "ab".
    // A declaration written over several lines is joined into one.
    t.remove(u'\r');
    t.remove(u'\n');
    t.remove(u'\t');
    return t;
}

std::unique_ptr<TsrVistas>& instancia() {
    static std::unique_ptr<TsrVistas> v;
    return v;
}

}  // namespace

TsrVistas::TsrVistas() { iniciarRecursosVistas(); }

TsrVistas& VistasAPP() {
    auto& v = instancia();
    if (!v) v = std::make_unique<TsrVistas>();
    return *v;
}

// Destroys the previous catalogue, so a reference kept from VistasAPP() is no longer valid, while
// views still held by callers live on. The new one starts with an empty cache and no EntornoDatos,
// which must be set again.
TsrVistas& NuevaVistasAPP() {
    instancia() = std::make_unique<TsrVistas>();
    return *instancia();
}

QString TsrVistas::TablaVistasArchivo() {
    const QString t = Sesion().tablaVistas.trimmed();
    return (t.isEmpty() ? QStringLiteral("vistas35") : t).toLower();
}

void TsrVistas::setEntornoDatos(dbaccess::TsrADO* NewConect) {
    // Only the raw pointer is kept and it is not deleted here, so the object must outlive its use
    // by the catalogue. Null unbinds both fields.
    entornoDatos_ = NewConect;
    CN = NewConect ? NewConect->CN() : nullptr;
}

void TsrVistas::CargarRes(TsrVista& v, const QString& ruta) {
    if (ruta.isEmpty()) return;
    const QString texto = TsrSistemaArchivos::LeerTextoCompleto(ruta);
    // In this layout a section ends where the next header begins, so the order Parametros,
    // BeforeOpen, StrSQL, Comentarios is required. Without "[BeforeOpen]", for example, the
    // parameter text would run on to the end of the file.
    v.ParametrosStr = quitarSaltos(seccion(texto, QStringLiteral("Parametros"), QStringLiteral("[BeforeOpen]")));
    v.BeforeOpenBrt = ado::sqlLowerCode(seccion(texto, QStringLiteral("BeforeOpen"), QStringLiteral("[StrSQL]"))).trimmed();
    v.StrSqlBrt = ado::sqlLowerCode(seccion(texto, QStringLiteral("StrSQL"), QStringLiteral("[Comentarios]"))).trimmed();
    v.Comentarios = seccion(texto, QStringLiteral("Comentarios"));
}

void TsrVistas::CargarResBD(TsrVista& v, const QString& ruta) {
    if (ruta.isEmpty()) return;
    CargarTextoVista(v, TsrSistemaArchivos::LeerTextoCompleto(ruta));
}

void TsrVistas::CargarTextoVista(TsrVista& v, const QString& texto) {
    TsrDividirSeccion general(seccion(texto, QStringLiteral("General")));
    v.ParametrosStr = general.ValorClave(QStringLiteral("Parametros"), QString());
    v.setSepVariable(general.ValorClave(QStringLiteral("SeparadorPar"), QStringLiteral("{")));
    v.Comentario = general.ValorClave(QStringLiteral("Comentario"), QString());
    // Read before the statements because it decides whether they are lower-cased below. The
    // fallback "0" overrides the true that a new TsrVista starts with.
    v.ForzarMinusculas = leerLogicoNumero(general.ValorClave(QStringLiteral("ForzarLcase"), QStringLiteral("0")));

    v.BeforeOpenBrt = seccion(texto, QStringLiteral("BeforeOpen")).trimmed();
    v.StrSqlBrt = seccion(texto, QStringLiteral("StrSQL")).trimmed();
    v.Comentarios = seccion(texto, QStringLiteral("Comentarios"));
    if (v.ForzarMinusculas) {
        v.BeforeOpenBrt = ado::sqlLowerCode(v.BeforeOpenBrt);
        v.StrSqlBrt = ado::sqlLowerCode(v.StrSqlBrt);
    }

    TsrDividirSeccion campos(seccion(texto, QStringLiteral("CAMPOS")));
    if (campos.Count() < 1) return;
    appdef::CargarCamposTexto(*v.cmps, campos);
}

TsrVistaPtr TsrVistas::VistaEnCol(const QString& IdVista) {
    if (IdVista.isEmpty() || !vistasCargadas_.exists(IdVista)) return nullptr;
    return vistasCargadas_.item(IdVista);
}

QString TsrVistas::LeerVistaArchivo(const QString& IdVista, int* ErrorNum, QString* ErrorDes) {
    try {
        // No connection, no table, no row and an exception all answer an empty text. Only an
        // exception writes ErrorNum and ErrorDes, with -1 for one that carries no number of its
        // own, so a caller who wants to tell them apart must preset both.
        if (!entornoDatos_) return QString();
        const QString tabla = TablaVistasArchivo();
        if (!entornoDatos_->ExisteTabla(tabla)) return QString();
        auto rs = entornoDatos_->OpenRS(QStringLiteral("SELECT vista FROM ") + TsrADO::Nombre(tabla) +
                                            QStringLiteral(" WHERE Titulo = ") + TsrADO::Literal(IdVista),
                                        ado::adLockReadOnly, ado::adOpenStatic, false, true);
        if (!rs) return QString();
        QString texto;
        if (rs->RecordCount() > 0) {
            rs->MoveFirst();
            texto = TsrAdoBL::CargarTexto(*rs, QStringLiteral("vista"));
        }
        rs->Close();
        return texto;
    } catch (const VbError& e) {
        if (ErrorNum) *ErrorNum = e.number();
        if (ErrorDes) *ErrorDes = e.description();
    } catch (const std::exception& e) {
        if (ErrorNum) *ErrorNum = -1;
        if (ErrorDes) *ErrorDes = QString::fromUtf8(e.what());
    }
    return QString();
}

QString TsrVistas::CargarVista(const QString& IdVista, const QString&, int& ErrorNum, QString& ErrorDes,
                               const QString& StrFile, const QString& strExt, QString& Folder, bool) {
    try {
        // Folder is also an output: the caller gets back the folder really used, whether that is
        // the default, the same path with a slash added, or the program folder.
        if (Folder.isEmpty()) Folder = ProgramFolder::path() + QStringLiteral("/TEMP/");
        if (!Folder.endsWith(u'/')) Folder += u'/';
        QString destino = Folder + StrFile + strExt;
        if (!TsrSistemaArchivos::ExisteRuta(Folder, TsrSistemaArchivos::Directorio)) {
            int n = 0;
            QString d;
            if (TsrSistemaArchivos::CrearRuta(Folder, n, d)) {
                TsrSistemaArchivos::BorrarArchivoGrupo(Folder + StrFile + QStringLiteral(".*"), n, d);
            } else {
                // No temporary folder: the program folder takes the file.
                Folder = ProgramFolder::path() + u'/';
                TsrSistemaArchivos::BorrarArchivoGrupo(Folder + StrFile + QStringLiteral(".*"), n, d);
                // Built again because the first value still points into the folder that could not
                // be created.
                destino = Folder + StrFile + strExt;
            }
        }
        const QString texto = LeerVistaArchivo(IdVista, &ErrorNum, &ErrorDes);
        // Tested before the file is opened, so a view without stored text leaves no empty file
        // behind.
        if (texto.isEmpty()) return QString();
        QFile f(destino);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) return QString();
        f.write(texto.toUtf8());
        return destino;
    } catch (const VbError& e) {
        ErrorNum = e.number();
        ErrorDes = e.description();
    }
    return QString();
}

void TsrVistas::CargarDeTablaVistas(TsrVista& v, bool& noDefinida) {
    // Raised only when the table opens and holds no row for the id, which IdSql reports as an
    // undefined view. A table that does not open shows its own message instead, and a null StrSQL
    // merely leaves the statement empty.
    noDefinida = false;
    ado::RecordsetPtr rs;
    if (entornoDatos_)
        rs = entornoDatos_->OpenRS(
            QStringLiteral("SELECT IdSQL, Parametros, BeforeOpen, StrSQL FROM vistas WHERE IdSQL = ") +
                TsrADO::Literal(idActual_),
            ado::adLockReadOnly, ado::adOpenStatic, false, true);
    if (!rs) {
        Ask::msgBox(QStringLiteral("No se pudo abrir la tabla [vistas]"), vbOKOnly, GeneralPRG::TituloPrograma());
        v.StrSqlBrt.clear();
        return;
    }
    if (rs->RecordCount() < 1) {
        rs->Close();
        noDefinida = true;
        return;
    }
    rs->MoveFirst();
    const Variant sql = (*rs)[QStringLiteral("StrSQL")].Value();
    if (sql.isNull()) {
        v.StrSqlBrt.clear();
    } else {
        v.ParametrosStr = (*rs)[QStringLiteral("Parametros")].Value().toText();
        v.BeforeOpenBrt = ado::sqlLowerCode((*rs)[QStringLiteral("BeforeOpen")].Value().toText()).trimmed();
        v.StrSqlBrt = ado::sqlLowerCode(sql.toText()).trimmed();
    }
    rs->Close();
}

TsrVistaPtr TsrVistas::IdSql(const QString& IdVista, const QString& Tipo) {
    // In debug mode the cache is emptied on each call, so the definition is read again from its
    // source. Views handed out earlier stay alive with their callers but are no longer the shared
    // object.
    if (Sesion().modoDepuracion) vistasCargadas_.clear();
    vistaActual_ = VistaEnCol(IdVista);
    if (vistaActual_) {
        conParametros_ = vistaActual_->Parametros != nullptr;
        if (conParametros_) {
            // An empty StrSQL makes the next ABRIR generate again with the current values. A view
            // without parameters keeps its statement, and ABRIR opens that directly.
            vistaActual_->StrSQL.clear();
            paso([&] { RefrescarParametrosVista(*vistaActual_, IDRS1); });
        }
        cargaOk_ = true;
        return vistaActual_;
    }

    auto v = std::make_shared<TsrVista>();
    v->setID(IdVista);
    vistaActual_ = v;
    QString texto;
    // Tipo records the source found: a resource gives "RES", otherwise text in the view-file table
    // gives "RESBD", otherwise "BD". Only "BD" goes on to the table `vistas`, and a failed read of
    // the view-file table ends there too, because it yields an empty text.
    if (Tipo == u"VISTABD") {
        v->Tipo = QStringLiteral("BD");
    } else {
        QByteArray datos;
        if (Provisional::LeerRecursoBytes(datos, IdVista, QStringLiteral("VISTAS"))) {
            texto = Cp1252::decodeText(datos);
            v->Tipo = QStringLiteral("RES");
        } else {
            paso([&] { texto = LeerVistaArchivo(IdVista); });
            v->Tipo = texto.isEmpty() ? QStringLiteral("BD") : QStringLiteral("RESBD");
        }
    }
    cargaOk_ = false;
    // Must be set before CargarDeTablaVistas, which takes the id from this field and not from an
    // argument. cargaOk_ stays false until the end, so an exception on the way leaves GenerarSQL
    // refusing.
    idActual_ = IdVista;

    if (v->Tipo != u"BD") {
        paso([&] { CargarTextoVista(*v, texto); });
    } else {
        bool noDefinida = false;
        paso([&] { CargarDeTablaVistas(*v, noDefinida); });
        if (noDefinida) {
            Cancelado = true;
            Ask::msgBox(QStringLiteral("La vista << ") + idActual_ +
                            QStringLiteral(" >> No esta definida en el Archivo de Recursos ni en La Base de Datos"),
                        vbOKOnly, GeneralPRG::TituloPrograma());
            // Leaves before the view is added to the cache, so the next request for this id
            // searches the sources again.
            vistaActual_.reset();
            return nullptr;
        }
    }

    paso([&] { vistasCargadas_.add(v, v->ID()); });
    conParametros_ = false;
    // Fewer than three characters count as no declaration. Parametros then stays null, and
    // GenerarSQL skips the questions.
    if (v->ParametrosStr.size() >= 3) {
        paso([&] { CrearParametrosVista(*v, IDRS1); });
        conParametros_ = v->Parametros != nullptr;
    }
    cargaOk_ = true;
    return v;
}

bool TsrVistas::GenerarSQL(TsrVistaPtr& v) {
    try {
        if (!cargaOk_ || !v) {
            // The caller's pointer is replaced by a blank view, so it can be dereferenced after
            // this failure even if it came in null. A cached view is not altered.
            v = std::make_shared<TsrVista>();
            SQL.clear();
            v->StrSQL.clear();
            v->EstadoRS1 = false;
            if (Sesion().modoDepuracion)
                Ask::msgBox(QStringLiteral("La vista ") + v->ID() + QStringLiteral(" No genero Sentencia SQL"), vbOKOnly,
                            GeneralPRG::TituloPrograma());
            return false;
        }
        // Holds copies of the parameters that have no accepted value yet. If Cuenta was set
        // through setParametro and FechaINI was not, only FechaINI is asked. Because the dialog
        // edits copies, cancelling it leaves the view's own values as they were; with nothing to
        // ask, the dialog is not shown.
        TsrParametros preguntas;
        conParametros_ = v->Parametros != nullptr;
        if (conParametros_) {
            for (int i = 1; i <= v->Parametros->Count(); ++i) {
                TsrParametro& p = v->Parametros->Item(i);
                if (p.Ok()) {
                    p.setLocked(true);
                    continue;
                }
                TsrParametro& c = preguntas.Add(p.Nombre(), p.Tipo(), p.Formato(), p.ValorPred(), p.Origen(),
                                                p.Valor(), false, p.TAG(), QString());
                c.setValorPred(p.ValorPred());
                c.setOk(false);
            }
            if (preguntas.Count() > 0 && !DialogoParametros(preguntas)) {
                Cancelado = true;
                return false;
            }
            for (int i = 1; i <= preguntas.Count(); ++i) {
                const TsrParametro& c = preguntas.Item(i);
                // Answers go back by name, since positions in the shorter question list do not
                // match those in the view.
                if (TsrParametro* p = v->ObtenerParametro(c.Nombre())) {
                    p->setValor(c.Valor());
                    p->setOk(true);
                }
            }
            // Month codes of the period's dates: last two digits of the year and the month.
            const std::pair<const char*, const char*> meses[] = {{"MesFechaINI", "FechaINI"}, {"MesFechaFIN", "FechaFIN"}};
            // Runs after the answers are copied back, because the date may just have been entered,
            // and replaces whatever the month parameter held. If the view lacks either name of a
            // pair, that pair is skipped.
            for (const auto& [mes, fecha] : meses) {
                TsrParametro* pm = v->ObtenerParametro(QString::fromLatin1(mes));
                TsrParametro* pf = v->ObtenerParametro(QString::fromLatin1(fecha));
                if (!pm || !pf) continue;
                Variant f = pf->Valor();
                if (!f.isDate()) f = Variant::fromDate(f.cDate());
                pm->setValor(Variant(MesCodigo(f.dateValue())));
                pm->setOk(true);
            }
        }
        v->ReemplazarParametros();

        // The preparatory statements and the query (when ABRIR runs it) share one limit.
        ado::Connection::ReadOnlyRun corrida(entornoDatos_ ? entornoDatos_->CN().get() : nullptr,
                                             QStringLiteral("la vista ") + v->ID());
        if (!v->BeforeOpen.trimmed().isEmpty()) {
            if (Sesion().modoDepuracion)
                DlgPersonal::MostrarTexto(QStringLiteral("Function GenerarSQL... V.BeforeOpen: ") + QStringLiteral("\r\n") + v->BeforeOpen);
            // Each piece is checked as the definition writes it, before its parameters.
            const QStringList plantillas = ado::splitSqlStatements(v->BeforeOpenBrt);
            // ReemplazarParametros cuts the raw text the same way, so piece i normally comes from
            // template i. When the counts differ an index would pair unrelated texts, and the
            // piece then serves as its own template.
            const QStringList piezas = v->SentenciasBeforeOpen();
            for (qsizetype i = 0; i < piezas.size(); ++i) {
                QString pieza = piezas[i];
                // Blank pieces are skipped inside the loop rather than removed from the list,
                // which keeps the indexes paired with the templates.
                if (pieza.trimmed().isEmpty()) continue;
                if (v->ForzarMinusculas) pieza = ado::sqlLowerCode(pieza);
                int filas = 0;
                QString tipo;
                if (entornoDatos_)
                    pieza = SentenciasDefinicion::Admitir(*entornoDatos_, QStringLiteral("vista ") + v->ID(),
                                                          plantillas.size() == piezas.size() ? plantillas[i] : pieza, pieza);
                // A null text is a refusal by Admitir. The first piece that is refused or fails
                // ends the generation, as does having no connection; pieces before it have already
                // run. Clearing StrSQL makes the next ABRIR start from the beginning.
                if (!entornoDatos_ || pieza.isNull() || !entornoDatos_->ExecuteSQL(pieza, filas, tipo)) {
                    SQL.clear();
                    v->StrSQL.clear();
                    v->EstadoRS1 = false;
                    if (Sesion().modoDepuracion)
                        Ask::msgBox(QStringLiteral("La vista ") + v->ID() +
                                        QStringLiteral(" No ejecuto correctamente la Sentencia especificada por BeforeOpen ") +
                                        QStringLiteral("\r\n") + pieza,
                                    vbOKOnly, GeneralPRG::TituloPrograma());
                    return false;
                }
            }
        }
        // The query itself passes the same check: a read the program does not ship runs in the
        // read-only mode, whatever function it calls.
        if (entornoDatos_ && !v->StrSQL.trimmed().isEmpty()) {
            const QString admitida =
                SentenciasDefinicion::Admitir(*entornoDatos_, QStringLiteral("vista ") + v->ID(), v->StrSqlBrt, v->StrSQL);
            if (admitida.isNull()) {
                SQL.clear();
                v->StrSQL.clear();
                v->EstadoRS1 = false;
                return false;
            }
            v->StrSQL = admitida;
        }
        if (Sesion().modoDepuracion) {
            const QString linea(100, u'-');
            DlgPersonal::MostrarTexto(linea + QStringLiteral("\r\n") + QStringLiteral("VISTA: ") + v->ID() + QStringLiteral("\r\n") + linea +
                         QStringLiteral("\r\n") + v->StrSQL);
        }
        // The last change to StrSQL, and it must precede thenRead below, which needs the same text
        // that ABRIR will pass to OpenRS.
        if (v->ForzarMinusculas) v->StrSQL = ado::sqlLowerCode(v->StrSQL);
        // Any recordset still in Rs1 belongs to the previous statement, so the flag stays down
        // until ABRIR opens the new one.
        v->EstadoRS1 = false;
        // The caller opens the query next: on the same clock.
        corrida.thenRead(v->StrSQL);
        return true;
    } catch (const VbError&) {
        // Only VbError becomes a plain false, and only outside debug mode; exceptions of other
        // types pass through to the caller.
        if (Sesion().modoDepuracion) throw;
        SQL.clear();
        return false;
    }
}

bool TsrVistas::ABRIR(TsrVistaPtr& v) {
    try {
        if (!v) return false;
        const ado::Connection::ReadOnlyRun corrida(entornoDatos_ ? entornoDatos_->CN().get() : nullptr,
                                                   QStringLiteral("la vista ") + v->ID());
        // A filled StrSQL is opened as it stands, without looking at the parameters again. The
        // working order is IdSql, which clears it for a view with parameters, then setParametro,
        // then ABRIR. A value changed after generation needs another GenerarSQL to take effect.
        if (v->StrSQL.trimmed().isEmpty() && !GenerarSQL(v)) {
            cargaOk_ = false;
            return false;
        }
        // Generation can succeed with nothing to open, for instance when the definition has no
        // [StrSQL] section.
        if (v->StrSQL.trimmed().isEmpty()) {
            cargaOk_ = false;
            return false;
        }
        // After a refused value StrSQL may still hold the text of an earlier generation, built
        // with other values, and that must not be opened.
        if (!v->Ok) {
            cargaOk_ = false;
            v->EstadoRS1 = false;
            return false;
        }
        // Dropped before the new open, so a failure leaves Rs1 null instead of showing the earlier
        // data.
        v->Rs1.reset();
        if (entornoDatos_) v->Rs1 = entornoDatos_->OpenRS(v->StrSQL, ado::adLockReadOnly, ado::adOpenStatic, false, true);
        // cargaOk_ belongs to the catalogue, not to one view. After a failed open, GenerarSQL
        // refuses whatever view it is given until IdSql delivers one or another ABRIR succeeds.
        cargaOk_ = v->Rs1 != nullptr;
        v->EstadoRS1 = cargaOk_;
        return cargaOk_;
    } catch (const VbError&) {
        if (Sesion().modoDepuracion) throw;
        return false;
    }
}

QString TsrVistas::ReemplazarParametros(const QString& SqlBrt, int) {
    // Two separate conditions: conParametros_ reflects the view last handled by IdSql or
    // GenerarSQL, while Parametros is the public set that callers fill. If either is missing, the
    // text comes back unchanged.
    if (!conParametros_ || !Parametros || Parametros->Count() == 0) return SqlBrt;
    const auto r = SustituirMarcadores(SqlBrt, *Parametros, OpcionesMarcadores{sepIni_, sepFin_, true});
    // A value that cannot be written safely leaves no statement.
    return r ? *r : QString();
}

}  // namespace telvar::dataforms
