#include "views/RViewDoc.h"

#include "util/host/RMainWindowServices.h"
#include "collops/RCollection.h"
#include "datawindows/RDataWindow.h"
#include "datawindows/RDivaManager.h"
#include "drawing/RColorScale.h"
#include "maps/RMapWindow.h"
#include "util/XmlHelpers.h"
#include "views/RView.h"
#include "views/RViewDocValues.h"

#include <initializer_list>

namespace {

void logRecord(RView* view, int kind, const QString& text)
{
    if (view && view->mainWindow)
        view->mainWindow->appendLogRecord(kind, text);
}

// A stored enumeration value that is none of the allowed ones keeps the window's value, with a log record.
int enumAttr(RView* view, const QDomElement& element, const char* name, int current, std::initializer_list<int> allowed)
{
    const int value = extractAttrInt(element, QLatin1String(name), current);
    for (int v : allowed) {
        if (v == value)
            return value;
    }
    logRecord(view, 2,
              QStringLiteral("View snippet: \"%1\" %2 of element \"%3\" is unknown; the window keeps %4.")
                  .arg(QLatin1String(name))
                  .arg(value)
                  .arg(element.tagName())
                  .arg(current));
    return current;
}

RProjector::ProjectionType projection(const RWindow* window, RProjector::AxisID axis)
{
    return window->projector ? window->projector->projectionType(axis) : RProjector::dfltProjection;
}

// The map a data window over longitude and latitude draws: the map window's, when that shows one.
RGeographicMap* mapWindowMap(const RView* view)
{
    const RMapWindow* mapWindow = view->mapWin;
    if (mapWindow && projection(mapWindow, RProjector::X) == RProjector::GeographicMap)
        return mapWindow->geographicMap();
    return nullptr;
}

// Every attribute that is missing keeps the window's current value.
void applyGeneral(RDataWindow* w, const QDomElement& e)
{
    int background;
    RDataWindow::HighLightStyle highlight;
    w->generalProperties(background, highlight);
    w->setGeneralProperties(extractAttrInt(e, QStringLiteral("background_color"), background),
                            static_cast<RDataWindow::HighLightStyle>(
                                extractAttrInt(e, QStringLiteral("highlight_style"), highlight)));
}

void applyAxis(RDataWindow* w, const QDomElement& e)
{
    bool labels, grid;
    int color;
    w->axisProperties(labels, grid, color);
    w->setAxisProperties(extractAttrBool(e, QStringLiteral("auto_label"), labels),
                         extractAttrBool(e, QStringLiteral("draw_grid"), grid),
                         extractAttrInt(e, QStringLiteral("axis_color"), color));
}

void applyModes(RView* view, RDataWindow* w, const QDomElement& e)
{
    w->setScope(static_cast<RDataWindow::WindowScope>(enumAttr(view, e, "window_mode", w->scope, {0, 1, 2, 3})));
    w->setPlotMode(static_cast<RDataWindow::WindowPlotMode>(
        enumAttr(view, e, "plot_mode", w->plotMode, {0, 1, 2, 4, 6, 7, 8})));
    w->setWindowType(static_cast<RDataWindow::WindowType>(enumAttr(view, e, "window_type", w->windowType, {0, 1})));
}

void applyArrows(RDataWindow* w, const QDomElement& e)
{
    int xId, yId, color;
    double scale;
    LineWidth width;
    LineStyle style;
    w->arrowProperties(xId, yId, scale, color, width, style);
    w->setArrowProperties(extractAttrInt(e, QStringLiteral("x_var_id"), xId),
                          extractAttrInt(e, QStringLiteral("y_var_id"), yId),
                          extractAttrDbl(e, QStringLiteral("scale"), scale),
                          extractAttrInt(e, QStringLiteral("arrow_color"), color),
                          static_cast<LineWidth>(extractAttrInt(e, QStringLiteral("line_width"), width)),
                          static_cast<LineStyle>(extractAttrInt(e, QStringLiteral("line_style"), style)));
}

void applyIsopycnal(RDataWindow* w, const QDomElement& e)
{
    bool draw;
    double refPressure;
    int color;
    LineWidth width;
    LineStyle style;
    w->isopycnalProperties(draw, refPressure, color, width, style);
    w->setIsopycnalProperties(extractAttrBool(e, QStringLiteral("draw_isopycnal"), draw),
                              extractAttrDbl(e, QStringLiteral("ref_pressure"), refPressure),
                              extractAttrInt(e, QStringLiteral("isopycnal_color"), color),
                              static_cast<LineWidth>(extractAttrInt(e, QStringLiteral("line_width"), width)),
                              static_cast<LineStyle>(extractAttrInt(e, QStringLiteral("line_style"), style)));
}

void applyLine(RDataWindow* w, const QDomElement& e)
{
    int color;
    LineWidth width;
    LineStyle style;
    w->lineProperties(color, width, style);
    w->setLineProperties(extractAttrInt(e, QStringLiteral("color"), color),
                         static_cast<LineWidth>(extractAttrInt(e, QStringLiteral("width"), width)),
                         static_cast<LineStyle>(extractAttrInt(e, QStringLiteral("style"), style)));
}

void applySymbol(RDataWindow* w, const QDomElement& e)
{
    SymbolType type;
    int color;
    double size, smallSize;
    w->symbolProperties(type, color, size, smallSize);
    w->setSymbolProperties(static_cast<SymbolType>(extractAttrInt(e, QStringLiteral("type"), type)),
                           extractAttrInt(e, QStringLiteral("color"), color),
                           extractAttrDbl(e, QStringLiteral("size"), size),
                           extractAttrDbl(e, QStringLiteral("small_size"), smallSize));
}

// The levels become exactly those of the element; both flags are off unless given.
void applyContours(RDataWindow* w, const QDomElement& e)
{
    const QMap<double, RContourSpec> levels = viewdoc::contourLevels(e);
    w->setContourProperties(&levels, extractAttrBool(e, QStringLiteral("draw"), false),
                            extractAttrBool(e, QStringLiteral("auto_create"), false));
}

// Fixed defaults, not the window's values: a "Gridding" element describes the whole gridding.
void applyGridding(RDataWindow* w, const QDomElement& gridding, const QDomElement& hiding)
{
    const auto attr = [&gridding](const char* name, double dflt) {
        return extractAttrDbl(gridding, QLatin1String(name), dflt);
    };
    const auto attrBool
        = [&gridding](const char* name, bool dflt) { return extractAttrBool(gridding, QLatin1String(name), dflt); };
    w->setGriddingProperties(attrBool("draw_shaded", false), attrBool("auto_scale_lengths", false),
                             attrBool("isopycnic_gridding", false), attr("x_scale_length", 0),
                             attr("y_scale_length", 0));
    // Any "DIVA_use_section_polygon" says the polygon is not used: only "F" is ever written.
    w->setDivaProperties(attr("DIVA_signal_to_noise_ratio", RDivaManager::dfltDivaSNR),
                         attrBool("DIVA_non_negativity", false) ? 1 : RDivaManager::dfltDivaNonNegativity,
                         extractAttrStr(gridding, QStringLiteral("DIVA_bathymetry_file_name"),
                                        QLatin1String(RDivaManager::dfltDivaBathyFn)),
                         attr("DIVA_bathymetry_value", RDivaManager::dfltDivaBathyDepth),
                         gridding.hasAttribute(QStringLiteral("DIVA_use_section_polygon"))
                             ? 0
                             : RDivaManager::dfltDivaUseSecPoly);
    w->setHideBadProperties(extractAttrBool(hiding, QStringLiteral("hide"), false),
                            extractAttrDbl(hiding, QStringLiteral("max_distance"), 0));
}

void applyDataMark(RDataWindow* w, const QDomElement& e)
{
    bool draw;
    int color;
    double size;
    w->dataMarkProperties(draw, color, size);
    w->setDataMarkProperties(extractAttrBool(e, QStringLiteral("draw"), draw),
                             extractAttrInt(e, QStringLiteral("color"), color),
                             extractAttrDbl(e, QStringLiteral("size"), size));
}

// An empty filter clears the window's; any other is merged in, its entries winning. Either way
// the data are loaded again.
void applySampleFilter(RView* view, RDataWindow* w, const QDomElement& element)
{
    bool found = false;
    const QELSampleFilter read
        = RViewDoc::extractSampleFilter(view, RViewDoc::supportedVersionList.size() - 1, element, found);
    if (!found)
        return;
    QELSampleFilter filter;
    if (!read.isEmpty()) {
        filter = w->sampleFilter;
        filter.append(read);
    }
    w->setSampleFilter(filter);
    w->setToDo(RDataWindow::LoadData);
}

} // namespace

QString RViewDoc::snippetDocumentText(const QString& collectionName, const QString& snippet)
{
    // One substitution pass, so that a "%" in the name or the snippet stays as it is; the name is
    // escaped so that it cannot end the attribute.
    return QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
                          "<View xview=\"%1\" collection=\"%2\">\n%3\n</View>\n")
        .arg(supportedVersionList.last(), collectionName.toHtmlEscaped(), snippet);
}

bool RViewDoc::modifyView(RView* view, const QString& snippet)
{
    if (!view)
        return false;
    const QString text = snippetDocumentText(view->collection ? view->collection->name() : QString(), snippet);
    QDomDocument document;
    QString message;
    int line = 0, column = 0;
    // An empty document would count as another collection's and reset the station filter and
    // the variables: a snippet that does not parse changes nothing.
    if (!setBoundedDomContent(document, text, false, &message, &line, &column)) {
        // The snippet begins on the wrapper's third line.
        logRecord(view, 0,
                  QStringLiteral("View snippet not applied: line %1, column %2: %3.")
                      .arg(qMax(line - 2, 1))
                      .arg(column)
                      .arg(message));
        return false;
    }
    return fromDomDocument(view, document, true);
}

RDataWindow* RViewDoc::extractDataWindowSnippet(RView* view, const QDomElement& element)
{
    if (!view || element.isNull())
        return nullptr;
    const int id = extractAttrInt(element, QStringLiteral("window_id"), -1);
    if (id < 1 || id > view->dataWins.size())
        return nullptr;
    RDataWindow* w = view->dataWins.at(id - 1);
    const auto child = [&element](const char* tag) { return element.firstChildElement(QLatin1String(tag)); };

    applyGeneral(w, element);
    const QDomElement axis = child("Axis");
    if (!axis.isNull())
        applyAxis(w, axis);
    const QDomElement axisVars = child("AxisVariables");
    static const char* const axisTags[3] = {"xAxis", "yAxis", "zAxis"};
    for (RProjector::AxisID a : {RProjector::X, RProjector::Y, RProjector::Z}) {
        const QDomElement e = axisVars.firstChildElement(QLatin1String(axisTags[a]));
        if (!e.isNull())
            extractAxisVariableSnippet(a, w, e);
    }
    const QDomElement modes = child("Modes");
    if (!modes.isNull())
        applyModes(view, w, modes);
    // Arrows only mean something in arrow mode, as it stands after "Modes".
    const QDomElement arrows = child("Arrows");
    if (!arrows.isNull() && w->plotMode == RDataWindow::ArrowsMode)
        applyArrows(w, arrows);
    const QDomElement isopycnal = child("Isopycnal");
    if (!isopycnal.isNull())
        applyIsopycnal(w, isopycnal);
    const QDomElement line = child("Line");
    if (!line.isNull())
        applyLine(w, line);
    const QDomElement symbol = child("Symbol");
    if (!symbol.isNull())
        applySymbol(w, symbol);
    const QDomElement contours = child("Contours");
    if (!contours.isNull())
        applyContours(w, contours);
    const QDomElement gridding = child("Gridding");
    if (!gridding.isNull())
        applyGridding(w, gridding, child("BadEstimateHiding"));
    const QDomElement marks = child("DataMark");
    if (!marks.isNull())
        applyDataMark(w, marks);
    const QDomElement outliers = child("OutlierFilter");
    if (!outliers.isNull())
        w->setOutlierFilterProperties(extractAttrBool(outliers, QStringLiteral("is_active"), false), 3, 1.5, 1.5);
    const QDomElement windowElement = child("Window");
    if (!windowElement.isNull()) {
        extractWindowSnippet(w, view->mainWindow, windowElement);
        extractWindowAxis(w, windowElement);
        extractWindowTemplates(view, w, windowElement);
    }
    applySampleFilter(view, w, element);

    // A window that now plots longitude against latitude draws the view's map.
    if (RDataWindow::isLogicalMap(w->scope, w->xVar.id, w->yVar.id, view->collection))
        w->setGeographicMap(mapWindowMap(view));
    w->erase();
    return w;
}

bool RViewDoc::extractAxisVariableSnippet(RProjector::AxisID axis, RDataWindow* window, const QDomElement& element)
{
    if (!window || element.isNull())
        return false;
    const RVarIdentifier current = window->axisVarIdentifier(axis);
    const RVarIdentifier identifier(extractAttrInt(element, QStringLiteral("var_id"), current.id),
                                    extractAttrInt(element, QStringLiteral("var_list"), current.kind));
    const bool reversed = extractAttrBool(element, QStringLiteral("is_reversed"), window->isReversed(axis));
    return window->setAxisVariable(axis, identifier, reversed) != 0;
}

void RViewDoc::extractWindowSnippet(RDataWindow* window, RMainWindowServices* mainWindow, const QDomElement& element)
{
    if (!window || element.isNull())
        return;
    window->setFontSize(extractAttrDbl(element, QStringLiteral("font_size"), window->fontPoints));
    window->setFontSizeFactor(extractAttrDbl(element, QStringLiteral("font_size_factor"), window->fontSizeFactor));

    const QDomElement geometry = element.firstChildElement(QStringLiteral("Geometry"));
    if (!geometry.isNull()) {
        const auto attr = [&geometry](const char* name, double current) {
            return extractAttrDbl(geometry, QLatin1String(name), current);
        };
        double xLength, xOffset, yLength, yOffset, xMin, xMax, yMin, yMax;
        window->geometryBB(xLength, xOffset, yLength, yOffset);
        window->userDomain(xMin, xMax, yMin, yMax);
        const RProjector::ProjectionType xType = viewdoc::projectionType(
            extractAttrInt(geometry, QStringLiteral("x_projection"), projection(window, RProjector::X)));
        const RProjector::ProjectionType yType = viewdoc::projectionType(
            extractAttrInt(geometry, QStringLiteral("y_projection"), projection(window, RProjector::Y)));
        bool changed = false;
        // A geographic domain belongs to the map.
        if (xType != RProjector::GeographicMap)
            changed = window->setProjector(attr("x_left", xMin), attr("x_right", xMax), attr("y_bottom", yMin),
                                           attr("y_top", yMax), xType, yType);
        if (window->setGeometry(attr("x_length_bb", xLength), attr("x_offset_bb", xOffset),
                                attr("y_length_bb", yLength), attr("y_offset_bb", yOffset), true))
            changed = true;
        // A map keeps its shape: its plot area is fitted into the new box again.
        window->updateGeographicMap();
        if (changed) {
            const bool linear = projection(window, RProjector::X) == RProjector::Linear
                && projection(window, RProjector::Y) == RProjector::Linear;
            window->setToDo(linear ? RDataWindow::Statistics : RDataWindow::LoadData);
        }
    }

    const QDomElement colors = element.firstChildElement(QStringLiteral("ColorScale"));
    if (!colors.isNull()) {
        RColorScale& scale = window->colorScale;
        const QString name = extractAttrStr(colors, QStringLiteral("palette_file_name"),
                                            viewdoc::paletteBaseName(scale.paletteName));
        scale.loadPalette(viewdoc::palettePath(name, mainWindow));
        scale.setZRange(extractAttrDbl(colors, QStringLiteral("z_range_start"), scale.zMin),
                        extractAttrDbl(colors, QStringLiteral("z_range_end"), scale.zMax));
        const bool automatic = extractAttrBool(colors, QStringLiteral("auto_adjust_non_linearity"), false);
        if (automatic)
            scale.setNonLinearity(RColorScale::dfltNonLinearityMin, RColorScale::dfltNonLinearityMax);
        else
            scale.setNonLinearity(extractAttrDbl(colors, QStringLiteral("non_linearity_start"), scale.nlLow),
                                  extractAttrDbl(colors, QStringLiteral("non_linearity_end"), scale.nlHigh));
        scale.setAutoAdjustingNonLinearity(automatic);
    }
}
