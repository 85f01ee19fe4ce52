#pragma once
// Settings kept once for the whole report library and shared by every control and object of it:
// the host sets them through the control's properties, everything else reads them here.
#include "IniFile.h"
#include "RowSource.h"
#include "Variant.h"

#include <QString>
#include <cstdint>
#include <functional>
#include <memory>

namespace telvar::reportctl {

class ReportSettings {
public:
    // Default folder of definition files; always stored with a trailing "\".
    static QString FolderRpt();
    static void setFolderRpt(const QString& folder);

    // The companies, one row each; the host fills it from its company data.
    static std::shared_ptr<RowSource> RsVariablesPrg();
    static void setRsVariablesPrg(std::shared_ptr<RowSource> rows);

    // Zero-based row of the current company; setting it moves the companies to that row when
    // there is one, and reads back as set either way.
    static std::uint8_t IndexEmpresa();
    static void setIndexEmpresa(std::uint8_t index);

    static bool LogoOk();
    static void setLogoOk(bool on);

    // Off: guarded operations trap their errors and answer their empty result; on: errors
    // reach the caller.
    static bool ModoDepuracion();
    static void setModoDepuracion(bool on);

    // Working date (serial days; 0 until the host sets it).
    static double FechaSesion();
    static void setFechaSesion(double serial);

    // The process-wide program folder. Setting it creates its "PDF" and "Excel" folders;
    // errors are asked about with abort, retry or ignore.
    static QString RutaProg();
    static void setRutaProg(const QString& folder);

    // Runs body; with the debug flag off an error ends it quietly. True when it ran through.
    static bool guarded(const std::function<void()>& body);
};

// A definition file read once: every key of a load comes from the same reading.
using DefinitionFile = IniFile::Snapshot;

// The definition reader: the key's value, or the default as text when the file, the section
// or the key is missing; values are cut to 255 characters.
QString LeerINI(const DefinitionFile& file, const QString& section, const QString& key, const Variant& defaultValue);
QString LeerINI(const QString& fileName, const QString& section, const QString& key, const Variant& defaultValue);

// Value kinds of definition keys, read with the regional settings. Empty text or a value that
// is no number raises 13 (type mismatch); one outside the kind's range raises 6 (overflow).
namespace IniValue {
std::uint8_t byte(const QString& text);
std::int16_t integer(const QString& text);
float number(const QString& text);
// "True"/"False", the regional words ("Verdadero"/"Falso"), or a number (0 false).
bool boolean(const QString& text);
} // namespace IniValue

// Millimetres of a definition to twips: exactly 56.7 a millimetre.
inline constexpr double TwipsPorMm = 56.7;

// A folder of the program's own, given in either separator style, as a local path.
QString localPath(const QString& path);

} // namespace telvar::reportctl
