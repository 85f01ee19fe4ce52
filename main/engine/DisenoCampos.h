#pragma once
// Placement of a form's field controls, in twips: the column layout of definitions read from the
// tables and the row layout of definitions read from text. Works on plain boxes; the engine
// copies the result onto the host's field controls.
#include <QList>
#include <QString>

namespace telvar::engine {

// Geometry of one field control. A control loaded by the layout starts as a copy of control 0,
// hidden.
struct CajaCampo {
    float Top = 0;
    float Left = 0;
    float Height = 0;
    int TabIndex = 0;
    bool Visible = false;
    bool multilinea = false;   // Multilinea(Alto) was called
    bool cargada = false;      // loaded by this layout
};

// What the layout reads of a field definition.
struct CampoDiseno {
    int Index = 0;
    int AnchoCampo = 0;
    int Alto = 0;
    int Fila = 0;
    float PorcentPosX = 0;
    QString Ajuste;
};

// One row of the row layout.
struct cCfgFila {
    int Numero = 0;
    float PosX = 0;
    float PosY = 0;
    float MaxX = 0;
    float MaxY = 0;
};

struct ResultadoDiseno {
    float MaxYCampos = 0;
    int UltimoCampoVisible = 0;
    int colocados = 0;         // fields placed before the loop stopped
    QString error;             // a row that skips a number, a field past the loaded controls
};

class DisenoCampos {
public:
    // Left edges of the columns after the first (which starts at control 0).
    static constexpr float ColumnaX[] = {6000, 10000};

    // `controles` holds at least control 0; the fields are placed in their order and the loop
    // stops after the first field whose Index is past the last column of the data set.
    static ResultadoDiseno Columnas(QList<CajaCampo>& controles, const QList<CampoDiseno>& campos, int camPorCol,
                                    int columnasRS, ResultadoDiseno previo = {});
    static ResultadoDiseno Filas(QList<CajaCampo>& controles, const QList<CampoDiseno>& campos, float anchoPrincipal,
                                 int columnasRS, ResultadoDiseno previo = {});
};

}  // namespace telvar::engine
