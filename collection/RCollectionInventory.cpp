/*
 * Gives the application access to a collection's station inventory, with most of the state held in
 * a shared PCollectionInventory that the methods here read or change. Loading either builds a
 * single cruise from a netCDF collection or hands over to the implementation, with progress for
 * large collections. The file tests and the read and write calls answer for netCDF collections
 * without touching an inventory file. The two listings walk the same cruise map and go through a
 * temporary file that replaces the target only once it is complete. Station edits and cruise
 * validity are passed straight to the implementation.
 */
#include "collection/RCollectionInventory.h"

#include "collection/PCollection.h"
#include "collection/PCruiseInfo.h"
#include "util/QEL.h"
#include "collection/QELCollection.h"
#include "collection/QELCruiseInfo.h"
#include "collection/RCruiseInfo.h"
#include "collops/RStationFilter.h"
#include "util/GeoHelpers.h"
#include "maps/RGeographicMap.h"
#include "util/RProgress.h"

#include <QByteArray>
#include <QDataStream>
#include <QFile>
#include <QFileInfo>

#include <cstdio>
#include <memory>

namespace {
// Lets a unique_ptr own a C stream. The deleter is not run for a null pointer, so a failed fopen
// never reaches fclose.
struct FileCloser
{
    void operator()(FILE* f) const { std::fclose(f); }
};

// Listings are replaced through a temporary file beside the target.
class ListingFile
{
public:
    // For "list.txt" the text goes to "list.txt.part", and the target stays untouched until
    // commit(). When the open fails, handle() is null and must be tested before line() or commit()
    // is called.
    explicit ListingFile(const QString& path) : target(path), temporary(path + ".part")
    {
        file.reset(std::fopen(QFile::encodeName(temporary).constData(), "w"));
    }
    // An open stream here means that commit() was not called or stopped at a write error, so the
    // partial file is dropped. After a successful commit() the pointer is empty and nothing is
    // removed.
    ~ListingFile()
    {
        if (file) {
            file.reset();
            QFile::remove(temporary);
        }
    }
    FILE* handle() const { return file.get(); }
    void line(const QString& text) const
    {
        const QByteArray bytes = (text + QLatin1Char('\n')).toLocal8Bit();
        std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), file.get());
    }
    // To be called once, after the last line. Writes are buffered, so a full disk may show up only
    // in fclose, whose result therefore counts as much as ferror. release() gives up the stream
    // before it is closed, which keeps the destructor from closing it a second time.
    bool commit()
    {
        const bool ok = !std::ferror(file.get()) && std::fclose(file.release()) == 0;
        if (!ok || std::rename(QFile::encodeName(temporary).constData(), QFile::encodeName(target).constData()) != 0) {
            QFile::remove(temporary);
            return false;
        }
        return true;
    }

private:
    QString target;
    QString temporary;
    std::unique_ptr<FILE, FileCloser> file;
};

// Writes the time, the collection path and a blank line; without a collection the path stays
// empty.
void listingHead(const ListingFile& out, const QELCollection* collection)
{
    out.line(QDateTime::currentDateTime().toString(Qt::ISODate));
    out.line(QStringLiteral("Collection: ") + (collection ? collection->filePath() : QString()));
    out.line(QString());
}
} // namespace

RCollectionInventory::RCollectionInventory(QELCollection* collection)
    : QELCollectionInventory(collection), applicationCollection(collection)
{
}

// This body runs before the base destructor, so the base part finds no pending change for a netCDF
// collection, which has no inventory file to update. The collection must still exist at this
// point, because isNetCdf() asks it.
RCollectionInventory::~RCollectionInventory()
{
    if (isNetCdf())
        implementation()->modified = false;
}

// Also false without a collection, so callers that go on to use the collection test the pointer
// themselves.
bool RCollectionInventory::isNetCdf() const
{
    return applicationCollection && applicationCollection->hasNetCdfInventory();
}

int RCollectionInventory::load(RProgress* progress)
{
    PCollectionInventory* d = implementation();
    // A repeated call returns the present cruise count and rebuilds nothing.
    if (d->loaded)
        return d->cruiseCount();
    if (!applicationCollection)
        return 0;
    if (isNetCdf()) {
        // One cruise from the file's reader; no inventory file.
        if (!d->allocateArrays(applicationCollection->stationCount(), applicationCollection->dataVarCount()))
            return 0;
        // The summary too reads "unavailable" where the file tells nothing of the variables.
        d->summaryCruiseInfo.reset(new RCruiseInfo(this));
        RCruiseInfo* info = new RCruiseInfo(this);
        const QString label = info->addNetcdf();
        d->addCruise(label, info);
        // Set here because this branch never runs the implementation's own load().
        d->storageState = d->sortingState = 1.0;
        d->loaded = true;
        return 1;
    }
    const int n = applicationCollection->stationCount();
    if (!progress || n <= PCollectionInventory::progressStep)
        return d->load();
    runningProgress = progress;
    // The level must be pushed before the load and deleted after it. With a step of 5000, 12000
    // stations give a level of 2 increments.
    const int level = progress->pushLevel(RProgress::LoadingInventory, n / PCollectionInventory::progressStep, 1);
    const int count = d->load([progress]() { progress->increment(false); });
    progress->deleteLevel(level);
    runningProgress = nullptr;
    return count;
}

int RCollectionInventory::read(const QString& path)
{
    return isNetCdf() ? 0 : implementation()->read(path);
}

// A netCDF collection reports its cruise count as a successful write would, so callers do not take
// the skipped write for a failure.
int RCollectionInventory::write(const QString& path)
{
    return isNetCdf() ? implementation()->cruiseCount() : implementation()->write(path);
}

void RCollectionInventory::clear()
{
    implementation()->clear();
}

bool RCollectionInventory::isLoaded() const
{
    return implementation()->loaded;
}

bool RCollectionInventory::isFileValid() const
{
    if (isNetCdf())
        return true;
    if (!applicationCollection)
        return false;
    // Pending writes are finished first, since the header could otherwise be read from an
    // incomplete file.
    PCollectionInventory::finishFileWrites();
    QFile file(applicationCollection->inventoryFilePath());
    if (!file.open(QIODevice::ReadOnly))
        return false;
    QDataStream in(&file);
    // Byte order and stream version have to be set before the first read. A file too short for
    // both numbers leaves the stream status other than Ok and counts as invalid.
    in.setByteOrder(QDataStream::LittleEndian);
    in.setVersion(QEL::STREAMVERSION);
    int32_t tag = 0, version = 0;
    in >> tag >> version;
    return in.status() == QDataStream::Ok && tag == PCollectionInventory::fileTag
        && version == PCollectionInventory::fileVersion;
}

bool RCollectionInventory::isFileUptoDate() const
{
    if (isNetCdf())
        return true;
    if (!applicationCollection)
        return false;
    const QDateTime data = applicationCollection->lastModified();
    // Equal times count as up to date. A missing file has the 1900 date and so is older than real
    // data, but when the collection has no valid modification time the answer is true even without
    // a file.
    return !data.isValid() || !(lastModified() < data);
}

QDateTime RCollectionInventory::lastModified() const
{
    PCollectionInventory::finishFileWrites();
    const QFileInfo info(applicationCollection ? applicationCollection->inventoryFilePath() : QString());
    if (!applicationCollection || !info.exists())
        return QDateTime(QDate(1900, 1, 1), QTime(0, 0), Qt::LocalTime);
    return info.lastModified();
}

const int32_t* RCollectionInventory::latitudeData() const
{
    const PCollectionInventory* d = implementation();
    return d->latitudeData.empty() ? nullptr : d->latitudeData.data();
}

const uint32_t* RCollectionInventory::longitudeData() const
{
    const PCollectionInventory* d = implementation();
    return d->longitudeData.empty() ? nullptr : d->longitudeData.data();
}

double RCollectionInventory::storageState() const
{
    return implementation()->storageState;
}

double RCollectionInventory::sortingState() const
{
    return implementation()->sortingState;
}

double RCollectionInventory::longitude(int station, const RGeographicMap* map) const
{
    // Preset so that a lookup that writes nothing yields the missing value.
    double lon = QEL::missDOUBLE;
    longitudes(&lon, 1, &station, map);
    return lon;
}

bool RCollectionInventory::longitudes(double* out, int n, const int* stationIds, const RGeographicMap* map) const
{
    if (!QELCollectionInventory::longitudes(out, n, stationIds))
        return false;
    if (map) {
        // The map's own limits: its domain as a region may name them in the other convention.
        double west = 0, east = 0, south = 0, north = 0;
        map->domain(west, east, south, north);
        adjustLongitude(west, east, out, n, QEL::LonRelative);
    }
    return true;
}

bool RCollectionInventory::writeASCII(const QString& path) const
{
    ListingFile out(path);
    if (!out.handle())
        return false;
    const PCollectionInventory* d = implementation();
    // Nine columns need eight tabs, which makes this an empty table row.
    const QString eightTabs(8, QLatin1Char('\t'));
    listingHead(out, applicationCollection);
    out.line(QStringLiteral("Cruise Label\tCruise ID\tStation Count\tSample Count\tStation ID Range\tLongitude "
                            "Range\tLatitude Range\tTime Period\tAvailability"));
    out.line(eightTabs);
    // Written without line(), which would end the row: the cruise info appends the remaining
    // columns to the same line, and the empty line() call afterwards supplies the line break.
    const QByteArray all = (QStringLiteral("All Cruises (%1)\t").arg(d->cruiseCount())).toLocal8Bit();
    std::fwrite(all.constData(), 1, static_cast<size_t>(all.size()), out.handle());
    if (d->summaryCruiseInfo)
        d->summaryCruiseInfo->implementation()->writeASCII(out.handle());
    out.line(QString());
    out.line(eightTabs);
    for (const CruiseStore::Entry& cruise : d->cruiseMap) {
        const QByteArray label = (cruise.label.toString() + QLatin1Char('\t')).toLocal8Bit();
        std::fwrite(label.constData(), 1, static_cast<size_t>(label.size()), out.handle());
        cruise.info->implementation()->writeASCII(out.handle());
        out.line(QString());
    }
    return out.commit();
}

bool RCollectionInventory::writeInventoryByCruiseAndVariable(const QString& path) const
{
    ListingFile out(path);
    if (!out.handle())
        return false;
    const PCollectionInventory* d = implementation();
    listingHead(out, applicationCollection);
    out.line(QStringLiteral("Cruise Label\tVariable Label\tSample Count\tTotal Sample Count"));
    for (const CruiseStore::Entry& cruise : d->cruiseMap) {
        const QELCruiseInfo* info = cruise.info;
        for (int i = 0; i < info->variableCount(); ++i) {
            // Variables without samples in this cruise get no row.
            const int count = info->dataCount(i);
            if (count <= 0)
                continue;
            const QELVariable* v = applicationCollection ? applicationCollection->dataVar(i) : nullptr;
            // The index is shown from 1, so i = 4 gives "5: " and the name. All strings go into
            // one arg() call, which fills the places in a single pass; with chained calls a "%2"
            // inside a cruise label would be taken for a place to fill.
            out.line(QStringLiteral("%1\t%2: %3\t%4\t%5")
                         .arg(cruise.label.toString(), QString::number(i + 1), v ? v->nameLabel(false) : QString(),
                              QString::number(count), QString::number(info->sampleCount())));
        }
    }
    return out.commit();
}

void RCollectionInventory::addStation(QELStation* station)
{
    implementation()->addStation(station);
}

bool RCollectionInventory::applyDataChange(QELStation* current, int stationId, QELStation* previous)
{
    return implementation()->applyDataChange(current, stationId, previous);
}

bool RCollectionInventory::applyMetaDataChange(QELStation* current, int stationId, QELStation* previous)
{
    return implementation()->applyMetaDataChange(current, stationId, previous);
}

void RCollectionInventory::applyOrderChange(int stationId, const QString& cruiseLabel)
{
    implementation()->applyOrderChange(stationId, cruiseLabel);
}

void RCollectionInventory::setCruiseValidity(const CruiseFilter& filter, bool useDomain, bool useRequiredVars)
{
    implementation()->setCruiseValidity(filter, useDomain, useRequiredVars);
}

// Without a filter both flags are passed on as false, whatever the caller gave, so neither the
// domain nor the required variables can exclude a cruise.
void RCollectionInventory::setCruiseValidity(RStationFilter* filter, bool useDomain, bool useRequiredVars)
{
    if (filter)
        setCruiseValidity(filter->cruiseFilter(), useDomain, useRequiredVars);
    else
        setCruiseValidity(CruiseFilter(), false, false);
}

bool RCollectionInventory::isValid(int cruiseId) const
{
    return implementation()->isValid(cruiseId);
}

bool RCollectionInventory::isValid(const QString& label) const
{
    return implementation()->isValid(label);
}

const bool* RCollectionInventory::cruiseValidFlagData() const
{
    return implementation()->cruiseValidFlags();
}
