#include "dialogs/import/DlgSpreadSheetProperties.h"

#include "import/RSpreadSheetFileReader.h"
#include "ui/ListFont.h"
#include "util/ColumnSeparators.h"
#include "util/Formatting.h"
#include "util/RTextFile.h"
#include "util/host/RMainWindowServices.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// The separators offered: the table without its last entry, which has no character.
const int offeredSeparators = 5;
const int maxLineNumber = 999;

const char* explanation
    = "Please adjust the entries under General such that you see a proper list of column labels under Column "
      "labels. If there is no line containing column labels use the first data line. If missing values are "
      "indicated by special numeric values, enter these values under Missing value indicator(s). Multiple entries "
      "are separated by spaces.";

// The line text of a preview entry: after the number, its ":" and one blank.
QString entryText(const QString& entry)
{
    const int colon = entry.indexOf(QLatin1Char(':'));
    return colon < 0 ? entry : entry.mid(colon + 2);
}

QLabel* makeLabel(const QString& text, QWidget* buddy, QWidget* parent, const char* name)
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(QLatin1String(name));
    label->setBuddy(buddy);
    return label;
}

QPushButton* makeButton(const QString& text, QWidget* parent, const char* name)
{
    auto* button = new QPushButton(text, parent);
    button->setObjectName(QLatin1String(name));
    button->setAutoDefault(false);
    return button;
}

} // namespace

DlgSpreadSheetProperties::DlgSpreadSheetProperties(RMainWindowServices* parent, RSpreadSheetFileReader* reader,
                                                   RMessageList* messages)
    : RDialog(parent ? parent->mainWidget() : nullptr), reader(reader), messages(messages),
      file(reader ? reader->importTextFile() : nullptr)
{
    buildForm();
    opened = file && file->open();
    const int headerLine = reader ? reader->headerLineNumber() : 1;
    const int unitsLine = reader ? reader->unitsLineNumber() : headerLine;
    const int firstDataLine = reader ? reader->firstDataLineNumber() : headerLine + 1;
    readMoreLines(std::max(100, std::max(headerLine, firstDataLine)));
    if (headerLine >= 1 && headerLine < form.previewList->count()) {
        form.previewList->setCurrentRow(headerLine - 1);
        form.previewList->scrollToItem(form.previewList->item(headerLine - 1), QAbstractItemView::PositionAtTop);
    }

    for (int i = 0; i < offeredSeparators; ++i)
        form.separatorCombo->addItem(QLatin1String(csciSS[i].name));
    const QChar separator = reader ? reader->separator() : QChar('\t');
    int selected = 0;
    for (int i = 0; i < offeredSeparators; ++i)
        if (QChar(csciSS[i].separator) == separator) {
            selected = i;
            break;
        }
    form.separatorCombo->setCurrentIndex(selected);
    form.quoteEdit->setText(file ? file->enclosingQuoteString() : QStringLiteral("\""));
    form.headerLineSpin->setValue(headerLine);
    form.unitsLineSpin->setValue(unitsLine);
    form.firstDataLineSpin->setMinimum(std::min(headerLine, maxLineNumber));
    form.firstDataLineSpin->setValue(firstDataLine);
    QStringList missing;
    if (reader)
        for (double v : reader->missingValueIndicators())
            missing << QString::number(v, 'g', 6);
    form.missingValuesEdit->setText(missing.join(QLatin1Char(' ')));
    form.missingValuesEdit->selectAll();

    updateLabelList();
    enableHelp(form.helpButton, QStringLiteral("IDH_ImportSpreadshProperties"));
    connect(form.separatorCombo, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &DlgSpreadSheetProperties::processColumnSeparatorChanged);
    connect(form.quoteEdit, &QLineEdit::textChanged, this, &DlgSpreadSheetProperties::processColumnSeparatorChanged);
    connectLineHandlers();
    connect(form.previewList, &QListWidget::currentRowChanged, this, &DlgSpreadSheetProperties::processLineSelected);
    connect(form.moreButton, &QPushButton::clicked, this, [this] { readMoreLines(100); });
    connect(form.okButton, &QPushButton::clicked, this, &DlgSpreadSheetProperties::accept);
    connect(form.cancelButton, &QPushButton::clicked, this, &DlgSpreadSheetProperties::reject);
}

DlgSpreadSheetProperties::~DlgSpreadSheetProperties()
{
    // An answer that ends the form by its result alone leaves the file open.
    closeFile();
}

void DlgSpreadSheetProperties::buildForm()
{
    setObjectName(QStringLiteral("DlgSpreadSheetProperties"));
    setWindowTitle(QStringLiteral("Spreadsheet File Properties"));
    resize(900, 800);
    auto* layout = new QVBoxLayout(this);

    form.explanationGroup = new QGroupBox(this);
    form.explanationGroup->setObjectName(QStringLiteral("explanationGroup"));
    auto* explanationLayout = new QVBoxLayout(form.explanationGroup);
    form.explanationLabel = new QLabel(QLatin1String(explanation), form.explanationGroup);
    form.explanationLabel->setObjectName(QStringLiteral("explanationLabel"));
    form.explanationLabel->setTextFormat(Qt::PlainText);
    form.explanationLabel->setWordWrap(true);
    explanationLayout->addWidget(form.explanationLabel);
    layout->addWidget(form.explanationGroup);

    form.generalGroup = new QGroupBox(QStringLiteral("General"), this);
    form.generalGroup->setObjectName(QStringLiteral("generalGroup"));
    auto* general = new QGridLayout(form.generalGroup);
    form.separatorCombo = new QComboBox(form.generalGroup);
    form.separatorCombo->setObjectName(QStringLiteral("separatorCombo"));
    form.quoteEdit = new QLineEdit(form.generalGroup);
    form.quoteEdit->setObjectName(QStringLiteral("quoteEdit"));
    form.missingValuesEdit = new QLineEdit(form.generalGroup);
    form.missingValuesEdit->setObjectName(QStringLiteral("missingValuesEdit"));
    form.missingValuesEdit->setToolTip(
        QStringLiteral("Insert one or more missing value indicators using SPACE as separator."));
    form.headerLineSpin = new QSpinBox(form.generalGroup);
    form.headerLineSpin->setObjectName(QStringLiteral("headerLineSpin"));
    form.headerLineSpin->setRange(1, maxLineNumber);
    form.unitsLineSpin = new QSpinBox(form.generalGroup);
    form.unitsLineSpin->setObjectName(QStringLiteral("unitsLineSpin"));
    form.unitsLineSpin->setRange(1, maxLineNumber);
    form.firstDataLineSpin = new QSpinBox(form.generalGroup);
    form.firstDataLineSpin->setObjectName(QStringLiteral("firstDataLineSpin"));
    form.firstDataLineSpin->setRange(1, maxLineNumber);
    general->addWidget(
        makeLabel(QStringLiteral("Column &separator:"), form.separatorCombo, form.generalGroup, "separatorLabel"), 0,
        0);
    general->addWidget(form.separatorCombo, 0, 1);
    general->addWidget(
        makeLabel(QStringLiteral("Text Quotation String:"), form.quoteEdit, form.generalGroup, "quoteLabel"), 1, 0);
    general->addWidget(form.quoteEdit, 1, 1);
    general->addWidget(makeLabel(QStringLiteral("&Missing value indicator(s):"), form.missingValuesEdit,
                                 form.generalGroup, "missingValuesLabel"),
                       2, 0);
    general->addWidget(form.missingValuesEdit, 2, 1);
    general->addWidget(
        makeLabel(QStringLiteral("Column &labels line:"), form.headerLineSpin, form.generalGroup, "headerLineLabel"), 0,
        3);
    general->addWidget(form.headerLineSpin, 0, 4);
    general->addWidget(
        makeLabel(QStringLiteral("Units line:"), form.unitsLineSpin, form.generalGroup, "unitsLineLabel"), 1, 3);
    general->addWidget(form.unitsLineSpin, 1, 4);
    general->addWidget(
        makeLabel(QStringLiteral("&First data line:"), form.firstDataLineSpin, form.generalGroup, "firstDataLineLabel"),
        2, 3);
    general->addWidget(form.firstDataLineSpin, 2, 4);
    general->setColumnStretch(1, 1);
    general->setColumnMinimumWidth(2, 30);
    layout->addWidget(form.generalGroup);

    form.contentsGroup = new QGroupBox(QStringLiteral("Contents Info"), this);
    form.contentsGroup->setObjectName(QStringLiteral("contentsGroup"));
    auto* contents = new QGridLayout(form.contentsGroup);
    form.previewList = new QListWidget(form.contentsGroup);
    form.previewList->setObjectName(QStringLiteral("previewList"));
    form.previewList->setFont(listFont());
    // Long lines are measured once, not once per entry.
    form.previewList->setUniformItemSizes(true);
    form.moreButton = makeButton(QStringLiteral("More"), form.contentsGroup, "moreButton");
    form.labelList = new QListWidget(form.contentsGroup);
    form.labelList->setObjectName(QStringLiteral("labelList"));
    form.labelList->setFont(listFont());
    form.labelList->setMaximumWidth(220);
    form.labelList->setSelectionMode(QAbstractItemView::NoSelection);
    form.labelList->setEditTriggers(QAbstractItemView::NoEditTriggers);
    form.labelList->setUniformItemSizes(true);
    auto* linesRow = new QHBoxLayout;
    linesRow->addWidget(makeLabel(QStringLiteral("L&ines:"), form.previewList, form.contentsGroup, "linesLabel"));
    linesRow->addStretch();
    linesRow->addWidget(form.moreButton);
    contents->addLayout(linesRow, 0, 0);
    contents->addWidget(makeLabel(QStringLiteral("Column l&abels:"), form.labelList, form.contentsGroup, "labelsLabel"),
                        0, 1);
    contents->addWidget(form.previewList, 1, 0);
    contents->addWidget(form.labelList, 1, 1);
    contents->setColumnStretch(0, 1);
    layout->addWidget(form.contentsGroup, 1);

    auto* bottom = new QHBoxLayout;
    form.helpButton = makeButton(QStringLiteral("Help"), this, "helpButton");
    bottom->addWidget(form.helpButton);
    bottom->addStretch();
    form.okButton = new QPushButton(QStringLiteral("OK"), this);
    form.okButton->setObjectName(QStringLiteral("okButton"));
    form.okButton->setDefault(true);
    bottom->addWidget(form.okButton);
    form.cancelButton = makeButton(QStringLiteral("Cancel"), this, "cancelButton");
    bottom->addWidget(form.cancelButton);
    layout->addLayout(bottom);
}

void DlgSpreadSheetProperties::connectLineHandlers()
{
    headerHandler = connect(form.headerLineSpin, QOverload<int>::of(&QSpinBox::valueChanged), this,
                            &DlgSpreadSheetProperties::processHeaderLineChanged);
    unitsHandler = connect(form.unitsLineSpin, QOverload<int>::of(&QSpinBox::valueChanged), this,
                           &DlgSpreadSheetProperties::processUnitsLineChanged);
}

void DlgSpreadSheetProperties::disconnectLineHandlers()
{
    disconnect(headerHandler);
    disconnect(unitsHandler);
}

void DlgSpreadSheetProperties::closeFile()
{
    if (opened)
        file->close();
    opened = false;
}

void DlgSpreadSheetProperties::readMoreLines(int count)
{
    if (count > 0 && opened && !file->atEnd()) {
        int number = form.previewList->count();
        QStringList entries;
        for (int i = 0; i < count && !file->atEnd(); ++i) {
            const QString line = file->readLine();
            entries << QStringLiteral("%1: %2").arg(++number, 3).arg(line);
        }
        form.previewList->addItems(entries);
    }
    if (!opened || file->atEnd())
        form.moreButton->setEnabled(false);
    updateOkButton();
}

QString DlgSpreadSheetProperties::previewLine(int line) const
{
    const QListWidgetItem* item = line >= 1 ? form.previewList->item(line - 1) : nullptr;
    return item ? entryText(item->text()) : QString();
}

void DlgSpreadSheetProperties::updateLabelList()
{
    form.labelList->clear();
    const int line = form.headerLineSpin->value();
    if (form.previewList->count() >= line) {
        QString text = previewLine(line);
        const QChar separator(csciSS[std::max(0, form.separatorCombo->currentIndex())].separator);
        form.labelList->addItems(splitString(text, separator, form.quoteEdit->text()));
    }
    updateOkButton();
}

void DlgSpreadSheetProperties::updateOkButton()
{
    // Past the file's end the labels or units line has no entry to read.
    const int needed = std::max(form.headerLineSpin->value(), form.unitsLineSpin->value());
    const bool missing = form.previewList->count() < needed && (!opened || file->atEnd());
    form.okButton->setEnabled(!missing);
}

void DlgSpreadSheetProperties::processColumnSeparatorChanged()
{
    updateLabelList();
}

void DlgSpreadSheetProperties::processHeaderLineChanged(int line)
{
    disconnectLineHandlers();
    form.firstDataLineSpin->setMinimum(line);
    form.unitsLineSpin->setValue(line);
    form.firstDataLineSpin->setValue(line + 1);
    if (form.previewList->count() < line)
        readMoreLines(line + 10 - form.previewList->count());
    if (form.previewList->count() >= line && form.previewList->currentRow() != line - 1) {
        form.previewList->setCurrentRow(line - 1);
        form.previewList->scrollToItem(form.previewList->currentItem());
    }
    updateLabelList();
    connectLineHandlers();
}

void DlgSpreadSheetProperties::processUnitsLineChanged(int line)
{
    disconnectLineHandlers();
    form.firstDataLineSpin->setValue(line + 1);
    if (form.previewList->count() < line)
        readMoreLines(line + 10 - form.previewList->count());
    updateLabelList();
    connectLineHandlers();
}

void DlgSpreadSheetProperties::processLineSelected(int row)
{
    if (row >= 0 && row + 1 != form.headerLineSpin->value())
        form.headerLineSpin->setValue(row + 1);
    updateLabelList();
}

void DlgSpreadSheetProperties::accept()
{
    const int headerLine = form.headerLineSpin->value();
    const int unitsLine = form.unitsLineSpin->value();
    if (form.previewList->count() < std::max(headerLine, unitsLine))
        return;
    if (reader) {
        reader->setSeparator(QChar(csciSS[std::max(0, form.separatorCombo->currentIndex())].separator));
        const QString quote = form.quoteEdit->text();
        if (file)
            file->setEnclosingQuoteStripping(!quote.isEmpty(),
                                             quote.isEmpty() ? file->enclosingQuoteString().at(0) : quote.at(0));
        reader->setHeaderAndUnitsLines(messages, headerLine, previewLine(headerLine), unitsLine,
                                       previewLine(unitsLine));
        reader->setFirstDataLine(form.firstDataLineSpin->value());
        reader->clearMissingValueIndicators();
        for (const QString& part : form.missingValuesEdit->text().split(QLatin1Char(' '))) {
            bool ok = false;
            const double value = part.toDouble(&ok);
            if (ok)
                reader->appendMissingValueIndicator(value);
        }
    }
    closeFile();
    RDialog::accept();
}

void DlgSpreadSheetProperties::reject()
{
    closeFile();
    RDialog::reject();
}
