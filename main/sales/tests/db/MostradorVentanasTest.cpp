// The counter windows offscreen on a company database: the counter sale screen opened from its
// definition (salesperson, settings, module bar, layout as twips, the lists loaded once), a
// product by Enter, scanner and dropped photo, a new document and a line through the dialog,
// the resume offered at the next opening; the price checker's lookup.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QDeadlineTimer>
#include <QFocusEvent>
#include <QGroupBox>
#include <QHash>
#include <QDate>
#include <QLabel>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QPushButton>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QScreen>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QWindow>

#include "BarraEstado.h"
#include "ConfRs232.h"
#include "CuadroImagen.h"
#include "DocumentoMostrador.h"
#include "EnPantalla.h"
#include "EntradaCodigo.h"
#include "ExportacionHTML.h"
#include "FrmMenu.h"
#include "GeneralBDDatos.h"
#include "GeneralPRG.h"
#include "NumerosTecleados.h"
#include "PtyPair.h"
#include "ScriptedAnswers.h"
#include "SerialComm.h"
#include "SesionPrg.h"
#include "StatementObserver.h"
#include "TextosCortados.h"
#include "TsrCampo.h"
#include "TsrData.h"
#include "TsrParametros.h"
#include "TsrTwips.h"
#include "UserSettings.h"
#include "VbDate.h"
#include "VbFormat.h"
#include "VentanaDbSuite.h"
#include "cModulo.h"
#include "dlgAP.h"
#include "dlgParametros.h"
#include "dlgSeriales.h"
#include "frmDocEnt.h"
#include "frmVisor.h"

using namespace telvar;
using namespace telvar::sales;
using telvar::test::answers;

namespace {

// The search option boxes at their screen's lefts (the second one pushed right by a wider first
// caption), each wide and high enough for its caption, apart; the search button wide enough.
void OpcionesEnteras(const QWidget& w, int izqAgotados, int izqDestacados) {
    auto* agotados = w.findChild<QCheckBox*>(QStringLiteral("ChkOcultarAgotados"));
    auto* destacados = w.findChild<QCheckBox*>(QStringLiteral("ChkDestacados"));
    ASSERT_TRUE(agotados && destacados);
    EXPECT_EQ(agotados->x(), TsrTwips::toPixels(izqAgotados));
    EXPECT_GE(destacados->x(), TsrTwips::toPixels(izqDestacados));
    for (QCheckBox* c : {agotados, destacados}) {
        EXPECT_GE(c->width(), c->sizeHint().width()) << c->text().toStdString();
        EXPECT_GE(c->height(), c->sizeHint().height()) << c->text().toStdString();
    }
    EXPECT_LT(agotados->geometry().right(), destacados->x());
    // The search button beside the code box keeps its caption whole too.
    auto* buscar = w.findChild<QToolButton*>(QStringLiteral("cmdBuscar"));
    ASSERT_TRUE(buscar);
    EXPECT_GE(buscar->width(), buscar->sizeHint().width());
}

// What the window's repaints of the parts a change reached left on screen is what a whole
// painting of it shows.
void ComoPintadaEntera(QWidget& w) {
    QApplication::processEvents();
    const QImage pantalla = telvar::test::EnPantalla(w);
    EXPECT_EQ(pantalla, w.grab().toImage().convertToFormat(QImage::Format_RGB32));
}

} // namespace

class MostradorVentanas : public test::VentanaDbSuite<MostradorVentanas> {
protected:
    void SetUp() override {
        VentanaDbSuite::SetUp();
        if (IsSkipped() || HasFailure()) return;
        auto& raw = db().raw();
        for (const char* t : {"itemssalidas", "documentossalida", "itemsentradas", "documentosentrada", "documentos", "existencias"})
            raw.exec(QStringLiteral("DELETE FROM %1").arg(QLatin1String(t)));
        raw.exec("INSERT INTO existencias (Puesto, Mes, CodProducto, EntPAP, SalPAP) VALUES (1, '2001', 'GEN001', 9, 2)");
        Sesion().fechaProg = VbDate::fromQDate(QDate(2026, 3, 10));
        Sesion().puesto = 1;
        Sesion().usuario = QStringLiteral("1000000005");  // the login is a salesperson code
        Sesion().rutaFotos = fotos.path();
        UserSettings::setStoreFolder(ajustes.path());
        GeneralPRG::RegistrarBarraEstado(&barra);
        auto prms = std::make_shared<TsrParametros>();
        prms->Add(QStringLiteral("DISTINGUIR_NAL_IMP"), QStringLiteral("LOGICO"), QString(), Variant(), QString(), Variant(0));
        prms->Add(QStringLiteral("MaxDesNal"), QStringLiteral("NUMERO"), QString(), Variant(), QString(), Variant(0.1));
        prms->Add(QStringLiteral("MaxDesImp"), QStringLiteral("NUMERO"), QString(), Variant(), QString(), Variant(0.2));
        app.setParametrosAPP(prms);
        Sesion().dialogoParametros = [this](TsrParametros& p) {
            respuestas(p);
            return true;
        };
    }
    void TearDown() override {
        Sesion().dialogoParametros = {};
        GeneralPRG::RegistrarBarraEstado(nullptr);
        UserSettings::setStoreFolder(QString());
        VentanaDbSuite::TearDown();
    }
    void Preparar(const char* codigo = "C0320", const char* tipo = "CT") {
        auto f = std::make_shared<appdef::cFormulario>();
        f->CodForm = QString::fromLatin1(codigo);
        f->Titulo = QStringLiteral("Venta de mostrador");
        f->SeccionM().PermitirADD = f->SeccionM().PermitirEDIT = true;
        f->SeccionD().PermitirADD = f->SeccionD().PermitirDELETE = true;
        f->prmts = std::make_shared<TsrParametros>();
        f->prmts->Add(QStringLiteral("TipoDocumento"), QStringLiteral("TEXTO"), QString(), Variant(), QString(), Variant(QString::fromLatin1(tipo)));
        app.FormLoad = f;
    }
    BarraEstado barra{4};
    QTemporaryDir fotos, ajustes;
    std::function<void(TsrParametros&)> respuestas = [](TsrParametros&) {};
};

TEST_F(MostradorVentanas, CounterScreenOpensLooksUpAndBuildsADocument) {
    Preparar();
    frmDocEnt w;
    ASSERT_FALSE(w.Cancelado);
    EXPECT_FALSE(w.Bloqueado);
    EXPECT_EQ(w.TipoDoc, "CT");
    EXPECT_EQ(w.windowTitle(), "Venta de mostrador Vendedor: VENDEDOR PRINCIPAL");
    ASSERT_EQ(w.BarraH1()->Count(), 3);
    EXPECT_EQ(w.BarraH1()->Opcion(1).ID, "BHNUEVO");
    EXPECT_EQ(w.BarraH1()->Opcion(3).ID, "BHIMPRIMIR");
    EXPECT_EQ(w.ListaPrecio, 1);
    EXPECT_EQ(w.FormulaCF, "ClaveCif(PrecioVenta01, PrecioVenta02, PrecioVenta03, 0, 0, 0)");
    // First use: serial search clear, sold-out products hidden.
    EXPECT_FALSE(w.BusquedaSerial()->isChecked());
    EXPECT_TRUE(w.txtCodigo()->isEnabled());
    OpcionesEnteras(w, 3000, 4800);
    // The thumbnail canvas: hidden in the right panel, one thumbnail in size.
    ASSERT_TRUE(w.PicMini());
    EXPECT_EQ(w.PicMini()->parentWidget()->objectName(), "PicDer");
    EXPECT_TRUE(w.PicMini()->isHidden());
    EXPECT_EQ(w.PicMini()->size(), QSize(w.AnchoMini, w.AltoMini));

    // The layout as twips, and the lists loaded once whatever the resizes.
    w.resize(TsrTwips::toPixels(15000), TsrTwips::toPixels(9000));
    // The catalogue holds the product in stock; its thumbnail folder is not made.
    answers().answerMessage(vbNo).textContains("No existe el directorio para fotos en miniatura");
    w.show();
    QApplication::processEvents();
    QApplication::processEvents();
    EXPECT_ALL_ANSWERED();
    EXPECT_TRUE(w.RsCatalogo);
    const DisposicionDocEnt& d = w.Disposicion();
    EXPECT_EQ(d.Caja("PicDer").l, 30);
    EXPECT_EQ(d.Caja("PicDer").a, 15000 - 30);
    EXPECT_EQ(d.Caja("fraFotos").a, int(std::nearbyint(d.Caja("fraFotos").h * 1.2)));
    EXPECT_EQ(d.Caja("fraFotos").l + d.Caja("fraFotos").a, d.Caja("PicDer").a - 60);
    EXPECT_EQ(d.Caja("FraMciaDisp").a, d.Caja("FraDescrip").a);
    EXPECT_EQ(d.PosImg[5][2], d.Caja("fraFotos").a - 120);
    EXPECT_FALSE(w.FirstResize);
    EXPECT_EQ(barra.TextoPanel(1), "Carga completa...");
    barra.TextoPanel(1, QString());
    w.resize(TsrTwips::toPixels(12000), TsrTwips::toPixels(8000));
    w.VerCD_Click();
    QApplication::processEvents();
    EXPECT_TRUE(barra.TextoPanel(1).isEmpty());  // no second loading
    EXPECT_EQ(w.Disposicion().Caja("PicDer").l, w.Disposicion().Caja("PicIzq").a + 30);
    EXPECT_EQ(w.VerCD()->text(), "<<");
    // The catalogue's export button lies inside its strip, clear of the bar.
    auto* cmdAM = w.findChild<QToolButton*>(QStringLiteral("CmdAM"));
    ASSERT_TRUE(cmdAM);
    EXPECT_TRUE(QRect(QPoint(), cmdAM->parentWidget()->size()).contains(cmdAM->geometry()));
    EXPECT_FALSE(cmdAM->geometry().intersects(w.TsrDataCD()->geometry()));

    // A product by its maker's code, typed in small letters.
    w.txtCodigo()->setFocus();
    w.txtCodigo()->clear();
    QTest::keyClicks(w.txtCodigo(), "7700000000017");
    QTest::keyClick(w.txtCodigo(), Qt::Key_Return);
    EXPECT_EQ(w.txtCodigo()->text(), "GEN001");
    EXPECT_EQ(w.LblNombreProd()->text(), "JABON EN BARRA");
    EXPECT_EQ(w.LblDet(2)->text(), VbFormat::format(Variant(7.0), "Standard"));
    EXPECT_EQ(w.LblDet(4)->text(), "053003000");
    // Nothing of the screen is cut, the stock list's titles included.
    for (const QString& t : test::textosCortados(&w)) ADD_FAILURE() << "cut: " << t.toStdString();
    // The stock list shows the product looked up, and then the next one's rows, none of the last.
    auto* existencias = w.findChild<QTableView*>(QStringLiteral("DGprod"));
    ASSERT_TRUE(existencias);
    const auto filas = [&] {
        QStringList f;
        const QAbstractItemModel* m = existencias->model();
        for (int r = 0; r < m->rowCount(); ++r) f << m->index(r, 0).data().toString() + u':' + m->index(r, 1).data().toString();
        return f;
    };
    EXPECT_EQ(filas(), QStringList{"Puesto Principal:7,0"});
    // A dropped photo file names its product.
    w.SoltarEnCodigo(QString(), {fotos.filePath("PAP001-2.jpg")}, false);
    EXPECT_EQ(w.LblNombreProd()->text(), "CUADERNO COSIDO");
    EXPECT_EQ(filas(), QStringList());
    ComoPintadaEntera(w);
    EXPECT_EQ(existencias->model()->headerData(1, Qt::Horizontal).toString(), "Existencia");

    // No document yet: F3 and F2 say so, and what to press first.
    for (int tecla : {Qt::Key_F3, Qt::Key_F2}) {
        answers().answerMessage(vbOK).text(QString::fromUtf8("No tiene un documento activo\r\nPulse \"Nuevo\" para empezar uno, o "
                                                             "\"Editar\" para abrir uno guardado, y luego agregue los artículos."));
        QTest::keyClick(w.txtCodigo(), Qt::Key(tecla));
        EXPECT_ALL_ANSWERED();
    }

    // A new quotation for the general customer, then a line at the proposed price.
    respuestas = [](TsrParametros& p) { p.Item("CodigoCliente").setValor(Variant(QStringLiteral("222222222222"))); };
    w.BarraH1_Click("BHNUEVO");
    const QString id = w.Documento().IdDocumento;
    ASSERT_FALSE(id.isEmpty());
    EXPECT_TRUE(w.LblEnc(0)->text().startsWith("CT # "));
    // More than the stock (none of this product): the counter says so at the line and quotes it
    // when the user goes on.
    respuestas = [](TsrParametros& p) { p.Item("Cant").setValor(Variant(2)); };
    answers().answerMessage(vbYes).title("Existencia insuficiente").textContains("La cantidad solicitada es: 2");
    w.ManejarTecla(114, 0);
    EXPECT_ALL_ANSWERED();
    EXPECT_EQ(db().raw().scalar("SELECT CONCAT(CodProducto, '|', Cant, '|', ValorUnit) FROM itemssalidas"), "PAP001|2.00|5500.0000");
    EXPECT_EQ(w.LblEnc(3)->text(), VbFormat::format(Variant(Currency::fromInt(11000)), "Currency"));
    // The items navigator shows the line added.
    EXPECT_EQ(w.LblItems(1)->text(), VbFormat::format(Variant(2.0), "Standard"));
    EXPECT_FALSE(w.LblItems(2)->text().isEmpty());
    EXPECT_TRUE(w.LblItems(3)->text().contains("11.000")) << w.LblItems(3)->text().toStdString();
    ComoPintadaEntera(w);
    // Going back at that question writes nothing.
    respuestas = [](TsrParametros& p) { p.Item("Cant").setValor(Variant(50)); };
    answers().answerMessage(vbNo).title("Existencia insuficiente").textContains("La cantidad solicitada es: 50");
    w.ManejarTecla(114, 0);
    EXPECT_ALL_ANSWERED();
    EXPECT_EQ(db().raw().scalar("SELECT COUNT(*) FROM itemssalidas"), "1");
    // Below the minimum: refused with both messages, nothing written.
    respuestas = [](TsrParametros& p) { p.Item("DtoDir").setValor(Variant(0.5)); };
    answers().answerMessage(vbOK).textContains("El precio mínimo es: ");
    answers().answerMessage(vbOK).textContains("El precio mínimo es: ");
    w.ManejarTecla(114, 0);
    EXPECT_ALL_ANSWERED();
    EXPECT_EQ(db().raw().scalar("SELECT COUNT(*) FROM itemssalidas"), "1");

    // The next opening offers the document again.
    Preparar();
    answers().answerMessage(vbYes).textContains("¿Desea continuar el documento anterior: CT # ");
    frmDocEnt otra;
    EXPECT_ALL_ANSWERED();
    EXPECT_EQ(otra.Documento().IdDocumento, id);
    EXPECT_EQ(otra.LblEnc(3)->text(), VbFormat::format(Variant(Currency::fromInt(11000)), "Currency"));
}

// A customer's return (an entry type) at the counter: its header has no salesperson, and its
// document is made with its line, listed by "Editar" and resumed at the next opening all the same.
TEST_F(MostradorVentanas, AnEntryTypeMakesListsAndResumesItsDocument) {
    Preparar("C0320", "DC");
    frmDocEnt w;
    ASSERT_FALSE(w.Cancelado);
    ASSERT_FALSE(w.Bloqueado);
    EXPECT_EQ(w.Documento().Tablas.tablaDoc, "documentosentrada");
    answers().answerMessage(vbNo).textContains("No existe el directorio para fotos en miniatura");
    w.show();
    QApplication::processEvents();
    QApplication::processEvents();
    EXPECT_ALL_ANSWERED();
    respuestas = [](TsrParametros& p) { p.Item("CodigoCliente").setValor(Variant(QStringLiteral("222222222222"))); };
    w.BarraH1_Click("BHNUEVO");
    const QString id = w.Documento().IdDocumento;
    ASSERT_FALSE(id.isEmpty()) << barra.TextoPanel(1).toStdString();
    EXPECT_TRUE(w.LblEnc(0)->text().startsWith("DC # ")) << w.LblEnc(0)->text().toStdString();
    w.txtCodigo()->setFocus();
    w.txtCodigo()->clear();
    QTest::keyClicks(w.txtCodigo(), "GEN001");
    QTest::keyClick(w.txtCodigo(), Qt::Key_Return);
    respuestas = [](TsrParametros& p) { p.Item("Cant").setValor(Variant(2)); };
    w.ManejarTecla(114, 0);
    EXPECT_ALL_ANSWERED();
    auto& raw = db().raw();
    EXPECT_EQ(raw.scalar("SELECT CONCAT_WS('|', d.TipoDocumento, d.Estado, i.CodProducto, i.Cant) FROM documentosentrada d "
                         "JOIN itemsentradas i ON i.DocRelacionado = d.IdDocEnt WHERE d.IdDocEnt = '" + id + "'"),
              "DC|PROCESO|GEN001|2.00");
    const QString total = w.LblEnc(3)->text();

    // "Editar" lists it; picked, it is the open document again.
    answers().answerPick(0);
    w.BarraH1_Click("BHEDITAR");
    EXPECT_ALL_ANSWERED();
    const QList<Question> preguntas = answers().asked();
    ASSERT_FALSE(preguntas.isEmpty());
    ASSERT_EQ(preguntas.last().kind, Question::Kind::Pick);
    ASSERT_EQ(preguntas.last().rows.size(), 1);
    EXPECT_EQ(preguntas.last().rows[0].value(0), id);
    EXPECT_EQ(w.Documento().IdDocumento, id);
    EXPECT_EQ(w.LblEnc(3)->text(), total);

    // The next opening offers it again, with its line.
    Preparar("C0320", "DC");
    answers().answerMessage(vbYes).textContains("¿Desea continuar el documento anterior: DC # ");
    frmDocEnt otra;
    EXPECT_ALL_ANSWERED();
    EXPECT_EQ(otra.Documento().IdDocumento, id);
    ASSERT_TRUE(otra.Documento().RsItems);
    EXPECT_EQ(otra.Documento().RsItems->RecordCount(), 1);
    EXPECT_EQ(otra.LblEnc(3)->text(), total);
}

// Once the window is on screen its first quotation and line send what the next ones send: the
// one-time reads and the first numbers' take were done before the first key.
TEST_F(MostradorVentanas, TheFirstQuotationSendsWhatTheNextOneSends) {
    Preparar();
    frmDocEnt w;
    ASSERT_FALSE(w.Cancelado);
    answers().answerMessage(vbNo).textContains("No existe el directorio para fotos en miniatura");
    w.show();
    QApplication::processEvents();
    QApplication::processEvents();
    EXPECT_ALL_ANSWERED();
    const auto cotizacion = [&] {
        QStringList enviadas;
        // Each statement's opening, its numbers and keys aside.
        ado::setStatementObserver([&](const ado::Connection&, const QString& sql) {
            enviadas << sql.left(60).replace(QRegularExpression(QStringLiteral("[0-9]+")), QStringLiteral("#"));
        });
        const auto quitar = qScopeGuard([] { ado::setStatementObserver({}); });
        respuestas = [](TsrParametros& p) { p.Item("CodigoCliente").setValor(Variant(QStringLiteral("222222222222"))); };
        w.BarraH1_Click("BHNUEVO");
        w.txtCodigo()->setFocus();
        w.txtCodigo()->clear();
        QTest::keyClicks(w.txtCodigo(), "GEN001");
        QTest::keyClick(w.txtCodigo(), Qt::Key_Return);
        respuestas = [](TsrParametros& p) { p.Item("Cant").setValor(Variant(1)); };
        w.ManejarTecla(114, 0);
        return enviadas;
    };
    const QStringList primera = cotizacion();
    const QString id = w.Documento().IdDocumento;
    const QStringList segunda = cotizacion();
    ASSERT_NE(w.Documento().IdDocumento, id);
    EXPECT_EQ(db().raw().scalar("SELECT COUNT(*) FROM itemssalidas WHERE CodProducto = 'GEN001'"), "2");
    EXPECT_EQ(primera, segunda);
}

// Quantities typed key by key into the counter's line dialog: each line stored with the quantity
// typed, or refused by the dialog's field, which keeps the focus, with nothing stored. The total shown is the one the
// quotation's header keeps and its invoice carries, VAT included (GEN001 pays 19 %, PAP001 none).
TEST_F(MostradorVentanas, TheCounterStoresTheQuantitiesTypedAndShowsTheTotalWithItsVat) {
    Preparar();
    frmDocEnt w;
    respuestas = [](TsrParametros& p) { p.Item("CodigoCliente").setValor(Variant(QStringLiteral("222222222222"))); };
    w.BarraH1_Click("BHNUEVO");
    const QString id = w.Documento().IdDocumento;
    ASSERT_FALSE(id.isEmpty());
    QString tecleo;
    Sesion().dialogoParametros = [&tecleo](TsrParametros& p) {
        dataforms::dlgParametros d;
        d.Parametros = &p;
        d.show();
        QLineEdit* cant = d.txtCampo(0)->txtCampo();
        cant->selectAll();
        QTest::keyClicks(cant, tecleo);
        d.OKButton()->click();
        return d.Ok;
    };
    auto& raw = db().raw();
    w.txtCodigo()->setText("PAP001");
    for (const auto& k : test::kNumerosTecleados) {
        SCOPED_TRACE(k.texto);
        tecleo = QString::fromUtf8(k.texto);
        const QString antes = raw.scalar("SELECT COUNT(*) FROM itemssalidas");
        if (!k.valor) answers().answerMessage(vbOK).text(QStringLiteral("En este campo debe digitar un Número"));
        // None of this product in stock: the counter asks before quoting more than nothing.
        else if (QString::fromUtf8(k.valor).toDouble() > 0) answers().answerMessage(vbYes).title("Existencia insuficiente");
        w.ManejarTecla(114, 0);
        EXPECT_ALL_ANSWERED();
        if (k.valor) EXPECT_EQ(raw.scalar("SELECT Cant + 0e0 FROM itemssalidas ORDER BY Orden DESC LIMIT 1"), k.valor);
        else EXPECT_EQ(raw.scalar("SELECT COUNT(*) FROM itemssalidas"), antes);
    }
    raw.exec("DELETE FROM itemssalidas WHERE CodProducto = 'PAP001'");
    w.txtCodigo()->setText("GEN001");
    tecleo = QStringLiteral("2");
    w.ManejarTecla(114, 0);
    EXPECT_EQ(raw.scalar("SELECT CONCAT_WS('|', SubTotal + 0e0, IVA + 0e0, TotalDoc + 0e0) FROM documentossalida WHERE IdDocSal = '" + id +
                         "'"),
              "7000|1330|8330");
    EXPECT_EQ(w.LblEnc(3)->text(), VbFormat::format(Variant(Currency::fromInt(8330)), "Currency"));
    EXPECT_TRUE(w.LblEnc(3)->toolTip().contains(VbFormat::format(Variant(Currency::fromInt(1330)), "Currency")));

    // The month closed while the window stays open: the next "Nuevo" is refused after its
    // dialog, with the closed month's message, and writes nothing; the one after that is
    // refused before its dialog.
    const QString mes = "WHERE IdMes = '" + raw.scalar("SELECT Mes FROM documentossalida WHERE IdDocSal = '" + id + "'") + "'";
    ASSERT_EQ(raw.scalar("SELECT Estado FROM meses " + mes), "A");
    raw.exec("UPDATE meses SET Estado = 'C' " + mes);
    const auto abrir = qScopeGuard([&] { raw.exec("UPDATE meses SET Estado = 'A' " + mes); });
    int dialogos = 0;
    Sesion().dialogoParametros = [&](TsrParametros& p) {
        ++dialogos;
        p.Item("CodigoCliente").setValor(Variant(QStringLiteral("222222222222")));
        return true;
    };
    const QString documentos = raw.scalar("SELECT COUNT(*) FROM documentos");
    for (int vez : {1, 2}) {
        SCOPED_TRACE(vez);
        answers().answerMessage(vbOK).textContains(
            QStringLiteral("Este mes está cerrado, no es posible crear nuevos documentos con esta fecha.\r\n"));
        w.BarraH1_Click("BHNUEVO");
        EXPECT_ALL_ANSWERED();
        EXPECT_EQ(dialogos, 1);
        EXPECT_EQ(w.Documento().IdDocumento, id);
        EXPECT_EQ(raw.scalar("SELECT COUNT(*) FROM documentossalida"), "1");
        EXPECT_EQ(raw.scalar("SELECT COUNT(*) FROM documentos"), documentos);
    }
    // A window opened on the closed month refuses its first "Nuevo" before the dialog too.
    Preparar();
    answers().answerMessage(vbNo).textContains("¿Desea continuar el documento anterior: CT # ");
    frmDocEnt otra;
    EXPECT_ALL_ANSWERED();
    answers().answerMessage(vbOK).textContains(
        QStringLiteral("Este mes está cerrado, no es posible crear nuevos documentos con esta fecha.\r\n"));
    otra.BarraH1_Click("BHNUEVO");
    EXPECT_ALL_ANSWERED();
    EXPECT_EQ(dialogos, 1);
    EXPECT_EQ(raw.scalar("SELECT COUNT(*) FROM documentos"), documentos);
}

// A code longer than any code the counter looks up, typed or read by the scanner, is refused in
// the program's words naming the field, before the server sees it; nothing is written.
TEST_F(MostradorVentanas, ACodeLongerThanItsFieldIsRefusedBeforeTheServer) {
    Preparar();
    frmDocEnt w;
    respuestas = [](TsrParametros& p) {
        if (TsrParametro* c = p.Buscar(QStringLiteral("CodigoCliente"))) c->setValor(Variant(QStringLiteral("222222222222")));
        if (TsrParametro* c = p.Buscar(QStringLiteral("Cant"))) c->setValor(Variant(QStringLiteral("1")));
    };
    w.BarraH1_Click("BHNUEVO");
    ASSERT_FALSE(w.Documento().IdDocumento.isEmpty());
    const QString largo = QString(QStringLiteral("1234567890")).repeated(1000);
    w.txtCodigo()->setFocus();
    w.txtCodigo()->setText(largo);
    const QString dice = QString::fromUtf8("El Código tiene 10000 caracteres: ningún código de producto, código de barras o serial "
                                           "tiene más de 60.\r\nRevise lo digitado o lo que leyó el escáner.");
    // Enter looks it up; F3 looks it up before it adds the line.
    answers().answerMessage(vbOK).text(dice);
    QTest::keyClick(w.txtCodigo(), Qt::Key_Return);
    EXPECT_ALL_ANSWERED();
    answers().answerMessage(vbOK).text(dice);
    w.ManejarTecla(114, 0);
    EXPECT_ALL_ANSWERED();
    EXPECT_EQ(db().raw().scalar("SELECT COUNT(*) FROM itemssalidas"), "0");
    // A code as long as a serial is still looked up.
    QString serial = QString(QStringLiteral("S")).repeated(60);
    EXPECT_FALSE(w.EstaEnLista(serial));
    EXPECT_ALL_ANSWERED();
}

// F3 adds the product at the price and against the stock the lookup just showed the cashier; the
// next F3 reads the product again, and takes the price and stock the server has then.
TEST_F(MostradorVentanas, F3TakesThePriceShownAndTheNextF3ReadsItAgain) {
    Preparar();
    frmDocEnt w;
    respuestas = [](TsrParametros& p) {
        if (TsrParametro* c = p.Buscar(QStringLiteral("CodigoCliente"))) c->setValor(Variant(QStringLiteral("222222222222")));
        if (TsrParametro* c = p.Buscar(QStringLiteral("Cant"))) c->setValor(Variant(QStringLiteral("1")));
    };
    w.BarraH1_Click("BHNUEVO");
    const QString id = w.Documento().IdDocumento;
    ASSERT_FALSE(id.isEmpty());
    auto& raw = db().raw();
    // The starter's prices come back for the other tests.
    const QString antes = raw.scalar("SELECT CONCAT('PrecioVenta01 = ', PrecioVenta01, ', PrecioVenta02 = ', PrecioVenta02, "
                                     "', PrecioVenta03 = ', PrecioVenta03, ', PrecioVenta04 = ', PrecioVenta04, ', PrecioVenta05 = ', "
                                     "PrecioVenta05) FROM preciob WHERE CodProducto = 'GEN001'");
    ASSERT_FALSE(antes.isEmpty());
    const auto volver = qScopeGuard([&] { raw.exec("UPDATE preciob SET " + antes + " WHERE CodProducto = 'GEN001'"); });
    const auto precio = [&](int v) {
        raw.exec(QStringLiteral("UPDATE preciob SET PrecioVenta01 = %1, PrecioVenta02 = %1, PrecioVenta03 = %1, PrecioVenta04 = %1, "
                                "PrecioVenta05 = %1 WHERE CodProducto = 'GEN001'")
                     .arg(v));
    };
    precio(4000);
    QString codigo = QStringLiteral("GEN001");
    w.txtCodigo()->setText(codigo);
    ASSERT_TRUE(w.EstaEnLista(codigo));
    EXPECT_EQ(w.LblDet(3)->text(), VbFormat::format(Variant(Currency::fromInt(4000)), "Currency"));
    EXPECT_EQ(w.LblDet(2)->text(), VbFormat::format(Variant(7.0), "Standard"));
    precio(4100);
    raw.exec("UPDATE existencias SET SalPAP = EntPAP WHERE CodProducto = 'GEN001'");
    w.ManejarTecla(114, 0);
    EXPECT_ALL_ANSWERED();
    answers().answerMessage(vbYes).title("Existencia insuficiente").textContains("La cantidad solicitada es: 1");
    w.ManejarTecla(114, 0);
    EXPECT_ALL_ANSWERED();
    EXPECT_EQ(raw.scalar("SELECT GROUP_CONCAT(ValorUnit + 0e0 ORDER BY Orden) FROM itemssalidas WHERE DocRelacionado = '" + id + "'"),
              "4000,4100");
    EXPECT_EQ(w.LblDet(3)->text(), VbFormat::format(Variant(Currency::fromInt(4100)), "Currency"));
}

// Away from scale 1 each caption and frame is scaled once, however the frames nest.
TEST_F(MostradorVentanas, ScaledScreenScalesEachFontOnce) {
    Preparar();
    QHash<QString, qreal> base;
    {
        frmDocEnt w;
        ASSERT_FALSE(w.Cancelado);
        for (QWidget* c : w.findChildren<QWidget*>())
            if (qobject_cast<QLabel*>(c) || qobject_cast<QGroupBox*>(c)) base.insert(c->objectName(), c->font().pointSizeF());
    }
    shell::FrmMenu::EscalaX = shell::FrmMenu::EscalaY = 1.5;
    const auto restaurar = qScopeGuard([] { shell::FrmMenu::EscalaX = shell::FrmMenu::EscalaY = 1; });
    frmDocEnt w;
    ASSERT_FALSE(w.Cancelado);
    for (const char* n : {"FraDetalles", "FraDet(0)", "LblDet(0)", "FraDescrip", "LblNombreProd", "FraEnc(1)", "LblEnc(1)", "FraItems(2)", "LblItems(2)"}) {
        auto* c = w.findChild<QWidget*>(QString::fromLatin1(n));
        ASSERT_TRUE(c) << n;
        EXPECT_DOUBLE_EQ(c->font().pointSizeF(), base.value(QString::fromLatin1(n)) * 1.5) << n;
    }
    // The module bar's options stand at most 600 twips high, scaled too.
    ASSERT_TRUE(w.BarraH1()->Boton(1));
    EXPECT_EQ(w.BarraH1()->Boton(1)->maximumHeight(), TsrTwips::toPixels(900));
}

// The online screen: the counter screen with its stock check, the minimum on a change, no
// serials, and the document resumed on a later day from its own record.
TEST_F(MostradorVentanas, OnlineScreenChecksStockAndResumesOnALaterDay) {
    Preparar("C0321");
    frmVentaEL w;
    ASSERT_FALSE(w.Cancelado);
    EXPECT_EQ(w.objectName(), "frmVentaEL");
    EXPECT_TRUE(w.BusquedaSerial()->isHidden());
    EXPECT_EQ(w.VistaExisGlbCD, "03ExistenciasGlbVentasCD");  // no views-table row: the default name
    OpcionesEnteras(w, 2280, 4200);
    // A larger font reaching the window later (the main window's) keeps them whole.
    QFont mayor = w.font();
    mayor.setPointSize(mayor.pointSize() + 5);
    w.setFont(mayor);
    OpcionesEnteras(w, 2280, 4200);
    // Without an exporter the lines bar's export says it is not available.
    ExportacionHTML::Instalar({});
    answers().answerMessage(vbOK).textContains("clsHtml");
    w.ExportarLineas();
    EXPECT_ALL_ANSWERED();
    std::vector<ExportacionHTML> exportadas;
    ExportacionHTML::Instalar([&](const ExportacionHTML& e) { exportadas.push_back(e); });
    const auto sinExportador = qScopeGuard([] { ExportacionHTML::Instalar({}); });
    w.ExportarLineas();  // no document: no rows
    ASSERT_EQ(exportadas.size(), 1u);
    ASSERT_TRUE(exportadas[0].rs);
    EXPECT_EQ(exportadas[0].rs->RecordCount(), 0);
    respuestas = [](TsrParametros& p) {
        EXPECT_EQ(p.Item("Bodega").Valor().toText(), "1");
        p.Item("CodigoCliente").setValor(Variant(QStringLiteral("222222222222")));
    };
    w.BarraH1_Click("BHNUEVO");
    const QString id = w.Documento().IdDocumento;
    ASSERT_FALSE(id.isEmpty());

    // 7 in stock here and in all: 12 is asked again; a text that is no number by the regional
    // pattern is told and changes nothing ("1.5" is no 15 nor 1,5).
    w.txtCodigo()->setText("GEN001");
    for (const char* texto : {"DOCE", "1.5"}) {
        respuestas = [texto](TsrParametros& p) { p.Item("Cant").setValor(Variant(QString::fromLatin1(texto))); };
        answers().answerMessage(vbOK).text(QStringLiteral("El valor << %1 >> del campo Cant no es un numero valido").arg(texto));
        w.ManejarTecla(114, 0);
        EXPECT_ALL_ANSWERED();
    }
    EXPECT_EQ(db().raw().scalar("SELECT COUNT(*) FROM itemssalidas"), "0");
    respuestas = [](TsrParametros& p) { p.Item("Cant").setValor(Variant(QStringLiteral("12"))); };
    answers().answerInput("9").title("Digite la cantidad que desea vender");
    answers().answerInput("5");
    w.ManejarTecla(114, 0);
    EXPECT_ALL_ANSWERED();
    EXPECT_EQ(db().raw().scalar("SELECT CONCAT(CodProducto, '|', Cant) FROM itemssalidas"), "GEN001|5.00");
    // A product with no stock anywhere.
    db().raw().exec("UPDATE existencias SET SalPAP = 9");
    answers().answerMessage(vbOK).text("La existencia global es 0");
    w.ManejarTecla(114, 0);
    EXPECT_ALL_ANSWERED();
    // A change below the minimum is refused, with one message; lowering the quantity asks no stock.
    respuestas = [](TsrParametros& p) { p.Item("DtoDir").setValor(Variant(0.5)); };
    answers().answerMessage(vbOK).textContains("El precio mínimo es: ");
    w.ManejarTecla(113, 0);
    EXPECT_ALL_ANSWERED();
    respuestas = [](TsrParametros& p) { p.Item("Cant").setValor(Variant(QStringLiteral("2"))); };
    w.ManejarTecla(113, 0);
    EXPECT_EQ(db().raw().scalar("SELECT CONCAT(CodProducto, '|', Cant) FROM itemssalidas"), "GEN001|2.00");

    // "EXPORTAR" of the lines bar: the lines to the preset page, each with its product's first
    // photo; the counter screen's bar exports nothing.
    w.TsrData1()->Pulsar(6);
    ASSERT_EQ(exportadas.size(), 2u);
    const ExportacionHTML& e = exportadas[1];
    EXPECT_TRUE(e.predefinida);
    EXPECT_EQ(e.sufijo, "-1");
    EXPECT_EQ(e.ventana, &w);
    ASSERT_TRUE(e.rs);
    ASSERT_EQ(e.rs->RecordCount(), 1);
    QStringList campos;
    for (int i = 0; i < e.rs->Fields().Count(); ++i) campos << e.rs->Fields().Item(i).Name();
    EXPECT_EQ(campos, (QStringList{"Codigo", "Detalle", "Cant", "ValorUnit", "DtoDir", "Subtotal"}));
    EXPECT_EQ((*e.rs)[QStringLiteral("Codigo")].Value().toText(), "GEN001");
    EXPECT_TRUE((*e.rs)[QStringLiteral("Detalle")].Value().toText().startsWith("JABON EN BARRA "));

    // The next day the quotation is offered again, under the online screen's title.
    Sesion().fechaProg = Sesion().fechaProg + 1;
    Preparar("C0321");
    answers().answerMessage(vbYes).title("Venta en Linea").textContains("¿Desea continuar el documento anterior: CT # ");
    frmVentaEL otra;
    EXPECT_ALL_ANSWERED();
    EXPECT_EQ(otra.Documento().IdDocumento, id);
    // The counter screen keeps its own record: nothing to resume there.
    Preparar();
    frmDocEnt mostrador;
    EXPECT_TRUE(mostrador.Documento().IdDocumento.isEmpty());
    QString accion = QStringLiteral("EXPORTAR");
    bool ok = false;
    emit mostrador.TsrData1()->EjecutarAccion(accion, ok);
    EXPECT_EQ(exportadas.size(), 2u);
}

// The code box listens to the scanner while it has the focus: a frame on a pty pair, closed by its
// CR, reaches the lookup as it arrives; losing the focus closes the port.
TEST_F(MostradorVentanas, ScannerFramesThroughAPtyPair) {
    test::PtyPair pty;
    ASSERT_TRUE(pty.ok());
    SerialComm::setDevice(9, pty.slaveName());
    SerialComm puerto;
    puerto.setCommPort(9);
    telvar::ConfRs232().UsarScannerSerrial = true;
    telvar::ConfRs232().PrefijoScanner = QStringLiteral("##");
    QLineEdit caja;
    auto* e = new EntradaCodigo(&caja, [&] { return &puerto; });
    QStringList vistos;
    QObject::connect(e, &EntradaCodigo::Escaneado, [&](const QString& c) { vistos << c; });
    QFocusEvent entra(QEvent::FocusIn);
    QCoreApplication::sendEvent(&caja, &entra);
    ASSERT_TRUE(e->Escuchando());
    ASSERT_TRUE(puerto.portOpen());
    pty.send("##7700000000017\r");
    QDeadlineTimer limite(5000);
    while (vistos.isEmpty() && !limite.hasExpired()) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    EXPECT_EQ(vistos, QStringList{"7700000000017"});
    EXPECT_EQ(caja.text(), "7700000000017");
    EXPECT_EQ(barra.TextoPanel(1), "##7700000000017\r");
    QFocusEvent sale(QEvent::FocusOut);
    QCoreApplication::sendEvent(&caja, &sale);
    EXPECT_FALSE(e->Escuchando());
    EXPECT_FALSE(puerto.portOpen());
    telvar::ConfRs232() = telvar::DatosRs232{};
    SerialComm::setDevice(9, QString());
}

TEST_F(MostradorVentanas, PriceCheckerShowsPriceStockAndPacking) {
    db().raw().exec("UPDATE productos SET UndEmpaque = 12 WHERE IdProd = 'GEN001'");
    frmVisor v;
    ASSERT_TRUE(v.EstaEnLista(QStringLiteral("7700000000017")));
    EXPECT_EQ(v.txtCodigo()->text(), "GEN001");
    EXPECT_EQ(v.Lbl(0)->text(), "JABON EN BARRA");
    EXPECT_EQ(v.Lbl(2)->text(), VbFormat::format(Variant(Currency::fromInt(3500)), "Currency") + " (UND)");
    EXPECT_EQ(v.Lbl(1)->text(), VbFormat::format(Variant(7.0), "Standard") + " | 12");
    EXPECT_EQ(v.Lbl(3)->text(), "053003000");
    EXPECT_FALSE(v.EstaEnLista(QStringLiteral("NADA")));
}

// Ctrl+F5 hands the open document to the approval dialog; F10 shows the current line's serials.
// A sale's line shows three fields; an entry line a fourth, its import declaration, written back
// only when the user changed it. Fewer serials than units are told; a cancel does nothing.
TEST_F(MostradorVentanas, CtrlF5AndF10OpenTheDocumentsDialogs) {
    documents::dlgAP::Registrar();
    dlgSeriales::Registrar();
    auto& raw = db().raw();
    raw.exec("DELETE FROM seriales_entradas");
    raw.exec("DELETE FROM itemsentradas");
    raw.exec("DELETE FROM documentosentrada");
    raw.exec("INSERT INTO documentosentrada (IdDocEnt, TipoDocumento, NumeroDoc, Mes, Puesto) VALUES ('E1', 'FC', '1', '2603', 1)");
    raw.exec("INSERT INTO itemsentradas (IdEntrada, DocRelacionado, CodProducto, Cant, Orden) VALUES ('E1-1', 'E1', 'GEN001', 3, 1)");
    Preparar();
    frmDocEnt w;
    ASSERT_FALSE(w.Cancelado);
    QWidget* caja = w.txtCodigo();
    // Runs `pasos` on the modal dialog the next key opens; a key that opens none leaves it unrun.
    int abiertos = 0;
    const auto enDialogo = [&](std::function<void(QDialog&)> pasos) {
        QTimer::singleShot(0, [&abiertos, pasos] {
            if (auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
                ++abiertos;
                pasos(*d);
            }
        });
    };
    const auto cerrar = [](QDialog& d) { d.reject(); };

    // Nothing open: neither key opens anything.
    enDialogo(cerrar);
    QTest::keyClick(caja, Qt::Key_F5, Qt::ControlModifier);
    enDialogo(cerrar);
    QTest::keyClick(caja, Qt::Key_F10);
    QApplication::processEvents();
    EXPECT_EQ(abiertos, 0);

    respuestas = [](TsrParametros& p) { p.Item("CodigoCliente").setValor(Variant(QStringLiteral("222222222222"))); };
    w.BarraH1_Click("BHNUEVO");
    const QString id = w.Documento().IdDocumento;
    ASSERT_FALSE(id.isEmpty());
    QString tabla, llave, valor;
    enDialogo([&](QDialog& d) {
        tabla = d.property("TablaPrincipal").toString();
        llave = d.property("CampoLlave").toString();
        valor = d.property("VrCampoLlave").toString();
        d.accept();
    });
    QTest::keyClick(caja, Qt::Key_F5, Qt::ControlModifier);
    EXPECT_EQ(abiertos, 1);
    EXPECT_EQ(tabla + "|" + llave + "|" + valor, "documentossalida|IdDocSal|" + id);
    // Shift+Ctrl+F5 is not the approval key.
    enDialogo(cerrar);
    QTest::keyClick(caja, Qt::Key_F5, Qt::ControlModifier | Qt::ShiftModifier);
    QApplication::processEvents();
    EXPECT_EQ(abiertos, 1);
    // The dialog, kept from one document to the next, shows the one open now, not the last one.
    const auto aprobacion = [&] {
        QString visto;
        enDialogo([&](QDialog& d) {
            auto& ap = static_cast<documents::dlgAP&>(d);
            visto = d.property("VrCampoLlave").toString() + (ap.cmdAprobar()->isEnabled() ? " aprobar" : "") +
                    (ap.cmdDesaprobar()->isEnabled() ? " revertir" : "");
            d.accept();
        });
        QTest::keyClick(caja, Qt::Key_F5, Qt::ControlModifier);
        return visto;
    };
    raw.exec("UPDATE documentossalida SET Aprobado = -1 WHERE IdDocSal = '" + id + "'");
    EXPECT_EQ(aprobacion(), id + " revertir");
    w.BarraH1_Click("BHNUEVO");
    const QString otro = w.Documento().IdDocumento;
    ASSERT_NE(otro, id);
    // The header just written serves the dialog's first showing: nothing is read for it.
    int enviadas = 0;
    ado::setStatementObserver([&](const ado::Connection&, const QString&) { ++enviadas; });
    EXPECT_EQ(aprobacion(), otro + " aprobar");
    ado::setStatementObserver({});
    EXPECT_EQ(enviadas, 0);
    // Shown again, it is centred where Qt centres a dialog of its size, though dragged away
    // meanwhile; one the program placed stays where it was put.
    QList<QPoint> lugares;
    QPoint arrastrado;
    QSize tam;
    const auto mirar = [&](std::function<void(QDialog&)> luego) {
        enDialogo([&lugares, &tam, luego](QDialog& d) {
            lugares << d.pos();
            tam = d.size();
            luego(d);
            d.accept();
        });
        QTest::keyClick(caja, Qt::Key_F5, Qt::ControlModifier);
    };
    mirar([&](QDialog& d) {
        d.windowHandle()->setPosition(d.windowHandle()->position() + QPoint(40, 30));
        QApplication::processEvents();
        arrastrado = d.pos();
    });
    mirar([](QDialog& d) { d.move(15, 20); });
    mirar([](QDialog&) {});
    QDialog patron;
    patron.setFixedSize(tam);
    patron.show();
    ASSERT_EQ(lugares.size(), 3);
    EXPECT_NE(arrastrado, lugares[0]);
    EXPECT_EQ(lugares[0], patron.pos());
    EXPECT_EQ(lugares[1], patron.pos());
    EXPECT_EQ(lugares[2], QPoint(15, 20));
    // Esc rejects it and its button accepts it, each told as a dialog tells it.
    QStringList senales;
    const auto cerrarCon = [&](std::function<void(QDialog&)> como) {
        enDialogo([&senales, como](QDialog& d) {
            const QList<QMetaObject::Connection> c{
                QObject::connect(&d, &QDialog::accepted, [&senales] { senales << "aceptado"; }),
                QObject::connect(&d, &QDialog::rejected, [&senales] { senales << "rechazado"; }),
                QObject::connect(&d, &QDialog::finished, [&senales](int r) { senales << QString::number(r); })};
            como(d);
            senales << (d.isVisible() ? "visible" : "oculto");
            for (const auto& x : c) QObject::disconnect(x);
        });
        QTest::keyClick(caja, Qt::Key_F5, Qt::ControlModifier);
    };
    cerrarCon([](QDialog& d) { QTest::keyClick(&d, Qt::Key_Escape); });
    cerrarCon([](QDialog& d) { QTest::mouseClick(d.findChild<QPushButton*>(QString(), Qt::FindDirectChildrenOnly), Qt::LeftButton); });
    EXPECT_EQ(senales.join(u' '), "rechazado 0 oculto aceptado 1 oculto");

    // A sale's line: three locked fields; no serial for two units is told.
    w.txtCodigo()->setText(QStringLiteral("GEN001"));
    QTest::keyClick(caja, Qt::Key_Return);
    respuestas = [](TsrParametros& p) { p.Item("Cant").setValor(Variant(2)); };
    w.ManejarTecla(114, 0);
    ASSERT_EQ(raw.scalar("SELECT COUNT(*) FROM itemssalidas"), "1");
    QStringList campos;
    enDialogo([&](QDialog& d) {
        for (dataforms::TsrCampo* c : static_cast<dlgSeriales&>(d).Campos())
            if (c->isVisibleTo(&d)) campos << c->NombreCampo + (c->Locked() ? "*" : "");
        static_cast<dlgSeriales&>(d).OKButton_Click();
    });
    answers().answerMessage(vbOK).text("El total de seriales capturados [0] No concuerda con la cantidad digitada [2]");
    QTest::keyClick(caja, Qt::Key_F10);
    EXPECT_ALL_ANSWERED();
    EXPECT_EQ(campos.join(","), "IdSalida*,CodProducto*,Referencia*");

    // An entry line: its declaration is offered and written with two serials of three units.
    GeneralBD::TablasDoc entradas;
    ASSERT_TRUE(GeneralBD::TablasDocumento(QStringLiteral("FC"), entradas));
    w.Documento().Tablas = entradas;
    w.Documento().IdDocumento = QStringLiteral("E1");
    ASSERT_TRUE(w.Documento().AbrirItems());
    w.TsrData1()->setRecordSet(w.Documento().RsItems);
    const auto serialesEntrada = [&](const QString& declaracion, const QStringList& seriales, bool aceptar) {
        enDialogo([=, &campos](QDialog& d) {
            auto& s = static_cast<dlgSeriales&>(d);
            campos.clear();
            for (dataforms::TsrCampo* c : s.Campos())
                if (c->isVisibleTo(&d)) campos << c->NombreCampo + (c->Locked() ? "*" : "") + "=" + c->Texto().toText();
            s.Campos().back()->txtCampo()->setText(declaracion);
            for (const QString& serial : seriales) {
                s.txtSerial()->setText(serial);
                s.CmdMas_Click();
            }
            if (aceptar) s.OKButton_Click();
            else s.CancelButton_Click();
        });
        QTest::keyClick(caja, Qt::Key_F10);
    };
    const auto declaracion = [&] { return raw.scalar("SELECT IFNULL(DeclaracionImp, 'NULL') FROM itemsentradas WHERE IdEntrada = 'E1-1'"); };
    // Left empty: nothing written.
    answers().answerMessage(vbOK).text("El total de seriales capturados [0] No concuerda con la cantidad digitada [3]");
    serialesEntrada(QString(), {}, true);
    EXPECT_EQ(campos.join(","), "IdEntrada*=E1-1,CodProducto*=GEN001,Referencia*=" + w.LblDet(0)->text() + ",DeclaracionImp=");
    EXPECT_EQ(declaracion(), "NULL");
    answers().answerMessage(vbOK).text("El total de seriales capturados [2] No concuerda con la cantidad digitada [3]");
    serialesEntrada(QStringLiteral("DI-2026-0001"), {QStringLiteral("S-1"), QStringLiteral("S-2")}, true);
    EXPECT_ALL_ANSWERED();
    EXPECT_EQ(declaracion(), "DI-2026-0001");
    // The bar was read again: the next F10 shows the declaration written.
    answers().answerMessage(vbOK).textContains("El total de seriales capturados [2]");
    serialesEntrada(QStringLiteral("DI-2026-0001"), {}, true);
    EXPECT_TRUE(campos.contains("DeclaracionImp=DI-2026-0001"));
    // Cancelled: the third serial stays recorded, the declaration as it was, nothing told.
    serialesEntrada(QStringLiteral("DI-2026-0002"), {QStringLiteral("S-3")}, false);
    EXPECT_ALL_ANSWERED();
    EXPECT_EQ(declaracion(), "DI-2026-0001");
    EXPECT_EQ(raw.scalar("SELECT COUNT(*) FROM seriales_entradas WHERE IdEntrada = 'E1-1'"), "3");
    // A declaration the column cannot hold is refused with the message; the old one stays.
    answers().answerMessage(vbOK).text("No fué posibe acuralizar la Declaración de importacion");
    serialesEntrada(QString(40, u'X'), {}, true);
    EXPECT_ALL_ANSWERED();
    EXPECT_EQ(declaracion(), "DI-2026-0001");
}
