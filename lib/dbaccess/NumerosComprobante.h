#pragma once
// Voucher numbers by blocks, for a caller that numbers many documents of a type inside one
// transaction: one statement for the block instead of one per document; numbers given back.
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

// Gives back `numero`, taken of the type (prepared by ConfigConsec) by a document since
// discarded, when it is still the last number its counter gave: no later save took one, so the
// next document takes it and the numbering keeps no gap. False when it was not given back.
bool DevolverUltimoComprobante(TsrADO& ed, TsrFuente& CMPBT, int IdSuc, const QString& numero);

// Raises the named counter (consecutivos) by one inside the open transaction without reading
// it back: its new value is the connection's LAST_INSERT_ID() for the statements that follow.
// False outside a transaction or when no number was taken (the reason in MsgError).
bool SubirConsecutivo(TsrADO& ed, const QString& tabla, QString& MsgError);

}  // namespace telvar::dbaccess
