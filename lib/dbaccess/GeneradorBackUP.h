#pragma once
// What the backup dialog does when "Generar ..." is pressed, without the window: asks for the
// zip file, writes the backup folder beside it, shows progress, compresses the folder and
// removes only the files the backup wrote. The window shows `Progreso` and sets `Opciones`.
#include <QString>
#include <functional>

namespace telvar::dbaccess {

class TsrADO;

// The progress area of the dialog, driven by the backup's MsgStatus texts.
struct ProgresoBackUP {
    QString Etapa = QStringLiteral("Respaldando ...");
    QString Objeto = QStringLiteral("..");
    QString Status;
    int Maximo = 1;
    int Valor = 0;
    // Applies one progress text ("#000¬stage", "#001¬count", "#002¬n¬item", or a status text).
    void Aplicar(const QString& msg);
};

struct OpcionesBackUP {
    bool Tablas = true, Vistas = true, Procedimientos = true, Funciones = true, Triggers = true;
    bool Datos = true;
    bool Comprimir = true;
    bool BorrarArchivos = true;
};

class GeneradorBackUP {
public:
    GeneradorBackUP(TsrADO& ed, const QString& FileNameBD) : ed_(ed), fileNameBD_(FileNameBD) {}

    OpcionesBackUP Opciones;
    ProgresoBackUP Progreso;
    // Called after every change of Progreso (the window repaints its labels and bar).
    std::function<void(const ProgresoBackUP&)> AlCambiar;

    // One press of "Generar ...". Returns the zip file written, or empty.
    QString Generar();

private:
    void Mostrar();
    TsrADO& ed_;
    QString fileNameBD_;
};

}  // namespace telvar::dbaccess
