/*
 * Builds the about box on a main window with fixed answers and checks what it shows, copies and
 * draws. The window's folders, commands and identification go through the dialog into a two-column
 * table; the first test reads them back and then rebuilds the expected clipboard text from those
 * same cells. Application-wide values are replaced before the copy and put back afterwards. Both
 * tests render the frame to an image, once with the installed picture and once with a path that
 * leads to none.
 */
#include "dialogs/settings/DlgQELVersion.h"

#include "ScriptedWindow.h"
#include "util/System.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFrame>
#include <QHeaderView>
#include <QImage>
#include <QPushButton>
#include <QTableWidget>

#include <gtest/gtest.h>

namespace {

// The facts of a main window: its folders, its commands and its identification.
class AboutWindow : public ScriptedWindow
{
public:
    QString browser = "firefox --new-window";
    QString viewer;
    QString install = "/opt/quelara/";
    QWidget* mainWidget() override { return nullptr; }
    QString installDirectory() override { return install; }
    void programCommands(QString& b, QString& v) const override
    {
        b = browser;
        v = viewer;
    }
    QString appIdentifierString(bool withName, bool withVersion, bool with64Bit, bool withPlatform) override
    {
        // Each flag prints as 0 or 1, which makes the arguments of the call readable in the table:
        // "0|1|1|1" means the name was left out and the other three parts were asked for.
        return QStringLiteral("%1|%2|%3|%4").arg(withName).arg(withVersion).arg(with64Bit).arg(withPlatform);
    }
};

QStringList column(QTableWidget* table, int c)
{
    QStringList texts;
    for (int r = 0; r < table->rowCount(); ++r)
        texts << (table->item(r, c) ? table->item(r, c)->text() : QString("<none>"));
    return texts;
}

QString installPicture()
{
    return QStringLiteral(QUELARA_INSTALL_DIR) + "/bin/qel_about-logo.png";
}

} // namespace

TEST(DlgQELVersion, TenRowsOfTheWindowsFactsAndTheirClipboardCopy)
{
    AboutWindow window;
    DlgQELVersion dialog(&window, installPicture());
    EXPECT_EQ(dialog.windowTitle(), "About Quelara");
    auto* table = dialog.findChild<QTableWidget*>("tbl");
    ASSERT_TRUE(table);
    EXPECT_EQ(column(table, 0), (QStringList {"Version", "TEOS-10 Version", "User Directory", "Browser", "Viewer",
                                              "User Name", "Host Name", "Settings File", "Installation Path",
                                              "Temp Directory"}));
    const QStringList values = column(table, 1);
    // Must hold before the fixed indices 0 to 9 are used below.
    ASSERT_EQ(values.size(), 10);
    EXPECT_EQ(values[0], "0|1|1|1");
    EXPECT_TRUE(values[1].startsWith("3.1 - Oct/2018.")) << values[1].toStdString();
    EXPECT_EQ(values[2], QDir::toNativeSeparators(window.userDirectory()));
    EXPECT_EQ(values[3], "firefox --new-window");
    // An empty command keeps its row.
    EXPECT_EQ(values[4], "");
    EXPECT_EQ(values[5], userName());
    EXPECT_EQ(values[6], hostName());
    EXPECT_EQ(values[7], QDir::toNativeSeparators(window.settingsFilePath()));
    EXPECT_EQ(values[8], "/opt/quelara/");
    EXPECT_EQ(values[9], QDir::toNativeSeparators(window.tmpDirPath()));

    EXPECT_EQ(table->selectionMode(), QAbstractItemView::NoSelection);
    EXPECT_EQ(table->editTriggers(), QAbstractItemView::NoEditTriggers);
    EXPECT_FALSE(table->showGrid());
    EXPECT_TRUE(table->horizontalHeader()->isHidden());
    EXPECT_TRUE(table->verticalHeader()->isHidden());
    // Integer division: a table 503 wide gets columns of 100 and 377, which leaves 26 free.
    EXPECT_EQ(table->columnWidth(0), table->width() / 5);
    EXPECT_EQ(table->columnWidth(1), table->width() * 75 / 100);
    auto* copy = dialog.findChild<QPushButton*>("pbCopy");
    ASSERT_TRUE(copy);
    EXPECT_FALSE(copy->autoDefault());
    EXPECT_TRUE(dialog.findChild<QPushButton*>("pbClose")->isDefault());
    EXPECT_EQ(copy->nextInFocusChain(), dialog.findChild<QPushButton*>("pbClose"));

    // Both values belong to the whole process, so they are saved here and restored below. Only
    // EXPECT checks stand in between, because a failing ASSERT would return early and leave the
    // replacements to later tests.
    const QString domain = QCoreApplication::organizationDomain();
    const QVariant notice = qApp->property("Copyright");
    QCoreApplication::setOrganizationDomain("quelara.invalid");
    qApp->setProperty("Copyright", "(c) the makers");
    // A known old text makes sure that the comparison below sees what the click wrote.
    QGuiApplication::clipboard()->setText("old");
    dialog.show();
    copy->click();
    QString expected = QCoreApplication::applicationName() + "\nquelara.invalid\n(c) the makers\n\n";
    for (int r = 0; r < 10; ++r)
        expected += column(table, 0)[r] + ":\t" + values[r] + "\n";
    EXPECT_EQ(QGuiApplication::clipboard()->text(), expected);
    EXPECT_TRUE(expected.contains("\nViewer:\t\n"));
    EXPECT_TRUE(dialog.isVisible()) << "the copy leaves the box open";
    QCoreApplication::setOrganizationDomain(domain);
    qApp->setProperty("Copyright", notice);

    // The picture scaled into its frame, and the box fixed in size.
    auto* frame = dialog.findChild<QFrame*>("Frame1");
    ASSERT_TRUE(frame);
    const QImage shot = frame->grab().toImage();
    // Counts pixels that differ from the window colour; a frame of 200 by 100 needs more than 2000
    // of them.
    int coloured = 0;
    for (int y = 0; y < shot.height(); ++y)
        for (int x = 0; x < shot.width(); ++x)
            coloured += shot.pixelColor(x, y) != frame->palette().color(QPalette::Window);
    EXPECT_GT(coloured, shot.width() * shot.height() / 10);
    EXPECT_EQ(dialog.minimumSize(), dialog.maximumSize());
}

TEST(DlgQELVersion, AMissingPictureLeavesTheFrameEmpty)
{
    AboutWindow window;
    DlgQELVersion dialog(&window, window.userDirectory() + "none.png");
    auto* frame = dialog.findChild<QFrame*>("Frame1");
    ASSERT_TRUE(frame);
    dialog.show();
    const QImage shot = frame->grab().toImage();
    // The corner pixel serves as reference, so no particular palette is assumed. ASSERT ends the
    // test at the first stray pixel instead of reporting hundreds.
    const QColor background = shot.pixelColor(0, 0);
    for (int y = 0; y < shot.height(); y += 7)
        for (int x = 0; x < shot.width(); x += 7)
            ASSERT_EQ(shot.pixelColor(x, y), background) << x << "," << y;
}
