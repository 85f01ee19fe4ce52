// Serials of an item line on a company database: the exit line's stock check, the physical
// count's check, repeats on a line, adding and removing one by one, what the caller reads back;
// and the serial inquiry window's search under its permission.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QTabBar>
#include <memory>

#include "CompanyDbSuite.h"
#include "FrmSeriales.h"
#include "GeneralPRGPermisos.h"
#include "OpenTsrADO.h"
#include "ScriptedAnswers.h"
#include "SesionPrg.h"
#include "TsrADO.h"
#include "TsrCampo.h"
#include "TsrFuente.h"
#include "TsrParametros.h"
#include "TsrTwips.h"
#include "dlgSeriales.h"

using namespace telvar;
using telvar::sales::dlgSeriales;
using telvar::test::answers;

// Exercises the serial dialog of an item line and the serial inquiry window against a small seeded
// stock. A test opens the dialog for one line, types serials through the add button and compares
// the list, the counter and the stored rows. Adding and removing write to the database at once,
// while OK hands the edited fields back to the caller's parameters. The session and the dialog's
// source borrow the connection owned by the fixture, so it must be open before a dialog is built.
class SerialesTest : public test::CompanyDbSuite<SerialesTest> {
protected:
    void SetUp() override {
        CompanyDbSuite::SetUp();
        if (IsSkipped() || HasFailure()) return;
        auto& raw = db().raw();
        // Serials are deleted before their lines and lines before their documents, so no row is
        // left pointing at a deleted parent along the way.
        for (const char* t : {"seriales_entradas", "seriales_salidas", "itemsentradas", "documentosentrada", "itemssalidas",
                              "documentossalida"})
            raw.exec(QStringLiteral("DELETE FROM %1").arg(QLatin1String(t)));
        // A purchase brought S-100 and S-300; S-300 went out on a sale; an open count has S-200.
        raw.exec("INSERT INTO documentosentrada (IdDocEnt, TipoDocumento, NumeroDoc, Mes, Puesto, Estado) VALUES "
                 "('E1', 'FC', '1', '2603', 1, ''), ('C1', 'CF', '1', '2603', 1, 'PROCESO'), "
                 "('C2', 'CF', '2', '2603', 1, 'PROCESO')");
        // L2 is a second purchase line without serials, and C2-1 is an empty line of another open
        // count; both are free to receive S-200, which C1-1 already holds.
        raw.exec("INSERT INTO itemsentradas (IdEntrada, DocRelacionado, CodProducto, Cant) VALUES "
                 "('L1', 'E1', 'GEN001', 2), ('L2', 'E1', 'GEN001', 1), ('C1-1', 'C1', 'GEN001', 1), ('C2-1', 'C2', 'GEN001', 1)");
        raw.exec("INSERT INTO seriales_entradas (IdEntrada, CodProducto, Serial) VALUES ('L1', 'GEN001', 'S-100'), "
                 "('L1', 'GEN001', 'S-300'), ('C1-1', 'GEN001', 'S-200')");
        raw.exec("INSERT INTO documentossalida (IdDocSal, TipoDocumento, NumeroDoc, Mes, Puesto) VALUES "
                 "('D1', 'FV', '1', '2603', 1), ('D2', 'FV', '2', '2603', 1)");
        raw.exec("INSERT INTO itemssalidas (IdSalida, DocRelacionado, CodProducto, Cant, ValorUnit) VALUES "
                 "('O1', 'D1', 'GEN001', 1, 10), ('O2', 'D2', 'GEN001', 1, 10)");
        raw.exec("INSERT INTO seriales_salidas (IdSalida, CodProducto, Serial) VALUES ('O2', 'GEN001', 'S-300')");
        // The session is reset first and the connection assigned afterwards, since a reset in the
        // opposite order would wipe fmED.
        Sesion() = SesionPrg{};
        ed = test::openTsrADO(db().name());
        ASSERT_TRUE(ed);
        Sesion().fmED = ed.get();
    }
    void TearDown() override {
        // The session holds only a plain pointer. It is cleared here because ed is destroyed with
        // the fixture's members, after TearDown has returned.
        Sesion().fmED = nullptr;
        CompanyDbSuite::TearDown();
    }
    // The dialog for a line, shown (and so loaded).
    std::unique_ptr<dlgSeriales> Abrir(const QString& tabla, const QString& llave, const QString& linea, const QString& tipo) {
        // The parameters become the dialog's fields in the order they are added: the line key, the
        // product, then Nota, which starts without a value. Parameters, source and parent table
        // are all set before show(), because showing loads the serials already stored.
        auto d = std::make_unique<dlgSeriales>();
        d->prmts->Add(llave, "Texto", QString(), Variant(), QString(), Variant(linea), true);
        d->prmts->Add("CodProducto", "Texto", QString(), Variant(), QString(), Variant(QStringLiteral("GEN001")), true);
        d->prmts->Add("Nota", "Texto");
        fuente = std::make_unique<dbaccess::TsrFuente>();
        fuente->ED = ed.get();
        fuente->setID(tipo);
        d->fnt = fuente.get();
        d->setTablaPadre(tabla);
        d->show();
        return d;
    }
    // Calls the add handler directly, so any message it raises must already have been queued by
    // the test.
    void Teclear(dlgSeriales& d, const QString& serial) {
        d.txtSerial()->setText(serial);
        d.CmdMas_Click();
    }
    // Gives each stored row as serial:product in the order of insertion. GROUP_CONCAT returns NULL
    // when no row matches, and IFNULL turns that into the empty string the tests compare with.
    QString Guardados(const char* tabla, const char* llave, const QString& linea) {
        return db().raw().scalar(QStringLiteral("SELECT IFNULL(GROUP_CONCAT(CONCAT(Serial, ':', CodProducto) ORDER BY ID), '') "
                                                "FROM %1 WHERE %2 = '%3'")
                                     .arg(QLatin1String(tabla), QLatin1String(llave), linea));
    }
    QStringList Lista(dlgSeriales& d) {
        QStringList l;
        for (int i = 0; i < d.ListaF()->count(); ++i) l << d.ListaF()->item(i)->text();
        return l;
    }
    std::unique_ptr<dbaccess::TsrADO> ed;
    std::unique_ptr<dbaccess::TsrFuente> fuente;
};

TEST_F(SerialesTest, AnExitLineTakesOnlySerialsInStock) {
    auto d = Abrir("ItemsSalidas", "IdSalida", "O1", "FV");
    EXPECT_EQ(d->lblStatus()->text(), "Se han digitado << 0 >> Seriales");
    struct Caso {
        const char* serial;
        const char* mensaje;  // empty: refused without a message
    };
    // S-999 never came in on any entry, S-300 came in but left on line O2, and a blank serial is
    // turned away silently.
    const Caso refusals[] = {
        {"S-999", "Este serial no está en inventario o pertenece a otro producto"},
        {"S-300", "Este serial ya salió del Inventario"},
        {"   ", ""},
    };
    for (const Caso& c : refusals) {
        SCOPED_TRACE(c.serial);
        // A message is queued only where one is expected; an answer left over from the blank case
        // would make allConsumed fail.
        if (*c.mensaje) answers().answerMessage(vbOK).text(QString::fromUtf8(c.mensaje));
        Teclear(*d, QString::fromUtf8(c.serial));
        EXPECT_TRUE(answers().allConsumed());
        // The typed serial stays in the box, selected.
        EXPECT_EQ(d->txtSerial()->selectedText(), QString::fromUtf8(c.serial));
    }
    // S-100 came in on L1 and has not gone out, so it is accepted: the box is emptied and the row
    // is stored immediately, without waiting for OK.
    Teclear(*d, "S-100");
    EXPECT_EQ(d->txtSerial()->text(), "");
    EXPECT_EQ(Guardados("seriales_salidas", "IdSalida", "O1"), "S-100:GEN001");
    EXPECT_EQ(Lista(*d), QStringList{"S-100"});
    EXPECT_EQ(d->TotalSeriales, 1);
    EXPECT_EQ(d->lblStatus()->text(), "Se han digitado << 1 >> Seriales");

    // Removing deletes it and puts it back into the box.
    d->ListaF()->setCurrentRow(0);
    d->CmdMenos_Click();
    EXPECT_EQ(Guardados("seriales_salidas", "IdSalida", "O1"), "");
    EXPECT_EQ(d->txtSerial()->text(), "S-100");
    EXPECT_EQ(d->TotalSeriales, 0);
    EXPECT_FALSE(d->SerialEnLista("S-100"));

    // Cancelar leaves what was stored.
    d->CmdMas_Click();
    d->CancelButton_Click();
    EXPECT_FALSE(d->FinOk);
    EXPECT_TRUE(d->isHidden());
    EXPECT_EQ(Guardados("seriales_salidas", "IdSalida", "O1"), "S-100:GEN001");
}

TEST_F(SerialesTest, ACountRefusesASerialOfAnotherOpenCountAPurchaseTakesIt) {
    // Counts C1 and C2 are both in PROCESO, and S-200 sits on a line of C1, so line C2-1 may not
    // take it.
    auto cf = Abrir("itemsentradas", "IdEntrada", "C2-1", "CF");
    answers().answerMessage(vbOK).text("Este serial ya fué usado en este Conteo Fisico");
    Teclear(*cf, "S-200");
    EXPECT_TRUE(answers().allConsumed());
    EXPECT_EQ(Guardados("seriales_entradas", "IdEntrada", "C2-1"), "");
    // Serials its purchase recorded are counted again.
    Teclear(*cf, "S-100");
    EXPECT_EQ(Guardados("seriales_entradas", "IdEntrada", "C2-1"), "S-100:GEN001");

    // The same serial is no obstacle for a purchase line: the open count's check applies to the
    // type CF, not to FC.
    auto compra = Abrir("itemsentradas", "IdEntrada", "L2", "FC");
    Teclear(*compra, " S-200 ");
    // Once per line, in any letter case; blanks are kept as typed.
    Teclear(*compra, " s-200 ");
    // The repeat differs only in letter case. It is refused without a message and stays selected
    // in the box, and only the first spelling is stored.
    EXPECT_EQ(compra->txtSerial()->selectedText(), " s-200 ");
    EXPECT_TRUE(answers().allConsumed());
    EXPECT_EQ(Guardados("seriales_entradas", "IdEntrada", "L2"), " S-200 :GEN001");
}

TEST_F(SerialesTest, StoredSerialsAreListedOnceAndTheCallerReadsItsFieldsBack) {
    // This gives line L1 three rows for two distinct serials: the list shows S-100 once, while
    // TotalSeriales still counts all three rows.
    db().raw().exec("INSERT INTO seriales_entradas (IdEntrada, CodProducto, Serial) VALUES ('L1', 'GEN001', 'S-100')");
    auto d = Abrir("itemsentradas", "IdEntrada", "L1", "FC");
    EXPECT_EQ(Lista(*d), QStringList({"S-100", "S-300"}));
    EXPECT_EQ(d->TotalSeriales, 3);
    // The screenshot is taken only when the environment variable names a folder; normal runs skip
    // it.
    if (const QString ruta = qEnvironmentVariable("TELVAR_CAPTURA"); !ruta.isEmpty()) d->grab().save(ruta + "/dlgSeriales.png");
    // A fatal check, because the fields are then read by index and a shorter list would be read
    // out of bounds.
    ASSERT_GE(d->Campos().size(), 3u);
    EXPECT_TRUE(d->Campos()[0]->Titulo().startsWith("IdEntrada"));
    EXPECT_EQ(d->Campos()[0]->Texto().toText(), "L1");
    dataforms::TsrCampo* nota = d->Campos()[2];
    EXPECT_FALSE(nota->isHidden());
    nota->setTexto(Variant(QStringLiteral("caja 4")));
    // The text is set from code rather than typed, so the test raises the change flag itself
    // before pressing OK.
    nota->HuboCambios = true;
    d->OKButton_Click();
    EXPECT_TRUE(d->FinOk);
    // OK copies the edited note into the caller's parameters, and the untouched line key reads
    // back as it was given.
    EXPECT_EQ(d->prmts->Item("Nota").Valor().toText(), "caja 4");
    EXPECT_EQ(d->prmts->Item("IdEntrada").Valor().toText(), "L1");
}

TEST_F(SerialesTest, AnUnknownParentTableIsRefused) {
    dlgSeriales d;
    // An empty name and a table that holds no item lines are refused with different messages, each
    // queued just before its call. Only the start of the text is fixed here, since the message
    // continues after it.
    answers().answerMessage(vbOK).textContains("Ocurrió un error inesperado, consulte a ");
    d.setTablaPadre(QString());
    answers().answerMessage(vbOK).textContains("Este formulario solo se usa para registrar seriales, consulte a ");
    d.setTablaPadre("documentossalida");
    EXPECT_TRUE(answers().allConsumed());
}

TEST_F(SerialesTest, TheInquiryAsksTypeAndNumberUnderItsPermission) {
    // The authorizer captures this local by reference, so switching it later changes the answer
    // without installing the hook again. It also means the hook must be removed before the test
    // ends.
    bool conceder = false;
    GeneralPRG::InstalarAutorizar([&](const QString& codigo, const QString&, int nivel, const QString&, QString& accion,
                                      QString&, const QString&, QString&, TsrParametros* p, ado::RecordsetPtr*) {
        EXPECT_EQ(codigo, "01_302");
        EXPECT_EQ(nivel, 5);
        EXPECT_EQ(accion, "ForzarAut");
        // A refusal leaves the parameters untouched. When granted, the hook fills in type and
        // number itself, as a user would in the permission's dialog.
        if (!conceder || !p) return false;
        p->Item("Tipo").setValor(Variant(QStringLiteral("FC")));
        p->Item("Numero").setValor(Variant(QStringLiteral("1")));
        return true;
    });
    sales::FrmSeriales w;
    // The marker text shows that a refused search leaves the boxes alone; the granted one replaces
    // it with FC and 1.
    w.Text1()->setText("antes");
    w.cmdBuscar_Click();
    EXPECT_EQ(w.Text1()->text(), "antes");
    conceder = true;
    w.cmdBuscar_Click();
    EXPECT_EQ(w.Text1()->text(), "FC");
    EXPECT_EQ(w.Text2()->text(), "1");
    GeneralPRG::InstalarAutorizar({});
    EXPECT_EQ(w.TabS()->count(), 4);
    w.resize(TsrTwips::toPixels(9000), TsrTwips::toPixels(6000));
    w.show();
    // Lets the pending resize and layout events run, so the tab bar is measured at its final size.
    QApplication::processEvents();
    // To the pixel (15 twips).
    EXPECT_NEAR(TsrTwips::toTwips(w.TabS()->width()), 9000 - 400, 15);
    EXPECT_NEAR(TsrTwips::toTwips(w.TabS()->height()), 6000 - 1800, 15);
    // A property that was never set also converts to false, so this passes whether it is absent or
    // explicitly false.
    EXPECT_EQ(w.property("EsFormDatos").toBool(), false);
    if (const QString ruta = qEnvironmentVariable("TELVAR_CAPTURA"); !ruta.isEmpty()) w.grab().save(ruta + "/FrmSeriales.png");
}
