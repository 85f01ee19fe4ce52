#pragma once
// Holds off the document-totals triggers on one connection while a writer puts many lines into
// few documents, and sums each document it names once when it ends: the triggers sum a document
// again on every line, which grows with the square of its lines.
#include <QSet>
#include <QString>

namespace telvar::dbaccess {
class TsrADO;
}

namespace telvar {

class TotalesDiferidos {
public:
    // Lines written on `ed` from now on leave their headers alone.
    explicit TotalesDiferidos(dbaccess::TsrADO& ed);
    // Terminar(), whatever stopped the writer: a header never keeps totals of lines it lost.
    ~TotalesDiferidos();
    TotalesDiferidos(const TotalesDiferidos&) = delete;
    TotalesDiferidos& operator=(const TotalesDiferidos&) = delete;

    // The documents whose lines this writer touches.
    void Entrada(const QString& idDocEnt) { entradas_.insert(idDocEnt); }
    void Salida(const QString& idDocSal) { salidas_.insert(idDocSal); }

    // Lets the triggers work again and sums the named documents; false when a statement failed.
    bool Terminar();

private:
    dbaccess::TsrADO& ed_;
    QSet<QString> entradas_, salidas_;
    bool activo_ = false;
};

}  // namespace telvar
