#pragma once

#include "ui/RDialog.h"

#include <QString>

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QSpinBox;
class RMessageList;
class RSpreadSheetFileReader;
class RTextFile;

// The layout of a spreadsheet file that is not in the generic layout: separator, quote, missing
// values and the column-labels, units and first data lines, beside a numbered preview of the
// file and the column labels the choices give. The reader's text file is open from construction
// to OK or Cancel and is read on, never re-read. OK sets the reader's layout (its errors go to
// messages); Cancel changes nothing.
class DlgSpreadSheetProperties : public RDialog
{
    Q_OBJECT

public:
    DlgSpreadSheetProperties(RMainWindowServices* parent, RSpreadSheetFileReader* reader, RMessageList* messages);
    ~DlgSpreadSheetProperties() override;
    QString dialogName() const override { return QStringLiteral("DlgSpreadSheetProperties"); }

    void accept() override;
    void reject() override;
    // Refills the column labels from the labels line's preview entry.
    void updateLabelList();

protected slots:
    void processColumnSeparatorChanged();
    void processHeaderLineChanged(int line);
    void processUnitsLineChanged(int line);
    void processLineSelected(int row);
    // Up to count further lines into the preview; "More" is disabled once the file is at its end.
    void readMoreLines(int count = 100);

private:
    struct Form
    {
        QGroupBox* explanationGroup = nullptr;
        QLabel* explanationLabel = nullptr;
        QGroupBox* generalGroup = nullptr;
        QComboBox* separatorCombo = nullptr;
        QLineEdit* quoteEdit = nullptr;
        QLineEdit* missingValuesEdit = nullptr;
        QSpinBox* headerLineSpin = nullptr;
        QSpinBox* unitsLineSpin = nullptr;
        QSpinBox* firstDataLineSpin = nullptr;
        QGroupBox* contentsGroup = nullptr;
        QPushButton* moreButton = nullptr;
        QListWidget* previewList = nullptr;
        QListWidget* labelList = nullptr;
        QPushButton* helpButton = nullptr;
        QPushButton* okButton = nullptr;
        QPushButton* cancelButton = nullptr;
    };
    void buildForm();
    void connectLineHandlers();
    void disconnectLineHandlers();
    // The text of the preview entry of a 1-based line; null when the preview has none.
    QString previewLine(int line) const;
    // OK needs preview entries for the labels and the units line.
    void updateOkButton();
    void closeFile();

    Form form;
    RSpreadSheetFileReader* reader;
    RMessageList* messages;
    // The reader's text file, open while opened.
    RTextFile* file = nullptr;
    bool opened = false;
    QMetaObject::Connection headerHandler;
    QMetaObject::Connection unitsHandler;
};
