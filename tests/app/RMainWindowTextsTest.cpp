/*
 * Drives the main window's menu actions by number and checks the texts a user reads as a result:
 * instructions, labels, titles, a hint and list entries. A test starts a TextsWindow through
 * startOn, with or without a collection, and queues dialog scripts before it triggers the action
 * that opens those dialogs. The scripts run during the trigger and fill local variables, which are
 * checked once it returns. File dialogs count as cancelled, so only their captions remain. Tests
 * that repeat over text sizes delete their window before starting the next one.
 */
#include "MenuWindowFixture.h"
#include "Shots.h"

#include "app/RDockWidget.h"
#include "app/RDockWidgetTable.h"
#include "collops/RKeyVarInfo.h"
#include "derived/RDrvdVariable.h"
#include "dialogs/variables/DlgDerivedVar.h"
#include "ui/RPointGetter.h"
#include "util/Formatting.h"

#include <QComboBox>
#include <QFontDatabase>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QStatusBar>
#include <QStyle>
#include <QTabWidget>
#include <QTreeWidget>

namespace {

// The font sizes a user meets: the program's default and the largest of the settings' text size.
const int textSizes[] = {0, 40};

// Whether the label shows all of its text: on one line, or on the lines its height holds.
bool showsWhole(const QLabel* label)
{
    const QFontMetrics metrics(label->font());
    // The contents rectangle leaves out frame and margins, so only space that text can really use
    // is counted.
    const QRect room = label->contentsRect();
    if (metrics.horizontalAdvance(label->text()) <= room.width())
        return true;
    // A label without word wrap has failed by now. Otherwise the text is wrapped to the label's
    // width in a rectangle so tall that it never limits the result, and the height needed is
    // compared with the height there is. Two lines of 17 pixels need 34 and fail in a label 20
    // high.
    return label->wordWrap()
        && metrics.boundingRect(QRect(0, 0, room.width(), 100000), Qt::TextWordWrap, label->text()).height()
        <= room.height();
}

// The import's file dialog and the outside programs recorded; the desktop opens no address.
class TextsWindow : public MenuWindow
{
public:
    // An empty list is what Qt returns for a cancelled choice, so no file is handed on after the
    // caption is recorded.
    QStringList getOpenFileNames(const QString& caption, const QString&, const QString&, const QString&,
                                 const QList<QUrl>&) override
    {
        captions << caption;
        return {};
    }
    bool getFileNameDlg(const QString& caption, int, const QString&, const QString&, QString&, bool,
                        const QString&) override
    {
        captions << caption;
        return false;
    }
    QStringList captions;

protected:
    // Reports failure for every address, which is what brings up the hint that
    // BrowserHintNamesTheSettingsMenu reads.
    bool openUrl(const QUrl&) override { return false; }
};

class TextsTest : public MenuWindowTest
{
protected:
    // An empty path starts the window without a collection, and points of 0 leaves the text size
    // alone. Any failure gives nullptr, so callers check the result before using it.
    TextsWindow* startOn(const QString& path, const QString& spec = "$TwoScatterWin$", int points = 0)
    {
        auto* w = new TextsWindow;
        w->boxSink = &lastBoxes;
        if (!TestMainWindow::start(w))
            return nullptr;
        // Set before the window is shown and the canvas drawn, so that both already use the size
        // under test.
        if (points > 0)
            w->setTextPointSize(points);
        w->show();
        if (!path.isEmpty()) {
            if (!w->collectionManager()->openCollection(path, spec, QEL::ReadWrite))
                return nullptr;
            AppStatus::instance()->setAppStatus(AppStatus::Ready);
            w->drawCanvas(true, 0);
        }
        // Delivers the pending layout and paint events; widths read before that could be those of
        // an unfinished layout.
        QCoreApplication::processEvents();
        return w;
    }
};

} // namespace

// The point tool's instruction is read whole in the status bar, at the default size and the largest.
TEST_F(TextsTest, PointInstructionFitsTheStatusPane)
{
    const QString path = makeCollection("points.qel", {3, 4});
    for (int points : textSizes) {
        SCOPED_TRACE(points);
        TextsWindow* w = startOn(path, "$TwoScatterWin$", points);
        ASSERT_NE(w, nullptr);
        // The tool starts over a data window and not over the map, so window 1 is made current
        // before the action is checked and triggered.
        w->canvasWidget()->currentWinId = 1;
        w->enableActionStatusChanged(AppStatus::Ready);
        ASSERT_TRUE(w->action(400)->isEnabled());
        w->action(400)->trigger();
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        const QLabel* pane = w->statusLabels().at(RMainWindow::SBStatus);
        EXPECT_EQ(pane->text(), QString::fromLatin1(RPointGetter::instructionText));
        EXPECT_TRUE(showsWhole(pane)) << pane->width() << "x" << pane->height();
        saveShot(w->statusBar(), QStringLiteral("status-points-%1.png").arg(points));
        // Escape ends the tool; the bar is one line again.
        QKeyEvent escape(QEvent::KeyRelease, Qt::Key_Escape, Qt::NoModifier);
        // sendEvent delivers at once and leaves ownership with the caller, as an event on the
        // stack requires; postEvent would delete it later.
        QCoreApplication::sendEvent(w, &escape);
        QCoreApplication::processEvents();
        delete w;
    }
}

// The station dock's labels keep their width beside long values, up to half the table; a
// longer one keeps its start and its end, so that no two labels read alike.
TEST_F(TextsTest, StationDockLabelsAreReadWhole)
{
    const QString path = copyOfInstalled("SAVE", dir);
    TextsWindow* w = startOn(path, "$FullScreenMap$");
    ASSERT_NE(w, nullptr);
    RView* view = w->currentView();
    // Makes the first valid station current, so that the dock has its values to show.
    view->currentChanged(view->mapWin->validStations.stationId(0), 0, false);
    RDockWidget* dock = w->dockWidget(RMainWindow::CurrStationDock);
    ASSERT_NE(dock, nullptr);
    RDockWidgetTable* table = dock->table();
    QCoreApplication::processEvents();
    saveShot(dock, "station-dock.png");
    // Qt's item delegate insets text by this metric plus one pixel on each side. With a metric of
    // 2 that is 2 * (2 + 1) = 6, so a column of 120 leaves 114 for the label.
    const int margins = 2 * (table->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, table) + 1);
    const int room = table->columnWidth(0) - margins;
    const QFontMetrics metrics(table->font());
    QStringList shown;
    int longValue = 0;
    for (int r = 0; r < table->rowCount(); ++r) {
        const QString label = dock->valueAt(r, 0);
        SCOPED_TRACE(label.toStdString());
        // A label may be cut only when its column already has half of the two columns' width.
        // Widths of 150 and 150 pass; 100 and 200 fail, because 100 is less than 150.
        if (metrics.horizontalAdvance(label) > room)
            EXPECT_GE(table->columnWidth(0), (table->columnWidth(0) + table->columnWidth(1)) / 2);
        // Uses the table's own font and elide mode to get the text as it is displayed; a label
        // that fits comes back unchanged.
        shown << metrics.elidedText(label, table->textElideMode(), room);
        longValue = std::max(longValue, metrics.horizontalAdvance(dock->valueAt(r, 1)));
    }
    // Guards the test itself: without such a value nothing would press on the label column, and
    // the checks above would prove little.
    EXPECT_GT(longValue, table->columnWidth(1)) << "a value longer than its column";
    QStringList alike;
    for (const QString& text : shown)
        if (shown.count(text) > 1)
            alike << text;
    EXPECT_TRUE(alike.isEmpty()) << alike.join('\n').toStdString();
}

// The sample filter's quality list shows the longest flag description whole.
TEST_F(TextsTest, SampleFilterFlagsAreReadWhole)
{
    const QString path = copyOfInstalled("SAVE", dir);
    for (int points : textSizes) {
        SCOPED_TRACE(points);
        TextsWindow* w = startOn(path, "$TwoScatterWin$", points);
        ASSERT_NE(w, nullptr);
        w->canvasWidget()->currentWinId = 1;
        w->enableActionStatusChanged(AppStatus::Ready);
        ASSERT_TRUE(w->action(52)->isEnabled());
        QStringList cut;
        int seen = 0;
        w->dialogScripts["DlgSampleFilter"] << [&](QDialog& form) {
            // The list's page is brought to the front first, since a page never shown has no
            // settled geometry to measure.
            form.findChild<QTabWidget*>("tabWidget")->setCurrentIndex(1);
            auto* variables = form.findChild<QComboBox*>("cbVariables2");
            auto* flags = form.findChild<QListWidget*>("qfList");
            form.show();
            for (int v = 0; v < variables->count(); ++v) {
                variables->setCurrentIndex(v);
                // setCurrentIndex does not emit activated, which Qt keeps for a user's choice, so
                // the signal is sent by hand.
                emit variables->activated(v);
                QCoreApplication::processEvents();
                // The new variable may bring longer descriptions, so the form is sized again
                // before the room is measured.
                form.adjustSize();
                const int room = flags->viewport()->width();
                for (int i = 0; i < flags->count(); ++i) {
                    ++seen;
                    // The item's rectangle can include more than the text, such as a check box,
                    // while the second test measures the bare text. Either one being too wide
                    // counts as cut.
                    if (flags->visualItemRect(flags->item(i)).width() > room
                        || flags->fontMetrics().horizontalAdvance(flags->item(i)->text()) > room)
                        cut << flags->item(i)->text();
                }
            }
            saveShot(form, QStringLiteral("sample-filter-%1.png").arg(points));
            form.findChild<QPushButton*>("buttonCancel")->click();
            return false;
        };
        w->action(52)->trigger();
        // Lists without entries would leave nothing cut and pass unnoticed.
        EXPECT_GT(seen, 0);
        // Several variables can share a description, which is then reported once.
        cut.removeDuplicates();
        EXPECT_TRUE(cut.isEmpty()) << cut.join('\n').toStdString();
        delete w;
    }
}

// The reference-pressure question of a new potential density is titled with the variable's whole
// name, and its box is wide enough for the title beside the title bar's buttons.
TEST_F(TextsTest, ReferenceQuestionIsWideEnoughForItsTitle)
{
    TextsWindow* w = startOn(copyOfInstalled("SAVE", dir));
    ASSERT_NE(w, nullptr);
    // The Argo pressure, temperature and salinity.
    RKeyVarInfo* keys = w->collection()->keyVarInfo();
    // Potential density is computed from these three, so they are assigned before the dialog is
    // opened.
    keys->setVarID(KVPressure, 0);
    keys->setVarID(KVTemperature, 2);
    keys->setVarID(KVSalinity, 4);
    QString title;
    int width = 0;
    w->dialogScripts["DlgDerivedVar"] << [](QDialog& form) {
        auto* tree = form.findChild<QTreeWidget*>("choicesTree");
        const QString name = toQString(RDrvdVariable::drvdVarInfo(DRVDVART::TEOS_POTDENSITY).name);
        // The search covers the whole tree, and the parent test skips a top-level entry of the
        // same name. The double click is emitted by hand.
        for (QTreeWidgetItem* item : tree->findItems(name, Qt::MatchExactly | Qt::MatchRecursive))
            if (item->parent())
                emit tree->itemDoubleClicked(item, 0);
        form.findChild<QPushButton*>("okButton")->click();
        return false;
    };
    w->dialogScripts["TextQuery"] << [&](QDialog& form) {
        title = form.windowTitle();
        form.show();
        // Sizes the form to its layout's hint, so the width read next is what the box asks for by
        // itself.
        form.adjustSize();
        width = form.width();
        saveShot(form, "reference-question.png");
        return false;
    };
    w->enableActionStatusChanged(AppStatus::Ready);
    ASSERT_TRUE(w->action(54)->isEnabled());
    w->action(54)->trigger();
    // If the question never came up, the title is still empty and the test stops here.
    ASSERT_TRUE(title.startsWith("Potential Density Anomaly")) << title.toStdString();
    // Measured in the system's title font, since the form's own font may differ. A title 300
    // pixels wide with a font height of 16 needs 300 + 3 * 16 = 348.
    const QFontMetrics metrics(QFontDatabase::systemFont(QFontDatabase::TitleFont));
    // Room for the title and at least three title-bar buttons.
    EXPECT_GE(width, metrics.horizontalAdvance(title) + 3 * metrics.height()) << title.toStdString();
}

// The Argo import's file dialog is titled in plain words.
TEST_F(TextsTest, ArgoImportDialogTitle)
{
    TextsWindow* w = startOn(QString());
    ASSERT_NE(w, nullptr);
    AppStatus::instance()->setAppStatus(AppStatus::NoCollection);
    w->enableActionStatusChanged(AppStatus::NoCollection);
    ASSERT_TRUE(w->action(121)->isEnabled());
    w->action(121)->trigger();
    ASSERT_FALSE(w->captions.isEmpty());
    EXPECT_EQ(w->captions.first(), "Select Argo Profile File(s)");
}

// When the browser cannot be started, the hint names the menus as they are.
TEST_F(TextsTest, BrowserHintNamesTheSettingsMenu)
{
    TextsWindow* w = startOn(QString());
    ASSERT_NE(w, nullptr);
    w->action(201)->trigger();
    ASSERT_EQ(w->informativeTexts.size(), 1);
    const QString hint = w->informativeTexts.first();
    // The ampersand marks the mnemonic key in Qt texts and is not displayed.
    const QString menu = w->menu(2)->title().remove('&');
    QString entry = w->action(60)->text().remove('&');
    // Drops the ellipsis character from the menu entry, as the hint names the entry without it.
    entry.remove(QChar(0x2026));
    ASSERT_TRUE(w->menu(2)->actions().contains(w->action(60)));
    EXPECT_EQ(hint,
              QStringLiteral("Use '%1 > %2 > System > Program Locations'\nto specify the system web browser path. "
                             "Then try again.")
                  .arg(menu, entry));
    // The hint was compared with the live menu texts, so it would follow any renaming; these two
    // checks pin the words themselves.
    EXPECT_EQ(menu, "View");
    EXPECT_EQ(entry, "Settings");
}

// Every palette choice offers the built-in palette and the user's palette files.
TEST_F(TextsTest, PaletteChoicesListTheDefaultAndTheUsersPalettes)
{
    QDir().mkpath(userDir() + "palettes");
    for (const char* name : {"Rainbow", "deep"}) {
        QFile file(userDir() + "palettes/" + name + ".pal");
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("0 0.0 0.0 1.0\n1 1.0 0.0 0.0\n");
    }
    const QString path = makeCollection("palettes.qel", {3, 4});
    TextsWindow* w = startOn(path);
    ASSERT_NE(w, nullptr);
    // The first start copied the installation's palettes beside ours: the user's folder holds ours alone.
    QDir palettes(userDir() + "palettes");
    for (const QString& name : palettes.entryList({"*.pal"}, QDir::Files))
        if (name != "Rainbow.pal" && name != "deep.pal")
            ASSERT_TRUE(palettes.remove(name)) << name.toStdString();
    // The built-in palette comes first, then the files sorted without regard to case. By character
    // code "Rainbow" would precede "deep", as R is 82 and d is 100.
    const QStringList expected = {"Qel", "deep", "Rainbow"};
    const struct
    {
        int id;
        const char* dialog;
        const char* combo;
    } rows[] = {{700, "DlgMapProperties", "ComboBox3"}, {701, "DlgWinProperties", "cbPalette"}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.dialog);
        QStringList items;
        QString current;
        w->dialogScripts[row.dialog] << [&](QDialog& form) {
            auto* box = form.findChild<QComboBox*>(row.combo);
            EXPECT_NE(box, nullptr);
            // An ASSERT cannot be used here, because it returns no value and this script must
            // return a bool. The lists then stay empty and the comparisons below fail.
            if (!box)
                return false;
            for (int i = 0; i < box->count(); ++i)
                items << box->itemText(i);
            current = box->currentText();
            form.show();
            // The popup is opened only after the form is shown, since its visibility depends on
            // that of its parent.
            box->showPopup();
            EXPECT_TRUE(box->view()->isVisible()) << "the list opens";
            box->hidePopup();
            saveShot(form, QStringLiteral("palettes-%1.png").arg(row.id));
            return false;
        };
        w->setMenuWinPr();
        ASSERT_NE(w->action(row.id), nullptr);
        w->action(row.id)->trigger();
        EXPECT_EQ(items, expected);
        EXPECT_EQ(current, "Qel");
    }
}
