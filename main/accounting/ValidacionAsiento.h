#pragma once
// The check of a detail line before the grid saves it: for journal lines (`diario`) the
// account, the side and the open items; for every detail table the base amount and the
// forced pick lists. The row is reached through FilaAsiento, so the grid and the tests give it
// the same view; refusing leaves the row unsaved with the cells as the check left them.
#include <QList>
#include <QString>
#include <functional>

#include "Variant.h"

namespace telvar::dbaccess {
class TsrADO;
}

namespace telvar::accounting {

// One field of the detail section: its column in the row is Index + 1.
struct CampoDetalle {
    int Index = 0;
    QString Nombre;
    QString Tipo;  // "NUMERO", "LOGICO", "FECHA", text otherwise
    QString FormaGenerar;
    bool Forzarlista = false;
    QString SqlEL;
    QString AnchoCols;
    int SqlColDep = 0;
};

// The row being saved and the grid's base settings.
struct FilaAsiento {
    std::function<QString(int columna)> celda;
    // The cell holds what the user typed in its editor (read by the regional pattern).
    std::function<bool(int columna)> tecleada;
    std::function<void(int columna, const QString& texto)> ponerCelda;
    // The field's pick-list statement with the row's values put in (quotes doubled).
    std::function<QString(const QString& sql)> convertirSQL;
    std::function<void()> enfocar;
    bool ManejaBase = false;
    double PorcentajeBase = 0;
    double BaseMin = 0;
    QString NaturalezaCta;  // the grid's nature of the last account typed
};

struct ContextoAsiento {
    QString Tabla;                 // the grid's table
    QList<CampoDetalle> Campos;    // the detail section, in order
    QString CodForm;               // the detail section's form code
    QString TipoComprobante;       // the window's current voucher type
    Variant FechaMaestro;          // the master record's Fecha
    dbaccess::TsrADO* ed = nullptr;
    // The fields come from the company's tables: their lookups run as the definitions' gate
    // lets them.
    bool DefinicionDeLaEmpresa = false;
};

class ValidacionAsiento {
public:
    ValidacionAsiento(const ContextoAsiento& ctx, FilaAsiento& fila) : ctx_(ctx), fila_(fila) {}
    // The handler of the grid's AntesDeGuardar: false refuses the save.
    bool AntesDeGuardar();

private:
    const CampoDetalle* BuscarCampo(const QString& nombre) const;
    Variant Campo(const QString& nombre) const;
    void PonerCampo(const QString& nombre, const QString& texto);
    void MarcarPrincipal(bool si);
    bool EtapaDiario();
    bool EtapaBase();
    bool EtapaCampos();
    // The opening of an open item; false refuses the row.
    bool AbrirCartera();
    // A field's lookup with the row's values put in, as it may run; null when refused.
    QString Busqueda(const CampoDetalle& c) const;

    const ContextoAsiento& ctx_;
    FilaAsiento& fila_;
    bool diario_ = false;
    bool saldosIniciales_ = false;
    QString naturaleza_;
    QString lado_;
    Currency debito_, credito_;
    QString clave_;
};

}  // namespace telvar::accounting
