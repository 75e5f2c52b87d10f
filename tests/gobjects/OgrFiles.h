#pragma once

#include <gdal_priv.h>
#include <ogr_spatialref.h>
#include <ogrsf_frmts.h>

#include <QFile>
#include <QString>

#include <memory>
#include <string>
#include <vector>

// Small vector files made and read back through GDAL itself, independently of the code under test.
namespace ogrfiles {

struct SourceCloser
{
    void operator()(GDALDataset* source) const { GDALClose(source); }
};
using SourcePtr = std::unique_ptr<GDALDataset, SourceCloser>;

struct Feature
{
    // Taken over by the writer.
    OGRGeometry* geometry;
    std::string name;
};

inline OGRGeometry* fromWkt(const char* wkt)
{
    OGRGeometry* geometry = nullptr;
    OGRGeometryFactory::createFromWkt(wkt, nullptr, &geometry);
    return geometry;
}

// A line string of the points, which may be NaN or infinite (WKT cannot carry them).
inline OGRGeometry* line(const std::vector<std::pair<double, double>>& points)
{
    auto* line = new OGRLineString;
    for (const auto& p : points)
        line->addPoint(p.first, p.second);
    return line;
}

// One layer of the geometry type; a text field "Name" when any feature carries a name. The
// reference, when given, goes into a ".prj" file. False when GDAL refused anything.
inline bool writeLayer(const QString& path, OGRwkbGeometryType type, std::vector<Feature> features,
                       const OGRSpatialReference* reference = nullptr, const char* driverName = "ESRI Shapefile")
{
    GDALAllRegister();
    GDALDriver* driver = GetGDALDriverManager()->GetDriverByName(driverName);
    const QByteArray name = QFile::encodeName(path);
    SourcePtr source(driver->Create(name.constData(), 0, 0, 0, GDT_Unknown, nullptr));
    bool ok = source != nullptr;
    OGRLayer* layer = ok ? source->CreateLayer("layer", const_cast<OGRSpatialReference*>(reference), type, nullptr)
                         : nullptr;
    ok = ok && layer;
    bool named = false;
    for (const Feature& f : features)
        named = named || !f.name.empty();
    if (ok && named) {
        OGRFieldDefn field("Name", OFTString);
        ok = layer->CreateField(&field) == OGRERR_NONE;
    }
    for (Feature& f : features) {
        if (!ok) {
            delete f.geometry;
            continue;
        }
        OGRFeature feature(layer->GetLayerDefn());
        feature.SetGeometryDirectly(f.geometry);
        if (named)
            feature.SetField("Name", f.name.c_str());
        ok = layer->CreateFeature(&feature) == OGRERR_NONE;
    }
    return ok;
}

struct LayerContent
{
    std::string name;
    OGRwkbGeometryType type;
    std::vector<std::string> fields;
    std::vector<std::string> wkts;
    // The "Name" field of each feature; "<unset>" when it has none.
    std::vector<std::string> names;
};

inline std::vector<LayerContent> readLayers(const QString& path)
{
    std::vector<LayerContent> layers;
    SourcePtr source(GDALDataset::Open(QFile::encodeName(path).constData(),
                                                          GDAL_OF_VECTOR | GDAL_OF_READONLY, nullptr, nullptr,
                                                          nullptr));
    if (!source)
        return layers;
    for (OGRLayer* layer : source->GetLayers()) {
        LayerContent content {layer->GetName(), wkbFlatten(layer->GetGeomType()), {}, {}, {}};
        OGRFeatureDefn* definition = layer->GetLayerDefn();
        for (int i = 0; i < definition->GetFieldCount(); ++i)
            content.fields.push_back(definition->GetFieldDefn(i)->GetNameRef());
        for (const auto& feature : *layer) {
            const OGRGeometry* geometry = feature->GetGeometryRef();
            content.wkts.push_back(geometry ? geometry->exportToWkt() : std::string("<none>"));
            const int field = feature->GetFieldIndex("Name");
            content.names.push_back(field >= 0 && feature->IsFieldSetAndNotNull(field)
                                        ? feature->GetFieldAsString(field)
                                        : "<unset>");
        }
        layers.push_back(content);
    }
    return layers;
}

} // namespace ogrfiles
