// The application object's events answered by the main window: where a form definition comes
// from, the connection check before a form opens, and the form's parameters and filter.
#include "Principal.h"

#include "Ask.h"
#include "GeneralBDDatos.h"
#include "GeneralPRG.h"
#include "GeneralPRGDatos.h"
#include "ProgramFolder.h"
#include "Provisional.h"
#include "SesionPrg.h"
#include "SqlLexer.h"
#include "TsrADO.h"
#include "TsrDividirSeccion.h"
#include "TsrParametros.h"
#include "TsrSistemaArchivos.h"
#include "UnansweredQuestion.h"
#include "VbError.h"
#include "cAplicacion.h"
#include "cFormulario.h"

#include <QFileInfo>
#include <QRegularExpression>

namespace telvar::shell {

using dbaccess::TsrADO;

namespace {

// The letter case of the account name does not matter. The answer decides whether
// AppTsrWE_BuscarConf looks at definition files on disk before anything else.
bool esRoot() { return Sesion().usuario.toUpper() == QLatin1String("ROOT"); }

void avisoDepuracion(const QString& texto) {
    if (Sesion().modoDepuracion) Ask::msgBox(texto, vbOKOnly, GeneralPRG::TituloPrograma());
}

// One session word usable in a parameter text: clave is the word as looked up, nombre the name the
// created parameter gets, tipo its type.
struct Palabra {
    const char* clave;
    const char* nombre;
    const char* tipo;
};
// Each clave must be in capitals, since palabraSesion capitalises the word it looks for. Each
// nombre must also appear, in capitals, as a clave: a later opening looks the parameter up by its
// nombre. AFECTAR thus creates "Puesto", which is found again through PUESTO.
const Palabra kPalabras[] = {{"AFECTAR", "Puesto", "TEXTO"},       {"PUESTO", "Puesto", "TEXTO"}, {"FECHA", "Fecha", "Fecha"},
                             {"FECHASESION", "FechaSesion", "Fecha"}, {"MESACT", "Mes", "Texto"},  {"MES", "Mes", "Texto"},
                             {"CODMES", "CodMes", "Texto"},         {"SUCURSAL", "Sucursal", "Texto"}};

// The pointer leads into the static table, so it stays valid; nullptr means the name is no session
// word. " mesact " finds the row named "Mes".
const Palabra* palabraSesion(const QString& nombre) {
    const QString n = nombre.trimmed().toUpper();
    for (const Palabra& p : kPalabras)
        if (n == QLatin1String(p.clave)) return &p;
    return nullptr;
}

// The branches go by nombre, and whatever matches none of them gets the branch number. A new row
// in kPalabras therefore needs its own branch here unless it means the sucursal.
Variant valorSesion(const Palabra& p) {
    const SesionPrg& s = Sesion();
    const QString n = QString::fromLatin1(p.nombre);
    if (n == QLatin1String("Puesto")) return QString::number(s.puesto);
    if (n == QLatin1String("Fecha") || n == QLatin1String("FechaSesion")) return Variant::fromDate(s.fechaProg);
    if (n == QLatin1String("Mes") || n == QLatin1String("CodMes")) return s.mesACT;
    return QString::number(s.sucursal);
}

// The user's filter list as literals written again by the data layer: quoted texts ('a''b')
// or plain numbers, separated by commas. Empty optional when the text is anything else.
std::optional<QString> listaFiltro(const QString& filtro) {
    const auto items = ado::sqlValueList(filtro);
    if (!items) return std::nullopt;
    // Takes 7, -3 and 12.50; refuses .5, +3 and 1e5. Unquoted items go into the SQL as they stand,
    // so one that is no plain number rejects the whole list.
    static const QRegularExpression esNumero(QStringLiteral("^-?\\d+(\\.\\d+)?$"));
    QStringList salida;
    for (const ado::SqlListItem& item : *items) {
        if (item.quoted) salida << TsrADO::Literal(item.text);
        else if (esNumero.match(item.text).hasMatch()) salida << item.text;
        else return std::nullopt;
    }
    return salida.join(QStringLiteral(","));
}

} // namespace

// The sources are tried in order and the first hit wins: the Forms folder for ROOT, the program's
// resources, then the database. The result goes back in FileName; DeLaEmpresa is written only when
// the database is asked.
void Principal::AppTsrWE_BuscarConf(QString& CodForm, QString& FileName, bool& DistinguirTipoEmp, QString&, bool& Cancel,
                                    bool& DeLaEmpresa) {
    try {
        // A code is a name, never a path.
        if (CodForm.contains(u'/') || CodForm.contains(u'\\') || CodForm.contains(QLatin1String(".."))) {
            // The code becomes part of a file path below, so a separator or ".." would lead out of
            // the module's folder.
            FileName.clear();
            Cancel = true;
            return;
        }
        // With company type 3, "F12001" becomes "F12001-3". The module is cut from the bare code,
        // its second and third characters, here "12", so ROOT's file is \Forms\12\F12001-3.txt.
        const QString clave = DistinguirTipoEmp ? CodForm + u'-' + QString::number(Sesion().numTipoEmpresa) : CodForm;
        const QString modulo = CodForm.mid(1, 2);
        QString respuesta;
        bool hallado = false;
        if (esRoot()) {
            const QString ruta = ProgramFolder::filePath(QStringLiteral("\\Forms\\") + modulo + u'\\' + clave + QStringLiteral(".txt"));
            if (TsrSistemaArchivos::ExisteArchivo(ruta, QStringLiteral("FILE"))) {
                respuesta = ruta;
                hallado = true;
                avisoDepuracion(QStringLiteral("Esta tomando la configuracion de la Carpeta Forms"));
            }
        }
        if (!hallado) {
            QByteArray bytes;
            if (Provisional::LeerRecursoBytes(bytes, clave, QStringLiteral("FORMS") + modulo)) {
                respuesta = TsrSistemaArchivos::BytesToFile(bytes, QStringLiteral("Prueba"), QStringLiteral(".txt"), clave, true);
                if (TsrSistemaArchivos::ExisteArchivo(respuesta, QStringLiteral("FILE")))
                    avisoDepuracion(QStringLiteral("Esta tomando la configuracion del Archivo de Recursos"));
            } else {
                // A blank answer is no error: DeLaEmpresa becomes false, FileName goes back blank
                // and Cancel keeps its value.
                respuesta = GeneralPRG::LeerFormBD(clave);
                DeLaEmpresa = !respuesta.trimmed().isEmpty();
                avisoDepuracion(respuesta.trimmed().isEmpty() ? QStringLiteral("Buscara la configuracion en la Base de Datos como BD")
                                                              : QStringLiteral("Esta tomando la configuracion de la Base de Datos como form"));
            }
        }
        FileName = respuesta;
    } catch (const UnansweredQuestion&) {
        // This handler must stay ahead of the general one, so that an unanswered question reaches
        // the caller and does not end as an empty FileName.
        throw;
    } catch (const std::exception&) {
        FileName.clear();
    }
}

// Cancel is only ever raised here, so a refusal already set by the caller survives a good
// connection.
void Principal::AppTsrWE_VerificarConexion(bool& Cancel) {
    if (!GeneralPRG::ConexionVerificada(Sesion().fmED)) Cancel = true;
}

// Runs in one of two ways. A form without parameters gets them built from StrParametros; one that
// already has them keeps the list and only has its values renewed. Both ways end by setting the
// form's Where fields, unless a list choice cancels the opening.
void Principal::AppTsrWE_FormPrev(appdef::cFormularioPtr& oFrm, bool& Cancelar) {
    if (!oFrm) return;
    // Without a parameter text the form opens unfiltered; the three fields are emptied so that
    // nothing from an earlier opening remains in them.
    if (oFrm->StrParametros.isEmpty()) {
        oFrm->CampoWhere.clear();
        oFrm->ValorWhere.clear();
        oFrm->FiltroWhere.clear();
        return;
    }
    const bool construir = !oFrm->prmts || oFrm->prmts->Count() == 0;
    if (!oFrm->prmts) oFrm->prmts = std::make_shared<TsrParametros>();
    TsrParametros& prmts = *oFrm->prmts;
    QString ultimoNombre, ultimoValor;

    // The rows offered for a list parameter; false (the opening cancelled) when there are none.
    auto elegir = [&](const QString& origen, const QString& campoLlave, bool vistasPrimero, QString& elegido) -> bool {
        QString filtroUF;
        // The filter comes from the current row of the session's forms recordset. No recordset, no
        // current row or no such field all leave it empty, which refuses the opening just below.
        if (auto rs = AplicacionSesion().FormsRS(); rs && !rs->isEOF() && rs->Fields().contains(QStringLiteral("FiltroUF")))
            filtroUF = rs->Fields().Item(QStringLiteral("FiltroUF")).Value().toText();
        if (filtroUF.trimmed().isEmpty()) {
            Ask::msgBox(QStringLiteral("Este formulario requiere Filtros para cada Usuario y Su cuenta no los tiene"), vbInformation,
                        QStringLiteral("Consulte con el Usuario Administrador"));
            return false;
        }
        QString filtro = QStringLiteral(" ");
        // A lone "*" lets the user see every row, so the blank filter stays.
        if (filtroUF.trimmed() != QLatin1String("*")) {
            static const QRegularExpression identificador(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
            const auto lista = listaFiltro(filtroUF);
            // The key field is written into the SQL without quoting, so it must be a plain
            // identifier. With field CODIGO and list 4,7 the filter becomes " WHERE CODIGO IN(4,7)
            // ".
            if (!identificador.match(campoLlave).hasMatch() || !lista) {
                Ask::msgBox(QStringLiteral("El filtro de este formulario para su usuario no es válido"), vbInformation,
                            QStringLiteral("Consulte con el Usuario Administrador"));
                return false;
            }
            filtro = QStringLiteral(" WHERE ") + campoLlave + QStringLiteral(" IN(") + *lista + QStringLiteral(") ");
        }
        const QString vista = oFrm->SqlDef ? oFrm->SqlDef->ValorClave(origen, QString()) : QString();
        const bool tabla = Sesion().fmED && Sesion().fmED->ExisteTabla(origen);
        QString fuente;
        // The view's own SELECT is wrapped as derived table z, so that the filter can be appended
        // whatever clauses that SELECT already has.
        const QString deVista = QStringLiteral("SELECT * FROM (") + vista + QStringLiteral(")z ");
        const QString deTabla = QStringLiteral("SELECT * FROM ") + TsrADO::Nombre(origen);
        // The same name may be both a SqlDef view and a table. Building the parameters prefers the
        // view, renewing them prefers the table.
        if (vistasPrimero)
            fuente = !vista.isEmpty() ? deVista : (tabla ? deTabla : QString());
        else
            fuente = tabla ? deTabla : (!vista.isEmpty() ? deVista : QString());
        if (fuente.isEmpty()) {
            Ask::msgBox(QStringLiteral("La Vista [") + origen + QStringLiteral("] No esta Definida en la Seccion SqlDef"), vbInformation,
                        QStringLiteral("Consulte a Soporte Tecnico"));
            return false;
        }
        Variant valor;
        QString descripcion, registro;
        long long filas = 0;
        if (!GeneralBD::BuscarEnLista(QStringLiteral("800; 4000"), QString(), 1, valor, fuente + filtro, descripcion, registro, filas))
            return false;
        elegido = valor.toText();
        return true;
    };

    if (construir) {
        // Words 0, 1, 3, 4 and 5 are name, type, source, key field and tag; word 2 is not read.
        // Two blanks together make an empty word, so "Cod TEXTO  bodegas CODIGO" has an empty word
        // 2 and "bodegas" as its source.
        for (const QString& spec : oFrm->StrParametros.split(u',')) {
            if (spec.trimmed().isEmpty()) continue;
            const QStringList w = spec.split(u' ');
            // Words by position; a blank at the start makes an empty first word, as written.
            const QString nombre = w.value(0).trimmed();
            QString tipo = w.value(1).trimmed().toUpper();
            if (tipo.isEmpty()) tipo = QStringLiteral("TEXTO");
            const QString origen = w.value(3).trimmed().toLower();
            const QString campo = w.value(4).trimmed().toUpper();
            const QString tag = w.value(5).trimmed().toUpper();
            if (origen.isEmpty()) {
                // No source means no list to choose from: a session word is filled at once and
                // locked, any other name becomes an empty parameter of its type.
                if (const Palabra* p = palabraSesion(nombre))
                    prmts.Add(QString::fromLatin1(p->nombre), QString::fromLatin1(p->tipo), QString(), Variant(), QString(),
                              valorSesion(*p), true, spec.trimmed().toUpper());
                else
                    prmts.Add(nombre, tipo);
                continue;
            }
            QString elegido;
            if (!elegir(origen, campo, true, elegido)) {
                Cancelar = true;
                return;
            }
            prmts.Add(nombre, QStringLiteral("TEXTO"), QString(), Variant(), origen, elegido, true, tag, campo);
            ultimoNombre = nombre;
            ultimoValor = elegido;
        }
    } else {
        // Parameters are numbered from 1, hence the closed upper bound.
        for (int i = 1; i <= prmts.Count(); ++i) {
            TsrParametro& p = prmts.Item(i);
            if (p.Origen().isEmpty()) {
                if (const Palabra* k = palabraSesion(p.Nombre()))
                    p.setValor(valorSesion(*k));
                else
                    p.setOk(false);
                continue;
            }
            QString elegido;
            if (!elegir(p.Origen(), p.CampoLlave(), false, elegido)) {
                Cancelar = true;
                return;
            }
            p.setValor(elegido);
            ultimoNombre = p.Nombre();
            ultimoValor = elegido;
        }
    }
    // With several list parameters the last one chosen wins; with none, both fields end up empty.
    oFrm->CampoWhere = ultimoNombre;
    oFrm->ValorWhere = ultimoValor;
    const QString clausula = prmts.CLAUSULA().trimmed();
    // A clause of three characters or fewer is passed on without WHERE, so an empty one leaves the
    // form unfiltered.
    oFrm->FiltroWhere = clausula.size() > 3 ? QStringLiteral(" WHERE ") + clausula : clausula;
}

} // namespace telvar::shell
