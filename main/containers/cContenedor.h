#pragma once
// One cargo container as one operation sees it: the summary of its cubic measure, value and
// expenses, the costing and regeneration of its entry lines, the transfer run of its outgoing
// guides and its run log. A caller sets ED, then TipoEmpresa when it knows it, then IdConte.
#include "Currency.h"
#include "Recordset.h"

#include <QFile>
#include <QList>
#include <QPair>
#include <QString>
#include <cstdint>
#include <initializer_list>
#include <memory>

namespace telvar::dbaccess {
class TsrADO;
}

namespace telvar::containers {

// The account that holds a container's caused costs (its journal lines carry the container's
// number): the costing spreads its debits, the closing moves them to purchases.
inline const QString kCuentaCostosContenedor = QStringLiteral("146501");

class cContenedor {
public:
    cContenedor();
    ~cContenedor();
    cContenedor(const cContenedor&) = delete;
    cContenedor& operator=(const cContenedor&) = delete;

    // The data-access object every statement runs through; not owned.
    dbaccess::TsrADO* ED = nullptr;

    const QString& SqlActualizarVrCM() const { return sqlActualizarVrCM_; }
    const QString& SqlResumen() const { return sqlResumen_; }

    void setTipoEmpresa(std::uint8_t tipo) { tipoEmpresa_ = tipo; }
    std::uint8_t TipoEmpresa() const { return tipoEmpresa_; }

    QString IdConte() const { return idConte_; }
    // Selects the container and loads its summary.
    void setIdConte(const QString& numero);

    QString Tipo() const { return tipo_; }
    bool AfectoCostos() const { return afectoCostos_; }
    bool Aprobado() const { return aprobado_; }
    bool Facturado() const { return facturado_; }
    bool Cerrado() const { return false; }
    bool Trasladado() const { return false; }

    Currency VrCmCub() const { return vrCmCub_; }
    double PorcentajeGastos() const { return porcentajeGastos_; }
    double TotalCMs() const { return totalCMs_; }
    Currency GastoTotal() const { return gastoTotal_; }
    double TotalUS() const { return totalUS_; }
    double TotalML() const { return totalML_; }
    ado::RecordsetPtr RsResumen() const { return rsResumen_; }

    // --- run log ---
    void IniciarLog();
    void RegistrarLog(const QString& strBuffer);
    void FinalizarLog(bool MostrarLog);
    QString RutaLog() const { return rutaLog_; }
    bool LogAbierto() const { return logAbierto_; }

    // The container's documents of type "SB", "TR" or "CO"; nullptr for another type or a
    // failing query.
    ado::RecordsetPtr DocumentosC(const QString& TD);
    // The transfer entries of the container (as DocumentosC with "TR").
    ado::RecordsetPtr DocumentosTR();

    // --- costing and regeneration ---
    void Costear(QString& ErrorNumber, QString& ErrorDesc);
    void GenerarEntrada(QString& ErrorNumber, QString& ErrorDesc, bool REVERTIR);
    void ActualizarCub(float TarifaCm);

    // --- transfers ---
    // Makes and reconciles the "TR" or "CO" entry of every outgoing guide; rstrh receives the
    // container's entries no guide links to.
    void Trasladar(QString& TipoDoc, bool& Cancelar, ado::RecordsetPtr& rstrh);
    bool fCrearEncTR(const ado::RecordsetPtr& guia, QString& IdDocEnt, const QString& TipoDoc);
    bool RevisarDependencias(const QString& TipoDoc, const QString& IdDocEnt, QString& Explicacion);

private:
    void CargarResumen();
    bool Permitido(const QString& codigo);
    bool ActualizarProductos();
    // False when the user, told of container costs on an account the costing does not read,
    // does not want to cost without them.
    bool GastosFueraDeCuenta();
    void RevisarTraslado(const ado::RecordsetPtr& guia, const QString& TipoDoc);
    void CrearEntrada(const ado::RecordsetPtr& guia, const QString& TipoDoc);
    void CrearLineas(const QString& idDocSal, const QString& idDocEnt, const QString& TipoDoc);
    bool GastoDesactualizado(const QString& idDocEnt, const QString& idDocSal);
    void ActualizarGasto(const QString& idDocEnt, const QString& idDocSal);
    QString NombrePuesto(int puesto);
    // Tells, naming them, of the guides of other workstations whose goods entered the destination.
    void AvisarGuiasOtroPuesto(int destino);
    // Value of the summary row's column (empty Variant without a summary).
    Variant Resumen(const QString& columna) const;

    QString sqlActualizarVrCM_;
    QString sqlResumen_;
    QString idConte_;
    std::uint8_t tipoEmpresa_ = 0;
    bool aprobado_ = false;
    bool afectoCostos_ = false;
    bool facturado_ = false;
    Currency vrCmCub_;
    double porcentajeGastos_ = 0;
    double totalCMs_ = 0;
    Currency gastoTotal_;
    double totalUS_ = 0;
    double totalML_ = 0;
    QString tipo_;
    ado::RecordsetPtr rsResumen_;
    ado::RecordsetPtr rsDocumentos_;
    std::unique_ptr<QFile> archivoLog_;
    QString rutaLog_;
    bool logAbierto_ = false;
    // The run's new cost-bearing entries whose guide is of another workstation: guide, workstation.
    QList<QPair<QString, int>> guiasOtroPuesto_;
};

// A value written into a statement: "." as decimal separator whatever the regional settings; 0
// for NULL.
QString NumeroSQL(const Variant& v);

// Whether the container `salida` has affected costs, as the container object reads it on `ed`:
// the document window's after-save asks it through its hook.
bool AfectoCostosContenedor(dbaccess::TsrADO& ed, const QString& salida);

// Whether a container of type `tipo` (Null: "INDEFINIDO") is consolidated, compared in upper case;
// a complete container or any other type is refused with its message, titled for billing.
bool EsConsolidado(const Variant& tipo);

// The named view `id` with its one parameter ("NAME = value") opened on the shared view service's
// connection; nullptr, after "Ocurrio un Error Abriendo el DataSet", when it did not open.
ado::RecordsetPtr AbrirVistaContenedor(const QString& id, const QString& parametro);

// The transfer entry of one outgoing guide at its destination workstation.
struct EncabezadoTR {
    QString idDocSal;
    QString tercero;
    QString contenedor;
    QString tipo = QStringLiteral("TR");
    int destino = 0;
    int ordenEntradas = 0;   // the header's Orden; none written when 0
};
enum class FalloEncabezado { Ninguno, Numero, Llave, Escritura };
// Numbers the entry and writes its registry row, header and link as one unit on `ed` (the
// session's debug mode shows the header first and is switched off). `IdDocEnt` receives the key
// as soon as it exists. Nothing is written unless the answer is Ninguno.
FalloEncabezado CrearEncabezadoTR(dbaccess::TsrADO& ed, const EncabezadoTR& e, QString& IdDocEnt);

// A statement built piece by piece, the pieces joined with line breaks as the text joiner does.
QString Lineas(std::initializer_list<QString> lineas);

// The summary query of a container for the company type (0, or 1 to 4, which measure the
// cubic volume on the outgoing guides).
QString SqlResumenTipo(std::uint8_t tipoEmpresa);

}  // namespace telvar::containers
