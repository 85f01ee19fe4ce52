#pragma once
// A company database with the container tables emptied before each test, the session pointed
// at it, a scratch program folder and the special permissions answered from a set.
#include <gtest/gtest.h>

#include <QDesktopServices>
#include <QMap>
#include <QSet>
#include <QTemporaryDir>
#include <QUrl>

#include "AnfitrionContenedor.h"
#include "CompanyDbSuite.h"
#include "GeneralPRGPermisos.h"
#include "InstalarReportes.h"
#include "OpenTsrADO.h"
#include "ProgramFolder.h"
#include "RawOdbc.h"
#include "ReportesPrueba.h"
#include "SqlText.h"
#include "ScriptedAnswers.h"
#include "SesionPrg.h"
#include "TsrADO.h"
#include "TsrImpresora.h"
#include "TsrParametros.h"
#include "TsrPrinterCOM.h"
#include "TsrVistas.h"
#include "VbDate.h"
#include "cContenedor.h"

namespace telvar::containers::fixtures {

// Takes the files the program hands to the desktop's opener.
class Abridor : public QObject {
    Q_OBJECT
public:
    QStringList abiertos;
public slots:
    // Qt calls this slot by name once it is registered as the handler of the "file" scheme, so
    // renaming it or changing the QUrl parameter breaks the hookup without a compile error. The
    // path is kept in local form, ready to compare with file names.
    void abrir(const QUrl& url) { abiertos << url.toLocalFile(); }
};

// The window as the operations see it: the record shown is the container `salida`.
class HostPrueba : public AnfitrionContenedor {
public:
    // Not owned. It starts null, and ConjuntoDatos() and cr2() use it directly, so it must be set
    // before either is called.
    dbaccess::TsrADO* ed = nullptr;
    QString salida;
    bool nuevo = false, editado = false;
    ado::RecordsetPtr ConjuntoDatos() override {
        // The outer SELECT has no FROM, so there is one row even when the container is not in the
        // table; PtoDestino and Estado are then NULL. Each call queries again and so sees changes
        // made since the last one.
        return ed->OpenRS(QStringLiteral("SELECT ") + ado::sqlLiteral(salida) + QStringLiteral(" Salida, ") +
                          QStringLiteral("(SELECT PtoDestino FROM contenedores WHERE Salida = ") + ado::sqlLiteral(salida) +
                          QStringLiteral(") PtoDestino, (SELECT Estado FROM contenedores WHERE Salida = ") + ado::sqlLiteral(salida) +
                          QStringLiteral(") Estado"));
    }
    Variant IdRS() override { return Variant(salida); }
    dbaccess::TsrADO* EntornoDatos() override { return ed; }
    // The container's guide lines, as the container window's detail shows them.
    ado::RecordsetPtr cr2() override {
        // A query set by the test replaces the guide lines entirely, and lineasVisibles then has
        // no effect.
        if (!sqlDetalle.isEmpty()) return ed->OpenRS(sqlDetalle);
        return ed->OpenRS(QStringLiteral("SELECT i.IdSalida, i.DocRelacionado AS IdDocSal, i.CodProducto AS codproducto, i.CantCajas, "
                                         "i.CostoUS FROM itemssalidas i JOIN documentossalida d ON d.IdDocSal = i.DocRelacionado "
                                         "WHERE d.Contenedor = ") +
                          ado::sqlLiteral(lineasVisibles ? salida : QString()) + QStringLiteral(" ORDER BY d.Orden, i.Orden"));
    }
    bool lineasVisibles = true;
    QString sqlDetalle;   // another detail than the guide lines
    int refrescos = 0;
    Variant Campos(int i) override { return i == 0 ? Variant(salida) : Variant(); }
    // What the fields show beyond the container number, by position, with their descriptions.
    QMap<int, QString> textos, descripciones;
    // An entry in textos wins even for field 0, while Campos(0) and IdRS() go on giving salida. A
    // test can so make the displayed text differ from the stored value.
    QString CampoTexto(int i) override { return textos.contains(i) ? textos[i] : Campos(i).toText(); }
    QString CampoDescripcion(int i) override { return descripciones.value(i); }
    bool EsNuevo() override { return nuevo; }
    bool EsEditado() override { return editado; }
    void Refrescar() override { ++refrescos; }
    QString Titulo() override { return QStringLiteral("Contenedores"); }
};

// Derived is handed on to CompanyDbSuite. As that base depends on the template parameter, its
// members have to be reached through this-> or Base::, or the compiler will not find them.
template <class Derived>
class ContenedorSuite : public test::CompanyDbSuite<Derived> {
protected:
    using Base = test::CompanyDbSuite<Derived>;
    void SetUp() override {
        Base::SetUp();
        // A skip or failure in the base setup does not leave this function by itself; without the
        // check the statements below would run on a database that may not be ready.
        if (this->IsSkipped() || this->HasFailure()) return;
        auto& r = raw();
        // Lets the tables be emptied in any order. It is not switched back on here, so rows the
        // fixtures later insert through raw() need no parent rows either.
        r.exec("SET FOREIGN_KEY_CHECKS = 0");
        for (const char* t : {"traslados", "itemsentradas", "documentosentrada", "itemssalidas", "documentossalida", "diario",
                              "transacciones", "contenedores", "documentos"})
            r.exec(QStringLiteral("DELETE FROM %1").arg(QLatin1String(t)));
        // Counters go back to zero along with the documents, so numbering in one test does not
        // depend on those run before it.
        r.exec("UPDATE consecutivos SET Consecutivo = 0");
        r.exec("UPDATE productos SET UndEmpaque = 0, Med1 = 0, Med2 = 0, Med3 = 0");
        r.exec("UPDATE comprobantes_consec SET ValorActual = 0");
        ed = test::openTsrADO(this->db().name());
        // On failure this returns from SetUp at once, before the session and the hooks are set;
        // TearDown still runs, and its resets do not need them to have been set.
        ASSERT_TRUE(ed);
        ed->setTsrUsuario(QStringLiteral("Admin"));
        auto& s = Sesion();
        s.fmED = ed.get();
        s.usuario = QStringLiteral("Admin");
        s.nombrePC = QStringLiteral("EQUIPO1");
        s.nivelUsuario = 5;
        s.puesto = 1;
        s.caja = 1;
        s.sucursal = 1;
        // Month, period and program date agree with each other and with the fixtures, whose
        // documents carry Mes 2603 and dates from 1 to 4 March 2026, before the program date of
        // the 10th.
        s.mesACT = QStringLiteral("2603");
        s.periodo = QStringLiteral("2026");
        s.fechaProg = VbDate::dateSerial(2026, 3, 10);
        s.modoDepuracion = false;
        dataforms::VistasAPP().setEntornoDatos(ed.get());
        ProgramFolder::setPath(carpeta.path());
        QDesktopServices::setUrlHandler(QStringLiteral("file"), &abridor, "abrir");
        // The request is recorded before it is decided, so refused codes appear in pedidos too,
        // and pedidos and acciones match index by index. The lambda captures the fixture, so it
        // must be removed before the fixture goes.
        GeneralPRG::InstalarAutorizar([this](const QString& codigo, const QString&, int, const QString& usuarios,
                                             QString& accion, QString&, const QString&, QString& usuarioAut,
                                             TsrParametros* p, ado::RecordsetPtr*) {
            pedidos << codigo;
            acciones << accion;
            // Empty lists are not stored, so listas can be shorter than pedidos and its indexes
            // need not match.
            if (!usuarios.isEmpty()) listas << usuarios;
            // A refusal leaves before usuarioAut is filled and before enDialogo can change the
            // parameters.
            if (negados.contains(codigo)) return false;
            // What the dialog would take: the supervisor who signed in and the values typed.
            usuarioAut = supervisor.isEmpty() ? Sesion().usuario : supervisor;
            if (p && enDialogo) enDialogo(*p);
            return true;
        });
    }
    // Runs while the members are still alive, which matters because the URL handler, the
    // permission hook and the session all point into them.
    void TearDown() override {
        QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
        GeneralPRG::InstalarAutorizar({});
        Sesion().fmED = nullptr;
        Sesion().nivelUsuario = 0;
        Sesion().modoDepuracion = false;
        ProgramFolder::setPath(QString());
    }

    test::RawOdbc& raw() { return this->db().raw(); }
    // Runs `imprimir` with the shipped reports in the scratch folder and printers that write
    // PDFs, the report dialog answered with `eleccion` ("report|printer"); the PDFs written.
    QStringList Imprimir(const QString& eleccion, const std::function<void()>& imprimir) {
        // Set for the length of the print only; afterwards the session is given rpts35, whatever
        // it held before.
        Sesion().tablaReportes = QStringLiteral("rpts350");
        reports::InstalarReportesIniciales(carpeta.filePath(QStringLiteral("Reportes")));
        reports::testing::ImpresorasPrueba impresoras(carpeta.filePath(QStringLiteral("salida")));
        reportctl::RegistrarTsrPrinterCOM();
        auto ctl = std::make_unique<reportctl::TsrPrinterCOM>();
        // The program borrows the control, which this function owns. It has to be uninstalled
        // before returning, or the hook would refer to a destroyed local.
        reports::TsrImpresora::InstalarControl([&ctl] { return ctl.get(); });
        // Queued before the print starts, since the dialog takes its answer while imprimir() is
        // running.
        test::answers().answer(Question::Kind::Buttons, Answer{1, eleccion, false});
        imprimir();
        reports::TsrImpresora::InstalarControl(nullptr);
        Sesion().tablaReportes = QStringLiteral("rpts35");
        return impresoras.archivos();
    }
    QString q(const QString& sql) { return raw().scalar(sql); }

    // --- fixtures ---
    void Contenedor(const QString& salida, const QString& tipo, const QString& destino = QStringLiteral("1"),
                    const QString& tasa = QStringLiteral("3000")) {
        raw().exec(QStringLiteral("INSERT INTO contenedores (Salida, Tipo, PtoDestino, TasaCambio) VALUES ('%1', %2, %3, %4)")
                       .arg(salida, tipo, destino, tasa));
    }
    // An EM entry of the container made from an import purchase with rate `tasa`.
    void EM(const QString& id, const QString& conte, const QString& tasa = QStringLiteral("3000")) {
        raw().exec(QStringLiteral("INSERT INTO documentosentrada (IdDocEnt, TipoDocumento, NumeroDoc, Fecha, Mes, Puesto, CodTercero, "
                                  "TasaCambio, Contenedor, DocumentoOrigen) VALUES ('IM-%1', 'IM', '%1', '2026-03-01', '2603', 1, "
                                  "'800000004', %3, '%2', '')")
                       .arg(id, conte, tasa));
        raw().exec(QStringLiteral("INSERT INTO documentosentrada (IdDocEnt, TipoDocumento, NumeroDoc, Fecha, Mes, Puesto, CodTercero, "
                                  "TasaCambio, Contenedor, DocumentoOrigen) VALUES ('%1', 'EM', '%1', '2026-03-02', '2603', 1, "
                                  "NULL, 1, '%2', 'IM-%1')")
                       .arg(id, conte));
    }
    void LineaEM(const QString& doc, int orden, const QString& prod, const QString& cajas, const QString& und,
                 const QString& costoUS, const QString& m1, const QString& m2, const QString& m3, int afecto = 0) {
        // The chained calls fill the lowest markers left: doc takes %1, orden %2, the seven
        // strings %3 to %9 and afecto %10. Document E1 with order 2 gets the line id E1-2.
        raw().exec(QStringLiteral("INSERT INTO itemsentradas (IdEntrada, DocRelacionado, Orden, CodProducto, CantCajas, UndEmp, "
                                  "CostoUS, M1, M2, M3, AfectoCosto) VALUES ('%1-%2', '%1', %2, '%3', %4, %5, %6, %7, %8, %9, %10)")
                       .arg(doc)
                       .arg(orden)
                       .arg(prod, cajas, und, costoUS, m1, m2, m3)
                       .arg(afecto));
    }
    // A cost voucher of the container as the starter's sample books one: the cost on the
    // container's account, owed to the importer.
    void Gasto(const QString& id, const QString& conte, const QString& debito, const QString& cambio = QStringLiteral("1")) {
        raw().exec(QStringLiteral("INSERT INTO transacciones (IdTransaccion, TipoComprobante, NumeroComp, Fecha, Mes) VALUES "
                                  "('%1', 'GC', '%1', '2026-03-03', '2603')")
                       .arg(id));
        // The two rows balance: Gasto("G1", "C1", "100") debits 100 in G1-1 and credits 100 to
        // 220505 in G1-2. Both carry the container, so its cost shows only when filtered by
        // account.
        raw().exec(QStringLiteral("INSERT INTO diario (Asiento, CodTransaccion, Cuenta, Base, Debito, Credito, Cambio, Tercero, Conte) "
                                  "VALUES ('%1-1', '%1', '%5', %3, %3, 0, %4, '800000004', '%2'), "
                                  "('%1-2', '%1', '220505', 0, 0, %3, %4, '800000004', '%2')")
                       .arg(id, conte, debito, cambio, kCuentaCostosContenedor));
    }
    void Guia(const QString& id, const QString& conte, const QString& tercero = QStringLiteral("900000002"), int puesto = 1) {
        raw().exec(QStringLiteral("INSERT INTO documentossalida (IdDocSal, TipoDocumento, NumeroDoc, Fecha, Mes, Puesto, CodTercero, "
                                  "Contenedor) VALUES ('%1', 'SB', '%1', '2026-03-04', '2603', %4, '%3', '%2')")
                       .arg(id, conte, tercero)
                       .arg(puesto));
    }
    void LineaSB(const QString& doc, int orden, const QString& prod, const QString& cant, const QString& und,
                 const QString& costoUS, const QString& m = QStringLiteral("0.5")) {
        // One cost fills both CostoUS and ValorUnit, and one measure fills M1, M2 and M3.
        raw().exec(QStringLiteral("INSERT INTO itemssalidas (IdSalida, DocRelacionado, Orden, CodProducto, Cant, UndEmp, CostoUS, "
                                  "ValorUnit, M1, M2, M3) VALUES ('%1-%2', '%1', %2, '%3', %4, %5, %6, %6, %7, %7, %7)")
                       .arg(doc)
                       .arg(orden)
                       .arg(prod, cant, und, costoUS, m));
    }

    // Declared first and so destroyed last: the folder is deleted after the connection in ed has
    // closed.
    QTemporaryDir carpeta;
    std::unique_ptr<dbaccess::TsrADO> ed;
    QStringList pedidos;     // the codes asked, in order
    QStringList acciones;    // the action each was asked with
    QStringList listas;      // the user lists given
    // Codes to refuse; any code not in the set is granted.
    QSet<QString> negados;
    QString supervisor;
    // Called only for a granted request that brings parameters, to change them as typed values
    // would.
    std::function<void(TsrParametros&)> enDialogo;
    Abridor abridor;
};

}  // namespace telvar::containers::fixtures
