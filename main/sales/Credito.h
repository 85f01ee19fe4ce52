#pragma once
#include <optional>
#include <utility>
// Credit of a sales document: the customer's credit state (plan, quota, balance, amount
// authorised for the document), the check of a credit sale against the plan's rules with the
// supervisor's permissions, and the stored authorisation. Works on the document window through
// `HostVentas`; money in `Currency`.
#include <QString>
#include <QStringList>

#include "Currency.h"
#include "Ventas.h"

namespace telvar {
class TsrParametros;
}

namespace telvar::sales {

// The credit state the window keeps between loads.
struct EstadoCredito {
    QString CodPlan;
    bool Cartera = false;
    Currency Cupo;
    int PlazoCliente = 0;
    bool ControlCupo = false;
    bool PrimeroContado = false;
    bool ExigirSaldoCero = false;
    bool ExigirMoraCero = false;
    bool RequiereAut = false;
    Currency Saldo;
    Currency CupoDisponible;
    Currency ValorAutorizado;
    bool ExisteAutorizacion = false;
    QString CodTercero;
    QString NumeroDoc;
    QString TipoDocumento;
    QString TipoFormaPago;
    int IdFormaPago = 0;
};

class Credito {
public:
    explicit Credito(documents::HostVentas& host) : host_(host) {}

    EstadoCredito Estado;
    // The kind of payment form `forma` as the last ValidarCredito read it (upper case); nothing
    // when that check did not read it.
    std::optional<QString> TipoFormaPagoLeido(int forma) const;
    // The kind of payment form `forma` as a caller just read it with its document: the next
    // ValidarCredito takes it instead of reading it, when the window's form is that one.
    void FormaPagoConocida(int forma, const QString& tipo) { formaConocida_ = {forma, tipo}; }

    // Loads the state; false when the customer's plan, the document total or the balance
    // could not be read (the state then must not be trusted).
    bool CargarPlanCartera();
    // The amount authorised for `IdDoc`; `Existe` tells whether a row is stored.
    Currency fValorAutorizado(const QString& IdDoc, bool& Existe);
    void ActualizarPlan(QString& CODIGO, Currency& Disponible) const;
    bool PuedeAdicionar(Currency NuevoValor);
    // See `VentasDocumento::ValidarCredito`.
    bool ValidarCredito(const QString& IdCotizacion, QString& Mensaje, int& Plazo, bool Forzar, QStringList* Escrituras);
    // The button: forced check; the message text is shown, whatever the result.
    void CmdAutorizar_Click();

    // The statements a granted check leaves for `IdDoc` (term, authorisation row).
    QStringList SentenciasPendientes(const QString& IdDoc) const;

private:
    bool LeerSaldo();
    // The overdue balance and days of the customer; false when the view gave nothing to read.
    bool LeerMora(Currency& saldoMora, QString& moraMax, QString& Mensaje);
    bool Pedir(const QString& codigo, TsrParametros& prms, QString& usuario);
    void TomarAprobacion(TsrParametros& prms, int& Plazo);
    bool EscribirPropio(const QString& IdDoc, QString& Mensaje);

    documents::HostVentas& host_;
    bool formaPagoLeida_ = false;  // Estado's payment form kind read by the last check
    std::optional<std::pair<int, QString>> formaConocida_;
    // What the last granted check leaves to write.
    struct Pendiente {
        bool plazo = false;
        int Plazo = 0;
        bool fila = false;
        Currency Valor;
        QString Usuario;
        QString Comentario;
    } pendiente_;
};

}  // namespace telvar::sales
