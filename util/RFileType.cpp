/*
 * Tells a file's kind from its name with a hash table of suffixes, then refines CSV and GZ by
 * longer name endings. The constructor does both steps and stores the result, so later questions
 * about the kind cost no look-up. The collection format is different: it is read from the file at
 * each call.
 */
#include "util/RFileType.h"

#include "util/RConfig.h"

#include <QFileInfo>
#include <QHash>
#include <QUrl>

namespace {

struct SuffixKind
{
    const char* suffix;
    RFileType::Type kind;
};

// Suffixes stand here in lower case and without the dot, as typeOf looks them up. Several may
// share a kind, but a suffix listed twice would take the later entry's kind.
const SuffixKind suffixKinds[] = {
    {"asp", RFileType::ASP},
    {"cdf", RFileType::NETCDF},
    {"cfg", RFileType::CFG},
    {"cfl", RFileType::CFL},
    {"cid", RFileType::CID},
    {"cmd", RFileType::CMD},
    {"cnv", RFileType::CNV},
    {"csv", RFileType::CSV},
    {"dob", RFileType::DOB},
    {"gif", RFileType::GIF},
    {"gob", RFileType::GOB},
    {"grd", RFileType::NETCDF},
    {"gz", RFileType::GZ},
    {"hob", RFileType::HOB},
    {"htm", RFileType::HTML},
    {"html", RFileType::HTML},
    {"idv", RFileType::IDV},
    {"inv", RFileType::INV},
    {"inventory", RFileType::INVENTORY},
    {"jos", RFileType::JOS},
    {"log", RFileType::LOG},
    {"lst", RFileType::LST},
    {"nc", RFileType::NETCDF},
    {"o3x", RFileType::O3X},
    {"o4x", RFileType::O4X},
    {"qel", RFileType::COLLECTION},
    {"ol", RFileType::OL},
    {"pdf", RFileType::PDF},
    {"php", RFileType::PHP},
    {"sec", RFileType::SEC},
    {"settings", RFileType::SETTINGS},
    {"shp", RFileType::SHP},
    {"sum", RFileType::SUM},
    {"tgz", RFileType::TGZ},
    {"txt", RFileType::TXT},
    {"var", RFileType::GENERIC_COLLECTION},
    {"xml", RFileType::XML},
    {"xview", RFileType::XML},
    {"zip", RFileType::ZIP},
};

// Built once, also when several threads ask at the same moment; read-only afterwards.
const QHash<QString, RFileType::Type>& suffixTable()
{
    static const QHash<QString, RFileType::Type> table = [] {
        QHash<QString, RFileType::Type> t;
        for (const SuffixKind& s : suffixKinds)
            t.insert(QString::fromLatin1(s.suffix), s.kind);
        return t;
    }();
    return table;
}

} // namespace

RFileType::RFileType(const QString& file) : path(file), kind(typeOf(file))
{
    if (kind == CSV)
        kind = csvFormat(file);
    else if (kind == GZ)
        kind = gzFormat(file);
}

RFileType::Type RFileType::typeOf(const QString& path)
{
    if (path.isEmpty())
        return NONE;
    // Only the last path component counts, so the dot in "run.v2/readme" is no suffix and the kind
    // is TXT.
    const QString name = QFileInfo(path).fileName();
    const int dot = name.lastIndexOf(QLatin1Char('.'));
    // "A.TAR.GZ" gives "gz", ".log" gives "log", and a name ending in a dot gives an empty suffix,
    // hence TXT.
    const QString suffix = dot < 0 ? QString() : name.mid(dot + 1).toLower();
    return suffixTable().value(suffix, TXT);
}

RFileType::Type RFileType::csvFormat(const QString& path)
{
    // The name is not checked to be a CSV file: anything without the two endings comes back as
    // CSV.
    const QString p = path.toLower();
    if (p.endsWith(QLatin1String("_hy1.csv")))
        return WHP_BOTTLE;
    if (p.endsWith(QLatin1String("_ct1.csv")))
        return WHP_CTD;
    return CSV;
}

RFileType::Type RFileType::gzFormat(const QString& path)
{
    // typeOf sees just "gz" in "a.tar.gz"; this step gives it the same kind as "a.tgz".
    return path.toLower().endsWith(QLatin1String(".tar.gz")) ? TGZ : GZ;
}

QString RFileType::collectionFormatFromFile() const
{
    // Selecting a group does not mark the object changed, so nothing is written back.
    const RConfig config(path, nullptr, QStringLiteral("General"));
    return config.getEntry(QStringLiteral("CollectionFormat"));
}

bool RFileType::isQelFormat(const QString& format) const
{
    return kind == COLLECTION && collectionFormatFromFile() == format;
}

bool RFileType::isQelCf5Collection() const
{
    return isQelFormat(QStringLiteral("QELCF5"));
}

bool RFileType::isQelCf6Collection() const
{
    return isQelFormat(QStringLiteral("QELCF6"));
}

bool RFileType::isURL() const
{
    return isURL(path);
}

bool RFileType::isURL(const QString& text)
{
    // A drive path such as "C:/data/a.txt" parses with the scheme "c" but no host, so it stays a
    // local file.
    return !QUrl(text, QUrl::TolerantMode).host().isEmpty();
}
