// The quotation-number box of the starter form "P0305", offscreen, with the sales procedures
// installed: a quotation found by its number and turned into an invoice by F11, the keys
// refused while nothing is shown, and a quotation never generated told on F5.
#include <QKeyEvent>
#include <QLineEdit>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTest>
#include <gtest/gtest.h>

#include "CellTyping.h"
#include "ClassFactory.h"
#include "DocumentoVentanaSuite.h"
#include "GeneralPRGPermisos.h"
#include "QuestionSeam.h"
#include "RawOdbc.h"
#include "ScriptedAnswers.h"
#include "SesionPrg.h"
#include "StatementObserver.h"
#include "VbDate.h"
#include "VentasVentana.h"
#include "frmDocumentosES.h"

using namespace telvar;
using telvar::test::answers;

class VentanaCotizacionTest : public DocumentoVentanaSuite<VentanaCotizacionTest> {
protected:
    void SetUp() override {
        DocumentoVentanaSuite::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        sales::InstalarVentas();
        auto& raw = db().raw();
        raw.exec("DELETE FROM documentossal_aut");
        raw.exec("DELETE FROM documentos");
        raw.exec("INSERT INTO documentos (IdDocumento, Tabla) VALUES ('Q1', 'documentossalida')");
        raw.exec("INSERT INTO documentossalida (IdDocSal, TipoDocumento, NumeroDoc, Fecha, Mes, Puesto, CodTercero, FormaPago, "
                 "Aprobado) VALUES ('Q1', 'CT', '41', '2026-03-10', '2603', 1, '900000002', 1, -1), "
                 "('Q2', 'CT', '42', '2026-03-10', '2603', 1, '900000002', 1, -1)");
        raw.exec("INSERT INTO itemssalidas (IdSalida, DocRelacionado, CodProducto, Cant, ValorUnit, DtoDir, Iva, Orden) VALUES "
                 "('Q1-1', 'Q1', 'SER001', 1, 1000, 0, 0, 1)");
        raw.exec("DELETE FROM existencias");
        raw.exec("INSERT INTO existencias (Puesto, Mes, CodProducto, EntPAP, SalPAP) VALUES (1, '2603', 'SER001', 10, 0)");
        auto& s = Sesion();
        s.caja = 1;
        s.sucursal = 1;
        s.puesto = 1;
        s.generar = QStringLiteral("LOCAL");
        s.usuario = QStringLiteral("Admin");
        s.grupoUsuario = QStringLiteral("Cajeros");
        s.fechaProg = VbDate::dateSerial(2026, 3, 15);
    }
    void TearDown() override {
        documents::InstalarVentas({});
        DocumentoVentanaSuite::TearDown();
    }
};

TEST_F(VentanaCotizacionTest, AQuotationFoundByItsNumberBecomesAnInvoice) {
    ASSERT_TRUE(CargarFormulario("P0305", "03.1.11"));
    auto w = ClassFactory::create<QWidget>(app.FormLoad->FormPrg);
    auto* doc = dynamic_cast<documents::frmDocumentosES*>(w.get());
    ASSERT_TRUE(doc);
    ASSERT_FALSE(doc->Cancelado());
    ASSERT_TRUE(doc->FraGenerarOS());
    EXPECT_FALSE(doc->FraGenerarOS()->isHidden());
    EXPECT_TRUE(Sesion().sincroAbierta);
    EXPECT_EQ(doc->ConnOS(), doc->CNf());
    QLineEdit* caja = doc->TxtNumeroCT();
    ASSERT_TRUE(caja);
    // The box acts by keys alone: the empty box and its tip say them.
    EXPECT_TRUE(caja->placeholderText().contains("F11"));
    EXPECT_TRUE(caja->toolTip().contains("F11 genera la Factura")) << caja->toolTip().toStdString();

    // Each line's stock here, read for all lines at once, marks what is sold without it: enough
    // here; 3 here of 5 (10 elsewhere); exactly what is here.
    auto& raw = db().raw();
    raw.exec("INSERT INTO itemssalidas (IdSalida, DocRelacionado, CodProducto, Cant, ValorUnit, DtoDir, Iva, Orden) VALUES "
             "('Q1-2', 'Q1', 'GEN001', 5, 200, 0, 0, 2), ('Q1-3', 'Q1', 'GEN002', 2, 300, 0, 0, 3)");
    raw.exec("INSERT INTO existencias (Puesto, Mes, CodProducto, EntPAP, SalPAP) VALUES (1, '2603', 'GEN001', 3, 0), "
             "(2, '2603', 'GEN001', 10, 0), (1, '2602', 'GEN002', 4, 2)");

    // The search and the totals are kept prepared on the window's session, each number and key
    // a value: another number finds its own quotation and totals. The lines' first read is their
    // own, and a column gone since it has them read apart again.
    raw.exec("ALTER TABLE itemssalidas ADD COLUMN telvar_prueba INT");
    auto quitar = qScopeGuard([&] { raw.exec("ALTER TABLE itemssalidas DROP COLUMN IF EXISTS telvar_prueba"); });
    caja->setText("42");
    QTest::keyClick(caja, Qt::Key_Return);
    EXPECT_EQ(doc->Botones()->IdRS.toText(), "Q2");
    EXPECT_EQ(doc->TotalDoc.toString(), "0");
    raw.exec("ALTER TABLE itemssalidas DROP COLUMN telvar_prueba");
    quitar.dismiss();
    const auto lineas = [&] {
        QStringList l;
        const ado::RecordsetPtr d = doc->Botones()->cr2()->Clone();
        for (d->MoveFirst(); !d->isEOF(); d->MoveNext()) l << d->Fields()["IdSalida"].Value().toText();
        return l.join(u',');
    };
    // The lines come in their stored order, not their keys'.
    raw.exec("UPDATE itemssalidas SET Orden = 4 - Orden WHERE DocRelacionado = 'Q1'");
    caja->setText("41");
    QTest::keyClick(caja, Qt::Key_Return);
    EXPECT_EQ(doc->Botones()->IdRS.toText(), "Q1");
    EXPECT_EQ(lineas(), "Q1-3,Q1-2,Q1-1");
    EXPECT_FALSE(doc->Botones()->cr2()->Fields().contains("telvar_prueba"));
    // A number typed with blanks around it is found without them, and its lines come with it
    // once the window has read a quotation's lines: one statement, split back into one record,
    // which names its search with the number written in for the window to read it again, and a
    // grid whose lines write to their table.
    QStringList enviadas;
    ado::setStatementObserver([&](const ado::Connection&, const QString& sql) { enviadas << sql; });
    caja->setText(" 41 ");
    QTest::keyClick(caja, Qt::Key_Return);
    ado::setStatementObserver({});
    EXPECT_EQ(enviadas.size(), 1) << enviadas.join("\n").toStdString();
    EXPECT_EQ(doc->Botones()->IdRS.toText(), "Q1");
    EXPECT_EQ(doc->TotalDoc.toString(), "2600");
    const ado::RecordsetPtr hallada = doc->Botones()->ConjuntoDatos();
    ASSERT_TRUE(hallada);
    EXPECT_EQ(hallada->RecordCount(), 1);
    EXPECT_TRUE(hallada->Source().endsWith("WHERE NumeroDoc = '41'")) << hallada->Source().toStdString();
    EXPECT_EQ(lineas(), "Q1-3,Q1-2,Q1-1");
    {
        const ado::RecordsetPtr d = doc->Botones()->cr2();
        EXPECT_TRUE(d->Source().startsWith("SELECT * FROM itemssalidas WHERE DocRelacionado = 'Q1'")) << d->Source().toStdString();
        d->MoveFirst();
        d->Move(1);
        d->Fields()["DtoDir"].setValue(Variant(5));
        d->Update();
        EXPECT_EQ(raw.scalar("SELECT CONCAT(IdSalida, '|', CAST(DtoDir AS SIGNED)) FROM itemssalidas WHERE DtoDir <> 0"), "Q1-2|5");
        raw.exec("UPDATE itemssalidas SET DtoDir = 0, Orden = 4 - Orden WHERE DocRelacionado = 'Q1'");
    }
    if (const QString ruta = qEnvironmentVariable("TELVAR_CAPTURA"); !ruta.isEmpty()) {
        w->resize(1200, 760);
        w->show();
        w->grab().save(ruta + "/P0305.png");
    }

    // F5 on a quotation never generated.
    answers().answerMessage(vbOK).text("Este Documento no ha sido Generado");
    QTest::keyClick(caja, Qt::Key_F5);

    // A line another workstation added since Enter, placed first, is sold too and first, its own
    // stock read: 5 here of GEN003 serves 4.
    raw.exec("INSERT INTO itemssalidas (IdSalida, DocRelacionado, CodProducto, Cant, ValorUnit, DtoDir, Iva, Orden) VALUES "
             "('Q1-4', 'Q1', 'GEN003', 4, 100, 0, 0, 0)");
    raw.exec("INSERT INTO existencias (Puesto, Mes, CodProducto, EntPAP, SalPAP) VALUES (1, '2603', 'GEN003', 5, 0)");

    // F11: an invoice; not printed now.
    answers().answerMessage(vbNo).title("Imprimir Factura");
    QTest::keyClick(caja, Qt::Key_F11);
    EXPECT_ALL_ANSWERED();
    const QString venta = db().raw().scalar("SELECT IdDocOS FROM documentossalida WHERE IdDocSal = 'Q1'");
    ASSERT_FALSE(venta.isEmpty());
    EXPECT_EQ(db().raw().scalar("SELECT CONCAT(TipoDocumento, '|', DocumentoOrigen) FROM documentossalida WHERE IdDocSal = '" +
                                venta + "'"),
              "FV|Q1");
    EXPECT_EQ(db().raw().scalar("SELECT GROUP_CONCAT(CONCAT_WS('|', CodProducto, Cant + 0e0, DesSinExis, Faltante) ORDER BY Orden "
                                "SEPARATOR ';') FROM itemssalidas WHERE DocRelacionado = '" + venta + "'"),
              "GEN003|4|0|0;SER001|1|0|0;GEN001|5|-1|2;GEN002|2|0|0");

    // A number that matches nothing leaves nothing shown: the print keys say so.
    caja->setText("999");
    QTest::keyClick(caja, Qt::Key_Return);
    answers().answerMessage(vbOK).text("No hay un Registro Activo. intente buscando de nuevo");
    QTest::keyClick(caja, Qt::Key_F6);
}

// The window's first invoice sends what its next one sends: the tables' definitions and the
// invoice type's settings were read when it opened.
TEST_F(VentanaCotizacionTest, TheFirstInvoiceSendsWhatTheNextOneSends) {
    ASSERT_TRUE(CargarFormulario("P0305", "03.1.11"));
    auto w = ClassFactory::create<QWidget>(app.FormLoad->FormPrg);
    auto* doc = dynamic_cast<documents::frmDocumentosES*>(w.get());
    ASSERT_TRUE(doc && !doc->Cancelado() && doc->TxtNumeroCT());
    db().raw().exec("INSERT INTO itemssalidas (IdSalida, DocRelacionado, CodProducto, Cant, ValorUnit, DtoDir, Iva, Orden) VALUES "
                    "('Q2-1', 'Q2', 'SER001', 1, 1000, 0, 0, 1)");
    QLineEdit* caja = doc->TxtNumeroCT();
    const auto factura = [&](const char* numero) {
        caja->setText(QString::fromLatin1(numero));
        QTest::keyClick(caja, Qt::Key_Return);
        // Each statement's opening, its numbers and keys aside.
        QStringList enviadas;
        ado::setStatementObserver([&](const ado::Connection&, const QString& sql) {
            enviadas << sql.left(60).replace(QRegularExpression(QStringLiteral("[0-9]+")), QStringLiteral("#"));
        });
        const auto quitar = qScopeGuard([] { ado::setStatementObserver({}); });
        answers().answerMessage(vbNo).title("Imprimir Factura");
        QTest::keyClick(caja, Qt::Key_F11);
        EXPECT_ALL_ANSWERED();
        return enviadas;
    };
    const QStringList primera = factura("41");
    EXPECT_EQ(primera, factura("42"));
    EXPECT_EQ(db().raw().scalar("SELECT COUNT(*) FROM documentossalida WHERE TipoDocumento = 'FV' AND DocumentoOrigen IN ('Q1', 'Q2')"),
              "2");
}

// "ACCES" without a file, and an empty parameter, which names no mode.
TEST_F(VentanaCotizacionTest, AnotherGenerationModeHasNoExchangeDatabase) {
    for (const char* modo : {"ACCES", ""}) {
        SCOPED_TRACE(modo);
        Sesion().generar = QString::fromLatin1(modo);
        ASSERT_TRUE(CargarFormulario("P0305", "03.1.11"));
        auto w = ClassFactory::create<QWidget>(app.FormLoad->FormPrg);
        auto* doc = dynamic_cast<documents::frmDocumentosES*>(w.get());
        ASSERT_TRUE(doc);
        EXPECT_FALSE(Sesion().sincroAbierta);
        EXPECT_EQ(doc->ConnOS(), nullptr);
        EXPECT_TRUE(doc->FraGenerarOS()->isHidden());
        doc->TxtNumeroCT()->setText("41");
        QTest::keyClick(doc->TxtNumeroCT(), Qt::Key_Return);
        answers().answerMessage(vbOK).text("No se ha estableido una Base de Datos para sincronizar");
        QTest::keyClick(doc->TxtNumeroCT(), Qt::Key_F12);
        EXPECT_ALL_ANSWERED();
        EXPECT_EQ(db().raw().scalar("SELECT IFNULL(IdDocOS, '') FROM documentossalida WHERE IdDocSal = 'Q1'"), "");
    }
}

namespace {
// Runs `antes` on the first question put, then answers it as the installed answerer would.
class AlPreguntar : public QuestionSeam {
public:
    AlPreguntar(std::shared_ptr<QuestionSeam> base, std::function<void()> antes) : base_(std::move(base)), antes_(std::move(antes)) {}
    Answer ask(const Question& q) override {
        if (auto f = std::exchange(antes_, nullptr)) f();
        return base_->ask(q);
    }

private:
    std::shared_ptr<QuestionSeam> base_;
    std::function<void()> antes_;
};
}  // namespace

// Enter while a generation is running (here, while it reports its failure) is refused: the
// record the generation works on stays the one shown.
TEST_F(VentanaCotizacionTest, EnterDuringAGenerationDoesNotSearch) {
    Sesion().generar = QStringLiteral("ACCES");
    ASSERT_TRUE(CargarFormulario("P0305", "03.1.11"));
    auto w = ClassFactory::create<QWidget>(app.FormLoad->FormPrg);
    auto* doc = dynamic_cast<documents::frmDocumentosES*>(w.get());
    ASSERT_TRUE(doc);
    QLineEdit* caja = doc->TxtNumeroCT();
    caja->setText("41");
    QTest::keyClick(caja, Qt::Key_Return);
    ASSERT_EQ(doc->Botones()->IdRS.toText(), "Q1");
    caja->setText("42");
    const auto base = QuestionSeam::current();
    const auto restaurar = qScopeGuard([base] { QuestionSeam::install(base); });
    QuestionSeam::install(std::make_shared<AlPreguntar>(base, [caja] { QTest::keyClick(caja, Qt::Key_Return); }));
    answers().answerMessage(vbOK).text("En este momento esta Generando una venta");
    answers().answerMessage(vbOK).text("No se ha estableido una Base de Datos para sincronizar");
    QTest::keyClick(caja, Qt::Key_F12);
    EXPECT_ALL_ANSWERED();
    EXPECT_EQ(doc->Botones()->IdRS.toText(), "Q1");
}

// F10 makes a ticket and says so: the question to print it names a ticket, not an invoice.
TEST_F(VentanaCotizacionTest, ATicketMadeFromAQuotationIsAnnouncedAsATicket) {
    db().raw().exec("INSERT INTO itemssalidas (IdSalida, DocRelacionado, CodProducto, Cant, ValorUnit, DtoDir, Iva, Orden) VALUES "
                    "('Q2-1', 'Q2', 'SER001', 1, 1000, 0, 0, 1)");
    ASSERT_TRUE(CargarFormulario("P0305", "03.1.11"));
    auto w = ClassFactory::create<QWidget>(app.FormLoad->FormPrg);
    auto* doc = dynamic_cast<documents::frmDocumentosES*>(w.get());
    ASSERT_TRUE(doc);
    QLineEdit* caja = doc->TxtNumeroCT();
    ASSERT_TRUE(caja);
    test::TeclearCampo(*caja, QStringLiteral("42"));
    QTest::keyClick(caja, Qt::Key_Return);
    ASSERT_EQ(doc->Botones()->IdRS.toText(), "Q2");
    answers().answerMessage(vbNo).title("Imprimir Tiquete").text(QString::fromUtf8("Se ha generado un nuevo Tiquete\r\n¿Desea imprimirlo?"));
    QTest::keyClick(caja, Qt::Key_F10);
    EXPECT_ALL_ANSWERED();
    EXPECT_EQ(db().raw().scalar("SELECT os.TipoDocumento FROM documentossalida ct JOIN documentossalida os ON os.IdDocSal = ct.IdDocOS "
                                "WHERE ct.IdDocSal = 'Q2'"),
              "TV");
}

// For another user the panel opens no exchange connection at loading; a window on the quotations
// view shows it at its first activation all the same, a quotations window of the menu too.
TEST_F(VentanaCotizacionTest, ForOthersThePanelOpensNothingAndShowsOnTheQuotationsView) {
    Sesion().grupoUsuario = QStringLiteral("ADMINISTRADOR VENTAS");
    Sesion().sincroAbierta = true;
    for (const char* codigo : {"P0305", "C0303"}) {
        SCOPED_TRACE(codigo);
        ASSERT_TRUE(CargarFormulario(codigo, "03.1.11"));
        auto w = ClassFactory::create<QWidget>(app.FormLoad->FormPrg);
        auto* doc = dynamic_cast<documents::frmDocumentosES*>(w.get());
        ASSERT_TRUE(doc);
        ASSERT_TRUE(doc->FraGenerarOS());
        EXPECT_TRUE(doc->FraGenerarOS()->isHidden());
        EXPECT_EQ(doc->ConnOS(), nullptr);
        EXPECT_TRUE(Sesion().sincroAbierta);
        w->show();
        EXPECT_FALSE(doc->FraGenerarOS()->isHidden());
    }
}
