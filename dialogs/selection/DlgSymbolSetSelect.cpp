/*
 * Lets the user narrow cruises to stations to samples and turns the choice into symbol sets of
 * positions in one window. A selection change flows downwards: selCruises refills the stations and
 * selStations the samples, with the counters following. Positions come from stationPoints, which
 * reads them according to the window kind fixed in the constructor. A choice of several cruises or
 * stations, or a list that would grow too long, is shown as one summary entry, and processAdd then
 * walks the stations itself. Sets and entries of the Selected list stay parallel until accept
 * copies the names and extendedExec hands the sets over.
 */
#include "dialogs/selection/DlgSymbolSetSelect.h"

#include "collection/QELCruiseInfo.h"
#include "collection/RCollectionInventory.h"
#include "collops/RCollection.h"
#include "collops/RStation.h"
#include "collops/RStationFilter.h"
#include "datawindows/RDataWindow.h"
#include "derived/RIsoVariable.h"
#include "gobjects/RSymbolSet.h"
#include "maps/RGeographicMap.h"
#include "maps/RMapWindow.h"
#include "ui/ButtonRow.h"
#include "ui/ListFont.h"
#include "ui/RStandardDialogs.h"
#include "util/QEL.h"
#include "util/host/RMainWindowServices.h"
#include "views/RView.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QMessageBox>
#include <QPointF>
#include <QPushButton>
#include <QVBoxLayout>

#include <utility>

namespace {

constexpr double setSymbolSize = 2.5;
constexpr int setFillColor = 12;
const QString allStations = QStringLiteral("All valid stations");
const QString allSamples = QStringLiteral("All valid samples");
const QString selectionTitle = QStringLiteral("Symbol Set Selection");

QListWidget* choiceList(QWidget* parent, const char* name, QAbstractItemView::SelectionMode mode)
{
    auto* list = new QListWidget(parent);
    list->setObjectName(QLatin1String(name));
    list->setSelectionMode(mode);
    list->setFont(listFont());
    return list;
}

QLabel* counterLabel(QWidget* parent, const char* name)
{
    auto* label = new QLabel(parent);
    label->setObjectName(QLatin1String(name));
    label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    label->setTextInteractionFlags(Qt::NoTextInteraction);
    return label;
}

// The summary entry is recognised by its text. An ordinary entry cannot be mistaken for it, since
// a station entry ends in " ID=" and a number and a sample entry contains " : ".
bool startsWithSummary(const QListWidget* list)
{
    if (list->count() == 0)
        return false;
    const QString first = list->item(0)->text();
    return first == allStations || first == allSamples;
}

// The point as a sample entry shows it: each value with 6 significant digits, "%g" style.
QString sampleText(double x, double y)
{
    return QString::asprintf("%g : %g", x, y);
}

} // namespace

// Builds the widgets first, then settles the window kind and the variables or projector that
// stationPoints will need, and fills the cruise list last because that already runs the station
// checks. Without a given view the main window's current one is used; without either, the kind
// stays None and the lists stay empty.
DlgSymbolSetSelect::DlgSymbolSetSelect(RMainWindowServices* mainWindow, int window, RView* givenView)
    : RDialog(mainWindow ? mainWindow->mainWidget() : nullptr), view(givenView        ? givenView
                                                                         : mainWindow ? mainWindow->currentView()
                                                                                      : nullptr),
      windowId(window)
{
    // The window the dialog belongs to answers it.
    if (mainWindow)
        parentWindow = mainWindow;
    setObjectName(QStringLiteral("DlgSymbolSetSelect"));
    setWindowTitle(QStringLiteral("Symbol Set - Selection"));
    resize(760, 420);

    auto* layout = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    auto* selectedGroup = new QGroupBox(QStringLiteral("Selected"), this);
    selectedGroup->setObjectName(QStringLiteral("GroupBox1"));
    auto* selectedLayout = new QVBoxLayout(selectedGroup);
    selectedList = choiceList(selectedGroup, "LBSelected", QAbstractItemView::MultiSelection);
    selectedList->setContextMenuPolicy(Qt::NoContextMenu);
    selectedLayout->addWidget(selectedList);
    top->addWidget(selectedGroup, 2);

    auto* moves = new QVBoxLayout;
    addButton = new QPushButton(QStringLiteral("<<"), this);
    addButton->setObjectName(QStringLiteral("PBAdd"));
    removeButton = new QPushButton(QStringLiteral(">>"), this);
    removeButton->setObjectName(QStringLiteral("PBRemove"));
    moves->addStretch();
    // Without auto-default, the Enter key does not trigger a move button merely because it has the
    // focus. The width is capped at that of four characters plus 24 pixels, to keep the middle
    // column narrow.
    for (QPushButton* button : {addButton, removeButton}) {
        button->setAutoDefault(false);
        button->setMaximumWidth(button->fontMetrics().horizontalAdvance(QStringLiteral("<<<<")) + 24);
        moves->addWidget(button);
    }
    moves->addStretch();
    top->addLayout(moves);

    auto* choices = new QGroupBox(QStringLiteral("Choices"), this);
    choices->setObjectName(QStringLiteral("GroupBox2"));
    auto* grid = new QGridLayout(choices);
    cruiseList = choiceList(choices, "LBCruises", QAbstractItemView::ExtendedSelection);
    stationList = choiceList(choices, "LBStations", QAbstractItemView::ExtendedSelection);
    sampleList = choiceList(choices, "LBSamples", QAbstractItemView::ExtendedSelection);
    cruiseCount = counterLabel(choices, "labelCruiseCount");
    stationCount = counterLabel(choices, "labelStationCount");
    sampleCount = counterLabel(choices, "labelSampleCount");
    // Each row ties a caption to its list and counter. The ampersand marks the shortcut letter,
    // which reaches the list through setBuddy; samples use "a" because stations already take "S".
    const struct
    {
        const char* text;
        const char* name;
        QListWidget* list;
        QLabel* counter;
    } columns[] = {{"&Cruises", "TextLabel1", cruiseList, cruiseCount},
                   {"&Stations", "TextLabel3", stationList, stationCount},
                   {"S&amples", "TextLabel2", sampleList, sampleCount}};
    for (int c = 0; c < 3; ++c) {
        auto* label = new QLabel(QLatin1String(columns[c].text), choices);
        label->setObjectName(QLatin1String(columns[c].name));
        label->setBuddy(columns[c].list);
        grid->addWidget(label, 0, c);
        grid->addWidget(columns[c].list, 1, c);
        grid->addWidget(columns[c].counter, 2, c);
        grid->setColumnStretch(c, 1);
    }
    sampleCount->setFrameShape(QFrame::NoFrame);
    top->addWidget(choices, 5);
    layout->addLayout(top, 1);

    const ButtonRow row = okCancelRow(this);
    row.ok->setObjectName(QStringLiteral("buttonOK"));
    row.cancel->setObjectName(QStringLiteral("buttonCancel"));
    layout->addLayout(row.layout);
    connect(row.ok, &QPushButton::clicked, this, &DlgSymbolSetSelect::accept);
    connect(row.cancel, &QPushButton::clicked, this, &QDialog::reject);

    // The keyboard path follows the work: cruises, stations, samples, add, remove, the finished
    // sets, then OK and Cancel. Creation order would start at the Selected list instead.
    setTabOrder(cruiseList, stationList);
    setTabOrder(stationList, sampleList);
    setTabOrder(sampleList, addButton);
    setTabOrder(addButton, removeButton);
    setTabOrder(removeButton, selectedList);
    setTabOrder(selectedList, row.ok);
    setTabOrder(row.ok, row.cancel);

    connect(addButton, &QPushButton::clicked, this, &DlgSymbolSetSelect::processAdd);
    connect(removeButton, &QPushButton::clicked, this, &DlgSymbolSetSelect::processRemove);
    // Only the cruise list is connected for good. The station and sample lists are connected after
    // each refill, by listValidStations and listValidSamples.
    connect(cruiseList, &QListWidget::itemSelectionChanged, this, &DlgSymbolSetSelect::selCruises);

    if (view) {
        collection = view->collection;
        filter = view->stationFilter;
        if (windowId == 0 && view->mapWin) {
            kind = WindowKind::Map;
            const RProjector* projector = view->mapWin->projector;
            if (projector && projector->projectionType(RProjector::X) == RProjector::GeographicMap)
                map = dynamic_cast<RGeographicMap*>(view->mapWin->projector);
        } else if (windowId >= 1 && windowId <= view->dataWins.size()) {
            // Data windows are numbered from 1 while dataWins counts from 0, so window 1 is
            // dataWins.at(0).
            dataWindow = view->dataWins.at(windowId - 1);
            if (dataWindow->scope == RDataWindow::SURFACE) {
                xIso = dataWindow->axisIsoVar(RProjector::X);
                yIso = dataWindow->axisIsoVar(RProjector::Y);
                // Without isosurface variables on both axes, or without a map, no station has a position.
                kind = xIso && yIso && view->mapWin ? WindowKind::Surface : WindowKind::None;
            } else {
                kind = WindowKind::Data;
                xVar = dataWindow->axisVar(RProjector::X);
                yVar = dataWindow->axisVar(RProjector::Y);
            }
        }
    }
    // The work station and the inventory come from the collection. Without a work station the kind
    // falls back to None, which makes stationPoints return before it would use the null pointer.
    if (collection) {
        work = collection->station();
        inventory = collection->collectionInventory();
    }
    if (!work)
        kind = WindowKind::None;
    fillCruiseList();
}

DlgSymbolSetSelect::~DlgSymbolSetSelect()
{
    // Deletes sets that were built but not handed over. After extendedExec the list is empty, so
    // sets given to the caller are not touched.
    qDeleteAll(sets);
}

// Lists the cruises that have at least one station passing the filter with a usable point in this
// window. The inventory's validity flags are computed first if they do not exist yet, since
// isValid below is used to skip whole cruises without reading any station.
void DlgSymbolSetSelect::fillCruiseList()
{
    if (inventory && kind != WindowKind::None) {
        if (!inventory->cruiseValidFlagData())
            inventory->setCruiseValidity(filter, true, true);
        // Must come before the first isValidStation call, which consults these values to avoid
        // reading stations.
        takeStoredValues();
        // Added at once: every addition of its own would have the list lay itself out anew.
        QStringList labels;
        for (const CruiseStore::Entry entry : inventory->cruiseMap()) {
            const QString label = entry.label.toString();
            if (!inventory->isValid(label))
                continue;
            // Both ends of the id range are included. The walk stops at the first usable station,
            // because one is enough to list the cruise.
            for (int id = entry.info->minStationID(); id <= entry.info->maxStationID(); ++id) {
                if (isValidStation(id, label) && hasValidSamples(id)) {
                    labels.append(label);
                    break;
                }
            }
        }
        cruiseList->addItems(labels);
    }
    updateCounter(1);
}

// Tests from cheap to costly: stored values, metadata, filter, cruise label. A station passes the
// filter when isValid differs from isInverting, so an inverting filter accepts the stations for
// which isValid is false. On success the work station holds this station's metadata.
bool DlgSymbolSetSelect::isValidStation(int stationId, const QString& cruise)
{
    // The cruise was found valid before its stations are asked for. A station that the
    // inventory's values already fail is not read: most stations of a large collection under a
    // filter. An inverting filter takes the failing ones, which must be read.
    const unsigned char cruiseValid = 1;
    if (filter && !filter->isInverting && !filter->mayBeValid(stationId, storedValues, &cruiseValid))
        return false;
    if (!work || work->readMetaData(stationId) != QEL::NoErr)
        return false;
    // The filter goes before the cruise label, which costs more.
    if (filter && filter->isValid(stationId, true, &cruiseValid) == filter->isInverting)
        return false;
    // The id range of a cruise may include ids of other cruises, so the label decides whether the
    // station belongs here.
    return work->metaStringValue(static_cast<int>(QELVariable::CRUISEID)) == cruise;
}

void DlgSymbolSetSelect::takeStoredValues()
{
    storedValues = filter ? filter->storedValues() : RStationFilter::StoredValues();
}

// Turns the station list around once, so that later look-ups need no search: with ids 7 and 12 at
// positions 0 and 1, station 12 gives 1 and station 8 gives -1. The separate flag keeps an empty
// list from being processed again at each call.
int DlgSymbolSetSelect::validIndex(int stationId)
{
    if (!validIndexesMade) {
        const QVector<int>& ids = view->mapWin->validStations.stationIds;
        validIndexes.reserve(ids.size());
        for (int i = 0; i < ids.size(); ++i)
            validIndexes.insert(ids.at(i), i);
        validIndexesMade = true;
    }
    return validIndexes.value(stationId, -1);
}

// Map and surface windows give at most one point per station and ignore the sink's answer; a data
// window gives one point per sample and stops when the sink returns false. A point with either
// coordinate missing is skipped. Each call may replace what the work station holds.
template<typename Sink> DlgSymbolSetSelect::Points DlgSymbolSetSelect::stationPoints(int stationId, Sink&& sink)
{
    switch (kind) {
    case WindowKind::None:
        return Points::Given;
    case WindowKind::Map: {
        if (work->readMetaData(stationId) != QEL::NoErr)
            return Points::Given;
        const double lon = work->metaLongitude(map, nullptr);
        const double lat = work->metaValue(static_cast<int>(QELVariable::LATITUDEID));
        if (lon != QEL::missDOUBLE && lat != QEL::missDOUBLE)
            sink(lon, lat);
        return Points::Given;
    }
    case WindowKind::Surface: {
        // Isosurface values are addressed by position in the map's valid-station list, not by
        // station id. A station outside that list therefore has no point.
        const int index = validIndex(stationId);
        if (index < 0)
            return Points::Given;
        // The values are made on first need, so a variable not yet initialised is set up here
        // before it is read.
        for (RIsoVariable* iso : {xIso, yIso}) {
            if (!iso->values())
                iso->init();
        }
        const double x = xIso->value(index);
        const double y = yIso->value(index);
        if (x != QEL::missDOUBLE && y != QEL::missDOUBLE)
            sink(x, y);
        return Points::Given;
    }
    case WindowKind::Data:
        break;
    }
    if (work->readData(stationId) != QEL::NoErr || work->sampleCount() <= 0)
        return Points::Given;
    // The second request may move the first array, so it is asked for again.
    work->data(xVar, true);
    const double* ys = work->data(yVar, true);
    const double* xs = work->data(xVar, true);
    // A station without samples counts as Given with no points, whereas samples without a value
    // array give NoArray. getSamplesData treats only the latter as a failure.
    if (!xs || !ys)
        return Points::NoArray;
    const int n = work->sampleCount();
    for (int i = 0; i < n; ++i) {
        if (xs[i] != QEL::missDOUBLE && ys[i] != QEL::missDOUBLE && !sink(xs[i], ys[i]))
            break;
    }
    return Points::Given;
}

bool DlgSymbolSetSelect::hasValidSamples(int stationId)
{
    bool found = false;
    // The sink returns false at the first point, so a data window's remaining samples are not
    // looked at.
    stationPoints(stationId, [&found](double, double) {
        found = true;
        return false;
    });
    return found;
}

// Disconnects before clearing, because clearing a list with selected entries would otherwise call
// selStations in the middle of the refill. It also keeps connections from piling up:
// listValidStations connects again after each fill, and a second connection would run selStations
// twice per change.
void DlgSymbolSetSelect::clearStations()
{
    disconnect(stationList, &QListWidget::itemSelectionChanged, this, &DlgSymbolSetSelect::selStations);
    stationList->clear();
}

void DlgSymbolSetSelect::clearSamples()
{
    // As in clearStations, the signal is cut before the list is emptied and is connected again
    // only by listValidSamples.
    disconnect(sampleList, &QListWidget::itemSelectionChanged, this, &DlgSymbolSetSelect::selSamples);
    sampleList->clear();
}

void DlgSymbolSetSelect::addSpecialItem(bool stations)
{
    auto* item = new QListWidgetItem(stations ? allStations : allSamples);
    // Without flags the entry can be neither selected nor edited. It therefore does not show up in
    // selectedItems, and callers look at the text of item 0 to find it.
    item->setFlags(Qt::NoItemFlags);
    (stations ? stationList : sampleList)->addItem(item);
}

// One cruise lists its stations, several give the summary entry, none leaves the list empty.
// selStations is called directly because the station list is disconnected while it is refilled; it
// also brings the other two counters up to date.
void DlgSymbolSetSelect::selCruises()
{
    clearStations();
    const QList<QListWidgetItem*> chosen = cruiseList->selectedItems();
    if (chosen.size() == 1)
        listValidStations(chosen.first()->text());
    else if (chosen.size() > 1)
        addSpecialItem(true);
    updateCounter(1);
    selStations();
}

void DlgSymbolSetSelect::listValidStations(const QString& cruise)
{
    // An unknown cruise leaves the station list empty and disconnected.
    const QELCruiseInfo* info = inventory ? inventory->cruiseMap().value(cruise) : nullptr;
    if (!info)
        return;
    takeStoredValues();
    // The display names as the walk reads them, so that no station is read twice.
    QList<std::pair<int, QString>> found;
    // The walk ends as soon as listLimit stations are found, since the summary entry will then
    // replace them: 9998 stations are listed one by one, 9999 are not.
    for (int id = info->minStationID(); id <= info->maxStationID() && found.size() < listLimit; ++id) {
        if (isValidStation(id, cruise) && hasValidSamples(id)) {
            work->readMetaData(id);
            found.append({id, work->metaName()});
        }
    }
    if (found.size() >= listLimit) {
        addSpecialItem(true);
        return;
    }
    // The shown ID is the station id plus one, and extractStatID takes the one off again: station
    // id 44 is listed as "ID=45". Both places must change together.
    for (const auto& station : qAsConst(found))
        stationList->addItem(QStringLiteral("%1 ID=%2").arg(station.second).arg(station.first + 1));
    // Selecting before connecting keeps selStations from running here; selCruises calls it once
    // afterwards.
    stationList->selectAll();
    connect(stationList, &QListWidget::itemSelectionChanged, this, &DlgSymbolSetSelect::selStations);
}

void DlgSymbolSetSelect::selStations()
{
    clearSamples();
    const QList<QListWidgetItem*> chosen = stationList->selectedItems();
    // Samples are listed for a single selected station only. Several stations, or the station
    // summary entry, lead to the sample summary entry, which tells processAdd to collect the
    // samples itself.
    if (chosen.size() == 1)
        listValidSamples(extractStatID(chosen.first()->text()));
    else if (chosen.size() > 1 || (stationList->count() > 0 && stationList->item(0)->text() == allStations))
        addSpecialItem(false);
    updateCounter(2);
    updateCounter(3);
}

void DlgSymbolSetSelect::listValidSamples(int stationId)
{
    QList<QListWidgetItem*> items;
    stationPoints(stationId, [&items](double x, double y) {
        auto* item = new QListWidgetItem(sampleText(x, y));
        // The entry text is rounded; a set takes the exact values.
        item->setData(Qt::UserRole, QPointF(x, y));
        // The entries are gathered outside the list widget, so that a station with too many
        // samples can be dropped without having filled the list. Returning false at the limit ends
        // the walk early.
        items.append(item);
        return items.size() < listLimit;
    });
    // No list owns these entries yet, so they are deleted here before the summary entry takes
    // their place.
    if (items.size() >= listLimit) {
        qDeleteAll(items);
        addSpecialItem(false);
        return;
    }
    for (QListWidgetItem* item : qAsConst(items))
        sampleList->addItem(item);
    // All samples start selected, so pressing the add button at once takes the whole station. The
    // connection comes afterwards because updateCounter is called by selStations anyway.
    sampleList->selectAll();
    connect(sampleList, &QListWidget::itemSelectionChanged, this, &DlgSymbolSetSelect::selSamples);
}

void DlgSymbolSetSelect::selSamples()
{
    updateCounter(3);
}

void DlgSymbolSetSelect::updateCounter(int list)
{
    QListWidget* lists[] = {cruiseList, stationList, sampleList};
    QLabel* counters[] = {cruiseCount, stationCount, sampleCount};
    if (list < 1 || list > 3)
        return;
    QListWidget* shown = lists[list - 1];
    QLabel* counter = counters[list - 1];
    // The label stays blank for an empty list and for a summary entry, where a count of entries
    // would say nothing about the stations or samples behind it.
    counter->clear();
    if (shown->count() > 0 && !startsWithSummary(shown))
        counter->setText(QStringLiteral("%1 out of %2").arg(shown->selectedItems().size()).arg(shown->count()));
}

int DlgSymbolSetSelect::extractStatID(const QString& entry)
{
    // The last "=" is taken because the station name in front may contain one itself: "A=3 ID=45"
    // gives 44. Text that is not a number gives -1.
    const int at = entry.lastIndexOf(QLatin1Char('='));
    if (at < 0)
        return -1;
    bool ok = false;
    const int number = entry.mid(at + 1).trimmed().toInt(&ok);
    return ok ? number - 1 : -1;
}

// Appends the station's points to x and y and takes one off the budget for each. It returns false
// when the value array is absent or the user declines to go on; points appended so far then
// remain, and the caller must discard them.
bool DlgSymbolSetSelect::getSamplesData(int stationId, QVector<double>& x, QVector<double>& y, int& budget)
{
    const int atStart = budget;
    const bool asks = kind == WindowKind::Data;
    bool dropped = false;
    const Points given = stationPoints(stationId, [&](double px, double py) {
        x.append(px);
        y.append(py);
        // The question comes at the moment the budget reaches exactly zero. After a Yes it runs on
        // below zero, so the user is not asked again during the same addition. Map and surface
        // windows are not asked.
        if (--budget != 0 || !asks)
            return true;
        const QString text = QStringLiteral("Symbol set contains more than %1 samples! Proceed?").arg(atStart);
        dropped = yesNoQuery(this, selectionTitle, text, nullptr, false) != QMessageBox::Yes;
        return !dropped;
    });
    return given != Points::NoArray && !dropped;
}

// Walks the cruise's stations with the same tests as the lists, passing one budget through them.
// It stops at the first station that fails, and returns false for a cruise the inventory does not
// know.
bool DlgSymbolSetSelect::getStationsData(const QString& cruise, QVector<double>& x, QVector<double>& y, int& budget)
{
    const QELCruiseInfo* info = inventory ? inventory->cruiseMap().value(cruise) : nullptr;
    if (!info)
        return false;
    takeStoredValues();
    for (int id = info->minStationID(); id <= info->maxStationID(); ++id) {
        if (isValidStation(id, cruise) && !getSamplesData(id, x, y, budget))
            return false;
    }
    return true;
}

QString DlgSymbolSetSelect::getSymbolSetName() const
{
    // The name follows the breadth of the choice: several cruises, several stations of one cruise,
    // or one station. For cruise "A01" and the entry "S5 ID=12" it is "A01 S5", the ID part being
    // cut off.
    const QList<QListWidgetItem*> cruises = cruiseList->selectedItems();
    if (cruises.size() > 1)
        return QStringLiteral("Multiple Cruises");
    const QString cruise = cruises.isEmpty() ? QString() : cruises.first()->text();
    const QList<QListWidgetItem*> stations = stationList->selectedItems();
    if (stations.size() > 1 || (stationList->count() > 0 && stationList->item(0)->text() == allStations))
        return QStringLiteral("%1 (Multiple Stations)").arg(cruise);
    QString station = stations.isEmpty() ? QString() : stations.first()->text();
    const int at = station.lastIndexOf(QStringLiteral(" ID="));
    if (at >= 0)
        station.truncate(at);
    // Both texts go into one arg call, so a "%2" inside the cruise label is not taken for a
    // placeholder.
    return QStringLiteral("%1 %2").arg(cruise, station);
}

// Individually selected samples are taken from their entries. Otherwise, only the summary entry
// causes stations to be read; if the user has deselected all listed samples, nothing is added.
void DlgSymbolSetSelect::processAdd()
{
    QVector<double> x;
    QVector<double> y;
    const QList<QListWidgetItem*> samples = sampleList->selectedItems();
    if (!samples.isEmpty()) {
        for (const QListWidgetItem* item : samples) {
            // The exact values stored by listValidSamples are used, not the rounded text of the
            // entry.
            const QPointF point = item->data(Qt::UserRole).toPointF();
            x.append(point.x());
            y.append(point.y());
        }
    } else if (sampleList->count() > 0 && sampleList->item(0)->text() == allSamples) {
        // One budget is shared by all stations and cruises of this addition, so the question about
        // size concerns the sum and not one station.
        int budget = listLimit;
        bool kept = true;
        const QList<QListWidgetItem*> stations = stationList->selectedItems();
        if (!stations.isEmpty()) {
            for (const QListWidgetItem* item : stations) {
                if (!(kept = getSamplesData(extractStatID(item->text()), x, y, budget)))
                    break;
            }
        } else if (stationList->count() > 0 && stationList->item(0)->text() == allStations) {
            for (const QListWidgetItem* item : cruiseList->selectedItems()) {
                if (!(kept = getStationsData(item->text(), x, y, budget)))
                    break;
            }
        }
        // A refusal or a failed station abandons the whole addition; no set is made from the part
        // already collected.
        if (!kept)
            return;
    }
    if (!x.isEmpty())
        addSet(x, y, getSymbolSetName());
}

RSymbolSet* DlgSymbolSetSelect::addSet(const QVector<double>& x, const QVector<double>& y, const QString& name)
{
    if (x.isEmpty() || x.size() != y.size())
        return nullptr;
    RWindow* owner = view ? view->window(windowId, false) : nullptr;
    auto* set = new RSymbolSet(owner, x.constData(), y.constData(), x.size(), stDot, setSymbolSize, setFillColor, 0,
                               lwVeryThin, lsSolid, 0, lwThinMedium, lsSolid, true, name, true, true, false);
    // The set and its entry are both appended at the end, which keeps entry i belonging to set i.
    // processRemove and accept rely on this, so the Selected list must not be sorted.
    sets.append(set);
    auto* item = new QListWidgetItem(name, selectedList);
    item->setToolTip(QStringLiteral("Double-click item to rename."));
    item->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEditable | Qt::ItemIsEnabled);
    return set;
}

void DlgSymbolSetSelect::processRemove()
{
    for (QListWidgetItem* item : selectedList->selectedItems()) {
        // The row is looked up anew for each entry because earlier removals shift the rest: with
        // rows 1 and 3 selected, the second is at row 2 by its turn. takeItem gives up ownership,
        // so the entry is deleted here.
        const int row = selectedList->row(item);
        if (row >= 0 && row < sets.size())
            delete sets.takeAt(row);
        delete selectedList->takeItem(row);
    }
}

void DlgSymbolSetSelect::accept()
{
    // The entries as they stand now, renames included.
    for (int i = 0; i < sets.size() && i < selectedList->count(); ++i) {
        sets[i]->addToLegends = true;
        sets[i]->legendText = selectedList->item(i)->text();
    }
    QDialog::accept();
}

// On acceptance the swap empties sets, so the deletion that follows only affects a cancelled run.
// Clearing both lists leaves the dialog ready for another run.
QList<RSymbolSet*> DlgSymbolSetSelect::extendedExec()
{
    QList<RSymbolSet*> result;
    if (exec() == QDialog::Accepted)
        result.swap(sets);
    qDeleteAll(sets);
    sets.clear();
    selectedList->clear();
    // The checks read other stations into the work station, which also holds the current one.
    if (view && work)
        view->currentChanged(view->currentStation, view->currentSample, true);
    return result;
}
