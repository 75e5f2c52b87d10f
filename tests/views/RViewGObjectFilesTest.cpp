/*
 * Tests how an RView brings graphics objects into a data window from GOB files, shapefiles and
 * contour files. Most tests write a small file into a temporary directory, import it into window 1
 * and compare the object list, the undo memos and the dialogs or message boxes recorded by the
 * scripted main window. The import puts each object it reads at the front of the list, so list
 * order is the reverse of file order, and expected values and indices depend on that. Several
 * tests run a table of cases against one shared view, so they clear the object list or the
 * recorded answers between cases. The last two tests also go through the graphics-file dialog,
 * which ImportWindow answers.
 */
#include "views/RView.h"

#include "ScriptedWindow.h"
#include "TestFiles.h"
#include "datawindows/RDataWindow.h"
#include "dialogs/views/DlgGOCdtfile.h"
#include "drawing/RWindow.h"
#include "gobjects/GObjectRecord.h"
#include "gobjects/OgrFiles.h"
#include "gobjects/RAnnotation.h"
#include "gobjects/RGobFile.h"
#include "gobjects/RGraphicsFile.h"
#include "gobjects/RLegend.h"
#include "gobjects/RPath.h"
#include "gobjects/RSymbol.h"
#include "gobjects/RSymbolSet.h"
#include "util/AppStatus.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

// Answers the graphics-file dialog: records what it showed and, when accepting, sets new values.
class ImportWindow : public ScriptedWindow
{
public:
    // Reads the dialog's widgets before touching them, so shown holds what the dialog offered and
    // not the values set here. The return value is the answer: false rejects the dialog.
    bool answerDialog(RScriptedDialog& dialog) override
    {
        // Recorded before the type check, so an unexpected dialog also turns up in the list that
        // the tests compare.
        asked << dialog.dialogName();
        auto* d = dynamic_cast<DlgGOCdtfile*>(&dialog);
        if (!d)
            return false;
        // The names are the object names of the dialog's child widgets. findChild returns null for
        // a name it does not find, so renaming a widget means changing it here too.
        const auto box = [d](const char* name) { return d->findChild<QComboBox*>(QLatin1String(name)); };
        const auto checked
            = [d](const char* name) { return int(d->findChild<QCheckBox*>(QLatin1String(name))->isChecked()); };
        // The line-width box has one entry ahead of width 0, so the width is the index less 1:
        // index 4 is reported as width 3.
        shown = QStringLiteral("width %1 style %2 line %3 fill %4 clip %5 pre %6")
                    .arg(box("lineWidthCB")->currentIndex() - 1)
                    .arg(box("lineStyleCB")->currentIndex())
                    .arg(box("lineColorCB")->currentText())
                    .arg(box("fillColorCB")->currentText())
                    .arg(checked("clipCheck"))
                    .arg(checked("preDataPlotCheck"));
        // The new values must be in the boxes before OK is clicked. Only line colour and line
        // width change; the other settings stay as offered, so a test can tell edited values from
        // untouched ones.
        if (accept) {
            box("lineColorCB")->setCurrentText("5");
            // The reverse of the offset used for shown: width w sits at index w + 1.
            box("lineWidthCB")->setCurrentIndex(lwThick + 1);
            clickButton(*d, "okButton");
        }
        return accept;
    }
    bool accept = true;
    QString shown;
};

// A view with one data window over 0..10 x 100..200 as window 1; steps are recorded.
class RViewGObjectFilesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // setAppStatus returns the status it replaces. The instance is shared by the whole
        // process, so TearDown puts that value back for the tests that follow.
        statusBefore = AppStatus::instance()->setAppStatus(AppStatus::Ready);
        view = std::make_unique<RView>(&mw, nullptr);
        // The ranges matter to later checks: a position that could not be read falls back to the
        // centre, x = (0 + 10) / 2 = 5 and y = (100 + 200) / 2 = 150.
        data = new RDataWindow(view.get(), nullptr, nullptr, 0, 10, 12, 3, 100, 200, 9, 2,
                               static_cast<QPaintDevice*>(nullptr));
        // Index 0 here is the window that the import calls address as number 1.
        view->setDataWin(data, 0);
    }
    void TearDown() override { AppStatus::instance()->setAppStatus(statusBefore); }

    // Writes a GOB file with a header for the given version and returns its path. The version is
    // padded to two digits, so 4 gives "%GOB1.04 graphics objects" followed by an empty line.
    QString gob(const QString& name, int version, const QByteArray& body)
    {
        const QString path = dir.filePath(name);
        writeFile(path,
                  QByteArray("%GOB1.") + QByteArray::number(version).rightJustified(2, '0') + " graphics objects\n\n"
                      + body);
        return path;
    }
    // The records the window's objects write, in file order (the list's last object first).
    QByteArray records(RWindow* w) const
    {
        // Walking the list backwards undoes the front insertion of the import, so the result can
        // be compared byte for byte with the body that was read.
        QByteArray all;
        for (int i = w->gObjList.size() - 1; i >= 0; --i)
            if (!w->gObjList.at(i)->isTemplate())
                all += recordOf(*w->gObjList.at(i), w);
        return all;
    }
    // The kinds in list order, legends as "L".
    QString kinds(RWindow* w) const
    {
        // The numbers are RObjectType values. In these tests 1 is an annotation, 5 a single
        // symbol, 11 a polyline, 12 a polygon, 15 a graphics file and 30 a symbol set.
        QStringList k;
        for (const RGObject* o : w->gObjList)
            k << (o->objType == otLegend ? QStringLiteral("L") : QString::number(o->objType));
        return k.join(' ');
    }

    // Members are destroyed in reverse order of declaration: the view goes before the main window
    // it was built with, and the temporary directory is removed after both. Keep this order when
    // adding members.
    AppStatus::ID statusBefore;
    QTemporaryDir dir;
    ImportWindow mw;
    std::unique_ptr<RView> view;
    RDataWindow* data = nullptr;
};

// The sample records hold their keys in the order and number format in which the objects write
// them, because the round-trip test compares bytes. The text is UTF-8 with characters from two
// scripts, so a reader using Latin-1 would fail.
const QByteArray annotation = ":ANNOTATION\nText=Station \xc3\x9c\xce\xa9\ncoordinates=1\nclip=0\niOrder=1\nisFixed=0\n"
                              "x=2.5\ny=150\nptSize=12\nOrientation=30\ntextAlign=4\ntextColor=3\nbckgrdColor=-1\n"
                              "frameColor=2\nframeWidth=1\n";
// A closed outline: the fifth point repeats the first, and both counts include it.
const QByteArray polygon
    = ":POLYGON\ncoordinates=1\nclip=1\niOrder=0\nisFixed=1\ndoSmooth=0\nLineColor=2.5\nLineType=1\n"
      "LineWidth=4\nFillColor=7\nSymbolTypeAtStart=-1\nSymbolSizeAtStart=1\nSymbolTypeAtEnd=-1\n"
      "SymbolSizeAtEnd=1\nnPts=5\nnStrokePts=5\n1 110\n2 120\n3 110\n2 105\n1 110\n";
// addToLegends=1 is what makes the import create a legend when the window has none.
const QByteArray symbolSet = ":SYMBOLSET\nText=Cast 1\ncoordinates=1\nclip=1\niOrder=1\nisFixed=1\naddToLegends=1\n"
                             "symbolNo=4\nsymbolSize=2.5\nLineColor=6\nLineType=0\nLineWidth=2\nFillColor=8\n"
                             "BorderColor=0\nBorderWidth=1\nnPts=3\n1 101\n2 102\n3 103\n";

} // namespace

TEST_F(RViewGObjectFilesTest, ThreeRecordsAddThreeObjectsAndALegend)
{
    // The result counts the records turned into objects. The legend is a fourth entry in the list
    // but is not part of the 3.
    EXPECT_EQ(view->importGObjectsFromGobFile(gob("three.gob", 4, annotation + polygon + symbolSet), 1), 3);
    // The objects read lie on top, the last record first; the new legend behind them.
    EXPECT_EQ(kinds(data), "30 12 1 L");
    // Index 1 is the polygon in "30 12 1 L". Its closing point is kept, hence 5 and not 4.
    EXPECT_EQ(static_cast<const RPath*>(data->gObjList.at(1))->x.size(), 5u);
    // The three objects and the legend together form one undo step.
    EXPECT_EQ(view->undoMemos(), QStringList {"Add Graphics Objects from GOB File"});
    // A second file keeps the legend and adds in front of what is there.
    EXPECT_EQ(view->importGObjectsFromGobFile(gob("one.gob", 4, annotation), 1), 1);
    // An annotation does not ask for a legend, so the list grows by exactly one entry at the
    // front.
    EXPECT_EQ(kinds(data), "1 30 12 1 L");
    // A legend already there stays where it is.
    EXPECT_EQ(view->importGObjectsFromGobFile(gob("set.gob", 4, symbolSet), 1), 1);
    // This set asks for a legend, yet there is still a single L, so the existing one is reused.
    EXPECT_EQ(kinds(data), "30 1 30 12 1 L");
}

// Imports one record of each kind, with graphics files in both their forms, and checks that
// writing the objects gives back the same bytes. The member checks after that catch a value that
// is read wrongly but written back the same way.
TEST_F(RViewGObjectFilesTest, RecordsBecomeObjectsThatWriteThemAgain)
{
    const QString shp = dir.filePath("points.shp");
    ASSERT_TRUE(ogrfiles::writeLayer(shp, wkbPoint, {{ogrfiles::fromWkt("POINT (3 40)"), ""}}));
    const QString cdt = dir.filePath("coast.cdt");
    writeFile(cdt, "2\n0 0\n1 1\n");
    // The shapefile record carries symbol and border keys while the contour record ends at
    // FillColor. The files are created first because a record naming a missing file makes no
    // object.
    const QByteArray others
        = ":POLYLINE\ncoordinates=0\nclip=1\niOrder=1\nisFixed=0\ndoSmooth=1\nLineColor=3\nLineType=2\nLineWidth=5\n"
          "FillColor=-1\nSymbolTypeAtStart=0\nSymbolSizeAtStart=4\nSymbolTypeAtEnd=3\nSymbolSizeAtEnd=2\nnPts=4\n"
          "nStrokePts=-1\n1 2\n3 4\n5 3\n7 8\n"
          ":SINGLESYMBOL\ncoordinates=1\nclip=1\niOrder=1\nisFixed=0\nx=4\ny=160\nsymbolNo=2\nsymbolSize=3\n"
          "FillColor=5\nBorderColor=1\nBorderWidth=2\n"
          ":CDT-FILE\nFile="
        + shp.toUtf8()
        + "\ncoordinates=1\nclip=1\niOrder=1\nisFixed=1\nLineColor=4\nLineType=1\nLineWidth=3\nFillColor=-1\n"
          "symbolNo=3\nsymbolSize=1.5\nBorderColor=2\nBorderWidth=0\n"
          ":CDT-FILE\nFile="
        + cdt.toUtf8()
        + "\ncoordinates=1\nclip=0\niOrder=0\nisFixed=1\nLineColor=9\nLineType=0\nLineWidth=1\nFillColor=3\n";
    const QByteArray body = annotation + polygon + symbolSet + others;

    // Three sample records plus the four in others make 7; the legend is again left out of the
    // count.
    EXPECT_EQ(view->importGObjectsFromGobFile(gob("all.gob", 4, body), 1), 7);
    // The last record on top, with a legend behind all for the symbol set.
    EXPECT_EQ(kinds(data), "15 15 5 11 30 12 1 L");
    // The list also holds the legend, but no legend record is expected in the output.
    EXPECT_EQ(records(data), body);
    EXPECT_EQ(view->undoMemos(), QStringList {"Add Graphics Objects from GOB File"});
    EXPECT_TRUE(view->modified);

    // Indices follow the kinds above: 0 contour file, 1 shapefile, 2 symbol, 3 polyline, 4 symbol
    // set, 5 polygon, 6 annotation, 7 legend.
    const auto* legend = static_cast<const RLegend*>(data->gObjList.at(7));
    // An assertion, since first() on an empty list is not allowed.
    ASSERT_EQ(legend->symbolSets.size(), 1);
    EXPECT_EQ(legend->symbolSets.first(), data->gObjList.at(4));
    // Page coordinates belong to the canvas, in the data window's list.
    EXPECT_EQ(data->gObjList.at(3)->window, view->window(-1, false));
    // The symbol has coordinates=1 and so belongs to the data window, unlike the polyline with
    // coordinates=0.
    EXPECT_EQ(data->gObjList.at(2)->window, data);
    // symbolNo=2 in the record maps to the square; symbolNo=3 of the shapefile record maps to the
    // triangle checked below.
    EXPECT_EQ(static_cast<const RSymbol*>(data->gObjList.at(2))->symbolType, stSquare);
    const auto* text = static_cast<const RAnnotationEx*>(data->gObjList.at(6));
    EXPECT_EQ(text->text, QString::fromUtf8("Station \xc3\x9c\xce\xa9"));
    EXPECT_EQ(text->annotationType, atUser);
    EXPECT_FALSE(text->clipping);
    // isFixed is stored inverted: isFixed=0 means the object may be dragged.
    EXPECT_TRUE(text->dragging);
    const auto* file = static_cast<const RGraphicsFile*>(data->gObjList.at(1));
    EXPECT_FALSE(file->isCdt);
    EXPECT_EQ(file->symbolType, stTriangle);
    EXPECT_TRUE(static_cast<const RGraphicsFile*>(data->gObjList.at(0))->isCdt);
}

// Bodies in the version 2 and 3 forms must be written back in the current form. With no
// coordinates key the objects are placed in data coordinates, and paths without terminal symbols
// get type -1 and size 1 at both ends.
TEST_F(RViewGObjectFilesTest, OlderVersionsReadTheirOwnForm)
{
    struct
    {
        const char* what;
        // Goes into the header through gob() and decides how the body is read. Width codes are
        // converted for version 2, where 4 becomes 5, 5 becomes 7 and -1 stays -1, but a version 3
        // width of 4 remains 4.
        int version;
        QByteArray body;
        // The records the objects write (always the current form).
        QByteArray written;
    } cases[] = {
        {"version 2 has no coordinates and old width codes", 2,
         ":ANNOTATION\nText=a\nclip=1\niOrder=1\nisFixed=0\nx=1\ny=110\nptSize=10\nOrientation=0\ntextAlign=0\n"
         "textColor=0\nbckgrdColor=-1\nframeColor=1\nframeWidth=4\n"
         ":POLYLINE\nclip=1\niOrder=1\nisFixed=0\ndoSmooth=0\nLineColor=0\nLineType=0\nLineWidth=5\nFillColor=-1\n"
         "nPts=2\nnStrokePts=2\n1 110\n2 120\n"
         ":SINGLESYMBOL\nclip=1\niOrder=1\nisFixed=0\nx=1\ny=110\nsymbolNo=1\nsymbolSize=2\nFillColor=0\n"
         "BorderColor=0\nBorderWidth=-1\n",
         ":ANNOTATION\nText=a\ncoordinates=1\nclip=1\niOrder=1\nisFixed=0\nx=1\ny=110\nptSize=10\nOrientation=0\n"
         "textAlign=0\ntextColor=0\nbckgrdColor=-1\nframeColor=1\nframeWidth=5\n"
         ":POLYLINE\ncoordinates=1\nclip=1\niOrder=1\nisFixed=0\ndoSmooth=0\nLineColor=0\nLineType=0\nLineWidth=7\n"
         "FillColor=-1\nSymbolTypeAtStart=-1\nSymbolSizeAtStart=1\nSymbolTypeAtEnd=-1\nSymbolSizeAtEnd=1\nnPts=2\n"
         "nStrokePts=2\n1 110\n2 120\n"
         ":SINGLESYMBOL\ncoordinates=1\nclip=1\niOrder=1\nisFixed=0\nx=1\ny=110\nsymbolNo=1\nsymbolSize=2\n"
         "FillColor=0\nBorderColor=0\nBorderWidth=-1\n"},
        {"version 3 paths have no terminal symbols", 3,
         ":POLYLINE\ncoordinates=0\nclip=1\niOrder=1\nisFixed=0\ndoSmooth=0\nLineColor=1\nLineType=0\nLineWidth=4\n"
         "FillColor=-1\nnPts=2\nnStrokePts=2\n1 2\n3 4\n",
         ":POLYLINE\ncoordinates=0\nclip=1\niOrder=1\nisFixed=0\ndoSmooth=0\nLineColor=1\nLineType=0\nLineWidth=4\n"
         "FillColor=-1\nSymbolTypeAtStart=-1\nSymbolSizeAtStart=1\nSymbolTypeAtEnd=-1\nSymbolSizeAtEnd=1\nnPts=2\n"
         "nStrokePts=2\n1 2\n3 4\n"},
    };
    for (const auto& c : cases) {
        // An import adds to what the window holds, so records() would otherwise include the
        // objects of the previous case.
        data->deleteGObjects(-1);
        view->importGObjectsFromGobFile(gob("old.gob", c.version, c.body), 1);
        EXPECT_EQ(records(data), c.written) << c.what;
    }
}

// A refused file must leave no trace: result 0, no objects and no undo step. The message appears
// only in interactive runs.
TEST_F(RViewGObjectFilesTest, UnsupportedFilesShowTheirMessageAndAddNothing)
{
    struct
    {
        const char* what;
        QByteArray content;
        bool batch;
        QStringList boxes;
    } cases[] = {
        {"version 5",
         "%GOB1.05 graphics objects\n\n" + annotation,
         false,
         {"Importing from GOB file...: Unsupported GOB version! (2)"}},
        {"no header",
         "graphics objects\n\n" + annotation,
         false,
         {"Importing from GOB file...: Unsupported GOB version! (2)"}},
        {"an empty file", "", false, {"Importing from GOB file...: Unsupported GOB version! (2)"}},
        {"batch runs show nothing", "%GOB1.05 graphics objects\n\n" + annotation, true, {}},
    };
    for (const auto& c : cases) {
        // The main window is shared by the cases, so boxes from an earlier case would otherwise be
        // compared again.
        mw.boxes.clear();
        mw.batch = c.batch;
        const QString path = dir.filePath("bad.gob");
        writeFile(path, c.content);
        EXPECT_EQ(view->importGObjectsFromGobFile(path, 1), 0) << c.what;
        EXPECT_EQ(mw.boxes, c.boxes) << c.what;
    }
    // The batch flag is still set from the last case, and only the result is checked for the
    // missing file.
    EXPECT_EQ(view->importGObjectsFromGobFile(dir.filePath("missing.gob"), 1), 0);
    // Checked once after the loop, which is enough because nothing clears the list or the history
    // in between.
    EXPECT_TRUE(data->gObjList.isEmpty());
    EXPECT_TRUE(view->undoMemos().isEmpty());
}

TEST_F(RViewGObjectFilesTest, GraphicsFileRecordsReadSymbolKeysOnlyForOutsideSources)
{
    const QString shp = dir.filePath("points.shp");
    ASSERT_TRUE(ogrfiles::writeLayer(shp, wkbPoint, {{ogrfiles::fromWkt("POINT (3 40)"), ""}}));
    const QString cdt = dir.filePath("coast.CDT");
    writeFile(cdt, "2\n0 0\n1 1\n");
    // Starts with a line feed to end the File= line, so a path can be joined directly in front of
    // it.
    const QByteArray keys = "\ncoordinates=1\nclip=1\niOrder=1\nisFixed=1\nLineColor=4\nLineType=1\nLineWidth=3\n"
                            "FillColor=2\n";
    const QByteArray symbolKeys = "symbolNo=3\nsymbolSize=1.5\nBorderColor=2\nBorderWidth=0\n";
    struct
    {
        const char* what;
        // Where a body goes on with an annotation, that record tests that looking for the optional
        // symbol keys does not swallow the header of the next record.
        QByteArray body;
        // Symbol type, size, border colour and width of the first object read.
        const char* symbol;
        // Front first, so "1 15" means the annotation read second lies before the graphics file.
        // An empty string means nothing was made.
        QString kinds;
    } cases[] = {
        {"a shapefile with its symbol keys", ":CDT-FILE\nFile=" + shp.toUtf8() + keys + symbolKeys, "3 1.5 2 0", "15"},
        {"a shapefile without them takes their defaults and the next record stays",
         ":CDT-FILE\nFile=" + shp.toUtf8() + keys + annotation, "-1 0 -1 -1", "1 15"},
        {"a contour file reads none, the next record stays", ":CDT-FILE\nFile=" + cdt.toUtf8() + keys + annotation,
         "-1 0 -1 -1", "1 15"},
        {"a missing file makes nothing", ":CDT-FILE\nFile=" + dir.filePath("gone.shp").toUtf8() + keys + symbolKeys,
         nullptr, ""},
        {"a virtual-file name makes nothing", ":CDT-FILE\nFile=/vsimem/points.shp" + keys + symbolKeys, nullptr, ""},
        {"a network name makes nothing", ":CDT-FILE\nFile=/vsicurl/http://example.org/a.shp" + keys, nullptr, ""},
    };
    for (const auto& c : cases) {
        data->deleteGObjects(-1);
        view->importGObjectsFromGobFile(gob("cdt.gob", 4, c.body), 1);
        EXPECT_EQ(kinds(data), c.kinds) << c.what;
        // A null symbol marks the cases that make no object; going on would call last() on an
        // empty list.
        if (!c.symbol)
            continue;
        // The first object read has been pushed to the end by the later ones, and no legend stands
        // behind it since these records ask for none.
        const auto* file = static_cast<const RGraphicsFile*>(data->gObjList.last());
        EXPECT_EQ(QStringLiteral("%1 %2 %3 %4")
                      .arg(file->symbolType)
                      .arg(file->symbolSize)
                      .arg(file->borderColor)
                      .arg(file->borderWidth),
                  c.symbol)
            << c.what;
        // The line and fill keys are common to both kinds of source, so they must be read whether
        // or not symbol keys follow.
        EXPECT_EQ(QStringLiteral("%1 %2 %3 %4")
                      .arg(file->lineColor)
                      .arg(file->lineStyle)
                      .arg(file->lineWidth)
                      .arg(file->fillColor),
                  "4 1 3 2")
            << c.what;
        EXPECT_FALSE(file->dragging) << c.what;
    }
}

// The text function stays unevaluated in the stored text and is replaced only for display, so the
// object keeps "=date()" and does not freeze the day of the import.
TEST_F(RViewGObjectFilesTest, AnnotationsShowTheTextFunctions)
{
    view->importGObjectsFromGobFile(
        gob("date.gob", 4,
            ":ANNOTATION\nText=made =date()\ncoordinates=1\nclip=1\niOrder=1\nisFixed=0\nx=1\ny=110\nptSize=10\n"),
        1);
    ASSERT_EQ(data->gObjList.size(), 1);
    const auto* text = static_cast<const RAnnotationEx*>(data->gObjList.first());
    EXPECT_EQ(text->text, "made =date()");
    // The expected date comes from the main window's own clock, which avoids a fixed date in the
    // test.
    EXPECT_EQ(text->displayedText(), "made " + mw.currentDateTime().date().toString("yyyy-MM-dd"));
}

// Feeds truncated, disordered and binary content to the reader. Values read before the damage are
// kept, later ones take defaults, a path without its full set of points is dropped, and reading
// goes on with the next record.
TEST_F(RViewGObjectFilesTest, DamagedFilesReadWithoutHarm)
{
    const QByteArray longText(10000, 'w');
    const QByteArray symbol = ":SINGLESYMBOL\ncoordinates=1\nclip=1\niOrder=1\nisFixed=0\nx=4\ny=160\nsymbolNo=2\n"
                              "symbolSize=3\nFillColor=5\nBorderColor=1\nBorderWidth=2\n";
    // Stops just before nPts, so each case can add its own counts and points, or none at all.
    const QByteArray pathHead = ":POLYLINE\ncoordinates=1\nclip=1\niOrder=1\nisFixed=0\ndoSmooth=0\nLineColor=1\n"
                                "LineType=0\nLineWidth=4\nFillColor=-1\nSymbolTypeAtStart=-1\nSymbolSizeAtStart=1\n"
                                "SymbolTypeAtEnd=-1\nSymbolSizeAtEnd=1\n";
    // Three full records whose line ends are all carriage returns, to show that counts and points
    // are still split correctly.
    QByteArray crOnly = annotation + polygon + symbolSet;
    crOnly.replace('\n', '\r');
    // Cases with a valid symbol after the damage expect "5": the damaged record is gone but the
    // symbol is still found. The binary case passes its length of 19 explicitly, because the
    // string contains zero bytes that would otherwise end it.
    struct
    {
        const char* what;
        QByteArray content;
        // The kinds made, in list order, legends left out.
        QString kinds;
        // A check of the object at list index 0.
        std::function<bool(const RGObject*)> front;
    } cases[] = {
        {"a record cut short still makes its object", ":ANNOTATION\nText=cut\ncoordinates=1\nclip=0\n", "1",
         [](const RGObject* o) {
             const auto* a = static_cast<const RAnnotation*>(o);
             // Values not read take the defaults; the position is the window's centre.
             return a->text == "cut" && !a->clipping && a->x == 5 && a->y == 150 && a->textColor == 0
                 && a->backgroundColor == -1 && a->frameWidth == lwNone && a->postData && a->dragging;
         }},
        {"a path cut within its points makes none", pathHead + "nPts=3\nnStrokePts=3\n1 2\n3 4\n", "", nullptr},
        {"a path cut before its count makes none", pathHead, "", nullptr},
        {"a one-point path makes none, a one-point symbol set is made",
         pathHead + "nPts=1\nnStrokePts=1\n1 2\n"
             + ":SYMBOLSET\nText=s\ncoordinates=1\nclip=1\niOrder=1\nisFixed=1\naddToLegends=0\nsymbolNo=1\n"
               "symbolSize=2\nLineColor=0\nLineType=0\nLineWidth=0\nFillColor=0\nBorderColor=0\nBorderWidth=0\n"
               "nPts=1\n3 4\n",
         "30", nullptr},
        {"a huge count makes no path and no big array", pathHead + "nPts=2147483647\nnStrokePts=2\n1 2\n3 4\n" + symbol,
         "5", nullptr},
        {"a negative count makes no path", pathHead + "nPts=-5\nnStrokePts=2\n1 2\n3 4\n" + symbol, "5", nullptr},
        {"a negative symbol-set count makes no set",
         ":SYMBOLSET\nText=s\ncoordinates=1\nclip=1\niOrder=1\nisFixed=1\naddToLegends=1\nsymbolNo=1\n"
         "symbolSize=2\nLineColor=0\nLineType=0\nLineWidth=0\nFillColor=0\nBorderColor=0\nBorderWidth=0\nnPts=-1\n"
             + symbol,
         "5", nullptr},
        {"a point line that is no point ends the record, the next one stays",
         pathHead + "nPts=3\nnStrokePts=3\n1 2\n" + symbol + "5 6\n", "5", nullptr},
        {"keys out of order keep their defaults",
         ":SINGLESYMBOL\ncoordinates=1\nclip=1\niOrder=1\nisFixed=0\ny=160\nx=4\nsymbolNo=2\n", "5",
         [](const RGObject* o) {
             // Keys are read in a fixed order. Here y comes where x is expected, so x=4 and y=160
             // are both passed over and the centre (5, 150) stands; symbolNo=2, which would give a
             // square, is not reached either and the type stays a dot.
             const auto* s = static_cast<const RSymbol*>(o);
             return s->x == 5 && s->y == 150 && s->symbolType == stDot && s->size == 2 && s->fillColor == -1
                 && s->borderColor == 0 && s->borderWidth == lwVeryThin;
         }},
        {"a value that is no number stops the record",
         ":SINGLESYMBOL\ncoordinates=1\nclip=1\niOrder=1\nisFixed=0\nx=4\ny=abc\nsymbolNo=2\n", "5",
         [](const RGObject* o) {
             // x was read before the bad value and is kept; y falls back to the centre.
             return static_cast<const RSymbol*>(o)->x == 4 && static_cast<const RSymbol*>(o)->y == 150;
         }},
        {"infinite values are no numbers", ":SINGLESYMBOL\ncoordinates=1\nclip=1\niOrder=1\nisFixed=0\nx=inf\n", "5",
         [](const RGObject* o) { return static_cast<const RSymbol*>(o)->x == 5; }},
        {"line ends of carriage returns alone", crOnly, "30 12 1", nullptr},
        {"line ends of carriage return and line feed", QByteArray(annotation).replace("\n", "\r\n"), "1",
         [](const RGObject* o) { return static_cast<const RAnnotation*>(o)->frameWidth == lwThin; }},
        {"a long text is kept whole", ":ANNOTATION\nText=" + longText + "\ncoordinates=1\n", "1",
         [longText](const RGObject* o) { return static_cast<const RAnnotation*>(o)->text == longText; }},
        {"a long line between records is skipped", longText + ":NOTHING\n" + longText + "\n" + symbol, "5", nullptr},
        {"bytes that are not text", QByteArray("\x00\xff\x01:SINGLE\x00SYMBOL\n\xfe", 19) + symbol, "5", nullptr},
        {"a Latin-1 text reads as Latin-1", ":ANNOTATION\nText=Gr\xfcn\n", "1",
         [](const RGObject* o) {
             // The byte 0xfc followed by n is not valid UTF-8, while the other sample text is
             // UTF-8, so the reader has to cope with both encodings. The expected value spells the
             // same letter in its two UTF-8 bytes.
             return static_cast<const RAnnotation*>(o)->text == QString::fromUtf8("Gr\xc3\xbcn");
         }},
    };
    for (const auto& c : cases) {
        data->deleteGObjects(-1);
        // Content with carriage returns alone gets a header of the same kind, so the file has no
        // line feed at all. The case with both characters contains a line feed and keeps the plain
        // header.
        const QByteArray header = c.content.contains('\r') && !c.content.contains('\n')
            ? QByteArray("%GOB1.04 graphics objects\r\r")
            : QByteArray("%GOB1.04 graphics objects\n\n");
        const QString path = dir.filePath("damaged.gob");
        writeFile(path, header + c.content);
        view->importGObjectsFromGobFile(path, 1);
        QStringList made;
        // The carriage-return case includes a symbol set that brings a legend, which is not of
        // interest here.
        for (const RGObject* o : data->gObjList)
            if (o->objType != otLegend)
                made << QString::number(o->objType);
        EXPECT_EQ(made.join(' '), c.kinds) << c.what;
        // Calling an empty std::function throws and first() needs an entry, so both are tested. If
        // objects were expected but none were made, the comparison above has already failed.
        if (c.front && !data->gObjList.isEmpty()) {
            EXPECT_TRUE(c.front(data->gObjList.first())) << c.what;
        }
    }
    // The converted copy is gone with the reading.
    EXPECT_TRUE(QDir(mw.tmpDirPath()).entryList(QDir::Files).isEmpty());
}

// Imports a shapefile or contour file directly, without a GOB record. The object and its undo step
// may appear only if the file exists and the dialog is accepted.
TEST_F(RViewGObjectFilesTest, GraphicsFilesAreAddedAfterTheirDialog)
{
    const QString shp = dir.filePath("lines.shp");
    ASSERT_TRUE(ogrfiles::writeLayer(
        shp, wkbLineString,
        {{ogrfiles::fromWkt("LINESTRING (0 0, 10 10)"), "a"}, {ogrfiles::fromWkt("LINESTRING (1 1, 2 3)"), "b"}}));
    const QString cdt = dir.filePath("coast.cdt");
    writeFile(cdt, "2\n0 0\n1 1\n");
    struct
    {
        const char* what;
        bool shapefile;
        QString path;
        bool accept;
        bool added;
        QStringList asked;
        QStringList memos;
    } cases[] = {
        {"a shapefile accepted", true, shp, true, true, {"DlgGOCdtfile"}, {"Add Graphics Objects from Shapefile"}},
        {"a shapefile rejected", true, shp, false, false, {"DlgGOCdtfile"}, {}},
        {"a contour file accepted", false, cdt, true, true, {"DlgGOCdtfile"}, {"Add Graphics Objects from CDT File"}},
        {"a contour file rejected", false, cdt, false, false, {"DlgGOCdtfile"}, {}},
        {"a missing file asks nothing", true, dir.filePath("gone.shp"), true, false, {}, {}},
    };
    for (const auto& c : cases) {
        // Empties the history so that undoMemos() holds just the step of the current case.
        view->resetHistory(false);
        data->deleteGObjects(-1);
        // An object that was there before, used to show that a rejected import leaves the list
        // alone and an accepted one adds in front of it.
        auto* kept = new RSymbol(data, 1, 110, stDot, 1, 1, 1, lwThin, lsSolid, true, true, true);
        data->gObjList.append(kept);
        mw.asked.clear();
        mw.accept = c.accept;
        const bool added
            = c.shapefile ? view->importGObjectsFromShapeFile(c.path, 1) : view->importGObjectsFromCdtFile(c.path, 1);
        EXPECT_EQ(added, c.added) << c.what;
        EXPECT_EQ(mw.asked, c.asked) << c.what;
        EXPECT_EQ(view->undoMemos(), c.memos) << c.what;
        // Stops the test if the count is wrong, as the checks below rely on first() and last()
        // being the new and the kept object.
        ASSERT_EQ(data->gObjList.size(), c.added ? 2 : 1) << c.what;
        EXPECT_EQ(data->gObjList.last(), kept) << c.what;
        // shown is not cleared between cases, so it is compared only when a dialog was asked in
        // this one; the missing file asks none.
        if (!c.asked.isEmpty()) {
            EXPECT_EQ(mw.shown, "width 1 style 0 line 0 fill (none) clip 1 pre 0") << c.what;
        }
        if (!c.added)
            continue;
        const auto* file = static_cast<const RGraphicsFile*>(data->gObjList.first());
        EXPECT_EQ(file->fileName, c.path) << c.what;
        EXPECT_EQ(file->isCdt, !c.shapefile) << c.what;
        // Colour 5 and the thick width are the values ImportWindow enters, so they prove that the
        // dialog's edits reach the object.
        EXPECT_EQ(file->lineColor, 5) << c.what;
        EXPECT_EQ(file->lineWidth, lwThick) << c.what;
        // The symbol looks go back as they came.
        EXPECT_EQ(file->symbolType, SymbolType(-1)) << c.what;
        EXPECT_TRUE(file->postData && file->clipping && !file->dragging) << c.what;
    }
    // The shapefile drawn is the one GDAL made.
    int count = 0;
    // Starts at values that differ from the expected ones, so the checks fail if the call leaves
    // them unset. The two line strings written above give a count of 2.
    RObjectType type = RObjectType(0);
    RGraphicsFile probe(data, nullptr, shp, false, stDot, 1, -1, 0, lwNone, lsSolid, 0, lwThin, lsSolid, true, true,
                        false);
    EXPECT_EQ(probe.getRGFileInfo(&type, nullptr, &count), 0);
    EXPECT_EQ(count, 2);
    EXPECT_EQ(type, otPolyline);
}

// Opens the dialog on an existing object and checks both the exit code and whether the object
// changed. The shapefile it names is not created in this test.
TEST_F(RViewGObjectFilesTest, TheGraphicsFileDialogChangesOnlyWhenAccepted)
{
    auto* file = new RGraphicsFile(data, nullptr, dir.filePath("a.shp"), false, stDiamond, 2, 3, 4, lwThin, lsDotted, 6,
                                   lwMedium, lsDashed, true, true, false);
    data->gObjList.append(file);
    // The cases share one object and their order matters: the accepted one changes its width from
    // medium to thick, so it has to come last.
    struct
    {
        const char* what;
        bool batch, accept;
        // The object sits at index 0 of window 1, so the identifier with index 1 points past the
        // end of the list.
        GOIdentifier id;
        int result;
        LineWidth lineWidth;
    } cases[] = {
        {"rejected", false, false, GOIdentifier(1, 0, -1), QDialog::Rejected, lwMedium},
        {"batch runs accept nothing", true, true, GOIdentifier(1, 0, -1), QDialog::Rejected, lwMedium},
        {"no graphics file at the identifier", false, true, GOIdentifier(1, 1, -1), QDialog::Rejected, lwMedium},
        {"accepted", false, true, GOIdentifier(1, 0, -1), QDialog::Accepted, lwThick},
    };
    for (const auto& c : cases) {
        mw.batch = c.batch;
        mw.accept = c.accept;
        // Cleared so that the text of an earlier case cannot pass for that of this one.
        mw.shown.clear();
        DlgGOCdtfile dialog(&mw, view.get(), c.id, false);
        EXPECT_EQ(dialog.exec(), c.result) << c.what;
        EXPECT_EQ(file->lineWidth, c.lineWidth) << c.what;
        // The values are recorded only when the dialog is really answered, which excludes batch
        // runs and the identifier without an object. The rejected case is included, since the
        // dialog shows the values before it is refused.
        if (!c.batch && c.id.objectIndex == 0) {
            EXPECT_EQ(mw.shown, "width 3 style 1 line 6 fill 3 clip 1 pre 0") << c.what;
        }
    }
}
