// The merge window on a starter company: its refusals, the product merge's script and the
// third-party procedure, each all or nothing.
#include "HerramientasSuite.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>

#include "CierreAnio.h"
#include "ClassFactory.h"
#include "frmUnificar.h"

using namespace telvar;
using namespace telvar::tools;
using telvar::test::answers;

// Two codes typed and the message that refuses them.
struct Rechazo {
    // The code that stays, typed into Text1; errado is the one to be merged away and goes into
    // Text2. Both may carry spaces on purpose, to show that they are trimmed.
    const char* correcto;
    const char* errado;
    // The whole text of the message, not a part of it. It holds accents, so it has to be read with
    // fromUtf8.
    const char* mensaje;
};

// Opens the real merge window through the class factory and works it as a user would: choose the
// kind, type the two codes, press the button. The answers to its messages must be queued before
// Unificar is called, because the click runs the whole merge, questions included, before it
// returns. The results are then read from the tables with q.
class UnificarTest : public fixtures::HerramientasSuite<UnificarTest> {
protected:
    std::unique_ptr<frmUnificar> Abrir() {
        frmUnificar::Registrar();
        auto w = ClassFactory::create<QWidget>(QStringLiteral("frmUnificar"));
        // Ownership passes to the returned pointer only when the cast succeeds. Otherwise w still
        // owns the widget and deletes it, and the caller gets null, which is why the tests assert
        // the window before using it.
        auto* f = qobject_cast<frmUnificar*>(w.get());
        if (f) w.release();
        return std::unique_ptr<frmUnificar>(f);
    }
    void Unificar(frmUnificar& w, const QString& tipo, const QString& correcto, const QString& errado) {
        w.List1->setCurrentText(tipo);
        // Has to come before the two codes are typed, because choosing the kind empties both
        // boxes. In the other order the merge would start with no codes.
        w.List1_Click();
        w.Text1->setText(correcto);
        w.Text2->setText(errado);
        w.cmdUnificar->click();
    }
};

TEST_F(UnificarTest, ProductCodesAreCheckedBeforeAnythingRuns) {
    auto w = Abrir();
    ASSERT_TRUE(w);
    EXPECT_FALSE(w->property("EsFormDatos").toBool());
    EXPECT_EQ(w->List1->count(), 2);
    // The first pair differs only in its spaces, so it has to be trimmed before it is compared.
    // NO'2 carries a quote that must not break the look-up. With an empty second code the answer
    // is that the codes do not exist, although GEN001 does.
    const Rechazo casos[] = {
        {" GEN001", "GEN001  ", "Los dos códigos son iguales"},
        {"GEN001", "NOESTA", "El Segundo Código no existe, es posible que ya hallan sido Combinados"},
        {"NOESTA", "GEN001", "El Primer Código no existe"},
        {"NO1", "NO'2", "Los Códigos seleccionados no existen"},
        {"GEN001", "", "Los Códigos seleccionados no existen"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.errado);
        answers().answerMessage(vbOK).text(QString::fromUtf8(c.mensaje));
        Unificar(*w, QStringLiteral("productos"), QString::fromUtf8(c.correcto), QString::fromUtf8(c.errado));
        EXPECT_ALL_ANSWERED();
    }
    // A code on the billing lines of the starter's container (and of a second one) is refused
    // before the confirmation, naming them and what to do.
    raw().exec("INSERT INTO productos_facturacion (IDITEM, Salida, CodProducto) VALUES ('CONT-9-2', 'CONT-9', 'GEN002'), "
               "('CONT-9-3', 'CONT-9', 'GEN002')");
    // Runs when the test ends, also when a check fails on the way, so the CONT-9 lines do not stay
    // behind for other tests.
    const auto sinFacturacion = qScopeGuard([this] { raw().exec("DELETE FROM productos_facturacion WHERE Salida = 'CONT-9'"); });
    answers().answerMessage(vbOK).title(QString::fromUtf8("Combinar códigos")).text(QString::fromUtf8(
        "No es posible combinar los códigos: el código << GEN002 >> está en la facturación de importación de las SALIDAS "
        "<< CONT-0001 >> (1 línea), << CONT-9 >> (2 líneas) (ventana Facturacion IMP), que lo conservan.\r\nCorrija el código en "
        "la hoja Costeo del libro de cada SALIDA, impórtelo de nuevo (Importar Datos..., Reprocesar) y vuelva a combinar. No se "
        "hizo ningún cambio."));
    // No answer to the confirmation is queued, since the refusal has to come before it. The text
    // expected counts one line for CONT-0001, which the starter company brings, and two for
    // CONT-9, added above; singular and plural differ.
    Unificar(*w, QStringLiteral("productos"), QStringLiteral("GEN001"), QStringLiteral("GEN002"));
    EXPECT_ALL_ANSWERED();
    EXPECT_EQ(q("SELECT COUNT(*) FROM productos WHERE IdProd IN ('GEN001', 'GEN002')"), "2");

    // No to the confirmation changes nothing.
    answers().answerMessage(vbNo).title(QStringLiteral("Este proceso es ireversible"));
    // GEN003 is not held by a billing line, so this pair gets as far as the confirmation that the
    // previous one never reached.
    Unificar(*w, QStringLiteral("productos"), QStringLiteral("GEN001"), QStringLiteral("GEN003"));
    EXPECT_EQ(q("SELECT COUNT(*) FROM productos WHERE IdProd IN ('GEN001', 'GEN003')"), "2");
    EXPECT_EQ(q("SELECT COUNT(*) FROM productos_combinados"), "0");

    // Choosing the kind empties both codes; without a kind the look-ups do nothing.
    w->Text1->setText(QStringLiteral("X"));
    w->List1_Click();
    EXPECT_TRUE(w->Text1->text().isEmpty());
    w->List1->setCurrentIndex(-1);
    w->Cmd1->click();
}

TEST_F(UnificarTest, AProductMergeMovesLinesAndSumsStockUnderTheCorrectCode) {
    Vaciar({"itemsentradas", "documentosentrada", "existencias"});
    // A wrong code with a quote reaches the statements as a value.
    raw().exec("INSERT INTO productos (IdProd, NomProd, Marca, Referencia, Categoria, UndComercial, Origen, IVA) "
               "VALUES ('GEN''9', 'JABON DUPLICADO', 'GENERICA', '300G', 'ASE', 'UND', 'NAL', 2)");
    raw().exec("INSERT INTO documentosentrada (IdDocEnt, TipoDocumento, NumeroDoc, Fecha, Mes, Puesto, Orden, FormaPago) "
               "VALUES ('E1', 'CO', 'E1', '2026-03-02', '2603', 1, 1, 1)");
    // One line for each code, so the check below can tell that the wrong one was moved and the
    // right one left alone.
    raw().exec("INSERT INTO itemsentradas (IdEntrada, DocRelacionado, CodProducto, Cant) VALUES "
               "('E1-1', 'E1', 'GEN''9', 4), ('E1-2', 'E1', 'GEN001', 1)");
    // The two cases of stock: in 2603 both codes have a row, which must become one with the sums
    // 10 + 4 = 14 in and 2 + 1 = 3 out. In 2602 the wrong code stands alone, so its 7 and 0 just
    // pass to GEN001.
    raw().exec("INSERT INTO existencias (Puesto, Mes, CodProducto, EntPAP, SalPAP, Llave) VALUES "
               "(1, '2603', 'GEN001', 10, 2, '1 2603 GEN001'), (1, '2603', 'GEN''9', 4, 1, '1 2603 GEN''9'), "
               "(1, '2602', 'GEN''9', 7, 0, '1 2602 GEN''9')");
    auto w = Abrir();
    ASSERT_TRUE(w);
    answers().answerMessage(vbYes).title(QStringLiteral("Este proceso es ireversible")).textContains(QStringLiteral("<< GEN'9 >>"));
    answers().answerMessage(vbOK).text(QStringLiteral("Proceso Terminado OK"));
    Unificar(*w, QStringLiteral("productos"), QStringLiteral("GEN001 "), QStringLiteral("GEN'9"));
    EXPECT_EQ(q("SELECT COUNT(*) FROM productos WHERE IdProd = 'GEN''9'"), "0");
    EXPECT_EQ(q("SELECT GROUP_CONCAT(CodProducto ORDER BY IdEntrada) FROM itemsentradas"), "GEN001,GEN001");
    // The casts drop the decimals, so the quantities compare as plain whole numbers.
    EXPECT_EQ(q("SELECT GROUP_CONCAT(CONCAT(Mes, ':', CodProducto, ':', CAST(EntPAP AS SIGNED), '/', CAST(SalPAP AS SIGNED)) ORDER BY Mes) FROM existencias"),
              "2602:GEN001:7/0,2603:GEN001:14/3");
    // The merge archives both products under one ID made of the correct code, a dash and the wrong
    // code: the one kept as ORIGINAL, the one removed as COMBINADO.
    EXPECT_EQ(q("SELECT GROUP_CONCAT(CONCAT(ID, '|', Estado, '|', Orden, '|', IdProd) ORDER BY Orden) FROM productos_combinados"),
              "GEN001-GEN'9|ORIGINAL|1|GEN001,GEN001-GEN'9|COMBINADO|2|GEN'9");
    EXPECT_EQ(q("SELECT CAST(CostoVAL AS SIGNED) FROM costos WHERE CodProducto = 'GEN001'"), "2380");

    // The same merge again: the wrong code is gone.
    answers().answerMessage(vbOK).text(QStringLiteral("El Segundo Código no existe, es posible que ya hallan sido Combinados"));
    Unificar(*w, QStringLiteral("productos"), QStringLiteral("GEN001"), QStringLiteral("GEN'9"));
}

TEST_F(UnificarTest, AThirdPartyMergeMovesEveryMovementOrNothing) {
    Vaciar({"diario", "transacciones", "itemssalidas", "documentossalida"});
    raw().exec("INSERT INTO terceros (IdTercero, TipoDocumento, Nombre, Apellido, TipoTercero, CodMunicipio) "
               "VALUES ('900000022', 'NIT', 'DISTRIBUIDORA', 'DUPLICADA', 'PJ', '05001')");
    raw().exec("INSERT INTO clientes (IdCliente, TipoCliente, CodPlan) VALUES ('900000022', 1, 'P01')");
    raw().exec("INSERT INTO proveedores (IdProveedor, Plazo) VALUES ('900000022', 15)");
    raw().exec("INSERT INTO documentossalida (IdDocSal, TipoDocumento, NumeroDoc, Fecha, Mes, Puesto, CodTercero) "
               "VALUES ('S1', 'FV', 'S1', '2026-03-02', '2603', 1, '900000022')");
    raw().exec("INSERT INTO transacciones (IdTransaccion, TipoComprobante, NumeroComp, Fecha, MES) "
               "VALUES ('T1', 'CG', '1', '2026-03-02', '2603')");
    // The second line belongs to another third party, 900000003, and shows that the merge moves
    // the rows of the wrong code alone.
    raw().exec("INSERT INTO diario (Asiento, CodTransaccion, Cuenta, Debito, Tercero) VALUES "
               "('T1-1', 'T1', '110505', 5, '900000022'), ('T1-2', 'T1', '110505', 1, '900000003')");
    auto w = Abrir();
    ASSERT_TRUE(w);
    const Rechazo rechazos[] = {
        {"900000002", " 900000002 ", "Los dos códigos son iguales"},
        {"900000002", "NO'EXISTE", "El Segundo Código no existe, es posible que ya hallan sido Combinados"},
    };
    for (const auto& c : rechazos) {
        answers().answerMessage(vbOK).text(QString::fromUtf8(c.mensaje));
        Unificar(*w, QStringLiteral("Terceros"), QString::fromUtf8(c.correcto), QString::fromUtf8(c.errado));
        EXPECT_ALL_ANSWERED();
    }

    // A statement the server refuses half-way undoes the ones before it.
    raw().exec("CREATE TRIGGER tst_no_borrar BEFORE DELETE ON terceros FOR EACH ROW "
               "SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'no'");
    // The confirmation is accepted, so the procedure really starts and fails at the delete that
    // the trigger refuses.
    answers().answerMessage(vbYes).title(QStringLiteral("Este proceso es ireversible"));
    answers().answerMessage(vbOK).text(QStringLiteral("Ocurrió un error"));
    Unificar(*w, QStringLiteral("Terceros"), QStringLiteral("900000002"), QStringLiteral("900000022"));
    EXPECT_ALL_ANSWERED();
    // Document, ledger line and client row all still carry the wrong code: what had run before the
    // failing delete was rolled back. The next check makes sure that no transaction is left open.
    EXPECT_EQ(q("SELECT CONCAT_WS('|', (SELECT CodTercero FROM documentossalida), (SELECT Tercero FROM diario WHERE Asiento = 'T1-1'), "
                "(SELECT COUNT(*) FROM clientes WHERE IdCliente = '900000022'))"),
              "900000022|900000022|1");
    EXPECT_FALSE(ed->TransaccionIniciada());
    // Has to go before the second attempt, which deletes the same row and would be refused again.
    raw().exec("DROP TRIGGER tst_no_borrar");

    answers().answerMessage(vbYes).title(QStringLiteral("Este proceso es ireversible"));
    answers().answerMessage(vbOK).text(QStringLiteral("Proceso terminado"));
    Unificar(*w, QStringLiteral("Terceros"), QStringLiteral("900000002"), QStringLiteral("900000022 "));
    EXPECT_EQ(q("SELECT COUNT(*) FROM terceros WHERE IdTercero = '900000022'"), "0");
    EXPECT_EQ(q("SELECT CodTercero FROM documentossalida"), "900000002");
    EXPECT_EQ(q("SELECT GROUP_CONCAT(Tercero ORDER BY Asiento) FROM diario"), "900000002,900000003");
    // The correct code keeps its own client row; the supplier row it lacked passes over.
    EXPECT_EQ(q("SELECT GROUP_CONCAT(CONCAT(IdCliente, ':', CodPlan)) FROM clientes WHERE IdCliente LIKE '9000000%'"),
              "900000002:P03");
    // 15 is the term given to the wrong code above, so this row came over from it.
    EXPECT_EQ(q("SELECT Plazo FROM proveedores WHERE IdProveedor = '900000002'"), "15");
}

// On a year "Cerrar Año" closed, a code its months use is not merged: refused before anything
// runs, naming the month and what to do. A code no closed month uses still merges into one that
// closed months use, whose stock of those months stays as it was.
TEST_F(UnificarTest, ACodeAClosedMonthUsesIsNotMerged) {
    Vaciar({"diario", "transacciones", "itemssalidas", "documentossalida", "itemsentradas", "documentosentrada", "existencias",
            "productos_combinados"});
    raw().exec("INSERT INTO terceros (IdTercero, TipoDocumento, Nombre, Apellido, TipoTercero, CodMunicipio) "
               "VALUES ('900000022', 'NIT', 'DISTRIBUIDORA', 'DUPLICADA', 'PJ', '05001')");
    raw().exec("INSERT INTO productos (IdProd, NomProd, Marca, Referencia, Categoria, UndComercial, Origen, IVA) VALUES "
               "('GEN009', 'JABON DUPLICADO', 'GENERICA', '300G', 'ASE', 'UND', 'NAL', 2), "
               "('GEN010', 'JABON NUEVO', 'GENERICA', '300G', 'ASE', 'UND', 'NAL', 2)");
    // This document and its item line put both 900000022 and GEN009 into March 2026, the month
    // that makes the two merges below be refused. GEN010 is given no movement.
    raw().exec("INSERT INTO documentossalida (IdDocSal, TipoDocumento, NumeroDoc, Fecha, Mes, Puesto, CodTercero) "
               "VALUES ('S1', 'FV', 'S1', '2026-03-02', '2603', 1, '900000022')");
    raw().exec("INSERT INTO itemssalidas (IdSalida, DocRelacionado, CodProducto, Cant) VALUES ('S1-1', 'S1', 'GEN009', 2)");
    raw().exec("INSERT INTO existencias (Puesto, Mes, CodProducto, EntPAP, SalPAP, Llave) VALUES "
               "(1, '2603', 'GEN001', 10, 2, '1 2603 GEN001')");
    // Closing the year changes the state of the months for whatever test follows, so they are
    // opened again at the end, also after a failed assertion.
    const auto reabrir = qScopeGuard([this] {
        raw().exec("UPDATE meses SET Estado = 'A'");
        raw().exec("DELETE FROM terceros WHERE IdTercero = '900000022'");
    });
    // Called for 2027, it closes the months of the year before. The test stops here if that fails,
    // because with open months the refusals below would not appear.
    ASSERT_TRUE(schema::CierreAnio::CerrarMesesAnioAnterior(*ed, QStringLiteral("2027")).startsWith("Los meses de 2026"));
    // Five values in one text, taken before and after a refusal to show that nothing moved. The
    // first two subqueries return a single value only while their tables hold one row, which is
    // why the tables are emptied at the start.
    const QString libros = "SELECT CONCAT_WS('|', (SELECT CodTercero FROM documentossalida), (SELECT CodProducto FROM itemssalidas), "
                           "(SELECT COUNT(*) FROM terceros WHERE IdTercero = '900000022'), "
                           "(SELECT COUNT(*) FROM productos WHERE IdProd = 'GEN009'), (SELECT COUNT(*) FROM productos_combinados))";
    EXPECT_EQ(q(libros), "900000022|GEN009|1|1|0");
    auto w = Abrir();
    ASSERT_TRUE(w);
    const struct {
        const char *tipo, *correcto, *errado;
    } cerrados[] = {{"Terceros", "900000002", "900000022"}, {"productos", "GEN001", "GEN009"}};
    for (const auto& c : cerrados) {
        SCOPED_TRACE(c.tipo);
        // Only the refusal is queued, not the confirmation, since the closed month has to be
        // noticed first. The message names the wrong code, the one whose rows would have to
        // change.
        answers().answerMessage(vbOK).title(QStringLiteral("Mes cerrado")).textContains(
            QStringLiteral("el Mes Marzo (2603) ya esta cerrado y tiene movimientos del código << %1 >>").arg(QLatin1String(c.errado)));
        Unificar(*w, QString::fromLatin1(c.tipo), QString::fromLatin1(c.correcto), QString::fromLatin1(c.errado));
        EXPECT_ALL_ANSWERED();
        EXPECT_EQ(q(libros), "900000022|GEN009|1|1|0");
    }

    answers().answerMessage(vbYes).title(QStringLiteral("Este proceso es ireversible"));
    answers().answerMessage(vbOK).text(QStringLiteral("Proceso Terminado OK"));
    Unificar(*w, QStringLiteral("productos"), QStringLiteral("GEN001"), QStringLiteral("GEN010"));
    EXPECT_ALL_ANSWERED();
    EXPECT_EQ(q("SELECT COUNT(*) FROM productos WHERE IdProd = 'GEN010'"), "0");
    // The March row of GEN001 keeps its 10 in, 2 out and its key. The query has no filter, so it
    // also relies on the merge adding no second stock row.
    EXPECT_EQ(q("SELECT CONCAT(Mes, ':', CAST(EntPAP AS SIGNED), '/', CAST(SalPAP AS SIGNED), ':', Llave) FROM existencias"),
              "2603:10/2:1 2603 GEN001");
}

TEST_F(UnificarTest, OpeningRepairsTheArchiveTableOrOffersOnlyThirdParties) {
    raw().exec("DELETE FROM productos_combinados");
    // Damages the archive table in two ways that opening the window has to mend: a column of the
    // wrong type and a column that is gone.
    raw().exec("ALTER TABLE productos_combinados MODIFY COLUMN Sinc int DEFAULT 0, DROP COLUMN PrecioVenta05");
    raw().exec("INSERT INTO productos_combinados (ID, Estado, IdProd, Sinc) VALUES ('A-B', 'ORIGINAL', 'A', 1)");
    {
        // The window lives in its own block, so it is closed before the table is examined and
        // later dropped.
        auto w = Abrir();
        ASSERT_TRUE(w);
        EXPECT_EQ(w->List1->count(), 2);
    }
    // The default is compared with its quotes, as MariaDB reports a text default in
    // information_schema.
    EXPECT_EQ(q("SELECT CONCAT_WS('|', DATA_TYPE, CHARACTER_MAXIMUM_LENGTH, COLUMN_DEFAULT) FROM information_schema.COLUMNS "
                "WHERE TABLE_SCHEMA = DATABASE() AND TABLE_NAME = 'productos_combinados' AND COLUMN_NAME = 'Sinc'"),
              "char|1|'N'");
    // The 1 stored while the column was a number is not kept as text: the repair leaves NULL, and
    // the row itself survives.
    EXPECT_EQ(q("SELECT IFNULL(Sinc, 'null') FROM productos_combinados"), "null");
    EXPECT_EQ(q("SELECT COUNT(*) FROM information_schema.COLUMNS WHERE TABLE_SCHEMA = DATABASE() "
                "AND TABLE_NAME = 'productos_combinados' AND COLUMN_NAME = 'PrecioVenta05'"),
              "1");

    // A missing table is not the same as a damaged one: the window still opens, but without the
    // product merge, which writes to this table.
    raw().exec("DROP TABLE productos_combinados");
    auto w = Abrir();
    ASSERT_TRUE(w);
    // Asserted rather than expected, because the next line reads the first entry.
    ASSERT_EQ(w->List1->count(), 1);
    EXPECT_EQ(w->List1->itemText(0), "Terceros");
}
