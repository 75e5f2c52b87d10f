/*
 * Writes a window's graphics objects (annotations, symbols, paths, graphics files, symbol sets)
 * into a document's XML tree and builds them again from it. When storing, storeGraphicsObjects
 * makes one GObject element with the common flags per object, and storeKind adds the child for its
 * kind and any point lists. When reading, extractGraphicsObjects clears the window, decides whose
 * coordinates apply and calls the reader for the kind. A reader returns a new object or null, and
 * extractGraphicsObjects puts it in the window's list. Attribute names must agree between
 * storeKind and the readers, so both sides change together.
 */
#include "views/RViewDoc.h"

#include "util/host/RMainWindowServices.h"
#include "drawing/RWindow.h"
#include "gobjects/RAnnotation.h"
#include "gobjects/RGraphicsFile.h"
#include "gobjects/RPath.h"
#include "gobjects/RSymbol.h"
#include "gobjects/RSymbolSet.h"
#include "util/GeoHelpers.h"
#include "util/QEL.h"
#include "util/XmlHelpers.h"
#include "views/RView.h"
#include "views/RViewDocValues.h"

#include <QDir>
#include <QFileInfo>

#include <cmath>
#include <vector>

using viewdoc::flag;
using viewdoc::number;

namespace {

// Pixel positions are truncated to integers; beyond this none is meant.
constexpr double maxPixel = 1e9;

// Tells whether X values are longitudes that the readers have to adjust. A missing window or a
// window without a projector counts as not geographic.
bool isGeographic(const RWindow* window)
{
    return window && window->projector && window->projector->projectionType(RProjector::X) == RProjector::GeographicMap;
}

// Gate for the type numbers of a document. A type accepted here without a branch of its own in
// extractGraphicsObjects ends in readPath and is built as a path, so a new kind needs a change in
// both places.
bool isReadableType(int type)
{
    return type == otAnnotation || type == otSymbol || (type >= otLine && type <= 14) || type == otGraphicsFile
        || type == otSymbolSet;
}

// A projected pixel position back in the window's user coordinates.
void userFromPixel(const RWindow* window, double px, double py, double& x, double& y)
{
    // The pixel first gives projected coordinates, which unproject then converts in place. Without
    // a projector the projected values already are the user values.
    window->projectedFromPixel(px, py, x, y);
    if (window->projector)
        window->projector->unproject(x, y);
}

// "xValues" and "yValues" (or their pixel forms) of an object element, n points of which
// at least minCount; false when they cannot make the object.
bool readPoints(const QDomElement& element, RWindow* window, bool pixelsAllowed, int minCount, std::vector<double>& x,
                std::vector<double>& y)
{
    QDomElement xs = element.firstChildElement(QStringLiteral("xValues"));
    QDomElement ys = element.firstChildElement(QStringLiteral("yValues"));
    // The pixel lists are used only when there is no xValues element. An xValues element that is
    // present but empty makes the object fail instead of falling back, and a yValues element
    // without xValues is dropped in favour of pyValues.
    const bool pixels = xs.isNull() && pixelsAllowed;
    if (pixels) {
        xs = element.firstChildElement(QStringLiteral("pxValues"));
        ys = element.firstChildElement(QStringLiteral("pyValues"));
    }
    const QString xText = xs.text();
    const QString yText = ys.text();
    if (xText.isEmpty() || yText.isEmpty())
        return false;
    const QVector<double> xv = viewdoc::doubles(xText);
    const QVector<double> yv = viewdoc::doubles(yText);
    // A list with fewer Y than X values has no place for the rest of the points.
    if (xv.size() < minCount || yv.size() < xv.size())
        return false;
    // The number of X values decides the number of points, and surplus Y values are dropped. Three
    // X and five Y values give three points; three X and two Y values were already refused above.
    x.assign(xv.cbegin(), xv.cend());
    y.assign(yv.cbegin(), yv.cbegin() + xv.size());
    if (pixels) {
        // The same elements serve as input and output. This works because userFromPixel takes the
        // pixel by value, so writing x[i] cannot disturb the pixel that is still being converted.
        for (size_t i = 0; i < x.size(); ++i)
            userFromPixel(window, x[i], y[i], x[i], y[i]);
    }
    return true;
}

// A position that the element does not give is the centre of the window's user domain.
void readPosition(const QDomElement& element, RWindow* window, double& x, double& y)
{
    // The order matters: extractXyCoords leaves a coordinate at missDOUBLE when the element has
    // neither form of it, and completePosition is given that same marker to recognise what is left
    // to fill.
    RViewDoc::extractXyCoords(element, window, x, y);
    viewdoc::completePosition(window, QEL::missDOUBLE, x, y);
}

// The common attributes of a GObject element. The own flag only selects the window whose
// coordinates apply, while the other three go on to the object's constructor. The fields are
// filled by position in extractGraphicsObjects, and since they are all bool, a changed order would
// still compile.
struct Flags
{
    bool own;
    bool dragging;
    bool clipping;
    bool postData;
};

// Takes the Annotation child, not the GObject element. The position comes first, because a
// coordinate that was missing has to be completed before a longitude can be adjusted.
RGObject* readAnnotation(const QDomElement& e, RView* view, RWindow* target, bool adjustLon, const Flags& f)
{
    double x, y;
    readPosition(e, target, x, y);
    if (adjustLon)
        adjustLongitudePositive(&x, 1);
    // Binds the view's evaluateString so that the annotation can have its text evaluated. Without
    // a view the functor stays empty.
    const RAnnotationEx::TextFunctor evaluator
        = view ? RAnnotationEx::TextFunctor(view, &RView::evaluateString) : RAnnotationEx::TextFunctor();
    const auto attrInt = [&e](const char* name, int dflt) { return extractAttrInt(e, QLatin1String(name), dflt); };
    // The trailing flags go in as postData, clipping, dragging, the reverse of their order in
    // Flags. The same holds for the other constructors called by the readers.
    return new RAnnotationEx(
        target, extractAttrStr(e, QStringLiteral("text"), QString()), x, y, evaluator,
        extractAttrDbl(e, QStringLiteral("font_size"), -1), extractAttrDbl(e, QStringLiteral("angle"), 0),
        viewdoc::alignmentCode(attrInt("text_alignment", 0)), attrInt("text_color", 0), attrInt("background_color", -1),
        attrInt("frame_color", -1), static_cast<LineWidth>(attrInt("frame_width", -1)),
        static_cast<LineStyle>(attrInt("frame_type", 0)), atUser, f.postData, f.clipping, f.dragging);
}

// Works like readAnnotation on the Symbol child. The caller sets adjustLon only for an object in
// the window's own coordinates, since a position on the canvas is no longitude.
RGObject* readSymbol(const QDomElement& e, RWindow* target, bool adjustLon, const Flags& f)
{
    double x, y;
    readPosition(e, target, x, y);
    if (adjustLon)
        adjustLongitudePositive(&x, 1);
    const auto attrInt = [&e](const char* name, int dflt) { return extractAttrInt(e, QLatin1String(name), dflt); };
    return new RSymbol(target, x, y, static_cast<SymbolType>(attrInt("symbol_type", 0)),
                       extractAttrDbl(e, QStringLiteral("symbol_size"), 2), attrInt("fill_color", -1),
                       attrInt("border_color", 0), static_cast<LineWidth>(attrInt("border_width", 0)),
                       static_cast<LineStyle>(attrInt("border_style", 0)), f.postData, f.clipping, f.dragging);
}

// The style is in the Path child, but the point lists are children of the GObject element itself,
// which is why the whole element is passed in. The type is kept as read, because several type
// numbers share this class.
RGObject* readPath(const QDomElement& gObject, int type, RWindow* target, const Flags& f)
{
    const QDomElement e = gObject.firstChildElement(QStringLiteral("Path"));
    std::vector<double> x, y;
    // A path needs at least two points and may be given in pixels. With fewer, or with unusable
    // lists, no object is made and the caller skips it.
    if (!readPoints(gObject, target, true, 2, x, y))
        return nullptr;
    const auto attrInt = [&e](const char* name, int dflt) { return extractAttrInt(e, QLatin1String(name), dflt); };
    return new RPath(target, static_cast<RObjectType>(type), ptDefault, x.data(), y.data(), int(x.size()), -1,
                     extractAttrDbl(e, QStringLiteral("fill_color"), -1),
                     extractAttrDbl(e, QStringLiteral("line_color"), 0),
                     static_cast<LineWidth>(attrInt("line_width", 3)), static_cast<LineStyle>(attrInt("line_type", 0)),
                     extractAttrBool(e, QStringLiteral("smoothing"), false),
                     static_cast<RPathTerminalType>(attrInt("symbol_type_at_start", -1)),
                     extractAttrDbl(e, QStringLiteral("symbol_size_at_start"), 3),
                     static_cast<RPathTerminalType>(attrInt("symbol_type_at_end", -1)),
                     extractAttrDbl(e, QStringLiteral("symbol_size_at_end"), 3), f.postData, f.clipping, f.dragging);
}

// Returns null when the name is no local source or when the file turns out to be unusable. The
// window is the one being read, not the target chosen from own_coordinates.
RGObject* readGraphicsFile(const QDomElement& gObject, RView* view, RWindow* window, const Flags& f)
{
    const QDomElement e = gObject.firstChildElement(QStringLiteral("CdtFile"));
    const QString path = extractAttrStr(e, QStringLiteral("file_name"), QString());
    RGraphicsFile* file = nullptr;
    // Only plain local files are read: no virtual-file or network names.
    if (RGraphicsFile::isLocalSource(path)) {
        const auto attrInt = [&e](const char* name, int dflt) { return extractAttrInt(e, QLatin1String(name), dflt); };
        // The comparison ignores case and looks at the text after the last dot, so "Coast.v2.CDT"
        // counts as a CDT file. The result goes to the constructor and also decides whether the
        // file is probed below.
        const bool isCdt = QFileInfo(path).suffix().toLower() == QLatin1String("cdt");
        file = new RGraphicsFile(
            window, view ? view->progress : nullptr, path, isCdt, static_cast<SymbolType>(attrInt("symbol_type", -1)),
            extractAttrDbl(e, QStringLiteral("symbol_size"), 0), extractAttrDbl(e, QStringLiteral("fill_color"), -1),
            attrInt("border_color", 0), static_cast<LineWidth>(attrInt("border_width", -1)),
            static_cast<LineStyle>(attrInt("border_style", 0)), extractAttrDbl(e, QStringLiteral("line_color"), 0),
            static_cast<LineWidth>(attrInt("line_width", 1)), static_cast<LineStyle>(attrInt("line_style", 0)),
            f.postData, f.clipping, f.dragging);
        int count = 0;
        // A file that is not CDT must report success (0) and a count above zero to be kept. The
        // object exists only locally at this point, so it is deleted here. A CDT file is accepted
        // without this test.
        if (!isCdt && !(file->getRGFileInfo(nullptr, nullptr, &count) == 0 && count > 0)) {
            delete file;
            file = nullptr;
        }
    }
    // Success and failure are both logged, with 1 for a file that was kept and 0 otherwise. A name
    // refused by isLocalSource is logged too, so the user can see why an object is absent.
    if (view && view->mainWindow)
        view->mainWindow->appendLogRecord(file ? 1 : 0,
                                          QStringLiteral("Loading graphics file ") + QDir::toNativeSeparators(path));
    return file;
}

// Tests for a geographic window itself instead of taking adjustLon, because a symbol set is always
// read in the coordinates of the given window.
RGObject* readSymbolSet(const QDomElement& gObject, RWindow* window, const Flags& f)
{
    const QDomElement e = gObject.firstChildElement(QStringLiteral("SymbolSet"));
    std::vector<double> x, y;
    // One point is enough here, and the pixel lists are not considered, so a set without xValues
    // is not built.
    if (!readPoints(gObject, window, false, 1, x, y))
        return nullptr;
    if (isGeographic(window))
        adjustLongitudePositive(x.data(), int(x.size()));
    const auto attrInt = [&e](const char* name, int dflt) { return extractAttrInt(e, QLatin1String(name), dflt); };
    // Documents of earlier releases name the line style "line_type".
    const int lineStyle
        = e.hasAttribute(QStringLiteral("line_style")) ? attrInt("line_style", 0) : attrInt("line_type", 0);
    return new RSymbolSet(
        window, x.data(), y.data(), int(x.size()), static_cast<SymbolType>(attrInt("symbol_type", 0)),
        extractAttrDbl(e, QStringLiteral("symbol_size"), 2), attrInt("fill_color", -1), attrInt("border_color", 0),
        static_cast<LineWidth>(attrInt("border_width", 0)), static_cast<LineStyle>(attrInt("border_style", 0)),
        attrInt("line_color", -1), static_cast<LineWidth>(attrInt("line_width", -1)), static_cast<LineStyle>(lineStyle),
        extractAttrBool(e, QStringLiteral("add_to_legend"), false),
        extractAttrStr(e, QStringLiteral("legend_text"), QString()), f.postData, f.clipping, f.dragging);
}

// The symbol and border attributes that symbols, graphics files and symbol sets share.
void setSymbolAttributes(QDomElement& e, SymbolType type, double size, int borderColor, LineWidth borderWidth,
                         LineStyle borderStyle)
{
    // The fill colour is left to the callers because its form differs: graphics files write it
    // through number(), symbols and symbol sets as a plain attribute value.
    e.setAttribute(QStringLiteral("symbol_type"), int(type));
    e.setAttribute(QStringLiteral("symbol_size"), number(size));
    e.setAttribute(QStringLiteral("border_color"), borderColor);
    e.setAttribute(QStringLiteral("border_width"), int(borderWidth));
    e.setAttribute(QStringLiteral("border_style"), int(borderStyle));
}

// Adds the lists as children of the GObject element, where readPoints looks for them. They are
// written as user coordinates only; the pixel forms are accepted on reading but not produced here.
void appendPoints(QDomDocument& document, QDomElement& gObject, const std::vector<double>& x,
                  const std::vector<double>& y, const RWindow* window)
{
    appendDomTextChild(document, gObject, QStringLiteral("xValues"),
                       viewdoc::joined(x.data(), int(x.size()), viewdoc::xDigits(window)));
    appendDomTextChild(document, gObject, QStringLiteral("yValues"),
                       viewdoc::joined(y.data(), int(y.size()), viewdoc::yDigits(window)));
}

// The kind's child of one object, and its points.
void storeKind(QDomDocument& document, QDomElement& gObject, const RGObject* object)
{
    // objType decides the static_cast below, so it must agree with the real class of the object. A
    // type without a branch leaves the GObject element with only its common attributes.
    const int type = object->objType;
    if (type == otAnnotation) {
        const auto* a = static_cast<const RAnnotation*>(object);
        QDomElement e = document.createElement(QStringLiteral("Annotation"));
        // The digits come from the object's own window, which may be the canvas and not the window
        // whose list is being stored.
        e.setAttribute(QStringLiteral("x_coordinate"), number(a->x, viewdoc::xDigits(a->window)));
        e.setAttribute(QStringLiteral("y_coordinate"), number(a->y, viewdoc::yDigits(a->window)));
        e.setAttribute(QStringLiteral("font_size"), number(a->fontSize));
        e.setAttribute(QStringLiteral("angle"), number(a->orientation));
        e.setAttribute(QStringLiteral("text_alignment"), int(a->alignment.alignment()));
        e.setAttribute(QStringLiteral("text_color"), a->textColor);
        e.setAttribute(QStringLiteral("background_color"), a->backgroundColor);
        e.setAttribute(QStringLiteral("frame_color"), a->frameColor);
        e.setAttribute(QStringLiteral("frame_width"), int(a->frameWidth));
        e.setAttribute(QStringLiteral("frame_type"), int(a->frameStyle));
        e.setAttribute(QStringLiteral("text"), a->text);
        gObject.appendChild(e);
    } else if (type == otSymbol) {
        const auto* s = static_cast<const RSymbol*>(object);
        QDomElement e = document.createElement(QStringLiteral("Symbol"));
        setSymbolAttributes(e, s->symbolType, s->size, s->borderColor, s->borderWidth, s->borderStyle);
        e.setAttribute(QStringLiteral("fill_color"), s->fillColor);
        e.setAttribute(QStringLiteral("x_coordinate"), number(s->x, viewdoc::xDigits(s->window)));
        e.setAttribute(QStringLiteral("y_coordinate"), number(s->y, viewdoc::yDigits(s->window)));
        gObject.appendChild(e);
    } else if (type >= otLine && type <= 14) {
        const auto* p = static_cast<const RPath*>(object);
        QDomElement e = document.createElement(QStringLiteral("Path"));
        e.setAttribute(QStringLiteral("smoothing"), flag(p->smoothing));
        e.setAttribute(QStringLiteral("line_color"), number(p->lineColor));
        e.setAttribute(QStringLiteral("fill_color"), number(p->fillColor));
        e.setAttribute(QStringLiteral("line_width"), int(p->lineWidth));
        e.setAttribute(QStringLiteral("line_type"), int(p->lineStyle));
        // An end without a terminal symbol writes neither attribute, and readPath then takes its
        // defaults, type -1 and size 3. The same goes for the other end.
        if (p->startType != tmNone) {
            e.setAttribute(QStringLiteral("symbol_type_at_start"), int(p->startType));
            e.setAttribute(QStringLiteral("symbol_size_at_start"), number(p->startSize));
        }
        if (p->endType != tmNone) {
            e.setAttribute(QStringLiteral("symbol_type_at_end"), int(p->endType));
            e.setAttribute(QStringLiteral("symbol_size_at_end"), number(p->endSize));
        }
        gObject.appendChild(e);
        appendPoints(document, gObject, p->x, p->y, p->window);
    } else if (type == otGraphicsFile) {
        const auto* g = static_cast<const RGraphicsFile*>(object);
        QDomElement e = document.createElement(QStringLiteral("CdtFile"));
        e.setAttribute(QStringLiteral("file_name"), g->fileName);
        e.setAttribute(QStringLiteral("line_color"), number(g->lineColor));
        e.setAttribute(QStringLiteral("fill_color"), number(g->fillColor));
        e.setAttribute(QStringLiteral("line_width"), int(g->lineWidth));
        e.setAttribute(QStringLiteral("line_style"), int(g->lineStyle));
        setSymbolAttributes(e, g->symbolType, g->symbolSize, g->borderColor, g->borderWidth, g->borderStyle);
        gObject.appendChild(e);
    } else if (type == otSymbolSet) {
        const auto* s = static_cast<const RSymbolSet*>(object);
        QDomElement e = document.createElement(QStringLiteral("SymbolSet"));
        e.setAttribute(QStringLiteral("line_color"), s->lineColor);
        e.setAttribute(QStringLiteral("line_width"), int(s->lineWidth));
        e.setAttribute(QStringLiteral("line_style"), int(s->lineStyle));
        e.setAttribute(QStringLiteral("add_to_legend"), flag(s->addToLegends));
        setSymbolAttributes(e, s->symbolType, s->size, s->borderColor, s->borderWidth, s->borderStyle);
        e.setAttribute(QStringLiteral("fill_color"), s->fillColor);
        e.setAttribute(QStringLiteral("legend_text"), s->legendText);
        gObject.appendChild(e);
        appendPoints(document, gObject, s->x, s->y, s->window);
    }
}

} // namespace

// Appends a GraphicsObjects element to parent, in the order of the window's list, which
// extractGraphicsObjects keeps when it appends.
void RViewDoc::storeGraphicsObjects(RView* view, RWindow* window, QDomDocument& document, QDomElement& parent)
{
    if (!window)
        return;
    const RWindow* canvas = view ? view->window(-1, false) : nullptr;
    QDomElement list = document.createElement(QStringLiteral("GraphicsObjects"));
    // Qt lists share their data, so this const copy is cheap and lets the loop run without
    // detaching the window's list.
    const QList<RGObject*> objects = window->gObjList;
    for (const RGObject* object : objects) {
        // Templates leave no element at all. Automatic objects, in contrast, are written and
        // marked with is_automatic, and it is the reader that passes over them.
        if (object->isTemplate())
            continue;
        QDomElement e = document.createElement(QStringLiteral("GObject"));
        e.setAttribute(QStringLiteral("type"), int(object->objType));
        // False only for an object placed in the canvas window. Without a view there is no canvas
        // to compare with, so each object is marked as having its own coordinates.
        e.setAttribute(QStringLiteral("own_coordinates"), flag(!(canvas && object->window == canvas)));
        e.setAttribute(QStringLiteral("dragging"), flag(object->dragging));
        e.setAttribute(QStringLiteral("clipping"), flag(object->clipping));
        e.setAttribute(QStringLiteral("post_data"), flag(object->postData));
        e.setAttribute(QStringLiteral("is_automatic"), flag(object->automatic));
        storeKind(document, e, object);
        list.appendChild(e);
    }
    // An empty list is not written. On reading, its absence means that the objects already in the
    // window stay.
    if (list.hasChildNodes())
        parent.appendChild(list);
}

void RViewDoc::extractGraphicsObjects(RView* view, RWindow* window, const QDomElement& element)
{
    const QDomElement list = element.firstChildElement(QStringLiteral("GraphicsObjects"));
    if (!window || list.isNull())
        return;
    // Reached only when the document has a GraphicsObjects element, so an empty element still
    // clears while an absent one changes nothing. It has to precede the loop, or it would act on
    // the objects just read.
    window->deleteGObjects(-1);
    RWindow* canvas = view ? view->window(-1, false) : window;
    // Describes the window itself, not the canvas, hence the test together with f.own in the calls
    // below.
    const bool geographic = isGeographic(window);
    for (QDomElement e = list.firstChildElement(QStringLiteral("GObject")); !e.isNull();
         e = e.nextSiblingElement(QStringLiteral("GObject"))) {
        const int type = extractAttrInt(e, QStringLiteral("type"), 0);
        // Automatic objects are made again when the window is drawn.
        if (extractAttrBool(e, QStringLiteral("is_automatic"), false) || !isReadableType(type))
            continue;
        // The values follow the field order of Flags. An attribute that is absent counts as true,
        // so a bare element gives an object in the window's own coordinates.
        const Flags f {extractAttrBool(e, QStringLiteral("own_coordinates"), true),
                       extractAttrBool(e, QStringLiteral("dragging"), true),
                       extractAttrBool(e, QStringLiteral("clipping"), true),
                       extractAttrBool(e, QStringLiteral("post_data"), true)};
        RWindow* target = f.own ? window : canvas;
        RGObject* made = nullptr;
        if (type == otAnnotation)
            made = readAnnotation(e.firstChildElement(QStringLiteral("Annotation")), view, target, geographic && f.own,
                                  f);
        else if (type == otSymbol)
            made = readSymbol(e.firstChildElement(QStringLiteral("Symbol")), target, geographic && f.own, f);
        else if (type == otGraphicsFile)
            made = readGraphicsFile(e, view, window, f);
        else if (type == otSymbolSet)
            made = readSymbolSet(e, window, f);
        else
            made = readPath(e, type, target, f);
        // An object that could not be made is left out and the loop goes on. The object joins this
        // window's list even when its coordinates belong to the canvas, matching how
        // storeGraphicsObjects finds it.
        if (made)
            window->gObjList.append(made);
    }
}

// Gives the user position of an element, from its user coordinates or else from its pixel
// position. What neither supplies comes back as missDOUBLE, so callers must test for it or
// complete it as readPosition does.
void RViewDoc::extractXyCoords(const QDomElement& element, RWindow* window, double& x, double& y)
{
    x = extractAttrDbl(element, QStringLiteral("x_coordinate"), QEL::missDOUBLE);
    y = extractAttrDbl(element, QStringLiteral("y_coordinate"), QEL::missDOUBLE);
    // The X coordinate alone decides. If it is given, a missing Y stays missing; if it is absent,
    // a usable pixel position replaces both values, including a Y that was read.
    if (x != QEL::missDOUBLE || !window)
        return;
    const double px = extractAttrDbl(element, QStringLiteral("px_coordinate"), QEL::missDOUBLE);
    const double py = extractAttrDbl(element, QStringLiteral("py_coordinate"), QEL::missDOUBLE);
    // Without a pixel position the point stays missing rather than landing at a pixel far away.
    if (px == QEL::missDOUBLE || py == QEL::missDOUBLE || std::fabs(px) > maxPixel || std::fabs(py) > maxPixel)
        return;
    // The limit of 1e9 checked above fits a 32-bit int, whose maximum is 2147483647. The cast
    // drops the fraction, so 120.7 becomes pixel 120.
    userFromPixel(window, static_cast<int>(px), static_cast<int>(py), x, y);
}
