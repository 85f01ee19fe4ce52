#pragma once
// The report generator. It lays a report definition out over a window's data; this part holds
// its value formatter, its subtotal formulas and the upkeep of the definition file.
#include <QList>
#include <QObject>
#include <QString>

#include "Recordset.h"
#include "Variant.h"
#include "cReporte.h"

namespace telvar::reports {

// What the tokens of a subtotal formula read of the section being totalled: the running value
// of each column (column 1 first) and the value of each subtotal line (line 1 first) as it
// stands while the band is printed (this band's value for lines already printed, else the
// previous band's).
struct ValoresSeccion {
    QList<double> columnas;
    QList<double> lineas;
};

class TsrImpresora : public QObject {
    Q_OBJECT
public:
    explicit TsrImpresora(QObject* parent = nullptr);

    // The run's pending warning, shown once when the run ends.
    QString Aviso;
    // A recordset a caller may set for the "CM" tokens of subtotal formulas.
    ado::RecordsetPtr rsRep;
    // The report data at the record being printed.
    ado::RecordsetPtr RsDatos;
    // A copy of the caller recordset that supplies the key value.
    ado::RecordsetPtr RsOrigen;

    // The text to print for a value by a column's format word or pattern. Null becomes empty
    // text in the caller's variable; the format is upper-cased in place; "TITULO" sets the size
    // to 16. On a failure outside debug mode the value comes back as text, unformatted.
    QString DarFormato(Variant& DatoRpt, QString& StrFormato, short& TamFuente);

    // Expands a subtotal formula into an expression of plain values. The column markers of
    // RsDatos' current row are replaced in the caller's text. A token number that is not a
    // number sets Errores to -1; a token naming no column or line raises error 9.
    QString FormulaRV(QString& FormulaBrt, const ValoresSeccion& seccion, int& Errores) const;
    // The value of an expanded formula, computed here; any failure is 0.
    static double CalcFormula(QString& Formula);

    // Path of a definition file: the program folder, the folder and the key with ".ini".
    // Empty when the folder or key could leave the program folder.
    static QString RutaDefinicion(const QString& folder, const QString& archivo);
    // When the definition is missing: tells the user, writes a skeleton from the caller's
    // recordsets and answers false (the run ends). True when it exists.
    bool DefinicionExiste(const QString& rutaIni, const QString& archivo, const ado::RecordsetPtr& RS1,
                          const ado::RecordsetPtr& RS2);
    // Writes the report data's field list into [OrigenDatos].
    static void RefrescarCampos(const QString& rutaIni, const ado::RecordsetPtr& datos);

    // Opens RsDatos from a copy of RS1 or RS2 under the key filter, a table or database view
    // ("VIEW") or a named view with its parameters, then sorts it. False, after telling the
    // user, when the run stops. Key columns and table names are taken only as plain names and
    // values only as literals.
    bool AbrirOrigen(const reportctl::rptSourceDat& od, const ado::RecordsetPtr& RS1, const ado::RecordsetPtr& RS2);
    // The definition's own filter on RsDatos ("Campo = @Columna" takes RS1's value); false,
    // after telling the user, when no record remains.
    bool AplicarFiltro(const QString& Filtro, const ado::RecordsetPtr& RS1);
    // Position of a section's group column in RsDatos; -1 for none.
    int IndiceGrupo(const QString& NomCG) const;

signals:
    // Raised before each record is printed; the host may cancel it.
    void AntesDeEnviarDato(bool& Cancel);

private:
    QString ValorColumna(const Variant& v, int tipo) const;
};

}  // namespace telvar::reports
