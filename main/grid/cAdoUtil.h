#pragma once
// Pictures in byte columns, the position text of a recordset and the lower-casing of the
// database's object names inside stored texts. No state: each call stands alone.
#include <QImage>
#include <QString>
#include <optional>

#include "Field.h"
#include "Recordset.h"

namespace telvar::grid {

class cAdoUtil {
public:
    static constexpr int kTrozo = 1024;

    // The whole file into the field (the caller writes the record); errors are told in a box.
    void PutImageInField(ado::Field f, const QString& File);
    // The field's bytes as a picture; a null image on error (told in a box).
    QImage GetImageFromField(const ado::Field& f);
    // The same moved in pieces: the remainder first, then pieces of 1024 bytes.
    void PutLargeImageInField(ado::Field f, const QString& File);
    // No box: Ok false and a null image on any error.
    QImage GetLargeImageFromField(const ado::Field& f, bool& Ok);
    // Title + position + " de " + count; "" at BOF/EOF, "VOID" on error.
    QString RecordLocation(ado::Recordset* adoRs, const QString& Title);
    void PutPictureInField(ado::Field f, const QImage& pic);

    // Only for the user "root": each procedure and table name between SepPal marks lower-cased
    // (names found in any case). Answers the text, or nullopt for any other user.
    std::optional<QString> AjustarNombresBD(QString& StrBR, const QString& SepPal, const ado::ConnectionPtr& cn);
    // Rewrites the listed columns (positions from 0, ";"-separated) of every row of the table.
    void AjustarNBD(const QString& Tabla, const QString& Columnas);

    // The pieces a value of n bytes is moved in.
    static QList<int> Trozos(long long n);
};

}  // namespace telvar::grid
