#include "cAdoUtil.h"

#include <QCoreApplication>
#include <QBuffer>
#include <QFile>

#include "Ask.h"
#include "GeneralPRG.h"
#include "SesionPrg.h"
#include "SqlText.h"
#include "TsrADO.h"

namespace telvar::grid {

namespace {

QByteArray LeerArchivo(const QString& ruta) {
    QFile f(ruta);
    if (!f.open(QIODevice::ReadOnly)) throw std::runtime_error(QStringLiteral("No se puede abrir el archivo %1").arg(ruta).toStdString());
    return f.readAll();
}

void Informar(const std::exception& e) { Ask::msgBox(QStringLiteral("ERROR: ") + QString::fromUtf8(e.what())); }

QByteArray BytesCampo(const ado::Field& f) {
    const Variant v = f.Value();
    if (v.isNull() || v.isEmpty()) return {};
    return v.type() == VarType::ByteArray ? v.bytesValue() : v.toText().toUtf8();
}

}  // namespace

QList<int> cAdoUtil::Trozos(long long n) {
    QList<int> t{int(n % kTrozo)};
    for (long long i = 0; i < n / kTrozo; ++i) t << kTrozo;
    return t;
}

void cAdoUtil::PutImageInField(ado::Field f, const QString& File) {
    try {
        f.setValue(Variant(LeerArchivo(File)));
    } catch (const std::exception& e) {
        Informar(e);
    }
}

QImage cAdoUtil::GetImageFromField(const ado::Field& f) {
    try {
        QImage img = QImage::fromData(BytesCampo(f));
        if (img.isNull()) throw std::runtime_error("Formato de imagen no reconocido");
        return img;
    } catch (const std::exception& e) {
        Informar(e);
        return {};
    }
}

void cAdoUtil::PutLargeImageInField(ado::Field f, const QString& File) {
    try {
        const QByteArray todo = LeerArchivo(File);
        QByteArray valor;
        long long desde = 0;
        for (int n : Trozos(todo.size())) {
            valor.append(todo.constData() + desde, n);
            desde += n;
        }
        f.setValue(Variant(valor));
    } catch (const std::exception& e) {
        Informar(e);
    }
}

QImage cAdoUtil::GetLargeImageFromField(const ado::Field& f, bool& Ok) {
    Ok = true;
    try {
        const QByteArray todo = BytesCampo(f);
        QByteArray leido;
        long long desde = 0;
        for (int n : Trozos(todo.size())) {
            leido.append(todo.mid(desde, n));
            desde += n;
        }
        QImage img = QImage::fromData(leido);
        if (img.isNull()) Ok = false;
        return img;
    } catch (const std::exception&) {
        Ok = false;
        return {};
    }
}

QString cAdoUtil::RecordLocation(ado::Recordset* adoRs, const QString& Title) {
    try {
        if (!adoRs || adoRs->isBOF() || adoRs->isEOF()) return {};
        return Title + QString::number(adoRs->AbsolutePosition()) + QStringLiteral(" de ") +
               QString::number(adoRs->RecordCount());
    } catch (const std::exception&) {
        return QStringLiteral("VOID");
    }
}

void cAdoUtil::PutPictureInField(ado::Field f, const QImage& pic) {
    try {
        QByteArray bytes;
        QBuffer buf(&bytes);
        buf.open(QIODevice::WriteOnly);
        if (!pic.save(&buf, "BMP")) throw std::runtime_error("No se pudo guardar la imagen");
        f.setValue(Variant(bytes));
    } catch (const std::exception& e) {
        Informar(e);
    }
}

std::optional<QString> cAdoUtil::AjustarNombresBD(QString& StrBR, const QString& SepPal, const ado::ConnectionPtr& cn) {
    if (telvar::Sesion().usuario.toUpper() != u"ROOT") return std::nullopt;
    auto ajustar = [&](const QString& nombre) {
        QCoreApplication::processEvents();
        const QString buscado = SepPal + nombre + SepPal;
        const QString puesto = SepPal + nombre.toLower() + SepPal;
        for (int i = StrBR.indexOf(buscado, 0, Qt::CaseInsensitive); i >= 0;
             i = StrBR.indexOf(buscado, i + puesto.size(), Qt::CaseInsensitive))
            StrBR.replace(i, buscado.size(), puesto);
    };
    auto rs = ado::Recordset::create();
    rs->Open(QStringLiteral("SELECT ROUTINE_NAME FROM information_schema.ROUTINES WHERE ROUTINE_SCHEMA = DATABASE() "
                            "AND ROUTINE_TYPE = 'PROCEDURE'"),
             cn);
    while (!rs->isEOF()) {
        ajustar(rs->Fields()[0].Value().toText());
        rs->MoveNext();
    }
    auto tablas = cn->OpenSchema(ado::adSchemaTables);
    while (!tablas->isEOF()) {
        ajustar(tablas->Fields()["TABLE_NAME"].Value().toText());
        tablas->MoveNext();
    }
    return StrBR;
}

void cAdoUtil::AjustarNBD(const QString& Tabla, const QString& Columnas) {
    auto* ed = telvar::Sesion().fmED;
    if (!ed) return;
    QList<int> posiciones;
    for (const QString& p : Columnas.split(u';', Qt::SkipEmptyParts)) posiciones << p.trimmed().toInt();
    auto rs = ed->OpenRS(QStringLiteral("SELECT * FROM ") + ado::sqlIdentifier(Tabla) + QStringLiteral(";"),
                         ado::adLockPessimistic, ado::adOpenDynamic, false, true);
    if (!rs) {
        Ask::msgBox(QStringLiteral("Ocurrio un error mientras consultaba la tabla [") + Tabla + QStringLiteral("]"));
        return;
    }
    while (!rs->isEOF()) {
        for (int p : posiciones) {
            const int n = rs->Fields().Count();
            GeneralPRG::AvisoEstado(QStringLiteral("Arreglando ") + (n > 1 ? rs->Fields()[1].Value().toText() : QString()) +
                                    QStringLiteral("   -   ") + (n > 2 ? rs->Fields()[2].Value().toText() : QString()));
            if (p < 0 || p >= n) continue;
            const Variant v = rs->Fields()[p].Value();
            if (v.isNull()) continue;
            QString texto = v.toText();
            if (const auto r = AjustarNombresBD(texto, QString(), ed->CN())) rs->Fields()[p].setValue(Variant(*r));
        }
        rs->Update();
        rs->MoveNext();
    }
}

}  // namespace telvar::grid
