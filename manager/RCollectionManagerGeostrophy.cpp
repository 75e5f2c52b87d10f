/*
 * Computes geostrophic flows between neighbouring stations of a section and stores each station
 * pair as a station of a new collection. The key variables and parameters are settled first, then
 * the section's stations are screened for coverage, the target is created and opened, and
 * gvCalcPairData fills one pair after another. A log is appended to along the way and moved to its
 * final place by moveLog, also when the run aborts after the screening. At the end the user may
 * view the log and switch the session to the new collection.
 */
#include "manager/RCollectionManager.h"

#include "collops/RCollection.h"
#include "collops/RKeyVarInfo.h"
#include "collops/RStation.h"
#include "drawing/RProjector.h"
#include "maps/RMapWindow.h"
#include "maps/RSection.h"
#include "science/GeostrophicVelocity.h"
#include "util/FilePaths.h"
#include "util/RProgress.h"
#include "util/System.h"
#include "util/TextFiles.h"
#include "util/host/RMainWindowServices.h"

#include <QDateTime>
#include <QDir>
#include <QFile>

#include <memory>

namespace {

QString isoDateTime(const QDateTime& time)
{
    return time.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss"));
}

// The log's place at the end: the target's info file when given, else beside the target under a
// name that replaces nothing; where it stays when it cannot be moved.
QString moveLog(const QString& log, const QString& infoPath, const QString& besidePath)
{
    // Needs a free info path, because QFile::rename does not overwrite; when this fails, the log
    // goes on to the place beside the target.
    if (!infoPath.isEmpty() && !QFile::exists(infoPath) && QFile::rename(log, infoPath))
        return infoPath;
    // A log that already lies there, or was never written, needs no move.
    if (log == besidePath || !QFile::exists(log))
        return log;
    const QString beside = uniqueFileName(besidePath);
    return QFile::rename(log, beside) ? beside : log;
}

} // namespace

// Returns true once the pairs are written and the target is finished, whatever the user answers to
// the closing questions. The returns before the first log record leave no log behind.
bool RCollectionManager::exportGeostrophicFlows(const QString& targetPath, RSection* section)
{
    RMainWindowServices* w = window();
    if (!current)
        return false;
    const QString title = QStringLiteral("Calculating Geostrophic Transports");
    w->setVarIdentificationTitle(title);
    QString dir, base, ext;
    decomposePathEx(targetPath, dir, base, ext);
    // The log grows in the run's temporary folder and moves to the target at the end.
    const QString tmpDir = w->tmpDirPath();
    const QString besidePath = dir + base + QStringLiteral(".log");
    QString logPath
        = tmpDir.isEmpty() ? uniqueFileName(besidePath) : QDir(tmpDir).filePath(base + QStringLiteral(".log"));
    // Records are appended, so a log of the same name from an earlier run would otherwise run on
    // into this one. Without a temporary folder the name is already unique and nothing has to go.
    if (!tmpDir.isEmpty())
        QFile::remove(logPath);

    RKeyVarInfo* keys = current->keyVarInfo();
    if (!keys)
        return false;
    const RMainWindowServices::IdentifyCallback identify = w->varIdentificationCallback();
    int ids[3];
    // The order here must match the unpacking of ids into depth, temperature and salinity below.
    const KeyVarID roles[3] = {KVDepth, KVTemperature, KVSalinity};
    for (int k = 0; k < 3; ++k) {
        ids[k] = keys->varID(roles[k], identify);
        // All three variables must be identified and present in the collection; a single missing
        // one ends the run.
        if (ids[k] < 0 || !current->dataVar(ids[k]))
            return false;
    }
    const int depthId = ids[0], temperatureId = ids[1], salinityId = ids[2];

    // Presets, which the dialog may overwrite through the pointers; the reference variable starts
    // out as depth.
    int refVarId = depthId;
    double refValue = 3000, minDistance = 5, equatorBand = 2.5;
    // A batch run shows no dialog and takes the presets, as its questions take their defaults.
    if (!w->isBatchMode() && !w->geostrophyParamsDialog(current, &refVarId, &refValue, &minDistance, &equatorBand))
        return false;

    appendRecord(logPath, QStringLiteral("<Data>Pair data and geostrophic flows.</Data>"));
    appendRecord(logPath,
                 QStringLiteral("<Creator>%1@%2</Creator>\n<CreateTime>%3</CreateTime>")
                     .arg(userName(), hostName(), isoDateTime(w->currentDateTime())));
    appendRecord(logPath,
                 QStringLiteral("<Software>%1</Software>").arg(w->appIdentifierString(true, true, true, true)));
    appendRecord(logPath, QStringLiteral("<Source>%1</Source>").arg(current->filePath()));
    appendRecord(
        logPath,
        QStringLiteral("<SourceLastModified>%1</SourceLastModified>\n").arg(isoDateTime(current->lastModified())));

    RMapWindow* mapWin = section ? section->owner() : nullptr;
    // Stays empty without a section, without a map window or when the section is not implemented;
    // the run then ends at the test for two stations.
    QVector<int> sectionIds;
    if (section && section->implemented && mapWin)
        sectionIds = section->stationIDs(&mapWin->validStations);
    QVector<int> chosen;
    int rejected = 0;
    RStation* work = current->station();
    for (int id : sectionIds) {
        // The station must be read before its coverage is tested, since both tests look at the
        // data held in work. The chain stops at the first failure, so a failed read is never
        // followed by a coverage test.
        const bool good = work && id >= 0 && work->readData(id) == QEL::NoErr
            && current->hasGoodCoverage(work, temperatureId, 0, QEL::missDOUBLE)
            && current->hasGoodCoverage(work, salinityId, 0, QEL::missDOUBLE);
        if (good) {
            chosen << id;
            continue;
        }
        // The heading is written once, ahead of the first rejected station; the entries below it
        // are numbered from 1.
        if (rejected == 0)
            appendRecord(logPath, QStringLiteral("Stations rejected because of sparse data coverage:"));
        const QString identifier = work && id >= 0 ? work->identifierString(false, true) : QString();
        appendRecord(logPath, QStringLiteral("%1: StationID=%2 %3").arg(++rejected).arg(id).arg(identifier));
    }
    if (rejected > 0)
        appendRecord(
            logPath,
            QStringLiteral("Good coverage criteria may be modified via Collection > Good Coverage Criteria.\n"));
    // A pair needs two stations. The log is kept on this abort and on those below, because it
    // lists the rejected stations.
    if (chosen.size() < 2) {
        moveLog(logPath, QString(), besidePath);
        messageBox(w, title, QStringLiteral("Less than 2 stations with sufficient data!"), QStringLiteral("Abort."),
                   RMainWindowServices::Warning);
        return false;
    }
    appendRecord(logPath, QStringLiteral("Using %1 of %2 stations.\n").arg(chosen.size()).arg(sectionIds.size()));

    if (!gvCreateTargetCollection(targetPath, current)) {
        moveLog(logPath, QString(), besidePath);
        messageBox(w, QStringLiteral("Abort"), QStringLiteral("Could not create target collection!"), targetPath,
                   RMainWindowServices::Warning);
        return false;
    }
    // Held by pointer so that it can be released before the session opens the same collection
    // further down.
    auto target = std::make_unique<RCollection>(targetPath, QString(), progress());
    const QEL::Status opened = target->open(QEL::ReadWrite);
    if (opened != QEL::NoErr) {
        moveLog(logPath, QString(), besidePath);
        w->errorMessageBox(opened, QStringLiteral("Opening target collection"), targetPath);
        return false;
    }

    RProgress* p = progress();
    // This level must be popped again after the loop; the loop leaves a failed pair with continue,
    // so the pop is reached.
    if (p)
        p->pushLevel(RProgress::CalculatingTransports, chosen.size(), 1);
    RGeographicMap* map = nullptr;
    // The map stays null unless the x projection is a geographic map, and gvCalcPairData is then
    // called without one.
    if (mapWin && mapWin->projector && mapWin->projector->projectionType(RProjector::X) == RProjector::GeographicMap)
        map = mapWin->geographicMap();
    int pairs = 0;
    {
        // Both stations of a pair are needed at once, so a second one is set up beside the
        // collection's own. The block ends its life before current can be closed below.
        RStation second(current, 10000);
        RStation* pair = target->station();
        // Neighbours are taken after the screening: of stations A, B, C with B rejected, the one
        // pair is A and C. Five chosen stations give at most four pairs.
        for (int i = 0; i + 1 < chosen.size(); ++i) {
            // The computation has no abort: the answer of the step is not looked at.
            if (p)
                p->increment(false);
            // A read error costs this pair alone; the loop goes on with the next one.
            if (work->readData(chosen[i]) != QEL::NoErr || second.readData(chosen[i + 1]) != QEL::NoErr)
                continue;
            if (!gvCalcPairData(current, target.get(), work, &second, pair, map, depthId, temperatureId, salinityId,
                                refVarId, refValue, minDistance, equatorBand, base, logPath))
                continue;
            // Counts the pairs that were really written; this number goes into the import record
            // below.
            if (pair->writeData(i, true, true) == QEL::NoErr)
                ++pairs;
        }
    }
    target->finishImport(QStringList(QStringLiteral("%1 station(s) imported from %2 (%3)")
                                         .arg(pairs)
                                         .arg(current->filePath(), current->signature(true, true, true))),
                         userName());
    if (p)
        p->popLevel();

    // Saves the section under the target's base name in its views directory.
    if (section)
        section->write(target->viewsDir() + base + QStringLiteral(".sec"));
    // The new path is kept because the question and the viewer below must name the log where it
    // lies now.
    logPath = moveLog(logPath, target->infoFilePath(), besidePath);

    if (yesNoQuery(w, title,
                   QStringLiteral("Geostrophic velocities successfully calculated.\n\nFor details see file:\n %1.\n\n"
                                  "View log file now?")
                       .arg(shortPath(logPath, 90, true)),
                   RMainWindowServices::Yes, true)
        == RMainWindowServices::Yes)
        w->spawnViewer(logPath, false);
    // The switch needs both a yes and a true answer from offerOtherViewsSave; otherwise the
    // current collection stays open.
    if (yesNoQuery(w, title, QStringLiteral("Close current collection and open\nQEL session on station-pair data?"),
                   RMainWindowServices::Yes, true)
            == RMainWindowServices::Yes
        && offerOtherViewsSave(title)) {
        // The export's own handle goes first, so that the opening finds the collection free.
        target.reset();
        // The target is opened only after the current collection has really been closed.
        if (closeCollection(true, true))
            openCollection(targetPath, QString(), QEL::ReadWrite);
    }
    return true;
}
