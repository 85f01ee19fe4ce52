#pragma once
// Column totals of the detail grid over the cells it shows: per field whether it holds numbers,
// their sum, count and average. Hosts read them through SubTotal; the grid never draws them.
#include <array>
#include <optional>
#include <string_view>

#include "Currency.h"
#include "ModeloRejilla.h"

namespace telvar::grid {

class TotalesRejilla {
public:
    static constexpr int kCampos = 61;  // field indexes 0 to 60
    static constexpr int kOperaciones = 6;

    // Which cells a form of the totalling step reads and where it stores them.
    enum class Forma {
        PorCampo,         // rows 1..registros, columns 1..campos, under field index
        PorColumna,       // rows 1..Rows-1, columns 1..campos-1, under column number
        ConEncabezado,    // rows 0..Rows-1, columns 1..campos-1, under column number
    };

    // Reads the cells and then appends the hidden marker column, numbers the loaded rows and
    // marks them -1. Throws error 9 for a field index past the table.
    void Totalizar(ModeloRejilla& m, int campos, long long registros, Forma forma = Forma::PorCampo);

    // 0 unless the field held a number; an index outside the table is 0 too.
    Currency SubTotal(int Operacion, int IdxCampo) const;

    // The grid column count right after the marker was appended, as text.
    const QString& TotalCols() const { return totalCols_; }

private:
    // What the sums were read from, while the grid showed loaded rows untouched: the same rows
    // in another order (a sort) give the same sums.
    struct Lectura {
        ado::ViewRows filas;
        int campos = 0;
        int columnas = 0;
        long long registros = 0;
    };
    std::optional<Lectura> lectura_;
    std::array<std::array<double, kOperaciones>, kCampos> t_{};
    std::array<bool, kCampos> usado_{};
    QString totalCols_;
};

// Whether a cell's text reads as a number under the regional settings, and its value.
bool LeerNumeroCelda(const QString& texto, double& valor);
// The currency symbol's first character, case-folded (0 when there is none).
char16_t InicialMoneda();
// The same reading from a text's stored UTF-8 where it is sure without making the text: empty
// texts, texts that begin with a letter and plain digits. nullopt: read the text.
std::optional<bool> LeerNumeroCeldaUtf8(std::string_view texto, char16_t moneda, double& valor);

}  // namespace telvar::grid
