#include "dialogs/selection/DlgStationFilter.h"

#include "collops/RStationFilter.h"
#include "maps/RMapWindow.h"
#include "util/NumericRanges.h"
#include "views/RView.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace {

const char* const pageTexts[DlgStationFilter::pageCount] = {"Name / &Range", "Date / &Time", "&Domain",
                                                            "Meta Data",     "&Availability", "In&vert"};

// Changes counted one per differing component.
template <size_t N>
int differing(const double (&a)[N], const double (&b)[N])
{
    int n = 0;
    for (size_t i = 0; i < N; ++i)
        n += a[i] != b[i] ? 1 : 0;
    return n;
}

// Writes the components through set when any differs; the number that differ.
template <size_t N, typename Set>
int writeDiffering(const double (&from)[N], const double (&to)[N], Set set)
{
    const int n = differing(from, to);
    if (n > 0)
        set();
    return n;
}

} // namespace

DlgStationFilter::DlgStationFilter(RMainWindowServices*, RView* target, bool interaction, int page)
    : RDialog(nullptr), mapInteraction(interaction), view(target)
{
    setWindowTitle(QStringLiteral("Station Filter"));
    setSizeGripEnabled(true);
    if (target && target->stationFilter) {
        opening = std::make_unique<RStationFilter>(*target->stationFilter);
        criteria = std::make_unique<RStationFilter>(*target->stationFilter);
    } else {
        RCollection* collection = target ? target->collection : nullptr;
        opening = std::make_unique<RStationFilter>(collection, target ? target->geoMap : nullptr);
        criteria = std::make_unique<RStationFilter>(*opening);
    }

    auto* layout = new QVBoxLayout(this);
    tabs = new QTabWidget(this);
    for (int i = 0; i < pageCount; ++i) {
        auto* pageWidget = new QWidget(tabs);
        if (i == InvertPage) {
            auto* pageLayout = new QVBoxLayout(pageWidget);
            invertBox = new QCheckBox(QStringLiteral("Invert selection"), pageWidget);
            invertBox->setChecked(criteria->isInverting);
            auto* note = new QLabel(
                QStringLiteral("Check this box to select all stations that do NOT satisfy the selection criteria."),
                pageWidget);
            note->setWordWrap(true);
            pageLayout->addWidget(invertBox);
            pageLayout->addWidget(note);
            pageLayout->addStretch();
            // The box edits the criteria at once, so that accept compares one state only.
            connect(invertBox, &QCheckBox::toggled, this, [this](bool on) { criteria->isInverting = on; });
        }
        tabs->addTab(pageWidget, QString::fromLatin1(pageTexts[i]));
    }
    layout->addWidget(tabs);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &DlgStationFilter::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &DlgStationFilter::reject);
    layout->addWidget(buttons);
    setCurrentPage(page);
}

DlgStationFilter::~DlgStationFilter() = default;

int DlgStationFilter::currentPage() const
{
    return tabs->currentIndex();
}

void DlgStationFilter::setCurrentPage(int page)
{
    if (page >= 0 && page < pageCount)
        tabs->setCurrentIndex(page);
}

void DlgStationFilter::setVisible(bool visible)
{
    if (!visible || !parentWindow) {
        QDialog::setVisible(visible);
        return;
    }
    // The answer must not arrive inside show: the caller has not returned yet.
    if (answerPending)
        return;
    answerPending = true;
    QTimer::singleShot(0, this, [this]() { answerThroughWindow(); });
}

void DlgStationFilter::answerThroughWindow()
{
    answerPending = false;
    if (RScriptedDialog::exec())
        accept();
    else
        reject();
}

int DlgStationFilter::writeChanges(RStationFilter* filter) const
{
    int count = 0;

    QStringList cruises[2];
    QString type[2], first[2], last[2];
    int firstId[2], lastId[2];
    opening->names(cruises[0], type[0], first[0], last[0], firstId[0], lastId[0]);
    criteria->names(cruises[1], type[1], first[1], last[1], firstId[1], lastId[1]);
    const int names = (cruises[0] != cruises[1]) + (type[0] != type[1]) + (first[0] != first[1])
        + (last[0] != last[1]) + (firstId[0] != firstId[1]) + (lastId[0] != lastId[1]);
    if (names > 0)
        filter->setNames(cruises[1], type[1], first[1], last[1], firstId[1], lastId[1]);
    count += names;

    double p0[10], p1[10];
    opening->period(p0[0], p0[1], p0[2], p0[3], p0[4], p0[5], p0[6], p0[7], p0[8], p0[9]);
    criteria->period(p1[0], p1[1], p1[2], p1[3], p1[4], p1[5], p1[6], p1[7], p1[8], p1[9]);
    count += writeDiffering(p0, p1, [&]() {
        filter->setPeriod(p1[0], p1[1], p1[2], p1[3], p1[4], p1[5], p1[6], p1[7], p1[8], p1[9]);
    });
    double s0[4], s1[4];
    opening->season(s0[0], s0[1], s0[2], s0[3]);
    criteria->season(s1[0], s1[1], s1[2], s1[3]);
    count += writeDiffering(s0, s1, [&]() { filter->setSeason(s1[0], s1[1], s1[2], s1[3]); });
    double t0[4], t1[4];
    opening->dayTime(t0[0], t0[1], t0[2], t0[3]);
    criteria->dayTime(t1[0], t1[1], t1[2], t1[3]);
    count += writeDiffering(t0, t1, [&]() { filter->setDayTime(t1[0], t1[1], t1[2], t1[3]); });

    double d0[4], d1[4];
    opening->domain(d0[0], d0[1], d0[2], d0[3]);
    criteria->domain(d1[0], d1[1], d1[2], d1[3]);
    int sides = 0;
    for (int i = 0; i < 4; ++i)
        sides += isDifferent(d1[i], d0[i], 1e-9) ? 1 : 0;
    count += sides;
    const QPolygonF& polygon = criteria->polygon;
    if (polygon.size() >= 3 && polygon != opening->polygon) {
        QVector<double> x, y;
        for (const QPointF& point : polygon) {
            x.append(point.x());
            y.append(point.y());
        }
        filter->setPolygon(x.constData(), y.constData(), x.size());
        ++count;
    } else if (polygon.isEmpty() && (sides > 0 || !opening->polygon.isEmpty())) {
        // Dropping the polygon is a change even when the box stayed.
        if (sides == 0)
            ++count;
        filter->setDomain(d1[0], d1[1], d1[2], d1[3]);
    }

    if (criteria->metaVarRangeFilters != filter->metaVarRangeFilters) {
        ++count;
        filter->clearMetaVarRangeFilters();
        for (const RRangeFilter& range : qAsConst(criteria->metaVarRangeFilters))
            filter->appendMetaVarRangeFilter(range.varId, range.minValue, range.maxValue);
    }
    if (criteria->metaVarStringFilters != filter->metaVarStringFilters) {
        ++count;
        filter->clearMetaVarStringFilters();
        for (const RStringFilter& strings : qAsConst(criteria->metaVarStringFilters))
            filter->appendMetaVarStringFilter(strings.varId, strings.patterns, strings.caseSensitivity);
    }

    // A required-variable expression is edited elsewhere and never replaced by a list.
    if ((criteria->requiredVarIds != opening->requiredVarIds || criteria->useOrLogic != opening->useOrLogic)
        && filter->requiredVarExpression.isEmpty()) {
        filter->clearRequiredVarsFilter();
        ++count;
        if (filter->setRequiredVarIDs(criteria->requiredVarIds, criteria->useOrLogic))
            ++count;
    }

    if (criteria->isInverting != opening->isInverting) {
        filter->isInverting = criteria->isInverting;
        ++count;
    }
    return count;
}

void DlgStationFilter::clearCruiseHighlight()
{
    if (mapInteraction && view && view->mapWin)
        view->mapWin->highlightCruise(QString(), nullptr);
}

void DlgStationFilter::accept()
{
    // The view may have rebuilt its filter (undo) while the dialog was open: the one it holds now
    // takes the changes.
    RStationFilter* filter = view ? view->stationFilter : nullptr;
    changes = filter ? writeChanges(filter) : 0;
    clearCruiseHighlight();
    done(10 * currentPage() + (changes > 0 ? 1 : 0));
}

void DlgStationFilter::reject()
{
    changes = 0;
    clearCruiseHighlight();
    done(10 * currentPage());
}
