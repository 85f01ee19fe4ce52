// A client's loyalty points, read-only in the parameter dialog from the first row of the view.
#include "HerramientasSuite.h"

#include "ConsultaPuntos.h"

using namespace telvar;
using namespace telvar::tools;

// Opens the points query for the record the host shows and turns each parameter of the dialog into
// one line of text, so a single comparison covers names, types, formats, values and locks.
class ConsultaPuntosTest : public fixtures::HerramientasSuite<ConsultaPuntosTest> {
protected:
    QStringList Mostrado() {
        QStringList vistos;
        host.dialogo = [&](TsrParametros& p) {
            // Parameters are numbered from 1, so the loop includes Count().
            for (int i = 1; i <= p.Count(); ++i) {
                const TsrParametro& e = p.Item(i);
                // A locked parameter adds nothing, so an unlocked one breaks the comparison with
                // its "|editable".
                vistos << e.Nombre() + u'|' + e.Tipo() + u'|' + e.Formato() + u'|' + e.Valor().toText() +
                              (e.Locked() ? QString() : QStringLiteral("|editable"));
            }
            return true;
        };
        ConsultaPuntos(host).ChameleonBtn2_Click();
        return vistos;
    }
};

TEST_F(ConsultaPuntosTest, TheClientsFiguresAreShownLockedAndNothingWithoutThem) {
    host.sqlRegistro = QStringLiteral("SELECT IdTercero, Nombre FROM terceros WHERE IdTercero = '900000002'");
    // The client exists but has no sales yet, and then the dialog must not open at all.
    EXPECT_TRUE(Mostrado().isEmpty());
    EXPECT_EQ(host.dialogos, 0);
    // S3 is annulled, so neither its later date nor its 99 points count: two documents, last
    // purchase on 09/03/2026, and 10 + 5 + 1200 = 1215 points.
    raw().exec("INSERT INTO documentossalida (IdDocSal, TipoDocumento, NumeroDoc, Fecha, CodTercero, ANULADO) VALUES "
               "('S1', 'FV', '1', '2026-03-02', '900000002', 0), ('S2', 'FV', '2', '2026-03-09', '900000002', 0), "
               "('S3', 'FV', '3', '2026-03-20', '900000002', 1)");
    raw().exec("INSERT INTO itemssalidas (IdSalida, DocRelacionado, CodProducto, Puntos) VALUES ('S1-1', 'S1', 'GEN001', 10), "
               "('S1-2', 'S1', 'GEN002', 5), ('S2-1', 'S2', 'GEN001', 1200), ('S3-1', 'S3', 'GEN001', 99)");
    EXPECT_EQ(Mostrado(), (QStringList{"Nit|TEXTO|TCASE|900000002", "Cliente|TEXTO|TCASE|DISTRIBUIDORA EL CLIENTE S.A.S.",
                                       "UltimaCompra|TEXTO|TCASE|09/03/2026", "Documentos|NUMERO|###,##|2", "Puntos|NUMERO|###,##|1215"}));
    // No record shown: nobody to ask for.
    host.sqlRegistro = QStringLiteral("SELECT IdTercero FROM terceros WHERE IdTercero = 'NADIE'");
    EXPECT_TRUE(Mostrado().isEmpty());
}
