#include "gobjects/DataForOGR.h"

#include <gdal_priv.h>
#include <ogrsf_frmts.h>

#include <QFile>
#include <QFileInfo>

#include <cstring>

DataForOGR::~DataForOGR()
{
    close();
}

int DataForOGR::openOGRFileForWrite(const char* path)
{
    const size_t length = std::strlen(path);
    const bool kml = length >= 4 && std::strcmp(path + length - 4, ".kml") == 0;
    GDALAllRegister();
    driver = GetGDALDriverManager()->GetDriverByName(kml ? "KML" : "ESRI Shapefile");
    if (!driver)
        return 4;
    // A directory of that name may be anything of the user's; only a former output file goes.
    const QFileInfo existing(QFile::decodeName(path));
    const QString suffix = existing.fileName().right(4);
    if (existing.isFile() && (suffix == ".shp" || suffix == ".kml")) {
        // A file the driver cannot read as its own is simply overwritten by the creation.
        CPLPushErrorHandler(CPLQuietErrorHandler);
        driver->Delete(path);
        CPLPopErrorHandler();
    }
    dataSource = driver->Create(path, 0, 0, 0, GDT_Unknown, nullptr);
    if (!dataSource)
        return 3;

    const QString name = QFile::decodeName(path);
    baseName = name.mid(name.lastIndexOf('/') + 1);
    const int dot = baseName.lastIndexOf('.');
    extension.clear();
    if (dot >= 0 && dot >= baseName.size() - 5) {
        extension = baseName.mid(dot);
        baseName.truncate(dot);
    }
    isOpen = true;
    return 0;
}

OGRLayer* DataForOGR::createLayer(OGRwkbGeometryType geometry, const char* fieldName)
{
    if (!isOpen)
        return nullptr;
    const bool points = geometry == wkbPoint || geometry == wkbMultiPoint;
    if (!points && geometry != wkbLineString && geometry != wkbPolygon)
        return nullptr;
    OGRLayer*& layer = points ? pointLayer : lineLayer;
    if (layer)
        return layer;
    const char* suffix = points ? "_points" : geometry == wkbPolygon ? "_polygons" : "_lines";
    const QByteArray name = QFile::encodeName(baseName + suffix + extension);
    layer = dataSource->CreateLayer(name.constData(), nullptr, geometry, nullptr);
    if (!layer)
        return nullptr;
    if (fieldName && *fieldName) {
        OGRFieldDefn field(fieldName, OFTString);
        field.SetWidth(80);
        if (layer->CreateField(&field, TRUE) != OGRERR_NONE)
            return nullptr;
    }
    return layer;
}

bool DataForOGR::writeFeature(OGRLayer* layer, OGRGeometry* geometry, const char* fieldName,
                              const QString& fieldValue)
{
    OGRFeature* feature = OGRFeature::CreateFeature(layer->GetLayerDefn());
    if (!feature) {
        delete geometry;
        return true;
    }
    feature->SetGeometryDirectly(geometry);
    if (fieldName && feature->GetFieldIndex(fieldName) >= 0)
        feature->SetField(fieldName, fieldValue.toUtf8().constData());
    const bool written = layer->CreateFeature(feature) == OGRERR_NONE;
    OGRFeature::DestroyFeature(feature);
    return written;
}

bool DataForOGR::close()
{
    if (!dataSource)
        return false;
    bool ok = true;
    for (OGRLayer* layer : {pointLayer, lineLayer}) {
        if (layer && layer->SyncToDisk() != OGRERR_NONE)
            ok = false;
    }
    // Closing writes what the drivers still hold; their failures are only reported as errors.
    CPLErrorReset();
    GDALClose(dataSource);
    if (CPLGetLastErrorType() >= CE_Failure)
        ok = false;
    dataSource = nullptr;
    pointLayer = nullptr;
    lineLayer = nullptr;
    isOpen = false;
    return ok;
}
