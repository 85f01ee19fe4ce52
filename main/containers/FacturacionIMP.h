#pragma once
// The plain pieces of the container invoicing window: its two query templates, the column map
// of a costing sheet (header name -> column), and the numbering of a run of sales documents
// from a number typed by hand.
#include "Collection.h"
#include "ParamValue.h"
#include "Variant.h"

#include <QString>
#include <QList>
#include <QPair>
#include <QStringList>

namespace telvar::containers {

// The template named `Variable` ("STRDISPMARCA" or "STRFACVEN", any case) with the assignments
// of `Parametros` ("SALIDA = x; MARCA = y; TODO = 0; PorcentajeCant = 1") put at its "[Name]"
// placeholders (names match exactly). A value in a quoted placeholder goes in as text; a bare
// placeholder takes a number only. Empty for another name, or when a value cannot stand where
// its placeholder is.
QString SentenciaDef(const QString& Variable, const QString& Parametros);

// The same template with its values bound: each quoted placeholder ("'[MARCA]'") becomes a
// marker "?" whose value goes to `valores` in order, so a mark or container holding "=", ";"
// or a quote is only ever a value; a bare placeholder takes a number only. `sql` is empty for
// another name, or when a value cannot stand where its placeholder is.
struct SentenciaEnlazada {
    QString sql;
    QList<ado::ParamValue> valores;
};
SentenciaEnlazada SentenciaDef(const QString& Variable, const QList<QPair<QString, QString>>& valores);

// The column map: items are column numbers or texts, keys compare in any case.
using ColeccionClaves = Collection<Variant>;
// True with the item under `Clave` in `Indice` when the map holds the key.
bool ExisteClave(const ColeccionClaves& col, const QString& Clave, short& Indice);
// The item under the key as text, "" when absent.
QString StrItem(const ColeccionClaves& col, const QString& Clave);
// The item under the key as a number, 1 when absent.
int IndexCol(const ColeccionClaves& col, const QString& Clave);
// Adds the value under the key; a key already there leaves the map as it is and answers
// `ExisteOk`. Any other failure goes to the status bar and answers false.
bool AdicionarClave(ColeccionClaves& col, const Variant& Valor, const QString& Clave, bool ExisteOk);

// The numbers of the documents of one run from a number typed by hand: its run of trailing
// digits counts up, what stands before stays. A number that grows a digit drops one "0" of the
// prefix, so that it keeps the typed length while it can.
class NumeracionManual {
public:
    explicit NumeracionManual(const QString& tecleado);
    QString Siguiente();

private:
    QString prefijo_;
    qint64 base_ = 0;
    int largo_ = 0;
    qint64 k_ = 0;
};

// The whole units a sales line takes of what the mark may still invoice: the nearest whole
// number (halves to the even one), never above `cant`, never below 0.
qint64 UnidadesFacturables(double cant);

}  // namespace telvar::containers
