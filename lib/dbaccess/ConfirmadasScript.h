#pragma once
// What an all-or-nothing script run has already made permanent. The run's transaction stays
// open (autocommit off) from start to end, but a statement that commits implicitly (DDL) makes
// itself and everything before it permanent; a later failure rolls back only what followed.
// Both script runners keep one of these so their failure texts name what stayed.
#include <QList>
#include <QPair>
#include <QRegularExpression>
#include <QString>

#include "ConexionScript.h"

namespace telvar::dbaccess {

class ConfirmadasScript {
public:
    explicit ConfirmadasScript(ConexionScript& cn) : cn_(cn) {}

    // After a statement sent inside the run's transaction, whether it ran or failed. A
    // definition statement commits what came before it even when it then fails; any other
    // failure (a deadlock among them) may have rolled the work back, so it proves nothing.
    void Enviada(int numero, const QString& sentencia, bool corrio) {
        if (corrio) pendientes_.append({numero, sentencia});
        if (pendientes_.isEmpty()) return;
        if (!corrio && !EsDefinicion(sentencia)) return;
        if (cn_.TrabajoPendiente()) return;
        confirmadas_ += pendientes_;
        pendientes_.clear();
    }
    bool Alguna() const { return !confirmadas_.isEmpty(); }
    // One line per statement that stayed: its number and its first line.
    QString Lista(const QString& finLinea) const {
        QString t;
        for (const auto& [n, s] : confirmadas_) {
            const QString primera = s.trimmed().section(QStringLiteral("\r\n"), 0, 0).left(120);
            t += QStringLiteral("SENTENCIA ") + QString::number(n) + QStringLiteral(": ") + primera + finLinea;
        }
        return t;
    }

    // CREATE, ALTER, DROP, RENAME or TRUNCATE (not of a temporary table), after any leading
    // comments.
    static bool EsDefinicion(const QString& sentencia) {
        static const QRegularExpression re(
            QStringLiteral("^\\s*(?:/\\*.*?\\*/\\s*)*(CREATE|ALTER|DROP|RENAME|TRUNCATE)\\b(?!\\s+TEMPORARY)"),
            QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
        return re.match(sentencia).hasMatch();
    }

private:
    ConexionScript& cn_;
    QList<QPair<int, QString>> pendientes_, confirmadas_;
};

}  // namespace telvar::dbaccess
