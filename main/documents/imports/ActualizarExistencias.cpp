#include "ActualizarExistencias.h"
#include "SentenciasDefinicion.h"

#include "AnfitrionDocumento.h"
#include "Ask.h"
#include "TsrADO.h"
#include "TsrVistas.h"

namespace telvar::documents::imports {

namespace {
const QString kVista = QStringLiteral("01ExistGlbTMP");
// The error code of a statement naming a column that does not exist.
const int kSinColumna = 190;
}  // namespace

void ActualizarExistencias::CmdActualizarExist_Click() {
    dbaccess::TsrADO* ed = host_.EntornoDatos();
    if (!ed) return;
    dataforms::TsrVistas& vistas = dataforms::VistasAPP();
    vistas.setEntornoDatos(ed);
    dataforms::TsrVistaPtr v = vistas.IdSql(kVista, QStringLiteral("VISTA"));
    if (!v || !vistas.GenerarSQL(v)) {
        Ask::msgBox(QStringLiteral("Ocurrio un error generando la Vista <<") + kVista + QStringLiteral(">>"));
        return;
    }
    // A read the program does not ship runs only in the read-only mode: never inside a write.
    bool enLectura = false;
    const QString lectura = dataforms::SentenciasDefinicion::SinLectura(v->StrSQL, &enLectura);
    if (enLectura) {
        Ask::msgBox(QStringLiteral("La vista <<") + kVista +
                    QStringLiteral(">> de esta empresa no es la que trae el programa, y solo se lee: no se usa para cambiar "
                                   "existencias. Pida a un administrador (root o Admin) que devuelva a la vista su texto "
                                   "original."));
        return;
    }
    const QString sql = QStringLiteral("UPDATE productos p, \r\n( \r\n") + lectura +
                        QStringLiteral("\r\n) e \r\nSET p.ExistTmp = e.Existencia\r\nWHERE p.IdProd = e.Codigo");
    const QString titulo = QStringLiteral("Error inesperado");
    for (;;) {
        if (ed->ExecuteSQL(sql)) {
            Ask::msgBox(QStringLiteral("Se han actualizado Existencias correctamente"));
            return;
        }
        if (ed->LastErrorNumber() != kSinColumna) {
            Ask::msgBox(QStringLiteral("Ocurrio el error ") + QString::number(ed->LastErrorNumber()) + QStringLiteral(": ") +
                            ed->LastErrorDesc(),
                        vbInformation, titulo);
            return;
        }
        // A second missing column after the add fails here: the column exists by then.
        if (!ed->ExecuteSQL(QStringLiteral("ALTER TABLE productos ADD COLUMN `ExistTmp` double(19,7) default '0';"))) {
            Ask::msgBox(QStringLiteral("Ocurrio un error intentando crear el Campo <<ExistTmp>> en la tabla <<productos>>"),
                        vbInformation, titulo);
            return;
        }
    }
}

}  // namespace telvar::documents::imports
