#pragma once
// The lines of a sales document as the sales-invoice item dialog writes them in itemssalidas:
// a new line keyed by the document key, "-" and the number drawn from the shared counter, an
// edited line found by its key, a deleted line, and the document total. Values travel bound,
// never as typed text.
#include "Currency.h"
#include "Decimal.h"
#include "ParamValue.h"

#include <QList>
#include <optional>

#include <QString>

namespace telvar::dbaccess {
class TsrADO;
}

namespace telvar::documents::items {

struct LineaSalida {
    LineaSalida(QString codigo_, Currency cantidad_, Currency valorUnit_, std::optional<Decimal> iva_ = std::nullopt,
                std::optional<Currency> undEmp_ = std::nullopt)
        : codigo(std::move(codigo_)), cantidad(cantidad_), valorUnit(valorUnit_), iva(iva_), undEmp(undEmp_) {}
    QString codigo;
    Currency cantidad;
    Currency valorUnit;
    // Written when given: a line without a rate keeps the stored one (0 when new).
    std::optional<Decimal> iva;
    std::optional<Currency> undEmp;  // units per pack of a customer order's line
};

class LineasSalida {
public:
    // `ed`: the document window's connection, where the lines are written; `sesion`: the
    // session's, which keeps the counter of "itemssalidas".
    LineasSalida(dbaccess::TsrADO& ed, dbaccess::TsrADO& sesion, QString llave)
        : ed_(ed), sesion_(sesion), llave_(std::move(llave)) {}

    // What a failed write tells; empty tells nothing.
    QString noGuardado = QStringLiteral("Ocurrio un error. El registro no se guardó");

    // A new line; its key in *idSalida. A counter that gives no number refuses the line.
    // Failures say "Ocurrio un error. El registro no se guardó" and answer false.
    bool Insertar(const LineaSalida& linea, QString* idSalida = nullptr);
    // The edited line: code, quantity, VAT rate and unit price; order, document and key stay.
    bool Actualizar(const QString& idSalida, const LineaSalida& linea);
    // True when a row went; silent otherwise.
    bool Eliminar(const QString& idSalida);
    // The sum of quantity x unit price over the document's lines; 0 when it cannot be read.
    Currency Subtotal();

private:
    void Avisar() const;
    // Runs the statement; the rows it touched in *filas; false (and the error kept) when it failed.
    bool Ejecutar(const QString& sql, const QList<ado::ParamValue>& valores, long long* filas = nullptr);
    dbaccess::TsrADO& ed_;
    dbaccess::TsrADO& sesion_;
    QString llave_;
};

}  // namespace telvar::documents::items
