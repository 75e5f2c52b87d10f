// What the current view shows, written as graphics-object files: the station dots of the map, the
// station filter's polygon, the section's bathymetry and station labels, the sample dots and the
// contours of a data window.

#include "collection/RCollectionInventory.h"
#include "collops/RCollection.h"
#include "collops/RStation.h"
#include "collops/RStationFilter.h"
#include "datawindows/RDataWindow.h"
#include "drawing/RProjector.h"
#include "gobjects/RContour.h"
#include "gobjects/RContourLabelSet.h"
#include "gobjects/RGObject.h"
#include "gobjects/RGobFile.h"
#include "manager/RCollectionManager.h"
#include "manager/RExportCommand.h"
#include "maps/RGeographicMap.h"
#include "maps/RMapWindow.h"
#include "maps/RSection.h"
#include "util/FilePaths.h"
#include "util/GeoHelpers.h"
#include "util/NumericRanges.h"
#include "util/RConfig.h"
#include "util/host/RMainWindowServices.h"
#include "views/RView.h"

#include <QList>
#include <QPointF>

#include <cmath>
#include <cstdio>
#include <memory>

namespace {

const QString gobFilter = QStringLiteral("Graphics Object Files (*.gob)");
constexpr double missingZ = QEL::missDOUBLE;

// The remembered directory of the graphics-object exports lives in the program settings; a run
// without a settings object reads and writes the settings file itself.
class GobSettings
{
public:
    explicit GobSettings(RMainWindowServices* window) : settings(window->programSettings())
    {
        if (!settings && !window->settingsFilePath().isEmpty()) {
            own = std::make_unique<RConfig>(window->settingsFilePath(), nullptr, QStringLiteral("Recent"));
            settings = own.get();
        }
        // Another window of the program may have remembered a directory since.
        if (settings && !own)
            settings->refresh(QStringLiteral("Recent"));
    }
    QString startDir(const QString& fallback) const
    {
        QString dir = settings ? settings->getFileEntry(QStringLiteral("GObjectDir"), fallback) : fallback;
        ensureFinalFNS(dir);
        return dir;
    }
    void remember(const QString& path)
    {
        if (!settings)
            return;
        QString dir, name;
        decomposePath(path, dir, name);
        settings->setGroup(QStringLiteral("Recent"));
        settings->setEntry(QStringLiteral("GObjectDir"), dir);
        settings->writeChanges();
    }

private:
    RConfig* settings;
    std::unique_ptr<RConfig> own;
};

// One export: the file chosen after the precondition held, written when closed.
class GobExport
{
public:
    GobExport(RMainWindowServices* window, RCollection* collection, const QString& title)
        : window(window), collection(collection), title(title), settings(window)
    {
    }

    // Asks for the file and opens it anew with the header; null when cancelled or not created.
    FILE* open(const QString& suffix)
    {
        const QString dir = settings.startDir(collection->gObjectsDir());
        path = dir + collection->name() + suffix;
        if (!getFileNameDlg(window, title, 3, gobFilter, dir, path, true, QString()) || path.isEmpty())
            return nullptr;
        file = RGObject::openGobForWrite(path, true);
        if (!file) {
            window->errorMessageBox(QEL::FileOpenErr, title, path);
            return nullptr;
        }
        return file->stream();
    }
    // Writes the file; the directory is remembered only for a file that was written.
    void finish()
    {
        if (!file)
            return;
        const bool written = file->close();
        const QString failure = file->failureReason();
        file.reset();
        if (!written) {
            RExportCommand::reportFailed(window, title, QEL::FileWriteErr, path, failure);
            return;
        }
        settings.remember(path);
    }

private:
    RMainWindowServices* window;
    RCollection* collection;
    QString title;
    GobSettings settings;
    QString path;
    std::unique_ptr<RGobFile> file;
};

bool isGeographic(const RWindow* window)
{
    return window && window->projector && window->projector->projectionType(RProjector::X) == RProjector::GeographicMap;
}

// The bathymetry and selection polygons share one pattern; only the fill colour differs.
void writePolygonRecord(FILE* file, int fillColor, const QList<QPointF>& points)
{
    std::fprintf(file,
                 ":POLYGON\ncoordinates=1\nclip=1\niOrder=1\nisFixed=1\ndoSmooth=0\nLineColor=0\nLineType=1\n"
                 "LineWidth=0\nFillColor=%d\nSymbolTypeAtStart=-1\nSymbolSizeAtStart=1\nSymbolTypeAtEnd=-1\n"
                 "SymbolSizeAtEnd=1\nnPts=%d\nnStrokePts=%d\n",
                 fillColor, int(points.size()), int(points.size()));
    for (const QPointF& p : points)
        std::fprintf(file, "%g %g\n", p.x(), p.y());
}

} // namespace

void RMainWindowServices::gobExportStationDots(RMapWindow* mapWindow)
{
    RCollectionManager* manager = collectionManager();
    RCollection* coll = manager ? manager->collection() : nullptr;
    if (!coll)
        return;
    GobExport gob(this, coll, QStringLiteral("Export Station Dots ..."));
    RCollectionInventory* inventory = coll->collectionInventory();
    if (!mapWindow || mapWindow->validStations.size() < 1 || !inventory || !inventory->isLoaded())
        return;
    FILE* file = gob.open(QStringLiteral("_Station_Dots.gob"));
    if (!file)
        return;
    const QVector<int>& ids = mapWindow->validStations.stationIds;
    std::fprintf(file,
                 ":SYMBOLSET\nText=station dots\ncoordinates=1\nclip=1\niOrder=1\nisFixed=1\naddToLegends=0\n"
                 "symbolNo=1\nsymbolSize=1.0\nLineColor=0\nLineType=0\nLineWidth=-1\nFillColor=0\nBorderColor=0\n"
                 "BorderWidth=0\nnPts=%d\n",
                 int(ids.size()));
    // Only a geographic map has a longitude range to move the stations into.
    const RGeographicMap* map = isGeographic(mapWindow) ? mapWindow->geographicMap() : nullptr;
    for (int id : ids) {
        const double lon = map ? inventory->longitude(id, map) : inventory->longitude(id);
        std::fprintf(file, "%g %g\n", lon, inventory->latitude(id));
    }
    gob.finish();
}

void RMainWindowServices::gobExportSelPolygon()
{
    RCollectionManager* manager = collectionManager();
    RCollection* coll = manager ? manager->collection() : nullptr;
    RView* view = manager ? manager->currentView() : nullptr;
    if (!coll)
        return;
    GobExport gob(this, coll, QStringLiteral("Export Selection Polygon ..."));
    RStationFilter* filter = view ? view->stationFilter : nullptr;
    if (!filter || filter->polygon.size() <= 2)
        return;
    FILE* file = gob.open(QStringLiteral("_Selection_Polygon.gob"));
    if (!file)
        return;
    writePolygonRecord(file, 15, filter->polygon.toList());
    gob.finish();
}

void RMainWindowServices::gobExportSectionPolygon()
{
    RCollectionManager* manager = collectionManager();
    RCollection* coll = manager ? manager->collection() : nullptr;
    RView* view = manager ? manager->currentView() : nullptr;
    if (!coll)
        return;
    GobExport gob(this, coll, QStringLiteral("Export Section Bathymetry Polygon ..."));
    RMapWindow* mapWindow = view ? view->mapWin : nullptr;
    if (!mapWindow || !mapWindow->section.implemented)
        return;
    FILE* file = gob.open(QStringLiteral("_Section_Bathymetry_Polygon.gob"));
    if (!file)
        return;
    writePolygonRecord(file, mapWindow->section.bathymetryColor, mapWindow->section.bathymetryPolygon());
    gob.finish();
}

void RMainWindowServices::gobExportSectionStationLabels(RDataWindow* window)
{
    RCollectionManager* manager = collectionManager();
    RCollection* coll = manager ? manager->collection() : nullptr;
    RView* view = manager ? manager->currentView() : nullptr;
    if (!coll)
        return;
    GobExport gob(this, coll, QStringLiteral("Export Section Station Labels ..."));
    RMapWindow* mapWindow = view ? view->mapWin : nullptr;
    if (!window || !mapWindow || !mapWindow->section.implemented)
        return;
    FILE* file = gob.open(QStringLiteral("_Section_Station_Labels.gob"));
    if (!file)
        return;
    // The labels stand 0.05 cm above the plot.
    double x = 0;
    double y = window->yMax + 0.05 * window->yUnitsPerCm;
    if (window->projector)
        window->projector->unproject(x, y);
    const int fontSize = int(0.65 * window->defaultFontSize());
    // A station of its own: the shared work station stays as the view left it.
    RStation station(coll, 1000);
    const RSection& section = mapWindow->section;
    const int n = std::min(section.stationIndexes.size(), section.coordinateValues.size());
    for (int k = 0; k < n; ++k) {
        const int id = mapWindow->validStations.stationId(section.stationIndexes.at(k));
        QString label;
        if (station.readMetaData(id) == QEL::NoErr)
            label = station.metaStringValue(QELVariable::METASTATION);
        std::fputs(":ANNOTATION\n", file);
        RGobFile::writeText(file, "Text", label);
        std::fprintf(file,
                     "coordinates=1\nclip=0\niOrder=1\nisFixed=1\nx=%g\ny=%g\nptSize=%d\nOrientation=90\n"
                     "textAlign=8\ntextColor=16\nbckgrdColor=-1\nframeColor=-1\nframeWidth=-1\n",
                     section.coordinateValues.at(k), y, fontSize);
    }
    gob.finish();
}

void RMainWindowServices::gobExportSampleDots(RDataWindow* window)
{
    RCollectionManager* manager = collectionManager();
    RCollection* coll = manager ? manager->collection() : nullptr;
    RView* view = manager ? manager->currentView() : nullptr;
    if (!coll)
        return;
    GobExport gob(this, coll, QStringLiteral("Export Sample Dots ..."));
    if (!window)
        return;
    FILE* file = gob.open(QStringLiteral("_Sample_Dots.gob"));
    if (!file)
        return;
    int lineColor = 0;
    LineWidth lineWidth = lwThin;
    LineStyle lineStyle = lsSolid;
    window->lineProperties(lineColor, lineWidth, lineStyle);
    SymbolType symbolType = stDot;
    int symbolColor = 0;
    double symbolSize = 1;
    double smallSize = 1;
    window->symbolProperties(symbolType, symbolColor, symbolSize, smallSize);
    const RField& field = window->field;
    const int pointCount = field.xData && field.yData ? field.pointCount : 0;
    RMapWindow* mapWindow = view ? view->mapWin : nullptr;

    if (window->scope == RDataWindow::STATION && mapWindow) {
        RStation* station = coll->station();
        const QVector<int>& first = window->dataPointSet.firstPoint;
        const RPickStatSet& picks = mapWindow->pickedStations;
        for (int i = 0; i < picks.count(); ++i) {
            // A station without points has no offset of its own; its block is empty.
            const int start = i < first.size() ? first.at(i) : -1;
            int end = pointCount;
            for (int k = i + 1; k < first.size(); ++k) {
                if (first.at(k) >= 0) {
                    end = first.at(k);
                    break;
                }
            }
            const int length = start >= 0 && end > start ? std::min(end, pointCount) - start : 0;
            SymbolType symbol;
            int fillColor, frameColor, pickLineColor;
            LineWidth frameWidth;
            LineStyle pickLineStyle;
            RTextAlign align;
            picks.properties(i, symbol, fillColor, frameWidth, frameColor, pickLineColor, pickLineStyle, align);
            QString identifier;
            const int id = start >= 0 ? mapWindow->validStations.stationId(window->dataPointSet.valID(start)) : -1;
            if (station && station->readMetaData(id) == QEL::NoErr)
                identifier = station->identifierString(false, false);
            std::fputs(":SYMBOLSET\n", file);
            RGobFile::writeText(file, "Text", identifier);
            std::fprintf(file,
                         "coordinates=1\nclip=1\niOrder=1\nisFixed=1\naddToLegends=1\nsymbolNo=%d\nsymbolSize=%g\n"
                         "LineColor=%d\nLineType=%d\nLineWidth=%d\nFillColor=%d\nBorderColor=%d\nBorderWidth=%d\n"
                         "nPts=%d\n",
                         int(symbol) + 1, symbolSize, pickLineColor, int(pickLineStyle), int(lineWidth), fillColor,
                         frameColor, int(frameWidth), std::max(length, 0));
            for (int p = start; p < start + length; ++p)
                std::fprintf(file, "%g %g\n", field.xData[p], field.yData[p]);
        }
    } else if (window->scope == RDataWindow::SCATTER || window->scope == RDataWindow::SECTION
               || window->scope == RDataWindow::SURFACE) {
        const bool sized = window->plotMode == RDataWindow::SizedDotsMode;
        int borderColor = -1;
        int borderWidth = 0;
        if (sized) {
            bool drawMarks = false;
            double markSize = 0;
            window->dataMarkProperties(drawMarks, borderColor, markSize);
            borderWidth = int(lineWidth);
        }
        const double* z = field.zData;
        double zMin = 0, zMax = 0;
        double h = 0;
        if (z && mimaex(pointCount, z, missingZ, zMin, zMax) > 0) {
            double first, last, firstMajor, minor, major;
            autoScale(0, std::max(std::fabs(zMin), std::fabs(zMax)), first, last, firstMajor, minor, major);
            h = last;
        }
        const bool geographic = isGeographic(window);
        for (int p = 0; z && p < pointCount; ++p) {
            if (z[p] == missingZ)
                continue;
            double x = field.xData[p];
            double y = field.yData[p];
            if (geographic) {
                window->projector->unproject(x, y);
                adjustLongitudePositive(&x, 1);
            }
            int fillColor = symbolColor;
            double size = symbolSize;
            if (sized)
                size = (h != 0 ? std::sqrt(std::fabs(z[p] / h)) : 0) * 10 * symbolSize;
            else
                fillColor = int(window->colorScale.colorfIndex(z[p]));
            std::fprintf(file,
                         ":SINGLESYMBOL\ncoordinates=1\nclip=1\niOrder=1\nisFixed=1\nx=%g\ny=%g\nsymbolNo=1\n"
                         "symbolSize=%g\nFillColor=%d\nBorderColor=%d\nBorderWidth=%d\n",
                         x, y, size, fillColor, borderColor, borderWidth);
        }
    }
    gob.finish();
    // The shared work station may now hold another station.
    if (view && view->currentStation >= 0)
        view->currentChanged(view->currentStation, view->currentSample, true);
}

void RMainWindowServices::gobExportContours(RDataWindow* window)
{
    RCollectionManager* manager = collectionManager();
    RCollection* coll = manager ? manager->collection() : nullptr;
    if (!coll)
        return;
    GobExport gob(this, coll, QStringLiteral("Export Contours ..."));
    // Without estimates there is nothing to trace.
    if (!window || !window->isGridding() || !window->drawContours || window->contourSpecs.isEmpty()
        || !window->field.estimate || !window->field.xNodes || !window->field.yNodes)
        return;
    FILE* file = gob.open(QStringLiteral("_Contours.gob"));
    if (!file)
        return;
    RGeographicMap* map = isGeographic(window) ? window->geographicMap() : nullptr;
    RColorScale* scale = &window->colorScale;
    RField& field = window->field;
    QList<RContour*> contours;
    for (const RContourSpec& spec : window->contourSpecs) {
        auto* contour = new RContour(field.xNodes, field.nx, field.yNodes, field.ny, field.estimate, spec);
        if (int(spec.fillColor) != -1)
            contour->saveAsGObjPolygon(file, map, scale);
        contours << contour;
    }
    for (const RContour* contour : contours)
        contour->saveAsGObjPolyline(file, map, scale);
    bool hide = false;
    double maxDistance = 0;
    window->hideBadProperties(hide, maxDistance);
    const RContourLabelSet labels(contours, 1.0 / window->xUnitsPerCm, 1.0 / window->yUnitsPerCm, nullptr, &field,
                                  maxDistance);
    for (const RContourLabel& label : labels.labelList())
        label.saveAsGObj(file, map);
    qDeleteAll(contours);
    gob.finish();
}
