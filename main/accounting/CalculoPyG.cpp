/*
 * Fills the rows of one period's income statement, row by row, from rules held as text. The public
 * entry point loads the period's rows, inserts those the template has and the period lacks, then
 * caches group balances and row rules in a run object that does the arithmetic. Each result goes
 * both to the database and to the cached row, so a rule reads the new values of rows handled
 * before it and the stored values of later ones. Database steps and row calculations go through
 * one wrapper that stops the run after a failure or a cancelled prompt.
 */
#include "CalculoPyG.h"

#include <QCoreApplication>
#include <QHash>
#include <optional>
#include <vector>

#include "Ask.h"
#include "BD_ADO.h"
#include "GeneralPRG.h"
#include "GeneralPRGPermisos.h"
#include "SesionPrg.h"
#include "SqlText.h"
#include "StepRunner.h"
#include "TsrADO.h"
#include "TsrVistas.h"
#include "VbError.h"

namespace telvar::accounting {

namespace {

const QString kCancelado = QStringLiteral("Procedimento cancelado");

// One statement row. The length of the code picks the single column the row uses: "11" has length
// 2 and lives in Valor2, "1105" in Valor4.
struct Fila {
    QString item;
    Currency valor[4];  // Valor1..Valor4
    // Level from the code's length; 0 for a code without a level column.
    int nivel() const { return item.size() >= 1 && item.size() <= 4 ? int(item.size()) : 0; }
    // A code that is empty or longer than four characters counts as zero in sums and formulas.
    Currency propio() const { return nivel() ? valor[nivel() - 1] : Currency(); }
};

// The rule for one row. sinDescripcion records that the description was null, which an empty
// QString alone would not show; Digitar then prompts with a fixed label.
struct Item {
    QString descripcion;
    bool sinDescripcion = false;
    Variant funcion;
    QString codigo;
};

// Thrown when the user answers -1 to a prompt. It is separate from VbError so that the step
// wrapper can end the run without treating it as an error.
struct Cancelado {};

Currency Dinero(const Variant& v) { return v.isNull() || v.isEmpty() ? Currency() : v.cCur(); }

// The typed answer as money; nothing when it is not a number.
std::optional<Currency> Numero(const QString& texto) { return Currency::parse(texto.trimmed()); }

// State of one calculation run. It keeps a reference to the connection, so the connection must
// outlive it.
class Corrida {
public:
    Corrida(dbaccess::TsrADO& ed, QString idPeriodo) : ed_(ed), id_(std::move(idPeriodo)) {}

    dbaccess::TsrADO& ed_;
    QString id_;
    // Position matters here: Suma adds from one row to another in this order, not by comparing
    // codes.
    std::vector<Fila> filas;
    QHash<QString, Item> items;
    QHash<QString, Currency> saldos;
    qint16 sinCosto = 0;

    int Buscar(const QString& item) const {
        for (size_t i = 0; i < filas.size(); ++i)
            if (filas[i].item == item) return int(i);
        return -1;
    }

    // Stores a result in memory and in the table. Codes without a level are skipped silently, and
    // a failed UPDATE throws, which ends the run.
    void Guardar(Fila& f, Currency v) {
        const int n = f.nivel();
        if (!n) return;
        f.valor[n - 1] = v;
        const QString col = QStringLiteral("Valor") + QString::number(n);
        if (!ed_.ExecuteSQL(QStringLiteral("UPDATE estresper SET ") + col + QStringLiteral(" = ") + v.toString() +
                            QStringLiteral(", IdPer = ") + ado::sqlLiteral(id_) + QStringLiteral(" WHERE Item = ") +
                            ado::sqlLiteral(f.item) + QStringLiteral(" AND IdPer = ") + ado::sqlLiteral(id_)))
            throw VbError(ed_.LastErrorNumber(), ed_.LastErrorDesc());
    }

    // Adds each row's own value from the start code to the end code, both included, whatever their
    // levels. With rows 11=100, 12=50 and 13=25 in that order, "=SUMA(11:13)" gives 175. A row 111
    // lying between them would be added too.
    Currency Suma(const QString& funcion) {
        // Skips the six characters of "=SUMA(", which Calcular has already matched.
        QString rango = funcion.mid(6);
        if (const int c = rango.indexOf(u')'); c >= 0) rango.truncate(c);
        const int dos = rango.indexOf(u':');
        const QString desde = dos < 0 ? rango : rango.left(dos);
        const QString hasta = dos < 0 ? QString() : rango.mid(dos + 1);
        const int inicio = Buscar(desde);
        if (inicio >= 0 && desde == hasta) return filas[size_t(inicio)].propio();
        if (inicio >= 0) {
            Currency total;
            for (size_t i = size_t(inicio); i < filas.size(); ++i) {
                total += filas[i].propio();
                if (filas[i].item == hasta) return total;
            }
        }
        // A start that is missing, or an end that does not follow it: the item gets 0.
        Ask::msgBox(QStringLiteral("El rango de la suma esta mal definido desde ") + desde + QStringLiteral(" hasta ") + hasta);
        return Currency();
    }

    // Works strictly left to right, with no operator precedence: rows worth 10, 2 and 3 in
    // "=11+12*13" give (10+2)*3 = 36, not 16.
    Currency Formula(const QString& funcion) {
        Currency total;
        for (const auto& t : CalculoPyG::LeerFormula(funcion.trimmed().mid(1))) {
            const int i = Buscar(t.Item.trimmed());
            if (i < 0) {
                Ask::msgBox(QStringLiteral("Hay un error en la Formula"));
                // An unknown code drops its whole term, operator included, and the rest of the
                // formula still counts.
                continue;
            }
            const Currency v = filas[size_t(i)].propio();
            switch (t.Operador.unicode()) {
            case '+': total += v; break;
            case '-': total -= v; break;
            case '*': total *= v; break;
            // LeerFormula yields just four operators, so this branch is division.
            default: total /= v; break;
            }
        }
        return total;
    }

    // Asks again until the answer parses as a number, offering the row's current value as default.
    // Since -1 means cancel, it cannot be entered as an amount.
    Currency Digitar(const Item& it, const Fila& f) {
        const QString d = it.sinDescripcion ? QStringLiteral("Error en Parametros de PyG ") : it.descripcion;
        std::optional<Currency> v;
        while (!v)
            v = Numero(Ask::inputBox(QStringLiteral("Digite el valor para el grupo [") + d + u']', d, f.propio().toString()));
        if (*v == Currency::fromInt(-1)) throw Cancelado{};
        return *v;
    }

    Currency Valorizar() {
        Currency v = scripts::BD_ADO::InventarioValorizadoSuc(Sesion().mesACT, sinCosto);
        // A zero valuation is taken as having no inventory module, so the user is asked for the
        // closing figure. Unlike Digitar, a non-numeric answer here raises error 13 instead of
        // asking again.
        if (v.isZero()) {
            const auto r = Numero(Ask::inputBox(QStringLiteral("Parece que no tiene implementado su módulo de Inventario \r\n"
                                                               "Si desea puede digitar el Valor de su Inventario FINAL"),
                                                QStringLiteral("Inventario Final"), QStringLiteral("0")));
            if (!r) throw VbError(13, QStringLiteral("No coinciden los tipos"));
            if (*r == Currency::fromInt(-1)) throw Cancelado{};
            v = *r;
        }
        // The closing books it as it stands: money is posted in cents.
        return v.round(2);
    }

    void Calcular(Fila& f) {
        // Rows without a rule keep their stored value.
        const auto it = items.constFind(f.item);
        QCoreApplication::processEvents();
        if (it == items.constEnd()) return;
        GeneralPRG::AvisoEstado(QStringLiteral("Calculando ") + it->descripcion);
        const QString fn = it->funcion.isNull() ? QString() : it->funcion.toText();
        auto empieza = [&](const char* p) { return fn.startsWith(QLatin1String(p), Qt::CaseInsensitive); };
        // The order of the tests matters: the bare "=" test must come last, or it would take the
        // SUMA, DIGITAR and VALORIZAR rules as formulas. CTA and GRP must match the whole text,
        // and a group with no balance gives zero.
        if (fn.compare(u"CTA", Qt::CaseInsensitive) == 0 || fn.compare(u"GRP", Qt::CaseInsensitive) == 0)
            Guardar(f, saldos.value(it->codigo));
        else if (empieza("=SUMA(")) Guardar(f, Suma(fn));
        else if (empieza("=DIGITAR")) Guardar(f, Digitar(*it, f));
        else if (empieza("=VALORIZAR")) {
            Guardar(f, Valorizar());
            if (sinCosto != 0)
                Ask::msgBox(QStringLiteral("Hay ") + QString::number(sinCosto) + QStringLiteral(" Productos con Existencia y sin Costo"));
        } else if (empieza("=")) Guardar(f, Formula(fn));
        else if (fn.startsWith(u'0')) Guardar(f, Currency());
        // An empty rule keeps the stored value; any other text leaves the row alone.
    }
};

}  // namespace

// Splits a formula body into operator and code pairs: "11+12*13" becomes (+,11), (+,12), (*,13).
// Characters other than digits and the four operators are ignored, and digits past the fourth of a
// code are dropped.
QList<CalculoPyG::TerminoFormula> CalculoPyG::LeerFormula(const QString& cuerpo) {
    QList<TerminoFormula> t;
    for (const QChar c : cuerpo.toUpper()) {
        if (c == u'+' || c == u'-' || c == u'*' || c == u'/') {
            // At most ten terms are accepted; the operator that would open an eleventh raises
            // error 9.
            if (t.size() == 10) throw VbError(9, QStringLiteral("Subíndice fuera del intervalo"));
            t.append({c, QString()});
        } else if (c >= u'0' && c <= u'9') {
            // A body that starts with a digit gets an implied plus, so the first value is added to
            // a total of zero.
            if (t.isEmpty()) t.append({u'+', QString()});
            if (t.last().Item.size() < 4) t.last().Item += c;
        }
    }
    return t;
}

void CalculoPyG::Calcular(dbaccess::TsrADO& ed, const QString& idPeriodo, const QString& tipo,
                          const std::function<ado::RecordsetPtr()>& enlazar) {
    QString accion, mensaje, usuarioAut;
    if (!GeneralPRG::Autorizar(QStringLiteral("06_001"), QStringLiteral("Estado de Resultados"), 5, QString(), accion, mensaje,
                               QStringLiteral("BD"), usuarioAut))
        return;
    Corrida c(ed, idPeriodo);
    StepRunner run(Sesion().modoDepuracion);
    run.setMessagePrefix(QStringLiteral("Ocurrió el error # :"));
    bool fin = false;
    // Runs one named step and returns whether to go on. Once fin is set, by a failure, a cancel or
    // the body itself, later calls do nothing and return false.
    auto paso = [&](const char* nombre, const std::function<void()>& cuerpo) {
        if (fin) return false;
        // A cancelled prompt is no error: the trap must not see it.
        bool cancelado = false;
        if (!run.step(QLatin1String(nombre), [&] {
                try {
                    cuerpo();
                } catch (const Cancelado&) {
                    cancelado = true;
                }
            }))
            fin = true;
        if (cancelado) {
            Ask::msgBox(kCancelado);
            fin = true;
        }
        return !fin;
    };

    ado::RecordsetPtr plantilla;
    paso("plantilla", [&] {
        plantilla = ed.OpenRS(QStringLiteral("SELECT * FROM estres ORDER BY Item;"));
        if (!plantilla) {
            Ask::msgBox(QStringLiteral("Ocurrio un error abriendo [Parametros de P y G]"));
            fin = true;
            return;
        }
        auto rs = ed.OpenRS(QStringLiteral("SELECT Item, IdPer, IdPer AS IdPer2, Valor4, Valor3, Valor2, Valor1 FROM estresper WHERE IdPer = ") +
                            ado::sqlLiteral(idPeriodo));
        if (!rs) {
            Ask::msgBox(QStringLiteral("Ocurrio un error abriendo [P y G BASE]"));
            fin = true;
            return;
        }
        for (rs->MoveFirst(); !rs->isEOF(); rs->MoveNext()) {
            Fila f;
            f.item = (*rs)["Item"].Value().toText();
            for (int n = 1; n <= 4; ++n) f.valor[n - 1] = Dinero((*rs)[QStringLiteral("Valor") + QString::number(n)].Value());
            c.filas.push_back(f);
        }
    });
    // plantilla is dereferenced below, so a failed opening has to stop here.
    if (fin) return;
    if (plantilla->RecordCount() == 0) Ask::msgBox(QStringLiteral("No se ha definido el PyG Modelo"));
    for (plantilla->MoveFirst(); !plantilla->isEOF(); plantilla->MoveNext()) {
        const QString item = (*plantilla)["Item"].Value().toText();
        GeneralPRG::AvisoEstado(QStringLiteral("Buscando Variable ") + (*plantilla)["Descripcion"].Value().toText());
        QCoreApplication::processEvents();
        // Rows the period already has keep their values; only missing ones are inserted, with
        // zeros.
        if (c.Buscar(item) >= 0) continue;
        if (!paso("agregar", [&] {
                if (!ed.ExecuteSQL(QStringLiteral("INSERT INTO estresper (Item, IdPer, Valor4, Valor3, Valor2, Valor1) VALUES (") +
                                   ado::sqlLiteral(item) + QStringLiteral(", ") + ado::sqlLiteral(idPeriodo) +
                                   QStringLiteral(", 0, 0, 0, 0)")))
                    throw VbError(ed.LastErrorNumber(), ed.LastErrorDesc());
                // Added after the INSERT succeeds, so the cached rows do not get ahead of the
                // table.
                c.filas.push_back(Fila{item, {}});
            }))
            return;
    }

    GeneralPRG::AvisoEstado(QStringLiteral("Preparando DATOS por favor espere..."));
    // Called once the missing rows exist, so the rowset it returns can include them. Without a
    // callback no rules are loaded, and every row keeps its value.
    ado::RecordsetPtr detalle = enlazar ? enlazar() : nullptr;

    auto& vistas = dataforms::VistasAPP();
    vistas.setEntornoDatos(&ed);
    const bool mensual = tipo.compare(u"MENSUAL", Qt::CaseInsensitive) == 0;
    auto v = vistas.IdSql(mensual ? QStringLiteral("06SaldosMes") : QStringLiteral("06SaldosGrupo"), QStringLiteral("VISTA"));
    ado::RecordsetPtr saldos;
    // A view that is missing, fails to generate or yields empty SQL leaves saldos null, and the
    // check below ends the run.
    if (v && vistas.GenerarSQL(v) && !v->StrSQL.isEmpty()) saldos = ed.OpenRS(v->StrSQL);
    if (!saldos) {
        Ask::msgBox(QStringLiteral("Ocurrio un Error Abriendo el DataSet"));
        return;
    }
    for (saldos->MoveFirst(); !saldos->isEOF(); saldos->MoveNext()) {
        const QString g = (*saldos)["Grupo"].Value().toText();
        // The first balance for a group wins; a plain insert would let a later duplicate replace
        // it.
        if (!c.saldos.contains(g)) c.saldos.insert(g, Dinero((*saldos)["Saldo"].Value()));
    }
    if (c.filas.empty()) return;
    if (detalle) {
        for (detalle->MoveFirst(); !detalle->isEOF(); detalle->MoveNext()) {
            const QString item = (*detalle)["Item"].Value().toText();
            // As with balances, the first rule for a code is kept.
            if (c.items.contains(item)) continue;
            const Variant d = (*detalle)["Descripcion"].Value();
            c.items.insert(item, Item{d.isNull() ? QString() : d.toText(), d.isNull(), (*detalle)["Funcion"].Value(),
                                      (*detalle)["CODIGO"].Value().toText()});
        }
    }
    // Taken by reference so that results saved for one row are seen by later rules. Stopping
    // midway does not undo the rows already saved by this loop.
    for (auto& f : c.filas)
        if (!paso("calcular", [&] { c.Calcular(f); })) return;

    GeneralPRG::AvisoEstado(QStringLiteral("Refrescando datos"));
    // Called again for its refresh now that the values have changed; the returned rowset is not
    // used.
    if (enlazar) enlazar();
    Ask::msgBox(QStringLiteral("Proceso Terminado"), vbInformation, QStringLiteral("Calcular P y G"));
}

}  // namespace telvar::accounting
