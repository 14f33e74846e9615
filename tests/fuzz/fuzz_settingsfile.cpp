// Fuzzes the settings manager reading any bytes as its file halvane.INI, and writing back what
// it read.
//
// Input: the bytes of the file. The first line of the input (up to 32 bytes, as code page
// 1250) is also tried as a section and key name.
//
// Rules checked, besides running clean under the sanitizers:
//   - every value read is without leading and trailing blanks, and contains() finds its key;
//   - the placement of every section reads without trouble;
//   - a value set is read back as set, control characters as blanks and without the blanks at
//     its ends, and setValue() refuses no plain name;
//   - what is saved reads back the same: the same sections and keys in the same order, with
//     the same values.

#include "fuzzreader.h"
#include "settingsfile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <vector>

namespace {

struct Snapshot
{
    struct Section
    {
        QString name;
        QStringList keys;
        QStringList values;
    };
    std::vector<Section> sections;

    bool operator==(const Snapshot &other) const
    {
        if (sections.size() != other.sections.size())
            return false;
        for (size_t i = 0; i < sections.size(); ++i) {
            const Section &a = sections[i];
            const Section &b = other.sections[i];
            if (a.name != b.name || a.keys != b.keys || a.values != b.values)
                return false;
        }
        return true;
    }

    QString text() const
    {
        QString out;
        for (const Section &s : sections) {
            out += QLatin1Char('[') + s.name + QStringLiteral("]\n");
            for (qsizetype k = 0; k < s.keys.size(); ++k)
                out += s.keys.at(k) + QLatin1Char('=') + s.values.at(k) + QLatin1Char('\n');
        }
        return out;
    }
};

// The lines before the first section header form a section without a name.
Snapshot snapshot(const SettingsFile &file)
{
    Snapshot shot;
    QStringList names = file.sections();
    names.prepend(QString());
    for (const QString &name : std::as_const(names)) {
        Snapshot::Section section;
        section.name = name;
        section.keys = file.keys(name);
        for (const QString &key : std::as_const(section.keys)) {
            const QString value = file.value(name, key, QStringLiteral("\x01missing"));
            FUZZ_CHECK(value != QStringLiteral("\x01missing") && file.contains(name, key),
                       name + QLatin1Char('/') + key);
            FUZZ_CHECK(value == value.trimmed(), name + QLatin1Char('/') + key + QLatin1Char('=') + value);
            section.values.append(value);
        }
        shot.sections.push_back(std::move(section));
    }
    return shot;
}

const QString &workDirectory()
{
    static QTemporaryDir dir;
    if (!dir.isValid()) {
        std::fprintf(stderr, "no temporary directory for the settings file\n");
        std::abort();
    }
    static const QString path = dir.path();
    return path;
}

bool isControl(QChar c)
{
    return c.unicode() < 0x20 || c.unicode() == 0x7F;
}

// What setValue() makes of a value: control characters as blanks, the ends trimmed, and what
// code page 1250 cannot hold as '?'.
QString storedValue(const QString &value)
{
    QString text = value;
    for (QChar &c : text) {
        if (isControl(c))
            c = QLatin1Char(' ');
    }
    return SettingsFile::fromCp1250(SettingsFile::toCp1250(text.trimmed()));
}

// Names that setValue() promises to take: no blanks at the ends, no control characters, and
// none of the characters that would make the line something else.
bool isPlainName(const QString &name)
{
    if (name.isEmpty() || name.trimmed() != name)
        return false;
    for (const QChar c : name) {
        if (isControl(c) || c == QLatin1Char('[') || c == QLatin1Char(']') || c == QLatin1Char('=')
            || c == QLatin1Char(';') || c == QLatin1Char('#') || c.unicode() >= 0x80)
            return false;
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size > 64 * 1024)
        return -1;
    const QString path = QDir(workDirectory()).filePath(SettingsFile::fileName());
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)
            || file.write(reinterpret_cast<const char *>(data), qint64(size)) != qint64(size)) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
            std::abort();
        }
    }

    SettingsFile settings(path);
    QString error;
    FUZZ_CHECK(settings.load(&error), error);
    snapshot(settings);
    for (const QString &section : settings.sections())
        readPlacement(settings, section);

    // A value as the program could be handed it: the input's first line, and its first 32
    // bytes as a name.
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    const qsizetype lineEnd = bytes.indexOf('\n');
    const QString firstLine = SettingsFile::fromCp1250(bytes.left(lineEnd < 0 ? 200 : qMin<qsizetype>(lineEnd, 200)));
    const QString name = SettingsFile::fromCp1250(bytes.left(32));
    const QString preserved = QStringLiteral("Preserved");
    const QString rok = QStringLiteral("GLO:Rok");
    FUZZ_CHECK(settings.setValue(preserved, rok, firstLine), firstLine);
    FUZZ_CHECK(settings.value(preserved, rok) == storedValue(firstLine),
               firstLine + QStringLiteral(" reads as ") + settings.value(preserved, rok));
    const bool nameTaken = settings.setValue(name, name, firstLine);
    FUZZ_CHECK(nameTaken || !isPlainName(name), name);
    if (nameTaken)
        FUZZ_CHECK(settings.value(name, name) == storedValue(firstLine),
                   name + QStringLiteral(": ") + settings.value(name, name));
    writePlacement(settings, name, PlacementState{false, false, true, -1, 2, 3, 4});
    settings.writeEndMarker();

    const Snapshot before = snapshot(settings);
    FUZZ_CHECK(settings.save(&error), error);
    SettingsFile reread(path);
    FUZZ_CHECK(reread.load(&error), error);
    const Snapshot after = snapshot(reread);
    FUZZ_CHECK(before == after,
               QStringLiteral("written:\n") + before.text() + QStringLiteral("read back:\n") + after.text());
    return 0;
}
