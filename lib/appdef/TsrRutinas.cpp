/*
 * Gathers the rows for a lookup, has one of them chosen and hands back its values, next to smaller
 * helpers for types, messages and dates. Escoger obtains a recordset from a query or from RsFree,
 * then passes it in a request to the installed selector or to EscogerPorPregunta. Both routes
 * answer with the same structure, and the recordset's current row also carries information back to
 * Escoger. The installed windows are held once for the whole process, while the connection, the
 * debug flag and the last button come from the thread's session.
 */
#include "TsrRutinas.h"

#include <QStringList>

#include "Ask.h"
#include "ErrObject.h"
#include "SeamWindows.h"
#include "SesionApp.h"
#include "TsrAdoBL.h"
#include "VbDate.h"
#include "VbError.h"

namespace telvar::appdef {

namespace {
// A local static exists from its first use, so a window can be installed during start-up whatever
// the initialization order. It holds an empty function until then, and callers test for that.
TsrRutinas::Selector& selector() {
    static TsrRutinas::Selector s;
    return s;
}
TsrRutinas::VisorSQL& visor() {
    static TsrRutinas::VisorSQL v;
    return v;
}

// Widths of the lookup columns: digits and ";" count, anything else is ignored.
QList<int> Anchos(const QString& ancColS) {
    // "1200;0;800" gives 1200, 0 and 800. The last number is added after the loop without needing
    // a ";", so an empty text still gives one width of 0.
    QList<int> out;
    int actual = 0;
    for (QChar c : ancColS) {
        if (c.isDigit()) actual = actual * 10 + c.digitValue();
        else if (c == u';') {
            out << actual;
            actual = 0;
        }
    }
    out << actual;
    return out;
}

}  // namespace

// The seam's pick list in place of the lookup window.
RespuestaEscoger TsrRutinas::EscogerPorPregunta(const PeticionEscoger& p) {
    RespuestaEscoger r;
    auto& rs = *p.datOrigen;
    QList<QStringList> filas;
    // The recordset needs at least one row here; Escoger checks that before calling.
    rs.MoveFirst();
    while (!rs.isEOF()) {
        QStringList fila;
        for (int i = 0; i < rs.Fields().Count(); ++i) fila << rs[i].Value().toText();
        filas << fila;
        rs.MoveNext();
    }
    const int elegida = Ask::pick(QStringLiteral("Buscar código"), p.ParteIni, filas, Anchos(p.AncColS));
    // An index outside the list means nothing was chosen, and the answer goes back with
    // DevolvioDato still false.
    if (elegida < 0 || elegida >= filas.size()) return r;
    // The reading loop ended at EOF, so the cursor is rewound before moving by the index, which
    // counts from 0. It then stays on the chosen row, where RegistroTexto and later Escoger read
    // it.
    rs.MoveFirst();
    rs.Move(elegida);
    // ColDep counts from 1 and fields from 0: 3 reads field 2, and anything below 1 reads the
    // first. A column past the end still counts as a choice but returns empty text.
    const int col = (p.ColDep < 1 ? 1 : p.ColDep) - 1;
    r.DevolvioDato = true;
    r.ValorDev = col < rs.Fields().Count() ? rs[col].Value().toText() : QString();
    r.RegOF = TsrRutinas::RegistroTexto(rs);
    return r;
}

void TsrRutinas::InstalarSelector(Selector s) { selector() = std::move(s); }
void TsrRutinas::InstalarVisorSQL(VisorSQL v) { visor() = std::move(v); }

void TsrRutinas::ErrorClear(bool ClearVB) {
    ErrorId = 0;
    ErrorDescripcion.clear();
    ErrorSQL.clear();
    if (ClearVB) Err().clear();
}

cTipoD TsrRutinas::MyTipo(const QString& TypeString) {
    // Accepts the type's name or its number as text, ignoring case and outer blanks. An unknown
    // text falls back to TextoSL.
    const QString t = TypeString.trimmed().toUpper();
    if (t == u"TEXTO" || t == u"TEXTOSL" || t == u"0") return TextoSL;
    if (t == u"TEXTOML" || t == u"1") return TextoML;
    if (t == u"NUMERO" || t == u"2") return Numero;
    if (t == u"FECHA" || t == u"3") return Fecha;
    if (t == u"LOGICO" || t == u"4") return Logico;
    return TextoSL;
}

QString TsrRutinas::TipoAdoToTsr(int tipoAdo) {
    switch (tipoAdo) {
    case ado::adEmpty: case ado::adSmallInt: case ado::adInteger: case ado::adSingle: case ado::adDouble:
    case ado::adCurrency: case ado::adDecimal: case ado::adTinyInt: case ado::adUnsignedTinyInt:
    case ado::adUnsignedSmallInt: case ado::adUnsignedInt: case ado::adBigInt: case ado::adUnsignedBigInt:
    case ado::adNumeric:
        return QStringLiteral("Numero");
    case ado::adDate: case ado::adDBDate:
        return QStringLiteral("Fecha");
    case ado::adBoolean:
        return QStringLiteral("Logico");
    case ado::adDBTime:
        return QStringLiteral("Hora");
    case ado::adDBTimeStamp:
        return QStringLiteral("Fecha/Hora");
    default:
        return QStringLiteral("TextoSL");
    }
}

QString TsrRutinas::TipoAdoToTsr(const ado::Field& Fld) { return TipoAdoToTsr(Fld.Type()); }

ado::RecordsetPtr TsrRutinas::Clone(const ado::RecordsetPtr& oRS, int LockType) {
    return TsrAdoBL::Clone(oRS, false, LockType);
}

void TsrRutinas::VerSQL(const QString& Sentencia) {
    if (visor()) visor()(Sentencia);
    else Ask::msgBox(Sentencia, vbOKOnly, QStringLiteral("Cadena SQL"));
}

int TsrRutinas::MsgMio(const QString& MsgTitulo, const QString& MsgDescripcion, const QString& MsgOpciones,
                       int IdxEnter, int IdxEscape, int AnchoBoton, long, const QString& Sentencia) {
    // Asked through the seam, naming the library's own box for the GUI to show.
    const int r = Ask::buttons(MsgTitulo, MsgDescripcion, MsgOpciones, IdxEnter, IdxEscape,
                               AnchoBoton == 0 ? 1500 : AnchoBoton, Sentencia, kVentanaMsgMio);
    // Kept in the session as well, so code without the return value can still read the answer.
    Sesion().IdxBoton = r;
    return r;
}

QString TsrRutinas::RegistroTexto(ado::Recordset& rs) {
    QStringList partes;
    for (int i = 0; i < rs.Fields().Count(); ++i) {
        const auto f = rs[i];
        const Variant v = f.Value();
        partes << f.Name() + u'=' + (v.isNull() ? QString() : v.toText());
    }
    return partes.join(u'|');
}

bool TsrRutinas::Escoger(const QString& fAncCol, const QString& fParIni, int fColDep, QString& fValDev,
                         const QString& fSQL, QString* Descripcion, QString* Registro, long* NumReg,
                         const QString& TipoRS, QString DefRS, const QString& DefDatos) {
    // The column must fit in 0 to 255; 0 is accepted and becomes column 1 below.
    if (fColDep < 0 || fColDep > 255) throw VbError(6, QStringLiteral("Overflow"));
    const bool depurar = Sesion().ModoDepuracion;
    PeticionEscoger p;
    p.AncColS = fAncCol;
    p.ParteIni = fParIni;
    p.ColDep = fColDep == 0 ? 1 : fColDep;
    try {
        if (TipoRS != u"UBOUND") {
            if (fSQL.isEmpty()) return false;
            auto rs = ado::Recordset::create();
            rs->Open(fSQL.toLower(), Sesion().CN, ado::adOpenStatic, ado::adLockOptimistic);
            p.datOrigen = rs;
        } else {
            // DefRS is this function's own copy, so the default definition that RsFree may write
            // into it does not reach the caller.
            p.datOrigen = RsFree(DefRS, DefDatos);
        }
    } catch (const VbError&) {
        // Outside debug mode a source that cannot be opened is handled like one without rows:
        // NumReg becomes 0, fValDev is emptied and the answer is false.
        if (depurar) throw;
        p.datOrigen = nullptr;
    }
    if (!p.datOrigen || p.datOrigen->RecordCount() < 1) {
        if (NumReg) *NumReg = 0;
        fValDev.clear();
        return false;
    }
    if (NumReg) *NumReg = long(p.datOrigen->RecordCount());
    // An installed selector is used only while the seam shows windows; otherwise the question goes
    // through the seam's pick list.
    const RespuestaEscoger r = selector() && seamShowsWindows() ? selector()(p) : EscogerPorPregunta(p);
    if (!r.DevolvioDato) return false;
    fValDev = r.ValorDev;
    if (Registro) *Registro = r.RegOF;
    if (Descripcion) {
        try {
            // Reads the second column of whichever row is current, so a selector has to leave the
            // cursor on the chosen row, as EscogerPorPregunta does. With a single column
            // Descripcion is left unchanged.
            if (p.datOrigen->Fields().Count() > 1) *Descripcion = p.datOrigen->operator[](1).Value().toText();
        } catch (const VbError&) {
            if (depurar) throw;
        }
    }
    return true;
}

ado::RecordsetPtr TsrRutinas::RsFree(QString& Definicion, const QString& datos) {
    // The default is written back, so the caller sees the definition that was used.
    if (Definicion.isEmpty()) Definicion = QStringLiteral("Campo1 TEXTO; Campo2 Texto");
    auto rs = ado::Recordset::create();
    QList<int> tipos;
    const QStringList piezas = Definicion.split(u';');
    if (piezas.size() > 256) throw VbError(6, QStringLiteral("Overflow"));
    for (const QString& pieza : piezas) {
        const QString p = pieza.trimmed();
        if (p.isEmpty()) continue;
        const int blanco = p.indexOf(u' ');
        // A piece without both name and type creates no column and adds nothing to tipos, which
        // keeps the positions in tipos equal to the field positions.
        if (blanco < 0) continue;
        const QString nombre = p.left(blanco).trimmed();
        const QString tipo = p.mid(blanco + 1).trimmed();
        if (tipo.isEmpty()) continue;
        // Type words are compared exactly; any word other than the three below gives a text column
        // of 100 characters.
        int t = ado::adVarChar;
        if (tipo == u"NUMERO") t = ado::adDouble;
        else if (tipo == u"LOGICO") t = ado::adBoolean;
        else if (tipo == u"FECHA") t = ado::adDate;
        rs->Fields().Append(nombre, t, t == ado::adVarChar ? 100 : 0);
        tipos << t;
    }
    // Columns can only be appended while the recordset is closed, so opening comes after the loop.
    // With no source and no connection it lives in memory.
    rs->Open(QString(), nullptr, ado::adOpenStatic, ado::adLockOptimistic);
    if (!datos.trimmed().isEmpty()) {
        const QStringList filas = datos.split(u';');
        if (filas.size() > 256) throw VbError(6, QStringLiteral("Overflow"));
        for (const QString& fila : filas) {
            const QString f = fila.trimmed();
            if (f.isEmpty()) continue;  // an empty row gives no record
            const QStringList valores = f.split(u',');
            // Checked before AddNew, so a row with too many values leaves no half-filled record. A
            // shorter row is accepted, and its remaining fields are not assigned.
            if (valores.size() > tipos.size()) throw VbError(3265, QStringLiteral("Item cannot be found in the collection"));
            rs->AddNew();
            for (int i = 0; i < valores.size(); ++i) {
                const Variant texto(valores[i]);
                switch (tipos[i]) {
                case ado::adDouble: rs->Fields().Item(i).setValue(texto.cDbl()); break;
                case ado::adBoolean: rs->Fields().Item(i).setValue(texto.cBool()); break;
                case ado::adDate: rs->Fields().Item(i).setValue(Variant::fromDate(texto.cDate())); break;
                default: rs->Fields().Item(i).setValue(texto);
                }
            }
            rs->Update();
        }
        // Adding rows leaves the cursor on the last one; callers start at the first.
        if (rs->RecordCount() > 0) rs->MoveFirst();
    }
    return rs;
}

QString TsrRutinas::FechaAMD(double FechaVB) {
    // Built by hand, so regional settings have no effect: 5 March 2024 gives "2024/03/05".
    const auto d = VbDate::split(FechaVB);
    return QString::number(d.year).leftJustified(4, u' ') + u'/' + QStringLiteral("%1").arg(d.month, 2, 10, QChar(u'0')) +
           u'/' + QStringLiteral("%1").arg(d.day, 2, 10, QChar(u'0'));
}

}  // namespace telvar::appdef
