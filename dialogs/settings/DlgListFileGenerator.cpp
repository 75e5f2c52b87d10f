#include "dialogs/settings/DlgListFileGenerator.h"

#include "ui/RStandardDialogs.h"
#include "ui/TitleFit.h"
#include "util/TextFiles.h"
#include "util/host/RMainWindowServices.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSet>
#include <QUrl>
#include <QVBoxLayout>

namespace {

const QString saveTitle = QStringLiteral("Save Current List to File");

bool matchesFilters(const QString& name, const QString& prefix, const QString& suffix, Qt::CaseSensitivity caseRule)
{
    return name.startsWith(prefix, caseRule) && name.endsWith(suffix, caseRule);
}

// Whether the file's last byte is a line feed; true for a missing or empty file.
bool endsWithLineFeed(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.size() == 0)
        return true;
    char last = 0;
    return !file.seek(file.size() - 1) || !file.getChar(&last) || last == '\n';
}

// Yes, No or Cancel; Cancel is the default and the answer when the box is closed.
int appendOrOverwriteQuery(RMainWindowServices* window)
{
    QMessageBox box(QMessageBox::Question, saveTitle, QStringLiteral("<b>Do you want to extend files content?</b>"),
                    QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, nullptr);
    box.setInformativeText(
        QStringLiteral("Press 'Yes' to append the list to the file.\nPress 'No' to overwrite file's content."));
    box.setDefaultButton(QMessageBox::Cancel);
    box.setEscapeButton(QMessageBox::Cancel);
    fitTitle(box);
    if (window)
        window->runStandardDialog(box);
    else
        box.exec();
    QAbstractButton* clicked = box.clickedButton();
    return clicked ? int(box.standardButton(clicked)) : int(QMessageBox::Cancel);
}

} // namespace

QString listFileFilter(const QString& typed)
{
    QString filter = typed.trimmed();
    if (filter.startsWith(QLatin1Char('*')))
        filter.remove(0, 1);
    if (filter.endsWith(QLatin1String(".*")))
        filter.chop(2);
    return filter;
}

void collectFileNames(const QString& path, QStringList& list, const QString& prefix, const QString& suffix,
                      Qt::CaseSensitivity caseRule)
{
    const QFileInfo info(path);
    if (info.isFile()) {
        if (matchesFilters(info.fileName(), prefix, suffix, caseRule))
            list << path;
        return;
    }
    if (!info.isDir())
        return;
    // Without links no walk can come back to a folder it is in.
    const QFileInfoList entries = QDir(path).entryInfoList(
        QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::NoSymLinks, QDir::Unsorted);
    for (const QFileInfo& entry : entries)
        collectFileNames(entry.absoluteFilePath(), list, prefix, suffix, caseRule);
}

QStringList validatedEntries(const QStringList& entries)
{
    QStringList kept;
    QSet<QString> texts;
    QSet<QString> canonical;
    for (const QString& entry : entries) {
        if (entry.isEmpty())
            continue;
        const QFileInfo info(entry);
        if (!info.exists() || texts.contains(entry))
            continue;
        // File names on this platform tell letter case apart.
        const QString real = info.canonicalFilePath();
        if (canonical.contains(real))
            continue;
        texts.insert(entry);
        canonical.insert(real);
        kept << info.absoluteFilePath();
    }
    return kept;
}

DlgListFileGenerator::DlgListFileGenerator(RMainWindowServices* mainWindow)
    : RDialog(mainWindow ? mainWindow->mainWidget() : nullptr)
{
    setWindowTitle(QStringLiteral("List File Generator"));
    setAcceptDrops(true);
    lastSaved = parentWindow ? parentWindow->userDirectory() : QString();

    editFileNames = new QPlainTextEdit(this);
    editFileNames->setObjectName(QStringLiteral("editFileNames"));
    editFileNames->setLineWrapMode(QPlainTextEdit::NoWrap);
    editFileNames->setUndoRedoEnabled(false);
    // Every drop reaches the dialog, which walks folders and applies the filters.
    editFileNames->setAcceptDrops(false);
    editFileNames->setMinimumSize(520, 260);
    connect(editFileNames, &QPlainTextEdit::textChanged, this, &DlgListFileGenerator::updateEntryCount);
    tlEntryCount = new QLabel(this);
    tlEntryCount->setObjectName(QStringLiteral("tlEntryCount"));

    auto* filters = new QGroupBox(QStringLiteral("File Filter Options"), this);
    filters->setObjectName(QStringLiteral("groupBox"));
    auto* startLabel = new QLabel(QStringLiteral("File name &starts with:"), filters);
    startLabel->setObjectName(QStringLiteral("label"));
    lineFilterStart = new QLineEdit(filters);
    lineFilterStart->setObjectName(QStringLiteral("lineFilterStart"));
    startLabel->setBuddy(lineFilterStart);
    auto* endLabel = new QLabel(QStringLiteral("File name &ends with:"), filters);
    endLabel->setObjectName(QStringLiteral("label_4"));
    lineFilterEnd = new QLineEdit(filters);
    lineFilterEnd->setObjectName(QStringLiteral("lineFilterEnd"));
    endLabel->setBuddy(lineFilterEnd);
    checkCase = new QCheckBox(QStringLiteral("Case sensitive check"), filters);
    checkCase->setObjectName(QStringLiteral("checkCase"));
    auto* filterGrid = new QGridLayout(filters);
    filterGrid->addWidget(startLabel, 0, 0);
    filterGrid->addWidget(lineFilterStart, 0, 1);
    filterGrid->addWidget(endLabel, 1, 0);
    filterGrid->addWidget(lineFilterEnd, 1, 1);
    filterGrid->addWidget(checkCase, 2, 0, 1, 2);

    auto* validate = new QPushButton(QStringLiteral("Validate"), this);
    validate->setObjectName(QStringLiteral("buttonValidate"));
    validate->setToolTip(QStringLiteral("Removes duplicates, non-existing entries and empty lines."));
    auto* clear = new QPushButton(QStringLiteral("Clear"), this);
    clear->setObjectName(QStringLiteral("buttonClear"));
    auto* help = new QPushButton(QStringLiteral("Help"), this);
    help->setObjectName(QStringLiteral("buttonHelp"));
    auto* save = new QPushButton(QStringLiteral("Save List"), this);
    save->setObjectName(QStringLiteral("buttonSaveList"));
    auto* close = new QPushButton(QStringLiteral("Close"), this);
    close->setObjectName(QStringLiteral("buttonClose"));
    for (QPushButton* button : {validate, clear, help, save})
        button->setAutoDefault(false);
    close->setDefault(true);
    connect(validate, &QPushButton::clicked, this, &DlgListFileGenerator::processValidation);
    connect(clear, &QPushButton::clicked, this, &DlgListFileGenerator::processClear);
    connect(save, &QPushButton::clicked, this, &DlgListFileGenerator::processWriteToFile);
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    enableHelp(help, QStringLiteral("IDH_ListFileGenerator"));

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(validate);
    buttons->addWidget(clear);
    buttons->addWidget(help);
    buttons->addStretch(1);
    buttons->addWidget(save);
    buttons->addWidget(close);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(editFileNames, 1);
    layout->addWidget(tlEntryCount);
    layout->addWidget(filters);
    layout->addLayout(buttons);
}

void DlgListFileGenerator::dragEnterEvent(QDragEnterEvent* event)
{
    if (event->mimeData()->hasUrls())
        event->acceptProposedAction();
    else
        event->ignore();
}

void DlgListFileGenerator::dropEvent(QDropEvent* event)
{
    const QList<QUrl> urls = event->mimeData()->urls();
    if (urls.isEmpty())
        return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const QString prefix = listFileFilter(lineFilterStart->text());
    const QString suffix = listFileFilter(lineFilterEnd->text());
    const Qt::CaseSensitivity caseRule = checkCase->isChecked() ? Qt::CaseSensitive : Qt::CaseInsensitive;
    QStringList paths;
    for (const QUrl& url : urls) {
        const QString path = url.toLocalFile();
        if (!path.isEmpty())
            collectFileNames(path, paths, prefix, suffix, caseRule);
    }
    if (!paths.isEmpty())
        editFileNames->appendPlainText(paths.join(separator));
    QApplication::restoreOverrideCursor();
    event->acceptProposedAction();
}

void DlgListFileGenerator::updateEntryCount()
{
    // One block per line-feed-separated part, the empty one after a final line feed included.
    entryCount = editFileNames->document()->blockCount();
    tlEntryCount->setText(QStringLiteral("%1 entry(ies)").arg(entryCount));
}

void DlgListFileGenerator::processClear()
{
    editFileNames->clear();
    entryCount = 0;
    tlEntryCount->clear();
}

void DlgListFileGenerator::processValidation()
{
    editFileNames->setPlainText(validatedEntries(editFileNames->toPlainText().split(separator)).join(separator));
}

void DlgListFileGenerator::processWriteToFile()
{
    const QString text = editFileNames->toPlainText();
    if (text.isEmpty() || !parentWindow)
        return;
    QString path;
    if (!parentWindow->getFileNameDlg(saveTitle, 2, QStringLiteral("List Files (*.lst)"), lastSaved, path, false,
                                      QString())
        || path.isEmpty())
        return;
    bool append = false;
    if (QFileInfo::exists(path)) {
        const int answer = appendOrOverwriteQuery(parentWindow);
        if (answer != QMessageBox::Yes && answer != QMessageBox::No)
            return;
        append = answer == QMessageBox::Yes;
    }
    // A file without a final line feed would join its last entry to the first new one.
    const QString written = append && !endsWithLineFeed(path) ? QStringLiteral("\n") + text : text;
    QString error;
    if (!writeTextFile(path, written, append, &error)) {
        messageBox(this, QStringLiteral("Saving to file failed..."), error, QString(), QMessageBox::Warning);
        return;
    }
    lastSaved = QFileInfo(path).absoluteFilePath();
}
