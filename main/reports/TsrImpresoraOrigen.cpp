// Where a report's data comes from: a copy of a caller recordset under the key filter, a table
// or database view, or a named view with its parameters; then the definition's own filter and
// the sections' group columns.
#include "TsrImpresora.h"

#include "Ask.h"
#include "BD_ADO.h"
#include "CriteriaText.h"
#include "Fields.h"
#include "SentenciasDefinicion.h"
#include "SesionPrg.h"
#include "TsrADO.h"
#include "TsrAdoBL.h"
#include "TsrParametro.h"
#include "TsrVistas.h"
#include "mTelvarReport.h"

namespace telvar::reports {

namespace {

// Shows a message with an OK button only; callers then decide for themselves whether the run
// stops.
void Decir(const QString& texto) { Ask::msgBox(texto, vbOKOnly); }

// The criterion "campo = value" for a recordset filter, the value one literal of the column's type.
QString CriterioClave(const ado::RecordsetPtr& datos, const QString& campo, const Variant& valor, int tipoOrigen) {
    // The data column's own type decides how the literal is written; tipoOrigen stands in when
    // datos is null or lacks the column. A key read from a text column is thus still passed on as
    // an integer when the data column is one.
    int tipo = tipoOrigen;
    if (datos) {
        const int pos = scripts::BD_ADO::PosicionCampo(*datos, campo);
        if (pos >= 0) tipo = datos->Fields()[pos].Type();
    }
    return ado::criterionCompare(ado::criterionField(campo), QStringLiteral("="),
                                 valor.isNull() ? Variant(QString()) : valor, tipo);
}

// Reads the field at pos of the current record, and gives empty text when there is no recordset,
// no such column (pos -1), no current record or a NULL. Callers can therefore append its cStr() to
// a condition without testing first.
Variant ValorActual(const ado::RecordsetPtr& rs, int pos) {
    if (!rs || pos < 0 || rs->isEOF() || rs->isBOF()) return Variant(QString());
    const Variant v = rs->Fields()[pos].Value();
    return v.isNull() ? Variant(QString()) : v;
}

}  // namespace

// Leaves the report's rows in RsDatos and, where a caller recordset is at hand, a separate clone
// of it in RsOrigen. False means the report cannot run; a message has been shown here except when
// IdSql finds no view or ABRIR fails. RsDatos can still be set after false, for instance when it
// has no rows, so go by the result.
bool TsrImpresora::AbrirOrigen(const reportctl::rptSourceDat& od, const ado::RecordsetPtr& RS1, const ado::RecordsetPtr& RS2) {
    // The report's reads of its data (a view's preparation and query) share one time limit.
    const ado::Connection::ReadOnlyRun corrida(Sesion().fmED ? Sesion().fmED->CN().get() : nullptr,
                                               QStringLiteral("el informe de ") + od.QUERY.trimmed());
    RsDatos.reset();
    RsOrigen.reset();
    const QString query = od.QUERY.toUpper();
    const bool copia = query == QLatin1String("RS2") || query == QLatin1String("RS1") || query.isEmpty();
    // CampoQuery goes into the WHERE clause below as it stands, so it must be a plain name:
    // "Codigo" passes, "t.Codigo" is refused for its dot. Empty is allowed and means no key
    // condition.
    if (!od.CampoQuery.isEmpty() && !mTelvarReport::EsNombrePlano(od.CampoQuery.trimmed())) {
        Decir(QStringLiteral("Hay un Error con el DataSet del Reporte"));
        return false;
    }
    const QString campoQuery = od.CampoQuery.trimmed();
    if (copia) {
        if (query == QLatin1String("RS2")) {
            if (RS2) {
                // Clones share the caller's rows but keep their own position, filter and sort, so
                // printing does not move the caller's recordset.
                RsDatos = RS2->Clone(RS2->LockType());
                RsOrigen = RS2->Clone(RS2->LockType());
            }
        } else {
            if (!RS1) {
                Decir(QStringLiteral("Este reporte requiere un DataSet Activo"));
                return false;
            }
            RsOrigen = RS1->Clone(RS1->LockType());
            RsDatos = RS1->Clone(RS1->LockType());
            // The caller's order is carried over here; a non-empty Ordenar replaces it at the end.
            if (!RS1->Sort().isEmpty()) RsDatos->setSort(RS1->Sort());
        }
        QString filtroClave;
        // The key filter needs both a CampoCurrent column in RsOrigen and a CampoQuery; otherwise
        // filtroClave stays empty and adds no condition.
        if (RsOrigen) {
            const int pos = scripts::BD_ADO::PosicionCampo(*RsOrigen, od.CampoCurrent);
            if (pos >= 0 && !campoQuery.isEmpty()) {
                RsOrigen->MoveFirst();
                filtroClave = CriterioClave(RsDatos, campoQuery, ValorActual(RsOrigen, pos),
                                            RsOrigen->Fields()[pos].Type());
            }
        }
        // Required for RS2 reports too, because RS1's Filter is read next.
        if (!RS1) {
            Decir(QStringLiteral("Hay un Error con el DataSet del Reporte"));
            return false;
        }
        if (RsDatos) {
            const Variant filtro = RS1->Filter();
            // Filter holds either a criterion text or a numeric constant, 0 being adFilterNone.
            // The key filter is used only when RS1 has none of its own: with RS1 filtered by "Tipo
            // = 2", that text is applied and filtroClave is ignored.
            const bool sinFiltro = filtro.isString() ? filtro.cStr().isEmpty() : filtro.cLng() == 0;
            if (sinFiltro) {
                if (!filtroClave.isEmpty()) RsDatos->setFilter(filtroClave);
            } else if (filtro.isString()) {
                RsDatos->setFilter(filtro.cStr());
            } else {
                RsDatos->setFilter(int(filtro.cLng()));
            }
        }
    } else {
        if (RS1) RsOrigen = RS1->Clone(RS1->LockType());
        auto& vistas = dataforms::VistasAPP();
        vistas.setEntornoDatos(&SesionED());
        if (od.TipoOrigen == QLatin1String("VIEW")) {
            if (!TsrAdoBL::ExisteCampoRS(RS1, od.CampoCurrent)) {
                Decir(QStringLiteral("El campo [") + od.CampoCurrent +
                      QStringLiteral("] Especificado en la Variable CampoCurrent no existe"));
                return false;
            }
            const QString tabla = od.QUERY.trimmed().toLower();
            if (!mTelvarReport::EsNombrePlano(tabla)) {
                Decir(QStringLiteral("Ocurrio un error accediendo al Objeto << ") + tabla + QStringLiteral(" >>"));
                return false;
            }
            QString condicion;
            if (!campoQuery.isEmpty()) {
                // The position is looked up in RsOrigen but read from RS1; it fits both because
                // RsOrigen is RS1's clone.
                const int pos = RsOrigen ? scripts::BD_ADO::PosicionCampo(*RsOrigen, od.CampoCurrent) : -1;
                condicion = QStringLiteral(" WHERE ") + campoQuery + QStringLiteral(" = ") +
                            dbaccess::TsrADO::Literal(ValorActual(RS1, pos).cStr()) + QLatin1Char(' ');
            }
            // The company's table or view, whatever its query calls, only reads.
            RsDatos = SesionED().OpenRS(dataforms::SentenciasDefinicion::EnLectura(QStringLiteral("SELECT * FROM ") + tabla +
                                                                                 QLatin1Char(' ') + condicion),
                                        ado::adLockReadOnly, ado::adOpenStatic, false, true);
            if (!RsDatos)
                Decir(QStringLiteral("Ocurrio un error accediendo al Objeto << ") + tabla + QStringLiteral(" >>"));
        } else {
            auto v = vistas.IdSql(od.QUERY, QStringLiteral("VISTA"));
            if (!v) return false;
            const int posCampo = RS1 ? scripts::BD_ADO::PosicionCampo(*RS1, od.CampoCurrent) : -1;
            if (!od.Parametros.trimmed().isEmpty()) {
                // Takes pairs such as "Desde=@Fecha, Tipo=3": Desde receives the current Fecha of
                // RS1, or of RS2 if RS1 has no such column, and Tipo receives the text "3". Items
                // without "=" and names the view does not know are skipped.
                for (const QString& item : od.Parametros.split(u',')) {
                    const QStringList partes = item.split(u'=');
                    if (partes.size() < 2) continue;
                    TsrParametro* p = v->ObtenerParametro(partes[0].trimmed());
                    if (!p) continue;
                    const QString valor = partes[1].trimmed();
                    if (valor.startsWith(u'@')) {
                        const QString col = valor.mid(1, 100);
                        int pos = RS1 ? scripts::BD_ADO::PosicionCampo(*RS1, col) : -1;
                        // When neither recordset has the column, setValor is not called here and
                        // the parameter keeps what it had.
                        if (pos >= 0) p->setValor(ValorActual(RS1, pos));
                        else if ((pos = RS2 ? scripts::BD_ADO::PosicionCampo(*RS2, col) : -1) >= 0)
                            p->setValor(ValorActual(RS2, pos));
                    } else {
                        p->setValor(Variant(valor));
                    }
                }
            }
            if (RS1) {
                if (!od.CampoCurrent.isEmpty() && posCampo < 0) {
                    Decir(QStringLiteral("El Campo < ") + od.CampoCurrent +
                          QStringLiteral(" > especificado por la Variable CampoCurrent No existe"));
                } else if (!campoQuery.isEmpty()) {
                    v->setParametro(campoQuery + QStringLiteral(" = ") + ValorActual(RS1, posCampo).cStr());
                }
            }
            if (!vistas.ABRIR(v)) return false;
            // Must come before the resets below, which drop the view's own references.
            RsDatos = v->DataSet1();
            // The report holds its rows from here on; the session's view, kept for its next
            // use, keeps none of them (a year's journal would stay until it is opened again).
            v->Rs1.reset();
            v->rs2.reset();
        }
    }
    if (!RsDatos) {
        Decir(QStringLiteral("No se pudo abrir el DataSet para este Reporte"));
        return false;
    }
    // Counted after the key filter, so a filter that matches nothing ends here too.
    if (RsDatos->RecordCount() < 1) {
        Decir(QStringLiteral("No hay registros para mostrar"));
        return false;
    }
    if (!od.Ordenar.isEmpty()) RsDatos->setSort(od.Ordenar);
    return true;
}

// Applies a criterion to RsDatos, with "@column" on its right side replaced by RS1's current
// value. For "Codigo=@Cod" and Cod holding 12, partes is {"Codigo", "@Cod"} and the filter becomes
// "Codigo = " plus what criterionText makes of 12. With nothing to apply the answer is true.
bool TsrImpresora::AplicarFiltro(const QString& Filtro, const ado::RecordsetPtr& RS1) {
    if (Filtro.isEmpty() || !RsDatos) return true;
    const QStringList partes = Filtro.split(u'=');
    QString filtro = Filtro;
    if (partes.size() >= 2 && partes[1].trimmed().startsWith(u'@')) {
        const QString col = partes[1].trimmed().mid(1);
        const int pos = RS1 ? scripts::BD_ADO::PosicionCampo(*RS1, col) : -1;
        filtro = partes[0] + QStringLiteral(" = ") + ado::criterionText(ValorActual(RS1, pos).cStr());
    }
    RsDatos->setFilter(filtro);
    if (RsDatos->RecordCount() < 1) {
        Decir(QStringLiteral("No hay registros para mostrar"));
        return false;
    }
    return true;
}

// Gives the group column's position in RsDatos, or -1 for a blank name; before AbrirOrigen has set
// RsDatos the answer is -1 as well.
int TsrImpresora::IndiceGrupo(const QString& NomCG) const {
    if (NomCG.trimmed().isEmpty() || !RsDatos) return -1;
    return scripts::BD_ADO::PosicionCampo(*RsDatos, NomCG);
}

}  // namespace telvar::reports
