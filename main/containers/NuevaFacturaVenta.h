#pragma once
// "Nueva FV": the goods one client mark may still invoice in a container become sales
// documents of at most "MaxItems" lines, each line bound to its staged row. Each document is
// written whole or not at all; a failure keeps the documents finished before it.
#include <QString>
#include <QStringList>

namespace telvar {
class TsrParametros;
}

namespace telvar::containers {

class NuevaFacturaVenta {
public:
    NuevaFacturaVenta(QString salida, QString marca) : salida_(std::move(salida)), marca_(std::move(marca)) {}

    // The parameters of the run, in the collection the window keeps as its `ParametrosOp`.
    void Ejecutar(TsrParametros& ParametrosOp);

    // The documents written ("FV: 12"), in order.
    const QStringList& Creados() const { return creados_; }

private:
    struct Linea {
        QString codProducto, valorNeto, iva, idItem;
        qint64 cant = 0;
    };
    bool Preparar(TsrParametros& p);
    bool LeerLineas(const QString& porcentaje, QList<Linea>& lineas);
    bool EscribirDocumento(const QString& tipo, const QString& numero, const QList<Linea>& lineas, int desde, int hasta,
                           bool numeroManual);

    QString salida_, marca_;
    QString tipo_, numeroDoc_, cliente_, fecha_;
    int formaPago_ = 0, bodega_ = 0, maxItems_ = 0;
    QString porcentaje_;
    QStringList creados_;
};

}  // namespace telvar::containers
