#include "views/RViewDoc.h"

#include "drawing/DrawingGeometry.h"
#include "drawing/RWindow.h"
#include "gobjects/RAnnotation.h"
#include "gobjects/RGraphicsFile.h"
#include "gobjects/RLegend.h"
#include "gobjects/RPath.h"
#include "gobjects/RSymbol.h"
#include "gobjects/RSymbolSet.h"
#include "gobjects/RUnitArrow.h"
#include "util/GeoHelpers.h"
#include "util/ByteCursor.h"
#include "views/RView.h"
#include "views/RViewCfgReader.h"
#include "views/RViewDocValues.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <initializer_list>
#include <vector>

namespace {

// A run of int32/float32 (width 4) or int16 (width 2) fields, from byte first to byte last.
struct SwapRegion
{
    int first;
    int last;
    int width;
};

// One stored block; its swap regions are turned when the file is in the other byte order.
template<int N>
bool readBlock(ByteCursor& file, bool swap, CfgRecord<N>& block, std::initializer_list<SwapRegion> regions)
{
    if (!file.readBytes(block.bytes.data(), N))
        return false;
    if (swap) {
        for (const SwapRegion& r : regions) {
            if (r.width == 4)
                cfgSwap32(block, r.first, r.last);
            else
                cfgSwap16(block, r.first, r.last);
        }
    }
    return true;
}

// The n X and then the n Y coordinates that follow a path or symbol-set block. A negative count
// or one whose arrays do not fit the bytes left is refused before anything is allocated.
bool readCoordinates(ByteCursor& file, int64_t n, std::vector<float>& x, std::vector<float>& y)
{
    if (n < 0 || n > file.remaining() / 8)
        return false;
    x.assign(size_t(n), 0.0f);
    y.assign(size_t(n), 0.0f);
    for (float& v : x)
        file.read(v);
    for (float& v : y)
        file.read(v);
    return file.ok();
}

bool isGeographic(const RWindow* window)
{
    return window && window->projector && window->projector->projectionType(RProjector::X) == RProjector::GeographicMap;
}

// A position's longitude brought into the range of the coordinate window's map.
double mapX(const RWindow* window, double x)
{
    if (!isGeographic(window))
        return x;
    double west, east, south, north;
    window->projector->domain(west, east, south, north);
    adjustLongitude(west, east, &x, 1, QEL::LonRelative);
    return x;
}

// Symbols are stored by number, from 1.
SymbolType symbolTypeOf(int32_t number)
{
    return SymbolType(number > INT32_MIN ? number - 1 : -1);
}

// A palette position scaled and truncated towards zero, kept within int.
int scaledColor(int32_t value, double factor)
{
    return int(std::max(double(INT_MIN), std::min(double(INT_MAX), factor * value)));
}

QString latin1(const QByteArray& text)
{
    return QString::fromLatin1(text);
}

// Where a record's object goes and its flags. The holding window takes it into its list, the
// coordinate window places it; without both the record makes nothing.
struct Placement
{
    RWindow* holder;
    RWindow* coords;
    bool postData;
    bool clipping;
    bool dragging;
    bool exists() const { return holder && coords; }
};

class ObjectReader
{
public:
    ObjectReader(RView* view, ByteCursor& file, int version, bool swap)
        : view(view), file(file), version(version), swap(swap)
    {
    }

    // The block of one record of the kind; false when the data ended inside it.
    bool read(int32_t kind)
    {
        switch (kind) {
        case otAnnotation:
            return annotation();
        case otSymbol:
            return symbol();
        case otLine:
        case otPolyline:
        case otPolygon:
            return path(kind);
        case otGraphicsFile:
            return graphicsFile();
        case otSymbolSet:
            return symbolSet();
        case otLegend:
            return legend();
        case otUnitArrow:
            return unitArrow();
        default:
            // Other kinds store nothing beyond their kind.
            return true;
        }
    }

private:
    RWindow* window(int32_t id) const { return view->window(id, true); }

    // The two window ids stand one after the other, as do the flags: drawn after the data and
    // fixed (int16 each), clipped (int32).
    template<int N> Placement placement(const CfgRecord<N>& r, int windowsAt, int flagsAt) const
    {
        return {window(r.i32(windowsAt)), window(r.i32(windowsAt + 4)), r.i16(flagsAt) != 0, r.i32(flagsAt + 4) != 0,
                r.i16(flagsAt + 2) == 0};
    }

    bool annotation()
    {
        CfgRecord<312> r;
        if (!readBlock(file, swap, r, {{0, 35, 4}, {36, 39, 2}, {40, 55, 4}}))
            return false;
        const Placement at = placement(r, 24, 36);
        // Only the user's own annotations are kept; titles are made by the windows.
        if (!at.exists() || r.i32(32) != atUser)
            return true;
        at.holder->gObjList.append(
            new RAnnotationEx(at.coords, latin1(r.text(56, 256)), mapX(at.coords, r.f32(44)), r.f32(48),
                              RAnnotationEx::TextFunctor(view, &RView::evaluateString), r.i32(0), r.f32(52),
                              viewdoc::alignmentCode(r.i32(4)), r.i32(8), r.i32(12), r.i32(16),
                              lineWidthFromQEL3(r.i32(20)), lsSolid, atUser, at.postData, at.clipping, at.dragging));
        return true;
    }

    bool symbol()
    {
        CfgRecord<48> r;
        if (!readBlock(file, swap, r, {{0, 27, 4}, {28, 31, 2}, {32, 47, 4}}))
            return false;
        const Placement at = placement(r, 16, 28);
        if (!at.exists())
            return true;
        at.holder->gObjList.append(new RSymbol(at.coords, mapX(at.coords, r.f32(36)), r.f32(40), symbolTypeOf(r.i32(0)),
                                               r.f32(44), r.i32(4), r.i32(8), lineWidthFromQEL3(r.i32(12)), lsSolid,
                                               at.postData, at.clipping, at.dragging));
        return true;
    }

    bool path(int32_t kind)
    {
        CfgRecord<64> r;
        if (!readBlock(file, swap, r, {{0, 15, 4}, {16, 19, 2}, {20, 31, 4}, {32, 35, 2}, {36, 43, 4}}))
            return false;
        const int n = r.i16(16);
        std::vector<float> x, y;
        // The coordinates are consumed even when the record is skipped.
        if (!readCoordinates(file, n, x, y))
            return false;
        const Placement at = placement(r, 20, 32);
        if (!at.exists())
            return true;
        const int strokeCount = version <= 27 ? n : r.i16(18);
        at.holder->gObjList.append(new RPath(at.coords, RObjectType(kind), ptDefault, x.data(), y.data(), n,
                                             strokeCount, r.i32(12), r.i32(0), lineWidthFromQEL3(r.i32(8)),
                                             LineStyle(r.i32(4)), r.i32(40) != 0, tmNone, 3, tmNone, 3, at.postData,
                                             at.clipping, at.dragging));
        return true;
    }

    bool graphicsFile()
    {
        CfgRecord<292> r;
        if (!readBlock(file, swap, r, {{0, 27, 4}, {28, 31, 2}, {32, 35, 4}}))
            return false;
        const Placement at = placement(r, 16, 28);
        if (!at.exists())
            return true;
        // Made whether or not the file is there; the object reads nothing but a plain local file.
        at.holder->gObjList.append(new RGraphicsFile(
            at.coords, view->progress, latin1(r.text(36, 256)), true, SymbolType(-1), 0, r.i32(12), 0, lwNone, lsSolid,
            r.i32(0), lineWidthFromQEL3(r.i32(8)), LineStyle(r.i32(4)), at.postData, at.clipping, at.dragging));
        return true;
    }

    bool symbolSet()
    {
        CfgRecord<336> r;
        if (!readBlock(file, swap, r, {{0, 47, 4}, {48, 51, 2}, {52, 67, 4}}))
            return false;
        // The symbol size lies outside the regions but is a float32 of the file's byte order too.
        if (swap)
            cfgSwap32(r, 72, 75);
        const int32_t n = r.i32(28);
        std::vector<float> x, y;
        if (!readCoordinates(file, n, x, y))
            return false;
        const Placement at = placement(r, 36, 48);
        if (!at.exists())
            return true;
        if (isGeographic(at.coords))
            adjustLongitudePositive(x.data(), n);
        // Files up to version 27 kept their symbol sets in place.
        const bool dragging = version > 27 && at.dragging;
        at.holder->gObjList.append(new RSymbolSet(at.coords, x.data(), y.data(), n, symbolTypeOf(r.i32(0)), r.f32(72),
                                                  r.i32(16), r.i32(20), lineWidthFromQEL3(r.i32(24)), lsSolid, r.i32(4),
                                                  lineWidthFromQEL3(r.i32(12)), LineStyle(r.i32(8)), r.i32(32) != 0,
                                                  latin1(r.text(76, 260)), at.postData, at.clipping, dragging));
        return true;
    }

    // The owner of a template record, or none when the record changes nothing.
    template<int N> RWindow* templateOwner(const CfgRecord<N>& r) const
    {
        RWindow* owner = window(r.i32(24));
        if (!owner || !window(r.i32(28)) || r.i32(32) != 0)
            return nullptr;
        return owner;
    }

    // The stored position is an offset from the user coordinates of the owner's plot origin.
    template<int N> static void placeTemplate(RBox* box, const RWindow* owner, const CfgRecord<N>& r, int xAt)
    {
        double x = owner->xMin, y = owner->yMin;
        if (owner->projector)
            owner->projector->unproject(x, y);
        box->x = x + r.f32(xAt);
        box->y = y + r.f32(xAt + 4);
    }

    bool legend()
    {
        CfgRecord<232> r;
        if (!readBlock(file, swap, r, {{0, 35, 4}, {36, 39, 2}, {200, 227, 4}}))
            return false;
        RWindow* owner = templateOwner(r);
        if (!owner || !owner->legendTemplate)
            return true;
        RLegend* t = owner->legendTemplate.get();
        t->setProperties(1.1 * r.i32(4), r.i32(8), r.i32(12), r.i32(16), lineWidthFromQEL3(r.i32(20)));
        placeTemplate(t, owner, r, 204);
        return true;
    }

    bool unitArrow()
    {
        CfgRecord<156> r;
        if (!readBlock(file, swap, r, {{0, 35, 4}, {36, 39, 2}, {124, 155, 4}}))
            return false;
        RWindow* owner = templateOwner(r);
        if (!owner || !owner->unitArrowTemplate)
            return true;
        RUnitArrow* t = owner->unitArrowTemplate.get();
        t->setProperties(1, scaledColor(r.i32(0), 1.1), r.i32(4), r.i32(4), r.i32(12), r.i32(16),
                         lineWidthFromQEL3(r.i32(20)));
        placeTemplate(t, owner, r, 128);
        return true;
    }

    RView* view;
    ByteCursor& file;
    int version;
    bool swap;
};

} // namespace

int RViewDoc::cfgReadAnnotations(RView* view, ByteCursor& file, bool& swap)
{
    RWindow* canvas = view ? view->window(-1, true) : nullptr;
    if (!canvas)
        return 0;
    canvas->deleteGObjects(-1);
    file.setSwapped(swap);
    int32_t count = 0;
    file.read(count);
    int made = 0;
    for (int32_t k = 0; k < count; ++k) {
        CfgRecord<332> r;
        if (!readBlock(file, swap, r, {{0, 35, 4}}))
            break;
        canvas->gObjList.append(new RAnnotationEx(canvas, QString::fromLatin1(r.text(36, 296)), r.f32(24), r.f32(28),
                                                  RAnnotationEx::TextFunctor(view, &RView::evaluateString), r.i32(8),
                                                  r.f32(32), viewdoc::alignmentCode(r.i32(12)), r.i32(4), -1, -1,
                                                  lwNone, lsSolid, atUser, true, false, true));
        ++made;
    }
    return made;
}

int RViewDoc::cfgReadGObjects(RView* view, ByteCursor& file, int version, bool& swap)
{
    if (!view)
        return 0;
    file.setSwapped(swap);
    int32_t count = 0;
    if (!file.read(count))
        return 1;
    ObjectReader reader(view, file, version, swap);
    for (int32_t k = 0; k < count; ++k) {
        int32_t kind = 0;
        if (!file.read(kind) || !reader.read(kind))
            return 1;
    }
    return 0;
}
