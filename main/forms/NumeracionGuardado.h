#pragma once
// The numbering of a save, the same for documents and the other data windows: each statement's
// parameter entries ("NUMDOC|3, NUMERO| 4") are taken in order; the entry that numbers takes
// the next number inside the save's open transaction and "NUMERO" repeats the last one taken.
// A placeholder ("{NUMDOC}", "{NUMCOM}", "{NUMERO}") is filled only where the program put it,
// in the statement's own code, as one literal; the same text inside a literal is a typed value
// and stays as typed.
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

namespace telvar::forms {

// The entries of a statement's parameter text: name (trimmed, upper case) per entry of two or
// more pieces.
QStringList MarcasParametros(const QString& parametros);

class NumeracionGuardado {
public:
    // Takes the next number; empty when none could be taken, with the reason in `mensaje`.
    using TomarNumero = std::function<QString(QString& mensaje)>;

    // `marca` names the entry that takes a number ("NUMDOC" for documents, "NUMCOM" for the
    // other windows).
    NumeracionGuardado(QString marca, TomarNumero tomar) : marca_(std::move(marca)), tomar_(std::move(tomar)) {}

    // The statement with its placeholders filled; nullopt when a number could not be taken
    // (`mensaje` says why). `entradas` receives "NAME = number" per entry, in order.
    std::optional<QString> Numerar(const QString& sentencia, const QString& parametros, QString& mensaje,
                                   QStringList* entradas = nullptr);

    // The numbers `tomar` gives are SQL expressions (a block's variable), written as code.
    void EnSql() { enSql_ = true; }

    // The last number taken (empty when none).
    QString Ultimo() const { return ultimo_; }
    void Olvidar() { ultimo_.clear(); }

private:
    QString marca_;
    TomarNumero tomar_;
    QString ultimo_;
    bool enSql_ = false;
};

}  // namespace telvar::forms
