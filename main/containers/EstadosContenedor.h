#pragma once
// "Opciones..." of the container frame: the states a container reached, and the move to a next
// allowed state (the next mandatory one or an optional one before it), authorised by a user the
// state names when it names any.
#include <QString>

namespace telvar::containers {

class AnfitrionContenedor;

class EstadosContenedor {
public:
    explicit EstadosContenedor(AnfitrionContenedor& host) : host_(host) {}
    void CmdOpcConte_Click();
    // "Importar..." of the same frame does nothing.
    void cmdImportarDF_Click() {}

private:
    void VerEstado(const QString& conte);
    void CambiarEstado(const QString& conte);

    AnfitrionContenedor& host_;
};

}  // namespace telvar::containers
