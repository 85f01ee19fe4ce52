// Moving one document (and its voucher) to another month or warehouse: the searches, the
// refusals in their order, the new values in both headers or none.
#include "HerramientasSuite.h"

#include "CambiarDocumentos.h"
#include "VbDate.h"

using namespace telvar;
using namespace telvar::tools;
using telvar::test::answers;

// Drives the two menu handlers, the month move and the warehouse move, against real tables and
// compares one text snapshot of the headers before and after. A test plants rows by raw SQL, sets
// the search values with Buscar and queues the expected messages, and only then clicks, because
// the handler asks for all of these while it runs. The month move then opens a second dialog,
// answered by the callback from SetUp, which takes nuevaFecha and can run durante while that
// dialog is still open.
class CambiarDocumentosTest : public fixtures::HerramientasSuite<CambiarDocumentosTest> {
protected:
    void SetUp() override {
        HerramientasSuite::SetUp();
        // The base SetUp can skip or fail, and then nothing below may touch the tables.
        if (IsSkipped() || HasFailure()) return;
        Limpiar();
        permisos = {"01_302", "01_300"};
        // Stands in for the date dialog of the month move. The call is counted before anything is
        // decided, so a cancelled dialog counts too, and a date of 0 means cancel. The durante
        // hook runs after the date is filled in but before the dialog returns, which is where
        // another workstation's change would fall.
        Sesion().dialogoParametros = [this](TsrParametros& p) {
            ++dialogos;
            if (!nuevaFecha) return false;
            p.Item(QStringLiteral("FechaNueva")).setValor(Variant::fromDate(nuevaFecha));
            if (durante) durante();
            return true;
        };
    }
    void Limpiar() {
        // A closed month's rows go only once it is open again.
        raw().exec("UPDATE meses SET Estado = 'A'");
        Vaciar({"documentosentrada", "documentossalida", "transacciones"});
    }
    void TearDown() override {
        // The callback captures this fixture, so it is removed before the fixture goes away.
        Sesion().dialogoParametros = nullptr;
        HerramientasSuite::TearDown();
    }
    void Buscar(const QString& tipo, const QString& numero, int origen = 0, int destino = 0) {
        // Captured by value: the hook runs during the later click, when the arguments of this call
        // are gone.
        enAutorizar = [=](TsrParametros& p) {
            p.Item(QStringLiteral("Tipo")).setValor(Variant(tipo));
            p.Item(QStringLiteral("Numero")).setValor(Variant(numero));
            // The origin and destination are filled in only when the dialog has them, so one
            // helper serves both searches.
            if (p.Buscar(QStringLiteral("BodegaOrigen"))) {
                p.Item(QStringLiteral("BodegaOrigen")).setValor(Variant(origen));
                p.Item(QStringLiteral("BodegaDestino")).setValor(Variant(destino));
            }
        };
    }
    // Every document starts on 2026-03-10 in month 2603, and entrada picks both the table and its
    // key column.
    void Documento(const char* id, const char* tipo, const char* numero, bool entrada = false, int puesto = 1,
                   const char* aprobado = "0") {
        raw().exec(QStringLiteral("INSERT INTO %1 (%2, TipoDocumento, NumeroDoc, Fecha, Mes, Puesto, CodTercero, Aprobado) "
                                  "VALUES ('%3', '%4', '%5', '2026-03-10', '2603', %6, '900000002', %7)")
                       .arg(QLatin1String(entrada ? "documentosentrada" : "documentossalida"),
                            QLatin1String(entrada ? "IdDocEnt" : "IdDocSal"), QLatin1String(id), QLatin1String(tipo),
                            QLatin1String(numero), QString::number(puesto), QLatin1String(aprobado)));
    }
    void Comprobante(const char* id, const char* tipo, const char* numero, const char* fecha = "2026-03-12",
                     int preAprobado = 0) {
        // The month is cut from the date, so the two agree: '2026-03-05' gives '26' and '03',
        // hence 2603.
        raw().exec(QStringLiteral("INSERT INTO transacciones (IdTransaccion, TipoComprobante, NumeroComp, Fecha, Mes, PreAprobado) "
                                  "VALUES ('%1', '%2', '%3', '%4', CONCAT(SUBSTR('%4', 3, 2), SUBSTR('%4', 6, 2)), %5)")
                       .arg(QLatin1String(id), QLatin1String(tipo), QLatin1String(numero), QLatin1String(fecha))
                       .arg(preAprobado));
    }
    QString Estado() {
        // GROUP_CONCAT over an empty table is NULL and CONCAT_WS skips it, so a voucher alone
        // reads "T1@2026-04-02/2604" with no blanks before it. Only the documentossalida rows are
        // ordered; a test that plants several entries or vouchers would need an order there too.
        return q("SELECT CONCAT_WS(' ', (SELECT GROUP_CONCAT(CONCAT(IdDocSal, '@', Fecha, '/', Mes, '/', Puesto) ORDER BY IdDocSal) "
                 "FROM documentossalida), (SELECT GROUP_CONCAT(CONCAT(IdDocEnt, '@', Fecha, '/', Mes, '/', Puesto)) FROM "
                 "documentosentrada), (SELECT GROUP_CONCAT(CONCAT(IdTransaccion, '@', Fecha, '/', Mes)) FROM transacciones))");
    }
    double nuevaFecha = VbDate::dateSerial(2026, 4, 2);
    std::function<void()> durante;
    int dialogos = 0;
};

// The search for "10" finds 0000010 by its last digits. The month 2604 follows from the new date,
// and document and voucher must both carry it.
TEST_F(CambiarDocumentosTest, TheDocumentAndItsVoucherTakeTheNewDateAndMonthTogether) {
    Documento("S1", "FV", "0000010");
    Comprobante("T1", "FV", "0000010");
    Buscar("FV", "10");
    answers().answerMessage(vbOK).text(QStringLiteral("Proceso terminado."));
    CambiarDocumentos(*ed).mnuCambiarDocMes_Click();
    EXPECT_EQ(Estado(), "S1@2026-04-02/2604/1 T1@2026-04-02/2604");
    EXPECT_EQ(pedidos, QStringList{"01_302"});
    EXPECT_FALSE(ed->TransaccionIniciada());
}

// Each case is refused by its message alone, before the date dialog. Where a row breaks two rules,
// the message that appears shows which one is checked first.
TEST_F(CambiarDocumentosTest, RefusalsComeBeforeAnyChangeAndInTheirOrder) {
    const struct {
        const char* caso;
        std::function<void()> datos;
        const char* numero;
        QString mensaje;
    } casos[] = {
        {"two documents end with the digits",
         [this] {
             // Both numbers end in 1, one in the exits and one in the entries, so the count of 2
             // has to span both tables.
             Documento("S1", "FV", "0000011");
             Documento("E1", "FV", "0000021", true);
         },
         "1",
         QStringLiteral("Hay << 2 >> documentos que coinciden con el criterio de busqueda, debe especificar un critero de "
                        "búsqueda mas preciso")},
        {"closed month before approval",
         [this] {
             // The document is approved as well as in a closed month, so getting the closed month
             // message proves that check runs first.
             Documento("S1", "FV", "0000010", false, 1, "-1");
             raw().exec("UPDATE meses SET Estado = 'C' WHERE IdMes = '2603'");
         },
         "10", QStringLiteral("No se permite hacer ninguna modificación a un documento que pertenece a un Mes Cerrado")},
        {"approved document", [this] { Documento("S1", "FV", "0000010", false, 1, "-1"); }, "10",
         QStringLiteral("No se puede cambiar la fecha a un documento << Aprobado >>")},
        {"pre-approved voucher",
         [this] {
             // The document itself is not approved; the refusal must come from its voucher.
             Documento("S1", "FV", "0000010");
             Comprobante("T1", "FV", "0000010", "2026-03-12", -1);
         },
         "10", QStringLiteral("No se puede cambiar la fecha a un documento con estado << PreAprobada >>")},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        // Also opens month 2603 again after the case that closed it; otherwise the next cases
        // would meet the closed month message.
        Limpiar();
        c.datos();
        const QString antes = Estado();
        Buscar("FV", QString::fromLatin1(c.numero));
        answers().answerMessage(vbOK).text(c.mensaje);
        CambiarDocumentos(*ed).mnuCambiarDocMes_Click();
        EXPECT_EQ(Estado(), antes);
        // Still zero, so the refusal came before a new date was asked for.
        EXPECT_EQ(dialogos, 0);
        EXPECT_ALL_ANSWERED();
    }
}

// Not finding a document does not end the run: a matching voucher is still offered a new date and
// moved.
TEST_F(CambiarDocumentosTest, AVoucherAloneIsMovedAfterTheNotFoundMessage) {
    Comprobante("T1", "RC", "0000007", "2026-03-05");
    Buscar("RC", "7");
    answers().answerMessage(vbOK).text(QStringLiteral("No se encontró un documento que coincida con el criterio de busqueda"));
    answers().answerMessage(vbOK).text(QStringLiteral("Proceso terminado."));
    CambiarDocumentos(*ed).mnuCambiarDocMes_Click();
    EXPECT_EQ(Estado(), "T1@2026-04-02/2604");

    // Nothing at all: only the message. A quote in the number changes no statement.
    Buscar("RC", "7' OR '1' = '1");
    answers().answerMessage(vbOK).text(QStringLiteral("No se encontró un documento que coincida con el criterio de busqueda"));
    CambiarDocumentos(*ed).mnuCambiarDocMes_Click();
    // The one dialog belongs to the first click; the search with the quote never got that far.
    EXPECT_EQ(dialogos, 1);
}

// The source month 2603 stays open, so only the target can be refused. A closed 2604 and an
// undefined January 2031 each have their own message.
TEST_F(CambiarDocumentosTest, ANewDateInAMonthThatIsNotOpenIsRefused) {
    Documento("S1", "FV", "0000010");
    Buscar("FV", "10");
    raw().exec("UPDATE meses SET Estado = 'C' WHERE IdMes = '2604'");
    answers().answerMessage(vbOK).text(
        QStringLiteral("No es posible mover el documento es esta fecha porque el mes correspondiente esta cerrado"));
    CambiarDocumentos(*ed).mnuCambiarDocMes_Click();
    nuevaFecha = VbDate::dateSerial(2031, 1, 5);
    answers().answerMessage(vbOK).text(
        QStringLiteral("No es posible mover el documento es esta fecha porque el mes correspondiente no está definido"));
    CambiarDocumentos(*ed).mnuCambiarDocMes_Click();
    EXPECT_EQ(Estado(), "S1@2026-03-10/2603/1");
    // Cancelled dialogs end silently.
    nuevaFecha = 0;
    CambiarDocumentos(*ed).mnuCambiarDocMes_Click();
    // No message is queued for this click or the one before it, and the document must stay as it
    // was.
    permisos.clear();
    CambiarDocumentos(*ed).mnuCambiarDocMes_Click();
    EXPECT_EQ(Estado(), "S1@2026-03-10/2603/1");
}

// The voucher gets approved after the first checks have passed, so the run has to notice it before
// writing. The document stays as well, although only its voucher was approved, because the two
// move together or not at all.
TEST_F(CambiarDocumentosTest, ADocumentApprovedWhileTheDialogWasOpenIsLeftAsItIs) {
    Documento("S1", "FV", "0000010");
    Comprobante("T1", "FV", "0000010");
    Buscar("FV", "10");
    durante = [this] { raw().exec("UPDATE transacciones SET Aprobado = -1"); };
    answers().answerMessage(vbOK).textContains(QStringLiteral("no se hizo ningún cambio"));
    CambiarDocumentos(*ed).mnuCambiarDocMes_Click();
    EXPECT_EQ(Estado(), "S1@2026-03-10/2603/1 T1@2026-03-12/2603");
    EXPECT_FALSE(ed->TransaccionIniciada());
}

TEST_F(CambiarDocumentosTest, ADocumentMovesToAnotherWarehouseOfTheCompanyAfterYes) {
    // Same number under another type: the search for FC must leave this one in warehouse 1.
    Documento("S1", "FV", "0000010");
    Documento("E1", "FC", "0000010", true);
    Buscar("FC", "10", 1, 5);
    const QString pregunta = QStringLiteral("Esta seguro que desea cambiar el Documento: \r\nFC # 0000010\r\n"
                                            "De DISTRIBUIDORA EL CLIENTE S.A.S.\r\nDe la Bodega 1 para la Bodega 5");
    answers().answerMessage(vbNo).text(pregunta);
    CambiarDocumentos(*ed).mnuCambiarDocPto_Click();
    // Answering No changes nothing. After Yes only the warehouse goes from 1 to 5, while date and
    // month stay.
    EXPECT_EQ(Estado(), "S1@2026-03-10/2603/1 E1@2026-03-10/2603/1");
    answers().answerMessage(vbYes).text(pregunta);
    answers().answerMessage(vbOK).text(QStringLiteral("Proceso terminado"));
    CambiarDocumentos(*ed).mnuCambiarDocPto_Click();
    EXPECT_EQ(Estado(), "S1@2026-03-10/2603/1 E1@2026-03-10/2603/5");
}

TEST_F(CambiarDocumentosTest, WarehouseMovesAreRefusedBeforeAnyChange) {
    Documento("S1", "FV", "0000010");
    Documento("S2", "FV", "0000110");
    // Both documents are in warehouse 1, so origin 5 finds none, and "10" ends both 0000010 and
    // 0000110, which makes the search ambiguous.
    const struct {
        int origen, destino;
        const char* numero;
        QString mensaje, titulo;
    } casos[] = {
        {1, 1, "10", QStringLiteral("Bodega Origen [1] y Destino [1] son iguales "), QString()},
        {1, 9, "10", QStringLiteral("La Bodega Destino [9] no existe"), QString()},
        {5, 1, "0000010", QStringLiteral("No hay documentos que coincidan con el Creterio de busqueda [FV No. % 0000010] en la Bodega [5]"),
         QString()},
        {1, 5, "10", QStringLiteral("Hay 2 documentos que coinciden con el creterio de busqueda"),
         QStringLiteral("Error de ambuguedad")},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.mensaje.toStdString());
        Buscar("FV", QString::fromLatin1(c.numero), c.origen, c.destino);
        auto& e = answers().answerMessage(vbOK).text(c.mensaje);
        // The title is checked only for the case that names one.
        if (!c.titulo.isEmpty()) e.title(c.titulo);
        CambiarDocumentos(*ed).mnuCambiarDocPto_Click();
        EXPECT_ALL_ANSWERED();
    }
    // The rows are not planted again between cases, so one look at the end covers all four
    // refusals.
    EXPECT_EQ(Estado(), "S1@2026-03-10/2603/1,S2@2026-03-10/2603/1");
}
