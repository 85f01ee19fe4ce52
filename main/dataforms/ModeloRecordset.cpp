/*
 * Presents a recordset's view as a Qt table, with formats, alignments and titles per column kept
 * in the model. filas_ and columnas_ hold the size Qt has been told, so they change between the
 * begin and end calls of a reset, insertion or removal. An observer on the recordset calls
 * cambioVista when its view changes. setRecordset starts afresh and drops the column settings,
 * while cambiarFilas swaps the rows and keeps those settings if the fields match.
 */
#include "ModeloRecordset.h"

#include <algorithm>

#include "AdoEnums.h"
#include "VbFormat.h"

namespace telvar::dataforms {

ModeloRecordset::ModeloRecordset(QObject* parent) : QAbstractTableModel(parent) {}

ModeloRecordset::~ModeloRecordset() { desligar(); }

// The observer's callback holds this model's pointer, so it must be removed before rs_ is replaced
// and before the model dies; a recordset still held elsewhere would otherwise call into a deleted
// object. 0 means no observer.
void ModeloRecordset::desligar() {
    if (rs_ && observador_) rs_->removeViewObserver(observador_);
    observador_ = 0;
}

void ModeloRecordset::setRecordset(ado::RecordsetPtr rs) {
    beginResetModel();
    desligar();
    rs_ = std::move(rs);
    if (rs_) observador_ = rs_->addViewObserver([this] { cambioVista(); });
    formatos_.clear();
    alineaciones_.clear();
    titulos_.clear();
    filas_ = rs_ ? int(rs_->viewCount()) : 0;
    // Fields are counted on an open recordset; a closed one gives a table without columns.
    columnas_ = rs_ && rs_->State() == ado::adStateOpen ? rs_->Fields().Count() : 0;
    endResetModel();
}

// Compares the number of fields and their names in order, not their types. The check against
// columnas_ also catches a bound recordset whose fields changed since Qt was last told.
bool ModeloRecordset::mismosCampos(ado::Recordset* rs) const {
    if (!rs_ || !rs || rs->State() != ado::adStateOpen || rs_->State() != ado::adStateOpen) return false;
    const int n = rs->Fields().Count();
    if (n != columnas_ || n != rs_->Fields().Count()) return false;
    for (int i = 0; i < n; ++i)
        if (rs->Fields().Item(i).Name() != rs_->Fields().Item(i).Name()) return false;
    return true;
}

// Returns true when the rows were swapped in place and the column settings survive. False means a
// full reset, after which the caller has to set formats, alignments and titles again. `mostrada`
// picks the columns to compare; without it all are compared.
bool ModeloRecordset::cambiarFilas(ado::RecordsetPtr rs, const std::function<bool(int)>& mostrada) {
    if (!mismosCampos(rs.get())) {
        setRecordset(std::move(rs));
        return false;
    }
    // The rows kept show what they showed unless their text changed: the view repaints a cell
    // announced alone, but the whole grid for a range.
    const int nuevas = int(rs->viewCount());
    const int comunes = std::min(filas_, nuevas);
    std::vector<int> vistas;  // the columns compared
    for (int c = 0; c < columnas_; ++c)
        if (!mostrada || mostrada(c)) vistas.push_back(c);
    std::vector<Variant> antes;
    // The old values are copied now because rs_ is about to be replaced. Above the limit nothing
    // is copied, and the empty `antes` later makes the whole common range be announced.
    if (comunes * int(vistas.size()) <= kCeldasComparadas) {
        antes.reserve(std::size_t(comunes) * vistas.size());
        for (int f = 0; f < comunes; ++f)
            for (const int c : vistas) antes.push_back(valor(f, c));
    }
    // Rows that go are told while the recordset that has them is bound: a view may read them then.
    if (nuevas < filas_) {
        // Going from 10 rows to 7 removes rows 7 to 9.
        beginRemoveRows({}, nuevas, filas_ - 1);
        filas_ = nuevas;
        endRemoveRows();
    }
    desligar();
    rs_ = std::move(rs);
    observador_ = rs_->addViewObserver([this] { cambioVista(); });
    // The reverse of the removal: new rows are announced once their recordset is bound, so a view
    // that reads them at once finds their values.
    if (nuevas > filas_) {
        beginInsertRows({}, filas_, nuevas - 1);
        filas_ = nuevas;
        endInsertRows();
    }
    if (comunes == 0 || vistas.empty()) return true;
    // At this point there are common rows and compared columns, so an empty list can only mean
    // that the limit was exceeded.
    if (antes.empty()) {
        emit dataChanged(index(0, vistas.front()), index(comunes - 1, vistas.back()));
        return true;
    }
    // A value of the same type as it was shows as it did; another is judged by its text.
    for (int f = 0, i = 0; f < comunes; ++f)
        for (const int c : vistas) {
            // `i` advances by row and then by column, the order in which `antes` was filled;
            // changing one loop means changing the other.
            const Variant& v = antes[std::size_t(i++)];
            const Variant ahora = valor(f, c);
            if (ahora != v && textoDe(ahora, c) != textoDe(v, c)) emit dataChanged(index(f, c), index(f, c));
        }
    return true;
}

// A change that leaves the column count as it was, such as a new filter or order, keeps the column
// settings.
void ModeloRecordset::cambioVista() {
    beginResetModel();
    filas_ = rs_ ? int(rs_->viewCount()) : 0;
    const int cols = rs_ && rs_->State() == ado::adStateOpen ? rs_->Fields().Count() : 0;
    if (cols != columnas_) {
        // Another set of fields (closed, reopened): the formats belonged to the old ones.
        formatos_.clear();
        alineaciones_.clear();
        titulos_.clear();
    }
    columnas_ = cols;
    endResetModel();
}

void ModeloRecordset::refrescar() { cambioVista(); }

// The list grows as needed, so a format may be set before the recordset has that column. Qt is
// notified just when the column is on show.
void ModeloRecordset::setFormato(int columna, const QString& formato) {
    if (columna < 0) return;
    if (std::size_t(columna) >= formatos_.size()) formatos_.resize(std::size_t(columna) + 1);
    formatos_[std::size_t(columna)] = formato;
    if (columna < columnas_ && filas_ > 0) emit dataChanged(index(0, columna), index(filas_ - 1, columna), {Qt::DisplayRole});
}

QString ModeloRecordset::formato(int columna) const {
    return columna >= 0 && std::size_t(columna) < formatos_.size() ? formatos_[std::size_t(columna)] : QString();
}

void ModeloRecordset::setAlineacion(int columna, int alineacion) {
    if (columna < 0) return;
    if (std::size_t(columna) >= alineaciones_.size()) alineaciones_.resize(std::size_t(columna) + 1, Izquierda);
    alineaciones_[std::size_t(columna)] = alineacion;
    if (columna < columnas_ && filas_ > 0)
        emit dataChanged(index(0, columna), index(filas_ - 1, columna), {Qt::TextAlignmentRole});
}

int ModeloRecordset::alineacion(int columna) const {
    return columna >= 0 && std::size_t(columna) < alineaciones_.size() ? alineaciones_[std::size_t(columna)] : int(Izquierda);
}

// Positions outside the table, or no recordset, give an empty Variant, so data and the text
// methods need no range check of their own.
Variant ModeloRecordset::valor(int fila, int columna) const {
    if (!rs_ || fila < 0 || fila >= filas_ || columna < 0 || columna >= columnas_) return Variant();
    return rs_->valueAt(fila, columna);
}

QString ModeloRecordset::texto(int fila, int columna) const { return textoDe(valor(fila, columna), columna); }

// Without a format the grid shows what columnNumber makes of the value, whereas textoDevuelto
// gives its plain text. The two can therefore differ for the same cell.
QString ModeloRecordset::textoDe(const Variant& v, int columna) const {
    if (formato(columna).isEmpty()) return VbFormat::columnNumber(v);
    return textoDevuelto(v, columna);
}

QString ModeloRecordset::textoDevuelto(int fila, int columna) const { return textoDevuelto(valor(fila, columna), columna); }

QString ModeloRecordset::textoDevuelto(const Variant& v, int columna) const {
    if (v.isNull() || v.isEmpty()) return QString();
    const QString f = formato(columna);
    if (f.isEmpty()) return v.toText();
    try {
        return VbFormat::format(v, f);
    } catch (const VbError&) {
        return v.toText();   // a text under a number format shows as it is
    }
}

// AbsolutePosition counts from 1, so position 3 is row 2. ADO's special positions for no current
// record are below 1 and give -1.
int ModeloRecordset::filaActual() const {
    if (!rs_ || rs_->State() != ado::adStateOpen) return -1;
    const long long p = rs_->AbsolutePosition();
    return p >= 1 ? int(p - 1) : -1;
}

void ModeloRecordset::irAFila(int fila) {
    if (!rs_ || fila < 0 || fila >= filas_) return;
    rs_->setAbsolutePosition(fila + 1);
}

// A table has no child rows, so Qt expects 0 for a valid parent here and in columnCount.
int ModeloRecordset::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : filas_; }

int ModeloRecordset::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : columnas_; }

QVariant ModeloRecordset::data(const QModelIndex& index, int role) const {
    if (!index.isValid()) return {};
    switch (role) {
    case Qt::DisplayRole:
        return texto(index.row(), index.column());
    case Qt::TextAlignmentRole: {
        const int a = alineacion(index.column());
        const Qt::Alignment h = a == Derecha ? Qt::AlignRight : a == Centro ? Qt::AlignHCenter : Qt::AlignLeft;
        return QVariant::fromValue(h | Qt::AlignVCenter);
    }
    default:
        return {};
    }
}

QVariant ModeloRecordset::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role != Qt::DisplayRole) return {};
    if (orientation == Qt::Vertical) return section + 1;
    if (!rs_ || section < 0 || section >= columnas_) return {};
    // An empty title counts as none, and the field's name shows instead. That covers the gaps
    // setTitulo leaves when it grows the list for a later column.
    if (section < int(titulos_.size()) && !titulos_[section].isEmpty()) return titulos_[section];
    return rs_->Fields().Item(section).Name();
}

void ModeloRecordset::setTitulo(int columna, const QString& titulo) {
    if (columna < 0) return;
    if (columna >= int(titulos_.size())) titulos_.resize(columna + 1);
    titulos_[columna] = titulo;
    emit headerDataChanged(Qt::Horizontal, columna, columna);
}

}  // namespace telvar::dataforms
