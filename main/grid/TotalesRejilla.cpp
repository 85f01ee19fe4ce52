#include "TotalesRejilla.h"

#include "RegionalSettings.h"
#include "VbConvert.h"
#include "VbError.h"

namespace telvar::grid {

namespace {
// A cell that begins with a letter is no number, unless the currency symbol begins with it.
bool LetraNoMoneda(QChar primero, char16_t moneda) {
    return primero.isLetter() && primero.toCaseFolded().unicode() != moneda;
}
}  // namespace

char16_t InicialMoneda() {
    const QString& m = RegionalSettings::current().currencySymbol;
    return m.isEmpty() ? 0 : m[0].toCaseFolded().unicode();
}

bool LeerNumeroCelda(const QString& texto, double& valor) {
    // The common cells decided without the full reading: whole numbers of plain digits, and
    // texts that begin with a letter.
    const qsizetype n0 = texto.size();
    qsizetype b = 0;
    while (b < n0 && texto[b].isSpace()) ++b;
    if (b == n0) return false;
    if (LetraNoMoneda(texto[b], InicialMoneda())) return false;
    if (b == 0 && n0 <= 15) {
        bool digitos = true;
        for (qsizetype i = 0; i < n0 && digitos; ++i) digitos = texto[i] >= u'0' && texto[i] <= u'9';
        if (digitos) {
            valor = QStringView(texto).toDouble();
            return true;
        }
    }
    const auto n = VbConvert::parseDouble(texto);
    if (!n) return false;
    valor = *n;
    return true;
}

std::optional<bool> LeerNumeroCeldaUtf8(std::string_view texto, char16_t moneda, double& valor) {
    if (texto.empty()) return false;
    const auto b0 = static_cast<unsigned char>(texto[0]);
    if (b0 >= 0x80) {
        // A letter of two bytes (the accented Latin ones); other leads are read as text.
        if (b0 < 0xC2 || b0 > 0xDF || texto.size() < 2) return std::nullopt;
        const auto b1 = static_cast<unsigned char>(texto[1]);
        if ((b1 & 0xC0) != 0x80) return std::nullopt;
        if (LetraNoMoneda(QChar(char16_t(((b0 & 0x1F) << 6) | (b1 & 0x3F))), moneda)) return false;
        return std::nullopt;
    }
    const unsigned char minuscula = b0 | 0x20;
    if (minuscula >= 'a' && minuscula <= 'z') {
        if (minuscula != moneda) return false;
        return std::nullopt;
    }
    if (texto.size() > 15) return std::nullopt;
    std::int64_t n = 0;
    for (const char ch : texto) {
        if (ch < '0' || ch > '9') return std::nullopt;
        n = n * 10 + (ch - '0');
    }
    // Fifteen digits at most: the double holds the whole number exactly, as its text reads.
    valor = double(n);
    return true;
}

void TotalesRejilla::Totalizar(ModeloRejilla& m, int campos, long long registros, Forma forma) {
    const ado::ViewRows* intactas = forma == Forma::PorCampo && registros > 0 ? m.FilasIntactas() : nullptr;
    const bool mismas = intactas && lectura_ && lectura_->campos == campos && lectura_->registros == registros &&
                        lectura_->columnas == m.ColumnasFilas() && intactas->sameRows(lectura_->filas);
    // Rows added behind those summed, the rest as they were (a line saved at the end): only the
    // new rows are read, added in the order a full reading adds them, so the sums are the same.
    long long sumadas = 0;
    if (!mismas && intactas && lectura_ && lectura_->campos == campos && lectura_->columnas == m.ColumnasFilas() &&
        registros == intactas->count() && lectura_->registros == lectura_->filas.count() && lectura_->registros < registros &&
        intactas->sameStorage(lectura_->filas)) {
        sumadas = lectura_->registros;
        for (long long i = 0; i < sumadas && sumadas > 0; ++i)
            if (intactas->storedRow(i) != lectura_->filas.storedRow(i)) sumadas = 0;
    }
    if (!mismas && sumadas == 0) {
        lectura_.reset();
        for (auto& fila : t_) fila.fill(0);
        usado_.fill(false);
    }
    if (registros > 0 && !mismas) {
        m.LecturasVigentes();
        int r0 = int(sumadas) + 1, r1 = int(registros), c1 = campos;
        if (forma != Forma::PorCampo) {
            r0 = forma == Forma::ConEncabezado ? 0 : 1;
            r1 = m.Rows() - 1;
            c1 = campos - 1;
        }
        const int desplaz = forma == Forma::PorCampo ? 1 : 0;
        for (int c = 1; c <= c1; ++c) {
            const int i = c - desplaz;
            if (i >= kCampos) throw VbError(9, QStringLiteral("Subscript out of range"));
            auto& t = t_[std::size_t(i)];
            for (int r = r0; r <= r1; ++r) {
                double v = 0;
                if (!m.NumeroCelda(r, c, v)) continue;
                usado_[std::size_t(i)] = true;
                t[1] += v;
                t[2] += 1;
            }
            t[0] = usado_[std::size_t(i)] ? 1 : 0;
            t[3] = t[2] > 0 ? t[1] / t[2] : 0;
        }
        if (intactas) lectura_ = Lectura{*intactas, campos, m.ColumnasFilas(), registros};
    }
    // The marker column follows the fields, once: reloads and saves do not pile up hidden columns.
    const int marca = std::max(campos, 0) + 1;
    if (m.Cols() != marca + 1) m.setCols(marca + 1);
    totalCols_ = QString::number(m.Cols());
    m.setColWidth(marca, 0);
    if (registros > 0) m.NumerarYMarcar(int(std::min<long long>(registros, m.Rows() - 1)), marca, QStringLiteral("-1"));
}

Currency TotalesRejilla::SubTotal(int Operacion, int IdxCampo) const {
    if (IdxCampo < 0 || IdxCampo >= kCampos || Operacion < 0 || Operacion >= kOperaciones) return {};
    if (t_[std::size_t(IdxCampo)][0] != 1) return {};
    if (Operacion >= 4) return {};
    try {
        return Currency::fromDouble(t_[std::size_t(IdxCampo)][std::size_t(Operacion)]);
    } catch (const VbError&) {
        return {};
    }
}

}  // namespace telvar::grid
