/*
 * Copies ADO and DAO recordsets row by row into a fresh, unconnected recordset kept in rstmp, and
 * reports progress through the FetchOk signal. An ADO source is stored by setRsOrigen and then
 * read by CrearRsTMP; DAO_TO_ADO takes its source directly and maps the field types. Both share
 * the batch counters, so the closing signal repeats the number of the last batch told.
 * CloneFieldStructure and AddRegistro work as a pair: the first builds an empty copy and remembers
 * the source, the second fills in one row.
 */
#include "cRsTmp.h"

#include <QCoreApplication>

#include "Ask.h"
#include "GeneralPRG.h"
#include "VbFormat.h"

namespace telvar::grid {

namespace {
// Values for these types pass through NormalizarNumero as text before they are stored; other types
// are handed over untouched.
bool EsDecimalLibre(int tipo) { return tipo == ado::adDouble || tipo == ado::adNumeric; }
}  // namespace

// The SQL text is ignored: the caller gets a new recordset that has not been opened here.
ado::RecordsetPtr cRsTmp::AbirRS(const QString&) { return ado::Recordset::create(); }

ado::RecordsetPtr cRsTmp::Clone(const ado::RecordsetPtr& oRS, int LockType) {
    return oRS->copy(false, LockType);
}

// Created on first use, so CrearRsTMP can ask for its State() without a null check; a source never
// set is not open and gives no fields.
ado::RecordsetPtr cRsTmp::RsOrigen() {
    if (!rsOri_) rsOri_ = ado::Recordset::create();
    return rsOri_;
}

// Keeps a clone, since CrearRsTMP moves through the source and the caller's own position must stay
// put. A null rs is not accepted.
void cRsTmp::setRsOrigen(const ado::RecordsetPtr& rs) {
    rsOri_ = rs->Clone(ado::adLockUnspecified);
}

// The source needs a current row when RegInc is neither 0 nor 2, because the loop reads before it
// tests for the end. When rows are asked for and the source has none, it returns without any
// FetchOk.
void cRsTmp::CrearRsTMP(int RegInc) {
    auto src = RsOrigen();
    rstmp = ado::Recordset::create();
    const int n = src->State() == ado::adStateOpen ? src->Fields().Count() : 0;
    for (int i = 0; i < n; ++i) {
        const ado::Field f = src->Fields()[i];
        const int tipo = f.Type() == ado::adNumeric ? ado::adDouble : f.Type();
        rstmp->Fields().Append(f.Name(), tipo, f.DefinedSize(), ado::adFldUnspecified);
    }
    // Appended after the source's fields, so these keep their positions 0 to n-1.
    rstmp->Fields().Append(QStringLiteral("cState"), ado::adVarChar, 1, ado::adFldUnspecified);
    rstmp->Open(QString(), nullptr, ado::adOpenStatic, ado::adLockOptimistic);
    if (RegInc != 0) {
        if (n == 0 || src->RecordCount() <= 0) return;
        if (RegInc == 2) src->MoveFirst();
        do {
            QList<Variant> valores;
            QStringList nombres;
            for (int i = 0; i < n; ++i) {
                const ado::Field f = src->Fields()[i];
                const Variant v = f.Value();
                // Null and empty values are left out of both lists, which must stay equally long
                // and in the same order for AddNew.
                if (v.isNull() || v.isEmpty()) continue;
                nombres << f.Name();
                valores << (EsDecimalLibre(f.Type()) ? Variant(GeneralPRG::NormalizarNumero(v.toText())) : v);
            }
            nombres << QStringLiteral("cState");
            valores << Variant(QStringLiteral("0"));
            rstmp->AddNew(nombres, valores);
            src->MoveNext();
            // After the move, the position less one is the number of rows passed: on row 51 it
            // gives 50, batch 1. At the end it becomes -4, which the test below rejects, so a
            // source of exactly 50 rows is told by the closing signal alone.
            totalCar_ = src->isEOF() ? -4 : src->AbsolutePosition() - 1;
            if (totalCar_ > 0 && totalCar_ % RegLote == 0) {
                idxLote_ = int(totalCar_ / RegLote);
                bool completo = false;
                emit FetchOk(idxLote_, completo, rstmp);
                QCoreApplication::processEvents();
            }
        } while (RegInc != 1 && !src->isEOF());
    }
    bool completo = true;
    emit FetchOk(idxLote_, completo, rstmp);
}

// Unlike setRsOrigen this keeps oRS itself, so AddRegistro copies the row the caller is standing
// on. The result has no cState column and is the same object as rstmp.
ado::RecordsetPtr cRsTmp::CloneFieldStructure(const ado::RecordsetPtr& oRS, bool IncluirRegActual) {
    rsOri_ = oRS;
    rstmp = ado::Recordset::create();
    for (int i = 0; i < oRS->Fields().Count(); ++i) {
        const ado::Field f = oRS->Fields()[i];
        const bool escala = f.Type() == ado::adDecimal || f.Type() == ado::adNumeric;
        rstmp->Fields().Append(f.Name(), f.Type(), f.DefinedSize(), f.Attributes(), escala ? f.Precision() : -1,
                               escala ? f.NumericScale() : -1);
    }
    rstmp->Open(QString(), nullptr, ado::adOpenStatic, ado::adLockOptimistic);
    if (IncluirRegActual && !oRS->isBOF() && !oRS->isEOF()) AddRegistro(0);
    return rstmp;
}

// 2 starts a blank row and leaves it without Update; 0 and 1 copy the source's current row, but
// just into an empty copy; other values do nothing.
void cRsTmp::AddRegistro(int Origen) {
    if (!rstmp) return;
    if (Origen == 2) {
        rstmp->AddNew();
        return;
    }
    if (Origen != 0 && Origen != 1) return;
    if (rstmp->RecordCount() > 0) {
        rstmp->MoveFirst();
        if (!rstmp->isEOF()) return;
    }
    auto src = RsOrigen();
    try {
        if (src->State() == ado::adStateOpen && src->RecordCount() > 0 && !src->isEOF() && !src->isBOF()) {
            rstmp->AddNew();
            for (int i = 0; i < src->Fields().Count(); ++i) {
                const ado::Field f = src->Fields()[i];
                const Variant v = f.Value();
                Variant copia = v;
                // Where the decimal separator is a comma, "12,50" is stored as "12.50".
                if (!v.isNull() && f.Type() == ado::adNumeric)
                    copia = Variant(VbFormat::format(v, QStringLiteral("0.00")).replace(u',', u'.'));
                rstmp->Fields()[f.Name()].setValue(copia);
            }
        }
        rstmp->Update();
    } catch (const std::exception&) {
        // The copy keeps what it could take; the caller reads it as it is.
    }
}

int cRsTmp::TipoAdo(int tipoDao) {
    switch (tipoDao) {
    case ado::dbBoolean: return ado::adTinyInt;
    case ado::dbByte:
    case ado::dbLong: return ado::adInteger;
    case ado::dbCurrency: return ado::adNumeric;
    case ado::dbDate: return ado::adDBTimeStamp;
    case ado::dbText: return ado::adVarChar;
    default: return -1;
    }
}

namespace {
// Outside the table: a type that holds the value.
int TipoCercano(int tipoDao) {
    // Reached for types that TipoAdo answers with -1. The default is a text column, so a field of
    // an unknown type still gets its place in the copy.
    switch (tipoDao) {
    case ado::dbInteger: return ado::adSmallInt;
    case ado::dbSingle: return ado::adSingle;
    case ado::dbDouble: return ado::adDouble;
    case ado::dbBigInt: return ado::adBigInt;
    case ado::dbDecimal: return ado::adNumeric;
    case ado::dbBinary:
    case ado::dbLongBinary: return ado::adLongVarBinary;
    case ado::dbMemo: return ado::adLongVarWChar;
    default: return ado::adVarWChar;
    }
}
}  // namespace

ado::RecordsetPtr cRsTmp::DAO_TO_ADO(const ado::DaoRecordsetPtr& RsDAO, int RegInc) {
    auto vacio = ado::Recordset::create();
    if (!RsDAO) return vacio;
    rstmp = ado::Recordset::create();
    const int n = RsDAO->FieldCount();
    QList<int> tipos;
    for (int i = 0; i < n; ++i) {
        const ado::DaoRecordset::DaoField f = RsDAO->Field(i);
        int tipo = TipoAdo(f.Type);
        if (tipo < 0) {
            Ask::msgBox(QStringLiteral("ADVERTENCIA: El campo   << ") + f.Name + QStringLiteral(" >>  Es de un tipo inesperado << ") +
                        QString::number(f.Type) + QStringLiteral(" >> "));
            tipo = TipoCercano(f.Type);
        }
        tipos << tipo;
        rstmp->Fields().Append(f.Name, tipo, f.Size, ado::adFldUnspecified);
    }
    rstmp->Fields().Append(QStringLiteral("cState"), ado::adVarChar, 1, ado::adFldUnspecified);
    rstmp->Open(QString(), nullptr, ado::adOpenStatic, ado::adLockOptimistic);
    if (RegInc != 0) {
        // rstmp is already open with its columns at this point, so a source without rows leaves an
        // empty copy and sends no signal.
        if (RsDAO->RecordCount() <= 0) return vacio;
        if (RegInc == 2) RsDAO->MoveFirst();
        do {
            rstmp->AddNew();
            if (GeneralPRG::BarraRegistrada())
                GeneralPRG::MensajeEstado(QString::number(rstmp->AbsolutePosition()) + QStringLiteral(" de ") +
                                              QString::number(RsDAO->RecordCount()),
                                          2);
            for (int i = 0; i < n; ++i) {
                QCoreApplication::processEvents();
                const Variant v = RsDAO->Value(i);
                if (v.isNull() || v.isEmpty()) continue;
                // The choice goes by the target type: a currency field has become adNumeric and is
                // normalized too.
                rstmp->Fields()[i].setValue(EsDecimalLibre(tipos[i]) ? Variant(GeneralPRG::NormalizarNumero(v.toText())) : v);
            }
            rstmp->Fields()[n].setValue(Variant(QStringLiteral("0")));
            rstmp->Update();
            RsDAO->MoveNext();
            // The model counts its rows from 0: the position after the move, less one.
            totalCar_ = RsDAO->AbsolutePosition() - 1;
            // With positions counted from 0, the 51st move lands on 51, and 51 - 1 = 50 tells
            // batch 1.
            if (totalCar_ > 0 && totalCar_ % RegLote == 0) {
                idxLote_ = int(totalCar_ / RegLote);
                bool completo = false;
                emit FetchOk(idxLote_, completo, rstmp);
            }
        } while (RegInc != 1 && !RsDAO->isEOF());
    }
    bool completo = true;
    emit FetchOk(idxLote_, completo, rstmp);
    return vacio;
}

}  // namespace telvar::grid
