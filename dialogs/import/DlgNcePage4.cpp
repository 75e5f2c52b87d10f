#include "dialogs/import/DlgNcePage4.h"

#include "collops/RCollection.h"
#include "dialogs/import/DlgNCSubsetDim.h"
#include "dialogs/import/DlgNcEmulation.h"
#include "dialogs/import/NcePageForm.h"
#include "drawing/DrawingCodes.h"
#include "drawing/RWindow.h"
#include "import/netcdf/RNetCdfFileReader.h"
#include "maps/RGeographicMap.h"
#include "maps/RMapLayerSeriesFamily.h"
#include "ui/ListFont.h"
#include "ui/RPixmapWidget.h"
#include "ui/RZoomer.h"
#include "util/GeoHelpers.h"
#include "util/host/RMainWindowServices.h"

#include <QFrame>
#include <QLabel>
#include <QListWidget>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>

#include <cmath>

using namespace NcePageForm;

namespace {

constexpr int batchSize = 1500;
constexpr int maximumStations = 300000;

RMapLayerSeriesFamily* seriesFamily(DlgNcEmulation* wizard)
{
    RMainWindowServices* window = wizard->appWin();
    return window ? window->mapLayerSeriesFamily() : nullptr;
}

} // namespace

DlgNcePage4::DlgNcePage4(DlgNcEmulation* wizard)
    : QWidget(wizard), wizard(wizard), collection(wizard->collection), importer(wizard->importer),
      reader(wizard->reader), lonBuffer(batchSize), latBuffer(batchSize)
{
    setObjectName(QStringLiteral("DlgNcePage4"));
    buildForm();
    connect(form.dimensionList, &QListWidget::itemClicked, this, &DlgNcePage4::lbDimension);
    connect(form.dimensionList, &QListWidget::currentRowChanged, this, &DlgNcePage4::lbDimension);
    connect(form.dimensionList, &QListWidget::itemDoubleClicked, this, &DlgNcePage4::processSubset);
    connect(form.subsetButton, &QPushButton::clicked, this, &DlgNcePage4::processSubset);
    connect(form.zoomButton, &QPushButton::clicked, this, &DlgNcePage4::processZoom);
    connect(form.fullDomainButton, &QPushButton::clicked, this, &DlgNcePage4::processFullDomain);
    if (!reader)
        return;

    if (collection)
        collection->invalidateCollectionInventory();
    const bool positioned = reader->setCoordinates();
    reader->getGeographyPrms(lonVar, latVar, lonDim, latDim);
    // Positions fed by default values give no map; the reader may still know an earlier visit's.
    mapAvailable = lonVar >= 0 && latVar >= 0 && reader->metaVarInfileIDFor(QELVariable::LONGITUDEID) == lonVar
        && reader->metaVarInfileIDFor(QELVariable::LATITUDEID) == latVar;
    (void)positioned;
    reader->preloadData();

    fullDomain = reader->mapDomain(false);
    double west = -180, east = 180, south = -90, north = 90;
    fullDomain.domain(west, east, south, north, true);
    RMapLayerSeriesFamily* family = seriesFamily(wizard);
    map = std::make_unique<RGeographicMap>(
        west, east, south, north, family ? family->series(QStringLiteral("GlobHR")) : RMapLayerSeries(),
        RGeographicMap::dfltAutoCoastFill, RGeographicMap::DefaultProjection, -1000, -1000);
    picture = form.pictureWidget->pixmap();
    if (picture) {
        painter = std::make_unique<QPainter>(picture);
        window = std::make_unique<RWindow>(nullptr, map.get(), 40, 1.5, 20, 0.5, painter.get());
    }
    form.pictureWidget->setMouseTracking(true);

    reader->setVariablesUsedStatus();
    updateControls(true);
}

DlgNcePage4::~DlgNcePage4()
{
    // A zoom still running draws with the painter: it goes first. The window borrows the map and
    // draws with the painter; the painter goes before its picture.
    if (form.pictureWidget)
        qDeleteAll(form.pictureWidget->findChildren<RZoomer*>(QString(), Qt::FindDirectChildrenOnly));
    window.reset();
    painter.reset();
    map.reset();
}

void DlgNcePage4::buildForm()
{
    form.heading = addFrame(this, QStringLiteral("<b>Subset Dimensions (Step 4 of 4)</b>"));
    form.information = addLabel(this, "information", QString(), 10, 50, 771, 41);
    form.information->setWordWrap(true);
    form.listCaption = addLabel(this, "listCaption", QStringLiteral("NetCDF dimensions"), 10, 112, 230, 22);
    form.dimensionList = new QListWidget(this);
    form.dimensionList->setObjectName(QStringLiteral("dimensionList"));
    form.dimensionList->setGeometry(10, 140, 230, 260);
    form.dimensionList->setSelectionMode(QAbstractItemView::SingleSelection);
    // The rows carry their subsets: the list font keeps them readable in the narrow list.
    form.dimensionList->setFont(listFont());
    const auto button = [this](const QString& text, const char* name, int x, int w) {
        auto* b = new QPushButton(text, this);
        b->setObjectName(QLatin1String(name));
        b->setGeometry(x, 410, w, 30);
        b->setAutoDefault(false);
        return b;
    };
    form.subsetButton = button(QStringLiteral("Subset Dimension"), "subsetButton", 10, 230);
    form.mapFrame = new QFrame(this);
    form.mapFrame->setObjectName(QStringLiteral("mapFrame"));
    form.mapFrame->setGeometry(260, 130, 520, 260);
    form.mapFrame->setAutoFillBackground(true);
    QPalette white = form.mapFrame->palette();
    white.setColor(QPalette::Window, Qt::white);
    form.mapFrame->setPalette(white);
    form.pictureWidget = new RPixmapWidget(form.mapFrame);
    form.pictureWidget->setObjectName(QStringLiteral("pictureWidget"));
    form.zoomButton = button(QStringLiteral("Zoom into Map"), "zoomButton", 340, 141);
    form.fullDomainButton = button(QStringLiteral("Full Domain"), "fullDomainButton", 530, 141);
}

void DlgNcePage4::updateControls(bool reset)
{
    if (!reader)
        return;
    if (reset) {
        reader->setLonLatIncrements(maximumStations);
        reader->setStationIndexingPrms();
    }
    int defining = -1;
    const int n = reader->stationCount(defining, nullptr);
    form.information->setText(QStringLiteral("%1 stations. You can reduce the number of stations by subsetting one "
                                             "or more dimensions or by zooming into the map.")
                                  .arg(n));
    form.dimensionList->clear();
    rowDimensions.clear();
    for (int i = 0; i < reader->dimensions.size(); ++i) {
        const RNcDimension& d = reader->dimensions.at(i);
        if (!d.isUsed)
            continue;
        rowDimensions.append(i);
        form.dimensionList->addItem(QStringLiteral("%1[%2]  use[%3:%4:%5]")
                                        .arg(QString::fromUtf8(d.name))
                                        .arg(d.length)
                                        .arg(d.subsetStart)
                                        .arg(d.subsetStride)
                                        .arg(d.subsetEnd));
    }
    form.subsetButton->setEnabled(false);
    form.zoomButton->setEnabled(mapAvailable);
    if (mapAvailable)
        drawPreview(n);
}

void DlgNcePage4::addPosition(int& count, double size)
{
    RNcHyperSlab slab;
    double lon = 0;
    double lat = 0;
    reader->getCurrentPos(&lon, &lat, slab);
    addPosition(count, size, lon, lat);
}

void DlgNcePage4::addPosition(int& count, double size, double lon, double lat)
{
    if (lon == QEL::missDOUBLE || lat == QEL::missDOUBLE)
        return;
    lonBuffer[size_t(count)] = lon;
    latBuffer[size_t(count)] = lat;
    if (++count == batchSize)
        drawPoints(count, size);
}

void DlgNcePage4::drawPreview(int stations)
{
    if (!picture || !window || !painter)
        return;
    drawnDots = 0;
    // Computed in double: in integers, 11 to 14 stations would divide by zero.
    const double size = stations < 11 ? 7.5 : 15.0 / std::sqrt(double(stations) / 15.0);
    if (map->updateMapLayerSeries(QStringLiteral("(automatic)"), seriesFamily(wizard), true))
        window->updateGeographicMap();
    picture->fill(Qt::white);

    int count = 0;
    RNcDimension& x = reader->dimensions[lonDim];
    RNcDimension& y = reader->dimensions[latDim];
    const auto stepOf = [](const RNcDimension& d, int budget) {
        const int stride = std::max(d.subsetStride, 1);
        return stride * (((d.subsetEnd - d.subsetStart) / stride) / budget + 1);
    };
    if (lonDim == latDim) {
        const int step = stepOf(x, batchSize);
        for (int i = x.subsetStart; i <= x.subsetEnd; i += step) {
            x.currentIndex = i;
            addPosition(count, size);
        }
    } else {
        const QRect area = window->plotRect;
        const int columns = std::max(1, 250 * area.width() / std::max(1, picture->width()));
        const int rows = std::max(1, 125 * area.height() / std::max(1, picture->height()));
        const int xStep = stepOf(x, columns);
        const int yStep = stepOf(y, rows);
        const int lonVarId = reader->lonVarID;
        const int latVarId = reader->latVarID;
        if (!reader->variableRunsAlong(lonVarId, latDim) && !reader->variableRunsAlong(latVarId, lonDim)) {
            // A regular grid: each row's latitude and each column's longitude are read once.
            std::vector<double> latitudes;
            RNcHyperSlab slab;
            for (int j = y.subsetStart; j <= y.subsetEnd; j += yStep) {
                y.currentIndex = j;
                latitudes.push_back(reader->currentLatitude(slab));
            }
            for (int i = x.subsetStart; i <= x.subsetEnd; i += xStep) {
                x.currentIndex = i;
                const double lon = reader->currentLongitude(slab);
                for (const double lat : latitudes)
                    addPosition(count, size, lon, lat);
            }
        } else {
            for (int i = x.subsetStart; i <= x.subsetEnd; i += xStep) {
                x.currentIndex = i;
                for (int j = y.subsetStart; j <= y.subsetEnd; j += yStep) {
                    y.currentIndex = j;
                    addPosition(count, size);
                }
            }
        }
    }
    if (count > 0)
        drawPoints(count, size);
    // A subset or a revisit draws the same coastline again: its strokes are kept. The preview's
    // coastline has several points to a pixel; those within half a pixel of the last one drawn are
    // left out.
    window->drawCoastlinesKept(painter.get(), 0.5);
    form.pictureWidget->update();
}

void DlgNcePage4::drawPoints(int& count, double size)
{
    if (count <= 0 || !window || !map) {
        count = 0;
        return;
    }
    double west = 0, east = 0, south = 0, north = 0;
    map->domain(west, east, south, north);
    adjustLongitude(west, east, lonBuffer.data(), count, QEL::LonRelative);
    window->drawDots(painter.get(), lonBuffer.data(), latBuffer.data(), count, size, -1.0, lwNone, lsSolid, 1.0);
    drawnDots += count;
    count = 0;
}

void DlgNcePage4::lbDimension()
{
    form.subsetButton->setEnabled(form.dimensionList->currentRow() >= 0);
}

void DlgNcePage4::processSubset()
{
    const int row = form.dimensionList->currentRow();
    if (!reader || row < 0 || row >= rowDimensions.size())
        return;
    const int dimension = rowDimensions.at(row);
    DlgNCSubsetDim subset(this, collection, reader, dimension);
    if (subset.exec() != QDialog::Accepted)
        return;
    RNcDimension& d = reader->dimensions[dimension];
    d.count = d.subsetStart > d.subsetEnd
        ? 0
        : uint64_t(d.subsetEnd - d.subsetStart) / uint64_t(std::max(d.subsetStride, 1)) + 1;
    if (d.isLeadDim) {
        int index = -1;
        int levels = 0;
        double value = 0;
        reader->primaryVarInfo(index, levels, value);
        reader->setPrimaryVar(index);
    }
    updateControls(false);
}

void DlgNcePage4::lockButtons(bool locked)
{
    for (QPushButton* b : {wizard->cancelButton, wizard->backButton, wizard->helpButton, wizard->finishButton})
        b->setEnabled(!locked);
    form.dimensionList->setEnabled(!locked);
    form.subsetButton->setEnabled(!locked);
    form.zoomButton->setEnabled(!locked && mapAvailable);
}

void DlgNcePage4::processZoom()
{
    if (!window || !painter)
        return;
    form.dimensionList->clearSelection();
    lockButtons(true);
    double x0 = 0, x1 = 0, y0 = 0, y1 = 0;
    window->viewportDomain(x0, x1, y0, y1, false);
    RZoomerNormal* zoomer = RZoomerNormal::instance(form.pictureWidget, window.get(), x0, y1, x1, y0, picture,
                                                    painter.get(), AppStatus::Zooming);
    if (!zoomer) {
        lockButtons(false);
        return;
    }
    QLabel* status = nullptr;
    QLabel* position = nullptr;
    if (RMainWindowServices* main = wizard->appWin()) {
        const QList<QLabel*> panes = main->statusLabels();
        status = panes.value(0);
        position = panes.value(1);
    }
    if (status || position)
        zoomer->setNotifyer(status, position);
    connect(zoomer, &RZoomer::zoomFinished, this, &DlgNcePage4::zoomFinish);
}

void DlgNcePage4::zoomFinish(RWindow*, QRectF rect)
{
    lockButtons(false);
    form.subsetButton->setEnabled(true);
    if (!(rect.x() > -1e10)) {
        form.pictureWidget->update();
        return;
    }
    double west = rect.x();
    double east = rect.x() + rect.width();
    double south = rect.y() + rect.height();
    double north = rect.y();
    double x0 = 0, x1 = 0, y0 = 0, y1 = 0;
    window->viewportDomain(x0, x1, y0, y1, false);
    if (west == x0 && east == x1 && south == y0 && north == y1) {
        form.pictureWidget->update();
        return;
    }
    if (x0 < 0) {
        if (west > x1)
            west -= 360;
        if (east > x1)
            east -= 360;
    }
    map->setDomain(west, east, south, north);
    window->updateGeographicMap();
    reader->setDomain(west, east, south, north, maximumStations);
    updateControls(true);
}

void DlgNcePage4::processFullDomain()
{
    if (!reader || !map)
        return;
    double west = -180, east = 180, south = -90, north = 90;
    fullDomain.domain(west, east, south, north, false);
    reader->setDomain(west, east, south, north, maximumStations);
    map->setDomain(west, east, south, north);
    if (window)
        window->updateGeographicMap();
    updateControls(true);
}
