#pragma once
// The panel tools over a host of the test's own, on a starter company: the record shown is one
// row of a query, the special permissions are answered from a set and the parameter dialog by
// the test.
#include <gtest/gtest.h>

#include <QHash>
#include <QSet>
#include <QTemporaryDir>
#include <functional>

#include "AnfitrionHerramienta.h"
#include "CompanyDbSuite.h"
#include "GeneralPRGPermisos.h"
#include "OpenTsrADO.h"
#include "ProgramFolder.h"
#include "RawOdbc.h"
#include "ScriptedAnswers.h"
#include "SesionPrg.h"
#include "TsrADO.h"
#include "TsrParametros.h"
#include "TsrVistas.h"
#include "VbDate.h"

namespace telvar::tools::fixtures {

// The window as a tool sees it: the record shown is the first row of `sqlRegistro`.
class HostPrueba : public AnfitrionHerramienta {
public:
    dbaccess::TsrADO* ed = nullptr;
    QString sqlRegistro;
    QString filtro;                                  // the window's filter on the data set
    bool nuevo = false, editado = false;
    int refrescos = 0;
    QStringList textos;                              // the field controls' texts
    QStringList abiertos;                            // files handed to the desktop
    std::function<bool(TsrParametros&)> dialogo;     // nullptr: the dialog is cancelled
    std::function<bool()> eliminar;                  // the form's own delete
    int dialogos = 0;

    dbaccess::TsrADO* EntornoDatos() override { return ed; }
    ado::RecordsetPtr ConjuntoDatos() override {
        auto rs = sqlRegistro.isEmpty() ? nullptr : ed->OpenRS(sqlRegistro);
        if (rs && !filtro.isEmpty()) rs->setFilter(filtro);
        if (rs && rs->RecordCount() > 0) rs->MoveFirst();
        return rs;
    }
    Variant Field(const QString& columna, const Variant& predeterminado) override {
        auto rs = ConjuntoDatos();
        if (!rs || rs->RecordCount() <= 0 || !rs->Fields().contains(columna)) return predeterminado;
        const Variant v = (*rs)[columna].Value();
        return v.isNull() ? predeterminado : v;
    }
    Variant IdRS() override {
        auto rs = ConjuntoDatos();
        return rs && rs->RecordCount() > 0 ? (*rs)[0].Value() : Variant();
    }
    bool EsNuevo() override { return nuevo; }
    bool EsEditado() override { return editado; }
    void Refrescar() override { ++refrescos; }
    bool EliminarRegistro(bool) override { return eliminar && eliminar(); }
    QString TextoCampo(int i) override { return i < textos.size() ? textos[i] : QString(); }
    QHash<QString, QString> camposNombre;           // field controls by column name
    std::optional<QString> TextoCampo(const QString& nombre) override {
        if (!camposNombre.contains(nombre)) return std::nullopt;
        return camposNombre.value(nombre);
    }
    QString Formulario() override { return QStringLiteral("TST"); }
    bool PedirParametros(TsrParametros& p) override {
        ++dialogos;
        return dialogo && dialogo(p);
    }
    QStringList formularios;                         // forms opened
    void AbrirFormulario(const QString& codigo) override { formularios << codigo; }
    void AbrirArchivo(const QString& ruta) override { abiertos << ruta; }
};

template <class Derived>
class HerramientasSuite : public test::CompanyDbSuite<Derived> {
protected:
    using Base = test::CompanyDbSuite<Derived>;
    void SetUp() override {
        fechaProgAntes = Sesion().fechaProg;
        Base::SetUp();
        if (this->IsSkipped() || this->HasFailure()) return;
        ed = test::openTsrADO(this->db().name());
        ASSERT_TRUE(ed);
        auto& s = Sesion();
        s.fmED = ed.get();
        s.usuario = QStringLiteral("Admin");
        s.nivelUsuario = 5;
        s.modoDepuracion = false;
        s.mesACT = QStringLiteral("2603");
        s.puesto = 1;
        dataforms::VistasAPP().setEntornoDatos(ed.get());
        s.nombreEmpresa = QStringLiteral("EMPRESA DE PRUEBA");
        ProgramFolder::setPath(carpeta.path());
        host.ed = ed.get();
        permisos.clear();
        GeneralPRG::InstalarTienePermiso([this](const QString& codigo, int&, QString&, QString&, QString&, QString&,
                                                TsrParametros*, ado::RecordsetPtr*) {
            pedidos << codigo;
            return permisos.contains(codigo);
        });
        GeneralPRG::InstalarAutorizar([this](const QString& codigo, const QString&, int, const QString&, QString&, QString&,
                                             const QString&, QString& usuarioAut, TsrParametros* p, ado::RecordsetPtr*) {
            pedidos << codigo;
            usuarioAut = Sesion().usuario;
            if (p && enAutorizar) enAutorizar(*p);
            return permisos.contains(codigo);
        });
    }
    void TearDown() override {
        GeneralPRG::InstalarTienePermiso({});
        GeneralPRG::InstalarAutorizar({});
        Sesion().fmED = nullptr;
        // A test that moves the program date must not move it for the suites after it.
        Sesion().fechaProg = fechaProgAntes;
    }
    test::RawOdbc& raw() { return this->db().raw(); }
    double fechaProgAntes = 0;
    // Empties the tables in order, their keys not checked meanwhile.
    void Vaciar(std::initializer_list<const char*> tablas) {
        raw().exec("SET FOREIGN_KEY_CHECKS = 0");
        for (const char* t : tablas) raw().exec(QStringLiteral("DELETE FROM %1").arg(QLatin1String(t)));
        raw().exec("SET FOREIGN_KEY_CHECKS = 1");
    }
    QString q(const QString& sql) { return raw().scalar(sql); }
    // What the voucher numbering reads of the session: the prefix, branch 1, no cash register and
    // 15 March 2026 as the working date.
    void SesionComprobantes(const QString& prefijo) {
        auto& s = Sesion();
        s.prefijo = prefijo;
        s.sucursal = 1;
        s.caja = -1;
        s.fechaProg = VbDate::fromQDate(QDate(2026, 3, 15));
    }

    QTemporaryDir carpeta;
    std::unique_ptr<dbaccess::TsrADO> ed;
    HostPrueba host;
    QSet<QString> permisos;
    QStringList pedidos;
    std::function<void(TsrParametros&)> enAutorizar;  // the values typed in the authorisation dialog
};

}  // namespace telvar::tools::fixtures
