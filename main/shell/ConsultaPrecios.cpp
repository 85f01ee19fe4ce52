/*
 * Looks up products by words of their name and shows them with the prices of one list.
 * ConsultarPrecios asks for the keyword and the list number and settles the list;
 * AbrirConsultaPrecios turns both into view parameters, has the view's SQL generated and opens it.
 * Failures come back as a null recordset, and ConsultarPrecios turns them into messages.
 */
#include "ConsultaPrecios.h"

#include "Ask.h"
#include "GeneralBD.h"
#include "GeneralBDDatos.h"
#include "SesionPrg.h"
#include "TsrADO.h"
#include "TsrParametros.h"
#include "TsrVistas.h"

#include <cmath>

namespace telvar::shell {

namespace {

const QString kVista = QStringLiteral("03ExistenciasGlbVentas");

// A view without a parameter of that name is left as it is.
void clausula(dataforms::TsrVista& v, const QString& nombre, const QString& sql) {
    // Only a condition the program built from quoted words reaches the statement as code.
    if (TsrParametro* p = v.ObtenerParametro(nombre)) p->setClausulaPrograma(sql);
}

} // namespace

ClausulasPrecios ClausulasConsultaPrecios(const QString& palabraClave) {
    const QString c = GeneralBD::ClausulaBusqueda(palabraClave.trimmed(), QStringLiteral("NombreProd"), QStringLiteral("CONTIENE"));
    // Anything that does not begin with "WHERE" counts as no condition. Otherwise mid(5) drops
    // those five letters, so "WHERE x" gives " x" for ClausulaSW while the other two keep the
    // whole text.
    if (!c.startsWith(QStringLiteral("WHERE"))) return {QStringLiteral("-1"), QString(), QString()};
    // The condition stays whole: cut to a length it could end inside a quoted word.
    return {c.mid(5), c, c};
}

ado::RecordsetPtr AbrirConsultaPrecios(const QString& palabraClave, int lista) {
    const ClausulasPrecios c = ClausulasConsultaPrecios(palabraClave);
    dataforms::TsrVistas& vistas = dataforms::VistasAPP();
    vistas.setEntornoDatos(&SesionED());
    dataforms::TsrVistaPtr v = vistas.IdSql(kVista, QStringLiteral("VISTA"));
    if (!v) return nullptr;
    clausula(*v, QStringLiteral("ClausulaSW"), c.ClausulaSW);
    clausula(*v, QStringLiteral("ClausulaCW"), c.ClausulaCW);
    clausula(*v, QStringLiteral("ClausWHERE"), c.ClausWHERE);
    v->setParametro(QStringLiteral("TC = ") + QString::number(lista));
    // The parameters must be set before this call, which builds StrSQL from the view; a blank
    // statement counts as failure and is never opened.
    if (!vistas.GenerarSQL(v) || v->StrSQL.trimmed().isEmpty()) return nullptr;
    return SesionED().OpenRS(v->StrSQL, ado::adLockReadOnly, ado::adOpenStatic, false, true);
}

void ConsultarPrecios() {
    TsrParametros prms;
    prms.Add(QStringLiteral("PalabraClave"), QStringLiteral("Texto"), QStringLiteral("UCASE"));
    prms.Add(QStringLiteral("ListaPrecios"), QStringLiteral("Numero"), QString(), Variant(1), QStringLiteral("tiposcliente"));
    if (!DialogoParametros(prms)) return;

    const QString palabra = prms.Item(QStringLiteral("PalabraClave")).Valor().toText();
    const double numero = prms.Item(QStringLiteral("ListaPrecios")).Valor().cDbl();
    // Clamping before the conversion keeps a huge number within int: 2.4 gives 2, while 900
    // becomes 6 and so falls to list 1 below. A value that is not finite becomes 0 and ends the
    // same way.
    int lista = std::isfinite(numero) ? int(std::clamp(std::round(numero), -1.0, 6.0)) : 0;
    if (lista < 1 || lista > 5) {
        Ask::msgBox(QStringLiteral("La Lista Digitada no es correcta se usará Lista1"), vbOKOnly);
        lista = 1;
    }

    ado::RecordsetPtr rs = AbrirConsultaPrecios(palabra, lista);
    if (!rs || rs->State() != ado::adStateOpen) {
        Ask::msgBox(QStringLiteral("No se pudieron cargar datos"), vbOKOnly);
        return;
    }
    // An open recordset without rows is closed here, since it is not handed to the pick list.
    if (rs->RecordCount() < 1) {
        rs->Close();
        Ask::msgBox(QStringLiteral("No hay articulos que coincidan con el criterio de busqueda"), vbInformation,
                    QStringLiteral("Intente con otro codigo"));
        return;
    }
    Variant devuelto;
    QString descripcion, registro;
    long long filas = 0;
    GeneralBD::BuscarEnLista(QStringLiteral("1400;4000;1200;1600"), QString(), 1, devuelto, QString(), descripcion, registro,
                             filas, QStringLiteral("BOUND"), QString(), QString(), nullptr, rs);
}

} // namespace telvar::shell
