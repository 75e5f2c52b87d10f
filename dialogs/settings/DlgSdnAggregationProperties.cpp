/*
 * Offers the P35 aggregation options and serves the request through the main window.
 * sdnAggregationDialog() makes its window the installed one, runs the dialog, then puts the
 * earlier one back. The dialog does not read the two ints it is given; accept() writes them, so
 * after Cancel they hold what the caller had put there.
 */
#include "dialogs/settings/DlgSdnAggregationProperties.h"

#include "dialogs/settings/OkCancelButtons.h"
#include "manager/P35Container.h"
#include "util/host/RMainWindowServices.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

// The window's default lives beside the dialog, so that the manager asks through the window alone.
// The dialog answers through the window that asks, installed while it runs.
bool RMainWindowServices::sdnAggregationDialog(int* algorithm, int* perSampleInfos)
{
    // The order matters: the earlier window is read before install() replaces it, and is put back
    // whether the dialog was accepted or cancelled.
    RMainWindowServices* previous = installed();
    install(this);
    bool accepted = false;
    {
        // The inner block destroys the dialog while this window is still installed, so its
        // destructor runs under it too.
        DlgSdnAggregationProperties dialog(mainWidget(), algorithm, perSampleInfos);
        accepted = dialog.exec() == QDialog::Accepted;
    }
    install(previous);
    return accepted;
}

namespace {
// Makes one wrapping explanation label; the given parent owns it, so a note inside the group box
// goes with the group.
QLabel* note(const QString& name, const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(name);
    label->setWordWrap(true);
    return label;
}
} // namespace

DlgSdnAggregationProperties::DlgSdnAggregationProperties(QWidget* parent, int* algorithm, int* perSampleInfos)
    : RDialog(parent), algorithm(algorithm), perSampleInfos(perSampleInfos)
{
    setWindowTitle(QStringLiteral("P35 Aggregation Properties"));
    auto* group = new QGroupBox(QStringLiteral("Algorithm"), this);
    group->setObjectName(QStringLiteral("gbAlgorithm"));
    bestOf = new QRadioButton(QStringLiteral("Best-Of"), group);
    bestOf->setObjectName(QStringLiteral("rbBestOf"));
    // The two radio buttons share the group box as parent, which makes them exclusive; accept()
    // can therefore take an unchecked Best-Of for Use-All.
    bestOf->setChecked(true);
    useAll = new QRadioButton(QStringLiteral("Use-All"), group);
    useAll->setObjectName(QStringLiteral("rbUseAll"));
    auto* groupLayout = new QVBoxLayout(group);
    groupLayout->addWidget(bestOf);
    groupLayout->addWidget(
        note(QStringLiteral("tlBestOf"), QStringLiteral("Uses only contributing values with the best available quality."),
             group));
    groupLayout->addWidget(useAll);
    groupLayout->addWidget(note(QStringLiteral("tlUseAll"),
                                QStringLiteral("Uses all contributing values. Poorest available quality inheritance."),
                                group));

    infosBox = new QCheckBox(QStringLiteral("Create per-sample infos"), this);
    infosBox->setObjectName(QStringLiteral("cbCreateInfos"));
    infosBox->setChecked(false);

    QDialogButtonBox* buttons = okCancelButtons(this, "okButton", "cancelButton");

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(group);
    layout->addWidget(infosBox);
    layout->addWidget(note(QStringLiteral("tlCreateInfos"),
                           QStringLiteral("Per-sample infos contain the P01/P06 codes of contributing variables and "
                                          "thus provide provenance information. Avoid creating infos for large "
                                          "collections with millions of stations and/or very many variables."),
                           this));
    layout->addStretch();
    layout->addWidget(buttons);
    resize(420, sizeHint().height());
}

void DlgSdnAggregationProperties::accept()
{
    // Best-Of with infos writes 1 and 1, Use-All without them 0 and 0; a null pointer drops its
    // choice without stopping the other.
    if (algorithm)
        *algorithm = bestOf->isChecked() ? BestOf : UseAll;
    if (perSampleInfos)
        *perSampleInfos = infosBox->isChecked() ? 1 : 0;
    QDialog::accept();
}
