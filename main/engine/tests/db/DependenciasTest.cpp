// The dependency rules of document and voucher forms on a company database, through the
// command bar: each blocking code of the views, the permissions they ask, the reverts of a
// pre-approval and the removal of a posted document's voucher.
#include <QApplication>
#include <gtest/gtest.h>

#include "BotonesStandard.h"
#include "Campo.h"
#include "CompanyDbSuite.h"
#include "Dependencias.h"
#include "GeneralPRGPermisos.h"
#include "OpenTsrADO.h"
#include "ScriptedAnswers.h"
#include "SesionPrg.h"
#include "TsrADO.h"
#include "VbDate.h"
#include "cCampo.h"

using namespace telvar;
using namespace telvar::engine;
using telvar::test::answers;

namespace {

// Serves two checks: the title of the blocking messages and the area that the authorization hook
// expects with each request.
const char* kBloqueo = "Control de Dependencias";

// Each test gets fresh rows, a fresh bar and empty request and grant lists. The usual round is to
// open a record, queue the expected dialogs, call `Superar`, then look at its answer, at
// `pedidos`, at the script and at the stored row.
class DependenciasTest : public telvar::test::CompanyDbSuite<DependenciasTest> {
protected:
    void SetUp() override {
        CompanyDbSuite::SetUp();
        // A skip or fatal failure in the base SetUp only returns from that function, so it has to
        // be tested here before the database is touched.
        if (IsSkipped() || HasFatalFailure()) return;
        for (const char* t : {"diario", "transacciones", "itemsentradas", "itemssalidas", "documentosentrada",
                              "documentossalida", "documentos"})
            sql(QStringLiteral("DELETE FROM ") + QString::fromUtf8(t));
        // Entry documents: E1 free, E2 pre-approved, E3 approved, E4 posted (voucher T4, paid by
        // T9 against its line A41), E5 the origin of an exit document.
        sql("INSERT INTO documentosentrada (IdDocEnt, TipoDocumento, NumeroDoc, Fecha, Mes, Puesto, PreAprobado, Aprobado) "
            "VALUES ('E1', 'ZK', '1', '2026-03-15', '2603', 1, 0, 0), ('E2', 'ZK', '2', '2026-03-15', '2603', 1, -1, 0),"
            "('E3', 'ZK', '3', '2026-03-15', '2603', 1, -1, -1), ('E4', 'ZK', '4', '2026-03-15', '2603', 1, 0, 0),"
            "('E5', 'ZK', '5', '2026-03-15', '2603', 1, 0, 0)");
        // `DocumentoOrigen` makes S5 a derivative of E5; its type and number give the "ZS 7" of
        // the expected message.
        sql("INSERT INTO documentossalida (IdDocSal, TipoDocumento, NumeroDoc, Fecha, Mes, Puesto, DocumentoOrigen) "
            "VALUES ('S5', 'ZS', '7', '2026-03-15', '2603', 1, 'E5')");
        // Flags use -1 for true. T1 is pre-approved only, T2 is approved as well, T3 is neither,
        // T4 belongs to E4 through `Documento`, and T9 holds the payments.
        sql("INSERT INTO transacciones (IdTransaccion, TipoComprobante, NumeroComp, Fecha, Mes, Sucursal, Documento, Ok, "
            "PreAprobado, Aprobado, ANULADO) VALUES "
            "('T1', 'CG', '1', '2026-03-15', '2603', 1, NULL, -1, -1, 0, 0),"
            "('T2', 'CG', '2', '2026-03-15', '2603', 1, NULL, -1, -1, -1, 0),"
            "('T3', 'CG', '3', '2026-03-15', '2603', 1, NULL, -1, 0, 0, 0),"
            "('T4', 'ZK', '4', '2026-03-15', '2603', 1, 'E4', -1, 0, 0, 0),"
            "('T5', 'IN', '5', '2026-03-15', '2603', 1, NULL, -1, 0, 0, 0),"
            "('T9', 'RC', '9', '2026-03-16', '2603', 1, NULL, -1, 0, 0, 0)");
        // `CruzarCon` names the `Asiento` being paid. A91 credits 40 against the 100 of A41 (T4)
        // and A93 credits 5 against the 50 of A31 (T3). Both belong to T9, so both blocks report
        // "RC 9".
        sql("INSERT INTO diario (Asiento, CodTransaccion, Cuenta, Debito, Credito, CruzarCon) VALUES "
            "('A31', 'T3', '130505', 50, 0, ''), ('A41', 'T4', '130505', 100, 0, ''), ('A42', 'T4', '413505', 0, 100, ''),"
            "('A91', 'T9', '130505', 0, 40, 'A41'), ('A92', 'T9', '110505', 40, 0, ''), ('A93', 'T9', '130505', 0, 5, 'A31')");

        ed = telvar::test::openTsrADO(db().name());
        ASSERT_TRUE(ed);
        // The session keeps a bare pointer to what `ed` owns, which is why TearDown clears it
        // before the fixture's members are destroyed.
        Sesion().fmED = ed.get();
        Sesion().modoDepuracion = false;
        Sesion().usuario = QStringLiteral("ana");
        Sesion().puesto = 1;
        Sesion().fechaProg = VbDate::fromQDate(QDate(2026, 3, 15));
        // Every month gets the same state, so no result here depends on the month of a record.
        BotonesStandard::InstalarEstadoMes([](const QString&) { return QStringLiteral("A"); });
        // Stands in for the permission check and shows no dialog. A request without users is
        // logged as its code alone, "12_111"; one with users gets them and the action appended,
        // "TMP12_120 {root} {Admin} ForzarAut". The request is logged before it is answered, so
        // refusals are recorded too.
        GeneralPRG::InstalarAutorizar([this](const QString& codigo, const QString& area, int, const QString& usuarios,
                                             QString& accion, QString&, const QString&, QString&, TsrParametros*,
                                             ado::RecordsetPtr*) {
            EXPECT_EQ(area, kBloqueo);
            pedidos << codigo + (usuarios.isEmpty() ? QString() : u' ' + usuarios + u' ' + accion);
            // Grants go by code alone, and `concedidos` starts empty: whatever a test does not add
            // is refused.
            return concedidos.contains(codigo);
        });
    }
    void TearDown() override {
        // `host` goes first because it deletes `bar`, its child, while the `arreglo` that the bar
        // was given still exists. The hooks are removed next, since the authorization one captures
        // this fixture.
        host.reset();
        arreglo.reset();
        BotonesStandard::InstalarEstadoMes({});
        GeneralPRG::InstalarAutorizar({});
        Sesion().fmED = nullptr;
    }
    void sql(const QString& s) { db().raw().exec(s); }
    void sql(const char* s) { sql(QString::fromUtf8(s)); }
    QString dato(const char* s) { return db().raw().scalar(QString::fromUtf8(s)); }

    // The bar on one record of `tabla`, its columns as fields.
    void Abrir(const QString& tabla, const QString& llave, const QStringList& columnas, const QString& id) {
        frm = std::make_shared<appdef::cFormulario>();
        frm->Origen = appdef::CfgBD;
        frm->CodForm = QStringLiteral("TSTDEP");
        appdef::cSeccion& m = frm->SeccionM();
        m.TipoSQL = QStringLiteral("SQL");
        // For E1 this reads SELECT IdDocEnt, TipoDocumento, NumeroDoc FROM documentosentrada WHERE
        // IdDocEnt = 'E1': a single row, so the bar has only that record to stand on.
        m.SQL = QStringLiteral("SELECT ") + columnas.join(u", ") + QStringLiteral(" FROM ") + tabla +
                QStringLiteral(" WHERE ") + llave + QStringLiteral(" = '") + id + u'\'';
        m.ObjetoSQL = m.SQL;
        m.LlaveUnica = llave;
        m.TablaPri = tabla;
        m.SepLlave = QStringLiteral("'");
        m.PermitirADD = m.PermitirEDIT = m.PermitirDELETE = true;
        for (int i = 0; i < columnas.size(); ++i) {
            auto c = std::make_shared<appdef::cCampo>();
            c->Index = std::int16_t(i);
            c->Nombre = columnas[i];
            c->Titulo = c->Nombre;
            c->AnchoCampo = 1200;
            c->setTipo(QStringLiteral("TEXTO"));
            m.Campos().Add(c, m.Campos().IdForm() + u'-' + c->Nombre);
        }
        // On a second call within a test this assignment deletes the former window and its bar,
        // before `arreglo` is replaced below.
        host = std::make_unique<QWidget>();
        bar = new BotonesStandard(host.get());
        arreglo = std::make_unique<dataforms::ArregloCampos>(new dataforms::Campo(host.get()));
        bar->setEntornoDatos(ed.get());
        bar->FrmCfg = frm;
        bar->SePuedeInsertar = bar->SePuedeActualizar = bar->SePuedeEliminar = true;
        bar->Formulario = QStringLiteral("TSTDEP");
        bar->TipSQL = QStringLiteral("SQL");
        bar->MES = QStringLiteral("2999");
        bar->setCampoPrin(arreglo.get());
        bar->AbrirRS(tabla);
        ASSERT_FALSE(bar->ErrorRS);
        // Makes sure the bar stands on the requested record; otherwise the later checks would
        // judge the rules of another one.
        ASSERT_EQ(bar->IdRS.toText(), id);
    }
    void Documento(const QString& id) {
        Abrir(QStringLiteral("documentosentrada"), QStringLiteral("IdDocEnt"),
              {QStringLiteral("IdDocEnt"), QStringLiteral("TipoDocumento"), QStringLiteral("NumeroDoc")}, id);
    }
    // `TipoComprobante` has to be among the fields because the view for a voucher depends on its
    // type, as `VistaDe` shows.
    void Comprobante(const QString& id) {
        Abrir(QStringLiteral("transacciones"), QStringLiteral("IdTransaccion"),
              {QStringLiteral("IdTransaccion"), QStringLiteral("TipoComprobante"), QStringLiteral("Documento")}, id);
    }
    bool Superar(int index) {
        // A new script on each call, so `Sentencias` shows what this check added and nothing from
        // an earlier one. It stays in the member for a test to hand to `EliminarRegistro`.
        script = std::make_shared<scripts::cScriptSQL>();
        return bar->SuperarDependencias(index, script);
    }
    QStringList Sentencias() const {
        QStringList s;
        // Script items count from 1. Before the first `Superar` there is no script and the list is
        // empty.
        for (int i = 1; script && i <= script->Count(); ++i) s << script->Item(i)->Sentencia;
        return s;
    }
    // Queues the answer, so it must come before the call that raises the message.
    void Bloqueo(const QString& texto) { answers().answerMessage(vbOK).title(kBloqueo).text(texto); }

    std::unique_ptr<dbaccess::TsrADO> ed;
    appdef::cFormularioPtr frm;
    std::unique_ptr<QWidget> host;
    std::unique_ptr<dataforms::ArregloCampos> arreglo;
    BotonesStandard* bar = nullptr;
    std::shared_ptr<scripts::cScriptSQL> script;
    QStringList pedidos;
    QStringList concedidos;
};

}  // namespace

TEST_F(DependenciasTest, BlockingCodesOfADocumentByAction) {
    // `index` is the bar's button: 5 edits, 8 deletes. A null `mensaje` means that no dialog is
    // expected.
    struct Caso {
        const char* id;
        int index;
        bool pasa;
        const char* mensaje;
    };
    const Caso casos[] = {
        {"E1", 5, true, nullptr},
        {"E1", 8, true, nullptr},
        {"E5", 5, true, nullptr},  // a derived document blocks the delete only
        {"E5", 8, false, "Codigo de Bloqueo 0002: Documentos generados a partir de este: ZS 7"},
        {"E3", 5, false, "Codigo de Bloqueo 0003: El documento ZK 3 ya fue APROBADO"},
        {"E3", 8, false, "Codigo de Bloqueo 0003: El documento ZK 3 ya fue APROBADO"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(std::string(c.id) + " " + std::to_string(c.index));
        Documento(QString::fromUtf8(c.id));
        if (c.mensaje) Bloqueo(QString::fromUtf8(c.mensaje));
        EXPECT_EQ(Superar(c.index), c.pasa);
        EXPECT_TRUE(Sentencias().isEmpty());
        // Checked inside the loop so that a dialog that never came is charged to its own case.
        EXPECT_ALL_ANSWERED();
    }
    // These blocks are final: no permission is asked to get past them. E3 is pre-approved too, yet
    // its approval decides and 12_111 is never requested.
    EXPECT_TRUE(pedidos.isEmpty());
}

TEST_F(DependenciasTest, APreApprovalIsRevertedOnEditAtOnceAndOnDeleteOnlyWithTheDelete) {
    // Refused permission: stopped, with only what the permission check showed.
    Documento(QStringLiteral("E2"));
    EXPECT_FALSE(Superar(5));
    EXPECT_EQ(pedidos, QStringList{"12_111"});
    EXPECT_EQ(dato("SELECT PreAprobado FROM documentosentrada WHERE IdDocEnt = 'E2'"), "-1");

    // Granted on Edit: reverted at once.
    concedidos << QStringLiteral("12_111");
    answers().answerMessage(vbOK).text("Se ha Revertido PreAprobado correctamente en este Documento ");
    EXPECT_TRUE(Superar(5));
    EXPECT_EQ(dato("SELECT PreAprobado FROM documentosentrada WHERE IdDocEnt = 'E2'"), "0");

    // On Delete the revert joins the delete script: a No to the confirmation leaves it undone.
    sql("UPDATE documentosentrada SET PreAprobado = -1 WHERE IdDocEnt = 'E2'");
    // Opened again after the flag was set back to -1, because the granted edit above had cleared
    // it.
    Documento(QStringLiteral("E2"));
    answers().answerMessage(vbNo).text("Esta seguro que desea eliminar el Registro Altual y Todos Los Registros Relacionados");
    int i = 8;
    // Goes through the button, so the dependency check and the confirmation both run. The flag
    // still at -1 shows that the revert had not been executed ahead of the answer.
    bar->cmdBD_Click(i);
    EXPECT_EQ(dato("SELECT PreAprobado FROM documentosentrada WHERE IdDocEnt = 'E2'"), "-1");

    EXPECT_TRUE(Superar(8));
    ASSERT_FALSE(Sentencias().isEmpty());
    // Whitespace is collapsed so that the comparison does not depend on how the statement is laid
    // out.
    const QString revertir = Sentencias().join(u'\n').simplified();
    EXPECT_TRUE(revertir.contains(QStringLiteral("UPDATE documentosentrada SET PreAprobado = 0 , Aprobado = IF( 'PAP' = 'AP'")));
    EXPECT_TRUE(revertir.contains(QStringLiteral("WHERE IdDocEnt = 'E2'")));
    EXPECT_EQ(script->Item(1)->Comentario, "Revirtiendo PreAprobando en Documento ");
    // Filling the script changes nothing in the database; its statements wait for
    // `EliminarRegistro`.
    EXPECT_EQ(dato("SELECT PreAprobado FROM documentosentrada WHERE IdDocEnt = 'E2'"), "-1");
    answers().answerMessage(vbYes).text("Esta seguro que desea eliminar el Registro Altual y Todos Los Registros Relacionados");
    bool ok = false;
    bar->EliminarRegistro(false, ok, script);
    EXPECT_TRUE(ok);
    EXPECT_EQ(dato("SELECT COUNT(*) FROM documentosentrada WHERE IdDocEnt = 'E2'"), "0");
}

TEST_F(DependenciasTest, APostedDocumentLosesItsVoucherWithTheDelete) {
    Documento(QStringLiteral("E4"));
    // Editing asks no permission for the posting, but the payments against its voucher need one.
    Bloqueo("Codigo de Bloqueo 0006: Pagos cruzados contra el comprobante del documento: RC 9");
    // Refused because the grants are still empty. The payment is found through the voucher: E4 has
    // T4, whose line A41 is crossed by A91 of T9.
    EXPECT_FALSE(Superar(5));
    EXPECT_EQ(pedidos, QStringList{"TMP12_120 {root} {Admin} ForzarAut"});

    // Delete: the posting permission, then the interface question.
    pedidos.clear();
    // Granted ahead for the passes below. The next refusal logs 01_051 alone, which shows that on
    // a delete the posting permission is asked first and its refusal ends the check before the
    // payments are reached.
    concedidos << QStringLiteral("TMP12_120");
    answers().answerMessage(vbOK).text("No tiene permisos para Eleminar o Modificar documentos que ya han sido Contabilizados");
    EXPECT_FALSE(Superar(8));
    EXPECT_EQ(pedidos, QStringList{"01_051"});

    concedidos << QStringLiteral("01_051");
    const QString pregunta = QStringLiteral("Este documento ya fué contabilizado, si desea eliminarlo primero debe Eliminar "
                                            "el interface Contable\n¿Está seguro que desea eliminar el interface contable?");
    answers().answerMessage(vbNo).text(pregunta);
    EXPECT_FALSE(Superar(8));
    // A No leaves no half-built script behind that a later delete could run.
    EXPECT_TRUE(Sentencias().isEmpty());

    answers().answerMessage(vbYes).text(pregunta);
    EXPECT_TRUE(Superar(8));
    // The lines go before their voucher, and nothing else is added: E4 is not pre-approved, so
    // there is no revert.
    EXPECT_EQ(Sentencias(), QStringList({"DELETE FROM diario WHERE CodTransaccion = 'T4'",
                                         "DELETE FROM transacciones WHERE IdTransaccion = 'T4'"}));
    EXPECT_EQ(script->Item(1)->Comentario, "Eliminando items de transación << T4 >>");
    EXPECT_EQ(dato("SELECT COUNT(*) FROM transacciones WHERE IdTransaccion = 'T4'"), "1");

    answers().answerMessage(vbYes).text("Esta seguro que desea eliminar el Registro Altual y Todos Los Registros Relacionados");
    bool ok = false;
    // Runs the prepared statements together with the document's own delete, so voucher, lines and
    // document are all gone afterwards.
    bar->EliminarRegistro(false, ok, script);
    EXPECT_TRUE(ok);
    EXPECT_EQ(dato("SELECT COUNT(*) FROM transacciones WHERE IdTransaccion = 'T4'"), "0");
    EXPECT_EQ(dato("SELECT COUNT(*) FROM diario WHERE CodTransaccion = 'T4'"), "0");
    EXPECT_EQ(dato("SELECT COUNT(*) FROM documentosentrada WHERE IdDocEnt = 'E4'"), "0");
}

TEST_F(DependenciasTest, VoucherRules) {
    // No view for the voucher types of the system's own documents.
    Comprobante(QStringLiteral("T5"));
    EXPECT_TRUE(Superar(8));

    Comprobante(QStringLiteral("T2"));
    Bloqueo("Codigo de Bloqueo 0603: El comprobante CG 2 ya fue APROBADO");
    EXPECT_FALSE(Superar(5));

    // Payments crossed against its lines.
    Comprobante(QStringLiteral("T3"));
    Bloqueo("Codigo de Bloqueo 0605: Pagos cruzados contra el comprobante: RC 9");
    EXPECT_FALSE(Superar(8));
    // The log covers all three vouchers opened so far: T5 and T2 asked for nothing, and the single
    // request comes from T3.
    EXPECT_EQ(pedidos, QStringList{"TMP12_120 {root} {Admin} ForzarAut"});

    // A pre-approved voucher is reverted with its own script.
    pedidos.clear();
    concedidos << QStringLiteral("12_111");
    Comprobante(QStringLiteral("T1"));
    answers().answerMessage(vbOK).text("Se ha Revertido PreAprobado correctamente el Documento ");
    EXPECT_TRUE(Superar(5));
    EXPECT_EQ(pedidos, QStringList{"12_111"});
    EXPECT_EQ(dato("SELECT PreAprobado FROM transacciones WHERE IdTransaccion = 'T1'"), "0");
}

TEST_F(DependenciasTest, AViewThatDoesNotOpenBlocks) {
    sql("RENAME TABLE diario TO diario_fuera");
    // Opening the voucher reads `transacciones` alone and still works with `diario` away; the
    // failure comes later, from the view.
    Comprobante(QStringLiteral("T3"));
    answers().answerMessage(vbOK).title(kBloqueo).text("No se pudieron validar las Dependencias de este registro");
    // The answer is kept so that the table gets its name back before anything is judged; the SetUp
    // of the following tests empties `diario`.
    const bool paso = Superar(5);
    sql("RENAME TABLE diario_fuera TO diario");
    EXPECT_FALSE(paso);
}

// Needs no fixture: these are static functions that work without a database or a bar.
TEST(DependenciasVista, ViewByTableAndDescriptionBytes) {
    EXPECT_EQ(ReglasDependencias::VistaDe(QStringLiteral("DocumentosEntrada"), QString()), "12DependenciasDE");
    EXPECT_EQ(ReglasDependencias::VistaDe(QStringLiteral("documentossalida"), QString()), "12DependenciasDS");
    EXPECT_EQ(ReglasDependencias::VistaDe(QStringLiteral("transacciones"), QStringLiteral("cg")), "12DependenciasTR");
    // An empty name means there are no rules to check, which is how T5 passes above. The mixed
    // case shows that types are matched without regard to it.
    for (const char* t : {"IN", "dc", "DE", "DP", "DS"})
        EXPECT_TRUE(ReglasDependencias::VistaDe(QStringLiteral("transacciones"), QString::fromUtf8(t)).isEmpty());
    EXPECT_TRUE(ReglasDependencias::VistaDe(QStringLiteral("clientes"), QString()).isEmpty());
    // The lone byte E1 is "á" in Latin-1 and not valid UTF-8, so bytes must be decoded one by one.
    // A value that is already text passes unchanged.
    EXPECT_EQ(ReglasDependencias::Descripcion(Variant(QByteArray("Abonos \xe1"))), QStringLiteral("Abonos á"));
    EXPECT_EQ(ReglasDependencias::Descripcion(Variant(QStringLiteral("tal cual"))), "tal cual");
}
