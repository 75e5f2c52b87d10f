#pragma once

#include "datawindows/RField.h"
#include "dialogs/calculator/OCFunctionCatalogue.h"
#include "science/OceanCarbonate.h"
#include "science/OceanCarbonateSystem.h"

#include <QDialog>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVector>

#include <array>
#include <memory>

class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRegExpValidator;
class QTableWidget;
class QTextEdit;
class RConfig;
class RMainWindowServices;

// The ocean calculator: one function of the catalogue, a value or a start:step:end range per input,
// and one result, or a table of every combination on the clipboard with a line or gridded plot.
// Modeless; Close and Escape only hide it. Its settings and stored inputs are read at construction
// and written at destruction.
class DlgCalculatorUtil : public QDialog
{
    Q_OBJECT
public:
    // Evaluations above this many combinations are refused before anything is computed.
    static constexpr int maxCombinations = 2000000;
    // Above this many the busy indicator and the progress reporter accompany the evaluation.
    static constexpr int progressCombinations = 100000;

    // What one evaluation gave. No value: an input had none (nothing happens). Refused: too many
    // combinations (a warning was shown). Aborted: the user stopped it.
    struct Evaluation
    {
        enum Outcome { NoValue, Refused, Aborted, Single, Table };
        Outcome outcome = NoValue;
        int combinations = 0;
        // The single result, or that of the first combination.
        double result = 0;
        QString table;
        // Set for a table over one or two varying inputs; their count is in varying.
        std::unique_ptr<RField> field;
        int varying = 0;
    };

    // The main window (may be null) is the parent and answers the modal dialogs.
    DlgCalculatorUtil(RMainWindowServices* mainWindow, const QString& settingsFile);
    ~DlgCalculatorUtil() override;

    // The main window connects the help to its user guide; the window gives it no handler.
    QPushButton* helpButton() const { return btnHelp; }
    // "inputs_out_of_range" for the missing value, else the value with 9 significant digits.
    static QString resultAsString(double value);
    // The evaluation loop over the texts of the shown rows (stored per input id as a side effect),
    // without the clipboard, the result field or the plot page.
    Evaluation evaluate(const QStringList& rowTexts);

    int currentFunction() const { return currentFunctionIndex; }
    const QList<OCFunctionInfo>& functions() const { return functionList; }
    const std::array<int, 5>& settings() const { return settingsArray; }

public slots:
    void onEvaluate();
    void functionChanged(int row);
    void inputValChanged(const QString& text);
    void processSettings();

private:
    static constexpr int inputRowCount = 27;

    void buildForm();
    void setupInputVarList();
    void loadSettings();
    void saveSettings();
    void setDPLabel();
    int rowFromFctID(int position) const;
    void showInputs(const QList<int>& ids);
    void settingsToArray();
    void setupFunctionLists();
    void updateFunctionList();
    // The main window's settings object when there is one, else one of its own on the file.
    RConfig* openSettings(std::unique_ptr<RConfig>& own);

    QLabel* label = nullptr;
    QTableWidget* tableInputVars = nullptr;
    QLabel* label_3 = nullptr;
    QLineEdit* textResult = nullptr;
    QPushButton* btnEvaluate = nullptr;
    QLabel* label_2 = nullptr;
    QListWidget* fctList = nullptr;
    QLabel* tlComment = nullptr;
    QTextEdit* textComment = nullptr;
    QPushButton* btnHelp = nullptr;
    QPushButton* pbSettings = nullptr;
    QPushButton* btnClose = nullptr;

    QString settingsFile;
    int verticalCoordinate = 0;
    SalinityType salinityInputType = PracticalSalinity;
    OCSInputType carbonInputType = OCSAlkDic;
    QEL::CO2EquConstants equilibriumConstants = QEL::co2BestPractices2007;
    QEL::pH_Scale inputPHScale = QEL::pHTotal;
    QEL::pH_Scale outputPHScale = QEL::pHTotal;
    std::array<int, 5> settingsArray{};
    QList<OCFunctionInfo> functionList;
    OCCarbonFunctionLists carbonFunctionLists;
    RMainWindowServices* mainWindow;
    int currentFunctionIndex = 0;
    QList<int> rowFunctionIndex;
    QStringList inputLabels;
    QStringList inputTexts;
    int dpLabelID = 4;
    QRegExpValidator* inputValidator = nullptr;
    QVector<QLineEdit*> inputEdits;
};
