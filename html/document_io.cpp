#include "html/document_io.h"

#include "common/error.h"
#include "common/interface_texts.h"
#include "common/text_file.h"
#include "html/document_files.h"
#include "html/dom_helpers.h"
#include "html/engine.h"
#include "html/gather_rules.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>
#include <QUrl>
#include <QWebEngineView>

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
std::optional<QString> LocalizedHref(const QString& href, const CallState& state, QStringList* refused = nullptr)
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
    if (const QString refusal = LinkedFileRefusal(target); !refusal.isEmpty()) {
        if (refused)
            refused->append(RefusalLine(target, refusal));
        return std::nullopt;
    }
    const QString copy = UniqueWorkFileName(target, state.WorkFolder, state.DocumentPath);
    CopyFileOverwriting(target, copy);
    return copy;
}

// A local picture's new src (copying it into the work folder where needed), or nothing when it is
// left alone: held in the mark-up, refused (listed in refused), or remote (listed in remote).
std::optional<QString> LocalizedLocalSrc(const QString& source, const CallState& state, QStringList* refused)
{
    // A picture held in the mark-up itself ("data:") has no file to copy; it stays as it is.
    if (source.isEmpty() || source.contains(QStringLiteral("://")) || HasOwnScheme(source))
        return std::nullopt;
    if (FolderPart(source).toLower() == state.WorkFolder.toLower())
        return source;
    if (const QString refusal = PictureRefusal(source); !refusal.isEmpty()) {
        if (refused)
            refused->append(RefusalLine(source, refusal));
        return std::nullopt;
    }
    const QString copy = UniqueWorkFileName(source, state.WorkFolder, state.DocumentPath);
    CopyFileOverwriting(source, copy);
    return copy;
}

// One pass over the elements with tag: the new values are gathered until the first failure (the
// pass ends there; what was gathered so far is kept). A value that is already there is not written
// again (writing a picture's src makes the engine load it anew). localize takes the element's
// attribute value and its uniqueID.
template <typename Localize>
QVariantList GatherWrites(Engine& engine, const QString& tag, const QString& attribute, const QString& rawKey,
                          Localize localize)
{
    QVariantList writes;
    try {
        const QVariantList elements = engine.Call(QStringLiteral("listElements"), {tag}).toList();
        for (const QVariant& item : elements) {
            const QVariantMap element = item.toMap();
            const QVariant uid = element.value(QStringLiteral("uid"));
            const std::optional<QString> value = localize(element.value(attribute).toString(), uid);
            if (value && *value != element.value(rawKey).toString())
                writes.append(QVariant(QVariantList{uid, attribute, *value}));
        }
    } catch (const std::exception&) {
    }
    return writes;
}

// The gathered values in one engine call; a failure leaves the elements as they were.
void WriteGathered(Engine& engine, const QVariantList& writes)
{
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

QString ReservedDownloadName(const QString& source, const CallState& state)
{
    const QString name = UniqueWorkFileName(source, state.WorkFolder, state.DocumentPath);
    QFile placeholder(name);
    if (placeholder.open(QIODevice::WriteOnly))
        placeholder.close();
    return name;
}

bool IsRemoteAddress(const QString& source)
{
    return source.contains(QStringLiteral("://"));
}

void LocalizeImage(Engine& engine, const CallState& state, const QString& elementId)
{
    if (elementId.isEmpty())
        return;
    const QString source = CleanUrl(ElementAttribute(engine, elementId, QStringLiteral("src")));
    if (IsRemoteAddress(source))
        return;
    if (const std::optional<QString> value = LocalizedLocalSrc(source, state, nullptr))
        SetElementAttribute(engine, elementId, QStringLiteral("src"), *value);
}

QStringList LocalizeLinks(Engine& engine, const CallState& state)
{
    QStringList refused;
    WriteGathered(engine, GatherWrites(engine, QStringLiteral("A"), QStringLiteral("href"), QStringLiteral("rawHref"),
                                       [&state, &refused](const QString& href, const QVariant&) {
                                           return LocalizedHref(href, state, &refused);
                                       }));
    return refused;
}

QStringList LocalizeImages(Engine& engine, const CallState& state, int downloadTimeoutMs)
{
    QStringList refused;
    std::vector<DownloadJob> downloads;
    QVariantList downloadIds;
    QVariantList writes = GatherWrites(
        engine, QStringLiteral("IMG"), QStringLiteral("src"), QStringLiteral("rawSrc"),
        [&](const QString& src, const QVariant& uid) -> std::optional<QString> {
            const QString source = CleanUrl(src);
            if (!IsRemoteAddress(source))
                return LocalizedLocalSrc(source, state, &refused);
            downloads.push_back({QUrl(source), ReservedDownloadName(source, state)});
            downloadIds.append(uid);
            return std::nullopt;
        });
    if (!downloads.empty()) {
        QWidget* window = engine.View() ? engine.View()->window() : nullptr;
        const bool cancelled = !DownloadAll(downloads, downloadTimeoutMs, window);
        for (std::size_t i = 0; i < downloads.size(); ++i) {
            const DownloadJob& job = downloads[i];
            if (job.done) {
                writes.append(QVariant(QVariantList{downloadIds[qsizetype(i)], QStringLiteral("src"), job.path}));
                continue;
            }
            // A picture that did not arrive keeps its address.
            QFile::remove(job.path);
            const QString reason = cancelled ? QStringLiteral("the download was cancelled")
                                             : QStringLiteral("it could not be downloaded");
            refused.append(RefusalLine(job.url.toString(), common::TranslateText(reason)));
        }
    }
    WriteGathered(engine, writes);
    return refused;
}

bool LoadDocument(Engine& engine, CallState& state)
{
    try {
        SetBaseFolder(engine, state.WorkFolder);
    } catch (const std::exception&) {
        // Without it only relative pictures fail to show; the document still loads.
    }
    return LoadDocumentFile(engine, state);
}

bool LoadDocumentFile(Engine& engine, CallState& state)
{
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

QStringList SaveDocument(Engine& engine, const CallState& state, int downloadTimeoutMs)
{
    const QString cannotCreate =
        common::FormatText(common::TranslateText(QStringLiteral("Cannot create file %s")), {state.DocumentPath});
    if (state.DocumentPath.isEmpty())
        throw common::Error(cannotCreate);
    QStringList refused = LocalizeLinks(engine, state);
    refused += LocalizeImages(engine, state, downloadTimeoutMs);
    QString markup;
    try {
        markup = InnerHtml(engine);
    } catch (const common::Error& e) {
        throw common::Error(cannotCreate + QStringLiteral(". ") + e.text());
    }
    // Its error names the file and the operating system's reason.
    common::WriteFileAtomically(state.DocumentPath, FragmentFileBytes(markup, state.DocumentEncoding));
    return refused;
}

}  // namespace html
