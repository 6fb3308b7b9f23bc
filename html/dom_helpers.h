#pragma once

// The editor's view of the document in the engine: the two element searches every command starts
// from, and thin typed calls of the engine script's generic commands. Elements are uniqueID texts.
// The searches never fail (an engine failure is "none"); the other calls throw common::Error when
// the engine fails, for the calling command's guard to take.

#include <QString>
#include <QStringList>
#include <QVariant>

#include <optional>

namespace html {

class Engine;

// The uniqueID of the one element selected as an object when its tag is tag (compared without
// regard to case); nothing for a text selection, several selected elements or another tag.
std::optional<QString> GetSelectedControl(Engine& engine, const QString& tag);

// The uniqueID of the innermost element with tag around the caret or text selection, below the
// editing div; nothing for an object selection, a caret directly in the div, or no match.
std::optional<QString> FindParentElement(Engine& engine, const QString& tag);

// "None", "Text" or "Control".
QString SelectionType(Engine& engine);

// The engine's editing commands by their MSHTML identifiers ("Bold", "ForeColor", "Overwrite"...).
bool ExecCommand(Engine& engine, const QString& id, const QVariant& value = QVariant());
bool QueryCommandState(Engine& engine, const QString& id);
// Colours as numbers 0x00BBGGRR (null when none), font names without quotes, font sizes 1 to 7.
QVariant QueryCommandValue(Engine& engine, const QString& id);
bool IsOverwrite(Engine& engine);

// Upper-case tag name of an element.
QString ElementTag(Engine& engine, const QString& elementId);
// An attribute; href and src as absolute URLs ("#name" as the editing page's address + "#name").
QString ElementAttribute(Engine& engine, const QString& elementId, const QString& name);
void SetElementAttribute(Engine& engine, const QString& elementId, const QString& name, const QString& value);
// The element's mark-up without run-time state.
QString ElementOuterHtml(Engine& engine, const QString& elementId);

// Replaces the text selection by html.
void PasteHtml(Engine& engine, const QString& html);
// Removes the element with its children (deep) or leaves the children in its place.
void RemoveNode(Engine& engine, const QString& elementId, bool deep = true);
void FocusEditor(Engine& engine);

// The editing div's mark-up (guide markers stripped) and its replacement.
QString InnerHtml(Engine& engine);
void SetInnerHtml(Engine& engine, const QString& html);

// The folder relative pictures and links resolve against: now, or as the page loads from then on.
void SetBaseFolder(Engine& engine, const QString& folder);
void SetBaseFolderOnLoad(Engine& engine, const QString& folder);

// Guide borders on border-less tables and their cells when show is set; cleared otherwise.
void RefreshTableBorders(Engine& engine, bool show);

}  // namespace html
