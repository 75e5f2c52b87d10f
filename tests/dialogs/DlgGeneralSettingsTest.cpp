#include "dialogs/settings/DlgGeneralSettings.h"

#include "ScriptedWindow.h"
#include "Shots.h"
#include "TestCollections.h"
#include "collops/RCollection.h"
#include "collops/RMetaVarInfoSet.h"
#include "datawindows/RDataWindow.h"
#include "datawindows/RDivaManager.h"
#include "drawing/RDrawingSurface.h"
#include "drawing/RTextRenderer.h"
#include "maps/RMapLayerSeriesFamily.h"
#include "maps/RGeographicMap.h"
#include "maps/RMapWindow.h"
#include "util/RConfig.h"
#include "util/System.h"
#include "views/RView.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFileDialog>
#include <QFile>
#include <QFontDatabase>
#include <QLineEdit>
#include <QListWidget>
#include <QPixmap>
#include <QPushButton>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTest>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace {

// Creates the parent folders first, because opening a file for writing does not make them.
// ASSERT_TRUE returns from this helper alone, so after a failed open the calling test carries on,
// marked as failed.
void writeFile(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// Returns an empty array when the file cannot be opened, so a missing file and an empty one look
// the same to the comparisons below.
QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Makes a series folder holding a settings file of the same name, for example
// Tiles/Tiles.settings. coastDir must end in a slash, since the name is appended to it directly.
void writeSeries(const QString& coastDir, const QString& name)
{
    writeFile(coastDir + name + "/" + name + ".settings",
              "[Resolution]\nLongitudeRes = 0.1\nLatitudeRes = 0.1\n[Domain]\nWestLongitude = 0\n"
              "EastLongitude = 360\nSouthLatitude = -90\nNorthLatitude = 90\n[General]\nFileType = 1\n");
}

// A drawing surface without any drawing: the painter is null and the update calls do nothing. What
// matters to the dialog is the widget and the pixmaps. The 1000 by 800 pixmaps are the source of
// the canvas size the tests expect in the spin boxes.
class TestSurface : public RDrawingSurface
{
public:
    TestSurface() : display(1000, 800), work(1000, 800) { }
    QWidget* widget() override { return &view; }
    QPixmap* displayPixmap() override { return &display; }
    QPixmap* workPixmap() override { return &work; }
    // Shares the work pixmap, so there is no separate capture image to keep at the same size.
    QPixmap* capturePixmap() override { return &work; }
    QPainter* painter() override { return nullptr; }
    void endPainting() override { }
    void erase() override { }
    void refresh() override { }
    void refresh(const QRect&) override { }
    void autoScroll(RWindow*) override { }
    void locateMouse() override { }
    QWidget view;
    QPixmap display;
    QPixmap work;
};

// A main window with a program settings file, a canvas, a map-layer family over two coast folders
// and a DIVA manager.
class SettingsWindow : public ScriptedWindow
{
public:
    // The order matters: the settings text must be on disk before RConfig is created on that file,
    // and the DIVA manager is given the finished config. Both the user and the install path end in
    // a slash because further names are appended to them as plain text.
    explicit SettingsWindow(const QByteArray& settingsText = QByteArray())
    {
        user = dir.filePath("a/QEL/");
        QDir().mkpath(user);
        writeFile(settingsFile, settingsText);
        config = std::make_unique<RConfig>(settingsFile);
        const QString install = dir.filePath("install/coast/");
        for (const char* name : {"GlobHR", "GlobLR", "Regional", "Tiles"})
            writeSeries(install, name);
        family = std::make_unique<RMapLayerSeriesFamily>(install, user + "coast/");
        // "Tiles" exists as a folder but is left out here, so the dialog has a name to add at the
        // end. "GlobHR" is in the list so that a test can see it being held back from the priority
        // page.
        family->setSeriesPriorityList({"GlobHR", "Regional", "GlobLR"});
        diva = std::make_unique<RDivaManager>(this, "diva/diva", "diva/generopt", config.get());
    }
    RConfig* programSettings() override { return config.get(); }
    RDrawingSurface* canvas() override { return &surface; }
    RMapLayerSeriesFamily* mapLayerSeriesFamily() override { return family.get(); }
    RDivaManager* divaManager() override { return diva.get(); }
    int fullCanvasWidth() override { return fullWidth; }
    int fullCanvasHeight() override { return fullHeight; }
    // Stands in for maximizing by counting the call and enlarging the full canvas size at once,
    // from 1400 by 900 to 1700 by 1100. The fit-to-screen test can therefore tell a size read
    // after the call from one read before it.
    void showMaximizedWindow() override
    {
        ++maximized;
        fullWidth = 1700;
        fullHeight = 1100;
    }
    void setTextPointSize(int points) override { textPoints = points; }
    void programCommands(QString& b, QString& v) const override
    {
        b = browser;
        v = viewer;
    }
    void setProgramCommands(const QString& b, const QString& v) override
    {
        browser = b;
        viewer = v;
        ++commandUpdates;
    }
    void setUserDirectory(const QString& path) override { user = path; }
    bool canvasSynchronizesRanges() override { return sync; }
    void setCanvasSynchronizesRanges(bool on) override { sync = on; }
    // Answers a file request without showing a dialog. The request is logged first, with the path
    // as the caller passed it in, so the log shows the preselected name rather than the answer.
    // Each call then takes one entry from chosenFiles; with none left it returns false, like a
    // cancelled dialog, and leaves path as it was.
    bool getFileNameDlg(const QString& caption, int mode, const QString&, const QString& startDir, QString& path,
                        bool, const QString&) override
    {
        asked << QStringLiteral("file: %1 | %2 | %3 | %4").arg(caption).arg(mode).arg(startDir, path);
        if (chosenFiles.isEmpty())
            return false;
        path = chosenFiles.takeFirst();
        return true;
    }

    // Members are destroyed in reverse order of declaration, so diva goes before config, whose raw
    // pointer it received in the constructor. Keep config declared ahead of it.
    std::unique_ptr<RConfig> config;
    TestSurface surface;
    std::unique_ptr<RMapLayerSeriesFamily> family;
    std::unique_ptr<RDivaManager> diva;
    // The dialog's upper limits for the canvas come out at twice these values: 2800 by 1800.
    int fullWidth = 1400;
    int fullHeight = 900;
    int maximized = 0;
    // Stays at -1 until the dialog passes on a text size, which lets a test prove that the setter
    // was not called.
    int textPoints = -1;
    QString browser = "xdg-open";
    QString viewer = "xdg-open";
    int commandUpdates = 0;
    bool sync = true;
    // Null stands for no open collection; the dialog then disables axis synchronization and
    // enables the user directory button. The window does not own the collection or the view below,
    // so a test keeps its own object alive while the dialog uses it.
    RCollection* collection = nullptr;
    RCollection* currentCollection() override { return collection; }
    RView* view = nullptr;
    RView* currentView() override { return view; }
};

// The renderer is one for the whole run: each test starts it from the same state.
struct RendererState
{
    // Remembers the font family and both highlight colours, then sets every font property to a
    // fixed value. Tests can thus expect a scale of 100 percent, weight 1 and no italics whatever
    // ran before them.
    RendererState()
    {
        RTextRenderer* r = RTextRenderer::instance();
        family = r->normalName();
        // Takes an installed family, because a name that is not installed leaves the family box
        // with no selection.
        r->setNormalName(QFontDatabase().families().value(0));
        r->setScaleFactor(1.0);
        r->setWeight(1);
        r->setItalic(false);
        r->setUnderline(false);
        mapColor = RMapWindow::highlightColor();
        dataColor = RDataWindow::highlightColor();
    }
    // Restores the values that were saved. Scale, weight, italic and underline are not put back,
    // since the next RendererState sets them to its fixed values anyway.
    ~RendererState()
    {
        RTextRenderer* r = RTextRenderer::instance();
        r->setNormalName(family);
        RMapWindow::setHighlightColor(mapColor);
        RDataWindow::setHighlightColor(dataColor);
    }
    QString family;
    int mapColor, dataColor;
};

// Searches the whole widget tree below the dialog by object name and type. If nothing matches, it
// records a failure naming the widget and returns null without stopping the test, so callers that
// use the result directly depend on the name and the type being right.
template <class T> T* child(QObject& dialog, const char* name)
{
    T* widget = dialog.findChild<T*>(QLatin1String(name));
    EXPECT_TRUE(widget) << name;
    return widget;
}

// Settings text that already holds a text size. Without that entry OK reports code 3, as the
// second case of the missing-values test shows, and this would hide the codes other tests look
// for. It ends in a line break so that more [Font] entries can be appended.
const QByteArray fontOk = "[Font]\ntxtFontPtSize = 10\n";

} // namespace

// Walks the topic tree in display order and checks that its leaves and the stacked pages
// correspond one to one, in the same order.
TEST(DlgGeneralSettings, TreeShowsFontsUnderViewAndEveryPage)
{
    RendererState state;
    SettingsWindow w(fontOk);
    ScriptedWindow::AsMainWindow installed(&w);
    DlgGeneralSettings dialog(&w);
    EXPECT_EQ(dialog.windowTitle(), "General Settings");
    EXPECT_EQ(dialog.catalogueRequests(), 1);
    auto* tree = child<QTreeWidget>(dialog, "twTopics");
    auto* stack = child<QStackedWidget>(dialog, "stackedWidget");
    ASSERT_TRUE(tree && stack);
    EXPECT_EQ(tree->currentItem()->text(0), "Fonts");
    EXPECT_EQ(tree->currentItem()->parent()->text(0), "View");
    EXPECT_EQ(stack->currentWidget()->objectName(), "fontPage");

    // Each entry reads topic/subtopic:page object name. The position in the list is also the
    // expected index of the page in the stack, so a new page has to be inserted at the same place
    // in both.
    const QStringList expected = {"View/Canvas Size:canvasPage",
                                  "View/Fonts:fontPage",
                                  "View/Highlighting:highlightingPage",
                                  "View/Axis Synchronization:syncPage",
                                  "Gridded Bathymetry/Resources:bathyResourcesPage",
                                  "Map/Resources:mapResourcesPage",
                                  "Map/Resource Priorities:mapPrioritiesPage",
                                  "Import/Spreadsheet Import:impSpreadsheetPage",
                                  "Import/SDN Import:impSDNPage",
                                  "Import/Sea-Bird CNV Import:impCNVPage",
                                  "Import/WOD Import:impWODPage",
                                  "System/Program Locations:locationsPage",
                                  "System/Sidebar Folders:extraSideBarPage",
                                  "System/User Directory:usrDirPage",
                                  "System/Web Links:webLinksPage",
                                  "DIVA/General:divaGeneralPage",
                                  "DIVA/Domain Selection:divaDomainSelPage",
                                  "DIVA/Threads:divaThreadsPage"};
    QStringList found;
    QStringList topLevel;
    dialog.show();
    for (int i = 0; i < tree->topLevelItemCount(); ++i) {
        QTreeWidgetItem* top = tree->topLevelItem(i);
        topLevel << top->text(0);
        EXPECT_TRUE(top->isExpanded()) << top->text(0).toStdString();
        // Selecting a heading must show the page of its first child. At this point found holds the
        // leaves of the earlier headings, so its size is the index of that child: for "Map" there
        // are four View pages and one bathymetry page before it, giving index 5.
        tree->setCurrentItem(top);
        EXPECT_EQ(stack->currentWidget(), stack->widget(found.size())) << top->text(0).toStdString();
        for (int k = 0; k < top->childCount(); ++k) {
            tree->setCurrentItem(top->child(k));
            // The comparison comes before the leaf is appended, while the size of found still
            // equals the zero-based index of this page.
            EXPECT_EQ(stack->currentIndex(), found.size());
            found << QStringLiteral("%1/%2:%3").arg(top->text(0), top->child(k)->text(0),
                                                   stack->currentWidget()->objectName());
            // Lets the newly selected page lay itself out and paint before the picture is taken.
            QApplication::processEvents();
            // Goes up two levels, from the page past the stack to the widget that contains it, so
            // the shot covers more than the bare page. The leaf has already been added, so
            // numbering runs from 01 to 18.
            saveShot(stack->currentWidget()->parentWidget()->parentWidget(),
                     QStringLiteral("DlgGeneralSettings-%1.png").arg(found.size(), 2, 10, QLatin1Char('0')));
        }
    }
    EXPECT_EQ(found, expected);
    EXPECT_EQ(topLevel, QStringList({"View", "Gridded Bathymetry", "Map", "Import", "System", "DIVA"}));
    // The browser row stays hidden, the resource buttons disabled.
    EXPECT_TRUE(child<QLineEdit>(dialog, "leBrowser")->isHidden());
    for (const char* name : {"pbInstall", "pbUninstall", "pbBRinstall", "pbBRuninstall"})
        EXPECT_FALSE(child<QPushButton>(dialog, name)->isEnabled()) << name;
}

// Three cases of OK: nothing to change gives code 0, a missing text size gives 3, and a scale
// factor that the percent box cannot hold exactly gives 1.
TEST(DlgGeneralSettings, OkWithoutChangesAndTheFirstOkOfMissingValues)
{
    RendererState state;
    {
        SettingsWindow w(fontOk);
        ScriptedWindow::AsMainWindow installed(&w);
        // The script runs inside extendedExec and presses OK there, so this case covers the modal
        // path and its return value. The later cases call accept directly and read resultCode.
        w.dialogScripts["DlgGeneralSettings"] << [](QDialog& d) {
            return ScriptedWindow::clickButton(d, "buttonOk");
        };
        DlgGeneralSettings dialog(&w);
        EXPECT_EQ(dialog.extendedExec(), 0);
        EXPECT_EQ(w.textPoints, -1);
    }
    {
        // An empty settings file, so there is no stored text size to compare with. The value 10 is
        // then stored and handed to the window even though nothing was there to differ from.
        SettingsWindow w;
        ScriptedWindow::AsMainWindow installed(&w);
        DlgGeneralSettings dialog(&w);
        child<QSpinBox>(dialog, "txtfontSize")->setValue(10);
        dialog.accept();
        EXPECT_EQ(dialog.resultCode(), 3);
        EXPECT_EQ(w.textPoints, 10);
        EXPECT_EQ(RConfig(w.settingsFile, nullptr, "Font").getIntEntry("txtFontPtSize"), 10);
    }
    {
        // The box holds whole percents, so 1.234 is shown as 123. Accepting untouched widgets
        // writes 1.23 back to the file and the renderer, which counts as a change and gives code
        // 1.
        RTextRenderer::instance()->setScaleFactor(1.234);
        SettingsWindow w(fontOk);
        ScriptedWindow::AsMainWindow installed(&w);
        DlgGeneralSettings dialog(&w);
        EXPECT_EQ(child<QSpinBox>(dialog, "fontSizeFac")->value(), 123);
        dialog.accept();
        EXPECT_EQ(dialog.resultCode(), 1);
        EXPECT_DOUBLE_EQ(RConfig(w.settingsFile, nullptr, "Font").getFloatEntry("fontScaleFactor"), 1.23);
        EXPECT_DOUBLE_EQ(RTextRenderer::instance()->scaleFactor(), 1.23);
    }
}

// Uses one window for three dialogs in a row, so each dialog starts from what the previous one
// stored and applied.
TEST(DlgGeneralSettings, CanvasFontAndHighlightingAreAppliedOnOk)
{
    RendererState state;
    SettingsWindow w(fontOk);
    ScriptedWindow::AsMainWindow installed(&w);
    {
        DlgGeneralSettings dialog(&w);
        auto* width = child<QSpinBox>(dialog, "canvasWidth");
        auto* height = child<QSpinBox>(dialog, "canvasHeight");
        EXPECT_EQ(width->value(), 1000);
        EXPECT_EQ(height->value(), 800);
        // The limits are 200 by 150 at the bottom and twice the window's full canvas at the top: 2
        // x 1400 = 2800 and 2 x 900 = 1800.
        EXPECT_EQ(width->minimum(), 200);
        EXPECT_EQ(width->maximum(), 2800);
        EXPECT_EQ(height->minimum(), 150);
        EXPECT_EQ(height->maximum(), 1800);
        EXPECT_TRUE(width->wrapping() && height->wrapping());
        // Both sides grow by the same factor, 1500 / 1000 = 1200 / 800 = 1.5. The font scale is
        // expected to follow the canvas, from 1.0 to 1.5, although the font page is not touched.
        width->setValue(1500);
        height->setValue(1200);
        dialog.accept();
        EXPECT_EQ(dialog.resultCode(), 2);
        RConfig stored(w.settingsFile, nullptr, "Geometry");
        EXPECT_EQ(stored.getIntEntry("Canvas-Width"), 1500);
        EXPECT_EQ(stored.getIntEntry("Canvas-Height"), 1200);
        stored.setGroup("Font");
        EXPECT_DOUBLE_EQ(stored.getFloatEntry("fontScaleFactor"), 1.5);
        // The canvas size is in device pixels, the widget size in logical ones. At a ratio of 2, a
        // canvas 1500 wide needs a widget 750 wide.
        const double d = w.surface.view.devicePixelRatioF();
        EXPECT_EQ(w.surface.view.size(), QSize(int(1500 / d), int(1200 / d)));
    }
    const QStringList families = QFontDatabase().families();
    ASSERT_GE(families.size(), 1);
    // Prefers a second installed family so that the name really changes, and falls back to the
    // first on a machine that has just one.
    const QString other = families.value(families.size() > 1 ? 1 : 0);
    {
        DlgGeneralSettings dialog(&w);
        child<QComboBox>(dialog, "cbFontFamily")->setCurrentText(other);
        child<QSpinBox>(dialog, "fontSizeFac")->setValue(140);
        child<QComboBox>(dialog, "cbFontWeight")->setCurrentIndex(2);
        child<QCheckBox>(dialog, "checkBoxItal")->setChecked(true);
        child<QCheckBox>(dialog, "checkBoxUline")->setChecked(true);
        child<QSpinBox>(dialog, "txtfontSize")->setValue(14);
        dialog.accept();
        // The new text size of 14 is stored along with the other font entries, but the code here
        // is 1, not the 3 of the case without a stored size.
        EXPECT_EQ(dialog.resultCode(), 1);
        RConfig stored(w.settingsFile, nullptr, "Font");
        EXPECT_EQ(stored.getEntry("fontName"), other);
        EXPECT_DOUBLE_EQ(stored.getFloatEntry("fontScaleFactor"), 1.4);
        EXPECT_EQ(stored.getIntEntry("fontWeight"), 2);
        EXPECT_EQ(stored.getIntEntry("fontItalic"), 1);
        EXPECT_EQ(stored.getIntEntry("fontUnderline"), 1);
        EXPECT_EQ(stored.getIntEntry("txtFontPtSize"), 14);
        RTextRenderer* r = RTextRenderer::instance();
        EXPECT_EQ(r->normalName(), other);
        EXPECT_EQ(r->weight(), 2);
        EXPECT_TRUE(r->isItalic() && r->doUnderline());
    }
    {
        DlgGeneralSettings again(&w);
        EXPECT_EQ(child<QSpinBox>(again, "fontSizeFac")->value(), 140);
        EXPECT_EQ(child<QSpinBox>(again, "txtfontSize")->value(), 14);
        EXPECT_EQ(child<QComboBox>(again, "cbFontFamily")->currentText(), other);
        // Only a highlight colour changes: stored and applied, code 0.
        const int map = (RMapWindow::highlightColor() + 3) % 32;
        // Adding a fixed step modulo 32 gives an index that differs from the current one and stays
        // within 0 to 31; for example 30 + 5 = 35 becomes 3.
        const int data = (RDataWindow::highlightColor() + 5) % 32;
        child<QComboBox>(again, "cbHighlColorM")->setCurrentIndex(map);
        child<QComboBox>(again, "cbHighlColorD")->setCurrentIndex(data);
        // The window has no current collection here, so there is nothing to synchronize.
        EXPECT_FALSE(child<QCheckBox>(again, "cbSync")->isEnabled());
        again.accept();
        EXPECT_EQ(again.resultCode(), 0);
        EXPECT_EQ(RMapWindow::highlightColor(), map);
        EXPECT_EQ(RDataWindow::highlightColor(), data);
        RConfig stored(w.settingsFile, nullptr, "Highlighting");
        // The default of -1 tells a missing entry from a stored colour 0.
        EXPECT_EQ(stored.getIntEntry("Color-Map", -1), map);
        EXPECT_EQ(stored.getIntEntry("Color-DataWindow", -1), data);
    }
}

// A settings file may name a font that this machine does not have. The box then has no selection,
// and OK must not replace the stored name with the empty text of the box.
TEST(DlgGeneralSettings, UninstalledFamilyIsKept)
{
    RendererState state;
    // The renderer is given the same name as the settings file, because RendererState has just set
    // it to an installed family and the two would otherwise disagree.
    RTextRenderer::instance()->setNormalName("No Such Family Here");
    SettingsWindow w(fontOk + "fontName = No Such Family Here\n");
    ScriptedWindow::AsMainWindow installed(&w);
    DlgGeneralSettings dialog(&w);
    EXPECT_EQ(child<QComboBox>(dialog, "cbFontFamily")->currentIndex(), -1);
    dialog.accept();
    EXPECT_EQ(dialog.resultCode(), 0);
    EXPECT_EQ(RConfig(w.settingsFile, nullptr, "Font").getEntry("fontName"), "No Such Family Here");
}

// Both buttons fill in widgets and leave the applying to OK. The dialog is not accepted here, so
// the renderer must keep weight 1 and no italics.
TEST(DlgGeneralSettings, DefaultFontsAndFitToScreenChangeOnlyTheWidgets)
{
    RendererState state;
    SettingsWindow w(fontOk);
    ScriptedWindow::AsMainWindow installed(&w);
    DlgGeneralSettings dialog(&w);
    child<QPushButton>(dialog, "buttonDfltFonts")->click();
    EXPECT_EQ(child<QComboBox>(dialog, "cbFontWeight")->currentText(), "bold");
    EXPECT_TRUE(child<QCheckBox>(dialog, "checkBoxItal")->isChecked());
    EXPECT_FALSE(child<QCheckBox>(dialog, "checkBoxUline")->isChecked());
    // The factor is rounded to whole percents, not cut off: a product such as 0.29 * 100 comes out
    // just below 29 in floating point and would be cut to 28.
    EXPECT_EQ(child<QSpinBox>(dialog, "fontSizeFac")->value(),
              int(std::lround(RTextRenderer::dfltFontScaleFactor() * 100)));
    EXPECT_EQ(RTextRenderer::instance()->weight(), 1);
    EXPECT_FALSE(RTextRenderer::instance()->isItalic());

    child<QPushButton>(dialog, "fitToScreenPB")->click();
    EXPECT_EQ(w.maximized, 1);
    // Straight after the click the window is already maximized, but the box still shows the old
    // width. The new size is filled in later from the event loop, so the wait below is needed.
    EXPECT_EQ(child<QSpinBox>(dialog, "canvasWidth")->value(), 1000);
    QTest::qWait(300);
    EXPECT_EQ(child<QSpinBox>(dialog, "canvasWidth")->value(), 1700);
    EXPECT_EQ(child<QSpinBox>(dialog, "canvasHeight")->value(), 1100);
}

// Default Settings shows the renderer's default family too, and still applies nothing.
TEST(DlgGeneralSettings, DefaultFontsShowTheDefaultFamily)
{
    RendererState state;
    const QString family = RTextRenderer::dfltSystemFontFamily();
    ASSERT_FALSE(family.isEmpty());
    SettingsWindow w(fontOk);
    ScriptedWindow::AsMainWindow installed(&w);
    DlgGeneralSettings dialog(&w);
    auto* families = child<QComboBox>(dialog, "cbFontFamily");
    // With a single family there would be no other entry to start from, and the button could not
    // be seen to change anything.
    ASSERT_GT(families->count(), 1);
    // Another family first, so that the button has something to change.
    families->setCurrentIndex(families->findText(family) == 0 ? 1 : 0);
    // Guards the test itself: if the default family were already selected, the check after the
    // click would pass without the button doing anything.
    ASSERT_NE(families->currentText(), family);
    const QString before = RTextRenderer::instance()->normalName();
    child<QPushButton>(dialog, "buttonDfltFonts")->click();
    EXPECT_EQ(families->currentText(), family);
    EXPECT_EQ(RTextRenderer::instance()->normalName(), before);
}

// Follows one list through moves, storing and a second dialog. The expected rows depend on the
// priorities and folders set up by SettingsWindow.
TEST(DlgGeneralSettings, SeriesPriorityButtonsMovesAndStoredList)
{
    RendererState state;
    SettingsWindow w(fontOk);
    ScriptedWindow::AsMainWindow installed(&w);
    DlgGeneralSettings dialog(&w);
    auto* list = child<QListWidget>(dialog, "lwSeries");
    QPushButton* top = child<QPushButton>(dialog, "pbTop");
    QPushButton* up = child<QPushButton>(dialog, "pbUp");
    QPushButton* down = child<QPushButton>(dialog, "pbDown");
    QPushButton* bottom = child<QPushButton>(dialog, "pbBottom");
    // Reads the rows anew at each call, so it can be used before and after a move.
    const auto rows = [list] {
        QStringList texts;
        for (int i = 0; i < list->count(); ++i)
            texts << list->item(i)->text();
        return texts;
    };
    // Gives the enabled state as four digits in the order top, up, down, bottom. "0011" is the
    // first row, which can only go down, and "1100" the last; with no row selected all four are
    // off.
    const auto buttons = [&] {
        return QString("%1%2%3%4").arg(int(top->isEnabled())).arg(int(up->isEnabled())).arg(int(down->isEnabled()))
            .arg(int(bottom->isEnabled()));
    };
    // The family's list, then the missing names; never "GlobHR".
    EXPECT_EQ(rows(), QStringList({"Regional", "GlobLR", "Tiles"}));
    EXPECT_EQ(buttons(), "0000");
    list->setCurrentRow(0);
    EXPECT_EQ(buttons(), "0011");
    list->setCurrentRow(2);
    EXPECT_EQ(buttons(), "1100");
    list->setCurrentRow(1);
    EXPECT_EQ(buttons(), "1111");
    up->click();
    EXPECT_EQ(rows(), QStringList({"GlobLR", "Regional", "Tiles"}));
    // The selection moves with the series. Row 1 held "GlobLR", which is now in row 0 and still
    // selected, so the next click moves the same series again.
    EXPECT_EQ(list->currentRow(), 0);
    bottom->click();
    EXPECT_EQ(rows(), QStringList({"Regional", "Tiles", "GlobLR"}));
    EXPECT_EQ(list->currentRow(), 2);
    // Top puts "GlobLR" in row 0 and Down puts it in row 1, which brings back the order shown at
    // the start. It is nevertheless stored and passed to the family.
    top->click();
    down->click();
    EXPECT_EQ(rows(), QStringList({"Regional", "GlobLR", "Tiles"}));
    // Changes the canvas together with the list. The code is 1 here, while the canvas change in
    // the canvas test gives 2.
    child<QSpinBox>(dialog, "canvasWidth")->setValue(1200);
    dialog.accept();
    EXPECT_EQ(dialog.resultCode(), 1);
    EXPECT_EQ(RConfig(w.settingsFile, nullptr, "Setup").getEntry("MapSeriesPriority"), "Regional,GlobLR,Tiles");
    EXPECT_EQ(w.family->priorityList(), QStringList({"Regional", "GlobLR", "Tiles"}));

    // Moved back to the family's own order: nothing stored, the code stays.
    DlgGeneralSettings again(&w);
    auto* list2 = child<QListWidget>(again, "lwSeries");
    // Down and then Up moves the first series away and back, so the page has been used but its
    // order equals the family's again.
    list2->setCurrentRow(0);
    child<QPushButton>(again, "pbDown")->click();
    child<QPushButton>(again, "pbUp")->click();
    w.config->setGroup("Setup");
    // A marker written after the dialog was built. Had OK stored the list, even an identical one,
    // the marker would be gone.
    w.config->setEntry("MapSeriesPriority", "untouched");
    again.accept();
    EXPECT_EQ(again.resultCode(), 0);
    EXPECT_EQ(RConfig(w.settingsFile, nullptr, "Setup").getEntry("MapSeriesPriority"), "untouched");
}

// The first dialog checks the defaults and stores valid values, the second feeds in bad ones, and
// the last looks at a folder that has since vanished. The order counts, because each part relies
// on the entries left by the one before.
TEST(DlgGeneralSettings, ImportSystemAndWebPagesRoundTrip)
{
    RendererState state;
    SettingsWindow w(fontOk);
    // The web page takes its first texts from these application properties. The .invalid domain is
    // reserved and never resolves, so no real site can be reached.
    QCoreApplication::instance()->setProperty("URL", "https://site.invalid/");
    QCoreApplication::instance()->setProperty("FileRootURL", "https://files.invalid/");
    QCoreApplication::instance()->setProperty("VocabRootURL", "https://vocab.invalid/");
    ScriptedWindow::AsMainWindow installed(&w);
    const QString sdn = w.dir.filePath("sdn");
    const QString side = w.dir.filePath("side");
    // The folders are created because a path that does not exist is refused on OK, as the second
    // sidebar entry shows.
    QDir().mkpath(sdn);
    QDir().mkpath(side);
    // A macOS application is a folder. The program that can be started lies inside it, under
    // Contents/MacOS, with the name of the bundle in this example.
    const QString bundle = w.dir.filePath("Apps/TextEdit.app");
    writeFile(bundle + "/Contents/MacOS/TextEdit", "#!");
    const QString blank = w.dir.filePath("Some Editor/bin/editor");
    writeFile(blank, "#!");
    {
        DlgGeneralSettings dialog(&w);
        EXPECT_EQ(child<QLineEdit>(dialog, "lePosTol")->text(), "0.1");
        EXPECT_EQ(child<QLineEdit>(dialog, "leTimeTol")->text(), "1");
        EXPECT_TRUE(child<QCheckBox>(dialog, "cbWODShortCruiseLables")->isChecked());
        EXPECT_TRUE(child<QCheckBox>(dialog, "cbCNVCastSplit")->isChecked());
        EXPECT_FALSE(child<QCheckBox>(dialog, "cbCNVBinAveraging")->isChecked());
        EXPECT_EQ(child<QDoubleSpinBox>(dialog, "sbCNVBinSize")->text(), "1.00 db");
        EXPECT_EQ(child<QLineEdit>(dialog, "leSdnRoot")->text(), w.user + "data/sdn");
        EXPECT_EQ(child<QLineEdit>(dialog, "leQELUrl")->text(), "https://site.invalid/");
        EXPECT_EQ(child<QLineEdit>(dialog, "leFileRootUrl")->text(), "https://files.invalid/");
        EXPECT_EQ(child<QLineEdit>(dialog, "leVocabRootUrl")->text(), "https://vocab.invalid/");

        child<QLineEdit>(dialog, "lePosTol")->setText("0.25");
        child<QLineEdit>(dialog, "leTimeTol")->setText("2.5");
        child<QCheckBox>(dialog, "cbWODShortCruiseLables")->setChecked(false);
        child<QCheckBox>(dialog, "cbCNVCastSplit")->setChecked(false);
        child<QCheckBox>(dialog, "cbCNVBinAveraging")->setChecked(true);
        child<QDoubleSpinBox>(dialog, "sbCNVBinSize")->setValue(2.5);
        child<QLineEdit>(dialog, "leSdnRoot")->setText(sdn);
        child<QLineEdit>(dialog, "leSidebar1")->setText(side);
        // This folder is deliberately not created, so the entry read back further down is empty.
        child<QLineEdit>(dialog, "leSidebar2")->setText(w.dir.filePath("missing"));
        child<QLineEdit>(dialog, "leQELUrl")->setText("https://a.invalid/");
        child<QLineEdit>(dialog, "leFileRootUrl")->setText("https://b.invalid/");
        child<QLineEdit>(dialog, "leVocabRootUrl")->setText("https://c.invalid/");
        w.chosenFiles << bundle;
        child<QPushButton>(dialog, "buttonViewer")->click();
        // The user picks the bundle, and the field receives the executable inside it.
        EXPECT_EQ(child<QLineEdit>(dialog, "leViewer")->text(), bundle + "/Contents/MacOS/TextEdit");
        w.asked.clear();
        // No answer is queued for this second click, so it counts as cancelled and serves just to
        // log the request. The log was cleared before it to leave a single entry.
        child<QPushButton>(dialog, "buttonViewer")->click();
        ASSERT_EQ(w.asked.size(), 1);
        // The dialog turns the stored executable back into its bundle: it starts in the folder
        // that holds TextEdit.app and preselects that name, rather than opening Contents/MacOS.
        EXPECT_EQ(w.asked[0], "file: Select Application ... | 1 | " + w.dir.filePath("Apps/") + " | TextEdit.app");
        dialog.accept();
        // Changes on the import, system and web pages are stored but do not raise the result code.
        EXPECT_EQ(dialog.resultCode(), 0);
        RConfig stored(w.settingsFile, nullptr, "Import");
        EXPECT_DOUBLE_EQ(stored.getFloatEntry("StationBreakPositionTolerance"), 0.25);
        EXPECT_DOUBLE_EQ(stored.getFloatEntry("StationBreakTimeTolerance"), 2.5);
        // Unchecked boxes are stored as an explicit 0. The default of -1 makes the check fail if
        // the entry is absent.
        EXPECT_EQ(stored.getIntEntry("WODShortCruiseLabels", -1), 0);
        EXPECT_EQ(stored.getIntEntry("CNVDoSplitUpDownCasts", -1), 0);
        EXPECT_EQ(stored.getIntEntry("CNVDoBinAveraging", -1), 1);
        EXPECT_DOUBLE_EQ(stored.getFloatEntry("CNVBinAveragingBinSize"), 2.5);
        stored.setGroup("Recent");
        EXPECT_EQ(stored.getEntry("SdnExportDir"), sdn);
        stored.setGroup("Setup");
        EXPECT_EQ(stored.getEntry("ExtraSidebarURL1"), side);
        EXPECT_EQ(stored.getEntry("ExtraSidebarURL2"), "");
        stored.setGroup("Program Commands");
        EXPECT_EQ(stored.getEntry("ViewerCommand"), bundle + "/Contents/MacOS/TextEdit");
        // The browser field is hidden, yet its command is written unchanged next to the new
        // viewer.
        EXPECT_EQ(stored.getEntry("BrowserCommand"), "xdg-open");
        stored.setGroup("Website");
        EXPECT_EQ(stored.getEntry("URL"), "https://a.invalid/");
        EXPECT_EQ(stored.getEntry("FileRootURL"), "https://b.invalid/");
        EXPECT_EQ(stored.getEntry("VocabRootURL"), "https://c.invalid/");
        EXPECT_EQ(w.viewer, bundle + "/Contents/MacOS/TextEdit");
        EXPECT_EQ(w.browser, "xdg-open");
    }
    {
        DlgGeneralSettings dialog(&w);
        EXPECT_EQ(child<QLineEdit>(dialog, "lePosTol")->text(), "0.25");
        EXPECT_EQ(child<QLineEdit>(dialog, "leSdnRoot")->text(), sdn);
        EXPECT_EQ(child<QLineEdit>(dialog, "leSidebar1")->text(), side);
        EXPECT_EQ(child<QLineEdit>(dialog, "leQELUrl")->text(), "https://a.invalid/");
        EXPECT_FALSE(child<QCheckBox>(dialog, "cbWODShortCruiseLables")->isChecked());
        // Not numbers, a missing folder and a sidebar folder that went: kept as stored.
        child<QLineEdit>(dialog, "lePosTol")->setText("abc");
        child<QLineEdit>(dialog, "leTimeTol")->setText("nan");
        child<QLineEdit>(dialog, "leSdnRoot")->setText(w.dir.filePath("gone"));
        child<QLineEdit>(dialog, "leSidebar1")->setText(w.dir.filePath("gone"));
        w.chosenFiles << blank;
        child<QPushButton>(dialog, "buttonViewer")->click();
        EXPECT_EQ(child<QLineEdit>(dialog, "leViewer")->text(), QString(blank).replace(" ", "\\ "));
        dialog.accept();
        RConfig stored(w.settingsFile, nullptr, "Import");
        EXPECT_DOUBLE_EQ(stored.getFloatEntry("StationBreakPositionTolerance"), 0.25);
        EXPECT_DOUBLE_EQ(stored.getFloatEntry("StationBreakTimeTolerance"), 2.5);
        stored.setGroup("Recent");
        EXPECT_EQ(stored.getEntry("SdnExportDir"), sdn);
        stored.setGroup("Setup");
        EXPECT_EQ(stored.getEntry("ExtraSidebarURL1"), side);
        stored.setGroup("Program Commands");
        EXPECT_EQ(stored.getEntry("ViewerCommand"), QString(blank).replace(" ", "\\ "));
    }
    // A removed SDN folder shows the default again.
    QDir(sdn).removeRecursively();
    // The settings still name the removed folder at this point, so the page has to look at the
    // disk when it is filled.
    DlgGeneralSettings dialog(&w);
    EXPECT_EQ(child<QLineEdit>(dialog, "leSdnRoot")->text(), w.user + "data/sdn");
}

// Moves the user directory once with success and then tries three texts that must be refused. The
// settings file is compared byte by byte to show that a refusal writes nothing.
TEST(DlgGeneralSettings, UserDirectoryChange)
{
    RendererState state;
    SettingsWindow w(fontOk);
    ScriptedWindow::AsMainWindow installed(&w);
    const QString a = w.user;
    const QString b = w.dir.filePath("b/QEL/");
    w.config->setGroup("Setup");
    w.config->setEntry("QELUserDir", a);
    w.config->setGroup("Recent");
    // A recent file below the old directory. On a change its prefix is replaced, so
    // a/QEL/data/x.qel turns into b/QEL/data/x.qel.
    w.config->setEntry("File1", a + "data/x.qel");
    {
        DlgGeneralSettings dialog(&w);
        EXPECT_EQ(child<QLineEdit>(dialog, "leUsrDir")->text(), a);
        EXPECT_TRUE(child<QPushButton>(dialog, "pbUsrDir")->isEnabled());
        // Entered without the final slash and not yet present on disk. OK creates the folder and
        // stores the path with the slash, which the later appending of names needs.
        child<QLineEdit>(dialog, "leUsrDir")->setText(w.dir.filePath("b/QEL"));
        dialog.accept();
        EXPECT_TRUE(QFileInfo(b).isDir());
        RConfig stored(w.settingsFile, nullptr, "Recent");
        EXPECT_EQ(stored.getEntry("File1"), b + "data/x.qel");
        stored.setGroup("Setup");
        EXPECT_EQ(stored.getEntry("QELUserDir"), b);
        EXPECT_EQ(w.user, b);
        // An ASSERT, because the next lines index the lists and must not run when no box was
        // shown.
        ASSERT_EQ(w.boxes.size(), 1);
        EXPECT_EQ(w.boxes[0], "QEL User Directory Change: The QEL user directory was changed! (1)");
        EXPECT_TRUE(w.informativeTexts[0].contains(a) && w.informativeTexts[0].contains(b));
    }
    // Below a regular file the folder cannot be made: a warning, nothing rewritten.
    writeFile(w.dir.filePath("plain"), "x");
    // Taken after the successful change, so it already holds the new directory and serves as the
    // reference for all the refused texts below.
    const QByteArray before = readFile(w.settingsFile);
    w.boxes.clear();
    {
        DlgGeneralSettings dialog(&w);
        child<QLineEdit>(dialog, "leUsrDir")->setText(w.dir.filePath("plain/QEL/"));
        dialog.accept();
    }
    EXPECT_EQ(readFile(w.settingsFile), before);
    EXPECT_EQ(w.user, b);
    ASSERT_EQ(w.boxes.size(), 1);
    // The number at the end of the recorded text tells this warning from the notice of success
    // above, which ends in (1).
    EXPECT_TRUE(w.boxes[0].endsWith("(2)")) << w.boxes[0].toStdString();
    // Relative or empty: nothing changes.
    for (const char* text : {"relative/QEL/", ""}) {
        w.boxes.clear();
        DlgGeneralSettings dialog(&w);
        child<QLineEdit>(dialog, "leUsrDir")->setText(text);
        dialog.accept();
        EXPECT_EQ(w.user, b);
        EXPECT_EQ(readFile(w.settingsFile), before) << text;
        // A relative path is answered with one message box, while an empty field is passed over
        // silently.
        EXPECT_EQ(w.boxes.size(), QString(text).isEmpty() ? 0 : 1) << text;
    }
}

// Two of the DIVA values, poorman and scale, have no widget. The dialog must read them and hand
// them back unchanged when it stores the others.
TEST(DlgGeneralSettings, DivaPagesKeepTheHiddenFactors)
{
    RendererState state;
    SettingsWindow w(fontOk);
    ScriptedWindow::AsMainWindow installed(&w);
    // The name has two dots on purpose: the list shows "gebco_sample.west", so only the last
    // suffix may be dropped, and the full file name must come back on OK.
    writeFile(w.user + "bathymetry/gebco_sample.west.nc", "CDF");
    writeFile(w.user + "bathymetry/other.nc", "CDF");
    // The arguments come in the same order as in divaAppProperties below: snr, poorman, scale,
    // nonNeg, threads, polygon, file. The 12 threads lie above the limit of the spin box.
    w.diva->setDivaAppProperties(w.config.get(), 3.5, 20, 0.5, 1, 12, 1, "gebco_sample.west.nc");
    // The limit is the machine's ideal thread count but at most 8: 4 stays 4, and 16 becomes 8.
    // The stored 12 is therefore shown, and after OK stored, as this limit.
    const int maxThreads = std::min(idealThreadCount(), 8);
    {
        DlgGeneralSettings dialog(&w);
        EXPECT_DOUBLE_EQ(child<QDoubleSpinBox>(dialog, "sbDivaSNR")->value(), 3.5);
        EXPECT_TRUE(child<QCheckBox>(dialog, "cbDivaNonNeg")->isChecked());
        EXPECT_EQ(child<QComboBox>(dialog, "cbDivaSP")->currentText(), "Section Bathymetry Polygon");
        EXPECT_EQ(child<QComboBox>(dialog, "cbDivaBFN")->currentText(), "gebco_sample.west");
        // The two grid files plus the "(none)" entry at index 0.
        EXPECT_EQ(child<QComboBox>(dialog, "cbDivaBFN")->count(), 3);
        EXPECT_EQ(child<QSpinBox>(dialog, "sbMaxThreads")->maximum(), maxThreads);
        EXPECT_EQ(child<QSpinBox>(dialog, "sbMaxThreads")->value(), maxThreads);
        child<QDoubleSpinBox>(dialog, "sbDivaSNR")->setValue(7.25);
        dialog.accept();
    }
    double snr, poorman, scale;
    int nonNeg, threads, polygon;
    QString file;
    w.diva->divaAppProperties(snr, poorman, scale, nonNeg, threads, polygon, file);
    EXPECT_DOUBLE_EQ(snr, 7.25);
    EXPECT_DOUBLE_EQ(poorman, 20);
    EXPECT_DOUBLE_EQ(scale, 0.5);
    EXPECT_EQ(threads, maxThreads);
    EXPECT_EQ(file, "gebco_sample.west.nc");
    // A stored grid that is not listed keeps its name; "(none)" clears it.
    w.diva->setDivaAppProperties(w.config.get(), 3.5, 20, 0.5, 0, 1, 0, "elsewhere.nc");
    {
        DlgGeneralSettings dialog(&w);
        // No entry matches the stored name, so nothing is selected. OK has to treat this
        // differently from "(none)" and leave the name alone.
        EXPECT_EQ(child<QComboBox>(dialog, "cbDivaBFN")->currentIndex(), -1);
        dialog.accept();
    }
    w.diva->divaAppProperties(snr, poorman, scale, nonNeg, threads, polygon, file);
    EXPECT_EQ(file, "elsewhere.nc");
    {
        DlgGeneralSettings dialog(&w);
        child<QComboBox>(dialog, "cbDivaBFN")->setCurrentIndex(0);
        dialog.accept();
    }
    w.diva->divaAppProperties(snr, poorman, scale, nonNeg, threads, polygon, file);
    EXPECT_EQ(file, "");
}

// Changes one or more widgets on many pages and then cancels, to catch any page that applies a
// change before OK.
TEST(DlgGeneralSettings, CancelAfterChangingEveryPageKeepsEverything)
{
    RendererState state;
    SettingsWindow w(fontOk);
    ScriptedWindow::AsMainWindow installed(&w);
    // Has RConfig write the file once before the snapshot, so the bytes compared later are in its
    // own output form, not the text given to the constructor.
    w.config->write();
    const QByteArray before = readFile(w.settingsFile);
    const int mapColor = RMapWindow::highlightColor();
    const QStringList priorities = w.family->priorityList();
    {
        DlgGeneralSettings dialog(&w);
        child<QSpinBox>(dialog, "canvasWidth")->setValue(1700);
        child<QSpinBox>(dialog, "fontSizeFac")->setValue(250);
        child<QCheckBox>(dialog, "checkBoxItal")->setChecked(true);
        child<QComboBox>(dialog, "cbHighlColorM")->setCurrentIndex((mapColor + 1) % 32);
        child<QListWidget>(dialog, "lwSeries")->setCurrentRow(0);
        child<QPushButton>(dialog, "pbBottom")->click();
        child<QLineEdit>(dialog, "lePosTol")->setText("9");
        child<QLineEdit>(dialog, "leUsrDir")->setText(w.dir.filePath("c/QEL/"));
        child<QLineEdit>(dialog, "leQELUrl")->setText("https://x.invalid/");
        child<QDoubleSpinBox>(dialog, "sbDivaSNR")->setValue(99);
        child<QPushButton>(dialog, "buttonCancel")->click();
        EXPECT_EQ(dialog.result(), QDialog::Rejected);
    }
    EXPECT_EQ(readFile(w.settingsFile), before);
    EXPECT_EQ(RTextRenderer::instance()->scaleFactor(), 1.0);
    EXPECT_FALSE(RTextRenderer::instance()->isItalic());
    EXPECT_EQ(RMapWindow::highlightColor(), mapColor);
    EXPECT_EQ(w.family->priorityList(), priorities);
    EXPECT_EQ(w.surface.display.size(), QSize(1000, 800));
    // The new user directory must not be created while the text is being edited, but on OK alone.
    EXPECT_FALSE(QFileInfo::exists(w.dir.filePath("c/QEL/")));
    double snr, poorman, scale;
    int nonNeg, threads, polygon;
    QString file;
    w.diva->divaAppProperties(snr, poorman, scale, nonNeg, threads, polygon, file);
    // This test sets no DIVA values of its own, so it can just check that the 99 typed into the
    // dialog did not arrive.
    EXPECT_NE(snr, 99);
}

// The setting belongs to the collection, so it is written to the collection's own settings file
// and not to the program settings.
TEST(DlgGeneralSettings, AxisSynchronizationGoesToTheOpenCollection)
{
    RendererState state;
    SettingsWindow w(fontOk);
    ScriptedWindow::AsMainWindow installed(&w);
    const QString path = w.dir.filePath("sync.qel");
    using V = QELVariable;
    ASSERT_EQ(testcoll::createCollection(path, QELCF6, RMetaVarInfoSet::mandatoryMetaVars(QELCF6),
                                         testcoll::makeVars({{"Depth", "m", V::BASIC, 1, V::FLOAT}})),
              QEL::NoErr);
    RCollection collection(path);
    ASSERT_EQ(collection.open(QEL::ReadWrite), QEL::NoErr);
    w.collection = &collection;
    // The window starts with synchronization on. The first pass turns it off and the second turns
    // it on again, so each dialog must show the opposite of the value about to be set.
    for (const bool on : {false, true}) {
        DlgGeneralSettings dialog(&w);
        auto* sync = child<QCheckBox>(dialog, "cbSync");
        EXPECT_TRUE(sync->isEnabled());
        EXPECT_EQ(sync->isChecked(), !on);
        // The user directory cannot be changed while a collection is open.
        EXPECT_FALSE(child<QPushButton>(dialog, "pbUsrDir")->isEnabled());
        sync->setChecked(on);
        dialog.accept();
        EXPECT_EQ(dialog.resultCode(), 0);
        EXPECT_EQ(w.sync, on);
        EXPECT_EQ(RConfig(collection.settingsFilePath(), nullptr, "Window Settings")
                      .getIntEntry("SynchronizeAxisRanges", -1),
                  on ? 1 : 0);
    }
}

// A view with an automatic coast series must switch as soon as the order changes, without being
// reopened.
TEST(DlgGeneralSettings, NewPriorityListReachesTheCurrentMap)
{
    RendererState state;
    SettingsWindow w(fontOk);
    ScriptedWindow::AsMainWindow installed(&w);
    const QString path = w.dir.filePath("map.qel");
    using V = QELVariable;
    ASSERT_EQ(testcoll::createCollection(path, QELCF6, RMetaVarInfoSet::mandatoryMetaVars(QELCF6),
                                         testcoll::makeVars({{"Depth", "m", V::BASIC, 1, V::FLOAT}})),
              QEL::NoErr);
    RCollection collection(path);
    ASSERT_EQ(collection.open(QEL::ReadWrite), QEL::NoErr);
    RView view(&w, &collection);
    ASSERT_TRUE(view.mapWin && view.geoMap);
    // Marks the series as chosen by priority. The map starts with "Regional", the first usable
    // name of the old order, so a switch to "GlobLR" can be seen.
    view.mapWin->seriesName = "(automatic)";
    view.geoMap->setMapLayerSeries(w.family->series("Regional"));
    w.view = &view;

    DlgGeneralSettings dialog(&w);
    auto* list = child<QListWidget>(dialog, "lwSeries");
    // Row 1 is "GlobLR"; moving it to the top gives GlobLR, Regional, Tiles.
    list->setCurrentRow(1);
    child<QPushButton>(dialog, "pbTop")->click();
    dialog.accept();
    EXPECT_EQ(w.family->priorityList(), QStringList({"GlobLR", "Regional", "Tiles"}));
    // The automatic choice follows the new order at once.
    EXPECT_EQ(view.geoMap->series.name, "GlobLR");
    // The view was declared after the window and is destroyed before it, so the window's pointer
    // is cleared while the view still exists.
    w.view = nullptr;
}

// Runs the same two steps on four browse buttons: a cancelled folder dialog must leave the field
// alone, and an accepted one must fill it.
TEST(DlgGeneralSettings, BrowseButtonsTakeAChosenFolderOnly)
{
    RendererState state;
    SettingsWindow w(fontOk);
    ScriptedWindow::AsMainWindow installed(&w);
    const QString chosen = w.dir.filePath("chosen");
    QDir().mkpath(chosen);
    // Queues the behaviour of one coming folder dialog; an empty name means cancel. The folder is
    // captured by value because the script runs later, during the click, when the argument of this
    // call no longer exists.
    const auto choose = [&w](const QString& folder) {
        w.standardScripts << [folder](QDialog& d) {
            // The failed ASSERT leaves just this script, before the null pointer could be used.
            auto* files = qobject_cast<QFileDialog*>(&d);
            ASSERT_TRUE(files);
            EXPECT_EQ(files->fileMode(), QFileDialog::Directory);
            if (folder.isEmpty()) {
                d.reject();
                return;
            }
            files->selectFile(folder);
            d.accept();
        };
    };
    DlgGeneralSettings dialog(&w);
    // One row per button: the button, the field it fills, and what the dialog adds to the chosen
    // folder. The user directory gets "/QEL/", so choosing "chosen" gives "chosen/QEL/".
    const struct
    {
        const char* button;
        const char* edit;
        const char* suffix;
    } rows[] = {{"pbSdnRoot", "leSdnRoot", ""},
                {"pbSidebar1", "leSidebar1", ""},
                {"pbSidebar2", "leSidebar2", ""},
                {"pbUsrDir", "leUsrDir", "/QEL/"}};
    for (const auto& row : rows) {
        auto* edit = child<QLineEdit>(dialog, row.edit);
        auto* button = child<QPushButton>(dialog, row.button);
        // A text that is no folder at all, so it can only remain if the cancelled dialog really
        // wrote nothing.
        edit->setText("kept");
        choose(QString());
        button->click();
        EXPECT_EQ(edit->text(), "kept") << row.button;
        choose(chosen);
        button->click();
        EXPECT_EQ(edit->text(), chosen + row.suffix) << row.button;
    }
    // Eight scripts were queued, two for each row. An empty queue shows that every one was used,
    // so no click passed without opening its dialog.
    EXPECT_TRUE(w.standardScripts.isEmpty());
}
