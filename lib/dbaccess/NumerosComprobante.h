#pragma once
// Voucher numbers by blocks, for a caller that numbers many documents of a type inside one
// transaction: one statement for the block instead of one per document.
#include <QString>
#include <QStringList>

namespace telvar::dbaccess {

class TsrADO;
class TsrFuente;

// `cuantos` consecutive numbers of the type in one statement, in order; empty when none was
// taken (the reason in MsgError).
QStringList NuevosComprobantes(TsrADO& ed, TsrFuente& CMPBT, int IdSuc, int cuantos, QString& MsgError);

// Gives back the last `cuantos` numbers taken of a type (of its resolution when > 0) inside the
// open transaction that took them, which still holds their counter: no gap is left.
bool DevolverComprobantes(TsrADO& ed, const QString& tipo, int IdSuc, int resolucion, int cuantos, QString& MsgError);

}  // namespace telvar::dbaccess
