/*
 * Offers the layouts found beside a descriptive file and keeps the caller's field in step with the
 * current row. The constructor reads each layout into that same field to see whether it has a z
 * title, so the field's content changes before the dialog is shown. From then on a change of row
 * reads the layout again and shows its titles. Accepting therefore has only the path left to hand
 * over.
 */
#include "dialogs/variables/DlgRefDataSelect.h"

#include "datawindows/RField.h"
#include "ui/ButtonRow.h"
#include "ui/ListFont.h"
#include "util/host/RMainWindowServices.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFormLayout>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

const QString dialogTitle = QStringLiteral("Select Reference Data");

// The layout of base read into the field; titles a failed read left behind are not kept.
void readTitles(RField* field, const QString& base)
{
    field->xLabel.clear();
    field->yLabel.clear();
    field->zLabel.clear();
    // The outcome is judged by the labels alone: the constructor takes a zLabel that is still
    // empty as a layout not to be listed.
    field->readLayout(base);
}

QLineEdit* titleField(QWidget* parent, const char* name)
{
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(QLatin1String(name));
    return edit;
}

} // namespace

// The field and layoutPath pointers are used until the dialog closes and must stay valid that
// long, whereas dataSetName is only written here.
DlgRefDataSelect::DlgRefDataSelect(RMainWindowServices* parent, const QString& descriptivePath, RField* field,
                                   QString* dataSetName, QString* layoutPath)
    : RDialog(parent ? parent->mainWidget() : nullptr), field(field), layoutPath(layoutPath)
{
    setObjectName(QStringLiteral("DlgRefDataSelect"));
    setWindowTitle(dialogTitle);
    resize(494, 230);
    auto* layout = new QVBoxLayout(this);
    layout->setSpacing(6);
    layout->setContentsMargins(11, 11, 11, 11);

    auto* body = new QHBoxLayout;
    form.listWidget = new QListWidget(this);
    form.listWidget->setObjectName(QStringLiteral("listWidget"));
    form.listWidget->setFont(listFont());
    form.listWidget->setMinimumWidth(100);
    form.listWidget->setMaximumWidth(200);
    body->addWidget(form.listWidget);

    auto* titles = new QFormLayout;
    titles->setLabelAlignment(Qt::AlignRight | Qt::AlignVCenter);
    form.xEdit = titleField(this, "xEdit");
    form.yEdit = titleField(this, "yEdit");
    form.zEdit = titleField(this, "zEdit");
    // The ampersand makes a shortcut that the buddy receives, so Alt+X moves to the X title.
    const struct
    {
        const char* text;
        QLineEdit* edit;
    } rows[] = {{"&X:", form.xEdit}, {"&Y:", form.yEdit}, {"&Z:", form.zEdit}};
    for (const auto& row : rows) {
        auto* label = new QLabel(QLatin1String(row.text), this);
        label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        label->setBuddy(row.edit);
        titles->addRow(label, row.edit);
    }
    body->addLayout(titles, 1);
    layout->addLayout(body, 1);

    auto* line = new QFrame(this);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    layout->addWidget(line);

    const ButtonRow buttonRow = leftOkCancelRow(this, QStringLiteral("Help"), "helpButton");
    form.helpButton = buttonRow.left;
    form.okButton = buttonRow.ok;
    form.cancelButton = buttonRow.cancel;
    layout->addLayout(buttonRow.layout);
    // Each call places its second widget right after its first, so the calls have to follow the
    // chain; Help comes last.
    setTabOrder(form.listWidget, form.xEdit);
    setTabOrder(form.xEdit, form.yEdit);
    setTabOrder(form.yEdit, form.zEdit);
    setTabOrder(form.zEdit, form.okButton);
    setTabOrder(form.okButton, form.cancelButton);
    setTabOrder(form.cancelButton, form.helpButton);
    enableHelp(form.helpButton, QStringLiteral("IDH_DefineRefData"));

    QFile descriptive(descriptivePath);
    // If the file cannot be opened, dataSetName is left untouched and the plain title stays, but
    // the directory is still searched.
    if (descriptive.open(QIODevice::ReadOnly | QIODevice::Text)) {
        const QString name = QString::fromUtf8(descriptive.readLine()).trimmed();
        if (dataSetName)
            *dataSetName = name;
        if (!name.isEmpty())
            setWindowTitle(dialogTitle + QStringLiteral(" from ") + name + QStringLiteral(" set"));
    }

    // "data/set.txt" gives "data/", and a bare file name gives "./", so a base name can be
    // appended directly.
    dir = QFileInfo(descriptivePath).path() + QLatin1Char('/');
    if (field) {
        const QStringList files
            = QDir(dir).entryList({QStringLiteral("*.oal")}, QDir::Files | QDir::Readable, QDir::Unsorted);
        for (const QString& file : files) {
            // Only the last suffix is removed: "temp.v2.oal" is listed as "temp.v2".
            const QString base = QFileInfo(file).completeBaseName();
            readTitles(field, dir + base);
            if (!field->zLabel.isEmpty())
                names.append(base);
        }
    }
    form.listWidget->addItems(names);

    connect(form.okButton, &QPushButton::clicked, this, &DlgRefDataSelect::accept);
    connect(form.cancelButton, &QPushButton::clicked, this, &DlgRefDataSelect::reject);
    connect(form.listWidget, &QListWidget::itemClicked, this, &DlgRefDataSelect::processLB);
    // The arrow keys move the current item too; the titles shown, and the field the caller reads,
    // follow it, so that they belong to the layout returned.
    connect(form.listWidget, &QListWidget::currentRowChanged, this, &DlgRefDataSelect::processLB);
    // The connections are already made, so selecting row 0 reads its layout into the field,
    // replacing what the search left there.
    if (!names.isEmpty())
        form.listWidget->setCurrentRow(0);
    updateControls();
}

int DlgRefDataSelect::exec()
{
    if (names.isEmpty()) {
        messageBox(appWin(), dialogTitle, QStringLiteral("No reference data files found!"), QString(), 2);
        // Sets the dialog's stored result too, so that result() agrees with the value returned. A
        // null field also ends here, as no names are collected for it.
        QDialog::done(QDialog::Rejected);
        return QDialog::Rejected;
    }
    return RDialog::exec();
}

void DlgRefDataSelect::updateControls()
{
    const QListWidgetItem* item = form.listWidget->currentItem();
    if (!item || !field)
        return;
    // Reads before the edits are filled, since they show the field's labels.
    readTitles(field, dir + item->text());
    form.xEdit->setText(field->xLabel);
    form.yEdit->setText(field->yLabel);
    form.zEdit->setText(field->zLabel);
}

// Serves both list signals, whose arguments it ignores. A click that changes the row can run it
// twice, which merely reads the same layout again.
void DlgRefDataSelect::processLB()
{
    updateControls();
}

void DlgRefDataSelect::accept()
{
    const QListWidgetItem* item = form.listWidget->currentItem();
    // Without a current item the dialog ends as rejected and layoutPath keeps its value.
    if (!item) {
        QDialog::reject();
        return;
    }
    // The path has no suffix, as in "data/temp" for "temp.oal", the same form that readTitles is
    // given.
    if (layoutPath)
        *layoutPath = dir + item->text();
    QDialog::accept();
}
