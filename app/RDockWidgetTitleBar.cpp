/*
 * Builds a dock's title row, with a rich-text label at the left and, for the current-sample dock,
 * a search box pushed to the right edge by a stretch; the text and tool-tip methods pass straight
 * through to the label.
 */
#include "app/RDockWidgetTitleBar.h"

#include "app/RDockWidget.h"
#include "ui/RSearchBox.h"

#include <QHBoxLayout>
#include <QLabel>

RDockWidgetTitleBar::RDockWidgetTitleBar(RDockWidget* dock) : QWidget(dock)
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 4, 4, 4);
    label = new QLabel(this);
    label->setTextFormat(Qt::RichText);
    layout->addWidget(label);
    layout->addStretch();
    // The dock's ID is read once, here, so the dock must already know it when it makes its title
    // bar.
    if (dock && dock->dockID() == RMainWindow::CurrSampleDock) {
        search = new RSearchBox(this);
        layout->addWidget(search);
    }
    // A right click on the bar opens nothing; on the title it opens the dock's title menu.
    setContextMenuPolicy(Qt::CustomContextMenu);
    connect(this, &QWidget::customContextMenuRequested, this, &RDockWidgetTitleBar::doNothing);
    label->setContextMenuPolicy(Qt::CustomContextMenu);
    if (dock)
        connect(label, &QWidget::customContextMenuRequested, dock, &RDockWidget::groupLabelClicked);
}

RDockWidgetTitleBar::~RDockWidgetTitleBar()
{
    // Each deleted child leaves the bar's child list, so QWidget does not delete it again.
    delete search;
    delete label;
}

void RDockWidgetTitleBar::setTexts(const QString& text)
{
    label->setText(text);
}

void RDockWidgetTitleBar::setToolTips(const QString& toolTip)
{
    label->setToolTip(toolTip);
}

QString RDockWidgetTitleBar::text() const
{
    return label->text();
}

QString RDockWidgetTitleBar::toolTip() const
{
    return label->toolTip();
}
