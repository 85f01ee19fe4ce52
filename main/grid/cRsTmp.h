#pragma once
// Disconnected working copies of recordsets: a whole copy (`Clone`), a row-by-row copy with a
// state column reported in batches (`CrearRsTMP`), and an empty copy of the field structure.
#include <QObject>

#include "DaoRecordset.h"
#include "Recordset.h"

namespace telvar::grid {

class cRsTmp : public QObject {
    Q_OBJECT
public:
    static constexpr int RegLote = 50;

    // The copy built last; callers may read or replace it.
    ado::RecordsetPtr rstmp;

    ado::RecordsetPtr AbirRS(const QString& StriSQL);
    // Every row and field of oRS, detached from it and from its connection.
    ado::RecordsetPtr Clone(const ado::RecordsetPtr& oRS, int LockType = ado::adLockUnspecified);
    // RegInc: 0 structure only, 1 the source's current row, 2 every row from the first, any
    // other value every row from the current one.
    void CrearRsTMP(int RegInc = 2);
    ado::RecordsetPtr RsOrigen();
    void setRsOrigen(const ado::RecordsetPtr& rs);
    ado::RecordsetPtr CloneFieldStructure(const ado::RecordsetPtr& oRS, bool IncluirRegActual = false);
    void AddRegistro(int Origen = 0);
    // The row-by-row copy (as CrearRsTMP) of an older desktop-database recordset; the copy is
    // in rstmp and in FetchOk, the result always empty. A field type outside the conversion
    // table is told and copied with the nearest type of this layer.
    ado::RecordsetPtr DAO_TO_ADO(const ado::DaoRecordsetPtr& RsDAO, int RegInc = 2);
    // The type of this layer for a field type of that model; -1 outside the conversion table.
    static int TipoAdo(int tipoDao);
    void CargarLote() {}

    int IdxLote() const { return idxLote_; }

signals:
    void Creado();
    void FetchOk(int& Lote, bool& Completo, ado::RecordsetPtr& RsO);

private:
    ado::RecordsetPtr rsOri_;
    int idxLote_ = 0;
    long long totalCar_ = 0;
};

}  // namespace telvar::grid
