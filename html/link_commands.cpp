/*
 * Builds the href for each kind of link and wraps the engine script's commands for links and
 * anchors. Each command is a single Call, so an engine failure reaches the caller as the thrown
 * error.
 */
#include "html/link_commands.h"

#include "html/engine.h"
#include "html/image_commands.h"

#include <QVariant>

namespace html {

std::optional<QString> LinkHref(int kind, const LinkFields& fields)
{
    switch (kind) {
    case 0:
        if (fields.filePath.isEmpty())
            return std::nullopt;
        return FileAddress(fields.filePath);
    case 1:
        return QStringLiteral("#") + fields.anchor;
    case 2:
        if (fields.web.contains(QStringLiteral("://")))
            return fields.web;
        return QStringLiteral("http://") + fields.web;
    case 3:
        // Only the test is made on lower case; "MAILTO:a@b" is kept with its own letters.
        if (fields.email.toLower().contains(QStringLiteral("mailto:")))
            return fields.email;
        return QStringLiteral("mailto:") + fields.email;
    default:
        return std::nullopt;
    }
}

void CreateHyperlink(Engine& engine, const QString& href)
{
    engine.Call(QStringLiteral("createHyperlink"), {href});
}

void InsertNamedAnchor(Engine& engine, const QString& name)
{
    // An empty name makes no engine call, so CommandCount does not change.
    if (name.isEmpty())
        return;
    engine.Call(QStringLiteral("insertNamedAnchor"), {name});
}

QStringList NamedAnchors(Engine& engine)
{
    // An answer that is not a list converts to an empty list.
    return engine.Call(QStringLiteral("namedAnchors")).toStringList();
}

}  // namespace html
