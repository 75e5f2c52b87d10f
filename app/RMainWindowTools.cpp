// The rows of the analysis tools, graphics-object files, animations, window commands, the current
// station and sample, the station editors and the view tabs, and the patch the point tool defines.

#include "app/RMainWindowCommands.h"

#include "app/RCanvas.h"
#include "app/RMainWindow.h"

#include "collops/RCollection.h"
#include "collops/RStation.h"
#include "datawindows/RAnimation.h"
#include "datawindows/RDataWindow.h"
#include "derived/RIsoVariable.h"
#include "derived/RPatch.h"
#include "manager/RCollectionManager.h"
#include "maps/RGeographicMap.h"
#include "maps/RMapWindow.h"
#include "ui/RPointGetter.h"
#include "ui/RStandardDialogs.h"
#include "util/AppStatus.h"
#include "util/Calendar.h"
#include "util/FilePaths.h"
#include "util/RConfig.h"
#include "util/RDateTime.h"
#include "util/RProgress.h"
#include "views/RView.h"
#include "views/RViewDoc.h"

#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLocale>
#include <QTabBar>

#include <memory>

namespace {

constexpr int info = RMainWindowServices::Information;

// Gives the fewest digits that still read back as the same double, so 0.1 appears as 0.1 and not
// as a long binary expansion.
QString shortest(double value)
{
    return QString::number(value, 'g', QLocale::FloatingPointShortest);
}

// Resolves the current window id through the view and gives null without a view. Callers test the
// result, since no data window need be current.
RDataWindow* dataWindowW(RMainWindow& w, RView* view)
{
    return view ? view->dataWindow(currentWindowId(w)) : nullptr;
}

// Points into the view's map window instead of copying, so the pointer is good only while that map
// window exists. It is null when there is no view or no map window, and that null is passed on as
// it is to the searches below.
RValidStatSet* validStations(RView* view)
{
    return view && view->mapWin ? &view->mapWin->validStations : nullptr;
}

// The station as it was before an edit, which the collection manager compares with the new one.
std::unique_ptr<RStation> stationCopy(RCollection* collection, int stationId)
{
    // A separate object is filled from the collection by id, so later changes to the collection's
    // own current station do not reach it. It must therefore be made before the edit is stored.
    auto copy = std::make_unique<RStation>(collection, 10000);
    copy->readData(stationId);
    return copy;
}

// Holds the collection's exclusive write lock while an edit runs; released on every path.
class WriteLock
{
public:
    // The result of the lock request is kept in held, because constructing the object does not
    // mean the lock was obtained. Callers have to ask isHeld, here through takeWriteLock, before
    // they write.
    explicit WriteLock(RCollection* collection) : collection(collection), held(collection->setAccessLock(true)) { }
    ~WriteLock()
    {
        // A failed attempt must not unlock: the lock then belongs to somebody else, and releasing
        // it here would take it from them.
        if (held)
            collection->setAccessLock(false);
    }
    // A copy would release the same lock a second time when it is destroyed, so copying is ruled
    // out.
    WriteLock(const WriteLock&) = delete;
    WriteLock& operator=(const WriteLock&) = delete;
    bool isHeld() const { return held; }

private:
    // Not owned; the collection must outlive the lock object, because the destructor calls it.
    RCollection* collection;
    bool held;
};

// The lock of another run keeps the collection's files from being written.
bool takeWriteLock(RMainWindow& w, WriteLock& lock)
{
    if (lock.isHeld())
        return true;
    // The refusal is reported here, so a caller that gets false simply returns.
    w.errorMessageBox(QEL::CollReadOnly, QStringLiteral("Edit Data"), QString());
    return false;
}

// After an accepted results dialog the windows load their data again.
void outlierResults(RMainWindow& w, RCollection* collection, RView* view, const QString& title, const QString& path,
                    int status, const QString& failure, int count, bool editable, bool markModified)
{
    // Status values of 2 and above end the operation, while lower ones carry on to the count. An
    // abort by the user is among the former but brings up no message, since the user already knows
    // of it.
    if (status >= 2) {
        if (status != QEL::UserAbort)
            messageBox(&w, title, RMainWindowServices::errorMsgFromStatus(QEL::Status(status), path), failure,
                       RMainWindowServices::Warning);
        return;
    }
    if (count == 0) {
        w.showMessageBox(title, QStringLiteral("No outliers found!"), QString(), info);
        return;
    }
    bool viewList = true;
    bool edit = false;
    // Declining this dialog leaves everything as it was: no list is opened, nothing is processed
    // and no window reloads.
    if (!w.outlierResultsDlg(QStringLiteral("%1 outlier(s) found.").arg(count), &viewList, &edit, editable))
        return;
    if (viewList)
        w.spawnViewer(path, false);
    // editable is tested again here, so an edit answer has no effect on data that may not be
    // changed, whatever the dialog left in the flag.
    if (edit && editable) {
        // Noted before the outliers are processed, so that the view can be put back on the same
        // station and sample afterwards.
        const int station = view->currentStation;
        const int sample = view->currentSample;
        // Called by the collection while it works through the listed outliers. It hands the fields
        // of the record to the dialog, and the answers travel back through the reference
        // parameters action, applyTo and flag.
        const RCollection::OutlierCallback ask
            = [&w](RCollection::outlier& o, const QELQualityFlagSet* flags, QEL::ProcessOutlsAction& action,
                   QEL::ProcessActionApplyTo& applyTo, char& flag) {
                  return w.processOutlsAction(o.stationId, o.sampleIndex, o.value, o.flag, o.identifier, flags, action,
                                              applyTo, flag);
              };
        const int processed = collection->processOutliers(path, ask);
        w.errorMessageBox(QEL::Status(processed), QStringLiteral("Processing outliers"), path);
        view->currentChanged(station, sample, true);
    }
    // Reached also when the list was merely viewed or both options were off; accepting the dialog
    // is enough. The reload has to come before the canvas is drawn, or the drawing would show the
    // old data.
    reloadAllWindows(view);
    w.drawCanvas(true, markModified ? QEL::missINT32 : 0);
}

// Runs in stages, each of which can end it: tolerances, output file, search, results dialog,
// processing. The search writes its findings to the file, and the processing step later reads from
// that same path, so the path must stay unchanged between the two.
void findDuplicates(RMainWindow& w)
{
    RCollection* collection = w.currentCollection();
    RView* view = w.currentView();
    if (!collection || !view)
        return;
    QList<int> compareIds;
    QList<int> outputIds;
    double longitude = 0.0;
    double latitude = 0.0;
    double hours = 0.0;
    if (!w.duplicateTolDlg(collection, &compareIds, &outputIds, &longitude, &latitude, &hours))
        return;
    // A proposal that the file dialog may replace; from there on path holds the user's choice.
    QString path = QStringLiteral("duplicates.txt");
    if (!w.getFileNameDlg(QStringLiteral("Duplicate Station Output File"), 3,
                          QStringLiteral("Spreadsheet Files (*.txt)"), collection->miscDir(), path, true, QString()))
        return;
    const QString title = QStringLiteral("Identifying duplicate stations");
    int stations = 0;
    int groups = 0;
    // The valid-station set limits the search to the stations the map window currently holds as
    // valid. The two counts come back by reference: stations for the duplicates, groups for the
    // sets they form.
    const int status = collection->findDuplicates(compareIds, outputIds, hours, longitude, latitude,
                                                  validStations(view), path, stations, groups);
    if (status >= 2) {
        w.errorMessageBox(QEL::Status(status), title, path);
        return;
    }
    if (stations == 0) {
        w.showMessageBox(title, QStringLiteral("No duplicate stations found!"), QString(), info);
        return;
    }
    bool viewList = true;
    bool inspect = false;
    // Only a collection open for writing can have its duplicates merged or deleted.
    const bool writable = collection->currentAccessMode() == QEL::ReadWrite;
    // The address of inspect is passed only for a writable collection; otherwise the dialog gets
    // null and inspect keeps its initial false.
    if (!w.duplicateResultsDlg(
            QStringLiteral("%1 duplicate station(s) in %2 group(s) found.").arg(stations).arg(groups), &viewList,
            writable ? &inspect : nullptr))
        return;
    if (viewList)
        w.spawnViewer(path, false);
    if (inspect && writable) {
        // Asks the user about one group at a time. The chosen action, how far it applies and the
        // number are returned through the references.
        const RCollection::DuplicatesCallback ask
            = [&w](int group, int count, QEL::ProcessDupsAction& action, QEL::ProcessActionApplyTo& applyTo,
                   unsigned int& number) { return w.processDupsAction(group, count, action, applyTo, number); };
        // The group count from the search is handed on together with the file, so both must come
        // from the same run.
        const int processed = collection->processDuplicates(path, groups, ask);
        // On success the view is fetched again instead of reusing the earlier pointer, and it is
        // set to station 0 and sample 0, not to the previous position, as merging or deleting may
        // have changed the stations.
        if (processed >= 2)
            w.errorMessageBox(QEL::Status(processed), QStringLiteral("Processing duplicate stations"), path);
        else if (RView* current = w.currentView())
            current->currentChanged(0, 0, true);
    }
    // The map window is told to select its stations again before the redraw, so the picture
    // reflects the collection as it stands after the processing. This happens after an accepted
    // dialog even if nothing was processed.
    if (RView* current = w.currentView(); current && current->mapWin)
        current->mapWin->setToDo(RMapWindow::SelectStations);
    redraw(w);
}

// Serves both the range check and the spike check: id selects the form of the parameter dialog and
// then the search. What follows the search is shared with fieldOutliers through outlierResults.
void outlierScan(RMainWindow& w, int id)
{
    RCollection* collection = w.currentCollection();
    RView* view = w.currentView();
    if (!collection || !view)
        return;
    const QString title = RProgress::text(RProgress::Task(19));
    int variable = 0;
    int mode = 0;
    double p1 = 0.0;
    double p2 = 0.0;
    double p3 = 0.0;
    double p4 = 0.0;
    if (!w.outlierScanPrmsDlg(collection, id, &variable, &mode, &p1, &p2, &p3, &p4))
        return;
    QString path = QStringLiteral("outliers.lst");
    if (!w.getFileNameDlg(QStringLiteral("Outlier Output File"), 3, QStringLiteral("QEL Listings (*.lst)"),
                          collection->miscDir(), path, true, QString()))
        return;
    int count = 0;
    QString failure;
    // The range check uses the mode and all four parameters. The spike check takes just p3 and p4,
    // so what the dialog leaves in mode, p1 and p2 does not matter there.
    const int status = id == int(CommandId::RangeCheck)
        ? collection->findOutliers(variable, mode, p1, p2, p3, p4, validStations(view), path, count, &failure)
        : collection->findSpikes(variable, p3, p4, validStations(view), path, count, &failure);
    // Derived variables have no stored values to edit, and a shared collection may not be written.
    const bool editable
        = variable >= 0 && variable < collection->dataVarCount() && collection->currentAccessMode() == QEL::ReadWrite;
    // The final false means that a data check does not mark the view as modified; fieldOutliers
    // passes true at this place.
    outlierResults(w, collection, view, title, path, status, failure, count, editable, false);
}

// Lets the current data window search its own field, so there is no parameter dialog and a data
// window is required, unlike in outlierScan.
void fieldOutliers(RMainWindow& w)
{
    RCollection* collection = w.currentCollection();
    RView* view = w.currentView();
    RDataWindow* window = dataWindowW(w, view);
    if (!collection || !window)
        return;
    QString path = QStringLiteral("outliers.lst");
    if (!w.getFileNameDlg(QStringLiteral("Outlier Output File"), 3, QStringLiteral("QEL Listings (*.lst)"),
                          collection->miscDir(), path, true, QString()))
        return;
    int count = 0;
    QString failure;
    const int status = window->findOutliers(validStations(view), path, count, &failure);
    // The outliers are values of the window's Z variable, so that variable decides whether they
    // can be edited. With 12 data variables, ids 0 to 11 qualify and 12 does not.
    const int zId = window->axisVarID(RProjector::Z);
    // As for the range check, a collection open only for reading offers no editing.
    const bool editable
        = zId >= 0 && zId < collection->dataVarCount() && collection->currentAccessMode() == QEL::ReadWrite;
    outlierResults(w, collection, view, RProgress::text(RProgress::Task(19)), path, status, failure, count, editable,
                   true);
}

// Both commands start by asking for another collection, with the dialog opening in the folder of
// the current one. After that they part: inheriting view files hands over to the manager and ends,
// comparing writes a report.
void compareOrInherit(RMainWindow& w, int id)
{
    RCollection* collection = w.currentCollection();
    RCollectionManager* manager = w.collectionManager();
    if (!collection || !manager)
        return;
    QString path;
    if (!w.getFileNameDlg(QStringLiteral("Select other collection..."), 1,
                          QStringLiteral("Collection Files (*.qel *.var)"),
                          QFileInfo(collection->filePath()).path() + QLatin1Char('/'), path, true, QString()))
        return;
    if (id == int(CommandId::InheritViewFiles)) {
        manager->inheritViewFilesFrom(path);
        return;
    }
    // The date and time in the name keep a new report from replacing an earlier one in the same
    // folder.
    const QString report = collection->miscDir()
        + QStringLiteral("data_availability_comparison_%1.csv").arg(currentDateTimeAsFileNamePart());
    QString why;
    if (!manager->compareDataAvailability(path, report, &why)) {
        // The path is shortened to 90 characters for the message; the comparison itself was given
        // the full path.
        const QString text = QStringLiteral("%1\ncannot be compared with the current collection: %2")
                                 .arg(shortPath(path, 90, true), why);
        w.showMessageBox(QStringLiteral("Compare Data Availability"), text, QString(), RMainWindowServices::Warning);
        return;
    }
    w.spawnViewer(report, false);
}

// Starts the point picking and returns at once. The patch is made later in
// RMainWindow::definePatch, which the tool's gotPoints signal calls with the picked coordinates.
void definePatchTool(RMainWindow& w)
{
    RView* view = w.currentView();
    RDataWindow* window = dataWindowW(w, view);
    RCanvas* canvas = w.canvasWidget();
    if (!window || !canvas)
        return;
    // The patch slot takes the arrays over.
    auto* x = new double[20];
    // Both arrays hold 20 points, the same limit that is given to the tool below. Changing one
    // number without the others would let the tool write past the end.
    auto* y = new double[20];
    const bool mapped
        = window->projector && window->projector->projectionType(RProjector::X) == RProjector::GeographicMap;
    // Only a window whose X projection is a geographic map passes its plot rectangle. Otherwise
    // the corners are both (-1, -1), which Qt treats as a rectangle one pixel wide and high, not
    // as an empty one.
    const QRect active = mapped ? window->plotRect : QRect(QPoint(-1, -1), QPoint(-1, -1));
    // Remembered before the tool starts, because the current window may be a different one by the
    // time the points arrive, and the patch takes its axes from this one.
    w.patchWindow = window;
    RPointGetter* tool = RPointGetter::instance(canvas, window, x, y, 20, 0, canvas->displayPixmap(), canvas->painter(),
                                                active, AppStatus::PickingPoints, true, 12, 90);
    QObject::connect(tool, &RPointGetter::gotPoints, &w, &RMainWindow::definePatch);
    const QList<QLabel*> panes = w.statusLabels();
    // QList::value gives null for a pane that does not exist, where indexing with [] would be out
    // of range.
    tool->setNotifier(panes.value(RMainWindow::SBStatus), panes.value(RMainWindow::SBMouse),
                      window->decimalCount(RProjector::X), window->decimalCount(RProjector::Y));
}

void graphicsFile(RMainWindow& w, int id)
{
    RCollection* collection = w.currentCollection();
    RView* view = w.currentView();
    if (!collection || !view)
        return;
    // Ties each command id to the settings key for its last used folder and to its file filter.
    // The rows must stay in the order of their ids, as the row is found by position.
    struct Kind
    {
        int id;
        const char* key;
        const char* filter;
    };
    static const Kind kinds[] = {
        {251, "GObjectDir", "Graphics Object Files (*.gob)"},
        {252, "CdtDir", "CDT Files (*.cdt)"},
        {253, "OGRDir", "Shapefiles (*.shp)"},
    };
    // The first id maps to row 0, so 252 gives 252 - 251 = 1, the CDT row. Ids other than 251 to
    // 253 would read outside the table, so a new file type needs the next id and a row at the end.
    const Kind& kind = kinds[id - 251];
    QString fallback = collection->gObjectsDir();
    // CDT files start from the base folder of the map's own series when there is a geographic map;
    // the other types start from the collection's graphics objects folder.
    if (id == int(CommandId::AddCdtFile) && view->mapWin && view->mapWin->geographicMap())
        fallback = view->mapWin->geographicMap()->series.baseDir;
    std::unique_ptr<RConfig> settings = collectionSettings(collection);
    const QString key = QLatin1String(kind.key);
    const QString dir = settings->getFileEntry(key, fallback);
    QString path;
    if (!w.getFileNameDlg(QStringLiteral("Load Graphics File..."), 0, QLatin1String(kind.filter), dir, path, true,
                          QString()))
        return;
    const int winId = currentWindowId(w);
    bool ok = false;
    // The import of object files returns a count, so a file that yields no objects counts as
    // failed. The other two imports report success directly.
    if (id == int(CommandId::AddGobFile))
        ok = view->importGObjectsFromGobFile(path, winId) > 0;
    else if (id == int(CommandId::AddCdtFile))
        ok = view->importGObjectsFromCdtFile(path, winId);
    else
        ok = view->importGObjectsFromShapeFile(path, winId);
    if (!ok)
        return;
    // Stored after the import has succeeded, so a cancelled dialog or an unusable file does not
    // change the remembered folder.
    settings->setEntry(key, QFileInfo(path).path());
    redrawModified(w);
    w.enableActionCurrGOChanged();
}

void manageGraphicsObjects(RMainWindow& w)
{
    RView* view = w.currentView();
    if (!view)
        return;
    const RCanvas* canvas = w.canvasWidget();
    // Window number -2 stands for no current object. The manager then opens for the current
    // window, otherwise for the window that holds the object.
    const GOIdentifier current = canvas ? canvas->currentGObject() : GOIdentifier(-2, -1, -1);
    const int window = current.windowNumber == -2 ? currentWindowId(w) : current.windowNumber;
    if (!w.gObjectManagerDlg(view, window)) {
        redraw(w);
        return;
    }
    // The undo step is added once the dialog has been accepted, and before the view is redrawn as
    // modified. A declined dialog adds no step and just redraws.
    view->addUndoStep(QStringLiteral("Manage Graphics Objects"));
    redrawModified(w);
    w.enableActionCurrGOChanged();
}

// The animation's values as its set-up dialog leaves them.
struct AnimationValues
{
    // The defaults matter, because each kind of animation sets only some of the values. variableId
    // stays -1 except for a variable range, and axisType stays -1 for that kind alone.
    RAnimation::AnimType kind = RAnimation::TimePeriod;
    int intervalType = 0;
    QString label;
    int variableId = -1;
    int axisType = -1;
    int count = 10;
    double start = 0.0;
    double step = 1.0;
    double width = 1.0;
    int decimals = 2;
    bool adjustRange = false;
    bool adjustColours = false;
};

// Asks for the settings with the dialog that fits the command and fills a from them. False means
// that the user declined, or that an isosurface was asked for in a window that has none; the
// caller then stops before any file is chosen.
bool animationSetup(RMainWindow& w, int id, RCollection* collection, RView* view, int windowId, RDateTime& reference,
                    AnimationValues& a)
{
    RDataWindow* window = view->dataWindow(windowId);
    if (id == int(CommandId::AnimateTime) || id == int(CommandId::AnimateTimeOfYear)) {
        int day = 1;
        int month = 1;
        int year = 2000;
        // The two time animations share one dialog, and this number tells it which of them is
        // being set up.
        const int kind = id == int(CommandId::AnimateTime) ? 1 : 2;
        if (!w.animHeaderTimeDlg(collection, windowId, &day, &month, &year, &a.step, &a.width, &a.count, kind,
                                 &a.intervalType, &a.adjustRange, &a.adjustColours))
            return false;
        a.kind = id == int(CommandId::AnimateTime) ? RAnimation::TimePeriod : RAnimation::TimeOfYear;
        a.label = id == int(CommandId::AnimateTime) ? QStringLiteral("Time") : QStringLiteral("Day of Year");
        a.axisType = id == int(CommandId::AnimateTime) ? 2 : 4;
        // The date from the dialog becomes a single number, so that the frames can advance by
        // adding step: a day number for a time period, a day within the year for a time of year.
        a.start = id == int(CommandId::AnimateTime) ? gregorianDay(year, month, day) : gregorianDayOfYear(year, month, day);
        return true;
    }
    if (id == int(CommandId::AnimateIsosurface)) {
        RIsoVariable* iso = window ? window->isoSurfaceVar() : nullptr;
        if (!iso || !w.animIsoVarDlg(collection, iso, &a.start, &a.step, &a.count, &a.adjustRange, &a.adjustColours))
            return false;
        a.kind = RAnimation::IsoSurface;
        a.intervalType = 0;
        a.label = iso->fullLabel(false);
        // The basic variables (latitude, time, ...) have no data variable to take the axis type from.
        const bool basic = iso->varId() >= 100000 && iso->varId() <= 101001;
        // The reference time is filled in here if the axis type calls for one. The other kinds of
        // animation leave the caller's value as it was.
        a.axisType = window->axisType(basic ? nullptr : collection->dataVar(iso->surfaceVarId()), &reference);
        // This dialog asks for no width, so the step serves for both.
        a.width = a.step;
        a.decimals = iso->decimalCount(0);
        return true;
    }
    // The primary variable is the proposal; the dialog writes the user's choice into the same
    // variable, so it must be read only afterwards.
    int variable = collection->primaryVarID();
    if (!w.animRangeDlg(collection, windowId, &variable, &a.count, &a.start, &a.step, &a.width, &a.intervalType,
                        &a.adjustRange, &a.adjustColours))
        return false;
    QELVariable* var = collection->dataVar(variable);
    a.kind = RAnimation::VariableRange;
    // An id without a data variable gives an empty label and two decimals instead of a null
    // access.
    a.label = var ? var->fullLabel() : QString();
    a.variableId = variable;
    a.decimals = var ? var->decimalCount() : 2;
    return true;
}

void animation(RMainWindow& w, int id)
{
    RCollection* collection = w.currentCollection();
    RView* view = w.currentView();
    if (!collection || !view)
        return;
    const int windowId = currentWindowId(w);
    RDateTime reference(0, 1, 1, 0, 0, 0);
    std::unique_ptr<RConfig> settings = collectionSettings(collection);
    const QString image = settings->getEntry(QStringLiteral("ImageFile"));
    // The dialog opens where the last image was saved, or in the collection's folder if no image
    // has been saved yet.
    const QString dir
        = (image.isEmpty() ? QFileInfo(collection->filePath()).path() : QFileInfo(image).path()) + QLatin1Char('/');
    AnimationValues a;
    if (!animationSetup(w, id, collection, view, windowId, reference, a))
        return;
    // completeBaseName drops just the last suffix, so a view file named Atlantic.v2.abc proposes
    // Atlantic.v2_Animation.gif.
    QString path = QFileInfo(view->filePath).completeBaseName() + QStringLiteral("_Animation.gif");
    if (!w.getFileNameDlg(QStringLiteral("Specify Animation Output File ..."), 3, QStringLiteral("GIF Files (*.gif)"),
                          dir, path, true, QString()))
        return;
    RAnimation anim(a.kind, RAnimation::AnimSubType(a.intervalType), view, w.canvas(), collection, a.label, windowId,
                    a.variableId, a.axisType, reference, a.count, a.start, a.step, a.width, a.decimals, a.adjustRange,
                    a.adjustColours);
    // Zero frames means that no animation was written. The success message and the remembered
    // image path are then both skipped.
    const int frames = w.saveAnimation(anim, a.label, path);
    if (frames == 0)
        return;
    w.showMessageBox(QStringLiteral("Save Animation ..."),
                     QStringLiteral("Animation written to file:\n\n") + shortPath(path, 90, true), QString(), info);
    settings->setEntry(QStringLiteral("ImageFile"), path);
}

void deleteWindow(RMainWindow& w)
{
    RView* view = w.currentView();
    // Id 0 is the map window and a negative id means no window, so neither can be deleted with
    // this command.
    const int id = currentWindowId(w);
    if (!view || id <= 0)
        return;
    // The snapshot has to go while the window still exists; after deleteWindows the pointer could
    // no longer be looked up.
    w.forgetLayoutSnapshot(view->dataWindow(id));
    if (!view->deleteWindows(id))
        return;
    redraw(w);
    w.setLayoutChanged(true);
}

// With a current data window the new one is made from it, for an overlay as well as for a plain
// window. Without one, a station window is made from scratch.
void createWindow(RMainWindow& w, int id)
{
    RCollection* collection = w.currentCollection();
    RView* view = w.currentView();
    RCanvas* canvas = w.canvasWidget();
    if (!collection || !view)
        return;
    // Counted before the new window joins the view. With three windows the offset is 0.75, which
    // gives positions 14.05 and 6.05, so new windows do not lie exactly on top of each other.
    const int n = view->dataWinCount(RDataWindow::AnyScope);
    RDataWindow* parent = dataWindowW(w, view);
    RDataWindow* window = nullptr;
    if (parent) {
        window = new RDataWindow(parent, w.progressReporter(), id == int(CommandId::CreateOverlayWindow), 1.0, 1.0);
    } else {
        // A new station window, moved by a quarter centimetre for every window there is.
        window = new RDataWindow(view, collection, w.progressReporter(), canvas ? canvas->displayPixmap() : nullptr,
                                 RDataWindow::STATION, 12.0, 13.3 + 0.25 * n, 12.0, 5.3 + 0.25 * n, 1, false, -1, true,
                                 QEL::missINT32, false);
    }
    // The view assigns the slot, and the axis dialog and the message below address the window by
    // that number, so this must come first.
    const int slot = view->setDataWin(window, 0);
    // An overlay needs a parent to lie on and a scope other than station. If either is lacking,
    // the window stays as created, without the choice of a Z variable.
    if (id == int(CommandId::CreateOverlayWindow) && parent && window->scope != RDataWindow::STATION) {
        const bool ok = view->setAxisVar(slot, RProjector::Z, QStringLiteral("Z-Axis Variable of Overlay-Window"));
        // A failed set-up does not remove the window; the user is told what to set in the parent.
        // If the variable dialog was declined, neither the set-up nor the message follows.
        if (ok && !window->initOverlayWindow(parent))
            w.showMessageBox(QStringLiteral("Creating Overlay Window"),
                             QStringLiteral("Please create some contour lines for window %1 via "
                                            "Properties>Contours\nor specify an appropriate display style via "
                                            "Properties > Display Style.")
                                 .arg(slot),
                             QString(), info);
    }
    redraw(w);
    w.setLayoutChanged(true);
}

void clipboardCopy(RMainWindow& w)
{
    RView* view = w.currentView();
    if (!view)
        return;
    const int id = currentWindowId(w);
    int count = 0;
    // The map window has id 0 and is not among the data windows, so it is handled first. The count
    // stays 0 if neither exists, and then no message claims that something was copied.
    if (id == 0 && view->mapWin)
        count = view->mapWin->clipboardCopy();
    else if (RDataWindow* window = view->dataWindow(id))
        count = window->clipboardCopy();
    if (count >= 1)
        w.showMessageBox(RProgress::text(RProgress::Task(8)),
                         QStringLiteral("X, Y, Z data of window copied to clipboard."), QString(), info);
}

void redrawWindow(RMainWindow& w)
{
    RView* view = w.currentView();
    if (!view)
        return;
    // The id decides how much is erased: a negative one the whole view, 0 the map window, a
    // positive one that data window. The erasing must precede redraw, which then builds the
    // picture anew.
    const int id = currentWindowId(w);
    if (id < 0)
        view->erase();
    else if (id == 0 && view->mapWin)
        view->mapWin->erase();
    else if (RDataWindow* window = view->dataWindow(id))
        window->erase();
    redraw(w);
}

// Offers the choice by name or by number and moves the view to the chosen station if it is valid.
// If the dialog is declined or the station is not valid, the view is set to its present station
// and sample again.
void selectStation(RMainWindow& w, int command)
{
    RCollection* collection = w.currentCollection();
    RView* view = w.currentView();
    if (!collection || !view)
        return;
    // Starts as the current station, so the dialogs open on it, and is overwritten with the
    // choice.
    int id = view->currentStation;
    RValidStatSet* valid = validStations(view);
    // Without a map window there is no valid set, and then no station is accepted.
    const auto isValid = [valid](int station) { return valid && valid->stationIds.contains(station); };
    if (command == int(CommandId::StationByName)) {
        if (w.statNameSelectDlg(collection, view->mapWin, view->stationFilter, &id) && isValid(id)) {
            // Sample -1 names no particular sample, because the old sample index belongs to the
            // station being left.
            view->currentChanged(id, -1, false);
            redrawModified(w);
            return;
        }
    } else if (w.statNumberSelectDlg(collection, view->stationFilter, &id, command == int(CommandId::StationByAccessionNumber)) && isValid(id)) {
        view->currentChanged(id, -1, false);
        return;
    }
    // Skipped when no station is current, as there is then nothing to return to.
    if (view->currentStation >= 0)
        view->currentChanged(view->currentStation, view->currentSample, true);
    if (command == int(CommandId::StationByName))
        redrawModified(w);
}

void currentSampleById(RMainWindow& w)
{
    RCollection* collection = w.currentCollection();
    RView* view = w.currentView();
    RStation* station = collection ? collection->station() : nullptr;
    if (!view || !station)
        return;
    // Samples are counted from 1 for the user and from 0 in the view: index 4 is shown as 5, and
    // an answer of 3 becomes index 2.
    int value = 0;
    if (!w.getInteger(QStringLiteral("Select Sample by ID"), QStringLiteral("Sample ID:"), view->currentSample + 1, 1,
                      station->sampleCount(), 1, &value))
        return;
    // An unchanged number does nothing, which spares the view a needless update.
    if (value != view->currentSample + 1)
        view->currentChanged(view->currentStation, value - 1, false);
}

// Edits the metadata, or the data on a working copy, and then tells the collection manager what
// changed. The station is copied beforehand, because the manager needs its former state for
// comparison.
void stationEditor(RMainWindow& w, int id)
{
    RCollection* collection = w.currentCollection();
    RView* view = w.currentView();
    RCollectionManager* manager = w.collectionManager();
    if (!collection || !view || !manager || view->currentStation < 0)
        return;
    const int stationId = view->currentStation;
    std::unique_ptr<RStation> before = stationCopy(collection, stationId);
    // The metadata editor gets no working copy and so receives null; this is also why edited is
    // used solely in the data branch at the end.
    std::unique_ptr<RStation> edited = id == int(CommandId::EditMetadata) ? nullptr : stationCopy(collection, stationId);
    // Declared in this scope so that the lock covers the dialog and the manager's response, and is
    // released on each return, including a declined dialog.
    WriteLock lock(collection);
    if (!takeWriteLock(w, lock))
        return;
    if (!w.stationEditorDlg(id, collection, edited.get(), view, stationId))
        return;
    if (id == int(CommandId::EditMetadata))
        manager->respondToMetaDataChange(stationId, before.get());
    else
        manager->respondToDataChange(before.get(), edited->stationID(), -1);
}

void addSample(RMainWindow& w)
{
    // The station to extend is the collection's current one, and the user supplies a value for the
    // primary variable, so both must exist.
    RCollection* collection = w.currentCollection();
    RCollectionManager* manager = w.collectionManager();
    RStation* station = collection ? collection->station() : nullptr;
    QELVariable* primary = collection ? collection->primaryVar() : nullptr;
    if (!station || !manager || !primary)
        return;
    const int stationId = station->stationID();
    // Taken before insertSample alters the station, so that the manager can compare the station
    // without the new sample.
    std::unique_ptr<RStation> before = stationCopy(collection, stationId);
    double value = 0.0;
    if (!w.getDouble(QStringLiteral("New Sample"), QStringLiteral("Enter %1 value").arg(primary->fullLabel()), 0.0,
                     -QEL::largeDOUBLE, QEL::largeDOUBLE, primary->decimalCount(), &value))
        return;
    // A new sample carries no flag yet.
    const int index = station->insertSample(value, QEL::missINT8, true);
    // A grown station is written at the end of the collection, under a new id.
    if (index >= 0)
        manager->respondToDataChange(before.get(), station->stationID(), index);
}

void deleteSample(RMainWindow& w)
{
    RCollection* collection = w.currentCollection();
    RCollectionManager* manager = w.collectionManager();
    RView* view = w.currentView();
    RStation* station = collection ? collection->station() : nullptr;
    // The last remaining sample cannot be deleted, so a station is not left without samples by
    // this command.
    if (!station || !manager || !view || station->sampleCount() <= 1)
        return;
    const int stationId = station->stationID();
    std::unique_ptr<RStation> before = stationCopy(collection, stationId);
    bool keepAsking = true;
    if (w.yesNoQuery(QStringLiteral("Delete Sample"), QStringLiteral("Really want to delete current sample?"),
                     &keepAsking, RMainWindowServices::No, true)
        != RMainWindowServices::Yes)
        return;
    // A negative index means that nothing was deleted, and the manager is then not told of a
    // change.
    const int index = station->deleteSample(view->currentSample);
    if (index >= 0)
        manager->respondToDataChange(before.get(), stationId, index);
}

// Changes the info text of the current variable at the current sample, or wherever the old text
// occurs, and writes the station. The order is question, lock, change, write, change record,
// manager; a failed write ends it before the last two.
void editInfoValue(RMainWindow& w)
{
    RCollection* collection = w.currentCollection();
    RCollectionManager* manager = w.collectionManager();
    RView* view = w.currentView();
    RStation* station = collection ? collection->station() : nullptr;
    QELVariable* variable = collection ? collection->dataVar(w.currentVariable().id) : nullptr;
    QELVariable* primary = collection ? collection->primaryVar() : nullptr;
    if (!station || !manager || !view || !variable || !primary)
        return;
    const int stationId = station->stationID();
    const int sample = view->currentSample;
    std::unique_ptr<RStation> before = stationCopy(collection, stationId);
    // Kept for three uses: as the proposed text, to detect that nothing was changed, and as the
    // former value in the change record, when the station already holds the new one.
    const QString old = station->infoStringValue(variable, sample);
    const QString prompt
        = QStringLiteral("Info %1 @ %2 = %3:\t\t\t")
              .arg(variable->fullLabel(), primary->fullLabel(), shortest(station->value(primary, sample)));
    QString text = old;
    if (!w.getText(QStringLiteral("Enter new info value"), prompt, &text) || text == old)
        return;
    // Scope 1 changes this sample, 2 changes every occurrence and 0 is a cancel. With no old text
    // there is nothing to match elsewhere, so the question is skipped and the scope stays 1.
    int scope = 1;
    if (!old.isEmpty()) {
        scope = editOptionsQuery(&w, QStringLiteral("Edit Options"), QStringLiteral("INFO: %1").arg(old));
        if (scope == 0)
            return;
    }
    // Requested after the questions, so that others are not locked out while the user is typing.
    WriteLock lock(collection);
    if (!takeWriteLock(w, lock))
        return;
    station->setInfoStringValue(variable, sample, text, scope == 2);
    if (station->writeData(stationId, true, true) != QEL::NoErr)
        return;
    // For scope 2 the record reads like "all A -> B". For a single sample it also names the
    // variable and the primary value, so that the place of the change can be found later.
    const QString change = scope == 2
        ? QStringLiteral("all %1 -> %2").arg(old, text)
        : QStringLiteral("%1 @ %2 = {%3:%4} -> %5")
              .arg(variable->fullLabel(), primary->fullLabel(),
                   station->stringValue(primary, sample, nullptr, variable->decimalCount()), old, text);
    collection->writeChangeRecord(QStringLiteral("EDITINFO"), change, station, QString());
    // A grown station is written at the end of the collection, under a new id.
    manager->respondToDataChange(before.get(), station->stationID(), -1);
}

// The tab a tab context menu or close request was made on; the current one otherwise.
QString rememberedTab(RMainWindow& w)
{
    const QStringList tabs = w.tabTexts();
    const int index = w.rememberedTabIndex();
    // The remembered index may be stale or unset, so it is checked against the present tabs before
    // use. If there is no current tab either, the result is an empty name.
    if (index >= 0 && index < tabs.size())
        return tabs[index];
    const int current = w.viewTabBar() ? w.viewTabBar()->currentIndex() : -1;
    return current >= 0 && current < tabs.size() ? tabs[current] : QString();
}

void closeThisView(RMainWindow& w)
{
    RCollectionManager* manager = w.collectionManager();
    RView* view = w.currentView();
    if (!manager || !view)
        return;
    // Closing the only view closes the whole collection, and the saving question below is not
    // reached.
    if (w.tabTexts().size() == 1) {
        manager->closeCollection(true, true);
        return;
    }
    const QString name = rememberedTab(w);
    if (view->modified) {
        // Cancel keeps the view open, Yes saves before closing, and No closes without saving. An
        // unmodified view is saved without a question.
        const int answer = w.yesNoQueryViewSave({name}, QStringLiteral("Closing view..."));
        if (answer == RMainWindowServices::Cancel)
            return;
        if (answer == RMainWindowServices::Yes)
            RViewDoc::saveView(view, false, false, false, false);
    } else {
        RViewDoc::saveView(view, false, false, false, false);
    }
    manager->closeView(name);
}

// Asks one question for all modified views and then closes each tab but the remembered one. Cancel
// is handled before the first view is closed, so it leaves the tabs untouched.
void closeOtherViews(RMainWindow& w)
{
    RCollectionManager* manager = w.collectionManager();
    if (!manager)
        return;
    const QStringList names = manager->modifiedViewNames(true);
    const int answer = w.yesNoQueryViewSave(names, QStringLiteral("Closing views..."));
    if (answer == RMainWindowServices::Cancel)
        return;
    // The name to keep and the list of tabs are fetched before the loop, because the tab index
    // would point to a different tab once others have been closed.
    const QString keep = rememberedTab(w);
    const QStringList tabs = w.tabTexts();
    for (int i = tabs.size() - 1; i >= 0; --i) {
        const QString& name = tabs[i];
        if (name == keep)
            continue;
        // A view must be selected to get hold of it for saving, and that has to happen before
        // closeView. With the answer No the views are closed unsaved.
        if (answer == RMainWindowServices::Yes && names.contains(name))
            if (RView* view = manager->selectView(name))
                RViewDoc::saveView(view, false, false, false, false);
        manager->closeView(name);
    }
    // Saving may have selected other views on the way, so the kept one is made current again.
    manager->selectView(keep);
}

// The pairs of neighbouring section stations and their flows go to a collection of their own.
void geostrophicFlows(RMainWindow& w)
{
    RCollection* collection = w.currentCollection();
    RView* view = w.currentView();
    RCollectionManager* manager = w.collectionManager();
    if (!collection || !view || !view->mapWin || !manager)
        return;
    const QString dir = collection->baseDir() + QStringLiteral("GeoVel");
    // Made before the dialog opens, as the dialog starts in this folder.
    QDir().mkpath(dir);
    QString path = view->fileName();
    if (!w.getFileNameDlg(QStringLiteral("Exporting Geostrophic Transports..."), 3,
                          QStringLiteral("QEL Collections (*.qel)"), dir + QLatin1Char('/'), path, true, QString()))
        return;
    // The section is passed by address from the map window, which is why a view without a map
    // window is turned away above.
    manager->exportGeostrophicFlows(path, &view->mapWin->section);
}

// Loads the view again from its file, which serves for both reloading and undoing all changes. The
// dock lists are rebuilt before the redraw, as they may still show the former content.
void reloadView(RMainWindow& w)
{
    RView* view = w.currentView();
    if (!view)
        return;
    AppStatus::instance()->setAppStatus(AppStatus::Working);
    RViewDoc::loadView(view, view->filePath, true);
    AppStatus::instance()->setAppStatus(AppStatus::Ready);
    rebuildDockLists(w);
    redraw(w);
}

} // namespace

// Connects each command to its function. The handlers hold a reference to the window and look up
// the collection, view and manager when they run, so they can be installed before any collection
// is open.
void addToolCommands(RMainWindow& w)
{
    w.setCommandHandler(CommandId::FindDuplicateStations, [&w] { findDuplicates(w); });
    w.setCommandHandler(CommandId::OceanCalculator, [&w] { w.showCalculator(); });
    // Turns a manager operation without arguments into a handler that does nothing while there is
    // no manager. The operation is captured by value, because the parameter is gone by the time
    // the handler runs.
    const auto managed = [&w](void (RCollectionManager::*operation)()) {
        return [&w, operation] {
            if (RCollectionManager* manager = w.collectionManager())
                (manager->*operation)();
        };
    };
    w.setCommandHandler(CommandId::BoxAveraging, managed(&RCollectionManager::runBoxAveraging));
    w.setCommandHandler(CommandId::GeostrophicFlows, [&w] { geostrophicFlows(w); });
    w.setCommandHandler(CommandId::Estimation3D, managed(&RCollectionManager::run3DEstimation));
    w.setCommandHandler(CommandId::Estimation2D, managed(&RCollectionManager::run2DEstimation));
    w.setCommandHandler(CommandId::Estimation1D, managed(&RCollectionManager::run1DEstimation));
    // Related commands share a function. The id is captured by value, so that each handler keeps
    // its own after the loop has moved on.
    for (CommandId id : {CommandId::RangeCheck, CommandId::SpikeCheck})
        w.setCommandHandler(id, [&w, id] { outlierScan(w, int(id)); });
    for (CommandId id : {CommandId::CompareDataAvailability, CommandId::InheritViewFiles})
        w.setCommandHandler(id, [&w, id] { compareOrInherit(w, int(id)); });
    w.setCommandHandler(CommandId::FindOutliers, [&w] { fieldOutliers(w); });
    w.setCommandHandler(CommandId::DefinePatch, [&w] { definePatchTool(w); });
    for (CommandId id : {CommandId::AddGobFile, CommandId::AddCdtFile, CommandId::AddShapefile})
        w.setCommandHandler(id, [&w, id] { graphicsFile(w, int(id)); });
    w.setCommandHandler(CommandId::ManageGraphicsObjects, [&w] { manageGraphicsObjects(w); });
    for (CommandId id : {CommandId::AnimateTime, CommandId::AnimateTimeOfYear, CommandId::AnimateIsosurface,
                         CommandId::AnimateVariableRange})
        w.setCommandHandler(id, [&w, id] { animation(w, int(id)); });
    w.setCommandHandler(CommandId::DeleteWindow, [&w] { deleteWindow(w); });
    for (CommandId id : {CommandId::CreateWindow, CommandId::CreateOverlayWindow})
        w.setCommandHandler(id, [&w, id] { createWindow(w, int(id)); });
    w.setCommandHandler(CommandId::ClipboardCopy, [&w] { clipboardCopy(w); });
    w.setCommandHandler(CommandId::Redraw, [&w] { redrawWindow(w); });
    for (CommandId id : {CommandId::StationByAccessionNumber, CommandId::StationByName, CommandId::StationById})
        w.setCommandHandler(id, [&w, id] { selectStation(w, int(id)); });
    w.setCommandHandler(CommandId::SampleById, [&w] { currentSampleById(w); });
    for (CommandId id : {CommandId::EditMetadata, CommandId::EditData, CommandId::EditSampleData})
        w.setCommandHandler(id, [&w, id] { stationEditor(w, int(id)); });
    w.setCommandHandler(CommandId::AddSample, [&w] { addSample(w); });
    w.setCommandHandler(CommandId::DeleteSample, [&w] { deleteSample(w); });
    w.setCommandHandler(CommandId::EditInfoValue, [&w] { editInfoValue(w); });
    w.setCommandHandler(CommandId::CloseView, [&w] { closeThisView(w); });
    w.setCommandHandler(CommandId::CloseOtherViews, [&w] { closeOtherViews(w); });
    for (CommandId id : {CommandId::ReloadView, CommandId::UndoAll})
        w.setCommandHandler(id, [&w] { reloadView(w); });
}

// Returns the number of frames written, which the caller uses to tell whether there is a file at
// all. The label is not needed here.
int RMainWindow::saveAnimation(RAnimation& animation, const QString&, const QString& path)
{
    return animation.save(path, progressReporter());
}

// Receives the points picked with the tool from definePatchTool and writes them as a named patch
// file, with the axes of the window they were picked in.
void RMainWindow::definePatch(RPointGetter*, double* x, double* y, int count)
{
    // Ours from here on, whatever becomes of the polygon.
    const std::unique_ptr<double[]> xs(x);
    const std::unique_ptr<double[]> ys(y);
    RDataWindow* window = patchWindow.data();
    RCollection* collection = currentCollection();
    // Two points or fewer enclose no area. The window and the collection may also have gone since
    // the picking began, so both are tested now.
    if (count <= 2 || !window || !collection)
        return;
    QString name = QStringLiteral("NewPatch");
    if (!getText(QStringLiteral("Patch"), QStringLiteral("Enter patch name:"), &name) || name.isEmpty())
        return;
    RPatch patch;
    patch.setPolygon(count, xs.get(), ys.get());
    // The polygon's numbers have meaning only together with the variables of the two axes, so
    // their ids and labels are stored with it.
    for (RProjector::AxisID axis : {RProjector::X, RProjector::Y})
        patch.setVar(axis, window->axisVarID(axis), window->axisFullLabel(axis));
    // A collection's first patch makes its folder.
    QDir().mkpath(collection->patchesDir());
    // The folder name is expected to end in a separator: a patch named Gulf becomes the folder
    // followed by Gulf.ptc.
    const QString path = collection->patchesDir() + name + QStringLiteral(".ptc");
    QString failure;
    if (!patch.write(path, &failure))
        ::messageBox(this, QStringLiteral("Patch"),
                     QStringLiteral("The patch could not be saved to %1.").arg(QDir::toNativeSeparators(path)), failure,
                     Warning);
}
