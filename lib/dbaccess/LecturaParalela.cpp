#include "LecturaParalela.h"

#include <QCoreApplication>
#include <QSet>
#include <QThread>
#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <exception>
#include <mutex>
#include <thread>

#include "SqlText.h"
#include "TsrADO.h"

namespace telvar::dbaccess {

void AtenderEventos() {
    auto* app = QCoreApplication::instance();
    if (app && QThread::currentThread() == app->thread()) QCoreApplication::processEvents();
}

void Repartir(int hilos, int n, const std::function<void(int)>& anunciar, const std::function<bool(int, int)>& trabajo) {
    if (hilos <= 0) {
        for (int k = 0; k < n; ++k) {
            AtenderEventos();
            anunciar(k);
            if (!trabajo(k, 0)) return;
        }
        return;
    }
    std::mutex m;
    std::condition_variable cv;
    std::deque<int> cola;
    int libres = hilos;
    bool fin = false, parar = false;
    std::vector<std::thread> th;
    for (int h = 0; h < hilos; ++h)
        th.emplace_back([&, h] {
            for (;;) {
                int k = 0;
                {
                    std::unique_lock l(m);
                    cv.wait(l, [&] { return fin || !cola.empty(); });
                    if (cola.empty()) return;
                    k = cola.front();
                    cola.pop_front();
                }
                const bool seguir = trabajo(k, h);
                {
                    std::lock_guard l(m);
                    ++libres;
                    if (!seguir) parar = true;
                }
                cv.notify_all();
            }
        });
    auto esperar = [&](const std::function<bool()>& listo) {
        std::unique_lock l(m);
        while (!listo()) {
            if (cv.wait_for(l, std::chrono::milliseconds(20), listo)) break;
            l.unlock();
            AtenderEventos();
            l.lock();
        }
    };
    for (int k = 0; k < n; ++k) {
        esperar([&] { return libres > 0 || parar; });
        {
            std::lock_guard l(m);
            if (parar) break;
            --libres;
        }
        anunciar(k);
        {
            std::lock_guard l(m);
            cola.push_back(k);
        }
        cv.notify_all();
    }
    esperar([&] { return libres == hilos; });
    {
        std::lock_guard l(m);
        fin = true;
    }
    cv.notify_all();
    for (auto& t : th) t.join();
}

namespace {

void Cerrar(std::vector<std::unique_ptr<TsrADO>>& propias) {
    for (auto& d : propias) {
        try {
            if (d->CN()) d->CerrarCN();
        } catch (const std::exception&) {
        }
    }
}

}  // namespace

// The connections open side by side: each open is a few round trips of its own (the session's
// variables, its table list), which one after another added up to a tenth of a backup.
Conexiones::Conexiones(const TsrADO& ed, int n, const QString& base, bool masivas, bool cargadoras) {
    if (n <= 0) return;
    std::vector<std::unique_ptr<TsrADO>> d;
    for (int h = 0; h < n; ++h) d.push_back(std::make_unique<TsrADO>());
    std::vector<char> abierta(std::size_t(n), 0);
    std::vector<std::exception_ptr> fallo(static_cast<std::size_t>(n));
    auto abrir = [&](int h) {
        TsrADO& g = *d[std::size_t(h)];
        try {
            if (!ed.AbrirGemela(g, false, masivas, cargadoras)) return;
        } catch (...) {
            fallo[std::size_t(h)] = std::current_exception();
            return;
        }
        try {
            g.CN()->setCommandTimeout(0);
            if (!base.isEmpty()) g.CN()->Execute(QStringLiteral("USE ") + ado::sqlIdentifier(base));
            abierta[std::size_t(h)] = 1;
        } catch (const std::exception&) {
            try {
                g.CerrarCN();
            } catch (const std::exception&) {
            }
        }
    };
    std::vector<std::thread> th;
    for (int h = 1; h < n; ++h) th.emplace_back(abrir, h);
    abrir(0);
    for (auto& t : th) t.join();
    for (int h = 0; h < n; ++h) {
        if (!abierta[std::size_t(h)]) continue;
        cns.push_back(d[std::size_t(h)]->CN());
        propias.push_back(std::move(d[std::size_t(h)]));
    }
    // A failure the debugging mode wants to see reaches the caller as it did on one thread.
    for (auto& e : fallo)
        if (e) {
            Cerrar(propias);
            std::rethrow_exception(e);
        }
}

Conexiones::~Conexiones() { Cerrar(propias); }

QString ParteTabla::Consulta(const TablaPorLeer& t, bool llana) const {
    if (llana && t.llanas.isEmpty()) return QString();
    const QString& columnas = llana ? t.llanas : t.columnas;
    const QString q = ado::sqlIdentifier(t.nombre);
    if (rango.isEmpty()) return QStringLiteral("SELECT ") + columnas + QStringLiteral(" FROM ") + q;
    return QStringLiteral("SELECT ") + columnas + QStringLiteral(" FROM (SELECT * FROM ") + q + QStringLiteral(" WHERE ") +
           rango + QStringLiteral(") AS ") + q;
}

ado::Connection::KeyedQuery ParteTabla::PorPiezas(const TablaPorLeer& t) const {
    return ado::Connection::KeyedQuery{Consulta(t), ado::sqlIdentifier(t.nombre), t.clave, t.porPieza, Consulta(t, true)};
}

QHash<QString, ClavePiezas> ClavesPorPiezas(TsrADO& ed, QHash<QString, QStringList>* primarias) {
    QHash<QString, ClavePiezas> r;
    QSet<QString> sinPiezas;
    // The columns of this database are gathered apart (a grouped derived table stays one): joined
    // directly, the server reads the columns of every database it holds for each backup.
    const QString base = ado::sqlLiteral(ed.BaseDatosActiva());
    auto k = ed.OpenRS(QStringLiteral("SELECT s.TABLE_NAME, s.COLUMN_NAME, c.DATA_TYPE, s.SUB_PART FROM "
                                      "information_schema.STATISTICS s JOIN (SELECT TABLE_NAME, COLUMN_NAME, DATA_TYPE "
                                      "FROM information_schema.COLUMNS WHERE TABLE_SCHEMA = ") +
                       base +
                       QStringLiteral(" GROUP BY TABLE_NAME, COLUMN_NAME, DATA_TYPE) c ON c.TABLE_NAME = s.TABLE_NAME AND "
                                      "c.COLUMN_NAME = s.COLUMN_NAME WHERE s.TABLE_SCHEMA = ") +
                       base + QStringLiteral(" AND s.INDEX_NAME = 'PRIMARY' ORDER BY s.TABLE_NAME, s.SEQ_IN_INDEX;"));
    if (!k || k->State() != ado::adStateOpen) return r;
    static const QStringList enteros = {"tinyint", "smallint", "mediumint", "int", "bigint"};
    for (; !k->isEOF(); k->MoveNext()) {
        const QString tabla = (*k)[0].Value().toText();
        const QString tipo = (*k)[2].Value().toText().toLower();
        ClavePiezas& c = r[tabla];
        if (c.columnas.isEmpty()) c.entera = enteros.contains(tipo);
        c.columnas << (*k)[1].Value().toText();
        if (primarias) (*primarias)[tabla] << c.columnas.back();
        if (!(enteros.contains(tipo) || tipo == QStringLiteral("char") || tipo == QStringLiteral("varchar")) ||
            !(*k)[3].Value().isNull())
            sinPiezas << tabla;
    }
    k->Close();
    for (const QString& t : sinPiezas) r.remove(t);
    return r;
}

int FilasPorPieza(long long largo) { return int(std::clamp((1LL << 18) / std::max(64LL, largo), 1000LL, 200000LL)); }

namespace {

// A part holds this many rows at least: fewer cost more statements and joins than they save.
constexpr long long kFilasPorParte = 10000;
// Parts a connection gets on average when the rows are spread evenly: the last tables' parts
// are what evens out connections that read at different speeds, and smaller ones do it better.
constexpr long long kPartesPorConexion = 8;

// A statement without rows, in one round trip (a stream prepares any other to read its columns).
bool Ejecutar(const ado::ConnectionPtr& cn, const QString& sql) {
    try {
        cn->Execute(sql, nullptr, ado::adExecuteNoRecords);
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

// Parts of about `filasPorParte` rows each, at most `maximo`.
long long PartesDe(const TablaPorLeer& t, long long filasPorParte, long long maximo) {
    if (!t.porRangos || t.clave.isEmpty() || t.filas < 2 * filasPorParte) return 1;
    return std::min(maximo, (t.filas + filasPorParte - 1) / filasPorParte);
}

long long FilasPorParte(const std::vector<TablaPorLeer>& tablas, long long conexiones) {
    long long total = 0;
    for (const auto& t : tablas) total += std::max(0LL, t.filas);
    return std::max(kFilasPorParte, total / std::max(1LL, conexiones * kPartesPorConexion));
}

}  // namespace

// The parts are handed out in order to whichever connection is free first; a table is read in
// ranges only when read whole it would end after the others' even share. Ranges cost a join
// that copies the table's file once more, so only the last tables of a run pay it.
std::vector<int> PartesPorTabla(const std::vector<TablaPorLeer>& tablas, int conexiones) {
    std::vector<int> r(tablas.size(), 1);
    if (conexiones <= 1) return r;
    const long long porParte = FilasPorParte(tablas, conexiones);
    long long total = 0;
    for (const auto& t : tablas) total += std::max(0LL, t.filas);
    const long long parejo = (total + conexiones - 1) / conexiones;
    std::vector<long long> carga(std::size_t(conexiones), 0);
    auto asignar = [&](long long filas) { *std::min_element(carga.begin(), carga.end()) += filas; };
    for (std::size_t k = 0; k < tablas.size(); ++k) {
        const long long filas = std::max(0LL, tablas[k].filas);
        // A text key's ranges cost a walk along the key to find their ends: one a connection.
        const long long partes =
            PartesDe(tablas[k], porParte, tablas[k].claveTexto ? conexiones : conexiones * kPartesPorConexion);
        if (partes <= 1 || *std::min_element(carga.begin(), carga.end()) + filas <= parejo) {
            asignar(filas);
            continue;
        }
        r[k] = int(partes);
        for (long long i = 0; i < partes; ++i) asignar(filas / partes);
    }
    return r;
}

namespace {

// The inner ends of `partes` ranges of a table's key's first column, as SQL literals in order,
// each also given to `leido` as it is read.
// A whole number: even steps between the smallest and the largest key. A text: the keys at
// even positions, each read from the one before, so the key is walked once; a table shorter
// than its estimate gets fewer ranges.
QStringList Limites(ado::Connection& cn, const TablaPorLeer& t, int partes,
                    const std::function<void(const QString&)>& leido = nullptr) {
    const QString tabla = ado::sqlIdentifier(t.nombre);
    const QString columna = tabla + u'.' + ado::sqlIdentifier(t.clave.value(0));
    QStringList r;
    try {
        if (t.claveTexto) {
            const long long paso = std::max(1LL, t.filas / partes);
            QString desde;
            for (int i = 1; i < partes; ++i) {
                auto rs = cn.Execute(QStringLiteral("SELECT ") + columna + QStringLiteral(" FROM ") + tabla +
                                     (desde.isEmpty() ? QString() : QStringLiteral(" WHERE ") + columna + QStringLiteral(" > ") + desde) +
                                     QStringLiteral(" ORDER BY ") + columna + QStringLiteral(" LIMIT 1 OFFSET ") +
                                     QString::number(desde.isEmpty() ? paso : paso - 1));
                if (!rs || rs->isEOF() || (*rs)[0].Value().isNull()) break;
                desde = ado::sqlLiteral((*rs)[0].Value().toText());
                r << desde;
                if (leido) leido(desde);
            }
            return r;
        }
        auto rs = cn.Execute(QStringLiteral("SELECT MIN(") + columna + QStringLiteral("), MAX(") + columna +
                             QStringLiteral(") FROM ") + tabla);
        bool a = false, b = false;
        long long menor = 0, mayor = 0;
        if (rs && !rs->isEOF()) {
            menor = (*rs)[0].Value().toText().toLongLong(&a);
            mayor = (*rs)[1].Value().toText().toLongLong(&b);
        }
        if (!a || !b || mayor <= menor) return r;
        const long long n = std::min<long long>(partes, (long long)((__int128)mayor - menor + 1));
        const __int128 ancho = ((__int128)mayor - menor + 1) / n;
        for (long long i = 1; i < n; ++i) r << QString::number((long long)(menor + ancho * i));
    } catch (const std::exception&) {
        // The ends read so far still cover every row.
    }
    return r;
}

}  // namespace

struct LecturaParalela::Sondas {
    std::vector<std::unique_ptr<TsrADO>> propias;
    std::mutex m;
    std::condition_variable cv;
    std::vector<QStringList> limites;
    std::vector<char> hechas;
    std::vector<std::thread> hilos;
};

LecturaParalela::LecturaParalela(TsrADO& ed, const std::vector<TablaPorLeer>& tablas, int hilos, long long filasPorLector)
    : ed_(ed), tablas_(tablas) {
    // As many connections as there are parts to read, up to `hilos`.
    long long partes = 0, filas = 0;
    for (const int n : PartesPorTabla(tablas, hilos)) partes += n;
    for (const auto& t : tablas) filas += std::max(0LL, t.filas);
    if (filasPorLector > 0) partes = std::min(partes, std::max(1LL, (filas + filasPorLector - 1) / filasPorLector));
    const int lectores = int(std::min<long long>(hilos, partes));
    // The tables keyed by a text that go in ranges: a connection each to find their ends.
    int textos = 0;
    if (lectores > 1) {
        const std::vector<int> p = PartesPorTabla(tablas, lectores);
        for (std::size_t k = 0; k < tablas.size(); ++k) textos += p[k] > 1 && tablas[k].claveTexto;
    }
    // With two readers or more, the lock's connection opens with theirs, then the ends' ones.
    propias_ = std::make_unique<Conexiones>(ed, lectores > 1 ? lectores + 1 + textos : lectores, QString(), true);
    std::vector<ado::ConnectionPtr> sondas;
    std::vector<std::unique_ptr<TsrADO>> sondasPropias;
    while (textos-- > 0 && propias_->propias.size() > 3) {
        sondasPropias.push_back(std::move(propias_->propias.back()));
        sondas.push_back(propias_->cns.back());
        propias_->propias.pop_back();
        propias_->cns.pop_back();
    }
    std::unique_ptr<TsrADO> cerrojo;
    if (propias_->propias.size() > 2) {
        cerrojo = std::move(propias_->propias.back());
        propias_->propias.pop_back();
        propias_->cns.pop_back();
    }
    cns_ = propias_->cns;
    if (cns_.empty()) {
        // No connection of its own opened (the server refuses more, or went away): the caller's
        // reads alone, each table whole.
        propias_.reset();
        cns_.push_back(ed.CN());
        porTabla_ = PartesPorTabla(tablas_, 1);
        return;
    }
    const ado::ConnectionPtr ccn = cerrojo ? cerrojo->CN() : nullptr;
    // Whatever can be set before the lock is: only the snapshots' start holds the commits back.
    std::vector<char> listas(cns_.size(), 0);
    for (std::size_t h = 0; h < cns_.size(); ++h)
        listas[h] = Ejecutar(cns_[h], QStringLiteral("SET SESSION TRANSACTION ISOLATION LEVEL REPEATABLE READ"));
    // Every snapshot must see the same commits. Holding back the server's commits does it
    // without waiting for anyone's running statements: a global read lock would wait for them,
    // and stop every company's writes while it waits. Without the right to, the read lock of
    // this database's own tables holds back only its own writers.
    enum { Ninguno, Commits, Tablas } bloqueo = Ninguno;
    if (ccn) {
        Ejecutar(ccn, QStringLiteral("SET SESSION lock_wait_timeout = 10"));
        // The stages before the commits' go one by one: the flush of tables and the wait for
        // running DDL, taken together with the commits' stage, held every commit back as long.
        if (Ejecutar(ccn, QStringLiteral("BACKUP STAGE START")) && Ejecutar(ccn, QStringLiteral("BACKUP STAGE FLUSH")) &&
            Ejecutar(ccn, QStringLiteral("BACKUP STAGE BLOCK_DDL")) && Ejecutar(ccn, QStringLiteral("BACKUP STAGE BLOCK_COMMIT"))) {
            bloqueo = Commits;
        } else {
            Ejecutar(ccn, QStringLiteral("BACKUP STAGE END"));
            Ejecutar(ccn, QStringLiteral("SET SESSION lock_wait_timeout = 60"));
            QStringList t;
            for (const auto& f : tablas)
                t << ado::sqlIdentifier(ed.BaseDatosActiva()) + u'.' + ado::sqlIdentifier(f.nombre) + QStringLiteral(" READ");
            if (Ejecutar(ccn, QStringLiteral("LOCK TABLES ") + t.join(QStringLiteral(", ")))) bloqueo = Tablas;
        }
    }
    if (bloqueo == Ninguno) cns_.resize(1);
    // One statement a connection while the lock lasts (threads started here would wait longer
    // for a processor on a busy machine than the statements take).
    for (std::size_t h = 0; h < cns_.size(); ++h) {
        listas[h] = listas[h] && Ejecutar(cns_[h], QStringLiteral("START TRANSACTION WITH CONSISTENT SNAPSHOT"));
        if (!listas[h]) break;
    }
    if (bloqueo == Commits) Ejecutar(ccn, QStringLiteral("BACKUP STAGE END"));
    else if (bloqueo == Tablas) Ejecutar(ccn, QStringLiteral("UNLOCK TABLES"));
    // A connection without its snapshot reads nothing.
    for (std::size_t h = 0; h < cns_.size(); ++h)
        if (!listas[h]) {
            cns_.resize(h);
            break;
        }
    if (cerrojo) {
        std::vector<std::unique_ptr<TsrADO>> c;
        c.push_back(std::move(cerrojo));
        Cerrar(c);
    }
    if (cns_.empty()) {
        propias_.reset();
        cns_.push_back(ed.CN());
    }
    porTabla_ = PartesPorTabla(tablas_, propias_ ? int(cns_.size()) : 1);
    // A text key's ranges wait for a connection to find their ends; without one it is read whole.
    std::vector<int> porSondear;
    for (std::size_t k = 0; k < tablas_.size(); ++k)
        if (porTabla_[k] > 1 && tablas_[k].claveTexto) {
            if (sondas.empty()) porTabla_[k] = 1;
            else porSondear.push_back(int(k));
        }
    if (porSondear.empty()) {
        Cerrar(sondasPropias);
        return;
    }
    sondas_ = std::make_unique<Sondas>();
    sondas_->propias = std::move(sondasPropias);
    sondas_->limites.resize(tablas_.size());
    sondas_->hechas.assign(tablas_.size(), 0);
    for (std::size_t h = 0; h < std::min(sondas.size(), porSondear.size()); ++h)
        sondas_->hilos.emplace_back([this, h, sondas, porSondear] {
            for (std::size_t j = h; j < porSondear.size(); j += sondas.size()) {
                const int k = porSondear[j];
                Limites(*sondas[h], tablas_[std::size_t(k)], porTabla_[std::size_t(k)], [&](const QString& l) {
                    {
                        std::lock_guard g(sondas_->m);
                        sondas_->limites[std::size_t(k)] << l;
                    }
                    sondas_->cv.notify_all();
                });
                {
                    std::lock_guard g(sondas_->m);
                    sondas_->hechas[std::size_t(k)] = 1;
                }
                sondas_->cv.notify_all();
            }
        });
}

LecturaParalela::~LecturaParalela() {
    if (!sondas_) return;
    for (auto& h : sondas_->hilos) h.join();
    Cerrar(sondas_->propias);
}


// Each table whole, or in ranges of its key's first column; the first range is open below and
// the last above, so that every row falls in one range whatever the key's spread. The ends of
// whole-number keys are read side by side, one table a connection; the ranges of a text key
// go out last, each once the ends it needs were read beside the other tables' reading.
std::vector<ParteTabla> LecturaParalela::Partes() {
    std::vector<ParteTabla> r, despues;
    std::vector<int> enRangos;
    for (int k = 0; k < int(tablas_.size()); ++k)
        if (porTabla_[std::size_t(k)] > 1 && !tablas_[std::size_t(k)].claveTexto) enRangos.push_back(k);
    std::vector<QStringList> limites(tablas_.size());
    const int hilos = std::min<int>(int(cns_.size()), int(enRangos.size()));
    Repartir(
        hilos > 1 ? hilos : 0, int(enRangos.size()), [](int) {},
        [&](int j, int h) {
            const int k = enRangos[std::size_t(j)];
            limites[std::size_t(k)] = Limites(*cns_[std::size_t(h)], tablas_[std::size_t(k)], porTabla_[std::size_t(k)]);
            return true;
        });
    for (int k = 0; k < int(tablas_.size()); ++k) {
        const TablaPorLeer& t = tablas_[std::size_t(k)];
        if (porTabla_[std::size_t(k)] > 1 && t.claveTexto) {
            for (int i = 0; i < porTabla_[std::size_t(k)]; ++i) despues.push_back(ParteTabla{k, i, porTabla_[std::size_t(k)], QString()});
            continue;
        }
        const QStringList& l = limites[std::size_t(k)];
        if (l.isEmpty()) {
            r.push_back(ParteTabla{k, 0, 1, QString()});
            continue;
        }
        const QString columna = ado::sqlIdentifier(t.nombre) + u'.' + ado::sqlIdentifier(t.clave.value(0));
        const int partes = int(l.size()) + 1;
        for (int i = 0; i < partes; ++i) {
            QStringList c;
            if (i > 0) c << columna + QStringLiteral(" >= ") + l[i - 1];
            if (i + 1 < partes) c << columna + QStringLiteral(" < ") + l[i];
            r.push_back(ParteTabla{k, i, partes, c.join(QStringLiteral(" AND "))});
        }
    }
    r.insert(r.end(), despues.begin(), despues.end());
    return r;
}

// Range i of n needs the ends i - 1 and i; past the last end read (a table shorter than its
// estimate) it holds nothing.
ParteTabla LecturaParalela::ConLimites(const ParteTabla& p) {
    const TablaPorLeer& t = tablas_[std::size_t(p.tabla)];
    if (!sondas_ || p.partes <= 1 || !t.claveTexto) return p;
    std::unique_lock g(sondas_->m);
    const QStringList& l = sondas_->limites[std::size_t(p.tabla)];
    sondas_->cv.wait(g, [&] { return sondas_->hechas[std::size_t(p.tabla)] || l.size() > p.parte; });
    const QString columna = ado::sqlIdentifier(t.nombre) + u'.' + ado::sqlIdentifier(t.clave.value(0));
    ParteTabla r = p;
    QStringList c;
    if (p.parte > l.size()) c << QStringLiteral("0 = 1");
    if (p.parte > 0 && p.parte <= l.size()) c << columna + QStringLiteral(" >= ") + l[p.parte - 1];
    if (p.parte < l.size()) c << columna + QStringLiteral(" < ") + l[p.parte];
    r.rango = c.join(QStringLiteral(" AND "));
    return r;
}

void LecturaParalela::Leer(const std::function<void(const ParteTabla&)>& anunciar,
                           const std::function<bool(const ParteTabla&, ado::Connection&)>& leer,
                           const std::function<void(int)>& unir, bool enOrden) {
    const std::vector<ParteTabla> partes = Partes();
    std::vector<int> faltan(tablas_.size(), 0);
    for (const auto& p : partes) ++faltan[std::size_t(p.tabla)];
    std::vector<char> leida(tablas_.size(), 0);
    std::mutex m, mUnir;
    int siguiente = 0;  // the next table to join in order
    Repartir(
        propias_ ? int(cns_.size()) : 0, int(partes.size()),
        [&](int j) { anunciar(partes[std::size_t(j)]); },
        [&](int j, int h) {
            const ParteTabla p = ConLimites(partes[std::size_t(j)]);
            const bool seguir = leer(p, *cns_[std::size_t(h)]);
            {
                std::lock_guard l(m);
                if (--faltan[std::size_t(p.tabla)] > 0) return seguir;
                leida[std::size_t(p.tabla)] = 1;
            }
            if (!enOrden) {
                unir(p.tabla);
                return seguir;
            }
            // Whoever finishes a table joins it and every read table after it, in order.
            std::lock_guard u(mUnir);
            for (;;) {
                {
                    std::lock_guard l(m);
                    if (siguiente >= int(tablas_.size()) || !leida[std::size_t(siguiente)]) break;
                }
                unir(siguiente++);
            }
            return seguir;
        });
}

}  // namespace telvar::dbaccess
