#pragma once

// Loading the fragment into the editing div and writing it back: the two clean-up passes that
// bring pictures and linked pages into the work folder, and the normalised mark-up.

#include "html/call_state.h"

namespace html {

class Engine;

// The editing page has loaded: when a file lies at state.DocumentPath, its lines become the editing
// div's content (each followed by CR LF) and border-less tables get their guide borders. Failures
// end the load silently; the editor then starts empty.
void LoadDocument(Engine& engine, const CallState& state);

// Localises links and pictures, reads the div's mark-up, normalises it and replaces the file at
// state.DocumentPath (atomically: a failed save leaves the old file as it was). Engine failures
// end the save silently. Returns whether the file was written.
bool SaveDocument(Engine& engine, const CallState& state);

// The per-element passes, also used when a link or picture first becomes current.
// elementId is the element's uniqueID.
void LocalizeLink(Engine& engine, const CallState& state, const QString& elementId);
void LocalizeImage(Engine& engine, const CallState& state, const QString& elementId);
void LocalizeLinks(Engine& engine, const CallState& state);
void LocalizeImages(Engine& engine, const CallState& state);

}  // namespace html
