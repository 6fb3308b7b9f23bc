// The editing engine: the commands C++ calls by name (Engine::Call), running in the application
// world so nothing in the user's fragment can reach or replace them. Each command takes plain
// values and returns a plain value; element handles are uniqueID texts.
//
// On top of the browser's editing this keeps what the editor's commands rely on and the browser
// does not have:
// - a selection of whole elements (an image, or a table clicked on its own edge) beside the text
//   selection, framed in an overlay outside the editing div;
// - a uniqueID per element, kept in this script only, never in the mark-up;
// - run-time guide borders, given through a marker attribute that every mark-up read strips;
// - the Overwrite state, toggled by the Insert key;
// - command values and URLs in the forms the editor's rules take (colours 0x00BBGGRR, font names
//   without quotes, in-page anchors as the editing page's address + "#name").
(function () {
    'use strict';

    const GUIDE_ATTRIBUTE = 'data-editor-runtime-guide';
    const FRAME_LAYER_ID = '__editor_control_frames';
    // A <meta http-equiv> acts the moment it is in the page (a refresh would replace the editing
    // page with its target), so in the live page its value carries this prefix, which no browser
    // knows, and every mark-up read takes it off again.
    const PARKED_PREFIX = 'x-editor-parked:';

    function editorDiv() {
        return document.getElementById('editor');
    }

    function isEditorDiv(element) {
        return element === editorDiv() || element.id === 'editor';
    }

    function inEditor(node) {
        const editor = editorDiv();
        return !!node && node !== editor && editor.contains(node);
    }

    // ---- uniqueID -------------------------------------------------------------------------
    // A counter per element held in a WeakMap: stable while the element lives, different between
    // elements, and nothing is written into the element.
    const idOfElement = new WeakMap();
    const elementOfId = new Map();
    let nextId = 1;

    function uniqueId(element) {
        let id = idOfElement.get(element);
        if (id === undefined) {
            id = 'ms__id' + nextId++;
            idOfElement.set(element, id);
            elementOfId.set(id, new WeakRef(element));
        }
        return id;
    }

    function elementById(id) {
        const ref = elementOfId.get(String(id));
        const element = ref ? ref.deref() : undefined;
        if (!element)
            throw new Error('no element ' + id);
        return element;
    }

    // ---- URLs as the editor's rules read them -----------------------------------------------
    // The editing page's address in its "res://" + folder form, whatever form the browser shows.
    function pageUrl() {
        const href = location.href.split('#')[0];
        return href.startsWith('res://') ? href : href.replace(/^res:\/*/, 'res:///');
    }

    // href and src come back absolute: "#name" as the page address + "#name" (the base URL, the
    // work folder, would otherwise take it), an absolute path as a file:// URL, others as the
    // browser resolves them. No attribute or an empty one gives empty text.
    function urlAttribute(element, name) {
        const raw = element.getAttribute(name);
        if (raw === null || raw.trim() === '')
            return '';
        const value = raw.trim();
        if (value.startsWith('#'))
            return pageUrl() + value;
        const resolved = element[name];
        if (typeof resolved === 'string' && resolved !== '')
            return resolved;
        try {
            return new URL(value, document.baseURI).href;
        } catch (e) {
            return value;
        }
    }

    function readAttribute(element, name) {
        const lower = String(name).toLowerCase();
        if (lower === 'href' || lower === 'src')
            return urlAttribute(element, lower);
        const value = element.getAttribute(name);
        return value === null ? '' : value;
    }

    // ---- mark-up without run-time state -----------------------------------------------------
    // The copy is made in an inert document, so its pictures are not fetched again.
    const RUNTIME_SELECTOR = '[' + GUIDE_ATTRIBUTE + '], meta[http-equiv^="' + PARKED_PREFIX + '"]';

    function strippedMarkup(element, outer) {
        const read = () => (outer ? element.outerHTML : element.innerHTML);
        const parkedSelector = 'meta[http-equiv^="' + PARKED_PREFIX + '"]';
        if (element.querySelector(parkedSelector) || element.matches(parkedSelector)) {
            // A parked meta must not get its value back in the live page: read from an inert copy.
            const inert = document.implementation.createHTMLDocument('');
            const copy = inert.importNode(element, true);
            for (const marked of [copy, ...copy.querySelectorAll(RUNTIME_SELECTOR)]) {
                marked.removeAttribute(GUIDE_ATTRIBUTE);
                const parked = marked.getAttribute('http-equiv');
                if (marked.tagName === 'META' && parked !== null && parked.startsWith(PARKED_PREFIX))
                    marked.setAttribute('http-equiv', parked.substring(PARKED_PREFIX.length));
            }
            return outer ? copy.outerHTML : copy.innerHTML;
        }
        // Guides come off for the read and go back on: cheaper than copying a large document.
        const guided = Array.from(element.querySelectorAll('[' + GUIDE_ATTRIBUTE + ']'));
        if (element.hasAttribute(GUIDE_ATTRIBUTE))
            guided.push(element);
        if (!guided.length)
            return read();
        const kinds = guided.map((marked) => marked.getAttribute(GUIDE_ATTRIBUTE));
        for (const marked of guided)
            marked.removeAttribute(GUIDE_ATTRIBUTE);
        try {
            return read();
        } finally {
            guided.forEach((marked, i) => marked.setAttribute(GUIDE_ATTRIBUTE, kinds[i]));
        }
    }

    // The mark-up as an inert fragment, ready to go into the live page.
    function liveFragment(html) {
        const template = document.createElement('template');
        template.innerHTML = String(html);
        for (const meta of template.content.querySelectorAll('meta[http-equiv]'))
            meta.setAttribute('http-equiv', PARKED_PREFIX + meta.getAttribute('http-equiv'));
        return template.content;
    }

    function setGuide(element, kind) {
        if (kind)
            element.setAttribute(GUIDE_ATTRIBUTE, kind);
        else
            element.removeAttribute(GUIDE_ATTRIBUTE);
    }

    function tableBorder(table) {
        const value = parseInt(table.getAttribute('border'), 10);
        return isNaN(value) ? 0 : value;
    }

    // ---- the selection of whole elements ----------------------------------------------------
    let controls = [];

    function frameLayer() {
        let layer = document.getElementById(FRAME_LAYER_ID);
        if (!layer) {
            layer = document.createElement('div');
            layer.id = FRAME_LAYER_ID;
            layer.setAttribute('contenteditable', 'false');
            layer.style.cssText = 'position: absolute; left: 0; top: 0; width: 0; height: 0; ' +
                'pointer-events: none; z-index: 2147483647;';
            document.body.appendChild(layer);
        }
        return layer;
    }

    function drawFrames() {
        controls = controls.filter(inEditor);
        const layer = frameLayer();
        layer.replaceChildren();
        for (const element of controls) {
            const box = element.getBoundingClientRect();
            const frame = document.createElement('div');
            frame.style.cssText = 'position: absolute; box-sizing: border-box; border: 1px solid #000080; ' +
                'outline: 1px dotted #FFFFFF; left: ' + (box.left + window.scrollX - 1) + 'px; top: ' +
                (box.top + window.scrollY - 1) + 'px; width: ' + (box.width + 2) + 'px; height: ' +
                (box.height + 2) + 'px;';
            layer.appendChild(frame);
        }
    }

    // The text selection is moved around a single selected element too, so the browser's own
    // clipboard and typing act on it.
    function setControls(elements) {
        controls = elements.filter(inEditor);
        if (controls.length === 1) {
            const range = document.createRange();
            range.selectNode(controls[0]);
            const selection = window.getSelection();
            selection.removeAllRanges();
            selection.addRange(range);
        }
        drawFrames();
    }

    function clearControls() {
        if (controls.length) {
            controls = [];
            drawFrames();
        }
    }

    function selectionType() {
        if (controls.filter(inEditor).length)
            return 'Control';
        const selection = window.getSelection();
        if (!selection.rangeCount || selection.isCollapsed)
            return 'None';
        return 'Text';
    }

    // An image anywhere; a table only where the pointer is on the table itself (its border or the
    // spacing between cells), not inside a cell.
    function selectableControl(target) {
        if (!target || target.nodeType !== Node.ELEMENT_NODE || !inEditor(target))
            return null;
        return target.tagName === 'IMG' || target.tagName === 'TABLE' ? target : null;
    }

    function onMouseDown(event) {
        const editor = editorDiv();
        const control = selectableControl(event.target);
        if (!control) {
            clearControls();
            return;
        }
        event.preventDefault();
        editor.focus({ preventScroll: true });
        if ((event.ctrlKey || event.shiftKey) && controls.length && !controls.includes(control))
            setControls(controls.concat([control]));
        else
            setControls([control]);
    }

    // Enter makes paragraphs; a line typed straight into the editing div first becomes one, so that
    // the line before the break is a paragraph as well as the line after it.
    const BLOCK_TAGS = new Set(['P', 'DIV', 'H1', 'H2', 'H3', 'H4', 'H5', 'H6', 'LI', 'TD', 'TH', 'PRE',
        'BLOCKQUOTE', 'ADDRESS', 'DD', 'DT', 'TABLE', 'UL', 'OL']);

    function wrapLooseLine() {
        const selection = window.getSelection();
        if (!selection.rangeCount || !inEditor(selection.anchorNode))
            return;
        for (let node = selection.anchorNode; node && !isEditorDiv(node); node = node.parentNode) {
            if (node.nodeType === Node.ELEMENT_NODE && BLOCK_TAGS.has(node.tagName))
                return;
        }
        document.execCommand('formatBlock', false, 'p');
    }

    // ---- Overwrite ----------------------------------------------------------------------------
    let overwrite = false;

    function onKeyDown(event) {
        if (event.key === 'Insert' && !event.ctrlKey && !event.shiftKey && !event.altKey && !event.metaKey) {
            overwrite = !overwrite;
            event.preventDefault();
            return;
        }
        if (controls.length && (event.key === 'Delete' || event.key === 'Backspace')) {
            event.preventDefault();
            const removed = controls;
            clearControls();
            for (const element of removed)
                element.remove();
            return;
        }
        if (['Shift', 'Control', 'Alt', 'Meta', 'CapsLock', 'NumLock'].includes(event.key))
            return;
        if (event.key === 'Enter' && !event.shiftKey && !event.ctrlKey && !event.altKey && !controls.length)
            wrapLooseLine();
        clearControls();
        // Typing over: the next character of the line is taken into the selection, so the typed one
        // replaces it. The end of a line or paragraph is never typed over.
        const printable = event.key.length === 1 && !event.ctrlKey && !event.altKey && !event.metaKey;
        if (overwrite && printable) {
            const selection = window.getSelection();
            if (selection.rangeCount && selection.isCollapsed && inEditor(selection.anchorNode)) {
                selection.modify('extend', 'forward', 'character');
                const taken = selection.toString();
                if (taken.length !== 1 || taken === '\n' || taken === '\r')
                    selection.collapseToStart();
            }
        }
    }

    // ---- commands -----------------------------------------------------------------------------
    function colorNumber(text) {
        // "rgb(r, g, b)" / "rgba(r, g, b, a)" as 0x00BBGGRR; none for a transparent colour.
        const match = /rgba?\(\s*(\d+)\s*,\s*(\d+)\s*,\s*(\d+)\s*(?:,\s*([\d.]+)\s*)?\)/.exec(String(text));
        if (match) {
            if (match[4] !== undefined && parseFloat(match[4]) === 0)
                return null;
            return (Number(match[3]) << 16) | (Number(match[2]) << 8) | Number(match[1]);
        }
        const hex = /^#([0-9a-fA-F]{6})$/.exec(String(text).trim());
        if (hex) {
            const rgb = parseInt(hex[1], 16);
            return ((rgb & 0xFF) << 16) | (rgb & 0xFF00) | ((rgb >> 16) & 0xFF);
        }
        return null;
    }

    function selectedRange() {
        const selection = window.getSelection();
        return selection.rangeCount ? selection.getRangeAt(0) : null;
    }

    const commands = {
        getInnerHtml: function () {
            return strippedMarkup(editorDiv(), false);
        },
        setInnerHtml: function (html) {
            controls = [];
            editorDiv().replaceChildren(liveFragment(html));
            drawFrames();
            return true;
        },
        // The address relative pictures and links resolve against: the work folder. Set before the
        // content is filled.
        setBaseUrl: function (url) {
            let base = document.head.querySelector('base');
            if (!base) {
                base = document.createElement('base');
                document.head.insertBefore(base, document.head.firstChild);
            }
            base.setAttribute('href', url);
            return document.baseURI;
        },
        // The editing div's font: the page's own face first, then one the system has, so that text
        // shows in a face the window's font list can name.
        setDefaultFont: function (fallback) {
            const face = String(fallback).replace(/["\\]/g, '');
            editorDiv().style.fontFamily = face ? '"Times New Roman", "' + face + '"' : '"Times New Roman"';
            return editorDiv().style.fontFamily;
        },
        focus: function () {
            editorDiv().focus();
            return true;
        },
        selectionType: function () {
            return selectionType();
        },
        // The uniqueID of the one element selected as an object when its tag is the wanted one.
        getSelectedControl: function (tag) {
            const selected = controls.filter(inEditor);
            if (selected.length !== 1)
                return null;
            return selected[0].tagName.toLowerCase() === String(tag).toLowerCase() ? uniqueId(selected[0]) : null;
        },
        // The innermost element with the wanted tag around the caret or text selection, below the
        // editing div; none for an object selection.
        findParentElement: function (tag) {
            if (selectionType() === 'Control')
                return null;
            const range = selectedRange();
            if (!range)
                return null;
            let node = range.commonAncestorContainer;
            if (node.nodeType !== Node.ELEMENT_NODE)
                node = node.parentElement;
            if (!node || isEditorDiv(node))
                return null;
            const wanted = String(tag).toLowerCase();
            for (let element = node; element; element = element.parentElement) {
                if (isEditorDiv(element))
                    return null;
                if (element.tagName.toLowerCase() === wanted)
                    return uniqueId(element);
            }
            return null;
        },
        execCommand: function (id, value) {
            const name = String(id);
            if (name.toLowerCase() === 'overwrite') {
                overwrite = value === undefined || value === null || value === '' ? !overwrite : !!value;
                return true;
            }
            if (name.toLowerCase() === 'selectall') {
                clearControls();
                const range = document.createRange();
                range.selectNodeContents(editorDiv());
                const selection = window.getSelection();
                selection.removeAllRanges();
                selection.addRange(range);
                return true;
            }
            const done = document.execCommand(name, false, value === undefined || value === null ? '' : String(value));
            drawFrames();
            return done;
        },
        queryCommandState: function (id) {
            if (String(id).toLowerCase() === 'overwrite')
                return overwrite;
            return document.queryCommandState(String(id));
        },
        queryCommandValue: function (id) {
            const name = String(id).toLowerCase();
            if (name === 'overwrite')
                return overwrite;
            const value = document.queryCommandValue(String(id));
            if (name === 'forecolor' || name === 'backcolor' || name === 'hilitecolor')
                return value === '' ? null : colorNumber(value);
            if (name === 'fontname')
                return value.replace(/["']/g, '');
            if (name === 'fontsize') {
                const size = parseInt(value, 10);
                return isNaN(size) ? null : size;
            }
            return value;
        },
        overwrite: function () {
            return overwrite;
        },
        elementInfo: function (id) {
            const element = elementById(id);
            return { tagName: element.tagName.toUpperCase(), id: element.id, connected: inEditor(element) };
        },
        elementAttribute: function (id, name) {
            return readAttribute(elementById(id), name);
        },
        setElementAttribute: function (id, name, value) {
            elementById(id).setAttribute(name, String(value));
            drawFrames();
            return true;
        },
        // Several writes in one call: [[uniqueID, name, value], ...].
        setElementAttributes: function (writes) {
            for (const write of writes)
                elementById(write[0]).setAttribute(write[1], String(write[2]));
            drawFrames();
            return writes.length;
        },
        outerHtml: function (id) {
            return strippedMarkup(elementById(id), true);
        },
        // The elements of the document with a tag, in document order: uniqueID, href and src.
        listElements: function (tag) {
            const found = [];
            for (const element of editorDiv().getElementsByTagName(String(tag))) {
                found.push({
                    uid: uniqueId(element),
                    href: urlAttribute(element, 'href'),
                    src: urlAttribute(element, 'src'),
                    rawHref: element.getAttribute('href'),
                    rawSrc: element.getAttribute('src'),
                });
            }
            return found;
        },
        // Replaces the text selection by the mark-up (at the caret when nothing is selected, at the
        // end of the document when the selection lies outside it) and leaves the caret after it.
        pasteHTML: function (html) {
            // An object selection has no caret to paste at, and pasting over it would replace the
            // picture or table: the paste fails, as it does on a control range.
            if (selectionType() === 'Control')
                throw new Error('pasteHTML needs a text selection, not a selected object');
            const editor = editorDiv();
            clearControls();
            let range = selectedRange();
            if (!range || !editor.contains(range.commonAncestorContainer)) {
                range = document.createRange();
                range.selectNodeContents(editor);
                range.collapse(false);
            }
            const content = liveFragment(html);
            const last = content.lastChild;
            range.deleteContents();
            range.insertNode(content);
            if (last) {
                range.setStartAfter(last);
                range.collapse(true);
            }
            const selection = window.getSelection();
            selection.removeAllRanges();
            selection.addRange(range);
            drawFrames();
            return true;
        },
        // MSHTML's removeNode: with its children (deep) or leaving the children in its place.
        removeNode: function (id, deep) {
            const element = elementById(id);
            if (deep === undefined || deep)
                element.remove();
            else
                element.replaceWith(...element.childNodes);
            drawFrames();
            return true;
        },
        // Guide borders on tables whose border is missing or 0 when show is set, for the table
        // and every cell below it; cleared everywhere else. Outer tables come first, so the cells
        // of a nested table end with what their own table calls for.
        refreshTableBorders: function (show) {
            for (const table of editorDiv().getElementsByTagName('table')) {
                const bare = !!show && tableBorder(table) === 0;
                setGuide(table, bare ? 'table' : '');
                for (const cell of table.getElementsByTagName('td'))
                    setGuide(cell, bare ? 'cell' : '');
            }
            return true;
        },
    };

    function install() {
        const editor = editorDiv();
        if (!editor)
            return;
        // Guide borders outrank the element's own style, as a run-time style would.
        const style = document.createElement('style');
        style.textContent =
            // The editing div keeps its own grey border when focused, without the browser's ring.
            '#editor:focus { outline: none; }\n' +
            // The editing area fills the view exactly, border and padding included; it scrolls
            // with its own bars, the page never does.
            'html, body { height: 100%; overflow: hidden; }\n' +
            '#editor { box-sizing: border-box; }\n' +
            '[' + GUIDE_ATTRIBUTE + '="table"] { border-left: 2px solid  #C0C0C0 !important; ' +
            'border-top: 2px solid  #C0C0C0 !important; border-right: 1px solid  #C0C0C0 !important; ' +
            'border-bottom: 1px solid  #C0C0C0 !important; }\n' +
            '[' + GUIDE_ATTRIBUTE + '="cell"] { border-right: 1px solid  #C0C0C0 !important; ' +
            'border-bottom: 1px solid  #C0C0C0 !important; }\n';
        document.head.appendChild(style);
        // Until the work folder is set, absolute paths still resolve to file addresses.
        commands.setBaseUrl('file:///');
        // Formatting commands write tags (<b>, <font color>) rather than style attributes.
        document.execCommand('styleWithCSS', false, false);
        // Enter starts a new paragraph, as the mark-up of these fragments is written.
        document.execCommand('defaultParagraphSeparator', false, 'p');
        editor.addEventListener('mousedown', onMouseDown, true);
        editor.addEventListener('keydown', onKeyDown, true);
        editor.addEventListener('scroll', drawFrames, true);
        editor.addEventListener('input', drawFrames, true);
        window.addEventListener('resize', drawFrames);
    }

    install();

    // The engine's parts in other files (tables, images and links, paste guides, the state tick,
    // the probes of the tests) add their commands here and share these helpers; they run after this
    // file, in the same world.
    window.__editorEngine = {
        register: function (more) {
            for (const name of Object.keys(more))
                commands[name] = more[name];
        },
        commands: commands,
        editorDiv: editorDiv,
        inEditor: inEditor,
        uniqueId: uniqueId,
        elementById: elementById,
        readAttribute: readAttribute,
        strippedMarkup: strippedMarkup,
        liveFragment: liveFragment,
        setGuide: setGuide,
        setControls: setControls,
        clearControls: clearControls,
        drawFrames: drawFrames,
        frameLayer: frameLayer,
        guideAttribute: GUIDE_ATTRIBUTE,
        // The guide-border flag last asked for (null before the first request).
        guidesShown: null,
        guideOf: function (element) {
            return element.getAttribute(GUIDE_ATTRIBUTE) || '';
        },
        selectionType: selectionType,
        selectedRange: selectedRange,
        colorNumber: colorNumber,
        overwrite: function () {
            return overwrite;
        },
    };

    // The one entry point: answers {ok, value} or {ok: false, error} so failures cross over as text.
    window.__editorEngineCall = function (name, args) {
        try {
            if (!Object.prototype.hasOwnProperty.call(commands, name))
                return { ok: false, error: 'unknown engine command ' + name };
            const value = commands[name].apply(null, args || []);
            return { ok: true, value: value === undefined ? null : value };
        } catch (e) {
            return { ok: false, error: String(e && e.message ? e.message : e) };
        }
    };
})();
