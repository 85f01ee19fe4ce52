#pragma once
// The save of the three generic windows: the engine's statement list run as one transaction on
// the window's connection, voucher numbers taken inside it, and the registry row of a new
// document header written as its first statement. Nothing of a failed save stays: a rollback
// gives back the voucher-counter steps and the registry row, and the window keeps its edit mode.
#include <QString>
#include <functional>
#include <memory>
#include <optional>

#include "ParamValue.h"
#include "cScriptSQL.h"

namespace telvar::ado {
class Recordset;
}
namespace telvar::dbaccess {
class TsrADO;
class TsrFuente;
}  // namespace telvar::dbaccess

namespace telvar::forms {

enum class TipoVentana { Maestro, NuevoRegistro, MaestroDetalles };

// Rolls a save back and shows the failed statement's error box (the statement behind the logo).
// Always false, for the callers' return.
bool FallarGuardado(dbaccess::TsrADO& ed, const QString& sentencia);

// Commits a save. When the connection drops during the COMMIT, a new connection is asked whether
// the save is there (a new header's registry row `idRegistro`, else `comprobar`) and the user is
// told what the server holds. True when the save is on the server.
bool ConfirmarGuardado(dbaccess::TsrADO& ed, const QString& idRegistro,
                       const std::function<std::optional<bool>(dbaccess::TsrADO&)>& comprobar = nullptr);

// A save sent as one statement that commits by itself (a block, BloqueGuardado): its rows in
// `filas`. Answered as ConfirmarGuardado answers a COMMIT when the server took it or its answer
// was lost; nullopt when the server refused it (nothing written, nothing told: the error
// members say why).
std::optional<bool> GuardarComoSentencia(dbaccess::TsrADO& ed, const QString& sql, const QString& idRegistro,
                                         std::shared_ptr<ado::Recordset>& filas, const QList<ado::ParamValue>& valores = {});

class TransaccionGuardar {
public:
    // `ed` is the connection the statements run on: the session's for the master and quick
    // windows, the window's own for the master-detail window.
    TransaccionGuardar(TipoVentana ventana, dbaccess::TsrADO& ed);
    virtual ~TransaccionGuardar();

    // The master-detail window's document type; ManejaFuente is "set and not null".
    dbaccess::TsrFuente* fuente = nullptr;
    // Session values the numbering uses (taken from the session when built).
    int caja = -1;
    int sucursal = 1;
    QString prefijo;

    // After a COMMIT whose outcome is unknown (the connection dropped), tells on a reopened
    // connection whether the save's rows are on the server; nullopt when it cannot say. A new
    // header's registry row is checked without it.
    std::function<std::optional<bool>(dbaccess::TsrADO&)> comprobarGuardado;

    // Handler of AntesDeInsertar on the master-detail window: draws the id of a new header
    // (nothing for "CONTENEDORES") and keeps its registry row for the save. False when no id
    // could be drawn; `id` is then empty.
    bool AntesDeInsertar(const QString& tablaPri, QString& id);

    // Handler of Guardando: true when every statement ran and was committed (the engine's
    // Cancel is the negation). FNTD gets the document type when the save numbers.
    bool Guardando(scripts::cScriptSQL& vSQL, bool EsNuevo, dbaccess::TsrFuente*& FNTD);

    // The last voucher number taken by the last save (empty when none).
    QString UltimoNumero() const { return ultimoNumero_; }

protected:
    // The moment just before COMMIT (tests drop the connection here).
    virtual void AntesDeConfirmar() {}

private:
    bool Fallar(const QString& sentencia);
    bool FallarNumeracion(const QString& mensaje);

    TipoVentana ventana_;
    dbaccess::TsrADO& ed_;
    QString ultimoNumero_;
    QString idPendiente_;
    QString registroPendiente_;
};

}  // namespace telvar::forms
