#pragma once
// The report library's control: the host places it hidden on its main window, sets the
// library-wide settings through its properties and asks it for reports by key.
#include "Campos.h"
#include "RowSource.h"
#include "cReportes.h"

#include <QDateTime>
#include <QWidget>
#include <memory>

namespace telvar::reportctl {

class TsrPrinterCOM : public QWidget {
    Q_OBJECT
    Q_PROPERTY(QString FolderRpt READ FolderRpt WRITE setFolderRpt)
    Q_PROPERTY(telvar::reportctl::RowSourcePtr RsVariablesPrg READ RsVariablesPrg WRITE setRsVariablesPrg)
    Q_PROPERTY(int IndexEmpresa READ IndexEmpresa WRITE setIndexEmpresa)
    Q_PROPERTY(bool LogoOk READ LogoOk WRITE setLogoOk)
    Q_PROPERTY(bool ModoDepuracion READ ModoDepuracion WRITE setModoDepuracion)
    Q_PROPERTY(QDateTime FechaSesion READ FechaSesion WRITE setFechaSesion)
    Q_PROPERTY(QString RutaProg READ RutaProg WRITE setRutaProg)

public:
    static constexpr const char* ClassName = "TsrReport356.TsrPrinterCOM";

    explicit TsrPrinterCOM(QWidget* parent = nullptr);

    std::shared_ptr<cReportes> cRpts;
    std::shared_ptr<RowSource> rsRep;
    std::int32_t ySup = 0;
    std::int32_t yInf = 0;
    bool Cancelar = false;

    // Replaces the record column list by a new, empty one.
    void NuevoRegistro();
    void AddCmp(const QString& DATO, float X, float Y, float Ancho, const QString& Font, float Size,
                std::uint8_t Alineacion, std::int16_t MaxLineas = 0);
    // Empties the cache of loaded definitions; never fails.
    void Reset();
    // The report of a key (loaded once until Reset) with a drawing document configured from it
    // and its first page; Concatenar keeps the document of the previous run. Null when it cannot
    // be had (the error reaches the caller in debug mode).
    std::shared_ptr<cReporte> NuevoRpt(const QString& KeyRpt, const QString& FolderTmp = QString(), bool Concatenar = false);

    // The report last handed out.
    std::shared_ptr<cReporte> reporteActual() const { return actual_; }
    const std::shared_ptr<Campos>& registro() const { return registro_; }

    QString FolderRpt() const;
    void setFolderRpt(const QString& v);
    std::shared_ptr<RowSource> RsVariablesPrg() const;
    void setRsVariablesPrg(std::shared_ptr<RowSource> rows);
    int IndexEmpresa() const;
    void setIndexEmpresa(int v);
    bool LogoOk() const;
    void setLogoOk(bool v);
    bool ModoDepuracion() const;
    void setModoDepuracion(bool v);
    QDateTime FechaSesion() const;
    void setFechaSesion(const QDateTime& v);
    QString RutaProg() const;
    void setRutaProg(const QString& v);

signals:
    void AntesDeEnviarDato(bool& Cancel);

protected:
    void resizeEvent(QResizeEvent* event) override;

protected:
    std::shared_ptr<cReporte> actual_;
    std::shared_ptr<Campos> registro_ = std::make_shared<Campos>();
};

// Registers the control with the class factory under its class name.
void RegistrarTsrPrinterCOM();

} // namespace telvar::reportctl
