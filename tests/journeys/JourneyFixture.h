#pragma once

#include "Shots.h"
#include "TestFiles.h"
#include "app/MainWindowFixture.h"

#include "app/RCanvas.h"
#include "app/RDockWidget.h"
#include "app/RDockWidgetTable.h"
#include "app/RMenu.h"
#include "collops/RCollection.h"
#include "collops/RStation.h"
#include "drawing/RColorScale.h"
#include "drawing/RProjector.h"
#include "drawing/RWindow.h"
#include "maps/RMapWindow.h"
#include "ui/RStandardDialogs.h"
#include "views/RView.h"

#include <QAbstractButton>
#include <QAction>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenuBar>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollArea>
#include <QSet>
#include <QTableWidget>
#include <QTest>
#include <QTreeWidget>
#include <QWindow>

#include <gtest/gtest.h>

// The program's window as a user meets it, with a record of the context menus it pops up (a
// popup waits for nobody here: the journey picks its entry from the record).
class JourneyWindow : public TestMainWindow
{
public:
    void popupMenu(RMenu* menu, const QPoint& globalPos) override
    {
        popups << menu;
        (void)globalPos;
    }
    // Questions come as the program's boxes on a screen, answered by their buttons.
    int yesNoQuery(const QString& title, const QString& text, bool* keepAsking, int, bool withCancel) override
    {
        asked << QStringLiteral("%1: %2").arg(title, text);
        return ::yesNoQuery(static_cast<QWidget*>(this), title, text, keepAsking, withCancel);
    }
    // Boxes recorded and, when asked for, also shown as the program's own boxes, answered by the
    // standard scripts.
    void showMessageBox(const QString& title, const QString& text, const QString& informativeText, int icon) override
    {
        TestMainWindow::showMessageBox(title, text, informativeText, icon);
        if (realBoxes)
            RMainWindow::showMessageBox(title, text, informativeText, icon);
    }
    QList<QPointer<RMenu>> popups;
    bool realBoxes = false;
};

namespace journey {

// Qt's warnings of misuse seen while a journey runs.
inline QStringList& misuse()
{
    static QStringList seen;
    return seen;
}

inline QtMessageHandler& previousHandler()
{
    static QtMessageHandler previous = nullptr;
    return previous;
}

inline void recordMisuse(QtMsgType type, const QMessageLogContext& context, const QString& text)
{
    static const char* const patterns[] = {"QPainter::begin", "Painter not active", "Recursive repaint",
                                           "QObject::connect: No such", "QLayout: Attempting to add"};
    for (const char* pattern : patterns)
        if (text.contains(QLatin1String(pattern)))
            misuse() << text;
    if (previousHandler())
        previousHandler()(type, context, text);
}

// A menu's or action's text as read: without the mnemonic's '&' and the ellipsis of a dialog.
inline QString plain(QString text)
{
    text.remove(QLatin1Char('&'));
    if (text.endsWith(QChar(0x2026)))
        text.chop(1);
    return text.trimmed();
}

// The entry of the menu at the path of visible texts below it, each submenu opened on the way as a
// user opens it; null when a text is missing.
inline QAction* entryOf(QMenu* menu, const QStringList& path)
{
    QMenu* at = menu;
    for (int i = 0; at && i < path.size(); ++i) {
        emit at->aboutToShow();
        QAction* found = nullptr;
        for (QAction* a : at->actions())
            if (!a->isSeparator() && a->isVisible() && plain(a->text()) == path.at(i)) {
                found = a;
                break;
            }
        if (!found || i + 1 == path.size())
            return found;
        at = found->menu();
    }
    return nullptr;
}

// Clicks the dialog's button of that visible text ("OK", "Cancel"); false when there is none.
inline bool clickText(QDialog& dialog, const QString& text)
{
    for (QAbstractButton* b : dialog.findChildren<QAbstractButton*>())
        if (plain(b->text()) == text && b->isEnabled()) {
            b->click();
            return true;
        }
    ADD_FAILURE() << "no button " << text.toStdString() << " in " << dialog.objectName().toStdString();
    return false;
}

// The widget point at which the map draws the position.
inline QPoint mapPoint(RMapWindow* map, double lon, double lat, qreal pixelRatio)
{
    if (!map || !map->projector)
        return QPoint(-1, -1);
    double x = lon;
    double y = lat;
    if (!map->projector->project(x, y))
        return QPoint(-1, -1);
    const QPointF device = map->matrix.map(QPointF(x, y));
    return QPoint(qRound(device.x() / pixelRatio), qRound(device.y() / pixelRatio));
}

// How many distinct colours the rectangle holds.
inline int colourCount(const QImage& image, const QRect& rect)
{
    QSet<QRgb> colours;
    const QRect r = rect.intersected(image.rect());
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            colours.insert(image.pixel(x, y) & 0xffffff);
    return colours.size();
}

// The two ends of the first look's long run east of 17 E: the westernmost station there and the
// easternmost of all, each as longitude and latitude.
inline bool longRunEnds(RCollection* collection, QPointF& west, QPointF& east)
{
    west = QPointF(1e9, 0);
    east = QPointF(-1e9, 0);
    RStation st(collection, 10);
    for (int id = 0; collection && id < collection->stationCount(); ++id) {
        if (st.readMetaData(id) != QEL::NoErr)
            return false;
        const double lon = st.metaLongitude();
        if (lon > 17 && lon < west.x())
            west = QPointF(lon, st.metaLatitude());
        if (lon > east.x())
            east = QPointF(lon, st.metaLatitude());
    }
    return west.x() < east.x();
}

inline QByteArray readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

inline bool writeAll(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

// A program of the field run on a file: its standard output, empty when it failed.
inline QString runTool(const QString& program, const QStringList& arguments, QString* errors = nullptr)
{
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(120000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        if (errors)
            *errors = QString::fromUtf8(process.readAllStandardError());
        return QString();
    }
    return QString::fromUtf8(process.readAllStandardOutput());
}

// A form ended with OK; as a dialog script.
inline bool clickOk(QDialog& form)
{
    clickText(form, "OK");
    return false;
}

// Every item of a choice list selected with its button, OK.
inline bool selectAll(QDialog& form)
{
    clickText(form, "Select All");
    clickText(form, "OK");
    return false;
}

// In the derived-variable manager: each TEOS-10 kind whose entry starts with one of the names
// chosen in its group and added, with a picture of the form named shot when given, then OK.
inline void addTeosVariables(QDialog& form, const QStringList& names, const char* shot = nullptr)
{
    auto* tree = form.findChild<QTreeWidget*>("choicesTree");
    ASSERT_NE(tree, nullptr);
    QTreeWidgetItem* group = nullptr;
    for (int g = 0; g < tree->topLevelItemCount(); ++g)
        if (tree->topLevelItem(g)->text(0) == "Physical Properties (TEOS-10)")
            group = tree->topLevelItem(g);
    ASSERT_NE(group, nullptr);
    for (const QString& name : names) {
        QTreeWidgetItem* item = nullptr;
        for (int k = 0; k < group->childCount() && !item; ++k)
            if (group->child(k)->text(0).startsWith(name) && !group->child(k)->text(0).contains("EOS80"))
                item = group->child(k);
        ASSERT_NE(item, nullptr) << name.toStdString();
        tree->setCurrentItem(item);
        clickText(form, "Add");
    }
    if (shot)
        saveShot(&form, shot);
    clickText(form, "OK");
}

// The identification of a derived variable's input by its role: the adjusted pressure,
// temperature or salinity of an Argo collection chosen, OK; the role asked for.
inline QString identifyAdjustedInput(QDialog& form)
{
    auto* label = form.findChild<QLabel*>("txtLabel");
    const QString role = label ? label->text() : QString();
    const QString wanted = role.contains("alinity") ? "Practical Salinity (adjusted)"
        : role.contains("emperature")               ? "Temperature (adjusted)"
                                                    : "Pressure (adjusted)";
    auto* list = form.findChild<QListWidget*>("listWidget");
    for (int k = 0; list && k < list->count(); ++k)
        if (list->item(k)->text().contains(wanted)) {
            list->setCurrentRow(k);
            break;
        }
    clickText(form, "OK");
    return role;
}

} // namespace journey

// One road of a user through the program: the window started as the program starts it, in a
// home of its own with the build's installation, then driven only through its menus, keys, mouse
// clicks, dialogs and file dialogs.
class Journey : public MainWindowTest
{
protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        journey::misuse().clear();
        journey::previousHandler() = qInstallMessageHandler(journey::recordMisuse);
        ASSERT_TRUE(work.isValid());
        dir = work.path() + QLatin1Char('/');
        savedCwd = QDir::currentPath();
        QDir::setCurrent(dir);
    }
    void TearDown() override
    {
        // What is left open goes as the program ends, its warnings counted too.
        delete RMainWindow::existing();
        QApplication::processEvents();
        qInstallMessageHandler(journey::previousHandler());
        journey::previousHandler() = nullptr;
        EXPECT_TRUE(journey::misuse().isEmpty()) << journey::misuse().join('\n').toStdString();
        QDir::setCurrent(savedCwd);
        MainWindowTest::TearDown();
    }

    // As main starts the program: the window of the installation, shown, its start screen set.
    JourneyWindow* startProgram()
    {
        auto* window = new JourneyWindow;
        window->exeDir = installDir() + QStringLiteral("bin");
        window->screen = QRect(0, 0, 1680, 1050);
        window->realOpening = true;
        window->boxSink = &lastBoxes;
        if (!TestMainWindow::start(window))
            return nullptr;
        w = window;
        w->show();
        w->setStartScreen(nullptr);
        QApplication::processEvents();
        return w;
    }

    // The menu bar's entry at the path of texts ("File", "Open"); a failure when it is missing.
    QAction* menuEntry(const QStringList& path)
    {
        if (path.isEmpty())
            return nullptr;
        for (QAction* top : w->menuBar()->actions())
            if (top->menu() && journey::plain(top->text()) == path.first()) {
                QAction* a = journey::entryOf(top->menu(), path.mid(1));
                if (!a)
                    ADD_FAILURE() << "no menu entry " << path.join(" > ").toStdString();
                return a;
            }
        ADD_FAILURE() << "no menu " << path.first().toStdString();
        return nullptr;
    }

    // Chooses the entry as a user does; false when it is missing or disabled.
    bool choose(const QStringList& path)
    {
        QAction* a = menuEntry(path);
        if (!a)
            return false;
        if (!a->isEnabled()) {
            ADD_FAILURE() << "disabled: " << path.join(" > ").toStdString();
            return false;
        }
        a->trigger();
        QApplication::processEvents();
        return true;
    }

    // A right click on the canvas at the point, then the entry of the menu it popped up.
    bool chooseInContextMenu(QPoint at, const QStringList& path)
    {
        w->popups.clear();
        click(at, Qt::RightButton);
        if (w->popups.isEmpty() || !w->popups.last()) {
            ADD_FAILURE() << "no context menu at " << at.x() << "," << at.y();
            return false;
        }
        QAction* a = journey::entryOf(w->popups.last(), path);
        if (!a || !a->isEnabled()) {
            ADD_FAILURE() << (a ? "disabled: " : "no context entry ") << path.join(" > ").toStdString();
            return false;
        }
        a->trigger();
        QApplication::processEvents();
        return true;
    }

    // The next file dialog is answered with the path, typed into its name field and accepted;
    // a filter starting with the text is chosen first when one is given.
    void answerFileDialog(const QString& path, const QString& filter = QString())
    {
        w->standardScripts << [this, path, filter](QDialog& dialog) {
            auto* files = qobject_cast<QFileDialog*>(&dialog);
            if (!files) {
                ADD_FAILURE() << "a file dialog was expected, not " << dialog.windowTitle().toStdString();
                return;
            }
            fileDialogs << files->windowTitle();
            if (!filter.isEmpty()) {
                const QStringList filters = files->nameFilters();
                const QStringList chosen = filters.filter(QRegularExpression("^" + QRegularExpression::escape(filter)));
                EXPECT_FALSE(chosen.isEmpty()) << filters.join(";;").toStdString();
                if (!chosen.isEmpty())
                    files->selectNameFilter(chosen.first());
            }
            files->selectFile(path);
            if (auto* name = files->findChild<QLineEdit*>(QStringLiteral("fileNameEdit")))
                name->setText(path);
            // Its Open or Save button, as a user ends it.
            auto* box = files->findChild<QDialogButtonBox*>();
            QAbstractButton* ok = nullptr;
            for (QAbstractButton* b : box ? box->buttons() : QList<QAbstractButton*>())
                if (box->buttonRole(b) == QDialogButtonBox::AcceptRole)
                    ok = b;
            if (ok && ok->isEnabled())
                ok->click();
            else
                static_cast<QDialog*>(files)->accept();
        };
    }

    // A click at the canvas point as the window system delivers it: the point scrolled into view
    // first, then the press and release through the window, which gives the focus and the context
    // menu as on a screen.
    void click(QPoint at, Qt::MouseButton button = Qt::LeftButton)
    {
        RCanvas* c = w->canvasWidget();
        w->scrollArea()->ensureVisible(at.x(), at.y(), 20, 20);
        QApplication::processEvents();
        const QPoint inWindow = c->mapTo(w, at);
        QWindow* window = w->windowHandle();
        QTest::mouseMove(window, inWindow);
        QTest::mousePress(window, button, Qt::NoModifier, inWindow);
        QTest::mouseRelease(window, button, Qt::NoModifier, inWindow);
        QApplication::processEvents();
    }
    void leftClick(QPoint at) { click(at, Qt::LeftButton); }
    // A key as the keyboard gives it: to the widget with the focus, shortcuts first.
    void press(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QApplication::setActiveWindow(w);
        QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : w;
        QTest::keyClick(target, Qt::Key(key), modifiers);
        QApplication::processEvents();
    }

    // The first look the build writes, opened as scripts/run opens it: its path as the program's
    // argument. Opened from a copy, so that the build's own stays as it is.
    bool openBuiltFirstLook()
    {
        if (!w && !startProgram())
            return false;
        copyFolder(installDir() + QStringLiteral("../first-look"), dir + QStringLiteral("first-look"));
        quint16 port = 0;
        QString password;
        w->processCommandLine({QStringLiteral("quelara"), dir + QStringLiteral("first-look/MapView.qel")}, port, password);
        QApplication::processEvents();
        return view() && map() && QFileInfo(view()->filePath).fileName() == QLatin1String("FirstLook.xview");
    }

    RView* view() const { return w ? w->currentView() : nullptr; }
    RMapWindow* map() const { return view() ? view()->mapWin : nullptr; }
    qreal ratio() const { return w->canvasWidget()->pixelRatio(); }
    // What the canvas shows on the screen.
    QImage canvasPicture() const { return w->canvasWidget()->grab().toImage(); }
    // The map's plot area in widget pixels.
    QRect mapArea() const
    {
        const QRect r = map()->plotRect;
        return QRect(qRound(r.left() / ratio()), qRound(r.top() / ratio()), qRound(r.width() / ratio()),
                     qRound(r.height() / ratio()));
    }
    QPoint stationPoint(double lon, double lat) const { return journey::mapPoint(map(), lon, lat, ratio()); }

    // How many of the collection's stations the map draws where they lie, in its symbol colour.
    int stationsDrawn()
    {
        RCollection* collection = w->currentCollection();
        const QImage shown = canvasPicture();
        const RColorScale& scale = map()->RWindow::parent ? map()->RWindow::parent->colorScale : map()->colorScale;
        const QRgb symbol = scale.colors.at(size_t(map()->symbolColor)).rgb();
        // The current station is drawn in the highlight's colour.
        const QRgb highlight = scale.colors.at(size_t(RMapWindow::highlightColor())).rgb();
        RStation st(collection, 10);
        int n = 0;
        for (int id = 0; id < collection->stationCount(); ++id) {
            if (st.readMetaData(id) != QEL::NoErr)
                continue;
            // As the map draws it: a stored 0 to 360 longitude on a map of -180 to 180.
            const QPoint at = stationPoint(st.metaLongitude(map()->geographicMap(), nullptr), st.metaLatitude());
            bool found = false;
            for (int dy = -2; dy <= 2 && !found; ++dy)
                for (int dx = -2; dx <= 2 && !found; ++dx)
                    found = shown.valid(at + QPoint(dx, dy))
                        && (shown.pixel(at + QPoint(dx, dy)) == symbol
                            || shown.pixel(at + QPoint(dx, dy)) == highlight);
            n += found && mapArea().contains(at) ? 1 : 0;
        }
        return n;
    }

    // The texts of a dock's table column.
    QStringList dockColumn(int dockId, int column) const
    {
        QStringList texts;
        RDockWidget* d = w->dockWidget(dockId);
        if (!d || !d->table())
            return texts;
        for (int row = 0; row < d->table()->rowCount(); ++row)
            texts << d->valueAt(row, column);
        return texts;
    }

    // A real sample copied into a folder of the journey's own, where an import writes beside it.
    QString copyOfSample(const QString& name)
    {
        QDir().mkpath(dir + "in");
        const QString path = dir + "in/" + QFileInfo(name).fileName();
        EXPECT_TRUE(QFile::copy(sharedDataDir() + "samples/" + name, path)) << name.toStdString();
        return path;
    }
    // A file written into that folder.
    QString inputFile(const QString& name, const QByteArray& bytes)
    {
        QDir().mkpath(dir + "in");
        const QString path = dir + "in/" + name;
        EXPECT_TRUE(journey::writeAll(path, bytes)) << path.toStdString();
        return path;
    }

    // The first start's copy of an installed sample collection.
    QString sampleCollection(const QString& name) const
    {
        return userDir() + QStringLiteral("data/%1/%1.qel").arg(name);
    }
    // The program started and its first look, the MapView sample, opened from File ▸ Open.
    bool openFirstLook()
    {
        if (!startProgram())
            return false;
        answerFileDialog(sampleCollection(QStringLiteral("MapView")));
        return choose({"File", "Open"}) && w->currentCollection() && map();
    }

    QString boxesText() const { return (w ? w->boxes : lastBoxes).join('\n'); }

    QTemporaryDir work;
    QString dir;
    QString savedCwd;
    JourneyWindow* w = nullptr;
    QStringList fileDialogs;
};
