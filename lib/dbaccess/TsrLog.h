#pragma once
// Plain-text line writer: the session log (no file name: "LogPRG/SESION_<date-time>.txt" under
// the program folder, with its framed header) or any file the caller names.
#include <QFile>
#include <QString>
#include <memory>

namespace telvar::dbaccess {

class TsrLog {
public:
    QString CodigoErr;
    QString DescripcionErr;

    void IniciarLog(const QString& FileName = QString());
    void RegistrarLog(const QString& strBuffer);
    void FinalizarLog(bool MostrarLog = false);

    bool Abierto() const { return abierto_; }
    QString Ruta() const { return ruta_; }

private:
    std::unique_ptr<QFile> archivo_;
    QString ruta_;
    bool abierto_ = false;
};

}  // namespace telvar::dbaccess
