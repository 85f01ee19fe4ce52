// The run of a report: the driver and its error handler, paper and output, the record and
// group loop and the page flow.
#include <QApplication>
#include <QElapsedTimer>
#include <QPrinter>

#include "Ask.h"
#include "BD_ADO.h"
#include "Canvas.h"
#include "Fields.h"
#include "FicherosINI.h"
#include "GeneralPRG.h"
#include "Impresoras.h"
#include "RecordsetRows.h"
#include "Secciones.h"
#include "SesionPrg.h"
#include "TsrADO.h"
#include "TsrAdoBL.h"
#include "TsrFuente.h"
#include "TsrParametros.h"
#include "TsrPrinterCOM.h"
#include "TsrSistemaArchivos.h"
#include "TsrImpresora.h"
#include "UnansweredQuestion.h"
#include "VbConvert.h"
#include "VbError.h"
#include "cDocumento.h"
#include "dlgParametros.h"
#include "frmVistaPrev.h"
#include "mTelvarReport.h"

namespace telvar::reports {

using reportctl::Canvas;

namespace {

std::function<reportctl::TsrPrinterCOM*()>& control() {
    static std::function<reportctl::TsrPrinterCOM*()> c;
    return c;
}

std::function<QImage(bool)>& logos() {
    static std::function<QImage(bool)> l;
    return l;
}

QString TextoValor(const Variant& v) { return v.isNull() ? QString() : v.cStr(); }

// The platform's paper numbers of the sizes this program knows.
void AplicarPapel(QPrinter& p, int papel) {
    QPageSize::PageSizeId id;
    switch (papel) {
    case 1: case 2: id = QPageSize::Letter; break;
    case 3: id = QPageSize::Tabloid; break;
    case 4: id = QPageSize::Ledger; break;
    case 5: id = QPageSize::Legal; break;
    case 7: id = QPageSize::Executive; break;
    case 8: id = QPageSize::A3; break;
    case 9: case 10: id = QPageSize::A4; break;
    case 11: id = QPageSize::A5; break;
    case 12: id = QPageSize::B4; break;
    case 13: id = QPageSize::B5; break;
    case 14: id = QPageSize::Folio; break;
    case 20: id = QPageSize::Envelope10; break;
    case 27: id = QPageSize::EnvelopeDL; break;
    default: throw VbError(380, QStringLiteral("Invalid property value"));
    }
    p.setPageSize(QPageSize(id));
}

// The credit line some definitions ask for, up the right edge of the page.
const QString kCredito = QStringLiteral("Generado con TelvarSQL");

}  // namespace

bool TsrImpresora::ModoConfiguracion = false;

void TsrImpresora::InstalarControl(std::function<reportctl::TsrPrinterCOM*()> c) { control() = std::move(c); }
void TsrImpresora::InstalarLogos(std::function<QImage(bool)> l) { logos() = std::move(l); }

TsrImpresora::TsrImpresora(QObject* parent) : QObject(parent) {}
TsrImpresora::~TsrImpresora() = default;

void TsrImpresora::Traza(const QString& texto) const {
    if (ModoConfiguracion) Ask::msgBox(texto, vbOKOnly);
}

bool TsrImpresora::PasoGuardado(const std::function<void()>& cuerpo) {
    if (Sesion().modoDepuracion) {
        cuerpo();
        return true;
    }
    int numero = 0;
    QString descripcion;
    try {
        cuerpo();
        return true;
    } catch (const Alto&) {
        throw;
    } catch (const UnansweredQuestion&) {
        throw;
    } catch (const VbError& e) {
        numero = e.number();
        descripcion = e.description();
    } catch (const std::exception& e) {
        numero = 5;
        descripcion = QString::fromUtf8(e.what());
    }
    if (numero == 482) {
        Ask::msgBox(QStringLiteral("Asegurese de que tiene la impresora instalada. ") +
                    QStringLiteral(", o revise las propiedades de la misma"));
        throw Alto{};
    }
    ++ContErrores;
    if (OmitirErrores) return true;
    if (ContErrores <= 2) {
        Ask::msgBox(QString::number(numero) + QLatin1Char(' ') + descripcion, vbOKOnly);
        return true;
    }
    const int r = Ask::msgBox(QStringLiteral("Ocurrió el Error ") + QString::number(numero) + QStringLiteral(": ") +
                                  descripcion + QLatin1Char('\r') + QStringLiteral("¿Desea omitir todos los Errores?"),
                              vbYesNoCancel, QStringLiteral("Generador de Reportes"));
    if (r == vbYes) OmitirErrores = true;
    if (r == vbCancel) throw Alto{};
    return true;
}

const std::shared_ptr<reportctl::cSeccion>& TsrImpresora::Seccion(int n) const {
    static const std::shared_ptr<reportctl::cSeccion> ninguna;
    if (!Reporte_ || n < 1) return ninguna;
    const reportctl::Secciones& secs = *Reporte_->Secciones();
    if (seccionesDe_ != &secs) {
        seccionesDe_ = &secs;
        secciones_.clear();
    }
    // Sections come while the definition loads: later ones are added, the held ones stay put.
    for (int i = int(secciones_.size()) + 1; i <= secs.Count(); ++i) secciones_.push_back(secs.Item(i));
    if (n <= int(secciones_.size())) return secciones_[std::size_t(n - 1)];
    fuera_ = secs.Item(n);  // past the last: null, or the collection's error in debug mode
    return fuera_;
}

Canvas* TsrImpresora::Lienzo() const { return Documento ? Documento->Lienzo() : nullptr; }

void TsrImpresora::GenRpt(QString ArchivoRpt, ado::RecordsetPtr RS1, long Target, QString FolderTmp, bool ExpExcel,
                          bool EnumerarItems, ado::RecordsetPtr RS2) {
    std::uint8_t posIni = 0;
    GenRpt(ArchivoRpt, RS1, false, 0, posIni, std::move(RS2), Target, QString(), std::move(FolderTmp), nullptr, ExpExcel,
           EnumerarItems);
}

void TsrImpresora::GenRpt(QString& ArchivoRpt, ado::RecordsetPtr& RS1, bool, long IdxCantCU, std::uint8_t& PosIni,
                          ado::RecordsetPtr RS2, long Target, const QString&, QString FolderTmp, TsrParametros*,
                          bool& ExpExcel, bool& EnumerarItems) {
    try {
        Traza(QStringLiteral("Iniciando Metodo GenRpt:  Linea 959"));
        NumerarItems = EnumerarItems;
        OmitirErrores = false;
        Target_ = Target;
        Salida.reset();
        obj_ = nullptr;
        posiciones_ = {};
        fuente_ = {};
        seccionesDe_ = nullptr;
        secciones_.clear();
        mTelvarReport::NuevaCorrida();
        Impresora = Impresoras::Crear(ArchivoRpt);
        if (!Preparar(ArchivoRpt, RS1, IdxCantCU, PosIni, RS2, FolderTmp, ExpExcel)) return;
        if (!ConfigurarPapel(ArchivoRpt)) return;
        if (!Ciclo(PosIni)) return;
        CierreSalida();
        Paso([&] { RefrescarCampos(RutaDefinicion(FolderTmp, ArchivoRpt), RsDatos); });
    } catch (const Alto&) {
    }
    anteriores_ = {};
}

bool TsrImpresora::Preparar(QString& ArchivoRpt, ado::RecordsetPtr& RS1, long IdxCantCU, std::uint8_t& PosIni,
                            const ado::RecordsetPtr& RS2, const QString& FolderTmp, bool& ExpExcel) {
    Paso([&] {
        Traza(QStringLiteral("Configurar Centro Costos"));
        (void)GeneralPRG::CentroCostos(Sesion().empresa);
        Traza(QStringLiteral("Configurar Centro Costos R"));
    });
    Aviso = QStringLiteral("!*!");
    Traza(QStringLiteral("RutaApp: ") + TsrSistemaArchivos::RutaApp());
    const QString ruta = RutaDefinicion(FolderTmp, ArchivoRpt);
    if (!DefinicionExiste(ruta, ArchivoRpt, RS1, RS2)) return false;
    Traza(QStringLiteral("Iniciando Componente"));

    reportctl::TsrPrinterCOM* ctl = control() ? control()() : nullptr;
    Paso([&] {
        if (!ctl) throw VbError(91, QStringLiteral("Object variable or With block variable not set"));
        Traza(QStringLiteral("Reseteando Componente"));
        // The previous run's report and its pages (a preview's can be many) are let go when
        // this run ends, so that the new preview's first page does not wait for them.
        anteriores_ = {ctl->cRpts, ctl->reporteActual()};
        ctl->Reset();
        Traza(QStringLiteral("Cargando Valriables de Empresas"));
        ctl->setRsVariablesPrg(Sesion().rsDatosEmpresas ? std::make_shared<RecordsetRows>(Sesion().rsDatosEmpresas)
                                                        : nullptr);
        ctl->setIndexEmpresa(Sesion().empresaActiva);
        Traza(QStringLiteral("Cargango Logo"));
        ctl->setLogoOk(Sesion().logoOk);
        Traza(QStringLiteral("Creando NuevoRpt"));
        Reporte_ = ctl->NuevoRpt(ArchivoRpt, FolderTmp);
        if (Reporte_) Traza(QStringLiteral("Numero de Sesiones: ") + QString::number(Reporte_->Secciones()->Count()));
    });
    const auto primera = Seccion(1);
    if (!Reporte_ || Reporte_->Secciones()->Count() < 1 || !primera || primera->Campos()->Count() < 1) {
        Ask::msgBox(QStringLiteral("Ocurrio un error con la definicion del Reporte"));
        return false;
    }
    Documento = Reporte_->cDocumento();
    Paso([&] {
        Traza(QStringLiteral("Cargando logo "));
        if (logos()) {
            const QImage logo = logos()(false);
            if (!logo.isNull()) Documento->CargarImagen(logo, QStringLiteral("Logo"), false, false, false);
            if (Sesion().logoFactOk) {
                const QImage fact = logos()(true);
                if (!fact.isNull()) Documento->CargarImagen(fact, QStringLiteral("Logo02"), false, false, false);
            }
        }
        Traza(QStringLiteral("Logo cargado"));
    });
    if (Reporte_->TipoInforme == 2) IdxCantidad = IdxCantCU >= 1 ? IdxCantCU : primera->IdxCantCU;

    const auto& od = *Reporte_->OrigenDatos();
    Traza(QStringLiteral("Origen de daots: ") + od.QUERY);
    bool abierto = false;
    Paso([&] { abierto = AbrirOrigen(od, RS1, RS2); });
    if (!abierto) return false;
    Traza(QStringLiteral("Versión del Reporte: ") + Reporte_->Version + QStringLiteral("\r\nHay ") +
          QString::number(RsDatos->RecordCount()) + QStringLiteral(" Registros para imprimir"));

    ReglasDocumento(PosIni);

    bool filtrado = true;
    Paso([&] { filtrado = AplicarFiltro(Reporte_->Filtro, RS1); });
    if (!filtrado) return false;
    if (ExpExcel) {
        Paso([&] { SesionED().ExportarExcel(&RsDatos, true, QString(), nullptr); });
        return false;
    }
    if (!FormulasCalculables()) return false;
    for (int s = 1; s <= Reporte_->Secciones()->Count(); ++s) {
        Paso([&] {
            auto sec = Seccion(s);
            if (!sec) return;
            sec->IdxCG = IndiceGrupo(sec->NomCG);
            Traza(QStringLiteral("IndexCampoGrp para [SECCION") + QString::number(s) + QStringLiteral("] ") +
                  QString::number(sec->IdxCG));
        });
    }
    return true;
}

void TsrImpresora::ReglasDocumento(std::uint8_t& PosIni) {
    QString codigo;
    bool hay = false;
    Paso([&] {
        RsDatos->MoveFirst();
        if (TsrAdoBL::ExisteCampoRS(RsDatos, QStringLiteral("TipoDocumento"))) {
            const Variant v = (*RsDatos)[QStringLiteral("TipoDocumento")].Value();
            if (!v.isNull()) {
                codigo = v.cStr();
                hay = true;
            }
        } else if (TsrAdoBL::ExisteCampoRS(RsDatos, QStringLiteral("TipoComprobante"))) {
            const Variant v = (*RsDatos)[QStringLiteral("TipoComprobante")].Value();
            if (!v.isNull() && v.cStr() != QLatin1String("**")) {
                codigo = v.cStr();
                hay = true;
            }
        }
    });
    Traza(QStringLiteral("Cargando clase TsrFuente"));
    Paso([&] {
        FuenteDoc.reset();
        if (!hay) return;
        FuenteDoc = std::make_unique<dbaccess::TsrFuente>();
        FuenteDoc->ED = &SesionED();
        FuenteDoc->setID(codigo);
    });
    if (Reporte_->EstiloEncabezado == 3 && hay) {
        Paso([&] {
            auto& ed = SesionED();
            if (ed.ExisteCampo(QStringLiteral("comprobantes"), QStringLiteral("Mstrar")))
                ed.ExecuteSQL(QStringLiteral("ALTER TABLE `comprobantes` CHANGE COLUMN `Mstrar` `Mostrar` tinyint(1) "
                                             "default '0';"));
        });
        Paso([&] {
            const QString v = SesionED().ObtenerDato(QStringLiteral("comprobantes"), QStringLiteral("IdComprobante"), codigo,
                                                     QStringLiteral("Mostrar"), QStringLiteral("'"),
                                                     Variant(true).cStr());
            if (!Variant(v).cBool()) {
                Reporte_->EstiloEncabezado = 0;
                Reporte_->VerEncab = false;
                Documento->EstiloEncabezado = 0;
                Documento->VerEncab = false;
            }
        });
    }
    if (TsrAdoBL::ExisteCampoRS(RsDatos, QStringLiteral("ANULADO"))) ManejaAnulados = true;
    const auto primera = Seccion(1);
    if (primera && primera->Estilo == 2) {
        Paso([&] {
            auto aByte = [](const Variant& v) {
                const double d = v.cDbl();
                if (!VbConvert::isNumeric(v) || d < -0.5 || d >= 255.5) throw VbError(13, QStringLiteral("Type mismatch"));
                return static_cast<std::uint8_t>(std::nearbyint(d));
            };
            if (TsrAdoBL::ExisteCampoRS(RsDatos, QStringLiteral("PosIni"))) {
                PosIni = aByte((*RsDatos)[QStringLiteral("PosIni")].Value());
            } else if (PosIni < 1) {
                const QString r = Ask::inputBox(QStringLiteral("Digite Posicion Inicial"), QStringLiteral("PosIni"));
                PosIni = aByte(Variant(r.trimmed()));
            }
        });
    }
}

bool TsrImpresora::ConfigurarPapel(const QString& ArchivoRpt) {
    QPrinter& p = *Impresora;
    Paso([&] {
        const QString o = Reporte_->Orientacion.trimmed().toUpper();
        p.setPageOrientation(o == QLatin1String("HORIZONTAL") || o == QLatin1String("2") ? QPageLayout::Landscape
                                                                                         : QPageLayout::Portrait);
    });
    Traza(QStringLiteral("Configurar papel"));
    const auto anchoTw = [&] { return p.pageLayout().fullRectPoints().width() * 20.0; };
    const auto personalizado = [&](double ancho, double alto) {
        // Twips to millimetres; the orientation turns the page, so the size is given upright.
        QSizeF mm(ancho / 56.7, alto / 56.7);
        if (p.pageLayout().orientation() == QPageLayout::Landscape) mm.transpose();
        p.setPageSize(QPageSize(mm, QPageSize::Millimeter, QString(), QPageSize::ExactMatch));
    };
    if (Reporte_->Papel == 256) {
        if (!(Reporte_->AltoP > 0 && Reporte_->AnchoP > 0)) {
            TsrParametros prm;
            prm.Add(QStringLiteral("AnchoPag"), QStringLiteral("NUMERO"), QStringLiteral("STANDARD"), Variant(QStringLiteral("21,7")));
            prm.Add(QStringLiteral("AltoPag"), QStringLiteral("NUMERO"), QStringLiteral("STANDARD"), Variant(QStringLiteral("27,9")));
            dataforms::dlgParametros dlg;
            dlg.Parametros = &prm;
            dlg.DlgMensaje = QStringLiteral("Ha especificado un tamaño de Página personalizado. Pero no ha esecificado las "
                                            "Medidas del papel");
            dlg.exec();
            if (!dlg.Ok) return false;
            // The answer is in centimetres, as the offered letter size is: 567 twips each.
            const auto cm = [&](const char* nombre) {
                QString t = prm.Item(QString::fromLatin1(nombre)).Valor().cStr();
                return GeneralPRG::TextoANumero(t.replace(u',', u'.'), QStringLiteral(".")) * 567;
            };
            Reporte_->AnchoP = static_cast<float>(cm("AnchoPag"));
            Reporte_->AltoP = static_cast<float>(cm("AltoPag"));
        }
        Paso([&] { personalizado(std::nearbyint(Reporte_->AnchoP), std::nearbyint(Reporte_->AltoP)); });
    } else {
        Paso([&] {
            const int papel = Reporte_->Papel;
            if (Impresoras::EsVirtual(Impresoras::Actual())) {
                if (!(papel == 1 || papel == 2 || papel == 3 || papel > 5)) AplicarPapel(p, papel);
            } else if (anchoTw() / 56.7 < 90) {
                // roll printers keep their paper
            } else if (papel == 9) {
                if (anchoTw() > 5103) personalizado(4309, 133812);
            } else {
                AplicarPapel(p, papel);
            }
        });
    }
    (void)ArchivoRpt;

    Traza(QStringLiteral("Preparar Salida"));
    const int tipo = Target_ == 1 ? reportctl::DirectoImpresora
                                  : (Target_ == 2 ? reportctl::ImpresoraForzarVP : reportctl::VistaPrevia);
    Paso([&] {
        Salida = Impresoras::Lienzo(std::move(Impresora), tipo != reportctl::DirectoImpresora, ArchivoRpt);
        Documento->PrepararSalida(Salida, tipo, static_cast<std::int32_t>(RsDatos->RecordCount()));
    });
    if (!Salida) throw Alto{};
    if (RsDatos->RecordCount() < 1) {
        Ask::msgBox(QStringLiteral("No hay registros para imprimir"));
        return false;
    }
    Paso([&] {
        RsDatos->MoveFirst();
        Documento->setRsRpt(std::make_shared<RecordsetRows>(RsDatos));
    });
    Paso([&] {
        obj_ = Lienzo();
        obj_->FontName = Reporte_->FuenteName;
        obj_->FontSize = Reporte_->FuenteSize;
        FuenteRpt = Reporte_->FuenteName;
        Salida->FontName = Reporte_->FuenteName;
        Salida->FontSize = Reporte_->FuenteSize;
        AltoLinea = static_cast<std::int32_t>(std::lround(Salida->TextHeight(QStringLiteral("A"))));
    });
    NumPagina = 1;
    yAct = Reporte_->TipoInforme == 2 ? 0 : Documento->CurrentY();
    if (obj_) {
        obj_->FontName = Reporte_->FuenteName;
        obj_->FontSize = Reporte_->FuenteSize;
    }
    if (yAct <= Reporte_->MargenSup) yAct = Reporte_->MargenSup;
    return true;
}

bool TsrImpresora::Ciclo(std::uint8_t& PosIni) {
    auto& obj = obj_;
    const int n = Reporte_->Secciones()->Count();
    std::array<QString, 21> ValorCorte;
    std::array<QString, 11> ValorCorteAnt;
    std::array<QChar, 7> EstadoSeccion;
    const auto fuera = [] { return VbError(9, QStringLiteral("Subscript out of range")); };
    const auto ant = [&](int s) -> QString& {
        if (s < 0 || s > 10) throw fuera();
        return ValorCorteAnt[s];
    };
    const auto estado = [&](int s) -> QChar& {
        if (s < 0 || s > 6) throw fuera();
        return EstadoSeccion[s];
    };
    for (int s = 1; s <= n; ++s) {
        Paso([&] {
            ant(s) = QStringLiteral("!*!");
            estado(s) = u'I';
        });
    }
    ColEtiqueta = 0;
    FilaEtiqueta = 0;
    ContEtiquetas = 0;
    SaltoForzado = false;
    NivelAbierto = 1;
    for (int s = 1; s <= n && s <= 20; ++s) NumItem[s] = 0;
    FilaEtiqueta = 1;
    const bool nota = TsrAdoBL::ExisteCampoRS(RsDatos, QStringLiteral("Nota"));
    const auto leerNota = [&] {
        if (nota) {
            TieneNota = true;
            TextoNota = TextoValor((*RsDatos)[QStringLiteral("Nota")].Value());
        }
    };
    Paso([&] {
        RsDatos->MoveFirst();
        leerNota();
    });
    Traza(QStringLiteral("Iniciando ciclo..."));
    const long long total = RsDatos->RecordCount();
    const auto idxLlave = Reporte_->OrigenDatos()->IdxLlave;

    RsDatos->MoveFirst();
    // The window system gets its turn before the first record and then every 40 ms: a turn costs
    // more than a record (it repaints the preview's progress), and 25 turns a second keep the
    // progress and the cancel button live.
    QElapsedTimer turno;
    while (!RsDatos->isEOF()) {
        if (!turno.isValid() || turno.elapsed() >= 40) {
            QCoreApplication::processEvents();
            turno.start();
        }
        bool CierreHecho = false;
        const long long pos = RsDatos->AbsolutePosition();
        usado_ = false;
        for (int s = 1; s <= n; ++s) {
            const auto& sec = Seccion(s);
            if (!sec) continue;
            Paso([&] {
                if (sec->IdxCG >= 0) ValorCorte[s] = TextoValor(RsDatos->Fields()[sec->IdxCG].Value());
                else if (s == n) ValorCorte[s] = QString::number(pos);
                else ValorCorte[s] = ant(s);
            });
            Paso([&] {
                if (obj->FontName != sec->FuenteName) obj->FontName = sec->FuenteName;
                sec->ValorCG = ant(s);
                if (static_cast<int>(sec->FuenteSize) > 0) obj->FontSize = static_cast<int>(sec->FuenteSize);
            });
            if (s == 1) {
                bool corte = false;
                Paso([&] {
                    // Most records repeat their group's value exactly: no case folding for them.
                    const QString& antes = ant(1);
                    corte = (ValorCorte[1] != antes && ValorCorte[1].compare(antes, Qt::CaseInsensitive) != 0) ||
                            ContEtiquetas < PosIni;
                });
                if (corte) {
                    NumItem[1] += 1;
                    if (pos > 1 && n == 1) {
                        NivelAbierto = 1;
                        if (sec->SaltoPagina) {
                            Paso([&] { ImprimirFirmas(obj, Target_); });
                            Paso([&] { mImprimirResolucion(1, obj); });
                            Paso([&] { InsertarPagina(1, obj); });
                        }
                    } else if (NivelAbierto != 1) {
                        Paso([&] {
                            auto abierta = Seccion(NivelAbierto);
                            if (abierta && (abierta->Bordes == 2 || abierta->Bordes == 4)) TrazarColumnas(obj, NivelAbierto);
                        });
                        for (int k = NivelAbierto; k >= 2; --k) {
                            Paso([&] { mImprimirST(RsDatos, static_cast<std::uint8_t>(k), obj, Target_); });
                            auto sk = Seccion(k);
                            if (sk && sk->SaltoPagina) {
                                Paso([&] { ImprimirFirmas(obj, Target_); });
                                Paso([&] { mImprimirResolucion(1, obj); });
                                Paso([&] { InsertarPagina(static_cast<std::uint8_t>(k), obj); });
                            }
                            CierreHecho = true;
                        }
                    }
                    Paso([&] {
                        if (estado(1) == u'I' && n == 1 && sec->Estilo == 0) ImprimirTitulosSeccion(RsDatos, obj, 1);
                        estado(1) = u'M';
                    });
                }
                if (estado(1) == u'M') {
                    sec->ValorCG = pos == 1 ? ValorCorte[1] : ant(1);
                    ant(1) = ValorCorte[1];
                    if (n == 1) {
                        estado(1) = u'M';
                        NivelAbierto = 1;
                    } else {
                        Paso([&] {
                            estado(1) = u'F';
                            for (int k = 2; k <= n; ++k) estado(k) = u'I';
                        });
                    }
                    Paso([&] { AsegurarEspacio(RsDatos, 1, obj, Target_, false, QString()); });
                    yIniReg = yAct;
                    yMinReg = yAct + sec->AltoG;
                    if (sec->Estilo == 0 || sec->Estilo == 1) {
                        Paso([&] { ImprimirRegistro(RsDatos, 0, yAct, obj, 1, QString(estado(1))); });
                        if (Cancelar) return false;
                        if (sec->Estilo == 0 && pos == total) {
                            // The closing band names the group it closes.
                            sec->ValorCG = ValorCorte[1];
                            Paso([&] { mImprimirST(RsDatos, 1, obj, Target_); });
                        }
                    } else if (sec->Estilo == 2) {
                        Paso([&] { ImprimirStiquers(1, obj, Target_, PosIni); });
                    }
                    Paso([&] {
                        if (sec->Bordes == 2 || sec->Bordes == 4) TrazarColumnas(obj, 1);
                    });
                    if ((sec->Estilo == 0 || sec->Estilo == 1) && yMinReg > yAct) yAct = yMinReg;
                }
                continue;
            }
            // Deeper sections.
            bool seguir = true;
            Paso([&] {
                if (estado(s) == u'I') {
                    AsegurarEspacio(RsDatos, static_cast<std::uint8_t>(s), obj, Target_, false, QString());
                    if (sec->PosicionX > 0) xAct = sec->PosicionX;
                    if (sec->PosicionY > 0) yAct = sec->PosicionY;
                    if (sec->Estilo == 0) ImprimirTitulosSeccion(RsDatos, obj, static_cast<std::uint8_t>(s));
                }
            });
            Paso([&] { seguir = ant(s) != ValorCorte[s]; });
            if (!seguir) continue;
            if (s <= 20) NumItem[s] += 1;
            if (NivelAbierto >= s + 1 && !CierreHecho) {
                for (int k = NivelAbierto; k >= s + 1; --k) {
                    Paso([&] {
                        auto abierta = Seccion(NivelAbierto);
                        if (abierta && abierta->Bordes == 2) TrazarColumnas(obj, NivelAbierto);
                    });
                    Paso([&] { mImprimirST(RsDatos, static_cast<std::uint8_t>(k), obj, Target_); });
                }
                auto abierta = Seccion(NivelAbierto);
                if (abierta && abierta->SaltoPagina) {
                    Paso([&] { ImprimirFirmas(obj, Target_); });
                    Paso([&] { mImprimirResolucion(static_cast<std::uint8_t>(s), obj); });
                    Paso([&] { InsertarPagina(static_cast<std::uint8_t>(s), obj); });
                }
            }
            Paso([&] {
                estado(s) = u'F';
                estado(s + 1) = u'I';
            });
            NivelAbierto = static_cast<std::uint8_t>(s);
            Paso([&] {
                sec->ValorCG = ant(s);
                ant(s) = ValorCorte[s];
            });
            Paso([&] { AsegurarEspacio(RsDatos, static_cast<std::uint8_t>(s), obj, Target_, false, QString()); });
            Paso([&] {
                bool omitir = false;
                if (idxLlave != 255) {
                    auto padre = Seccion(s - 1);
                    omitir = padre && TextoValor(RsDatos->Fields()[idxLlave].Value()) == padre->ValorCG;
                }
                if (!omitir) ImprimirRegistro(RsDatos, 0, yAct, obj, static_cast<std::uint8_t>(s), QString(estado(s)));
            });
            if (Cancelar) return false;
            if (pos == total) {
                Paso(leerNota);
                Paso([&] {
                    if (sec->Bordes == 2 || sec->Bordes == 4) TrazarColumnas(obj, static_cast<std::uint8_t>(s));
                });
                if (s == n) {
                    // The closing bands name the groups they close.
                    for (int k = 1; k <= n && k <= 20; ++k)
                        if (auto sk = Seccion(k)) sk->ValorCG = ValorCorte[k];
                    for (int k = NivelAbierto; k >= 1; --k)
                        Paso([&] { mImprimirST(RsDatos, static_cast<std::uint8_t>(k), obj, Target_); });
                    Paso([&] { mImprimirResolucion(static_cast<std::uint8_t>(s), obj); });
                    Paso([&] { ImprimirFirmas(obj, Target_); });
                }
                if (sec->StEstilo == 0) yAct += AltoLinea + 28.35f;
            }
        }
        Paso(leerNota);
        // A label run stays on its first record while the first places are skipped, as long
        // as the record uses places.
        const bool repetir = Reporte_->TipoInforme == 2 && ContEtiquetas < PosIni && usado_;
        if (!repetir) RsDatos->MoveNext();
        bool cancelado = Cancelar;
        Paso([&] { Documento->StatusCarga(static_cast<std::int32_t>(pos), cancelado, false); });
        Cancelar = cancelado;
        if (Cancelar) return false;
    }
    return true;
}

void TsrImpresora::Credito(Canvas* obj, float size) {
    Variant d(kCredito);
    Documento->ImprimirTexto(d, 11340, 14742, FuenteRpt.size() > 1 ? FuenteRpt : QStringLiteral("F1"), size, nullptr,
                             QString(), false, 900);
    (void)obj;
}

void TsrImpresora::CierreSalida() {
    if (Aviso != QLatin1String("!*!")) Ask::msgBox(Aviso, vbOKOnly);
    Paso([&] { PiePag(obj_); });
    if (Reporte_->ImprimirCopyRight) Paso([&] { Credito(obj_, Documento->FuenteSize); });
    if (Target_ == 1) {
        Paso([&] {
            Salida->EndDoc();
            Impresoras::Terminado(Salida.get());
        });
    } else {
        bool cancelado = Cancelar;
        Paso([&] {
            Documento->StatusCarga(static_cast<std::int32_t>(RsDatos->RecordCount()), cancelado, true);
        });
        Cancelar = cancelado;
    }
}

void TsrImpresora::MostrarPrimeraPagina() {
    for (QWidget* w : QApplication::topLevelWidgets()) {
        auto* v = qobject_cast<reportctl::frmVistaPrev*>(w);
        // One its user closed stays closed while the run stops.
        if (!v || v->ImpresoraVP != Salida || v->Cancelado) continue;
        if (!v->isVisible()) v->showMaximized();
        v->PreviewPagina(Documento.get(), 1, 0);
    }
}

// --- page flow ---

void TsrImpresora::AsegurarEspacio(const ado::RecordsetPtr& rs, std::uint8_t NumSec, Canvas*& obj, long,
                                   bool ForzarSaltoPagina, const QString& TipoGrp) {
    const auto& sec = Seccion(NumSec);
    if (!sec) throw VbError(91, QStringLiteral("Object variable or With block variable not set"));
    double alto = 0;
    if (TipoGrp.isEmpty()) alto = sec->AltoG != 0 ? sec->AltoG : AltoLinea + 113.4;
    else if (TipoGrp == QLatin1String("SUBTOTAL")) alto = sec->StAlto != 0 ? sec->StAlto : AltoLinea + 113.4;
    if (!ForzarSaltoPagina && yAct + alto < obj->Height() - Reporte_->MargenInf) return;
    if (sec->Bordes == 2 || sec->Bordes == 4) TrazarColumnas(obj, NumSec);
    PiePag(obj);
    if (Reporte_->ImprimirCopyRight) Credito(obj, static_cast<float>(obj->FontSize));
    InsertarPagina(NumSec, obj);
    if (NumSec > 1) {
        auto padre = Seccion(NumSec - 1);
        if (padre && padre->RepetirTP) {
            ImprimirRegistro(rs, 0, yAct, obj, static_cast<std::uint8_t>(NumSec - 1), QStringLiteral("M"));
            if (Cancelar) return;
        }
    }
    ImprimirTitulosSeccion(rs, obj, NumSec);
    ySup = static_cast<std::int32_t>(std::lround(yAct));
}

void TsrImpresora::InsertarPagina(std::uint8_t NumSec, Canvas*& obj) {
    obj = Documento->AddPage(NumPagina);
    // The preview shows its first page as soon as it is complete; the run goes on behind it.
    if (NumPagina == 2 && Target_ != 1) MostrarPrimeraPagina();
    yAct = 0;
    // A page opened for a block that belongs to no section (the signatures) starts at the top margin.
    auto sec = NumSec >= 1 ? Seccion(NumSec) : nullptr;
    yAct = sec && sec->PosicionY > 0 ? sec->PosicionY : Reporte_->MargenSup;
    if (Reporte_->SeccionEnc != 0 && NumSec >= 1) ImprimirTitulosSeccion(RsDatos, obj, Reporte_->SeccionEnc);
}

void TsrImpresora::PiePag(Canvas*& obj) {
    if (!Reporte_->VerPie) return;
    obj->FontName = Reporte_->FuenteName;
    obj->FontSize = Reporte_->FuenteSize;
    if (Reporte_->TipoInforme == 1) yAct = static_cast<float>(obj->Height() - Reporte_->MargenInf);
    else yAct += 113.4f;
    float bottom = 0;
    const auto& pie = *Reporte_->PiePag();
    for (int i = 1; i <= pie.Count(); ++i) {
        auto linea = pie.Item(i);
        if (!linea || linea->Texto.trimmed().isEmpty()) continue;
        const float ancho = linea->Ancho != 0 ? linea->Ancho
                                               : static_cast<float>(obj->Width() - Reporte_->MargenIzq - Reporte_->MargenDer);
        const float y = linea->Posy != 0 ? linea->Posy : yAct;
        const float x = linea->PosX != 0 ? Reporte_->MargenIzq + linea->PosX : Reporte_->MargenIzq;
        if (linea->Texto.trimmed().toUpper() == QLatin1String("@LINEA")) {
            Documento->ImprimirLinea(Reporte_->MargenIzq, y, Reporte_->MargenIzq + ancho, y, 1, 0, 0, 1, 0, nullptr, false);
            yAct += 56.7f;
        } else {
            QString texto = mTelvarReport::ReemplazarVariables(linea->Texto, RsDatos, NumPagina);
            QString f = QStringLiteral("F1");
            ImprimirTextoAjustado(x, y, texto, obj, linea->Alin, ancho, 1, 1, 0, f,
                                  static_cast<std::int16_t>(obj->FontSize));
            bottom = std::max(bottom, Documento->CurrentY());
            yAct = bottom + 85.05f;
        }
    }
}

}  // namespace telvar::reports
