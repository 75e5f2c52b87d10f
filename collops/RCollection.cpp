/*
 * Gives a collection its working surroundings on top of the storage that the base class opens: an
 * inventory of counts, coverage criteria, a station for reading and the associations of key
 * variables. They are created by allocMembers once the storage is open, either from open or, for
 * netCDF files, when a file reader is set, and close saves what changed and frees them before the
 * storage closes. Variables are looked up among the stored ones first and then in a set of derived
 * ones that is only borrowed. Scans over stations read one after another into a reused station,
 * and counts over the whole collection come from the inventory instead. Most functions answer with
 * an empty or missing value when the storage or the member they need is absent.
 */
#include "collops/RCollection.h"

#include "collection/NetCdfEngine.h"
#include "collection/PCollection.h"
#include "collection/PNetCdfCollection.h"
#include "collection/RCollectionInventory.h"
#include "collops/RCoverageChecker.h"
#include "collops/RKeyVarInfo.h"
#include "collops/RMetaVarInfoSet.h"
#include "collops/RStation.h"
#include "datawindows/RValidStatSet.h"
#include "derived/RDrvdVarSet.h"
#include "util/Formatting.h"
#include "util/RConfig.h"
#include "util/RFileType.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <typeinfo>

using V = QELVariable;
using D = DRVDVART::VarType;

namespace {
// Both names end in a slash and are appended directly to miscDir(), which ends in one too: a base
// directory "/d/" gives "/d/misc/comments/".
constexpr const char* commentsSubDir = "comments/";
constexpr const char* cruiseReportSubDir = "cruise_reports/";

// Stations of the temporary stations of the per-station scans.
constexpr int textScanCapacity = 10000;
constexpr int countScanCapacity = 1000;

// One heading of the derived variables with the kinds listed under it. The initializer list does
// not own its elements: they live as long as the entry only because the table below is initialised
// from braces in place. An entry assembled from a list local to a function would be left pointing
// at dead storage.
struct DerivedGroup
{
    const char* name;
    // The group is left out unless the collection's field is GeneralField or Ocean.
    bool generalAndOceanOnly;
    std::initializer_list<D> kinds;
};

// The names become the keys of a QMap in derivedVarGroups, so callers see the groups sorted by
// name whatever their order here, and a repeated name would replace the earlier group. The order
// of the kinds inside a group is kept.
const DerivedGroup derivedGroups[] = {
    {"Expressions, Derivatives, Integrals",
     false,
     {DRVDVART::DERIVATIVE, DRVDVART::DERIVATIVE2, DRVDVART::EXPRESSION, DRVDVART::INTEGRAL, DRVDVART::MACRO,
      DRVDVART::RATIO}},
    {"Metadata",
     false,
     {DRVDVART::CRUISENO, DRVDVART::LATITUDE, DRVDVART::LONGITUDE, DRVDVART::METAVARVALUE, DRVDVART::STATIONNO}},
    {"Special",
     false,
     {DRVDVART::AGGREGATEDVAR, DRVDVART::CONVERTEDVAR, DRVDVART::DATAERRORVAR, DRVDVART::DIFFREF,
      DRVDVART::INTERPOLATEDVAR, DRVDVART::PATCHES, DRVDVART::QUALITYFLAG, DRVDVART::STRINGID}},
    {"Time",
     false,
     {DRVDVART::DAYOFMONTH, DRVDVART::DAYOFMONTHVAR, DRVDVART::DAYOFWEEK, DRVDVART::DAYOFWEEKVAR, DRVDVART::DAYOFYEAR,
      DRVDVART::DAYOFYEARVAR, DRVDVART::DAYTIME, DRVDVART::DAYTIMEVAR, DRVDVART::MONTHOFYEAR, DRVDVART::MONTHOFYEARVAR,
      DRVDVART::TIME, DRVDVART::TIMEVAR, DRVDVART::YEAR, DRVDVART::YEARVAR}},
    {"Carbon",
     true,
     {DRVDVART::TALK_ANYP, DRVDVART::CO2_ANYP, DRVDVART::CO3_ANYP, DRVDVART::TCO2_ANYP, DRVDVART::FCO2_ANYP,
      DRVDVART::FCO2_PCO2, DRVDVART::HCO3_ANYP, DRVDVART::OMEGAA_ANYP, DRVDVART::OMEGAC_ANYP, DRVDVART::PCO2_ANYP,
      DRVDVART::PCO2_FCO2, DRVDVART::PH_ANYP, DRVDVART::REVELLEFAC_ANYP}},
    {"Gases",
     true,
     {DRVDVART::AOU, DRVDVART::CFC11SATUR, DRVDVART::CFC12SATUR, DRVDVART::CFC10SATUR, DRVDVART::CFC113SATUR,
      DRVDVART::CH4SATUR, DRVDVART::OXYSATUR, DRVDVART::CFC11PPRESS, DRVDVART::CFC12PPRESS, DRVDVART::CFC10PPRESS,
      DRVDVART::CFC113PPRESS, DRVDVART::CH4PPRESS, DRVDVART::SF6PPRESS, DRVDVART::SF6SATUR}},
    {"Physical Properties (TEOS-10)",
     true,
     {DRVDVART::TEOS_ABSSAL,
      DRVDVART::TEOS_BRINEABSSAL,
      DRVDVART::TEOS_ADIABATICLAPSERATE,
      DRVDVART::BVFREQU,
      DRVDVART::TEOS_CABBELINGCOEFF,
      DRVDVART::TEOS_CONDFROMPSAL,
      DRVDVART::TEOS_CONSTEMP,
      DRVDVART::TEOS_DEPTH,
      DRVDVART::TEOS_DYNAMICENTHALPY,
      DRVDVART::DYNHEIGHT,
      DRVDVART::TEOS_TFREEZING,
      DRVDVART::TEOS_INSITUDENSITY,
      DRVDVART::TEOS_INSITUTEMPFROMCT,
      DRVDVART::TEOS_ISENTROPICCOMPRESS,
      DRVDVART::TEOS_EVAPENTHALPY,
      DRVDVART::TEOS_MELTINGENTHALPY,
      DRVDVART::GAMMA_N,
      DRVDVART::TEOS_POTDENSITY,
      DRVDVART::TEOS_POTTEMP,
      DRVDVART::POTVORTICITY,
      DRVDVART::TEOS_PSALFROMABSSAL,
      DRVDVART::TEOS_PSALFROMCOND,
      DRVDVART::TEOS_PRESAL,
      DRVDVART::TEOS_PRESSURE,
      DRVDVART::TEOS_REFSAL,
      DRVDVART::TEOS_CONTRACTIONCOEFF,
      DRVDVART::TEOS_SOUNDVEL,
      DRVDVART::TEOS_SPECIFICENTHALPY,
      DRVDVART::TEOS_ENTROPY,
      DRVDVART::TEOS_SPECIFICHEAT,
      DRVDVART::TEOS_INTERNALENERGY,
      DRVDVART::TEOS_SPECIFICVOLANOM,
      DRVDVART::TEOS_SPICINESS0,
      DRVDVART::TEOS_SPICINESS1,
      DRVDVART::TEOS_SPICINESS2,
      DRVDVART::TEOS_STABILITYRATIO,
      DRVDVART::TEOS_EXPANSIONCOEFF,
      DRVDVART::TEOS_THERMOBARICCOEFF,
      DRVDVART::TEOS_TURNERANGLE}},
    {"Physical Properties (EOS80)",
     true,
     {DRVDVART::DEPTH, DRVDVART::TFREEZING, DRVDVART::INSITUDENSITY, DRVDVART::INSITUTEMP, DRVDVART::POTDENSITY,
      DRVDVART::POTTEMP, DRVDVART::PRESSURE, DRVDVART::SOUNDVEL, DRVDVART::SPECIFICHEAT, DRVDVART::SPECIFICVOLANOM,
      DRVDVART::SPICINESS}},
};

// Name and unit texts that mark a pressure or depth variable, tried in order; case is ignored.
struct VerticalTest
{
    // The key variable whose association is consulted before the texts, and which is set when the
    // texts match.
    KeyVarID role;
    const char* names[2];
    const char* units[2];
};
// A variable passes when its name contains one of the names and its unit one of the units:
// "CTDPRS" in "dbar" passes through "ctdprs" and "db", while "Pressure" in "hPa" fails on the
// unit.
const VerticalTest pressureTest = {KVPressure, {"press", "ctdprs"}, {"db", "decibar"}};
const VerticalTest depthTest = {KVDepth, {"depth", nullptr}, {"m", nullptr}};

// Looks for the parts anywhere in the text, not just for equality. Null parts are skipped, which
// lets a test fill just one of its two places.
bool containsAny(const QString& text, const char* const (&parts)[2])
{
    for (const char* part : parts)
        if (part && text.contains(QLatin1String(part), Qt::CaseInsensitive))
            return true;
    return false;
}

QString toNative(const QString& path)
{
    return path.isEmpty() ? path : QDir::toNativeSeparators(path);
}
} // namespace

RCollection::RCollection(const QString& path, const QString& templateText, RProgress* progress)
    : QELCollection(path, templateText), progressReporter(progress)
{
    // The template text of a netCDF file names the local directory of a remote one.
    if (RFileType(path).isNetCDF())
        setCollection(new PNetCdfCollection(path, templateText));
    // Comes after the storage is settled, because setCollection may just have put another object
    // in place and the flag belongs to that object. The inventory is made in allocMembers instead,
    // as the derived type that collectionInventory() looks for.
    clearOwnInventoryFlag();
}

// Closing has to happen here: once the base destructor runs, the members of this class are gone
// and a call to close() no longer reaches this version. After an explicit close the state is 0 and
// the call does nothing.
RCollection::~RCollection()
{
    close();
}

// Passes on the base's status unchanged. A read-only opening counts as success and gets the
// members too. When the status is good but the Open bit is not set, no members are made yet;
// setFileReader makes them once the storage reports Open.
QEL::Status RCollection::open(QEL::AccessMode mode, const QString& password)
{
    clearOwnInventoryFlag();
    const QEL::Status status = QELCollection::open(mode, password);
    if ((status == QEL::NoErr || status == QEL::CollReadOnly) && (state() & PCollection::Open))
        allocMembers();
    return status;
}

// Saves and frees the members in a fixed order with the storage last. A collection whose state is
// 0 is left alone, so closing twice is harmless.
void RCollection::close()
{
    if (state() == 0)
        return;
    // The set is forgotten, not deleted, as it belongs to whoever passed it to setDerivedVarSet.
    // After reopening it has to be set again before derived variables are found.
    drvdVarSet = nullptr;
    if (coverage) {
        // Unchanged criteria are not written: opening and closing leaves the settings file alone;
        // and only a run that may change the collection writes them.
        if (coverageCriteria(coverage) != coverageRead && currentAccessMode() == QEL::ReadWrite)
            coverage->write();
        delete coverage;
        coverage = nullptr;
    }
    // The pointers are reset after each delete because allocMembers creates only what is null: a
    // stale pointer would survive into the next opening.
    delete workStation;
    workStation = nullptr;
    if (keyVars) {
        keyVars->save();
        delete keyVars;
        keyVars = nullptr;
    }
    // The base closes last, since the access mode asked above and the members freed above refer to
    // the open collection.
    QELCollection::close();
}

// Creates each member only if it is missing, so that it can be called from open and again from
// setFileReader without losing or leaking anything.
void RCollection::allocMembers()
{
    // A second opening without closing keeps the members it has.
    if (collection() && !collectionInventory()) {
        auto* inventory = new RCollectionInventory(this);
        // The inventory is attached before it is loaded, so collectionInventory() already finds it
        // while load runs. Unlike the other members it is handed to the storage, and close() does
        // not delete it.
        collection()->setCollectionInventory(inventory);
        inventory->load(progressReporter);
    }
    if (!coverage) {
        coverage = new RCoverageChecker(this);
        // A snapshot of the criteria as they stand right after construction; close() compares
        // against it to tell whether anything has to be written.
        coverageRead = coverageCriteria(coverage);
    }
    if (!workStation)
        workStation = new RStation(this, dfltStationCapacity);
    if (!keyVars)
        keyVars = new RKeyVarInfo(settingsFilePath(), dataVarCount());
}

// Moves the importer's current engine into the storage. On failure nothing is released, so the
// importer still owns its engine; the release must therefore stay behind the successful
// setFileReader, or the engine would have two owners.
bool RCollection::setImporter(NetCdfEngineSource* importer)
{
    if (!importer)
        return false;
    NetCdfEngine* engine = importer->currentNetCdfEngine();
    if (!engine || !setFileReader(engine, importer->currentEngineDefinition()))
        return false;
    // The storage owns the engine from now on; the importer lives on beside the collection.
    importer->releaseNetCdfEngine();
    return true;
}

// Works for a netCDF storage only and returns false for the others. Taking the reader can bring
// the storage to the Open state, and then the members that open() could not create are made here.
bool RCollection::setFileReader(NetCdfEngine* reader, QELCollectionInfo* definition)
{
    PNetCdfCollection* storage = netCdfStorage();
    if (!storage || !storage->setFileReader(reader, definition))
        return false;
    if (state() & PCollection::Open)
        allocMembers();
    return true;
}

// Packs the five criteria into one vector so that close() can compare them in a single step. The
// two integers fit into a double exactly, so the conversion cannot hide or invent a change.
QVector<double> RCollection::coverageCriteria(const RCoverageChecker* checker)
{
    int minVals = 0;
    int minPerc = 0;
    double gapAtMin = 0;
    double gapSlope = 0;
    double gapUpperLimit = 0;
    checker->vals(minVals, minPerc, gapAtMin, gapSlope, gapUpperLimit);
    return {double(minVals), double(minPerc), gapAtMin, gapSlope, gapUpperLimit};
}

// The cast gives null for a null storage as well as for one of another type, so callers need a
// single test.
PNetCdfCollection* RCollection::netCdfStorage() const
{
    return dynamic_cast<PNetCdfCollection*>(collection());
}

void RCollection::clearOwnInventoryFlag()
{
    if (collection())
        collection()->createInventoryOnOpen = false;
}

// Keeps the pointer without taking ownership: the set must outlive its use here, until close() or
// the next call. Null is allowed and leaves the collection with its stored variables alone.
void RCollection::setDerivedVarSet(RDrvdVarSet* set)
{
    drvdVarSet = set;
}

NetCdfEngine* RCollection::ncFileReader() const
{
    return collection() ? collection()->netCdfFileReader() : nullptr;
}

// The type of the storage decides before the chosen format does, so a netCDF collection reports
// NETCDF whatever chosenFormat() says.
CollectionFormat RCollection::format() const
{
    if (netCdfStorage())
        return NETCDF;
    return static_cast<CollectionFormat>(chosenFormat());
}

QString RCollection::formatAsString() const
{
    return PCollection::formatAsString(format());
}

QString RCollection::baseDirectory(CollectionFormat format, const QString& dir, const QString& name)
{
    return PCollection::baseDirectory(format, dir, name);
}

namespace {
// The data directory's subdirectory of a QELCF5, QELCF6 or netCDF collection; the collection
// file's directory for the generic format.
QString subDir(const RCollection& coll, const char* sub)
{
    // The sub argument counts only for the three formats with a data directory. For the others
    // misc, gobjects and patches all mean the collection file's own directory, so file names must
    // not clash there.
    switch (coll.format()) {
    case QELCF5:
    case QELCF6:
    case NETCDF:
        return coll.baseDir().isEmpty() ? QString() : coll.baseDir() + QLatin1String(sub);
    default:
        return coll.rootDir();
    }
}
} // namespace

QString RCollection::miscDir() const
{
    return subDir(*this, "misc/");
}

QString RCollection::gObjectsDir() const
{
    return subDir(*this, "gobjects/");
}

QString RCollection::patchesDir() const
{
    return subDir(*this, "patches/");
}

QString RCollection::viewsDir() const
{
    return collection() ? collection()->viewsDir() : QString();
}

// Narrower than miscDir(): a netCDF collection has a misc directory, but gets an empty path here.
QString RCollection::commentsDir() const
{
    const CollectionFormat f = format();
    return f == QELCF5 || f == QELCF6 ? miscDir() + QLatin1String(commentsSubDir) : QString();
}

QString RCollection::cruiseReportDir() const
{
    const CollectionFormat f = format();
    return f == QELCF5 || f == QELCF6 ? miscDir() + QLatin1String(cruiseReportSubDir) : QString();
}

QString RCollection::commentsSubDirName()
{
    return QLatin1String(commentsSubDir);
}

QString RCollection::cruiseReportSubDirName()
{
    return QLatin1String(cruiseReportSubDir);
}

QString RCollection::infoFilePath() const
{
    return collection() ? toNative(collection()->infoFilePath()) : QString();
}

QString RCollection::logFilePath() const
{
    return collection() ? toNative(collection()->logFilePath()) : QString();
}

QStringList RCollection::savedViews() const
{
    const QString dir = viewsDir();
    // QDir takes an empty path as the current directory, so without this test the views of the
    // working directory would be listed.
    if (dir.isEmpty())
        return QStringList();
    // Gives bare file names without their directory and in no particular order; a caller that
    // shows them has to sort.
    return QDir(dir).entryList({QStringLiteral("*.xview"), QStringLiteral("*.cfg")}, QDir::NoFilter, QDir::Unsorted);
}

// Stored variables win: the derived set is asked only for an id that the base does not know.
// Derived variables can therefore be used by id like stored ones wherever this lookup is used.
QELVariable* RCollection::dataVar(int id) const
{
    if (QELVariable* stored = QELCollection::dataVar(id))
        return stored;
    return drvdVarSet ? drvdVarSet->var(id) : nullptr;
}

// Stored ids come first and derived ones follow, the same order as in dataVarPtrList, whose labels
// and pointers are used alongside. Without a derived set the second flag has no effect.
QList<int> RCollection::dataVarIdList(bool stored, bool derived) const
{
    QList<int> ids;
    if (stored)
        ids = QELCollection::dataVarIdList();
    if (derived && drvdVarSet)
        ids.append(drvdVarSet->varIdList());
    return ids;
}

QELVarPtrList RCollection::dataVarPtrList(bool stored, bool derived) const
{
    QELVarPtrList vars;
    if (stored)
        vars = QELCollection::dataVarPtrList();
    if (derived && drvdVarSet)
        for (RDrvdVariable* v : drvdVarSet->varPtrList())
            vars.append(v);
    return vars;
}

namespace {
QStringList labelsOf(const QList<QELVariable*>& vars, bool clean, bool numbered)
{
    QStringList labels;
    labels.reserve(vars.size());
    for (const QELVariable* v : vars) {
        QString label = toQString(v->fullLabel(false, numbered));
        if (clean)
            cleanString(label);
        labels.append(label);
    }
    return labels;
}
} // namespace

QStringList RCollection::dataVarLabels(bool stored, bool derived, bool clean, bool numbered) const
{
    return labelsOf(dataVarPtrList(stored, derived), clean, numbered);
}

// Ids without a variable are skipped, so the labels can be fewer than the ids and then no longer
// match them by position.
QStringList RCollection::metaVarLabels(const QList<int>& ids, bool clean, bool numbered) const
{
    QList<QELVariable*> vars;
    for (int id : ids)
        if (QELVariable* v = metaVar(id))
            vars.append(v);
    return labelsOf(vars, clean, numbered);
}

int RCollection::totalDataVarCount() const
{
    return dataVarCount() + (drvdVarSet ? drvdVarSet->size() : 0);
}

QELVarPtrList RCollection::clonedDataVars() const
{
    return QELCollection::dataVarPtrList().clone();
}

QELVariable* RCollection::varFromIdentifier(RVarIdentifier v) const
{
    switch (v.kind) {
    case RVarIdentifier::DataVar:
        return dataVar(v.id);
    case RVarIdentifier::MetaVar:
        return metaVar(v.id);
    default:
        return nullptr;
    }
}

// The comparison is exact, including case, and the first match wins.
QELVariable* RCollection::metaVarFromName(const QString& name) const
{
    for (QELVariable* v : metaVarPtrList())
        if (v->nameLabel(false) == name)
            return v;
    return nullptr;
}

QELCollectionInfo RCollection::collectionInfo() const
{
    return collection()->collectionInfo();
}

QELVarPtrList RCollection::dataVariablesFrom(const QString& path)
{
    QELVarPtrList vars;
    if (!QFileInfo(path).isFile())
        return vars;
    RConfig config(path, nullptr, QStringLiteral("General"));
    // The default of -1 tells a missing count from a count of 0; both lead to an empty list.
    const int n = config.getIntEntry(QStringLiteral("NumberOfVariables"), -1);
    if (n < 0)
        return vars;
    config.setGroup(QStringLiteral("Variables"));
    // Entries are keyed by a number from 1, padded to four digits: the seventh variable is "0007".
    // Each number up to n yields a variable, even when its entry is empty, so positions in the
    // list keep matching the numbers in the file.
    for (int i = 1; i <= n; ++i) {
        const QStringList fields
            = config.getNonEmptyEntry(QStringLiteral("%1").arg(i, 4, 10, QLatin1Char('0'))).split(QLatin1Char(';'));
        // Fields read by position; an entry with fewer fields gets empty ones. Unknown names are
        // kept as values the enumerations can hold: -1 (BASIC) for the role, UNKNOWN for the value
        // type and the QEL scheme, which a variable falls back to anyway.
        const QString comment = fields.mid(8).join(QLatin1Char(';'));
        auto* v = new QELVariable(fields.value(0), fields.value(1), QEL::enumValue(fields.value(7), V::BASIC),
                                  fields.value(4).trimmed().toInt(), QEL::enumValue(fields.value(2), V::UNKNOWN),
                                  fields.value(3).trimmed().toInt(),
                                  QEL::enumValue(fields.value(6), QELQualityFlagSet::QEL));
        // The file counts error variables from 1 and the program from 0: "3" becomes 2. An empty
        // or missing field reads as 0 and becomes -1.
        v->setErrorVarID(fields.value(5).trimmed().toInt() - 1);
        // The comment is the last field and may itself contain semicolons. The split cuts it up,
        // so everything from the ninth field on is joined again: "a;b" comes back whole.
        v->setComment(comment);
        vars.append(v);
    }
    return vars;
}

// The order matters: the overload below turns positions in this list into variable ids.
QELVarPtrList RCollection::qelcf6StandardMetaVars()
{
    QELVarPtrList vars = RMetaVarInfoSet::mandatoryMetaVars(QELCF6);
    vars.append(RMetaVarInfoSet::bottomDepthVar());
    vars.append(RMetaVarInfoSet::primaryVarMinMaxVars());
    return vars;
}

// Ids count from 0 within the standard list, not from the end of out: appended to a list that
// already holds three variables, the first new one still gets id 0. The new variables are not
// freed here and pass to the caller.
void RCollection::qelcf6StandardMetaVars(QList<QELVariable*>* out)
{
    if (!out)
        return;
    const QELVarPtrList vars = qelcf6StandardMetaVars();
    for (int i = 0; i < vars.size(); ++i) {
        vars.at(i)->setVarID(i);
        out->append(vars.at(i));
    }
}

int RCollection::appendDerivedVar(RDrvdVariable* var, int id)
{
    if (drvdVarSet)
        return drvdVarSet->appendVar(var, id);
    // The variable was handed over; nobody else would free it.
    delete var;
    return -1;
}

RDrvdVariable* RCollection::appendRelativeTimeVariable(int year, int month, int day, int unit)
{
    return drvdVarSet ? drvdVarSet->appendRelativeTimeVariable(this, year, month, day, unit) : nullptr;
}

// An id of -1 clears the whole set; other ids delete through deleteVar.
int RCollection::deleteDerivedVar(int id)
{
    if (!drvdVarSet)
        return 0;
    return id == -1 ? drvdVarSet->clear(false) : drvdVarSet->deleteVar(id);
}

// An empty list means all derived variables, not none. A caller that computes the list must check
// for empty first if it wants nothing deleted.
int RCollection::deleteDerivedVars(QList<int> ids)
{
    if (!drvdVarSet)
        return 0;
    return ids.isEmpty() ? drvdVarSet->clear(false) : drvdVarSet->deleteVarsDependingOn(ids);
}

void RCollection::getChildDerivedVarIDs(QList<int> ids, QList<int>& children)
{
    if (drvdVarSet)
        drvdVarSet->getChildVarIDs(ids, children);
}

RDrvdVariable* RCollection::derivedVar(int id) const
{
    return drvdVarSet ? drvdVarSet->var(id) : nullptr;
}

RDrvdVariable* RCollection::derivedVar(DRVDVART::VarType kind, QVector<int>* inputIds) const
{
    return drvdVarSet ? drvdVarSet->var(drvdVarSet->varIdByType(kind, inputIds)) : nullptr;
}

// Searches by kind alone, with no input ids to narrow it; the derivedVar overload above can pass
// them.
int RCollection::derivedVarId(DRVDVART::VarType kind) const
{
    return drvdVarSet ? drvdVarSet->varIdByType(kind, nullptr) : QEL::missINT32;
}

QList<RDrvdVariable*> RCollection::derivedVarPtrList() const
{
    return drvdVarSet ? drvdVarSet->varPtrList() : QList<RDrvdVariable*>();
}

QMap<QString, QList<DRVDVART::VarType>> RCollection::derivedVarGroups() const
{
    QMap<QString, QList<D>> groups;
    DataField field = GeneralField;
    DataType type = GeneralType;
    generalProperties(field, type);
    // Relies on the enumeration's order: fields outside GeneralField to Sediment get no groups at
    // all, not even the general ones.
    if (field < GeneralField || field > Sediment)
        return groups;
    for (const DerivedGroup& group : derivedGroups) {
        // General and ocean collections get all eight groups; the other accepted fields get the
        // four that are not restricted.
        if (group.generalAndOceanOnly && field != GeneralField && field != Ocean)
            continue;
        groups.insert(QLatin1String(group.name), QList<D>(group.kinds));
    }
    return groups;
}

// A netCDF storage makes its own choice of stored variables, while for other storages the numeric
// ones are taken. Derived ids are appended in both cases without a test for numeric values.
QList<int> RCollection::isovarDisplayVarIDList() const
{
    QList<int> ids;
    if (const PNetCdfCollection* storage = netCdfStorage()) {
        ids = storage->isovarDisplayVarIDList();
    } else {
        for (const QELVariable* v : QELCollection::dataVarPtrList())
            if (v->isNumeric())
                ids.append(v->varID());
    }
    if (drvdVarSet)
        ids.append(drvdVarSet->varIdList());
    return ids;
}

namespace {
// Counts how often each non-empty text occurs: "a", "b", "a" gives a 2 and b 1. The read argument
// fills the station and texts hands its texts to the callback, so the same loop serves samples and
// metadata. One station is reused throughout. With null stationIds all stations are scanned and
// count is ignored.
template<typename Read, typename Text>
QMap<QString, int> distinctTexts(RCollection* coll, const int* stationIds, int count, Read read, Text texts)
{
    QMap<QString, int> found;
    RStation station(coll, textScanCapacity);
    const int n = stationIds ? count : coll->stationCount();
    for (int i = 0; i < n; ++i) {
        // A station that cannot be read contributes what the station then holds.
        read(station, stationIds ? stationIds[i] : i);
        texts(station, [&found](const QString& text) {
            if (!text.isEmpty())
                ++found[text];
        });
    }
    return found;
}

bool isTextVar(const QELVariable* v)
{
    return v && (v->valueType() == V::TEXT || v->valueType() == V::INDEXED_TEXT);
}
} // namespace

// Counts samples, not stations: a station with five samples of the same text adds 5. The variable
// may be derived, as dataVar() finds those too. Variables that are not text give an empty map
// without reading a station.
QMap<QString, int> RCollection::dataVarStringValues(int varId, const int* stationIds, int count)
{
    const QELVariable* v = dataVar(varId);
    if (!isTextVar(v))
        return {};
    return distinctTexts(
        this, stationIds, count, [](RStation& s, int id) { s.readData(id); },
        [v](RStation& s, const auto& add) {
            const int n = s.sampleCount();
            for (int k = 0; k < n; ++k)
                add(s.stringValue(v, k, nullptr, -1, false));
        });
}

// Reads just the metadata and adds at most one text per station, so the numbers are counts of
// stations.
QMap<QString, int> RCollection::metaVarStringValues(int metaIndex, const int* stationIds, int count)
{
    const QELVariable* v = metaVar(metaIndex);
    if (!isTextVar(v))
        return {};
    return distinctTexts(
        this, stationIds, count, [](RStation& s, int id) { s.readMetaData(id); },
        [v](RStation& s, const auto& add) { add(s.metaStringValue(v, nullptr, -1)); });
}

// Has two sources: a true subset is counted by reading each station's metadata, and the whole
// collection is answered from the inventory without reading any. The result covers stored
// variables only, by index.
QVector<int> RCollection::dataCounts(int& totalSamples, const int* stationIds, int count)
{
    const int n = dataVarCount();
    QVector<int> counts(n, 0);
    // A list as long as the collection is taken for the whole collection, which requires its ids
    // to be distinct. With 500 stations, a list of 499 is scanned and one of 500 is answered by
    // the inventory.
    if (stationIds && count != stationCount()) {
        totalSamples = 0;
        RStation station(this, countScanCapacity);
        const QELVarPtrList vars = QELCollection::dataVarPtrList();
        for (int i = 0; i < count; ++i) {
            // A station that cannot be read is left out of both the total and the counts, so the
            // two stay consistent with each other.
            if (station.readMetaData(stationIds[i]) != QEL::NoErr)
                continue;
            totalSamples += station.sampleCount();
            for (int k = 0; k < n; ++k)
                counts[k] += station.dataCount(vars.at(k));
        }
        return counts;
    }
    const RCollectionInventory* inventory = collectionInventory();
    // Without a loaded inventory the result is all zeros, which a caller cannot tell from a
    // collection without data.
    if (!inventory || !inventory->isLoaded()) {
        totalSamples = 0;
        return counts;
    }
    totalSamples = inventory->sampleCount(-1);
    for (int k = 0; k < n; ++k)
        counts[k] = inventory->dataCount(k);
    return counts;
}

// Stops at the first valid station with data, so the cost depends on where that station stands in
// the list. It reads into workStation, whose previous contents are lost although the method is
// const.
bool RCollection::hasVarData(int varId, const RValidStatSet* valid) const
{
    const QELVariable* v = dataVar(varId);
    if (!valid || !v || !workStation)
        return false;
    // The inventory answers -1 for derived variables, which does not end the search.
    if (const RCollectionInventory* inventory = collectionInventory())
        if (inventory->dataCount(varId) == 0)
            return false;
    const int n = valid->size();
    for (int i = 0; i < n; ++i) {
        if (workStation->readMetaData(valid->stationId(i)) == QEL::NoErr && workStation->dataCount(v) > 0)
            return true;
    }
    return false;
}

bool RCollection::hasGoodCoverage(RStation* station, int varId, double from, double to)
{
    return station && coverage && coverage->hasGoodCoverage(station, varId, from, to);
}

uint32_t RCollection::insertStringPoolString(const QString& text)
{
    return collection() ? collection()->insertStringPoolString(text) : QEL::missUINT32;
}

QString RCollection::stringPoolString(unsigned int index) const
{
    return collection() ? collection()->stringPoolString(index) : QString();
}

uint32_t RCollection::stringPoolStringIndex(const QString& text) const
{
    return collection() ? collection()->stringPoolStringIndex(text) : QEL::missUINT32;
}

// Only QELCF6 collections accept the change. The result tells that the call was passed to the
// storage, not how it ended there.
bool RCollection::updateStringPoolString(unsigned int index, const QString& text)
{
    if (!collection() || format() != QELCF6)
        return false;
    collection()->updateStringPoolString(index, text);
    return true;
}

void RCollection::setPoolLogging(bool on)
{
    if (collection())
        collection()->setPoolLogging(on);
}

bool RCollection::hasUnsavedPools() const
{
    return collection() && collection()->hasUnsavedPools();
}

uint32_t RCollection::nextAccessionNumber()
{
    return collection() ? collection()->nextAccessionNumber() : QEL::missUINT32;
}

RCollectionInventory* RCollection::collectionInventory() const
{
    // Station tests ask for it per station: the exact type is told apart at the cost of a
    // comparison, and only another type pays for the search of the cast.
    QELCollectionInventory* inventory = QELCollection::collectionInventory();
    // The null test has to come first, as typeid on a dereferenced null pointer throws. The static
    // cast is correct because the types are then known to be equal.
    if (inventory && typeid(*inventory) == typeid(RCollectionInventory))
        return static_cast<RCollectionInventory*>(inventory);
    return dynamic_cast<RCollectionInventory*>(inventory);
}

// Loads the inventory, creating it if there is none, and returns what load returns, or 0 without a
// storage.
int RCollection::loadCollectionInventory(bool force, bool requireUpToDate)
{
    if (!collection())
        return 0;
    RCollectionInventory* inventory = collectionInventory();
    if (!inventory) {
        inventory = new RCollectionInventory(this);
        collection()->setCollectionInventory(inventory);
    }
    // Any one reason is enough to discard the old state: the caller's force, an invalid file, or
    // an outdated file when the caller insists on a current one. With requireUpToDate false an
    // outdated but valid file is kept. Memory and file go together, so that load cannot pick up
    // the discarded file again.
    if (force || !inventory->isFileValid() || (requireUpToDate && !inventory->isFileUptoDate())) {
        inventory->clear();
        QFile::remove(inventoryFilePath());
    }
    return inventory->load(progressReporter);
}

// Removes the file as well as the contents in memory; otherwise the next load could bring the old
// counts back. Nothing is reloaded here.
void RCollection::invalidateCollectionInventory()
{
    if (RCollectionInventory* inventory = collectionInventory()) {
        inventory->clear();
        QFile::remove(inventoryFilePath());
    }
}

void RCollection::finishImport(const QStringList& messages, const QString& user)
{
    // An import without messages counts as nothing done: neither the storage nor the inventory is
    // touched.
    if (messages.isEmpty() || !collection())
        return;
    collection()->finishImport(messages, user);
    // The stations have changed, so the inventory is rebuilt in any case; with force set the
    // second argument makes no difference.
    loadCollectionInventory(true, true);
}

void RCollection::setStationCount(int n)
{
    if (collection())
        collection()->setStationCount(n);
}

bool RCollection::cutBackAppended(int count, unsigned historyLength)
{
    if (!collection())
        return false;
    const bool written = collection()->cutBackAppended(count, historyLength) == QEL::NoErr;
    // Runs even when the cut failed, so that the inventory is built from what the storage holds
    // now. The result speaks of the cut alone.
    loadCollectionInventory(true, false);
    return written;
}

unsigned RCollection::historyLength() const
{
    return collection() ? collection()->historyLength() : 0;
}

// Goes from the cheapest and surest answer to the last resort: existing associations, then the
// primary variable's texts, then a question through ask. Pressure comes before depth at each
// stage. When nothing is found, isDepth keeps the caller's value and means nothing, so the
// returned id must be checked first.
int RCollection::identifyPressureOrDepth(bool& isDepth, const IdentifyCallback& ask) const
{
    if (!keyVars)
        return QEL::missINT32;
    // An empty callback keeps the first two lookups silent; passing ask already here would
    // question the user even when the primary variable settles the matter.
    const IdentifyCallback nobody;
    int id = keyVars->varID(KVPressure, nobody);
    if (id != QEL::missINT32) {
        isDepth = false;
        return id;
    }
    id = keyVars->varID(KVDepth, nobody);
    if (id != QEL::missINT32) {
        isDepth = true;
        return id;
    }
    const int primary = primaryVarID();
    if (isPressureVariable(primary)) {
        isDepth = false;
        return primary;
    }
    if (isDepthVariable(primary)) {
        isDepth = true;
        return primary;
    }
    if (!ask)
        return QEL::missINT32;
    id = keyVars->varID(KVPressure, ask);
    if (id != QEL::missINT32) {
        isDepth = false;
        return id;
    }
    id = keyVars->varID(KVDepth, ask);
    if (id != QEL::missINT32)
        isDepth = true;
    return id;
}

bool RCollection::isPressureVariable(int id) const
{
    return isVerticalVariable(id, false);
}

bool RCollection::isDepthVariable(int id) const
{
    return isVerticalVariable(id, true);
}

// Answers from the association if there is one and otherwise from the variable's name and unit,
// and a match is recorded. The test is therefore not free of side effects despite being const.
bool RCollection::isVerticalVariable(int id, bool depth) const
{
    if (!keyVars)
        return false;
    const VerticalTest& test = depth ? depthTest : pressureTest;
    // An association decides alone, also one declaring that the collection has no such variable.
    const int associated = keyVars->varID(test.role, IdentifyCallback());
    if (associated != QEL::missINT32)
        return associated == id;
    int declared = QEL::missINT32;
    if (keyVars->isIdentified(RKeyVarInfo::label(test.role), declared))
        return false;

    const QELVariable* v = dataVar(id);
    if (!v || !containsAny(v->nameLabel(false), test.names) || !containsAny(v->unitLabel(false), test.units))
        return false;
    // From now on the association decides: once id 3 has matched, a later call with id 7 returns
    // false even if its name and unit would match as well. The order in which ids are tried thus
    // matters, and close() saves the choice with the other associations.
    keyVars->setVarID(test.role, id);
    return true;
}

// All conditions must hold: a primary variable, both metadata variables, and both markers in the
// primary variable's comment, in either order.
bool RCollection::isSdnCollection() const
{
    const QELVariable* primary = primaryVar();
    if (!primary || !metaVar(V::METALOCALCDIID) || !metaVar(V::METAEDMOCODE))
        return false;
    const QString comment = primary->commentLabel();
    return comment.contains(QLatin1String("SDN:P01::")) && comment.contains(QLatin1String("SDN:P06::"));
}

double RCollection::primaryVarGridStepFactor() const
{
    static const double factors[] = {1.0, 1.04};
    DataField field = GeneralField;
    DataType type = GeneralType;
    generalProperties(field, type);
    // Only ocean profiles get 1.04; other types of ocean data and profiles from other fields get
    // 1.0.
    return factors[field == Ocean && type == Profiles ? 1 : 0];
}
