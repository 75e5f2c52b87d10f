#include "collops/RCollection.h"
#include "gobjects/DataForOGR.h"
#include "gobjects/RGObject.h"
#include "gobjects/RGobFile.h"
#include "gobjects/RGraphicsFile.h"
#include "gobjects/RPath.h"
#include "gobjects/RSymbol.h"
#include "gobjects/RSymbolSet.h"
#include "util/FilePaths.h"
#include "util/RConfig.h"
#include "util/host/RMainWindowServices.h"

#include <ogrsf_frmts.h>

#include <QFile>

#include <algorithm>
#include <utility>
#include <vector>

namespace {
constexpr int shownPathLength = 90;

bool isLineLayer(OGRLayer* layer)
{
    return wkbFlatten(layer->GetGeomType()) == wkbLineString;
}

bool holdsKind(const QList<RGObject*>& objects, int kind)
{
    return std::any_of(objects.begin(), objects.end(),
                       [kind](const RGObject* object) { return RGObject::getObjType(object) == kind; });
}

// Layers that must hold more than the first object's kind are made before it is written: polylines
// among polygons share a polygon layer, single symbols among symbol sets a named multi-point layer.
void prepareLayers(DataForOGR& output, const QList<RGObject*>& objects, const RGObject* object)
{
    const int kind = RGObject::getObjType(object);
    if ((kind == otPolyline || kind == otLine) && !output.lineLayer && holdsKind(objects, otPolygon))
        output.createLayer(wkbPolygon, nullptr);
    if (kind == otSymbol && !output.pointLayer && holdsKind(objects, otSymbolSet))
        output.createLayer(wkbMultiPoint, "Name");
}

// The layer an object's features go to: 0 the point layer, 1 the line-or-polygon layer; any other
// object keeps its place after the one before it.
int layerRank(const RGObject* object, int previous)
{
    switch (RGObject::getObjType(object)) {
    case otSymbol:
    case otSymbolSet:
        return 0;
    case otLine:
    case otPolyline:
    case otPolygon:
        return 1;
    default:
        return previous;
    }
}

// The objects ordered layer by layer, each layer's in their own order: the KML driver cannot go
// back to a layer once another one has taken a feature.
QList<RGObject*> layerByLayer(const QList<RGObject*>& objects)
{
    std::vector<std::pair<int, RGObject*>> ranked;
    ranked.reserve(size_t(objects.size()));
    int rank = 0;
    for (RGObject* object : objects) {
        rank = layerRank(object, rank);
        ranked.emplace_back(rank, object);
    }
    std::stable_sort(ranked.begin(), ranked.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    QList<RGObject*> ordered;
    ordered.reserve(objects.size());
    for (const auto& r : ranked)
        ordered << r.second;
    return ordered;
}

// The warning of a failed object; codes 1 and 2 stop the export silently.
void showFailure(int code, const QString& path, const QString& reason)
{
    QString text;
    if (code == 3)
        text = QStringLiteral("File %1 could not be created.").arg(shortPath(path, shownPathLength, true));
    else if (code == 5)
        text = QStringLiteral("Error occured when writing to export file.");
    else if (code == 6)
        text = QStringLiteral("This feature has not been implemented yet.");
    if (!text.isEmpty())
        messageBox(RMainWindowServices::installed(), QStringLiteral("Export failed"), text, reason,
                   RMainWindowServices::Warning);
}
} // namespace

int RPath::saveInFile(const QString&, DataForOGR* output)
{
    if (!output || !output->isOpen)
        return 1;
    OGRLayer* layer = output->createLayer(objType == otPolygon ? wkbPolygon : wkbLineString, nullptr);
    if (!layer)
        return 1;
    const int n = static_cast<int>(std::min(x.size(), y.size()));
    OGRGeometry* geometry = nullptr;
    // A line layer refuses polygons: there every path is a line string, a polygon's closed.
    if (isLineLayer(layer)) {
        auto* line = new OGRLineString;
        line->setPoints(n, x.data(), y.data());
        if (objType == otPolygon && n > 0 && !isClosed())
            line->addPoint(x.front(), y.front());
        geometry = line;
    } else {
        auto* ring = new OGRLinearRing;
        ring->setPoints(n, x.data(), y.data());
        ring->closeRings();
        auto* polygon = new OGRPolygon;
        polygon->addRingDirectly(ring);
        geometry = polygon;
    }
    return DataForOGR::writeFeature(layer, geometry) ? 0 : 5;
}

int RSymbol::saveInFile(const QString&, DataForOGR* output)
{
    if (!output || !output->isOpen)
        return 1;
    OGRLayer* layer = output->pointLayer ? output->pointLayer : output->createLayer(wkbPoint, nullptr);
    if (!layer)
        return 1;
    OGRGeometry* geometry = nullptr;
    if (wkbFlatten(layer->GetGeomType()) == wkbMultiPoint) {
        auto* points = new OGRMultiPoint;
        points->addGeometryDirectly(new OGRPoint(x, y));
        geometry = points;
    } else {
        geometry = new OGRPoint(x, y);
    }
    return DataForOGR::writeFeature(layer, geometry) ? 0 : 5;
}

int RSymbolSet::saveInFile(const QString&, DataForOGR* output)
{
    if (!output || !output->isOpen)
        return 1;
    OGRLayer* layer = output->createLayer(wkbMultiPoint, "Name");
    if (!layer)
        return 1;
    auto* points = new OGRMultiPoint;
    for (size_t i = 0; i < std::min(x.size(), y.size()); ++i)
        points->addGeometryDirectly(new OGRPoint(x[i], y[i]));
    return DataForOGR::writeFeature(layer, points, "Name", legendText) ? 0 : 5;
}

void RGObject::saveInFormat(QList<RGObject*>* objects, RCollection* collection, QString& fileName, RWindow* window,
                            QWidget*)
{
    RConfig settings(collection ? collection->settingsFilePath() : QString(), nullptr, QStringLiteral("Recent"));
    QString startDir = settings.getFileEntry(QStringLiteral("GObjectDir"),
                                             collection ? collection->gObjectsDir() : QString());
    ensureFinalFNS(startDir);
    fileName = startDir + fileName;
    validateFilePath(fileName);
    QString path = fileName;
    RMainWindowServices* host = RMainWindowServices::installed();
    if (!getFileNameDlg(host, QStringLiteral("Export GObjects") + QChar(0x2026), 3,
                        QStringLiteral("Graphics Object Files (*.gob);;Shapefiles (*.shp)"), QString(), path, true,
                        QString())
        || path.isEmpty())
        return;
    fileName = path;

    QString dir, base, extension;
    decomposePathEx(path, dir, base, extension);
    DataForOGR output;
    std::unique_ptr<RGobFile> gob;
    if (extension == ".shp" || extension == ".kml") {
        if (output.openOGRFileForWrite(QFile::encodeName(path).constData()) != 0)
            return;
    } else if (extension == ".gob") {
        gob = openGobForWrite(path, true);
        if (!gob)
            return;
    } else {
        return;
    }

    const QList<RGObject*> list = objects ? *objects : QList<RGObject*>();
    int failure = 0;
    for (RGObject* object : gob ? list : layerByLayer(list)) {
        if (gob) {
            object->save(gob->stream(), window);
            continue;
        }
        prepareLayers(output, list, object);
        failure = object->saveInFile(path, &output);
        if (failure != 0)
            break;
    }
    // What the file or data source still holds is written at closing, which can fail as well.
    const bool closed = gob ? gob->close() : output.close();
    if (failure == 0 && !closed)
        failure = 5;
    if (failure != 0) {
        showFailure(failure, path, gob ? gob->failureReason() : QString());
        return;
    }
    if (collection) {
        settings.setGroup(QStringLiteral("Recent"));
        settings.setEntry(QStringLiteral("GObjectDir"), dir);
        settings.write();
    }
    messageBox(host, QStringLiteral("Graphics Export"),
               QStringLiteral("%1 graphics object(s) written to file:\n\n%2")
                   .arg(list.size())
                   .arg(shortPath(path, shownPathLength, true)),
               QString(), RMainWindowServices::Information);
}
