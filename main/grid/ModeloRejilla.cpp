/*
 * Serves a grid to Qt views as a table model. Row 0 holds the titles and column 0 the row
 * headings, so grid cell (r, c) is model index (r - 1, c - 1). A row starts as a light record
 * pointing at a position in the loaded set: celda makes its texts on demand, and textos gives the
 * row its own copy once a cell is written. LoadRows brings rows in, in place where it can while
 * intacta_ holds. NumeroCelda reads cells as numbers and keeps costly readings, which
 * LecturasVigentes ties to the current rows and regional settings.
 */
#include "ModeloRejilla.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <optional>
#include <utility>

#include "InvariantText.h"
#include "Porcentaje.h"
#include "RegionalSettings.h"
#include "TotalesRejilla.h"
#include "VbConvert.h"
#include "VbFormat.h"

namespace telvar::grid {

ModeloRejilla::ModeloRejilla(QObject* parent) : QAbstractTableModel(parent) {}

namespace {
// A loaded value as the grid shows it: truth values as "-1" and "0".
QString TextoValor(const Variant& v) {
    if (v.type() == VarType::Boolean) return v.boolValue() ? QStringLiteral("-1") : QStringLiteral("0");
    return v.toText();
}

// A per-cent column (its format ends in "%") holds the fraction its field stores and is typed in
// percentage points: "10" is 0,1.
bool EsPorcentaje(const QString& formato) { return formato.trimmed().endsWith(u'%'); }

// The typed-number reading comes first because it yields a Decimal directly; going through a
// double is the fallback. An empty result means neither reading took the text, and the callers go
// on without a fraction.
std::optional<Decimal> Fraccion(const QString& texto) {
    if (const auto d = VbConvert::readTypedNumber(texto)) return d;
    if (const auto n = VbConvert::parseDouble(texto)) return Decimal::fromDouble(*n);
    return std::nullopt;
}
}  // namespace

// The order of the tests is the precedence: the title row, then the row's own texts, which hide
// everything loaded, then the row number, the mark and last the loaded value. Column c shows field
// c - 1, as column 0 is the heading. A row number of 0 means unnumbered and shows empty. Callers
// must pass r and c within the grid.
QString ModeloRejilla::celda(int r, int c) const {
    if (r == 0) return cabecera_[std::size_t(c)];
    const Fila& f = fila(r);
    if (f.textos) return (*f.textos)[std::size_t(c)];
    if (c == 0) return f.numero ? QString::number(f.numero) : QString();
    if (c == marcaCol_ && f.marca) return marcaTexto_;
    if (f.origen != kSinOrigen && c <= columnasFuente_) return TextoValor(fuente_.value(f.origen, c - 1));
    return {};
}

namespace {
// Both markers are NaN bit patterns kept among the readings in a vector of doubles. A NaN compares
// unequal even to itself, so they have to be told apart by their bits, never with ==.
constexpr std::uint64_t kSinLeer = 0x7ff8'0000'5e1e'0001ULL;
constexpr std::uint64_t kNoNumero = 0x7ff8'0000'5e1e'0002ULL;

// Whether a decimal's text (its digits, the separator in place of the point) reads back as the
// decimal's own double: a separator of one character that is no digit.
bool DecimalesDirectos(const RegionalSettings& rs) {
    // A "," or "." passes; an empty separator or one of two characters does not, and decimals are
    // then read through their text.
    return rs.decimalSeparator.size() == 1 && !rs.decimalSeparator[0].isDigit();
}

// The number a loaded value's text reads as, where that is sure without the text.
std::optional<bool> NumeroDirecto(const Variant& v, double& valor, bool dobles, bool decimales) {
    // There are three outcomes: true with valor set, false for a value that is surely no number,
    // and empty when the caller must read the text. Truth values give -1 and 0 so that they agree
    // with what TextoValor shows.
    switch (v.type()) {
    case VarType::Null: return false;
    case VarType::Boolean: valor = v.boolValue() ? -1 : 0; return true;
    case VarType::Byte:
    case VarType::Integer:
    case VarType::Long:
    case VarType::LongLong: valor = v.cDbl(); return true;
    case VarType::Double:
        if (dobles && invariant::exactDouble(v.doubleValue())) {
            valor = v.doubleValue();
            return true;
        }
        return std::nullopt;
    case VarType::Decimal:
        if (!decimales) return std::nullopt;
        valor = v.decimalValue().toDouble();
        return true;
    // Texts are read once per stored row (the caller keeps the reading): a save that reads one
    // line again totals every other line's texts too.
    default: return std::nullopt;
    }
}

// The settings that readings depend on, gathered in a list so that LecturasVigentes can spot a
// change with one comparison.
QStringList Regional() {
    const RegionalSettings& rs = RegionalSettings::current();
    return {rs.decimalSeparator, rs.thousandsSeparator, rs.currencySymbol, rs.shortDateFormat, rs.timeFormat};
}
}  // namespace

// Drops kept readings that no longer hold. Call it before a run of NumeroCelda calls: NumeroCelda
// compares only the storage, not the regional settings, and keeps nothing while the storage
// differs.
void ModeloRejilla::LecturasVigentes() const {
    QStringList regional = Regional();
    if (lecturas_.regional != regional) {
        lecturas_.regional = std::move(regional);
        lecturas_.moneda = InicialMoneda();
        lecturas_.dobles = RegionalSettings::current().decimalSeparator.size() <= 1;
        lecturas_.decimales = DecimalesDirectos(RegionalSettings::current());
        lecturas_.fechas.clear();
        // Forgetting the storage makes loaded rows fail the comparison below, so readings made
        // under the old settings are cleared as well.
        lecturas_.de = ado::ViewRows();
    }
    // Only the storage counts, not which rows are shown or in what order, since readings are filed
    // by stored row. The dates survive a change of storage because they are filed by value and
    // depend on nothing but the settings.
    if (lecturas_.de.sameStorage(fuente_)) return;
    lecturas_.de = fuente_.storageOnly();
    lecturas_.valores.clear();
}

// Returns whether the cell reads as a number and puts it in valor. The quick ways are for loaded
// cells without texts of their own; titles, headings, edited rows and the whole mark column go
// through celda, as what they show may not come from fuente_.
bool ModeloRejilla::NumeroCelda(int r, int c, double& valor) const {
    if (r > 0 && c > 0 && c <= columnasFuente_ && c != marcaCol_) {
        const Fila& f = fila(r);
        if (!f.textos && f.origen != kSinOrigen) {
            const bool guardar = lecturas_.de.sameStorage(fuente_);
            // The position in the view changes with a filter or a sort, the stored row does not,
            // so this is the index for the kept readings.
            const std::uint32_t fisica = fuente_.storedRow(f.origen);
            auto& valores = lecturas_.valores;
            if (guardar && valores.size() >= std::size_t(c) && valores[std::size_t(c) - 1].size() > fisica) {
                const double leido = valores[std::size_t(c) - 1][fisica];
                // Three cases: known to be no number, never read, or a usable reading. An unread
                // slot falls through to the readings below.
                const auto bits = std::bit_cast<std::uint64_t>(leido);
                if (bits == kNoNumero) return false;
                if (bits != kSinLeer) {
                    valor = leido;
                    return true;
                }
            }
            // Text cells are mostly decided by their first byte: no text made, nothing kept.
            if (const auto bytes = fuente_.textBytes(f.origen, c - 1))
                if (const auto decidido = LeerNumeroCeldaUtf8(*bytes, guardar ? lecturas_.moneda : InicialMoneda(), valor))
                    return *decidido;
            const Variant v = fuente_.value(f.origen, c - 1);
            // Without matching storage the kept flags may be out of date, so they are worked out
            // again from the current settings.
            const bool dobles = guardar ? lecturas_.dobles : RegionalSettings::current().decimalSeparator.size() <= 1;
            const bool decimales = guardar ? lecturas_.decimales : DecimalesDirectos(RegionalSettings::current());
            if (const auto directo = NumeroDirecto(v, valor, dobles, decimales)) return *directo;
            double leido = 0;
            // Dates are kept by value, not by row: the same date in another row or column is found
            // here without making its text again.
            if (guardar && v.type() == VarType::Date) {
                const auto it = lecturas_.fechas.constFind(v.doubleValue());
                if (it != lecturas_.fechas.cend()) {
                    if (std::bit_cast<std::uint64_t>(*it) == kNoNumero) return false;
                    valor = *it;
                    return true;
                }
                const bool es = LeerNumeroCelda(TextoValor(v), leido);
                lecturas_.fechas.insert(v.doubleValue(), es ? leido : std::bit_cast<double>(kNoNumero));
                if (es) valor = leido;
                return es;
            }
            // Decimals and the like go through their text: kept, as a filter or a sort shows
            // the same rows again.
            const bool es = LeerNumeroCelda(TextoValor(v), leido);
            if (guardar) {
                // Room is made only for columns that need it. Reading column 3 at stored row 5 of
                // 100 gives valores three entries; the third gets 100 slots marked unread, and
                // slot 5 then takes the reading.
                if (valores.size() < std::size_t(c)) valores.resize(std::size_t(c));
                auto& col = valores[std::size_t(c) - 1];
                if (col.size() <= fisica)
                    col.resize(std::max<std::size_t>(fuente_.storedRows(), fisica + 1), std::bit_cast<double>(kSinLeer));
                col[fisica] = es ? leido : std::bit_cast<double>(kNoNumero);
            }
            if (es) valor = leido;
            return es;
        }
    }
    return LeerNumeroCelda(celda(r, c), valor);
}

// Gives the row its own texts, a copy of what it shows now. From then on celda no longer looks at
// the row's loaded values, number or mark, so writers must change the texts themselves.
std::vector<QString>& ModeloRejilla::textos(int r) {
    Fila& f = fila(r);
    if (!f.textos) {
        auto t = std::make_unique<std::vector<QString>>(std::size_t(cols_));
        for (int c = 0; c < cols_; ++c) (*t)[std::size_t(c)] = celda(r, c);
        // Assigned only after the copy is complete: celda prefers f.textos as soon as it is set
        // and would return the blanks being filled.
        f.textos = std::move(t);
    }
    return *f.textos;
}

// The count includes the title row, so it is at least 1 and filas_ holds one entry fewer. Going
// from 3 to 5 announces model rows 2 to 3 as inserted; going back announces the same two as
// removed.
void ModeloRejilla::setRows(int n) {
    n = std::max(n, 1);
    if (n == rows_) return;
    intacta_ = false;
    if (n > rows_) {
        beginInsertRows({}, rows_ - 1, n - 2);
        filas_.resize(std::size_t(n) - 1);
        rows_ = n;
        endInsertRows();
    } else {
        beginRemoveRows({}, n - 1, rows_ - 2);
        filas_.resize(std::size_t(n) - 1);
        rows_ = n;
        endRemoveRows();
    }
}

void ModeloRejilla::setCols(int n) {
    n = std::max(n, 1);
    if (n == cols_) return;
    beginResetModel();
    // Cells past the new width go for good: widening again shows them empty.
    cabecera_.resize(std::size_t(n));
    for (Fila& f : filas_)
        if (f.textos) f.textos->resize(std::size_t(n));
    // Without this, widening again would bring the cut fields back from fuente_. With six fields
    // and n = 4, three stay visible.
    if (n <= columnasFuente_) {
        columnasFuente_ = n - 1;
        intacta_ = false;
    }
    if (n <= marcaCol_) {
        for (Fila& f : filas_) f.marca = false;
        marcaCol_ = -1;
    }
    cols_ = n;
    columnas_.resize(n);
    endResetModel();
}

void ModeloRejilla::NumerarYMarcar(int hasta, int c, const QString& texto) {
    hasta = std::min(hasta, rows_ - 1);
    if (hasta < 1 || c < 1 || c >= cols_) return;
    // One column and one text serve all marked rows, so changing either would alter rows marked
    // earlier; these are given their own texts first.
    if (c != marcaCol_ || texto != marcaTexto_) {
        // Rows marked before keep what they showed.
        for (int r = 1; r < rows_; ++r)
            if (fila(r).marca && !fila(r).textos) textos(r);
        marcaCol_ = c;
        marcaTexto_ = texto;
    }
    for (int r = 1; r <= hasta; ++r) {
        Fila& f = fila(r);
        if (f.textos) {
            (*f.textos)[0] = QString::number(r);
            (*f.textos)[std::size_t(c)] = texto;
        } else {
            // A row without its own texts only takes the number and the flag; celda makes the
            // texts, and the loaded values need no copy.
            f.numero = r;
            f.marca = true;
        }
    }
    emit headerDataChanged(Qt::Vertical, 0, hasta - 1);
    emit dataChanged(index(0, c - 1), index(hasta - 1, c - 1));
}

QString ModeloRejilla::TextMatrix(int r, int c) const {
    if (r < 0 || c < 0 || r >= rows_ || c >= cols_) return {};
    return celda(r, c);
}

void ModeloRejilla::setTextMatrix(int r, int c, const QString& texto) {
    if (r < 0 || c < 0 || r >= rows_ || c >= cols_) return;
    // A title written again as it stands changes no header: its notice would lay the header out
    // and apply the column's width again at every record a window shows.
    const bool mismoTitulo = r == 0 && cabecera_[std::size_t(c)] == texto;
    if (r == 0) cabecera_[std::size_t(c)] = texto;
    else textos(r)[std::size_t(c)] = texto;
    // Text written by the program is not typed text, so the bit that setData sets is taken back.
    // The mask has 64 bits, and shifting by 64 or more would be undefined.
    if (r > 0 && c < 64) fila(r).tecleadas &= ~(std::uint64_t(1) << c);
    intacta_ = false;
    if (mismoTitulo) return;
    // Titles and headings are header sections to Qt and the rest are cells. The corner (0, 0)
    // belongs to neither and sends no notice.
    if (r == 0 && c > 0) emit headerDataChanged(Qt::Horizontal, c - 1, c - 1);
    else if (c == 0 && r > 0) emit headerDataChanged(Qt::Vertical, r - 1, r - 1);
    else if (r > 0 && c > 0) emit dataChanged(index(r - 1, c - 1), index(r - 1, c - 1));
}

// Tells whether the cell's present text came from an editor. Columns from 64 on have no bit and
// answer false.
bool ModeloRejilla::Tecleada(int r, int c) const {
    if (r < 1 || r >= rows_ || c < 1 || c >= cols_ || c >= 64) return false;
    return (fila(r).tecleadas >> c) & 1;
}

int ModeloRejilla::ColWidth(int c) const { return c >= 0 && c < cols_ ? columnas_[c].ancho : -1; }
void ModeloRejilla::setColWidth(int c, int twips) {
    if (c >= 0 && c < cols_) columnas_[c].ancho = twips;
    if (c <= 0 || c >= cols_) return;
    // While an AnchosJuntos object lives, the width is stored at once but its notice waits for the
    // destructor.
    if (anchosJuntos_ > 0) {
        if (anchosPendientes_.size() <= std::size_t(c)) anchosPendientes_.resize(std::size_t(c) + 1);
        anchosPendientes_[std::size_t(c)] = true;
        return;
    }
    emit AnchosCambiados(c - 1, c - 1);
}

// Only the outermost of nested objects sends the notices, joining neighbouring columns: pending 1,
// 2, 3 and 5 give sections 0 to 2 and 4 to 4. The pending list is taken out first, so widths set
// by a receiver do not disturb the loop. Columns removed meanwhile are left out.
ModeloRejilla::AnchosJuntos::~AnchosJuntos() {
    if (--m_.anchosJuntos_ > 0) return;
    const std::vector<bool> pendientes = std::exchange(m_.anchosPendientes_, {});
    const int n = std::min(int(pendientes.size()), m_.cols_);
    for (int c = 1; c < n; ++c) {
        if (!pendientes[std::size_t(c)]) continue;
        int hasta = c;
        while (hasta + 1 < n && pendientes[std::size_t(hasta) + 1]) ++hasta;
        emit m_.AnchosCambiados(c - 1, hasta - 1);
        c = hasta;
    }
}

QString ModeloRejilla::ColFormat(int c) const { return c >= 0 && c < cols_ ? columnas_[c].formato : QString(); }
void ModeloRejilla::setColFormat(int c, const QString& formato) {
    if (c >= 0 && c < cols_) columnas_[c].formato = formato;
}
int ModeloRejilla::ColDataType(int c) const { return c >= 0 && c < cols_ ? columnas_[c].tipo : 0; }
void ModeloRejilla::setColDataType(int c, int tipo) {
    if (c >= 0 && c < cols_) columnas_[c].tipo = tipo;
}
int ModeloRejilla::ColEscala(int c) const { return c >= 0 && c < cols_ ? columnas_[c].escala : kSinNumero; }
// Only the display role is announced, because the scale affects the shown text and not the one
// offered for editing.
void ModeloRejilla::setColEscala(int c, int escala) {
    if (c < 0 || c >= cols_ || columnas_[c].escala == escala) return;
    columnas_[c].escala = escala;
    if (c > 0 && rows_ > 1) emit dataChanged(index(0, c - 1), index(rows_ - 2, c - 1), {Qt::DisplayRole});
}
void ModeloRejilla::setHeaderCentrado(bool v) {
    if (headerCentrado_ == v) return;
    headerCentrado_ = v;
    if (cols_ > 1) emit headerDataChanged(Qt::Horizontal, 0, cols_ - 2);
}

// Parts are separated by tabs, the first going to the heading column; missing parts stay empty and
// extra ones are dropped. A position outside 1 to rows_ appends.
void ModeloRejilla::AddItem(const QString& fila, int antes) {
    if (antes < 1 || antes > rows_) antes = rows_;
    intacta_ = false;
    beginInsertRows({}, antes - 1, antes - 1);
    Fila nueva;
    nueva.textos = std::make_unique<std::vector<QString>>(std::size_t(cols_));
    const QStringList partes = fila.split(u'\t');
    for (int c = 0; c < cols_ && c < partes.size(); ++c) (*nueva.textos)[std::size_t(c)] = partes[c];
    filas_.insert(filas_.begin() + (antes - 1), std::move(nueva));
    ++rows_;
    endInsertRows();
}

void ModeloRejilla::RemoveItem(int r) {
    if (r < 1 || r >= rows_) return;
    intacta_ = false;
    beginRemoveRows({}, r - 1, r - 1);
    // Each remaining row carries its own origen, so it still shows the same loaded row after the
    // positions shift.
    filas_.erase(filas_.begin() + (r - 1));
    --rows_;
    endRemoveRows();
}

// Empties the cells but keeps the row count, the titles and the headings, which is why numero and
// text 0 are left alone.
void ModeloRejilla::ClearDatos() {
    intacta_ = false;
    for (Fila& f : filas_) {
        f.origen = kSinOrigen;
        f.marca = false;
        f.tecleadas = 0;
        if (f.textos)
            for (std::size_t c = 1; c < f.textos->size(); ++c) (*f.textos)[c].clear();
    }
    if (rows_ > 1 && cols_ > 1) emit dataChanged(index(0, 0), index(rows_ - 2, cols_ - 2));
}

void ModeloRejilla::Clear() {
    beginResetModel();
    intacta_ = false;
    for (auto& t : cabecera_) t.clear();
    for (Fila& f : filas_) f = Fila{};
    fuente_ = ado::ViewRows();
    columnasFuente_ = 0;
    endResetModel();
}

// Tries to turn the present rows into the new ones and takes filas only when it returns true; on
// false LoadRows still needs them untouched. It requires an unaltered load, because it relies on
// row i having origen i.
bool ModeloRejilla::CambiarFilas(ado::ViewRows& filas) {
    if (!intacta_ || !filas.sameStorage(fuente_) || filas.fieldCount() != fuente_.fieldCount() ||
        columnasFuente_ != std::min(filas.fieldCount(), cols_ - 1))
        return false;
    for (const Fila& f : filas_)
        if (f.textos) return false;
    // The rows that differ lie between the rows both sets begin and end with.
    const long long n0 = fuente_.count(), n1 = filas.count();
    // The common end is counted only over rows outside the common start, so no row counts twice.
    // Old rows 0, 1, 2 against new 0, 1, 2, 3 give ini = 3 and fin = 0: one row added at the end.
    long long ini = 0, fin = 0;
    while (ini < n0 && ini < n1 && fuente_.storedRow(ini) == filas.storedRow(ini)) ++ini;
    while (fin < n0 - ini && fin < n1 - ini && fuente_.storedRow(n0 - 1 - fin) == filas.storedRow(n1 - 1 - fin)) ++fin;
    const int antes = int(n0 - ini - fin), despues = int(n1 - ini - fin), r0 = int(ini);
    if (antes == 0 && despues == 0) {
        fuente_ = std::move(filas);
        return true;
    }
    // Only changes that leave the view's current cell where it was are told row by row: a removed
    // or shifted current row would move the cursor and raise its notices on rows half changed.
    const bool cambio = antes == despues && cols_ > 2;
    const bool alFinal = antes == 0 && r0 == int(n0);
    if (!cambio && !alFinal) {
        beginResetModel();
        fuente_ = std::move(filas);
        filas_.clear();
        filas_.resize(std::size_t(n1));
        for (std::size_t i = 0; i < filas_.size(); ++i) filas_[i].origen = std::uint32_t(i);
        rows_ = int(n1) + 1;
        endResetModel();
        return true;
    }
    // Rows point at positions, so replacing fuente_ is enough to change what they show. In the
    // appending case the rows before r0 are equal in both sets and look the same before the
    // insertion is announced.
    fuente_ = std::move(filas);
    if (cambio) {
        if (antes > 0) emit dataChanged(index(r0, 0), index(r0 + antes - 1, cols_ - 2));
        return true;
    }
    beginInsertRows({}, r0, r0 + despues - 1);
    filas_.resize(std::size_t(n1));
    for (std::size_t i = std::size_t(r0); i < filas_.size(); ++i) filas_[i].origen = std::uint32_t(i);
    rows_ = int(n1) + 1;
    endInsertRows();
    return true;
}

void ModeloRejilla::LoadRows(ado::ViewRows filas) {
    // Rows read again into the same recordset change only where they differ: the view keeps its
    // place and the numbers read from the other cells stay.
    if (CambiarFilas(filas)) return;
    beginResetModel();
    fuente_ = std::move(filas);
    const auto n = std::size_t(fuente_.count());
    filas_.clear();
    filas_.resize(n);
    for (std::size_t i = 0; i < n; ++i) filas_[i].origen = std::uint32_t(i);
    rows_ = int(n) + 1;
    // Loading does not widen the grid: fields past the last column are not shown, and columns past
    // the last field stay empty.
    columnasFuente_ = std::min(fuente_.fieldCount(), cols_ - 1);
    marcaCol_ = -1;
    intacta_ = true;
    endResetModel();
}

// Anything else counts as marked, so "-1" and "abc" are, while " 0 " and "Falso" are not.
bool ModeloRejilla::TextoMarcado(const QString& texto) {
    const QString t = texto.trimmed().toUpper();
    return !t.isEmpty() && t != u"0" && t != u"FALSE" && t != u"FALSO";
}

int ModeloRejilla::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : rows_ - 1; }
int ModeloRejilla::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : cols_ - 1; }

// A format wins over a scale, and a text that does not read as a number is shown as it stands.
QString ModeloRejilla::textoMostrado(int r, int c) const {
    const QString t = celda(r, c);
    const QString& f = columnas_[c].formato;
    if (t.isEmpty()) return t;
    if (f.isEmpty()) {
        const int escala = columnas_[c].escala;
        if (escala == kSinNumero) return t;
        // A loaded cell shows its value exactly; a typed or written one, the number its text reads as.
        const Fila& fl = fila(r);
        if (!fl.textos && fl.origen != kSinOrigen && c <= columnasFuente_ && c != marcaCol_) {
            const Variant v = fuente_.value(fl.origen, c - 1);
            if (v.isNumber()) return VbFormat::columnNumber(v, escala);
        }
        const auto n = VbConvert::parseDouble(t);
        return n ? VbFormat::columnNumber(Variant(*n), escala) : t;
    }
    const auto n = VbConvert::parseDouble(t);
    return n ? VbFormat::format(Variant(*n), f) : t;
}

QVariant ModeloRejilla::data(const QModelIndex& index, int role) const {
    if (!index.isValid()) return {};
    const int r = index.row() + 1, c = index.column() + 1;
    // A column of this type shows a check box alone: it gives no display text, and its state comes
    // from TextoMarcado.
    const bool logico = columnas_[c].tipo == kTipoLogico;
    switch (role) {
    case Qt::DisplayRole:
        return logico ? QVariant() : QVariant(textoMostrado(r, c));
    case Qt::EditRole:
        if (EsPorcentaje(columnas_[c].formato) && !celda(r, c).trimmed().isEmpty())
            if (const auto f = Fraccion(celda(r, c))) return Porcentaje(*f).TextoEdicion();
        return celda(r, c);
    case Qt::CheckStateRole:
        if (logico) return TextoMarcado(celda(r, c)) ? Qt::Checked : Qt::Unchecked;
        return {};
    default:
        return {};
    }
}

bool ModeloRejilla::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (!index.isValid() || !editable) return false;
    const int r = index.row() + 1, c = index.column() + 1;
    QString texto;
    if (role == Qt::CheckStateRole)
        texto = value.toInt() == Qt::Checked ? QStringLiteral("-1") : QStringLiteral("0");
    else if (role == Qt::EditRole)
        texto = value.toString();
    else
        return false;
    // Points typed in a per-cent column keep the fraction; what does not read stays as typed, for
    // the save to refuse.
    if (role == Qt::EditRole && EsPorcentaje(columnas_[c].formato) && !texto.trimmed().isEmpty()) {
        Porcentaje p;
        if (const auto f = Fraccion(celda(r, c))) p.setFraccion(*f);
        if (p.AlSalir(texto)) texto = VbConvert::localizeDecimal(p.Fraccion().normalized().toString());
    }
    // Leaving an editor without a change stops here, so the row gets no texts of its own and the
    // cell does not count as typed.
    if (celda(r, c) == texto) return true;
    textos(r)[std::size_t(c)] = texto;
    // Ticking a check box does not set the bit, only text from an editor does.
    if (role == Qt::EditRole && c < 64) fila(r).tecleadas |= std::uint64_t(1) << c;
    intacta_ = false;
    emit dataChanged(index, index);
    // Sent for edits through the view, with grid coordinates; setTextMatrix sends only Qt's own
    // notices.
    emit CeldaCambiada(r, c);
    return true;
}

QVariant ModeloRejilla::headerData(int section, Qt::Orientation orientation, int role) const {
    const int r = orientation == Qt::Horizontal ? 0 : section + 1;
    const int c = orientation == Qt::Horizontal ? section + 1 : 0;
    if (r >= rows_ || c >= cols_) return {};
    if (role == Qt::DisplayRole) return celda(r, c);
    if (role == Qt::TextAlignmentRole && orientation == Qt::Horizontal)
        return QVariant::fromValue(headerCentrado_ ? Qt::AlignCenter : Qt::AlignLeft | Qt::AlignVCenter);
    return {};
}

Qt::ItemFlags ModeloRejilla::flags(const QModelIndex& index) const {
    if (!index.isValid()) return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (!editable) return f;
    // Check box columns are not editable, so no text editor opens over them.
    if (columnas_[index.column() + 1].tipo == kTipoLogico) return f | Qt::ItemIsUserCheckable;
    return f | Qt::ItemIsEditable;
}

}  // namespace telvar::grid
