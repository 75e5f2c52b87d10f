/*
 * Reads command files and works out what a line asks for, leaving the carrying out to the caller.
 * A path goes through readableFile first, lines then come from readLine, preparedLine puts in the
 * variables and cuts the comment, and chosenCommand picks a keyword and says where its arguments
 * start, which Fields can split. Nothing is kept here between calls: the variables, the list of
 * copies and the program's state come in as arguments.
 */
#include "app/BatchLanguage.h"

#include "util/FilePaths.h"
#include "util/Formatting.h"
#include "util/RSaveFile.h"
#include "util/TextDecoding.h"
#include "util/TextFiles.h"
#include "util/host/RMainWindowServices.h"

#include <QFile>
#include <QFileInfo>
#include <QTextCodec>

#include <climits>
#include <cstdlib>
#include <cstring>

namespace {

// A file beginning with a UTF-16 byte-order mark as a UTF-8 copy in the folder, with line feeds
// for its line ends; empty when the file is none or the copy fails, failure then telling why.
QString utf8CopyOfUtf16File(const QString& path, const QString& folder, QString* failure)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    const QByteArray bytes = file.readAll();
    if (bytes.size() < 2)
        return QString();
    const auto b0 = static_cast<unsigned char>(bytes.at(0));
    const auto b1 = static_cast<unsigned char>(bytes.at(1));
    if (!((b0 == 0xff && b1 == 0xfe) || (b0 == 0xfe && b1 == 0xff)))
        return QString();
    QString text = QTextCodec::codecForName(b0 == 0xff ? "UTF-16LE" : "UTF-16BE")->toUnicode(bytes.mid(2));
    // Pairs go first: replacing single carriage returns before them would turn one line end into
    // two.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    QString dir = folder;
    ensureFinalFNS(dir);
    const QString copy = uniqueFileName(dir + QStringLiteral("QEL_UTF16_%1").arg(QFileInfo(path).fileName()));
    QString why;
    if (RSaveFile::writeFile(copy, text.toUtf8(), &why))
        return copy;
    if (failure)
        *failure
            = QStringLiteral("%1\n%2").arg(RMainWindowServices::errorMsgFromStatus(QEL::FileWriteErr, copy), why).trimmed();
    return QString();
}

} // namespace

namespace batch {

// The position of an entry is its Command value, so table and enum must keep the same order. The
// order also decides between two keywords on one line: "quit open_data_file" gives OpenDataFile,
// which stands earlier here.
const Keyword keywords[CommandCount] = {
    {"open_collection", Always},
    {"open_data_file", Always},
    {"create_collection", Always},
    {"delete_collection", ReadWrite},
    {"save_view", ViewOpen},
    {"load_view", ViewOpen},
    {"load_cfg", ViewOpen},
    {"set_base_directory", Always},
    {"set_var", Always},
    {"set_annotation_style", Always},
    {"set_axis_full_ranges", ViewOpen},
    {"set_axis_range", ViewOpen},
    {"create_annotation", ViewOpen},
    {"export_graphics", ViewOpen},
    {"export_3d_data", ViewOpen},
    {"export_isoanimation", ViewOpen},
    {"export_data", ViewOpen},
    {"import_data", ReadWrite},
    {"quit", Always},
    {"delete_stations_matching", ViewOpen},
};

char* trimField(char* text)
{
    // Without the cast, the bytes of a character beyond ASCII would be negative where char is
    // signed and be skipped as control characters.
    while (*text && (static_cast<unsigned char>(*text) <= ' ' || *text == 127))
        ++text;
    tStrip(text);
    return text;
}

QString trimmedText(const QString& text)
{
    QByteArray bytes = text.toUtf8();
    return QString::fromUtf8(trimField(bytes.data()));
}

Fields::Fields(const QString& arguments, const char* separator) : bytes(arguments.toUtf8())
{
    count = breakLine(trimField(bytes.data()), separator, fields, maxFields);
}

QString Fields::trimmed(int i) const
{
    if (i >= count)
        return QString();
    // trimField works in place, so it gets a copy and the stored field stays as it was split.
    QByteArray copy(fields[i]);
    return QString::fromUtf8(trimField(copy.data()));
}

bool Fields::integer(int i, int& value) const
{
    // Reads as far as the number goes: "12abc" gives 12 and "3.7" gives 3. Without a leading
    // number, value keeps what it had.
    return i < count && std::sscanf(fields[i], "%d", &value) == 1;
}

bool Fields::number(int i, float& value) const
{
    return i < count && std::sscanf(fields[i], "%g", &value) == 1;
}

QString keywordSearchText(const QString& line)
{
    QString masked = line;
    const int open = masked.indexOf(QLatin1Char('"'));
    if (open < 0)
        return masked;
    int close = masked.indexOf(QLatin1Char('"'), open + 1);
    if (close < 0)
        close = masked.size();
    // Blanks instead of removal keep the positions, so an index found here fits the line itself.
    // For create_annotation "quit" with no view open, the first keyword is passed over, and an
    // unmasked quit would be chosen.
    for (int i = open + 1; i < close; ++i)
        masked[i] = QLatin1Char(' ');
    return masked;
}

QString readableFile(const QString& path, const QString& folder, QStringList& copies, QString& failure)
{
    QString readPath = path;
    if (validateEOLFileFormat(readPath, folder) < 0) {
        failure = RMainWindowServices::errorMsgFromStatus(QEL::FileOpenErr, path);
        return QString();
    }
    if (readPath != path)
        copies << readPath;
    const QString utf8Copy = utf8CopyOfUtf16File(readPath, folder, &failure);
    // An empty path can also mean that the file is not UTF-16, so the text of failure decides; it
    // must therefore be empty when this function is called.
    if (!failure.isEmpty())
        return QString();
    if (utf8Copy.isEmpty())
        return readPath;
    copies << utf8Copy;
    return utf8Copy;
}

bool readLine(FILE* file, QString& line)
{
    char* buffer = nullptr;
    size_t capacity = 0;
    const ssize_t n = getline(&buffer, &capacity, file);
    if (n < 0) {
        std::free(buffer);
        return false;
    }
    size_t length = 0;
    // What follows a lone carriage return in the same getline result is dropped, so files with
    // such line ends need readableFile first.
    while (length < size_t(n) && buffer[length] != '\n' && buffer[length] != '\r' && buffer[length] != '\0')
        ++length;
    line = decodedUtf8OrLatin1(QByteArray(buffer, int(qMin<size_t>(length, size_t(INT_MAX)))));
    std::free(buffer);
    return true;
}

bool preparedLine(QString& line, const QHash<QString, QString>& variables)
{
    if (!substitutedString(line, variables, maxLineLength, line))
        return false;
    // Cut after the substitution, so a # from a variable's value starts a comment as well, and
    // quotes do not shield it.
    const int comment = line.indexOf(QLatin1Char('#'));
    if (comment >= 0)
        line.truncate(comment);
    return true;
}

Choice chosenCommand(const QString& line, bool collectionReadWrite, bool viewOpen)
{
    const QString searched = keywordSearchText(line);
    Choice choice;
    for (int k = 0; k < CommandCount && choice.command < 0; ++k) {
        const int i = searched.indexOf(QLatin1String(keywords[k].word));
        if (i < 0)
            continue;
        const Need need = keywords[k].need;
        if ((need == ReadWrite && !collectionReadWrite) || (need == ViewOpen && !viewOpen)) {
            // The search goes on, so a later keyword can still become the command while passedOver
            // names this one.
            if (choice.passedOver < 0)
                choice.passedOver = k;
            continue;
        }
        choice.command = k;
        // For "  set_var A = 1" the keyword is at 2 and 7 long, so the arguments begin at 9.
        choice.argumentsAt = i + int(std::strlen(keywords[k].word));
    }
    return choice;
}

bool variableAssignment(const QString& arguments, QString& key, QString& value, QString& why)
{
    const Fields fields(arguments, "=");
    const QString name = fields.trimmed(0);
    if (fields.size() < 2 || name.isEmpty()) {
        why = QStringLiteral("A name and a value are needed: NAME = value.");
        return false;
    }
    value = fields.trimmed(1);
    if (value.size() > maxLineLength) {
        why = QStringLiteral("The value is longer than %1 characters.").arg(maxLineLength);
        return false;
    }
    key = QStringLiteral("%%1%").arg(name);
    return true;
}

} // namespace batch
