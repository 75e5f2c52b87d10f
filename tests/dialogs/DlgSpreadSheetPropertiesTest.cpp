/*
 * Checks the dialog that sets how a spreadsheet file is read: labels line, units line, first data
 * line, separator, quote and missing values. A Sheet writes the bytes to a temporary file and lets
 * the reader analyse it; run() then opens the dialog on that reader and hands the form to the
 * test's steps. The steps work the controls and end with OK or Cancel. After OK the reader holds
 * the settings, after Cancel it must still hold those of the analysis.
 */
#include "dialogs/import/DlgSpreadSheetProperties.h"

#include "ScriptedWindow.h"
#include "import/RSpreadSheetFileReader.h"
#include "util/RMessageList.h"
#include "util/RTextFile.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QSpinBox>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

// Line k of the numbered fixtures: three tab-separated fields that name the line.
QByteArray numberedLines(int count)
{
    // Lines count from 1, so the second one is "L2a", "L2b" and "L2c" separated by tabs. A wrong
    // line or column shows at once in a failed comparison.
    QByteArray bytes;
    for (int k = 1; k <= count; ++k)
        bytes += QStringLiteral("L%1a\tL%1b\tL%1c\n").arg(k).toLatin1();
    return bytes;
}

// A spreadsheet file as the reader's analysis leaves it for the dialog.
struct Sheet
{
    // Writes and closes the file before the reader sees it, since closing flushes the bytes.
    // EXPECT is used rather than ASSERT, which returns early and cannot be used in a constructor.
    explicit Sheet(const QByteArray& bytes, const QString& name = "sheet.txt")
    {
        path = dir.filePath(name);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        f.close();
        reader = std::make_unique<RSpreadSheetFileReader>(nullptr, path, QString());
        RMessageList analysis;
        bool confirmed = false;
        EXPECT_TRUE(reader->analyzeImportFile(&analysis, true, false, true, confirmed));
    }
    int run(const std::function<void(QDialog&)>& steps)
    {
        // Capturing by reference is enough, because exec() runs the callback before this method
        // returns.
        window.dialogScripts["DlgSpreadSheetProperties"] << [&](QDialog& form) {
            steps(form);
            return false;
        };
        DlgSpreadSheetProperties dialog(&window, reader.get(), &messages);
        return dialog.exec();
    }

    // Declared first and so destroyed last: the folder and its file outlast the reader.
    QTemporaryDir dir;
    QString path;
    ScriptedWindow window;
    // Declared after the window, so it is destroyed before the window it points to.
    ScriptedWindow::AsMainWindow installed {&window};
    std::unique_ptr<RSpreadSheetFileReader> reader;
    RMessageList messages;
};

template<typename T> T* child(QDialog& form, const char* name)
{
    // A missing widget is reported by name here, which says more than the failure that follows
    // from the null pointer.
    T* widget = form.findChild<T*>(QLatin1String(name));
    EXPECT_TRUE(widget) << name;
    return widget;
}

QStringList rows(QDialog& form, const char* list)
{
    QStringList texts;
    QListWidget* widget = child<QListWidget>(form, list);
    for (int i = 0; i < widget->count(); ++i)
        texts << widget->item(i)->text();
    return texts;
}

QSpinBox* spin(QDialog& form, const char* name)
{
    return child<QSpinBox>(form, name);
}

QString lineEntry(int k)
{
    return QStringLiteral("%1: L%2a\tL%2b\tL%2c").arg(k, 3).arg(k);
}

bool enabled(QDialog& form, const char* name)
{
    // Also false if a parent of the widget is disabled.
    return child<QWidget>(form, name)->isEnabled();
}

void click(QDialog& form, const char* name)
{
    // A click in code does nothing on a disabled button, so a step that presses OK also relies on
    // OK being enabled.
    child<QAbstractButton>(form, name)->click();
}

} // namespace

TEST(DlgSpreadSheetProperties, ShortFileShowsEveryLine)
{
    Sheet sheet(numberedLines(12));
    EXPECT_EQ(sheet.run([&](QDialog& form) {
        EXPECT_EQ(form.windowTitle(), "Spreadsheet File Properties");
        EXPECT_EQ(form.size(), QSize(900, 800));
        const QStringList preview = rows(form, "previewList");
        // ASSERT leaves only the lambda, but it does so before first() and last() would read an
        // empty list.
        ASSERT_EQ(preview.size(), 12);
        EXPECT_EQ(preview.first(), lineEntry(1));
        EXPECT_EQ(preview.last(), lineEntry(12));
        // The file ends within the first batch, so there is nothing more to read.
        EXPECT_FALSE(enabled(form, "moreButton"));
        EXPECT_EQ(child<QListWidget>(form, "previewList")->currentRow(), 0);
        EXPECT_EQ(rows(form, "labelList"), QStringList({"L1a", "L1b", "L1c"}));
        EXPECT_EQ(child<QComboBox>(form, "separatorCombo")->currentText(), "TAB");
        EXPECT_EQ(child<QComboBox>(form, "separatorCombo")->count(), 5);
        EXPECT_EQ(child<QLineEdit>(form, "quoteEdit")->text(), "\"");
        EXPECT_EQ(child<QLineEdit>(form, "missingValuesEdit")->text(), "-999");
        EXPECT_EQ(child<QLineEdit>(form, "missingValuesEdit")->toolTip(),
                  "Insert one or more missing value indicators using SPACE as separator.");
        // Labels and units on the same line mean that there is no separate units line, and the
        // labels then carry no units.
        EXPECT_EQ(spin(form, "headerLineSpin")->value(), 1);
        EXPECT_EQ(spin(form, "unitsLineSpin")->value(), 1);
        EXPECT_EQ(spin(form, "firstDataLineSpin")->value(), 2);
        EXPECT_TRUE(enabled(form, "okButton"));
        // The picture is written only if the environment names a folder for it.
        if (qEnvironmentVariableIsSet("QUELARA_GRAB_DIR"))
            form.grab().save(qEnvironmentVariable("QUELARA_GRAB_DIR") + "/DlgSpreadSheetProperties.png");
        click(form, "cancelButton");
    }),
              QDialog::Rejected);
}

// The preview reads in batches of 100 lines, so 300 lines give a first view, a further batch, a
// jump by line number and the end of the file.
TEST(DlgSpreadSheetProperties, PreviewReadsOnWithoutReReading)
{
    Sheet sheet(numberedLines(300));
    sheet.run([&](QDialog& form) {
        EXPECT_EQ(rows(form, "previewList").size(), 100);
        EXPECT_TRUE(enabled(form, "moreButton"));
        click(form, "moreButton");
        const QStringList preview = rows(form, "previewList");
        ASSERT_EQ(preview.size(), 200);
        EXPECT_EQ(preview.at(100), lineEntry(101));
        EXPECT_EQ(preview.at(199), lineEntry(200));

        // Beyond the lines read: on to the line plus 10, and the line current.
        spin(form, "headerLineSpin")->setValue(250);
        EXPECT_EQ(rows(form, "previewList").size(), 260);
        EXPECT_EQ(rows(form, "previewList").last(), lineEntry(260));
        EXPECT_EQ(child<QListWidget>(form, "previewList")->currentRow(), 249);
        EXPECT_EQ(spin(form, "unitsLineSpin")->value(), 250);
        EXPECT_EQ(spin(form, "firstDataLineSpin")->value(), 251);
        // The data may begin on the labels line itself but not above it; the value offered is the
        // line after.
        EXPECT_EQ(spin(form, "firstDataLineSpin")->minimum(), 250);
        EXPECT_EQ(rows(form, "labelList"), QStringList({"L250a", "L250b", "L250c"}));
        click(form, "moreButton");
        EXPECT_EQ(rows(form, "previewList").size(), 300);
        EXPECT_FALSE(enabled(form, "moreButton"));
        click(form, "cancelButton");
    });
}

TEST(DlgSpreadSheetProperties, LabelsLineSetBeyondTheLinesRead)
{
    Sheet sheet(numberedLines(300));
    sheet.run([&](QDialog& form) {
        spin(form, "headerLineSpin")->setValue(150);
        // The target line and 10 more: 150 + 10 = 160, not a full batch of 100.
        EXPECT_EQ(rows(form, "previewList").size(), 160);
        EXPECT_EQ(child<QListWidget>(form, "previewList")->currentRow(), 149);
        EXPECT_EQ(spin(form, "unitsLineSpin")->value(), 150);
        EXPECT_EQ(spin(form, "firstDataLineSpin")->value(), 151);
        // The units line moves only the first data line.
        spin(form, "unitsLineSpin")->setValue(152);
        EXPECT_EQ(spin(form, "headerLineSpin")->value(), 150);
        EXPECT_EQ(spin(form, "firstDataLineSpin")->value(), 153);
        click(form, "okButton");
    });
    EXPECT_EQ(sheet.reader->headerLineNumber(), 150);
    EXPECT_EQ(sheet.reader->unitsLineNumber(), 152);
    EXPECT_EQ(sheet.reader->firstDataLineNumber(), 153);
    // The units line now differs from the labels line, so each label gets its unit in brackets,
    // here L152a behind L150a.
    EXPECT_EQ(sheet.reader->columnLabels(), QStringList({"L150a [L152a]", "L150b [L152b]", "L150c [L152c]"}));
}

// A line number beyond the file is allowed in the spin box but not on OK, and a number within the
// file makes OK available again.
TEST(DlgSpreadSheetProperties, LabelsLinePastTheEndOfTheFile)
{
    Sheet sheet(numberedLines(8));
    sheet.run([&](QDialog& form) {
        spin(form, "headerLineSpin")->setValue(20);
        EXPECT_EQ(rows(form, "previewList").size(), 8);
        EXPECT_TRUE(rows(form, "labelList").isEmpty());
        EXPECT_FALSE(enabled(form, "okButton"));
        spin(form, "headerLineSpin")->setValue(3);
        EXPECT_TRUE(enabled(form, "okButton"));
        spin(form, "unitsLineSpin")->setValue(9);
        EXPECT_FALSE(enabled(form, "okButton"));
        click(form, "cancelButton");
    });
}

TEST(DlgSpreadSheetProperties, ClickedLineBecomesTheLabelsLine)
{
    Sheet sheet(numberedLines(12));
    sheet.run([&](QDialog& form) {
        child<QListWidget>(form, "previewList")->setCurrentRow(6);
        EXPECT_EQ(spin(form, "headerLineSpin")->value(), 7);
        EXPECT_EQ(spin(form, "unitsLineSpin")->value(), 7);
        EXPECT_EQ(spin(form, "firstDataLineSpin")->value(), 8);
        EXPECT_EQ(rows(form, "labelList"), QStringList({"L7a", "L7b", "L7c"}));
        click(form, "okButton");
    });
    EXPECT_EQ(sheet.reader->headerLineNumber(), 7);
    EXPECT_EQ(sheet.reader->firstDataLineNumber(), 8);
    EXPECT_EQ(sheet.reader->columnLabels(), QStringList({"L7a", "L7b", "L7c"}));
}

TEST(DlgSpreadSheetProperties, SeparatorAndQuoteSplitTheLabels)
{
    // The third field holds quotes and semicolons. Split at tabs it stays whole, quotes included;
    // split at semicolons the quotes protect the inner one; without a quote character the field
    // breaks there too.
    Sheet sheet("x\ty\ta;\"b;c\"\n1\t2\t3\n");
    sheet.run([&](QDialog& form) {
        EXPECT_EQ(rows(form, "labelList"), QStringList({"x", "y", "a;\"b;c\""}));
        child<QComboBox>(form, "separatorCombo")->setCurrentText(";");
        EXPECT_EQ(rows(form, "labelList"), QStringList({"x\ty\ta", "b;c"}));
        child<QLineEdit>(form, "quoteEdit")->clear();
        EXPECT_EQ(rows(form, "labelList"), QStringList({"x\ty\ta", "\"b", "c\""}));
        click(form, "okButton");
    });
    EXPECT_EQ(sheet.reader->separator(), QChar(';'));
}

TEST(DlgSpreadSheetProperties, QuoteTextSwitchesStripping)
{
    // The second line is wrapped in double quotes. They are removed only if the double quote is
    // the chosen character; an empty text or a single quote leaves them.
    const struct
    {
        QString quote;
        QString second;
    } cases[] = {{"", "\"quoted line\""}, {"\"", "quoted line"}, {"'", "\"quoted line\""}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.quote.toStdString());
        Sheet sheet("a\tb\n\"quoted line\"\n1\t2\n");
        sheet.run([&](QDialog& form) {
            child<QLineEdit>(form, "quoteEdit")->setText(c.quote);
            click(form, "okButton");
        });
        RTextFile* file = sheet.reader->importTextFile();
        // Closed by OK.
        EXPECT_EQ(file->currentPos(), -1);
        ASSERT_TRUE(file->open());
        // Skips the labels line, so that the next read returns the quoted one.
        file->readLine();
        EXPECT_EQ(file->readLine(), c.second);
        file->close();
    }
}

TEST(DlgSpreadSheetProperties, MissingValuesAreReadOnce)
{
    // Repeated blanks add nothing, a value given twice is kept once, a text that is no number is
    // dropped, and the order stays. An empty text gives an empty list, so not even the -999 of the
    // opening remains.
    const struct
    {
        QString text;
        QList<double> values;
    } cases[] = {
        {"-999  -99 -999 x", {-999, -99}},
        {"1e10 0.5", {1e10, 0.5}},
        {"", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        Sheet sheet(numberedLines(5));
        sheet.run([&](QDialog& form) {
            child<QLineEdit>(form, "missingValuesEdit")->setText(c.text);
            click(form, "okButton");
        });
        EXPECT_EQ(sheet.reader->missingValueIndicators(), c.values);
    }
}

TEST(DlgSpreadSheetProperties, ShortUnitsLineGoesToTheMessages)
{
    // The units line has two entries for three labels.
    Sheet sheet("Depth\tTemp\tSal\nm\tdegC\n1\t2\t3\n");
    EXPECT_EQ(sheet.run([&](QDialog& form) {
        spin(form, "unitsLineSpin")->setValue(2);
        click(form, "okButton");
    }),
              QDialog::Accepted);
    // The shortage does not block OK and opens no message box: it is a single entry in the list
    // that the caller passed in.
    EXPECT_EQ(sheet.messages.lines.filter("Units line (line=2) has too few entries.").size(), 1);
    EXPECT_TRUE(sheet.window.boxes.isEmpty());
    EXPECT_EQ(sheet.reader->firstDataLineNumber(), 3);
}

TEST(DlgSpreadSheetProperties, CancelChangesNothing)
{
    // The labels line, the separator and the missing values are all changed before Cancel; the
    // checks below compare the reader with what the analysis had set.
    Sheet sheet(numberedLines(30));
    EXPECT_EQ(sheet.run([&](QDialog& form) {
        spin(form, "headerLineSpin")->setValue(4);
        child<QComboBox>(form, "separatorCombo")->setCurrentText("SPACE");
        child<QLineEdit>(form, "missingValuesEdit")->setText("7");
        click(form, "cancelButton");
    }),
              QDialog::Rejected);
    EXPECT_EQ(sheet.reader->headerLineNumber(), 1);
    EXPECT_EQ(sheet.reader->firstDataLineNumber(), 2);
    EXPECT_EQ(sheet.reader->separator(), QChar('\t'));
    EXPECT_EQ(sheet.reader->missingValueIndicators(), QList<double>({-999}));
    EXPECT_EQ(sheet.reader->columnLabels(), QStringList({"L1a", "L1b", "L1c"}));
    // A position of -1 means closed: Cancel must release the file as OK does.
    EXPECT_EQ(sheet.reader->importTextFile()->currentPos(), -1);
}

TEST(DlgSpreadSheetProperties, LabelsDecodeAsTheImportReadsThem)
{
    // The literal is split before the C because a hex escape takes every hex digit that follows,
    // and C is one.
    const QString degrees = QString::fromUtf8("Temp [\xC2\xB0"
                                              "C]");
    // The degree sign is the byte B0 in Latin-1 and the pair C2 B0 in UTF-8. If Latin-1 is
    // declared, that pair is two characters, which the last label expects.
    const struct
    {
        const char* what;
        QByteArray bytes;
        QString label;
    } cases[] = {
        {"Latin-1",
         "Depth [m]\tTemp [\xB0"
         "C]\n1\t2\n",
         degrees},
        {"UTF-8",
         "Depth [m]\tTemp [\xC2\xB0"
         "C]\n1\t2\n",
         degrees},
        // A declared encoding holds, also where the bytes would read as UTF-8.
        {"declared Latin-1",
         "//<Encoding>ISO-8859-1</Encoding>\nDepth [m]\tTemp [\xC2\xB0"
         "C]\n1\t2\n",
         QString::fromLatin1("Temp [\xC2\xB0"
                             "C]")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Sheet sheet(c.bytes);
        sheet.run([&](QDialog& form) {
            // In the declared case the labels still come first, though the encoding stands on the
            // line above them: the analysis has already moved the labels line down.
            EXPECT_EQ(rows(form, "labelList"), QStringList({"Depth [m]", c.label}));
            click(form, "okButton");
        });
        EXPECT_EQ(sheet.reader->columnLabels().value(1), c.label);
    }
}
