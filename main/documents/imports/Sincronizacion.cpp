#include "Sincronizacion.h"

#include <QCoreApplication>
#include <QHash>

#include "AnfitrionDocumento.h"
#include "Ask.h"
#include "DlgPersonal.h"
#include "GeneralPRG.h"
#include "GeneralPRGDatos.h"
#include "GeneralPRGPermisos.h"
#include "SentenciasSincro.h"
#include "SesionPrg.h"
#include "SqlText.h"
#include "TsrADO.h"
#include "TsrCadenas.h"
#include "VbError.h"

namespace telvar::documents::imports {

namespace {
const QString kNoAbierta = QStringLiteral("No se ha abierto una Base de Datos para sincronizar");
const QString kLista = QStringLiteral("SELECT * FROM sincronizar WHERE Incluir Order BY Orden;");

Sincronizacion::AbridorOrigen& Abridor() {
    static Sincronizacion::AbridorOrigen a;
    return a;
}

// Names compared as the field check does: any case, acute accents on vowels ignored.
QString NombreLlano(QString n) {
    n = n.toLower();
    const QString con = QStringLiteral("áéíóú"), sin = QStringLiteral("aeiou");
    for (int i = 0; i < con.size(); ++i) n.replace(con[i], sin[i]);
    return n;
}

bool Numerica(int tipo) { return tipo == 14 || tipo == 5 || tipo == 131; }
bool Entera(int tipo) { return tipo == 2 || tipo == 3 || tipo == 16 || tipo == 17 || tipo == 18 || tipo == 19 || tipo == 20 || tipo == 21; }

bool Permitido(AnfitrionDocumento& host, const char* codigo) {
    QString accion = QStringLiteral("Denegar"), mensaje, autorizo;
    return GeneralPRG::Autorizar(QString::fromLatin1(codigo), host.Caption(), 5, QStringLiteral("{root}"), accion, mensaje,
                                 QStringLiteral("BD"), autorizo);
}
}  // namespace

QString Sincronizacion::ArchivoOrigen(const QString& bdOrigen) {
    const QString f = bdOrigen.trimmed();
    return f.right(4).compare(QStringLiteral(".mdb"), Qt::CaseInsensitive) == 0 ? f : f + QStringLiteral(".mdb");
}

void Sincronizacion::InstalarAbridorOrigen(AbridorOrigen abridor) { Abridor() = std::move(abridor); }

std::unique_ptr<dbaccess::TsrADO> Sincronizacion::AbrirOrigen(const QString& archivo) {
    if (Abridor()) return Abridor()(archivo);
    auto origen = std::make_unique<dbaccess::TsrADO>();
    ado::ConnectionPtr cn;
    if (!origen->AbrirCN(cn, dbaccess::ACCES, QString(), archivo)) return nullptr;
    return origen;
}

void Sincronizacion::cmdSinccro_Click() {
    if (host_.EnEdicion()) return;
    if (!Permitido(host_, "12_300")) return;
    const QString bd = Sesion().bdOrigen.trimmed();
    if (bd.isEmpty()) {
        Ask::msgBox(QStringLiteral("No se ha establecido una Base de Datos para sincronizar"));
        return;
    }
    const auto origen = AbrirOrigen(ArchivoOrigen(bd));
    if (!origen) {
        Ask::msgBox(kNoAbierta);
        return;
    }
    dbaccess::TsrADO* programa = Sesion().fmED;
    if (!programa) return;
    QString resumen;
    const bool completo = CorrerLista(*programa, *origen, true, resumen);
    Ask::msgBox(resumen, vbInformation, completo ? QStringLiteral("Proceso Terminado") : QStringLiteral("Proceso Cancelado"));
}

void Sincronizacion::cmdSincro_Click() {
    if (!Permitido(host_, "ST_101")) return;
    dbaccess::TsrADO* origen = host_.ConnOS();
    if (!Sesion().sincroAbierta || !origen) {
        Ask::msgBox(kNoAbierta);
        return;
    }
    if (Ask::msgBox(QStringLiteral("Esta opcion esta prevista para migrar datos de QUILLON a TelvarSQL\r\n¿Desea continuar?"), vbYesNo) !=
        vbYes)
        return;
    dbaccess::TsrADO* ed = host_.EntornoDatos();
    if (!ed) return;
    QString resumen;
    if (!CorrerLista(*ed, *origen, false, resumen)) Ask::msgBox(QStringLiteral("Este proceso ha sido Cancelado"));
}

bool Sincronizacion::CorrerLista(dbaccess::TsrADO& conexionLista, dbaccess::TsrADO& origen, bool archivo, QString& resumen) {
    const auto lista = conexionLista.OpenRS(kLista, ado::adLockReadOnly, ado::adOpenStatic);
    if (!lista) {
        Ask::msgBox(QStringLiteral("Parece que no está configurado el interface para Sincronizar con QUILLON"));
        return false;
    }
    bool cancel = false;
    for (lista->MoveFirst(); !lista->isEOF() && !cancel; lista->MoveNext()) {
        const QString origenAcces = (*lista)["OrigenAcces"].Value().toText();
        const QString tabla = (*lista)["TablaMySQL"].Value().toText();
        const QString nomLlave = (*lista)["NomLlave"].Value().toText();
        const int idx = (*lista)["IdxLlave"].Value().cInt();
        QString sqlOri;
        if (archivo && TsrCadenas::PrimeraPalabra(origenAcces).toUpper() == QStringLiteral("SELECT"))
            sqlOri = origenAcces.toLower();
        else
            sqlOri = (QStringLiteral("SELECT * FROM ") + origenAcces + QStringLiteral(" Order BY ") + nomLlave + u';').toLower();
        const QString sqlDes = (QStringLiteral("SELECT * FROM ") + tabla + QStringLiteral(" Order BY ") + nomLlave +
                                (archivo ? QStringLiteral(" LIMIT 0;") : QStringLiteral(";")))
                                   .toLower();
        QString parcial;
        Sincronizar(sqlOri, sqlDes, idx, tabla, origen, parcial, cancel);
        resumen += QStringLiteral("\r\n") + parcial;
    }
    return !cancel;
}

void Sincronizacion::Sincronizar(const QString& SQLori, const QString& SQLdes, int idLlave, const QString& GrupoDatos,
                                 dbaccess::TsrADO& BDP, QString& Resumen, bool& Cancel) {
    Resumen.clear();
    SesionPrg& s = Sesion();
    dbaccess::TsrADO* destino = s.fmED;
    dbaccess::TsrADO* ed = host_.EntornoDatos();
    if (!destino || !ed) return;
    if (s.modoDepuracion) DlgPersonal::MostrarTexto(SQLori);
    GeneralPRG::AvisoEstado(QStringLiteral("Actualizando ") + GrupoDatos);
    const auto ori = BDP.OpenRS(SQLori, ado::adLockReadOnly, ado::adOpenStatic);
    const auto lay = ori ? destino->OpenRS(SQLdes, ado::adLockReadOnly, ado::adOpenStatic) : nullptr;
    const int nOri = ori ? ori->Fields().Count() : 0;
    const int nDes = lay ? lay->Fields().Count() : 0;
    if (!ori || !lay || idLlave < 0 || idLlave >= nOri || idLlave >= nDes) {
        Ask::msgBox(QStringLiteral("Ocurrio un error importando el Grupo << ") + GrupoDatos + QStringLiteral(" >> Sentencia: \r\n") +
                    SQLori);
        Cancel = true;
        return;
    }
    const QString llave = lay->Fields().Item(idLlave).Name();

    // Field check, position by position.
    QHash<QString, int> tipos;  // destination column (lower case) -> type
    for (int i = 0; i < nDes; ++i) tipos.insert(lay->Fields().Item(i).Name().toLower(), lay->Fields().Item(i).Type());
    QString campos;
    for (int i = 0; i < nOri; ++i) {
        const QString o = ori->Fields().Item(i).Name();
        const QString d = i < nDes ? lay->Fields().Item(i).Name() : QString();
        if (i < nDes && NombreLlano(o) != NombreLlano(d) &&
            Ask::msgBox(QStringLiteral("<< ") + GrupoDatos + QStringLiteral(" >> Los Campos Origen y Destino no concuerdan ") + o +
                            QStringLiteral(" Vs ") + d + QStringLiteral("\r\n¿Desea Continuar?"),
                        vbYesNo, QStringLiteral("Advertencia")) != vbYes) {
            Cancel = true;
            return;
        }
        campos += o + QStringLiteral("    -    ") + d + QStringLiteral("    -    ") +
                  (i < nDes ? QString::number(lay->Fields().Item(i).Type()) : QString()) + u'\r';
    }
    if (s.modoDepuracion && Ask::msgBox(campos + QStringLiteral("\rDesea contunuar?"), vbYesNo) != vbYes) {
        s.modoDepuracion = false;
        Cancel = true;
        return;
    }
    if (ori->RecordCount() <= 0) return;

    // The destination's keys, read once: a key held twice stops the table.
    QHash<QString, int> claves;
    const QString tablaSql = ado::sqlIdentifier(GrupoDatos), llaveSql = ado::sqlIdentifier(llave);
    if (const auto k = destino->OpenRS(QStringLiteral("SELECT ") + llaveSql + QStringLiteral(" FROM ") + tablaSql,
                                       ado::adLockReadOnly, ado::adOpenForwardOnly)) {
        for (; !k->isEOF(); k->MoveNext()) ++claves[k->Fields().Item(0).Value().toText()];
    }

    long long insertados = 0, actualizados = 0, fallidos = 0;
    int avisos = 0;
    bool duplicado = false;
    long long numero = 0;
    for (ori->MoveFirst(); !ori->isEOF(); ori->MoveNext()) {
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        ++numero;
        const Variant vLlave = ori->Fields().Item(idLlave).Value();
        const QString texto = vLlave.toText();
        const QString literal = ado::sqlLiteral(texto);
        const int cuantas = claves.value(texto);
        if (cuantas > 1) {
            Ask::msgBox(QStringLiteral("<< ") + GrupoDatos + QStringLiteral(" >> El campo llave configurado para sincronizar ") +
                        GrupoDatos + QStringLiteral(" Genera valores duplicados. Cancele esta rutina y consulte a Soporte Tecnico"));
            duplicado = true;
            break;
        }
        const bool nuevo = cuantas == 0;
        GeneralPRG::AvisoEstado(nuevo ? QStringLiteral("INSERTADO ") + GrupoDatos + QStringLiteral(" - Registro: ") +
                                            QString::number(numero) + QStringLiteral(" <<  WHERE ") + llave + u'=' + literal +
                                            QStringLiteral(" >>")
                                      : QStringLiteral("ACTUALIZANDO ") + GrupoDatos + QStringLiteral(" - Registro: ") +
                                            QString::number(numero) + QStringLiteral(" << ") + llave + QStringLiteral(" = ") +
                                            texto + QStringLiteral(" >>"));
        if (nOri != nDes) {
            if (avisos == 0 &&
                Ask::msgBox(QStringLiteral("Las tabla << ") + GrupoDatos +
                                QStringLiteral(" >> En Origen y Destino no concuerda en el Numero de Campos\r\n¿Desea Continuar?"),
                            vbYesNo, QStringLiteral("Advertencia")) != vbYes) {
                Cancel = true;
                return;
            }
            ++avisos;
        }
        QStringList columnas, valores;
        for (int i = 0; i < nOri; ++i) {
            if (i == idLlave) continue;
            const ado::Field f = ori->Fields().Item(i);
            const Variant v = f.Value();
            if (v.isNull()) continue;
            const QString nombre = f.Name();
            const auto t = tipos.constFind(nombre.toLower());
            if (t == tipos.constEnd()) continue;
            QString valor;
            if (Numerica(*t)) {
                valor = GeneralPRG::NormalizarNumero(v.toText(), QStringLiteral("."));
                if (valor.isEmpty()) valor = QStringLiteral("NULL");
            } else if (nombre.toUpper() == QStringLiteral("ORDEN") && Entera(*t)) {
                valor = QString::number(ed->TablaConsec(QStringLiteral("diario")));
            } else {
                valor = sync::SentenciasSincro::ValorSQL(v, sync::SentenciasSincro::ClaseDe(f.Type()));
            }
            columnas << ado::sqlIdentifier(nombre);
            valores << valor;
        }
        QString sql;
        if (nuevo) {
            sql = QStringLiteral("INSERT INTO ") + tablaSql + QStringLiteral(" (") + llaveSql +
                  (columnas.isEmpty() ? QString() : QStringLiteral(", ") + columnas.join(QStringLiteral(", "))) +
                  QStringLiteral(") VALUES (") + sync::SentenciasSincro::ValorSQL(vLlave, sync::SentenciasSincro::ClaseDe(ori->Fields().Item(idLlave).Type())) +
                  (valores.isEmpty() ? QString() : QStringLiteral(", ") + valores.join(QStringLiteral(", "))) + u')';
        } else if (!columnas.isEmpty()) {
            QStringList sets;
            for (int i = 0; i < columnas.size(); ++i) sets << columnas[i] + QStringLiteral(" = ") + valores[i];
            sql = QStringLiteral("UPDATE ") + tablaSql + QStringLiteral(" SET ") + sets.join(QStringLiteral(", ")) + QStringLiteral(" WHERE ") +
                  llaveSql + QStringLiteral(" = ") + literal;
        }
        if (!sql.isEmpty() && !destino->ExecuteSQL(sql)) {
            // Kept in the summary and on the status line; the copy goes on.
            ++fallidos;
            GeneralPRG::AvisoEstado(QStringLiteral("NO SE GUARDO ") + GrupoDatos + QStringLiteral(" - Registro: ") + QString::number(numero) +
                                    QStringLiteral(" << ") + llave + QStringLiteral(" = ") + texto + QStringLiteral(" >> ") +
                                    destino->LastErrorDesc());
            continue;
        }
        if (nuevo) {
            claves.insert(texto, 1);
            ++insertados;
        } else {
            ++actualizados;
        }
    }
    const QString raya(50, u'-');
    Resumen = raya + QStringLiteral("\r\nTabla o Vista: ") + GrupoDatos + QStringLiteral("\r\nSe insertaron ") + QString::number(insertados) +
              QStringLiteral(" Registos \r\nSe Actualizaron ") + QString::number(actualizados) + QStringLiteral(" Registros\r\n") +
              (fallidos > 0 ? QStringLiteral("No se pudieron guardar ") + QString::number(fallidos) + QStringLiteral(" Registros\r\n") : QString()) +
              raya + QStringLiteral("\r\n");
    if (duplicado) Cancel = true;
}

}  // namespace telvar::documents::imports
