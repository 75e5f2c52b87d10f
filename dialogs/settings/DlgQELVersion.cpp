/*
 * Shows version and installation facts of the running program and copies them as text. The
 * constructor builds the widgets, collects label and value pairs from the main window and the
 * system, fills the table and then fixes the sizes from the finished contents. clipboardCopy()
 * reads the table cells back instead of asking again, so the copy matches what is on display. The
 * main window may be null; the rows that depend on it then have empty values.
 */
#include "dialogs/settings/DlgQELVersion.h"

#include "science/TEOS10.h"
#include "ui/DlgStdDisplayTable.h"
#include "ui/RPixmapWidget.h"
#include "util/System.h"
#include "util/host/RMainWindowServices.h"

#include <QApplication>
#include <QClipboard>
#include <QCoreApplication>
#include <QDir>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

// Must match the number of pairs in the constructor's rows array: a smaller number does not
// compile, a larger one adds rows with empty texts.
constexpr int rowCount = 10;
constexpr int frameSide = 160;
constexpr int tableWidth = 600;

} // namespace

DlgQELVersion::DlgQELVersion(RMainWindowServices* mainWindow, const QString& picturePath)
    : RDialog(mainWindow ? mainWindow->mainWidget() : nullptr)
{
    setWindowTitle(QStringLiteral("About Quelara"));

    auto* frame = new QFrame(this);
    frame->setObjectName(QStringLiteral("Frame1"));
    frame->setFrameShape(QFrame::NoFrame);
    // The picture widget takes the frame's size when it is made.
    frame->setFixedSize(frameSide, frameSide);

    table = new QTableWidget(this);
    table->setObjectName(QStringLiteral("tbl"));
    table->setFont(QFont(QStringLiteral("MS Shell Dlg 2"), 8));
    table->setFocusPolicy(Qt::NoFocus);
    table->setTabKeyNavigation(false);
    table->setFixedWidth(tableWidth);

    auto* copy = new QPushButton(QStringLiteral("Clipboard Copy"), this);
    copy->setObjectName(QStringLiteral("pbCopy"));
    copy->setAutoDefault(false);
    auto* close = new QPushButton(QStringLiteral("Close"), this);
    close->setObjectName(QStringLiteral("pbClose"));
    close->setDefault(true);
    connect(close, &QPushButton::clicked, this, &QDialog::accept);

    auto* top = new QHBoxLayout;
    top->addWidget(frame, 0, Qt::AlignTop);
    top->addWidget(table, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(copy);
    buttons->addWidget(close);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addLayout(buttons);
    setTabOrder(copy, close);
    setTabOrder(close, table);

    connect(copy, &QPushButton::clicked, this, &DlgQELVersion::clipboardCopy);
    picture = new RPixmapWidget(frame, picturePath, true);

    QString browser;
    QString viewer;
    if (mainWindow)
        mainWindow->programCommands(browser, viewer);
    const auto native = [](const QString& path) { return QDir::toNativeSeparators(path); };
    const QString rows[rowCount][2] = {
        {QStringLiteral("Version"), mainWindow ? mainWindow->appIdentifierString(false, true, true, true) : QString()},
        {QStringLiteral("TEOS-10 Version"), QString::fromLatin1(TEOS10::gsw_version())},
        {QStringLiteral("User Directory"), native(mainWindow ? mainWindow->userDirectory() : QString())},
        {QStringLiteral("Browser"), native(browser)},
        {QStringLiteral("Viewer"), native(viewer)},
        {QStringLiteral("User Name"), userName()},
        {QStringLiteral("Host Name"), hostName()},
        {QStringLiteral("Settings File"), native(mainWindow ? mainWindow->settingsFilePath() : QString())},
        {QStringLiteral("Installation Path"), native(mainWindow ? mainWindow->installDirectory() : QString())},
        {QStringLiteral("Temp Directory"), native(mainWindow ? mainWindow->tmpDirPath() : QString())},
    };
    table->setRowCount(rowCount);
    table->setColumnCount(2);
    for (int r = 0; r < rowCount; ++r) {
        table->setItem(r, 0, new QTableWidgetItem(rows[r][0]));
        table->setItem(r, 1, new QTableWidgetItem(rows[r][1]));
    }
    table->setSelectionMode(QAbstractItemView::NoSelection);
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->setShowGrid(false);
    table->horizontalHeader()->hide();
    table->verticalHeader()->hide();
    const int w = table->width();
    // With the table fixed at 600 pixels the columns get 600 / 5 = 120 and 600 * 75 / 100 = 450,
    // which leaves 30 spare. Multiplying first matters, because 75 / 100 is 0 in integers.
    table->setColumnWidth(0, w / 5);
    table->setColumnWidth(1, w * 75 / 100);
    // The row heights must be settled before the loop below adds them up.
    setTableWidgetRowHeights(table, 75);
    // Tall enough for every row, so that the table never scrolls.
    int height = 2 * table->frameWidth();
    for (int r = 0; r < rowCount; ++r)
        height += table->rowHeight(r);
    // Ten rows of 20 pixels with a frame width of 1 would give 202; ten of 15 would give 152, and
    // the table is then raised to the 160 of the picture frame beside it.
    table->setFixedHeight(std::max(height, frameSide));

    // The dialog can take its final size only now that the table's width and height are settled;
    // freezeSize() follows so that it works on the adjusted size.
    adjustSize();
    freezeSize();
}

void DlgQELVersion::clipboardCopy()
{
    // An application property that was not set reads as an empty text, so the line of the notice
    // is then blank and the other lines keep their places.
    QString text = QCoreApplication::applicationName() + QLatin1Char('\n') + QCoreApplication::organizationDomain()
        + QLatin1Char('\n') + qApp->property("Copyright").toString() + QStringLiteral("\n\n");
    for (int r = 0; r < table->rowCount(); ++r) {
        const QTableWidgetItem* label = table->item(r, 0);
        const QTableWidgetItem* value = table->item(r, 1);
        // item() returns null for a cell without an item, which counts as empty text here. A row
        // reads, for example, "User Name:", a tab and the name.
        text += (label ? label->text() : QString()) + QStringLiteral(":\t") + (value ? value->text() : QString())
            + QLatin1Char('\n');
    }
    QClipboard* clipboard = QGuiApplication::clipboard();
    clipboard->clear();
    clipboard->setText(text);
}
