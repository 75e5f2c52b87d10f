// Spreadsheet files of any layout, as one file is set up for a new collection: the analysis, the
// file properties with a separator, labels line and units line that the last byte chooses, then
// the variable editor on the description the reader builds from that layout.
#include "FuzzTarget.h"

#include "collection/QELCollectionInfo.h"
#include "dialogs/import/DlgImportVarEditor.h"
#include "dialogs/import/DlgSpreadSheetProperties.h"
#include "import/RSpreadSheetFileReader.h"
#include "util/RMessageList.h"

#include <QComboBox>
#include <QLineEdit>
#include <QSpinBox>

QUELARA_FUZZ_TARGET(spreadsheet_layout)
{
    fuzz::Scratch scratch;
    const unsigned choice = input.isEmpty() ? 0 : uchar(input.back());
    RSpreadSheetFileReader reader(nullptr, scratch.write(QStringLiteral("in.csv"), input), QString());
    RMessageList messages;
    bool confirmed = false;
    if (!reader.analyzeImportFile(&messages, true, true, true, confirmed))
        return;
    {
        DlgSpreadSheetProperties properties(nullptr, &reader, &messages);
        properties.findChild<QComboBox*>(QStringLiteral("separatorCombo"))->setCurrentIndex(int(choice % 5));
        properties.findChild<QSpinBox*>(QStringLiteral("headerLineSpin"))->setValue(1 + int(choice / 5 % 8));
        if (choice & 0x80)
            properties.findChild<QSpinBox*>(QStringLiteral("unitsLineSpin"))->setValue(2 + int(choice / 5 % 8));
        // The file's first bytes as the missing values, as a user may type anything there.
        properties.findChild<QLineEdit*>(QStringLiteral("missingValuesEdit"))
            ->setText(QString::fromUtf8(input.left(40)));
        properties.accept();
    }
    if (!reader.createImportVarsFromImportFile(&messages, nullptr))
        return;
    QELCollectionInfo* info = reader.collectionInfoFromImportFile();
    if (!info || !info->isValid())
        return;
    int primary = info->primaryVarID();
    DlgImportVarEditor editor(nullptr, &reader, info->metaVarsPtr(), info->dataVarsPtr(), &primary);
    editor.accept();
    info->setPrimaryVarID(primary);
}
