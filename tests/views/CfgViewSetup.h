/*
 * Helpers for tests that load legacy view files. CfgView holds a view with a layout already in
 * place; its load() writes a fixture's bytes to a file and passes the path to the loader together
 * with that view, and snapshot() turns the view's state into text that can be compared.
 * layoutFixture() supplies a file with known layout values, and expectBB() checks the box a window
 * ended up with.
 */
#pragma once

#include "CfgFixture.h"
#include "TestFiles.h"
#include "ViewDocTestCollection.h"
#include "views/RView.h"
#include "views/RViewDoc.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using cfgfixture::Fixture;
using cfgfixture::Window;

// A view of the test collection "views" (3 data variables, 2 stations) laid out by a template
// first, so that a refused file has something to leave alone.
struct CfgView
{
    explicit CfgView(const char* spec = "$TwoPickWin$") : view(new RView(&window, &data.collection, spec)) { }
    QString write(const QByteArray& bytes, const QString& name = QStringLiteral("Old.cfg"))
    {
        const QString path = data.views(name);
        // A failed write is recorded without stopping the test: the path is returned all the same,
        // and the loader then meets whatever is there.
        EXPECT_TRUE(writeFile(path, bytes));
        return path;
    }
    bool load(const Fixture& f) { return RViewDoc::loadCfgFile(view.get(), write(f.bytes())); }
    QString snapshot() const { return view->toDomDocument().toString(); }

    // The collection and the window come before the view because its constructor takes their
    // addresses. Members are destroyed in reverse order, so the view goes first.
    viewdoctest::Collection data;
    viewdoctest::Window window;
    std::unique_ptr<RView> view;
};

// A file of every layout record: picks only for scopes -1 and 0, windows of all four scopes,
// contours, layers, non-default criteria.
Fixture layoutFixture(int version, bool bigEndian, int scope)
{
    Fixture f;
    f.version = version;
    f.bigEndian = bigEndian;
    f.scope = scope;
    // Matches the three data variables of the test collection.
    f.collectionVarCount = 3;
    f.picks = {{2, 3.7f}, {1, 8.0f}};
    f.layers[1] = {{"bathy1000m.cdt", {3, 1, 2, 5}}};
    f.layers[3] = {{"coast.cdt", {0, 0, 1, -1}}};

    Window station;
    station.x = 2;
    station.y = -1;
    f.windows[0] = {station};
    Window a;
    a.x = 1;
    a.y = -2;
    a.z = 3;
    a.contours = {{5, 1, 1, 2, 2, 3, 9}, {7, 2, 0, 1, 1, 0, 10}, {5, 6, 2, 3, 4, 5, 11}};
    Window b;
    b.x = 3;
    b.y = 1;
    b.bbXLength = 5;
    b.bbXOffset = 12;
    b.plotMode = 6;
    b.arrowX = 2;
    b.arrowY = 3;
    b.arrowColor = 9;
    b.arrowWidth = 3;
    b.arrowScale = 0.5f;
    b.manualLabels = 1;
    b.drawGrid = 0;
    f.windows[1] = {a, b};
    Window section;
    section.x = 0;
    section.y = 2;
    section.z = 0;
    f.windows[2] = {section};
    Window surface;
    surface.x = 0;
    surface.y = 1;
    surface.z = 2;
    f.windows[3] = {surface};

    f.cruise = "M*";
    f.dayTime[0] = 1;
    f.dayTime[1] = 2;
    f.dayTime[2] = 3;
    f.dayTime[3] = 4;
    f.qualityMask = 4;
    f.required = {2, 3};
    return f;
}

void expectBB(const RWindow* w, double xLength, double xOffset, double yLength, double yOffset, const QString& what)
{
    double a, b, c, d;
    w->geometryBB(a, b, c, d);
    EXPECT_DOUBLE_EQ(a, xLength) << what.toStdString();
    EXPECT_DOUBLE_EQ(b, xOffset) << what.toStdString();
    EXPECT_DOUBLE_EQ(c, yLength) << what.toStdString();
    EXPECT_DOUBLE_EQ(d, yOffset) << what.toStdString();
}

} // namespace
