#pragma once
// A sale ("OS", "FV" or "TV") from an approved quotation: the quotation's state and its
// repairs, the working context, the customer's credit, the warehouse that can serve it, and
// then, after every question has been answered, the number, the header, the quotation's marks,
// the lines and the credit authorisation in one transaction of the window's save.
#include <QHash>
#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

#include "Recordset.h"
#include "TsrFuente.h"
#include "Variant.h"
#include "Ventas.h"

namespace telvar::scripts {
class Tabla;
class CampoBD;
}

namespace telvar::sales {

class Credito;

class GenerarVenta {
public:
    GenerarVenta(documents::HostVentas& host, Credito& credito) : host_(host), credito_(credito) {}

    bool GenerarDesdeCotizacion(QString& TDE);
    // The tables' definitions and the invoice type's settings, which the window keeps from its
    // first sale on: read and parsed when it opens, so its first customer does not wait on them.
    void Preparar();
    // The warehouse that can serve the whole quotation `IdDoc`, tried in the preferred order.
    bool HayDisponibilidad(const QString& IdDoc, int& IdPuesto);

    // The new sale's key after a successful run.
    QString IdNuevo;

    // One line of the new sale, as the questions left it.
    struct Linea {
        QString CodProducto;
        double Cant = 0;
        Variant ValorUnit, DtoDir, IdEnt;
        double Iva = 0;
        bool DesSinExis = false;
        double Faltante = 0;
    };

private:
    enum class Paso { Seguir, Parar, Reiniciar };
    // `enc` gets the quotation's header as read, when the run may go on, and `lineas` its lines,
    // read with it (nullptr when it has none).
    Paso RevisarMarcas(const QString& id, bool& aprobada, ado::RecordsetPtr& enc, ado::RecordsetPtr& lineas);
    // The header's refusals and its type, before any question is asked.
    bool RevisarEncabezado(ado::Recordset& enc, QString& TDE, QString& tipo);
    bool LineasConExistencia(ado::RecordsetPtr& items, int bodega, bool perExNe, std::vector<Linea>& lineas);
    bool fCrearEncOS(ado::Recordset& enc, const std::vector<Linea>& lineas, int plazo, QString& tipo, int ptoDestino);
    // The table `nombre` as its definition reads now, parsed once while that text stays the same.
    std::shared_ptr<scripts::Tabla> TablaVenta(dbaccess::TsrADO& ed, const QString& nombre);
    // The settings of the document type `tipo`, kept with the window while it makes that type.
    dbaccess::TsrFuente* FuenteVenta(dbaccess::TsrADO& ed, const QString& tipo);
    // The columns `nombres` of `tabla` (nullptr for one it lacks), found by name once for each
    // parse of its definition rather than at every value a sale writes.
    struct Columnas {
        std::shared_ptr<scripts::Tabla> tabla;
        std::vector<std::shared_ptr<scripts::CampoBD>> campos;
    };
    static const std::vector<std::shared_ptr<scripts::CampoBD>>& ColumnasDe(Columnas& kept,
                                                                          const std::shared_ptr<scripts::Tabla>& tabla,
                                                                          const QStringList& nombres);

    documents::HostVentas& host_;
    Credito& credito_;
    std::unique_ptr<dbaccess::TsrFuente> fuente_;
    // The registry number, the header's order and the last of the lines' block (as many as the
    // quotation's lines) the quotation's read took; empty when it took none.
    std::vector<qint64> numeros_;
    QHash<QString, std::shared_ptr<scripts::Tabla>> tablas_;
    Columnas columnasEnc_, columnasDet_;
};

}  // namespace telvar::sales
