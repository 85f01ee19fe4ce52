// The helpers of BD_ADO that read figures through named views, and the deletion checks of a
// product; all on the session's connection object.
#include <array>
#include <cmath>

#include "AdoEnums.h"
#include "BD_ADO.h"
#include "DlgPersonal.h"
#include "Recordset.h"
#include "SesionPrg.h"
#include "TsrADO.h"
#include "TsrVistas.h"
#include "UnansweredQuestion.h"
#include "VbError.h"

namespace telvar::scripts::BD_ADO {

namespace {

using dataforms::TsrVistaPtr;
using dataforms::TsrVistas;
using dbaccess::TsrADO;

// The program's catalogue pointed at the session's connection object.
TsrVistas& vistasSesion() {
    // The catalogue is shared, so it is pointed at the session again on each call before a view is
    // used.
    TsrVistas& vistas = dataforms::VistasAPP();
    vistas.setEntornoDatos(&telvar::SesionED());
    return vistas;
}

// A named column of the open data set's first row; nullopt when it has no row.
std::optional<Variant> primeraFila(const ado::RecordsetPtr& rs, const QString& columna) {
    // Leaves the cursor on the first row, so a caller that got a value can read other columns of
    // that row straight from rs.
    if (!rs || rs->RecordCount() < 1) return std::nullopt;
    rs->MoveFirst();
    return (*rs)[columna].Value();
}

Currency moneda(const Variant& v) { return v.isNull() || v.isEmpty() ? Currency() : v.cCur(); }

// Gives a parameter its value directly, so that a value holding "=" stays whole; a view
// without that parameter answers with the usual message.
void fijar(dataforms::TsrVista& v, const QString& nombre, const QString& valor) {
    if (TsrParametro* p = v.ObtenerParametro(nombre)) {
        p->setValor(Variant(valor));
        p->setOk(true);
    } else {
        v.setParametro(nombre + QStringLiteral(" = ") + valor);
    }
}

// One set of texts for the whole program, slots 0 to 50, each kept until it is written again.
std::array<QString, 51>& mensajes() {
    static std::array<QString, 51> m;
    return m;
}

}  // namespace

// Returns the Total of the view's first row and, with it, sets sinCosto from A_CE_SC. When the
// view does not open or has no row, the result is zero and sinCosto keeps the caller's value.
Currency InventarioValorizadoSuc(const QString&, qint16& sinCosto) {
    TsrVistas& vistas = vistasSesion();
    TsrVistaPtr v = vistas.IdSql(QStringLiteral("01InventarioValorizadoSuc"), QStringLiteral("VISTA"));
    if (!vistas.ABRIR(v)) return Currency();
    const auto total = primeraFila(v->Rs1, QStringLiteral("Total"));
    if (!total) return Currency();
    sinCosto = qint16((*v->Rs1)[QStringLiteral("A_CE_SC")].Value().cInt());
    return moneda(*total);
}

// Zero stands for a view that did not open, an empty one and a null cost alike, so the caller
// cannot tell these from a real zero.
Currency CostoInventario() {
    TsrVistas& vistas = vistasSesion();
    TsrVistaPtr v = vistas.IdSql(QStringLiteral("01InventarioVal"), QStringLiteral("VISTA"));
    if (!vistas.ABRIR(v)) return Currency();
    const auto costo = primeraFila(v->Rs1, QStringLiteral("StCostoNeto"));
    return costo ? moneda(*costo) : Currency();
}

// Fills the view's parameters, generates its statement and runs that on the session, then picks
// the balance column by the account's nature. An account of fewer than two characters, a view that
// yields no statement or an empty result gives zero with naturaleza untouched.
Currency SaldoCuenta(const QString& cuenta, QString& naturaleza) {
    if (cuenta.size() < 2) return Currency();
    TsrVistas& vistas = vistasSesion();
    TsrVistaPtr v = vistas.IdSql(QStringLiteral("06SaldoCTA"), QStringLiteral("VISTA"));
    if (!v) return Currency();
    fijar(*v, QStringLiteral("Cuenta"), cuenta);
    fijar(*v, QStringLiteral("MonedaLocal"), QStringLiteral("0"));
    // Both parameters must be in place first, since StrSQL is read right after this call.
    if (!vistas.GenerarSQL(v)) return Currency();
    if (Sesion().modoDepuracion) DlgPersonal::MostrarTexto(v->StrSQL);
    auto rs = telvar::SesionED().OpenRS(v->StrSQL, ado::adLockReadOnly, ado::adOpenStatic, false, true);
    const auto nat = primeraFila(rs, QStringLiteral("NaturalezaCta"));
    if (!nat) return Currency();
    // Upper-cased so that Debito matches DEBITO below; another nature is still handed back, with a
    // balance of zero.
    naturaleza = nat->toText().toUpper();
    Currency saldo;
    if (naturaleza == u"DEBITO")
        saldo = moneda((*rs)[QStringLiteral("SaldoDeb")].Value());
    else if (naturaleza == u"CREDITO")
        saldo = moneda((*rs)[QStringLiteral("SaldoCre")].Value());
    rs->Close();
    return saldo;
}

// Returns a reference, so the same call serves to write a text and to read it back; an index
// outside 0 to 50 raises error 9.
QString& MensajeEliminar(int indice) {
    if (indice < 0 || indice > 50) throw VbError(9, QStringLiteral("Subscript out of range"));
    return mensajes()[std::size_t(indice)];
}

// Tells whether the product may be deleted and deletes nothing itself. Stock is checked first,
// then incoming and outgoing documents, and the first obstacle stops the search. On false, razon
// is the index of the text to read through MensajeEliminar; on true it is left alone.
bool EliminarReg(const QString&, const QString& codigo, qint16& razon, ado::ConnectionPtr& cn) {
    try {
        TsrADO& ed = telvar::SesionED();
        if (!cn) cn = ed.CN();
        MensajeEliminar(1) = QStringLiteral("Ocurrio un Error inesperado en la Rutina EliminarReg ");
        MensajeEliminar(2) = QStringLiteral("Este Articulo no se puede Eliminar porque tiene Existencia");
        MensajeEliminar(3) = QStringLiteral("Este Articulo no se puede Eliminar porque tiene Movimiento en ENTRADAS");
        MensajeEliminar(4) = QStringLiteral("Este Articulo no se puede Eliminar porque tiene Movimiento en SALIDAS");
        MensajeEliminar(5) = QStringLiteral("Este Articulo no se puede Eliminar porque no se pudo Comprobar la Existencia ") +
                             QStringLiteral("0");

        TsrVistas& vistas = vistasSesion();
        TsrVistaPtr v = vistas.IdSql(QStringLiteral("03ExistenciasPtosVentas"), QStringLiteral("VISTA"));
        if (v) fijar(*v, QStringLiteral("CODIGO"), codigo);
        if (!vistas.ABRIR(v)) {
            razon = 5;
            return false;
        }
        // Stock of -3 at one workstation and +3 at another still is stock.
        long long suma = 0;
        ado::Recordset& rs = *v->Rs1;
        if (rs.RecordCount() > 0) {
            rs.MoveFirst();
            for (; !rs.isEOF(); rs.MoveNext())
                suma = Variant(double(suma) + std::fabs(rs[QStringLiteral("Existencia")].Value().cDbl())).cLng();
        }
        if (suma > 0) {
            razon = 2;
            return false;
        }

        struct Movimiento {
            const char* desde;
            qint16 razon;
        };
        // Entries come before exits, so a product with movement in both is reported with 3.
        // Documents of the listed types do not count as movement.
        const Movimiento movimientos[] = {
            {"FROM documentosentrada d JOIN itemsentradas i ON d.IdDocEnt = i.DocRelacionado WHERE TipoDocumento NOT IN "
             "('CF', 'SI') and CodProducto = ",
             3},
            {"FROM documentossalida d JOIN itemssalidas i ON d.IdDocSal = i.DocRelacionado WHERE TipoDocumento NOT IN "
             "('CT', 'FI') and CodProducto = ",
             4},
        };
        for (const Movimiento& m : movimientos) {
            auto r = ed.OpenRS(QStringLiteral("SELECT DISTINCTROW CodProducto ") + QString::fromLatin1(m.desde) +
                                   TsrADO::Literal(codigo),
                               ado::adLockReadOnly, ado::adOpenStatic, false, true);
            if (!r) {
                razon = 5;
                return false;
            }
            if (r->RecordCount() > 0) {
                razon = m.razon;
                return false;
            }
        }
        return true;
    } catch (const UnansweredQuestion&) {
        // Passed on untouched, ahead of the general handler, so that it does not end as reason 1.
        throw;
    } catch (const std::exception&) {
        razon = 1;
        return false;
    }
}

}  // namespace telvar::scripts::BD_ADO
