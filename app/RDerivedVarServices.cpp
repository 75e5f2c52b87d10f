/*
 * Answers for a run without a window, and small services built on the questions an implementation
 * overrides. The services keep no paths or settings of their own: they ask for the settings,
 * folders and log path when called. Completing a derived variable hands this object to a completer
 * and keeps the completer's reason when no variable comes back. Dialog notes are dated in the
 * settings by one method and read back by its partner, so both must use the same key, group and
 * date format.
 */
#include "app/RDerivedVarServices.h"

#include "derived/RDrvdVarCompleter.h"

#include "maps/RGeographicMap.h"
#include "util/AppStatus.h"
#include "util/RConfig.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUrl>

namespace {

// Borrowed, not owned: nothing here deletes it, so a window must be uninstalled with null before
// it is destroyed.
RDerivedVarServices* installedWindow = nullptr;
const QString recentDlgShows = QStringLiteral("Recent DlgShows");

} // namespace

RDerivedVarServices* RDerivedVarServices::installed()
{
    return installedWindow;
}

void RDerivedVarServices::install(RDerivedVarServices* window)
{
    installedWindow = window;
}

QString RDerivedVarServices::appIdentifierString(bool withVersion, bool, bool, bool)
{
    QString text = QCoreApplication::applicationName();
    if (withVersion && !QCoreApplication::applicationVersion().isEmpty())
        text += QLatin1Char(' ') + QCoreApplication::applicationVersion();
    return text;
}

bool RDerivedVarServices::getInteger(const QString&, const QString&, int, int, int, int, int*)
{
    return false;
}

bool RDerivedVarServices::getPoints(RWindow*, double*, double*, int, int* n)
{
    // A caller that loops over the number without testing the result then reads no points.
    if (n)
        *n = 0;
    return false;
}

QDateTime RDerivedVarServices::currentDateTime()
{
    return QDateTime::currentDateTime();
}

// Seconds are cut off before comparing. Remembered at 10:00:00 with minutes 30, the answer is
// still false at 10:30:59 (30 < 30) and true from 10:31:00 (30 < 31). A key never remembered falls
// back to 1970 and so counts as long ago.
bool RDerivedVarServices::shouldShowDlg(const QString& key, int minutes)
{
    RConfig* settings = programSettings();
    if (!settings)
        return true;
    settings->refresh(recentDlgShows);
    const QDateTime shown = QDateTime::fromString(
        settings->getEntry(key, QStringLiteral("1970-01-01T00:00:00")), Qt::ISODate);
    // An unreadable date counts as long ago.
    if (!shown.isValid())
        return true;
    const qint64 passed = (currentDateTime().toSecsSinceEpoch() - shown.toSecsSinceEpoch()) / 60;
    return minutes < passed;
}

// Writes the ISO text that shouldShowDlg parses. Without settings nothing is kept, and
// shouldShowDlg goes on answering true.
void RDerivedVarServices::rememberDlgShow(const QString& key)
{
    RConfig* settings = programSettings();
    if (!settings)
        return;
    settings->refresh(recentDlgShows);
    settings->setEntry(key, currentDateTime().toString(Qt::ISODate));
    settings->write();
}

RDrvdVariable* RDerivedVarServices::newDerivedVariable(const RDrvdVarInfo* info)
{
    // Cleared first so that a success or a null info does not leave the reason of an earlier call
    // behind.
    completionReason.clear();
    if (!info)
        return nullptr;
    RDrvdVarCompleter completer(*this);
    RDrvdVariable* var = completer.complete(*info);
    if (!var)
        completionReason = completer.reason();
    return var;
}

QString RDerivedVarServices::traceGasHistoryFilePath(DRVDVART::VarType type)
{
    return traceGasHistoryFilePath(includeDirectory(), type);
}

// The saturation and partial pressure kinds of a gas share one history file. The directory must
// end with "/": "inc/" and CFC12SATUR give "inc/atmhist/atmcfc12.his".
QString RDerivedVarServices::traceGasHistoryFilePath(const QString& includeDir, DRVDVART::VarType type)
{
    const QString dir = includeDir + QStringLiteral("atmhist/");
    switch (type) {
    case DRVDVART::CFC11SATUR:
    case DRVDVART::CFC11PPRESS:
        return dir + QStringLiteral("atmcfc11.his");
    case DRVDVART::CFC12SATUR:
    case DRVDVART::CFC12PPRESS:
        return dir + QStringLiteral("atmcfc12.his");
    case DRVDVART::CFC10SATUR:
    case DRVDVART::CFC10PPRESS:
        return dir + QStringLiteral("atmcfc10.his");
    case DRVDVART::CFC113SATUR:
    case DRVDVART::CFC113PPRESS:
        return dir + QStringLiteral("atmcfc113.his");
    case DRVDVART::CH4SATUR:
    case DRVDVART::CH4PPRESS:
        return dir + QStringLiteral("atmch4.his");
    case DRVDVART::SF6SATUR:
    case DRVDVART::SF6PPRESS:
        return dir + QStringLiteral("atmsf6.his");
    default:
        // A kind without a history file gets the bare folder, so a caller must not take the result
        // for a file name unchecked.
        return dir;
    }
}

QList<QUrl> RDerivedVarServices::sideBarUrlList()
{
    return QList<QUrl>();
}

QStringList RDerivedVarServices::getOpenFileNames(const QString&, const QString&, const QString&, const QString&,
                                                  const QList<QUrl>&)
{
    return QStringList();
}

void RDerivedVarServices::showMessageBox(const QString&, const QString&, const QString&, QMessageBox::Icon) {}

void RDerivedVarServices::setAppStatus(int status, const QString& text)
{
    (void)text;
    AppStatus::instance()->setAppStatus(AppStatus::ID(AppStatus::StatusID(status)));
}

bool RDerivedVarServices::appendLogRecord(int kind, const QString& text)
{
    static const char* const kinds[] = {"FAILURE", "SUCCESS", "INFO"};
    const QString path = sessionLogPath();
    // The range test guards the index into kinds below.
    if (path.isEmpty() || kind < 0 || kind > 2)
        return false;
    QFile log(path);
    if (!log.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Text))
        return false;
    const QByteArray line = QByteArray(kinds[kind]) + '\t' + text.toUtf8() + '\n';
    return log.write(line) == line.size();
}

// The ending is compared without case: "rain" becomes "rain.pal", while "rain.PAL" stays as it is.
QString RDerivedVarServices::palettePathFromName(const QString& name)
{
    QString path = userDirectory() + QStringLiteral("palettes/") + name;
    if (!path.endsWith(QStringLiteral(".pal"), Qt::CaseInsensitive))
        path += QStringLiteral(".pal");
    return QDir::toNativeSeparators(path);
}

// False covers a null map, a series folder that exists and a failed update alike, so it is not an
// error sign.
bool RDerivedVarServices::validateLayerSeries(RGeographicMap* map)
{
    if (!map || QFileInfo(map->seriesDirPath()).isDir())
        return false;
    return map->updateMapLayerSeries(QStringLiteral("GlobHR"), mapLayerSeriesFamily(), false);
}
