// Tables: inserting a new table at the caret, the structure commands of the Table toolbar, and the
// reads and writes of the table and cell property panels. Each command is one call from C++ and
// walks the DOM here, so a table is never left half-changed by a lost round trip.
//
// Rows and cells of a table are every TR and TD below it in document order, so the rows of a table
// nested in a cell take part in the commands on the outer table. Column positions come from colSpan
// alone; row spans are never read or changed. Header cells (TH) count towards a row's columns but
// are never changed.
(function () {
    'use strict';

    const engine = window.__editorEngine;

    function cellGuide(show) {
        return show ? 'cell' : '';
    }

    // The innermost element with the tag around the caret or text selection; null for an object
    // selection or when there is none.
    function parentElement(tag) {
        const id = engine.commands.findParentElement(tag);
        return id ? engine.elementById(id) : null;
    }

    function span(cell) {
        const value = cell.colSpan;
        return typeof value === 'number' && value > 0 ? value : 1;
    }

    // The cells of a row, its element children. Text between cells (the white space of a
    // hand-written file) is no cell and is passed over.
    function cellsOf(row) {
        return Array.from(row.children).filter((child) => child.tagName === 'TD' || child.tagName === 'TH');
    }

    function earlierCells(cell) {
        const cells = [];
        for (let sibling = cell.previousElementSibling; sibling; sibling = sibling.previousElementSibling) {
            if (sibling.tagName === 'TD' || sibling.tagName === 'TH')
                cells.push(sibling);
        }
        return cells;
    }

    // For every row of the table, the cell covering column k (1 = first) and the running total of
    // column spans at that cell. A row whose cells end before column k is left out.
    function cellsAtColumn(table, k) {
        const found = [];
        for (const row of Array.from(table.getElementsByTagName('tr'))) {
            let total = 0;
            for (const cell of cellsOf(row)) {
                total += span(cell);
                if (total >= k) {
                    found.push({ cell: cell, total: total });
                    break;
                }
            }
        }
        return found;
    }

    // The TD cells among cellsAtColumn's; header cells are never changed.
    function dataCellsAtColumn(table, k) {
        return cellsAtColumn(table, k).filter((found) => found.cell.tagName === 'TD');
    }

    // The column (1 = first) of a cell in its row: the last one it covers, or its first when first
    // is set.
    function columnOf(cell, first) {
        return earlierCells(cell).reduce((sum, c) => sum + span(c), first ? 1 : span(cell));
    }

    // The cell around the caret and its table; null when the caret is in no cell.
    function caretCellAndTable() {
        const cell = parentElement('td');
        const table = parentElement('table');
        return cell && table ? { cell: cell, table: table } : null;
    }

    function newCell(show) {
        const cell = document.createElement('td');
        cell.innerHTML = '&nbsp;';
        engine.setGuide(cell, cellGuide(show));
        return cell;
    }

    function hasTag(element, tag) {
        return element.getElementsByTagName(tag).length > 0;
    }

    // Guide borders as Show Border calls for: on tables whose border is 0 (or missing) and their
    // cells; cleared everywhere else.
    function refreshBorders(show) {
        return engine.commands.refreshTableBorders(show);
    }

    // A table cannot stand inside a paragraph: the saved file would come back with the paragraph
    // closed before it. With the caret in a paragraph the table goes after it (caret at its end),
    // before it (at its start), or between the two halves of the paragraph split at the caret.
    function placeOutsideParagraph() {
        const range = engine.selectedRange();
        if (!range || engine.selectionType() === 'Control')
            return;
        const paragraph = parentElement('p');
        if (!paragraph)
            return;
        range.deleteContents();
        const after = document.createRange();
        after.setStart(range.endContainer, range.endOffset);
        after.setEndAfter(paragraph.lastChild || paragraph);
        const before = document.createRange();
        before.setStartBefore(paragraph.firstChild || paragraph);
        before.setEnd(range.startContainer, range.startOffset);
        const empty = (part) => part.toString().trim() === '' && !part.cloneContents().querySelector('img, table');
        const at = document.createRange();
        if (empty(after)) {
            at.setStartAfter(paragraph);
        } else if (empty(before)) {
            at.setStartBefore(paragraph);
        } else {
            const tail = paragraph.cloneNode(false);
            // One element keeps the name: the first half.
            tail.removeAttribute('id');
            tail.appendChild(after.extractContents());
            paragraph.after(tail);
            at.setStartAfter(paragraph);
        }
        at.collapse(true);
        const selection = window.getSelection();
        selection.removeAllRanges();
        selection.addRange(at);
    }

    function finish() {
        engine.drawFrames();
        return true;
    }

    engine.register({
        // The mark-up of a new table goes in at the caret, replacing selected text. Nothing is
        // inserted while an object (an image or a table) is selected: the paste refuses it.
        insertNewTable: function (markup, show) {
            const editor = engine.editorDiv();
            if (!editor)
                return false;
            editor.focus();
            placeOutsideParagraph();
            engine.commands.pasteHTML(markup);
            refreshBorders(show);
            return true;
        },

        // A copy of the caret's row goes in below it: the same cells with their spans and
        // attributes, each holding only a non-breaking space.
        insertRow: function (show) {
            const row = parentElement('tr');
            if (!row)
                return false;
            const copy = row.cloneNode(true);
            const cells = copy.getElementsByTagName('td');
            for (let i = 0; i < cells.length; ++i) {
                engine.setGuide(cells[i], cellGuide(show));
                cells[i].innerHTML = '&nbsp;';
            }
            row.insertAdjacentElement('afterend', copy);
            return finish();
        },

        deleteRow: function () {
            const row = parentElement('tr');
            const table = parentElement('table');
            if (!row || !table)
                return false;
            row.remove();
            if (!hasTag(table, 'tr'))
                table.remove();
            return finish();
        },

        // A new column right of the caret cell: k is the last column the caret cell covers. A cell
        // reaching across the right edge of column k grows instead.
        insertColumn: function (show) {
            const at = caretCellAndTable();
            if (!at)
                return false;
            const { cell, table } = at;
            const k = columnOf(cell, false);
            for (const found of dataCellsAtColumn(table, k)) {
                if (span(found.cell) > 1 && found.total !== k)
                    found.cell.colSpan = span(found.cell) + 1;
                else
                    found.cell.insertAdjacentElement('afterend', newCell(show));
            }
            return finish();
        },

        // Takes out the last column the caret cell covers: a cell spanning it shrinks, a single
        // cell goes. Rows left without cells go, and the table when no row is left.
        deleteColumn: function () {
            const at = caretCellAndTable();
            if (!at)
                return false;
            const { cell, table } = at;
            const k = columnOf(cell, false);
            for (const found of dataCellsAtColumn(table, k)) {
                if (span(found.cell) > 1)
                    found.cell.colSpan = span(found.cell) - 1;
                else
                    found.cell.remove();
            }
            const rows = table.getElementsByTagName('tr');
            let i = 0;
            while (i < rows.length) {
                if (!hasTag(rows[i], 'td')) {
                    rows[i].remove();
                    if (!hasTag(table, 'tr'))
                        table.remove();
                } else {
                    ++i;
                }
            }
            return finish();
        },

        // One new cell right of the caret cell; the other rows stay as they are.
        insertCell: function (show) {
            const at = caretCellAndTable();
            if (!at)
                return false;
            at.cell.insertAdjacentElement('afterend', newCell(show));
            return finish();
        },

        deleteCell: function () {
            const cell = parentElement('td');
            const row = parentElement('tr');
            const table = parentElement('table');
            if (!cell || !row || !table)
                return false;
            cell.remove();
            if (!hasTag(row, 'td'))
                row.remove();
            if (!hasTag(table, 'td'))
                table.remove();
            return finish();
        },

        // The caret cell takes the content and the columns of the cell to its right.
        mergeCells: function () {
            const cell = parentElement('td');
            if (!cell)
                return false;
            const next = cell.nextElementSibling;
            if (!next)
                return false;
            cell.innerHTML = cell.innerHTML + next.innerHTML;
            cell.colSpan = span(cell) + span(next);
            next.remove();
            return finish();
        },

        // A new cell beside the caret cell; in every other row the cell at the caret cell's first
        // column widens by one, so the rows stay aligned.
        splitCell: function (show) {
            const at = caretCellAndTable();
            if (!at)
                return false;
            const { cell, table } = at;
            const caretId = engine.uniqueId(cell);
            const k = columnOf(cell, true);
            for (const found of dataCellsAtColumn(table, k)) {
                if (engine.uniqueId(found.cell) === caretId)
                    found.cell.insertAdjacentElement('afterend', newCell(show));
                else
                    found.cell.colSpan = span(found.cell) + 1;
            }
            return finish();
        },

        // The values the Table Properties panel shows for the table selected as an object; null
        // when no table is.
        selectedTableProperties: function () {
            const id = engine.commands.getSelectedControl('table');
            if (!id)
                return null;
            const table = engine.elementById(id);
            return {
                uid: id,
                width: engine.readAttribute(table, 'width'),
                height: engine.readAttribute(table, 'height'),
                align: engine.readAttribute(table, 'align'),
                border: engine.readAttribute(table, 'border'),
                cellPadding: engine.readAttribute(table, 'cellpadding'),
                cellSpacing: engine.readAttribute(table, 'cellspacing'),
            };
        },

        // The values the Cell Properties panel shows for the cell around the caret; null when the
        // caret is in none.
        caretCellProperties: function () {
            const cell = parentElement('td');
            if (!cell)
                return null;
            return {
                uid: engine.uniqueId(cell),
                width: engine.readAttribute(cell, 'width'),
                height: engine.readAttribute(cell, 'height'),
                align: engine.readAttribute(cell, 'align'),
                vAlign: engine.readAttribute(cell, 'valign'),
                bgColor: engine.readAttribute(cell, 'bgcolor'),
            };
        },

        // Writes [[name, value], ...] in order on the table selected as an object; an empty value
        // takes the attribute away. The guide borders follow as soon as the border is written.
        updateSelectedTable: function (writes, show) {
            const id = engine.commands.getSelectedControl('table');
            if (!id)
                return false;
            const table = engine.elementById(id);
            for (const write of writes) {
                writeAttribute(table, write[0], write[1]);
                if (String(write[0]).toLowerCase() === 'border')
                    refreshBorders(show);
            }
            return finish();
        },

        // Writes [[name, value], ...] in order on the cell around the caret.
        updateCaretCell: function (writes) {
            const cell = parentElement('td');
            if (!cell)
                return false;
            for (const write of writes)
                writeAttribute(cell, write[0], write[1]);
            return finish();
        },
    });

    // Tab and Shift+Tab in a table move to the next and previous cell, with its content selected;
    // Tab in the last cell adds a row like the last one. The key never leaves the page there, where
    // it would move the focus to the window's next control.
    function onTableKey(event) {
        if (event.key !== 'Tab' || event.ctrlKey || event.altKey || event.metaKey)
            return;
        const cell = parentElement('td') || parentElement('th');
        if (!cell)
            return;
        const table = cell.closest('table');
        const cells = [];
        for (const row of table.rows)
            cells.push(...row.cells);
        const index = cells.indexOf(cell);
        if (index < 0)
            return;
        event.preventDefault();
        let target = event.shiftKey ? cells[index - 1] : cells[index + 1];
        if (!target && !event.shiftKey) {
            const row = cell.parentElement;
            const copy = row.cloneNode(true);
            for (const newCell of copy.cells)
                newCell.innerHTML = '&nbsp;';
            row.after(copy);
            target = copy.cells[0];
        }
        if (!target)
            return;
        const range = document.createRange();
        range.selectNodeContents(target);
        const selection = window.getSelection();
        selection.removeAllRanges();
        selection.addRange(range);
        engine.drawFrames();
    }
    engine.editorDiv().addEventListener('keydown', onTableKey, true);

    function writeAttribute(element, name, value) {
        const text = value === null || value === undefined ? '' : String(value);
        if (text === '')
            element.removeAttribute(name);
        else
            element.setAttribute(name, text);
    }
})();
