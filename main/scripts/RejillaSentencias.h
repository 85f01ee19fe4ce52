#pragma once
// The statement list the runner fills in listing mode and the SQL console shows: rows from 1
// under one fixed row, column 0 the row number, column 1 the statement.
#include <QString>

namespace telvar::scripts {

class RejillaSentencias {
public:
    virtual ~RejillaSentencias() = default;
    virtual int Filas() const = 0;
    virtual QString Texto(int fila, int col) const = 0;
    virtual void PonerTexto(int fila, int col, const QString& texto) = 0;
    virtual void AgregarFila() = 0;
    // Row height in lines of text.
    virtual void AltoFila(int fila, int lineas) = 0;
    // Back to the fixed row and one empty row.
    virtual void Reiniciar() = 0;
};

}  // namespace telvar::scripts
