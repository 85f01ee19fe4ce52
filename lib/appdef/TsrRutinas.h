#pragma once
// The definition library's toolbox: an error record, type-name conversions, recordset copies,
// the library's message box, the SQL viewer, the lookup picker and a few texts.
// Questions go through the question seam; the picker and the viewer use the windows that the
// GUI companion installs (TsrApp356_gui), and the seam when none is installed.
#include <QString>
#include <functional>

#include "AppEnums.h"
#include "Field.h"
#include "Recordset.h"
#include "Variant.h"

namespace telvar::appdef {

// What the lookup window is given and what it answers.
struct PeticionEscoger {
    QString AncColS;
    QString ParteIni;
    int ColDep = 1;
    ado::RecordsetPtr datOrigen;
};
struct RespuestaEscoger {
    bool DevolvioDato = false;
    QString ValorDev;
    QString RegOF;
};

// The name under which the GUI companion installs the library's message box in the question
// seam (QuestionSeam::installWindow); MsgMio's questions carry it.
inline const QString kVentanaMsgMio = QStringLiteral("TsrApp356.FrmMsgBox");

class TsrRutinas {
public:
    QString ErrorDescripcion;
    QString ErrorSQL;
    int ErrorId = 0;

    void ErrorClear(bool ClearVB = false);
    static cTipoD MyTipo(const QString& TypeString);
    static QString TipoAdoToTsr(const ado::Field& Fld);
    static QString TipoAdoToTsr(int tipoAdo);
    // An independent copy of the rows and columns, with no link to the connection.
    static ado::RecordsetPtr Clone(const ado::RecordsetPtr& oRS, int LockType = -1);
    void VerSQL(const QString& Sentencia);
    // The library's message box: labels separated by ";", Enter and Escape buttons from 0,
    // button width in twips (0: 1500). Answers the pressed button, IdxEscape when closed.
    int MsgMio(const QString& MsgTitulo, const QString& MsgDescripcion, const QString& MsgOpciones, int IdxEnter,
               int IdxEscape, int AnchoBoton = 0, long ContextoAyuda = 0, const QString& Sentencia = QString());
    // Lookup picker over a query on the session's connection ("BOUND") or over rows written
    // as text ("UBOUND", see RsFree). True with the chosen row's column fColDep in fValDev.
    bool Escoger(const QString& fAncCol, const QString& fParIni, int fColDep, QString& fValDev, const QString& fSQL,
                 QString* Descripcion = nullptr, QString* Registro = nullptr, long* NumReg = nullptr,
                 const QString& TipoRS = QStringLiteral("BOUND"), QString DefRS = QString(),
                 const QString& DefDatos = QString());
    // A disconnected recordset from "Name TYPE; ..." and rows "v1,v2;v1,v2".
    static ado::RecordsetPtr RsFree(QString& Definicion, const QString& datos);
    // "yyyy/MM/dd", the year padded with blanks to four characters.
    static QString FechaAMD(double FechaVB);

    // The window the GUI companion shows for Escoger and for VerSQL.
    using Selector = std::function<RespuestaEscoger(const PeticionEscoger&)>;
    using VisorSQL = std::function<void(const QString&)>;
    static void InstalarSelector(Selector s);
    // The list as the question seam's pick of its rows (scripts, headless runs).
    static RespuestaEscoger EscogerPorPregunta(const PeticionEscoger& p);
    static void InstalarVisorSQL(VisorSQL v);
    // The row as "name=value|name=value" (Null as empty text).
    static QString RegistroTexto(ado::Recordset& rs);
};

}  // namespace telvar::appdef
