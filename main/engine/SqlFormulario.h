#pragma once
// The statement texts of a data form: session placeholders ("{@MES}"), form tokens ("|IDRS|"),
// the statement that opens the master data set by SQL kind, the column check of the defined
// fields and the filter of the opening mode. Text only: nothing here runs a statement.
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

#include "TsrParametros.h"
#include "cSeccion.h"

namespace telvar::engine {

// Values of the open form that the placeholders and tokens read.
struct ValoresForm {
    QString MES;
    int Pto = 0;
    double FecPrg = 0;
    QString Formulario;
    QString NomSQL;
    QString IdRS;
    QString IdSubForm;
    QString SqlSubForm;
};

// "{@MES}", "{@PUESTO}", "{@NOMPUESTO}", "{@CENCOS}", "{@FECHAPROG}", "{@PERIODO}" by their
// values (no quotes added); any other marker, "{@LISTAPRED}" included, becomes empty text. A "{"
// without its "}" is dropped.
QString NormalizarSQL(const QString& sql, const ValoresForm& v);

// Tokens between bars ("|IDFORM|", "'|IDRS|'") by their values; empty text when the master data
// set has no records. `contenedor` reads column "Contenedor" of the current record.
QString ConvertSQL(const QString& txt, const ValoresForm& v, long long registros,
                   const std::function<QString()>& contenedor = {});

// ConvertSQL for a statement kept prepared: each "IDRS" a "?" that takes the record's key as its
// value (`marcas` of them), when the text has one or more and each stands alone in a literal of
// its own (what the text then compares is the key's text, as ConvertSQL writes it); nullopt
// otherwise, and for no record or no key.
struct SqlConMarcas {
    QString sql;
    int marcas = 0;
};
std::optional<SqlConMarcas> ConvertSQLPreparada(const QString& txt, const ValoresForm& v, long long registros,
                                                const std::function<QString()>& contenedor = {});

// How the master data set is obtained.
struct SentenciaApertura {
    enum class Via { OpenRS, Vista, Execute };
    Via via = Via::OpenRS;
    QString sql;             // the statement, or the view id for Vista
    bool fijaSQL1 = false;   // the statement becomes SQL1
    bool avisaError = false; // a failed open shows the error dialog ("SQL" and "SQLPAR")
    bool pideParametros = false;  // "SQLPAR" with parameters: ask the missing ones, then substitute
};

struct EntradaApertura {
    QString tipSQL;          // the section's SQL kind, any case
    QString sqlForm;         // the section's SqlForm
    QString sqlSeccion;      // the section's SQL
    QString sqlString;       // the name the host passed
    QString whereForm;
    QString strParametros;   // the definition's parameters text
    QString clausula;        // the definition's parameters as conditions
};

SentenciaApertura ArmarApertura(const EntradaApertura& e, const ValoresForm& v);

// "{Name}" of every parameter by its value: texts and dates as one literal, numbers checked.
// nullopt when a value cannot stand in the statement (`motivo` says why).
std::optional<QString> SustituirParametrosSQLPAR(const QString& sql, const TsrParametros& prmts,
                                                 QString* motivo = nullptr);

// The defined fields of the master section against the columns that came back.
struct RevisionColumnas {
    bool errorIndice = false;
    QStringList lineas;      // one message per field out of place
    QString errores;         // the lines joined by CR LF; empty when every name matched
};
RevisionColumnas RevisarColumnas(appdef::cSeccion& sec, const QStringList& columnas, const QString& codForm);

// The filter of the opening mode (1 new, 2 edit one record); empty for any other mode. An
// empty key name gives no filter.
QString FiltroApertura(int modoApertura, appdef::cSeccion& sec, const QString& valorInicial);

}  // namespace telvar::engine
