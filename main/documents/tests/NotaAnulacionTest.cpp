// The annul note: entries append on new lines and the note keeps its first 200 characters.
#include <gtest/gtest.h>

#include "AprobacionDoc.h"

using telvar::documents::AprobacionDoc;

// An empty note takes the entry without a leading line break. The long case adds up to the limit:
// 190 old characters, 2 for the line break and the first 8 of the entry make 200, so the older
// text survives whole.
TEST(AprobacionDocNota, EntriesAppendAndTheEndOfAnOverlongNoteIsCut) {
    EXPECT_EQ(AprobacionDoc::NotaAnulacion("", "ANULADO POR << ana >> Nota: x"), "ANULADO POR << ana >> Nota: x");
    EXPECT_EQ(AprobacionDoc::NotaAnulacion("a", "b"), "a\r\nb");
    const QString vieja(190, QChar('v'));
    const QString entrada = "REVERTIDO POR << ana >> Nota: error";
    const QString nota = AprobacionDoc::NotaAnulacion(vieja, entrada);
    EXPECT_EQ(nota.size(), 200);
    EXPECT_EQ(nota, vieja + "\r\n" + entrada.left(8));
    EXPECT_EQ(AprobacionDoc::NumeroTipoEmpresa("sia"), 2);
    EXPECT_EQ(AprobacionDoc::NumeroTipoEmpresa(""), 0);
    EXPECT_EQ(AprobacionDoc::NumeroTipoEmpresa("COMERCIAL_SIMP"), 4);
}
