#include "MenuWindowFixture.h"
#include "Shots.h"

#include "app/RDockWidget.h"
#include "app/RDockWidgetTable.h"
#include "app/RTextSize.h"
#include "ui/ListFont.h"
#include "util/RConfig.h"

#include <QApplication>
#include <QListWidget>
#include <QMenuBar>
#include <QPushButton>
#include <QSpinBox>
#include <QStatusBar>
#include <QTextStream>

namespace {

// One line per widget: what a look at the window compares, its text size first.
QString describe(const QWidget* w)
{
    const QFont f = w->font();
    const QPalette p = w->palette();
    return QStringLiteral("%1 %2 | %3pt %4 w%5 | hint %6x%7 | %8,%9 %10x%11 | %12 %13 %14")
        .arg(QLatin1String(w->metaObject()->className()), w->objectName())
        .arg(f.pointSize())
        .arg(f.family())
        .arg(f.weight())
        .arg(w->sizeHint().width())
        .arg(w->sizeHint().height())
        .arg(w->x())
        .arg(w->y())
        .arg(w->width())
        .arg(w->height())
        .arg(p.color(QPalette::WindowText).name(), p.color(QPalette::Window).name(), p.color(QPalette::Base).name());
}

// The widgets whose font is not the size: none is left out, hidden ones included, each polished
// as its first show polishes it.
QStringList otherSizes(const QList<QWidget*>& widgets, int points)
{
    QStringList other;
    for (QWidget* w : widgets) {
        // The dock's own title buttons, hidden behind the program's title bar.
        if (w->objectName().startsWith(QLatin1String("qt_dockwidget_")))
            continue;
        w->ensurePolished();
        if (w->font().pointSize() != points)
            other << describe(w);
    }
    return other;
}

// The dump of a window's widgets beside its pictures, for a look before and after a change.
void saveDump(const QList<QWidget*>& widgets, const QString& name)
{
    const QString folder = qEnvironmentVariable("QUELARA_SHOTS_DIR");
    if (folder.isEmpty())
        return;
    QDir().mkpath(folder);
    QFile file(QDir(folder).filePath(name));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QTextStream out(&file);
    for (const QWidget* w : widgets)
        out << describe(w) << '\n';
}

class TextSizeTest : public MenuWindowTest
{
protected:
    // The window shown on a sample collection with both docks filled by the current station.
    MenuWindow* startShown()
    {
        MenuWindow* w = start();
        if (!w)
            return nullptr;
        w->show();
        const QString copy = dir + QString::number(++starts) + QLatin1Char('/');
        if (!w->collectionManager()->openCollection(copyOfInstalled("SAVE", copy), "$TwoScatterWin$", QEL::ReadWrite))
            return nullptr;
        AppStatus::instance()->setAppStatus(AppStatus::Ready);
        w->drawCanvas(true, 0);
        RView* view = w->currentView();
        view->currentChanged(view->mapWin->validStations.stationId(0), 0, false);
        QCoreApplication::processEvents();
        return w;
    }

    int starts = 0;

    // Every widget of the window with the bar's menus, which are made when first asked for.
    static QList<QWidget*> windowWidgets(MenuWindow* w)
    {
        for (int slot = 0; slot < RMainWindow::menuSlots; ++slot)
            w->menu(slot);
        QList<QWidget*> widgets {w};
        widgets << w->findChildren<QWidget*>();
        return widgets;
    }

    // The settings dialog run with the text size set to points and OK pressed.
    static void setTextSize(MenuWindow* w, int points)
    {
        w->dialogScripts["DlgGeneralSettings"] << [points](QDialog& dialog) {
            dialog.findChild<QSpinBox*>("txtfontSize")->setValue(points);
            dialog.findChild<QPushButton*>("buttonOk")->click();
            return true;
        };
        w->processMenuID(60);
        QCoreApplication::processEvents();
    }

    // The sample filter opened: the widgets whose size differs, and how many of its lists have the
    // program's list font.
    static QStringList sampleFilterOtherSizes(MenuWindow* w, int points, const QString& shot)
    {
        QStringList other;
        w->canvasWidget()->currentWinId = 1;
        w->enableActionStatusChanged(AppStatus::Ready);
        bool opened = false;
        w->dialogScripts["DlgSampleFilter"] << [&](QDialog& form) {
            opened = true;
            form.show();
            QCoreApplication::processEvents();
            auto* flags = form.findChild<QListWidget*>("qfList");
            EXPECT_NE(flags, nullptr);
            if (flags) {
                EXPECT_EQ(flags->font().family(), listFont().family());
                // Tall enough for every flag of the scheme at the size shown.
                EXPECT_GE(flags->viewport()->height(), flags->count() * QFontMetrics(flags->font()).lineSpacing());
            }
            QList<QWidget*> widgets {&form};
            widgets << form.findChildren<QWidget*>();
            other = otherSizes(widgets, points);
            saveShot(form, shot);
            form.findChild<QPushButton*>("buttonCancel")->click();
            return false;
        };
        w->action(52)->trigger();
        EXPECT_TRUE(opened);
        return other;
    }
};

} // namespace

// The stored text size reaches every widget of the window, the docks, the status bar and the bar's
// menus, at the smallest size the settings offer, the default and the largest, and the docks' rows
// hold their text; a dialog opened later has it too, its lists as well, whose own font is smaller,
// and they are measured at it.
// Without a stored text size the settings dialog shows the size the window has, whatever the
// platform's, and its OK without a change leaves every text as it was.
TEST_F(TextSizeTest, SettingsWithoutAStoredSizeShowTheWindowsSize)
{
    MenuWindow* w = start();
    ASSERT_NE(w, nullptr);
    w->show();
    w->setStartScreen(nullptr);
    QCoreApplication::processEvents();
    ASSERT_TRUE(w->action(CommandId::Settings)->isEnabled());
    const int window = RTextSize::pointSize() > 0 ? RTextSize::pointSize() : QApplication::font().pointSize();
    const int bar = w->menuBar()->font().pointSize();
    int shown = -1;
    w->dialogScripts["DlgGeneralSettings"] << [&shown](QDialog& dialog) {
        shown = dialog.findChild<QSpinBox*>("txtfontSize")->value();
        dialog.findChild<QPushButton*>("buttonOk")->click();
        return true;
    };
    w->action(CommandId::Settings)->trigger();
    QCoreApplication::processEvents();
    EXPECT_EQ(shown, window);
    EXPECT_EQ(w->menuBar()->font().pointSize(), bar);
    EXPECT_EQ(RTextSize::pointSize() > 0 ? RTextSize::pointSize() : QApplication::font().pointSize(), window);
}

TEST_F(TextSizeTest, StoredSizeReachesEveryWidget)
{
    const struct
    {
        const char* file;
        int points;
    } rows[] = {{"[Font]\ntxtFontPtSize = 4\n", 4}, {"", 10}, {"[Font]\ntxtFontPtSize = 40\n", 40}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.points);
        QFile::remove(settingsPath());
        if (*row.file)
            writeSettings(row.file);
        MenuWindow* w = startShown();
        ASSERT_NE(w, nullptr) << lastBoxes.join('\n').toStdString();
        const QList<QWidget*> widgets = windowWidgets(w);
        EXPECT_EQ(otherSizes(widgets, row.points).join('\n').toStdString(), "");
        // The docks' rows grow with their text: the rows of the platform's size would let the
        // lines of a larger size run into each other.
        for (int id : {RMainWindow::CurrStationDock, RMainWindow::CurrSampleDock}) {
            RDockWidget* dock = w->dockWidget(id);
            ASSERT_NE(dock, nullptr);
            EXPECT_GE(dock->table()->rowHeight(0), QFontMetrics(dock->table()->font()).height() * 3 / 4) << id;
        }
        EXPECT_EQ(sampleFilterOtherSizes(w, row.points, QStringLiteral("text-%1-sample-filter.png").arg(row.points))
                      .join('\n')
                      .toStdString(),
                  "");
        QCoreApplication::processEvents();
        const QString tag = QStringLiteral("text-%1-").arg(row.points);
        saveDump(widgets, tag + "widgets.txt");
        saveShot(w, tag + "window.png");
        saveShot(w->statusBar(), tag + "status-bar.png");
        saveShot(w->menuBar(), tag + "menu-bar.png");
        for (int id : {RMainWindow::CurrStationDock, RMainWindow::CurrSampleDock})
            if (RDockWidget* dock = w->dockWidget(id))
                saveShot(dock, tag + QStringLiteral("dock-%1.png").arg(id));
        RMenu* file = w->menu(0);
        file->adjustSize();
        saveShot(file, tag + "file-menu.png");
        delete w;
    }
}

// A size chosen in the settings reaches the widgets at once, the docks and the menus made before
// and after, and the dialogs opened after; a second choice replaces the first.
TEST_F(TextSizeTest, SettingsChangeTheSizeOfWindowDocksMenusAndLaterDialogs)
{
    MenuWindow* w = startShown();
    ASSERT_NE(w, nullptr) << lastBoxes.join('\n').toStdString();
    // A menu made before the change.
    ASSERT_NE(w->menu(3), nullptr);
    for (int points : {14, 6}) {
        SCOPED_TRACE(points);
        setTextSize(w, points);
        EXPECT_EQ(RConfig(settingsPath(), nullptr, "Font").getIntEntry("txtFontPtSize"), points);
        EXPECT_EQ(otherSizes(windowWidgets(w), points).join('\n').toStdString(), "");
        for (int id : {RMainWindow::CurrStationDock, RMainWindow::CurrSampleDock}) {
            RDockWidget* dock = w->dockWidget(id);
            ASSERT_NE(dock, nullptr);
            EXPECT_EQ(dock->table()->font().pointSize(), points);
        }
        EXPECT_EQ(sampleFilterOtherSizes(w, points, QStringLiteral("text-changed-%1-sample-filter.png").arg(points))
                      .join('\n')
                      .toStdString(),
                  "");
        saveShot(w, QStringLiteral("text-changed-%1-window.png").arg(points));
    }
}
