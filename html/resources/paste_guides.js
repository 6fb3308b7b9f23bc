// Guide borders for tables that come in with a paste. The browser pastes on its own channel, so
// the pasted content may land after the window has asked for the borders; every paste into the
// editing div therefore redraws them as last asked for.
(function () {
    'use strict';

    const engine = window.__editorEngine;
    if (!engine || !engine.editorDiv())
        return;

    const refresh = engine.commands.refreshTableBorders;
    let shown = null;  // the last show flag asked for; none before the first request

    engine.register({
        refreshTableBorders: function (show) {
            shown = !!show;
            engine.guidesShown = shown;
            return refresh(show);
        },
    });

    engine.editorDiv().addEventListener('input', function (event) {
        if (event.inputType === 'insertFromPaste' && shown !== null)
            refresh(shown);
    }, true);
})();
