#pragma once

#include "ui/RDialog.h"

#include <QStringList>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;

// A filter as typed: trimmed, without a leading "*" and then without a trailing ".*".
QString listFileFilter(const QString& typed);
// Adds the path of a file whose name starts with prefix and ends with suffix (empty ones match
// all); a folder adds such files below it at any depth, passing over hidden entries and links.
void collectFileNames(const QString& path, QStringList& list, const QString& prefix, const QString& suffix,
                      Qt::CaseSensitivity caseRule);
// The entries that exist, made absolute, each file once (by text or by its canonical path).
QStringList validatedEntries(const QStringList& entries);

// A list of file paths, one a line, from files and folders dropped onto it; checked and saved as
// a list file (".lst").
class DlgListFileGenerator : public RDialog
{
    Q_OBJECT
public:
    explicit DlgListFileGenerator(RMainWindowServices* mainWindow);
    QString dialogName() const override { return QStringLiteral("DlgListFileGenerator"); }
    // Where the save dialog starts: the user directory, then the last list saved.
    QString lastSavedPath() const { return lastSaved; }

public slots:
    void processClear();
    void processValidation();
    void processWriteToFile();
    void updateEntryCount();

protected:
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    const QString separator = QStringLiteral("\n");
    QString lastSaved;
    int entryCount = 0;
    QPlainTextEdit* editFileNames = nullptr;
    QLabel* tlEntryCount = nullptr;
    QLineEdit* lineFilterStart = nullptr;
    QLineEdit* lineFilterEnd = nullptr;
    QCheckBox* checkCase = nullptr;
};
