#include "ReportSettings.h"

#include "FileSystem.h"
#include "ProgramFolder.h"
#include "StepRunner.h"
#include "VbError.h"

#include <QDir>
#include <QFileInfo>

namespace telvar::reportctl {

namespace {

struct State {
    QString folderRpt;
    std::shared_ptr<RowSource> companies;
    std::uint8_t indexEmpresa = 0;
    bool logoOk = false;
    bool debug = false;
    double fechaSesion = 0;
};

State& state() {
    static State s;
    return s;
}

} // namespace

QString ReportSettings::FolderRpt() { return state().folderRpt; }

void ReportSettings::setFolderRpt(const QString& folder) {
    state().folderRpt = folder.endsWith(u'\\') ? folder : folder + u'\\';
}

std::shared_ptr<RowSource> ReportSettings::RsVariablesPrg() { return state().companies; }
void ReportSettings::setRsVariablesPrg(std::shared_ptr<RowSource> rows) { state().companies = std::move(rows); }

std::uint8_t ReportSettings::IndexEmpresa() { return state().indexEmpresa; }

void ReportSettings::setIndexEmpresa(std::uint8_t index) {
    state().indexEmpresa = index;
    RowSource* rows = state().companies.get();
    if (rows && rows->recordCount() >= 1 && rows->recordCount() >= index + 1) rows->setAbsolutePosition(index + 1);
}

bool ReportSettings::LogoOk() { return state().logoOk; }
void ReportSettings::setLogoOk(bool on) { state().logoOk = on; }
bool ReportSettings::ModoDepuracion() { return state().debug; }
void ReportSettings::setModoDepuracion(bool on) { state().debug = on; }
double ReportSettings::FechaSesion() { return state().fechaSesion; }
void ReportSettings::setFechaSesion(double serial) { state().fechaSesion = serial; }

QString ReportSettings::RutaProg() { return ProgramFolder::path(); }

void ReportSettings::setRutaProg(const QString& folder) {
    // Always trapped, whatever the debug flag: the user decides on each failing step.
    StepRunner run(false);
    run.setMessagePrefix(QStringLiteral("Ocurrió el error "));
    auto makeFolder = [](const QString& name) {
        const QString path = ProgramFolder::path() + u'/' + name;
        if (QFileInfo(path).isDir()) return;
        if (!QDir().mkdir(path)) throw VbError(75, QStringLiteral("Path/File access error"));
    };
    if (!run.step(QStringLiteral("RutaApp"), [&] {
            QString path = localPath(folder);
            while (path.size() > 1 && path.endsWith(u'/')) path.chop(1);
            ProgramFolder::setPath(path);
        }))
        return;
    if (!run.step(QStringLiteral("PDF"), [&] { makeFolder(QStringLiteral("PDF")); })) return;
    run.step(QStringLiteral("Excel"), [&] { makeFolder(QStringLiteral("Excel")); });
}

bool ReportSettings::guarded(const std::function<void()>& body) {
    return StepRunner::skipOnError(ModoDepuracion(), body);
}

QString LeerINI(const DefinitionFile& file, const QString& section, const QString& key, const Variant& defaultValue) {
    QString result;
    ReportSettings::guarded([&] {
        result = file.readString(section, key, defaultValue.cStr(), IniFile::ProfileBufferSize);
    });
    return result;
}

QString LeerINI(const QString& fileName, const QString& section, const QString& key, const Variant& defaultValue) {
    return LeerINI(IniFile(localPath(fileName)).snapshot(), section, key, defaultValue);
}

namespace IniValue {
std::uint8_t byte(const QString& text) { return Variant(text).cByte(); }
std::int16_t integer(const QString& text) { return Variant(text).cInt(); }
float number(const QString& text) { return Variant(text).cSng(); }
bool boolean(const QString& text) { return Variant(text).cBool(); }
} // namespace IniValue

QString localPath(const QString& path) { return FileSystem::resolveCase(FileSystem::localSeparators(path)); }

} // namespace telvar::reportctl
