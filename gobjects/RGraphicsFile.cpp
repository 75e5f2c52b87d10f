#include "gobjects/RGraphicsFile.h"

#include "drawing/RClipSwitcher.h"
#include "drawing/RPostscript.h"
#include "drawing/RWindow.h"
#include "gobjects/DataForOGR.h"
#include "gobjects/RGobFile.h"
#include "util/GeoHelpers.h"
#include "maps/RGeographicMap.h"
#include "maps/RMapPath.h"
#include "util/NumericRanges.h"
#include "util/RProgress.h"

#include <gdal_priv.h>
#include <ogr_spatialref.h>
#include <ogrsf_frmts.h>

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

namespace {
struct SourceCloser
{
    void operator()(GDALDataset* source) const { GDALClose(source); }
};
using SourcePtr = std::unique_ptr<GDALDataset, SourceCloser>;

struct FeatureDeleter
{
    void operator()(OGRFeature* feature) const { OGRFeature::DestroyFeature(feature); }
};
using FeaturePtr = std::unique_ptr<OGRFeature, FeatureDeleter>;
using TransformationPtr = std::unique_ptr<OGRCoordinateTransformation>;

// Latitudes a hair beyond the poles still count as geographic.
const double latitudeTolerance = 20 * static_cast<double>(xeps);

bool isFinitePoint(double x, double y)
{
    return std::isfinite(x) && std::isfinite(y);
}

// Negative longitudes raised by whole turns until they are not negative.
double nonNegativeLongitude(double lon)
{
    return lon < 0 ? lon - 360 * std::floor(lon / 360) : lon;
}

// Copies of the points as arrays made with new[], appended as one element.
void appendElement(const std::vector<double>& x, const std::vector<double>& y, QList<int>* counts, QList<double*>* xs,
                   QList<double*>* ys)
{
    auto* ex = new double[x.size()];
    auto* ey = new double[y.size()];
    std::copy(x.begin(), x.end(), ex);
    std::copy(y.begin(), y.end(), ey);
    counts->append(static_cast<int>(x.size()));
    xs->append(ex);
    ys->append(ey);
}

// Null without a source or without layers.
OGRLayer* firstLayer(GDALDataset* source)
{
    return source && source->GetLayerCount() > 0 ? source->GetLayer(0) : nullptr;
}

// The geometry in the target reference; false when the transformation failed.
bool transformed(OGRGeometry* geometry, OGRCoordinateTransformation* transformation)
{
    return !transformation || geometry->transform(transformation) == OGRERR_NONE;
}
} // namespace

RGraphicsFile::RGraphicsFile(RWindow* owner, RProgress* progress, const QString& fileName, bool isCdt,
                             SymbolType symbolType, double symbolSize, double fillColor, int borderColor,
                             LineWidth borderWidth, LineStyle borderStyle, double lineColor, LineWidth lineWidth,
                             LineStyle lineStyle, bool postData, bool clipping, bool)
    : RGObject(owner, otGraphicsFile, postData, clipping, false), isCdt(isCdt), progress(progress),
      fileName(fileName), symbolType(symbolType), symbolSize(symbolSize), fillColor(fillColor),
      borderColor(borderColor), borderWidth(borderWidth), borderStyle(borderStyle), lineColor(lineColor),
      lineStyle(lineStyle), lineWidth(lineWidth), objTypeEquiv(isCdt ? otGraphicsFile : RObjectType(0))
{
    if (!isCdt) {
        GDALAllRegister();
        spatialRef = geographicReference();
        spatialRef->SetWellKnownGeogCS("WGS84");
        // GDAL would otherwise put latitude first and every transformed point would come out swapped.
        spatialRef->SetAxisMappingStrategy(OAMS_TRADITIONAL_GIS_ORDER);
    }
}

OGRSpatialReference* RGraphicsFile::geographicReference()
{
    static OGRSpatialReference reference;
    return &reference;
}

bool RGraphicsFile::isLocalSource(const QString& path)
{
    if (path.isEmpty() || path.startsWith(QLatin1String("/vsi"), Qt::CaseInsensitive)
        || path.contains(QLatin1String("://")))
        return false;
    return QFileInfo(path).isFile();
}

GDALDataset* RGraphicsFile::openSource(const QString& path)
{
    if (!isLocalSource(path))
        return nullptr;
    GDALAllRegister();
    static const CPLStringList allowed = [] {
        CPLStringList names;
        GDALDriverManager* manager = GetGDALDriverManager();
        for (int i = 0; i < manager->GetDriverCount(); ++i) {
            GDALDriver* driver = manager->GetDriver(i);
            const char* name = driver->GetDescription();
            if (driver->GetMetadataItem(GDAL_DCAP_VECTOR) && !EQUAL(name, "OGR_VRT") && !EQUAL(name, "VRT"))
                names.AddString(name);
        }
        return names;
    }();
    // An absolute path cannot be read as a driver's connection prefix.
    const QByteArray absolute = QFile::encodeName(QFileInfo(path).absoluteFilePath());
    return GDALDataset::Open(absolute.constData(), GDAL_OF_VECTOR | GDAL_OF_READONLY, allowed.List(), nullptr,
                             nullptr);
}

void RGraphicsFile::properties(SymbolType& symbolType, double& symbolSize, double& fillColor, int& borderColor,
                               LineWidth& borderWidth, LineStyle& borderStyle, double& lineColor,
                               LineWidth& lineWidth, LineStyle& lineStyle) const
{
    symbolType = this->symbolType;
    symbolSize = this->symbolSize;
    fillColor = this->fillColor;
    borderColor = this->borderColor;
    borderWidth = this->borderWidth;
    borderStyle = this->borderStyle;
    lineColor = this->lineColor;
    lineWidth = this->lineWidth;
    lineStyle = this->lineStyle;
}

void RGraphicsFile::setProperties(SymbolType symbolType, double symbolSize, double fillColor, int borderColor,
                                  LineWidth borderWidth, LineStyle borderStyle, double lineColor,
                                  LineWidth lineWidth, LineStyle lineStyle)
{
    this->symbolType = symbolType;
    this->symbolSize = symbolSize;
    this->fillColor = fillColor;
    this->borderColor = borderColor;
    this->borderWidth = borderWidth;
    this->borderStyle = borderStyle;
    this->lineColor = lineColor;
    this->lineWidth = lineWidth;
    this->lineStyle = lineStyle;
}

RGraphicsFile* RGraphicsFile::createClone(RWindow* target)
{
    return new RGraphicsFile(target ? target : window, progress, fileName, isCdt, symbolType, symbolSize, fillColor,
                             borderColor, borderWidth, borderStyle, lineColor, lineWidth, lineStyle, postData,
                             clipping, dragging);
}

void RGraphicsFile::capture(QPixmap* pixmap, RWindow* target)
{
    drawForCapture(pixmap, target);
    if (boundingRect.isValid())
        captureRect(pixmap, boundingRect, 0, false, false);
}

QEL::Status RGraphicsFile::draw(QPainter* painter, RPostscript* ps, RWindow* target)
{
    if (!target)
        target = window;
    boundingRect = QRect();
    if (!target)
        return QEL::NoErr;
    clipping = true;
    RClipSwitcher clip(target, painter, true, nullptr);
    psStatus = QEL::NoErr;
    if (isCdt) {
        if (window && isLocalSource(fileName)) {
            if (fillColor > -1) {
                window->setBrush(painter, ps, fillColor, true);
                window->drawCdt(painter, ps, fileName, true);
            }
            if (lineColor > -1) {
                window->setPen(painter, ps, lineColor, lineWidth, lineStyle);
                window->drawCdt(painter, ps, fileName, false);
            }
        }
    } else {
        drawOGRFile(painter, ps, target);
    }
    setBoundingRect(target->plotRect, 0, false);
    return psStatus;
}

int RGraphicsFile::drawOGRFile(QPainter* painter, RPostscript* ps, RWindow* target)
{
    if (!target)
        return 2;
    RGeographicMap* map = target->geographicMap();
    SourcePtr source(openSource(fileName));
    if (!source)
        return 2;
    int level = 0;
    if (progress && QFileInfo(fileName).size() > progressFileSize) {
        // The count is known only after the file was examined; until then the first layer tells.
        int steps = elementCount;
        if (steps < 0 && source->GetLayerCount() > 0)
            steps = static_cast<int>(source->GetLayer(0)->GetFeatureCount(TRUE));
        level = progress->pushLevel(RProgress::DrawingGraphicsObjects, std::max(1, steps), 1);
    }
    const QByteArray objectName = "Shapefile=" + fileName.toLocal8Bit();
    psStatus = psObjectBegin(ps, objectName.constData());
    for (int i = 0; i < source->GetLayerCount(); ++i) {
        OGRLayer* layer = source->GetLayer(i);
        TransformationPtr transformation(getTransformation(layer->GetSpatialRef()));
        layer->ResetReading();
        while (FeaturePtr feature {layer->GetNextFeature()}) {
            OGRGeometry* geometry = feature->GetGeometryRef();
            if (geometry && transformed(geometry, transformation.get()))
                drawGeometry(geometry, painter, ps, target, map);
            if (level > 0 && progress->increment(false))
                break;
        }
    }
    psStatus = psObjectEnd(ps, objectName.constData(), psStatus);
    if (level > 0)
        progress->deleteLevel(level);
    return 0;
}

bool RGraphicsFile::envelopeInMap(const OGRGeometry* geometry, RGeographicMap* map) const
{
    if (!map || !clipping)
        return true;
    OGREnvelope envelope;
    geometry->getEnvelope(&envelope);
    return map->isBBInMap(envelope.MinX, envelope.MinY, envelope.MaxX, envelope.MaxY, true);
}

void RGraphicsFile::drawGeometry(const OGRGeometry* geometry, QPainter* painter, RPostscript* ps, RWindow* target,
                                 RGeographicMap* map)
{
    // Without a map the window's own projector takes the coordinates.
    auto place = [&](double& x, double& y) {
        if (map)
            adjustLonLat(x, y, map);
        else if (target->projector)
            target->projector->project(x, y);
    };
    switch (wkbFlatten(geometry->getGeometryType())) {
    case wkbPoint: {
        const OGRPoint* point = geometry->toPoint();
        double x = point->getX();
        double y = point->getY();
        if (!isFinitePoint(x, y))
            return;
        if (map) {
            double west = 0, east = 0, south = 0, north = 0;
            map->domain(west, east, south, north);
            ::adjustLongitude(west, east, &x, 1, QEL::LonRelative);
            if (clipping && !map->isInsideDomain(x, y, 0., 0.))
                return;
            map->project(x, y);
        } else if (target->projector) {
            target->projector->project(x, y);
        }
        target->drawSymbols(painter, ps, &x, &y, 1, symbolType, symbolSize, borderColor, borderWidth, borderStyle,
                            fillColor);
        return;
    }
    case wkbLineString:
        if (envelopeInMap(geometry, map))
            drawPolygon(geometry->toLineString(), painter, ps, target);
        return;
    case wkbPolygon:
        if (envelopeInMap(geometry, map))
            drawPolygon(geometry->toPolygon()->getExteriorRing(), painter, ps, target);
        return;
    case wkbMultiPoint: {
        std::vector<double> lons, lats, xs, ys;
        for (const OGRPoint* point : *geometry->toMultiPoint()) {
            double x = point->getX();
            double y = point->getY();
            if (!isFinitePoint(x, y))
                continue;
            lons.push_back(x);
            lats.push_back(y);
            place(x, y);
            xs.push_back(x);
            ys.push_back(y);
        }
        if (xs.empty())
            return;
        if (lineColor > -1 && lineWidth != lwNone && map && lons.size() > 1) {
            adjustLongitudePositive(lons.data(), static_cast<int>(lons.size()));
            RMapPath path(lons.data(), lats.data(), static_cast<int>(lons.size()), -1);
            target->drawMapPath(painter, ps, &path, lineColor, lineWidth, lineStyle, -1);
        }
        target->drawSymbols(painter, ps, xs.data(), ys.data(), static_cast<int>(xs.size()), symbolType, symbolSize,
                            borderColor, borderWidth, borderStyle, fillColor);
        return;
    }
    case wkbMultiLineString:
        if (!envelopeInMap(geometry, map))
            return;
        for (const OGRLineString* line : *geometry->toMultiLineString())
            drawPolygon(line, painter, ps, target);
        return;
    case wkbMultiPolygon:
        for (const OGRPolygon* polygon : *geometry->toMultiPolygon()) {
            if (envelopeInMap(polygon, map))
                drawPolygon(polygon->getExteriorRing(), painter, ps, target);
        }
        return;
    default:
        return;
    }
}

void RGraphicsFile::drawPolygon(const OGRLineString* line, QPainter* painter, RPostscript* ps, RWindow* target)
{
    if (!line || !target || !target->geographicMap())
        return;
    std::vector<double> lons, lats;
    lons.reserve(line->getNumPoints());
    lats.reserve(line->getNumPoints());
    for (int i = 0; i < line->getNumPoints(); ++i) {
        if (!isFinitePoint(line->getX(i), line->getY(i)))
            continue;
        lons.push_back(line->getX(i));
        lats.push_back(line->getY(i));
    }
    if (lons.size() < 2)
        return;
    adjustLongitudePositive(lons.data(), static_cast<int>(lons.size()));
    RMapPath path(lons.data(), lats.data(), static_cast<int>(lons.size()), -1);
    target->drawMapPath(painter, ps, &path, lineColor, lineWidth, lineStyle, fillColor);
}

void RGraphicsFile::adjustLonLat(double& lon, double& lat, RGeographicMap* map)
{
    if (!map)
        return;
    double west = 0, east = 0, south = 0, north = 0;
    map->domain(west, east, south, north);
    ::adjustLongitude(west, east, &lon, 1, QEL::LonRelative);
    map->project(lon, lat);
}

OGRCoordinateTransformation* RGraphicsFile::getTransformation(const OGRSpatialReference* source) const
{
    if (!source)
        return nullptr;
    OGRSpatialReference from(*source);
    from.SetAxisMappingStrategy(OAMS_TRADITIONAL_GIS_ORDER);
    OGRSpatialReference* target = spatialRef ? spatialRef : geographicReference();
    // Coordinates already in the target reference stay as they are, unconverted.
    if (from.IsSame(target))
        return nullptr;
    CPLPushErrorHandler(CPLQuietErrorHandler);
    OGRCoordinateTransformation* transformation = OGRCreateCoordinateTransformation(&from, target);
    CPLPopErrorHandler();
    return transformation;
}

RObjectType RGraphicsFile::getObjTypeEquiv(OGRLayer* layer)
{
    if (!layer)
        return objTypeEquiv;
    switch (wkbFlatten(layer->GetGeomType())) {
    case wkbPoint:
        objTypeEquiv = otSymbol;
        break;
    case wkbLineString:
        objTypeEquiv = otPolyline;
        break;
    case wkbPolygon:
        objTypeEquiv = otPolygon;
        break;
    case wkbMultiPoint:
        objTypeEquiv = otSymbolSet;
        break;
    default:
        break;
    }
    return objTypeEquiv;
}

void RGraphicsFile::readAttributeNames(OGRLayer* layer)
{
    if (!layer)
        return;
    OGRFeatureDefn* definition = layer->GetLayerDefn();
    attributeCount = definition->GetFieldCount();
    attributeNames.clear();
    for (int i = 0; i < attributeCount; ++i)
        attributeNames.append(QString::fromUtf8(definition->GetFieldDefn(i)->GetNameRef()));
}

int RGraphicsFile::getNumElems(OGRLayer* layer)
{
    if (layer)
        elementCount = static_cast<int>(layer->GetFeatureCount(TRUE));
    return elementCount;
}

int RGraphicsFile::getRGFileInfo(RObjectType* type, const QStringList** names, int* count)
{
    if (isCdt)
        return 6;
    int status = 0;
    if (objTypeEquiv == 0 || attributeCount < 0 || elementCount < 0) {
        SourcePtr source(openSource(fileName));
        if (!source) {
            status = 2;
        } else if (source->GetLayerCount() > 0) {
            OGRLayer* layer = source->GetLayer(0);
            layer->ResetReading();
            FeaturePtr first(layer->GetNextFeature());
            OGRGeometry* geometry = first ? first->GetGeometryRef() : nullptr;
            OGREnvelope envelope;
            if (geometry) {
                TransformationPtr transformation(getTransformation(layer->GetSpatialRef()));
                if (transformation)
                    geometry->transform(transformation.get());
                geometry->getEnvelope(&envelope);
            }
            auto geographic = [](double lat) {
                return lat >= -90 - latitudeTolerance && lat <= 90 + latitudeTolerance;
            };
            if (!geometry || !geographic(envelope.MinY) || !geographic(envelope.MaxY)) {
                status = 7;
            } else {
                if (objTypeEquiv == 0)
                    getObjTypeEquiv(layer);
                if (attributeCount < 0)
                    readAttributeNames(layer);
                if (elementCount < 0)
                    getNumElems(layer);
            }
            layer->ResetReading();
        }
    }
    if (type)
        *type = objTypeEquiv;
    if (names)
        *names = &attributeNames;
    if (count)
        *count = elementCount;
    return status;
}

void RGraphicsFile::getPointsFromLine(const OGRLineString* line, QList<int>* counts, QList<double*>* xs,
                                      QList<double*>* ys)
{
    if (!line || line->getNumPoints() == 0)
        return;
    std::vector<double> x, y;
    for (int i = 0; i < line->getNumPoints(); ++i) {
        if (!isFinitePoint(line->getX(i), line->getY(i)))
            continue;
        x.push_back(line->getX(i));
        y.push_back(line->getY(i));
    }
    if (!x.empty())
        appendElement(x, y, counts, xs, ys);
}

int RGraphicsFile::getPoints(QList<int>* counts, QList<double*>* xs, QList<double*>* ys, int attributeIndex,
                             QStringList* attributeValues)
{
    if (!counts || !xs || !ys)
        return 1;
    SourcePtr source(openSource(fileName));
    OGRLayer* layer = firstLayer(source.get());
    if (!layer)
        return source ? 0 : 2;
    TransformationPtr transformation(getTransformation(layer->GetSpatialRef()));
    const bool pointsFile = objTypeEquiv == otSymbol;
    const bool withValues = attributeIndex >= 0 && attributeValues && attributeIndex < attributeCount;
    // The feature count is a driver's estimate; the shared point arrays grow as points arrive.
    std::vector<double> px, py;
    layer->ResetReading();
    while (FeaturePtr feature {layer->GetNextFeature()}) {
        OGRGeometry* geometry = feature->GetGeometryRef();
        if (withValues)
            attributeValues->append(QString::fromUtf8(feature->GetFieldAsString(attributeIndex)));
        if (!geometry || !transformed(geometry, transformation.get()))
            continue;
        switch (wkbFlatten(geometry->getGeometryType())) {
        case wkbPoint: {
            const OGRPoint* point = geometry->toPoint();
            if (pointsFile && isFinitePoint(point->getX(), point->getY())) {
                px.push_back(nonNegativeLongitude(point->getX()));
                py.push_back(point->getY());
            }
            break;
        }
        case wkbLineString:
            getPointsFromLine(geometry->toLineString(), counts, xs, ys);
            break;
        case wkbPolygon:
            getPointsFromLine(geometry->toPolygon()->getExteriorRing(), counts, xs, ys);
            break;
        case wkbMultiPoint: {
            std::vector<double> x, y;
            for (const OGRPoint* point : *geometry->toMultiPoint()) {
                if (!isFinitePoint(point->getX(), point->getY()))
                    continue;
                x.push_back(nonNegativeLongitude(point->getX()));
                y.push_back(point->getY());
            }
            appendElement(x, y, counts, xs, ys);
            break;
        }
        case wkbMultiLineString:
            for (const OGRLineString* line : *geometry->toMultiLineString())
                getPointsFromLine(line, counts, xs, ys);
            break;
        case wkbMultiPolygon:
            for (const OGRPolygon* polygon : *geometry->toMultiPolygon())
                getPointsFromLine(polygon->getExteriorRing(), counts, xs, ys);
            break;
        default:
            break;
        }
    }
    layer->ResetReading();
    if (pointsFile)
        appendElement(px, py, counts, xs, ys);
    return 0;
}

void RGraphicsFile::save(FILE* file, RWindow* target)
{
    std::fprintf(file, ":CDT-FILE\n");
    RGobFile::writeText(file, "File", fileName);
    saveCommonKeys(file, target);
    std::fprintf(file, "LineColor=%d\nLineType=%d\nLineWidth=%d\nFillColor=%d\n", static_cast<int>(lineColor),
                 static_cast<int>(lineStyle), static_cast<int>(lineWidth), static_cast<int>(fillColor));
    if (!isCdt && objTypeEquiv != otPolyline && objTypeEquiv != otPolygon)
        std::fprintf(file, "symbolNo=%d\nsymbolSize=%lg\nBorderColor=%d\nBorderWidth=%d\n",
                     static_cast<int>(symbolType), symbolSize, borderColor, static_cast<int>(borderWidth));
}

int RGraphicsFile::saveInFile(const QString&, DataForOGR* output)
{
    if (isCdt)
        return 6;
    if (!output || !output->isOpen)
        return 1;
    SourcePtr source(openSource(fileName));
    OGRLayer* layer = firstLayer(source.get());
    if (!layer)
        return source ? 0 : 2;
    OGRLayer* target = output->createLayer(wkbFlatten(layer->GetGeomType()), nullptr);
    if (!target)
        return 1;
    layer->ResetReading();
    while (FeaturePtr feature {layer->GetNextFeature()}) {
        if (!DataForOGR::writeFeature(target, feature->StealGeometry()))
            return 5;
    }
    layer->ResetReading();
    return 0;
}
