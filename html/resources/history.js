// The one undo history of the document. The browser keeps its own history only of what the user
// typed and of its own editing commands; the structure commands of this engine change the DOM
// directly, which the browser's history does not see, so that undoing after one of them could
// replay a stale step and leave the document empty. Every change therefore becomes a step here,
// whoever made it:
// - each engine command that changes the document is one step;
// - the user's typing is grouped into runs (typing text, deleting, a line break each end the run
//   of another kind; a click, a caret key or any command ends every run);
// - a paste, a drop, a cut and the browser's formatting commands are one step each.
// A step holds the mark-up and the caret as they were before it, so undo and redo restore exactly
// what the user saw. The browser's own undo is never used.
(function () {
    'use strict';

    const engine = window.__editorEngine;
    const editor = engine && engine.editorDiv();
    if (!editor)
        return;

    const STEP_LIMIT = 300;
    // What the window keeps of the history to put it back after the renderer ends: the newest
    // steps only, so that a large document cannot make the copy outgrow memory.
    const KEPT_STEPS = 100;
    const KEPT_CHARACTERS = 4 * 1024 * 1024;
    // Commands that only look or move the selection: they neither make nor end a step, so that
    // the state tick does not cut a run of typing into tenths of a second.
    const PASSIVE = new Set([
        'stateTick', 'getInnerHtml', 'queryCommandState', 'queryCommandValue', 'selectionType', 'overwrite',
        'focus', 'caretPath', 'setCaretPath', 'canUndo', 'canRedo', 'markupIfChanged', 'historyIfChanged',
        'restoreHistory',
    ]);
    // Typing that may continue a run: the same kind extends the step.
    const RUN_KINDS = { insertText: 'text', insertCompositionText: 'text', deleteContentBackward: 'delete',
        deleteContentForward: 'delete', deleteWordBackward: 'delete', deleteWordForward: 'delete' };

    let undoStack = [];
    let redoStack = [];
    let baseline = null;     // the document as the last step left it: {html, caret}
    let open = false;        // a change has begun since the baseline
    let runKind = '';
    let changedSinceRead = true;
    // Each step gets a serial number, so the window is sent each step's mark-up once. They start
    // from the clock so that they differ from those of the page before a renderer ended, whose
    // steps the window may still hold.
    let nextSerial = Date.now() * 1000;
    let historyChanged = true;
    let sentSerials = new Set();

    function realChange(records) {
        for (const record of records) {
            if (record.type !== 'attributes' || record.attributeName !== engine.guideAttribute)
                return true;
        }
        return false;
    }

    function note(records) {
        if (!realChange(records))
            return;
        changedSinceRead = true;
        if (!open) {
            open = true;
            historyChanged = true;
            undoStack.push(baseline);
            if (undoStack.length > STEP_LIMIT)
                undoStack.shift();
            redoStack = [];
        }
    }

    const observer = new MutationObserver(note);
    observer.observe(editor, { subtree: true, childList: true, attributes: true, characterData: true });

    // ---- the caret as a path of child positions below the editing div ---------------------------
    function pathOf(node) {
        const path = [];
        for (let at = node; at && at !== editor; at = at.parentNode) {
            if (!at.parentNode)
                return null;
            path.unshift(Array.prototype.indexOf.call(at.parentNode.childNodes, at));
        }
        return path;
    }

    function nodeAt(path) {
        let node = editor;
        for (const index of path || []) {
            if (!node.childNodes || index < 0 || index >= node.childNodes.length)
                return null;
            node = node.childNodes[index];
        }
        return node;
    }

    function caretPath() {
        const selection = window.getSelection();
        if (!selection.rangeCount)
            return null;
        const range = selection.getRangeAt(0);
        if (!editor.contains(range.startContainer) || !editor.contains(range.endContainer))
            return null;
        return { start: pathOf(range.startContainer), startOffset: range.startOffset,
            end: pathOf(range.endContainer), endOffset: range.endOffset };
    }

    function boundedOffset(node, offset) {
        const length = node.nodeType === Node.TEXT_NODE ? node.length : node.childNodes.length;
        return Math.min(Math.max(0, offset || 0), length);
    }

    // Puts the caret back where the path says, as far as the document still has it; at the end of
    // the document otherwise.
    function setCaretPath(caret) {
        const range = document.createRange();
        const start = caret && caret.start ? nodeAt(caret.start) : null;
        if (start) {
            range.setStart(start, boundedOffset(start, caret.startOffset));
            const end = caret.end ? nodeAt(caret.end) : null;
            if (end)
                range.setEnd(end, boundedOffset(end, caret.endOffset));
            else
                range.collapse(true);
        } else {
            range.selectNodeContents(editor);
            range.collapse(false);
        }
        const selection = window.getSelection();
        selection.removeAllRanges();
        selection.addRange(range);
        return !!start;
    }

    // ---- steps ---------------------------------------------------------------------------------
    function snapshot() {
        const html = engine.strippedMarkup(editor, false);
        // Taking the guides off for the read is no change of the document.
        observer.takeRecords();
        return { html: html, caret: caretPath(), serial: nextSerial++ };
    }

    // Ends the step under way: the document as it is now becomes the baseline, and a step that
    // changed nothing is dropped.
    function closeStep() {
        note(observer.takeRecords());
        if (!open)
            return;
        open = false;
        const now = snapshot();
        if (undoStack.length && undoStack[undoStack.length - 1].html === now.html)
            undoStack.pop();
        baseline = now;
        historyChanged = true;
    }

    function restore(state) {
        engine.clearControls();
        editor.replaceChildren(engine.liveFragment(state.html));
        if (engine.guidesShown !== null && engine.guidesShown !== undefined)
            engine.commands.refreshTableBorders(engine.guidesShown);
        setCaretPath(state.caret);
        observer.takeRecords();
        baseline = state;
        changedSinceRead = true;
        historyChanged = true;
        engine.drawFrames();
    }

    function reset() {
        undoStack = [];
        redoStack = [];
        open = false;
        runKind = '';
        observer.takeRecords();
        baseline = snapshot();
        changedSinceRead = true;
        historyChanged = true;
    }

    baseline = snapshot();

    // The newest steps of a stack, as many as fit in what is left of the kept characters; the
    // stack's order is kept (oldest first).
    function keptSteps(stack, budget) {
        const kept = [];
        for (let i = stack.length - 1; i >= 0 && kept.length < KEPT_STEPS; --i) {
            if (stack[i].html.length > budget.left)
                break;
            budget.left -= stack[i].html.length;
            kept.unshift(stack[i]);
        }
        return kept;
    }

    // A step as the window keeps it: its mark-up only the first time it is sent.
    function sentStep(step, resend) {
        const known = !resend && sentSerials.has(step.serial);
        return known ? { serial: step.serial } : { serial: step.serial, html: step.html, caret: step.caret };
    }

    // A step from the window: a step of this history again.
    function receivedStep(step) {
        return { html: String(step.html), caret: step.caret || null, serial: nextSerial++ };
    }

    // ---- the user's own editing ------------------------------------------------------------------
    // While nothing is under way the baseline follows the caret, so an undone step puts the caret
    // back where the change began.
    document.addEventListener('selectionchange', function () {
        if (!open && baseline)
            baseline.caret = caretPath();
    });
    editor.addEventListener('mousedown', function () {
        closeStep();
        runKind = '';
    }, true);
    editor.addEventListener('beforeinput', function (event) {
        if (event.inputType === 'historyUndo' || event.inputType === 'historyRedo') {
            event.preventDefault();
            if (event.inputType === 'historyUndo')
                commands.undo();
            else
                commands.redo();
            return;
        }
        const kind = RUN_KINDS[event.inputType] || '';
        if (!kind || kind !== runKind)
            closeStep();
        runKind = kind;
    }, true);
    editor.addEventListener('input', function (event) {
        if (!RUN_KINDS[event.inputType])
            closeStep();
    }, true);
    editor.addEventListener('keydown', function (event) {
        // Ctrl+Y redoes, as in most editors; the engine itself takes only Ctrl+Shift+Z here.
        if (event.ctrlKey && !event.shiftKey && !event.altKey && !event.metaKey && event.key.toLowerCase() === 'y') {
            event.preventDefault();
            commands.redo();
            return;
        }
        // Caret keys and shortcuts end a run; typing keys are sorted out by beforeinput.
        if (event.key.length !== 1 && !['Backspace', 'Delete', 'Process', 'Dead'].includes(event.key)) {
            closeStep();
            runKind = '';
        }
    }, true);

    const commands = {
        undo: function () {
            closeStep();
            if (!undoStack.length)
                return false;
            redoStack.push(baseline);
            restore(undoStack.pop());
            return true;
        },
        redo: function () {
            closeStep();
            if (!redoStack.length)
                return false;
            undoStack.push(baseline);
            restore(redoStack.pop());
            return true;
        },
        canUndo: function () {
            return undoStack.length > 0 || open;
        },
        canRedo: function () {
            return redoStack.length > 0 && !open;
        },
        // A whole new document, such as the source view's edited mark-up: one step. It goes in as
        // a loaded document does, kept whole and inert (the page runs no script of its own and
        // fetches nothing but pictures), so what the user wrote is what the file holds.
        replaceDocument: function (html) {
            engine.clearControls();
            editor.replaceChildren(engine.liveFragment(String(html)));
            if (engine.guidesShown !== null && engine.guidesShown !== undefined)
                engine.commands.refreshTableBorders(engine.guidesShown);
            setCaretPath(null);
            engine.drawFrames();
            return true;
        },
        caretPath: caretPath,
        setCaretPath: setCaretPath,
        // The newest undo and redo steps ({undo, redo}, each oldest first, each step {serial, html,
        // caret}) when the history changed since the last answer, else null. A step sent before
        // comes as {serial} alone unless resend is set; the window keeps the mark-up by serial.
        historyIfChanged: function (resend) {
            if (!historyChanged && !resend)
                return null;
            historyChanged = false;
            const budget = { left: KEPT_CHARACTERS };
            const undo = keptSteps(undoStack, budget);
            const redo = keptSteps(redoStack, budget);
            const answer = { undo: undo.map((step) => sentStep(step, resend)), redo: redo.map((step) => sentStep(step, resend)) };
            sentSerials = new Set(undo.concat(redo).map((step) => step.serial));
            return answer;
        },
        // Puts back steps the window kept ({undo, redo} as historyIfChanged gave them, with their
        // mark-up), the document as it stands being where they lead: after the renderer ended and
        // the document was rebuilt.
        restoreHistory: function (history) {
            closeStep();
            const valid = (list) => Array.isArray(list) && list.every((step) => step && typeof step.html === 'string');
            if (!history || !valid(history.undo) || !valid(history.redo))
                return false;
            undoStack = history.undo.map(receivedStep);
            redoStack = history.redo.map(receivedStep);
            open = false;
            runKind = '';
            baseline = snapshot();
            historyChanged = true;
            sentSerials = new Set();
            return true;
        },
        // The document's mark-up when it has changed since the last time this answered it, else
        // null: what the window keeps to rebuild the document should the engine's renderer end.
        markupIfChanged: function () {
            note(observer.takeRecords());
            if (!changedSinceRead)
                return null;
            changedSinceRead = false;
            const html = engine.strippedMarkup(editor, false);
            const records = observer.takeRecords();
            if (realChange(records))
                note(records);
            return html;
        },
    };
    engine.register(commands);

    // A newly loaded document starts a new history.
    const setInnerHtml = engine.commands.setInnerHtml;
    engine.register({
        setInnerHtml: function (html) {
            const result = setInnerHtml(html);
            reset();
            return result;
        },
    });

    // Every other command: what was under way ends before it, and what it changes is its own step.
    const call = window.__editorEngineCall;
    window.__editorEngineCall = function (name, args) {
        if (PASSIVE.has(name) || name === 'undo' || name === 'redo' || name === 'setInnerHtml')
            return call(name, args);
        closeStep();
        runKind = '';
        try {
            return call(name, args);
        } finally {
            closeStep();
        }
    };
    engine.history = { closeStep: closeStep, caretPath: caretPath, setCaretPath: setCaretPath };
})();
