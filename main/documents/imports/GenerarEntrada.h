#pragma once
// "Generar Entrada..." of the supplier orders (panel 9) and of the import purchases (panel 10):
// the document shown becomes a new entry in state "PROCESO", header and lines in one
// transaction. An order copies every line with the product's measures; a purchase copies what
// is still to be received, tied to a container in process.
#include <QString>

#include "Recordset.h"

namespace telvar::dbaccess {
class TsrADO;
}

namespace telvar::documents::imports {

class AnfitrionDocumento;

class GenerarEntrada {
public:
    explicit GenerarEntrada(AnfitrionDocumento& host) : host_(host) {}
    void CmdGenerarEntrada_Click();
    void GenerarEM_Click();

private:
    enum class Origen { Pedido, Compra };
    void Atrapado(const QString& paso, void (GenerarEntrada::*cuerpo)());
    void Pedido();
    void Compra();
    // The lines are written; false after the rollback and its message.
    bool Generar(Origen origen, const ado::RecordsetPtr& fuente, const QString& tipo, int bodega, int sucursal,
                 const QString& tercero, const QString& contenedor, QString& numero);
    bool Fallo(const QString& mensaje);
    bool FalloConexion();
    bool DocumentoMostrado();

    AnfitrionDocumento& host_;
    dbaccess::TsrADO* ed_ = nullptr;
};

}  // namespace telvar::documents::imports
