#include "TotalesRejilla.h"

#include "RegionalSettings.h"
#include "VbConvert.h"
#include "VbError.h"

namespace telvar::grid {

bool LeerNumeroCelda(const QString& texto, double& valor) {
    // The common cells decided without the full reading: whole numbers of plain digits, and
    // texts that begin with a letter, which no number does unless the currency symbol does.
    const qsizetype n0 = texto.size();
    qsizetype b = 0;
    while (b < n0 && texto[b].isSpace()) ++b;
    if (b == n0) return false;
    const QChar primero = texto[b];
    if (primero.isLetter() && !RegionalSettings::current().currencySymbol.startsWith(primero, Qt::CaseInsensitive)) return false;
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

void TotalesRejilla::Totalizar(ModeloRejilla& m, int campos, long long registros, Forma forma) {
    const ado::ViewRows* intactas = forma == Forma::PorCampo && registros > 0 ? m.FilasIntactas() : nullptr;
    const bool mismas = intactas && lectura_ && lectura_->campos == campos && lectura_->registros == registros &&
                        lectura_->columnas == m.ColumnasFilas() && intactas->sameRows(lectura_->filas);
    if (!mismas) {
        lectura_.reset();
        for (auto& fila : t_) fila.fill(0);
        usado_.fill(false);
    }
    if (registros > 0 && !mismas) {
        m.LecturasVigentes();
        int r0 = 1, r1 = int(registros), c1 = campos;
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
