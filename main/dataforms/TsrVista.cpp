/*
 * Turns a view's raw statement texts into runnable ones by putting parameter values at their
 * markers, and holds the recordsets opened from them. setSepVariable picks the marker style,
 * setParametro fills values by name, and ReemplazarParametros then rebuilds BeforeOpen, StrSQL and
 * the list of cut statements. The raw texts are not written here, so the substitution can be
 * repeated with other values. Ok ties both halves together: DataSet1 hands out Rs1 only while the
 * last substitution stands as good.
 */
#include "TsrVista.h"

#include "Ask.h"
#include "GeneralPRG.h"
#include "MarcadoresVista.h"
#include "SqlLexer.h"
#include "cCampos.h"

namespace telvar::dataforms {

TsrVista::TsrVista() : cmps(std::make_shared<appdef::cCampos>()) {}

TsrVista::~TsrVista() { Cerrar(); }

void TsrVista::setID(const QString& id) {
    if (idFijado_) return;
    id_ = id;
    idFijado_ = true;
}

void TsrVista::setSepVariable(const QString& valor) {
    const QString s = valor.trimmed();
    if (s == u"{") {
        SepIni = QStringLiteral("{");
        SepFin = QStringLiteral("}");
    } else if (s == u"[") {
        SepIni = QStringLiteral("[");
        SepFin = QStringLiteral("]");
    } else if (s.isEmpty()) {
        SepIni = SepFin = QStringLiteral(" ");
    } else {
        Ask::msgBox(QStringLiteral("La Vista << ") + id_ +
                        QStringLiteral(" >> Esta usando un Separador de Variables no Permitido << ") + valor +
                        QStringLiteral(" >>"),
                    vbOKOnly, GeneralPRG::TituloPrograma());
    }
}

void TsrVista::ReemplazarParametros(int) {
    ErrorReemplazo.clear();
    if (!Parametros || Parametros->Count() == 0) {
        StrSQL = StrSqlBrt;
        BeforeOpen = BeforeOpenBrt;
        sentenciasBeforeOpen_ = ado::splitSqlStatements(BeforeOpenBrt);
        // Ready like any substituted view: a view without parameters must open too.
        Ok = true;
        return;
    }
    Ok = false;
    if (SepIni != u"{" && SepIni != u"[" && SepIni != u" ") {
        // No accepted marker style: the texts stay as they were.
        Ok = true;
        return;
    }
    const OpcionesMarcadores op{SepIni, SepFin, false};
    // The raw text is cut first, so only its own ";" cut and each piece is substituted alone.
    QStringList sentencias;
    for (const QString& pieza : ado::splitSqlStatements(BeforeOpenBrt)) {
        const auto s = SustituirMarcadores(pieza, *Parametros, op, &ErrorReemplazo);
        if (!s) return;
        sentencias << *s;
    }
    // Everything is substituted into locals first and assigned together at the end. A value
    // refused in the last text therefore cannot leave a new BeforeOpen beside an old StrSQL.
    const auto antes = SustituirMarcadores(BeforeOpenBrt, *Parametros, op, &ErrorReemplazo);
    if (!antes) return;
    const auto sql = SustituirMarcadores(StrSqlBrt, *Parametros, op, &ErrorReemplazo);
    if (!sql) return;
    BeforeOpen = *antes;
    sentenciasBeforeOpen_ = sentencias;
    StrSQL = *sql;
    Ok = true;
}

TsrParametro* TsrVista::ObtenerParametro(const QString& Nombre) const {
    if (!Parametros) return nullptr;
    return Parametros->Buscar(Nombre.trimmed());
}

void TsrVista::setParametro(const QString& texto) {
    if (!Parametros || Parametros->Count() == 0) return;
    const QStringList partes = texto.split(u'=');
    // "Cuenta = 111005" splits into two pieces and is accepted. A text without "=" gives one
    // piece, and a value that itself contains "=" gives three; both are refused.
    TsrParametro* p = partes.size() == 2 ? ObtenerParametro(partes[0].trimmed()) : nullptr;
    if (!p) {
        Ask::msgBox(QStringLiteral("El parametro ") + partes[0] + QStringLiteral(" No esta definido"), vbOKOnly,
                    GeneralPRG::TituloPrograma());
        return;
    }
    p->setValor(ValorDeTexto(*p, partes[1].trimmed()));
    // Ok keeps TsrVistas::GenerarSQL from asking the user for this parameter.
    p->setOk(true);
}

ado::RecordsetPtr TsrVista::DataSet1() const { return Ok ? Rs1 : nullptr; }

void TsrVista::Refress() {
    for (auto* rs : {&Rs1, &rs2}) {
        // The try sits inside the loop so that a failure on Rs1 does not keep rs2 from being
        // requeried.
        try {
            if (*rs) (*rs)->Requery();
        } catch (...) {
        }
    }
}

void TsrVista::Cerrar() {
    for (auto* rs : {&Rs1, &rs2}) {
        try {
            if (*rs && (*rs)->State() == ado::adStateOpen) (*rs)->Close();
        } catch (...) {
        }
        // Outside the try, so the reference is dropped even when Close throws. The destructor
        // relies on errors being swallowed here.
        rs->reset();
    }
    EstadoRS1 = false;
    EstadoRS2 = false;
}

QStringList TsrVista::SentenciasBeforeOpen() const { return sentenciasBeforeOpen_; }

}  // namespace telvar::dataforms
