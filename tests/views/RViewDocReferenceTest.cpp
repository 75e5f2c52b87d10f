/*
 * Builds two view documents, gathers the element and attribute names in them, and fails for each
 * name that the "# View documents" section of docs/file-formats.md does not quote. FullView fills
 * one view through its populate methods, while netCdfViewDocument supplies what that view cannot
 * hold at the same time, such as a netCDF emulation, an explicit layer series and a domain filter.
 * collectNames merges both documents into one map from name to path. A fixed list of tags is
 * checked first, so that a fixture which stops producing an element fails instead of quietly
 * shrinking the comparison.
 */
#include "views/RViewDoc.h"

#include "FakeNetCdfReader.h"
#include "TestFiles.h"
#include "TestPaths.h"
#include "ViewDocTestCollection.h"
#include "collection/QELCollectionInfo.h"
#include "collection/QELVarPtrList.h"
#include "collops/RStationFilter.h"
#include "datawindows/RDataWindow.h"
#include "derived/RDrvdVarSet.h"
#include "derived/RDrvdVariable.h"
#include "derived/RIsoVariable.h"
#include "derived/RPatch.h"
#include "drawing/MapResourceFiles.h"
#include "gobjects/RAnnotation.h"
#include "gobjects/RGazetteer.h"
#include "gobjects/RGraphicsFile.h"
#include "gobjects/RLegend.h"
#include "gobjects/RPath.h"
#include "gobjects/RSymbol.h"
#include "gobjects/RSymbolSet.h"
#include "gobjects/RUnitArrow.h"
#include "gobjects/RUnitDot.h"
#include "import/RImportVariable.h"
#include "import/RVarConnector.h"
#include "maps/RGeographicMap.h"
#include "maps/RMapWindow.h"
#include "maps/RPickStatSet.h"
#include "maps/RSection.h"
#include "views/MapViewSetup.h"
#include "views/RView.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSet>

#include <gtest/gtest.h>

#include <memory>

// The reference of view documents in docs/file-formats.md names every element and attribute that
// the writer puts into the document of a view that uses them all.

namespace {

using W = RDataWindow;

// Every element and attribute name below the node, each with the path of elements it was met at.
void collectNames(const QDomElement& e, const QString& path, QMap<QString, QString>& names)
{
    // Paths grow from the root: a child C of root R is "R/C", and its attribute a is stored under
    // the key "a" with the value "R/C@a".
    const QString here = path.isEmpty() ? e.tagName() : path + '/' + e.tagName();
    // QMap::insert replaces an existing value, so a name met in several places keeps the path of
    // the last one. That is enough to find it from a failure message.
    names.insert(e.tagName(), here);
    const QDomNamedNodeMap attributes = e.attributes();
    for (int i = 0; i < attributes.count(); ++i)
        names.insert(attributes.item(i).nodeName(), here + '@' + attributes.item(i).nodeName());
    // Steps over element children only; text and comment nodes carry no names to document.
    for (QDomElement c = e.firstChildElement(); !c.isNull(); c = c.nextSiblingElement())
        collectNames(c, here, names);
}

// The text of the reference: from its heading to the next heading of the first level.
QString referenceSection()
{
    // The relative part is appended without a separator of its own, so testDataDir() has to end
    // with one.
    QFile file(testDataDir() + "../../docs/file-formats.md");
    // An unreadable file gives an empty string, as a missing heading does below. The test asserts
    // on that once instead of reporting every name as missing.
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    const QString text = QString::fromUtf8(file.readAll());
    // The multiline option lets ^ match at the start of any line; without it the heading would be
    // found only at the very start of the file.
    const int start = text.indexOf(QRegularExpression("^# View documents", QRegularExpression::MultilineOption));
    if (start < 0)
        return QString();
    // Searching from start + 1 skips the section's own heading. The blank after the single # keeps
    // "## " subheadings inside the section.
    const int end = text.indexOf(QRegularExpression("^# ", QRegularExpression::MultilineOption), start + 1);
    // With no later heading, end is -1 and the length -1 makes mid() take the rest of the text.
    return text.mid(start, end < 0 ? -1 : end - start);
}

// A view of five stations on a map window that holds something of every kind a document stores.
struct FullView
{
    FullView() : data(6, 5), view(&window, &data.collection, QStringLiteral("$FullScreenMap$"))
    {
        // Has to come before the populate methods: they write through view.geoMap, view.mapWin,
        // view.stationFilter and view.isoVarSet, which this call sets up anew.
        installTestMap(view, data.collection);
        RMainWindowServices::install(&window);
        QDir().mkpath(window.user + "gazetteers");
        QDir().mkpath(window.user + "palettes");
        // The gazetteer and the palette are written before the methods that refer to them by path;
        // populateSelection() loads this gazetteer.
        writeFile(window.user + "gazetteers/Isles.gzt",
                  "Isles\nName;Type;Feature;\n(units)\n"
                  "North Isle;island;1;10;20\n");
        writeFile(window.user + "palettes/Rainbow.pal", "0 1 0 0\n1 0 1 0\n2 0 0 1\n");
        populateMap();
        populateSelection();
        populateDataWindows();
        populateVariables();
        populateStationFilter();
    }
    // Runs before the members are destroyed, so the installed services never point to a window
    // that is gone.
    ~FullView() { RMainWindowServices::install(nullptr); }

    void populateMap()
    {
        RGeographicMap* map = view.geoMap;
        map->setMapType(RGeographicMap::Mollweide, 10, 30);
        map->setAutoLayerProperties(false, true, true, true, false, false);
        RMapWindow* m = view.mapWin;
        m->setSeriesName("(automatic)");
        m->setGeneralProperties(5);
        m->setAxisProperties(false, true, 2);
        m->setSymbolProperties(stDiamond, 4, 1.1, 0.3);
        m->setAnnotationProperties(RMapWindow::StationLabel, 9);
        m->setFontSize(11);
        m->setFontSizeFactor(1.5);
        m->setAxisPropertiesEx(RProjector::X, 2, 5, 10);
        m->setAxisPropertiesEx(RProjector::Z, 1, 2, 4);
        m->colorScale = RColorScale(2.5, 7.25, -0.3, 0.2, window.user + "palettes/Rainbow.pal");
        // The templates get their properties before the clones below are made from them, so that
        // the clones carry these values rather than the defaults.
        m->legendTemplate->setProperties(9, 3, 30, 4, lwThick);
        m->unitArrowTemplate->setProperties(2.5, 5, 6, 8, 29, 1, lwThin);
        m->legend(1);
        // Both clones are prepended, which leaves the unit dot ahead of the unit arrow and both
        // ahead of the objects appended further down.
        m->gObjList.prepend(m->unitArrowTemplate->createClone(nullptr));
        m->gObjList.prepend(m->unitDotTemplate->createClone(nullptr));

        const QString cdt = window.dir.filePath("coast.cdt");
        writeFile(cdt, cdtBytes({{{QPointF(1, 1), QPointF(2, 3), QPointF(4, 2)}, 3}}, false));
        // Shared by the path and the symbol set; the count 3 passed with them has to match the
        // array lengths, since bare pointers carry none.
        const double xs[] = {1.5, 2.25, 3.125};
        const double ys[] = {14, 15.5, 14.75};
        QList<RGObject*>& list = m->gObjList;
        list << new RAnnotationEx(m, "Label", 3, 14, RAnnotationEx::TextFunctor(), 14, 0, RTextAlign::RightBottom, 5, 7,
                                  -1, lwNone, lsSolid, atUser, false, true, false);
        list << new RSymbol(m, 5, 16, stStar, 1.5, -1, 2, lwMedium, lsDotted, true, false, true);
        list << new RPath(m, otPolyline, ptDefault, xs, ys, 3, -1, -1, 2.25, lwThick, lsDashDot, true, tmArrowHead, 2,
                          tmBar, 4, true, true, true);
        list << new RGraphicsFile(m, nullptr, cdt, true, stSquare, 1, 3.5, 1, lwThin, lsSolid, 0.5, lwMedium, lsDashed,
                                  false, true, false);
        list << new RSymbolSet(m, xs, ys, 3, stTriangle, 2.5, 6, 1, lwVeryThin, lsSolid, 8, lwThin, lsDotted, true,
                               "Stations", true, false, true);
        // Window id -1 is the canvas, so this annotation belongs to the page and not to the map,
        // which already has one of its own.
        RWindow* canvas = view.window(-1, false);
        canvas->gObjList << new RAnnotationEx(canvas, "=collection()", 3, 4, RAnnotationEx::TextFunctor(), 14, 0,
                                              RTextAlign::LeftTop, 5, 7, -1, lwNone, lsSolid, atUser, true, true, true);
    }

    void populateSelection()
    {
        const QString sectionFile = data.collection.viewsDir() + "Line.sec";
        writeFile(sectionFile, "section\n");
        RSection& section = view.mapWin->section;
        const double lon[] = {0, 10, 20};
        const double lat[] = {20, 25, 30};
        section.setSpine(3, lon, lat);
        section.setProperties(sectionFile, "Line A", 1, "(none)", 9, 0.5);
        view.setGazetteer(window.user + "gazetteers/Isles.gzt");
        // A gazetteer that could not be loaded leaves a null pointer, and the static_cast is valid
        // only for an object of this type; hence both tests.
        if (view.gazetteer && view.gazetteer->objType == otGazetteer)
            static_cast<RGazetteer*>(view.gazetteer)->setAttributes("Isle", "island", stDiamond, 4, 1.25);
        view.mapWin->pickedStations.append(4, stDiamond, 3, lwThinMedium, 7, 8, lsDashed, RTextAlign::RightBottom);
    }

    // Appends a window whose offset follows from the number already there: 2, 13, 24 and 35 for
    // the four made below. This counts on installTestMap() having removed the layout's windows.
    W* dataWindow(int zId, W::WindowPlotMode mode, W::WindowScope scope = W::STATION, int xId = 1)
    {
        W* w = view.appendDataWindow(nullptr, scope, 10, 2 + 11 * view.dataWins.size(), 8, 1, xId, false, 0, true, zId,
                                     false);
        w->setPlotMode(mode);
        return w;
    }

    void populateDataWindows()
    {
        // The settings are spread over four windows because gridding, DIVA and arrow properties
        // each go with a plot mode of their own; this first one takes the general, axis,
        // isopycnal, line, symbol, mark and outlier settings.
        W* station = dataWindow(QEL::missINT32, W::ColoredDots);
        station->setGeneralProperties(5, W::HighlightDots);
        station->setAxisProperties(false, true, 3);
        station->setIsopycnalProperties(true, 2000, 9, lwMedium, lsDashed);
        station->setLineProperties(4, lwThick, lsSolid);
        station->setSymbolProperties(stTriangle, 6, 2.5, 1.25);
        station->setDataMarkProperties(true, 12, 0.35);
        station->setOutlierFilterProperties(true, 5, 1, 1);
        station->setProjector(0, 10, 1, 1000, RProjector::Linear, RProjector::Logarithmic);
        W* contours = dataWindow(2, W::QuickGriddingMode, W::SCATTER);
        const QMap<double, RContourSpec> specs {{-3, RContourSpec(-3, 1, lsDashed, lwThick, 0, 5, 12, 7.5)}};
        contours->setContourProperties(&specs, true, true);
        contours->setGriddingProperties(true, true, true, 2, 2);
        QELSampleFilter filter;
        filter.setRangeFilter(3, 0.5, 1e10);
        // Starts with all flags accepted and clears the bit of the bad flag, so the filter really
        // excludes something. The cast keeps a flag code above 127 from becoming a negative index
        // where char is signed.
        filter.setQualityFilter(1, [] {
            QBitArray bits(QELSampleFilter::flagBitCount, true);
            bits.clearBit(static_cast<unsigned char>(QELQualityFlagSet(QELQualityFlagSet::QEL).badQfVal()));
            return bits;
        }());
        contours->setSampleFilter(filter);
        W* diva = dataWindow(3, W::DivaMode, W::SECTION, W::sectionCoordinateVarId);
        diva->setDivaProperties(20, 1, "bathy.nc", -500, 0);
        W* arrows = dataWindow(QEL::missINT32, W::ArrowsMode);
        arrows->setArrowProperties(3, 4, 0.25, -2, lwThick, lsDotted);
    }

    // Status and message are filled by the constructor. A failed status is reported but does not
    // stop the test, and the variable is returned all the same; the callers pass it on to
    // appendVar().
    static RDrvdVariable* derived(RCollection* collection, DRVDVART::VarType kind, const QVector<int>& inputs,
                                  const QVector<int>& iParams = {}, const QVector<double>& fParams = {},
                                  const QVector<QString>& sParams = {}, void* object = nullptr)
    {
        QEL::Status status = QEL::NoErr;
        QString message;
        auto* var = new RDrvdVariable(status, message, collection, "Made", "u", kind, 3, inputs, iParams, fParams,
                                      sParams, object);
        EXPECT_EQ(status, QEL::NoErr) << message.toStdString();
        return var;
    }

    void populateVariables()
    {
        RCollection* c = &data.collection;
        c->dataVar(2)->setRange(1.5, 20);
        RDrvdVarSet* set = view.drvdVarSet;
        // The expression is in postfix form, with both operands ahead of the slash; it is the
        // second string parameter, after a null one.
        RDrvdVariable* ratio = derived(c, DRVDVART::EXPRESSION, {0, 1}, {}, {}, {QString(), "#1 #2 /"});
        ratio->setComment("checked");
        ratio->setRange(0, 40);
        ratio->setErrorVarID(3);
        set->appendVar(ratio, 32000);
        // Handed over as void*, so the compiler cannot check it: it has to be exactly a
        // QList<RPatch*>*.
        auto* patches = new QList<RPatch*>;
        const double px[] = {0, 1, 1}, py[] = {0, 0, 1};
        auto* patch = new RPatch;
        patch->setPolygon(3, px, py);
        patch->setVarRef(0, 0);
        patch->setVarRef(1, 1);
        patch->comment = "first";
        patches->append(patch);
        set->appendVar(derived(c, DRVDVART::PATCHES, {4, 5}, {}, {}, {}, patches), 32001);
        set->appendVar(derived(c, DRVDVART::TIMEVAR, {5}, {2, 3, 4, 5, 6}, {0.5}), 32002);
        view.isoVarSet->appendVar(new RIsoVariable(view.isoVarSet, 3, 0, 125.5), QEL::missINT32);
        QELSampleFilter filter;
        filter.setRangeFilter(4, -2, 2);
        view.isoVarSet->setSampleFilter(filter);
        // The default order is set after the variables were appended, and the swap comes last. The
        // list then differs from the default; calling this later would undo the swap.
        view.setDefaultDataVarShowList();
        std::swap(view.dataVarShowList[0], view.dataVarShowList[1]);
        view.currentStation = 2;
        view.currentSample = 0;
    }

    void populateStationFilter()
    {
        RStationFilter* f = view.stationFilter;
        f->isInverting = true;
        f->setNames({"CR01", "CR02"}, "B", "10", "20", 1, 4);
        // Year, month, day, hour and minute of both ends: 1990-02-03 04:05 to 2000-06-07 08:09.
        // The season below runs from month 3, day 1 to month 9, day 30.
        f->setPeriod(1990, 2, 3, 4, 5, 2000, 6, 7, 8, 9);
        f->setSeason(3, 1, 9, 30);
        f->setDayTime(6, 0, 18, 30);
        const double x[] = {0, 10, 10}, y[] = {20, 20, 30};
        f->setPolygon(x, y, 3);
        f->appendMetaVarRangeFilter(3, -10, 10);
        f->appendMetaVarStringFilter(1, {"A*", "B*"}, Qt::CaseSensitive);
        f->setRequiredVarIDs({0, 2}, true);
    }

    // The order of these members matters: the view is built last because it takes pointers to the
    // other two, and is destroyed first while they still exist.
    viewdoctest::Window window;
    viewdoctest::Collection data;
    RView view;
};

QELVarPtrList variables(const char* prefix, int count)
{
    QELVarPtrList list;
    for (int i = 0; i < count; ++i)
        list.append(
            new QELVariable(QStringLiteral("%1%2").arg(prefix).arg(i), "", QELVariable::BASIC, 2, QELVariable::FLOAT));
    return list;
}

// The document of a view of a netCDF-backed collection whose emulation takes a subset and converts
// meta values; its map draws a named layer series. A domain filter stands in for the polygon.
QDomDocument netCdfViewDocument(const QString& dir)
{
    auto* reader = new FakeNetCdfReader;
    reader->buildProfileFile();
    reader->setPrimaryVarInfo(1, 3, 0);
    reader->dimensions[0].isNeeded = 0;
    RNcDimension& levels = reader->dimensions[1];
    levels.isLeadDim = 1;
    // Start 2, stride 3 and end 8 select the levels 2, 5 and 8, which is why count is set to 3.
    levels.subsetStart = 2;
    levels.subsetStride = 3;
    levels.subsetEnd = 8;
    levels.count = 3;
    RImportVariable* v
        = reader->createImportVar(3, "v", 2, QELVariable::BASIC, QELVariable::FLOAT, 4, QELQualityFlagSet::QEL, "");
    v->setOrigin(3, 6, -1, -1);
    reader->connectTargetMetaVar(4, new RVarConnector(v, ConversionType(1), 0.001, 5, RDateTime(), "0"));
    RCollection collection(dir + "/profiles.nc");
    collection.open(QEL::ReadOnly);
    QELCollectionInfo definition(variables("M", 5), variables("D", 2), 0, {}, QELCollection::Ocean,
                                 QELCollection::Profiles, QELQualityFlagSet::QEL, QELQualityFlagSet::QEL);
    reader->ncStatus = 0;
    EXPECT_TRUE(collection.setFileReader(reader, &definition));
    RView view(nullptr, &collection);
    EXPECT_NE(view.mapWin, nullptr);
    // The expectation above does not stop the function, so this test turns a missing map into a
    // failure instead of a null access.
    if (view.mapWin && view.mapWin->geographicMap()) {
        // FullView uses the name "(automatic)"; a different one here, with one layer of known
        // values, gives this document an explicit series.
        view.mapWin->setSeriesName("Regional");
        RMapLayer layer("coast1");
        layer.lineColor = 3;
        layer.fillColor = 4;
        layer.lineStyle = 1;
        layer.lineWidth = 2;
        view.mapWin->geographicMap()->layerSets[3].layers.clear();
        view.mapWin->geographicMap()->layerSets[3].addLayer(layer);
    }
    view.setStationFilter(new RStationFilter(&collection, nullptr));
    view.stationFilter->setDomain(-20, 40, 10, 50);
    // The document is built while the view and its collection are alive; the returned QDomDocument
    // holds its own nodes and outlives both.
    return RViewDoc::toDomDocument(&view);
}

} // namespace

TEST(RViewDocReference, EveryNameTheWriterUsesIsInTheReference)
{
    const QString reference = referenceSection();
    ASSERT_FALSE(reference.isEmpty()) << "no section \"# View documents\" in docs/file-formats.md";

    QMap<QString, QString> names;
    {
        // The inner scope ends the full view, and with it the installed window services, before
        // the second document is made.
        FullView full;
        collectNames(RViewDoc::toDomDocument(&full.view).documentElement(), QString(), names);
    }
    QTemporaryDir dir;
    collectNames(netCdfViewDocument(dir.path()).documentElement(), QString(), names);

    // The view has all it can hold: every top-level element is written.
    for (const char* tag : {"NetcdfEmulation",
                            "GeographicMap",
                            "MapWindow",
                            "Section",
                            "Gazetteer",
                            "PickedStations",
                            "DataWindow",
                            "Canvas",
                            "BasicVariables",
                            "DerivedVariables",
                            "IsoSurfaceVariables",
                            "StationSelectionCriteria",
                            "VariableDisplayOrder",
                            "CurrentSelection",
                            "AutoMapLayerSettings",
                            "MapLayerSeries",
                            "UnitArrow",
                            "Legend",
                            "UnitDot",
                            "CdtFile",
                            "SymbolSet",
                            "Patch",
                            "Polygon",
                            "Domain",
                            "SampleSelectionCriteria",
                            "Arrows",
                            "Isopycnal",
                            "Line",
                            "Contour",
                            "BadEstimateHiding",
                            "DataMark",
                            "OutlierFilter",
                            "ColorScale",
                            "palette_file_name",
                            "DIVA_bathymetry_file_name",
                            "QualityFilter",
                            "RangeFilter",
                            "MetaVarWildCardExpression",
                            "RequiredVars",
                            "Dimension",
                            "MetaVariable",
                            "Layer",
                            "x_projection",
                            "symbol_type_at_end",
                            "Season",
                            "DayTime",
                            "Period",
                            "Names",
                            "Range"})
        EXPECT_TRUE(names.contains(tag)) << tag;

    QStringList missing;
    for (auto it = names.cbegin(); it != names.cend(); ++it) {
        // The name is searched with its quotes, so "Line" is not satisfied by "LineStyle" or
        // "Outline".
        if (!reference.contains('"' + it.key() + '"'))
            missing << it.value();
    }
    // One failure lists all missing names with their paths, so the reference can be completed in
    // one go.
    EXPECT_TRUE(missing.isEmpty()) << "named by the writer, not in the reference of docs/file-formats.md:\n  "
                                   << missing.join("\n  ").toStdString();
}
