#pragma once
// The item dialogs' suites on a company database: a starter document form opened on a new saved
// header, and a dialog loaded with the members the Items button gives it.
#include <QApplication>
#include <QDate>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>
#include <array>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <thread>

#include "BarraEstado.h"
#include "BotonesStandard.h"
#include "CellTyping.h"
#include "EntornoTsrADO.h"
#include "FormsList.h"
#include "NumerosTecleados.h"
#include "OpenTsrADO.h"
#include "RejillaEsp.h"
#include "ScriptedAnswers.h"
#include "SesionApp.h"
#include "SesionPrg.h"
#include "TsrVistas.h"
#include "UserSettings.h"
#include "VbDate.h"
#include "VentanaDbSuite.h"
#include "frmDocumentosES.h"

template <class Derived>
class DialogoItemsSuite : public telvar::test::VentanaDbSuite<Derived> {
protected:
    using Base = telvar::test::VentanaDbSuite<Derived>;

    void SetUp() override {
        Base::SetUp();
        if (::testing::Test::IsSkipped() || ::testing::Test::HasFatalFailure()) return;
        telvar::SesionPrg& s = telvar::Sesion();
        s.modoDepuracion = false;
        s.mesACT = QDate::currentDate().toString(QStringLiteral("yyMM"));
        s.puesto = 1;
        s.caja = 1;
        s.sucursal = 1;
        s.fechaProg = telvar::VbDate::today();
        telvar::appdef::Sesion().EntornoDatos = std::make_shared<telvar::appdef::EntornoTsrADO>(*this->ed);
        telvar::dataforms::NuevaVistasAPP();
        telvar::documents::frmDocumentosES::Registrar();
        ASSERT_TRUE(ajustes_.isValid());
        telvar::UserSettings::setStoreFolder(ajustes_.path());
    }
    void TearDown() override {
        ventana_.reset();
        telvar::appdef::Sesion().EntornoDatos = nullptr;
        telvar::appdef::Sesion().FormsRS = nullptr;
        Base::TearDown();
    }

    // No documents or lines either way, and no search view remembered.
    void SinDocumentos() {
        auto& raw = this->db().raw();
        for (const char* t : {"itemsentradas", "documentosentrada", "itemssalidas", "documentossalida"})
            raw.exec(QStringLiteral("DELETE FROM ") + QLatin1String(t));
        telvar::Sesion().ultimaVistaItems.clear();
    }

    // `guardar` (a dialog's save) and another workstation's take of the `tabla` line counter,
    // both waiting on a session that holds the counter's row, which lets it go once both wait
    // (their statements stand in the server's process list; the 5 s bound only guards against a
    // hang). The other workstation's number.
    int GuardarConOtroPuesto(const char* tabla, const std::function<void()>& guardar) {
        auto& raw = this->db().raw();
        const QString t = QString::fromLatin1(tabla);
        raw.exec("START TRANSACTION");
        raw.exec("SELECT Consecutivo FROM consecutivos WHERE Tabla = '" + t + "' FOR UPDATE");
        int otro = 0;
        std::thread otroPuesto([&] {
            if (auto propia = telvar::test::openTsrADO(this->db().name())) otro = propia->TablaConsec(t);
        });
        std::thread soltar([&] {
            QElapsedTimer espera;
            espera.start();
            while (espera.elapsed() < 5000 &&
                   raw.scalar("SELECT COUNT(*) FROM information_schema.PROCESSLIST WHERE DB = DATABASE() AND ID <> "
                              "CONNECTION_ID() AND INFO LIKE '%INTO consecutivos%" + t + "%'")
                           .toInt() < 2) {
            }
            raw.exec("COMMIT");
        });
        guardar();
        soltar.join();
        otroPuesto.join();
        return otro;
    }

    // The document window of a starter form on a new saved header, ready for its Items button: a
    // text definition of the resources, else the company's own definition tables. `derechos`: the
    // user's rights to add, edit and delete lines (-1 granted).
    telvar::documents::frmDocumentosES* Documento(const char* codigo, const char* item, std::array<int, 3> derechos = {-1, -1, -1}) {
        telvar::documents::frmDocumentosES* w = Ventana(codigo, item, derechos);
        w->Botones()->cmdBD_Click(4);
        EXPECT_TRUE(w->Botones()->EsNuevo());
        EXPECT_TRUE(w->Botones()->Guardar());
        w->Botones()->Editar();
        return w;
    }
    // The same window as the menu opens it, browsing.
    telvar::documents::frmDocumentosES* Ventana(const char* codigo, const char* item, std::array<int, 3> derechos = {-1, -1, -1}) {
        const QString c = QString::fromLatin1(codigo);
        QFile recurso(QStringLiteral(":/recursos/FORMS%1/%2.txt").arg(c.mid(1, 2), c));
        QString ruta;
        if (recurso.open(QIODevice::ReadOnly)) {
            ruta = ajustes_.filePath(c + QStringLiteral(".txt"));
            QFile copia(ruta);
            copia.open(QIODevice::WriteOnly);
            copia.write(recurso.readAll());
        }
        telvar::test::FormRow fila = telvar::test::formRow(codigo, item, codigo);
        fila.addS = derechos[0];
        fila.editS = derechos[1];
        fila.delS = derechos[2];
        telvar::appdef::Sesion().FormsRS = telvar::test::formsList({fila});
        auto f = std::make_shared<telvar::appdef::cFormulario>();
        f->CN = this->ed->CN();
        EXPECT_TRUE(f->CargarConf(c, ruta));
        this->app.FormLoad = f;
        ventana_ = std::make_unique<telvar::documents::frmDocumentosES>();
        telvar::documents::frmDocumentosES* w = ventana_.get();
        EXPECT_FALSE(w->Cancelado());
        return w;
    }

    // New, Edit and Delete of the dialog `abrir` opens on a window of form `forma` follow the
    // user's rights on the lines, and none of them is offered while a line is entered.
    template <class Abrir>
    void BotonesPorDerechos(const char* forma, const char* item, Abrir abrir) {
        struct Caso {
            std::array<int, 3> derechos;  // add, edit, delete (-1 granted)
            bool nuevo, editar, eliminar;
        };
        for (const Caso& c : {Caso{{-1, -1, -1}, true, true, true}, Caso{{-1, 0, 0}, true, false, false},
                              Caso{{0, -1, 0}, false, true, false}, Caso{{0, 0, -1}, false, false, true}}) {
            SCOPED_TRACE(QStringLiteral("%1 %2 %3").arg(c.derechos[0]).arg(c.derechos[1]).arg(c.derechos[2]).toStdString());
            auto d = abrir(Documento(forma, item, c.derechos));
            EXPECT_EQ(d->BotonLinea(4)->isEnabled(), c.nuevo);
            EXPECT_EQ(d->BotonLinea(5)->isEnabled(), c.editar);
            EXPECT_EQ(d->BotonLinea(9)->isEnabled(), c.eliminar);
            if (!c.nuevo) continue;
            ASSERT_TRUE(Pulsar(*d, 4));
            EXPECT_TRUE(d->Agregando);
            for (int b : {4, 5, 9}) EXPECT_FALSE(d->BotonLinea(b)->isEnabled()) << b;
            ASSERT_TRUE(Pulsar(*d, 6));
            EXPECT_TRUE(d->BotonLinea(4)->isEnabled());
        }
    }

    // Where dialog `d` stands (its position panel and code box) after three new lines of three
    // products, a move to the second, its edit, its delete and the delete of the one that
    // followed it. `linea` types a new line of a product and `editar` changes the current one;
    // the saves and deletes are left to this. After a save the new line (the last) or the edited
    // one is shown; after a delete the line that followed, else the new last one.
    template <class D>
    static QStringList PosicionesTrasGuardarYEliminar(D& d, const std::function<void(const char*)>& linea,
                                                      const std::function<void()>& editar) {
        QStringList vistas;
        const auto donde = [&] { vistas << d.BarraEstadoItems()->TextoPanel(1) + u' ' + d.txtCodigo()->text(); };
        for (const char* codigo : {"GEN001", "PAP002", "GEN002"}) {
            Pulsar(d, 4);
            linea(codigo);
            Pulsar(d, 7);
            donde();
        }
        Pulsar(d, 0);
        Pulsar(d, 2);
        donde();
        Pulsar(d, 5);
        editar();
        Pulsar(d, 7);
        donde();
        for (int i = 0; i < 2; ++i) {
            telvar::test::answers().answerMessage(telvar::vbYes).title("ADVERTENCIA....");
            Pulsar(d, 9);
            donde();
        }
        return vistas;
    }
    static QStringList PosicionesEsperadas() {
        return {"1 / 1 GEN001", "2 / 2 PAP002", "3 / 3 GEN002", "2 / 3 PAP002", "2 / 3 PAP002", "2 / 2 GEN002", "1 / 1 GEN001"};
    }

    // The members the Items button sets, then the load; without `tipo` the header's type.
    template <class D>
    std::unique_ptr<D> Dialogo(telvar::documents::frmDocumentosES* w, const char* tipo = nullptr) {
        auto d = std::make_unique<D>();
        d->FUENTE = w->FuenteDoc();
        d->FrmCfg = w->FrmCfg;
        d->SecCfg = &w->FrmCfg->SeccionIT();
        d->TC = 1;
        d->Llave = w->Botones()->Llave();
        d->TipDoc = tipo ? QString::fromLatin1(tipo)
                         : w->Botones()->Field(QStringLiteral("TipoDocumento"), telvar::Variant(QString())).toText();
        d->VariableFP = QStringLiteral("CONTADO");
        d->FrmPadre = w;
        d->Form_Load();
        EXPECT_FALSE(d->ErrorCarga);
        // On screen and active, as the Items button shows it: the clicks and keys reach it.
        d->show();
        QApplication::setActiveWindow(d.get());
        QApplication::processEvents();
        return d;
    }

    // The dialog's button `indice`, numbered as the program numbers them (0-3 the moves, 4 New,
    // 5 Edit, 6 Cancel, 7 Save, 8 Close, 9 Delete), clicked where the user sees it: found by its
    // tooltip. False, with the failure told, when it is not shown and enabled.
    static bool Pulsar(QWidget& d, int indice) {
        static const QMap<int, QString> ayudas = {
            {0, QStringLiteral("Primer registro")}, {1, QStringLiteral("Registro anterior")}, {2, QStringLiteral("Registro Siguiente")},
            {3, QStringLiteral("Ultimo registro")}, {4, QStringLiteral("Nuevo registro")},    {5, QStringLiteral("Editar registro")},
            {6, QStringLiteral("Cancelar")},        {7, QStringLiteral("Guardar")},           {8, QStringLiteral("Cerrar")},
            {9, QStringLiteral("Eliminar")},        {11, QStringLiteral("Busqueda")}};
        if (telvar::test::clickButton(d, ayudas.value(indice))) return true;
        ADD_FAILURE() << "no single shown and enabled button " << ayudas.value(indice).toStdString();
        return false;
    }
    // The code box of a line clicked and left with Tab, which checks the code it holds; true when
    // the dialog let the focus go on.
    template <class D>
    static bool DejarCodigo(D& d) {
        QTest::mouseClick(d.txtCodigo(), Qt::LeftButton);
        QApplication::processEvents();
        QTest::keyClick(d.txtCodigo(), Qt::Key_Tab);
        QApplication::processEvents();
        return QApplication::focusWidget() != d.txtCodigo();
    }
    // A product code typed into the dialog's code box and taken with Enter; true when the dialog
    // took it (the focus went on from the box).
    template <class D>
    static bool TeclearCodigo(D& d, const QString& codigo) {
        telvar::test::TeclearCampo(*d.txtCodigo(), codigo);
        QTest::keyClick(d.txtCodigo(), Qt::Key_Return);
        QApplication::processEvents();
        return QApplication::focusWidget() != d.txtCodigo();
    }

    // Each text of the typed-numbers table that must be refused, typed key by key into the
    // `campo` box of a line in entry and saved: told naming the field, the line stays in entry,
    // nothing is written (`lineas` stays empty).
    template <class D>
    static void NumerosRechazados(D& d, QLineEdit* caja, const char* campo, const std::function<void()>& guardar,
                                  const std::function<QString()>& lineas) {
        for (const auto& k : telvar::test::kNumerosTecleados) {
            if (k.valor) continue;
            SCOPED_TRACE(k.texto);
            telvar::test::TeclearCampo(*caja, QString::fromUtf8(k.texto));
            telvar::test::answers().answerMessage(telvar::vbOK).text(
                QStringLiteral("El valor << %1 >> del campo %2 no es un numero valido")
                    .arg(QString::fromUtf8(k.texto), QString::fromLatin1(campo)));
            guardar();
            EXPECT_ALL_ANSWERED();
            EXPECT_TRUE(d.Agregando);
            EXPECT_EQ(lineas(), "");
        }
    }

    // What the document window shows of its lines: the detail grid's cells, column totals and
    // count, the total boxes, and the rows of its recordset.
    static QStringList LineasMostradas(telvar::documents::frmDocumentosES* w) {
        QStringList t;
        telvar::grid::RejillaEsp* r = w->Rejilla();
        for (int f = 0; f < r->Grid()->Rows(); ++f)
            for (int c = 0; c < r->Grid()->Cols(); ++c) t << r->Grid()->TextMatrix(f, c);
        for (int i = 0; i < 20; ++i) t << r->SubTotal(1, i).toString() << r->SubTotal(2, i).toString();
        t << r->LblInf->text();
        for (int k = 0; k < w->TxtST()->Count(); ++k) t << w->TxtST()->Item(k)->Texto().toText();
        return t + Filas(w->Botones()->cr2());
    }
    // Every cell of a line set, row by row.
    static QStringList Filas(const telvar::ado::RecordsetPtr& rs) {
        QStringList t;
        if (!rs) return t;
        for (long long i = 0; i < rs->viewCount(); ++i)
            for (int f = 0; f < rs->Fields().Count(); ++f) t << rs->valueAt(i, f).toText();
        return t;
    }
    // After a line was saved or deleted the window shows its lines as reading them all again
    // shows them; true when it kept its recordset (the line alone was read).
    static bool ComoRecargadas(telvar::documents::frmDocumentosES* w, const telvar::ado::RecordsetPtr& antes) {
        const bool sola = w->Botones()->cr2() == antes;
        const QStringList vistas = LineasMostradas(w);
        w->Botones()->Enlazar();
        w->Botones()->SubTotBD();
        EXPECT_NE(w->Botones()->cr2(), antes);
        const QStringList recargadas = LineasMostradas(w);
        EXPECT_EQ(vistas.size(), recargadas.size());
        for (qsizetype i = 0; i < std::min(vistas.size(), recargadas.size()); ++i)
            if (vistas[i] != recargadas[i]) {
                ADD_FAILURE() << "shown " << vistas[i].toStdString() << ", read again " << recargadas[i].toStdString() << " at " << i;
                break;
            }
        return sola;
    }

    std::unique_ptr<telvar::documents::frmDocumentosES> ventana_;
    QTemporaryDir ajustes_;
};
