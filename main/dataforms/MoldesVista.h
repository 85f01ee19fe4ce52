#pragma once
// Views read again and again with only a code changing (a product's row, its stock): each view's
// text is generated once with the code's place marked and kept; every read after it writes the
// code in, or runs the kept text prepared with the code as each marker's value (one round trip,
// no generation). A view the kept text cannot stand for is generated every time.
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <optional>
#include <utility>

#include "ParamValue.h"
#include "SqlStatementCheck.h"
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

    // A view's read as Sentencia gave it: the statement and its values, the same with the values
    // written in (v->StrSQL) and the definition's text (v->StrSqlBrt).
    struct Lectura {
        QString sql;
        QList<ado::ParamValue> valores;
        QString escrita;
        QString plantilla;
    };
    // Two views' reads in one statement, each given back as the recordset of its own columns and
    // rows as it reads alone: the second's rows in its view's order, the first's in any. Each
    // must be one plain read the program ships or the gate runs in the read-only form (the whole
    // then runs so), and the second's ORDER BY must name its own columns. nullopt, with nothing
    // said, when they cannot be read so or the statement fails: the caller reads each alone.
    struct Juntas {
        ado::RecordsetPtr primera, segunda;
    };
    std::optional<Juntas> AbrirJuntas(dbaccess::TsrADO& ed, const Lectura& primera, const Lectura& segunda);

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
    // The statement two reads' texts make together (empty: they cannot be read together), and the
    // same without the second's ORDER BY (empty: it has none): its rows are put in order here
    // while each key is a column of numbers, whose order is the server's.
    struct Junta {
        QString sql, sinOrden;
        QList<ado::SqlOutputOrder> orden;
        bool ordenServidor = false;  // a key of another type: the server orders the rows
    };
    QHash<std::pair<QString, QString>, Junta> juntas_;
    // The definitions' pairs the server could not read together.
    QSet<std::pair<QString, QString>> separadas_;
};

}  // namespace telvar::dataforms
