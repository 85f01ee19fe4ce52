#pragma once
// "Autollenar" of the exit documents' panel: an exit made from a container guide takes one line
// per guide line with goods still available; an exit that has lines is first brought in line
// with its guide and then gets the guide lines it lacks. Each fill is one transaction.
#include <QList>
#include <QString>

#include "Recordset.h"
#include "Variant.h"

namespace telvar::documents::imports {

class AnfitrionDocumento;

class AutoLlenadoGuia {
public:
    explicit AutoLlenadoGuia(AnfitrionDocumento& host) : host_(host) {}
    void cmdAutoLlenar_Click();

    // One available line of a guide, as `05_eb_sb_det` gives it.
    struct LineaGuia {
        Variant producto, disp, undEmp, m1, m2, m3, pesoKg, costoUS, llave;
        static LineaGuia De(ado::Recordset& rs);
    };
    // The exit line made from a guide line; n is its counter value. Throws VbError 94 on a
    // NULL the line cannot do without.
    static QString SentenciaLinea(const LineaGuia& l, const QString& idDoc, int n);

private:
    void Reprocesar(const QString& guia, const QString& idDoc);
    // The guide's lines with goods available, in guide order; nullptr after the message when the
    // view cannot be read.
    ado::RecordsetPtr LineasDisponibles(const QString& guia, const QString& mensajeFallo);
    // Writes the lines in one transaction; false (rolled back, told) when one fails.
    bool Escribir(const QList<LineaGuia>& lineas, const QString& idDoc);

    AnfitrionDocumento& host_;
};

}  // namespace telvar::documents::imports
