/*
 * Loads a view file of the legacy format into an existing RView, in two phases. loadCfgFile checks
 * the header, the version and the collection name, then readCfgFile parses the whole file into
 * plain structs while the view is still untouched. After that applyLayout clears the view and
 * builds the map window, derived variables, data windows, section and filters, in an order where
 * later steps use what earlier ones made. The records are blocks of bytes addressed by fixed
 * offsets, so the numbers in the accessors are byte positions. The cfg functions at the end
 * convert stored numbers, defaults and byte order.
 */
#include "views/RViewDoc.h"

#include "util/host/RMainWindowServices.h"
#include "collection/QELSampleFilter.h"
#include "collops/RCollection.h"
#include "collops/RStationFilter.h"
#include "datawindows/RDataWindow.h"
#include "derived/RIsoVariable.h"
#include "drawing/DrawingGeometry.h"
#include "drawing/RColorScale.h"
#include "drawing/RDrawingSurface.h"
#include "gobjects/RContour.h"
#include "maps/RGeographicMap.h"
#include "maps/RMapLayerSeriesFamily.h"
#include "maps/RMapWindow.h"
#include "maps/RSectionLoader.h"
#include "views/RView.h"
#include "views/RViewCfgReader.h"
#include "views/RViewCfgVariables.h"

#include <QBitArray>
#include <QFile>
#include <QFileInfo>
#include <QMap>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace {

const QString loadingTitle = QStringLiteral("Loading View") + QChar(0x2026);

// Returns false in every case, so a caller can report the reason and leave with a single return
// statement.
bool refuse(RView* view, const QString& path, const QString& reason)
{
    messageBox(view->mainWindow, loadingTitle,
               QStringLiteral("The legacy view file %1 cannot be loaded. %2").arg(QFileInfo(path).fileName(), reason),
               QString(), RMainWindowServices::Warning);
    return false;
}

QString latin1(const QByteArray& text)
{
    return QString::fromLatin1(text);
}

// A palette is named, never given as a path: it is read from the palette folder only.
QString palettePath(const RView* view, const QByteArray& stored)
{
    // Keeping the last path component drops any folder stored with the name, so "x/abc.PAL" ends
    // up as "abc".
    QString name = QFileInfo(latin1(stored)).fileName();
    if (name.endsWith(QLatin1String(".pal"), Qt::CaseInsensitive))
        name.chop(4);
    // An empty name and "DEFAULT", in exactly this case, both select the default palette.
    if (name.isEmpty() || name == QLatin1String("DEFAULT"))
        name = RColorScale::dfltPaletteName;
    if (view->mainWindow)
        return view->mainWindow->palettePathFromName(name);
    // Without a main window there is no folder to look in: the default palette becomes an empty
    // string and another name is handed on unresolved.
    return name == RColorScale::dfltPaletteName ? QString() : name;
}

LineStyle lineStyleOf(int32_t code)
{
    // The code comes straight from the file, so anything outside the enumerators lsSolid to
    // lsDashDotDot falls back to a solid line.
    return code >= lsSolid && code <= lsDashDotDot ? LineStyle(code) : lsSolid;
}

// Modes not in the list, such as 3, 5 or 9, become mode 0, so no value without a match is cast to
// the enum.
RDataWindow::WindowPlotMode plotModeOf(int32_t mode)
{
    for (int known : {0, 1, 2, 4, 6, 7, 8}) {
        if (mode == known)
            return RDataWindow::WindowPlotMode(mode);
    }
    return RDataWindow::WindowPlotMode(0);
}

RTextAlign alignOf(float code)
{
    // The test has to precede the cast, because converting NaN or a float beyond the int range is
    // undefined. Fractions are cut off: 8.9 gives 8, while 9 and -0.5 give LeftTop.
    if (!std::isfinite(code) || code < 0 || code >= 9)
        return RTextAlign(RTextAlign::LeftTop);
    return RTextAlign(RTextAlign::TA(int(code)));
}

// Builds the map, its window, the layer sets and the picked stations. It has to run before the
// data windows and the station filter, which use view->geoMap, and before loadSection, which needs
// view->mapWin.
void buildMapWindow(RView* view, const CfgLayout& layout)
{
    const Q3_MAPWIN& m = layout.map;
    RMainWindowServices* mainWindow = view->mainWindow;
    RMapLayerSeriesFamily* family = mainWindow ? mainWindow->mapLayerSeriesFamily() : nullptr;
    const QString seriesName = latin1(m.text(232, 81));
    auto* map = new RGeographicMap(double(m.f32(172)), double(m.f32(176)), double(m.f32(180)), double(m.f32(184)),
                                   family ? family->series(seriesName) : RMapLayerSeries(), true,
                                   RGeographicMap::DefaultProjection, -1000, -1000);
    map->setMapType(RGeographicMap::MapType(m.i32(20)), double(m.f32(24)), double(m.f32(28)));
    view->geoMap = map;

    // Each of the four arrays holds one float per scope, shifted by one so that scope -1 would use
    // slot 0. For scope 1, k is 2 and the x length is read at 64 + 8 = 72.
    const int k = layout.header.scope + 1;
    double xLength = m.f32(64 + 4 * k), xOffset = m.f32(84 + 4 * k);
    double yLength = m.f32(116 + 4 * k), yOffset = m.f32(136 + 4 * k);
    // For this scope the stored position and size are not used; the map window gets a fixed place.
    if (layout.header.scope == RDataWindow::SURFACE) {
        xLength = 4;
        xOffset = 0.5;
        yLength = 3;
        yOffset = 0.5;
    }
    // Without a canvas there is no pixmap, and the window is made with a null device.
    QPaintDevice* device = view->canvas() ? static_cast<QPaintDevice*>(view->canvas()->displayPixmap()) : nullptr;
    auto* w = new RMapWindow(view, view->collection, view->progress, map, xLength, xOffset, yLength, yOffset, device);
    w->setAxisPropertiesEx(RProjector::Z, m.i32(208) != 0 ? 1 : 0, RWindow::dfltAxisTic, RWindow::dfltAxisTic);
    w->setGeneralProperties(m.i32(216));
    w->setAxisProperties(true, m.i32(32) != 0, m.i32(220));
    w->setSymbolProperties(SymbolType(0), m.i32(212), double(m.f32(204)), 0.2);
    const int32_t style = m.i32(224);
    // An unknown style number is replaced by the default before it is cast to the enum.
    w->setAnnotationProperties(
        RMapWindow::AnnotationStyle(style >= RMapWindow::NoAnnotation && style <= RMapWindow::CruiseAndStationLabel
                                        ? style
                                        : RMapWindow::dfltAnnotationStyle),
        double(m.i32(228)));
    // The stored number is an increment on factor 1: 0 keeps 1, and 100 gives 1.9.
    w->setFontSizeFactor(1 + 0.009 * m.i16(412));
    w->colorScale = RColorScale(0, 1, -0.1, 0.1, palettePath(view, m.text(313, 31)));
    w->setSeriesName(seriesName);
    for (int set = 0; set < RViewCfgReader::layerSetCount; ++set) {
        // Emptied first, so that the set ends up with the layers from the file and none it may
        // have had before.
        map->layerSets[set].layers.clear();
        for (const Q3_MAPLAYER& record : layout.layers[set]) {
            RMapLayer layer(QFileInfo(latin1(record.text(0, 84))).completeBaseName());
            // Layer names become file names inside the series folder.
            if (layer.name.isEmpty() || !RMapLayer::isPlainName(layer.name))
                continue;
            layer.lineColor = record.i32(84);
            layer.lineStyle = record.i32(88);
            layer.lineWidth = int(lineWidthFromQEL3(record.i32(92)));
            layer.fillColor = record.i32(96);
            map->layerSets[set].addLayer(layer);
        }
    }
    view->setMapWin(w);

    const int stations = view->collection ? view->collection->stationCount() : 0;
    // Stations are numbered from 1 in the file and from 0 in the list. With 10 stations, number 10
    // becomes index 9, while 0 and 11 are dropped. Without a collection the count is 0 and no pick
    // is kept.
    for (const CfgPick& pick : layout.picks) {
        if (pick.number >= 1 && pick.number <= stations)
            w->pickedStations.append(pick.number - 1, alignOf(pick.align));
    }
}

// Makes one data window from its record but does not add it to the view; the caller does that once
// the extras are applied. The numbers argument must already cover the derived variables, since
// axes and arrows may refer to them.
RDataWindow* buildDataWindow(RView* view, int scope, const Q3_QELWIN& r, const CfgVarNumbers& numbers)
{
    // Numbers past the file's data variables name its derived ones, which have ids of their own.
    const auto axis = [scope, &r, &numbers](int offset, RProjector::AxisID a) {
        RVarIdentifier v = RViewDoc::cfgVarIdentifier(r.i32(offset), scope, a);
        // cfgVarIdentifier has turned the number into an id counted from 0, so adding 1 restores
        // the file's number for the lookup: a stored -5 gives id 4 and looks up 5. The section
        // coordinate is not a numbered variable and keeps its id, as do isosurface variables.
        if (!v.isMissing() && v.kind == RVarIdentifier::DataVar && v.id != RDataWindow::sectionCoordinateVarId)
            v.id = numbers.id(int64_t(v.id) + 1);
        return v;
    };
    const auto arrowVar = [&numbers](int number) {
        const int id = numbers.id(number);
        // A number without a variable becomes -1, the same value that windows without arrows pass
        // below.
        return id == QEL::missINT32 ? -1 : id;
    };
    const RVarIdentifier x = axis(28, RProjector::X);
    const RVarIdentifier y = axis(52, RProjector::Y);
    const RVarIdentifier z = axis(92, RProjector::Z);
    QPaintDevice* device = view->canvas() ? static_cast<QPaintDevice*>(view->canvas()->displayPixmap()) : nullptr;
    // The sign of a stored axis number is a flag of its own, handed over here as a bool, while the
    // variable was found from the absolute value.
    auto* w = new RDataWindow(view, view->collection, view->progress, device, r.f32(76), r.f32(80), r.f32(84),
                              r.f32(88), x, y, z, r.i32(28) < 0, r.i32(52) < 0, r.i32(92) < 0);
    // isLogicalMap reads w->scope further down, so the scope has to be set before that call.
    w->setScope(RDataWindow::WindowScope(scope));
    const RDataWindow::WindowPlotMode mode = plotModeOf(r.i32(124));
    // Arrow components are numbered from 1 like every stored variable.
    if (mode == RDataWindow::ArrowsMode)
        w->setArrowProperties(arrowVar(r.u8(200)), arrowVar(r.u8(201)), double(r.f32(204)), r.u8(202),
                              lineWidthFromQEL3(r.u8(203)), lsSolid);
    else
        w->setArrowProperties(-1, -1, 1, 0, LineWidth(1), LineStyle(0));
    // The byte at 208 is used inverted: 0 switches the first property on.
    w->setAxisProperties(r.u8(208) == 0, r.u8(128) != 0, r.i32(192));
    w->setAxisPropertiesEx(RProjector::X, r.i32(196) != 0 ? 1 : 0, RWindow::dfltAxisTic, RWindow::dfltAxisTic);
    w->setGeneralProperties(r.i32(188), RDataWindow::HighLightStyle(2));
    w->setIsopycnalProperties(r.i32(140) != 0, double(r.f32(144)), r.i32(184), LineWidth(1), LineStyle(0));
    w->setLineProperties(0, lineWidthFromQEL3(r.i32(120)), RDataWindow::dfltLineStyle);
    w->setSymbolProperties(SymbolType(0), r.i32(180), double(r.f32(116)), double(r.f32(112)));
    w->setFontSizeFactor(1);
    w->setPlotMode(mode);
    w->setProjector(r.f32(32), r.f32(36), r.f32(56), r.f32(60), RProjector::dfltProjection,
                    RProjector::dfltProjection);
    w->setColorScale(r.f32(96), r.f32(100), cfgvariables::decimal(r.f32(104)), cfgvariables::decimal(r.f32(108)),
                     palettePath(view, r.text(148, 32)));
    // A window whose x and y variables span a map shares the map's projection object, which is why
    // buildMapWindow must have set view->geoMap by now.
    if (RDataWindow::isLogicalMap(w->scope, x.id, y.id, view->collection))
        w->setGeographicMap(view->geoMap);
    return w;
}

// Applies the settings of the optional extras block. The record r must be the one already adjusted
// by cfgCheckWin, because the two gridding values at 132 and 136 are taken from it and not from
// the extras.
void applyExtras(RDataWindow* w, const Q3_QELWIN& r, const CfgWindow& stored)
{
    const Q3_VGPROPERTIES& e = stored.extras;
    w->setDataMarkProperties(e.i32(0) != 0, e.i32(8), double(e.f32(4)));
    w->setGriddingProperties(e.i32(36) != 0, false, false, double(r.f32(132)), double(r.f32(136)));
    w->setHideBadProperties(e.i32(28) != 0, double(e.f32(32)));
    w->setOutlierFilterProperties(e.i32(12) != 0, double(e.f32(24)), double(e.f32(16)), double(e.f32(20)));
    // Keyed by level, so the contours are sorted, and of two with the same level the later one in
    // the file wins.
    QMap<double, RContourSpec> specs;
    for (const Q3_CONTOUR& c : stored.contours) {
        const double level = c.f32(0);
        // A NaN key has no place in the ordering of a QMap and would upset lookups, so such levels
        // are skipped, as are infinite ones.
        if (!std::isfinite(level))
            continue;
        specs.insert(level, RContourSpec(level, c.i32(4), lineStyleOf(c.i32(8)), lineWidthFromQEL3(c.i32(12)),
                                         c.i32(16), c.i32(20), c.i32(24), -1));
    }
    w->setContourProperties(&specs, e.i32(40) != 0, false);
}

// The stored name stands for a ".sec" file beside the view file; anything that leads elsewhere is ignored.
void loadSection(RView* view, const QString& cfgPath, const QByteArray& stored)
{
    const QString name = latin1(stored);
    if (name.isEmpty() || !view->mapWin)
        return;
    // Either kind of slash or a double dot is enough to refuse the name, so "a..b" is ignored as
    // well. The rest of the view still loads; the log record is the sole trace.
    if (name.contains(QLatin1Char('/')) || name.contains(QLatin1Char('\\')) || name.contains(QLatin1String(".."))) {
        if (view->mainWindow)
            view->mainWindow->appendLogRecord(2, QStringLiteral("Legacy view: section name %1 ignored").arg(name));
        return;
    }
    // For the view file /d/x.cfg and the stored name "s1" this gives /d/s1.sec.
    const QString path = QFileInfo(cfgPath).absolutePath() + QLatin1Char('/') + name + QStringLiteral(".sec");
    RSectionLoader::load(view->mainWindow, &view->mapWin->section, path, false);
}

// Turns the stored selection criteria into a station filter. Most criteria are set just when they
// differ from the defaults held in the layout, so an untouched selection does not add needless
// restrictions. The caller receives a new object.
RStationFilter* buildStationFilter(RCollection* collection, RGeographicMap* map, const CfgLayout& layout)
{
    const Q3_SELECTIONCRITERIA& c = layout.criteria;
    const Q3_SELECTIONCRITERIA& d = layout.defaultCriteria;
    // Compares the raw bytes of both records, so one test covers a whole group of neighbouring
    // fields whatever their types.
    const auto same = [&c, &d](int offset, int n) { return std::memcmp(c.at(offset, n), d.at(offset, n), n) == 0; };
    auto* f = new RStationFilter(collection, map);

    const struct
    {
        int offset;
        QELVariable::VarType type;
    } ranges[] = {{156, QELVariable::METABOTDEPTH}, {164, QELVariable::METAPRIMVARMAX}};
    for (const auto& range : ranges) {
        const int id = collection ? collection->metaVarID(range.type) : QEL::missINT32;
        // A range is also skipped when the collection has no meta variable of that type to apply
        // it to.
        if (!same(range.offset, 8) && id >= 0 && id != QEL::missINT32)
            f->appendMetaVarRangeFilter(id, c.i32(range.offset), c.i32(range.offset + 4));
    }
    // The record keeps minimum and maximum side by side, while the setters take the complete lower
    // limit first. The defaults 0, 23, 0, 59 at 136 to 142 would be passed as 0, 0, 23, 59. Period
    // and season below are reordered in the same way.
    if (!same(136, 8))
        f->setDayTime(c.i16(136), c.i16(140), c.i16(138), c.i16(142));
    f->isInverting = c.i16(144) > 0;

    const struct
    {
        int offset, size;
    } texts[] = {{0, 21}, {21, 2}, {23, 21}, {44, 21}};
    // The names and the number range go through one setter, so a difference in any of them sets
    // them all.
    bool defaultNames = same(148, 8);
    for (const auto& t : texts)
        defaultNames = defaultNames && c.text(t.offset, t.size) == d.text(t.offset, t.size);
    // The two numbers at the end count from 1 in the file and from 0 in the filter: a range of 1
    // to 20 becomes 0 to 19.
    if (!defaultNames)
        f->setNames(QStringList(latin1(c.text(0, 21))), latin1(c.text(21, 2)), latin1(c.text(23, 21)),
                    latin1(c.text(44, 21)), c.i32(148) - 1, c.i32(152) - 1);
    // The 12 bytes hold the pairs for month, day and year. The record has no hours or minutes for
    // the period, so the filter's defaults fill in.
    if (!same(116, 12))
        f->setPeriod(c.i16(124), c.i16(116), c.i16(120), RStationFilter::dfltHourMin, RStationFilter::dfltMinuteMin,
                     c.i16(126), c.i16(118), c.i16(122), RStationFilter::dfltHourMax, RStationFilter::dfltMinuteMax);
    if (!same(128, 8))
        f->setSeason(c.i16(128), c.i16(132), c.i16(130), c.i16(134));

    QList<int> required;
    for (int k = 0; k < c.i32(372); ++k) {
        const int32_t number = c.i32(172 + 4 * k);
        // Numbers below 1 name no variable and are passed over; 3 becomes id 2.
        if (number >= 1)
            required.append(number - 1);
    }
    if (!required.isEmpty())
        f->setRequiredVarIDs(required, false);

    // Mode 1 selects by polygon and mode 0 by rectangle; other values leave the filter without a
    // spatial limit.
    const int32_t domainMode = c.i32(376);
    if (domainMode == 1) {
        f->setPolygon(layout.polygon.lon.constData(), layout.polygon.lat.constData(), layout.polygon.lon.size());
    } else if (domainMode == 0) {
        bool differs = false;
        // A rectangle equal to the map's own is no restriction of its own, so it is set just when
        // an edge differs by more than the tolerance.
        for (int k = 0; k < 4; ++k)
            differs = differs || std::fabs(double(c.f32(412 + 4 * k)) - double(layout.map.f32(172 + 4 * k))) > 1e-9;
        if (differs)
            f->setDomain(c.f32(412), c.f32(416), c.f32(420), c.f32(424));
    }
    f->enableChecks();
    return f;
}

// Bits 0 to 3 of the mask accept the flags "0", "1", "4" and "8".
QELSampleFilter buildSampleFilter(RCollection* collection, const Q3_SELECTIONCRITERIA& c)
{
    QELSampleFilter filter;
    const int32_t mask = c.i32(428);
    const char flags[4] = {'0', '1', '4', '8'};
    // Indexed by character code: '8' is 56, so 128 bits hold all four flags.
    QBitArray accepted(128);
    bool rejects = false;
    for (int k = 0; k < 4; ++k) {
        if (mask & (1 << k))
            accepted.setBit(flags[k]);
        else
            rejects = true;
    }
    // With all four bits set nothing is rejected and the filter stays empty. A mask of 3 accepts
    // "0" and "1" and is then applied to every data variable.
    if (rejects && collection) {
        for (int id = 0; id < collection->dataVarCount(); ++id)
            filter.setQualityFilter(id, accepted);
    }
    return filter;
}

// Rebuilds the view from the parsed layout and hands back the variable numbering and the sample
// filter, which the caller still needs. It has no way to report failure, so everything that can
// refuse the file must have been checked before.
void applyLayout(RView* view, const QString& path, const CfgLayout& layout, const CfgVariables& variables,
                 CfgVarNumbers& numbers, QELSampleFilter& sampleFilter)
{
    view->clear();
    buildMapWindow(view, layout);
    // Before the windows that may show them.
    numbers = appendCfgDerivedVars(view, variables);
    const int scope = layout.header.scope;
    const int version = layout.header.version;
    QList<const CfgWindow*> made;
    if (scope >= 0) {
        for (const CfgWindow& stored : layout.windows[scope]) {
            // A copy, because cfgCheckWin changes the record while the layout is const.
            Q3_QELWIN record = stored.record;
            if (version <= 23)
                RViewDoc::cfgCheckWin(record, scope);
            RDataWindow* w = buildDataWindow(view, scope, record, numbers);
            if (stored.hasExtras)
                applyExtras(w, record, stored);
            view->setDataWin(w, 0);
        }
    }
    loadSection(view, path, layout.sectionName);
    view->setStationFilter(buildStationFilter(view->collection, view->geoMap, layout));
    sampleFilter = buildSampleFilter(view->collection, layout.criteria);
}

} // namespace

// Entry point for a legacy view file. A null view or a file that cannot be opened returns false
// silently; the other refusals made here also show a message.
bool RViewDoc::loadCfgFile(RView* view, const QString& path)
{
    if (!view)
        return false;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    // The header alone decides whether the file is acceptable, so an unsuitable one is turned down
    // without reading the rest.
    const QByteArray head = file.read(RViewCfgReader::headerSize);
    file.close();
    CfgHeader header;
    if (!RViewCfgReader::readHeader(head, header))
        return refuse(view, path, QStringLiteral("The file is no legacy view file."));
    if (header.version < RViewCfgReader::firstVersion || header.version > RViewCfgReader::lastVersion)
        return refuse(view, path, QStringLiteral("Legacy view files of version %1 cannot be read.").arg(header.version));
    const QString name = latin1(header.collection);
    // Letter case is ignored, and a view without a collection counts as a different collection.
    // Such a file is refused at version 24 but goes on at version 25.
    bool sameCollection
        = view->collection && name.compare(view->collection->name(), Qt::CaseInsensitive) == 0;
    // Up to version 24 the file's variables are those of the collection it was made for.
    if (!sameCollection && header.version <= 24)
        return refuse(view, path, QStringLiteral("The file was made for the collection \"%1\".").arg(name));
    return readCfgFile(path, view, header.version, header.swap, sameCollection);
}

// Reads and applies a file whose header is already checked; version and byte order come from the
// caller and are not determined again here.
bool RViewDoc::readCfgFile(const QString& path, RView* view, int version, bool swap, bool& sameCollection)
{
    if (!view)
        return false;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray bytes = file.readAll();
    file.close();

    CfgHeader header;
    header.version = version;
    header.swap = swap;
    RViewCfgReader reader(bytes, header);
    CfgLayout layout;
    if (!reader.readLayout(view->collection, layout))
        return refuse(view, path, reader.errorString());
    // Everything before the last block is read and checked before the view is touched.
    CfgVariables variables;
    QString reason;
    if (!readCfgVariables(bytes, layout, view->collection, sameCollection, variables, reason))
        return refuse(view, path, reason);

    QELSampleFilter sampleFilter;
    CfgVarNumbers numbers;
    // The order matters: applyLayout fills numbers and sampleFilter, and applyCfgVariables takes
    // both as input.
    applyLayout(view, path, layout, variables, numbers, sampleFilter);
    applyCfgVariables(view, variables, numbers, sameCollection, sampleFilter);
    // The same filter goes to the isosurface variables and to each data window, so that they work
    // on the same samples.
    if (view->isoVarSet)
        view->isoVarSet->setSampleFilter(sampleFilter);
    for (RDataWindow* w : qAsConst(view->dataWins))
        w->setSampleFilter(sampleFilter);

    // A short record here ends only this block: what was made so far stays.
    if (variables.objectsOffset >= 0 && version >= 21) {
        ByteCursor cursor(bytes, variables.swap);
        cursor.seek(variables.objectsOffset);
        bool objectSwap = variables.swap;
        if (version <= 25)
            cfgReadAnnotations(view, cursor, objectSwap);
        else
            cfgReadGObjects(view, cursor, version, objectSwap);
    }
    return true;
}

// Overrides settings in records of version 23 and earlier: all scatter windows, section windows
// with the section coordinate on x and a z variable, and surface windows with x 0, y 1 and a z
// variable. It must run before buildDataWindow, which reads the plot mode at 124 and the symbol
// value at 116.
void RViewDoc::cfgCheckWin(Q3_QELWIN& record, int scope)
{
    const int32_t x = record.i32(28);
    const int32_t y = record.i32(52);
    const int32_t z = record.i32(92);
    const bool adjust = scope == RDataWindow::SCATTER || (scope == RDataWindow::SECTION && x == 0 && z != 0)
        || (scope == RDataWindow::SURFACE && x == 0 && y == 1 && z != 0);
    if (!adjust)
        return;
    record.setI32(124, 0);
    record.setF32(132, 2);
    record.setF32(136, 2);
    record.setF32(116, 0.9f);
}

// Maps a stored axis number to a variable, ignoring its sign. In station, scatter and section
// windows -5 gives data variable 4; in surface windows 5 gives isosurface variable 5, with no
// shift.
RVarIdentifier RViewDoc::cfgVarIdentifier(int number, int scope, RProjector::AxisID axis)
{
    // std::abs of INT_MIN does not fit an int, so this value has to be caught first.
    if (number == INT_MIN)
        return RVarIdentifier::missing();
    const int v = std::abs(number);
    switch (scope) {
    case RDataWindow::STATION:
    case RDataWindow::SCATTER:
        return v == 0 ? RVarIdentifier::missing() : RVarIdentifier(v - 1, RVarIdentifier::DataVar);
    case RDataWindow::SECTION:
        // In a section window 0 on x or y stands for the section coordinate, while on z it means
        // that no variable is shown.
        if (v == 0)
            return axis == RProjector::Z ? RVarIdentifier::missing()
                                         : RVarIdentifier(RDataWindow::sectionCoordinateVarId, RVarIdentifier::DataVar);
        return RVarIdentifier(v - 1, RVarIdentifier::DataVar);
    case RDataWindow::SURFACE:
        return RVarIdentifier(v, RVarIdentifier::IsoVar);
    default:
        return RVarIdentifier::missing();
    }
}

// Fills c with the criteria of an unrestricted selection on the given map. Earlier content is
// discarded, and a null collection counts as having no variables.
void RViewDoc::cfgDfltSelCrit(RCollection* collection, const Q3_MAPWIN& map, Q3_SELECTIONCRITERIA& c)
{
    c = Q3_SELECTIONCRITERIA();
    c.setText(0, 21, "*");
    c.setText(21, 2, "*");
    c.setText(23, 21, "0");
    c.setText(44, 21, QByteArray(20, 'z'));
    // Capped at 50 characters so that the text stays shorter than its field of 51 bytes.
    const int variables = collection ? std::min(collection->dataVarCount(), 50) : 0;
    c.setText(65, 51, QByteArray(variables, ' '));
    // Pairs of minimum and maximum for month, day, year, then the season and the time of day,
    // filling 116 to 143. The final 0 at 144 is the flag for inverting the selection.
    const int16_t times[] = {1, 12, 1, 31, -9999, 9999, 1, 12, 1, 31, 0, 23, 0, 59, 0};
    for (int k = 0; k < 15; ++k)
        c.setI16(116 + 2 * k, times[k]);
    const int32_t numbers[] = {1, 99999999, -9999999, 9999999, -9999999, 9999999};
    for (int k = 0; k < 6; ++k)
        c.setI32(148 + 4 * k, numbers[k]);
    c.setI32(380, 0);
    c.setI32(384, -1);
    c.setI32(404, 1);
    c.setI32(408, 1);
    // The four map limits at 172 to 187 become the default rectangle at 412 to 427, so by default
    // the selection covers just what the map shows.
    c.copyFrom(map, 172, 412, 16);
    // The low four bits of 143 are all set, so buildSampleFilter sees nothing to reject.
    c.setI32(428, 143);
}

// Converts the numeric parts of the block in place. Swapping twice restores the old bytes, so it
// must be called once per block.
void RViewDoc::cfgMapSwap(Q3_MAPWIN& map, bool swap)
{
    if (!swap)
        return;
    // The ranges include their last byte: 0 to 231 is 58 values. The texts from 232 to 343, series
    // name and palette, have no byte order and are left out.
    cfgSwap32(map, 0, 231);
    cfgSwap32(map, 344, 371);
    cfgSwap16(map, 412, 415);
}

void RViewDoc::cfgMapSwap(Q3_MAPWIN125& map, bool swap)
{
    if (!swap)
        return;
    cfgSwap32(map, 0, 279);
    // The int32 pairs after the texts; the layer names from 280 to 744 are texts.
    cfgSwap32(map, 860, 867);
    // The bytes 868 to 899 between the two pairs stay as stored.
    cfgSwap32(map, 900, 907);
}

void RViewDoc::cfgMapSwap(Q3_MAPWIN128& map, bool swap)
{
    if (!swap)
        return;
    // The byte at 240 and the layer names from 241 are not numbers.
    cfgSwap32(map, 0, 239);
    // The trailing region of the longer form, ending with the block.
    cfgSwap32(map, 1136, 1223);
}
