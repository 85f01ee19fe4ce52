// The road a user walks on the starter company, as Admin and through the menus: a purchase whose
// lines are typed in the grid and which is approved gives stock; a sales invoice of two articles
// entered in its item dialog is saved with its totals, approved, and posted from the day's
// interface; its voucher balances to the invoice total and the journal book prints it.
#include <gtest/gtest.h>

#include <QApplication>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest/QTest>

#include "CargaSesion.h"
#include "Campo.h"
#include "CompanyDbSuite.h"
#include "Contabilizacion.h"
#include "EntornoTsrADO.h"
#include "FrmMenu.h"
#include "GeneralPRG.h"
#include "GeneralPRGPermisos.h"
#include "InstalarReportes.h"
#include "Principal.h"
#include "ProgramFolder.h"
#include "RegistrarDocumentos.h"
#include "ReportesPrueba.h"
#include "Rejilla.h"
#include "RejillaEsp.h"
#include "ScriptedAnswers.h"
#include "SesionPrg.h"
#include "TsrADO.h"
#include "button/TsrButton.h"
#include "TsrFechaSesion.h"
#include "TsrImpresora.h"
#include "TsrParametros.h"
#include "TsrPrinterCOM.h"
#include "TsrSistemaArchivos.h"
#include "VbDate.h"
#include "VentanasContabilidad.h"
#include "VentanasDatos.h"
#include "VersionApp.h"
#include "cAplicacion.h"
#include "cContabilidad.h"
#include "cModulo.h"
#include "dlgAP.h"
#include "frmVistaPrev.h"
#include "frmDocumentosES.h"
#include "items/FrmItemsFV.h"

using namespace telvar;
using telvar::test::answers;

namespace {

class LedgerRoadTest : public test::CompanyDbSuite<LedgerRoadTest> {
protected:
    static void SetUpTestSuite() {
        CompanyDbSuite::SetUpTestSuite();
        carpeta_ = std::make_unique<QTemporaryDir>();
        ProgramFolder::setPath(carpeta_->path());
        TsrSistemaArchivos::setRutaApp(carpeta_->path());
        // The program's windows by name and the posting of a saved document, as at start-up.
        forms::VentanaDatos::Registrar();
        documents::RegistrarVentanasDocumentos();
        accounting::RegistrarVentanasContabilidad();
        accounting::RegistrarManejadoresContabilidad();
        documents::InstalarContabilizacion([](dbaccess::TsrADO& ed, ado::RecordsetPtr rs, const QString& grupo, bool mudo) {
            const auto r = accounting::ContabilizarDocumento(ed, std::move(rs), grupo, mudo);
            return documents::ResultadoContabilizacion{r.Ok, r.ErrorNum, r.ErrorDes, r.Motivo};
        });
    }
    static void TearDownTestSuite() {
        documents::InstalarContabilizacion({});
        CompanyDbSuite::TearDownTestSuite();
        carpeta_.reset();
    }

    void SetUp() override {
        CompanyDbSuite::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        principal = std::make_unique<shell::Principal>();
        principal->NuevaAplicacion();
        principal->resize(1280, 900);
        menu = new shell::FrmMenu;
        principal->MostrarHija(menu);
        GeneralPRG::RegistrarBarraEstado(principal->Barra());

        // What the sign-in leaves for Admin on the starter company.
        SesionPrg& s = Sesion();
        s.modoDepuracion = false;
        s.usuario = QStringLiteral("Admin");
        s.nivelUsuario = 5;
        const auto srv = test::serverInfo();
        ado::ConnectionPtr cn;
        ASSERT_TRUE(menu->fmED().AbrirCN(cn, dbaccess::MYSQL50, srv.host, db().name(), srv.user, srv.password,
                                         QString::number(srv.port)));
        s.fmED = &menu->fmED();
        s.objAplicacion->setEntornoDatos(std::make_shared<appdef::EntornoTsrADO>(menu->fmED()));
        auto p = s.objAplicacion->ParametrosAPP();
        for (const char* texto : {"MesAbierto", "NombrePuesto", "IdUsuario", "NombreUsuario", "ClaveUsuario", "ServerIP"})
            p->Add(QString::fromLatin1(texto), QStringLiteral("Texto"));
        for (const char* numero : {"CentroCostos", "Puesto", "Sucursal"}) p->Add(QString::fromLatin1(numero), QStringLiteral("Numero"));
        ASSERT_TRUE(shell::CargarVersionApp());
        s.tablaForms = shell::VersionApp().TablaForms;
        s.tablaReportes = shell::VersionApp().TablaReportes;
        s.tablaVistas = shell::VersionApp().TablaVistas;
        s.anioFiscal = QStringLiteral("2026");
        s.fechaProg = VbDate::dateSerial(2026, 3, 10);
        ASSERT_TRUE(shell::CargarParametros()) << answers().report().toStdString();
        menu->FS().setED(&menu->fmED());
        menu->FS().FechaSesion(QString(), s.fechaProg);
        s.mesACT = QStringLiteral("2603");
        menu->CrearMenu();
        ASSERT_GT(menu->CountM, 0);
        // A supervisor's answer to the special permissions: granted, except the offer to review
        // the sale prices of a purchase, which the user lets pass.
        GeneralPRG::InstalarAutorizar([](const QString& c, const QString&, int, const QString&, QString&, QString&,
                                         const QString&, QString&, TsrParametros*, ado::RecordsetPtr*) {
            return c != QStringLiteral("03_200");
        });
        // Every printer writes a PDF file.
        reports::InstalarReportesIniciales(carpeta_->filePath(QStringLiteral("Reportes")));
        impresoras = std::make_unique<reports::testing::ImpresorasPrueba>(salida.path());
        reportctl::RegistrarTsrPrinterCOM();
        ctl = std::make_unique<reportctl::TsrPrinterCOM>();
        reports::TsrImpresora::InstalarControl([this] { return ctl.get(); });
    }
    void TearDown() override {
        reports::TsrImpresora::InstalarControl(nullptr);
        GeneralPRG::InstalarAutorizar({});
        if (principal) principal->AreaMDI()->closeAllSubWindows();
        QApplication::processEvents();
        principal.reset();
        GeneralPRG::RegistrarBarraEstado(nullptr);
        Sesion().fmED = nullptr;
        Sesion().usuario.clear();
    }

    // A click on the menu item of that caption; the window it opened.
    QWidget* Abrir(const QString& titulo) {
        for (int k = 1; k <= menu->CountM; ++k) {
            shell::cModulo* panel = menu->ModuloN(k);
            for (int i = 1; i <= panel->Count(); ++i) {
                const shell::cOpcion o = panel->Opcion(i);
                if (o.Caption != titulo) continue;
                menu->ModuloN_Click(o);
                QMdiSubWindow* sub = principal->AreaMDI()->subWindowList().isEmpty()
                                         ? nullptr
                                         : principal->AreaMDI()->subWindowList().last();
                return sub ? sub->widget() : nullptr;
            }
        }
        ADD_FAILURE() << "no menu item " << titulo.toStdString();
        return nullptr;
    }
    // What the user does in the modal dialog the next step opens.
    template <class D>
    static void EnDialogo(std::function<void(D&)> pasos) {
        QTimer::singleShot(0, [pasos] {
            auto* d = dynamic_cast<D*>(QApplication::activeModalWidget());
            if (!d) {
                ADD_FAILURE() << "no modal dialog of the expected kind";
                if (QWidget* w = QApplication::activeModalWidget()) w->close();
                return;
            }
            pasos(*d);
        });
    }
    static dataforms::Campo* CampoDe(documents::frmDocumentosES& w, const QString& nombre) {
        for (dataforms::Campo* c : w.Campos())
            if (c->NombreCampo.compare(nombre, Qt::CaseInsensitive) == 0) return c;
        return nullptr;
    }
    // Ctrl+F5 and "Aprobar" in the approval dialog.
    static void Aprobar(documents::frmDocumentosES& w) {
        EnDialogo<documents::dlgAP>([](documents::dlgAP& d) {
            answers().answerMessage(vbOK).textContains(QStringLiteral("Se ha Aprobado correctamente el Documento"));
            d.cmdAprobar()->click();
            d.accept();
        });
        w.AbrirAprobacion();
        EXPECT_ALL_ANSWERED();
    }
    // A cell typed in the detail grid (columns counted as the grid shows them).
    static void Teclear(grid::RejillaEsp& g, int fila, int col, const QString& texto) {
        grid::Rejilla* v = g.Grid();
        v->setRow(fila);
        v->setCol(col);
        v->Modelo().setData(v->Modelo().index(fila - 1, col - 1), texto, Qt::EditRole);
    }
    QString Valor(const QString& sql) { return db().raw().scalar(sql); }

    inline static std::unique_ptr<QTemporaryDir> carpeta_;
    QTemporaryDir salida;
    std::unique_ptr<shell::Principal> principal;
    shell::FrmMenu* menu = nullptr;
    std::unique_ptr<reports::testing::ImpresorasPrueba> impresoras;
    std::unique_ptr<reportctl::TsrPrinterCOM> ctl;
};

TEST_F(LedgerRoadTest, APurchaseGivesStockAndASalesInvoicePostsABalancedVoucherThatTheJournalPrints) {
    // --- A purchase invoice: the header, two lines typed in the grid, saved and posted. ---
    auto* compra = qobject_cast<documents::frmDocumentosES*>(Abrir(QStringLiteral("Facturas de compra")));
    ASSERT_TRUE(compra);
    engine::BotonesStandard* b = compra->Botones();
    b->cmdBD_Click(4);
    ASSERT_TRUE(b->EsNuevo());
    ASSERT_TRUE(CampoDe(*compra, QStringLiteral("NumeroRef")));
    CampoDe(*compra, QStringLiteral("NumeroRef"))->setTexto(Variant(QStringLiteral("F-100")));
    compra->EntrarRejilla();   // the header is saved and numbered as the focus enters the lines
    ASSERT_FALSE(b->EsNuevo());
    const QString idCompra = b->IdRS.toText();
    grid::RejillaEsp& g = *compra->Rejilla();
    // Columns: product 4, quantity 5, unit value 7.
    Teclear(g, 1, 4, QStringLiteral("GEN001"));
    Teclear(g, 1, 5, QStringLiteral("10"));
    Teclear(g, 1, 7, QStringLiteral("2000"));
    ASSERT_TRUE(g.Guardar());
    Teclear(g, 2, 4, QStringLiteral("PAP001"));
    Teclear(g, 2, 5, QStringLiteral("5"));
    Teclear(g, 2, 7, QStringLiteral("3500"));
    ASSERT_TRUE(g.Guardar());
    ASSERT_EQ(Valor("SELECT COUNT(*) FROM itemsentradas WHERE DocRelacionado = '" + idCompra + "'"), "2");
    answers().answerInput(QStringLiteral("si")).text(QStringLiteral("¿Desea ponderar costos ahora? Si / No "));
    answers().answerMessage(vbYes).text(QStringLiteral("Desea Contabilizar este Documento"));
    answers().answerMessage(vbOK).text(QStringLiteral("Proceso terminado"));
    b->cmdBD_Click(7);
    EXPECT_ALL_ANSWERED();
    EXPECT_EQ(Valor("SELECT CONCAT_WS('|', SubTotal, IVA, TotalDoc) FROM documentosentrada WHERE IdDocEnt = '" + idCompra + "'"),
              "37500.0000|3800.0000|41300.0000");
    EXPECT_EQ(Valor("SELECT GROUP_CONCAT(Recibido ORDER BY CodProducto) FROM itemsentradas"), "10.00,5.00");

    // Approved (Ctrl+F5, "Aprobar"), the purchase's goods are in stock.
    Aprobar(*compra);
    EXPECT_EQ(Valor("SELECT GROUP_CONCAT(CONCAT(CodProducto, ':', CAST(EntPAP - SalPAP AS SIGNED)) ORDER BY CodProducto) "
                    "FROM existencias WHERE Puesto = 1 AND Mes = '2603'"),
              "GEN001:10,PAP001:5");

    // --- A sales invoice of two articles through its item dialog. ---
    auto* venta = qobject_cast<documents::frmDocumentosES*>(Abrir(QStringLiteral("Facturas de venta")));
    ASSERT_TRUE(venta);
    engine::BotonesStandard* bv = venta->Botones();
    bv->cmdBD_Click(4);
    ASSERT_TRUE(bv->EsNuevo());
    EnDialogo<documents::items::FrmItemsFV>([](documents::items::FrmItemsFV& d) {
        for (const auto& [codigo, cantidad] : {std::pair{"GEN001", "2"}, std::pair{"PAP001", "1"}}) {
            d.cmdBD_Click(4);
            d.txtCodigo()->setText(QString::fromLatin1(codigo));
            EXPECT_TRUE(d.ValidarCodigo()) << codigo;
            d.txtCampo(1)->setText(QString::fromLatin1(cantidad));
            d.cmdBD_Click(7);
            EXPECT_FALSE(d.Agregando) << codigo;
        }
        d.cmdBD_Click(8);
    });
    venta->CmdItems_Click();
    EXPECT_ALL_ANSWERED();
    const QString idVenta = bv->IdRS.toText();
    const QString numero = Valor("SELECT NumeroDoc FROM documentossalida WHERE IdDocSal = '" + idVenta + "'");
    ASSERT_FALSE(numero.isEmpty());
    // Saved: the header keeps the lines' totals (VAT at each product's rate) and the window shows them.
    answers().answerMessage(vbNo).text(QStringLiteral("Desea Contabilizar este Documento"));
    bv->cmdBD_Click(7);
    EXPECT_ALL_ANSWERED();
    EXPECT_EQ(Valor("SELECT CONCAT_WS('|', SubTotal, IVA, TotalDoc) FROM documentossalida WHERE IdDocSal = '" + idVenta + "'"),
              "12500.0000|1330.0000|13830.0000");
    EXPECT_EQ(venta->SubTotal(QStringLiteral("TOTAL")), Currency::fromInt(13830));
    EXPECT_EQ(venta->SubTotal(QStringLiteral("IVA")), Currency::fromInt(1330));

    // Approved.
    Aprobar(*venta);
    EXPECT_EQ(Valor("SELECT Aprobado FROM documentossalida WHERE IdDocSal = '" + idVenta + "'"), "-1");

    // Posted from the day's interface: its voucher balances to the invoice total.
    auto* interfaz = qobject_cast<accounting::frmInterface*>(Abrir(QStringLiteral("Interface Contable")));
    ASSERT_TRUE(interfaz);
    answers().answerMessage(vbYes).text(QStringLiteral("Desea Contabilizar Estos Documentos"));
    answers().answerMessage(vbNo).title(QStringLiteral("Registro de eventos"));
    QTest::mouseClick(interfaz->cmdContab(1), Qt::LeftButton);
    EXPECT_ALL_ANSWERED();
    const QString voucher = Valor("SELECT Transaccion FROM documentossalida WHERE IdDocSal = '" + idVenta + "'");
    ASSERT_FALSE(voucher.isEmpty());
    EXPECT_EQ(Valor("SELECT CONCAT_WS('|', TipoComprobante, NumeroComp, Ok) FROM transacciones WHERE IdTransaccion = '" +
                    voucher + "'"),
              "FV|" + numero + "|-1");
    EXPECT_EQ(Valor("SELECT CONCAT_WS('|', SUM(Debito * Cambio), SUM(Credito * Cambio)) FROM diario WHERE CodTransaccion = '" +
                    voucher + "'"),
              "13830.00000000|13830.00000000");
    EXPECT_EQ(Valor("SELECT GROUP_CONCAT(CONCAT(Cuenta, ':', Debito, '/', Credito) ORDER BY Cuenta) FROM diario "
                    "WHERE CodTransaccion = '" + voucher + "'"),
              "110505:13830.0000/0.0000,240805:0.0000/1330.0000,413595:0.0000/12500.0000");

    // The journal book prints it.
    auto* libros = qobject_cast<accounting::frmLibros*>(Abrir(QStringLiteral("Libros Oficiales")));
    ASSERT_TRUE(libros);
    libros->ListLibros()->setCurrentRow(0);
    answers().answer(Question::Kind::Buttons, Answer{1, QStringLiteral("Libro Diario|Impresora A"), false});
    libros->Imprimir();
    EXPECT_ALL_ANSWERED();
    // The book opens in the preview, which prints it.
    reportctl::frmVistaPrev* vista = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* v = dynamic_cast<reportctl::frmVistaPrev*>(w); v && v->isVisible()) vista = v;
    ASSERT_TRUE(vista);
    vista->Imprimir(QStringLiteral("TODO"));
    ASSERT_FALSE(impresoras->archivos().isEmpty());
    test::LectorPdf pdf(impresoras->archivos().last());
    QString texto;
    for (int p = 1; p <= pdf.paginas(); ++p) texto += pdf.texto(p) + u'\n';
    for (const QString& w : {QStringLiteral("FV ") + numero, QStringLiteral("110505"), QStringLiteral("413595"),
                             QStringLiteral("240805"), QStringLiteral("13.830,00"), QStringLiteral("12.500,00"),
                             QStringLiteral("1.330,00")})
        EXPECT_TRUE(texto.contains(w)) << w.toStdString() << "\n" << texto.toStdString();
}

}  // namespace
