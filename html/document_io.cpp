#include "html/document_io.h"

#include "common/error.h"
#include "common/interface_texts.h"
#include "common/text_file.h"
#include "html/document_files.h"
#include "html/dom_helpers.h"
#include "html/engine.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>
#include <QUrl>

#include <exception>
#include <filesystem>
#include <optional>

namespace html {

namespace {

// A URL with a scheme of its own ("mailto:", "tel:", "data:"...) names no file that could be
// copied: taking it for one would point the element at a file that never exists. Two letters at
// least, so a Windows drive letter is not taken for a scheme.
bool HasOwnScheme(const QString& url)
{
    static const QRegularExpression scheme(QStringLiteral("^[a-zA-Z][a-zA-Z0-9+.\\-]+:"));
    return scheme.match(url).hasMatch();
}

// What a link's href becomes (copying the linked file into the work folder where needed), or
// nothing when the link is left alone.
std::optional<QString> LocalizedHref(const QString& href, const CallState& state)
{
    const QString target = CleanUrl(href);
    if (target.isEmpty())
        return std::nullopt;
    if (target.startsWith(u'#') || target.contains(QStringLiteral("://")) || target.contains(QStringLiteral("mailto:"))
        || HasOwnScheme(target))
        return target;
    // Links compare their folder with regard to case, pictures without: as the rules were made.
    if (FolderPart(target) == state.WorkFolder)
        return target;
    const QString copy = UniqueWorkFileName(target, state.WorkFolder, state.DocumentPath);
    CopyFileOverwriting(target, copy);
    return copy;
}

std::optional<QString> LocalizedSrc(const QString& src, const CallState& state, int downloadTimeoutMs)
{
    const QString source = CleanUrl(src);
    if (source.isEmpty())
        return std::nullopt;
    if (source.contains(QStringLiteral("://"))) {
        const QString copy = UniqueWorkFileName(source, state.WorkFolder, state.DocumentPath);
        DownloadToFile(QUrl(source), copy, downloadTimeoutMs);
        return copy;
    }
    // A picture held in the mark-up itself ("data:") has no file to copy; it stays as it is.
    if (HasOwnScheme(source))
        return std::nullopt;
    if (FolderPart(source).toLower() == state.WorkFolder.toLower())
        return source;
    const QString copy = UniqueWorkFileName(source, state.WorkFolder, state.DocumentPath);
    CopyFileOverwriting(source, copy);
    return copy;
}

// One pass over the elements with tag: the new values are gathered until the first failure and
// then written in one engine call. A value that is already there is not written again (writing a
// picture's src makes the engine load it anew).
template <typename Localize>
void LocalizePass(Engine& engine, const QString& tag, const QString& attribute, const QString& rawKey,
                  Localize localize)
{
    QVariantList writes;
    try {
        const QVariantList elements = engine.Call(QStringLiteral("listElements"), {tag}).toList();
        for (const QVariant& item : elements) {
            const QVariantMap element = item.toMap();
            const std::optional<QString> value = localize(element.value(attribute).toString());
            if (value && *value != element.value(rawKey).toString())
                writes.append(QVariant(QVariantList{element.value(QStringLiteral("uid")), attribute, *value}));
        }
    } catch (const std::exception&) {
        // The pass ends here; what was localised so far is kept.
    }
    if (writes.isEmpty())
        return;
    try {
        engine.Call(QStringLiteral("setElementAttributes"), {QVariant(writes)});
    } catch (const std::exception&) {
    }
}

}  // namespace

bool CopyFileOverwriting(const QString& source, const QString& target)
{
    const QFileInfo from(source);
    if (!from.isFile())
        return false;
    const QFileInfo to(target);
    if (to.exists() && to.canonicalFilePath() == from.canonicalFilePath())
        return true;
    // A fresh name (the usual case: UniqueWorkFileName chose it): a plain copy. QFile::copy would
    // flush every copy to disk, which for a page of many pictures costs seconds; a copy that fails
    // half-way is removed, so no partial picture stays behind.
    if (!to.exists() && !to.isSymLink()) {
        std::error_code error;
        const std::filesystem::path into(QFile::encodeName(target).toStdString());
        if (std::filesystem::copy_file(QFile::encodeName(source).toStdString(), into, error))
            return true;
        std::filesystem::remove(into, error);
        return false;
    }
    QFile in(source);
    QSaveFile out(target);
    if (!in.open(QIODevice::ReadOnly) || !out.open(QIODevice::WriteOnly))
        return false;
    constexpr qint64 kChunk = 1 << 20;
    while (!in.atEnd()) {
        const QByteArray chunk = in.read(kChunk);
        if (in.error() != QFileDevice::NoError || out.write(chunk) != chunk.size()) {
            out.cancelWriting();
            return false;
        }
    }
    return out.commit();
}

void LocalizeLink(Engine& engine, const CallState& state, const QString& elementId)
{
    if (elementId.isEmpty())
        return;
    if (const std::optional<QString> href = LocalizedHref(ElementAttribute(engine, elementId, QStringLiteral("href")), state))
        SetElementAttribute(engine, elementId, QStringLiteral("href"), *href);
}

void LocalizeImage(Engine& engine, const CallState& state, const QString& elementId, int downloadTimeoutMs)
{
    if (elementId.isEmpty())
        return;
    const QString src = ElementAttribute(engine, elementId, QStringLiteral("src"));
    if (const std::optional<QString> value = LocalizedSrc(src, state, downloadTimeoutMs))
        SetElementAttribute(engine, elementId, QStringLiteral("src"), *value);
}

void LocalizeLinks(Engine& engine, const CallState& state)
{
    LocalizePass(engine, QStringLiteral("A"), QStringLiteral("href"), QStringLiteral("rawHref"),
                 [&state](const QString& href) { return LocalizedHref(href, state); });
}

void LocalizeImages(Engine& engine, const CallState& state, int downloadTimeoutMs)
{
    LocalizePass(engine, QStringLiteral("IMG"), QStringLiteral("src"), QStringLiteral("rawSrc"), [&state, downloadTimeoutMs](const QString& src) {
        return LocalizedSrc(src, state, downloadTimeoutMs);
    });
}

bool LoadDocument(Engine& engine, CallState& state)
{
    try {
        SetBaseFolder(engine, state.WorkFolder);
    } catch (const std::exception&) {
        // Without it only relative pictures fail to show; the document still loads.
    }
    if (state.DocumentPath.isEmpty() || !QFileInfo::exists(state.DocumentPath))
        return true;
    try {
        const FragmentText fragment = DecodeFragment(common::ReadFileBytes(state.DocumentPath));
        state.DocumentEncoding = fragment.encoding;
        SetInnerHtml(engine, fragment.text);
        RefreshTableBorders(engine, state.ShowBorders);
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

void SaveDocument(Engine& engine, const CallState& state, int downloadTimeoutMs)
{
    const QString cannotCreate =
        common::FormatText(common::TranslateText(QStringLiteral("Cannot create file %s")), {state.DocumentPath});
    if (state.DocumentPath.isEmpty())
        throw common::Error(cannotCreate);
    LocalizeLinks(engine, state);
    LocalizeImages(engine, state, downloadTimeoutMs);
    QString markup;
    try {
        markup = InnerHtml(engine);
    } catch (const common::Error& e) {
        throw common::Error(cannotCreate + QStringLiteral(". ") + e.text());
    }
    // Its error names the file and the operating system's reason.
    common::WriteFileAtomically(state.DocumentPath, FragmentFileBytes(markup, state.DocumentEncoding));
}

}  // namespace html
