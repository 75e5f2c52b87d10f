/*
 * Writes a window with its axes, geometry, colour scale, unit dot, unit arrow, legend and graphics
 * objects into a Window element, and reads it back in separate steps. storeWindow builds the whole
 * element, while extractWindow returns values through its parameters, and extractWindowAxis and
 * extractWindowTemplates change an existing window. Many attributes are written just when they
 * differ from a default, so writer and reader have to agree on these defaults. Coordinates and
 * ranges along an axis get as many digits as its range needs, with a minimum of six.
 */
#include "views/RViewDoc.h"

#include "util/host/RMainWindowServices.h"
#include "drawing/RColorScale.h"
#include "drawing/RWindow.h"
#include "gobjects/RLegend.h"
#include "gobjects/RUnitArrow.h"
#include "gobjects/RUnitDot.h"
#include "util/XmlHelpers.h"
#include "views/RView.h"
#include "views/RViewDocValues.h"

using viewdoc::flag;
using viewdoc::number;

namespace {

const QString tagWindow = QStringLiteral("Window");

// The colour bar of the map window stands nowhere by default, that of any other window right.
bool ownedByMapWindow(const QDomElement& windowElement)
{
    // The reader learns from the parent's tag which window it is dealing with. The element must
    // therefore still hang in its document; a detached one has no parent and counts as an ordinary
    // window.
    return windowElement.parentNode().toElement().tagName().toLower() == QLatin1String("mapwindow");
}

// Used by storeWindow and extractWindowAxis alike: a colour bar at its default place has no
// attribute, so both have to find the same default for the same kind of window.
int dfltColorBarAlignment(bool mapWindow)
{
    return mapWindow ? RWindow::dfltMapColorBarAlignment : RWindow::dfltAxisAlignment;
}

// "F" when the object's coordinates are the canvas's.
QString ownCoordinates(const RView* view, const RGObject* object)
{
    // Without a view the canvas can't be told, so the object counts as having its own coordinates:
    // the inner test is false and the result "T".
    return flag(!(view && object->window == view->window(-1, false)));
}

void setFlags(QDomElement& e, const RView* view, const RGObject* object)
{
    e.setAttribute(QStringLiteral("own_coordinates"), ownCoordinates(view, object));
    e.setAttribute(QStringLiteral("dragging"), flag(object->dragging));
    e.setAttribute(QStringLiteral("clipping"), flag(object->clipping));
    e.setAttribute(QStringLiteral("post_data"), flag(object->postData));
}

void setPosition(QDomElement& e, const RBox* box)
{
    // The digits come from box->window, whose user range the coordinates refer to. For an object
    // placed on the canvas that is the canvas and not the window being written; the wrong range
    // could round the position too coarsely.
    e.setAttribute(QStringLiteral("x_coordinate"), number(box->x, viewdoc::xDigits(box->window)));
    e.setAttribute(QStringLiteral("y_coordinate"), number(box->y, viewdoc::yDigits(box->window)));
}

// The flags and coordinate window of a legend or unit-arrow element into its template.
void readBoxFlags(const QDomElement& e, RView* view, RWindow* window, RBox* box)
{
    box->clipping = extractAttrBool(e, QStringLiteral("clipping"), false);
    box->dragging = extractAttrBool(e, QStringLiteral("dragging"), true);
    box->postData = extractAttrBool(e, QStringLiteral("post_data"), true);
    // The stored x and y mean nothing without their window, so own_coordinates has to be read
    // along with them. Without a view the canvas isn't known, and the window itself stands in for
    // it.
    RWindow* canvas = view ? view->window(-1, false) : window;
    box->window = extractAttrBool(e, QStringLiteral("own_coordinates"), true) ? window : canvas;
    box->x = extractAttrDbl(e, QStringLiteral("x_coordinate"), 0);
    box->y = extractAttrDbl(e, QStringLiteral("y_coordinate"), 0);
}

// The template's flags also go to the object shown from it.
void copyBoxFlags(const RBox* from, RBox* to)
{
    to->clipping = from->clipping;
    to->dragging = from->dragging;
    to->postData = from->postData;
}

} // namespace

void RViewDoc::storeWindow(RView* view, RWindow* window, QDomDocument& document, QDomElement& parent)
{
    if (!window)
        return;
    double xMin, xMax, yMin, yMax;
    window->userDomain(xMin, xMax, yMin, yMax);
    const RColorScale& scale = window->colorScale;
    // Indexed by axis id, like prefixes below, with the colour scale's range in the third place. A
    // narrow range far from zero needs more than six digits: with six, 1000.001 and 1000.002 would
    // both be written as 1000.
    const int digits[3] = {viewdoc::rangeDigits(xMin, xMax), viewdoc::rangeDigits(yMin, yMax),
                           viewdoc::rangeDigits(scale.zMin, scale.zMax)};

    QDomElement e = document.createElement(tagWindow);
    if (window->fontPoints != RWindow::dfltFontSize)
        e.setAttribute(QStringLiteral("font_size"), number(window->fontPoints));
    if (window->fontSizeFactor != RWindow::dfltFontSizeFactor)
        e.setAttribute(QStringLiteral("font_size_factor"), number(window->fontSizeFactor));

    QDomElement axis = document.createElement(QStringLiteral("Axis"));
    static const char* const prefixes[3] = {"x", "y", "cb"};
    // The parent's tag is tested directly because e is attached to it at the very end, so
    // ownedByMapWindow would find no parent for e yet.
    const bool mapWindow = parent.tagName().toLower() == QLatin1String("mapwindow");
    for (int a = RProjector::X; a <= RProjector::Z; ++a) {
        int alignment;
        double tic, longTic;
        window->axisPropertiesEx(static_cast<RProjector::AxisID>(a), alignment, tic, longTic);
        const QString prefix = QLatin1String(prefixes[a]);
        if (tic != RWindow::dfltAxisTic)
            axis.setAttribute(prefix + QStringLiteral("_tic"), number(tic, digits[a]));
        if (longTic != RWindow::dfltAxisTic)
            axis.setAttribute(prefix + QStringLiteral("_tic_long"), number(longTic, digits[a]));
        const int dfltAlignment = a == RProjector::Z ? dfltColorBarAlignment(mapWindow) : RWindow::dfltAxisAlignment;
        if (alignment != dfltAlignment)
            axis.setAttribute(prefix + QStringLiteral("_align"), alignment);
    }
    if (axis.attributes().count() > 0)
        e.appendChild(axis);

    QDomElement geometry = document.createElement(QStringLiteral("Geometry"));
    double xLength, xOffset, yLength, yOffset;
    window->geometryBB(xLength, xOffset, yLength, yOffset);
    // Lengths, offsets and ranges are written unconditionally, as the reader has no matching
    // default to restore: it falls back to the caller's lengths and offsets and to a range of
    // -1e10 to 1e10.
    geometry.setAttribute(QStringLiteral("x_length_bb"), number(xLength));
    geometry.setAttribute(QStringLiteral("x_offset_bb"), number(xOffset));
    geometry.setAttribute(QStringLiteral("y_length_bb"), number(yLength));
    geometry.setAttribute(QStringLiteral("y_offset_bb"), number(yOffset));
    geometry.setAttribute(QStringLiteral("x_left"), number(xMin, digits[0]));
    geometry.setAttribute(QStringLiteral("x_right"), number(xMax, digits[0]));
    geometry.setAttribute(QStringLiteral("y_bottom"), number(yMin, digits[1]));
    geometry.setAttribute(QStringLiteral("y_top"), number(yMax, digits[1]));
    const RProjector::ProjectionType xType
        = window->projector ? window->projector->projectionType(RProjector::X) : RProjector::dfltProjection;
    const RProjector::ProjectionType yType
        = window->projector ? window->projector->projectionType(RProjector::Y) : RProjector::dfltProjection;
    if (xType != RProjector::dfltProjection)
        geometry.setAttribute(QStringLiteral("x_projection"), int(xType));
    if (yType != RProjector::dfltProjection)
        geometry.setAttribute(QStringLiteral("y_projection"), int(yType));
    e.appendChild(geometry);

    QDomElement colors = document.createElement(QStringLiteral("ColorScale"));
    // Folder and endings are dropped, so "palettes/jet.v2.pal" becomes "jet", and the reader looks
    // the name up in its own palette folder. The default palette gets no attribute, whichever of
    // its two names it goes by.
    const QString palette = viewdoc::paletteBaseName(scale.paletteName);
    if (!palette.isEmpty() && palette != RColorScale::dfltPaletteName && palette != QLatin1String("DEFAULT"))
        colors.setAttribute(QStringLiteral("palette_file_name"), palette);
    if (scale.zMin != RColorScale::dfltzRangeMin)
        colors.setAttribute(QStringLiteral("z_range_start"), number(scale.zMin, digits[2]));
    if (scale.zMax != RColorScale::dfltZRangeMax)
        colors.setAttribute(QStringLiteral("z_range_end"), number(scale.zMax, digits[2]));
    if (scale.autoAdjusting)
        colors.setAttribute(QStringLiteral("auto_adjust_non_linearity"), flag(true));
    // The non-linearity values are written for an automatic scale too, though extractWindow then
    // ignores them and uses the defaults.
    if (scale.nlLow != RColorScale::dfltNonLinearityMin)
        colors.setAttribute(QStringLiteral("non_linearity_start"), number(scale.nlLow));
    if (scale.nlHigh != RColorScale::dfltNonLinearityMax)
        colors.setAttribute(QStringLiteral("non_linearity_end"), number(scale.nlHigh));
    if (colors.attributes().count() > 0)
        e.appendChild(colors);

    storeWindowTemplates(view, window, document, e);
    storeGraphicsObjects(view, window, document, e);
    parent.appendChild(e);
}

void RViewDoc::storeWindowTemplates(RView* view, RWindow* window, QDomDocument& document, QDomElement& windowElement)
{
    if (!window)
        return;
    // Written whenever the list holds the object, drawn or not: snapshots are taken while windows
    // are erased, and a drawn-only rule would lose the settings there.
    if (const auto* dot = static_cast<const RUnitDot*>(window->firstGObjPtr(otUnitDot))) {
        // For the dot just the position is stored. Its flags and coordinate window aren't, and the
        // reader leaves them as they are in the template.
        QDomElement e = document.createElement(QStringLiteral("UnitDot"));
        setPosition(e, dot);
        windowElement.appendChild(e);
    }
    if (const auto* arrow = static_cast<const RUnitArrow*>(window->firstGObjPtr(otUnitArrow))) {
        QDomElement e = document.createElement(QStringLiteral("UnitArrow"));
        e.setAttribute(QStringLiteral("text"), arrow->text);
        setPosition(e, arrow);
        e.setAttribute(QStringLiteral("arrow_length"), number(arrow->arrowLength));
        e.setAttribute(QStringLiteral("font_size"), number(arrow->fontSize));
        e.setAttribute(QStringLiteral("text_color"), arrow->textColor);
        e.setAttribute(QStringLiteral("arrow_color"), arrow->arrowColor);
        e.setAttribute(QStringLiteral("background_color"), arrow->backgroundColor);
        e.setAttribute(QStringLiteral("frame_color"), arrow->frameColor);
        e.setAttribute(QStringLiteral("frame_width"), int(arrow->frameWidth));
        setFlags(e, view, arrow);
        windowElement.appendChild(e);
    }
    if (const auto* legend = static_cast<const RLegend*>(window->firstGObjPtr(otLegend))) {
        QDomElement e = document.createElement(QStringLiteral("Legend"));
        setPosition(e, legend);
        e.setAttribute(QStringLiteral("font_size"), number(legend->fontSize));
        e.setAttribute(QStringLiteral("text_color"), legend->textColor);
        e.setAttribute(QStringLiteral("background_color"), legend->backgroundColor);
        e.setAttribute(QStringLiteral("frame_color"), legend->frameColor);
        e.setAttribute(QStringLiteral("frame_width"), int(legend->frameWidth));
        setFlags(e, view, legend);
        windowElement.appendChild(e);
    }
}

void RViewDoc::storeCanvas(RView* view, QDomDocument& document, QDomElement& root)
{
    RWindow* canvas = view ? view->window(-1, false) : nullptr;
    // A canvas without objects gets no element. Unlike a window it has no axes, geometry or colour
    // scale in the document, just its graphics objects.
    if (!canvas || canvas->gObjList.isEmpty())
        return;
    QDomElement e = document.createElement(QStringLiteral("Canvas"));
    storeGraphicsObjects(view, canvas, document, e);
    root.appendChild(e);
}

// The reference parameters are filled in two ways. Lengths and offsets are also inputs: a missing
// attribute leaves the caller's value, so they must be initialised before the call. Font values,
// ranges, projections and the colour scale are overwritten whether or not the document has them.
void RViewDoc::extractWindow(double& fontSize, double& fontSizeFactor, double& xLength, double& xOffset,
                             double& yLength, double& yOffset, double& xMin, double& xMax, double& yMin, double& yMax,
                             RProjector::ProjectionType& xType, RProjector::ProjectionType& yType,
                             RColorScale& colorScale, RMainWindowServices* mainWindow, const QDomElement& element)
{
    fontSize = extractAttrDbl(element, QStringLiteral("font_size"), RWindow::dfltFontSize);
    fontSizeFactor = extractAttrDbl(element, QStringLiteral("font_size_factor"), RWindow::dfltFontSizeFactor);

    const QDomElement geometry = element.firstChildElement(QStringLiteral("Geometry"));
    xLength = extractAttrDbl(geometry, QStringLiteral("x_length_bb"), xLength);
    xOffset = extractAttrDbl(geometry, QStringLiteral("x_offset_bb"), xOffset);
    yLength = extractAttrDbl(geometry, QStringLiteral("y_length_bb"), yLength);
    yOffset = extractAttrDbl(geometry, QStringLiteral("y_offset_bb"), yOffset);
    xMin = extractAttrDbl(geometry, QStringLiteral("x_left"), -1e10);
    xMax = extractAttrDbl(geometry, QStringLiteral("x_right"), 1e10);
    yMin = extractAttrDbl(geometry, QStringLiteral("y_bottom"), -1e10);
    yMax = extractAttrDbl(geometry, QStringLiteral("y_top"), 1e10);
    xType = viewdoc::projectionType(extractAttrInt(geometry, QStringLiteral("x_projection"), RProjector::dfltProjection));
    yType = viewdoc::projectionType(extractAttrInt(geometry, QStringLiteral("y_projection"), RProjector::dfltProjection));

    const QDomElement colors = element.firstChildElement(QStringLiteral("ColorScale"));
    const QString palette
        = extractAttrStr(colors, QStringLiteral("palette_file_name"), RColorScale::dfltPaletteName);
    const double zMin = extractAttrDbl(colors, QStringLiteral("z_range_start"), RColorScale::dfltzRangeMin);
    const double zMax = extractAttrDbl(colors, QStringLiteral("z_range_end"), RColorScale::dfltZRangeMax);
    const bool automatic = extractAttrBool(colors, QStringLiteral("auto_adjust_non_linearity"), false);
    double nlLow = RColorScale::dfltNonLinearityMin;
    double nlHigh = RColorScale::dfltNonLinearityMax;
    // Stored non-linearity values count just for a scale that isn't automatic; otherwise the
    // defaults stay, even if the document has values.
    if (!automatic) {
        nlLow = extractAttrDbl(colors, QStringLiteral("non_linearity_start"), nlLow);
        nlHigh = extractAttrDbl(colors, QStringLiteral("non_linearity_end"), nlHigh);
    }
    // The assignment replaces the whole scale, so the automatic flag has to be set after it; set
    // before, it would be lost.
    colorScale = RColorScale(zMin, zMax, nlLow, nlHigh, viewdoc::palettePath(palette, mainWindow));
    colorScale.setAutoAdjustingNonLinearity(automatic);
}

void RViewDoc::extractWindowAxis(RWindow* window, const QDomElement& element)
{
    const QDomElement axis = element.firstChildElement(QStringLiteral("Axis"));
    // Without an Axis element the window keeps its axis properties. With one, three values are set
    // for each of the three axes, a missing attribute giving its default: an element with just
    // x_tic="10" sets the x tic to 10 and the other eight values to their defaults.
    if (!window || axis.isNull())
        return;
    static const char* const prefixes[3] = {"x", "y", "cb"};
    const bool mapWindow = ownedByMapWindow(element);
    for (int a = RProjector::X; a <= RProjector::Z; ++a) {
        const QString prefix = QLatin1String(prefixes[a]);
        const int dfltAlignment = a == RProjector::Z ? dfltColorBarAlignment(mapWindow) : RWindow::dfltAxisAlignment;
        window->setAxisPropertiesEx(static_cast<RProjector::AxisID>(a),
                                    extractAttrInt(axis, prefix + QStringLiteral("_align"), dfltAlignment),
                                    extractAttrDbl(axis, prefix + QStringLiteral("_tic"), RWindow::dfltAxisTic),
                                    extractAttrDbl(axis, prefix + QStringLiteral("_tic_long"), RWindow::dfltAxisTic));
    }
}

void RViewDoc::extractWindowTemplates(RView* view, RWindow* window, const QDomElement& element)
{
    if (!window || element.isNull())
        return;
    const QDomElement dotElement = element.firstChildElement(QStringLiteral("UnitDot"));
    // Template and shown object are separate: the values go into the template first and from there
    // to the object in the window's list, if there is one. An element is skipped when the window
    // has no such template.
    if (!dotElement.isNull() && window->unitDotTemplate) {
        RUnitDot* dot = window->unitDotTemplate.get();
        dot->x = extractAttrDbl(dotElement, QStringLiteral("x_coordinate"), 0);
        dot->y = extractAttrDbl(dotElement, QStringLiteral("y_coordinate"), 0);
        if (auto* shown = static_cast<RUnitDot*>(window->firstGObjPtr(otUnitDot))) {
            dot->savePropertiesTo(shown);
            shown->erase();
        }
    }
    const QDomElement arrowElement = element.firstChildElement(QStringLiteral("UnitArrow"));
    if (!arrowElement.isNull() && window->unitArrowTemplate) {
        RUnitArrow* arrow = window->unitArrowTemplate.get();
        readBoxFlags(arrowElement, view, window, arrow);
        const auto attr = [&arrowElement](const char* name, double dflt) {
            return extractAttrDbl(arrowElement, QLatin1String(name), dflt);
        };
        const auto attrInt = [&arrowElement](const char* name, int dflt) {
            return extractAttrInt(arrowElement, QLatin1String(name), dflt);
        };
        // The writer stores these attributes unconditionally, so the defaults matter just for
        // elements that lack some. They are fixed numbers and not the template's present values,
        // so the result doesn't depend on what the template held before.
        arrow->setProperties(attr("arrow_length", 1), attrInt("arrow_color", 0), attrInt("text_color", 0),
                             attr("font_size", -1), attrInt("background_color", 31), attrInt("frame_color", 0),
                             static_cast<LineWidth>(attrInt("frame_width", 0)));
        if (auto* shown = static_cast<RUnitArrow*>(window->firstGObjPtr(otUnitArrow))) {
            // The template has to be complete at this point, as the shown arrow gets its values
            // from it. The flags need a copy of their own, and erase() follows once the new values
            // are in.
            arrow->savePropertiesTo(shown);
            copyBoxFlags(arrow, shown);
            shown->erase();
        }
    }
    const QDomElement legendElement = element.firstChildElement(QStringLiteral("Legend"));
    if (!legendElement.isNull() && window->legendTemplate) {
        RLegend* legend = window->legendTemplate.get();
        // Same order as for the arrow: flags and position, then the properties, then the copy to
        // the shown legend. The position counts in the window that own_coordinates selects.
        readBoxFlags(legendElement, view, window, legend);
        const auto attrInt = [&legendElement](const char* name, int dflt) {
            return extractAttrInt(legendElement, QLatin1String(name), dflt);
        };
        legend->setProperties(extractAttrDbl(legendElement, QStringLiteral("font_size"), -1), attrInt("text_color", 0),
                              attrInt("background_color", 31), attrInt("frame_color", 0),
                              static_cast<LineWidth>(attrInt("frame_width", 0)));
        // Without a legend in the window's list the template alone holds the values read.
        if (auto* shown = static_cast<RLegend*>(window->firstGObjPtr(otLegend))) {
            legend->savePropertiesTo(shown);
            copyBoxFlags(legend, shown);
            shown->erase();
        }
    }
}
