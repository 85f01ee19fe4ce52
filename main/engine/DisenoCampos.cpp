#include "DisenoCampos.h"

namespace telvar::engine {

namespace {

// Loads control i as a hidden copy of control 0, after control i-1 in the tab order.
bool Cargar(QList<CajaCampo>& c, int i, QString& error) {
    if (i != c.size()) {
        error = QStringLiteral("El campo de indice %1 no sigue al ultimo campo cargado").arg(i);
        return false;
    }
    CajaCampo n = c.first();
    n.Visible = false;
    n.multilinea = false;
    n.cargada = true;
    n.TabIndex = c[i - 1].TabIndex + 1;
    c.append(n);
    return true;
}

void Cerrar(CajaCampo& caja, const CampoDiseno& f, ResultadoDiseno& r) {
    if (f.AnchoCampo > 0) {
        caja.Visible = true;
        r.UltimoCampoVisible = f.Index;
        if (caja.Top + caja.Height > r.MaxYCampos) r.MaxYCampos = caja.Top + caja.Height;
    } else {
        caja.Visible = false;
    }
}

void Alto(CajaCampo& caja, int alto) {
    caja.Height = float(alto);
    caja.multilinea = true;
}

}  // namespace

ResultadoDiseno DisenoCampos::Columnas(QList<CajaCampo>& c, const QList<CampoDiseno>& campos, int camPorCol,
                                       int columnasRS, ResultadoDiseno r) {
    r.colocados = 0;
    int columna = 0;
    for (const CampoDiseno& f : campos) {
        const int i = f.Index;
        if (i > c.size() - 1) {
            if (!Cargar(c, i, r.error)) return r;
            if (camPorCol > 0 && i % camPorCol > 0) {
                c[i].Top = c[i - 1].Top + c[i - 1].Height;
                c[i].Left = c[i - 1].Left;
            } else {
                ++columna;
                c[i].Top = c[0].Top;
                // Columns past the third keep 4000 twips apart.
                c[i].Left = columna <= 2 ? ColumnaX[columna - 1] : ColumnaX[1] + 4000.0f * float(columna - 2);
            }
            if (f.Alto != 0) Alto(c[i], f.Alto);
        }
        if (i < 0 || i >= c.size()) {
            r.error = QStringLiteral("El campo de indice %1 no tiene control").arg(i);
            return r;
        }
        Cerrar(c[i], f, r);
        ++r.colocados;
        if (i > columnasRS - 1) break;
    }
    return r;
}

ResultadoDiseno DisenoCampos::Filas(QList<CajaCampo>& c, const QList<CampoDiseno>& campos, float anchoPrincipal,
                                    int columnasRS, ResultadoDiseno r) {
    r.colocados = 0;
    QList<cCfgFila> filas;
    cCfgFila actual;
    for (const CampoDiseno& f : campos) {
        const int i = f.Index;
        bool nueva = false;
        if (filas.isEmpty() || f.Fila == 0) {
            actual = cCfgFila{f.Fila, c[0].Left, c[0].Top, c[0].Left, c[0].Top};
            nueva = f.Fila > 0;
        } else if (f.Fila <= filas.size()) {
            actual = filas[f.Fila - 1];
        } else if (f.Fila == filas.size() + 1) {
            const cCfgFila& previa = filas[f.Fila - 2];
            actual = cCfgFila{f.Fila, previa.MaxX, previa.MaxY, previa.MaxX, previa.MaxY};
            nueva = true;
        } else {
            r.error = QStringLiteral("La fila %1 del campo de indice %2 no sigue a la fila %3")
                          .arg(f.Fila).arg(i).arg(filas.size());
            return r;
        }
        if (i > c.size() - 1 && !Cargar(c, i, r.error)) return r;
        if (i < 0 || i >= c.size()) {
            r.error = QStringLiteral("El campo de indice %1 no tiene control").arg(i);
            return r;
        }
        CajaCampo& caja = c[i];
        caja.Top = actual.PosY;
        if (f.Ajuste != u"N") caja.Left = (anchoPrincipal - 120.0f) * f.PorcentPosX / 100.0f + 120.0f;
        if (f.Alto > 0) Alto(caja, f.Alto);
        if (actual.MaxY < actual.PosY + caja.Height) actual.MaxY = actual.PosY + caja.Height;
        if (actual.PosX + float(f.AnchoCampo) > actual.MaxX) actual.MaxX = actual.PosX + float(f.AnchoCampo);
        if (nueva) filas.append(actual);
        else if (f.Fila >= 1 && f.Fila <= filas.size()) filas[f.Fila - 1] = actual;
        Cerrar(caja, f, r);
        ++r.colocados;
        if (i > columnasRS - 1) break;
    }
    return r;
}

}  // namespace telvar::engine
