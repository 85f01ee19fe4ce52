/*
 * Fixes the numbers behind a form definition's options; a published value must keep its number
 * even if entries are reordered.
 */
#pragma once
// Enumerations of the definition library (32-bit values as the interface publishes them).

namespace telvar::appdef {

// The field-index repair does nothing for CfgRES, since it works on rows of `campos`.
enum OrigenCfg { CfgRES = 0, CfgBD = 1 };

enum ModOpen {
    AperturaNormal = 0,
    AperturaADD = 1,
    AperturaEditar = 2,
    AperturaBuscar = 3,
    AperturaMoveFist = 4,
    AperturaMoveLast = 5
};

enum cTipoD { TextoSL = 0, TextoML = 1, Numero = 2, Fecha = 3, Logico = 4 };

enum cVista { VistaForm = 0, VistaHoja = 1 };

// Starts at 1: the subtotal loaders turn an empty operation into 1, which is SUMA.
enum OperacionST { SUMA = 1, Cuenta = 2, PROMEDIO = 3 };

enum cAlineacion {
    flexAlignLeftTop = 0,
    flexAlignLeftCenter = 1,
    flexAlignLeftBottom = 2,
    flexAlignCenterTop = 3,
    flexAlignCenterCenter = 4,
    flexAlignCenterBottom = 5,
    flexAlignRightTop = 6,
    flexAlignRightCenter = 7,
    flexAlignRightBottom = 8,
    flexAlignGeneral = 9
};

enum AlinType { Izq = 0, Der = 1, Cen = 2 };

}  // namespace telvar::appdef
