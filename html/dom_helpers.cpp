/*
 * Wraps the engine script's commands as typed calls: each sends the command name and its arguments
 * through Engine::Call and converts the answer from QVariant. Only the two element searches catch
 * common::Error and turn it into "no element". Every other call lets the error reach the calling
 * command's guard. Elements pass in and out as their uniqueID text.
 */
#include "html/dom_helpers.h"

#include "common/error.h"
#include "html/engine.h"

#include <QUrl>

namespace html {

namespace {

// A null answer and an empty text both mean no element: the script answering null or "" gives
// nullopt, so a caller never receives an empty uniqueID.
std::optional<QString> ElementOrNone(const QVariant& value)
{
    const QString id = value.toString();
    if (value.isNull() || id.isEmpty())
        return std::nullopt;
    return id;
}

}  // namespace

std::optional<QString> GetSelectedControl(Engine& engine, const QString& tag)
{
    // Only common::Error becomes "none"; any other exception thrown by the call still leaves the
    // function.
    try {
        return ElementOrNone(engine.Call(QStringLiteral("getSelectedControl"), {tag}));
    } catch (const common::Error&) {
        return std::nullopt;
    }
}

std::optional<QString> FindParentElement(Engine& engine, const QString& tag)
{
    try {
        return ElementOrNone(engine.Call(QStringLiteral("findParentElement"), {tag}));
    } catch (const common::Error&) {
        return std::nullopt;
    }
}

QString SelectionType(Engine& engine)
{
    return engine.Call(QStringLiteral("selectionType")).toString();
}

bool ExecCommand(Engine& engine, const QString& id, const QVariant& value)
{
    return engine.Call(QStringLiteral("execCommand"), {id, value}).toBool();
}

bool QueryCommandState(Engine& engine, const QString& id)
{
    return engine.Call(QStringLiteral("queryCommandState"), {id}).toBool();
}

QVariant QueryCommandValue(Engine& engine, const QString& id)
{
    return engine.Call(QStringLiteral("queryCommandValue"), {id});
}

bool IsOverwrite(Engine& engine)
{
    return engine.Call(QStringLiteral("overwrite")).toBool();
}

QString ElementTag(Engine& engine, const QString& elementId)
{
    // elementInfo answers a map; when it lacks tagName, the tag comes back as an empty text.
    return engine.Call(QStringLiteral("elementInfo"), {elementId}).toMap().value(QStringLiteral("tagName")).toString();
}

QString ElementAttribute(Engine& engine, const QString& elementId, const QString& name)
{
    return engine.Call(QStringLiteral("elementAttribute"), {elementId, name}).toString();
}

void SetElementAttribute(Engine& engine, const QString& elementId, const QString& name, const QString& value)
{
    engine.Call(QStringLiteral("setElementAttribute"), {elementId, name, value});
}

QString ElementOuterHtml(Engine& engine, const QString& elementId)
{
    return engine.Call(QStringLiteral("outerHtml"), {elementId}).toString();
}

void PasteHtml(Engine& engine, const QString& html)
{
    engine.Call(QStringLiteral("pasteHTML"), {html});
}

void RemoveNode(Engine& engine, const QString& elementId, bool deep)
{
    engine.Call(QStringLiteral("removeNode"), {elementId, deep});
}

void FocusEditor(Engine& engine)
{
    engine.Call(QStringLiteral("focus"));
}

QString InnerHtml(Engine& engine)
{
    return engine.Call(QStringLiteral("getInnerHtml")).toString();
}

void SetInnerHtml(Engine& engine, const QString& html)
{
    engine.Call(QStringLiteral("setInnerHtml"), {html});
}

void SetBaseFolder(Engine& engine, const QString& folder)
{
    engine.Call(QStringLiteral("setBaseUrl"), {QUrl::fromLocalFile(folder).toString(QUrl::FullyEncoded)});
}

void SetBaseFolderOnLoad(Engine& engine, const QString& folder)
{
    // Same URL as SetBaseFolder, handed to Engine::CallOnLoad instead of Engine::Call.
    engine.CallOnLoad(QStringLiteral("setBaseUrl"), {QUrl::fromLocalFile(folder).toString(QUrl::FullyEncoded)});
}

void RefreshTableBorders(Engine& engine, bool show)
{
    engine.Call(QStringLiteral("refreshTableBorders"), {show});
}

}  // namespace html
