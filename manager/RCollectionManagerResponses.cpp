// What follows edits of stations and variables, the sample filters of windows, and the queries
// over the whole collection.

#include "manager/RCollectionManager.h"

#include "collection/RCollectionInventory.h"
#include "collops/RCollection.h"
#include "collops/RStation.h"
#include "collops/RStationFilter.h"
#include "derived/RIsoVariable.h"
#include "maps/RMapWindow.h"
#include "util/FilePaths.h"
#include "util/host/RMainWindowServices.h"
#include "util/RSaveFile.h"
#include "views/RView.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMap>

namespace {

// The dock windows whose tables the responses rebuild.
constexpr int isoValueDock = 1;
constexpr int sampleDock = 2;

// Command numbers that modifySampleFilter understands. With any other number its copy of the
// filter stays as it was and the method returns false.
constexpr int cmdCustomizeFilter = 52;
constexpr int cmdAcceptAllData = 64;
constexpr int cmdRejectOutliers = 65;

// Values per data-variable label; of two variables with one label the later one counts.
QMap<QString, int> dataCountsByLabel(const RCollection& collection)
{
    QMap<QString, int> counts;
    // The inventory is dereferenced without a check, so callers first call hasLoadedInventory.
    // QMap keeps the labels sorted, and the alphabetical sections of the comparison report rely on
    // that order.
    const QELCollectionInventory* inventory = collection.collectionInventory();
    for (int i = 0; i < collection.dataVarCount(); ++i)
        counts.insert(collection.dataVar(i)->fullLabel(), inventory->dataCount(i));
    return counts;
}

// The data windows reload; the canvas is redrawn without marking the view modified, the current
// station and sample are announced again and the docks show the new values.
void refreshAfterEdit(RView* view, RMainWindowServices* window)
{
    view->dwRequest(RDataWindow::LoadData, RDataWindow::AnyScope, RVarIdentifier());
    window->drawCanvas(true, 0);
    window->reloadCurrent();
    window->updateDockContents();
}

// An inventory object alone is not enough: it must also report itself as loaded before counts are
// taken from it.
bool hasLoadedInventory(const RCollection& collection)
{
    const RCollectionInventory* inventory = collection.collectionInventory();
    return inventory && inventory->isLoaded();
}

} // namespace

// Brings the inventory, the view, the map and the isosurface values in line with an edit of a
// station's data. The before argument holds the station as it was, the collection's own station
// the new state. Without either of them, or without a view, nothing is done.
void RCollectionManager::respondToDataChange(RStation* before, int stationId, int sample)
{
    RCollection* coll = collection();
    RView* view = currentView();
    RStation* work = coll ? coll->station() : nullptr;
    if (!work || !view || !before)
        return;
    const int oldId = before->stationID();
    // A negative sample keeps the view's current one: with sample -1 and currentSample 7, sample 7
    // is passed on. The view is told first because currentValID() is asked of it further down.
    view->currentChanged(stationId, sample < 0 ? view->currentSample : sample, true);
    RCollectionInventory* inventory = coll->collectionInventory();
    // The change is reported under the old id, so this runs before applyOrderChange hands on the
    // move. Without an inventory the result is false and the map selection below is left alone.
    const bool availabilityChanged = inventory && inventory->applyDataChange(work, oldId, before);
    // A differing id means that the edit moved the station in the collection's order, for example
    // from 12 to 9. The inventory and the map's lists of picked and valid stations refer to
    // stations by id and have to follow.
    if (stationId != oldId) {
        if (inventory)
            inventory->applyOrderChange(oldId, work->metaStringValue(QELVariable::METACRUISE));
        if (view->mapWin) {
            view->mapWin->pickedStations.applyOrderChange(oldId, stationId);
            view->mapWin->validStations.applyOrderChange(oldId, stationId);
        }
    }
    if (view->isoVarSet)
        view->isoVarSet->invalidateValues(view->currentValID());
    // Stations are selected again only if the filter requires certain variables and the edit
    // changed what is available; otherwise this edit gives the map no reason to repeat the
    // selection.
    if (availabilityChanged && view->mapWin && view->stationFilter && !view->stationFilter->requiredVarIds.isEmpty())
        view->mapWin->setToDo(RMapWindow::SelectStations);
    refreshAfterEdit(view, window());
}

// Counterpart of respondToDataChange for metadata. It handles no change of station order, and it
// has the map select its stations after each such edit instead of testing for changed
// availability.
void RCollectionManager::respondToMetaDataChange(int stationId, RStation* before)
{
    RCollection* coll = collection();
    RView* view = currentView();
    RStation* work = coll ? coll->station() : nullptr;
    if (!work || !view || !before)
        return;
    view->currentChanged(stationId, -1, true);
    if (RCollectionInventory* inventory = coll->collectionInventory())
        inventory->applyMetaDataChange(work, stationId, before);
    if (view->isoVarSet)
        view->isoVarSet->invalidateValues(view->currentValID());
    // Position, date or cruise may decide whether the station passes the filter.
    if (view->mapWin)
        view->mapWin->setToDo(RMapWindow::SelectStations);
    refreshAfterEdit(view, window());
}

// Called for when the set of variables changes rather than a value. Here the isosurface values are
// cleared with -1 instead of being invalidated for the current station, as the edit responses do.
void RCollectionManager::respondToVarSetChange()
{
    RView* view = currentView();
    if (!collection() || !view)
        return;
    RMainWindowServices* w = window();
    w->updateDockWidgetList(sampleDock);
    if (view->isoVarSet && view->isoVarSet->validateVarSet() > 0) {
        view->isoVarSet->clearValues(-1);
        w->updateDockWidgetList(isoValueDock);
    }
    // The axis variables are checked before the current station is reloaded, so the reload meets
    // windows whose axes have already been checked against the new set.
    view->dwCheckAxisVars(RDataWindow::AnyScope);
    w->reloadCurrent();
}

// Edits the sample filter of a data window or of the isosurface variables. Returns true only if
// the filter changed; then values are requested again and an undo step is added.
bool RCollectionManager::modifySampleFilter(int windowNo, int command)
{
    RCollection* coll = collection();
    RView* view = currentView();
    if (!coll || !view)
        return false;
    RDataWindow* named = view->dataWindow(windowNo);
    // A number without a data window and a window of SURFACE scope both lead to the filter of the
    // isosurface variables, which exists only if the view has an isoVarSet.
    const bool isoFilter = !named || named->scope == RDataWindow::SURFACE;
    if (isoFilter && !view->isoVarSet)
        return false;
    // The commands work on a copy, so a cancelled dialog or a command without effect leaves the
    // filter in use untouched.
    QELSampleFilter filter = isoFilter ? *view->isoVarSet->sampleFilter() : named->sampleFilter;
    const QString title = QStringLiteral("Sample Filter - %1")
                              .arg(isoFilter ? QStringLiteral("Isosurface Variables") : RView::windowName(windowNo, true));
    bool changed = false;
    if (command == cmdCustomizeFilter) {
        changed = window()->sampleFilterDialog(&filter, coll, view, title, true, true) == 1;
    } else if (command == cmdAcceptAllData) {
        changed = filter.clear();
    } else if (command == cmdRejectOutliers) {
        changed = coll->setOutlierQualityFilter(&filter);
    }
    if (!changed)
        return false;

    // The values are read again under the new filter.
    if (RStation* work = coll->station())
        work->clear();
    if (isoFilter)
        view->isoVarSet->setSampleFilter(filter);
    else
        named->setSampleFilter(filter);
    // An overlay window shares its filter with its parent, so the parent receives the same one and
    // both show the same samples.
    if (named && named->windowType == RDataWindow::OverlayWindow)
        if (RDataWindow* parent = view->dataWindow(view->parentWinID(windowNo)))
            parent->setSampleFilter(filter);
    view->dwRequest(RDataWindow::LoadData, RDataWindow::AnyScope, RVarIdentifier());
    if (view->isoVarSet)
        view->isoVarSet->clearValues(-1);
    view->addUndoStep(QStringLiteral("Edit ") + title);
    return true;
}

// Counts the distinct string values of a variable over the valid stations and offers to copy them
// to the clipboard. An unknown variable ends the method silently; with no valid stations the query
// still appears and reports 0 values.
void RCollectionManager::collectVarStringValues(const RVarIdentifier& variable)
{
    RCollection* coll = collection();
    const QELVariable* var = coll ? coll->varFromIdentifier(variable) : nullptr;
    if (!var)
        return;
    const QVector<int> ids = validStationIds();
    QMap<QString, int> values;
    // No station ids would mean every station to the collection.
    if (!ids.isEmpty()) {
        if (variable.kind == RVarIdentifier::MetaVar)
            values = coll->metaVarStringValues(variable.id, ids.constData(), ids.size());
        else if (variable.kind == RVarIdentifier::DataVar)
            values = coll->dataVarStringValues(variable.id, ids.constData(), ids.size());
    }
    const QString found
        = QStringLiteral("%1: %2 unique string values found.\n").arg(var->fullLabel()).arg(values.size());
    if (yesNoQuery(window(), QStringLiteral("String Values"),
                   found + QStringLiteral("\nCopy values and counts to the clipboard?"), RMainWindowServices::Yes,
                   true)
        != RMainWindowServices::Yes)
        return;
    QString text = found + QStringLiteral("\nValues\tCounts\n\n");
    // The map iterates in key order, so the clipboard lists the values sorted as text: "10" comes
    // before "9".
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        text += QStringLiteral("%1\t%2\n").arg(it.key()).arg(it.value());
    if (QClipboard* clipboard = QGuiApplication::clipboard()) {
        clipboard->clear();
        clipboard->setText(text);
    }
}

// Writes a text report comparing the data counts of the current collection with those of the one
// at otherPath. Variables are matched by full label alone, so a renamed variable appears as
// missing on both sides. On failure it returns false and puts the reason into why.
bool RCollectionManager::compareDataAvailability(const QString& otherPath, const QString& reportPath, QString* why)
{
    // The caller may pass a null why when the reason is of no interest.
    const auto fail = [why](const QString& reason) {
        if (why)
            *why = reason;
        return false;
    };
    RCollection* coll = collection();
    if (!coll || !coll->isOpen() || !hasLoadedInventory(*coll))
        return fail(QStringLiteral("the current collection has no inventory."));
    QMap<QString, int> own = dataCountsByLabel(*coll);

    RCollection other(otherPath);
    const QEL::Status status = other.open(QEL::ReadOnly, QString());
    // CollReadOnly is accepted as success, since the comparison only reads from the other
    // collection.
    if (status != QEL::NoErr && status != QEL::CollReadOnly)
        return fail(QStringLiteral("it is not a collection that can be read."));
    other.loadCollectionInventory(false, false);
    if (!hasLoadedInventory(other)) {
        other.close();
        return fail(QStringLiteral("it has no inventory."));
    }
    // The labels, counts and total are copied out before other is closed; nothing below needs it
    // open.
    QMap<QString, int> theirs = dataCountsByLabel(other);
    const int ownTotal = coll->collectionInventory()->sampleCount(-1);
    const int otherTotal = other.collectionInventory()->sampleCount(-1);
    other.close();

    // Keyed by the other's count minus the own; a later line goes before earlier ones of its key.
    QMultiMap<int, QString> common;
    QStringList withoutData;
    for (int i = 0; i < coll->dataVarCount(); ++i) {
        const QString label = coll->dataVar(i)->fullLabel();
        const auto it = own.constFind(label);
        // A matched label is removed from own further down, so a second variable of the same label
        // finds nothing here and adds no second line.
        if (it == own.cend())
            continue;
        const int count = it.value();
        if (count == 0)
            withoutData << label;
        const auto match = theirs.constFind(label);
        if (match != theirs.cend()) {
            // With 100 values here and 40 in the other, the key is -60 and the printed difference
            // 60. Ascending keys therefore put the largest surplus of THIS first and the largest
            // surplus of OTHER last.
            common.insert(match.value() - count, QStringLiteral("%1;%2;%3").arg(label).arg(count).arg(count - match.value()));
            // Removing the label from both maps leaves in each just the variables that the other
            // side lacks; the two "not in" sections print these remainders.
            own.remove(label);
            theirs.remove(label);
        }
    }
    withoutData.sort();

    QString text;
    const auto line = [&text](const QString& s) { text += s + QLatin1Char('\n'); };
    const auto section = [&](const QString& title, const QString& header) {
        line(QString());
        line(QString());
        line(title);
        line(header);
    };
    const auto listOrNone = [&](const QMap<QString, int>& counts) {
        if (counts.isEmpty())
            line(QStringLiteral("none"));
        for (auto it = counts.cbegin(); it != counts.cend(); ++it)
            line(QStringLiteral("%1;%2").arg(it.key()).arg(it.value()));
    };
    line(QStringLiteral("**Data Availability Comparison Between"));
    line(QString());
    line(QStringLiteral("THIS:  %1").arg(coll->filePath()));
    line(QStringLiteral("OTHER: %1").arg(otherPath));
    line(QString());
    line(QString());
    line(QStringLiteral("**Total Sample Counts"));
    line(QString());
    line(QStringLiteral("THIS:  %1").arg(ownTotal));
    line(QStringLiteral("OTHER: %1").arg(otherTotal));
    section(QStringLiteral("**Variables in THIS and in OTHER (sorted by differences)."),
            QStringLiteral(";THIS count;difference to OTHER"));
    for (auto it = common.cbegin(); it != common.cend(); ++it)
        line(it.value());
    section(QStringLiteral("**Variables in THIS but not in OTHER (sorted alphabetically)."),
            QStringLiteral(";THIS count"));
    listOrNone(own);
    section(QStringLiteral("**Variables in OTHER but not in THIS (sorted alphabetically)."),
            QStringLiteral(";OTHER count"));
    listOrNone(theirs);
    section(QStringLiteral("**Variables in THIS without data (sorted alphabetically)."), QStringLiteral(";THIS count"));
    if (withoutData.isEmpty())
        line(QStringLiteral("none"));
    for (const QString& label : qAsConst(withoutData))
        line(QStringLiteral("%1;0").arg(label));
    line(QString());
    line(QString());

    // Written aside and renamed over the report only when complete.
    QString failure;
    // If failure is empty, the message ends in the blank before %2, which trimmed() takes off.
    if (!RSaveFile::writeFile(reportPath, text.toUtf8(), &failure))
        return fail(QStringLiteral("the report\n%1\ncould not be written. %2")
                        .arg(shortPath(reportPath, 90, true), failure)
                        .trimmed());
    return true;
}
