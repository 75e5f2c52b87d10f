/*
 * Writes one data window of a view as a "DataWindow" XML element and builds a window again from
 * such an element. Storing asks the window for its property groups and leaves out many values that
 * equal their defaults, so reading has to fill the gaps from the same constants. Reading first
 * collects the values, gives up if an axis variable or the geometry is missing, and only then
 * constructs the window and applies the settings through its setters. Window frame, axes,
 * templates and sample filter go through further store and extract methods of RViewDoc. The
 * helpers in the unnamed namespace keep no state between calls.
 */
#include "views/RViewDoc.h"

#include "util/host/RMainWindowServices.h"
#include "datawindows/RDataWindow.h"
#include "datawindows/RDivaManager.h"
#include "drawing/RColorScale.h"
#include "drawing/RDrawingSurface.h"
#include "maps/RMapWindow.h"
#include "util/XmlHelpers.h"
#include "views/RView.h"
#include "views/RViewDocValues.h"

#include <QLocale>

#include <cmath>
#include <limits>

using viewdoc::flag;
using viewdoc::number;

namespace {

// extractDataWindow looks this element up with its own literal "AxisVariables", so a change here
// has to be made there too, or the axes of stored windows are no longer found.
const QString tagAxisVariables = QStringLiteral("AxisVariables");
const QString tagContour = QStringLiteral("Contour");

// Contour levels are the keys of the level map: written so that two close levels never merge.
QString exactNumber(double value)
{
    // The shortest form uses just enough digits to read back as the same double: 0.1 is written as
    // "0.1", the next larger double as "0.10000000000000002".
    return QString::number(value, 'g', QLocale::FloatingPointShortest);
}

// Without a view or a main window the text is dropped, so callers can log without checking either
// first.
void logInfo(RView* view, const QString& text)
{
    if (view && view->mainWindow)
        view->mainWindow->appendLogRecord(2, text);
}

// A stored enumeration value that is none of the allowed ones reads as 0, with a log record.
int checkedEnum(RView* view, const QDomElement& element, const char* name, std::initializer_list<int> allowed)
{
    // A missing attribute takes the default 0. As 0 is in each list that extractDataWindow passes,
    // this case causes no log record.
    const int value = extractAttrInt(element, QLatin1String(name), 0);
    for (int v : allowed) {
        if (v == value)
            return value;
    }
    // For example, a "plot_mode" of 5 is not in the list for that attribute: it is logged here and
    // the window gets plot mode 0.
    logInfo(view,
            QStringLiteral("View document: \"%1\" %2 of element \"%3\" is unknown and read as 0.")
                .arg(QLatin1String(name))
                .arg(value)
                .arg(element.tagName()));
    return 0;
}

// What the document says about one axis. The default-made value stands for an axis that is not
// there, which extractDataWindow uses for windows without Z.
struct Axis
{
    RVarIdentifier identifier;
    bool reversed = false;
};

// A null element is allowed and gives the data variable dfltId, not reversed, because each
// attribute is read with a default.
Axis readAxis(const QDomElement& e, int dfltId)
{
    Axis axis;
    axis.identifier = RVarIdentifier(extractAttrInt(e, QStringLiteral("var_id"), dfltId),
                                     extractAttrInt(e, QStringLiteral("var_list"), RVarIdentifier::DataVar));
    axis.reversed = extractAttrBool(e, QStringLiteral("is_reversed"), false);
    return axis;
}

// The comparison is exact, so a value that is off from the default by mere rounding is still
// written. Values arrive here as double, the contour colors included, and are formatted by
// number().
void setIfNot(QDomElement& e, const char* name, double value, double dflt)
{
    if (value != dflt)
        e.setAttribute(QLatin1String(name), number(value));
}

// Only "z_value" is always written. A contour at level 5 with otherwise default settings becomes
// an element with that single attribute, so changing a default constant also changes how existing
// documents look.
QDomElement contourElement(QDomDocument& document, const RContourSpec& spec)
{
    QDomElement e = document.createElement(tagContour);
    e.setAttribute(QStringLiteral("z_value"), exactNumber(spec.level));
    setIfNot(e, "font_size", spec.fontSize, RContourSpec::dfltFontSize);
    if (spec.labelCount != RContourSpec::dfltLabelCount)
        e.setAttribute(QStringLiteral("label_count"), spec.labelCount);
    setIfNot(e, "label_color", spec.labelColor, RContourSpec::dfltLabelColor);
    setIfNot(e, "line_color", spec.lineColor, RContourSpec::dfltLineColor);
    if (spec.lineStyle != RContourSpec::dfltLineStyle)
        e.setAttribute(QStringLiteral("line_style"), int(spec.lineStyle));
    if (spec.lineWidth != RContourSpec::dfltLineWidth)
        e.setAttribute(QStringLiteral("line_width"), int(spec.lineWidth));
    setIfNot(e, "fill_color", spec.fillColor, RContourSpec::dfltFillColor);
    return e;
}

// Whether the window grids, asked without the side effect of isGridding, which may change the
// plot mode of a window without Z.
bool grids(const RDataWindow* window)
{
    // Z is tested first, so the gridding mode is only asked of a window that has a Z axis; a mode
    // of -1 means that nothing is gridded.
    return window->isValid(RProjector::Z) && window->griddingMode() != -1;
}

// The geographic map the view's windows draw on: the map window's, else the view's own.
RGeographicMap* viewMap(const RView* view)
{
    const RMapWindow* mapWindow = view->mapWin;
    // A map window that has no projector yet, or whose X axis is not projected as a geographic
    // map, does not count, and the view's own map is taken.
    if (mapWindow && mapWindow->projector
        && mapWindow->projector->projectionType(RProjector::X) == RProjector::GeographicMap)
        return mapWindow->geographicMap();
    return view->geoMap;
}

// Writes X and Y always and Z only if the window has one. The reader takes a missing "zAxis" as a
// window without Z, so no placeholder may be written for it.
void storeAxisVariables(RDataWindow* window, QDomDocument& document, QDomElement& parent)
{
    // Indexed with the axis ID below, so RProjector::X, Y and Z have to keep the values 0, 1 and
    // 2.
    static const char* const tags[3] = {"xAxis", "yAxis", "zAxis"};
    QDomElement list = document.createElement(tagAxisVariables);
    for (RProjector::AxisID axis : {RProjector::X, RProjector::Y, RProjector::Z}) {
        // Leaving the loop is enough because Z is the last axis in the list; a further axis after
        // it would need a continue instead.
        if (axis == RProjector::Z && !window->isValid(RProjector::Z))
            break;
        // The label helps people who read the XML. extractDataWindow finds the axes by tag name
        // and does not use it.
        viewdoc::appendLabelComment(document, list, window->axisFullLabel(axis));
        const RVarIdentifier identifier = window->axisVarIdentifier(axis);
        QDomElement e = document.createElement(QLatin1String(tags[axis]));
        e.setAttribute(QStringLiteral("var_id"), identifier.id);
        e.setAttribute(QStringLiteral("var_list"), identifier.kind);
        e.setAttribute(QStringLiteral("is_reversed"), flag(window->isReversed(axis)));
        list.appendChild(e);
    }
    parent.appendChild(list);
}

// Writes two sibling elements, "Gridding" and "BadEstimateHiding". They belong together: the
// reader ignores the second one if the first is absent.
void storeGridding(RDataWindow* window, QDomDocument& document, QDomElement& parent)
{
    bool shaded, autoScale, isopycnic;
    double xLength, yLength;
    window->griddingProperties(shaded, autoScale, isopycnic, xLength, yLength);
    QDomElement e = document.createElement(QStringLiteral("Gridding"));
    e.setAttribute(QStringLiteral("draw_shaded"), flag(shaded));
    e.setAttribute(QStringLiteral("auto_scale_lengths"), flag(autoScale));
    if (isopycnic)
        e.setAttribute(QStringLiteral("isopycnic_gridding"), flag(true));
    e.setAttribute(QStringLiteral("x_scale_length"), number(xLength));
    e.setAttribute(QStringLiteral("y_scale_length"), number(yLength));
    // The DIVA settings are written in DIVA mode only. A window stored in another gridding mode
    // therefore comes back with the DIVA defaults, whatever it held before.
    if (window->plotMode == RDataWindow::DivaMode) {
        double snr, bathymetryValue;
        int nonNegative, sectionPolygon;
        QString bathymetryFile;
        window->divaProperties(snr, nonNegative, bathymetryFile, bathymetryValue, sectionPolygon);
        setIfNot(e, "DIVA_signal_to_noise_ratio", snr, RDivaManager::dfltDivaSNR);
        if (nonNegative != 0)
            e.setAttribute(QStringLiteral("DIVA_non_negativity"), flag(true));
        if (bathymetryFile != QLatin1String(RDivaManager::dfltDivaBathyFn))
            e.setAttribute(QStringLiteral("DIVA_bathymetry_file_name"), bathymetryFile);
        setIfNot(e, "DIVA_bathymetry_value", bathymetryValue, RDivaManager::dfltDivaBathyDepth);
        // Written only when the polygon is switched off, since the reader goes by the presence of
        // the attribute and not by its value.
        if (sectionPolygon == 0)
            e.setAttribute(QStringLiteral("DIVA_use_section_polygon"), flag(false));
    }
    parent.appendChild(e);

    // Written even when hiding is off, so that the distance survives: without this element the
    // reader sets the distance to 0.
    bool hide;
    double maxDistance;
    window->hideBadProperties(hide, maxDistance);
    QDomElement bad = document.createElement(QStringLiteral("BadEstimateHiding"));
    bad.setAttribute(QStringLiteral("hide"), flag(hide));
    bad.setAttribute(QStringLiteral("max_distance"), number(maxDistance));
    parent.appendChild(bad);
}

} // namespace

// Collects all settings of the window in a detached element and appends it to root at the very
// end. A null window writes nothing. The order of the setting elements is free for the reader,
// which looks each one up by its tag name.
void RViewDoc::storeDataWindow(RView* view, RDataWindow* window, QDomDocument& document, QDomElement& root)
{
    if (!window)
        return;
    QDomElement e = document.createElement(QStringLiteral("DataWindow"));
    int background;
    RDataWindow::HighLightStyle highlight;
    window->generalProperties(background, highlight);
    // A value left out here is read back as the same constant in extractDataWindow, so both places
    // have to use the same default.
    if (background != RDataWindow::dfltBackgroundColor)
        e.setAttribute(QStringLiteral("background_color"), background);
    if (highlight != RDataWindow::dfltHighlightStyle)
        e.setAttribute(QStringLiteral("highlight_style"), int(highlight));

    // All or nothing: as soon as the axis settings are not the defaults, all three are written.
    // Without the element the reader leaves the new window's own axis settings alone.
    if (!window->hasDefaultAxisProperties()) {
        bool labels, grid;
        int color;
        window->axisProperties(labels, grid, color);
        QDomElement axis = document.createElement(QStringLiteral("Axis"));
        axis.setAttribute(QStringLiteral("auto_label"), flag(labels));
        axis.setAttribute(QStringLiteral("draw_grid"), flag(grid));
        axis.setAttribute(QStringLiteral("axis_color"), color);
        e.appendChild(axis);
    }

    storeAxisVariables(window, document, e);

    QDomElement modes = document.createElement(QStringLiteral("Modes"));
    // The enumerations are stored as plain numbers, so their values are part of the file format
    // and must not be renumbered. A new scope, plot mode or window type also has to be added to
    // the lists in extractDataWindow, or it reads back as 0.
    modes.setAttribute(QStringLiteral("window_mode"), int(window->scope));
    modes.setAttribute(QStringLiteral("plot_mode"), int(window->plotMode));
    modes.setAttribute(QStringLiteral("window_type"), int(window->windowType));
    e.appendChild(modes);

    // Arrow settings are kept only while the window draws arrows; the reader likewise looks for
    // "Arrows" in this plot mode only.
    if (window->plotMode == RDataWindow::ArrowsMode) {
        int xId, yId, color;
        double scale;
        LineWidth width;
        LineStyle style;
        window->arrowProperties(xId, yId, scale, color, width, style);
        QDomElement arrows = document.createElement(QStringLiteral("Arrows"));
        arrows.setAttribute(QStringLiteral("x_var_id"), xId);
        arrows.setAttribute(QStringLiteral("y_var_id"), yId);
        arrows.setAttribute(QStringLiteral("scale"), number(scale));
        arrows.setAttribute(QStringLiteral("arrow_color"), color);
        arrows.setAttribute(QStringLiteral("line_width"), int(width));
        arrows.setAttribute(QStringLiteral("line_style"), int(style));
        e.appendChild(arrows);
    }

    bool drawIsopycnals;
    double refPressure;
    int isopycnalColor;
    LineWidth isopycnalWidth;
    LineStyle isopycnalStyle;
    window->isopycnalProperties(drawIsopycnals, refPressure, isopycnalColor, isopycnalWidth, isopycnalStyle);
    // There is no attribute for the drawing flag: the presence of the element stands for it, and
    // the reader takes a missing "draw_isopycnal" as true. Pressure, color and line settings of
    // isopycnals that are switched off are not kept.
    if (drawIsopycnals) {
        QDomElement isopycnal = document.createElement(QStringLiteral("Isopycnal"));
        isopycnal.setAttribute(QStringLiteral("ref_pressure"), number(refPressure));
        isopycnal.setAttribute(QStringLiteral("isopycnal_color"), isopycnalColor);
        isopycnal.setAttribute(QStringLiteral("line_width"), int(isopycnalWidth));
        isopycnal.setAttribute(QStringLiteral("line_style"), int(isopycnalStyle));
        e.appendChild(isopycnal);
    }

    if (!window->hasDefaultLineProperties()) {
        int color;
        LineWidth width;
        LineStyle style;
        window->lineProperties(color, width, style);
        QDomElement line = document.createElement(QStringLiteral("Line"));
        line.setAttribute(QStringLiteral("color"), color);
        line.setAttribute(QStringLiteral("width"), int(width));
        line.setAttribute(QStringLiteral("style"), int(style));
        e.appendChild(line);
    }
    if (!window->hasDefaultSymbolProperties()) {
        SymbolType type;
        int color;
        double size, smallSize;
        window->symbolProperties(type, color, size, smallSize);
        e.appendChild(viewdoc::symbolElement(document, int(type), color, size, smallSize));
    }

    // Contours that are still to be created for the first drawing are a setting of their own: a
    // snapshot taken before it keeps them.
    const bool gridding = grids(window);
    // Two cases lead to an element. Existing levels are kept even if the window does not grid at
    // present, with "draw" off. A gridding window without levels gets an element without "Contour"
    // children if it is to draw or create contours.
    if (!window->contourSpecs.isEmpty() || (gridding && (window->drawContours || window->autoContours))) {
        QDomElement contours = document.createElement(QStringLiteral("Contours"));
        contours.setAttribute(QStringLiteral("draw"), flag(gridding && window->drawContours));
        if (gridding && window->autoContours)
            contours.setAttribute(QStringLiteral("auto_create"), flag(true));
        for (const RContourSpec& spec : qAsConst(window->contourSpecs))
            contours.appendChild(contourElement(document, spec));
        e.appendChild(contours);
    }

    // With gridding mode -1 neither "Gridding" nor "BadEstimateHiding" is written, and the reader
    // falls back to its default gridding settings.
    if (window->griddingMode() != -1)
        storeGridding(window, document, e);

    bool marks;
    int markColor;
    double markSize;
    window->dataMarkProperties(marks, markColor, markSize);
    // As with the isopycnals, the element itself says that marks are drawn; color and size of
    // marks that are switched off are not kept.
    if (marks) {
        QDomElement mark = document.createElement(QStringLiteral("DataMark"));
        mark.setAttribute(QStringLiteral("color"), markColor);
        mark.setAttribute(QStringLiteral("size"), number(markSize));
        e.appendChild(mark);
    }
    // The accessor fills in the three parameters as well, but only the flag is used. The element
    // is written without attributes, which the reader understands as switched on.
    bool outliers;
    double p1, p2, p3;
    window->outlierFilterProperties(outliers, p1, p2, p3);
    if (outliers)
        e.appendChild(document.createElement(QStringLiteral("OutlierFilter")));

    storeWindow(view, window, document, e);
    storeSampleFilter(view, window->sampleFilter, document, e);
    root.appendChild(e);
}

// Returns a new window with all settings applied, or null if the view or element is null, an X or
// Y variable is missing, or the geometry is incomplete. The caller has to take over the window;
// fromDomDocument hands it to the view. The rank is the position of the document's version in
// supportedVersionList, -1 if unknown.
RDataWindow* RViewDoc::extractDataWindow(RView* view, int rank, const QDomElement& element)
{
    if (!view || element.isNull())
        return nullptr;
    // A tag that does not occur gives a null element. Reading attributes from it yields the
    // defaults, so most values below are read without checking first.
    const auto child = [&element](const char* tag) { return element.firstChildElement(QLatin1String(tag)); };

    const int background
        = extractAttrInt(element, QStringLiteral("background_color"), RDataWindow::dfltBackgroundColor);
    const auto highlight = static_cast<RDataWindow::HighLightStyle>(
        extractAttrInt(element, QStringLiteral("highlight_style"), RDataWindow::dfltHighlightStyle));

    const QDomElement axis = child("Axis");
    const bool autoLabel = extractAttrBool(axis, QStringLiteral("auto_label"), RDataWindow::dfltAutoLabel);
    const bool drawGrid = extractAttrBool(axis, QStringLiteral("draw_grid"), RDataWindow::dfltDrawAxisGrid);
    const int axisColor = extractAttrInt(axis, QStringLiteral("axis_color"), RDataWindow::dfltAxisColor);

    const QDomElement axisVars = child("AxisVariables");
    const Axis x = readAxis(axisVars.firstChildElement(QStringLiteral("xAxis")), 0);
    const Axis y = readAxis(axisVars.firstChildElement(QStringLiteral("yAxis")), 0);
    const QDomElement zElement = axisVars.firstChildElement(QStringLiteral("zAxis"));
    // The null test matters: readAxis would turn a missing "zAxis" into data variable 0, and a
    // window without Z would come back with one.
    const Axis z = zElement.isNull() ? Axis() : readAxis(zElement, 0);

    const QDomElement modes = child("Modes");
    // These three numbers are cast to enumerations further down, so each is first limited to the
    // values listed here.
    const int scope = checkedEnum(view, modes, "window_mode", {0, 1, 2, 3});
    const int plotMode = checkedEnum(view, modes, "plot_mode", {0, 1, 2, 4, 6, 7, 8});
    const int windowType = checkedEnum(view, modes, "window_type", {0, 1});

    // Arrow settings in a document with another plot mode are ignored, even if the element is
    // there.
    const QDomElement arrows = plotMode == RDataWindow::ArrowsMode ? child("Arrows") : QDomElement();
    const QDomElement isopycnal = child("Isopycnal");
    const QDomElement line = child("Line");
    const QDomElement symbol = child("Symbol");
    const QDomElement contours = child("Contours");
    const QMap<double, RContourSpec> levels = viewdoc::contourLevels(contours);
    const bool drawContours = extractAttrBool(contours, QStringLiteral("draw"), false);
    const bool autoContours = extractAttrBool(contours, QStringLiteral("auto_create"), false);
    const QDomElement gridding = child("Gridding");
    const QDomElement marks = child("DataMark");
    // Hiding bad estimates has a meaning only together with gridding, so the element is not even
    // looked for without "Gridding".
    const QDomElement hiding = gridding.isNull() ? QDomElement() : child("BadEstimateHiding");
    const QDomElement outliers = child("OutlierFilter");
    // Three cases: no element means off, an element without attributes means on, and one with
    // attributes follows "is_active", which counts as off when it is missing. storeDataWindow
    // writes the form without attributes.
    const bool outliersOn = outliers.isNull() ? false
        : outliers.attributes().count() > 0   ? extractAttrBool(outliers, QStringLiteral("is_active"), false)
                                              : true;

    // The bounding box has no default: NaN marks what the document leaves out.
    const QDomElement windowElement = child("Window");
    const double none = std::numeric_limits<double>::quiet_NaN();
    double fontSize, fontSizeFactor, xMin, xMax, yMin, yMax;
    // Only these four values are preset, because they alone are tested below to find out whether
    // the document holds them.
    double xLength = none, xOffset = none, yLength = none, yOffset = none;
    RProjector::ProjectionType xType, yType;
    RColorScale colorScale;
    extractWindow(fontSize, fontSizeFactor, xLength, xOffset, yLength, yOffset, xMin, xMax, yMin, yMax, xType, yType,
                  colorScale, view->mainWindow, windowElement);

    // A window needs both variables, while Z may be missing. Both this return and the next one
    // come before the window is constructed, so there is nothing to release.
    if (x.identifier.isMissing() || y.identifier.isMissing())
        return nullptr;
    // A single absent value is enough to skip the window: it is still NaN here, and isfinite also
    // turns down infinite numbers from the document.
    if (!std::isfinite(xLength) || !std::isfinite(xOffset) || !std::isfinite(yLength) || !std::isfinite(yOffset)) {
        logInfo(view,
                QStringLiteral("View document: a \"DataWindow\" without the full \"Geometry\" of its "
                               "\"Window\" is skipped."));
        return nullptr;
    }

    // A view without a canvas is allowed; the window is then constructed with a null paint device.
    QPaintDevice* device = view->canvas() ? static_cast<QPaintDevice*>(view->canvas()->displayPixmap()) : nullptr;
    auto* w = new RDataWindow(view, view->collection, view->progress, device, xLength, xOffset, yLength, yOffset,
                              x.identifier, y.identifier, z.identifier, x.reversed, y.reversed, z.reversed);
    // The scope has to be set before isLogicalMap is asked further down, which is given w->scope.
    w->setScope(static_cast<RDataWindow::WindowScope>(scope));
    if (!arrows.isNull()) {
        const auto attrInt
            = [&arrows](const char* name, int dflt) { return extractAttrInt(arrows, QLatin1String(name), dflt); };
        w->setArrowProperties(attrInt("x_var_id", 0), attrInt("y_var_id", 0),
                              extractAttrDbl(arrows, QStringLiteral("scale"), 1),
                              attrInt("arrow_color", RDataWindow::dfltLineColor),
                              static_cast<LineWidth>(attrInt("line_width", RDataWindow::dfltLineWidth)),
                              static_cast<LineStyle>(attrInt("line_style", RDataWindow::dfltLineStyle)));
    }
    // Here and for the isopycnals, line and symbol, a missing element means that the setter is not
    // called and the window keeps what its constructor gave it.
    if (!axis.isNull())
        w->setAxisProperties(autoLabel, drawGrid, axisColor);
    w->setGeneralProperties(background, highlight);
    if (!isopycnal.isNull())
        w->setIsopycnalProperties(extractAttrBool(isopycnal, QStringLiteral("draw_isopycnal"), true),
                                  extractAttrDbl(isopycnal, QStringLiteral("ref_pressure"), 0),
                                  extractAttrInt(isopycnal, QStringLiteral("isopycnal_color"), 8),
                                  static_cast<LineWidth>(extractAttrInt(isopycnal, QStringLiteral("line_width"), 1)),
                                  static_cast<LineStyle>(extractAttrInt(isopycnal, QStringLiteral("line_style"), 0)));
    if (!line.isNull())
        w->setLineProperties(
            extractAttrInt(line, QStringLiteral("color"), RDataWindow::dfltLineColor),
            static_cast<LineWidth>(extractAttrInt(line, QStringLiteral("width"), RDataWindow::dfltLineWidth)),
            static_cast<LineStyle>(extractAttrInt(line, QStringLiteral("style"), RDataWindow::dfltLineStyle)));
    w->setWindowType(static_cast<RDataWindow::WindowType>(windowType));
    w->setPlotMode(static_cast<RDataWindow::WindowPlotMode>(plotMode));

    // The axis ranges and projection types come from the "Window" element, as do the font size,
    // its factor and the color scale.
    w->setProjector(xMin, xMax, yMin, yMax, xType, yType);
    w->setFontSize(fontSize);
    w->setFontSizeFactor(fontSizeFactor);
    w->colorScale = colorScale;

    if (!symbol.isNull())
        w->setSymbolProperties(
            static_cast<SymbolType>(extractAttrInt(symbol, QStringLiteral("type"), RDataWindow::dfltSymbolType)),
            extractAttrInt(symbol, QStringLiteral("color"), RDataWindow::dfltSymbolColor),
            extractAttrDbl(symbol, QStringLiteral("size"), RDataWindow::dfltSymbolSize),
            extractAttrDbl(symbol, QStringLiteral("small_size"), RDataWindow::dfltSymbolSizeSmall));
    // Called without a condition: if the document has no "Contours", drawing and automatic
    // creation are both switched off explicitly.
    w->setContourProperties(&levels, drawContours, autoContours);

    if (!gridding.isNull()) {
        const auto attr = [&gridding](const char* name, double dflt) {
            return extractAttrDbl(gridding, QLatin1String(name), dflt);
        };
        const auto attrBool
            = [&gridding](const char* name, bool dflt) { return extractAttrBool(gridding, QLatin1String(name), dflt); };
        // Each attribute has its own default, so a "Gridding" element with only some of them is
        // complete. One that holds nothing but an "x_scale_length" still gives a shaded plot with
        // the default Y length.
        w->setGriddingProperties(
            attrBool("draw_shaded", true), attrBool("auto_scale_lengths", RDataWindow::dfltAutoScales),
            attrBool("isopycnic_gridding", RDataWindow::dfltIsopycnicGridding),
            attr("x_scale_length", RDataWindow::dfltScaleLen), attr("y_scale_length", RDataWindow::dfltScaleLen));
        // Any "DIVA_use_section_polygon" says the polygon is not used: only "F" is ever written.
        w->setDivaProperties(
            attr("DIVA_signal_to_noise_ratio", RDivaManager::dfltDivaSNR),
            attrBool("DIVA_non_negativity", RDivaManager::dfltDivaNonNegativity != 0) ? 1 : 0,
            extractAttrStr(gridding, QStringLiteral("DIVA_bathymetry_file_name"),
                           QLatin1String(RDivaManager::dfltDivaBathyFn)),
            attr("DIVA_bathymetry_value", RDivaManager::dfltDivaBathyDepth),
            gridding.hasAttribute(QStringLiteral("DIVA_use_section_polygon")) ? 0 : RDivaManager::dfltDivaUseSecPoly);
        // A missing element and an empty one differ: without "BadEstimateHiding" nothing is hidden
        // and the distance is 0, while an element without attributes hides with a distance of 3.
        if (hiding.isNull())
            w->setHideBadProperties(false, 0);
        else
            w->setHideBadProperties(extractAttrBool(hiding, QStringLiteral("hide"), true),
                                    extractAttrDbl(hiding, QStringLiteral("max_distance"), 3));
    } else {
        // Without the element the general gridding settings are set to their defaults, while the
        // DIVA and hiding settings stay as the constructor left them.
        w->setGriddingProperties(true, RDataWindow::dfltAutoScales, RDataWindow::dfltIsopycnicGridding,
                                 RDataWindow::dfltScaleLen, RDataWindow::dfltScaleLen);
    }

    // The attribute "draw" is optional and counts as true, which fits the elements of
    // storeDataWindow, as those carry color and size only.
    if (marks.isNull())
        w->setDataMarkProperties(false, RDataWindow::dfltMarkColor, RDataWindow::dfltMarkSize);
    else
        w->setDataMarkProperties(extractAttrBool(marks, QStringLiteral("draw"), true),
                                 extractAttrInt(marks, QStringLiteral("color"), RDataWindow::dfltMarkColor),
                                 extractAttrDbl(marks, QStringLiteral("size"), RDataWindow::dfltMarkSize));
    // The outlier parameters are not stored.
    w->setOutlierFilterProperties(outliersOn, 3, 1.5, 1.5);

    // Only a window whose scope and axis variables make it a map gets one. When the document
    // brings its own map, fromDomDocument has adopted it before the windows are read, so viewMap
    // does not return the replaced one.
    if (RDataWindow::isLogicalMap(w->scope, x.identifier.id, y.identifier.id, view->collection))
        w->setGeographicMap(viewMap(view));

    extractWindowAxis(w, windowElement);
    extractWindowTemplates(view, w, windowElement);

    // Early documents hold one filter for the whole view, which the document reader hands out.
    if (rank > versionRank(QStringLiteral("0.16"))) {
        // The flag is not looked at: whatever extractSampleFilter returns is set, also when the
        // element holds no filter.
        bool found = false;
        w->setSampleFilter(extractSampleFilter(view, rank, element, found));
    }
    return w;
}
