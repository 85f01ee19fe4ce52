/*
 * Lets the user edit the options of the client shown in the host window and saves only the groups
 * he may change. Permission 08_001 opens the tool; three more are asked once the client has been
 * read. Each of those three flags both locks its fields in the dialog and decides whether its
 * columns enter the UPDATE, so the two uses must stay in step. Reading and saving run as
 * StepRunner steps, and a step that returns false ends the click.
 */
#include "OpcionesClientes.h"

#include "Ask.h"
#include "GeneralPRG.h"
#include "GeneralPRGPermisos.h"
#include "SesionPrg.h"
#include "SqlHerramientas.h"
#include "SqlText.h"
#include "StepRunner.h"
#include "TsrADO.h"
#include "TsrParametros.h"

namespace telvar::tools {

namespace {
// Reduces Autorizar to yes or no: the action, message and authorising user it gives back are
// dropped.
bool Permiso(const char* codigo) {
    QString accion, mensaje, usuarioAut;
    return GeneralPRG::Autorizar(QString::fromLatin1(codigo), QStringLiteral("Clientes"), 5, QString(), accion, mensaje,
                                 QStringLiteral("BD"), usuarioAut);
}

}  // namespace

void OpcionesClientes::OpcClientes_Click() {
    dbaccess::TsrADO* ed = host_.EntornoDatos();
    if (!ed || !Permiso("08_001")) return;
    StepRunner run(Sesion().modoDepuracion);
    run.setMessagePrefix(QStringLiteral("Ocurrió el error # :"));
    // The key is taken once, before the dialog, so the client saved is the one that was read.
    const QString cliente = host_.IdRS().toText();

    ado::RecordsetPtr rs;
    bool reparado = false;
    // Runs at most twice. If the first read lacks the Vendedor column, the column is added and the
    // client read again so that rs contains it; reparado prevents a further round.
    for (;;) {
        if (!run.step(QStringLiteral("Leer"), [&] {
                rs = ed->OpenRS(QStringLiteral("SELECT * FROM clientes WHERE IdCliente = ") + ado::sqlLiteral(cliente));
            }))
            return;
        // A table from before the salesperson column gets it once, as the save expects it.
        if (!reparado && rs && !rs->Fields().contains(QStringLiteral("Vendedor"))) {
            reparado = true;
            if (!ed->ExecuteSQL(QStringLiteral("ALTER TABLE clientes ADD COLUMN Vendedor varchar(15) NOT NULL DEFAULT '';"))) {
                Ask::msgBox(QString::fromUtf8("Ocurrió un error inesperado \r\nConsulte a Soporte Tecnico"));
                return;
            }
            continue;
        }
        break;
    }
    // A failed query and a client that is not found share this message.
    if (!rs || rs->RecordCount() <= 0) {
        Ask::msgBox(QString::fromUtf8("Ocurrió un error Consultando parametros de Clientes"));
        return;
    }
    rs->MoveFirst();
    const bool vendedor = Permiso("08_004");
    const bool tipo = Permiso("08_005");
    const bool credito = Permiso("08_006");

    TsrParametros p;
    // The last argument is the permission negated: without it the value is shown but never written
    // below.
    p.Add(QStringLiteral("TipoCliente"), QStringLiteral("Texto"), QStringLiteral("UCASE"), Variant((*rs)[QStringLiteral("TipoCliente")].Value().cLng()),
          QStringLiteral("tiposcliente"), Variant(), !tipo);
    p.Add(QStringLiteral("Vendedor"), QStringLiteral("TEXTO"), QStringLiteral("UCASE"), Variant(TextoColumna(*rs, "Vendedor")),
          QStringLiteral("vendedores"), Variant(), !vendedor);
    p.Add(QStringLiteral("ManejaCartera"), QStringLiteral("Logico"), QString(), Variant((*rs)[QStringLiteral("Cartera")].Value().cBool()),
          QString(), Variant(), !credito);
    p.Add(QStringLiteral("Plazo"), QStringLiteral("Numero"), QStringLiteral("###,##0"), Variant((*rs)[QStringLiteral("Plazo")].Value().cLng()),
          QString(), Variant(), !credito);
    p.Add(QStringLiteral("Plan"), QStringLiteral("TEXTO"), QStringLiteral("UCASE"), Variant(TextoColumna(*rs, "CodPlan")),
          QStringLiteral("planescartera"), Variant(), !credito);
    p.Add(QStringLiteral("Cupo"), QStringLiteral("Numero"), QStringLiteral("Currency"), Variant((*rs)[QStringLiteral("Cupo")].Value().cCur()),
          QString(), Variant(), !credito);
    // Cancelling the dialog leaves before anything is written.
    if (!host_.PedirParametros(p)) return;

    // Values are fetched by parameter name, which is not always the column's: ManejaCartera is
    // saved in Cartera and Plan in CodPlan.
    auto valor = [&p](const char* n) { return p.Item(QString::fromLatin1(n)).Valor(); };
    // Converts what was typed into plain digits for the SQL, rounded to a whole number: 2.6 gives
    // "3".
    auto entero = [&](const char* n) { return QString::number(qRound64(GeneralPRG::TextoANumero(valor(n).toText()))); };
    QStringList cambios;
    if (tipo) cambios << QStringLiteral("TipoCliente = ") + entero("TipoCliente");
    if (credito) {
        cambios << QStringLiteral("Cartera = ") + (valor("ManejaCartera").cBool() ? QStringLiteral("-1") : QStringLiteral("0"));
        // An empty or null limit is saved as zero.
        const Variant cupo = valor("Cupo");
        // Money with "." as decimal point, whatever the regional settings.
        cambios << QStringLiteral("Cupo = ") + (cupo.isEmpty() || cupo.isNull() ? Currency() : cupo.cCur()).toString();
        cambios << QStringLiteral("Plazo = ") + (valor("Plazo").isEmpty() ? QStringLiteral("0") : QString::number(valor("Plazo").cLng()));
        cambios << QStringLiteral("CodPlan = ") + ado::sqlLiteral(valor("Plan").toText());
    }
    if (vendedor) {
        const QString v = valor("Vendedor").toText().trimmed();
        cambios << QStringLiteral("Vendedor = ") + (v.isEmpty() ? QStringLiteral("NULL") : ado::sqlLiteral(v));
    }
    // With none of the three permissions the dialog was only for viewing. Leaving here also avoids
    // an UPDATE with an empty SET list.
    if (cambios.isEmpty()) return;
    // ok keeps the statement's result apart from the step's: a step that fails returns without
    // this method's message, while a statement that gives false gets the one below.
    bool ok = false;
    if (!run.step(QStringLiteral("Guardar"), [&] {
            ok = ed->ExecuteSQL(QStringLiteral("UPDATE clientes SET ") + cambios.join(QStringLiteral(", ")) +
                                QStringLiteral(" WHERE IdCliente = ") + ado::sqlLiteral(cliente));
        }))
        return;
    if (ok) host_.Refrescar();
    else Ask::msgBox(QString::fromUtf8("Ocurrió un error Guardando parametros de Clientes"));
}

}  // namespace telvar::tools
