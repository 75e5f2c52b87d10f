#pragma once

#include "drawing/DrawingCodes.h"
#include "drawing/RTextAlign.h"
#include "maps/RGeographicMap.h"

#include <QRect>
#include <QString>

#include <memory>
#include <vector>

class QPainter;
class QPixmap;
class RCollection;
class RColorScale;
class RDataWindow;
class RDivaManager;
class RIsoVariable;
class RMapWindow;
class RPostscript;
class RWindow;

// The whole world on one landscape page as six Mollweide lobes (three southern, three northern,
// all on one longitude scale) and optional orthographic polar caps, each part a geographic map in
// its own drawing window. The page is an image (PNG, GIF, JPG, TIFF) or, for the suffix "eps", an
// EPS document that is completed when the page is finished or destroyed. One object serves one
// export: construct, draw once, add the page texts, write, finish.
class RInterruptedMap
{
public:
    enum PartID : qint32 {
        SouthPacificLobe = 0,
        NorthPacificLobe = 1,
        IndianOceanLobe = 2,
        AsiaLobe = 3,
        SouthAtlanticLobe = 4,
        NorthAtlanticLobe = 5,
        NorthCap = 6,
        SouthCap = 7
    };
    static constexpr int partCount = 8;

    // A null series gives the parts the default one. Transparency is ignored for "jpg" and "gif".
    RInterruptedMap(const QString& fileName, const RMapLayerSeries* series, const QString& creator, bool northCap,
                    bool southCap, int resolution, bool transparent);
    RInterruptedMap(const RInterruptedMap&) = delete;
    RInterruptedMap& operator=(const RInterruptedMap&) = delete;
    // Finishes the page first.
    ~RInterruptedMap();

    // The part's map and window; the number of parts.
    int addPart(PartID id, const RMapLayerSeries* series);

    // The part table: domain and extended domain in degrees, projection and pole, and the part's
    // place as fractions of the page's map area.
    static void domain(PartID id, double& west, double& east, double& south, double& north);
    static void projectionSettings(PartID id, RGeographicMap::MapType& mapType, double& poleLongitude,
                                   double& poleLatitude);
    static void relativeGeometry(PartID id, double& xLength, double& xOffset, double& yLength, double& yOffset);
    static void extendedDomain(PartID id, double& west, double& east, double& south, double& north);

    // Pixels of the page that hold the drawing (rows counted from the top).
    QRect boundingRect() const;
    // Page cm of the data map's colour bar.
    static void colorBarGeometry(double& x, double& y, double& length, double& thickness);
    void adjustFontDeviceScaleFactor(RMapWindow* mapWindow);

    // The map window's valid stations on every part.
    void draw(RMapWindow* mapWindow, RCollection* collection);
    // The data window's data on every part, then the colour bar. Gridded modes grid every part's
    // own copy of the window; DIVA windows go to the manager in one list (none: left ungridded).
    void draw(RMapWindow* mapWindow, RDataWindow* dataWindow, RCollection* collection, RDivaManager* divaManager);
    // Operations taking an index address the index-th added part (and part data window).
    void preparePartData(int index, RDataWindow* dataWindow);
    void drawPartData(int index, RWindow* partWindow, RDataWindow* partDataWindow, RDataWindow* dataWindow,
                      RCollection* collection, double gridLonStep, double gridLatStep);
    void drawStations(int index, RMapWindow* mapWindow, RCollection* collection);
    // Caps take longitude steps of at least 30 degrees.
    void drawGrid(int index, double lonStep, double latStep, double color, LineWidth width);
    void drawFrame(int index, double color, LineWidth width);
    void drawBathyOverlay(int index, RIsoVariable* isoVariable, RGeographicMap* map, RCollection* collection,
                          double color);
    // The target's objects become clones of the objects the source owns itself, clipped.
    static void inheritGObjects(RWindow* target, RWindow* source);
    void psBeginPart(int index);
    void psEndPart(int index);

    // Page texts at positions in page cm; sizes in points, times the font factor on the image.
    void drawTitle(const QString& text, double size, double color);
    void drawCopyright(const QString& text, double size, double color);
    void drawStamp(const QString& text, double size, double color);
    void drawString(const QString& text, double x, double y, double angle, double size, RTextAlign alignment,
                    double color, double fillColor, double frameColor, LineWidth frameWidth, LineStyle frameStyle);

    // The page image cut to the rectangle (the whole page for an invalid one); false without
    // writing for an EPS page.
    bool writeImage(const QRect& rect);
    // Completes the file: an EPS document is closed. Whether the page's file was written: the EPS
    // document opened and closed without a write error, or the image written. Later calls give
    // the same answer.
    bool finish();
    bool isWritten() const { return written; }
    // Why the page's file could not be written, in the user's words; empty when it was.
    const QString& failureReason() const { return failure; }

    const QString& fileName() const { return outputName; }
    const QString& fileSuffix() const { return suffix; }
    int resolution() const { return dpi; }
    bool hasPostscript() const { return postscript != nullptr; }
    int partCountAdded() const { return int(parts.size()); }
    PartID partID(int index) const;
    // The index-th part's window; null outside the list.
    RWindow* partWindow(int index) const;
    // The index-th part data window; null before a data draw.
    RDataWindow* partDataWindow(int index) const;
    const QPixmap* page() const { return pagePixmap.get(); }

    void setColorBarTitle(const QString& title) { colorBarTitle = title; }
    double fontFactor = 1;

private:
    struct Part
    {
        PartID id;
        std::unique_ptr<RGeographicMap> map;
        std::unique_ptr<RWindow> window;
    };
    struct PartData
    {
        PartID id;
        std::unique_ptr<RGeographicMap> map;
        std::unique_ptr<RDataWindow> window;
    };

    // Pixels per cm of the page image.
    double pixelsPerCm() const { return dpi / 2.54; }
    // Writes the palette of the borrowed colour scale ahead of the parts.
    void psWritePalette();
    // The colour bar of a data map on the first part.
    void drawColorBar(RDataWindow* dataWindow);

    std::unique_ptr<QPixmap> pagePixmap;
    std::unique_ptr<QPainter> pagePainter;
    std::unique_ptr<RPostscript> postscript;
    std::vector<Part> parts;
    std::vector<PartData> partData;
    QString outputName;
    QString suffix;
    QString creator;
    QString colorBarTitle;
    int dpi = 300;
    bool northCap = false;
    bool southCap = false;
    // The map area on the page, cm.
    double mapXLength = 28.5;
    double mapXOffset = 0.5;
    double mapYLength = 13.232265;
    double mapYOffset = 5.0;
    const RColorScale* colorScale = nullptr;
    double backgroundColor = 15;
    // An EPS document that could not be opened is a failed page.
    bool epsFailed = false;
    bool finished = false;
    bool written = false;
    QString failure;
};
