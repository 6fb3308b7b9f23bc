#pragma once

// Hyperlinks and named anchors: the href each kind of link gets, and the engine calls that write
// links and anchors.

#include <QString>
#include <QStringList>

#include <optional>

namespace html {

class Engine;

// The fields of the "Create Hyperlink" panel, one per kind of link.
struct LinkFields {
    QString filePath;  // "HTML File": the chosen file's full path
    QString anchor;    // "Anchor": the name without "#"
    QString web;       // "Web Page": the address
    QString email;     // "E-mail Address": the address
};

// The href for kind (0 "HTML File", 1 "Anchor", 2 "Web Page", 3 "E-mail Address"): the file path
// (as a file:// address, see FileAddress), "#" + anchor, the web address with "http://" in front
// when it holds no "://", the e-mail address with "mailto:" in front when it holds no "mailto:" in
// any letter case. Nothing for another kind or for a file kind with no file chosen.
std::optional<QString> LinkHref(int kind, const LinkFields& fields);

// Makes the selected text or the element selected as an object a link to href; with the caret
// inside a link, gives that link href. A picture selected as an object gets border 0. Throws
// common::Error on an engine failure.
void CreateHyperlink(Engine& engine, const QString& href);

// Puts an empty named anchor (an A with that id and name) at the caret, in place of any selected
// text. An empty name puts nothing in. Throws common::Error on an engine failure.
void InsertNamedAnchor(Engine& engine, const QString& name);

// The names of the document's named anchors, in document order.
QStringList NamedAnchors(Engine& engine);

}  // namespace html
