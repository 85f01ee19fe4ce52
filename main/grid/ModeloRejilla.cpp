#include "ModeloRejilla.h"

#include "VbConvert.h"
#include "VbFormat.h"

namespace telvar::grid {

ModeloRejilla::ModeloRejilla(QObject* parent) : QAbstractTableModel(parent) {}

void ModeloRejilla::setRows(int n) {
    n = std::max(n, 1);
    if (n == rows_) return;
    if (n > rows_) {
        beginInsertRows({}, rows_ - 1, n - 2);
        celdas_.resize(std::size_t(n) * cols_);
        rows_ = n;
        endInsertRows();
    } else {
        beginRemoveRows({}, n - 1, rows_ - 2);
        celdas_.resize(std::size_t(n) * cols_);
        rows_ = n;
        endRemoveRows();
    }
}

void ModeloRejilla::setCols(int n) {
    n = std::max(n, 1);
    if (n == cols_) return;
    beginResetModel();
    const int comunes = std::min(n, cols_);
    if (n > cols_) {
        // Widened in place: rows move up from the last one, so no cell is read after it moved.
        celdas_.resize(std::size_t(rows_) * n);
        for (int r = rows_ - 1; r >= 0; --r) {
            for (int c = comunes - 1; c >= 0; --c) {
                QString& origen = celdas_[std::size_t(r) * cols_ + c];
                QString& destino = celdas_[std::size_t(r) * n + c];
                if (&origen != &destino) destino = std::move(origen);
            }
            for (int c = comunes; c < n; ++c) celdas_[std::size_t(r) * n + c] = QString();
        }
    } else {
        for (int r = 0; r < rows_; ++r)
            for (int c = 0; c < comunes; ++c) celdas_[std::size_t(r) * n + c] = std::move(celdas_[std::size_t(r) * cols_ + c]);
        celdas_.resize(std::size_t(rows_) * n);
    }
    cols_ = n;
    columnas_.resize(n);
    endResetModel();
}

void ModeloRejilla::NumerarYMarcar(int hasta, int c, const QString& texto) {
    hasta = std::min(hasta, rows_ - 1);
    if (hasta < 1 || c < 1 || c >= cols_) return;
    for (int r = 1; r <= hasta; ++r) {
        celda(r, 0) = QString::number(r);
        celda(r, c) = texto;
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
    celda(r, c) = texto;
    if (r == 0 && c > 0) emit headerDataChanged(Qt::Horizontal, c - 1, c - 1);
    else if (c == 0 && r > 0) emit headerDataChanged(Qt::Vertical, r - 1, r - 1);
    else if (r > 0 && c > 0) emit dataChanged(index(r - 1, c - 1), index(r - 1, c - 1));
}

int ModeloRejilla::ColWidth(int c) const { return c >= 0 && c < cols_ ? columnas_[c].ancho : -1; }
void ModeloRejilla::setColWidth(int c, int twips) {
    if (c >= 0 && c < cols_) columnas_[c].ancho = twips;
    if (c > 0 && c < cols_) emit headerDataChanged(Qt::Horizontal, c - 1, c - 1);
}
QString ModeloRejilla::ColFormat(int c) const { return c >= 0 && c < cols_ ? columnas_[c].formato : QString(); }
void ModeloRejilla::setColFormat(int c, const QString& formato) {
    if (c >= 0 && c < cols_) columnas_[c].formato = formato;
}
int ModeloRejilla::ColDataType(int c) const { return c >= 0 && c < cols_ ? columnas_[c].tipo : 0; }
void ModeloRejilla::setColDataType(int c, int tipo) {
    if (c >= 0 && c < cols_) columnas_[c].tipo = tipo;
}
void ModeloRejilla::setHeaderCentrado(bool v) {
    headerCentrado_ = v;
    if (cols_ > 1) emit headerDataChanged(Qt::Horizontal, 0, cols_ - 2);
}

void ModeloRejilla::AddItem(const QString& fila, int antes) {
    if (antes < 1 || antes > rows_) antes = rows_;
    beginInsertRows({}, antes - 1, antes - 1);
    celdas_.insert(celdas_.begin() + std::ptrdiff_t(antes) * cols_, std::size_t(cols_), QString());
    ++rows_;
    const QStringList partes = fila.split(u'\t');
    for (int c = 0; c < cols_ && c < partes.size(); ++c) celda(antes, c) = partes[c];
    endInsertRows();
}

void ModeloRejilla::RemoveItem(int r) {
    if (r < 1 || r >= rows_) return;
    beginRemoveRows({}, r - 1, r - 1);
    const auto ini = celdas_.begin() + std::ptrdiff_t(r) * cols_;
    celdas_.erase(ini, ini + cols_);
    --rows_;
    endRemoveRows();
}

void ModeloRejilla::ClearDatos() {
    for (int r = 1; r < rows_; ++r)
        for (int c = 1; c < cols_; ++c) celda(r, c).clear();
    if (rows_ > 1 && cols_ > 1) emit dataChanged(index(0, 0), index(rows_ - 2, cols_ - 2));
}

void ModeloRejilla::Clear() {
    beginResetModel();
    for (auto& t : celdas_) t.clear();
    endResetModel();
}

void ModeloRejilla::LoadArray(const std::vector<std::vector<Variant>>& columnas) {
    beginResetModel();
    rows_ = (columnas.empty() ? 0 : int(columnas.front().size())) + 1;
    celdas_.resize(std::size_t(cols_));  // the header row stays
    celdas_.resize(std::size_t(rows_) * cols_);
    for (int c = 1; c < cols_ && std::size_t(c - 1) < columnas.size(); ++c) {
        const auto& col = columnas[std::size_t(c) - 1];
        for (int r = 1; r < rows_ && std::size_t(r - 1) < col.size(); ++r) {
            const Variant& v = col[std::size_t(r) - 1];
            QString& t = celda(r, c);
            if (v.type() == VarType::Boolean) t = v.boolValue() ? QStringLiteral("-1") : QStringLiteral("0");
            else t = v.toText();
        }
    }
    endResetModel();
}

bool ModeloRejilla::TextoMarcado(const QString& texto) {
    const QString t = texto.trimmed().toUpper();
    return !t.isEmpty() && t != u"0" && t != u"FALSE" && t != u"FALSO";
}

int ModeloRejilla::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : rows_ - 1; }
int ModeloRejilla::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : cols_ - 1; }

QString ModeloRejilla::textoMostrado(int r, int c) const {
    const QString& t = celda(r, c);
    const QString& f = columnas_[c].formato;
    if (f.isEmpty() || t.isEmpty()) return t;
    const auto n = VbConvert::parseDouble(t);
    return n ? VbFormat::format(Variant(*n), f) : t;
}

QVariant ModeloRejilla::data(const QModelIndex& index, int role) const {
    if (!index.isValid()) return {};
    const int r = index.row() + 1, c = index.column() + 1;
    const bool logico = columnas_[c].tipo == kTipoLogico;
    switch (role) {
    case Qt::DisplayRole:
        return logico ? QVariant() : QVariant(textoMostrado(r, c));
    case Qt::EditRole:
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
    if (celda(r, c) == texto) return true;
    celda(r, c) = texto;
    emit dataChanged(index, index);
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
    if (columnas_[index.column() + 1].tipo == kTipoLogico) return f | Qt::ItemIsUserCheckable;
    return f | Qt::ItemIsEditable;
}

}  // namespace telvar::grid
