// The state tick: everything the window mirrors from the selection, read in one call so that the
// tenth-of-a-second polling costs one round trip. The window compares and shows; nothing here
// changes the document or the selection.
(function () {
    'use strict';

    const engine = window.__editorEngine;

    // The commands whose state the window's buttons show; the answer gives each by its name.
    const STATE_COMMANDS = [
        'SuperScript', 'SubScript', 'JustifyLeft', 'JustifyCenter', 'JustifyRight', 'InsertOrderedList',
        'InsertUnorderedList', 'Bold', 'Italic', 'Underline', 'Strikethrough',
    ];

    // [key in the answer, attribute name]
    const TABLE_ATTRIBUTES = [
        ['width', 'width'], ['height', 'height'], ['align', 'align'], ['border', 'border'],
        ['cellPadding', 'cellpadding'], ['cellSpacing', 'cellspacing'],
    ];
    const IMAGE_ATTRIBUTES = [['alt', 'alt'], ['align', 'align'], ['src', 'src'], ['hspace', 'hspace'], ['vspace', 'vspace']];
    const LINK_ATTRIBUTES = [['href', 'href']];
    const CELL_ATTRIBUTES = [
        ['width', 'width'], ['height', 'height'], ['align', 'align'], ['vAlign', 'valign'], ['bgColor', 'bgcolor'],
    ];

    // The element's uniqueID with the attributes a panel shows; null for no element.
    function described(id, names) {
        if (!id)
            return null;
        const element = engine.elementById(id);
        const values = { uid: id };
        for (const [key, attribute] of names)
            values[key] = engine.readAttribute(element, attribute);
        return values;
    }

    // Ten ticks a second on an editor nobody touches would ask the browser the same questions
    // again and again; the answer is kept until something that could change it happens: a change
    // of the document, of the selection or the focus, a key or a mouse button, or any other
    // engine command.
    let kept = null;
    let keptFor = '';
    const changed = () => {
        kept = null;
    };
    new MutationObserver(changed).observe(engine.editorDiv(), {
        subtree: true, childList: true, attributes: true, characterData: true,
    });
    for (const type of ['selectionchange', 'keydown', 'keyup', 'mousedown', 'mouseup', 'focusin', 'focusout', 'input'])
        document.addEventListener(type, changed, true);
    const call = window.__editorEngineCall;
    window.__editorEngineCall = function (name, args) {
        if (name !== 'stateTick')
            changed();
        return call(name, args);
    };

    function freshState(panels) {
        const commands = engine.commands;
        const shown = panels || {};
        return {
            states: Object.fromEntries(STATE_COMMANDS.map((id) => [id, !!commands.queryCommandState(id)])),
            foreColor: commands.queryCommandValue('ForeColor'),
            backColor: commands.queryCommandValue('BackColor'),
            fontName: commands.queryCommandValue('FontName'),
            fontSize: commands.queryCommandValue('FontSize'),
            overwrite: engine.overwrite(),
            table: shown.table ? described(commands.getSelectedControl('table'), TABLE_ATTRIBUTES) : null,
            image: shown.image ? described(commands.getSelectedControl('img'), IMAGE_ATTRIBUTES) : null,
            link: shown.link ? described(commands.findParentElement('a'), LINK_ATTRIBUTES) : null,
            cell: shown.cell ? described(commands.findParentElement('td'), CELL_ATTRIBUTES) : null,
        };
    }

    engine.register({
        // panels: which panels are shown ({table, image, link, cell}); the elements of hidden
        // panels are not looked up. The command states come as {name: true or false}, colours as
        // 0x00BBGGRR or null, the font size as 1 to 7 or null, the font name without quotes. markup is
        // the document's mark-up when it changed since the last tick (else null), caret the
        // selection as a path the history's setCaretPath takes, history the undo history's steps
        // when they changed (see the history's historyIfChanged; resendHistory asks for all of
        // them). When nothing changed since the last answer the answer is just {same: true}.
        stateTick: function (panels, resendHistory) {
            const key = JSON.stringify(panels || {});
            const commands = engine.commands;
            const markup = commands.markupIfChanged ? commands.markupIfChanged() : null;
            const history = commands.historyIfChanged ? commands.historyIfChanged(!!resendHistory) : null;
            if (kept !== null && key === keptFor && markup === null && history === null)
                return { same: true };
            if (kept === null || key !== keptFor) {
                kept = freshState(panels);
                kept.caret = commands.caretPath ? commands.caretPath() : null;
                keptFor = key;
            }
            return Object.assign({}, kept, { markup: markup, history: history });
        },
    });
})();
