#pragma once
// Rows of many tables moved side by side on connections of their own, one thread each: the
// reads of a backup or a dump, all from one moment, and the handing out of the loads of a
// restore. Big tables are read in ranges of their key, so that no connection waits while another
// reads the last table alone.
#include <QHash>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

#include "Connection.h"

namespace telvar::dbaccess {

class TsrADO;

// Rows of a backup or a restore travel on this many connections at most.
inline constexpr int kConexionesFilas = 8;
// Rows a backup's reader of its own is worth (about a third of a second of one connection's
// reading): fewer readers for fewer rows keep a small company's backup from taking a processor
// from each of the server's other sessions for the little time it saves.
inline constexpr long long kFilasPorLector = 100000;

// Serves the events of the program's main thread when called on it (progress stays live).
void AtenderEventos();

// Runs jobs 0..n-1 on `hilos` threads, handed out in order: `anunciar(k)` runs on this thread
// just before job k is handed out (progress, which may run the caller's code), `trabajo(k, hilo)`
// on the worker `hilo`; a job that returns false stops the handing out. This thread serves its
// events while it waits. With no threads (hilos 0) the jobs run on this thread as worker 0.
void Repartir(int hilos, int n, const std::function<void(int)>& anunciar, const std::function<bool(int, int)>& trabajo);

// Connections of their own for the rows: up to `n` twins of `ed` without the compressed
// protocol and without a statement timeout (a large table is one long read), in database `base`
// when one is given; closed with this object. `masivas`: their rows stream (reads only).
// `cargadoras`: loaders' connections (see TsrADO::AbrirGemela).
struct Conexiones {
    std::vector<std::unique_ptr<TsrADO>> propias;
    std::vector<ado::ConnectionPtr> cns;
    Conexiones(const TsrADO& ed, int n, const QString& base = QString(), bool masivas = false, bool cargadoras = false);
    ~Conexiones();
    Conexiones(const Conexiones&) = delete;
    Conexiones& operator=(const Conexiones&) = delete;
};

// One table to read: its statement and, when it can be read in pieces, its key.
struct TablaPorLeer {
    QString nombre;
    QString columnas;       // the select list ("*" for every column)
    QStringList clave;      // read in pieces along these columns when not empty
    int porPieza = 0;       // rows a piece
    bool porRangos = false; // ranges of the key's first column may go to several connections
    long long filas = 0;    // the server's estimate
    QString llanas;         // `columnas` without its conversions to text (empty: none)
    bool claveTexto = false; // that column is a text: its ranges end at keys read at even positions
};

// The primary keys of the tables of `ed`'s database whose order and comparison the server and
// the values read agree on (whole numbers and texts, no prefix), by table.
struct ClavePiezas {
    QStringList columnas;
    bool entera = false;  // the first column is a whole number
};
// `primarias`, when given, receives every table's primary key columns in order, from the same
// statement.
QHash<QString, ClavePiezas> ClavesPorPiezas(TsrADO& ed, QHash<QString, QStringList>* primarias = nullptr);
// Rows a piece for rows of about `largo` bytes (the server's average): about 256 KB, as the
// driver keeps a whole piece on every connection at once.
int FilasPorPieza(long long largo);

// How many parts each table is read in on `conexiones` connections (1: whole).
std::vector<int> PartesPorTabla(const std::vector<TablaPorLeer>& tablas, int conexiones);

// One part of a table: all its rows, or one range of its key.
struct ParteTabla {
    int tabla = 0;
    int parte = 0;
    int partes = 1;
    QString rango;  // the condition of the range ("" for the whole table)
    // The statement of this part, without ORDER BY or LIMIT: "SELECT ... FROM `t`", or over the
    // range's rows under the table's own name, which the server merges into one read of the key.
    // With `llana`, the same over the plain select list (Connection::SaveQuery's `plain`; empty when
    // the table has none).
    QString Consulta(const TablaPorLeer& t, bool llana = false) const;
    // The same read in pieces along the key, for Connection::SaveQuery.
    ado::Connection::KeyedQuery PorPiezas(const TablaPorLeer& t) const;
};

class LecturaParalela {
public:
    // Opens up to `hilos` connections of their own to `ed`'s database, whose rows stream (the
    // driver would hold a whole piece on every connection at once); while a further one
    // holds back the server's commits (or, without the right, writes to `tablas`), each
    // starts a consistent snapshot; no other session's running statement is waited for. When no lock can be taken, one connection reads every
    // table in its single snapshot; without a second connection (or with hilos 0) everything
    // is read on `ed`, table after table. `filasPorLector` (when more than 0): one reader for
    // so many rows of the tables' estimates.
    LecturaParalela(TsrADO& ed, const std::vector<TablaPorLeer>& tablas, int hilos = kConexionesFilas,
                    long long filasPorLector = 0);
    ~LecturaParalela();
    LecturaParalela(const LecturaParalela&) = delete;
    LecturaParalela& operator=(const LecturaParalela&) = delete;

    // Reads the tables given to the constructor. `anunciar(parte)` runs on this thread before
    // each part is handed out; `leer(parte, cn)` on a worker reads one part (false
    // stops the handing out); `unir(k)` on a worker once every part of table k was read, in the
    // tables' order when `enOrden`. Tables after a stop are never joined.
    void Leer(const std::function<void(const ParteTabla&)>& anunciar,
              const std::function<bool(const ParteTabla&, ado::Connection&)>& leer,
              const std::function<void(int)>& unir, bool enOrden);

private:
    std::vector<ParteTabla> Partes();
    // The range `p` of a table keyed by a text once the ends it needs were read.
    ParteTabla ConLimites(const ParteTabla& p);

    TsrADO& ed_;
    const std::vector<TablaPorLeer>& tablas_;
    std::unique_ptr<Conexiones> propias_;
    std::vector<ado::ConnectionPtr> cns_;
    std::vector<int> porTabla_;
    // The ends of the ranges of the tables keyed by a text, read on connections of their own
    // while the other tables are read.
    struct Sondas;
    std::unique_ptr<Sondas> sondas_;
};

}  // namespace telvar::dbaccess
