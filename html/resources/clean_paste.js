// Mark-up that comes in from the clipboard or a drop is cleaned before it reaches the page: what
// would fetch, run or restyle (style sheets, links, meta and base elements, scripts, event
// handlers) and what office programs add around the text (mso-* styles, Mso classes, <o:p>,
// conditional comments, the StartFragment markers) never enter the document. The browser's own
// paste of such mark-up can also bring the engine's renderer down.
(function () {
    'use strict';

    const engine = window.__editorEngine;
    const editor = engine && engine.editorDiv();
    if (!editor)
        return;

    const DROPPED = 'style, link, meta, base, script, noscript, template, title, xml, iframe, frame, frameset, ' +
        'object, embed, applet, form';

    // The part between the StartFragment and EndFragment markers when the clipboard names one.
    function fragmentPart(html) {
        const text = String(html);
        const start = text.indexOf('<!--StartFragment-->');
        const end = text.indexOf('<!--EndFragment-->');
        if (start >= 0 && end > start)
            return text.substring(start + '<!--StartFragment-->'.length, end);
        return text;
    }

    function cleanStyle(element) {
        const style = element.getAttribute('style');
        if (style === null)
            return;
        const kept = style.split(';').map((part) => part.trim())
            .filter((part) => part !== '' && !/^mso-/i.test(part) && !/^-?(tab-stops|page)\s*:/i.test(part));
        if (kept.length)
            element.setAttribute('style', kept.join('; '));
        else
            element.removeAttribute('style');
    }

    function cleanElement(element) {
        for (const attribute of Array.from(element.attributes)) {
            const name = attribute.name.toLowerCase();
            const value = attribute.value.trim().toLowerCase();
            if (name.startsWith('on') || name.startsWith('xmlns') || name.includes(':'))
                element.removeAttribute(attribute.name);
            else if ((name === 'href' || name === 'src' || name === 'action') && /^(javascript|vbscript):/.test(value))
                element.removeAttribute(attribute.name);
        }
        cleanStyle(element);
        const classes = (element.getAttribute('class') || '').split(/\s+/).filter((c) => c !== '' && !/^mso/i.test(c));
        if (classes.length)
            element.setAttribute('class', classes.join(' '));
        else
            element.removeAttribute('class');
    }

    // The cleaned mark-up of html: an inert parse, walked once.
    function cleanMarkup(html) {
        const template = document.createElement('template');
        template.innerHTML = String(html);
        const root = template.content;
        for (const element of Array.from(root.querySelectorAll(DROPPED)))
            element.remove();
        const walker = document.createTreeWalker(root, NodeFilter.SHOW_ELEMENT | NodeFilter.SHOW_COMMENT);
        const comments = [];
        const prefixed = [];
        for (let node = walker.nextNode(); node; node = walker.nextNode()) {
            if (node.nodeType === Node.COMMENT_NODE) {
                comments.push(node);
            } else {
                // Office's own elements (<o:p>, <v:shape>, <w:...>) carry nothing to show.
                if (node.tagName.includes(':'))
                    prefixed.push(node);
                cleanElement(node);
            }
        }
        for (const node of comments)
            node.remove();
        for (const node of prefixed) {
            if (node.tagName.toLowerCase() === 'o:p')
                node.remove();
            else
                node.replaceWith(...node.childNodes);
        }
        const holder = document.createElement('div');
        holder.appendChild(root);
        return holder.innerHTML;
    }

    // What the clipboard holds, cleaned: the part it names as the fragment only.
    function cleanHtml(html) {
        return cleanMarkup(fragmentPart(html));
    }

    function closeStep() {
        if (engine.history)
            engine.history.closeStep();
    }

    function insertCleaned(html) {
        closeStep();
        engine.commands.pasteHTML(cleanHtml(html));
        closeStep();
        editor.dispatchEvent(new InputEvent('input', { inputType: 'insertFromPaste', bubbles: true }));
    }

    editor.addEventListener('paste', function (event) {
        const data = event.clipboardData;
        if (!data || !data.types.includes('text/html') || engine.selectionType() === 'Control')
            return;
        event.preventDefault();
        insertCleaned(data.getData('text/html'));
    }, true);

    editor.addEventListener('drop', function (event) {
        const data = event.dataTransfer;
        if (!data || !data.types.includes('text/html'))
            return;
        event.preventDefault();
        const range = document.caretRangeFromPoint(event.clientX, event.clientY);
        if (range && editor.contains(range.startContainer)) {
            const selection = window.getSelection();
            selection.removeAllRanges();
            selection.addRange(range);
        }
        insertCleaned(data.getData('text/html'));
    }, true);

    engine.register({
        cleanPastedHtml: cleanHtml,
        // Text put in as typed, at the caret or in place of the selection, without any mark-up.
        insertPlainText: function (text) {
            if (engine.selectionType() === 'Control')
                throw new Error('plain text needs a text selection, not a selected object');
            editor.focus();
            return document.execCommand('insertText', false, String(text));
        },
    });
})();
