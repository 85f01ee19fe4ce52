/*
 * Each test starts with one known sales header in the database and a form definition in
 * app.FormLoad, where the next window picks it up. The rows of dat_guardar are inserted once for
 * the whole suite, while SetUp rebuilds the header and the definition before each test. A test
 * that wants a starter form calls CargarFormulario after SetUp and before it creates its window,
 * which replaces the built definition. TearDown then clears the session members that call filled.
 */
#pragma once
// The document window's suites on a company database: a delivery-note form ("TSTD", type "RM")
// over `documentossalida`, numbered on save, with one saved document "S1" of customer 900000002.
#include <QApplication>
#include <gtest/gtest.h>

#include "EntornoTsrADO.h"
#include "FormsList.h"
#include "RawOdbc.h"
#include "SesionApp.h"
#include "SesionPrg.h"
#include "VentanaDbSuite.h"
#include "frmDocumentosES.h"

template <class Derived>
class DocumentoVentanaSuite : public telvar::test::VentanaDbSuite<Derived> {
protected:
    // Hides the base's static function of the same name, so it has to call that one itself; db_ is
    // a static of the base instantiated on Derived, hence separate for each test class.
    static void SetUpTestSuite() {
        telvar::test::CompanyDbSuite<Derived>::SetUpTestSuite();
        auto& db = telvar::test::CompanyDbSuite<Derived>::db_;
        if (!db) return;
        // IndexC 0 to 3 follows the column order of the SELECT in Definicion, and IdForm must
        // equal the code given there; a field added to one needs its counterpart in the other.
        db->raw().exec("INSERT INTO dat_guardar (IdForm, IndexC, Tabla, Campo, NomCampo, Origen, Tipo) VALUES "
                       "('TSTD', 0, 'documentossalida', 'IdDocSal', 'IdDocSal', 'LLAVE', 'TEXTO'), "
                       "('TSTD', 1, 'documentossalida', 'TipoDocumento', 'TipoDocumento', 'INDEX', 'TEXTO'), "
                       "('TSTD', 2, 'documentossalida', 'NumeroDoc', 'NumeroDoc', 'INDEX', 'TEXTO'), "
                       "('TSTD', 3, 'documentossalida', 'FormaPago', 'FormaPago', 'INDEX', 'NUMERO')");
    }
    void SetUp() override {
        telvar::test::VentanaDbSuite<Derived>::SetUp();
        // A skip or fatal failure in the base only returns from the base's SetUp, so without this
        // check the code below would run on without a database.
        if (::testing::Test::IsSkipped() || ::testing::Test::HasFatalFailure()) return;
        auto& raw = this->db().raw();
        raw.exec("DELETE FROM itemssalidas");
        raw.exec("DELETE FROM documentossalida");
        raw.exec("INSERT INTO documentossalida (IdDocSal, TipoDocumento, NumeroDoc, Fecha, Mes, FormaPago, CodTercero) "
                 "VALUES ('S1', 'RM', '7', '2026-03-10', '2603', 1, '900000002')");
        // Matches the Mes of S1, so the saved document falls in the session's current month.
        telvar::Sesion().mesACT = "2603";
        telvar::documents::frmDocumentosES::Registrar();
        this->app.FormLoad = Definicion();
    }
    void TearDown() override {
        telvar::appdef::Sesion().EntornoDatos = nullptr;
        telvar::appdef::Sesion().FormsRS = nullptr;
        telvar::test::VentanaDbSuite<Derived>::TearDown();
    }
    // A starter form as the menu loads it (from the company's tables), handed to the next window;
    // with `derechos` the user may add, edit and delete in it.
    bool CargarFormulario(const QString& codigo, const QString& item, bool derechos = false) {
        telvar::appdef::Sesion().EntornoDatos = std::make_shared<telvar::appdef::EntornoTsrADO>(*this->ed);
        telvar::test::FormRow fila = telvar::test::formRow(codigo, item, codigo);
        if (derechos) fila.addS = fila.editS = fila.delS = -1;
        telvar::appdef::Sesion().FormsRS = telvar::test::formsList({fila});
        auto f = std::make_shared<telvar::appdef::cFormulario>();
        f->CN = this->ed->CN();
        // On failure app.FormLoad still holds the earlier definition, though EntornoDatos and
        // FormsRS have already changed; check the result before opening a window.
        if (!f->CargarConf(codigo, QString())) return false;
        this->app.FormLoad = f;
        return true;
    }
    // The window shown and active, as the user has it when typing into it.
    static void Mostrar(QWidget& w) {
        w.resize(1000, 700);
        w.show();
        QApplication::setActiveWindow(&w);
    }
    telvar::appdef::cFormularioPtr Definicion() {
        auto f = telvar::test::VentanaDbSuite<Derived>::Definicion(
            "TSTD", "Remisiones", "SELECT IdDocSal, TipoDocumento, NumeroDoc, FormaPago FROM documentossalida ORDER BY IdDocSal",
            "documentossalida", "IdDocSal",
            {{"IdDocSal", "TEXTO"}, {"TipoDocumento", "TEXTO"}, {"NumeroDoc", "TEXTO"}, {"FormaPago", "NUMERO"}});
        // The type RM appears three times and must agree: in this filter, in the default of
        // TipoDocumento below and in the S1 row.
        f->CampoWhere = "TipoDocumento";
        f->ValorWhere = "RM";
        telvar::appdef::cSeccion& m = f->SeccionM();
        m.SqlForm = m.SQL;
        m.ObjetoSQL = "02_FacturasVenta";
        // Campos are keyed by form code, hyphen and field name, so a new form code changes these
        // keys too.
        m.Campos().Item(QStringLiteral("TSTD-NumeroDoc"))->FormaGenerar = "NUEVOCONSEC";
        m.Campos().Item(QStringLiteral("TSTD-TipoDocumento"))->ValorPred = "RM";
        f->SeccionD().TablaPri = "itemssalidas";
        return f;
    }
};
