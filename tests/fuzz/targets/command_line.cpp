// Command files read and parsed as a run reads them, without a window: the file made readable
// (lone carriage returns, UTF-16), each line read and prepared (variables substituted, comment
// cut), its command chosen with a writable collection and its view and, for a command that needs
// them, without, and its arguments split as the commands split them. "set_var" lines set the variables of the lines after
// them, a "delete_stations_matching" block's value lines are read up to its end, and a line the
// run stops at ends the file, as in a run.
#include "FuzzTarget.h"

#include "app/BatchLanguage.h"

#include <QFile>

#include <cstring>
#include <memory>

namespace {

void check(bool holds)
{
    if (!holds)
        __builtin_trap();
}

// The fields as the commands read them: texts, whole numbers and numbers.
int splitArguments(const QString& arguments, const char* separator)
{
    const batch::Fields fields(arguments, separator);
    check(fields.size() >= 0 && fields.size() <= batch::maxFields);
    int numbers = 0;
    for (int i = 0; i <= fields.size(); ++i) {
        int whole = 0;
        float number = 0;
        numbers += int(fields.integer(i, whole)) + int(fields.number(i, number));
        check(i < fields.size() || fields.trimmed(i).isEmpty());
    }
    return numbers;
}

// The command of a line with a writable collection and its view (where every condition holds),
// and without collection, where the first keyword found then is passed over when it needs one.
int parsedLine(const QString& line, QString& arguments)
{
    const batch::Choice writable = batch::chosenCommand(line, true, true);
    check(writable.passedOver < 0);
    if (writable.command < 0)
        return -1;
    const batch::Keyword& keyword = batch::keywords[writable.command];
    const int length = int(std::strlen(keyword.word));
    check(writable.argumentsAt >= length && writable.argumentsAt <= line.size());
    check(line.midRef(writable.argumentsAt - length, length) == QLatin1String(keyword.word));
    arguments = line.mid(writable.argumentsAt);
    if (keyword.need == batch::Always)
        return writable.command;
    const batch::Choice none = batch::chosenCommand(line, false, false);
    check(none.passedOver == writable.command);
    check(none.command < 0 || (none.command > writable.command && batch::keywords[none.command].need == batch::Always));
    return writable.command;
}

} // namespace

QUELARA_FUZZ_TARGET(command_line)
{
    fuzz::Scratch scratch;
    const QString path = scratch.write(QStringLiteral("run.cmd"), input);
    QStringList copies;
    QString failure;
    const QString readPath = batch::readableFile(path, scratch.path(QString()), copies, failure);
    check(readPath.isEmpty() == !failure.isEmpty());
    if (readPath.isEmpty()) {
        fuzz::note(QStringLiteral("not read: %1").arg(failure));
        return;
    }
    const std::unique_ptr<FILE, int (*)(FILE*)> file(std::fopen(QFile::encodeName(readPath).constData(), "rb"),
                                                     &std::fclose);
    if (!file)
        return;
    QHash<QString, QString> vars;
    QString line;
    QString notes;
    int lines = 0;
    while (batch::readLine(file.get(), line)) {
        ++lines;
        check(!line.contains(QLatin1Char('\n')) && !line.contains(QLatin1Char('\r')) && !line.contains(QChar(0)));
        if (!batch::preparedLine(line, vars)) {
            notes += QStringLiteral(" long");
            break;
        }
        check(line.size() <= batch::maxLineLength && !line.contains(QLatin1Char('#')));
        QString arguments;
        const int command = parsedLine(line, arguments);
        notes += QStringLiteral(" %1").arg(command);
        if (command < 0)
            continue;
        if (command == batch::DeleteStationsMatching) {
            // The block's value lines are read as they are, up to its end.
            int values = 0;
            while (batch::readLine(file.get(), line)) {
                ++lines;
                if (line.contains(QLatin1String("delete_stations_end")))
                    break;
                values += line.split(QLatin1Char('\t')).size();
            }
            notes += QStringLiteral("/%1").arg(values);
            continue;
        }
        if (command == batch::SetVar) {
            QString key, value, why;
            if (!batch::variableAssignment(arguments, key, value, why)) {
                check(!why.isEmpty());
                notes += QStringLiteral(" refused");
                break;
            }
            check(key.startsWith(QLatin1Char('%')) && key.endsWith(QLatin1Char('%')) && key.size() > 2);
            vars.insert(key, value);
        }
        // "set_var" split its arguments at "="; every other command splits them at commas.
        if (command != batch::SetVar)
            notes += QStringLiteral("/%1").arg(splitArguments(arguments, ","));
        notes += QStringLiteral("/") + batch::trimmedText(arguments.left(20));
    }
    fuzz::note(QStringLiteral("%1 lines, %2 variables:%3").arg(lines).arg(vars.size()).arg(notes));
}
