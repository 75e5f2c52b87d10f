#include "dialogs/settings/DlgGridGenerator.h"

#include "ui/RStandardDialogs.h"
#include "util/NumericRanges.h"
#include "util/QEL.h"
#include "util/RSaveFile.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <cstdio>

namespace {

const QString dialogTitle = QStringLiteral("Grid File Generator");
// Bytes gathered before each write of the file.
const int writeChunk = 1 << 20;

double fieldValue(const QLineEdit* edit, double fallback)
{
    bool ok = false;
    const double value = edit->text().trimmed().toDouble(&ok);
    return ok ? value : fallback;
}

// The axis of the three fields; the count is invalid (-1) unless the quotient converts.
GridAxis readAxis(const QLineEdit* start, const QLineEdit* increment, const QLineEdit* end)
{
    GridAxis axis;
    axis.start = fieldValue(start, QEL::largeDOUBLE);
    axis.increment = fieldValue(increment, 1);
    const double last = fieldValue(end, QEL::missDOUBLE);
    axis.count = truncatedInt((last - axis.start) / axis.increment, -1);
    return axis;
}

void appendG(QByteArray& out, double value, char end)
{
    char text[32];
    const int n = std::snprintf(text, sizeof text, "%g", value);
    out.append(text, n);
    out.append(end);
}

// The fields of one column: start, increment and end, preset 0, 1 and 1.
QLineEdit* addField(QWidget* parent, QGridLayout* grid, const char* name, int row, int column)
{
    auto* edit = new QLineEdit(QLatin1String(row == 0 ? "0" : "1"), parent);
    edit->setObjectName(QLatin1String(name));
    grid->addWidget(edit, row + 1, column);
    return edit;
}

QLabel* addLabel(QWidget* parent, QGridLayout* grid, const char* name, const QString& text, int row, int column)
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(QLatin1String(name));
    grid->addWidget(label, row, column);
    return label;
}

} // namespace

bool writeGridFile(const QString& path, const GridAxis& x, const GridAxis* y, QString* error)
{
    RSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        if (error)
            *error = file.failureReason();
        return false;
    }
    QByteArray out;
    out.reserve(writeChunk + 64);
    bool written = true;
    const int rows = y ? y->count : 0;
    for (int j = 0; j <= rows && written; ++j) {
        // Each point from its index, so that rounding does not add up along the axis.
        const double yValue = y ? y->start + double(j) * y->increment : 0;
        for (int i = 0; i <= x.count; ++i) {
            const double xValue = x.start + double(i) * x.increment;
            if (y) {
                appendG(out, xValue, '\t');
                appendG(out, yValue, '\n');
            } else {
                appendG(out, xValue, '\n');
            }
            if (out.size() >= writeChunk) {
                written = file.write(out) == out.size();
                out.clear();
                if (!written)
                    break;
            }
        }
    }
    if (written && !out.isEmpty())
        written = file.write(out) == out.size();
    if (written && file.commit())
        return true;
    if (error)
        *error = file.failureReason();
    return false;
}

DlgGridGenerator::DlgGridGenerator(QWidget* parent, const QString& startFolder)
    : RDialog(parent), startFolder(startFolder)
{
    setWindowTitle(dialogTitle);
    auto* gridLabel = new QLabel(QStringLiteral("Grid: "), this);
    gridLabel->setObjectName(QStringLiteral("tlGrid"));
    cbGrid = new QComboBox(this);
    cbGrid->setObjectName(QStringLiteral("cbGrid"));
    gridLabel->setBuddy(cbGrid);

    auto* box = new QGroupBox(QStringLiteral("Coordinates"), this);
    box->setObjectName(QStringLiteral("gbCoordinates"));
    auto* table = new QGridLayout(box);
    QLabel* heads[] = {addLabel(box, table, "tlX", QStringLiteral("X"), 0, 1),
                       addLabel(box, table, "tlY", QStringLiteral("Y"), 0, 2)};
    for (QLabel* head : heads) {
        QFont bold = head->font();
        bold.setBold(true);
        head->setFont(bold);
        head->setAlignment(Qt::AlignCenter);
    }
    addLabel(box, table, "tlStart", QStringLiteral("Start:"), 1, 0);
    addLabel(box, table, "tlInc", QStringLiteral("Increment:"), 2, 0);
    addLabel(box, table, "tlEnd", QStringLiteral("End:"), 3, 0);
    leXStart = addField(box, table, "leXStart", 0, 1);
    leXInc = addField(box, table, "leXInc", 1, 1);
    leXEnd = addField(box, table, "leXEnd", 2, 1);
    leYStart = addField(box, table, "leYStart", 0, 2);
    leYInc = addField(box, table, "leYInc", 1, 2);
    leYEnd = addField(box, table, "leYEnd", 2, 2);

    // Connected before the items go in, so that the Y fields follow the selection from the start.
    connect(cbGrid, QOverload<int>::of(&QComboBox::currentIndexChanged), this, &DlgGridGenerator::gridTypeChanged);
    cbGrid->addItems({QStringLiteral("1D"), QStringLiteral("2D")});
    cbGrid->setCurrentIndex(1);

    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setObjectName(QStringLiteral("PushButton1"));
    ok->setDefault(true);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
    cancel->setObjectName(QStringLiteral("PushButton2"));
    cancel->setAutoDefault(false);
    connect(ok, &QPushButton::clicked, this, &DlgGridGenerator::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

    auto* top = new QHBoxLayout;
    top->addWidget(gridLabel);
    top->addWidget(cbGrid);
    top->addStretch(1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(box);
    layout->addLayout(buttons);
}

void DlgGridGenerator::gridTypeChanged(int index)
{
    for (QLineEdit* edit : {leYStart, leYInc, leYEnd})
        edit->setEnabled(index == 1);
}

void DlgGridGenerator::accept()
{
    const bool twoD = cbGrid->currentIndex() == 1;
    const GridAxis x = readAxis(leXStart, leXInc, leXEnd);
    const GridAxis y = twoD ? readAxis(leYStart, leYInc, leYEnd) : GridAxis();
    if (x.count < 1 || (twoD && y.count < 1)) {
        reject();
        return;
    }
    QString path = twoD ? QStringLiteral("xyGridCoordinates.txt") : QStringLiteral("xGridCoordinates.txt");
    if (getFileNameDlg(QStringLiteral("Select Output File..."), 3, QStringLiteral("All Files (*)"), this, startFolder,
                       path, true, QString(), nullptr)) {
        QString error;
        if (!writeGridFile(path, x, twoD ? &y : nullptr, &error))
            messageBox(this, dialogTitle, error, QString(), QMessageBox::Warning);
    }
    QDialog::accept();
}
