#include "ui/RDialog.h"

#include "ui/TitleFit.h"
#include "util/host/RMainWindowServices.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QKeySequence>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

const int maximumDialogSide = 1200;

} // namespace

RDialog::RDialog(QWidget* parent)
    : QDialog(parent, Qt::CustomizeWindowHint | Qt::WindowTitleHint), RScriptedDialog(RMainWindowServices::installed())
{
    if (parentWindow) {
        highlightSuspended = parentWindow->canvasHighlight();
        if (highlightSuspended)
            parentWindow->setCanvasHighlight(false);
        setMaximumSize(maximumDialogSide, maximumDialogSide);
        savedOpenDialogCount = parentWindow->openDialogCount();
        parentWindow->setOpenDialogCount(savedOpenDialogCount + 1);
    }
    coveredBusyCursor = QApplication::overrideCursor();
    if (coveredBusyCursor)
        QApplication::setOverrideCursor(Qt::ArrowCursor);
}

RDialog::~RDialog()
{
    if (parentWindow) {
        if (highlightSuspended)
            parentWindow->setCanvasHighlight(true);
        if (QWidget* main = parentWindow->mainWidget())
            main->setFocus(Qt::OtherFocusReason);
        parentWindow->setOpenDialogCount(qMax(0, parentWindow->openDialogCount() - 1));
    }
    if (coveredBusyCursor)
        QApplication::restoreOverrideCursor();
}

int RDialog::exec()
{
    if (!parentWindow)
        return QDialog::exec();
    if (parentWindow->isBatchMode()) {
        reject();
        return result();
    }
    bool ended = false;
    const QMetaObject::Connection watch = connect(this, &QDialog::finished, this, [&ended] { ended = true; });
    const bool answer = parentWindow->answerDialog(*this);
    disconnect(watch);
    // An answer that set the results itself, as the least forms' answers do, is not read again
    // from the widgets.
    if (!ended) {
        if (answer)
            done(QDialog::Accepted);
        else
            reject();
    }
    return result();
}

void RDialog::showEvent(QShowEvent* event)
{
    widenToTitle(*this);
    QDialog::showEvent(event);
}

void RDialog::centeredResize(QWidget* reference, int width, int height)
{
    const int left = reference->x() + (reference->width() - width) / 2;
    const int top = reference->y() + (reference->height() - height) / 2;
    setGeometry(left, top, width, height);
}

void RDialog::enableHelp(QPushButton* button, const QString& topic)
{
    if (!parentWindow) {
        button->hide();
        return;
    }
    helpTopic = topic;
    connect(button, &QPushButton::clicked, this, &RDialog::showHelp);
    button->setShortcut(QKeySequence(QKeySequence::HelpContents));
}

void RDialog::freezeSize()
{
    setMinimumSize(size());
    setMaximumSize(size());
}

void RDialog::showHelp()
{
    if (parentWindow)
        parentWindow->spawnHelp(helpTopic);
}

QListWidget* RDialog::addChoiceList(const QStringList& items)
{
    auto* list = new QListWidget(this);
    list->addItems(items);
    if (!items.isEmpty())
        list->setCurrentRow(0);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(list);
    layout->addWidget(buttons);
    return list;
}
