#pragma once

#include "ScriptedWindow.h"
#include "TestCollections.h"
#include "collops/RCollection.h"
#include "collops/RMetaVarInfoSet.h"
#include "collops/RStation.h"
#include "ui/DlgSelectItem.h"
#include "ui/TextQuery.h"

#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

QT_BEGIN_NAMESPACE
inline void PrintTo(const QString& text, std::ostream* os)
{
    *os << '"' << text.toStdString() << '"';
}
QT_END_NAMESPACE

namespace stationedit {

using V = QELVariable;
constexpr double miss = QEL::missDOUBLE;

// The installed window of the station editors: yes-no answers from a queue (No when empty), text
// answers typed into the text question, flag choices made in the item list.
class Window : public ScriptedWindow
{
public:
    Window() { RMainWindowServices::install(this); }
    ~Window() override { RMainWindowServices::install(nullptr); }

    int yesNoQuery(const QString& title, const QString& text, bool*, int defaultAnswer, bool) override
    {
        asked << QStringLiteral("query: %1 | %2").arg(title, text);
        return yesNoAnswers.isEmpty() ? defaultAnswer : yesNoAnswers.takeFirst();
    }
    // The next text question gets the text typed over its offer, which is kept in offers.
    void typeText(const QString& text)
    {
        dialogScripts["TextQuery"] << [this, text](QDialog& form) {
            auto& query = static_cast<TextQuery&>(form);
            offers << query.text();
            const auto labels = form.findChildren<QLabel*>();
            prompts << (labels.isEmpty() ? QString() : labels.first()->text());
            query.edit->setText(text);
            form.accept();
            return true;
        };
    }
    // The next flag list chooses the row of that flag in the scheme; the title, label and preset
    // row it showed are kept.
    void chooseFlag(const QELQualityFlagSet& scheme, char flag)
    {
        const int row = scheme.indexOf(flag);
        dialogScripts["DlgSelectItem"] << [this, row](QDialog& form) {
            auto& choice = static_cast<DlgSelectItem&>(form);
            const auto labels = form.findChildren<QLabel*>(QStringLiteral("txtLabel"));
            flagLists << QStringLiteral("%1 | %2 | %3x%4")
                             .arg(form.windowTitle(), labels.isEmpty() ? QString() : labels.first()->text())
                             .arg(form.width())
                             .arg(form.height());
            presets << form.findChild<QListWidget*>(QStringLiteral("listWidget"))->currentRow();
            choice.setCurrentRow(row);
            ScriptedWindow::clickButton(form, QStringLiteral("okButton"));
            return false;
        };
    }

    QList<int> yesNoAnswers;
    QStringList offers;
    QStringList prompts;
    QStringList flagLists;
    QList<int> presets;
};

// Depth [m] (primary, 1 decimal), Temperature [degC] (3 decimals), a TEXT Note and an INDEXED_TEXT
// Sampler; the mandatory meta variables, a bottom depth of 2 decimals and the primary range.
// Stations 0 and 1 belong to cruise "C1", station 2 to "C2"; each has the samples at 5, 10 and
// 20 m with Temperature 12.0, 12.345 and missing (error values 0.01 where the format keeps
// them), every flag '0'.
struct DiskCollection
{
    explicit DiskCollection(CollectionFormat format) : format(format)
    {
        path = dir.filePath(QStringLiteral("edit.qel"));
        QList<V*> metas = RMetaVarInfoSet::mandatoryMetaVars(format);
        V* bottom = RMetaVarInfoSet::bottomDepthVar();
        bottom->setDecimalCount(2);
        metas << bottom;
        metas << RMetaVarInfoSet::primaryVarMinMaxVars();
        const QList<V*> datas = testcoll::makeVars({{"Depth", "m", V::BASIC, 1, V::DOUBLE},
                                                    {"Temperature", "degC", V::BASIC, 3, V::DOUBLE},
                                                    {"Note", "", V::BASIC, 0, V::TEXT, 21},
                                                    {"Sampler", "", V::BASIC, 0, V::INDEXED_TEXT}});
        EXPECT_EQ(testcoll::createCollection(path, format, metas, datas), QEL::NoErr);
        open();
        for (int id = 0; id < 3; ++id)
            appendStation(id);
        close();
    }
    ~DiskCollection() { close(); }

    void open(QEL::AccessMode mode = QEL::ReadWrite)
    {
        coll = std::make_unique<RCollection>(path);
        const QEL::Status status = coll->open(mode);
        EXPECT_TRUE(status == QEL::NoErr || (mode != QEL::ReadWrite && status == QEL::CollReadOnly)) << status;
    }
    void close()
    {
        if (coll)
            coll->close();
        coll.reset();
    }
    void reopen()
    {
        close();
        open();
    }
    void appendStation(int id)
    {
        RStation st(coll.get(), 10);
        st.initializeMetaVars();
        st.setMetaValue(V::METACRUISE, QString::fromLatin1(id < 2 ? "C1" : "C2"), '0');
        st.setMetaValue(V::METASTATION, QString::number(id + 1), '0');
        st.setMetaValue(V::METATYPE, QStringLiteral("B"), '0');
        testcoll::setMetaValues(st,
                                {{V::METALONGITUDE, 350.5},
                                 {V::METALATITUDE, 45.5},
                                 {V::METAYEAR, 2020.0},
                                 {V::METAMONTH, 6.0},
                                 {V::METADAY, 15.0},
                                 {V::METAHOUR, 12.0},
                                 {V::METAMINUTE, 30.0},
                                 {V::METASECOND, 0.0},
                                 {V::METABOTDEPTH, 12.345678}});
        const int n = 3;
        const QByteArray flags(n, '0');
        const double depths[] = {5, 10, 20};
        const double temps[] = {12.0, 12.345, miss};
        const double errors[] = {0.01, 0.01, miss};
        EXPECT_EQ(st.setRawValues(coll->dataVar(0), n, depths, flags.constData()), QEL::NoErr);
        EXPECT_EQ(st.setRawValues(coll->dataVar(1), n, temps, flags.constData()), QEL::NoErr);
        EXPECT_EQ(st.setStringValues(coll->dataVar(2), n, {"note 0", "note 1", "note 2"}, flags.constData()),
                  QEL::NoErr);
        EXPECT_EQ(st.setStringValues(coll->dataVar(3), n, {"Niskin", "Niskin", "CTD"}, flags.constData()), QEL::NoErr);
        if (format == QELCF6)
            EXPECT_EQ(st.setRawErrorValues(coll->dataVar(1), n, errors), QEL::NoErr);
        EXPECT_EQ(st.writeData(-1, false, false), QEL::NoErr);
    }

    // The change records of station id as "TAG\ttext": its history, or its lines of the
    // collection log outside QELCF6.
    QStringList records(int id)
    {
        QStringList found;
        RStation st(coll.get(), 10);
        EXPECT_EQ(st.readMetaData(id), QEL::NoErr);
        if (format == QELCF6) {
            for (const QString& line : coll->historyStrings(st.accessionNumber()))
                found << line.section('\t', 2);
            return found;
        }
        QFile log(coll->logFilePath());
        if (!log.open(QIODevice::ReadOnly))
            return found;
        // Date, user, tag, the station's identifier and its tab, the text.
        const QString station = st.identifierString(true, true);
        for (const QString& line : QString::fromUtf8(log.readAll()).split('\n', Qt::SkipEmptyParts))
            if (line.section('\t', 3, 3) == station)
                found << line.section('\t', 2, 2) + '\t' + line.section('\t', 5);
        return found;
    }

    CollectionFormat format;
    QTemporaryDir dir;
    QString path;
    std::unique_ptr<RCollection> coll;
};

inline QPushButton* button(QDialog& form, const char* name)
{
    auto* b = form.findChild<QPushButton*>(QLatin1String(name));
    EXPECT_NE(b, nullptr) << name;
    return b;
}

// Runs the dialog with the script over its shown form; the script leaves it open or ends it.
template<class Dialog> int run(Window& window, Dialog& dialog, const std::function<void(QDialog&)>& script)
{
    window.dialogScripts[dialog.dialogName()] << [script](QDialog& form) {
        form.show();
        QApplication::processEvents();
        script(form);
        return false;
    };
    return dialog.exec();
}

} // namespace stationedit
