#pragma once

#include <ogr_core.h>

#include <QString>

class GDALDataset;
class GDALDriver;
class OGRGeometry;
class OGRLayer;

// The shape-file or KML output of one graphics-object export: the data source and at most one layer
// for points and one for lines or polygons, named after the file.
struct DataForOGR
{
    DataForOGR() = default;
    DataForOGR(const DataForOGR&) = delete;
    DataForOGR& operator=(const DataForOGR&) = delete;
    // Closes an open data source.
    ~DataForOGR();

    // "KML" for a path ending exactly in ".kml", else "ESRI Shapefile". An existing regular file of
    // that name is deleted first, never a directory. 0 open, 4 no driver, 3 not created.
    int openOGRFileForWrite(const char* path);
    // The point layer for points and multi-points, the line-or-polygon layer for line strings and
    // polygons: the existing one, or a new one named base name + "_points", "_lines" or "_polygons" +
    // extension, without spatial reference, with a text field when a name is given. Null when not
    // open, for other geometries or when the layer or field cannot be made.
    OGRLayer* createLayer(OGRwkbGeometryType geometry, const char* fieldName);
    // Writes and closes the data source; false when anything written failed.
    bool close();
    // Adds a feature of the geometry (taken over) to the layer, with the text field set when given;
    // false when the layer refused it.
    static bool writeFeature(OGRLayer* layer, OGRGeometry* geometry, const char* fieldName = nullptr,
                             const QString& fieldValue = QString());

    bool isOpen = false;
    // The file name without directory and extension.
    QString baseName;
    // With its dot, at most five characters; empty when the name has none.
    QString extension;
    GDALDataset* dataSource = nullptr;
    GDALDriver* driver = nullptr;
    OGRLayer* pointLayer = nullptr;
    OGRLayer* lineLayer = nullptr;
};
