/*
 * Edits a view's station filter on six tabbed pages and writes back what the user changed. The
 * constructor builds the widgets, then reads the filter into a snapshot, `opening`, and into
 * working lists, from which the pages are filled. Until OK is pressed, edits stay in the widgets,
 * the working lists and the polygon arrays; `accept` passes them to `writeChanges`, which compares
 * them with the snapshot, while `reject` drops them. The zoom and polygon tools work on the map
 * with the dialog hidden and report through callbacks that show it again. The dialog ends with a
 * code that combines the current page with whether anything changed.
 */
#include "dialogs/selection/DlgStationFilter.h"

#include "collection/RCollectionInventory.h"
#include "collops/RCollection.h"
#include "drawing/RDrawingSurface.h"
#include "gobjects/GobRecordScan.h"
#include "gobjects/RGObject.h"
#include "maps/RGeographicMap.h"
#include "maps/RMapWindow.h"
#include "ui/ComboBoxSetup.h"
#include "ui/ListFont.h"
#include "ui/RPixmapWidget.h"
#include "ui/RSearchBox.h"
#include "ui/ValueEntry.h"
#include "util/FilePaths.h"
#include "util/Formatting.h"
#include "util/GeoHelpers.h"
#include "util/NumericRanges.h"
#include "util/RConfig.h"
#include "util/host/RMainWindowServices.h"
#include "views/RView.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QItemSelectionModel>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSet>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <memory>

namespace {

// Both arrays are indexed by the page constants, as the tab widget is, so a new page needs its
// entry at the same position here, in the build order of `buildForm` and in `markPage`.
const char* const pageNames[DlgStationFilter::pageCount] = {"SelCritName",     "SelCritDate",         "SelCritDomain",
                                                            "SelCritMetaData", "SelCritAvailability", "SelCritInvert"};
const char* const pageTexts[DlgStationFilter::pageCount] = {"Name / &Range", "Date / &Time", "&Domain",
                                                            "Meta Data",     "&Availability", "In&vert"};
// Tells by its presence on a tab that the page holds a criterion. `markPage` strips exactly this
// string before it adds it again, so both uses have to share the constant.
const QString pageMark = QStringLiteral(" *");
// Kept without blanks so that a typed "A||B" splits as well as the "A || B" that `fillNamePage`
// shows; `cruisePatterns` trims what is left around the parts.
const QString cruiseSeparator = QStringLiteral("||");
// The last station label that counts as no limit besides the default one.
const QString highestStationLabel = QStringLiteral("zzzzzzzzzzzzzzzzzzzz");
// The wind rose beside the four domain edits.
constexpr int windRoseSide = 92;
constexpr int relaxButtonWidth = 140;
constexpr int domainEditWidth = 100;
// Index of the domain arrays: the edits, the shown values and the bounds passed between the domain
// methods. It is also the order in which the four sides go to `domain` and `setDomain`, so
// reordering it would swap sides silently.
enum Side { West = 0, East = 1, South = 2, North = 3 };

// Returns the widget with its own type, so that a `new` expression can be wrapped and assigned to
// a typed member in one step.
template<typename W> W* named(W* widget, const char* name)
{
    widget->setObjectName(QLatin1String(name));
    return widget;
}

// Vertical centring is added to what the caller asks for, so callers pass the horizontal alignment
// alone.
QLabel* label(QWidget* parent, const char* name, const QString& text, Qt::Alignment alignment = Qt::AlignLeft)
{
    auto* l = named(new QLabel(text, parent), name);
    l->setAlignment(alignment | Qt::AlignVCenter);
    return l;
}

// Qt makes push buttons in a dialog auto-default, so that Enter presses the focused one. With that
// turned off here, Enter goes to the default button, which `buildForm` makes OK.
QPushButton* button(QWidget* parent, const char* name, const QString& text, int minimumWidth = 0)
{
    auto* b = named(new QPushButton(text, parent), name);
    b->setAutoDefault(false);
    if (minimumWidth > 0)
        b->setMinimumWidth(minimumWidth);
    return b;
}

QComboBox* combo(QWidget* parent, const char* name)
{
    return named(new QComboBox(parent), name);
}

// A `QSpinBox` starts with the range 0 to 99 and clamps what `setValue` gives it, so the wide
// range has to be set before `fillDatePage` stores a year.
QSpinBox* yearBox(QWidget* parent, const char* name)
{
    auto* box = named(new QSpinBox(parent), name);
    box->setRange(-9999999, 9999999);
    return box;
}

// The integer of an id edit, 1-based, as the 0-based id; fallback when it is no integer.
int idOf(const QLineEdit* edit, int fallback)
{
    // The flag matters because `toInt` returns 0 for text it cannot read, which would otherwise
    // pass for a number. "12" gives 11, while an empty edit or a number beyond the int range gives
    // the fallback.
    bool ok = false;
    const int value = edit->text().toInt(&ok);
    return ok ? value - 1 : fallback;
}

// Counts the components that differ.
template<size_t N> int differing(const double (&a)[N], const double (&b)[N])
{
    // The comparison is exact, without a tolerance: the callers compare whole numbers from combo
    // rows and spin boxes with the opening values. `N` is deduced from both arrays, so two of
    // different length do not compile.
    int n = 0;
    for (size_t i = 0; i < N; ++i)
        n += a[i] != b[i] ? 1 : 0;
    return n;
}

} // namespace

DlgStationFilter::DlgStationFilter(RMainWindowServices* mainWindow, RView* target, bool interaction, int page)
    : RDialog(mainWindow ? mainWindow->mainWidget() : nullptr), view(target), mapInteraction(interaction)
{
    // The window the dialog belongs to answers it.
    if (mainWindow)
        parentWindow = mainWindow;
    // Comes before everything that follows, since the connections and the fill methods use the
    // widget pointers it sets.
    buildForm();
    // The map's domain at opening time; `isDomainPageMarked` compares the edited box with this
    // copy, not with the map's later state.
    if (RGeographicMap* map = geoMap())
        mapDomainCopy = map->mapDomain();

    enableHelp(buttonHelp, QStringLiteral("IDH_StatSelCriteria"));
    connect(buttonOk, &QPushButton::clicked, this, &DlgStationFilter::accept);
    connect(buttonCancel, &QPushButton::clicked, this, &DlgStationFilter::reject);
    // Both signals are needed: the first follows the user through the open list, the second
    // reports the choice, and each shows that cruise on the map.
    connect(cruiseLabel, &QComboBox::textHighlighted, this, &DlgStationFilter::cruiseChange);
    connect(cruiseLabel, &QComboBox::textActivated, this, &DlgStationFilter::cruiseChange);
    connect(relaxNameRange, &QPushButton::clicked, this, &DlgStationFilter::relaxNames);
    connect(relaxDateTime, &QPushButton::clicked, this, &DlgStationFilter::relaxDate);
    connect(zoomDomain, &QPushButton::clicked, this, &DlgStationFilter::domainZoom);
    connect(definePolygon, &QPushButton::clicked, this, &DlgStationFilter::domainPolygon);
    connect(loadPolygon, &QPushButton::clicked, this, &DlgStationFilter::domainLoadPolygon);
    connect(mapDomain, &QPushButton::clicked, this, &DlgStationFilter::domainMap);
    connect(relaxAvail, &QPushButton::clicked, this, &DlgStationFilter::relaxAvailability);
    connect(relaxMVRange, &QPushButton::clicked, this, &DlgStationFilter::relaxMvRangeFilters);
    connect(relaxMVRegExp, &QPushButton::clicked, this, &DlgStationFilter::relaxMvStringFilters);
    // The handle is kept because `updateTextMvList` and `writeChanges` have to cut this one
    // connection while they work on the edit.
    wildcardConnection
        = connect(leStringMV, &QLineEdit::textChanged, this, &DlgStationFilter::onMvStringFilterTextChanged);
    connect(searchBox, &RSearchBox::searchTextChanged, this, &DlgStationFilter::performAvailabilitySearch);
    connect(searchBox, &RSearchBox::nextMatchClicked, this, &DlgStationFilter::findNextAvailabilityMatch);
    connect(searchBox, &RSearchBox::previousMatchClicked, this, &DlgStationFilter::findPreviousAvailabilityMatch);

    // Has to run before the fill methods, which take their values from `opening` and the working
    // lists it sets.
    readOpening();
    fillNamePage();
    fillDatePage();
    fillMetaDataPage();
    fillAvailabilityPage();
    availabilityEdited = false;

    RStationFilter* f = filter();
    RCollection* c = collection();
    // The page is usable only for a collection whose format is at least 100 and a filter without a
    // required-variable expression. `writeChanges` tests the tab's enabled state again, so
    // disabling it here also protects the stored criterion.
    tabWidget->setTabEnabled(AvailabilityPage,
                             c && int(c->format()) >= 100 && f && f->requiredVarExpression.isEmpty());
    invertCheckBox->setChecked(opening.inverting);
    const QString pictures = parentWindow ? parentWindow->programDirectory() : QString();
    windRose = new RPixmapWidget(frWindRose, pictures + QStringLiteral("windrose.png"), false);

    // Marks are computed from the widgets, so this waits until the pages are filled and the invert
    // box is set.
    for (int i = 0; i < pageCount; ++i)
        markPage(i);
    setCurrentPage(page);
    // Leaving the first page shown refreshes its mark, as leaving any other does.
    lastPage = currentPage();
    // The list signals are connected after the list has been filled and its opening rows selected,
    // so that this setup does not run through the handlers for the user's selection.
    connect(requiredVarList, &QListWidget::itemPressed, this, &DlgStationFilter::onRequiredVarPressed);
    connect(requiredVarList, &QListWidget::itemSelectionChanged, this, &DlgStationFilter::requiredSelectionChanged);
    connect(tabWidget, &QTabWidget::currentChanged, this, &DlgStationFilter::pageChange);
}

// `mapTool` is null when no tool is running, and deleting a null pointer does nothing.
DlgStationFilter::~DlgStationFilter()
{
    // Its arrays go with the dialog: the tool must not write into them, nor hold the canvas.
    delete mapTool.data();
}

// ---- The form

void DlgStationFilter::buildForm()
{
    setObjectName(QStringLiteral("DlgStationFilter"));
    setWindowTitle(QStringLiteral("Station Filter"));
    setSizeGripEnabled(true);
    auto* layout = new QVBoxLayout(this);
    tabWidget = named(new QTabWidget(this), "tabWidget");
    // All six tabs in view, marks included: the dialog is as wide as they need.
    tabWidget->setUsesScrollButtons(false);
    layout->addWidget(tabWidget);
    // Each of these calls appends its tab, so their order decides the tab indexes that
    // `setCurrentPage` and `markPage` use as page numbers.
    buildNamePage();
    buildDatePage();
    buildDomainPage();
    buildMetaDataPage();
    buildAvailabilityPage();
    buildInvertPage();

    auto* row = new QHBoxLayout;
    buttonHelp = button(this, "buttonHelp", QStringLiteral("Help"));
    buttonOk = named(new QPushButton(QStringLiteral("OK"), this), "buttonOk");
    buttonOk->setAutoDefault(true);
    buttonOk->setDefault(true);
    buttonCancel = button(this, "buttonCancel", QStringLiteral("Cancel"));
    row->addWidget(buttonHelp);
    row->addStretch();
    row->addWidget(buttonOk);
    row->addWidget(buttonCancel);
    layout->addLayout(row);
}

void DlgStationFilter::buildNamePage()
{
    // The page and its widgets get a parent as they are made, so Qt deletes them with the dialog
    // and no code here frees them.
    auto* page = named(new QWidget(tabWidget), pageNames[NamePage]);
    auto* box = named(new QGroupBox(page), "GroupBox1");
    auto* grid = new QGridLayout(box);
    const Qt::Alignment right = Qt::AlignRight;

    QLabel* cruiseTitle = label(box, "TextLabel1", QStringLiteral("&Cruise Label:"), right);
    cruiseLabel = combo(box, "cruiseLabel");
    cruiseLabel->setEditable(true);
    // Text typed by the user, such as several patterns joined by the separator, stays in the edit
    // and does not become an entry of the cruise list.
    cruiseLabel->setInsertPolicy(QComboBox::NoInsert);
    cruiseTitle->setBuddy(cruiseLabel);
    grid->addWidget(cruiseTitle, 0, 0);
    grid->addWidget(cruiseLabel, 0, 1, 1, 3);

    // A row of two edits, first and last, under a title.
    const auto rangeRow = [&](int row, const char* titleName, const QString& title, QLineEdit*& first,
                              const char* firstName, const char* dashName, QLineEdit*& last, const char* lastName) {
        // `first` and `last` are references to member pointers, so a call of this helper both lays
        // out a row and sets the two members that the fill and write methods use.
        QLabel* t = label(box, titleName, title, right);
        first = named(new QLineEdit(box), firstName);
        last = named(new QLineEdit(box), lastName);
        t->setBuddy(first);
        grid->addWidget(t, row, 0);
        grid->addWidget(first, row, 1);
        grid->addWidget(label(box, dashName, QStringLiteral("-"), Qt::AlignHCenter), row, 2);
        grid->addWidget(last, row, 3);
    };
    rangeRow(1, "TextLabel2", QStringLiteral("&Station Label:"), stationLabel1, "stationLabel1", "TextLabel4",
             stationLabel2, "stationLabel2");

    grid->addWidget(label(box, "TextLabel3", QStringLiteral("Type:"), right), 2, 0);
    typeBottle = named(new QRadioButton(QStringLiteral("Bottle"), box), "typeBottle");
    typeCTD = named(new QRadioButton(QStringLiteral("CTD"), box), "typeCTD");
    typeXBT = named(new QRadioButton(QStringLiteral("XBT"), box), "typeXBT");
    typeAny = named(new QRadioButton(QStringLiteral("Any"), box), "typeAny");
    // The group makes the four types exclusive, which is why `relaxNames` can check "Any" without
    // clearing the others.
    auto* types = new QButtonGroup(box);
    auto* typeRow = new QHBoxLayout;
    for (QRadioButton* type : {typeBottle, typeCTD, typeXBT, typeAny}) {
        types->addButton(type);
        typeRow->addWidget(type);
    }
    typeRow->addStretch();
    grid->addLayout(typeRow, 2, 1, 1, 3);

    rangeRow(3, "TextLabel8", QStringLiteral("Station &ID:"), seqNum1, "seqNum1", "TextLabel5", seqNum2, "seqNum2");
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(3, 1);

    relaxNameRange = button(page, "relaxNameRange", QStringLiteral("Relax Criteria"), relaxButtonWidth);
    auto* layout = new QVBoxLayout(page);
    layout->addWidget(box);
    layout->addStretch();
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(relaxNameRange);
    layout->addLayout(buttons);
    tabWidget->addTab(page, QString::fromLatin1(pageTexts[NamePage]));
}

void DlgStationFilter::buildDatePage()
{
    auto* page = named(new QWidget(tabWidget), pageNames[DatePage]);
    const Qt::Alignment right = Qt::AlignRight;
    const Qt::Alignment centre = Qt::AlignHCenter;

    auto* period = named(new QGroupBox(QStringLiteral("Period"), page), "GroupBox8");
    auto* periodGrid = new QGridLayout(period);
    // The combos are created without entries; `fillDatePage` passes them with their opening values
    // to the setup helpers. The five names follow the order month, day, year, hour, minute, which
    // differs from the year-first order of the period array.
    const auto periodRow = [&](int row, const char* titleName, const QString& title, const char* slash1,
                               const char* slash2, const char* colon, QComboBox*& month, QComboBox*& day,
                               QSpinBox*& year, QComboBox*& hour, QComboBox*& minute, const char* names[5]) {
        month = combo(period, names[0]);
        day = combo(period, names[1]);
        year = yearBox(period, names[2]);
        hour = combo(period, names[3]);
        minute = combo(period, names[4]);
        QLabel* t = label(period, titleName, title, right);
        t->setBuddy(month);
        periodGrid->addWidget(t, row, 0);
        periodGrid->addWidget(month, row, 1);
        periodGrid->addWidget(label(period, slash1, QStringLiteral("/"), centre), row, 2);
        periodGrid->addWidget(day, row, 3);
        periodGrid->addWidget(label(period, slash2, QStringLiteral("/"), centre), row, 4);
        periodGrid->addWidget(year, row, 5);
        periodGrid->addWidget(hour, row, 6);
        periodGrid->addWidget(label(period, colon, QStringLiteral(":"), centre), row, 7);
        periodGrid->addWidget(minute, row, 8);
    };
    const char* fromNames[5] = {"fromMonPeriod", "fromDayPeriod", "fromYearPeriod", "fromHourPeriod",
                                "fromMinutePeriod"};
    const char* toNames[5] = {"toMonPeriod", "toDayPeriod", "toYearPeriod", "toHourPeriod", "toMinutePeriod"};
    periodRow(0, "TextLabel12", QStringLiteral("&From:"), "TextLabel11_4_3", "TextLabel11_4_2", "TextLabel11_4_6",
              fromMonPeriod, fromDayPeriod, fromYearPeriod, fromHourPeriod, fromMinutePeriod, fromNames);
    periodRow(1, "TextLabel12_3", QStringLiteral("T&o:"), "TextLabel11_4", "TextLabel11", "TextLabel11_7",
              toMonPeriod, toDayPeriod, toYearPeriod, toHourPeriod, toMinutePeriod, toNames);
    periodGrid->setColumnStretch(5, 1);

    // A group of two rows, "From:" and "To:", each of two combos joined by a separator.
    struct PairNames
    {
        const char* group;
        const char* combos[4];
        const char* labels[2];
        const char* separators[2];
    };
    const auto pairGroup = [&](const QString& title, const PairNames& names, const QString& separator,
                               QComboBox** combos[4]) {
        auto* group = named(new QGroupBox(title, page), names.group);
        auto* grid = new QGridLayout(group);
        const QString titles[2] = {QStringLiteral("&From:"), QStringLiteral("T&o:")};
        for (int row = 0; row < 2; ++row) {
            // Row 0 uses slots 0 and 1, row 1 slots 2 and 3. A slot points to a member pointer, so
            // the chained assignment sets the member, such as `toMonSeason` through slot 2, and
            // keeps the combo for the layout.
            QComboBox* first = *combos[2 * row] = combo(group, names.combos[2 * row]);
            QComboBox* second = *combos[2 * row + 1] = combo(group, names.combos[2 * row + 1]);
            QLabel* t = label(group, names.labels[row], titles[row], right);
            t->setBuddy(first);
            grid->addWidget(t, row, 0);
            grid->addWidget(first, row, 1);
            grid->addWidget(label(group, names.separators[row], separator, centre), row, 2);
            grid->addWidget(second, row, 3);
        }
        grid->setColumnStretch(4, 1);
        return group;
    };
    QComboBox** seasonCombos[4] = {&fromMonSeason, &fromDaySeason, &toMonSeason, &toDaySeason};
    QGroupBox* season = pairGroup(QStringLiteral("Season"),
                                  {"GroupBox8_2",
                                   {"fromMonSeason", "fromDaySeason", "toMonSeason", "toDaySeason"},
                                   {"TextLabel12_4", "TextLabel12_5"},
                                   {"TextLabel11_4_4", "TextLabel11_5"}},
                                  QStringLiteral("/"), seasonCombos);
    QComboBox** timeCombos[4] = {&fromHour, &fromMinute, &toHour, &toMinute};
    QGroupBox* dayTime = pairGroup(QStringLiteral("Day Time"),
                                   {"GroupBox8_3",
                                    {"fromHour", "fromMinute", "toHour", "toMinute"},
                                    {"TextLabel12_6", "TextLabel12_7"},
                                    {"TextLabel11_4_5", "TextLabel11_6"}},
                                   QStringLiteral(":"), timeCombos);

    relaxDateTime = button(page, "relaxDateTime", QStringLiteral("Relax Criteria"), relaxButtonWidth);
    auto* layout = new QGridLayout(page);
    layout->addWidget(period, 0, 0, 1, 2);
    layout->addWidget(season, 1, 0);
    layout->addWidget(dayTime, 1, 1);
    layout->setRowStretch(2, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(relaxDateTime);
    layout->addLayout(buttons, 3, 0, 1, 2);
    tabWidget->addTab(page, QString::fromLatin1(pageTexts[DatePage]));
}

void DlgStationFilter::buildDomainPage()
{
    auto* page = named(new QWidget(tabWidget), pageNames[DomainPage]);
    auto* box = named(new QGroupBox(page), "GroupBox4");
    box->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    auto* grid = new QGridLayout(box);
    frWindRose = named(new QFrame(box), "frWindRose");
    frWindRose->setFrameShape(QFrame::NoFrame);
    // Fixed, so that the picture widget made on it has its size.
    frWindRose->setFixedSize(windRoseSide, windRoseSide);

    // The rows have to stand in the order of `Side`, because the loop index is used for
    // `domainEdits` and the grid below picks its widgets by side.
    const struct
    {
        const char* label;
        const char* edit;
        const char* text;
    } sides[4] = {{"TextLabel13_3", "westLongitude", "&West"},
                  {"TextLabel13_4", "eastLongitude", "&East"},
                  {"TextLabel13_2", "southLatitude", "&South"},
                  {"TextLabel13", "northLatitude", "&North"}};
    QLabel* titles[4];
    for (int i = 0; i < 4; ++i) {
        titles[i] = label(box, sides[i].label, QString::fromLatin1(sides[i].text), Qt::AlignHCenter);
        domainEdits[i] = named(new QLineEdit(box), sides[i].edit);
        domainEdits[i]->setAlignment(Qt::AlignHCenter);
        domainEdits[i]->setMaximumWidth(domainEditWidth);
        titles[i]->setBuddy(domainEdits[i]);
    }
    // North above the rose, south below, west and east beside it.
    grid->addWidget(titles[North], 0, 1);
    grid->addWidget(domainEdits[North], 1, 1, Qt::AlignHCenter);
    grid->addWidget(titles[West], 2, 0, Qt::AlignBottom);
    grid->addWidget(domainEdits[West], 3, 0, Qt::AlignTop);
    // The rose spans rows 2 and 3, so that the title and edit of west and east, in those two rows,
    // sit level with its middle.
    grid->addWidget(frWindRose, 2, 1, 2, 1, Qt::AlignCenter);
    grid->addWidget(titles[East], 2, 2, Qt::AlignBottom);
    grid->addWidget(domainEdits[East], 3, 2, Qt::AlignTop);
    grid->addWidget(domainEdits[South], 4, 1, Qt::AlignHCenter);
    grid->addWidget(titles[South], 5, 1);

    zoomDomain = button(page, "zoomDomain", QStringLiteral("Zoom"), relaxButtonWidth);
    definePolygon = button(page, "definePolygon", QStringLiteral("Define Polygon"));
    loadPolygon = button(page, "loadPolygon", QStringLiteral("Load Polygon"));
    mapDomain = button(page, "mapDomain", QStringLiteral("Map Domain"));
    auto* column = new QVBoxLayout;
    for (QPushButton* b : {zoomDomain, definePolygon, loadPolygon, mapDomain})
        column->addWidget(b);
    column->addStretch();

    auto* layout = new QHBoxLayout(page);
    layout->addWidget(box, 0, Qt::AlignTop);
    layout->addStretch();
    layout->addLayout(column);
    tabWidget->addTab(page, QString::fromLatin1(pageTexts[DomainPage]));
}

void DlgStationFilter::buildMetaDataPage()
{
    auto* page = named(new QWidget(tabWidget), pageNames[MetaDataPage]);

    gbNumMV = named(new QGroupBox(QStringLiteral("Numeric Meta Variables"), page), "gbNumMV");
    auto* numGrid = new QGridLayout(gbNumMV);
    cbNumMV = combo(gbNumMV, "cbNumMV");
    QLabel* rangeTitle = label(gbNumMV, "label1", QStringLiteral("&Acceptable Range"));
    rangeLower = named(new QLineEdit(gbNumMV), "rangeLower");
    rangeUpper = named(new QLineEdit(gbNumMV), "rangeUpper");
    rangeTitle->setBuddy(rangeLower);
    QLabel* dash = label(gbNumMV, "TextLabel15", QStringLiteral("-"), Qt::AlignHCenter);
    dash->setMinimumWidth(40);
    relaxMVRange = button(gbNumMV, "relaxMVRange", QStringLiteral("Relax Criteria"), relaxButtonWidth);
    tlNumMV = label(gbNumMV, "tlNumMV", QString());
    numGrid->addWidget(cbNumMV, 0, 0, 1, 4);
    numGrid->addWidget(rangeTitle, 1, 0);
    numGrid->addWidget(rangeLower, 1, 1);
    numGrid->addWidget(dash, 1, 2);
    numGrid->addWidget(rangeUpper, 1, 3);
    numGrid->addWidget(tlNumMV, 2, 0, 1, 3);
    numGrid->addWidget(relaxMVRange, 2, 3, Qt::AlignRight);
    numGrid->setColumnStretch(1, 1);
    numGrid->setColumnStretch(3, 1);

    gbStringMV = named(new QGroupBox(QStringLiteral("Text Meta Variables"), page), "gbStringMV");
    auto* textGrid = new QGridLayout(gbStringMV);
    cbStringMV = combo(gbStringMV, "cbStringMV");
    QLabel* wildcardTitle = label(gbStringMV, "label1_4", QStringLiteral("Wildcard Expression"));
    leStringMV = named(new QLineEdit(gbStringMV), "leStringMV");
    cbCase = named(new QCheckBox(QStringLiteral("Case sensitive matching"), gbStringMV), "cbCase");
    tlMvStrWarning = label(gbStringMV, "tlMvStrWarning", QString());
    tlMvStrWarning->setStyleSheet(QStringLiteral("color: red"));
    relaxMVRegExp = button(gbStringMV, "relaxMVRegExp", QStringLiteral("Relax Criteria"), relaxButtonWidth);
    tlStringMV = label(gbStringMV, "tlStringMV", QString());
    textGrid->addWidget(cbStringMV, 0, 0, 1, 2);
    textGrid->addWidget(wildcardTitle, 1, 0);
    textGrid->addWidget(leStringMV, 1, 1);
    textGrid->addWidget(cbCase, 2, 1);
    textGrid->addWidget(tlMvStrWarning, 3, 1);
    textGrid->addWidget(tlStringMV, 4, 0, 1, 2);
    textGrid->addWidget(relaxMVRegExp, 4, 1, Qt::AlignRight);
    textGrid->setColumnStretch(1, 1);

    auto* layout = new QVBoxLayout(page);
    layout->addWidget(gbNumMV);
    layout->addWidget(gbStringMV);
    layout->addStretch();
    tabWidget->addTab(page, QString::fromLatin1(pageTexts[MetaDataPage]));
}

void DlgStationFilter::buildAvailabilityPage()
{
    auto* page = named(new QWidget(tabWidget), pageNames[AvailabilityPage]);
    auto* box = named(new QGroupBox(QStringLiteral("Required Variables"), page), "GroupBox5");
    auto* boxLayout = new QVBoxLayout(box);
    searchBox = named(new RSearchBox(box), "searchBox");
    requiredVarList = named(new QListWidget(box), "requiredVarList");
    requiredVarList->setFont(listFont());
    requiredVarList->setAlternatingRowColors(true);
    // The selection of this list stands for the required variables, so the user must be able to
    // select several rows, also apart from each other.
    requiredVarList->setSelectionMode(QAbstractItemView::ExtendedSelection);
    requiredVarList->setSelectionBehavior(QAbstractItemView::SelectRows);
    requiredVarList->setSelectionRectVisible(false);
    textLabel1 = label(box, "textLabel1", QString());
    auto* searchRow = new QHBoxLayout;
    searchRow->addStretch();
    searchRow->addWidget(searchBox);
    boxLayout->addLayout(searchRow);
    boxLayout->addWidget(requiredVarList);
    boxLayout->addWidget(textLabel1);

    QLabel* logic = label(page, "tlLogic", QStringLiteral("Logic"));
    // These two need no button group: radio buttons with the same parent are exclusive by default,
    // and both are children of the page.
    rbAND = named(new QRadioButton(QStringLiteral("AND"), page), "rbAND");
    rbOR = named(new QRadioButton(QStringLiteral("OR"), page), "rbOR");
    relaxAvail = button(page, "relaxAvail", QStringLiteral("None Required"), relaxButtonWidth);
    auto* column = new QVBoxLayout;
    column->addWidget(logic);
    column->addWidget(rbAND);
    column->addWidget(rbOR);
    column->addStretch();
    column->addWidget(relaxAvail);

    auto* layout = new QHBoxLayout(page);
    layout->addWidget(box, 1);
    layout->addLayout(column);
    tabWidget->addTab(page, QString::fromLatin1(pageTexts[AvailabilityPage]));
}

void DlgStationFilter::buildInvertPage()
{
    auto* page = named(new QWidget(tabWidget), pageNames[InvertPage]);
    invertCheckBox = named(new QCheckBox(QStringLiteral("Invert selection"), page), "invertCheckBox");
    QLabel* note = label(page, "TextLabel1_2",
                         QStringLiteral("Check this box to select all stations that do NOT satisfy the selection "
                                        "criteria."));
    note->setWordWrap(true);
    auto* layout = new QVBoxLayout(page);
    layout->addWidget(invertCheckBox);
    layout->addWidget(note);
    layout->addStretch();
    tabWidget->addTab(page, QString::fromLatin1(pageTexts[InvertPage]));
}

// ---- What the dialog works on

RStationFilter* DlgStationFilter::filter() const
{
    // Looked up at each call and not kept, because the view can replace its filter while the
    // dialog is open. It is null without a view, which is also the state after `releaseView`, so
    // callers have to test it.
    return view ? view->stationFilter : nullptr;
}

RMapWindow* DlgStationFilter::mapWindow() const
{
    return view ? view->mapWin : nullptr;
}

RGeographicMap* DlgStationFilter::geoMap() const
{
    // The map is reached through the filter and not through the map window, so without a filter
    // there is no map and `mapBounds` stays with the default limits.
    RStationFilter* f = filter();
    return f ? f->map : nullptr;
}

RCollection* DlgStationFilter::collection() const
{
    return view ? view->collection : nullptr;
}

void DlgStationFilter::readOpening()
{
    RStationFilter* f = filter();
    if (!f) {
        // Without a filter the pages still need something to show, so a temporary one supplies its
        // default values. The working lists stay as they are, and `accept` writes nothing in this
        // case.
        const RStationFilter defaults(nullptr, nullptr);
        defaults.names(opening.cruises, opening.type, opening.firstLabel, opening.lastLabel, opening.firstId,
                       opening.lastId);
        double* p = opening.period;
        defaults.period(p[0], p[1], p[2], p[3], p[4], p[5], p[6], p[7], p[8], p[9]);
        defaults.season(opening.season[0], opening.season[1], opening.season[2], opening.season[3]);
        defaults.dayTime(opening.dayTime[0], opening.dayTime[1], opening.dayTime[2], opening.dayTime[3]);
        openingDomain();
        return;
    }
    f->names(opening.cruises, opening.type, opening.firstLabel, opening.lastLabel, opening.firstId, opening.lastId);
    double* p = opening.period;
    f->period(p[0], p[1], p[2], p[3], p[4], p[5], p[6], p[7], p[8], p[9]);
    f->season(opening.season[0], opening.season[1], opening.season[2], opening.season[3]);
    f->dayTime(opening.dayTime[0], opening.dayTime[1], opening.dayTime[2], opening.dayTime[3]);
    // Two copies are taken: the first pair is edited on the page, the second stays untouched so
    // that `writeChanges` can tell whether the user changed anything.
    rangeFilters = f->metaVarRangeFilters;
    stringFilters = f->metaVarStringFilters;
    openingRangeFilters = rangeFilters;
    openingStringFilters = stringFilters;
    requiredVars = f->requiredVarIds;
    opening.inverting = f->isInverting;
    // Fewer than three points enclose no area, so such a polygon is ignored and the filter is
    // shown as a box.
    opening.polygon = f->polygon.size() >= 3;
    opening.orLogic = f->useOrLogic;
    // Comes last because it reads `opening.polygon`, set just above.
    openingDomain();
}

void DlgStationFilter::fillNamePage()
{
    cruiseLabel->clear();
    RCollection* c = collection();
    if (const RCollectionInventory* inventory = c ? c->collectionInventory() : nullptr) {
        const CruiseStore& cruises = inventory->cruiseMap();
        QStringList labels;
        labels.reserve(cruises.size());
        for (auto it = cruises.begin(); it != cruises.end(); ++it)
            labels << it.key().toString();
        cruiseLabel->addItems(labels);
    }
    // Set after the entries were added: the first entry added to an empty combo becomes the
    // current one and would overwrite the text. The patterns are joined in the form that
    // `cruisePatterns` splits again.
    cruiseLabel->setEditText(opening.cruises.join(QStringLiteral(" || ")));
    stationLabel1->setText(opening.firstLabel);
    stationLabel2->setText(opening.lastLabel);
    typeBottle->setChecked(opening.type == QLatin1String("B"));
    typeCTD->setChecked(opening.type == QLatin1String("C"));
    typeXBT->setChecked(opening.type == QLatin1String("X"));
    typeAny->setChecked(opening.type == QLatin1String("*"));
    // Ids count from 0 and are shown from 1. Widening to 64 bits before the addition keeps the
    // largest int from overflowing: 2147483647 is shown as 2147483648.
    seqNum1->setText(QString::number(qint64(opening.firstId) + 1));
    seqNum2->setText(QString::number(qint64(opening.lastId) + 1));
}

void DlgStationFilter::fillDatePage()
{
    // The period holds year, month, day, hour and minute of the start in elements 0 to 4 and the
    // same for the end in 5 to 9. Season is month, day, month, day, and day time hour, minute,
    // hour, minute. `writeChanges` builds its arrays in the same order.
    const double* p = opening.period;
    setupMonthCB(fromMonPeriod, int(p[1]), true);
    setupDayCB(fromDayPeriod, int(p[2]));
    fromYearPeriod->setValue(int(p[0]));
    setupHourCB(fromHourPeriod, int(p[3]));
    setupMinuteCB(fromMinutePeriod, int(p[4]));
    setupMonthCB(toMonPeriod, int(p[6]), true);
    setupDayCB(toDayPeriod, int(p[7]));
    toYearPeriod->setValue(int(p[5]));
    setupHourCB(toHourPeriod, int(p[8]));
    setupMinuteCB(toMinutePeriod, int(p[9]));
    setupMonthCB(fromMonSeason, int(opening.season[0]), true);
    setupDayCB(fromDaySeason, int(opening.season[1]));
    setupMonthCB(toMonSeason, int(opening.season[2]), true);
    setupDayCB(toDaySeason, int(opening.season[3]));
    setupHourCB(fromHour, int(opening.dayTime[0]));
    setupMinuteCB(fromMinute, int(opening.dayTime[1]));
    setupHourCB(toHour, int(opening.dayTime[2]));
    setupMinuteCB(toMinute, int(opening.dayTime[3]));
}

// ---- Pages and their marks

int DlgStationFilter::currentPage() const
{
    return tabWidget->currentIndex();
}

void DlgStationFilter::setCurrentPage(int page)
{
    if (page >= 0 && page < pageCount)
        tabWidget->setCurrentIndex(page);
}

void DlgStationFilter::pageChange(int index)
{
    // The signal arrives after the switch, so `lastPage` still names the page just left; its mark
    // is brought up to date with the edits made there.
    if (lastPage >= 0)
        markPage(lastPage);
    lastPage = index;
}

void DlgStationFilter::markPage(int page)
{
    if (page < 0 || page >= pageCount)
        return;
    bool marked = false;
    switch (page) {
    case NamePage:
        marked = !isNamePageDefault();
        break;
    case DatePage:
        marked = !isDatePageDefault();
        break;
    case DomainPage:
        marked = isDomainPageMarked();
        break;
    case MetaDataPage:
        // The relax buttons stand in for the filter lists here, as they are enabled when a list
        // has entries. Code that changes a list has to update its button before it calls this
        // method; the availability page works the same way.
        marked = relaxMVRange->isEnabled() || relaxMVRegExp->isEnabled();
        break;
    case AvailabilityPage:
        marked = relaxAvail->isEnabled();
        break;
    default:
        marked = invertCheckBox->isChecked();
        break;
    }
    // An old mark is taken off first, so repeated calls do not pile marks up: "&Domain *" becomes
    // "&Domain" and gets the mark back only if the page still holds a criterion.
    QString text = tabWidget->tabText(page);
    if (text.endsWith(pageMark))
        text.chop(pageMark.size());
    tabWidget->setTabText(page, marked ? text + pageMark : text);
}

QStringList DlgStationFilter::cruisePatterns(bool trimmed) const
{
    // `isNamePageDefault` asks for the parts as typed and `writeChanges` for the trimmed ones. "P1
    // ||  || P2" splits into "P1 ", two blanks and " P2"; trimmed, the blank part drops out and
    // "P1" and "P2" remain.
    QStringList parts = cruiseLabel->currentText().split(cruiseSeparator, Qt::SkipEmptyParts);
    if (!trimmed)
        return parts;
    QStringList patterns;
    for (const QString& part : qAsConst(parts)) {
        const QString pattern = part.trimmed();
        if (!pattern.isEmpty())
            patterns << pattern;
    }
    return patterns;
}

QString DlgStationFilter::stationType() const
{
    if (typeBottle->isChecked())
        return QStringLiteral("B");
    if (typeCTD->isChecked())
        return QStringLiteral("C");
    if (typeXBT->isChecked())
        return QStringLiteral("X");
    if (typeAny->isChecked())
        return QStringLiteral("*");
    // Reached when no button is checked, which is the case if the opening type was none of the
    // four letters and the user chose none.
    return QString();
}

bool DlgStationFilter::isNamePageDefault() const
{
    // The flags keep unreadable id text from passing as a default, since `toInt` then returns 0.
    // The cruise text is compared untrimmed, so added blanks already count as a difference.
    bool firstOk = false, lastOk = false;
    const int first = seqNum1->text().toInt(&firstOk);
    const int last = seqNum2->text().toInt(&lastOk);
    return cruisePatterns(false) == RStationFilter::dfltCruises
        && stationLabel1->text() == RStationFilter::dfltStatNameMin
        && (stationLabel2->text() == RStationFilter::dfltStatNameMax || stationLabel2->text() == highestStationLabel)
        && typeAny->isChecked() && firstOk && first - 1 == RStationFilter::dfltStatIdMin && lastOk
        && last - 1 == RStationFilter::dfltStatIdMax;
}

bool DlgStationFilter::isDatePageDefault() const
{
    using F = RStationFilter;
    // Month and day combos start at 1, so row 0 is January or the first day and needs the added 1.
    // Hour and minute combos start at 0, where the row is the value itself.
    return fromMonPeriod->currentIndex() + 1 == F::dfltMonthMin && toMonPeriod->currentIndex() + 1 == F::dfltMonthMax
        && fromDayPeriod->currentIndex() + 1 == F::dfltDayMin && toDayPeriod->currentIndex() + 1 == F::dfltDayMax
        && fromYearPeriod->value() == F::dfltYearMin && toYearPeriod->value() == F::dfltYearMax
        && fromMonSeason->currentIndex() + 1 == F::dfltMonthMin && fromDaySeason->currentIndex() + 1 == F::dfltDayMin
        && toMonSeason->currentIndex() + 1 == F::dfltMonthMax && toDaySeason->currentIndex() + 1 == F::dfltDayMax
        && fromHour->currentIndex() == F::dfltHourMin && fromMinute->currentIndex() == F::dfltMinuteMin
        && toHour->currentIndex() == F::dfltHourMax && toMinute->currentIndex() == F::dfltMinuteMax;
}

bool DlgStationFilter::isDomainPageMarked() const
{
    // A polygon the dialog holds, the opening one or a new one, is a criterion whatever the edits show.
    if (polygonInUse)
        return true;
    // An edit without a usable number counts as the map's own side here. The page is marked when
    // the map's opening domain does not lie inside the edited box, so a box that takes in the
    // whole map is no criterion.
    double map[4], edited[4];
    mapBounds(map);
    editedDomain(edited, map);
    const QELMapDomain box(edited[West], edited[East], edited[South], edited[North]);
    return !mapDomainCopy.isInsideOf(&box);
}

// ---- Name / Range and Date / Time

void DlgStationFilter::cruiseChange(const QString& label)
{
    // Without map interaction or a map window this does nothing. The highlight set here stays
    // until `clearCruiseHighlight` takes it away when the dialog ends.
    RMapWindow* map = mapWindow();
    if (!mapInteraction || !map)
        return;
    RCollection* c = collection();
    const RCollectionInventory* inventory = c ? c->collectionInventory() : nullptr;
    map->highlightCruise(label, inventory ? inventory->cruiseInfo(label) : nullptr);
}

void DlgStationFilter::relaxNames()
{
    // `value(0)` gives an empty string for an empty list, where indexing with `[0]` would be
    // undefined.
    cruiseLabel->setEditText(RStationFilter::dfltCruises.value(0));
    stationLabel1->setText(RStationFilter::dfltStatNameMin);
    stationLabel2->setText(RStationFilter::dfltStatNameMax);
    typeAny->setChecked(true);
    seqNum1->setText(QString::number(RStationFilter::dfltStatIdMin + 1));
    seqNum2->setText(QString::number(qint64(RStationFilter::dfltStatIdMax) + 1));
    // The marks are otherwise refreshed when a page is left, so the page has to be marked here for
    // the change to show at once.
    markPage(NamePage);
}

void DlgStationFilter::relaxDate()
{
    using F = RStationFilter;
    // The reverse of the comparisons in `isDatePageDefault`: months and days lose 1 to become
    // rows, hours and minutes are used as they are. The two methods have to change together, or
    // the page stays marked after relaxing.
    fromMonPeriod->setCurrentIndex(int(F::dfltMonthMin) - 1);
    toMonPeriod->setCurrentIndex(int(F::dfltMonthMax) - 1);
    fromDayPeriod->setCurrentIndex(int(F::dfltDayMin) - 1);
    toDayPeriod->setCurrentIndex(int(F::dfltDayMax) - 1);
    fromYearPeriod->setValue(int(F::dfltYearMin));
    toYearPeriod->setValue(int(F::dfltYearMax));
    fromMonSeason->setCurrentIndex(int(F::dfltMonthMin) - 1);
    fromDaySeason->setCurrentIndex(int(F::dfltDayMin) - 1);
    toMonSeason->setCurrentIndex(int(F::dfltMonthMax) - 1);
    toDaySeason->setCurrentIndex(int(F::dfltDayMax) - 1);
    fromHour->setCurrentIndex(int(F::dfltHourMin));
    fromMinute->setCurrentIndex(int(F::dfltMinuteMin));
    toHour->setCurrentIndex(int(F::dfltHourMax));
    toMinute->setCurrentIndex(int(F::dfltMinuteMax));
    markPage(DatePage);
}

// ---- Domain

void DlgStationFilter::mapBounds(double bounds[4]) const
{
    // The defaults come first so that all four sides hold a value even without a map; with one,
    // its domain replaces them.
    bounds[West] = RStationFilter::dfltWestLon;
    bounds[East] = RStationFilter::dfltEastLon;
    bounds[South] = RStationFilter::dfltSouthLat;
    bounds[North] = RStationFilter::dfltNorthLat;
    if (RGeographicMap* map = geoMap())
        map->domain(bounds[West], bounds[East], bounds[South], bounds[North]);
}

void DlgStationFilter::openingDomain()
{
    double* d = opening.domain;
    double map[4];
    mapBounds(map);
    RStationFilter* f = filter();
    if (f)
        f->domain(d[West], d[East], d[South], d[North]);
    // One missing, open or outlying side is enough to replace all four by the map's. With a map
    // from 0 to 360, a filter whose west is -10 opens with the whole map domain, not with west
    // alone corrected.
    if (!f || d[West] == QEL::missDOUBLE || d[West] < map[West] || d[East] == QEL::largeDOUBLE || d[East] > map[East]
        || d[South] == QEL::missDOUBLE || d[South] < map[South] || d[North] == QEL::largeDOUBLE
        || d[North] > map[North])
        std::copy(map, map + 4, d);
    // For a polygon the edits show its bounding rectangle. Latitude grows upwards while a `QRectF`
    // has its smallest y at the top, so `top` is the south side. The filter exists here, as
    // `opening.polygon` is set from one.
    if (opening.polygon) {
        const QRectF bounds = f->polygon.boundingRect();
        d[West] = bounds.left();
        d[East] = bounds.left() + bounds.width();
        d[South] = bounds.top();
        d[North] = bounds.top() + bounds.height();
    }
    polygonUse(opening.polygon);
    for (int i = 0; i < 4; ++i) {
        showNumber(d[i], 4, domainEdits[i]);
        // The exact value is kept beside its text because the text is rounded; `editedDomain`
        // needs both to tell an untouched edit from a changed one.
        shownDomain[i] = d[i];
        shownDomainText[i] = domainEdits[i]->text();
    }
    // Zoom and polygon drawing need the map to react to the mouse, so they depend on map
    // interaction; loading a polygon and taking the map's domain stay available without it.
    zoomDomain->setEnabled(mapInteraction);
    definePolygon->setEnabled(mapInteraction);
}

void DlgStationFilter::editedDomain(double bounds[4], const double fallback[4]) const
{
    for (int i = 0; i < 4; ++i) {
        const QString text = domainEdits[i]->text();
        // Untouched text yields the exact value. If 12.345678 is shown as 12.3457, reading it back
        // would be off by 0.000022, far above the 1e-9 that `writeChanges` allows, and would count
        // as a change nobody made.
        if (text == shownDomainText[i]) {
            bounds[i] = shownDomain[i];
            continue;
        }
        bool ok = false;
        const double value = text.toDouble(&ok);
        // Empty, unreadable and infinite input gives the caller's fallback: the opening side when
        // changes are written, the map's side when the page is marked.
        bounds[i] = ok && std::isfinite(value) ? value : fallback[i];
    }
}

void DlgStationFilter::polygonUse(bool use)
{
    // A polygon and a box exclude each other, so the four edits are locked while a polygon is in
    // use; the flag later keeps `writeChanges` from replacing that polygon by a box.
    polygonInUse = use;
    for (QLineEdit* edit : domainEdits)
        edit->setEnabled(!use);
}

void DlgStationFilter::deletePolySel()
{
    polyX.clear();
    polyY.clear();
    // `clear` leaves the capacity allocated, and shrinking asks for it back. `polyInUse` is not
    // part of this: dropping a drawn polygon does not by itself give up the opening one.
    polyX.shrink_to_fit();
    polyY.shrink_to_fit();
    polyCount = 0;
}

void DlgStationFilter::setDomain(double west, double east, double south, double north)
{
    // Both steps are needed before the box counts: with points left in the arrays, `writeChanges`
    // would store the polygon and ignore the box.
    polygonUse(false);
    deletePolySel();
    const double bounds[4] = {west, east, south, north};
    for (int i = 0; i < 4; ++i) {
        showNumber(bounds[i], 4, domainEdits[i]);
        // The new sides are recorded as shown, so `editedDomain` returns them unrounded as long as
        // the user does not edit the text.
        shownDomain[i] = bounds[i];
        shownDomainText[i] = domainEdits[i]->text();
    }
    markPage(lastPage);
}

void DlgStationFilter::domainMap()
{
    double map[4];
    mapBounds(map);
    setDomain(map[West], map[East], map[South], map[North]);
    markPage(DomainPage);
}

bool DlgStationFilter::canvasTool(RMainWindowServices::CanvasTool& tool) const
{
    RMapWindow* map = mapWindow();
    // A tool needs both the main window that starts it and a map to work on. A map window also
    // proves that `view` is not null, which the next line relies on.
    if (!parentWindow || !map)
        return false;
    RDrawingSurface* canvas = view->canvas();
    const QList<QLabel*> panes = parentWindow->statusLabels();
    tool.widget = canvas ? canvas->widget() : nullptr;
    tool.window = map;
    tool.picture = canvas ? canvas->displayPixmap() : nullptr;
    tool.painter = canvas ? canvas->painter() : nullptr;
    // `value` returns null for a pane that does not exist, so a window with fewer than two status
    // labels causes no out-of-range access.
    tool.instructions = panes.value(0, nullptr);
    tool.coordinates = panes.value(1, nullptr);
    tool.xDecimals = map->decimalCount(RProjector::X);
    tool.yDecimals = map->decimalCount(RProjector::Y);
    // The method is const, but the tool's receiver is a plain pointer, hence the cast.
    tool.receiver = const_cast<DlgStationFilter*>(this);
    return true;
}

void DlgStationFilter::showAfterTool()
{
    // Cleared before the show, so that another tool can be started; the zoom and polygon methods
    // refuse while this pointer is set. Only the pointer is reset here, the tool is not deleted.
    mapTool = nullptr;
    // Shown again only: the window's answer belongs to the show that opened the dialog.
    if (!released)
        QDialog::setVisible(true);
}

void DlgStationFilter::domainZoom()
{
    RMainWindowServices::CanvasTool tool;
    // One tool at a time: a second would share the canvas and the dialog's hidden state with the
    // first.
    if (!mapInteraction || mapTool || !canvasTool(tool))
        return;
    double xMin = 0, xMax = 0, yMin = 0, yMax = 0;
    // The zoomer starts from the visible part of the map, passed as the upper left corner and then
    // the lower right one.
    tool.window->viewportDomain(xMin, xMax, yMin, yMax, false);
    // Hidden only once the tool runs: every tool reports after its start has returned.
    mapTool = parentWindow->startZoomer(tool, xMin, yMax, xMax, yMin,
                                        [this](RWindow* window, const QRectF& rect) { domainZoomFinish(window, rect); });
    // If no tool was started, no callback will come to show the dialog again, so it stays visible.
    if (mapTool)
        hide();
}

void DlgStationFilter::domainZoomFinish(RWindow* window, QRectF rect)
{
    RMapWindow* map = mapWindow();
    RGeographicMap* projection = geoMap();
    // The result is used only if it comes from the map window the view has now and holds a
    // rectangle; an x at the missing value means there is none.
    if (window && map && window == map && projection && rect.x() > QEL::missDOUBLE) {
        double west = rect.x();
        double east = rect.x() + rect.width();
        // The rectangle starts at the north side, as the zoomer was given it, so its height is
        // negative on a map with y pointing up: y 60 and height -20 give north 60 and south 40.
        double north = rect.y();
        double south = rect.y() + rect.height();
        double bounds[4];
        mapBounds(bounds);
        // Other projections deliver map coordinates, which have to become longitudes and latitudes
        // before they are compared with the bounds.
        if (projection->mapType() != RGeographicMap::DefaultProjection)
            projection->unprojectRect(west, east, south, north);
        // The box is cut to the map's domain: a west of -190 on a map that starts at -180 becomes
        // -180.
        setDomain(std::max(bounds[West], west), std::min(east, bounds[East]), std::max(bounds[South], south),
                  std::min(north, bounds[North]));
    }
    // Runs whether or not a rectangle was accepted, since the dialog would otherwise stay hidden
    // after a cancelled zoom.
    showAfterTool();
}

void DlgStationFilter::domainPolygon()
{
    RMainWindowServices::CanvasTool tool;
    if (!mapInteraction || mapTool || !canvasTool(tool))
        return;
    deletePolySel();
    // The tool writes the points straight into these arrays, so they get their full size before it
    // starts and must not be resized while it runs, as that would leave it with dangling pointers.
    polyX.assign(maxPolygonPoints, 0.0);
    polyY.assign(maxPolygonPoints, 0.0);
    polyCount = maxPolygonPoints;
    mapTool = parentWindow->startPointGetter(
        tool, polyX.data(), polyY.data(), maxPolygonPoints, mapWindow()->plotRect, true, 12, 90,
        [this](QObject* getter, double* x, double* y, int n) { defineStatSelPolygon(getter, x, y, n); });
    // When no tool starts, the arrays are released again: full of zeros and with a count above 2,
    // they would be written as a polygon by `writeChanges`.
    if (mapTool)
        hide();
    else
        deletePolySel();
}

void DlgStationFilter::defineStatSelPolygon(QObject*, double*, double*, int count)
{
    // Fewer than three points make no polygon, which also covers a cancelled drawing. The array
    // arguments are not used, because the points are already in `polyX` and `polyY`.
    if (count < 3) {
        deletePolySel();
    } else {
        // The arrays keep their full size and the count says how many points are valid; after five
        // points `polyCount` is 5 and the rest is ignored. The minimum keeps the count within the
        // arrays.
        polyCount = std::min(count, int(polyX.size()));
        polygonUse(true);
    }
    showAfterTool();
}

void DlgStationFilter::domainLoadPolygon()
{
    RCollection* c = collection();
    if (!c)
        return;
    QString start;
    {
        // The inner block ends the settings object before the file dialog opens; only the start
        // folder outlives it. The collection's own folder is used when no recent one is stored.
        const RConfig settings(c->settingsFilePath(), nullptr, QStringLiteral("Recent"));
        start = settings.getFileEntry(QStringLiteral("GObjectDir"), c->gObjectsDir());
    }
    QString path;
    if (!getFileNameDlg(parentWindow, QStringLiteral("Load Graphics Object"), 1,
                        QStringLiteral("Graphics Object Files (*.gob)"), start, path, false, QString()))
        return;
    int version = 0;
    // The smart pointer closes the file on each way out of the method, and does not call `fclose`
    // when opening failed and the pointer is null.
    const std::unique_ptr<FILE, int (*)(FILE*)> file(RGObject::openGobForRead(path, &version), &std::fclose);
    if (!file)
        return;
    // The points are read into local arrays first, so a file without a polygon leaves the dialog's
    // current one as it was.
    std::vector<double> x, y;
    const bool found = readFirstGobPolygon(file.get(), version, x, y);
    if (found)
        deletePolySel();
    if (!found || x.size() < 3) {
        messageBox(parentWindow, QStringLiteral("Load Graphics Object"),
                   QStringLiteral("No POLYGON data in file:\n\n%1.").arg(shortPath(path, 90, true)), QString(),
                   RMainWindowServices::Warning);
        return;
    }
    // The map's west and east serve as the reference for the longitudes from the file; without a
    // map they stay as read. This has to happen before the arrays are handed over below.
    if (RGeographicMap* map = geoMap()) {
        double west = 0, east = 0, south = 0, north = 0;
        map->domain(west, east, south, north);
        adjustLongitude(west, east, x.data(), int(x.size()), QEL::LonRelative);
    }
    // Swapping takes over the buffers without copying, and the previous ones go away with the
    // local vectors.
    polyX.swap(x);
    polyY.swap(y);
    polyCount = int(polyX.size());
    polygonUse(true);
}

// ---- Meta Data

void DlgStationFilter::fillMetaDataPage()
{
    numericIds.clear();
    textIds.clear();
    RCollection* c = collection();
    if (c) {
        for (QELVariable* v : c->metaVarPtrList()) {
            // A variable lands in at most one list: the named types and numeric basic ones are
            // numeric, while the text list takes non-numeric basic ones and types from
            // `METALOCALCDIID` up. Others are in neither and cannot be filtered here. Row numbers
            // of the combos index these lists.
            const int type = v->type();
            if (type == QELVariable::METAACCESSIONNUMBER || type == QELVariable::METAPRIMVARMIN
                || type == QELVariable::METAPRIMVARMAX || type == QELVariable::METABOTDEPTH
                || type == QELVariable::METAEDMOCODE || (type == QELVariable::METABASIC && v->isNumeric()))
                numericIds << v->varID();
            else if (!v->isNumeric() && (type == QELVariable::METABASIC || type >= QELVariable::METALOCALCDIID))
                textIds << v->varID();
        }
    }
    // The combo is filled before its first row is selected. With no variables, row 0 has no id, so
    // the edits stay empty and the group is disabled below.
    updateNumericMvList();
    selectNumericMv(0);
    updateTextMvList();
    selectTextMv(0);
    gbNumMV->setEnabled(!numericIds.isEmpty());
    gbStringMV->setEnabled(!textIds.isEmpty());
}

namespace {

// The row of a meta variable in a list: "* " when the working list filters it, else two blanks,
// then its label as plain text.
QString metaVarRow(QELVariable* v, bool filtered)
{
    return (filtered ? QStringLiteral("* ") : QStringLiteral("  ")) + toQString(v ? v->fullLabel(false, false) : QString());
}

} // namespace

void DlgStationFilter::updateNumericMvList()
{
    // Clearing and refilling the combo changes its current index. Connected, `selectNumericMv`
    // would take that for a choice by the user and could store the edits under the wrong variable.
    disconnect(numericRowConnection);
    cbNumMV->clear();
    rangeLower->clear();
    rangeUpper->clear();
    // Cleared together with the edits, so that `selectNumericMv` does not see the emptied edits as
    // input to be stored.
    shownRange[0].clear();
    shownRange[1].clear();
    RCollection* c = collection();
    for (int id : qAsConst(numericIds))
        cbNumMV->addItem(metaVarRow(c ? c->metaVar(id) : nullptr,
                                    RStationFilter::rangeFilterIndexOf(id, rangeFilters) >= 0));
    if (!numericIds.isEmpty())
        tlNumMV->setText(countInfoString(rangeFilters.size(), numericIds.size(),
                                         QStringLiteral("variable(s) range filtering")));
    // Has to come before `markPage` below, which reads the page's state from this button.
    relaxMVRange->setEnabled(!rangeFilters.isEmpty());
    if (currentNumericRow >= 0)
        cbNumMV->setCurrentIndex(currentNumericRow);
    markPage(MetaDataPage);
    // Connected again as the last step, after the current row has been restored.
    numericRowConnection = connect(cbNumMV, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
                                   &DlgStationFilter::selectNumericMv);
}

void DlgStationFilter::retrieveRFilter(double& minimum, double& maximum) const
{
    bool ok = false;
    // An edit that is empty or holds no finite number leaves its side open. With "5" and an empty
    // upper edit the range runs from 5 to `largeDOUBLE`.
    minimum = rangeLower->text().toDouble(&ok);
    if (!ok || !std::isfinite(minimum))
        minimum = QEL::missDOUBLE;
    maximum = rangeUpper->text().toDouble(&ok);
    if (!ok || !std::isfinite(maximum))
        maximum = QEL::largeDOUBLE;
}

bool DlgStationFilter::setRangeFilter(int row, double minimum, double maximum)
{
    // Row -1, the state without a selected variable, and rows past the list are refused, so
    // callers need not test the range.
    if (row < 0 || row >= numericIds.size() || numericIds.at(row) < 0)
        return false;
    const int id = numericIds.at(row);
    // A range open on both sides restricts nothing and is stored by removing the entry; otherwise
    // the variable would still be starred and counted as filtered. The result tells
    // `selectNumericMv` whether to rebuild the list.
    if (minimum == QEL::missDOUBLE && maximum == QEL::largeDOUBLE)
        return RStationFilter::removeRangeFilter(id, rangeFilters);
    return RStationFilter::appendRangeFilter(id, collection(), minimum, maximum, rangeFilters);
}

void DlgStationFilter::selectNumericMv(int row)
{
    // The row being left is stored first, while `currentNumericRow` and the edits still belong to
    // it, and only then does the new row take over. `writeChanges` passes -1 to store the last row
    // in the same way.
    if (row != currentNumericRow) {
        // Limits the user left as shown keep their exact values and their place in the list.
        const bool edited = rangeLower->text() != shownRange[0] || rangeUpper->text() != shownRange[1];
        if (edited && currentNumericRow >= 0) {
            double minimum = 0, maximum = 0;
            retrieveRFilter(minimum, maximum);
            if (setRangeFilter(currentNumericRow, minimum, maximum))
                updateNumericMvList();
        }
        currentNumericRow = row;
        updateRangeFields();
    }
    // Needed because `updateNumericMvList` may have put the combo back on the old row. The blocker
    // stops this move from calling the method again.
    const QSignalBlocker blocker(cbNumMV);
    cbNumMV->setCurrentIndex(row);
}

void DlgStationFilter::updateRangeFields()
{
    rangeLower->clear();
    rangeUpper->clear();
    const int row = currentNumericRow;
    const int at = row >= 0 && row < numericIds.size()
        ? RStationFilter::rangeFilterIndexOf(numericIds.at(row), rangeFilters)
        : -1;
    RCollection* c = collection();
    if (at >= 0) {
        const RRangeFilter& range = rangeFilters.at(at);
        QELVariable* v = c ? c->metaVar(range.varId) : nullptr;
        // The limits are shown with the variable's own decimals, so the text can be less exact
        // than the filter: 2.3456 appears as 2.35 with two decimals. An open side is shown as an
        // empty edit.
        const int decimals = v ? v->decimalCount(0) : 0;
        if (range.minValue != QEL::missDOUBLE)
            rangeLower->setText(QStringLiteral("%1").arg(range.minValue, 0, 'f', decimals));
        if (range.maxValue != QEL::largeDOUBLE)
            rangeUpper->setText(QStringLiteral("%1").arg(range.maxValue, 0, 'f', decimals));
    }
    // Remembered after both edits are set; a later difference from these texts is what counts as
    // an edit by the user.
    shownRange[0] = rangeLower->text();
    shownRange[1] = rangeUpper->text();
}

void DlgStationFilter::relaxMvRangeFilters()
{
    // Drops the ranges of all numeric variables, not just that of the one shown.
    rangeFilters.clear();
    updateNumericMvList();
}

void DlgStationFilter::updateTextMvList()
{
    disconnect(textRowConnection);
    // The text slot is cut as well, because emptying the edit would otherwise run it and change
    // the case box, whose state counts as part of the filter.
    disconnect(wildcardConnection);
    cbStringMV->clear();
    leStringMV->clear();
    shownWildcard.clear();
    RCollection* c = collection();
    for (int id : qAsConst(textIds))
        cbStringMV->addItem(metaVarRow(c ? c->metaVar(id) : nullptr,
                                       RStationFilter::stringFilterIndexOf(id, stringFilters) >= 0));
    if (!textIds.isEmpty())
        tlStringMV->setText(countInfoString(stringFilters.size(), textIds.size(),
                                            QStringLiteral("variable(s) wildcard filtering")));
    relaxMVRegExp->setEnabled(!stringFilters.isEmpty());
    if (currentTextRow >= 0)
        cbStringMV->setCurrentIndex(currentTextRow);
    markPage(MetaDataPage);
    textRowConnection = connect(cbStringMV, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
                                &DlgStationFilter::selectTextMv);
    wildcardConnection
        = connect(leStringMV, &QLineEdit::textChanged, this, &DlgStationFilter::onMvStringFilterTextChanged);
}

QString DlgStationFilter::retrieveWFilter(bool& caseSensitive) const
{
    caseSensitive = cbCase->isChecked();
    // Blanks alone become an empty string, which `setStringFilter` treats as a request to remove
    // the filter.
    return leStringMV->text().trimmed();
}

bool DlgStationFilter::setStringFilter(int row, const QString& text, bool caseSensitive)
{
    if (row < 0 || row >= textIds.size() || textIds.at(row) < 0)
        return false;
    const int id = textIds.at(row);
    if (text.isEmpty())
        return RStationFilter::removeStringFilter(id, stringFilters);
    // Splits at the same " || " with which `updateWildcardField` joins, so an entry survives being
    // shown and stored: "A* || B*" is two patterns. Without the blanks around the bars the text
    // stays one pattern.
    return RStationFilter::appendStringFilter(id, collection(), text.split(QStringLiteral(" || ")),
                                              caseSensitive ? Qt::CaseSensitive : Qt::CaseInsensitive,
                                              stringFilters);
}

void DlgStationFilter::selectTextMv(int row)
{
    if (row != currentTextRow) {
        // A change of the case box alone also counts as an edit, as it is stored with the
        // patterns.
        const bool edited = leStringMV->text() != shownWildcard || cbCase->isChecked() != shownCase;
        if (edited && currentTextRow >= 0) {
            bool caseSensitive = false;
            const QString text = retrieveWFilter(caseSensitive);
            if (setStringFilter(currentTextRow, text, caseSensitive))
                updateTextMvList();
        }
        currentTextRow = row;
        updateWildcardField();
    }
    const QSignalBlocker blocker(cbStringMV);
    cbStringMV->setCurrentIndex(row);
}

void DlgStationFilter::updateWildcardField()
{
    leStringMV->clear();
    const int row = currentTextRow;
    const int at = row >= 0 && row < textIds.size() ? RStationFilter::stringFilterIndexOf(textIds.at(row), stringFilters)
                                                    : -1;
    if (at >= 0) {
        const RStringFilter& strings = stringFilters.at(at);
        leStringMV->setText(strings.patterns.join(QStringLiteral(" || ")));
        // The entry's own sensitivity, whatever the text change made of the box.
        cbCase->setChecked(strings.caseSensitivity == Qt::CaseSensitive);
    }
    // Taken after the text and the box have their final state, since setting the text can itself
    // change the box through the slot.
    shownWildcard = leStringMV->text();
    shownCase = cbCase->isChecked();
}

void DlgStationFilter::onMvStringFilterTextChanged(const QString& text)
{
    const int id = currentTextRow >= 0 && currentTextRow < textIds.size() ? textIds.at(currentTextRow) : -1;
    const bool wildcard = RStringFilter::isWildCardExpression(text);
    tlMvStrWarning->clear();
    // Typing sets the box to a default: checked for plain text, unchecked for wildcards or an
    // empty edit. It is set again at each text change, so the user's own choice has to follow the
    // typing.
    cbCase->setChecked(!text.isEmpty() && !wildcard);
    RCollection* c = collection();
    QELVariable* v = c && id >= 0 ? c->metaVar(id) : nullptr;
    // For indexed text variables the values are looked up in the collection's string pool, so
    // plain text the pool does not hold can be reported at once. Wildcard expressions are not
    // looked up. A non-null `v` implies that `c` is set.
    if (!text.isEmpty() && !wildcard && v && v->valueType() == QELVariable::INDEXED_TEXT
        && c->stringPoolStringIndex(text) == QEL::missUINT32)
        tlMvStrWarning->setText(QStringLiteral("'%1' not found.").arg(text));
}

void DlgStationFilter::relaxMvStringFilters()
{
    stringFilters.clear();
    updateTextMvList();
}

// ---- Availability

void DlgStationFilter::fillAvailabilityPage()
{
    rbOR->setChecked(opening.orLogic);
    rbAND->setChecked(!opening.orLogic);
    requiredVarList->clear();
    // The new rows below start unmarked, so marks remembered from an earlier list must not be
    // carried over.
    markedRows.clear();
    RCollection* c = collection();
    const int n = c ? c->dataVarCount() : 0;
    QStringList rows;
    rows.reserve(n);
    for (int i = 0; i < n; ++i) {
        QELVariable* v = c->dataVar(i);
        // The two leading blanks reserve room for the mark: `updateAvailabilityList` replaces the
        // first character, turning "  Depth" into "* Depth" without shifting the text.
        rows << QStringLiteral("  ") + (v ? v->fullLabel(false, true) : QString());
    }
    requiredVarList->addItems(rows);
    updateAvailabilityList();
    // `updateAvailabilityList` has just set the flag, but showing the opening state is no edit;
    // left set, it would make `writeChanges` replace the list on OK.
    availabilityEdited = false;
}

void DlgStationFilter::updateAvailabilityList()
{
    // Selecting rows below emits the selection signal; the flag makes `requiredSelectionChanged`
    // ignore it, which prevents a recursion.
    updatingAvailability = true;
    const int n = requiredVarList->count();
    QList<int> rows;
    rows.reserve(requiredVars.size());
    // Ids without a row in the list are left out, as `item` returns null for them and `setMark`
    // would dereference it.
    for (int row : qAsConst(requiredVars))
        if (row >= 0 && row < n)
            rows << row;
    // Sorting brings duplicates together for `unique` and neighbouring rows together for the runs
    // below.
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    const QSet<int> required(rows.cbegin(), rows.cend());
    // Only the rows whose mark changes get a new text.
    const auto setMark = [this](int row, QChar mark) {
        QListWidgetItem* item = requiredVarList->item(row);
        QString text = item->text();
        if (text.isEmpty())
            text = mark;
        else
            text[0] = mark;
        item->setText(text);
    };
    for (int row : qAsConst(markedRows))
        if (!required.contains(row))
            setMark(row, QLatin1Char(' '));
    for (int row : qAsConst(rows))
        if (!markedRows.contains(row))
            setMark(row, QLatin1Char('*'));
    markedRows = required;
    // Runs of required rows are selected as one range each.
    const QAbstractItemModel* model = requiredVarList->model();
    QItemSelection selection;
    // Rows 2, 3, 4 and 7 become the ranges 2 to 4 and 7 to 7, which takes far fewer selection
    // ranges than one per row when many variables are required.
    for (int i = 0; i < rows.size();) {
        int last = i;
        while (last + 1 < rows.size() && rows.at(last + 1) == rows.at(last) + 1)
            ++last;
        selection.select(model->index(rows.at(i), 0), model->index(rows.at(last), 0));
        i = last + 1;
    }
    if (QItemSelectionModel* selectionModel = requiredVarList->selectionModel())
        selectionModel->select(selection, QItemSelectionModel::ClearAndSelect);
    textLabel1->setText(countInfoString(rows.size(), n, QStringLiteral("variables selected")));
    relaxAvail->setEnabled(!rows.isEmpty());
    availabilityEdited = true;
    markPage(AvailabilityPage);
    updatingAvailability = false;
}

QList<int> DlgStationFilter::selectedRequiredRows() const
{
    QList<int> rows;
    if (const QItemSelectionModel* selectionModel = requiredVarList->selectionModel()) {
        for (const QItemSelectionRange& range : selectionModel->selection())
            for (int row = range.top(); row <= range.bottom(); ++row)
                rows << row;
    }
    // Selection ranges come in no fixed order, so the rows are sorted; `onRequiredVarPressed`
    // compares the result with `requiredVars`, and a list comparison depends on order.
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    return rows;
}

void DlgStationFilter::onRequiredVarPressed(QListWidgetItem*)
{
    const QList<int> rows = selectedRequiredRows();
    if (rows == requiredVars) {
        // The selection change before the press has rebuilt everything already.
        availabilityEdited = true;
        markPage(AvailabilityPage);
        return;
    }
    requiredVars = rows;
    updateAvailabilityList();
}

void DlgStationFilter::requiredSelectionChanged()
{
    // Changes made by `updateAvailabilityList` itself are ignored; those of the user, by mouse or
    // keyboard, go the same way as a press.
    if (updatingAvailability)
        return;
    onRequiredVarPressed(nullptr);
}

void DlgStationFilter::relaxAvailability()
{
    requiredVars.clear();
    updateAvailabilityList();
}

void DlgStationFilter::setCurrentAvailabilityRow(int row)
{
    if (row < 0 || row >= requiredVarList->count())
        return;
    // Only the current row moves: the selection is the required variables.
    requiredVarList->setCurrentRow(row, QItemSelectionModel::NoUpdate);
    requiredVarList->scrollToItem(requiredVarList->item(row));
}

void DlgStationFilter::performAvailabilitySearch(const QString& text)
{
    availabilityMatches.clear();
    if (text.isEmpty()) {
        // Ending a search builds the marks and the selection again from `requiredVars`.
        updateAvailabilityList();
    } else {
        // The match is made against the whole row text, ignoring case. Rows are collected from top
        // to bottom, so the first match is the topmost.
        for (int row = 0; row < requiredVarList->count(); ++row)
            if (requiredVarList->item(row)->text().contains(text, Qt::CaseInsensitive))
                availabilityMatches.rows << row;
    }
    searchBox->setMatchCount(availabilityMatches.rows.size());
    if (!availabilityMatches.rows.isEmpty())
        setCurrentAvailabilityRow(availabilityMatches.first());
}

void DlgStationFilter::findNextAvailabilityMatch()
{
    if (!availabilityMatches.rows.isEmpty())
        setCurrentAvailabilityRow(availabilityMatches.next());
}

void DlgStationFilter::findPreviousAvailabilityMatch()
{
    if (!availabilityMatches.rows.isEmpty())
        setCurrentAvailabilityRow(availabilityMatches.previous());
}

// ---- Ending

void DlgStationFilter::setVisible(bool visible)
{
    // The window answers once, after the show that opened the dialog has returned; the shows that
    // follow a map tool, and the one of the window's own run, only show it.
    if (!visible || !parentWindow || answerScheduled) {
        // Beside the main window even while the window's run waits for it.
        if (visible && answering)
            setAttribute(Qt::WA_ShowModal, false);
        QDialog::setVisible(visible);
        return;
    }
    // Set before the timer is started, so that the show made by the window's own run takes the
    // plain branch above. This first call does not show the dialog itself.
    answerScheduled = true;
    // A zero timer fires once control is back in the event loop. With the dialog as its context,
    // it is dropped if the dialog is deleted before then.
    QTimer::singleShot(0, this, [this]() { answerThroughWindow(); });
}

void DlgStationFilter::answerThroughWindow()
{
    if (released)
        return;
    // The run below processes events, during which the dialog can be deleted. The guarded pointer
    // then becomes null, and no member may be touched after that.
    const QPointer<DlgStationFilter> self(this);
    bool ended = false;
    // The lambda writes to a local variable, so the connection must not outlive this method: it is
    // cut below, or is gone with the dialog if that was deleted.
    const QMetaObject::Connection watch = connect(this, &QDialog::finished, this, [&ended] { ended = true; });
    answering = true;
    const bool answer = RScriptedDialog::exec() != 0;
    if (!self)
        return;
    answering = false;
    disconnect(watch);
    // An answer that pressed OK or Cancel has ended the dialog; one hidden for a map tool stays open,
    // to be shown again when the tool ends.
    if (ended || released || mapTool)
        return;
    // Reached when the run returned an answer without ending the dialog; the answer then takes the
    // same route as the buttons.
    if (answer)
        accept();
    else
        reject();
}

void DlgStationFilter::releaseView()
{
    // Set first, so that a tool that reports while it is being deleted does not bring the dialog
    // back through `showAfterTool`.
    released = true;
    view = nullptr;
    delete mapTool.data();
    hide();
    // Hiding does not close a widget, so the delete-on-close attribute has no effect by itself
    // here. `deleteLater` waits for the event loop, since a run of the dialog may still be on the
    // call stack.
    if (testAttribute(Qt::WA_DeleteOnClose))
        deleteLater();
}

// Works group by group: what differs from the opening state is counted, and a setter is called
// only for a group with a change, with the complete set of values. The total is used by `accept`
// as a yes or no.
int DlgStationFilter::writeChanges(RStationFilter* f)
{
    int count = 0;
    disconnect(wildcardConnection);

    const QStringList cruises = cruisePatterns(true);
    const QString type = stationType();
    const QString firstLabel = stationLabel1->text();
    const QString lastLabel = stationLabel2->text();
    const int firstId = idOf(seqNum1, RStationFilter::dfltStatIdMin);
    const int lastId = idOf(seqNum2, RStationFilter::dfltStatIdMax);
    // Each comparison adds 0 or 1: a new type together with a new first label gives 2, and
    // `setNames` is still called once.
    const int names = (cruises != opening.cruises) + (type != opening.type) + (firstLabel != opening.firstLabel)
        + (lastLabel != opening.lastLabel) + (firstId != opening.firstId) + (lastId != opening.lastId);
    if (names > 0)
        f->setNames(cruises, type, firstLabel, lastLabel, firstId, lastId);
    count += names;

    const double period[10] = {double(fromYearPeriod->value()),       double(fromMonPeriod->currentIndex() + 1),
                               double(fromDayPeriod->currentIndex() + 1), double(fromHourPeriod->currentIndex()),
                               double(fromMinutePeriod->currentIndex()),  double(toYearPeriod->value()),
                               double(toMonPeriod->currentIndex() + 1),   double(toDayPeriod->currentIndex() + 1),
                               double(toHourPeriod->currentIndex()),      double(toMinutePeriod->currentIndex())};
    if (const int n = differing(period, opening.period)) {
        f->setPeriod(period[0], period[1], period[2], period[3], period[4], period[5], period[6], period[7],
                     period[8], period[9]);
        count += n;
    }
    const double season[4] = {double(fromMonSeason->currentIndex() + 1), double(fromDaySeason->currentIndex() + 1),
                              double(toMonSeason->currentIndex() + 1), double(toDaySeason->currentIndex() + 1)};
    if (const int n = differing(season, opening.season)) {
        f->setSeason(season[0], season[1], season[2], season[3]);
        count += n;
    }
    const double dayTime[4] = {double(fromHour->currentIndex()), double(fromMinute->currentIndex()),
                               double(toHour->currentIndex()), double(toMinute->currentIndex())};
    if (const int n = differing(dayTime, opening.dayTime)) {
        f->setDayTime(dayTime[0], dayTime[1], dayTime[2], dayTime[3]);
        count += n;
    }

    double domain[4];
    // With the opening sides as fallback, an edit that holds no number counts as unchanged.
    editedDomain(domain, opening.domain);
    int sides = 0;
    for (int i = 0; i < 4; ++i)
        sides += isDifferent(domain[i], opening.domain[i], 1e-9) ? 1 : 0;
    count += sides;
    // New points, drawn or loaded, win over the box. Without them a box is written only if no
    // polygon is in use, so an opening polygon the user kept passes both branches and stays in the
    // filter.
    if (polyCount >= 3 && int(polyX.size()) >= polyCount) {
        f->setPolygon(polyX.data(), polyY.data(), polyCount);
        ++count;
    } else if (!polygonInUse && (sides > 0 || opening.polygon)) {
        // Leaving the opening polygon for a box is a change even where the box keeps its bounds.
        if (sides == 0)
            ++count;
        f->setDomain(domain[West], domain[East], domain[South], domain[North]);
    }

    // The rows shown last store what their edits hold.
    selectNumericMv(-1);
    selectTextMv(-1);
    // The first test asks whether the user changed the list, the second whether the filter already
    // holds the result, as it may have been rebuilt since opening. The list is then replaced as a
    // whole.
    if (rangeFilters != openingRangeFilters && rangeFilters != f->metaVarRangeFilters) {
        ++count;
        f->clearMetaVarRangeFilters();
        for (const RRangeFilter& range : qAsConst(rangeFilters))
            f->appendMetaVarRangeFilter(range.varId, range.minValue, range.maxValue);
    }
    if (stringFilters != openingStringFilters && stringFilters != f->metaVarStringFilters) {
        ++count;
        f->clearMetaVarStringFilters();
        for (const RStringFilter& strings : qAsConst(stringFilters))
            f->appendMetaVarStringFilter(strings.varId, strings.patterns, strings.caseSensitivity);
    }

    // A required-variable expression is edited elsewhere and never replaced by a list, and a
    // collection whose page is disabled keeps its criterion.
    const bool orLogic = rbOR->isChecked();
    if ((availabilityEdited || orLogic != opening.orLogic) && f->requiredVarExpression.isEmpty()
        && tabWidget->isTabEnabled(AvailabilityPage)) {
        // A replaced list adds 1, and another 1 if `setRequiredVarIDs` returns true.
        f->clearRequiredVarsFilter();
        ++count;
        if (f->setRequiredVarIDs(selectedRequiredRows(), orLogic))
            ++count;
    }

    if (invertCheckBox->isChecked() != opening.inverting) {
        f->isInverting = invertCheckBox->isChecked();
        ++count;
    }
    return count;
}

void DlgStationFilter::clearCruiseHighlight()
{
    // Undoes `cruiseChange` with an empty label and no cruise. It needs the view, so after
    // `releaseView` it does nothing.
    RMapWindow* map = mapWindow();
    if (mapInteraction && map)
        map->highlightCruise(QString(), nullptr);
}

void DlgStationFilter::accept()
{
    // The view may have rebuilt its filter (undo) while the dialog was open: the one it holds now
    // takes the changes.
    RStationFilter* f = filter();
    changes = f ? writeChanges(f) : 0;
    clearCruiseHighlight();
    // The tens carry the page and the last digit the change: OK on the page with index 2 gives 21
    // after a change and 20 without one. OK on the first page without a change gives 0, the value
    // Qt uses for a rejected dialog, so callers have to decode the number.
    done(10 * currentPage() + (changes > 0 ? 1 : 0));
}

void DlgStationFilter::reject()
{
    // Nothing has to be undone in the filter, because the edits were made on the dialog's own
    // copies. The page is still reported, with 0 as the last digit.
    changes = 0;
    clearCruiseHighlight();
    done(10 * currentPage());
}
