#pragma once
// The one product lookup of the counter windows: the product view by code (another code of the
// product, such as the maker's, finds it too), the price code computed by the server through
// `ClaveCif` (created when the server lacks it), a serial number read as a code, and the stock
// per workstation. What differs between windows is set in OpcionesConsulta; the windows show
// what the result holds.
#include "Decimal.h"
#include "ParamValue.h"
#include "Recordset.h"
#include "TsrVista.h"

#include <QHash>
#include <QString>
#include <optional>

namespace telvar {
namespace dbaccess {
class TsrADO;
}
namespace dataforms {
class MoldesVista;
class TsrVistas;
}

namespace sales {

struct OpcionesConsulta {
    QString vistaProducto = QStringLiteral("03VentaEnLineaVal");
    QString vistaExistencias = QStringLiteral("03ExistenciasPtosVentas");
    QString lista = QStringLiteral("1");  // price list, parameter TC
    QString formulaCF;                    // SQL expression of the price code, parameter ClaveCif
    bool buscarSerial = false;            // no product: read the code as a serial number
    bool costoDeTabla = true;             // without PrecioVenta06 the cost comes from `costos`
    // The window's kept view texts: its reads then run kept prepared, one round trip each;
    // none: every read generates its view.
    dataforms::MoldesVista* moldes = nullptr;
};

enum class EstadoConsulta {
    Encontrado,     // exactly one product
    SinSQL,         // the view's statement could not be made: nothing changes
    FalloVista,     // the view did not open: stock of the code given
    Varios,         // several products for the code: message, nothing else
    Ninguno,        // no product (and no serial search): stock of the code given
    SerialUnico,    // the serial of one product: its photos and stock, not its details
    SerialNinguno,  // message, nothing else
    SerialVarios,   // message, nothing else
    SerialFallo,    // message; stock of the code given
    Largo,          // longer than any code looked up: message, nothing else, the server never asked
};

struct ProductoConsulta {
    QString codigo;
    QString nombre;
    QString origen = QStringLiteral("NAL");
    Decimal precioVenta;  // whole units, cut down
    QString clave;
    bool claveNula = true;
    bool tieneRemate = false;
    bool remate = false;
    bool tieneReferencia = false;
    QString referencia;
    bool tieneUndEmpaque = false;
    double undEmpaque = 0;
    bool tieneUndEmp = false;
    double undEmp = 1;
    QString undCom;
    bool tieneCosto = false;
    Decimal costo;
    bool tieneCostoImp = false;
    Decimal costoImp;
};

struct ResultadoConsulta {
    EstadoConsulta estado = EstadoConsulta::SinSQL;
    QString codigo;        // the product's own code when one was found or a serial resolved
    ProductoConsulta producto;
    long long filasSerial = 0;
    QString sql;           // the product statement (debug display)

    // The longest code the lookup compares: a serial (the product's own code and its bar code
    // are shorter).
    static constexpr qsizetype kLargoCodigo = 60;

    bool Encontrado() const { return estado == EstadoConsulta::Encontrado; }
    // Photos and stock follow.
    bool Sigue() const;
    // The message box of the outcome; empty when none.
    QString Mensaje() const;
};

struct ExistenciasConsulta {
    ado::RecordsetPtr rs;  // nullptr: the stock view did not open
    double local = 0;
    double global = 0;
    long long filas = 0;
    QHash<int, double> porPuesto;  // each workstation's row; one without a row has none

    static QString MensajeFallo();
};

class ConsultaProducto {
public:
    ConsultaProducto(dbaccess::TsrADO& ed, OpcionesConsulta opciones) : ed_(&ed), op_(std::move(opciones)) {}

    OpcionesConsulta& Opciones() { return op_; }
    // With the window's kept texts, the product and the stock of the code given come in one
    // read where both views allow it; the next Existencias of that same code takes those rows
    // (a product found by another code, a serial, reads its own).
    ResultadoConsulta Buscar(const QString& codigo) const;
    ExistenciasConsulta Existencias(const QString& codigo, int puestoActivo) const;

    // The server's function of the price code (prices rounded, three digits of each of the
    // first three, each reversed).
    static QString SentenciaClaveCif();
    // The failure of a statement that calls `ClaveCif` while the server lacks it.
    static bool FaltaClaveCif(const dbaccess::TsrADO& ed);
    static QString SqlSerial(const QString& codigo);

    // An SQL fragment the program built (word conditions, the price-code expression) for a
    // view's parameter; false when the view lacks it or the fragment is not whole code.
    static bool Clausula(dataforms::TsrVista& v, const QString& nombre, const QString& sql);
    // The word search of the counter windows: the search view with the word conditions of
    // `texto`, the featured and sold-out options and the price list where the view declares
    // them; nullptr when it does not open.
    static ado::RecordsetPtr AbrirBusqueda(dbaccess::TsrADO& ed, const QString& vista, const QString& texto,
                                           int soloDestacados, int ocultarAgotados, const QString& lista);
    // Its rows for the salesperson: "no rows" said, else the pick list. `fila` gets the row
    // chosen. Elegida only when a code came back.
    enum class Eleccion { SinFilas, Ninguna, Elegida };
    static Eleccion ElegirDeBusqueda(const ado::RecordsetPtr& rs, QString& codigo, ado::RecordsetPtr* fila = nullptr);

    // The code a user typed or scanned, as the view's typed value "CODIGO".
    static void FijarCodigo(dataforms::TsrVista& v, const QString& codigo);

    // The rows of view `v` (named `vista`, its other values set) for `codigo`; nullptr when its
    // statement cannot be made or does not open.
    ado::RecordsetPtr AbrirVista(dataforms::TsrVistas& vistas, dataforms::TsrVistaPtr& v, const QString& vista,
                                 const QString& codigo) const;

private:
    // The view's statement for `codigo` (empty: not made); `codigos` gets the values of a kept
    // text's markers. v->StrSQL holds it with the code written in.
    QString Sentencia(dataforms::TsrVistas& vistas, dataforms::TsrVistaPtr& v, const QString& vista, const QString& codigo,
                      QList<ado::ParamValue>& codigos) const;

    // The product view's rows read with the stock view's for `codigo` (stored for Existencias);
    // nullptr when they cannot be read together.
    ado::RecordsetPtr ConExistencias(dataforms::TsrVistas& vistas, const dataforms::TsrVista& producto, const QString& sql,
                                     const QList<ado::ParamValue>& codigos, const QString& codigo) const;

    dbaccess::TsrADO* ed_;
    OpcionesConsulta op_;
    struct ExistenciasLeidas {
        QString codigo;
        ado::RecordsetPtr rs;
    };
    mutable std::optional<ExistenciasLeidas> leidas_;
};

} // namespace sales
} // namespace telvar
