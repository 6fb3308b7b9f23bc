#pragma once

// Loading the fragment into the editing div and writing it back: the two clean-up passes that
// bring pictures and linked pages into the work folder, and the normalised mark-up.

#include "html/call_state.h"
#include "html/download.h"

#include <QString>
#include <QStringList>

namespace html {

class Engine;

// The editing page has loaded: the work folder becomes the page's base address; when a file lies
// at state.DocumentPath, its lines become the editing div's content (each followed by CR LF) and
// border-less tables get their guide borders; state.DocumentEncoding becomes the encoding the file
// was read in (see DecodeFragment), which the save writes it back in. Engine failures end the load silently; the editor
// then starts empty. Answers false only when a file lies at DocumentPath but could not be read or
// shown (too large, not a regular file, unreadable, engine failure), so the caller can keep a
// save from replacing a document the user never saw.
bool LoadDocument(Engine& engine, CallState& state);

// LoadDocument without setting the base address, for a page that was given it as it loaded
// (Engine::CallOnLoad).
bool LoadDocumentFile(Engine& engine, CallState& state);

// Localises links, then pictures (each pass with its own guard), reads the div's mark-up,
// normalises it and replaces the file at state.DocumentPath atomically: a failed save leaves the
// old file as it was. Throws common::Error "Cannot create file %s" followed by the reason (the
// operating system's, or the engine's when the mark-up could not be read) when the file was not
// written.
// Answers the lines of what was not gathered into the work folder (see gather_rules.h), for the
// message the save ends with.
QStringList SaveDocument(Engine& engine, const CallState& state, int downloadTimeoutMs = kDefaultDownloadTimeoutMs);

// The per-element passes, also used when a link or picture first becomes current. elementId is
// the element's uniqueID (empty: nothing happens). Engine failures and damaged escapes in the URL
// throw common::Error for the caller's guard; a failed copy does not (the element then names a
// file in the work folder that is not there). A remote picture is left as it is: its download
// must not hold up the caller, so the caller runs it (see FileDownload) under a name from
// ReservedDownloadName.
void LocalizeLink(Engine& engine, const CallState& state, const QString& elementId);
void LocalizeImage(Engine& engine, const CallState& state, const QString& elementId);

// A picture's source (as CleanUrl gives it) that names a file on a server, not on this computer.
bool IsRemoteAddress(const QString& source);

// A free name in the work folder for downloading source, taken at once by an empty file so that
// downloads running at the same time never choose the same one. The caller removes the file when
// the download fails.
QString ReservedDownloadName(const QString& source, const CallState& state);

// Every link (picture) of the document in turn, under one guard: the first failure ends the pass
// silently and leaves the remaining elements as they are. A local file is copied only when
// gather_rules.h allows it; remote pictures download together under a progress dialog that can be
// cancelled. What was refused, failed or cancelled keeps its address; the answer lists it.
QStringList LocalizeLinks(Engine& engine, const CallState& state);
QStringList LocalizeImages(Engine& engine, const CallState& state, int downloadTimeoutMs = kDefaultDownloadTimeoutMs);

// Copies source to target, replacing target atomically. Only regular files are copied; copying a
// file onto itself leaves it untouched. Answers whether target now holds the copy.
bool CopyFileOverwriting(const QString& source, const QString& target);

}  // namespace html
