/*
 * Reads and writes the editor window's "Editor" ini section, and keeps Colors.res as its raw lines
 * so that other lines survive a rewrite. Load fills the lines and notes a read failure. Slots
 * parses the colour lines from them, SetSlots rewrites or appends those lines, and Save writes the
 * lines back only if Load could read the file. Load therefore comes before the other three.
 */
#include "html/editor_settings.h"

#include "common/error.h"
#include "common/ini_file.h"
#include "common/text_file.h"

#include <QFileInfo>

#include <algorithm>

namespace html {

namespace {

const QString kSection = QString::fromLatin1(kEditorSection);

}  // namespace

EditorWindowSettings ReadEditorSettings(const common::IniFile& ini, const QSize& screenSize, const QSize& minimumSize)
{
    EditorWindowSettings settings;
    settings.maximized = ini.ReadBool(kSection, QStringLiteral("Maximized"), false);
    if (!settings.maximized) {
        // Each edge is centred for the size the window really takes, which the minimum may raise.
        const int width = std::max(ini.ReadInteger(kSection, QStringLiteral("Width"), 800), minimumSize.width());
        const int height = std::max(ini.ReadInteger(kSection, QStringLiteral("Height"), 600), minimumSize.height());
        // For example, a 1920-wide screen and the default width of 800 give x = 560. A minimum
        // width of 900 raises the width and gives 510. A width larger than the screen gives a
        // negative edge, halved toward zero.
        const int x = ini.ReadInteger(kSection, QStringLiteral("X"), (screenSize.width() - width) / 2);
        const int y = ini.ReadInteger(kSection, QStringLiteral("Y"), (screenSize.height() - height) / 2);
        settings.bounds = QRect(x, y, width, height);
    }
    settings.showBorder = ini.ReadBool(kSection, QStringLiteral("ShowBorder"), true);
    return settings;
}

void WriteEditorSettings(common::IniFile& ini, const EditorWindowSettings& settings)
{
    ini.WriteInteger(kSection, QStringLiteral("X"), settings.bounds.x());
    ini.WriteInteger(kSection, QStringLiteral("Y"), settings.bounds.y());
    ini.WriteInteger(kSection, QStringLiteral("Width"), settings.bounds.width());
    ini.WriteInteger(kSection, QStringLiteral("Height"), settings.bounds.height());
    ini.WriteBool(kSection, QStringLiteral("Maximized"), settings.maximized);
    ini.WriteBool(kSection, QStringLiteral("ShowBorder"), settings.showBorder);
}

QString CustomColorName(int slot)
{
    // Slot 0 gives "ColorA" and slot 2 gives "ColorC"; the names follow the letter order.
    return QStringLiteral("Color") + QChar(u'A' + slot);
}

void CustomColorFile::Load(const QString& path)
{
    lines_.clear();
    unreadable_ = false;
    // A missing file leaves no lines and unreadable_ false, so Save can still create it.
    if (!QFileInfo::exists(path))
        return;
    try {
        lines_ = common::ReadTextLines(path);
    } catch (const common::Error&) {
        unreadable_ = true;
    }
}

qsizetype CustomColorFile::IndexOfName(const QString& name) const
{
    for (qsizetype i = 0; i < lines_.size(); ++i) {
        const qsizetype equals = lines_[i].indexOf(u'=');
        // The name before the first '=' is compared without case, so "colora=FF" matches ColorA;
        // the first matching line wins.
        if (equals >= 0 && QStringView(lines_[i]).left(equals).compare(name, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

CustomColorSlots CustomColorFile::Slots() const
{
    CustomColorSlots colors;
    for (int slot = 0; slot < kCustomColorCount; ++slot) {
        colors[slot] = kNoCustomColor;
        const qsizetype line = IndexOfName(CustomColorName(slot));
        if (line < 0)
            continue;
        const QString value = lines_[line].mid(lines_[line].indexOf(u'=') + 1).trimmed();
        // A slot is a 32-bit value; the empty slot is written as all bits set.
        const bool hexDigitsOnly = !value.isEmpty() && std::all_of(value.begin(), value.end(), [](QChar c) {
            return (c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'F') || (c >= u'a' && c <= u'f');
        });
        bool ok = false;
        const qulonglong number = hexDigitsOnly ? value.toULongLong(&ok, 16) : 0;
        // "FFFFFFFF" is 4294967295, which casts to -1, the empty slot; "100000000" exceeds 32 bits
        // and is left empty.
        if (ok && number <= 0xFFFFFFFFull)
            colors[slot] = static_cast<std::int32_t>(static_cast<std::uint32_t>(number));
    }
    return colors;
}

void CustomColorFile::SetSlots(const CustomColorSlots& colors)
{
    for (int slot = 0; slot < kCustomColorCount; ++slot) {
        const QString line = CustomColorName(slot) + u'=' +
                             QStringLiteral("%1").arg(static_cast<std::uint32_t>(colors[slot]), 6, 16, QChar(u'0')).toUpper();
        const qsizetype index = IndexOfName(CustomColorName(slot));
        if (index >= 0)
            lines_[index] = line;
        else
            lines_.append(line);
    }
}

void CustomColorFile::Save(const QString& path) const
{
    // This keeps a file that existed but failed to read from being replaced by lines that never
    // held its contents.
    if (unreadable_)
        return;
    common::WriteTextLines(path, lines_);
}

}  // namespace html
