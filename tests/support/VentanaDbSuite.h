#pragma once
// Fixture for suites that open the data windows on a company database: the session's
// connection object, the application object that hands the window its definition, and the
// session month open for new records. Definicion() builds a master section over one SQL text.
//   class MyTest : public telvar::test::VentanaDbSuite<MyTest> {};
//   app.FormLoad = Definicion("TSTV", "Titulo", "SELECT ...", "tabla", "Llave", {{"Llave", "NUMERO"}});
#include <QString>
#include <cstdint>
#include <gtest/gtest.h>
#include <initializer_list>
#include <memory>

#include "BotonesStandard.h"
#include "ConexionDbSuite.h"
#include "SesionPrg.h"
#include "TsrADO.h"
#include "cAplicacion.h"
#include "cCampo.h"

namespace telvar::test {

struct CampoPrueba {
    const char* nombre;
    const char* tipo;  // "TEXTO", "NUMERO", ...
};

template <class Derived>
class VentanaDbSuite : public ConexionDbSuite<Derived> {
protected:
    void SetUp() override {
        ConexionDbSuite<Derived>::SetUp();
        if (::testing::Test::IsSkipped() || ::testing::Test::HasFatalFailure()) return;
        Sesion().objAplicacion = &app;
        Sesion().mesACT = QStringLiteral("2601");
        engine::BotonesStandard::InstalarEstadoMes([](const QString&) { return QStringLiteral("A"); });
    }
    void TearDown() override {
        Sesion().objAplicacion = nullptr;
        engine::BotonesStandard::InstalarEstadoMes({});
        ConexionDbSuite<Derived>::TearDown();
    }

    // A definition kept in the database, on no option panel, with every action allowed.
    static appdef::cFormularioPtr Definicion(const QString& codForm, const QString& titulo, const QString& sql,
                                             const QString& tabla, const QString& llave,
                                             std::initializer_list<CampoPrueba> campos) {
        auto f = std::make_shared<appdef::cFormulario>();
        f->Origen = appdef::CfgBD;
        f->CodForm = codForm;
        f->Titulo = titulo;
        f->IdComplemento = 255;
        appdef::cSeccion& m = f->SeccionM();
        m.TipoSQL = QStringLiteral("SQL");
        m.SQL = sql;
        m.ObjetoSQL = sql;
        m.LlaveUnica = llave;
        m.TablaPri = tabla;
        m.ModoRefresh = QStringLiteral("NORMAL");
        m.PermitirADD = m.PermitirEDIT = m.PermitirDELETE = true;
        m.Campos().setIdForm(codForm);
        AgregarCampos(m, campos, 1200);
        return f;
    }
    // Keyed as a loaded definition keys them ("form-name"), so ExisteCmp finds them.
    static void AgregarCampos(appdef::cSeccion& s, std::initializer_list<CampoPrueba> campos, std::int16_t ancho) {
        std::int16_t i = 0;
        for (const CampoPrueba& d : campos) {
            auto c = std::make_shared<appdef::cCampo>();
            c->Index = i++;
            c->Nombre = QString::fromUtf8(d.nombre);
            c->Titulo = c->Nombre;
            c->AnchoCampo = ancho;
            c->setTipo(QString::fromUtf8(d.tipo));
            s.Campos().Add(c, s.Campos().IdForm() + QStringLiteral("-") + c->Nombre);
        }
    }

    appdef::cAplicacion app;
};

}  // namespace telvar::test
