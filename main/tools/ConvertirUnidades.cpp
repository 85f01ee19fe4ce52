#include "ConvertirUnidades.h"

#include "Ask.h"
#include "GeneralPRGPermisos.h"
#include "SqlText.h"
#include "TsrADO.h"

namespace telvar::tools {

namespace {
const struct {
    const char* sql;
    const char* fallo;
} kSentencias[] = {
    // A line keeps its value: what it holds a unit divides as its quantities multiply (the opening
    // stock's value stays that of its voucher), and what is still to receive or deliver follows.
    {"UPDATE itemsentradas SET Cant = Cant * @PIEZAS, UndEmp = UndEmp * @PIEZAS, Recibido = Recibido * @PIEZAS, "
     "ExisCosto = ExisCosto * @PIEZAS, ValorUnit = ValorUnit / @PIEZAS, CostoUS = CostoUS / @PIEZAS, "
     "CostoFL = CostoFL / @PIEZAS, Costo = Costo / @PIEZAS, CostoIN = CostoIN / @PIEZAS, CostoIM = CostoIM / @PIEZAS, "
     "DtoFN = DtoFN / @PIEZAS, bk_CostoIMP = bk_CostoIMP / @PIEZAS, bk_GastoIMP = bk_GastoIMP / @PIEZAS, "
     "AntBase = AntBase / @PIEZAS, AntImpuesto = AntImpuesto / @PIEZAS, AntGasto = AntGasto / @PIEZAS, "
     "AntDescFN = AntDescFN / @PIEZAS WHERE CodProducto = @CODIGO;",
     "Ocurrió un error actualzando [itemsentradas]"},
    {"UPDATE itemssalidas SET Cant = Cant * @PIEZAS, UndEmp = UndEmp * @PIEZAS, Entregado = Entregado * @PIEZAS, "
     "Faltante = Faltante * @PIEZAS, Disp = Disp * @PIEZAS, ValorUnit = ValorUnit / @PIEZAS, Costo = Costo / @PIEZAS, "
     "CostoUS = CostoUS / @PIEZAS WHERE CodProducto = @CODIGO;",
     "Ocurrió un error actualzando [itemssalidas]"},
    {"UPDATE preciob SET PrecioVenta01 = PrecioVenta01 / @PIEZAS, PrecioVenta02 = PrecioVenta02 / @PIEZAS "
     "WHERE CodProducto = @CODIGO;",
     "Ocurrió un error actualzando [preciob]"},
    {"UPDATE costos SET CostoVAL = CostoVAL / @PIEZAS, CostoBase = CostoBase / @PIEZAS, Gasto = Gasto / @PIEZAS, "
     "Impuesto = Impuesto / @PIEZAS, CostoUC = CostoUC / @PIEZAS, DescFN = DescFN / @PIEZAS WHERE CodProducto = @CODIGO;",
     "Ocurrió un error actualzando [costos]"},
    {"UPDATE productos SET CostoIMP = CostoIMP / @PIEZAS, Gasto = Gasto / @PIEZAS, UndComercial = 1, "
     "UndEmpaque = UndEmpaque * @PIEZAS WHERE IdProd = @CODIGO;",
     "Ocurrió un error actualzando [productos]"},
    {"UPDATE existencias SET EntPAP = EntPAP * @PIEZAS, SalPAP = SalPAP * @PIEZAS, EntraPAP = EntraPAP * @PIEZAS, "
     "SalidPAP = SalidPAP * @PIEZAS, ConteoFisico = ConteoFisico * @PIEZAS WHERE CodProducto = @CODIGO;",
     "Ocurrió un error actualzando [existencias]"},
};

// The pieces of a commercial unit; -1 when the unit is missing or has none.
double Piezas(dbaccess::TsrADO& ed, const QString& unidad) {
    ado::RecordsetPtr rs =
        ed.OpenRS(QStringLiteral("SELECT Piezas FROM unidadescom WHERE IdUnidad = ") + ado::sqlLiteral(unidad.trimmed()));
    if (!rs || rs->RecordCount() <= 0) return -1;
    rs->MoveFirst();
    const Variant v = (*rs)[0].Value();
    return v.isNull() ? -1 : v.cDbl();
}
}  // namespace

void ConvertirUnidades::cmdConvertirUnd_Click() {
    auto rs = host_.ConjuntoDatos();
    dbaccess::TsrADO* ed = host_.EntornoDatos();
    if (!ed || !rs || rs->RecordCount() <= 0 || rs->AbsolutePosition() < 1) return;
    QString accion, mensaje, usuarioAut;
    if (!GeneralPRG::Autorizar(QStringLiteral("01_910"), QStringLiteral("Convertir a unidades"), 5, QString(), accion, mensaje,
                               QStringLiteral("BD"), usuarioAut)) {
        Ask::msgBox(QStringLiteral("Usted no es un usuario autorizado"));
        return;
    }
    const std::optional<QString> codigo = host_.TextoCampo(QStringLiteral("IdProd"));
    const std::optional<QString> unidad = host_.TextoCampo(QStringLiteral("UndComercial"));
    if (!codigo || !unidad) return;
    const double piezas = Piezas(*ed, *unidad);
    if (piezas <= 1) return;
    // A closed month's quantities do not change (the server refuses them): refused before anything.
    if (ed->DetieneMesCerrado(QStringLiteral("MesCerradoProducto(") + ado::sqlLiteral(*codigo) + u')',
                          QStringLiteral("convertir a unidades el producto << ") + *codigo + QStringLiteral(" >>"),
                          QStringLiteral("y tiene movimientos o existencias del producto"),
                          QStringLiteral("Las cantidades de un mes cerrado no cambian: convierta el producto en el año siguiente, "
                                         "o pida al administrador que reabra el mes. No se hizo ningún cambio")))
        return;
    const QString factor = Variant(piezas).toText();
    if (Ask::msgBox(QString::fromUtf8("Si continúa este producto será convertido a unidades. Las cantidades se multiplicarán por ") +
                        factor + QString::fromUtf8(" y los precios se dividirán entre ") + factor + QStringLiteral("\r\n") +
                        QString::fromUtf8("¿Está seguro que desea convertir a unidades este producto?"),
                    vbYesNo, QStringLiteral("ADVERTENCIA")) != vbYes)
        return;
    if (!ed->BEGIN()) {
        Ask::msgBox(QString::fromUtf8("No fué posible iniciar una TRANSACCION"));
        return;
    }
    if (!ed->ExecuteSQL(QStringLiteral("SET @CODIGO = ") + ado::sqlLiteral(*codigo) + QStringLiteral(", @PIEZAS = ") +
                        QString::number(piezas, 'g', 15) + u';')) {
        ed->ROLLBACK();
        Ask::msgBox(QString::fromUtf8("No fué posible cargar VARIABLES"));
        return;
    }
    for (const auto& s : kSentencias)
        if (!ed->ExecuteSQL(QString::fromUtf8(s.sql))) {
            ed->ROLLBACK();
            Ask::msgBox(QString::fromUtf8(s.fallo));
            return;
        }
    if (ed->COMMIT()) {
        Ask::msgBox(QStringLiteral("Proceso terminado"));
        return;
    }
    if (ed->TransaccionIniciada()) ed->ROLLBACK();
    Ask::msgBox(QString::fromUtf8("Ocurrió un error finalziando la TRANSACCION"));
}

}  // namespace telvar::tools
