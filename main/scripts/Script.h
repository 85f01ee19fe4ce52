#pragma once
// One stored script: its configuration, raw statements, typed parameters and the statements
// with their markers replaced.
#include <QString>

#include "SqlLexer.h"
#include "TsrParametros.h"

namespace telvar::scripts {

class Script {
public:
    QString ModoExecute = QStringLiteral("Transaccion");
    QString ParametrosStr;
    QString StrSQL;
    QString StrSqlBrt;
    TsrParametros Parametros;
    QString SepIni;
    QString SepFin;
    bool pasoApaso = false;
    bool Ok = false;
    // Why the last replacement failed (empty after a good one).
    QString ErrorReemplazo;

    const QString& ID() const { return id_; }
    // Only the first assignment counts.
    void setID(const QString& id);

    // "{" or "[" (blanks around are ignored); empty gives a blank marker.
    void setSepVariable(const QString& sep);
    QString SepVariable() const { return SepIni; }

    // Builds StrSQL from StrSqlBrt and the parameter values. On a value that cannot be
    // written safely Ok becomes false, StrSQL is emptied and ErrorReemplazo tells why.
    bool ReemplazarParametros();

    TsrParametro* ObtenerParametro(const QString& Nombre);
    // "NAME = value".
    void setParametro(const QString& texto);

    // True when ModoExecute asks for one all-or-nothing transaction.
    bool EsTransaccion() const { return ModoExecute.compare(QStringLiteral("Transaccion"), Qt::CaseInsensitive) == 0; }

private:
    QString id_;
    bool idFijado_ = false;
};

// What a parameter's marker stands for: a checked number or a text made one literal; refused
// when it cannot be written safely. `desnudo` is the bare "[Name]" form, which takes numbers
// only in the code; `enLiteral`: the marker stands inside a quoted literal.
ado::SqlMarkerValue ValorMarcador(const TsrParametro& p, bool desnudo, bool enLiteral);

}  // namespace telvar::scripts
