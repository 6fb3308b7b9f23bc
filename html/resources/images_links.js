// Pictures, hyperlinks and named anchors: one command per editor command, so that each runs in a
// single call and the document never sits half-changed between calls.
(function () {
    'use strict';

    const engine = window.__editorEngine;
    if (!engine)
        return;

    function imagesOfEditor() {
        return Array.from(engine.editorDiv().getElementsByTagName('img'));
    }

    // The innermost A around the caret or text selection that carries an href, below the
    // editing div.
    function linkAroundSelection() {
        const range = engine.selectedRange();
        if (!range)
            return null;
        let node = range.commonAncestorContainer;
        if (node.nodeType !== Node.ELEMENT_NODE)
            node = node.parentElement;
        for (let element = node; element && engine.inEditor(element); element = element.parentElement) {
            if (element.tagName === 'A' && element.hasAttribute('href'))
                return element;
        }
        return null;
    }

    // The browser's insert command copies the editing div's own font onto what it puts in and
    // onto the text it moves (style="font-size: 12pt" on the picture, a span around the rest of
    // the line). Those styles change nothing on screen but would end up in the saved file, so the
    // new picture loses its style and every new span whose style only repeats its parent's is
    // replaced by its content.
    function removeCopiedStyles(before, image) {
        image.removeAttribute('style');
        const spans = Array.from(engine.editorDiv().getElementsByTagName('span')).filter((span) => !before.has(span));
        for (const span of spans) {
            if (span.attributes.length !== 1 || !span.hasAttribute('style') || !span.parentElement)
                continue;
            const own = getComputedStyle(span);
            const parent = getComputedStyle(span.parentElement);
            let redundant = true;
            for (let i = 0; i < span.style.length; ++i) {
                const property = span.style[i];
                if (own.getPropertyValue(property) !== parent.getPropertyValue(property))
                    redundant = false;
            }
            if (redundant) {
                const parentElement = span.parentElement;
                span.replaceWith(...span.childNodes);
                parentElement.normalize();
            }
        }
    }

    // The name a named anchor goes by: its id, else its name.
    function anchorName(element) {
        return element.getAttribute('id') || element.getAttribute('name') || '';
    }

    engine.register({
        // Puts a picture with source src at the caret, or in place of the element selected as an
        // object, leaves it selected as an object and writes its attributes: [[name, value], ...]
        // in the given order. Answers the picture's uniqueID, or null when the browser put none in
        // (the selection lay outside the document).
        insertPicture: function (src, attributes) {
            const editor = engine.editorDiv();
            editor.focus();
            // The browser's insert command leaves the caret after the new picture rather than the
            // picture selected, so it is found as the one picture that was not there before.
            const before = new Set(editor.querySelectorAll('*'));
            const range = engine.selectedRange();
            if (!range || !editor.contains(range.commonAncestorContainer))
                return null;
            document.execCommand('insertImage', false, String(src));
            const added = imagesOfEditor().filter((image) => !before.has(image));
            if (added.length)
                removeCopiedStyles(before, added[added.length - 1]);
            if (!added.length) {
                engine.drawFrames();
                return null;
            }
            const image = added[added.length - 1];
            engine.setControls([image]);
            editor.focus();
            for (const attribute of attributes || [])
                image.setAttribute(String(attribute[0]), String(attribute[1]));
            engine.drawFrames();
            return engine.uniqueId(image);
        },

        // Makes the selected text, or the element selected as an object, a link to href; with the
        // caret inside a link, that link gets the new href. A picture selected as an object gets
        // border 0 so that the link draws no frame around it. Answers whether a link was written.
        createHyperlink: function (href) {
            const value = String(href);
            const selection = window.getSelection();
            const type = engine.selectionType();
            let done = false;
            const link = type === 'Control' ? null : linkAroundSelection();
            if (link && selection.isCollapsed) {
                link.setAttribute('href', value);
                done = true;
            } else {
                done = document.execCommand('createLink', false, value);
            }
            const picture = engine.commands.getSelectedControl('img');
            if (picture !== null)
                engine.elementById(picture).setAttribute('border', '0');
            engine.drawFrames();
            return done;
        },

        // Puts an empty named anchor at the caret, in place of any selected text. The element is
        // built here so that the name can hold any character without breaking the mark-up.
        insertNamedAnchor: function (name) {
            engine.editorDiv().focus();
            const anchor = document.createElement('a');
            anchor.setAttribute('id', String(name));
            anchor.setAttribute('name', String(name));
            return engine.commands.pasteHTML(anchor.outerHTML);
        },

        // The names of the document's named anchors (A elements without href), in document order,
        // each once.
        namedAnchors: function () {
            const names = [];
            for (const element of engine.editorDiv().getElementsByTagName('a')) {
                if (element.hasAttribute('href'))
                    continue;
                const name = anchorName(element);
                if (name !== '' && !names.includes(name))
                    names.push(name);
            }
            return names;
        },
    });
})();
