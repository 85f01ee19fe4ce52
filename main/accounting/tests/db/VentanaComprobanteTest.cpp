// The voucher, initial-balance and profit-and-loss windows as the menu opens them: the
// program's own definitions, the option frame each shows, and a voucher typed in the voucher
// window, header first and then its lines, flagged balanced when the user leaves it.
#include <gtest/gtest.h>

#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QTemporaryDir>

#include "BotonesStandard.h"
#include "ClassFactory.h"
#include "CompanyDbSuite.h"
#include "FormsList.h"
#include "GeneralPRGPermisos.h"
#include "ManejadoresVentana.h"
#include "OpenTsrADO.h"
#include "Provisional.h"
#include "RawOdbc.h"
#include "SqlText.h"
#include "ScriptedAnswers.h"
#include "SesionApp.h"
#include "SesionPrg.h"
#include "TsrADO.h"
#include "VbDate.h"
#include "VentanasContabilidad.h"
#include "VentanasDatos.h"
#include "cAplicacion.h"
#include "RejillaEsp.h"

using namespace telvar;

class VentanaComprobanteTest : public test::CompanyDbSuite<VentanaComprobanteTest> {
protected:
    static void SetUpTestSuite() {
        CompanyDbSuite::SetUpTestSuite();
        forms::ManejadoresVentana::Limpiar();
        forms::VentanaDatos::Registrar();
        accounting::RegistrarManejadoresContabilidad();
    }
    static void TearDownTestSuite() {
        forms::ManejadoresVentana::Limpiar();
        CompanyDbSuite::TearDownTestSuite();
    }
    void SetUp() override {
        CompanyDbSuite::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        for (const char* t : {"diario", "transacciones"}) db().raw().exec(QStringLiteral("DELETE FROM %1").arg(t));
        ed = test::openTsrADO(db().name());
        ASSERT_TRUE(ed);
        auto& s = Sesion();
        s.fmED = ed.get();
        s.objAplicacion = &app;
        s.mesACT = QStringLiteral("2603");
        s.fechaProg = VbDate::dateSerial(2026, 3, 10);
        appdef::Sesion().FechaProg = s.fechaProg;
        s.sucursal = 1;
        s.puesto = 1;
        engine::BotonesStandard::InstalarEstadoMes([](const QString&) { return QStringLiteral("A"); });
        // The session date is not the server's: the user may work on it.
        GeneralPRG::InstalarAutorizar([](auto&&...) { return true; });
    }
    void TearDown() override {
        Sesion().fmED = nullptr;
        Sesion().objAplicacion = nullptr;
        engine::BotonesStandard::InstalarEstadoMes({});
        GeneralPRG::InstalarAutorizar({});
    }
    // The window of a menu row: its definition from the program's resources, made by its class.
    std::unique_ptr<QWidget> Abrir(const QString& codigo) {
        QByteArray bytes;
        EXPECT_TRUE(Provisional::LeerRecursoBytes(bytes, codigo, QStringLiteral("FORMS06")));
        QFile archivo(dir.filePath(codigo + ".txt"));
        EXPECT_TRUE(archivo.open(QIODevice::WriteOnly));
        archivo.write(bytes);
        archivo.close();
        test::FormRow fila = test::formRow(codigo, "6", codigo);
        fila.addS = fila.editS = fila.delS = -1;
        appdef::Sesion().FormsRS = test::formsList({fila});
        auto f = std::make_shared<appdef::cFormulario>();
        EXPECT_TRUE(f->CargarConf(codigo, archivo.fileName()));
        app.FormLoad = f;
        auto w = ClassFactory::create<QWidget>(f->FormPrg);
        if (w) w->resize(1000, 700);
        return w;
    }
    // Types a cell of the detail grid (columns count from 1) as the user does.
    static void Teclear(grid::RejillaEsp& g, int r, int c, const QString& texto) {
        auto* v = g.Grid();
        v->setRow(r);
        v->setCol(c);
        v->Modelo().setData(v->Modelo().index(r - 1, c - 1), texto, Qt::EditRole);
    }

    QTemporaryDir dir;
    appdef::cAplicacion app;
    std::unique_ptr<dbaccess::TsrADO> ed;
};

TEST_F(VentanaComprobanteTest, EachWindowShowsItsOptionFrame) {
    struct Caso {
        const char* codigo;
        int marco;
        const char* boton;
    };
    db().raw().exec("INSERT INTO transacciones (IdTransaccion, TipoComprobante, NumeroComp, Fecha, Mes, Sucursal) VALUES "
                    "('T1', 'GC', '1', '2026-03-02', '2603', 1), ('T2', 'IN', '1', '2026-03-01', '2603', 1)");
    db().raw().exec("INSERT INTO diario (Asiento, CodTransaccion, Cuenta, Debito, Credito) VALUES "
                    "('T1-1', 'T1', '110505', 50, 0), ('T2-1', 'T2', '110505', 80, 0), ('T2-2', 'T2', '310505', 0, 70)");
    for (const Caso& c : {Caso{"C0602", 2, nullptr}, Caso{"C0631", 3, "cmdImportar"}, Caso{"C0630", 7, "CalcPyG"}}) {
        SCOPED_TRACE(c.codigo);
        auto w = Abrir(c.codigo);
        auto* v = qobject_cast<forms::frmMaestroDetalles*>(w.get());
        ASSERT_TRUE(v);
        ASSERT_FALSE(v->Cancelado());
        w->show();
        for (int i = 0; i < v->NumOpciones(); ++i) EXPECT_EQ(v->Opciones(i)->isVisible(), i == c.marco) << i;
        if (c.boton) {
            EXPECT_TRUE(v->BotonOpcion(c.boton)->isVisible());
        }
        ASSERT_TRUE(v->RsPrimary());
        if (c.marco == 2) {
            // Only the ordinary voucher, shown unbalanced.
            EXPECT_EQ(v->RsPrimary()->RecordCount(), 1);
            EXPECT_TRUE(v->lblEstadoTrans->isVisible());
            EXPECT_EQ(v->lblEstadoTrans->text(), "TRANSACCION TEMPORAL");
        } else if (c.marco == 3) {
            EXPECT_EQ(v->RsPrimary()->RecordCount(), 1);
            EXPECT_TRUE(v->lblBalanceo->isVisible());
            EXPECT_EQ(v->lblBalanceo->text(), "BALANCE INICIAL DESCUADRADO");
            EXPECT_EQ(v->Rejilla()->RsRejilla()->RecordCount(), 2);
        }
        const QString ruta = qEnvironmentVariable("TELVAR_CAPTURA");
        if (!ruta.isEmpty()) w->grab().save(ruta + "/" + c.codigo + ".png");
    }
}

TEST_F(VentanaComprobanteTest, AVoucherIsTypedHeaderFirstAndFlaggedBalancedOnLeaving) {
    auto w = Abrir("C0602");
    auto* v = qobject_cast<forms::frmMaestroDetalles*>(w.get());
    ASSERT_TRUE(v);
    ASSERT_FALSE(v->Cancelado());
    w->show();
    v->Botones->cmdBD_Click(4);
    ASSERT_TRUE(v->Botones->EsNuevo());
    v->Campo(5)->setTexto(Variant(QStringLiteral("Aporte de O'Neil")));
    v->EnfoqueCampos = true;
    v->EntrarRejilla();
    auto& raw = db().raw();
    ASSERT_EQ(raw.scalar("SELECT COUNT(*) FROM transacciones"), "1");
    const QString id = raw.scalar("SELECT IdTransaccion FROM transacciones");
    EXPECT_EQ(raw.scalar("SELECT CONCAT(TipoComprobante, '|', Concepto, '|', Mes, '|', Sucursal, '|', Fecha, '|', Orden) FROM transacciones"),
              "GC|Aporte de O'Neil|2603|1|2026-03-10|" + id);
    EXPECT_FALSE(raw.scalar("SELECT NumeroComp FROM transacciones").isEmpty());

    auto& g = *v->Rejilla();
    for (const auto& [cuenta, debito, credito] : {std::tuple{"110505", "250", "0"}, std::tuple{"310505", "0", "250"}}) {
        const int r = g.Grid()->Rows() - 1;
        Teclear(g, r, 1, cuenta);
        Teclear(g, r, 2, "Aporte");
        Teclear(g, r, 5, debito);
        Teclear(g, r, 6, credito);
        Teclear(g, r, 7, "1");
        int fila = r;
        ASSERT_TRUE(g.Guardar(fila));  // as leaving the row does
    }
    EXPECT_EQ(raw.scalar("SELECT GROUP_CONCAT(CONCAT(Cuenta, ':', Debito - Credito, ':', Asiento = CONCAT(CodTransaccion, '-', Orden)) "
                         "ORDER BY Orden) FROM diario WHERE CodTransaccion = " + ado::sqlLiteral(id)),
              "110505:250.0000:1,310505:-250.0000:1");
    v->Botones->cmdBD_Click(6);
    EXPECT_EQ(raw.scalar("SELECT Ok FROM transacciones"), "-1");
    EXPECT_FALSE(v->lblEstadoTrans->isVisible());
}
