#pragma once
// One index of a table model: primary key, unique key or plain key, with its fields.
#include <QString>
#include <QStringList>

namespace telvar::scripts {

class Indice {
public:
    QString NameIndex;
    int Tipo = 0;  // 0 primary, 1 unique, 2 plain

    // Error 457 for a field already in the index.
    void AddFieldIndex(const QString& StrCmp);
    const QStringList& CamposIdx() const { return campos_; }
    QString Strcampos() const { return campos_.join(u','); }
    QString StrTipo() const;
    // Exactly "PRIMARY KEY", "UNIQUE KEY" or "KEY"; anything else changes nothing.
    void setStrTipo(const QString& t);
    // A primary or unique key of exactly one field, that field in `campo`.
    bool LlaveUnica(QString& campo) const;

private:
    QStringList campos_;
};

}  // namespace telvar::scripts
