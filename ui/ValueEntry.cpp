#include "ui/ValueEntry.h"

#include "dialogs/import/DlgLinearConversion.h"
#include "util/Formatting.h"
#include "util/host/RMainWindowServices.h"

#include <QInputDialog>
#include <QLineEdit>

#include <cmath>
#include <functional>

namespace {

struct DefaultPrompt
{
    QELVariable::VarType type;
    const char* prompt;
};

const DefaultPrompt defaultPrompts[] = {
    {QELVariable::METACRUISE, "Enter default cruise label:"},
    {QELVariable::METASTATION, "Enter default station label:"},
    {QELVariable::METATYPE, "Enter default station type:"},
    {QELVariable::METALONGITUDE, "Enter default longitude [E]:"},
    {QELVariable::METALATITUDE, "Enter default latitude [N]:"},
    {QELVariable::METADAY, "Enter default day (dd):"},
    {QELVariable::METAMINUTE, "Enter default minute (mm):"},
    {QELVariable::METAMONTH, "Enter default month (mm):"},
    {QELVariable::METAHOUR, "Enter default hour (hh):"},
    {QELVariable::METAYEAR, "Enter default year (yyyy):"},
    {QELVariable::METASECOND, "Enter default second (decimal sec):"},
    {QELVariable::METABOTDEPTH, "Enter default bottom depth [m]:"},
};

QString defaultPrompt(QELVariable::VarType type)
{
    for (const DefaultPrompt& entry : defaultPrompts)
        if (entry.type == type)
            return QLatin1String(entry.prompt);
    return QStringLiteral("Enter default value:");
}

// The Qt input dialogs go through the installed window, which answers them in tests and batch runs.
int run(QDialog& dialog)
{
    if (RMainWindowServices* window = RMainWindowServices::installed())
        return window->runStandardDialog(dialog);
    return dialog.exec();
}

// Every reference e of the list to e's new value.
void remapErrorVarIDs(QList<QELVariable*>* variables, const std::function<int(int)>& remap)
{
    if (!variables)
        return;
    for (QELVariable* variable : *variables) {
        const int e = variable ? variable->errorVarID() : -1;
        if (e >= 0)
            variable->setErrorVarID(remap(e));
    }
}

} // namespace

bool queryDefaultValue(QWidget* parent, QELVariable::VarType varType, QString& value)
{
    const QString title = QStringLiteral("Default Settings");
    const QString prompt = defaultPrompt(varType);
    if (RMainWindowServices* window = RMainWindowServices::installed())
        return getTextDlg(window, title, prompt, &value, RMainWindowServices::EchoNormal);
    bool ok = false;
    const QString text = QInputDialog::getText(parent, title, prompt, QLineEdit::Normal, value, &ok);
    if (ok)
        value = text;
    return ok;
}

int selectConversion(QWidget* parent, const QString& source, const QString& target, const QList<CNVINFO>* list,
                     int preset)
{
    RMainWindowServices* window = RMainWindowServices::installed();
    if (!list || list->isEmpty() || (window && window->isBatchMode()))
        return -1;
    QStringList items;
    for (const CNVINFO& entry : *list)
        items << entry.name;
    QInputDialog dialog(parent);
    dialog.setWindowTitle(QStringLiteral("Conversion"));
    dialog.setLabelText(QStringLiteral("Select suitable conversion for\n\n    %1 >> %2\n ").arg(source, target));
    dialog.setComboBoxItems(items);
    dialog.setComboBoxEditable(false);
    dialog.setTextValue(items.value(preset, items.first()));
    if (run(dialog) != QDialog::Accepted)
        return -1;
    return items.indexOf(dialog.textValue());
}

int selectLinearConversion(QWidget* parent, const QString& source, const QString& target,
                           const QList<CNVINFO>* list, int preset, double& factor, double& offset)
{
    const int index = selectConversion(parent, source, target, list, preset);
    if (index < 0)
        return -1;
    const CNVINFO& entry = list->at(index);
    if (entry.code == 1) {
        DlgLinearConversion dialog(parent, QStringLiteral("%1 >> %2").arg(source, target), &factor, &offset);
        if (dialog.exec() != QDialog::Accepted)
            return -1;
    } else {
        factor = entry.factor;
        offset = entry.offset;
    }
    return index;
}

void showNumber(double value, int decimals, QLineEdit* edit)
{
    if (value == QEL::missDOUBLE || value == QEL::largeDOUBLE) {
        edit->clear();
        return;
    }
    // Small values keep their digits rather than rounding to 0.
    if (std::pow(10., decimals) * std::fabs(value) > 2.)
        value = myround(value, decimals);
    edit->setText(QString::number(value, 'g', 6));
}

void showNumber(int value, QLineEdit* edit)
{
    edit->setText(QString::number(value));
}

void updateErrorVarIDs_Delete(QList<QELVariable*>* variables, int n)
{
    remapErrorVarIDs(variables, [n](int e) { return e == n ? -1 : e > n ? e - 1 : e; });
}

void updateErrorVarIDs_Top(QList<QELVariable*>* variables, int n)
{
    remapErrorVarIDs(variables, [n](int e) { return e == n ? 0 : e < n ? e + 1 : e; });
}

void updateErrorVarIDs_Bottom(QList<QELVariable*>* variables, int n)
{
    const int last = variables ? variables->size() - 1 : -1;
    remapErrorVarIDs(variables, [n, last](int e) { return e == n ? last : e > n ? e - 1 : e; });
}

void updateErrorVarIDs_Up(QList<QELVariable*>* variables, int n)
{
    remapErrorVarIDs(variables, [n](int e) { return e == n ? n - 1 : e == n - 1 ? n : e; });
}

void updateErrorVarIDs_Down(QList<QELVariable*>* variables, int n)
{
    remapErrorVarIDs(variables, [n](int e) { return e == n ? n + 1 : e == n + 1 ? n : e; });
}
