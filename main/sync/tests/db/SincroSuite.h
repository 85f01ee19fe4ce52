#pragma once
// A master (the suite's company database) and a node (a second company database on the node's
// own server, 127.0.0.2 on the master's port), with the session set up as the master's
// signed-in user sees it.
#include <QString>
#include <memory>

#include "CompanyDbSuite.h"
#include "LoopbackServer.h"
#include "OpenTsrADO.h"
#include "RawOdbc.h"
#include "ScriptedAnswers.h"
#include "SesionPrg.h"
#include "TsrADO.h"

namespace telvar::sync::test {

template <class Derived>
class SincroSuite : public telvar::test::CompanyPairSuite<Derived> {
    using Base = telvar::test::CompanyPairSuite<Derived>;

public:
    static QString otherPrefix() { return QStringLiteral("nodo_"); }
    static telvar::test::ServerInfo otherServer() { return telvar::test::nodeServer().info(); }

protected:

    void SetUp() override {
        Base::SetUp();
        if (::testing::Test::IsSkipped() || ::testing::Test::HasFatalFailure()) return;
        const auto srv = telvar::test::serverInfo();
        SesionPrg& s = Sesion();
        s = SesionPrg{};
        s.tipoServidor = QStringLiteral("MASTER");
        s.usuario = QStringLiteral("Admin");
        s.nivelUsuario = 5;
        s.cuentaServidor = srv.user;
        s.claveServidor = srv.password;
        s.bdOrigen = nodo().name();
        master_ = telvar::test::openTsrADO(Base::db().name());
        ASSERT_TRUE(master_);
        s.fmED = master_.get();
        m().exec(QStringLiteral("DELETE FROM puestos WHERE IdPuesto > 1"));
        m().exec(QStringLiteral("DELETE FROM sincrobd"));
        m().exec(QStringLiteral("DELETE FROM sincro_documentos"));
        // The branch's keys carry a prefix of its own.
        m().exec(QStringLiteral("UPDATE parametros SET Valor = '' WHERE Variable = 'PREFIJO'"));
        n().exec(QStringLiteral("UPDATE parametros SET Valor = 'N2' WHERE Variable = 'PREFIJO'"));
    }
    void TearDown() override {
        Sesion() = SesionPrg{};
        master_.reset();
    }

    static telvar::test::CompanyDb& nodo() { return Base::other(); }
    static telvar::test::RawOdbc& m() { return Base::db().raw(); }
    static telvar::test::RawOdbc& n() { return Base::other().raw(); }

    // A node row of the master's workstation list.
    static void AgregarNodo(int id, const QString& nombre, const QString& ip, const QString& nombreBD) {
        m().exec(QStringLiteral("INSERT INTO puestos (IdPuesto, Nombre, Sucursal, CentroCostos, Empresa, Direccion, "
                                "CuentaCajaPref, IP_Nodo, NombreBD) VALUES (%1, '%2', 1, 10, '01', '', '110505', '%3', '%4')")
                     .arg(id)
                     .arg(nombre, ip, nombreBD));
    }
    static void AgregarNodoPrueba() { AgregarNodo(2, QStringLiteral("Nodo Norte"), nodo().server().host, nodo().name()); }

    // The same statement on both sides.
    static void Ambos(const QString& sql) {
        m().exec(sql);
        n().exec(sql);
    }

    std::unique_ptr<dbaccess::TsrADO> master_;
};

}  // namespace telvar::sync::test
