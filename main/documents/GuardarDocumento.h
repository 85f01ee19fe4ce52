#pragma once
// The save of a document: the engine's statement list run in one transaction on the window's
// connection, each "NUMDOC" taking the type's next number inside it and "NUMERO" repeating it,
// and a new header's registry row written as the first statement, so a failed save gives the
// number back and leaves no registry row. `AsignarConsecutivo` numbers a document of a given
// type for a given workstation (the incoming transfer of an outgoing one).
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

#include "cScriptSQL.h"

namespace telvar::dbaccess {
class TsrADO;
class TsrFuente;
}  // namespace telvar::dbaccess

namespace telvar::documents {

class GuardarDocumento {
public:
    explicit GuardarDocumento(dbaccess::TsrADO& ed);

    // Session values the numbering uses (taken from the session when built).
    int caja = -1;
    int sucursal = 1;
    int puesto = 0;
    QString prefijoSucursal;
    QString formatoSucursal;
    QString prefijoId;   // prefix of the registry ids ("PREFIJO")

    // The window's credit check before a save: true when the document may be saved, else the
    // reason in `Msg`. `Despues` receives statements (the credit term, the authorisation row)
    // that run in the save's transaction after the header's. Empty: every document may be saved.
    std::function<bool(bool EsNuevo, QString& Msg, QStringList& Despues)> ValidarCredito;

    // The statement being run, its placeholders replaced: what a failed save shows on the logo.
    QString SentenciaActual;

    // Handler of AntesDeInsertar: draws the id of a new header (`registro`, when > 0, is its
    // number already drawn and committed) and keeps its registry row for the save that follows.
    // False when no id could be drawn.
    bool AntesDeInsertar(const QString& tablaPri, QString& id, const QString& tercero = QString(), int registro = 0);

    // Handler of Guardando. `fuenteDoc` is the window's document type (used when not generating
    // from a quotation). `Cancel` is false only when everything was written and committed.
    void Guardando(scripts::cScriptSQL& vSQL, bool EsNuevo, bool& Cancel, dbaccess::TsrFuente*& FNTD,
                   int& PuestoDestino, bool GenerandoCT, dbaccess::TsrFuente* fuenteDoc);

    // Numbers and runs `vSQL` for the type `Comprobante` and the workstation `IdPuesto` (-1: the
    // active one). `Texto` receives "NAME = number" per placeholder entry, separated by "¬".
    void AsignarConsecutivo(scripts::cScriptSQL& vSQL, bool& Cancel, const QString& Comprobante, int IdPuesto,
                            QString& Texto);
    // The same inside a transaction the caller opened and commits. False after a failure, which
    // has been told and has rolled the transaction back.
    bool NumerarEnTransaccion(scripts::cScriptSQL& vSQL, const QString& Comprobante, int IdPuesto, QString& Texto);

    // The last number taken by the last save (empty when none).
    QString UltimoNumero() const { return ultimoNumero_; }

private:
    static bool NumeraPrimera(scripts::cScriptSQL& vSQL);
    // nullopt: not sent as one statement (nothing written); else whether it was saved (told).
    std::optional<bool> GuardarEnBloque(scripts::cScriptSQL& vSQL, const QStringList& despues, const QString& idRegistro,
                                        dbaccess::TsrFuente& fuente);
    bool FallarSentencia();
    bool Confirmar(const QString& idRegistro = QString());
    bool Fallar(const QString& mensaje);

    dbaccess::TsrADO& ed_;
    QString ultimoNumero_;
    // The registry row waiting for the save (none: no id), written as it is or with the number.
    QString idPendiente_;
    QString tablaPendiente_, terceroPendiente_;
    int ordenPendiente_ = 0;
};

}  // namespace telvar::documents
