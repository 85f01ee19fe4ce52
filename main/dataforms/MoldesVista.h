#pragma once
// Views read again and again with only a code changing (a product's row, its stock): each view's
// text is generated once with the code's place marked and kept; every read after it writes the
// code in, or runs the kept text prepared with the code as each marker's value (one round trip,
// no generation). A view the kept text cannot stand for is generated every time.
#include <QHash>
#include <QList>
#include <QString>

#include "ParamValue.h"
#include "TsrVista.h"

namespace telvar::dbaccess {
class TsrADO;
}

namespace telvar::dataforms {

class TsrVistas;

class MoldesVista {
public:
    // The statement of `v` (the view `vista`, its other values already set) with `codigo` as the
    // value of `parametro`; v->StrSQL holds it with the code written in. With `codigos`, where
    // the view allows it, the kept text with a marker ("?") for each place of the code instead,
    // and a value for each in `codigos`. Empty when the view cannot be generated.
    QString Sentencia(TsrVistas& vistas, TsrVistaPtr& v, const QString& vista, const QString& codigo,
                      QList<ado::ParamValue>* codigos, const QString& parametro = QStringLiteral("CODIGO"));
    // A statement of Sentencia opened on `ed`: kept prepared when it came with values.
    static ado::RecordsetPtr Abrir(dbaccess::TsrADO& ed, const QString& sql, const QList<ado::ParamValue>& codigos);

private:
    // What a view's text was generated from, and the text with the code's place marked (empty
    // when the view cannot be filled that way).
    struct Molde {
        bool generado = false;
        QString brt, sepIni, sepFin, valores;
        QString texto;
        QString preparada;  // the text with a marker ("?") for each place of the code; empty: none
        qsizetype lugares = 0;  // the code's places in texto
    };
    QHash<QString, Molde> moldes_;
};

}  // namespace telvar::dataforms
