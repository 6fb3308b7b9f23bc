// Probes: commands that tests and benchmarks use to set up a selection and to look into the
// editing page, beyond what the editor itself asks of the engine. They register with the engine
// script like its own parts and share its helpers.
(function () {
    'use strict';

    const engine = window.__editorEngine;

    function select(range) {
        const selection = window.getSelection();
        selection.removeAllRanges();
        selection.addRange(range);
    }

    engine.register({
        // Tells that the engine script is in place. Being a command other than the state tick, it
        // also drops the tick's kept answer.
        ping: function () {
            return 'pong';
        },
        // The uniqueIDs of the document's elements matching a CSS selector, in document order.
        elementsBySelector: function (selector) {
            return Array.from(engine.editorDiv().querySelectorAll(String(selector))).map(engine.uniqueId);
        },
        editorId: function () {
            return engine.uniqueId(engine.editorDiv());
        },
        // An object selection of the elements; answers how many of them are in the document.
        selectControls: function (ids) {
            const elements = ids.map(engine.elementById);
            engine.setControls(elements);
            return elements.filter(engine.inEditor).length;
        },
        // A caret at offset in the element's first text (at the element's start when it has none).
        setCaret: function (id, offset) {
            engine.clearControls();
            const element = engine.elementById(id);
            const text = document.createTreeWalker(element, NodeFilter.SHOW_TEXT).nextNode();
            const range = document.createRange();
            if (text)
                range.setStart(text, Math.min(Math.max(0, offset || 0), text.length));
            else
                range.setStart(element, 0);
            range.collapse(true);
            select(range);
            return true;
        },
        // The whole content of the element as a text selection.
        selectText: function (id) {
            engine.clearControls();
            const range = document.createRange();
            range.selectNodeContents(engine.elementById(id));
            select(range);
            return true;
        },
        // The element's box in the view, in CSS pixels.
        elementRect: function (id) {
            const box = engine.elementById(id).getBoundingClientRect();
            return { x: box.left, y: box.top, width: box.width, height: box.height };
        },
        // "table", "cell" or "": the guide border the element shows.
        guideOf: function (id) {
            return engine.guideOf(engine.elementById(id));
        },
        // How many frames the overlay draws around elements selected as objects.
        controlFrameCount: function () {
            return engine.frameLayer().childElementCount;
        },
        documentTitle: function () {
            return document.title;
        },
        // What a new page starts with: its base address, the editing div's face, and whether the
        // div holds the page's focus.
        pageStart: function () {
            return {
                base: document.baseURI,
                face: engine.editorDiv().style.fontFamily,
                focused: document.activeElement === engine.editorDiv(),
            };
        },
        // Elements of the whole editing page (not only the editing div) matching a CSS selector.
        documentElementCount: function (selector) {
            return document.querySelectorAll(String(selector)).length;
        },
        // The editing div's box against the view, and whether it shows scroll bars.
        editorMetrics: function () {
            const editor = engine.editorDiv();
            const box = editor.getBoundingClientRect();
            return {
                left: box.left, top: box.top, width: box.width, height: box.height,
                viewWidth: window.innerWidth, viewHeight: window.innerHeight,
                scrolls: editor.scrollHeight > editor.clientHeight,
                barWidth: editor.offsetWidth - editor.clientWidth - 2,
                pageScrolls: document.documentElement.scrollHeight > window.innerHeight,
            };
        },
        pictureLoaded: function (id) {
            const image = engine.elementById(id);
            return image.complete && image.naturalWidth > 0;
        },
    });
})();
