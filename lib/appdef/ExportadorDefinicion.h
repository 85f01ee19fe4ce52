#pragma once
// Writes a form definition from the tables (`formularios`, `campos`) as definition text: the
// portable form that the text loader reads back (cFormulario::CargarConfRES). The definition
// window hands over its current header row; the statements run on the connection it gives.
#include <QString>
#include <QStringList>

#include "EntornoDatos.h"
#include "Recordset.h"

namespace telvar::appdef {

class ExportadorDefinicion {
public:
    // The environment stays the caller's and must outlive the exporter.
    explicit ExportadorDefinicion(EntornoDatos& ed) : ed_(ed) {}

    // The `formularios` row of a form code as header record; nullptr when there is none.
    ado::RecordsetPtr LeerEncabezado(const QString& CodForm);

    // The text of the definition of the header's current row, CR LF after every line. A step
    // that fails shows its message and the text ends with what was written before it.
    QString Texto(ado::Recordset& encabezado);

    // "<program>/Forms/<module>/<code><suffix>.txt" from the user's forms list (module with two
    // digits, suffix "-" and the company type when the form distinguishes company types), or
    // "<program>/Forms/<code>.txt" for a form the list lacks. The code must be one plain file
    // name (error 52 otherwise).
    static QString RutaArchivo(const QString& CodForm, int TipoEmpresa);

    // The whole export: the folder (created when missing), the text, the file (replaced).
    // Answers the path written, empty when the folder could not be created.
    QString Exportar(const QString& CodForm, ado::Recordset& encabezado, int TipoEmpresa);

    // The menu listing: every form definition as a menu item, written to "<program>/Menu.txt"
    // (replaced). Answers the path; empty after the message when the listing cannot be read.
    QString ListadoMenu();

    // Text of the lines in the file's encoding: Windows-1252, or UTF-8 when a character has no
    // Windows-1252 byte (the loader reads both).
    static QByteArray Codificar(const QString& texto);

private:
    struct Vista {
        bool leida = false;
        QString select;  // from the first "SELECT", at most 5000 characters
    };
    Vista TextoVista(const QString& objeto);
    // The rows as a padded table (nothing without rows), keyed by prefix and IndexC or position;
    // plano: no header prefix, no keys, cells joined by "; " as they are.
    static QStringList Tabla(ado::Recordset& rs, const QString& prefijo, bool porIndexC, bool plano = false);

    void Clave(const QString& clave, const QString& valor);

    EntornoDatos& ed_;
    QStringList lineas_;
};

}  // namespace telvar::appdef
