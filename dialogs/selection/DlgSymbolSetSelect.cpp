#include "dialogs/selection/DlgSymbolSetSelect.h"

#include "util/host/RMainWindowServices.h"
#include "gobjects/RSymbolSet.h"
#include "views/RView.h"

#include <QDialogButtonBox>
#include <QGroupBox>
#include <QListWidget>
#include <QVBoxLayout>

namespace {

constexpr double setSymbolSize = 2.5;
constexpr int setFillColor = 12;

} // namespace

DlgSymbolSetSelect::DlgSymbolSetSelect(RMainWindowServices* mainWindow, int window)
    : RDialog(nullptr), view(mainWindow ? mainWindow->currentView() : nullptr), windowId(window)
{
    setObjectName(QStringLiteral("DlgSymbolSetSelect"));
    setWindowTitle(QStringLiteral("Symbol Set - Selection"));
    auto* layout = new QVBoxLayout(this);
    auto* group = new QGroupBox(QStringLiteral("Selected"), this);
    auto* groupLayout = new QVBoxLayout(group);
    selectedList = new QListWidget(group);
    selectedList->setSelectionMode(QAbstractItemView::MultiSelection);
    groupLayout->addWidget(selectedList);
    layout->addWidget(group);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &DlgSymbolSetSelect::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
}

DlgSymbolSetSelect::~DlgSymbolSetSelect()
{
    qDeleteAll(sets);
}

RSymbolSet* DlgSymbolSetSelect::addSet(const QVector<double>& x, const QVector<double>& y, const QString& name)
{
    if (x.isEmpty() || x.size() != y.size())
        return nullptr;
    RWindow* owner = view ? view->window(windowId, false) : nullptr;
    auto* set = new RSymbolSet(owner, x.constData(), y.constData(), x.size(), stDot, setSymbolSize, setFillColor, 0,
                               lwVeryThin, lsSolid, 0, lwThinMedium, lsSolid, true, name, true, true, false);
    sets.append(set);
    names.append(name);
    auto* item = new QListWidgetItem(name, selectedList);
    item->setToolTip(QStringLiteral("Double-click item to rename."));
    item->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEditable | Qt::ItemIsEnabled);
    return set;
}

bool DlgSymbolSetSelect::removeSet(int index)
{
    if (index < 0 || index >= sets.size())
        return false;
    delete sets.takeAt(index);
    names.removeAt(index);
    delete selectedList->takeItem(index);
    return true;
}

void DlgSymbolSetSelect::accept()
{
    // The entries as they stand now, renames included.
    for (int i = 0; i < names.size() && i < selectedList->count(); ++i)
        names[i] = selectedList->item(i)->text();
    QDialog::accept();
}

QList<RSymbolSet*> DlgSymbolSetSelect::extendedExec()
{
    QList<RSymbolSet*> result;
    if (exec() == QDialog::Accepted) {
        for (int i = 0; i < sets.size(); ++i) {
            sets[i]->addToLegends = true;
            sets[i]->legendText = names.value(i);
        }
        result.swap(sets);
        names.clear();
    } else {
        qDeleteAll(sets);
        sets.clear();
        names.clear();
    }
    selectedList->clear();
    return result;
}
